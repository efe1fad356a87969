/*
 * Hosts the library's views of one volume in a wxPanel. CreateLayout passes the layout description
 * to the library, which calls back for each view; the callback creates a container window, and the
 * canvas places the containers afterwards. Settings reach the library through an adapter that
 * looks up the current volume and layout on each call. Library views are destroyed before the
 * windows they draw in, and both before the volume is replaced. One canvas can also be shared
 * between several parent windows, which register and release it.
 */
#include "gui/views/Canvas3D.h"

#include <wx/log.h>

#include "gui/canvas/CanvasLayoutViews.h"
#include "gui/canvas/VtkGLPanel.h"
#include "gui/layout/CanvasLayout.h"
#include "gui/layout/LayoutManager.h"
#include "gui/shell/Arts.h"
#include "gui/views/ViewContainer.h"
#include "gui/views/ViewKinds.h"
#include "visu/core/CVisuInterface.h"
#include "visu/core/CVisuVolume.h"
#include "visu/pipelines/LayoutCreator.h"
#include "visu/pipelines/VisuLayout.h"
#include "visu/pipelines/Pipeline2D.h"
#include "visu/pipelines/PipelineWnd.h"
#include "visu/pipelines/PrintController.h"
#include "visu/core/CLut2D.h"
#include "visu/core/CVisuManager.h"
#include "visu/context/LayoutImages.h"
#include "visu/objects/GraphicObjectExchange.h"
#include "visu/objects/GraphicObjectsLists.h"
#include "gui/views/CanvasVisuLibrary.h"
#include "presets/Binding.h"
#include "appcore/messages/MessageBoxHook.h"
#include "appcore/params/VoruzoParamVisuExtensions.h"
#include "gui/printing/PrintHelper.h"
#include "visu/context/LayoutSnapshot.h"

#include <wx/filename.h>
#include <wx/sizer.h>

#include <algorithm>
#include <cstdio>

namespace {
// Set by GetSharedCanvas, cleared by ReleaseSharedCanvas or by the destructor, whichever comes
// first.
VoruzoCanvas3D* g_sharedCanvas = nullptr;
// The views that share the canvas, in the order they asked for it.
std::vector<wxWindow*>& SharedCanvasUsers() {
  static std::vector<wxWindow*> users;
  return users;
}

}  // namespace

namespace {

// The library calls of a canvas, on its displayed volume and its library layout.
class VisuCanvasLibrary : public CanvasVisuLibrary {
 public:
  // Only the reference is stored. Volume and layout are fetched anew on each call, so a change of
  // either on the canvas needs no update here.
  explicit VisuCanvasLibrary(const VoruzoCanvas3D& canvas) : m_canvas(canvas) {}

  // Callers can ask these two first: a volume may be present while no layout has been built for
  // it.
  bool HasHandle() const override { return Volume() != nullptr; }
  bool HasLayout() const override { return Layout() != nullptr; }

