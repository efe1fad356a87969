// The first observer of every 2D view while existing objects are edited: a mouse move over an
// editable part of a graphic object shows the hand (or the move cursor), and a left press on one
// picks it, makes its family the manager's current kind and hands the part to that family's
// callback, which then drives the drag.
#pragma once

#include "visu/interaction/VisuCallback.h"

class CGraphicItem;
class vtkCellPicker;
class vtkProp;
class vtkPropPicker;

class CSelectionCallback : public CVisuCallback {
 public:
  vtkAbstractTypeMacro(CSelectionCallback, CVisuCallback);
  // Null for a null manager or when a picker cannot be made.
  static CSelectionCallback* New(CVisuManager* manager);

  void SetAction(int action) override { m_action = action; }
  int GetAction() const { return m_action; }

  // Picks a part of a graphic object at display position (x, y) of `view`; false when none. A
  // handle (a point or a turn handle, a few pixels across) is also taken when the position lies
  // within kHandleReach pixels of its rim, before the body or line under it. Among handles in
  // reach, one of the selected object (the one last pressed) comes first, then the one whose
  // centre is nearest.
  bool PickAt(int x, int y, CPipelineWnd* view);
  static constexpr double kHandleReach = 6.0;

  CGraphicItem* GetPickedItem() const { return m_pickedItem; }
  vtkProp* GetPickedProp() const { return m_pickedProp; }
  int GetPickedKind() const { return m_pickedKind; }
  const double* GetPickPosition() const { return m_pickPosition; }
  bool IsBusy() const { return m_busy != 0; }
  // The id of the object last taken by a press (-1 for none).
  int GetSelectedObject() const { return m_selectedObject; }
  void SetSelectedObject(int id) { m_selectedObject = id; }

 protected:
  friend class CVisuCallback;
  explicit CSelectionCallback(CVisuManager* manager);
  ~CSelectionCallback() override;
  bool Init() override;
  void HandleEvent(unsigned long eventId, void* callData) override;
  void OnEventFailed() override;

 private:
  void Press();
  void Release();
  void Move();
  void ClearPick();
  // The shown handle of the view's overlay within reach of (x, y) that the press takes: the
  // selected object's first, then the nearest; false when none.
  bool PickNearHandle(int x, int y, CPipelineWnd* view);

  int m_action = 0;
  int m_pickedKind = 0;
  vtkPropPicker* m_propPicker = nullptr;
  vtkCellPicker* m_cellPicker = nullptr;
  CGraphicItem* m_pickedItem = nullptr;
  vtkProp* m_pickedProp = nullptr;
  unsigned char m_busy = 0;
  double m_pickPosition[3] = {0, 0, 0};
  int m_selectedObject = -1;
};
