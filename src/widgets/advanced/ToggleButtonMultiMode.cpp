/*
 * Joins a large toggle and a narrow button beneath it into one control whose mode is picked from a
 * pop-up list. A choice travels from the list through OnModeChosen to SelectMode, which blends the
 * row's icon into the toggle's four state pictures, and then out to the owner as a list box event
 * sent from this control. Toggle events are relabelled on their way up, so the owner deals with a
 * single window. OnDropDown and the dismiss callback share m_closedByDropDown, which tells a click
 * that should open the list from the tail of the press that closed it.
 */
#include "widgets/advanced/ToggleButtonMultiMode.h"

#include "widgets/basics/Button.h"
#include "widgets/basics/PopupWin.h"
#include "widgets/basics/ToggleButton.h"
#include "widgets/basics/VListBox.h"
#include "widgets/utils/BitmapUtils.h"

#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/sizer.h>
#include <wx/tglbtn.h>
#include <wx/tooltip.h>

namespace ZediduGUIFramework {
namespace Advanced {

wxIMPLEMENT_DYNAMIC_CLASS(ToggleButtonMultiMode, wxControl);

ToggleButtonMultiMode::ToggleButtonMultiMode(wxWindow* parent, const wxBitmap& icon,
                                             const wxString& label, const wxSize& size,
                                             const wxString& name)
{
    Create(parent, icon, label, size, name);
}

ToggleButtonMultiMode::~ToggleButtonMultiMode()
{
    // Null unless Create got past the base window, so a control that was never created has nothing
    // to destroy.
    if (m_popup) {
        m_popup->Destroy();
        m_popup = nullptr;
    }
}

bool ToggleButtonMultiMode::Create(wxWindow* parent, const wxBitmap& icon, const wxString& label,
                                   const wxSize& size, const wxString& name)
{
    m_dropDownEnable = true;
    // Failing here leaves the child pointers null, which Enable, SetValue and DoGetBestSize test
    // for.
    if (!wxControl::Create(parent, wxID_ANY, wxDefaultPosition, size, wxBORDER_NONE,
                           wxDefaultValidator, name))
        return false;
    m_toggle = new Basics::ToggleButton();
    m_dropDown = new Basics::Button();
    const bool toggleMade = m_toggle->Create(this, wxID_ANY, "ToggleButton", wxDefaultPosition,
                                             wxDefaultSize, 0, wxDefaultValidator, "check");
    const bool dropMade = m_dropDown->Create(this, wxID_ANY, "+", wxDefaultPosition, wxDefaultSize,
                                             0, wxDefaultValidator, "Button");
    SetBackgroundColour(*wxBLACK);
    // Made even when a button failed, because the bindings further down use both the pop-up and
    // the list.
    m_popup = new Basics::PopupWin(this, wxBORDER_NONE);
    m_modes = new Basics::VListBox(m_popup, "VListBox");

    if (toggleMade && dropMade) {
        m_normal = wxArtProvider::GetBitmap("wxART_BTNBACKGROUNDN", wxART_OTHER, wxDefaultSize);
        m_hover = wxArtProvider::GetBitmap("wxART_BTNBACKGROUNDH", wxART_OTHER, wxDefaultSize);
        m_selected = wxArtProvider::GetBitmap("wxART_BTNBACKGROUNDS", wxART_OTHER, wxDefaultSize);
        m_disabled = wxArtProvider::GetBitmap("wxART_BTNBACKGROUNDD", wxART_OTHER, wxDefaultSize);
        m_modes->SetLayoutDirection(GetLayoutDirection());
        m_modes->SetBackgroundBitmaps(m_normal, m_hover, m_selected, m_disabled);
        m_modes->SetFont(wxFont(8, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL,
                                false, wxString()));
        m_dropDown->m_bitmapNormal =
            wxArtProvider::GetBitmap("wxART_MULTIMODEDROPDOWNN", wxART_OTHER, wxDefaultSize);
        m_dropDown->UpdateBitmaps();
        m_dropDown->m_bitmapHover =
            wxArtProvider::GetBitmap("wxART_MULTIMODEDROPDOWNH", wxART_OTHER, wxDefaultSize);
        m_dropDown->UpdateBitmaps();
        // Without a valid icon no row is added and the control starts with no mode. The sign test
        // below matters: -1 cast to unsigned would become a huge row number.
        const int first = icon.IsOk() ? m_modes->AddItem(icon, label) : -1;
        if (first >= 0)
            SelectMode(static_cast<unsigned>(first));
        auto* popupSizer = new wxBoxSizer(wxVERTICAL);
        popupSizer->Add(m_modes, 1, wxEXPAND | wxALL, 0);
        m_popup->SetSizer(popupSizer);
        m_popup->Hide();
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(m_toggle, 0, wxALL, 0);
        sizer->Add(m_dropDown, 0, wxALL, 0);
        SetSizer(sizer);
    }
    Bind(wxEVT_SIZE, &ToggleButtonMultiMode::OnSize, this);
    Bind(wxEVT_TOGGLEBUTTON, &ToggleButtonMultiMode::OnToggle, this);
    Bind(wxEVT_BUTTON, &ToggleButtonMultiMode::OnDropDown, this);
    // The list lives in a pop-up window, whose events do not climb to this control: listen on
    // the list itself.
    m_modes->Bind(wxEVT_LISTBOX, &ToggleButtonMultiMode::OnModeChosen, this);
    // A press on the drop-down while the list is open closes the list (the pop-up goes on the
    // press, elsewhere than in itself); the click the button then reports on the release must
    // not open it again. Whatever the release, the next press starts afresh.
    m_popup->m_onDismiss = [this] {
        // Both the rectangle and the pointer are in screen coordinates. A dismissal with the left
        // button up, or with the pointer elsewhere, gives false, so the next click opens the list
        // normally.
        m_closedByDropDown = m_dropDown && wxGetMouseState().LeftIsDown() &&
                             m_dropDown->GetScreenRect().Contains(wxGetMousePosition());
    };
    // Skip lets the button handle the release and send its click. The reset waits in CallAfter so
    // that OnDropDown still finds the flag set; clearing it at once would reopen the list.
    m_dropDown->Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& event) {
        event.Skip();
        CallAfter([this] { m_closedByDropDown = false; });
    });
    if (toggleMade && dropMade)
        SetInitialSize(wxDefaultSize);
    return toggleMade && dropMade;
}

