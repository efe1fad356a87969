// Carries the moves of the 3D view's crop-box widget into the volume's shared crop box: while a
// face is dragged the widget's six face centres become the crop box (which every view and the
// context observe), and the end of a drag raises the manager's end-of-interaction event.
#pragma once

#include "visu/interaction/VisuCallback.h"

class CCropBox;
class CropBoxData;
namespace VisuUtils {
struct EventMonitor;
}

class CropCallback3D : public CVisuCallback {
 public:
  vtkAbstractTypeMacro(CropCallback3D, CVisuCallback);
  static CropCallback3D* New(CVisuManager* manager);

  // The widget registers this callback itself.
  void AddObservers(vtkObject* subject) override { (void)subject; }
  // The widget whose faces are read; not owned.
  void SetCropBox(CCropBox* box) { m_box = box; }
  // Raised with the value 1 when a drag ends (may be null).
  void SetEndInteractionEvent(VisuUtils::EventMonitor* event) { m_endEvent = event; }

  // The widget's faces into the manager's crop box; false when there is nothing to write to, or
  // when the widget's box is flatter than the smallest crop box on some axis (the widget is then
  // put back on the crop box).
  bool Apply();

 protected:
  friend class CVisuCallback;
  explicit CropCallback3D(CVisuManager* manager);
  ~CropCallback3D() override = default;
  void Execute(vtkObject* caller, unsigned long eventId, void* callData) override;
  void HandleEvent(unsigned long, void*) override {}

 private:
  CCropBox* m_box = nullptr;
  VisuUtils::EventMonitor* m_endEvent = nullptr;
};

// Places the widget on the axis-aligned bounds of the crop box's six face centres (voxels) in a
// scene where voxel v of axis a sits at origin[a] + v * spacing[a].
void PlaceCropBoxOnData(CCropBox* box, const CropBoxData& data, const double origin[3],
                        const double spacing[3]);
