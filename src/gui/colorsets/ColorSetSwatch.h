// A small picture of a colour set: one swatch per anatomic class, side by side on a background.
#pragma once

#include <wx/bitmap.h>
#include <wx/colour.h>

#include <vector>

namespace ZenaraDental {
struct TissueClassEntry;
}

namespace Voruzo {

// Swatches of `width` by `height` pixels, `margin` pixels apart and from the edges.
wxBitmap DrawColorSetBitmap(const std::vector<ZenaraDental::TissueClassEntry>& classes,
                            const wxColour& background, int width, int height, int margin);

}  // namespace Voruzo
