// The two-state button of the skin, painted from four state bitmaps (usually an icon blended
// onto the four toggle backgrounds); raises wxEVT_TOGGLEBUTTON with the new state.
#pragma once

#include "widgets/basics/SkinnedControl.h"

namespace ZediduGUIFramework {
namespace Basics {

class ToggleButton : public SkinnedControl
{
public:
    ToggleButton() = default;
    ToggleButton(wxWindow* parent, wxWindowID id, const wxString& label = wxString(),
                 const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                 long style = 0, const wxValidator& validator = wxDefaultValidator,
                 const wxString& name = "check");

    bool Create(wxWindow* parent, wxWindowID id, const wxString& label = wxString(),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = 0, const wxValidator& validator = wxDefaultValidator,
                const wxString& name = "check");

    // The icon of the art id blended onto the four backgrounds; unknown ids change nothing.
    void SetIcon(const wxString& artId);
    void SetBitmaps(const wxBitmap& icon);

    virtual void SetShowLabel(const bool& show);
    virtual void UpdateBitmaps();
    virtual void DrawFocusRect(wxDC& dc, const wxRect& rect);

    // Pressed state; setting it from code raises nothing.
    bool GetValue() const { return m_value; }
    void SetValue(bool pressed);

    void SetLabel(const wxString& label) override;
    bool Enable(bool enable = true) override;

    // The bitmap the next paint shows.
    const wxBitmap& GetCurrentBitmap() const;

    wxBitmap m_bitmapNormal;
    wxBitmap m_bitmapSelected;
    wxBitmap m_bitmapHover;
    wxBitmap m_bitmapDisabled;
    bool m_showLabel = false;
    bool m_focusFrame = false;

protected:
    wxSize DoGetBestSize() const override;
    void Render(wxDC& dc, const wxSize& size) override;
    void OnClick() override;

private:
    bool m_value = false;

    wxDECLARE_DYNAMIC_CLASS(ToggleButton);
};

}  // namespace Basics
}  // namespace ZediduGUIFramework