  void SetBrightness(double fraction) override {
    CVisuInterface::SetBrightness(Volume(), fraction, false, false);
  }
  void SetContrast(double fraction) override {
    CVisuInterface::SetContrast(Volume(), fraction, false, false);
  }
  bool GetBrightnessContrast(double& width, double& level) override {
    return CVisuInterface::GetBrightnessContrast(Volume(), width, level);
  }
  bool SetAction(int action) override { return CVisuInterface::SetAction(Volume(), action); }
  bool SetMode(int row) override { return CVisuInterface::SetMode(Volume(), row); }
  bool AbandonCreation() override { return CVisuInterface::AbandonCreation(Volume()); }
  bool ResetRendering3DValues() override {
    return CVisuInterface::ResetRendering3DValues(Volume(), false);
  }
  bool SetFirstTFpoint(double value) override {
    return CVisuInterface::SetFirstTFpoint(Volume(), value, false);
  }
  bool SetSecondTFpoint(double value) override {
    return CVisuInterface::SetSecondTFpoint(Volume(), value, false);
  }
  bool SetOpacity(double value) override {
    return CVisuInterface::SetOpacity(Volume(), value, false);
  }
  void SetPlanesVisibility(bool planes2D, bool planes3D) override {
    CVisuInterface::SetPlanesVisibility(Volume(), planes2D, planes3D, false);
  }
  bool EnableCropTool(bool enabled) override {
    return CVisuInterface::EnableCropTool(Volume(), enabled, true);
  }
  bool SetCutPlaneMode(int mode) override {
    return CVisuInterface::SetCutPlaneMode(Volume(), mode, false);
  }
  bool DeleteGraphicObject(int id, int row) override {
    return CVisuInterface::DeleteGraphicObject(Volume(), id, row);
  }
  bool DeleteAllMeasures() override { return CVisuInterface::DeleteAllMeasures(Volume()); }
  bool DeleteAllImplants() override { return CVisuInterface::DeleteAllImplants(Volume()); }
  bool DeleteAllCanals() override { return CVisuInterface::DeleteAllCanals(Volume()); }
  bool DeleteAllSegmentations() override {
    return CVisuInterface::DeleteAllSegmentations(Volume());
  }
  void StartInteraction() override { CVisuInterface::StartInteraction(Volume()); }
  void EndInteraction() override { CVisuInterface::EndInteraction(Volume()); }
  // The result only tells whether there was a volume to reset. ResetCutPlanes works the same way.
  bool ResetCropTool() override {
    if (!Volume()) return false;
    CVisuInterface::ResetCropTool(Volume(), false);
    return true;
  }
  bool ResetZoom2D() override { return CVisuInterface::ResetZoom_2D(Volume(), true); }
  bool ResetCutPlanes() override {
    if (!Volume()) return false;
    // Every view draws the reset planes at once: the 2D views' slices, cut lines and sections
    // changed, and nothing else would draw them before the user's next event.
    CVisuInterface::ResetPlanes(Volume(), true);
    return true;
  }
  void SetGraphicObjectsVisibility(int row, bool visible) override {
    CVisuInterface::SetGraphicObjectsVisibility(Volume(), row, visible);
  }
  void SetGraphicObjectVisibility(int id, bool visible, int row) override {
    CVisuInterface::SetGraphicObjectVisibility(Volume(), id, visible, row);
  }
  void SetGraphicObjectColor(int id, double red, double green, double blue, int row) override {
    CVisuInterface::SetGraphicObjectColor(Volume(), id, red, green, blue, row);
  }
  void SetObjectRadius(int id, double radius) override {
    CVisuInterface::SetObjectRadius(Volume(), id, radius, true);
  }
  void CenterAtObject(int id) override { CVisuInterface::CenterAtObject(Volume(), id); }
  bool ImportImplant(const std::string& reference, double length, double topRadius,
                     double bottomRadius, const double colour[3], bool render) override {
    return CGraphicObjectSerializer::ImportImplant(Volume(), reference, length, topRadius,
                                                   bottomRadius, colour, render);
  }
  bool AutoCreatePanoramicLine() override {
    return CVisuInterface::AutoCreatePanoramicLine(Volume());
  }
  bool SetMouseWheel2DToSlice() override { return CVisuInterface::SetMouseWheel2DToSlice(Volume()); }
  bool SetMouseWheel2DToZoom() override { return CVisuInterface::SetMouseWheel2DToZoom(Volume()); }
  bool SetMouseLeftToLut(bool toLut) override {
    // The library takes a pointer to the flag; the parameter stays valid for the duration of the
    // call.
    return CVisuInterface::SetMouseLeftToLut(Volume(), &toLut);
  }
  void SetUnit() override { CVisuInterface::SetUnit(Volume(), true); }
  void UpdateBackgroundColor() override {
    CVisuPreferences::UpdateBackgroundColor(Volume(), true, true, true);
  }
  void UpdateCutPlanesColor() override { CVisuPreferences::UpdateCutPlanesColor(Volume(), true); }
  void UpdateVolumeRendering() override { CVisuPreferences::UpdateVolumeRendering(Volume(), true); }
  void UpdateDisplayOrientation() override {
    CVisuPreferences::UpdateDisplayOrientation(Volume(), true);
  }
  bool SetRendering(const R3D::Container::Rendering& rendering, bool classLimits) override {
    R3D::IController* controller = CVisuInterface::GetRenderingController(Volume());
    // Without a rendering controller there is nothing to bind the rendering to, so the caller gets
    // false.
    if (!controller) return false;
    return classLimits ? R3D::Binding::Set(controller, rendering, R3D::Binding::kClassLimits)
                       : R3D::Binding::Set(controller, rendering);
  }
  // Only views with the PL_3D pipeline lose their cached casts; null entries and other pipelines
  // are passed over.
  void RefreshExtensions() override {
    // The 3D views cast again under the settings now in force.
    if (CVisuLayout* layout = Layout())
      for (CPipelineWnd* view : layout->GetViews())
        if (view && view->GetPipelineType() == PL_3D) ClearRayCastCache(view->GetRenderWindow());
  }

