// A window background assembled from nine part bitmaps, composed once per size, with the window
// shape the corner bitmaps cut out and the region to repaint after a resize.
#pragma once

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/region.h>

#include <vector>

namespace ZediduGUIFramework {
namespace Utils {

// Part indices: 0 top-left, 1 top-middle, 2 top-right, 3 middle-left, 4 centre, 5 middle-right,
// 6 bottom-left, 7 bottom-middle, 8 bottom-right. A part set is complete when it holds nine
// bitmaps, all valid except perhaps the centre.
class BackgroundImage
{
public:
    BackgroundImage();
    virtual ~BackgroundImage() = default;
    BackgroundImage(const BackgroundImage&) = default;
    BackgroundImage& operator=(const BackgroundImage&) = default;

    // Replaces the parts when `parts` is complete (dropping the composed bitmap); a valid colour
    // becomes the fill colour of parts without a bitmap.
    void SetParts(const std::vector<wxBitmap>& parts, const wxColour& fillColour);
    // Recomposes at the stored size when the colour changes.
    void SetBackgroundColour(const wxColour& colour);
    // Recomposes and reshapes when the size changes.
    void SetSize(const wxSize& size);

    void UpdateBitmap();
    void UpdateRegion();

    // The outer size a window needs so that `clientSize` fits inside the frame.
    virtual wxSize GetWindowSize(const wxSize& clientSize) const;

    const wxBitmap& GetBitmap() const { return m_bitmap; }
    const wxSize& GetSize() const { return m_size; }
    const wxRegion& GetShapeRegion() const { return m_shape; }
    const wxRegion& GetRepaintRegion() const { return m_repaint; }
    const std::vector<wxRect>& GetPartRects() const { return m_rects; }
    const wxColour& GetBackgroundColour() const { return m_backgroundColour; }
    bool IsComplete() const { return IsComplete(m_parts); }

    static bool IsComplete(const std::vector<wxBitmap>& parts);

private:
    void LayoutParts();

    wxBitmap m_bitmap;
    wxSize m_size;
    wxRegion m_shape;
    wxRegion m_repaint;
    std::vector<wxBitmap> m_parts;
    std::vector<wxRect> m_rects;
    wxColour m_fillColour;
    wxColour m_backgroundColour;
};

}  // namespace Utils
}  // namespace ZediduGUIFramework
