// A toggle button standing for one of several modes: the current mode's icon on a big toggle,
// a narrow drop-down under it opening a list of all modes. Re-sends its parts' events as its own.
#pragma once

#include <wx/bitmap.h>
#include <wx/control.h>

namespace ZediduGUIFramework {
namespace Basics {
class Button;
class PopupWin;
class ToggleButton;
class VListBox;
}  // namespace Basics

namespace Advanced {

class ToggleButtonMultiMode : public wxControl
{
public:
    ToggleButtonMultiMode() = default;
    ToggleButtonMultiMode(wxWindow* parent, const wxBitmap& icon, const wxString& label,
                          const wxSize& size = wxSize(46, 47),
                          const wxString& name = "ToggleButtonMultiMode");
    ~ToggleButtonMultiMode() override;

    bool Create(wxWindow* parent, const wxBitmap& icon, const wxString& label,
                const wxSize& size = wxSize(46, 47),
                const wxString& name = "ToggleButtonMultiMode");

    // Makes the row the current mode and shows its icon; -1 (and no change) for no such row.
    int SelectMode(unsigned index);
    bool Enable(bool enable = true) override;

    void SetValue(bool pressed);

    Basics::VListBox* m_modes = nullptr;  // owners append modes with AddItem
    Basics::ToggleButton* m_toggle = nullptr;
    Basics::Button* m_dropDown = nullptr;
    Basics::PopupWin* m_popup = nullptr;
    bool m_dropDownEnable = true;
    // The list opens above the button rather than under its drop-down, for an owner whose next
    // control lies under the button (and would be hidden while the list is open).
    bool m_listAbove = false;
    // The list was closed by the press whose release is still to come on the drop-down.
    bool m_closedByDropDown = false;

protected:
    wxSize DoGetBestSize() const override;
    void DoSetToolTipText(const wxString& tip) override;
    void DoSetToolTip(wxToolTip* tip) override;

private:
    void OnSize(wxSizeEvent& event);
    void OnToggle(wxCommandEvent& event);
    void OnDropDown(wxCommandEvent& event);
    void OnModeChosen(wxCommandEvent& event);

    wxBitmap m_normal;
    wxBitmap m_hover;
    wxBitmap m_selected;
    wxBitmap m_disabled;

    wxDECLARE_DYNAMIC_CLASS(ToggleButtonMultiMode);
};

}  // namespace Advanced
}  // namespace ZediduGUIFramework
