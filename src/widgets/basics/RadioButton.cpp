/*
 * Keeps at most one button of a sibling run selected when a button is chosen, and draws it from
 * art bitmaps. Clicks and arrow keys both end in OnClick, which calls SetValue and then sends the
 * command event. SetValue looks the group up through GetGroup on each call, so no group list is
 * stored and the selection lives in each button's own m_value. The order of the parent's child
 * list therefore decides which buttons belong together.
 */
#include "widgets/basics/RadioButton.h"

#include "widgets/basics/CheckBox.h"
#include "widgets/utils/BitmapUtils.h"

#include <wx/artprov.h>
#include <wx/dc.h>

#include <algorithm>
#include <iterator>

namespace ZediduGUIFramework {
namespace Basics {

wxIMPLEMENT_DYNAMIC_CLASS(RadioButton, wxControl);

RadioButton::RadioButton(wxWindow* parent, wxWindowID id, const wxString& label,
                         const wxPoint& pos, const wxSize& size, long style,
                         const wxValidator& validator, const wxString& name)
{
    Create(parent, id, label, pos, size, style, validator, name);
}

bool RadioButton::Create(wxWindow* parent, wxWindowID id, const wxString& label,
                         const wxPoint& pos, const wxSize& size, long style,
                         const wxValidator& validator, const wxString& name)
{
    m_labelGap = 2;
    // The art is loaded before the window is created because DoGetBestSize measures m_checked and
    // falls back to the plain control size without it.
    m_unchecked = wxArtProvider::GetBitmap("wxART_RADIOBUTTONN", wxART_OTHER, wxDefaultSize);
    m_checked = wxArtProvider::GetBitmap("wxART_RADIOBUTTONS", wxART_OTHER, wxDefaultSize);
    m_disabledChecked = wxArtProvider::GetBitmap("wxART_RADIOBUTTONDS", wxART_OTHER, wxDefaultSize);
    m_disabledUnchecked =
        wxArtProvider::GetBitmap("wxART_RADIOBUTTONDN", wxART_OTHER, wxDefaultSize);
    if (!CreateClickable(parent, id, label, pos, size, style, validator, name))
        return false;
    Bind(wxEVT_SYS_COLOUR_CHANGED, &RadioButton::OnSysColourChanged, this);
    Bind(wxEVT_KEY_DOWN, &RadioButton::OnArrowKey, this);
    SetInitialSize(size);
    // Like the toolkit's radio buttons, the first button of a group starts selected.
    if (HasFlag(wxRB_GROUP) || GetGroup().size() == 1)
        m_value = true;
    return true;
}

// Walks back to the start of the group, then forward to its end. For siblings A (wxRB_GROUP), B, C
// (wxRB_SINGLE), D, E, a call on B gives A and B, and a call on E stops at D because C precedes
// it, giving D and E. Siblings of other classes are left out first, so a text between two buttons
// does not split a group.
std::vector<RadioButton*> RadioButton::GetGroup()
{
    std::vector<RadioButton*> group;
    if (!GetParent())
        return {this};
    const wxWindowList& siblings = GetParent()->GetChildren();
    std::vector<RadioButton*> radios;
    for (wxWindow* w : siblings) {
        if (auto* r = dynamic_cast<RadioButton*>(w))
            radios.push_back(r);
    }
    const auto self = std::find(radios.begin(), radios.end(), this);
    if (self == radios.end())
        return {this};
    if (HasFlag(wxRB_SINGLE))
        return {this};
    // A group begins at a button with wxRB_GROUP, or at the first button after one with
    // wxRB_SINGLE, which belongs to no group.
    auto first = self;
    while (first != radios.begin() && !(*first)->HasFlag(wxRB_GROUP) &&
           !(*std::prev(first))->HasFlag(wxRB_SINGLE))
        --first;
    for (auto it = first; it != radios.end(); ++it) {
        if (it != first && ((*it)->HasFlag(wxRB_GROUP) || (*it)->HasFlag(wxRB_SINGLE)))
            break;
        group.push_back(*it);
    }
    return group;
}

void RadioButton::SetValue(bool value)
{
    // Setting false touches no other button, so a group can end up with none selected.
    if (value) {
        for (RadioButton* other : GetGroup()) {
            if (other != this && other->m_value) {
                other->m_value = false;
                other->Refresh(false);
            }
        }
    }
    if (m_value != value) {
        m_value = value;
        Refresh(false);
    }
}

void RadioButton::DrawFocusRect(wxDC& dc, const wxRect& rect)
{
    DrawInvertedFocusRect(dc, rect);
}

void RadioButton::SetLabel(const wxString& label)
{
    SetLabelAndRepaint(label, true);
}

bool RadioButton::Enable(bool enable)
{
    return EnableAndRepaint(enable);
}

void RadioButton::OnSysColourChanged(wxSysColourChangedEvent&)
{
    if (GetParent())
        m_backgroundColour = GetParent()->GetBackgroundColour();
}

// Moves to the neighbour in the group without wrapping: in a group of three, Down on index 2 gives
// 3 and does nothing. A disabled neighbour stops the move and is not jumped over. Other keys are
// skipped on to the default handling.
void RadioButton::OnArrowKey(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    const int step = (key == WXK_DOWN || key == WXK_RIGHT) ? 1 : (key == WXK_UP || key == WXK_LEFT) ? -1 : 0;
    if (step == 0) {
        event.Skip();
        return;
    }
    const std::vector<RadioButton*> group = GetGroup();
    const auto self = std::find(group.begin(), group.end(), this);
    const int index = static_cast<int>(self - group.begin()) + step;
    if (index >= 0 && index < static_cast<int>(group.size()) && group[index]->IsEnabled()) {
        group[index]->SetFocus();
        group[index]->OnClick();
    }
}

wxSize RadioButton::DoGetBestSize() const
{
    if (!m_checked.IsOk())
        return wxControl::DoGetBestSize();
    const wxSize best = BoxAndLabelBestSize(this, m_checked, m_labelGap);
    CacheBestSize(best);
    return best;
}

void RadioButton::Render(wxDC& dc, const wxSize& size)
{
    const wxBitmap& box = IsEnabled() ? (m_value ? m_checked : m_unchecked)
                                      : (m_value ? m_disabledChecked : m_disabledUnchecked);
    const wxRect frame = PaintBoxAndLabel(this, dc, size, box, m_labelGap);
    if (FindFocus() == this)
        DrawFocusRect(dc, frame);
}

void RadioButton::OnClick()
{
    // The value changes before the event goes out, so a handler sees the new selection. The event
    // is sent even when the button was already selected.
    SetValue(true);
    SendCommand(wxEVT_RADIOBUTTON, 1);
}

}  // namespace Basics
}  // namespace ZediduGUIFramework
