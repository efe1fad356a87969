/*
 * Turns a frame's row and column directions into mirror flags and applies such flags to images.
 * SnapToAxes has to come first, since GetFlags compares components with exactly 1 and -1. The same
 * flags suit ApplyMirrorFlags for the pixels and OverlayOrientation for the overlays, which keeps
 * the two in step.
 */
#include "gui/gallery/core/ImageOrientation.h"

#include <wx/image.h>

#include <cmath>

namespace Gallery {
namespace Core {
namespace ImageOrientation {

namespace {

void SnapDirection(double* d) {
  double& x = d[0];
  double& y = d[1];
  double& z = d[2];
  double m;
  if (y == x && z != 0) {
    m = z;
  } else if (z == y && x != 0) {
    m = x;
  } else if (x == z && y != 0) {
    m = y;
  } else {
    // The largest magnitude picks the axis: (0.9, 0.1, -0.2) gives 0.9 and ends as (1, 0, 0).
    m = std::fabs(x) >= std::fabs(y) ? std::fabs(x) : std::fabs(y);
    if (std::fabs(z) > std::fabs(x) && std::fabs(z) > std::fabs(y)) m = std::fabs(z);
  }
  // The order settles ties: (0.6, -0.6, 0) ends as (0, -1, 0), because y is tested before x.
  if (std::fabs(z) == m) {
    x = 0;
    y = 0;
    z = z < 0 ? -1 : 1;
  } else if (std::fabs(y) == m) {
    x = 0;
    z = 0;
    y = y < 0 ? -1 : 1;
  } else if (std::fabs(x) == m) {
    y = 0;
    z = 0;
    x = x < 0 ? -1 : 1;
  }
}

}  // namespace

OrientationVector::OrientationVector(double rowX, double rowY, double rowZ, double columnX,
                                     double columnY, double columnZ)
    : row{rowX, rowY, rowZ}, column{columnX, columnY, columnZ} {}

OrientationVector& OrientationVector::SnapToAxes() {
  SnapDirection(row);
  SnapDirection(column);
  return *this;
}

int ImageOrientationProcessor::GetFlags(const OrientationVector& v) const {
  const bool f = m_frontToBack;
  const bool h = m_headToFeet;
  int flags = 0;
  // Row (1, 0, 0) and column (0, 1, 0) with both options false give 4 + 2 = 6; with only
  // m_frontToBack true nothing matches and the result is MirrorNone.
  if ((v.row[0] == 1 && !f) || (v.row[0] == -1 && f)) flags |= MirrorHorizontal;
  if (v.column[1] == -1 && f != h) flags |= MirrorVertical;
  if (v.column[1] == 1 && f == h) flags |= MirrorVertical;
  if (v.column[2] == 1) flags |= MirrorVertical;
  return flags == 0 ? MirrorNone : flags;
}

int OverlayOrientation(int flags) {
  // A set MirrorNone bit overrides the other two.
  const bool vertical = (flags & MirrorVertical) != 0 && (flags & MirrorNone) == 0;
  const bool horizontal = (flags & MirrorHorizontal) != 0 && (flags & MirrorNone) == 0;
  if (vertical && horizontal) return 1;
  if (horizontal) return 3;
  if (vertical) return 0;
  return 2;
}

bool ApplyMirrorFlags(const std::shared_ptr<wxImage>& image, int flags) {
  if ((flags & MirrorNone) != 0 || flags == 0 || !image || !image->IsOk()) return false;
  // Copies of a wxImage share pixels, but Mirror returns a new image, so other copies keep theirs.
  wxImage result = *image;
  if (flags & MirrorHorizontal) result = result.Mirror(true);
  if (flags & MirrorVertical) result = result.Mirror(false);
  *image = result;
  return true;
}

}  // namespace ImageOrientation
}  // namespace Core
}  // namespace Gallery
