// The icon push button of the skin: one of three bitmaps (normal, hover, disabled), optionally
// with its label under it; raises wxEVT_BUTTON.
#pragma once

#include "widgets/basics/SkinnedControl.h"

namespace ZediduGUIFramework {
namespace Basics {

class Button : public SkinnedControl
{
public:
    Button() = default;
    Button(wxWindow* parent, wxWindowID id, const wxString& label = wxString(),
           const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0,
           const wxValidator& validator = wxDefaultValidator, const wxString& name = "Button");

    bool Create(wxWindow* parent, wxWindowID id, const wxString& label = wxString(),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = 0, const wxValidator& validator = wxDefaultValidator,
                const wxString& name = "Button");

    virtual void SetShowLabel(const bool& show);
    // Call after assigning any of the three bitmaps.
    virtual void UpdateBitmaps();
    virtual void DrawFocusRect(wxDC& dc, const wxRect& rect);

    void SetLabel(const wxString& label) override;
    bool Enable(bool enable = true) override;

    // Chosen by the owner (for example "wxART_RESETN", "wxART_RESETH", "wxART_RESETD").
    wxBitmap m_bitmapNormal;
    wxBitmap m_bitmapHover;
    wxBitmap m_bitmapDisabled;
    bool m_showLabel = false;
    bool m_focusFrame = false;

protected:
    wxSize DoGetBestSize() const override;
    void Render(wxDC& dc, const wxSize& size) override;
    void OnClick() override;

private:
    wxDECLARE_DYNAMIC_CLASS(Button);
};

// Paints the icon-button look shared by Button and ToggleButton: parent's skin (or colour),
// the bitmap centred with the optional label under it, a red block without a bitmap.
void PaintIconButton(wxWindow* control, wxDC& dc, const wxSize& size, const wxBitmap& bitmap,
                     bool showLabel);

}  // namespace Basics
}  // namespace ZediduGUIFramework
