#include "widgets/utils/BitmapUtils.h"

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
            if (x >= ow || y >= oh)
                continue;
            const float a = opacity * oa[y * ow + x] / 255.0f;
            if (a == 0.0f)
                continue;
            unsigned char* px = bp + 3 * (y * b.GetWidth() + x);
            const unsigned char* ov = op + 3 * (y * ow + x);
            for (int c = 0; c < 3; ++c) {
                const double t = 255.0 - ov[c] * a;
                px[c] = static_cast<unsigned char>(255.0 - (255.0 - px[c]) * t / 255.0);
            }
        }
    }
    base = wxBitmap(b, -1);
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
    for (const wxWindow* w = window; w; w = w->GetParent()) {
        if (w->UseBackgroundColour())
            return w->GetBackgroundColour();
    }
    return wxColour(255, 0, 0);
}

bool DrawParentBackground(wxWindow* control, wxDC& dc, const wxColour& fallback)
{
    wxWindow* parent = control->GetParent();
    if (auto* provider = dynamic_cast<Interfaces::IBackgoundProvider*>(parent)) {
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
    const wxRect part = rect.Intersect(wxRect(background.GetSize()));
    if (part.IsEmpty())
        return;
    dc.DrawBitmap(background.GetSubBitmap(part), part.x - rect.x, part.y - rect.y, true);
}

bool IsPointerOver(const wxWindow* window)
{
    if (!window || !window->IsShownOnScreen())
        return false;
    return window->GetScreenRect().Contains(wxGetMousePosition());
}

void DrawInvertedFocusRect(wxDC& dc, const wxRect& rect)
{
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    wxPen pen(*wxBLACK, 1, wxPENSTYLE_USER_DASH);
    static const wxDash dashes[2] = {0, 2};
    pen.SetDashes(2, dashes);
    dc.SetPen(pen);
    const wxRasterOperationMode old = dc.GetLogicalFunction();
    dc.SetLogicalFunction(wxINVERT);
    dc.DrawRectangle(rect);
    dc.SetLogicalFunction(old);
}

}  // namespace ZediduGUIFramework
