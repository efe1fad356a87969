/*
 * Holds what the views of one volume share and passes every change on to them. Create builds the
 * lookup table, context, object lists, cut planes and callbacks, and gives up if a required one
 * fails. Layouts are then added, and most operations walk a fresh list of their views, updating,
 * drawing or searching them by type. LoadContext puts a saved context back into the table,
 * objects, models, planes and crop box, and reports the result to the application. Crop-box
 * changes are only marked, and the 3D views are centred when the interaction ends. Colours and the
 * creation flag are process-wide, shared between managers.
 */
#include "visu/objects/GraphicObjectsLists.h"
#include "visu/objects/ObjectActors.h"
#include "visu/core/CVisuManager.h"

#include <tinyxml.h>
#include <vtkObject.h>

#include <algorithm>
#include <cmath>

#include "presets/Binding.h"
#include "presets/IController.h"
#include "presets/Containers.h"
#include "presets/ModelManager.h"
#include "image/ZDDebuggerString.h"
#include "visu/core/CContextVolume.h"
#include "visu/core/CLut2D.h"
#include "visu/core/CVisuVolume.h"
#include "visu/core/CropBoxData.h"
#include "visu/core/VisuGuiThread.h"
#include "visu/core/VisuObserver.h"
#include "visu/core/VisuViews.h"
#include "visu/interaction/CutPlanes.h"
#include "visu/interaction/Measure2DViews.h"
#include "visu/interaction/ResampleCallback.h"
#include "visu/interaction/VisuCallbacks.h"
#include "visu/pipelines/VisuLayout.h"
#include "visu/pipelines/VisuTypes.h"
#include "vtkext/Pipeline3DHelper.h"

namespace {

// One value for the whole process, not one per manager, so a flag set while working on one volume
// is seen by the others.
unsigned char g_creationInProgress = 0;

// PipelineType colours: X/O1, Y/O2, Z/O3 share their entries.
double g_colours[8][3] = {
    {0.0, 0.5, 1.0},  // X, O1
    {1.0, 0.0, 0.0},  // Y, O2
    {1.0, 1.0, 0.0},  // Z, O3
    {1.0, 0.0, 0.0},  // A
    {0.0, 1.0, 0.0},  // B
    {0.0, 0.0, 1.0},  // C
    {1.0, 0.3, 0.3},  // PANO
    {0.3, 0.3, 1.0},  // PATH
};

// Maps a view type to its row in g_colours. Types 3 to 10 take rows 0 to 7, and 11 to 13 reuse
// rows 0 to 2, so type 12 gives 1, the same row as type 4. Other types give -1, which callers must
// test before indexing.
int ColourEntry(int type) {
  if (type >= 3 && type <= 10) return type - 3;
  if (type >= 11 && type <= 13) return type - 11;
  return -1;
}

// The TypeOf value by which Is3D tells 3D views from the others.
constexpr int kManagerRow3D = 1;

}  // namespace

unsigned char GetCreationInProgress() { return g_creationInProgress; }
void SetCreationInProgress(unsigned char flag) { g_creationInProgress = flag; }

// A type without a colour row gives white, so the result is always filled.
void GetPipelineTypeColor(int type, double rgb[3]) {
  const int e = ColourEntry(type);
  for (int i = 0; i < 3; ++i) rgb[i] = e < 0 ? 1.0 : g_colours[e][i];
}

// Writes the shared row, so setting type 11 also recolours type 3. A type without a row is
// ignored, and no view is redrawn here.
void SetPipelineTypeColor(int type, const double rgb[3]) {
  const int e = ColourEntry(type);
  if (e < 0) return;
  for (int i = 0; i < 3; ++i) g_colours[e][i] = rgb[i];
}

