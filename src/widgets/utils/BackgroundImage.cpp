/*
 * Composes nine part bitmaps into one background and derives the window shape and repaint region
 * from them. SetSize stores the size, then runs UpdateBitmap and UpdateRegion; both call
 * LayoutParts, which places the parts in m_rects. Until SetParts has supplied a complete set there
 * is no composed bitmap and the shape is a plain rectangle.
 */
#include "widgets/utils/BackgroundImage.h"

#include "widgets/utils/BitmapUtils.h"

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

namespace ZediduGUIFramework {
namespace Utils {

namespace {

// The pixels of a corner bitmap that belong to the window: not exactly black and not fully
// transparent (transparent pixels count as black).
wxRegion CornerRegion(const wxBitmap& bitmap, const wxPoint& offset)
{
    wxRegion region;
    const wxImage image = bitmap.ConvertToImage();
    const unsigned char* rgb = image.GetData();
    const unsigned char* alpha = image.HasAlpha() ? image.GetAlpha() : nullptr;
    // The mask colour counts only when there is no alpha channel.
    const bool hasMask = !alpha && image.HasMask();
    const int w = image.GetWidth();
    for (int y = 0; y < image.GetHeight(); ++y) {
        int runStart = -1;
        // Runs one step past the last pixel, where inside is false, so that a run touching the
        // right edge is closed too.
        for (int x = 0; x <= w; ++x) {
            bool inside = false;
            if (x < w) {
                const int i = y * w + x;
                const unsigned char* p = rgb + 3 * i;
                const bool black = p[0] == 0 && p[1] == 0 && p[2] == 0;
                const bool transparent = (alpha && alpha[i] == 0) ||
                    (hasMask && p[0] == image.GetMaskRed() && p[1] == image.GetMaskGreen() &&
                     p[2] == image.GetMaskBlue());
                inside = !black && !transparent;
            }
            if (inside && runStart < 0) {
                runStart = x;
            } else if (!inside && runStart >= 0) {
                // Adds a whole run as one strip one pixel high: with pixels 3 to 7 inside, the run
                // closes at x = 8 and the strip is 5 wide.
                region.Union(offset.x + runStart, offset.y + y, x - runStart, 1);
                runStart = -1;
            }
        }
    }
    return region;
}

}  // namespace

BackgroundImage::BackgroundImage()
    : m_size(wxDefaultSize)
    , m_parts(9)
    , m_fillColour(*wxBLACK)
    , m_backgroundColour(*wxBLACK)
{
}

bool BackgroundImage::IsComplete(const std::vector<wxBitmap>& parts)
{
    if (parts.size() != 9)
        return false;
    for (size_t i = 0; i < parts.size(); ++i) {
        // The centre may lack a bitmap; UpdateBitmap then fills it with the fill colour.
        if (i != 4 && !parts[i].IsOk())
            return false;
    }
    return true;
}

void BackgroundImage::SetParts(const std::vector<wxBitmap>& parts, const wxColour& fillColour)
{
    // An incomplete set leaves the current parts in place. Nothing is recomposed here, so a
    // SetSize with a different size, or UpdateBitmap and UpdateRegion, must follow.
    if (IsComplete(parts)) {
        m_bitmap = wxBitmap();
        m_parts = parts;
    }
    if (fillColour.IsOk())
        m_fillColour = fillColour;
}

void BackgroundImage::SetBackgroundColour(const wxColour& colour)
{
    if (colour == m_backgroundColour)
        return;
    m_backgroundColour = colour;
    UpdateBitmap();
}

void BackgroundImage::SetSize(const wxSize& size)
{
    if (size == m_size)
        return;
    m_size = size;
    UpdateBitmap();
    UpdateRegion();
}

wxSize BackgroundImage::GetWindowSize(const wxSize& clientSize) const
{
    if (!IsComplete())
        return clientSize;
    // With side parts 10 wide and top and bottom parts 10 high, a client area of 80 x 60 needs a
    // window of 100 x 80.
    return wxSize(clientSize.x + m_parts[3].GetWidth() + m_parts[5].GetWidth(),
                  clientSize.y + m_parts[0].GetHeight() + m_parts[6].GetHeight());
}

void BackgroundImage::LayoutParts()
{
    const int W = m_size.x;
    const int H = m_size.y;
    m_repaint = wxRegion(0, 0, W, H);
    // The previous top-left corner stays at the origin through a resize, so it needs no repaint.
    // Before the first layout m_rects is empty and the whole area is repainted.
    if (m_rects.size() == 9)
        m_repaint.Subtract(m_rects[0]);

    auto w = [this](int i) { return m_parts[i].GetWidth(); };
    auto h = [this](int i) { return m_parts[i].GetHeight(); };
    // With a size of 100 x 80 and 10 x 10 corners and sides 10 wide, midY is 10, midH is 60 and
    // botY is 70, so the centre becomes (10, 10, 80, 60). The size of the centre bitmap is not
    // read, since it may be invalid. In a window smaller than its corners the middle widths or
    // heights turn negative, which the callers must skip.
    const int midY = h(0);
    const int midH = H - h(8) - h(0);
    const int botY = H - h(8);
    m_rects.assign(9, wxRect());
    m_rects[0] = wxRect(0, 0, w(0), h(0));
    m_rects[1] = wxRect(w(0), 0, W - w(2) - w(0), h(0));
    m_rects[2] = wxRect(W - w(2), 0, w(2), h(0));
    m_rects[3] = wxRect(0, midY, w(3), midH);
    m_rects[4] = wxRect(w(3), midY, W - w(5) - w(3), midH);
    m_rects[5] = wxRect(W - w(5), midY, w(5), midH);
    m_rects[6] = wxRect(0, botY, w(6), h(8));
    m_rects[7] = wxRect(w(6), botY, W - w(8) - w(6), h(8));
    m_rects[8] = wxRect(W - w(8), botY, w(8), h(8));
}

void BackgroundImage::UpdateBitmap()
{
    if (!IsComplete() || m_size.x <= 0 || m_size.y <= 0) {
        m_bitmap = wxBitmap();
        if (IsComplete() && m_size.x > 0 && m_size.y > 0)
            LayoutParts();
        return;
    }
    LayoutParts();
    wxBitmap bitmap(m_size.x, m_size.y, -1);
    {
        // The inner scope ends the DC before the bitmap is mirrored and stored.
        wxMemoryDC dc(bitmap);
        // The background colour shows through wherever the parts are transparent.
        dc.SetBackground(wxBrush(m_backgroundColour, wxBRUSHSTYLE_SOLID));
        dc.Clear();
        dc.SetBrush(wxBrush(m_fillColour, wxBRUSHSTYLE_SOLID));
        dc.SetPen(wxPen(m_fillColour));
        for (size_t i = 0; i < 9; ++i) {
            // Both branches skip empty or negative rectangles; DrawBitmapTiled makes that test
            // itself.
            if (m_parts[i].IsOk())
                DrawBitmapTiled(dc, m_rects[i], m_parts[i]);
            else if (m_rects[i].width > 0 && m_rects[i].height > 0)
                dc.DrawRectangle(m_rects[i]);
        }
        dc.SelectObject(wxNullBitmap);
    }
    if (wxTheApp && wxTheApp->GetLayoutDirection() == wxLayout_RightToLeft)
        MirrorBitmap(bitmap);
    m_bitmap = bitmap;
}

void BackgroundImage::UpdateRegion()
{
    // The size starts as wxDefaultSize, which is (-1, -1), so negative values are clamped to 0.
    wxRegion region(0, 0, std::max(0, m_size.x), std::max(0, m_size.y));
    if (IsComplete() && m_size.x > 0 && m_size.y > 0) {
        LayoutParts();
        region.Clear();
        for (size_t i = 0; i < 9; ++i) {
            // Only the corners are scanned for cut-out pixels; the edges and the centre join the
            // shape as full rectangles.
            const bool corner = i == 0 || i == 2 || i == 6 || i == 8;
            if (corner && m_parts[i].IsOk())
                region.Union(CornerRegion(m_parts[i], m_rects[i].GetTopLeft()));
            else if (m_rects[i].width > 0 && m_rects[i].height > 0)
                region.Union(m_rects[i]);
        }
    }
    m_shape = region;
}

}  // namespace Utils
}  // namespace ZediduGUIFramework
