#include "widgets/basics/StaticText.h"

#include "widgets/utils/BitmapUtils.h"

#include <wx/dcclient.h>
#include <wx/tooltip.h>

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
        GetTextExtent(result, width, height);
        if (cw < *width) {
            // Remove one trailing character at a time until prefix + "..." fits.
            while (!result.empty()) {
                result.RemoveLast();
                GetTextExtent(result + "...", width, height);
                if (*width <= cw)
                    break;
            }
            result += "...";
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
