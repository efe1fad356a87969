/*
 * Keeps a pressed state that each click flips, and picks one of four bitmaps to paint from that
 * state, the enabled state and the pointer. SetIcon fetches an icon and hands it to SetBitmaps,
 * which builds the four state pictures together; Render then asks GetCurrentBitmap which one to
 * show. The normal bitmap also decides the best size, so a change of bitmaps goes through
 * UpdateBitmaps, which drops the cached size and repaints.
 */
#include "widgets/basics/ToggleButton.h"

#include "widgets/basics/Button.h"
#include "widgets/utils/BitmapUtils.h"

#include <wx/artprov.h>
#include <wx/dc.h>
#include <wx/tglbtn.h>

namespace ZediduGUIFramework {
namespace Basics {

wxIMPLEMENT_DYNAMIC_CLASS(ToggleButton, wxControl);

ToggleButton::ToggleButton(wxWindow* parent, wxWindowID id, const wxString& label,
                           const wxPoint& pos, const wxSize& size, long style,
                           const wxValidator& validator, const wxString& name)
{
    Create(parent, id, label, pos, size, style, validator, name);
}

bool ToggleButton::Create(wxWindow* parent, wxWindowID id, const wxString& label,
                          const wxPoint& pos, const wxSize& size, long style,
                          const wxValidator& validator, const wxString& name)
{
    if (!CreateClickable(parent, id, label, pos, size, style, validator, name))
        return false;
    m_showLabel = false;
    m_focusFrame = false;
    // Comes last because an unset size is filled in from DoGetBestSize, which reads m_showLabel;
    // before a normal bitmap is set that gives 24 by 24.
    SetInitialSize(size);
    return true;
}

void ToggleButton::SetIcon(const wxString& artId)
{
    SetBitmaps(wxArtProvider::GetBitmap(artId, wxART_OTHER, wxDefaultSize));
}

void ToggleButton::SetBitmaps(const wxBitmap& icon)
{
    wxBitmap normal = wxArtProvider::GetBitmap("wxART_BTNBACKGROUNDN", wxART_OTHER, wxDefaultSize);
    wxBitmap hover = wxArtProvider::GetBitmap("wxART_BTNBACKGROUNDH", wxART_OTHER, wxDefaultSize);
    wxBitmap selected = wxArtProvider::GetBitmap("wxART_BTNBACKGROUNDS", wxART_OTHER, wxDefaultSize);
    wxBitmap disabled = wxArtProvider::GetBitmap("wxART_BTNBACKGROUNDD", wxART_OTHER, wxDefaultSize);
    // All five bitmaps must be valid before a member changes, so one failed lookup leaves the old
    // look whole.
    if (!icon.IsOk() || !normal.IsOk() || !hover.IsOk() || !selected.IsOk() || !disabled.IsOk())
        return;
    ScreenBlend(normal, icon);
    ScreenBlend(selected, icon);
    ScreenBlend(hover, icon);
    ScreenBlend(disabled, icon, kDisabledIconOpacity);
    m_bitmapNormal = normal;
    UpdateBitmaps();
    m_bitmapSelected = selected;
    UpdateBitmaps();
    m_bitmapHover = hover;
    UpdateBitmaps();
    m_bitmapDisabled = disabled;
    UpdateBitmaps();
}

void ToggleButton::SetShowLabel(const bool& show)
{
    m_showLabel = show;
    Refresh(true);
}

void ToggleButton::UpdateBitmaps()
{
    InvalidateBestSize();
    Refresh(true);
}

void ToggleButton::DrawFocusRect(wxDC& dc, const wxRect& rect)
{
    if (m_focusFrame)
        DrawInvertedFocusRect(dc, rect);
}

void ToggleButton::SetValue(bool pressed)
{
    if (m_value == pressed)
        return;
    m_value = pressed;
    Refresh(false);
}

void ToggleButton::SetLabel(const wxString& label)
{
    SetLabelAndRepaint(label, false);
}

bool ToggleButton::Enable(bool enable)
{
    return EnableAndRepaint(enable);
}

const wxBitmap& ToggleButton::GetCurrentBitmap() const
{
    if (!IsEnabled() && m_bitmapDisabled.IsOk())
        return m_bitmapDisabled;
    // Hover shows only on an unpressed button; a pressed one keeps its selected bitmap under the
    // pointer. A missing state bitmap falls through to the tests below, ending at the normal one.
    if (!m_value && m_bitmapHover.IsOk() && IsHovered())
        return m_bitmapHover;
    if (m_value && m_bitmapSelected.IsOk())
        return m_bitmapSelected;
    return m_bitmapNormal;
}

wxSize ToggleButton::DoGetBestSize() const
{
    if (!m_bitmapNormal.IsOk())
        return wxSize(24, 24);
    wxSize best = m_bitmapNormal.GetSize();
    // The label adds its height but widens the button only where it is wider: a 40 by 30 bitmap
    // with a 55 by 13 text gives 55 by 43.
    if (m_showLabel) {
        const wxSize text = GetTextExtent(GetLabel());
        best.x = std::max(best.x, text.x);
        best.y += text.y;
    }
    CacheBestSize(best);
    return best;
}

void ToggleButton::Render(wxDC& dc, const wxSize& size)
{
    PaintIconButton(this, dc, size, GetCurrentBitmap(), m_showLabel);
    if (FindFocus() == this)
        DrawFocusRect(dc, wxRect(size));
}

void ToggleButton::OnClick()
{
    // The state flips before the event goes out, so a handler that calls GetValue already sees the
    // new state.
    m_value = !m_value;
    Refresh(false);
    SendCommand(wxEVT_TOGGLEBUTTON, m_value ? 1 : 0);
}

}  // namespace Basics
}  // namespace ZediduGUIFramework
