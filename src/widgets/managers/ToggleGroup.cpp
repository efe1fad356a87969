/*
 * Keeps at most one button of a set pressed by listening to their toggle events. AddButton binds a
 * handler per button id and, for the first button, pushes the group onto the parent's handler
 * chain; each toggle then reaches OnButtonToggled, which leaves the work to Select. The destructor
 * undoes both steps.
 */
#include "widgets/managers/ToggleGroup.h"

#include "widgets/basics/ToggleButton.h"

#include <wx/tglbtn.h>

namespace ZediduGUIFramework {
namespace Managers {

ToggleGroup::ToggleGroup() = default;

ToggleGroup::ToggleGroup(const std::vector<Basics::ToggleButton*>& buttons)
{
    for (Basics::ToggleButton* button : buttons)
        AddButton(button);
}

ToggleGroup::~ToggleGroup()
{
    // Works from the stored ids because the buttons may already be destroyed here.
    for (int id : m_ids)
        Unbind(wxEVT_TOGGLEBUTTON, &ToggleGroup::OnButtonToggled, this, id);
    if (m_host)
        m_host->RemoveEventHandler(this);
    m_buttons.clear();
}

void ToggleGroup::AddButton(Basics::ToggleButton* button)
{
    if (!button)
        return;
    Bind(wxEVT_TOGGLEBUTTON, &ToggleGroup::OnButtonToggled, this, button->GetId());
    m_buttons.push_back(button);
    m_ids.push_back(button->GetId());
    if (m_buttons.size() == 1 && button->GetParent()) {
        m_host = button->GetParent();
        m_host->PushEventHandler(this);
    }
}

bool ToggleGroup::Select(Basics::ToggleButton* button, bool state)
{
    if (!button || m_buttons.empty())
        return false;
    for (Basics::ToggleButton* other : m_buttons) {
        if (other->GetId() != button->GetId() && other->GetValue())
            other->SetValue(false);
    }
    // When m_release is false, clicking the pressed button presses it again instead of leaving
    // none pressed.
    button->SetValue(m_release ? state : true);
    return true;
}

bool ToggleGroup::SelectByIndex(const int& index)
{
    if (index < 0 || index >= static_cast<int>(m_buttons.size()))
        return false;
    return Select(m_buttons[index], true);
}

void ToggleGroup::OnButtonToggled(wxCommandEvent& event)
{
    auto* button = dynamic_cast<Basics::ToggleButton*>(event.GetEventObject());
    Select(button, event.GetInt() != 0);
    // Skipped so that handlers further along the chain still see the toggle.
    event.Skip();
}

}  // namespace Managers
}  // namespace ZediduGUIFramework
