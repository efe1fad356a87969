/*
 * Paints a panel's background as plain colour, a composed image or a ready tiled bitmap, and hands
 * the matching piece to controls lying on it. The setters store a skin, build it for the current
 * size and repaint panel and children, while OnSize rebuilds it for a new size. PaintBackground
 * and DrawBackground both read that stored result, so it has to fit the panel before either runs.
 */
#include "widgets/basics/Panel.h"

#include "widgets/utils/BitmapUtils.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>

namespace ZediduGUIFramework {
namespace Basics {

wxIMPLEMENT_DYNAMIC_CLASS(Panel, wxPanel);

Panel::Panel(wxWindow* parent, long style, const wxString& name)
{
    Create(parent, style, name);
}

Panel::~Panel()
{
    Unbind(wxEVT_SIZE, &Panel::OnSize, this);
    Unbind(wxEVT_PAINT, &Panel::OnPaint, this);
}

bool Panel::Create(wxWindow* parent, long style, const wxString& name)
{
    // The skin is drawn by the paint handler (no separate erase on this platform).
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    const bool ok = wxPanel::Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, style, name);
    // Create ends without a skin, so a skin has to be set after it to show.
    m_bgMode = BGMODE_NONE;
    Bind(wxEVT_SIZE, &Panel::OnSize, this);
    Bind(wxEVT_PAINT, &Panel::OnPaint, this);
    return ok;
}

void Panel::SetBackgroundImage(const Utils::BackgroundImage& image)
{
    m_backgroundImage = image;
    m_bgMode = BGMODE_IMAGE;
    m_backgroundImage.SetBackgroundColour(GetBackgroundColour());
    // The invalid size comes first so that the real size differs from the last one set, even when
    // the copied image already had it.
    m_backgroundImage.SetSize(wxSize(-1, -1));
    m_backgroundImage.SetSize(GetSize());
    RefreshWithChildren();
}

void Panel::SetTileBitmap(const wxBitmap& tile)
{
    m_tile = tile;
    m_bgMode = BGMODE_TILED;
    RebuildTiled(GetSize());
    RefreshWithChildren();
}

void Panel::RefreshWithChildren()
{
    // The skinned controls keep pictures with this skin behind them.
    Refresh(true);
    for (wxWindow* child : GetChildren())
        child->Refresh(false);
}

void Panel::RebuildTiled(const wxSize& size)
{
    // An empty size drops the bitmap, and the IsOk test in PaintBackground then leaves just the
    // colour.
    if (size.x <= 0 || size.y <= 0) {
        m_tiled = wxBitmap();
        return;
    }
    wxBitmap bitmap(size.x, size.y, -1);
    if (m_tile.IsOk()) {
        wxMemoryDC dc(bitmap);
        DrawBitmapTiled(dc, wxRect(0, 0, size.x, size.y), m_tile);
        dc.SelectObject(wxNullBitmap);
    }
    m_tiled = bitmap;
}

void Panel::OnSize(wxSizeEvent& event)
{
    if (m_bgMode == BGMODE_IMAGE) {
        // The new size has to be set before the repaint region is asked for.
        m_backgroundImage.SetSize(event.GetSize());
        for (wxRegionIterator it(m_backgroundImage.GetRepaintRegion()); it; ++it) {
            const wxRect rect = it.GetRect();
            Refresh(true, &rect);
        }
        for (wxWindow* child : GetChildren())
            child->Refresh(false);
    } else if (m_bgMode == BGMODE_TILED) {
        RebuildTiled(event.GetSize());
        for (wxWindow* child : GetChildren())
            child->Refresh(false);
    }
    event.Skip();
}

void Panel::PaintBackground(wxDC& dc)
{
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    if (m_bgMode == BGMODE_NONE)
        return;
    const wxBitmap* bitmap = &m_tiled;
    if (m_bgMode == BGMODE_IMAGE) {
        // Colour and size are passed again at each paint, so a later colour change reaches the
        // image.
        m_backgroundImage.SetBackgroundColour(GetBackgroundColour());
        m_backgroundImage.SetSize(GetSize());
        bitmap = &m_backgroundImage.GetBitmap();
    }
    if (bitmap->IsOk())
        dc.DrawBitmap(*bitmap, 0, 0, true);
}

void Panel::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    PrepareDC(dc);
    PaintBackground(dc);
}

void Panel::DrawBackground(wxDC& dc, const wxRect& screenRect)
{
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    if (m_bgMode == BGMODE_NONE)
        return;
    // With the client area at screen (100, 50), a 40 by 20 control at (110, 70) asks for the part
    // (10, 20, 40, 20).
    const wxPoint origin = ScreenToClient(screenRect.GetTopLeft());
    const wxBitmap& bitmap = m_bgMode == BGMODE_IMAGE ? m_backgroundImage.GetBitmap() : m_tiled;
    DrawBackgroundPart(dc, bitmap, wxRect(origin, screenRect.GetSize()));
}

}  // namespace Basics
}  // namespace ZediduGUIFramework
