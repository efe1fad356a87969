// Dragging of the slicing lines of the 2D views in a slice-maker layout: a press on a line's
// disc picks it, mouse moves carry it by whole slices (or, in oriented views, to the mouse), and
// every move is stored in the print controller's slicer and shown in the other views.
#pragma once

#include "visu/interaction/VisuCallback.h"

class CPipeline2D;
class CPrintController;
class vtkPropPicker;
class vtkRenderer;

class CCutPlanesSlicerCallback2D : public CCutPlanesCallback {
 public:
  vtkAbstractTypeMacro(CCutPlanesSlicerCallback2D, CCutPlanesCallback);
  // Null when the picker cannot be made.
  static CCutPlanesSlicerCallback2D* CreateSlicerCallback(CPrintController* controller);

  bool IsDragging() const { return m_dragging; }
  int GetPickedLine() const { return m_pickedLine; }
  int GetCursor() const { return m_cursor; }
  double GetAccumulated() const { return m_accumulated; }
  CPrintController* GetController() const { return m_controller; }

 protected:
  friend class CVisuCallback;
  explicit CCutPlanesSlicerCallback2D(CPrintController* controller);
  ~CCutPlanesSlicerCallback2D() override;
  bool Init() override;
  void HandleEvent(unsigned long eventId, void* callData) override;

 private:
  void BeginDrag();
  void Drag();
  void EndDrag();
  // The slicing line (0..3) under display point (x, y) of `view`, or -1; picks in `renderer`.
  int PickLine(CPipeline2D* view, vtkRenderer* renderer, int x, int y);
  static void DisplayToWorld(vtkRenderer* renderer, int x, int y, double out[2]);
  void DragOriented();
  void DragBySlices();
  void Notify();

  CPipeline2D* m_view = nullptr;
  vtkRenderWindowInteractor* m_interactor = nullptr;
  vtkRenderer* m_renderer = nullptr;
  vtkPropPicker* m_picker = nullptr;
  bool m_dragging = false;
  int m_dragAxis = 0;
  double m_accumulated = 0;
  int m_cursor = 0;
  int m_pickedLine = -1;
  double m_current[4][2] = {};
  double m_previous[4][2] = {};
  CPrintController* m_controller = nullptr;
};