  void SetRotationXYZ_3D(double x, double y, double z) override {
    CVisuInterface::SetRotationXYZ_3D(Layout(), x, y, z, false);
  }
  void Draw() override {
    if (CVisuLayout* layout = Layout()) layout->Draw();
  }
  void SetGOFlag(int row, bool shown) override {
    if (CVisuLayout* layout = Layout()) layout->SetGOFlag(row, shown);
  }
  // Without a layout a flag reads as not shown.
  bool GetGOFlag(int row) override {
    CVisuLayout* layout = Layout();
    return layout && layout->GetGOFlag(row);
  }
  bool HasView(int viewKind) override { return View(viewKind) != nullptr; }
  bool SplitView(int viewKind, int format, bool render) override {
    // View returns null when there is no layout, so a view found here proves that Layout() is not
    // null. The methods below rely on the same rule.
    CVisuViewInfo* view = View(viewKind);
    return view && Layout()->SplitView(view, format, render);
  }
  bool SetSplitSpacing(int viewKind, int step, bool render) override {
    CVisuViewInfo* view = View(viewKind);
    return view && Layout()->SetSplitSpacing(view, step, render);
  }
  bool IntegrateView(int viewKind, int thickness, bool render) override {
    CVisuViewInfo* view = View(viewKind);
    return view && Layout()->IntegrateView(view, thickness, render);
  }
  bool SetSlicedImagesSpacing(int viewKind, double spacing) override {
    CVisuViewInfo* view = View(viewKind);
    return view && Layout()->SetSlicedImagesSpacing(view, spacing);
  }
  bool CreateSlicedImages(int viewKind, CVisuImageContainerList& out) override {
    CVisuViewInfo* view = View(viewKind);
    return view && Layout()->CreateSlicedImages(view, out);
  }
  bool GetLayoutImages(CVisuImageContainerList& list, int overlayScale) override {
    return CVisuInterface::GetLayoutImages(Layout(), list, overlayScale);
  }
  bool GetLayoutImage(int pipelineType, CVisuImageContainerList& list) override {
    return CVisuInterface::GetLayoutImage(Layout(), pipelineType, list);
  }

 private:
  CVisuVolume* Volume() const { return m_canvas.GetVolume(); }
  // The views object is created in the canvas's constructor and destroyed in its destructor, hence
  // the test before asking it for a layout.
  CVisuLayout* Layout() const {
    return m_canvas.GetLayoutViews() ? m_canvas.GetLayoutViews()->GetLayout() : nullptr;
  }
  // The library's view of the kind, as the layout callbacks found it.
  CVisuViewInfo* View(int viewKind) const {
    // Null for a kind that the current layout does not contain, which makes the view calls above
    // return false.
    return Layout() ? m_canvas.GetLayoutViews()->GetViewInfo(viewKind) : nullptr;
  }

  // Not owned. The canvas must exist for as long as this adapter is used.
  const VoruzoCanvas3D& m_canvas;
};

// The layout callbacks of one build: while the library walks the layout description, each of
// its views gets the view container of its kind, placed at the view's fractions of the canvas,
// and draws in the container's view window.
class VoruzoVisuLayout : public CVisuLayoutCallbackHandler {
 public:
  // Everything a callback needs to create containers, collected by CreateLayout before the library
  // starts its walk.
  struct Record {
    VoruzoViewToolBarNotificationHandler* toolBarHandler = nullptr;
    VoruzoCore::IIntegratedToolsCreator* integratedToolsCreator = nullptr;
    VoruzoCore::IIntegratedToolsNotificationHanlder* integratedToolsHandler = nullptr;
    wxWindow* canvas = nullptr;
    int layoutKind = kLayoutNone;
    double voxelSpacing[3] = {0, 0, 0};
    // True only when all three spacings are non-zero; otherwise the containers are not given any
    // spacing.
    bool voxelSpacingValid = false;
    double volumeDimensions[3] = {0, 0, 0};
    int containerOptions = 0x5F;
  };

