// How a DICOM frame of the gallery is mirrored into the display orientation the user chose: its
// row and column directions snapped to the patient axes, the mirror flags they give with the two
// view-orientation flags, and the matching orientation of the overlays drawn over it. Frames
// are only ever mirrored, never turned.
#pragma once

#include <memory>

class wxImage;

namespace Gallery {
namespace Core {
namespace ImageOrientation {

enum MirrorFlags : int { MirrorNone = 1, MirrorVertical = 2, MirrorHorizontal = 4 };

// The six values of Image Orientation (Patient): the row direction, then the column direction.
class OrientationVector {
 public:
  OrientationVector(double rowX, double rowY, double rowZ, double columnX, double columnY,
                    double columnZ);
  virtual ~OrientationVector() = default;

  // Each direction becomes the unit vector of the patient axis it is nearest to. The
  // comparisons are exact: equal components decide by a fixed order, and a direction whose
  // reference value comes out negative is left as it is.
  OrientationVector& SnapToAxes();

  double row[3];
  double column[3];
};

class ImageOrientationProcessor {
 public:
  ImageOrientationProcessor(bool frontToBack, bool headToFeet)
      : m_frontToBack(frontToBack), m_headToFeet(headToFeet) {}
  virtual ~ImageOrientationProcessor() = default;

  // MirrorNone, or a combination of MirrorVertical and MirrorHorizontal.
  int GetFlags(const OrientationVector& v) const;

 private:
  bool m_frontToBack;
  bool m_headToFeet;
};

// The overlay drawing's orientation code of mirror flags: 0 mirrored vertically only, 1 both
// ways, 2 not mirrored, 3 horizontally only.
int OverlayOrientation(int mirrorFlags);

// Mirrors the image in place (left to right for MirrorHorizontal, then top to bottom for
// MirrorVertical); false and unchanged for MirrorNone, 0 or no image.
bool ApplyMirrorFlags(const std::shared_ptr<wxImage>& image, int flags);

}  // namespace ImageOrientation
}  // namespace Core
}  // namespace Gallery
