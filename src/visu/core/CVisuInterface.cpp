/*
 * Forwards the application's calls on a displayed volume to the manager behind it, and from there
 * to the views, the 2D grey table or the 3D rendering controller. Calls that take a volume first
 * look up its manager, and without one they leave the scene as it is. Changes to brightness,
 * contrast, crop box or cut planes are also recorded in the manager's context, when it has one,
 * before the views are updated. Preferences shared by all volumes live in process-wide state:
 * atomics, a record guarded by a mutex and the display settings. Their setters at the end of the
 * file only store or pass on values, so open views need a separate update call afterwards.
 */
#include "visu/objects/ObjectActors.h"
#include "visu/core/CVisuInterface.h"

#include <atomic>
#include <mutex>

#include "presets/Binding.h"
#include "processing/ArchDetection.h"
#include "presets/Containers.h"
#include "presets/IController.h"
#include "visu/core/CContextVolume.h"
#include "visu/core/CLut2D.h"
#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/core/VisuObserver.h"
#include "visu/core/VisuViews.h"
#include "visu/interaction/Measure2DViews.h"
#include "visu/pipelines/PipelineWnd.h"
#include "visu/objects/GraphicObjectExchange.h"
#include "visu/pipelines/VisuTypes.h"
#include "vtkext/ExtensionParameters.h"
#include "vtkext/RenderWindowRegistry.h"

namespace {

// 1 makes the wheel step through slices and 0 makes it zoom, as the two SetMouseWheel2D functions
// store it.
std::atomic<unsigned char> g_wheelMode{1};
std::atomic<bool> g_leftToLut{false};
// 1 is thousandths of an inch, 2 is inches, and the switches below treat every other value as
// millimetres.
std::atomic<int> g_lengthUnit{0};

// Being function-local, the mutex and the settings are constructed on first use, so a call made
// during static initialisation of another file still finds them ready. Settings() takes no lock
// itself: its callers must hold this mutex while they use the reference.
std::mutex& SettingsMutex() {
  static std::mutex m;
  return m;
}
VisuExtensionsParameters& Settings() {
  static VisuExtensionsParameters s;
  return s;
}

// The value VisuViews::TypeOf gives for a 3D view; the loops below take any other value as a 2D
// view.
constexpr int kRow3D = 1;

// Accepts a null volume and then gives null, so callers need just one test for both a missing
// volume and a missing manager.
CVisuManager* ManagerOf(CVisuVolume* volume) { return volume ? volume->GetManager() : nullptr; }

// Family roots of the graphic-object kinds.
constexpr int kFamilyMeasure2D = 1;
constexpr int kFamilyMeasure3D = 6;
constexpr int kFamilyImplant = 12;
constexpr int kFamilyRootCanal = 14;
constexpr int kFamilySegmentation = 15;

// Refused while the user is creating an object of one of the families.
bool CreatingOneOf(CVisuManager* manager, std::initializer_list<int> families) {
  // The manager's mode counts only while a creation is running. A mode that merely belongs to one
  // of the families does not block a deletion.
  if (!GetCreationInProgress()) return false;
  const int current = GetGraphicObjectFamily(manager->GetMode());
  for (int f : families)
    if (current == f) return true;
  return false;
}

// Passes a changed grey table on to the views. 2D views take the update whatever only3D says; the
// flag only decides how 3D views are handled. With it clear they are updated like the others, and
// with it set they are just redrawn, and only in display mode 2.
void ApplyLutChange(CVisuManager* manager, bool render, bool only3D) {
  for (CPipelineWnd* v : manager->GetAllViews()) {
    const bool is3D = VisuViews::TypeOf(v) == kRow3D;
    if (!only3D || !is3D) {
      VisuViews::UpdateInput(v);
      if (render) VisuViews::Render(v, false);
    } else if (VisuViews::DisplayMode3D(v) == 2) {
      VisuViews::Render(v, true);
    }
  }
}

}  // namespace

