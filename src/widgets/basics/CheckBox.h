// The check box of the skin: a box bitmap and the label in white over the parent's skin; raises
// wxEVT_CHECKBOX. Three-state boxes (wxCHK_3STATE) paint the undetermined state like checked.
#pragma once

#include "widgets/basics/SkinnedControl.h"

#include <wx/checkbox.h>

namespace ZediduGUIFramework {
namespace Basics {

class CheckBox : public SkinnedControl
{
public:
    CheckBox() = default;
    CheckBox(wxWindow* parent, wxWindowID id, const wxString& label = wxString(),
             const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
             long style = 0, const wxValidator& validator = wxDefaultValidator,
             const wxString& name = "checkBox");

    bool Create(wxWindow* parent, wxWindowID id, const wxString& label = wxString(),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = 0, const wxValidator& validator = wxDefaultValidator,
                const wxString& name = "checkBox");

    // True for checked and for undetermined.
    bool GetValue() const { return m_state != wxCHK_UNCHECKED; }
    void SetValue(bool checked);
    bool IsChecked() const { return GetValue(); }
    wxCheckBoxState Get3StateValue() const { return m_state; }
    void Set3StateValue(wxCheckBoxState state);
    bool Is3State() const { return HasFlag(wxCHK_3STATE); }

    virtual void DrawFocusRect(wxDC& dc, const wxRect& rect);

    void SetLabel(const wxString& label) override;
    bool Enable(bool enable = true) override;

    wxBitmap m_unchecked;
    wxBitmap m_checked;
    wxBitmap m_undetermined;
    wxBitmap m_disabledChecked;
    wxBitmap m_disabledUnchecked;
    int m_labelGap = 2;

protected:
    wxSize DoGetBestSize() const override;
    void Render(wxDC& dc, const wxSize& size) override;
    void OnClick() override;

private:
    void OnSysColourChanged(wxSysColourChangedEvent& event);

    wxCheckBoxState m_state = wxCHK_UNCHECKED;

    wxDECLARE_DYNAMIC_CLASS(CheckBox);
};

// The box-and-label painting shared by the check box and the radio button; returns the label's
// rectangle grown by a pixel on every side, where the focus frame goes.
wxRect PaintBoxAndLabel(wxWindow* control, wxDC& dc, const wxSize& size, const wxBitmap& box,
                        int gap);
wxSize BoxAndLabelBestSize(const wxWindow* control, const wxBitmap& box, int gap);

}  // namespace Basics
}  // namespace ZediduGUIFramework
