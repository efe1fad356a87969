// The hub of one displayed volume: the layouts that show it, the shared 2D window/level table,
// the visual context, the rendering models, the crop box and the interaction state; fans a
// change out to every view of every layout.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "presets/IModel.h"
#include "visu/core/VisuEvent.h"

class CVisuVolume;
class CVisuLayout;
class CPipelineWnd;
class CPipeline2D;
class CPipeline3D;
class CLut2D;
class CContextVolume;
class CropBoxData;
class CropBoxObs;
class IViewManager;
class CCutPlanes;
class CGraphicObject;
class CGraphicObjectsLists;
class CVisuCallbacks;
class CVisuManager;
class CCutPlaneCurved;
class CPipelinePano;
class vtkImageData;
namespace R3D {
class ModelManager;
class IController;
}  // namespace R3D


// Process-wide flag set by the interaction callbacks while the user creates an item.
unsigned char GetCreationInProgress();
void SetCreationInProgress(unsigned char flag);

// Colour of a PipelineType row (white for rows without one); the table is writable.
void GetPipelineTypeColor(int type, double rgb[3]);
void SetPipelineTypeColor(int type, const double rgb[3]);

void CrossProduct(const double a[3], const double b[3], double out[3]);
void ProjectOnPlane(const double v[3], const double n[3], double out[3]);
double AngleBetween(const double a[3], const double b[3]);
double SignedAngleAbout(const double v[3], const double ref[3], const double axis[3]);

// A turn of the scene (a 3 x 3 matrix, row by row) as it acts on voxel offsets of a volume of
// that spacing.
void SceneTurnInVoxels(const double turn[9], const double spacing[3], double out[9]);
// The crop box of the whole volume, turned with the context's oriented planes.
void ComputeDefaultCropBox(CContextVolume* context, CropBoxData* cropBox, CVisuVolume* volume);
// A new crop box: the context's points when it recorded some, else the default box.
void CreateCropBoxFromContext(CContextVolume* context, std::shared_ptr<CropBoxData>& cropBox,
                              CVisuVolume* volume);

// Pans a zoomed-in 2D view (zoom factor below 0.99) so that the scene point is in its middle.
void CenterViewAt(CVisuManager* manager, const double p[3], CPipelineWnd* view);
// The segment of the displayed panoramic curve nearest to the scene point `p` (the curve at
// offset 0 is made when none is shown), and in `curvePoint` the base curve's point there, in
// scene units; -1 without panoramic data or curve.
int ClosestCurveIndex(CPipelinePano* pano, const double p[3], double curvePoint[3]);
// The path section column, counted from the section's middle, through which the scene point `p`
// passes when the sections are cut at `curvePoint`: the distance from the curve the curved plane
// measures, signed by the side of the curve `p` lies on as the path and axial views see it.
int SignedPathOffset(const double p[3], const double curvePoint[3], CPipelineWnd* pathView,
                     CCutPlaneCurved* curved, CPipelineWnd* axialView);
// The tilt of the panoramic lines for an implant axis at `angle` (radians) from the axial
// normal: 0 for an axis leaning between 45 and 135 degrees, turned by pi beyond 90 degrees.
double FoldPanoramicTilt(double angle);

// Switches the toolkit's global warning display off.
void DisableToolkitWarnings();

class CVisuManager : public R3D::IModelObserver {
 public:
  // Null when initialisation fails.
  static CVisuManager* Create(CVisuVolume* volume);
  ~CVisuManager() override;
  CVisuManager(const CVisuManager&) = delete;
  CVisuManager& operator=(const CVisuManager&) = delete;

  bool Initialize();