namespace CVisuInterface {

// The test of m comes first in the &&, so a missing volume or manager gives false without a call.
// The other one-line forwarders rely on the same order.
bool SetMode(CVisuVolume* volume, int row) {
  CVisuManager* m = ManagerOf(volume);
  return m && m->SetMode(row);
}

bool SetAction(CVisuVolume* volume, int action) {
  CVisuManager* m = ManagerOf(volume);
  return m && m->SetAction(action);
}

bool AbandonCreation(CVisuVolume* volume) {
  CVisuManager* m = ManagerOf(volume);
  return m && m->AbandonCreation();
}

// Deleting graphic objects needs their lists; with none, there is nothing to delete.
bool DeleteAllMeasures(CVisuVolume* volume) {
  CVisuManager* m = ManagerOf(volume);
  // Both families are checked before either is deleted, so a refusal leaves all measures in place
  // instead of removing half of them.
  if (!m || CreatingOneOf(m, {kFamilyMeasure3D, kFamilyMeasure2D})) return false;
  DeleteGraphicObjects(m, kFamilyMeasure2D, false);
  DeleteGraphicObjects(m, kFamilyMeasure3D, false);
  // The deletions above are asked not to render, so one redraw here covers both families.
  m->Render(true, true);
  return true;
}
bool DeleteAllImplants(CVisuVolume* volume) {
  CVisuManager* m = ManagerOf(volume);
  if (!m || CreatingOneOf(m, {kFamilyImplant})) return false;
  DeleteGraphicObjects(m, kFamilyImplant, false);
  m->Render(true, true);
  return true;
}
bool DeleteAllCanals(CVisuVolume* volume) {
  CVisuManager* m = ManagerOf(volume);
  if (!m || CreatingOneOf(m, {kFamilyRootCanal})) return false;
  DeleteGraphicObjects(m, kFamilyRootCanal, false);
  m->Render(true, true);
  return true;
}
bool DeleteAllSegmentations(CVisuVolume* volume) {
  CVisuManager* m = ManagerOf(volume);
  // Only a segmentation being created blocks this; an unfinished measure, implant or canal does
  // not.
  if (!m || CreatingOneOf(m, {kFamilySegmentation})) return false;
  DeleteGraphicObjects(m, kFamilySegmentation, false);
  m->Render(true, true);
  return true;
}

bool DeleteGraphicObject(CVisuVolume* volume, int id, int row) {
  CVisuManager* m = ManagerOf(volume);
  return m && m->DeleteGraphicObject(id, row);
}

bool SetGraphicObjectColor(CVisuVolume* volume, int id, double red, double green, double blue,
                           int row) {
  CVisuManager* m = ManagerOf(volume);
  // The manager takes the colour as an array in red, green, blue order. The array lives only until
  // this function returns.
  const double rgb[3] = {red, green, blue};
  return m && m->SetGraphicObjectColor(id, row, rgb);
}

bool SetGraphicObjectVisibility(CVisuVolume* volume, int id, bool visible, int row) {
  CVisuManager* m = ManagerOf(volume);
  return m && m->SetGraphicObjectVisibility(id, row, visible);
}

bool SetGraphicObjectsVisibility(CVisuVolume* volume, int row, bool visible) {
  CVisuManager* m = ManagerOf(volume);
  return m && m->SetGraphicObjectsVisibility(row, visible);
}

bool CenterAtObject(CVisuVolume* volume, int id) {
  CVisuManager* m = ManagerOf(volume);
  return m && m->CenterAtObject(id);
}

bool SetObjectRadius(CVisuVolume* volume, int id, double radius, bool render) {
  CVisuManager* m = ManagerOf(volume);
  return m && m->SetObjectRadius(id, radius, render);
}

void ResetPlanes(CVisuVolume* volume, bool render) {
  if (CVisuManager* m = ManagerOf(volume)) m->ResetPlanes(render);
}

void ResetCropTool(CVisuVolume* volume, bool render) {
  CVisuManager* m = ManagerOf(volume);
  if (!m) return;
  // The box is reset even when render is false; the caller then has to redraw for the change to
  // show.
  m->ResetCropBox();
  if (render) m->Render(false, true);
}

void SetPlanesVisibility(CVisuVolume* volume, bool visible2D, bool visible3D, bool render) {
  if (CVisuManager* m = ManagerOf(volume)) m->SetPlanesVisibility(visible2D, visible3D, render);
}

bool EnableCropTool(CVisuVolume* volume, bool enabled, bool render) {
  CVisuManager* m = ManagerOf(volume);
  if (!m) return false;
  // The state is kept in the context as well as in the views, as 1 or 0. A manager without a
  // context still has its views switched.
  if (m->GetContext()) m->GetContext()->cropBoxEnabled = enabled ? 1 : 0;
  for (CPipelineWnd* v : m->GetAllViews()) {
    VisuViews::EnableCropBox(v, enabled);
    if (render) VisuViews::Render(v, false);
  }
  return true;
}

// The two missing cases differ here: a null volume gives false, while a volume that has no manager
// gives true with nothing stored or changed.
bool SetCutPlaneMode(CVisuVolume* volume, int mode, bool render) {
  CVisuManager* m = ManagerOf(volume);
  if (!volume) return false;
  if (!m) return true;
  if (m->GetContext()) m->GetContext()->planes3DMode = mode;
  for (CPipelineWnd* v : m->GetAllViews()) {
    if (VisuViews::TypeOf(v) != kRow3D) continue;
    VisuViews::SetCutPlaneMode(v, mode);
    if (render) VisuViews::Render(v, false);
  }
  return true;
}

// Works from a layout instead of a volume, so only the views of that layout turn, and no manager
// is needed. The 2D views among them are skipped.
void SetRotationXYZ_3D(CVisuLayout* layout, double ax, double ay, double az, bool render) {
  if (!layout) return;
  std::vector<CPipelineWnd*> views;
  VisuViews::AppendViews(layout, views);
  for (CPipelineWnd* v : views) {
    if (VisuViews::TypeOf(v) != kRow3D) continue;
    VisuViews::RotateCamera(v, ax, ay, az);
    if (render) VisuViews::Render(v, false);
  }
}

bool ResetZoom_2D(CVisuVolume* volume, bool render) {
  CVisuManager* m = ManagerOf(volume);
  if (!m) return false;
  for (CPipelineWnd* v : m->GetAllViews()) {
    // 3D views keep their zoom and are not redrawn either.
    if (VisuViews::TypeOf(v) == kRow3D) continue;
    VisuViews::ResetZoom(v);
    if (render) VisuViews::Render(v, false);
  }
  return true;
}

void StartInteraction(CVisuVolume* volume) {
  if (CVisuManager* m = ManagerOf(volume))
    for (CPipelineWnd* v : m->GetAllViews()) VisuViews::StartInteraction(v);
}

void EndInteraction(CVisuVolume* volume) {
  if (CVisuManager* m = ManagerOf(volume))
    for (CPipelineWnd* v : m->GetAllViews()) VisuViews::EndInteraction(v);
}

bool SetMouseWheel2DToSlice(CVisuVolume* volume) {
  CVisuManager* m = ManagerOf(volume);
  if (!m) return false;
  // The global is written along with the manager's mode so that GetGlobalWheel2DMode reports the
  // same choice. Without a manager neither of them changes.
  g_wheelMode = 1;
  m->SetMouseWheel2DMode(1);
  return true;
}

bool SetMouseWheel2DToZoom(CVisuVolume* volume) {
  CVisuManager* m = ManagerOf(volume);
  if (!m) return false;
  g_wheelMode = 0;
  m->SetMouseWheel2DMode(0);
  return true;
}

bool SetMouseLeftToLut(CVisuVolume* volume, const bool* toLut) {
  CVisuManager* m = ManagerOf(volume);
  // The flag comes by pointer, and a null one is refused before anything is stored.
  if (!m || !toLut) return false;
  g_leftToLut = *toLut;
  m->SetMouseLeftToLut(*toLut);
  return true;
}

// On false, width and level keep what the caller had in them.
bool GetBrightnessContrast(CVisuVolume* volume, double& width, double& level) {
  CVisuManager* m = ManagerOf(volume);
  if (!m || !m->GetLut2D()) return false;
  // The width is worked out from the table, not just read, because a window wider than the data is
  // held as a narrowed grey range. With a data width of 256, slope 1 and a requested width of 512,
  // the greys run from 0.25 to 0.75 and GetWidth gives (255 + 1) / 0.5 = 512.
  width = m->GetLut2D()->GetWidth();
  level = m->GetLut2D()->GetLevel();
  return true;
}

// The fraction runs from 0 to 1, and a higher one lowers the window level. From 0.1 upwards the
// relation is linear: 0.1 gives level 6500, 0.55 gives 1500 and 1 gives -3500. Below 0.1 it
// follows an exponential curve.
void SetBrightness(CVisuVolume* volume, double fraction, bool render, bool only3D) {
  CVisuManager* m = ManagerOf(volume);
  if (!m || !m->GetLut2D()) return;
  // A fraction outside 0 to 1, or a NaN, is refused here, before the context or any view is
  // touched.
  if (!m->GetLut2D()->SetBrightness(fraction)) return;
  if (CContextVolume* c = m->GetContext()) {
    // The context stores the resulting level, not the fraction, so it has to be read back after
    // the table has changed.
    c->windowLevel = m->GetLut2D()->GetLevel();
    c->lut2DActive = 1;
  }
  ApplyLutChange(m, render, only3D);
}

// A fraction of 0.5 shows the full data range. Above it the window narrows: with a data width of
// 256, 0.75 gives 256 - 0.5 x 255 = 128.5, and 1 gives 1. Below it the window stays at the data
// range and the greys are compressed instead: 0.25 uses greys 0.25 to 0.75, which with slope 1
// reads back as a width of 512.
void SetContrast(CVisuVolume* volume, double fraction, bool render, bool only3D) {
  CVisuManager* m = ManagerOf(volume);
  if (!m || !m->GetLut2D()) return;
  if (!m->GetLut2D()->SetContrast(fraction)) return;
  if (CContextVolume* c = m->GetContext()) {
    c->windowWidth = m->GetLut2D()->GetWidth();
    c->lut2DActive = 1;
  }
  ApplyLutChange(m, render, only3D);
}

R3D::IController* GetRenderingController(CVisuVolume* volume) {
  CVisuManager* m = ManagerOf(volume);
  return m ? m->GetRenderingController() : nullptr;
}

// Resets first and then reads the values back, so the observer is told what the controller holds
// after the reset. If the values cannot be read, the result is false and no notification goes out,
// although the reset has already been made.
bool ResetRendering3DValues(CVisuVolume* volume, bool render) {
  R3D::IController* controller = GetRenderingController(volume);
  if (!controller) return false;
  controller->Reset(render);
  R3D::Container::Rendering rendering;
  if (!R3D::Binding::Get(controller, rendering)) return false;
  CVisuObserver::GetInstance()->NotifyRendering3D(&rendering);
  return true;
}

namespace {
// The cast gives null both when there is no controller and when the controller is of another kind,
// so the three setters below return false in either case.
R3D::RealistController* Realist(CVisuVolume* volume) {
  return dynamic_cast<R3D::RealistController*>(GetRenderingController(volume));
}
}  // namespace

bool SetFirstTFpoint(CVisuVolume* volume, double value, bool render) {
  R3D::RealistController* c = Realist(volume);
  if (!c) return false;
  c->SetFirstTFpoint(value, render);
  return true;
}

bool SetSecondTFpoint(CVisuVolume* volume, double value, bool render) {
  R3D::RealistController* c = Realist(volume);
  if (!c) return false;
  c->SetSecondTFpoint(value, render);
  return true;
}

bool SetOpacity(CVisuVolume* volume, double value, bool render) {
  R3D::RealistController* c = Realist(volume);
  if (!c) return false;
  c->SetOpacity(value, render);
  return true;
}

// Detects the dental arch in the volume and builds a panoramic curve along it. The scan
// description is filled first, since both the detection and the later level search read it.
// Spacing and orientation are passed on only if the volume has them; otherwise the defaults of
// ArchScanInfo stand.
bool AutoCreatePanoramicLine(CVisuVolume* volume) {
  if (volume == nullptr) return false;
  VisuFilterProgress progress(kVisuProcessPanoramicCurve);
  ArchScanInfo scan;
  volume->GetLutScaleShift(scan.slope, scan.intercept);
  // A zero or negative slope is still copied into the scan but marked as no rescale.
  scan.hasRescale = scan.slope > 0;
  if (volume->IsSpacingSet()) scan.pixelSpacing = volume->GetSpacing()[0];
  // The projection weighs the slices near the teeth more: the slices' normal tells which end
  // of the stack they are at.
  if (volume->IsOrientationSet()) {
    const auto& r = volume->GetRowDirection();
    const auto& c = volume->GetColumnDirection();
    // Cross product of the row and column directions. Rows along (1,0,0) and columns along (0,1,0)
    // give (0,0,1); reversing one of the two directions flips the sign, and with it the end of the
    // stack that is meant.
    const double normal[3] = {r[1] * c[2] - r[2] * c[1], r[2] * c[0] - r[0] * c[2],
                              r[0] * c[1] - r[1] * c[0]};
    scan.teethEnd = TeethEndOfSliceNormal(normal);
  }
  ArchPointList found;
  // 0 means success, 5 that the detection gave up and 6 that it threw. The number goes to the
  // observer unchanged.
  int status = 0;
  try {
    if (!DetectDentalArch(*volume->GetVolumeBuffer(), scan, found, &progress)) status = 5;
  } catch (...) {
    // Catching everything keeps an exception from the detection out of the caller, which sees a
    // plain false and the event sent below.
    status = 6;
  }
  if (status != 0) {
    // The record exists only for this notification and lives on the stack, so its address is valid
    // just for the duration of the call.
    CGraphicObjectContainer record;
    record.objectType = e_Resample;
    CVisuObserver::GetInstance()->NotifyObjectEvent(kVisuObjectFinished, &record, status);
    return false;
  }
  // A single point or none cannot form a curve. This exit returns false without sending the event
  // above.
  if (found.size() < 2) return false;
  // The curve is made in voxels of an axial slice, as the scene lays the volume out whatever its
  // orientation: turning the points by the orientation would put them outside the volume for
  // any but the identity one (a series whose rows run right to left gave negative columns).
  CVisuPointList points;
  // Detected x and y are used as they are; z is 0 for every point because the height is given
  // separately by FindArchLevel.
  for (const ArchPoint& p : found) points.emplace_back(p.x, p.y, 0.0);
  // The panoramic and the cross-sections show the teeth: their band is centred on the slices
  // where the teeth under the curve are.
  return CreatePanoramicCurveFromContainer(volume, points,
                                           FindArchLevel(*volume->GetVolumeBuffer(), scan, found));
}

void SetNotificationHandler(CVisuInterfaceNotification* handler) {
  CVisuObserver::SetNotificationHandler(handler);
}

// Takes no unit itself: it rewrites the texts after SetCurrentLengthUnit has stored one. Both
// refreshes are told not to render, so the single redraw at the end shows them together.
void SetUnit(CVisuVolume* volume, bool render) {
  CVisuManager* m = ManagerOf(volume);
  if (!m) return;
  // The slice positions in the views' corners and the measures' values are written in the unit.
  for (CPipelineWnd* v : m->GetAllViews()) v->UpdateSliceText(false);
  RefreshMeasure2DLabels(m, false);
  if (render) m->Render(true, true);
}

}  // namespace CVisuInterface