// The components are worked out in locals first, so out may be the same array as a or b.
void CrossProduct(const double a[3], const double b[3], double out[3]) {
  const double x = a[1] * b[2] - a[2] * b[1];
  const double y = a[2] * b[0] - a[0] * b[2];
  const double z = a[0] * b[1] - a[1] * b[0];
  out[0] = x;
  out[1] = y;
  out[2] = z;
}

// Subtracts the part of v along n, which is right only for an n of unit length. With v = (1, 2, 3)
// and n = (0, 0, 1), d is 3 and the result is (1, 2, 0).
void ProjectOnPlane(const double v[3], const double n[3], double out[3]) {
  const double d = v[0] * n[0] + v[1] * n[1] + v[2] * n[2];
  for (int i = 0; i < 3; ++i) out[i] = v[i] - d * n[i];
}

// Angle in radians, 0 to pi, whatever the lengths of the vectors. A zero vector is left as it is,
// so the dot product is 0 and the result is pi/2 instead of a division by zero.
double AngleBetween(const double a[3], const double b[3]) {
  double u[3] = {a[0], a[1], a[2]}, w[3] = {b[0], b[1], b[2]};
  const double lu = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
  const double lw = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
  for (int i = 0; i < 3; ++i) {
    if (lu != 0) u[i] /= lu;
    if (lw != 0) w[i] /= lw;
  }
  // Rounding can push the dot product of two parallel unit vectors slightly beyond 1, where acos
  // would return NaN.
  const double d = std::clamp(u[0] * w[0] + u[1] * w[1] + u[2] * w[2], -1.0, 1.0);
  return std::acos(d);
}

// Turns ref onto the projection of v, positive counter-clockwise about axis. The axis must have
// unit length and ref should lie in the plane across it. With axis z, ref x and v = (0, -1, 5),
// the projection is (0, -1, 0) and the cross product points along -z, giving -pi/2. Exactly
// opposite directions have no cross product and give +pi.
double SignedAngleAbout(const double v[3], const double ref[3], const double axis[3]) {
  double p[3], c[3];
  ProjectOnPlane(v, axis, p);
  const double angle = AngleBetween(ref, p);
  CrossProduct(ref, p, c);
  return (c[0] * axis[0] + c[1] * axis[1] + c[2] * axis[2]) < 0 ? -angle : angle;
}

void DisableToolkitWarnings() { vtkObject::GlobalWarningDisplayOff(); }

// ---------------------------------------------------------------------------------------------

namespace {
// Marks that the crop box changed; the manager centres its 3D views once the change is done.
class CropBoxWatch : public CropBoxObs {
 public:
  // Keeps a reference to the manager's flag, so the watch must be off the crop box before the
  // manager goes.
  explicit CropBoxWatch(bool& changed) : m_changed(changed) {}
  // Sets the mark and nothing else, so a drag that changes the box many times leads to one
  // centring at its end.
  void OnCropBoxChanged() override { m_changed = true; }

 private:
  bool& m_changed;
};
}  // namespace

CVisuManager::CVisuManager(CVisuVolume* volume)
    : m_cropWatch(std::make_unique<CropBoxWatch>(m_cropBoxChanged)),
      m_volume(volume),
      m_alive(std::make_shared<CVisuManager*>(this)),
      m_viewManager(NewViewManager()) {}

// Construction is split in two because a constructor cannot return failure. When Initialize fails,
// the destructor runs on a partly built manager, so it has to cope with members that are still
// null. The caller receives a plain pointer, or null.
CVisuManager* CVisuManager::Create(CVisuVolume* volume) {
  auto* manager = new CVisuManager(volume);
  if (!manager->Initialize()) {
    delete manager;
    return nullptr;
  }
  return manager;
}

