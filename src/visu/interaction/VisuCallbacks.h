// The interaction callbacks of one visualisation manager: one instance of each kind, attached to
// the interactors of the manager's views by view kind and by the layouts' graphic-object family
// flags, told every change of the manager's action, and handed the parts the selection picks.
#pragma once

#include <map>

#include "visu/interaction/VisuCallback.h"

class CGraphicItem;
class CPipelineWnd;
class CVisuLayout;
class CVisuManager;
class vtkProp;

class CVisuCallbacks {
 public:
  // Makes the 3D crop callback, the 2D cut-line and 3D cut-plane callbacks and those of the
  // graphic-object families this library builds (selection, 2D and 3D measures, root canal,
  // implant, segmentation); `Valid` tells whether all of them could be made.
  explicit CVisuCallbacks(CVisuManager* manager);
  // Detaches every callback from the views of the manager's layouts; a callback something else
  // still holds forgets the manager.
  ~CVisuCallbacks();
  CVisuCallbacks(const CVisuCallbacks&) = delete;
  CVisuCallbacks& operator=(const CVisuCallbacks&) = delete;

  bool Valid() const { return m_valid; }
  // Holds one reference to `callback` as the instance of its kind (replacing and detaching the
  // previous one); null removes the kind.
  void SetCallback(CVisuCallback* callback);
  CVisuCallback* Get(VisuCallbackKind kind) const;
  template <typename T>
  T* Get(VisuCallbackKind kind) const {
    return T::SafeDownCast(Get(kind));
  }

  // Attaches or detaches the callbacks for every view of the layout (family 0: every family).
  void UpdateLayout(CVisuLayout* layout, int family);
  // Whether the callback of `kind` belongs on `view` under the layout's flags.
  bool Belongs(VisuCallbackKind kind, CPipelineWnd* view, CVisuLayout* layout) const;
  void DetachView(CPipelineWnd* view);
  // In the order selection, measures 2D, measures 3D, resample, root canal, implant,
  // segmentation.
  void SetAction(int action);
  // Drops whatever object a callback is creating (CVisuCallback::AbandonCreation); false when
  // none was.
  bool AbandonCreation();
  // Whether a callback is creating the object of that id (CVisuCallback::GetObjectInCreation).
  bool IsInCreation(int objectId) const;
  // Hands a picked part to the callback of the family (GraphicObjectType family row); false
  // when the family has none. The prop goes along only when it is of the family's kind (a 2D
  // actor for 2D measures, a 3D prop for the others); otherwise the callback gets null.
  bool BeginInteraction(int family, vtkProp* prop, CGraphicItem* item, const double position[3]);

 private:
  CVisuManager* m_manager;
  std::map<VisuCallbackKind, CVisuCallback*> m_callbacks;
  bool m_valid = true;
};