namespace CVisuPreferences {

void UpdateBackgroundColor(CVisuVolume* volume, bool allViews, bool views3D, bool render) {
  CVisuManager* m = ManagerOf(volume);
  if (!m) return;
  for (CPipelineWnd* v : m->GetAllViews()) {
    const bool is3D = VisuViews::TypeOf(v) == kRow3D;
    // allViews takes precedence, and views3D matters only when it is false. With both false no
    // view changes.
    if (allViews || (is3D && views3D)) VisuViews::UpdateBackgroundColor(v, render);
  }
}

void UpdateCutPlanesColor(CVisuVolume* volume, bool render) {
  if (CVisuManager* m = ManagerOf(volume))
    for (CPipelineWnd* v : m->GetAllViews()) VisuViews::UpdateCutPlanesColor(v, render);
}

void UpdateVolumeRendering(CVisuVolume* volume, bool render) {
  if (CVisuManager* m = ManagerOf(volume))
    for (CPipelineWnd* v : m->GetAllViews())
      if (VisuViews::TypeOf(v) == kRow3D) VisuViews::RefreshVolume(v, render);
}

void UpdateDisplayOrientation(CVisuVolume* volume, bool render) {
  if (CVisuManager* m = ManagerOf(volume))
    for (CPipelineWnd* v : m->GetAllViews()) VisuViews::UpdateDisplayOrientation(v, render);
}

void UpdateTextSize(CVisuVolume* volume, bool render) {
  if (CVisuManager* m = ManagerOf(volume))
    for (CPipelineWnd* v : m->GetAllViews()) v->UpdateTextSize(render);
}

}  // namespace CVisuPreferences

