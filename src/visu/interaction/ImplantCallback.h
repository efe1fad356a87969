// Dragging an implant in a 2D view: its centre handle moves it in the plane of the view (at its
// present depth), an end of its axis turns it about the view's normal, or about the arch's local
// axis in the panoramic view (which draws no centre handle: the implant is moved over the
// cross-section and the panoramic layouts' axial views).
#pragma once

#include "visu/interaction/VisuCallback.h"

class CGraphicItem;
class CImplant;
class vtkProp3D;
class vtkPropPicker;
class vtkTransform;

class CImplantCallback : public CVisuCallback {
 public:
  vtkAbstractTypeMacro(CImplantCallback, CVisuCallback);
  // Null for a null manager or when the picker cannot be made.
  static CImplantCallback* New(CVisuManager* manager);

  // Ignored during a drag.
  void SetAction(int action) override {
    if (m_state == kIdle) m_action = action;
  }
  void BeginInteraction(vtkProp* prop, CGraphicItem* item, const double position[3]) override;

  enum State : int { kIdle = 0, kRotating = 1, kMoving = 2 };
  int GetState() const { return m_state; }
  CImplant* GetImplant() const { return m_implant; }

 protected:
  friend class CVisuCallback;
  explicit CImplantCallback(CVisuManager* manager);
  ~CImplantCallback() override;
  bool Init() override;
  void HandleEvent(unsigned long eventId, void* callData) override;
  void OnEventFailed() override;

 private:
  void Press();
  void Drag();
  void Release();
  void Move();
  void Rotate();
  // The pointer's place on the drag view's plane (z 0) from its display position; false
  // without a 2D view.
  bool PointerOnView(const int* position, double out[3]) const;
  // Back to idle; the drag's own objects are released.
  void EndDrag();

  int m_state = kIdle;
  int m_action = 0;
  CImplant* m_implant = nullptr;
  vtkPropPicker* m_picker = nullptr;
  vtkProp3D* m_pickedProp = nullptr;
  CGraphicItem* m_pickedItem = nullptr;
  CPipelineWnd* m_view = nullptr;
  vtkTransform* m_localTransform = nullptr;
  double m_localAxis[3] = {0, 0, 1};
  unsigned char m_moved = 0;
  double m_current[3] = {0, 0, 0};
  double m_previous[3] = {0, 0, 0};
};
