// The radio button of the skin: a round box bitmap and the label in white; radio groups run from
// a button with wxRB_GROUP to the next one among its siblings; raises wxEVT_RADIOBUTTON.
#pragma once

#include "widgets/basics/SkinnedControl.h"

#include <wx/radiobut.h>

#include <vector>

namespace ZediduGUIFramework {
namespace Basics {

class RadioButton : public SkinnedControl
{
public:
    RadioButton() = default;
    RadioButton(wxWindow* parent, wxWindowID id, const wxString& label = wxString(),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = 0, const wxValidator& validator = wxDefaultValidator,
                const wxString& name = "radioButton");

    bool Create(wxWindow* parent, wxWindowID id, const wxString& label = wxString(),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = 0, const wxValidator& validator = wxDefaultValidator,
                const wxString& name = "radioButton");

    bool GetValue() const { return m_value; }
    // Setting true clears the other buttons of the group; raises nothing.
    void SetValue(bool value);

    // The buttons of this button's group, in sibling order (this one included).
    std::vector<RadioButton*> GetGroup();

    virtual void DrawFocusRect(wxDC& dc, const wxRect& rect);

    void SetLabel(const wxString& label) override;
    bool Enable(bool enable = true) override;

    wxBitmap m_unchecked;
    wxBitmap m_checked;
    wxBitmap m_disabledChecked;
    wxBitmap m_disabledUnchecked;
    int m_labelGap = 2;

protected:
    wxSize DoGetBestSize() const override;
    void Render(wxDC& dc, const wxSize& size) override;
    void OnClick() override;

private:
    void OnSysColourChanged(wxSysColourChangedEvent& event);
    void OnArrowKey(wxKeyEvent& event);

    bool m_value = false;

    wxDECLARE_DYNAMIC_CLASS(RadioButton);
};

}  // namespace Basics
}  // namespace ZediduGUIFramework