  // Layouts and views.
  bool AddLayout(CVisuLayout* layout);
  bool RemoveLayout(CVisuLayout* layout);
  // A layout that leaves by itself (destroyed, or showing another volume): only forgotten.
  void ForgetLayout(CVisuLayout* layout);
  const std::vector<CVisuLayout*>& GetLayouts() const { return m_layouts; }
  // The list of 3D views: each view with its count of registrations and what centres it on the
  // crop box.
  void Register3DView(CPipelineWnd* view, std::function<void()> centreOnCropBox);
  void Unregister3DView(CPipelineWnd* view);
  size_t Get3DViewCount() const { return m_views3D.size(); }
  // Every registered 3D view moves its focal point to the crop box's centre.
  void CenterViewsOnCropBox();
  // Takes the view out of every layout that lists it and deletes it, after the callbacks and
  // the graphic objects have let go of it: the caller's pointer is dangling afterwards.
  void RemovePipelineWnd(CPipelineWnd* view);
  // Every other view of the view's group in each layout that lists it takes its zoom factor.
  void PropagateZoom(CPipelineWnd* view);
  // Every other view of the view's group is panned by a volume-space vector.
  void PropagatePan(CPipelineWnd* view, const double vector[3]);
  // After the slice of one axis changed in `view` (the cut planes tell which: the volume axis
  // of an orthogonal or 3D view; for the panoramic and path views 0, 1 and 2 as their cut
  // plane reports path position, axial level and panoramic offset, or offset, axial level and
  // path position): every other view moves the matching line, slice or plane, by the kinds of
  // the two views (SliceFollowOf).
  void PropagateSlice(CPipelineWnd* view, int axis, int index);
  // The call a view of kind `target` gets when a view of kind `source` changed the slice of
  // `axis`: its SetPlanePosition(axis, index, flag != 0, render), a refresh when it shows the
  // panoramic curve, or nothing. `curveToOffset`: the index is a curve point and the target
  // takes the panoramic image's column of it.
  struct SliceFollow {
    enum Kind { None, Slice, Refresh };
    Kind kind = None;
    int axis = 0;
    int flag = 0;
    bool curveToOffset = false;
  };
  static SliceFollow SliceFollowOf(int source, int target, int axis);
  // An oriented plane's centre moved: the 3D and oriented views follow.
  void PropagatePlaneCenter(CPipelineWnd* view, int axis, const double point[3]);
  // A plane turned in a panoramic or oriented view (angle in radians, row-major matrix): the
  // other views of the family follow; oriented turns carry the crop box with them.
  void PropagatePlaneTransform(CPipelineWnd* view, int plane, double angle,
                               const double matrix[16]);
  // Every other 2D view of `view`'s plane family that draws plane `plane` (an index of that
  // family: the volume axis, the oriented plane, or path section, panoramic offset and axial
  // level) as one of its cut lines draws its cut lines whole (`full`) or as end ticks, and is
  // rendered. With `highlight` those lines are also highlighted (or no longer) in the views that
  // take part in other views' drags (their interaction flag), as while a plane is dragged in a
  // 3D view.
  void SetFullCutLinesOf(CPipelineWnd* view, int plane, bool full, bool highlight = false);
  // Every cut plane back to its start; with resamples the segments, the crop box and a render.
  void ResetPlanes(bool render);
  void ResetCropBox();

  // Centring on an implant (other objects: false): the planes of the 3D view's kind (ortho,
  // curved or oriented) move through its centre and turn with its axis; zoomed-in 2D views pan
  // onto it; every view renders.
  bool CenterAtObject(int id);
  bool CenterOrtho(const double p[3]);
  bool CenterCurved(const double p[3], const double axis[3]);
  bool CenterOriented(const double p[3], const double axis[3]);
  void SetActivePipelineWnd(CPipelineWnd* view);
  CPipelineWnd* GetActivePipelineWnd() const { return m_activeView; }
  CPipelineWnd* FindPipelineWnd(int type) const;
  CPipeline2D* FindPipeline2D(int type) const;
  CPipeline3D* FindPipeline3D(int type) const;
  bool FindAllPipeline2D(int type, std::vector<CPipeline2D*>& out) const;
  // Every view of every layout, layouts in order, views in order.
  std::vector<CPipelineWnd*> GetAllViews() const;

  // Updating and rendering.
  void UpdateViews(bool update2D, bool update3D, bool batch);
  void UpdateViewsOfType(int type, bool batch);
  void Update2DViews(bool render);
  void Render(bool render2D, bool render3D);
  void SetPlanesVisibility(bool visible2D, bool visible3D, bool render);
  void RefreshSplitLines(int type, bool render);
  // Any thread: one second after the call, on the GUI thread, every 3D view refreshes its
  // volume rendering (progress of kind 8 around it) and renders. Null trigger: nothing.
  void RefreshViewsLater(vtkImageData* trigger);
  // The delayed refresh itself (GUI thread).
  void RefreshViews3DNow();