  // Empties the view-kind map; the library's preferences new views start from are written.
  VoruzoVisuLayout(const Record& record, CanvasLayoutViews& views)
      : m_record(record), m_views(views) {
    // VisitView adds with emplace, which does not overwrite. An entry left from an earlier layout
    // would keep pointing to that layout's view.
    m_views.GetViewInfos().clear();
    Canvas3DSettings::WriteLayoutPreferences();
  }

  bool BeginGroup(void*) override { return true; }
  // VisitView does all the work on a view at once, so no second pass is requested.
  bool WantsSecondPass(int) override { return false; }
  bool VisitView(CVisuViewInfo* view, void*) override {
    // The library's own kind is translated with the layout kind, so the same library kind may
    // stand for different view kinds in different layouts.
    const int kind = GetLayoutViewKind(view->m_kind, m_record.layoutKind);
    ViewContainerCreationRecord record;
    record.viewKind = kind;
    record.layoutKind = m_record.layoutKind;
    record.toolBarHandler = m_record.toolBarHandler;
    record.integratedToolsCreator = m_record.integratedToolsCreator;
    record.integratedToolsHandler = m_record.integratedToolsHandler;
    record.parent = m_record.canvas;
    // The window id is the view kind, so two containers of the same kind also share an id.
    record.windowId = kind;
    record.containerOptions = m_record.containerOptions;
    VoruzoViewContainer* container = CreateViewContainer(record);
    // Without a container there is no window to draw in, so the failure is reported to the library
    // and the view is not recorded in the map.
    if (!container) return false;
    // The library draws in the window made from the container's view window, and CanvasLayoutViews
    // is handed that window before the view gets it.
    view->SetWindow(m_views.AddWindow(container->GetViewWindow()));
    // Copied into local doubles because SetRectPercent takes addresses.
    const double x = view->m_posX, y = view->m_posY, w = view->m_sizeX, h = view->m_sizeY;
    container->SetRectPercent(&x, &y, &w, &h);
    const double* d = m_record.volumeDimensions;
    container->SetVolumeExtent(&d[0], &d[1], &d[2]);
    if (m_record.voxelSpacingValid) {
      const double* s = m_record.voxelSpacing;
      container->SetVolumeSpacing(&s[0], &s[1], &s[2]);
    }
    m_views.GetViewInfos().emplace(kind, view);  // a kind met again keeps its first view
    return true;
  }
  bool SecondPass(CVisuViewInfo*, void*) override { return true; }

 private:
  // The record is a copy, the views are a reference: what the callbacks register stays in the
  // canvas's object after this handler is gone.
  Record m_record;
  CanvasLayoutViews& m_views;
};

}  // namespace

// Sets up an empty canvas. No library view exists until a volume and a layout kind have both been
// given.
VoruzoCanvas3D::VoruzoCanvas3D(wxWindow* parent, int containerOptions)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
              wxTAB_TRAVERSAL | wxNO_BORDER | wxCLIP_CHILDREN, "3DCanvas"),
      m_containerOptions(containerOptions) {
  SetBackgroundColour(VoruzoDesign::Arts::GetInstance()->GetBackground3D());
  m_canvasLayout.reset(new VoruzoCore::CanvasLayout::wxCanvasLayout(this));
  // The views this canvas builds render under the stored extension settings.
  ZenaraDental::VoruzoParamVisuExtensions().Load(wxString());
  m_views.reset(new CanvasLayoutViews(this));
  // Views whose toolbars set the spacing of sliced images make them: the canvas's layouts start
  // in that mode and hand it on to their views.
  SetDefaultSliceMakerMode((containerOptions & kContainerSliceOffset) != 0);
  // The adapter only stores a reference to the canvas, so it can be made before construction has
  // finished.
  SetVisuLibrary(std::make_unique<VisuCanvasLibrary>(*this));
}

