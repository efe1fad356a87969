// The mouse handler of the panoramic curve in the axial 2D view: clicks place its control
// points and a double click finishes it; in the other actions a control point or the whole
// curve is dragged, a point inserted or deleted, and the arrows of the cross-section segment
// dragged to change the section width. After each change the panoramic and path images, the
// curved cut plane and the panoramic layouts' views follow.
#pragma once

#include "visu/interaction/VisuCallback.h"

class CGraphicItem;
class CGraphicObject;
class CPipeline2D;
class CResample;
class vtkActor;
class vtkCellPicker;
class vtkPropPicker;
class vtkRenderer;

class CResampleCallback : public CVisuCallback {
 public:
  vtkAbstractTypeMacro(CResampleCallback, CVisuCallback);
  // Null when a picker cannot be made.
  static CResampleCallback* New(CVisuManager* manager);

  // Ignored while a curve is being created.
  void SetAction(int action) override;
  bool AbandonCreation() override {
    if (!m_creating) return false;
    DropCreation(true);
    return true;
  }
  const CGraphicObject* GetObjectInCreation() const override;
  int GetAction() const { return m_action; }
  // Edit mode: the selection found an item of a curve under the press (`position` in world
  // coordinates of the view that shows `prop`).
  void BeginInteraction(vtkProp* prop, CGraphicItem* item, const double position[3]) override;
  // The end arrows go to the fine picker, control points and curves to the coarse one; the
  // offset curve, the segment line and the limit lines are never picked.
  void RefreshPickLists();
  void ClearPickLists();

  CResample* GetResample() const { return m_resample; }
  bool IsCreating() const { return m_creating; }
  // Whether `object` is the curve being drawn.
  bool IsCreatingObject(const CGraphicObject* object) const;
  // `object` is about to be deleted: a creation or an edit holding it ends here, without
  // touching it.
  void ForgetObject(const CGraphicObject* object);
  // Leaving the interactor of the view a curve is being drawn or edited in ends that
  // interaction (a curve being drawn is dropped).
  void RemoveObservers(vtkObject* subject) override;

 protected:
  explicit CResampleCallback(CVisuManager* manager);
  ~CResampleCallback() override;
  void HandleEvent(unsigned long eventId, void* callData) override;
  // A handler failed half way: a curve being drawn is dropped, a drag is undone as far as the
  // display goes, and the callback is idle again.
  void OnEventFailed() override;

 private:
  void OnLeftButtonDown();
  void OnLeftButtonUp();
  void OnLeftButtonDoubleClick();
  void OnMouseMove();
  // An end arrow under the cursor: the cursor shows a move shape (true).
  bool OnHover();

  // Picks with a cell picker among the overlay's listed props; the first listed curve item it
  // hit (a control point preferred when `preferPoints`), null when none.
  CGraphicItem* PickItem(vtkCellPicker* picker, CPipelineWnd* view, int x, int y,
                         bool preferPoints, vtkProp** prop);
  // A point of the view's frame in scene (voxel) units, on the axial plane (z = 0).
  bool ToScene(CPipelineWnd* view, const double viewPoint[3], double scene[3]) const;
  // The image renderer of the view picked by the prop picker at (x, y); false on no prop.
  bool PickImage(CPipelineWnd* view, int x, int y, double scene[3]);
  void SceneBounds(double bounds[6]) const;
  void StartCreation(CPipelineWnd* view);
  void ReleaseCreationActor();
  // The panoramic and path images, the curved cut plane and the panoramic views after an edit.
  void RefreshAfterEdit(bool segmentPending);
  void RefreshAfterWidthChange();
  // Forgets the item, the curve and the drag flags.
  void ClearInteraction();
  // ClearInteraction, the manager's kind back to none, the event consumed.
  void Reset();
  // Ends the creation in progress: the rubber band goes, the process-wide flag is cleared, the
  // half-made curve is removed from the lists and views and reported dropped.
  void DropCreation(bool render);
  void Abort();

  int m_action = 0;
  CResample* m_resample = nullptr;
  vtkPropPicker* m_propPicker = nullptr;
  vtkCellPicker* m_coarsePicker = nullptr;
  vtkCellPicker* m_finePicker = nullptr;
  vtkProp* m_pickedProp = nullptr;
  CGraphicItem* m_pickedItem = nullptr;
  CPipelineWnd* m_view = nullptr;
  vtkActor* m_creationActor = nullptr;
  bool m_creating = false;
  bool m_moved = false;
  bool m_widthDrag = false;
  bool m_translated = false;
  double m_pickPosition[3] = {0, 0, 0};
  double m_lastPosition[3] = {0, 0, 0};
};
