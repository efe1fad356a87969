// The value of the voxel under the mouse pointer of a 2D view, reported on every mouse move
// through the library's observer (rescaled by the 2D table's slope and intercept); invalid over
// the background or outside the volume, nothing while the view shows a thick slab.
#pragma once

#include "visu/interaction/VisuCallback.h"

class CPipeline2D;
class vtkPropPicker;

class PixelInfoCallback : public CCutPlanesCallback {
 public:
  vtkAbstractTypeMacro(PixelInfoCallback, CCutPlanesCallback);
  // Null when the picker cannot be made.
  static PixelInfoCallback* New(CPipeline2D* view);

  // The value at a point of the view's frame; false (value 0) when it cannot be read. `report`
  // is cleared when nothing is to be reported at all (thick slab, no image).
  bool ReadValue(const double point[3], double& value, bool& report) const;

 protected:
  explicit PixelInfoCallback(CPipeline2D* view);
  ~PixelInfoCallback() override;
  void HandleEvent(unsigned long eventId, void* callData) override;

 private:
  CPipeline2D* m_view = nullptr;
  vtkPropPicker* m_picker = nullptr;
};