// Stores the value only; nothing is redrawn here. The same holds for the font and colour setters
// that follow.
void SetAnnotationTextSize(int size) { ViewDisplaySettings::Get().annotationTextSize = size; }
int GetAnnotationTextSize() { return ViewDisplaySettings::Get().annotationTextSize; }
void SetAnnotationFont(int font) { ViewDisplaySettings::Get().annotationFont = font; }
int GetAnnotationFont() { return ViewDisplaySettings::Get().annotationFont; }

void SetAnnotationTextColor(double red, double green, double blue) {
  double* c = ViewDisplaySettings::Get().annotationTextColor;
  c[0] = red;
  c[1] = green;
  c[2] = blue;
}

// The caller's array must have room for three values, filled in red, green, blue order.
void GetAnnotationTextColor(double rgb[3]) {
  const double* c = ViewDisplaySettings::Get().annotationTextColor;
  for (int i = 0; i < 3; ++i) rgb[i] = c[i];
}

namespace {
// Both pointers must refer to at least three doubles; neither is checked for null.
void CopyColour(const double* from, double* to) {
  for (int i = 0; i < 3; ++i) to[i] = from[i];
}
}  // namespace

void SetDefaultFrameColor(const double rgb[3]) {
  CopyColour(rgb, ViewDisplaySettings::Get().frameColor2D);
}
void SetBackgroundColor3D(const double rgb[3]) {
  CopyColour(rgb, ViewDisplaySettings::Get().background3D);
}
void SetFrameColor3D(const double rgb[3]) {
  CopyColour(rgb, ViewDisplaySettings::Get().frameColor3D);
}