VoruzoCanvas3D::~VoruzoCanvas3D() {
  // Must run while m_views and m_canvasLayout still exist, since it empties both before they are
  // deleted.
  ClearLayout();
  wxLogMessage("CVisuLayout::Delete");
  m_views.reset();
  m_canvasLayout.reset();
  // A wxWidgets parent deletes its children, so the shared canvas can end without
  // ReleaseSharedCanvas. Clearing the pointer makes the next GetSharedCanvas create a new one.
  if (g_sharedCanvas == this) g_sharedCanvas = nullptr;
}

// The first caller becomes the parent of the canvas. Later callers are only added to the list of
// users, once each however often they ask, and the canvas stays where it is.
VoruzoCanvas3D* VoruzoCanvas3D::GetSharedCanvas(wxWindow* parent) {
  if (!g_sharedCanvas) g_sharedCanvas = new VoruzoCanvas3D(parent, 0x5F);
  std::vector<wxWindow*>& users = SharedCanvasUsers();
  if (std::find(users.begin(), users.end(), parent) == users.end()) users.push_back(parent);
  return g_sharedCanvas;
}

// With users A and B and the canvas under A, releasing A clears the canvas and moves it, hidden,
// to B; releasing B after that deletes it. If B leaves first, only the list changes.
void VoruzoCanvas3D::ReleaseSharedCanvas(wxWindow* view) {
  std::vector<wxWindow*>& users = SharedCanvasUsers();
  users.erase(std::remove(users.begin(), users.end(), view), users.end());
  VoruzoCanvas3D* canvas = g_sharedCanvas;
  if (!canvas) return;
  if (users.empty()) {
    // The pointer is cleared before the delete, so nothing that runs during destruction can obtain
    // the dying canvas through it.
    g_sharedCanvas = nullptr;
    delete canvas;
    return;
  }
  // The leaving view was only registered and did not host the canvas, so the host's layout is left
  // as it is.
  if (canvas->GetParent() != view) return;
  // Its containers belong to the leaving view's layout; the next user builds its own.
  canvas->ClearLayout();
  // The sizer would otherwise go on managing a window that is about to have another parent.
  if (view->GetSizer()) view->GetSizer()->Detach(canvas);
  canvas->Hide();
  // The longest registered of the remaining users becomes the host. Showing the canvas again is
  // left to it.
  canvas->Reparent(users.front());
}

// Unlike GetSharedCanvas this creates nothing and registers nobody, so the result may be null.
VoruzoCanvas3D* VoruzoCanvas3D::PeekSharedCanvas() { return g_sharedCanvas; }

// Besides destroying the views this marks the layout as changed, so that the settings do not take
// the destroyed layout for the current one.
void VoruzoCanvas3D::ClearLayout() {
  DestroyLayoutViews();
  MarkLayoutChanged();
}

void VoruzoCanvas3D::DestroyLayoutViews() {
  // The library's views go before the canvases they draw in.
  if (m_views) m_views->Clear();
  if (m_canvasLayout) m_canvasLayout->Clear();
  RemoveViewContainers(this, true);
  // The brightness and contrast reference is not reset here: it belongs to the volume and outlives
  // a change of layout.
  m_layoutBuilt = false;
  m_archViewsShown = false;
}

// The result is whether a layout stands after the call. Without a volume that is false, but the
// request is remembered and SetVolume builds the layout once a volume comes.
bool VoruzoCanvas3D::SetLayout(int layoutKind, bool force) {
  if (layoutKind != kLayoutNone) m_layoutAsked = true;
  // The slice maker mode is passed on as it is, so choosing a layout does not change it.
  SetLayout(layoutKind, IsSliceMakerMode(), true, force);
  return m_layoutBuilt;
}

