// Brackets one drawing pass of the annotations on a device context: the pass works in device
// pixels with origin and axes taken from the drawing properties, and the context's own user
// scale and layout direction come back afterwards.
#pragma once

class DrawingInfos;
class wxDC;

// What PrepareDrawingContext takes from the context and RestoreDrawingContext puts back; the
// caller keeps it between the two calls.
struct ZDDrawContextState {
  double userScaleX = 1.0;
  double userScaleY = 1.0;
  int layoutDirection = 0;  // a wxLayoutDirection
};

class ZDDrawContext {
 public:
  // False, touching nothing, for a context that is not ok or properties that are not valid.
  // Otherwise saves the user scale and layout direction, hands the user scale and the offset to
  // the properties, clears the context when asked (before anything of it changes), then sets
  // the device origin and axes from the properties, left-to-right layout and user scale 1 x 1.
  static bool PrepareDrawingContext(wxDC& context, DrawingInfos& infos, const int& offsetX,
                                    const int& offsetY, ZDDrawContextState& saved,
                                    const bool& clear);
  // Puts back the saved user scale and layout direction, the given device origin and the
  // default axes (x left to right, y top down). Call only after a successful prepare.
  static void RestoreDrawingContext(wxDC& context, const ZDDrawContextState& saved,
                                    const int& originX, const int& originY);
};
