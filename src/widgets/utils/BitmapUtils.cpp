/*
 * Decodes, tiles, blends and recolours bitmaps, and paints what lies behind a control. The pixel
 * functions share one path: convert the bitmap to a wxImage, change its bytes, and build a new
 * bitmap from it. They keep no state between calls, and those that take a non-const wxBitmap
 * replace the caller's bitmap.
 */
#include "widgets/utils/BitmapUtils.h"

#include <algorithm>
#include <vector>

#include "widgets/interfaces/IBackgoundProvider.h"

#include <wx/dc.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/utils.h>
#include <wx/window.h>

namespace ZediduGUIFramework {

wxBitmap BitmapFromMemory(const void* data, size_t length)
{
    if (!data || length == 0)
        return wxBitmap();
    wxMemoryInputStream stream(data, length);
    wxImage image;
    {
        // Silences wx's logging only until the end of this block.
        wxLogNull quiet;  // an undecodable stream is reported by the invalid result
        if (!image.LoadFile(stream, wxBITMAP_TYPE_ANY, -1))
            return wxBitmap();
    }
    return wxBitmap(image, -1);
}

void DrawBitmapTiled(wxDC& dc, const wxRect& rect, const wxBitmap& bitmap)
{
    if (!bitmap.IsOk() || rect.width <= 0 || rect.height <= 0)
        return;
    const int bw = bitmap.GetWidth();
    const int bh = bitmap.GetHeight();
    if (bw <= 0 || bh <= 0)
        return;
    // Each tile is drawn whole: a rectangle 25 wide with a 10 wide bitmap gets tiles at offsets 0,
    // 10 and 20, the last one reaching 5 pixels past the edge. A caller that needs a sharp edge
    // must set a clipping region.
    for (int x = rect.x; x < rect.x + rect.width; x += bw)
        for (int y = rect.y; y < rect.y + rect.height; y += bh)
            dc.DrawBitmap(bitmap, x, y, true);
}

void ScreenBlend(wxBitmap& base, const wxBitmap& overlay, float opacity)
{
    if (!base.IsOk() || !overlay.IsOk())
        return;
    wxImage b = base.ConvertToImage();
    const wxImage o = overlay.ConvertToImage();
    // Without an alpha channel there are no weights to blend by, so the overlay leaves the colours
    // of the base as they are.
    if (!o.HasAlpha()) {
        base = wxBitmap(b, -1);
        return;
    }
    const int ow = o.GetWidth();
    const int oh = o.GetHeight();
    unsigned char* bp = b.GetData();
    const unsigned char* op = o.GetData();
    const unsigned char* oa = o.GetAlpha();
    for (int y = 0; y < b.GetHeight(); ++y) {
        for (int x = 0; x < b.GetWidth(); ++x) {
            // The overlay is aligned with the top-left corner; base pixels beyond it keep their
            // colour.
            if (x >= ow || y >= oh)
                continue;
            const float a = opacity * oa[y * ow + x] / 255.0f;
            if (a == 0.0f)
                continue;
            unsigned char* px = bp + 3 * (y * b.GetWidth() + x);
            const unsigned char* ov = op + 3 * (y * ow + x);
            for (int c = 0; c < 3; ++c) {
                // Screen rule with a weighted overlay: for a base of 100, an overlay of 200 and a
                // = 0.5, t is 155 and the result is 255 - 155 * 155 / 255, cut to 160. With
                // opacity between 0 and 1 a pixel never gets darker and the result stays within a
                // byte.
                const double t = 255.0 - ov[c] * a;
                px[c] = static_cast<unsigned char>(255.0 - (255.0 - px[c]) * t / 255.0);
            }
        }
    }
    base = wxBitmap(b, -1);
}

// Both bitmaps must be valid, as neither is checked before its conversion.
wxBitmap AlphaComposeCentred(const wxBitmap& background, const wxBitmap& icon, double opacity)
{
    wxImage base = background.ConvertToImage();
    wxImage top = icon.ConvertToImage();
    // Gives every icon an alpha channel, so that the loop can call GetAlpha on it. InitAlpha turns
    // a mask into transparent pixels and makes the rest opaque.
    if (!top.HasAlpha())
        top.InitAlpha();
    // An icon larger than the background gets a negative offset: 24 on 16 gives -4, and the range
    // checks below drop the overhang on both sides.
    const int ox = (base.GetWidth() - top.GetWidth()) / 2;
    const int oy = (base.GetHeight() - top.GetHeight()) / 2;
    for (int y = 0; y < top.GetHeight(); ++y) {
        const int by = y + oy;
        if (by < 0 || by >= base.GetHeight())
            continue;
        for (int x = 0; x < top.GetWidth(); ++x) {
            const int bx = x + ox;
            if (bx < 0 || bx >= base.GetWidth())
                continue;
            const double a = opacity * top.GetAlpha(x, y) / 255.0;
            auto mix = [a](unsigned char under, unsigned char over) {
                // Adding 0.5 rounds to nearest: 10 under 21 at a = 0.5 gives 15.5, stored as 16.
                return static_cast<unsigned char>(under * (1.0 - a) + over * a + 0.5);
            };
            base.SetRGB(bx, by, mix(base.GetRed(bx, by), top.GetRed(x, y)),
                        mix(base.GetGreen(bx, by), top.GetGreen(x, y)),
                        mix(base.GetBlue(bx, by), top.GetBlue(x, y)));
            if (base.HasAlpha())
                base.SetAlpha(bx, by, std::max(base.GetAlpha(bx, by), top.GetAlpha(x, y)));
        }
    }
    return wxBitmap(base);
}

void MirrorBitmap(wxBitmap& bitmap)
{
    if (!bitmap.IsOk())
        return;
    bitmap = wxBitmap(bitmap.ConvertToImage().Mirror(true), -1);
}

void ReplaceColour(const wxColour& newColour, wxBitmap& bitmap, const wxColour& oldColour)
{
    if (!bitmap.IsOk())
        return;
    wxImage image = bitmap.ConvertToImage();
    unsigned char* p = image.GetData();
    const size_t count = static_cast<size_t>(image.GetWidth()) * image.GetHeight();
    for (size_t i = 0; i < count; ++i, p += 3) {
        // The match is exact, so blended edge pixels of nearly the old colour stay. Alpha is
        // neither compared nor changed.
        if (p[0] == oldColour.Red() && p[1] == oldColour.Green() && p[2] == oldColour.Blue()) {
            p[0] = newColour.Red();
            p[1] = newColour.Green();
            p[2] = newColour.Blue();
        }
    }
    bitmap = wxBitmap(image, -1);
}

wxColour FindParentBackgroundColour(const wxWindow* window)
{
    // A null window skips the loop and gives the red.
    for (const wxWindow* w = window; w; w = w->GetParent()) {
        if (w->UseBackgroundColour())
            return w->GetBackgroundColour();
    }
    return wxColour(255, 0, 0);
}

bool DrawParentBackground(wxWindow* control, wxDC& dc, const wxColour& fallback)
{
    wxWindow* parent = control->GetParent();
    // The cast gives null for a missing parent as well, so a control without one gets the fallback
    // rectangle.
    if (auto* provider = dynamic_cast<Interfaces::IBackgoundProvider*>(parent)) {
        // The provider receives the control's screen rectangle, from which it can tell which part
        // of its background to draw.
        provider->DrawBackground(dc, control->GetScreenRect());
        return true;
    }
    dc.SetPen(wxPen(fallback, 1, wxPENSTYLE_SOLID));
    dc.SetBrush(wxBrush(fallback, wxBRUSHSTYLE_SOLID));
    dc.DrawRectangle(wxRect(control->GetClientSize()));
    return false;
}

void DrawBackgroundPart(wxDC& dc, const wxBitmap& background, const wxRect& rect)
{
    if (!background.IsOk())
        return;
    // GetSubBitmap needs a rectangle inside the bitmap, hence the intersection. For a rectangle at
    // x = -5 and 20 wide the part starts at 0, is 15 wide and is drawn at x = 5.
    const wxRect part = rect.Intersect(wxRect(background.GetSize()));
    if (part.IsEmpty())
        return;
    dc.DrawBitmap(background.GetSubBitmap(part), part.x - rect.x, part.y - rect.y, true);
}

bool IsPointerOver(const wxWindow* window)
{
    // A hidden window still has a screen rectangle, so visibility is tested first.
    if (!window || !window->IsShownOnScreen())
        return false;
    return window->GetScreenRect().Contains(wxGetMousePosition());
}

// GTK's drawing contexts have no inverting mode (an inverted pen draws nothing on a memory
// context): the dots of the frame are black and white in turn, so that the frame shows on a dark
// background and on a light one alike, one dot every other pixel along the outline.
void DrawInvertedFocusRect(wxDC& dc, const wxRect& rect)
{
    if (rect.width <= 0 || rect.height <= 0)
        return;
    // Collects the outline clockwise with each pixel once, so that the dots keep their spacing
    // around the corners. A 4 x 3 rectangle gives 4 + 2 + 3 + 1 = 10 points.
    std::vector<wxPoint> outline;
    const int right = rect.GetRight(), bottom = rect.GetBottom();
    for (int x = rect.x; x <= right; ++x)
        outline.emplace_back(x, rect.y);
    for (int y = rect.y + 1; y <= bottom; ++y)
        outline.emplace_back(right, y);
    // The second condition keeps a rectangle one pixel high from being traced back over its top
    // row; the next loop does the same for one pixel of width.
    for (int x = right - 1; x >= rect.x && bottom > rect.y; --x)
        outline.emplace_back(x, bottom);
    for (int y = bottom - 1; y > rect.y && right > rect.x; --y)
        outline.emplace_back(rect.x, y);
    // Each dot a filled pixel: a point is a line of no length, which cairo does not draw.
    const wxPen oldPen = dc.GetPen();
    const wxBrush oldBrush = dc.GetBrush();
    dc.SetPen(*wxTRANSPARENT_PEN);
    for (int colour = 0; colour < 2; ++colour) {
        dc.SetBrush(wxBrush(colour == 0 ? *wxBLACK : *wxWHITE));
        // Black takes points 0, 4, 8 and so on, white takes 2, 6, 10; the odd points keep the
        // background.
        for (size_t i = 2 * static_cast<size_t>(colour); i < outline.size(); i += 4)
            dc.DrawRectangle(outline[i].x, outline[i].y, 1, 1);
    }
    dc.SetPen(oldPen);
    dc.SetBrush(oldBrush);
}

}  // namespace ZediduGUIFramework
