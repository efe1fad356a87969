// The three-part text button of the skin (left cap, tiled middle, right cap, centred label), used
// for dialog buttons; raises wxEVT_BUTTON. An empty label with a stock id shows the stock label.
#pragma once

#include "widgets/basics/SkinnedControl.h"

#include <map>

namespace ZediduGUIFramework {
namespace Basics {

class Button2 : public SkinnedControl
{
public:
    enum State { STATE_NORMAL = 0, STATE_HOVER = 1, STATE_DISABLED = 2 };

    Button2() = default;
    Button2(wxWindow* parent, wxWindowID id, const wxString& label = wxString(),
            const wxSize& size = wxDefaultSize, const wxString& name = "Button2");

    bool Create(wxWindow* parent, wxWindowID id, const wxString& label = wxString(),
                const wxSize& size = wxDefaultSize, const wxString& name = "Button2");

    virtual void SetShowLabel(const bool& show);
    virtual void DrawFocusRect(wxDC& dc, const wxRect& rect);

    void SetLabel(const wxString& label) override;
    bool Enable(bool enable = true) override;

    // The state the next paint uses: 2 disabled, 1 pointer over it, 0 otherwise.
    int GetState() const;

    std::map<int, wxBitmap> m_left;
    std::map<int, wxBitmap> m_middle;
    std::map<int, wxBitmap> m_right;
    std::map<int, wxColour> m_textColour;
    bool m_showLabel = false;
    bool m_focusFrame = false;

protected:
    wxSize DoGetBestSize() const override;
    void Render(wxDC& dc, const wxSize& size) override;
    void OnClick() override;

private:
    wxDECLARE_DYNAMIC_CLASS(Button2);
};

}  // namespace Basics
}  // namespace ZediduGUIFramework