int ToggleButtonMultiMode::SelectMode(unsigned index)
{
    // A row without a valid bitmap counts as no row, and the exit comes before anything has
    // changed.
    const wxBitmap icon = m_modes ? m_modes->GetItemBitmap(index) : wxBitmap();
    if (!icon.IsOk())
        return -1;
    // The two arrays are paired by index: normal, selected, hover, disabled. Keep disabled at 3,
    // since the loop gives that index the fainter icon.
    const wxBitmap* backgrounds[4] = {&m_normal, &m_selected, &m_hover, &m_disabled};
    wxBitmap* targets[4] = {&m_toggle->m_bitmapNormal, &m_toggle->m_bitmapSelected,
                            &m_toggle->m_bitmapHover, &m_toggle->m_bitmapDisabled};
    for (int i = 0; i < 4; ++i) {
        // Copying a wxBitmap shares its pixels, so GetSubBitmap over the full size makes a
        // separate picture to blend into. Otherwise the icons of successive modes would pile up on
        // the stored background.
        wxBitmap blended = backgrounds[i]->IsOk()
                               ? backgrounds[i]->GetSubBitmap(wxRect(backgrounds[i]->GetSize()))
                               : wxBitmap();
        if (blended.IsOk())
            ScreenBlend(blended, icon, i == 3 ? kDisabledIconOpacity : 1.0f);
        *targets[i] = blended;
        m_toggle->UpdateBitmaps();
    }
    // Keeps the list's selection in step when the mode is set from code.
    m_modes->SetSelection(static_cast<int>(index));
    return static_cast<int>(index);
}

bool ToggleButtonMultiMode::Enable(bool enable)
{
    // The request goes to the children, not to the base class. With m_dropDownEnable off the
    // drop-down keeps its state; otherwise the answer is true only if both children return true.
    bool result = m_toggle ? m_toggle->Enable(enable) : false;
    if (m_dropDownEnable && m_dropDown)
        result = m_dropDown->Enable(enable) && result;
    return result;
}

