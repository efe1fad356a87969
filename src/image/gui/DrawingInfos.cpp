/*
 * Turns the drawing properties into a device origin and matching axis directions, both chosen by
 * the same orientation code, so that a mirrored x axis starts from the far side of the scaled
 * picture.
 */
#include "image/gui/DrawingInfos.h"

bool DrawingInfos::IsValid() const {
  auto isCode = [](int code) { return code >= 0 && code <= 3; };
  return scaleX > 0 && scaleY > 0 && pixelSizeX > 0 && pixelSizeY > 0 && width > 0 && height > 0 &&
         resolutionX > 0 && resolutionY > 0 && isCode(orientation) && isCode(drawFlags);
}

bool ComputeDeviceOrigin(const DrawingInfos& infos, int& originX, int& originY) {
  // Adding 0.5 before the cast rounds to the nearest pixel for the positive sizes and scales
  // IsValid demands: width 101 at scale 0.5 gives 50.5 and ends as 51.
  const int sw = static_cast<int>(static_cast<double>(infos.width) * infos.scaleX + 0.5);
  const int sh = static_cast<int>(static_cast<double>(infos.height) * infos.scaleY + 0.5);
  switch (infos.orientation) {
    case 0:
      originX = infos.offsetX, originY = infos.offsetY;
      return true;
    case 1:
      originX = sw - infos.offsetX, originY = infos.offsetY;
      return true;
    case 2:
      originX = infos.offsetX, originY = infos.offsetY + sh - 1;
      return true;
    case 3:
      originX = sw - infos.offsetX, originY = sh - infos.offsetY;
      return true;
    default:
      return false;
  }
}

bool ComputeAxisOrientation(const DrawingInfos& infos, bool& xLeftToRight, bool& yBottomUp) {
  if (infos.orientation < 0 || infos.orientation > 3) return false;
  xLeftToRight = infos.orientation == 0 || infos.orientation == 2;
  yBottomUp = infos.orientation >= 2;
  return true;
}