bool CVisuManager::Initialize() {
  m_lut.reset(CLut2D::Create(this));
  if (!m_lut) return false;
  m_context.reset(CreateContextVolume(m_volume));
  if (!m_context) return false;
  m_eventMonitor = std::make_shared<VisuUtils::EventMonitor>();
  // The monitor gets this as an untyped pointer, and OnInteractionEnded casts it back to
  // CVisuManager.
  m_eventMonitor->Connect(this, &CVisuManager::OnInteractionEnded);
  m_lists = CreateGraphicObjectsLists(this);
  if (!m_lists) return false;
  RegisterMeasure2DKinds();
  m_cutPlanes = CCutPlanes::Create(this);
  if (!m_cutPlanes) return false;
  m_callbacks = std::make_unique<CVisuCallbacks>(this);
  if (!m_callbacks->Valid()) return false;
  // The panoramic curve's mouse handler in the axial views.
  CResampleCallback* resample = CResampleCallback::New(this);
  if (!resample) return false;
  m_callbacks->SetCallback(resample);
  // Gives up the reference that New returned; from here on the handler lives through m_callbacks.
  resample->Delete();
  return true;
}

// The cell behind m_alive is nulled before anything is torn down, so a refresh already waiting on
// the GUI thread finds no manager. The order below matters: views and layouts go while the lists,
// planes and context they may still use exist.
CVisuManager::~CVisuManager() {
  *m_alive = nullptr;
  // Off the views first: an interactor that outlives the manager must not reach it.
  m_callbacks.reset();
  while (!m_layouts.empty()) {
    const size_t before = m_layouts.size();
    RemoveLayout(m_layouts.front());
    // RemoveLayout does nothing for a null entry, and without this erase the loop would never end.
    if (m_layouts.size() == before) m_layouts.erase(m_layouts.begin());
  }
  m_cutPlanes.reset();
  // Comes after the layouts, because removing each one still takes the objects' actors out of its
  // views. The lists are a plain pointer, so they are deleted by hand.
  delete m_lists;
  m_lists = nullptr;
  m_lut.reset();
  m_context.reset();
  if (CVisuObserver::Exists()) CVisuObserver::Release();
  m_eventMonitor.reset();
  m_models.reset();
  // The watch belongs to the manager. It leaves the box first, since a box still held elsewhere
  // would otherwise call a destroyed observer.
  if (m_cropBox) m_cropBox->RemoveObserver(m_cropWatch.get());
  m_cropBox.reset();
  m_splitHalfExtent.clear();
  m_splitCount.clear();
  m_splitSpacing.clear();
  m_splitLineCount.clear();
  // The shared texture mappers go with the last of their 3D views and the manager.
  VtkExtensionsAPI::CTextureMapperGenerator::ReleaseAllGenerators();
}

// --- layouts ---------------------------------------------------------------------------------

bool CVisuManager::AddLayout(CVisuLayout* layout) {
  if (!layout) return false;
  const size_t before = m_layouts.size();
  // Listed before it is attached, so GetAllViews already includes its views if the attachment asks
  // for them.
  m_layouts.push_back(layout);
  VisuViews::AttachLayout(layout, this);
  return m_layouts.size() == before + 1;
}

bool CVisuManager::RemoveLayout(CVisuLayout* layout) {
  if (!layout) return false;
  // The objects' actors leave the layout's views before the views leave the manager.
  ::RemoveGraphicObjectsFromLayout(this, layout, 0, false);
  // With no layouts listed there is nothing to detach, and this counts as success even for a
  // layout that was never added.
  if (m_layouts.empty()) return true;
  const size_t before = m_layouts.size();
  RemoveObserversFromLayout(layout);
  VisuViews::DetachLayout(layout, this);
  m_layouts.erase(std::remove(m_layouts.begin(), m_layouts.end(), layout), m_layouts.end());
  // True when exactly one entry went. An unknown layout gives false, and so does one listed twice,
  // because every copy is erased: 3 entries become 1, and 1 + 1 is not 3.
  return m_layouts.size() + 1 == before;
}

