// One row of a panel list: a panel whose own and attached children's clicks select the row.
#pragma once

#include <wx/panel.h>

#include <utility>
#include <vector>

namespace ZediduGUIFramework {
namespace Advanced {

class PanelListItem : public wxPanel
{
public:
    PanelListItem(wxWindow* parent, const wxSize& size = wxDefaultSize,
                  const wxString& name = "PanelListItem");
    ~PanelListItem() override;

    // Mouse presses, releases and moves on the child count as the row's own.
    void AttachChild(wxWindow* child);
    // Takes the selected, highlight or normal colour by the row's state.
    void UpdateBackground();

    bool IsSelected() const { return m_selected; }
    void SetSelected(bool selected) { m_selected = selected; }

    bool m_state1 = false;
    bool m_state2 = false;
    wxColour m_normalColour = wxColour(38, 38, 38);
    wxColour m_highlightColour = wxColour(112, 153, 176);
    wxColour m_selectedColour = wxColour(56, 165, 242);
    // The texts of a selected row, over the selected colour (a grey one reads badly there).
    wxColour m_selectedTextColour = *wxWHITE;
    // In a list of entries a row shows one entry after another: which showing it is at (the
    // list counts them), and which it was at when last pressed. A press handled after the row
    // moved to another entry (the press deleted its entry) is not the new entry's.
    unsigned m_showing = 0;
    unsigned m_showingAtPress = 0;

private:
    void OnMouse(wxMouseEvent& event);

    // The attached texts take the selected text colour while the row is selected, and their
    // own back after; true when they changed.
    bool ShowTextsSelected(bool selected);

    bool m_selected = false;
    std::vector<wxWindow*> m_attached;
    // The own colours of the attached texts while the row shows them selected.
    std::vector<std::pair<wxWindow*, wxColour>> m_ownTextColours;
};

}  // namespace Advanced
}  // namespace ZediduGUIFramework