unsigned char GetGlobalWheel2DMode() { return g_wheelMode; }
bool GetGlobalLeftButtonToLut() { return g_leftToLut; }
// Changes only the global, unlike SetMouseWheel2DToSlice and SetMouseWheel2DToZoom, which also
// tell the manager of a volume.
void SetGlobalWheel2DMode(unsigned char mode) { g_wheelMode = mode; }
void SetGlobalLeftButtonToLut(bool toLut) { g_leftToLut = toLut; }

void SetDisplayOrientation(bool frontToBack, bool headToFeet) {
  ViewDisplaySettings::Get().displayHorizontal = frontToBack;
  ViewDisplaySettings::Get().displayVertical = headToFeet;
}

// Any number is accepted; one other than 1 or 2 behaves as millimetres in the functions below.
void SetCurrentLengthUnit(int unit) { g_lengthUnit = unit; }
int GetCurrentLengthUnit() { return g_lengthUnit; }

// Multiply a length in millimetres by this to get it in the unit: 25.4 mm becomes 1000 for unit 1,
// 1 for unit 2 and stays 25.4 otherwise.
double GetUnitFactor(int unit) {
  switch (unit) {
    case 1:  // thousandths of an inch
      return 1000.0 / 25.4;
    case 2:
      return 1.0 / 25.4;
    default:
      return 1.0;
  }
}

