/*
 * Paints one filled rectangle per class, left to right, into a new 24-bit bitmap.
 */
#include "gui/colorsets/ColorSetSwatch.h"

#include <wx/dcmemory.h>

#include <algorithm>

#include "appcore/params/VoruzoParam3DAdjustment.h"

namespace Voruzo {

wxBitmap DrawColorSetBitmap(const std::vector<ZenaraDental::TissueClassEntry>& classes,
                            const wxColour& background, int width, int height, int margin) {
  const int count = static_cast<int>(classes.size());
  // Six classes at width 4, height 8 and margin 1 give 1 + 6 * 5 = 31 by 10 pixels. The minimum of
  // 1 keeps the bitmap valid for an empty list without margin.
  const int w = std::max(1, margin + count * (width + margin));
  const int h = std::max(1, height + 2 * margin);
  wxBitmap bitmap(w, h, 24);
  wxMemoryDC dc(bitmap);
  dc.SetBackground(wxBrush(background));
  dc.Clear();
  dc.SetPen(*wxTRANSPARENT_PEN);
  for (int i = 0; i < count; ++i) {
    // A class without a valid colour leaves a gap, and the later swatches keep their places.
    const wxColour& colour = classes[i].colour.IsOk() ? classes[i].colour : background;
    dc.SetBrush(wxBrush(colour));
    dc.DrawRectangle(margin + i * (width + margin), margin, width, height);
  }
  dc.SelectObject(wxNullBitmap);
  return bitmap;
}

}  // namespace Voruzo
