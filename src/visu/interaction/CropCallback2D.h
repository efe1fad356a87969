// The mouse on the crop box of an oriented 2D view: hovering over the box shows the move cursor,
// a press on a handle or the frame starts dragging that face or the whole box, and the drag
// stops at the release. Events it takes do not reach the interactor style.
#pragma once

#include "visu/core/VisuEvent.h"

#include <memory>

#include "visu/interaction/CropBox2D.h"
#include "visu/interaction/VisuCallback.h"

class CPipeline2D;
class CropBoxData;

class CropCallback2D : public CVisuCallback {
 public:
  vtkTypeMacro(CropCallback2D, CVisuCallback);
  static CropCallback2D* New();

  // Shows the box in `view` and starts observing its interactor; false for a null view or data.
  bool Attach(CPipeline2D* view, std::shared_ptr<CropBoxData> data, bool enabled);
  bool Detach();
  // Raised with the value 1 when a drag ends (may be null).
  void SetEndInteractionEvent(VisuUtils::EventMonitor* event) { m_endEvent = event; }

  CropBox2D& GetBox() { return m_box; }
  int GetHitCode() const { return m_hit; }

 protected:
  CropCallback2D();
  ~CropCallback2D() override;
  void HandleEvent(unsigned long eventId, void* callData) override;

 private:
  int OnLeftButtonPress();
  int OnMouseMove();
  int OnLeftButtonRelease();
  // The event position in the view's overlay world (z = 0); false outside the viewport.
  bool EventPoint(double world[3], int& x, int& y) const;

  CropBox2D m_box;
  CPipeline2D* m_view = nullptr;
  int m_hit = 5;
  double m_last[3] = {0, 0, 0};
  VisuUtils::EventMonitor* m_endEvent = nullptr;
};