  // Mouse modes of the 2D views.
  void SetMouseWheel2DMode(unsigned char mode);
  unsigned char GetMouseWheel2DMode() const { return m_wheelMode; }
  void SetMouseLeftToLut(bool flag);
  bool IsLeftButtonModeSet() const { return m_leftModeSet != 0; }

  // Graphic-object mode and action; refused while a creation is in progress.
  bool SetMode(int graphicObjectTypeRow);
  bool SetAction(int action);
  // Drops the object being created, if any (CVisuCallbacks::AbandonCreation): mode and action
  // can then change.
  bool AbandonCreation();
  int GetMode() const { return m_currentType; }
  int GetAction() const { return m_currentAction; }

  // One object found by id (row 0: any family) or one whole family: the lists make the change
  // and every view concerned is rendered once. False for an absent id or an invalid family.
  bool SetGraphicObjectColor(int id, int row, const double rgb[3]);
  bool SetGraphicObjectVisibility(int id, int row, bool visible);
  bool SetGraphicObjectsVisibility(int row, bool visible);
  // Deletes one object; a panoramic curve takes its panoramic and path images with it. The
  // curve being drawn is refused (false) until its creation ends.
  bool DeleteGraphicObject(int id, int row);
  // A root canal's radius (millimetres); with `apply` its sections are cut again and drawn.
  bool SetObjectRadius(int id, double radius, bool apply);
  // Cuts the sectioned families (implants, canals, segmentations; family 0: all three) again in
  // one 2D view after its plane moved; false for a 3D view or another family.
  bool AddGraphicObjectsToWindow(CPipelineWnd* view, int family, bool render);
  // The same in every 2D view of the layouts that show the family; 3D views rendered.
  bool UpdateCutsOfFamily(int family, bool render);

  // Whether an interaction callback is creating `object` right now.
  bool IsBeingCreated(const CGraphicObject* object) const;
  // `object` is about to be deleted: a callback that holds it (creating or editing) lets go.
  void ReleaseFromCallbacks(const CGraphicObject* object);
  // Detaches every interaction callback from the views of a layout.
  void RemoveObserversFromLayout(CVisuLayout* layout);
  // The resample callback rebuilds (or clears) what it picks among the resamples' props; only
  // for family 0 or the resample family.
  void RefreshResampleOverlay(int type);
  void ClearResampleOverlay(int type);

  // Rendering models.
  // A rendering model changed: the 3D views follow and the context records the models.
  int32_t OnModelChanged(int32_t change, bool render) override;
  R3D::IModel* GetCurrentRenderingModel() const;
  R3D::IController* GetRenderingController() const;
  const std::shared_ptr<R3D::ModelManager>& GetModelManager() const { return m_models; }

  // Takes the model manager, sets up the 2D window/level table on the volume's 2D image and
  // restores the saved context.
  bool LoadContext(std::shared_ptr<R3D::ModelManager> models, double& rescaleSlope,
                   double& rescaleIntercept, double& windowLevel, double& windowWidth,
                   const std::string& modelName, const std::string& contextXml);
  // True when the loaded context came with the rendering models of a saved case; the models'
  // state recorded since (from defaults, before the 3D image was analysed) is not one.
  bool HasStoredRendering() const { return m_storedRendering; }
  // Records the rendering models' state in the context.
  void RecordRendering();

  std::weak_ptr<CropBoxData> GetCropBoxData() const { return m_cropBox; }
  VisuUtils::EventMonitor* GetEventMonitor() const { return m_eventMonitor.get(); }
  void GetLutScaleShift(double& slope, double& intercept) const;
  double GetDefaultActorScale() const;
  // The actors of one imported object in the views given (the layout's own without a list): a
  // cylinder implant (row 13) or a segmentation (row 15) that is active, in a layout whose flag
  // shows its family; false for anything else.
  bool AddObjectActors(CGraphicObject* object, CVisuLayout* layout,
                       const std::vector<CPipelineWnd*>* views = nullptr);