// Lets go of a layout without calling DetachLayout on it, unlike RemoveLayout. The active view is
// given up first if the layout holds it, while its flag can still be cleared; otherwise
// m_activeView would point into a layout the manager no longer lists.
void CVisuManager::ForgetLayout(CVisuLayout* layout) {
  if (!layout) return;
  if (m_activeView && VisuViews::LayoutHolds(layout, m_activeView)) SetActivePipelineWnd(nullptr);
  ::RemoveGraphicObjectsFromLayout(this, layout, 0, false);
  RemoveObserversFromLayout(layout);
  m_layouts.erase(std::remove(m_layouts.begin(), m_layouts.end(), layout), m_layouts.end());
}

// Registrations are counted per view, so each needs its own Unregister3DView. A repeated one only
// raises the count: the callback given first stays, and the new one is dropped.
void CVisuManager::Register3DView(CPipelineWnd* view, std::function<void()> centreOnCropBox) {
  if (!view) return;
  for (View3DEntry& entry : m_views3D)
    if (entry.view == view) {
      ++entry.count;
      return;
    }
  m_views3D.push_back({view, 1, std::move(centreOnCropBox)});
}

void CVisuManager::Unregister3DView(CPipelineWnd* view) {
  for (auto it = m_views3D.begin(); it != m_views3D.end(); ++it)
    if (it->view == view) {
      // The entry and its callback go with the last registration; an unknown view is ignored.
      if (--it->count <= 0) m_views3D.erase(it);
      return;
    }
}

// The mark is cleared before the callbacks run, so a crop-box change made by one of them is kept
// for the next end of an interaction.
void CVisuManager::CenterViewsOnCropBox() {
  m_cropBoxChanged = false;
  // A view may leave the list while it draws.
  const std::vector<View3DEntry> views = m_views3D;
  for (const View3DEntry& entry : views)
    if (entry.centreOnCropBox) entry.centreOnCropBox();
}

void CVisuManager::OnInteractionEnded(void* object, VisuUtils::EventMonitor&,
                                      VisuUtils::EventMonitorTypes value) {
  // Other events leave the mark standing, and a change made outside an interaction waits for the
  // next one to end.
  auto* manager = static_cast<CVisuManager*>(object);
  if (value == VisuUtils::kEventMonitorInteractionEnded && manager->m_cropBoxChanged)
    manager->CenterViewsOnCropBox();
}

// Built anew on each call in layout order, so callers loop over their own copy of the pointers and
// the searches below return the first match in that order.
std::vector<CPipelineWnd*> CVisuManager::GetAllViews() const {
  std::vector<CPipelineWnd*> views;
  for (CVisuLayout* layout : m_layouts) VisuViews::AppendViews(layout, views);
  return views;
}

void CVisuManager::RemovePipelineWnd(CPipelineWnd* view) {
  if (!view) return;
  const auto holder = std::find_if(m_layouts.begin(), m_layouts.end(), [view](CVisuLayout* l) {
    return VisuViews::LayoutHolds(l, view);
  });
  if (holder == m_layouts.end()) return;
  // Written directly instead of through SetActivePipelineWnd, as there is no use in clearing the
  // flag of a view about to be deleted.
  if (m_activeView == view) m_activeView = nullptr;
  // Everything that points into the view lets go before the view is deleted.
  if (m_callbacks) m_callbacks->DetachView(view);
  if (m_lists) {
    ViewList touched;
    for (int family : kGraphicObjectFamilies) m_lists->RemoveFamilyFromView(view, family, touched);
  }
  // The layout is looked up again because the iterator found above is valid only while m_layouts
  // stays unchanged during the detaching.
  for (CVisuLayout* layout : m_layouts)
    if (VisuViews::LayoutHolds(layout, view)) {
      VisuViews::RemoveView(layout, view);
      break;
    }
}

// The old view loses its flag before the new one gets it, so the manager leaves at most one view
// flagged. Null just clears the active view.
void CVisuManager::SetActivePipelineWnd(CPipelineWnd* view) {
  if (view == m_activeView) return;
  if (m_activeView) VisuViews::SetActiveFlag(m_activeView, false);
  m_activeView = view;
  if (view) VisuViews::SetActiveFlag(view, true);
}

