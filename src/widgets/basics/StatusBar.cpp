#include "widgets/basics/StatusBar.h"

#include "widgets/utils/BitmapUtils.h"

#include <wx/artprov.h>
#include <wx/control.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/tooltip.h>

#include <algorithm>
#include <vector>

namespace ZediduGUIFramework {
namespace Basics {

namespace {
// How much narrower than its field's rectangle a field's text is fitted.
constexpr int kTextInset = 6;
}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(StatusBar, wxStatusBar);

StatusBar::StatusBar(wxWindow* parent, const wxString& name)
{
    Create(parent, name);
}

StatusBar::~StatusBar()
{
    Unbind(wxEVT_SIZE, &StatusBar::OnSize, this);
    Unbind(wxEVT_PAINT, &StatusBar::OnPaint, this);
}

bool StatusBar::Create(wxWindow* parent, const wxString& name)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    const bool ok = wxStatusBar::Create(parent, wxID_ANY, 0, name);  // no size grip
    m_strip = wxArtProvider::GetBitmap("wxART_STATUSBAR", wxART_OTHER, wxDefaultSize);
    const bool composed = UpdateBackground(GetSize());
    Bind(wxEVT_SIZE, &StatusBar::OnSize, this);
    Bind(wxEVT_PAINT, &StatusBar::OnPaint, this);
    return ok && composed;
}

bool StatusBar::UpdateBackground(const wxSize& size)
{
    if (m_background.IsOk() && m_background.GetSize() == size)
        return true;
    if (size.x <= 0 || size.y <= 0)
        return false;
    wxBitmap bitmap(size.x, size.y, -1);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxBLACK_BRUSH);
        dc.Clear();
        dc.SetBrush(*wxBLACK_BRUSH);
        if (m_strip.IsOk())
            DrawBitmapTiled(dc, wxRect(0, 0, size.x, size.y), m_strip);
        dc.SelectObject(wxNullBitmap);
    }
    m_background = bitmap;
    return m_background.IsOk();
}

void StatusBar::SetStatusText(const wxString& text, int number)
{
    wxString& stored = m_texts[number];
    if (stored == text)
        return;
    stored = text;
    wxRect rect;
    if (number >= 0 && number < static_cast<int>(GetFieldsCount()))
        GetFieldRect(number, rect);
    Refresh(true, &rect);
    UpdateToolTip();
}

wxFont StatusBar::TextFont()
{
    return wxFont(8, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD, false, wxString());
}

int StatusBar::TextRoom(int number) const
{
    wxRect rect;
    if (number < 0 || number >= static_cast<int>(GetFieldsCount()) || !GetFieldRect(number, rect))
        return -1;
    return std::max(0, rect.width - kTextInset);
}

int StatusBar::FieldWidthHolding(const wxString& sample) const
{
    const wxFont font = TextFont();
    int width = 0;
    GetTextExtent(sample, &width, nullptr, nullptr, nullptr, &font);
    // The room of a field is its rectangle's width less the text's inset (see TextRoom), and the
    // toolkit insets the rectangle from the width it is given by a border of two pixels on each
    // side.
    return width + kTextInset + 4;
}

wxString StatusBar::FittedText(wxDC& dc, int number) const
{
    const wxString text = GetStatusText(number);
    const int room = TextRoom(number);
    return text.empty() || room < 0 ? text : wxControl::Ellipsize(text, dc, wxELLIPSIZE_END, room);
}

void StatusBar::UpdateToolTip()
{
    // A text longer than its field ends in an ellipsis there (the fields beside it hold buttons
    // and the gauge); the whole of it stays readable as the bar's tool tip.
    wxString cut;
    if (GetClientSize().x > 0) {
        const wxFont font = TextFont();
        for (const auto& field : m_texts) {
            const int room = TextRoom(field.first);
            if (field.second.empty() || room < 0)
                continue;
            int width = 0;
            GetTextExtent(field.second, &width, nullptr, nullptr, nullptr, &font);
            if (width > room)
                cut += (cut.empty() ? "" : "\n") + field.second;
        }
    }
    if (cut.empty())
        UnsetToolTip();
    else if (!GetToolTip() || GetToolTip()->GetTip() != cut)
        SetToolTip(cut);
}

void StatusBar::DoUpdateStatusText(int number)
{
    SetStatusText(wxStatusBar::GetStatusText(number), number);
}

wxString StatusBar::GetStatusText(int number) const
{
    const auto it = m_texts.find(number);
    return it == m_texts.end() ? wxString() : it->second;
}

void StatusBar::SetFlatFields(int count, const int* widths)
{
    SetFieldsCount(count, widths);
    std::vector<int> styles(count > 0 ? count : 0, wxSB_FLAT);
    if (count > 0)
        SetStatusStyles(count, styles.data());
}

void StatusBar::DrawBackground(wxDC& dc, const wxRect& screenRect)
{
    if (!m_background.IsOk()) {
        dc.Clear();
        return;
    }
    const wxPoint origin = ScreenToClient(screenRect.GetTopLeft());
    DrawBackgroundPart(dc, m_background, wxRect(origin, screenRect.GetSize()));
}

void StatusBar::OnSize(wxSizeEvent& event)
{
    UpdateBackground(event.GetSize());
    CallAfter([this] { UpdateToolTip(); });  // the fields have their new widths once laid out
    event.Skip();
}

void StatusBar::Render(wxDC& dc)
{
    UpdateBackground(GetClientSize());
    if (m_background.IsOk())
        dc.DrawBitmap(m_background, 0, 0, true);
    else {
        dc.SetBackground(*wxBLACK_BRUSH);
        dc.Clear();
    }
    dc.SetFont(TextFont());
    dc.SetTextForeground(*wxWHITE);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    for (const auto& field : m_texts) {
        if (field.second.empty())
            continue;
        wxRect rect;
        if (field.first < 0 || field.first >= static_cast<int>(GetFieldsCount()) ||
            !GetFieldRect(field.first, rect)) {
            // A field the bar does not have (set before its fields, or past their count) has
            // no room to keep the text in: it is drawn whole where an empty field would start,
            // at the bar's top left, as it always was.
            dc.DrawText(field.second, 3, 0);
            continue;
        }
        // Kept inside its field: a text drawn beyond it ran under the buttons beside it, and its
        // part out there stayed on screen after the field was repainted with a shorter one.
        wxDCClipper clip(dc, rect);
        dc.DrawText(FittedText(dc, field.first), rect.x + 3, rect.y);
    }
}

void StatusBar::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    PrepareDC(dc);
    Render(dc);
}

}  // namespace Basics
}  // namespace ZediduGUIFramework
