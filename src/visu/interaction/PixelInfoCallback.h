// The value of the voxel under the mouse pointer of a 2D view, reported on every mouse move
// through the library's observer (rescaled by the 2D table's slope and intercept); invalid over
// the background or outside the volume, nothing while the view shows a thick slab.
//
// The point under the pointer comes from the view's camera: the display point's ray meets the
// view's slice plane (z = 0 of the view's frame), and it counts as over the image when it falls
// within the image actor's bounds. This is what a pick of the image gives, without drawing the
// scene a second time for the selection on every move; the pick stays for a renderer that does
// not hold the view's image.
#pragma once

#include "visu/interaction/VisuCallback.h"

class CPipeline2D;
class vtkPropPicker;
class vtkRenderer;

class PixelInfoCallback : public CCutPlanesCallback {
 public:
  vtkAbstractTypeMacro(PixelInfoCallback, CCutPlanesCallback);
  // Null when the picker cannot be made.
  static PixelInfoCallback* New(CPipeline2D* view);

  // The value at a point of the view's frame; false (value 0) when it cannot be read. `report`
  // is cleared when nothing is to be reported at all (thick slab, no image).
  bool ReadValue(const double point[3], double& value, bool& report) const;

  // The point of the view's frame (third coordinate 0) under display position (x, y) of
  // `renderer`; false when the pointer is not over the view's image (nothing to read there).
  // PointAt works from the camera; PickedPointAt picks with the prop picker.
  bool PointAt(vtkRenderer* renderer, int x, int y, double point[3]) const;
  bool PickedPointAt(vtkRenderer* renderer, int x, int y, double point[3]);

 protected:
  explicit PixelInfoCallback(CPipeline2D* view);
  ~PixelInfoCallback() override;
  void HandleEvent(unsigned long eventId, void* callData) override;

 private:
  CPipeline2D* m_view = nullptr;
  vtkPropPicker* m_picker = nullptr;
};
