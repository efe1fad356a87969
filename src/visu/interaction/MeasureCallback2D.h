// The mouse on the 2D measures (distance, polyline, angle): in create mode each click adds a
// point through the measure's edit controller while a rubber band follows the cursor, until the
// controller says the measure is complete or a double click ends it; in edit mode a picked
// handle drags its point and a picked line drags the whole measure. The process-wide
// creation-in-progress flag is set from the first point to the end of the creation, whichever
// way it ends.
#pragma once

#include "visu/interaction/VisuCallback.h"

class CGraphicItem;
class CMeasure2DDrawn;
class CPipeline2D;
class vtkActor2D;
class vtkProp;

class CMeasureCallback2D : public CVisuCallback {
 public:
  vtkAbstractTypeMacro(CMeasureCallback2D, CVisuCallback);
  // Null for a null manager.
  static CMeasureCallback2D* New(CVisuManager* manager);

  // Ignored while a measure is being created.
  void SetAction(int action) override;
  // Leaving the view a measure is being drawn in abandons that measure.
  void RemoveObservers(vtkObject* subject) override;
  // A handle or the line of a measure, shown by the 2D actor `prop`, was picked at `position`
  // (world) for editing; without an item, the one the actor shows. Nothing is taken for a prop
  // that is no 2D actor or an item that belongs to no 2D measure.
  void BeginInteraction(vtkProp* prop, CGraphicItem* item, const double position[3]) override;
  // Abandons a creation under way: the measure and its actors go, the application hears that
  // it was dropped and the creation-in-progress flag is cleared.
  void CancelCreation();
  bool AbandonCreation() override {
    if (!m_creating) return false;
    CancelCreation();
    return true;
  }
  const CGraphicObject* GetObjectInCreation() const override;

  int GetAction() const { return m_action; }
  bool IsCreating() const { return m_creating; }
  bool IsPicked() const { return m_picked; }
  CMeasure2DDrawn* GetMeasure() const { return m_measure; }
  vtkActor2D* GetRubberActor() const { return m_rubber; }

 protected:
  friend class CVisuCallback;
  explicit CMeasureCallback2D(CVisuManager* manager);
  ~CMeasureCallback2D() override;
  void HandleEvent(unsigned long eventId, void* callData) override;

 private:
  bool InMeasureMode() const;
  CPipeline2D* EventView() const;
  // The event position on the view's image plane (z = 0); false off the image unless
  // `anywhere` (an angle may start beside the image).
  bool EventPoint(CPipeline2D* view, bool anywhere, double out[3]) const;
  void OnPress();
  void OnMove();
  void OnRelease();
  void OnDoubleClick();
  bool StartCreation(CPipeline2D* view, int kind);
  void FinishCreation(bool byDoubleClick);
  void RemoveRubber();
  // Forgets the creation: flags cleared, nothing reported.
  void EndCreationState();
  void ClearEdit();
  void Render();

  int m_action = 0;
  CMeasure2DDrawn* m_measure = nullptr;  // owned by the object lists
  vtkActor2D* m_pickedProp = nullptr;
  CGraphicItem* m_pickedItem = nullptr;
  CPipeline2D* m_view = nullptr;
  vtkActor2D* m_rubber = nullptr;  // owned while creating
  bool m_creating = false;
  bool m_moved = false;
  bool m_translated = false;
  bool m_picked = false;
  double m_current[3] = {0, 0, 0};
  double m_previous[3] = {0, 0, 0};
};
