// Dragging the cut lines of a 2D view: a left press on a cut line (or on its end discs) carries
// it across the view, slice by slice, or freely in the oriented views; a press on a rotation
// handle turns the cut lines (in the panoramic view this tilts the path sections, at most a
// quarter turn either way); the boundary handles of the panoramic view resize the path window
// with the left button and carry it with the right one. The other views show the plane being
// dragged by a highlighted cut line, and follow through the cut planes. While an object is being
// created the left button is left to it.
#pragma once

#include "visu/core/VisuEvent.h"

#include "visu/interaction/VisuCallback.h"

class CCutPlanes;
class CPipeline2D;
class vtkActor2D;
class vtkRenderer;

class CCutPlanesCallback2D : public CCutPlanesCallback {
 public:
  vtkAbstractTypeMacro(CCutPlanesCallback2D, CCutPlanesCallback);
  // A null manager is accepted (nothing then moves).
  static CCutPlanesCallback2D* New(CVisuManager* manager);

  // Raised with 1 when a left-button drag ends.
  void SetEndInteractionEvent(VisuUtils::EventMonitor* event) { m_endEvent = event; }

  // What lies under a display point of a view's overlay renderer.
  enum Part {
    kNothing, kVerticalLine, kHorizontalLine, kFirstRotation, kSecondRotation, kFirstBoundary,
    kSecondBoundary
  };
  Part PickPart(CPipeline2D* view, vtkRenderer* renderer, int x, int y, bool boundariesOnly);

  bool IsDragging() const { return m_dragging; }
  bool IsRotating() const { return m_rotating; }
  int GetLineIndex() const { return m_line; }
  int GetBoundaryHandle() const { return m_boundary; }
  double GetResidual() const { return m_residual; }
  int GetCursor() const { return m_cursor; }
  vtkActor2D* GetCentreMarker() const { return m_centreMarker; }

 protected:
  friend class CVisuCallback;
  explicit CCutPlanesCallback2D(CVisuManager* manager);
  ~CCutPlanesCallback2D() override;
  void HandleEvent(unsigned long eventId, void* callData) override;
  void OnEventFailed() override;

 private:
  void Hover();
  void Press();
  void Drag();
  void Release();
  void BoundaryPress();
  void BoundaryRelease();
  // The drag begins: view, renderer and interactor kept, the cursor's position taken.
  void StartDrag(CPipeline2D* view, vtkRenderer* renderer, bool rightDrag);
  // The path window's drag ends: its line (or both) hidden, the path views refreshed.
  void FinishBoundaryDrag(bool bothLines);
  void Rotate();
  void TranslateOriented();
  void TranslateBySlices();
  // The event's view and overlay renderer when the event lies in its viewport.
  bool TakeView(CPipeline2D*& view, vtkRenderer*& renderer, int& x, int& y);
  void CursorWorld(double out[2]) const;
  void SetCursor(int cursor);
  void ShowCentreMarker();
  void RemoveCentreMarker();
  // The plane the dragged line stands for, highlighted (or not) in every other 2D view, whose
  // cut lines are drawn whole while the line is held.
  void HighlightOtherViews(bool on);
  void Forget();

  CCutPlanes* m_cutPlanes = nullptr;
  CPipeline2D* m_view = nullptr;
  vtkRenderWindowInteractor* m_interactor = nullptr;
  vtkRenderer* m_renderer = nullptr;
  vtkActor2D* m_centreMarker = nullptr;
  bool m_dragging = false;
  bool m_rotating = false;
  int m_line = 0;
  double m_residual = 0.0;
  int m_boundary = -1;
  bool m_rightDrag = false;
  int m_cursor = 0;
  int m_highlightAxis = -1;
  double m_current[2] = {0, 0};
  double m_previous[2] = {0, 0};
  VisuUtils::EventMonitor* m_endEvent = nullptr;
};