// Returns true only if the library accepted the layout and its views also show the volume. If only
// the second step fails, the result is false although m_layoutBuilt is true.
bool VoruzoCanvas3D::CreateLayout() {
  // The views are sized on the displayed volume: without one there is nothing to lay out (the
  // settings' library may be another than this canvas's volume).
  if (!m_volume) return false;
  const int layoutKind = GetLayoutKind();
  const std::string text =
      VoruzoCore::CanvasLayout::LayoutManager::GetInstance()->GetLayoutDescription(layoutKind);
  // A layout kind without a description cannot be built. Nothing has been touched yet at this
  // point.
  if (text.empty()) return false;
  VoruzoVisuLayout::Record record;
  record.toolBarHandler = m_toolBarHandler;
  record.integratedToolsCreator = m_integratedToolsCreator;
  record.integratedToolsHandler = m_integratedToolsHandler;
  record.canvas = this;
  record.layoutKind = layoutKind;
  const auto& d = m_volume->GetDimensions();
  const auto& s = m_volume->GetSpacing();
  for (int i = 0; i < 3; ++i) {
    record.volumeDimensions[i] = d[i];
    record.voxelSpacing[i] = s[i];
  }
  // With spacings 0.2, 0.2 and 0 this is false, and the containers are told nothing about spacing.
  record.voxelSpacingValid = s[0] != 0 && s[1] != 0 && s[2] != 0;
  record.containerOptions = m_containerOptions;
  // Keeps the containers from being painted one by one while they are created and placed. There
  // must be no return before Thaw, or the canvas stays frozen.
  Freeze();
  bool created = false;
  {
    // The handler is needed only while the library walks the description, so it ends with this
    // block.
    VoruzoVisuLayout callbacks(record, *m_views);
    created = m_views->CreateLayout(&callbacks, text, UsesContext() ? GetContextXml() : std::string(),
                                    IsSliceMakerMode());
  }
  // Runs even if the library refused the layout, so containers created before the refusal are
  // placed too.
  PlaceViewContainers();
  Thaw();
  if (!created) {
    wxLogMessage("VoruzoCanvas3D::CreateLayout the library refused the layout");
    return false;
  }
  // Has to be set before the next call, which does nothing while no layout is built.
  m_layoutBuilt = true;
  UpdateArchPlaceholders();
  const bool shown = m_views->SetVolume(m_volume);
  if (!shown) wxLogMessage("VoruzoCanvas3D::CreateLayout the views could not show the volume");
  // What the user first sees of the volume is the window the library holds now (the volume's own,
  // or the one its context stored): a reset of the 2D adjustment comes back to it.
  CVisuManager* manager = m_volume->GetManager();
  // Taken once per volume. A second layout of the same volume keeps the first reference, even if
  // the user has changed brightness or contrast since.
  if (!m_referenceTaken && manager && manager->GetLut2D()) {
    m_referenceBrightness = manager->GetLut2D()->GetBrightness();
    m_referenceContrast = manager->GetLut2D()->GetContrast();
    m_referenceTaken = true;
    // Lets TakeNewReference report this new reference once.
    m_referenceToldOnce = false;
  }
  return shown;
}

void VoruzoCanvas3D::PlaceViewContainers() {
  if (!m_canvasLayout) return;
  // Starting from an empty layout keeps containers from being entered twice when this runs again.
  m_canvasLayout->Clear();
  for (VoruzoViewContainer* c : GetViewContainers(this)) {
    double l, t, w, h;
    c->GetRectPercent(&l, &t, &w, &h);
    m_canvasLayout->Add(c, l, t, w, h);
  }
  m_canvasLayout->DoLayout();
}

namespace {
// Views that show the volume along the dental arch.
bool NeedsArch(int viewKind) {
  return viewKind == kViewKindPanoramic || viewKind == kViewKindOblique || viewKind == kViewKind3DPano;
}
}  // namespace

// An arch is an object in the e_Resample list. A missing volume, manager or list counts as no
// arch, and so does an empty list.
bool VoruzoCanvas3D::HasArch() const {
  CVisuManager* manager = m_volume ? m_volume->GetManager() : nullptr;
  CGraphicObjectsLists* lists = manager ? manager->GetGraphicObjectsLists() : nullptr;
  GraphicObjectList arches;
  return lists && lists->GetItems(e_Resample, arches) && !arches.empty();
}