CPipelineWnd* CVisuManager::FindPipelineWnd(int type) const {
  for (CPipelineWnd* v : GetAllViews())
    if (VisuViews::TypeOf(v) == type) return v;
  return nullptr;
}

// A view of the right type that is not a 2D pipeline is passed over and the search goes on, so
// null means that no view meets both conditions.
CPipeline2D* CVisuManager::FindPipeline2D(int type) const {
  for (CPipelineWnd* v : GetAllViews())
    if (VisuViews::TypeOf(v) == type)
      if (CPipeline2D* p = VisuViews::As2D(v)) return p;
  return nullptr;
}

CPipeline3D* CVisuManager::FindPipeline3D(int type) const {
  for (CPipelineWnd* v : GetAllViews())
    if (VisuViews::TypeOf(v) == type)
      if (CPipeline3D* p = VisuViews::As3D(v)) return p;
  return nullptr;
}

// The caller's vector is emptied first, so after a false return it holds nothing from an earlier
// search.
bool CVisuManager::FindAllPipeline2D(int type, std::vector<CPipeline2D*>& out) const {
  out.clear();
  for (CPipelineWnd* v : GetAllViews())
    if (VisuViews::TypeOf(v) == type)
      if (CPipeline2D* p = VisuViews::As2D(v)) out.push_back(p);
  return !out.empty();
}

// --- updating and rendering ------------------------------------------------------------------

namespace {
bool Is3D(CPipelineWnd* v) { return VisuViews::TypeOf(v) == kManagerRow3D; }
}  // namespace

// With update2D set every view is concerned, the 3D ones included; update3D alone picks just the
// 3D views.
void CVisuManager::UpdateViews(bool update2D, bool update3D, bool batch) {
  if (!update2D && !update3D) return;
  std::vector<CPipelineWnd*> concerned;
  for (CPipelineWnd* v : GetAllViews())
    if (update2D || (update3D && Is3D(v))) concerned.push_back(v);
  // In a batch all inputs are brought up to date before the first drawing, so no view is drawn
  // while another still has its old input. Otherwise each view is updated and drawn in turn.
  if (batch) {
    for (CPipelineWnd* v : concerned) VisuViews::UpdateInput(v);
    for (CPipelineWnd* v : concerned) VisuViews::Render(v, false);
  } else {
    for (CPipelineWnd* v : concerned) {
      VisuViews::UpdateInput(v);
      VisuViews::Render(v, false);
    }
  }
}

void CVisuManager::UpdateViewsOfType(int type, bool batch) {
  std::vector<CPipelineWnd*> concerned;
  for (CPipelineWnd* v : GetAllViews())
    if (VisuViews::TypeOf(v) == type) concerned.push_back(v);
  if (batch) {
    for (CPipelineWnd* v : concerned) VisuViews::UpdateInput(v);
    for (CPipelineWnd* v : concerned) VisuViews::Render(v, false);
  } else {
    for (CPipelineWnd* v : concerned) {
      VisuViews::UpdateInput(v);
      VisuViews::Render(v, false);
    }
  }
}

void CVisuManager::Update2DViews(bool render) {
  for (CPipelineWnd* v : GetAllViews()) {
    if (Is3D(v)) continue;
    VisuViews::UpdateInput(v);
    if (render) VisuViews::Render(v, false);
  }
}

void CVisuManager::Render(bool render2D, bool render3D) {
  for (CPipelineWnd* v : GetAllViews())
    if (Is3D(v) ? render3D : render2D) VisuViews::Render(v, false);
}

