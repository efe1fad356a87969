/*
 * Draws a check box as a state bitmap plus label and steps its state on clicks. Set3StateValue and
 * OnClick both write m_state and repaint, but only the click sends wxEVT_CHECKBOX. Measuring and
 * painting sit in two free functions, BoxAndLabelBestSize and PaintBoxAndLabel, whose margins must
 * agree.
 */
#include "widgets/basics/CheckBox.h"

#include "widgets/utils/BitmapUtils.h"

#include <wx/artprov.h>
#include <wx/dc.h>

namespace ZediduGUIFramework {
namespace Basics {

wxIMPLEMENT_DYNAMIC_CLASS(CheckBox, wxControl);

CheckBox::CheckBox(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                   const wxSize& size, long style, const wxValidator& validator,
                   const wxString& name)
{
    Create(parent, id, label, pos, size, style, validator, name);
}

bool CheckBox::Create(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                      const wxSize& size, long style, const wxValidator& validator,
                      const wxString& name)
{
    m_labelGap = 2;
    // The art is loaded ahead of SetInitialSize, which reaches DoGetBestSize and needs m_checked.
    m_unchecked = wxArtProvider::GetBitmap("wxART_CHECKBOXN", wxART_OTHER, wxDefaultSize);
    m_checked = wxArtProvider::GetBitmap("wxART_CHECKBOXS", wxART_OTHER, wxDefaultSize);
    m_undetermined = wxArtProvider::GetBitmap("wxART_CHECKBOXU", wxART_OTHER, wxDefaultSize);
    m_disabledChecked = wxArtProvider::GetBitmap("wxART_CHECKBOXDS", wxART_OTHER, wxDefaultSize);
    m_disabledUnchecked = wxArtProvider::GetBitmap("wxART_CHECKBOXDN", wxART_OTHER, wxDefaultSize);
    if (!CreateClickable(parent, id, label, pos, size, style, validator, name))
        return false;
    Bind(wxEVT_SYS_COLOUR_CHANGED, &CheckBox::OnSysColourChanged, this);
    SetInitialSize(size);
    return true;
}

void CheckBox::SetValue(bool checked)
{
    Set3StateValue(checked ? wxCHK_CHECKED : wxCHK_UNCHECKED);
}

void CheckBox::Set3StateValue(wxCheckBoxState state)
{
    // A two-state box has no undetermined state, so the request turns into unchecked before it is
    // compared with the current state.
    if (state == wxCHK_UNDETERMINED && !Is3State())
        state = wxCHK_UNCHECKED;
    if (state == m_state)
        return;
    m_state = state;
    Refresh(false);
}

void CheckBox::DrawFocusRect(wxDC& dc, const wxRect& rect)
{
    DrawInvertedFocusRect(dc, rect);
}

void CheckBox::SetLabel(const wxString& label)
{
    SetLabelAndRepaint(label, true);
}

bool CheckBox::Enable(bool enable)
{
    return EnableAndRepaint(enable);
}

void CheckBox::OnSysColourChanged(wxSysColourChangedEvent&)
{
    // Plain copy of the parent's colour: no repaint, not marked as set explicitly.
    if (GetParent())
        m_backgroundColour = GetParent()->GetBackgroundColour();
}

wxSize BoxAndLabelBestSize(const wxWindow* control, const wxBitmap& box, int gap)
{
    const wxSize text = control->GetTextExtent(control->GetLabel());
    // The extra pixels make room for the focus frame. A 13x13 box, a gap of 2 and a 40x13 label
    // give 56x15: the label starts at x 15, and its rectangle grown by one pixel spans 14 to 55
    // across and 0 to 14 down.
    return wxSize(box.GetWidth() + gap + text.x + 1, std::max(text.y + 2, box.GetHeight()));
}

wxSize CheckBox::DoGetBestSize() const
{
    if (!m_checked.IsOk())
        return wxControl::DoGetBestSize();
    // Only the checked bitmap is measured, so the size does not change with the state.
    const wxSize best = BoxAndLabelBestSize(this, m_checked, m_labelGap);
    CacheBestSize(best);
    return best;
}

wxRect PaintBoxAndLabel(wxWindow* control, wxDC& dc, const wxSize& size, const wxBitmap& box,
                        int gap)
{
    dc.SetTextForeground(control->IsEnabled() ? *wxWHITE : wxColour(63, 63, 63));
    const wxColour background = FindParentBackgroundColour(control);
    dc.SetFont(control->GetFont());
    DrawParentBackground(control, dc, background);
    // Stays 0 without a valid box, which moves the label left until only the gap precedes it.
    int bw = 0;
    if (box.IsOk()) {
        bw = box.GetWidth();
        dc.DrawBitmap(box, 0, (size.y - box.GetHeight()) / 2, false);
    }
    const wxString label = control->GetLabel();
    int tw = 0;
    int th = 0;
    dc.GetTextExtent(label, &tw, &th);
    wxRect text(bw + gap, (size.y - th) / 2, tw, th);
    if (!label.empty()) {
        dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
        dc.DrawText(label, text.GetTopLeft());
    }
    return text.Inflate(1, 1);
}

void CheckBox::Render(wxDC& dc, const wxSize& size)
{
    const bool value = GetValue();
    const wxBitmap& box = IsEnabled() ? (value ? m_checked : m_unchecked)
                                      : (value ? m_disabledChecked : m_disabledUnchecked);
    const wxRect frame = PaintBoxAndLabel(this, dc, size, box, m_labelGap);
    if (FindFocus() == this)
        DrawFocusRect(dc, frame);
}

void CheckBox::OnClick()
{
    // Unchecked goes to checked, and undetermined to unchecked. Checked goes to undetermined only
    // if both the three-state and the user flag are set, otherwise back to unchecked.
    wxCheckBoxState next = wxCHK_CHECKED;
    if (m_state == wxCHK_CHECKED)
        next = (Is3State() && HasFlag(wxCHK_ALLOW_3RD_STATE_FOR_USER)) ? wxCHK_UNDETERMINED
                                                                       : wxCHK_UNCHECKED;
    else if (m_state == wxCHK_UNDETERMINED)
        next = wxCHK_UNCHECKED;
    m_state = next;
    Refresh(false);
    // The state is stored first, so a handler that reads the control sees the new value. The event
    // carries 0, 1 or 2 for unchecked, checked and undetermined.
    SendCommand(wxEVT_CHECKBOX, static_cast<int>(m_state));
}

}  // namespace Basics
}  // namespace ZediduGUIFramework