void VoruzoCanvas3D::UpdateArchPlaceholders() {
  // Without a volume or a finished layout there are no views to label.
  if (!m_volume || !m_layoutBuilt) return;
  const bool arch = HasArch();
  // The text only stands in for a view the layout was built without an arch for.
  for (VoruzoViewContainer* c : GetViewContainers(this)) {
    // Views that do not depend on an arch never get the text.
    if (!NeedsArch(c->GetViewKind())) continue;
    if (arch)
      c->HidePlaceholder();
    else if (!m_archViewsShown)
      c->ShowPlaceholder(_("No dental arch yet: choose the arch mode and click along the teeth in the axial view"));
  }
  // Updated only after the loop, because the loop has to see the state from before this call.
  m_archViewsShown = arch;
}

// Without a volume it returns false with no message. Other failures are shown in a message box,
// while a success is only logged and the picture is copied to the export directory.
bool VoruzoCanvas3D::SaveScreenshot(const wxString& path, int width, int height) {
  if (!m_volume) return false;
  wxString message;
  bool created = false;
  const std::string file = std::string(path.utf8_str());
  // The file must be writable before the library renders into it (a file of that name is kept
  // until the new picture replaces it, and stays as it was when the shot fails: the library
  // writes into a file beside it).
  const bool existed = wxFileExists(path);
  // Mode "ab" creates a missing file but leaves the contents of an existing one intact; "wb" would
  // empty it before the library had produced anything.
  if (FILE* probe = std::fopen(file.c_str(), "ab")) {
    std::fclose(probe);
    CVisuLayout* layout = m_views ? m_views->GetLayout() : nullptr;
    // Paths are UTF-8 here: the library writes to the very file that was just created.
    const int status = layout ? CVisuInterface::CreateSnapshot(layout, file, width, height)
                              : static_cast<int>(kSnapshotFailed);
    wxLogMessage("CVisuInterface::CreateSnapshot return %d", status);
    // Only kSnapshotOk counts as created. A canvas without a layout gets kSnapshotFailed and so
    // ends in the default message.
    created = status == kSnapshotOk;
    switch (status) {
      case kSnapshotOk:
        message = _("Screenshot successfully created in :") + "\n" + path;
        break;
      case kSnapshotUnknownFormat: message = _("File unknown format."); break;
      case kSnapshotDiskFull: message = _("Out of disk space."); break;
      // Every other status is a failure of the library too (no file name, file not opened).
      default: message = _("Error while creating screenshot."); break;
    }
    // Only the empty file made by the check above goes again.
    if (!created && !existed) wxRemoveFile(path);
  } else {
    message = _("Error while creating screenshot.");
  }
  if (created) {
    VoruzoCore::PrintHelper::CopyToExportDirectory(file);
  } else {
    ZenaraDental::ShowMessageBox(message, _("Screenshot"), wxOK | wxICON_EXCLAMATION | wxCENTRE);
  }
  wxLogMessage("%s", message);
  return created;
}

// When no reference has been taken yet, the result is false and both arguments keep their values.
bool VoruzoCanvas3D::GetReferenceBrightnessContrast(double& brightness, double& contrast) const {
  if (!m_referenceTaken) return false;
  brightness = m_referenceBrightness;
  contrast = m_referenceContrast;
  return true;
}

// Gives each reference out once: the first call after a volume's layout was built returns the
// values, later calls return false until another volume brings a new reference.
// GetReferenceBrightnessContrast can be called repeatedly.
bool VoruzoCanvas3D::TakeNewReference(double& brightness, double& contrast) {
  if (!m_referenceTaken || m_referenceToldOnce) return false;
  m_referenceToldOnce = true;
  return GetReferenceBrightnessContrast(brightness, contrast);
}

// The text stays empty when there is no views object to ask.
std::string VoruzoCanvas3D::GetLayoutContextXml() const {
  std::string text;
  if (m_views) m_views->GetContext(text);
  return text;
}

// Starts from the stored context and lets the library copy the common information of the layout's
// context into it. Whether that worked is only logged, and the merged text is returned either way.
std::string VoruzoCanvas3D::MergeContextInfo(const std::string& storedContext,
                                             const std::string& layoutContext) {
  std::string merged = storedContext;
  const bool copied = CVisuLayout::CopyCommonContextInfo(layoutContext, merged);
  wxLogMessage("CopyCommonContextInfo return %s", copied ? "true" : "false");
  return merged;
}