  // Split and slab settings per PipelineType row.
  int GetSplitCount(int type) const;
  int GetSplitSpacing(int type) const;
  int GetSplitHalfExtent(int type) const;
  int GetSplitLineCount(int type) const;
  // Refused (0) for a count below 1 or type 0; a count of 1 while a layout shows more of the
  // type gives that layout's count and changes nothing. Else the count.
  int SetSplitCount(int type, int count);
  // False for a spacing below 1, a type outside the 2D views or the spacing already set. The
  // volume's images of the type, the path's limit lines, the layouts that show the type and
  // every view of the type take it; when every view took it, the application is told.
  bool SetSplitSpacing(int type, int spacing);
  void UpdateSplitHalfExtent(int type);
  // Line counts of 1 are refused while a layout shows several views of the type.
  void SetSplitLineCount(int type, int count);
  // The split lines of one kind (type 0: every kind whose count is above 1) drawn by the
  // other 2D views of a layout; the panoramic kind only where the layout shows curves.
  void ApplySplitLines(int type, CVisuLayout* layout, bool render);
  // A view of `type` split into `count` slices (1: unsplit): the count is recorded and every
  // layout's other 2D views draw (or drop) the split lines of that kind.
  void SetSplitLinesOfType(int type, int count, bool render);
  bool UpdateResampleSlabs(bool reset);
  // Ignored for 0; 1 keeps the thickest slab another layout has for the kind. The views of the
  // other kinds of every layout but `from` show the slab held.
  void SetSlabThickness(int type, int thickness, CVisuLayout* from = nullptr);
  int GetSlabThickness(int type) const;
  // The views of a layout show the slabs held for a kind (0: every kind) along their cut lines.
  void ApplyThicknessesToLayout(int type, CVisuLayout* layout, bool render);

  // The manager as the view pipelines see it; layouts attach through it.
  IViewManager* GetViewManager() const;

  CVisuVolume* GetVolume() const { return m_volume; }
  CLut2D* GetLut2D() const { return m_lut.get(); }
  CContextVolume* GetContext() const { return m_context.get(); }
  CCutPlanes* GetCutPlanes() const { return m_cutPlanes.get(); }
  CGraphicObjectsLists* GetGraphicObjectsLists() const { return m_lists; }
  // The interaction callbacks attached to the views.
  CVisuCallbacks* GetCallbacks() const { return m_callbacks.get(); }

 protected:
  explicit CVisuManager(CVisuVolume* volume);

 private:
  class ViewManager;
  struct ViewManagerDeleter {
    void operator()(ViewManager* v) const;
  };
  ViewManager* NewViewManager();
  void RefreshIfShowsResamples(CPipelineWnd* view);

  std::vector<CVisuLayout*> m_layouts;
  struct View3DEntry {
    CPipelineWnd* view;
    int count;
    std::function<void()> centreOnCropBox;
  };
  std::vector<View3DEntry> m_views3D;
  // The crop box changed since the last end of an interaction.
  std::unique_ptr<CropBoxObs> m_cropWatch;
  bool m_cropBoxChanged = false;
  static void OnInteractionEnded(void* manager, VisuUtils::EventMonitor& event,
                                 VisuUtils::EventMonitorTypes value);
  std::unique_ptr<CContextVolume> m_context;
  int m_currentType = 0;
  int m_currentAction = 0;
  unsigned char m_wheelMode = 1;
  unsigned char m_leftModeSet = 0;
  CVisuVolume* m_volume = nullptr;
  CPipelineWnd* m_activeView = nullptr;
  std::unique_ptr<CCutPlanes> m_cutPlanes;
  std::map<int, int> m_splitHalfExtent;
  std::map<int, int> m_splitCount;
  std::map<int, int> m_splitSpacing;
  std::map<int, int> m_splitLineCount;
  std::map<int, int> m_slabThickness;
  CGraphicObjectsLists* m_lists = nullptr;
  std::unique_ptr<CLut2D> m_lut;
  std::shared_ptr<CropBoxData> m_cropBox;
  std::shared_ptr<R3D::ModelManager> m_models;
  bool m_storedRendering = false;
  std::shared_ptr<VisuUtils::EventMonitor> m_eventMonitor;
  // Lets a delayed refresh posted to the GUI thread find out that the manager is gone.
  std::shared_ptr<CVisuManager*> m_alive;
  std::unique_ptr<ViewManager, ViewManagerDeleter> m_viewManager;
  std::unique_ptr<CVisuCallbacks> m_callbacks;
};
