// The mouse on the 3D measures (segment, polyline, curve) in the 2D views: points are picked on
// the slices and kept in voxel coordinates of the volume, so that a measure shows in every view.
// Create mode adds a point per click (a segment ends at its second point, the others at a double
// click); edit mode drags a picked point (across slices by whole slices only) or the whole
// measure; delete and insert modes take out or add a point of the measure under the cursor; the
// right button shows the value under the cursor while it is held.
#pragma once

#include "visu/interaction/RubberBand.h"
#include "visu/interaction/VisuCallback.h"

class CGraphicItem;
class CMeasure3D;
class CPipeline2D;
class vtkActor;
class vtkActor2D;
class vtkCellPicker;
class vtkLineSource;
class vtkPolyDataMapper;
class vtkProp;
class vtkPropPicker;
class vtkRenderer;

class CMeasureCallback3D : public CVisuCallback {
 public:
  vtkAbstractTypeMacro(CMeasureCallback3D, CVisuCallback);
  // Null for a null manager or when a toolkit object cannot be made.
  static CMeasureCallback3D* New(CVisuManager* manager);

  // Ignored while a measure is being created.
  void SetAction(int action) override {
    if (!m_creating) m_action = action;
  }
  // A point handle or the line of a 3D measure was picked at `position` for editing.
  void BeginInteraction(vtkProp* prop, CGraphicItem* item, const double position[3]) override;
  // Leaving the view a measure is being drawn in abandons that measure.
  void RemoveObservers(vtkObject* subject) override;
  bool AbandonCreation() override {
    if (!m_creating) return false;
    EndCreation(false);
    return true;
  }

  int GetAction() const { return m_action; }
  bool IsCreating() const { return m_creating; }
  bool IsPicked() const { return m_picked; }
  CMeasure3D* GetMeasure() const { return m_measure; }
  CGraphicItem* GetPickedItem() const { return m_pickedItem; }
  vtkActor* GetRubberBand() const { return m_rubberBand.GetActor(); }
  vtkLineSource* GetRubberBandSource() const { return m_rubberBand.GetSource(); }
  vtkActor2D* GetValueActor() const { return m_valueActor; }

 protected:
  friend class CVisuCallback;
  explicit CMeasureCallback3D(CVisuManager* manager);
  ~CMeasureCallback3D() override;
  bool Init() override;
  void HandleEvent(unsigned long eventId, void* callData) override;
  void OnEventFailed() override;

 private:
  CPipeline2D* EventView() const;
  // The point under the cursor on the view's slice, in voxel coordinates, lifted by 0.01 along
  // the slicing axis (so that truncation gives the slice); `display` gets the pick in the view's
  // own frame. False when the pick misses.
  bool PickPoint(CPipeline2D* view, double voxel[3], double display[3]);
  // The item of a 3D measure under the cursor (at `display` in the view's frame) on the slice
  // under it; null when none. Sets the picked prop and, for a line, the segment under the cursor.
  CGraphicItem* FindMeasureItem(CPipeline2D* view, const double display[3]);
  // Where along the slicing axis a measure's item lies under the cursor: a point handle at its
  // position, a line at its segment nearest to the cursor within the view (`segment`).
  bool DepthUnderCursor(CPipeline2D* view, CGraphicItem* item, const double display[3],
                        double& depth, int& segment) const;
  // Shows the measure of the picked item in its inverted colour (or back).
  void InvertColour(CGraphicItem* item);
  void RemoveItemActors(CGraphicItem* item);
  void MoveRubberBandTo(CPipeline2D* view);
  void RemoveRubberBand();
  // The measure's points and identity for the application.
  void Report(int event, CMeasure3D* measure) const;

  void Press();
  void Move();
  void Release();
  void Finish();
  void ShowValue();
  void HideValue();
  // Ends a creation under way: flags cleared, a measure of a single point (or any, when it is
  // not kept) deleted and reported dropped, a longer one reported finished with its value.
  void EndCreation(bool keep = true);
  void ClearEdit();

  int m_action = 0;
  CMeasure3D* m_measure = nullptr;  // owned by the object lists
  vtkProp* m_pickedProp = nullptr;
  CGraphicItem* m_pickedItem = nullptr;
  CPipeline2D* m_view = nullptr;
  vtkPropPicker* m_propPicker = nullptr;
  vtkCellPicker* m_cellPicker = nullptr;
  vtkActor2D* m_valueActor = nullptr;
  vtkRenderer* m_valueRenderer = nullptr;
  CRubberBand m_rubberBand;
  int m_axis = -1;  // the slicing axis of the view of the last pick (-1: oblique)
  int m_pickedSegment = -1;  // segment of the drawn line under the last delete/insert pick
  bool m_creating = false;
  bool m_moved = false;
  bool m_translated = false;
  bool m_picked = false;
  bool m_inverted = false;
  double m_current[3] = {0, 0, 0};
  double m_previous[3] = {0, 0, 0};
};
