// Dragging a cut plane in the 3D view: a right-button press on a drawn plane grabs it, moving
// the mouse carries it along its normal (slice by slice for the ortho and curved planes, freely
// for the oriented ones) and the release lets it go. The other views follow through the cut
// planes, and draw the grabbed plane's cut lines across the whole view while it is held. Events
// it takes do not reach the camera.
#pragma once

#include "visu/interaction/VisuCallback.h"

class CCutPlanes;
class CPipeline3D;
class vtkCellPicker;
class vtkRenderer;

class CCutPlanesCallback3D : public CCutPlanesCallback {
 public:
  vtkAbstractTypeMacro(CCutPlanesCallback3D, CCutPlanesCallback);
  // Null when the picker cannot be made; a null manager is accepted.
  static CCutPlanesCallback3D* New(CVisuManager* manager);

  bool IsDragging() const { return m_dragging; }
  int GetPlaneIndex() const { return m_plane; }
  double GetResidual() const { return m_residual; }
  // Carries the grabbed plane by the scene displacement from `a` to `b`.
  void Move(const double a[3], const double b[3]);

 protected:
  friend class CVisuCallback;
  explicit CCutPlanesCallback3D(CVisuManager* manager);
  ~CCutPlanesCallback3D() override;
  bool Init() override;
  void HandleEvent(unsigned long eventId, void* callData) override;

 private:
  void Grab();
  void Drag();
  void LetGo();
  void Forget();
  // The 2D views that show the grabbed plane as a cut line draw their cut lines whole (or as
  // end ticks again).
  void ShowFullCutLines(bool full);

  CCutPlanes* m_cutPlanes = nullptr;
  CPipeline3D* m_view = nullptr;
  vtkRenderer* m_renderer = nullptr;
  vtkRenderWindowInteractor* m_interactor = nullptr;
  vtkCellPicker* m_picker = nullptr;
  bool m_dragging = false;
  double m_pick[3] = {0, 0, 0};
  int m_plane = 0;
  double m_residual = 0.0;
};
