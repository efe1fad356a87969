// Shows a planar buffer of 1 to 4 components with 8- or 16-bit storage as a wxWidgets picture:
// gray samples tripled into R, G and B, deeper samples reduced to their top 8 significant bits,
// the last plane of a 2- or 4-component buffer as alpha.
#pragma once

#include <cstddef>
#include <cstdint>

class wxBitmap;
class wxImage;
class ZDBuffer2D;

// Fills interleaved R, G, B rows `destinationStride` bytes apart from the first one or three
// planes. False for component counts or storage sizes that cannot be shown.
bool ConvertBufferToRgb(const ZDBuffer2D& buffer, uint8_t* rgb, ptrdiff_t destinationStride);

// Safe on any thread. The image is re-created only when its size or alpha state differs from
// the buffer's; on failure it is destroyed.
bool ConvertBufferToImage(wxImage& image, const ZDBuffer2D& buffer);

// A bitmap of the screen's depth. Bitmaps belong to the display and may only be made on the GUI
// thread: called from any other thread this fails and leaves the bitmap null (convert to a
// wxImage there instead and make the bitmap on the GUI thread).
bool ConvertBufferToBitmap(wxBitmap& bitmap, const ZDBuffer2D& buffer);
