// The base of every interaction callback of the views: an observer of the view interactor's
// mouse events with a fixed event set and priority per kind, attached to and detached from the
// interactors of the views by the manager; plus the helpers every callback uses to find the
// interactor, the event position and the view that received an event.
#pragma once

#include <vtkCommand.h>

#include <new>

class CGraphicItem;
class CGraphicObject;
class CVisuManager;
class CPipelineWnd;
class vtkProp;
class vtkObject;
class vtkPropPicker;
class vtkRenderWindowInteractor;

// The kinds of callback; each has one row of the event-set table.
enum class VisuCallbackKind {
  Selection, Implant, RootCanal, Measure3D, Measure2D, Resample, Segmentation, Crop3D,
  CutPlanes2D, CutPlanes3D, Slicer2D, Crop2D, PixelInfo
};

// The manager's current action.
enum VisuAction : int {
  e_Inactive = 0, e_Edit = 1, e_Create = 2, e_DeletePoint = 3, e_InsertPoint = 4
};

// Cursor shapes the hover feedback sets (the toolkit's cursor codes).
enum VisuCursor : int {
  kCursorDefault = 0, kCursorResizeNS = 6, kCursorResizeWE = 7, kCursorMove = 8, kCursorHand = 9
};

class CVisuCallback : public vtkCommand {
 public:
  vtkBaseTypeMacro(CVisuCallback, vtkCommand);

  // Stores the caller, then hands events of the kind's set to HandleEvent; others are ignored.
  void Execute(vtkObject* caller, unsigned long eventId, void* callData) override;
  // Registers the kind's events on `subject` at the kind's priority, each at most once.
  virtual void AddObservers(vtkObject* subject);
  // Removes every observation of this callback from `subject`.
  virtual void RemoveObservers(vtkObject* subject);
  virtual void SetAction(int action) { (void)action; }
  // Drops the object being created, whatever its points (the user pressed Escape or chose
  // another tool): it leaves the lists and the views, and the application hears that the
  // creation was cancelled. False when no creation is under way.
  virtual bool AbandonCreation() { return false; }
  // The object the user is drawing with this callback, from its first point until the creation
  // ends (null when none is under way): it is in the lists and the views meanwhile, but no object
  // of the case yet.
  virtual const CGraphicObject* GetObjectInCreation() const { return nullptr; }
  // The selection hands over a picked part of an object of the callback's family: the prop that
  // shows it, the item and the world position of the pick. Families without a drag ignore it.
  virtual void BeginInteraction(vtkProp* prop, CGraphicItem* item, const double position[3]) {
    (void)prop, (void)item, (void)position;
  }

  VisuCallbackKind GetKind() const { return m_kind; }
  bool HandlesEvent(unsigned long eventId) const;
  CVisuManager* GetManager() const { return m_manager; }
  // The manager goes: the callback handles no event from now on.
  virtual void ForgetManager() {
    m_manager = nullptr;
    m_managerGone = true;
  }
  vtkObject* GetCaller() const { return m_caller; }

  // The interactor that raised the current event (null when the caller is none).
  vtkRenderWindowInteractor* GetInteractor() const;
  // The view whose interactor style holds the interactor; null when none.
  static CPipelineWnd* ViewOfInteractor(vtkRenderWindowInteractor* interactor);

 protected:
  CVisuCallback(VisuCallbackKind kind, CVisuManager* manager);
  ~CVisuCallback() override = default;
  // Makes the toolkit objects the callback needs (pickers, rubber bands); false fails New.
  virtual bool Init() { return true; }
  // Makes a callback of kind T from `args`, then runs its Init; null when either fails.
  template <typename T, typename... Args>
  static T* Make(Args... args) {
    T* callback = new (std::nothrow) T(args...);
    if (!callback) return nullptr;
    callback->InitializeObjectBase();
    if (!static_cast<CVisuCallback*>(callback)->Init()) {
      callback->Delete();
      return nullptr;
    }
    return callback;
  }
  // The factory of the manager's callbacks: null for a null manager, or when the object or its
  // Init fails.
  template <typename T>
  static T* NewFor(CVisuManager* manager) {
    return manager ? Make<T>(manager) : nullptr;
  }
  virtual void HandleEvent(unsigned long eventId, void* callData) = 0;
  // After an exception escaped HandleEvent (it is caught in Execute): a callback in the middle
  // of an interaction puts its state and the process-wide flags back.
  virtual void OnEventFailed() {}
  // The point of a 2D view's slice under the current event's position, picked with `picker` in
  // the view's renderer: `local` in the view's own frame (z 0), `voxel` in voxels of the
  // displayed volume; `axis`, when given, gets the volume axis the view slices along (-1 for a
  // slanted view). False when the pick misses or the view has no frame yet.
  bool PickOnSlice(vtkPropPicker* picker, CPipelineWnd* view, double local[3], double voxel[3],
                   int* axis = nullptr) const;
  // Places the object's actors again in every view of the layouts that show its family, and
  // renders the views that need it (the 3D views at interaction speed).
  void UpdateObjectInViews(CGraphicObject* object) const;

  CVisuManager* m_manager = nullptr;
  bool m_managerGone = false;
  vtkObject* m_caller = nullptr;

 private:
  CVisuCallback(const CVisuCallback&) = delete;
  void operator=(const CVisuCallback&) = delete;
  VisuCallbackKind m_kind;
};

// The common base of the cut-plane callbacks (2D lines, 3D planes, slicer lines, pixel
// read-out).
class CCutPlanesCallback : public CVisuCallback {
 public:
  vtkAbstractTypeMacro(CCutPlanesCallback, CVisuCallback);

 protected:
  using CVisuCallback::CVisuCallback;
};
