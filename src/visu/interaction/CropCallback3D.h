// Carries the moves of the 3D view's crop box into the volume's shared crop box: while the box is
// dragged its six face centres become the crop box (which every view, the context and the box
// itself observe), and the end of a drag raises the manager's end-of-interaction event.
#pragma once

#include "visu/core/VisuEvent.h"

#include "visu/interaction/VisuCallback.h"

class CCropBox;
class CropBoxData;

class CropCallback3D : public CVisuCallback {
 public:
  vtkAbstractTypeMacro(CropCallback3D, CVisuCallback);
  static CropCallback3D* New(CVisuManager* manager);

  // The box registers this callback itself (CCropBox::AddCropObservers).
  void AddObservers(vtkObject* subject) override { (void)subject; }
  // The widget whose faces are read; not owned. A drag of a box reads that box.
  void SetCropBox(CCropBox* box) { m_box = box; }
  CCropBox* GetBox() const { return m_box; }
  // Raised with the value 1 when a drag ends (may be null).
  void SetEndInteractionEvent(VisuUtils::EventMonitor* event) { m_endEvent = event; }
  // The manager's end event goes with it.
  void ForgetManager() override {
    CVisuCallback::ForgetManager();
    m_endEvent = nullptr;
  }

  // The box's faces into the manager's crop box; false when there is nothing to write to, or
  // when the box is flatter than the smallest crop box on some axis (the box then goes back onto
  // the crop box).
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

// Gives the box the scene frame of the manager's volume (where its voxels sit) and limits its
// extents to the volume's size; false without a volume image (the box then counts in voxels and
// is not limited).
bool SetCropBoxVolumeFrame(CCropBox* box, const CVisuManager* manager);
