#include "widgets/basics/StaticText.h"

#include "widgets/utils/BitmapUtils.h"

#include <wx/dcclient.h>
#include <wx/tooltip.h>

#include <algorithm>

namespace ZediduGUIFramework {
namespace Basics {

wxIMPLEMENT_DYNAMIC_CLASS(StaticText, wxControl);

StaticText::StaticText(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                       const wxSize& size, long style, const wxString& name)
{
    Create(parent, id, label, pos, size, style, name);
}

bool StaticText::Create(wxWindow* parent, wxWindowID id, const wxString& label,
                        const wxPoint& pos, const wxSize& size, long style, const wxString& name)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    if (!wxControl::Create(parent, id, pos, size, style | wxBORDER_NONE, wxDefaultValidator, name))
        return false;
    SetLabel(label);
    Bind(wxEVT_SIZE, &StaticText::OnSize, this);
    Bind(wxEVT_PAINT, &StaticText::OnPaint, this);
    SetInitialSize(size);
    return true;
}

void StaticText::SetLabel(const wxString& label)
{
    m_fullLabel = label;
    InvalidateBestSize();
    UpdateLabel();
}

wxString StaticText::GetLabel() const
{
    return m_displayed;
}

wxString StaticText::EllipsizeText(const wxString& text, int* width, int* height)
{
    *width = 0;
    *height = 0;
    wxString result = text;
    const int cw = GetClientSize().x;
    if (!text.empty() && cw > 0) {
        // The shortened text is the longest prefix that fits with "..." after it. A prefix is
        // never narrower than a shorter one, so the prefixes that fit are those up to a length,
        // and that length is found by halving a range of lengths rather than by taking off one
        // character at a time: a label of thousands of characters (a patient name) took as
        // many measures of itself at every size event and froze the window. The range is first
        // bounded by doubling a prefix until it alone is wider than the client, so the measured
        // texts stay about as long as what the width shows, whatever the label's length. (Where
        // shaping made a longer prefix narrower, the prefix found would still fit with one more
        // character not fitting.)
        const size_t length = text.length();
        size_t tooWide = 0;  // a prefix length known not to fit, or 0 while none is known
        for (size_t probe = kFirstProbe;; probe *= 2) {
            const size_t count = std::min(probe, length);
            GetTextExtent(text.Left(count), width, height);
            if (*width > cw) {
                tooWide = count;
                break;
            }
            if (count == length)
                break;
        }
        if (tooWide > 0) {
            // The answer lies from `fits` (a length that fits with "...", or 0: no prefix, "..."
            // alone, shown also when that is wider than the client) to below `above` (a length
            // that does not fit).
            size_t fits = 0;
            size_t above = tooWide;
            while (above - fits > 1) {
                const size_t middle = fits + (above - fits) / 2;
                GetTextExtent(text.Left(middle) + "...", width, height);
                (*width <= cw ? fits : above) = middle;
            }
            result = text.Left(fits) + "...";
        }
    }
    GetTextExtent(result, width, height);
    return result;
}

void StaticText::UpdateLabel()
{
    int w = 0;
    int h = 0;
    const wxString displayed = EllipsizeText(m_fullLabel, &w, &h);
    if (displayed == m_displayed)
        return;
    if (displayed != m_fullLabel)
        SetToolTip(m_fullLabel);
    else
        UnsetToolTip();
    m_displayed = displayed;
    wxControl::SetLabel(displayed);
    Refresh(false);
}

void StaticText::OnSize(wxSizeEvent& event)
{
    UpdateLabel();
    event.Skip();
}

void StaticText::OnEvent(wxEvent& event)
{
    event.Skip();
}

wxSize StaticText::DoGetBestSize() const
{
    if (m_fullLabel.empty()) {
        const int h = GetCharHeight();
        return wxSize(1, h);
    }
    return GetTextExtent(m_fullLabel);
}

void StaticText::Render(wxDC& dc)
{
    const wxColour parentColour = GetParent() ? GetParent()->GetBackgroundColour() : *wxBLACK;
    DrawParentBackground(this, dc, parentColour);
    if (m_displayed.empty())
        return;
    dc.SetFont(GetFont());
    dc.SetTextForeground(IsEnabled() ? GetForegroundColour() : wxColour(63, 63, 63));
    int x = 0;
    if (GetWindowStyleFlag() & (wxALIGN_CENTRE_HORIZONTAL | wxALIGN_CENTRE_VERTICAL)) {
        const int tw = dc.GetTextExtent(m_displayed).x;
        x = (GetClientSize().x - tw) / 2;
    }
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.DrawText(m_displayed, x, 0);
}

void StaticText::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    PrepareDC(dc);
    Render(dc);
}

}  // namespace Basics
}  // namespace ZediduGUIFramework