// The choice goes into the context as well as to the present views, and planesActive marks the two
// flags as set.
void CVisuManager::SetPlanesVisibility(bool visible2D, bool visible3D, bool render) {
  if (m_context) {
    m_context->planes2DVisible = visible2D;
    m_context->planes3DVisible = visible3D;
    m_context->planesActive = 1;
  }
  for (CPipelineWnd* v : GetAllViews()) {
    VisuViews::SetPlanesVisible(v, Is3D(v) ? visible3D : visible2D);
    if (render) VisuViews::Render(v, true);
  }
}

// Passes over the 3D views and the views of the given type itself; the remaining 2D views have
// their lines refreshed.
void CVisuManager::RefreshSplitLines(int type, bool render) {
  for (CPipelineWnd* v : GetAllViews()) {
    if (Is3D(v) || VisuViews::TypeOf(v) == type) continue;
    VisuViews::RefreshSplitLines(v);
    if (render) VisuViews::Render(v, true);
  }
}

void CVisuManager::RefreshViewsLater(vtkImageData* trigger) {
  // The image is only tested for null and is not captured, so it may be gone before the refresh
  // runs.
  if (!trigger) return;
  // Any thread may ask; the refresh runs on the GUI thread one second later, and not at all
  // when the manager is gone by then.
  std::weak_ptr<CVisuManager*> alive = m_alive;
  // The first post brings the request to the GUI thread, and the delay is started from there.
  // Requests are not merged: two calls lead to two refreshes.
  PostToGuiThread([alive]() {
    PostToGuiThreadLater(1000, [alive]() {
      // Two tests are needed: lock fails once the manager's members are destroyed, while a null
      // inside the cell means that its destructor has already begun.
      if (auto a = alive.lock())
        if (*a) (*a)->RefreshViews3DNow();
    });
  });
}

void CVisuManager::RefreshViews3DNow() {
  CVisuObserver* observer = CVisuObserver::GetInstance();
  for (CPipelineWnd* v : GetAllViews()) {
    if (!Is3D(v)) continue;
    const double half = 0.5, one = 1.0;
    // Progress is reported per view, so with two 3D views the application hears 0.5, 1, 0.5, 1 and
    // not one rising value.
    observer->OnProgress(kVisuProcessRendering3D, &half);
    VisuViews::RefreshVolume(v, true);
    observer->OnProgress(kVisuProcessRendering3D, &one);
    VisuViews::EndInteraction(v);
    VisuViews::Render(v, false);
    VisuViews::SetPostBuild(v);
  }
}

// --- mouse modes -----------------------------------------------------------------------------

void CVisuManager::SetMouseWheel2DMode(unsigned char mode) {
  // Kept in the manager too, so the mode is recorded even when there is no 2D view yet.
  m_wheelMode = mode;
  for (CPipelineWnd* v : GetAllViews())
    if (!Is3D(v)) VisuViews::SetWheelMode(v, mode);
}

void CVisuManager::SetMouseLeftToLut(bool flag) {
  for (CPipelineWnd* v : GetAllViews())
    if (!Is3D(v)) VisuViews::SetLeftButtonToLut(v, flag);
  m_leftModeSet = 1;
}

// --- models and context ----------------------------------------------------------------------

int32_t CVisuManager::OnModelChanged(int32_t change, bool render) {
  for (CPipelineWnd* v : GetAllViews()) {
    if (!Is3D(v)) continue;
    VisuViews::ApplyModelChange(v, change);
    if (render) VisuViews::Render(v, false);
  }
  // Done on every model change, so the context follows the rendering values whether or not the
  // views were drawn.
  RecordRendering();
  return 0;
}

void CVisuManager::RecordRendering() {
  if (!m_models || !m_context) return;
  // The element is freed when this method returns; the context is handed a plain pointer to it.
  std::unique_ptr<TiXmlElement> element = m_models->ToXml();
  if (element) m_context->SetR3DModelsElement(element.get());
}

