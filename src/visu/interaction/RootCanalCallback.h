// Drawing a root canal point by point in the 2D views (a rubber-band line follows the cursor
// from the last point; a double click ends the canal) and dragging a point of an existing one.
#pragma once

#include "visu/interaction/RubberBand.h"
#include "visu/interaction/VisuCallback.h"

class CGraphicItem;
class CRootCanal;
class vtkActor;
class vtkLineSource;
class vtkPolyDataMapper;
class vtkProp3D;
class vtkPropPicker;

class CRootCanalCallback : public CVisuCallback {
 public:
  vtkAbstractTypeMacro(CRootCanalCallback, CVisuCallback);
  // Null for a null manager or when a toolkit object cannot be made.
  static CRootCanalCallback* New(CVisuManager* manager);

  // Ignored while a canal is being drawn.
  void SetAction(int action) override {
    if (!m_creating) m_action = action;
  }
  void BeginInteraction(vtkProp* prop, CGraphicItem* item, const double position[3]) override;
  bool AbandonCreation() override {
    if (!m_creating) return false;
    EndCreation(false);
    return true;
  }
  const CGraphicObject* GetObjectInCreation() const override;

  bool IsCreating() const { return m_creating != 0; }
  CRootCanal* GetCanal() const { return m_canal; }
  vtkActor* GetRubberBand() const { return m_rubberBand.GetActor(); }
  vtkLineSource* GetRubberBandSource() const { return m_rubberBand.GetSource(); }
  CPipelineWnd* GetView() const { return m_view; }

 protected:
  friend class CVisuCallback;
  explicit CRootCanalCallback(CVisuManager* manager);
  ~CRootCanalCallback() override;
  bool Init() override;
  void HandleEvent(unsigned long eventId, void* callData) override;
  void OnEventFailed() override;

 private:
  void Press();
  void Move();
  void Release();
  void Finish();
  // Ends a creation: the canal is kept with two points or more when `keep`, deleted otherwise;
  // the application is told which, and every flag of the creation is cleared.
  void EndCreation(bool keep = true);
  void AddPointAt(CPipelineWnd* view);
  void StartPointDrag();
  void MoveRubberBandTo(CPipelineWnd* view);
  void RemoveRubberBand();
  void RemoveMarker();

  CRootCanal* m_canal = nullptr;
  CGraphicItem* m_pickedItem = nullptr;
  vtkProp3D* m_pickedProp = nullptr;
  vtkPropPicker* m_picker = nullptr;
  CPipelineWnd* m_view = nullptr;
  vtkActor* m_marker = nullptr;
  CRubberBand m_rubberBand;
  int m_action = 0;
  unsigned char m_creating = 0;
  unsigned char m_moved = 0;
  double m_current[3] = {0, 0, 0};
  double m_previous[3] = {0, 0, 0};
};
