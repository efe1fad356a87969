/*
 * Moves the zoom out of the device context and into the drawing properties for one pass, so that
 * the context's user scale stays at 1 while the annotations are drawn.
 */
#include "image/gui/ZDDrawContext.h"

#include <wx/dc.h>

#include "image/gui/DrawingInfos.h"

bool ZDDrawContext::PrepareDrawingContext(wxDC& context, DrawingInfos& infos, const int& offsetX,
                                          const int& offsetY, ZDDrawContextState& saved,
                                          const bool& clear) {
  if (!context.IsOk() || !infos.IsValid()) return false;
  context.GetUserScale(&saved.userScaleX, &saved.userScaleY);
  saved.layoutDirection = static_cast<int>(context.GetLayoutDirection());
  // The zoom reaches the drawing code through the properties; the context works in pixels.
  infos.SetScale(static_cast<float>(saved.userScaleX), static_cast<float>(saved.userScaleY));
  infos.SetOffset(offsetX, offsetY);

  // The scale has to be set before this point because the origin depends on it: with orientation
  // 1, a 200-pixel width at user scale 1.5 starts at 300 minus offset x.
  int originX = 0, originY = 0;
  bool xLeftToRight = true, yBottomUp = false;
  if (!ComputeDeviceOrigin(infos, originX, originY) ||
      !ComputeAxisOrientation(infos, xLeftToRight, yBottomUp))
    return false;
  if (clear) context.Clear();
  context.SetDeviceOrigin(originX, originY);
  context.SetAxisOrientation(xLeftToRight, yBottomUp);
  context.SetLayoutDirection(wxLayout_LeftToRight);
  context.SetUserScale(1.0, 1.0);
  return true;
}

// The saved state holds neither origin nor axes, so the origin comes from the caller.
void ZDDrawContext::RestoreDrawingContext(wxDC& context, const ZDDrawContextState& saved,
                                          const int& originX, const int& originY) {
  context.SetUserScale(saved.userScaleX, saved.userScaleY);
  context.SetDeviceOrigin(originX, originY);
  context.SetLayoutDirection(static_cast<wxLayoutDirection>(saved.layoutDirection));
  context.SetAxisOrientation(true, false);
}