double GetCurrentUnitFactor() { return GetUnitFactor(g_lengthUnit); }

// The cases must stay in step with GetUnitFactor, or a value would be shown with the wrong unit
// beside it.
std::string GetCurrentUnitText() {
  switch (g_lengthUnit.load()) {
    case 1:
      return "mi";
    case 2:
      return "in";
    default:
      return "mm";
  }
}

// The index has its own order, not that of the stored unit: thousandths of an inch are 0,
// millimetres 1 and inches 2. A stored 0 therefore gives 1, and a stored 1 gives 0.
int GetLengthUnitIndex() {
  switch (g_lengthUnit.load()) {
    case 1:
      return 0;
    case 2:
      return 2;
    default:
      return 1;
  }
}

std::string GetPixelUnitText() { return "pxl"; }

// The degree sign takes two bytes in UTF-8 and one in Latin-1, so the flag must match the encoding
// of the text it is appended to.
std::string GetAngleUnitText(bool utf8) { return utf8 ? "\xC2\xB0" : "\xB0"; }

void SetVisuExtensionsParameters(const VisuExtensionsParameters& parameters) {
  {
    // The lock covers only the copy into the shared settings and is released before the extensions
    // are called, so it is not held while they run.
    std::lock_guard<std::mutex> lock(SettingsMutex());
    Settings() = parameters;
  }
  // The extensions' record: their defaults (alignment switches and the reserved value stay as
  // they are there) with the nine settings over them.
  VtkExtensionsAPI::VtkExtensionsParameters record;
  // Has to run before the assignments, since it would otherwise overwrite them with defaults.
  VtkExtensionsAPI::InitVtkExtensionsParameters(record);
  record.AutoRegister = parameters.autoRegister;
  record.AutoLOD = parameters.autoLOD;
  record.OriginalImageSampleDistance = parameters.originalImageSampleDistance;
  record.NativeVisu = parameters.nativeVisu;
  record.CacheRayCast = parameters.cacheRayCast;
  record.OptimMinMax = parameters.optimMinMax;
  record.OptimNormalize = parameters.optimNormalize;
  record.SampleDistanceFactor = parameters.sampleDistanceFactor;
  record.DraftMode = parameters.draftMode;
  VtkExtensionsAPI::SetVtkExtensionsParameters(record);
}

// Gives default-constructed settings and does not read the stored ones;
// CurrentVisuExtensionsParameters returns those.
void GetVisuExtensionsParameters(VisuExtensionsParameters& parameters) {
  parameters = VisuExtensionsParameters();
}

void ResetVisuExtensionsParameters(VisuExtensionsParameters& parameters) {
  parameters = VisuExtensionsParameters();
  // The defaults are both handed back to the caller and put into effect, in the stored settings
  // and in the extensions.
  SetVisuExtensionsParameters(parameters);
}

// Returns a copy made under the lock, so the caller can read it without locking and does not see
// later changes.
VisuExtensionsParameters CurrentVisuExtensionsParameters() {
  std::lock_guard<std::mutex> lock(SettingsMutex());
  return Settings();
}

unsigned int StillQualityFlags = 0;
unsigned int InteractiveQualityFlags = 136;
int VolumeRenderingFlags = 274;
Default3DRotation DefaultRotation3D;

void ClearRayCastCache(vtkRenderWindow* window) {
  // Does nothing while ray-cast caching is switched off in the stored settings, whichever window
  // is given.
  if (CurrentVisuExtensionsParameters().cacheRayCast)
    VtkExtensionsAPI::ClearRenderWindowRayCastCache(window);
}