// The pointer is not owned by the caller and must not be kept across LoadContext, which replaces
// m_models.
R3D::IModel* CVisuManager::GetCurrentRenderingModel() const {
  return m_models ? m_models->GetCurrentModel().get() : nullptr;
}

R3D::IController* CVisuManager::GetRenderingController() const {
  return m_models ? m_models->GetCurrentController().get() : nullptr;
}

bool CVisuManager::LoadContext(std::shared_ptr<R3D::ModelManager> models, double& slope,
                               double& intercept, double& level, double& width,
                               const std::string&, const std::string& contextXml) {
  // The models are taken over before the checks, so the new ones are in place even when the load
  // stops on the next line.
  m_models = std::move(models);
  if (!m_context || !m_lut || !m_volume) return false;
  // A load replaces the objects: those of the saved context come back through it.
  DeleteGraphicObjects(this, 0, false);
  // Init has to precede FromXml, or it would overwrite what the saved context brings.
  m_context->Init(m_volume);
  const bool read = !contextXml.empty() && m_context->FromXml(contextXml);
  // An element without a Model child does not count as stored rendering.
  m_storedRendering = read && m_context->GetR3DModelsElement() &&
                      m_context->GetR3DModelsElement()->FirstChildElement("Model");
  m_lut->Initialize(m_volume->GetImage2D(), slope, intercept, level, width);
  // The kept window and camera are used only where they show the volume.
  if (read) {
    const double low = m_lut->GetDataRangeLow();
    // The range width counts both ends, hence the 1 taken off: a low of -1000 and a width of 4096
    // give -1000 to 3095.
    m_context->DropImplausibleView(low, low + m_lut->GetDataRangeWidth() - 1.0);
    for (const std::string& note : m_context->GetNotes())
      ZDDebuggerString(__FILE__, __LINE__, "CVisuManager")("%s", note.c_str());
  }
  // The application hears the table twice: as the volume set it, then as the context left it.
  CVisuObserver::GetInstance()->NotifyLut2D(m_lut->GetBrightness(), m_lut->GetContrast());
  // A saved window comes in one of two forms. The legacy pair goes through SetBrightness and
  // SetContrast, the other straight in as level and width.
  if (read && m_context->lut2DActive) {
    if (m_context->legacyLut) {
      double brightness = m_context->legacyLevel;
      m_lut->SetBrightness(brightness);
      m_lut->SetContrast(m_context->legacyWindow);
    } else {
      m_lut->SetLevelWidth(m_context->windowLevel, m_context->windowWidth);
    }
  } else {
    // Without a stored window the context takes over the table's own level and width, so that both
    // agree from the start.
    m_context->windowLevel = m_lut->GetLevel();
    m_context->windowWidth = m_lut->GetWidth();
    m_context->lut2DActive = 1;
  }
  if (read && m_lists) m_lists->ApplyContextFlags(m_context.get());
  if (read && m_models && m_context->GetR3DModelsElement())
    m_models->FromXml(m_context->GetR3DModelsElement());
  // The crop box starts from the whole volume, turned with the oriented planes, unless the
  // context recorded one.
  if (!read) m_context->cropBoxActive = 0;
  // The planes must be in place before the crop box is made, because a fresh box is turned with
  // them.
  if (m_cutPlanes) m_cutPlanes->ApplyStoredPositions();
  // The watch moves from the old box to the new one. It is added only after the box is built, so
  // building it does not mark a change.
  if (m_cropBox) m_cropBox->RemoveObserver(m_cropWatch.get());
  CreateCropBoxFromContext(m_context.get(), m_cropBox, m_volume);
  if (m_cropBox) m_cropBox->AddObserver(m_cropWatch.get());
  m_context->SetCropBoxData(m_cropBox);
  CVisuObserver::GetInstance()->NotifyLut2D(m_lut->GetBrightness(), m_lut->GetContrast());
  // The 3D views take the loaded model (without rendering) and the application its values.
  OnModelChanged(0, false);
  if (R3D::IController* controller = GetRenderingController()) {
    R3D::Container::Rendering rendering;
    if (R3D::Binding::Get(controller, rendering)) {
      // With the colour set the case was left with, by name and key, so that the application
      // shows the user's choice again.
      if (auto* realist = dynamic_cast<R3D::RealistController*>(controller)) {
        realist->GetColorSetName(rendering.colorSet.Name);
        realist->GetColorSetId(rendering.colorSet.Id);
      }
      CVisuObserver::GetInstance()->NotifyRendering3D(&rendering);
    }
  }
  // Tells whether a saved context was read, not whether the load worked: an empty context gives
  // false although the table, crop box and views were set up.
  return read;
}