void VoruzoCanvas3D::SetVolume(CVisuVolume* volume) {
  // Setting the same volume again keeps the layout and the reference.
  if (m_volume == volume) return;
  // The library's views of the old volume go before it can.
  ClearLayout();
  m_volume = volume;
  // The next layout takes the reference from the new volume. With a null volume nothing is built,
  // but m_layoutAsked stays set for the one that follows.
  m_referenceTaken = false;
  // A layout asked for before the volume came is built now, with it.
  if (m_layoutAsked && volume) ApplyPendingSettings();
}

void VoruzoCanvas3D::SetToolBarHandler(VoruzoViewToolBarNotificationHandler* handler) {
  // Stored for the containers of layouts built later; the next line gives it to those that exist
  // now.
  m_toolBarHandler = handler;
  SetViewContainersToolBarHandler(this, handler);
}

// Addresses the containers by group, 2D here and 3D in Repaint3DContainers, so one group can be
// refreshed without the other.
void VoruzoCanvas3D::Refresh2D() {
  RefreshViewContainers(this, ViewKinds2D);
  wxLogMessage("VoruzoCanvas3D::Refresh2D");
}

void VoruzoCanvas3D::Repaint3DContainers() { RefreshViewContainers(this, ViewKinds3D); }

// Like the other Containers methods this reaches only the containers that exist now, and does
// nothing when no layout is built.
void VoruzoCanvas3D::ContainersEnableToolBar(bool enable) {
  for (VoruzoViewContainer* c : GetContainers()) c->EnableToolBar(enable);
}

void VoruzoCanvas3D::SetCanvasBackground(const wxColour& colour) {
  SetBackgroundColour(colour);
  Refresh();
}

void VoruzoCanvas3D::ContainersUpdateColours() {
  for (VoruzoViewContainer* c : GetContainers()) c->UpdateColours();
}

void VoruzoCanvas3D::ContainersShowIntegratedTools(bool show) {
  // ShowIntegratedTools takes the address of the flag; the parameter outlives each call in the
  // loop.
  for (VoruzoViewContainer* c : GetContainers()) c->ShowIntegratedTools(&show);
}

// Updates what the containers display; it makes no library call itself. All containers of the kind
// are updated, also when the layout has more than one, whereas the view map keeps only the first.
void VoruzoCanvas3D::ContainersShowSplit(int viewKind, int first, int second, int spacing) {
  for (VoruzoViewContainer* c : GetContainers())
    if (c->GetViewKind() == viewKind) {
      c->SetSplit(first, second);
      c->SetSpacing(spacing);
    }
}

// Display counterpart of the adapter's IntegrateView, matched by view kind in the same way.
void VoruzoCanvas3D::ContainersShowIntegration(int viewKind, int thickness) {
  for (VoruzoViewContainer* c : GetContainers())
    if (c->GetViewKind() == viewKind) c->SetIntegration(thickness);
}

// A kind that the current layout lacks matches no container, so the call has no effect.
void VoruzoCanvas3D::ContainersShowSliceOffset(int viewKind, double spacing) {
  for (VoruzoViewContainer* c : GetContainers())
    if (c->GetViewKind() == viewKind) c->SetSliceOffset(spacing);
}

void VoruzoCanvas3D::ContainersRefreshChoices() {
  for (VoruzoViewContainer* c : GetContainers()) c->RefreshChoices();
}

void VoruzoCanvas3D::ContainersForwardAdjustment(
    const ZenaraDental::VoruzoParam3DAdjustment& adjustment) {
  // Sent to every container whatever its kind; the canvas does not select which ones have
  // integrated tools.
  for (VoruzoViewContainer* c : GetContainers()) c->ForwardToIntegratedTools(adjustment);
}

void VoruzoCanvas3D::ContainersForwardClasses(const ZenaraDental::VoruzoParam3DClasses& classes) {
  for (VoruzoViewContainer* c : GetContainers()) c->ForwardToIntegratedTools(classes);
}

std::vector<VoruzoViewContainer*> VoruzoCanvas3D::GetContainers() const {
  // The cast is needed because this method is const while GetViewContainers is given the canvas as
  // a non-const window. The canvas itself is not changed here.
  return GetViewContainers(const_cast<VoruzoCanvas3D*>(this));
}

