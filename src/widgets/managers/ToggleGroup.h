// Turns a set of skinned toggle buttons into a radio group: pressing one releases the others.
// It inserts itself in front of the buttons' parent window on its handler chain.
#pragma once

#include <wx/event.h>

#include <vector>

namespace ZediduGUIFramework {
namespace Basics {
class ToggleButton;
}

namespace Managers {

class ToggleGroup : public wxEvtHandler
{
public:
    ToggleGroup();
    explicit ToggleGroup(const std::vector<Basics::ToggleButton*>& buttons);
    ~ToggleGroup() override;

    ToggleGroup(const ToggleGroup&) = delete;
    ToggleGroup& operator=(const ToggleGroup&) = delete;

    // Null buttons are ignored. The first button's parent becomes the host window.
    void AddButton(Basics::ToggleButton* button);
    // Releases every other pressed button (by window id) and sets the given one to `state`
    // (always pressed when releasing is not allowed).
    bool Select(Basics::ToggleButton* button, bool state);
    bool SelectByIndex(const int& index);

    size_t GetCount() const { return m_buttons.size(); }

    // True lets a click release the pressed button so that none is pressed.
    bool m_release = true;

protected:
    virtual void OnButtonToggled(wxCommandEvent& event);

private:
    std::vector<Basics::ToggleButton*> m_buttons;
    std::vector<int> m_ids;  // connected ids, kept apart so the buttons may go first
    wxWindow* m_host = nullptr;
};

}  // namespace Managers
}  // namespace ZediduGUIFramework