// Without a table the pair is 1 and 0, which leaves values unchanged.
void CVisuManager::GetLutScaleShift(double& slope, double& intercept) const {
  slope = 1.0;
  intercept = 0.0;
  if (!m_lut) return;
  slope = m_lut->GetRescaleSlope();
  intercept = m_lut->GetRescaleIntercept();
}

double CVisuManager::GetDefaultActorScale() const {
  if (!m_volume) return 0.0;
  const auto& d = m_volume->GetDimensions();
  const double dx = d[0], dy = d[1], dz = d[2];
  // Two per cent of the volume's diagonal: dimensions 300, 400 and 1200 have a diagonal of 1300
  // and give 26.
  return 2.0 * 0.01 * std::sqrt(dx * dx + dy * dy + dz * dz);
}

// --- split and slab settings -----------------------------------------------------------------

namespace {
// Uses find because operator[] would insert an entry for every type that is merely asked about.
int Lookup(const std::map<int, int>& m, int key, int fallback) {
  auto it = m.find(key);
  return it == m.end() ? fallback : it->second;
}
}  // namespace

// The fallbacks of these four describe a view that was never split: one cut, spacing 1, no extent
// to the sides and no lines.
int CVisuManager::GetSplitCount(int type) const { return Lookup(m_splitCount, type, 1); }
int CVisuManager::GetSplitSpacing(int type) const { return Lookup(m_splitSpacing, type, 1); }
int CVisuManager::GetSplitHalfExtent(int type) const { return Lookup(m_splitHalfExtent, type, 0); }
int CVisuManager::GetSplitLineCount(int type) const { return Lookup(m_splitLineCount, type, 0); }


// Records the slab of one kind of view and shows it in every layout but from. A thickness of 0 is
// ignored. If 1 arrives while some layout still reports 5 for the kind, 5 is what is stored and
// shown.
void CVisuManager::SetSlabThickness(int type, int thickness, CVisuLayout* from) {
  if (thickness == 0) return;
  // A view back to single slices leaves the slab of another layout's view of the kind in force.
  if (thickness == 1)
    for (CVisuLayout* layout : m_layouts) thickness = std::max(thickness, VisuViews::LayoutThickness(layout, type));
  m_slabThickness[type] = thickness;
  for (CVisuLayout* layout : m_layouts)
    if (layout != from) ApplyThicknessesToLayout(type, layout, true);
}

// Type 0 applies every recorded kind, any other value just that one. A band is shown in 2D views
// of the other kinds, never in a view of the slab's own kind.
void CVisuManager::ApplyThicknessesToLayout(int type, CVisuLayout* layout, bool render) {
  if (!layout) return;
  for (const auto& [kind, thickness] : m_slabThickness) {
    if (type != 0 && kind != type) continue;
    for (CPipelineWnd* v : layout->GetViews()) {
      if (!VisuViews::As2D(v) || VisuViews::TypeOf(v) == kind) continue;
      VisuViews::ShowSlabBand(v, kind, thickness);
      if (render) VisuViews::Render(v, false);
    }
  }
}

// A kind with no recorded slab counts as a single slice.
int CVisuManager::GetSlabThickness(int type) const { return Lookup(m_slabThickness, type, 1); }

