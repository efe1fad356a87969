// What the annotation renderer is told about the picture it draws on: scale, size, physical
// pixel size, resolution, orientation (how the picture is mirrored), which objects are drawn and
// placement offset, and the device origin and axis directions that follow from them.
#pragma once

class DrawingInfos {
 public:
  virtual ~DrawingInfos() = default;

  // Stored as given, without a test.
  void SetScale(const float& x, const float& y) {
    scaleX = x;
    scaleY = y;
  }
  void SetOffset(const int& x, const int& y) {
    offsetX = x;
    offsetY = y;
  }
  // True when scales, pixel sizes, picture size and resolutions are all above 0 and both codes
  // lie in 0 to 3. A default-built object is not valid until its sizes are given.
  bool IsValid() const;

  float scaleX = 1.0f;
  float scaleY = 1.0f;
  int width = 0;  // picture, in pixels
  int height = 0;
  float pixelSizeX = 0.0f;  // physical size of one pixel
  float pixelSizeY = 0.0f;
  int resolutionX = 96;  // the resolution the annotation sizes were made for
  int resolutionY = 96;  // the resolution of the device drawn on
  int orientation = 0;   // 0 to 3: which corner the picture's origin is drawn at
  int drawFlags = 3;     // 0 to 3: bit 0 draws pixel-unit objects, bit 1 display-unit ones
  int offsetX = 0;            // placement of the picture, in device pixels
  int offsetY = 0;
};

// Device origin for the orientation code: 0 (offset x, offset y); 1 (sw - offset x, offset y);
// 2 (offset x, offset y + sh - 1); 3 (sw - offset x, sh - offset y), where sw and sh are the
// scaled picture size rounded. False (outputs untouched) for a code outside 0 to 3.
bool ComputeDeviceOrigin(const DrawingInfos& infos, int& originX, int& originY);
// Axis directions for the orientation code: x runs right to left for 1 and 3, y bottom up for
// 2 and 3. False (outputs untouched) for a code outside 0 to 3.
bool ComputeAxisOrientation(const DrawingInfos& infos, bool& xLeftToRight, bool& yBottomUp);