void ToggleButtonMultiMode::SetValue(bool pressed)
{
    if (m_toggle)
        m_toggle->SetValue(pressed);
}

wxSize ToggleButtonMultiMode::DoGetBestSize() const
{
    // Called before the children exist, this gives the same 46 by 47 as Create's default size.
    if (!m_toggle || !m_dropDown)
        return wxSize(46, 47);
    const wxSize drop = m_dropDown->GetBestSize();
    const wxSize toggle = m_toggle->GetBestSize();
    const wxSize border = GetWindowBorderSize();
    // The heights add up because the sizer stacks the two, while the width is the drop-down's:
    // 46x12 under a 46x35 toggle without border gives 46x47.
    return wxSize(border.x + drop.x, border.y + drop.y + toggle.y);
}

void ToggleButtonMultiMode::DoSetToolTipText(const wxString& tip)
{
    if (m_toggle)
        m_toggle->SetToolTip(tip);
}

void ToggleButtonMultiMode::DoSetToolTip(wxToolTip* tip)
{
    if (m_toggle && tip)
        m_toggle->SetToolTip(tip->GetTip());
    // The tip object belongs to this method once passed in; the toggle was given just its text.
    delete tip;
}

void ToggleButtonMultiMode::OnSize(wxSizeEvent& event)
{
    Layout();
    if (GetSizer()) {
        const wxSize best = GetBestSize();
        // Any other size is pulled back to the best one. CallAfter keeps SetSize from nesting
        // inside this size event, and the equality test ends the cycle.
        if (GetSize() != best)
            CallAfter([this] { SetSize(GetBestSize()); });
    }
    event.Skip();
}

void ToggleButtonMultiMode::OnToggle(wxCommandEvent& event)
{
    event.SetId(GetId());
    event.SetEventObject(this);
    event.Skip();
}

void ToggleButtonMultiMode::OnDropDown(wxCommandEvent& event)
{
    // The binding has no id, so button events from other windows inside this one arrive too and
    // are passed on.
    if (event.GetEventObject() != m_dropDown) {
        event.Skip();
        return;
    }
    if (m_popup->IsShown()) {
        m_popup->Dismiss();
        return;
    }
    if (m_closedByDropDown) {
        m_closedByDropDown = false;
        return;
    }
    const wxPoint pos = m_dropDown->GetPosition();
    const wxRect client(m_dropDown->GetClientSize());
    const wxSize list = m_modes->GetBestSize();
    // The client rectangle starts at 0,0, so a drop-down at 0,35 sized 46x12 puts the list at x
    // -3, y 47 within this control.
    int x = pos.x + client.x - 3;
    if (GetLayoutDirection() == wxLayout_RightToLeft)
        x = pos.x + client.x + list.x - 3;
    const int y = pos.y + client.y + client.height;
    // With m_listAbove, a control top at 300 and a list 80 high open it at 220; a top at 50 would
    // give -30, so it stays below.
    wxPoint screen = ClientToScreen(wxPoint(x, y));
    // Above: its bottom on the button's top, where the screen has room for it.
    if (m_listAbove && ClientToScreen(wxPoint(0, 0)).y - list.y >= 0)
        screen.y = ClientToScreen(wxPoint(0, 0)).y - list.y;
    // Measured again at each opening, as owners may have appended modes since the last one.
    m_popup->SetSize(screen.x, screen.y, list.x, list.y, wxSIZE_AUTO);
    m_popup->Layout();
    m_popup->Popup();
}

void ToggleButtonMultiMode::OnModeChosen(wxCommandEvent& event)
{
    SelectMode(static_cast<unsigned>(m_modes->GetSelection()));
    m_popup->Dismiss();
    m_dropDown->Refresh();
    // The list's own event ends here, as it is not skipped; the owner gets a new one with this
    // control's id and the same integer. It is sent last, so a handler already finds the new mode
    // set.
    wxCommandEvent chosen(wxEVT_LISTBOX, GetId());
    chosen.SetEventObject(this);
    chosen.SetInt(event.GetInt());
    HandleWindowEvent(chosen);
}

}  // namespace Advanced
}  // namespace ZediduGUIFramework
