/*
 * Keeps the display settings of a 3D canvas and hands them to the visualisation library. Direct
 * operations go straight to the library object, while pending settings are first stored with a
 * changed mark and sent by the matching Apply method, either at once or together from
 * ApplyPendingSettings. Operations on the displayed volume need HasHandle, and those on individual
 * views need HasLayout. A changed layout is rebuilt before the other settings are sent, so that
 * they reach the new views. The window side, such as repainting and updating containers, is left
 * to overridable hooks that these methods call after the library.
 */
#include "gui/views/Canvas3DSettings.h"

#include <algorithm>

#include <wx/intl.h>
#include <wx/log.h>
#include <wx/msgdlg.h>

#include "appcore/messages/MessageBoxHook.h"
#include "gui/views/CanvasVisuLibrary.h"
#include "appcore/bridge/ColorSetConversions.h"
#include "gui/views/ViewKinds.h"
#include "appcore/bridge/VisuConversions.h"
#include "presets/Containers.h"
#include "visu/core/CVisuInterface.h"
#include "visu/core/CVisuManager.h"
#include "visu/objects/RootCanal.h"
#include "visu/pipelines/ContextLayout.h"
#include "visu/pipelines/VisuTypes.h"
#include "appcore/params/VoruzoParamMouseMode.h"
#include "appcore/params/VoruzoParamVisuExtensions.h"

using ZenaraDental::CanvasSettings;
using ZenaraDental::TrackedNumberPair;
using ZenaraDental::TrackedNumberTriple;
using ZenaraDental::VoruzoParamColors;

namespace {

// Used for log messages, which print flags as words.
const char* BoolText(bool value) { return value ? "true" : "false"; }

// The graphic-object families in the order the library visits them, each with the visibility a
// new canvas gives it: none is shown.
class ObjectTypeDefaultVisibility : public ObjectType::CallbackHandler {
 public:
  // Pairs of family row and shown flag, collected in visiting order; they become the starting
  // visibility records of the settings.
  std::vector<std::pair<int32_t, bool>> families;
  bool operator()(int& row) override {
    families.emplace_back(row, false);
    return true;
  }
};

// Runs the collecting visitor over the library's families and returns its list, so a family known
// to the library gets a record without being named here.
std::vector<std::pair<int32_t, bool>> DefaultFamilyVisibility() {
  ObjectTypeDefaultVisibility visitor;
  ForEachGraphicObjectFamily(visitor);
  return visitor.families;
}

// The text is found by using the action number as an index, so the order of the table matters: 3
// gives "e_DeletePoint", while -1 or 5 falls outside the range check and gives "Unknown".
const char* ActionText(int action) {
  static const char* const kTexts[] = {"e_Inactive", "e_Edit", "e_Create", "e_DeletePoint",
                                       "e_InsertPoint"};
  return action >= 0 && action <= 4 ? kTexts[action] : "Unknown";
}

// Takes the application's mode number, before CutPlaneModeToVisu converts it, and serves the log;
// a number outside 0 to 2 reads "UnDef".
const char* CutPlaneModeText(int mode) {
  switch (mode) {
    case 0: return "Plain";
    case 1: return "Wire";
    case 2: return "3DMPR";
    default: return "UnDef";
  }
}

// Library rows of the plane colours: the PipelineType rows of each plane.
struct PlaneColourRow {
  // Row passed to SetPipelineTypeColor. Several rows may name the same colour, as PL_X and PL_O1
  // both do with Sagittal.
  int pipelineRow;
  VoruzoParamColors::Index colour;
};
// A change of one user colour reaches each row listed with it: a new Axial colour recolours both
// PL_Z and PL_O3. A pipeline row that is not listed here keeps the colour the library has for it.
const PlaneColourRow kPlaneColours[] = {
    {PL_X, VoruzoParamColors::Sagittal}, {PL_O1, VoruzoParamColors::Sagittal},
    {PL_Y, VoruzoParamColors::Coronal},  {PL_O2, VoruzoParamColors::Coronal},
    {PL_Z, VoruzoParamColors::Axial},    {PL_O3, VoruzoParamColors::Axial},
    {PL_A, VoruzoParamColors::Crop1},    {PL_B, VoruzoParamColors::Crop2},
    {PL_C, VoruzoParamColors::Crop3},
};

bool SameColours(const VoruzoParamColors& a, const VoruzoParamColors& b) { return a == b; }

// The library's colours of the views that the user's colours give: the 3D background (and the
// 3D views' frame) in the Background3D colour, the frames of the other views black, each plane
// in its own colour.
void WriteViewColours(const VoruzoParamColors& colours) {
  // One buffer serves the background and then each plane in turn, so every colour must be
  // converted into it just before the call that uses it.
  double rgb[3];
  ColourToDoubles(colours.Get(VoruzoParamColors::Background3D), rgb);
  SetBackgroundColor3D(rgb);
  SetFrameColor3D(rgb);
  const double black[3] = {0.0, 0.0, 0.0};
  SetDefaultFrameColor(black);
  for (const PlaneColourRow& row : kPlaneColours) {
    ColourToDoubles(colours.Get(row.colour), rgb);
    SetPipelineTypeColor(row.pipelineRow, rgb);
  }
}

}  // namespace

// The settings are created with one visibility record per graphic-object family, all hidden. Until
// SetVisuLibrary has supplied a library object, the operations that check HasHandle or HasLayout
// return early.
Canvas3DSettings::Canvas3DSettings() : m_settings(DefaultFamilyVisibility()) {
  // Each view kind needs an entry from the start, because SetOneSlicedImagesSpacing rejects a kind
  // it does not find in this map. The value 0.0 means that no spacing was given yet, and
  // CreateSlicedImages then refuses to work.
  for (int kind : CanvasSettings::ViewKinds()) m_slicedImagesSpacing[kind] = 0.0;
}

Canvas3DSettings::~Canvas3DSettings() = default;

// Takes ownership of the library object and destroys the one held before. Passing null is allowed
// and makes HasHandle and HasLayout false.
void Canvas3DSettings::SetVisuLibrary(std::unique_ptr<CanvasVisuLibrary> library) {
  m_library = std::move(library);
}

// Also covers the time before a library object was set, so callers may use m_library without a
// null check once this returned true.
bool Canvas3DSettings::HasHandle() const { return m_library && m_library->HasHandle(); }
// The stricter check for work on single views; like HasHandle it is false while there is no
// library object.
bool Canvas3DSettings::HasLayout() const { return m_library && m_library->HasLayout(); }

void Canvas3DSettings::ShowAutoArchFailure() {
  ZenaraDental::ShowMessageBox(_("Unable to create arch automatically"), _("AutoArch"),
                               wxOK | wxICON_EXCLAMATION | wxCENTRE);
}

// --- direct operations -----------------------------------------------------------------------

bool Canvas3DSettings::DeleteGraphicObject(int row, int id, bool apply) {
  if (!HasHandle() || !apply) return false;
  if (id != -1) {
    m_library->DeleteGraphicObject(id, row);
    wxLogMessage("CVisuInterface::DeleteGraphicObject ID=%d", id);
    return true;
  }
  switch (GetGraphicObjectFamily(row)) {
    case 1:
      m_library->DeleteAllMeasures();
      wxLogMessage("CVisuInterface::DeleteAllMeasures");
      break;
    case 12:
      m_library->DeleteAllImplants();
      wxLogMessage("CVisuInterface::DeleteAllImplants");
      break;
    case 14:
      m_library->DeleteAllCanals();
      wxLogMessage("CVisuInterface::DeleteAllCanals");
      break;
    case 15:
      m_library->DeleteAllSegmentations();
      wxLogMessage("CVisuInterface::DeleteAllSegmentations");
      break;
    default:
      break;
  }
  return true;
}

// Brackets a period of user interaction. The layout is drawn once after the end, so the views show
// the final state; starting draws nothing.
bool Canvas3DSettings::SetInteraction(bool start, bool apply) {
  if (!HasHandle() || !apply) return false;
  if (start) {
    m_library->StartInteraction();
    wxLogMessage("CVisuInterface::StartInteraction");
  } else {
    m_library->EndInteraction();
    wxLogMessage("CVisuInterface::EndInteraction");
    m_library->Draw();
    wxLogMessage("CVisuLayout::Draw");
  }
  return true;
}

bool Canvas3DSettings::UpdateDisplayOrientation(bool frontToBack, bool headToFeet, bool apply) {
  // Stored even when not forwarded: the views are built with them.
  m_frontToBack = frontToBack;
  m_headToFeet = headToFeet;
  // Goes to the library's shared setting even without a handle, and before the library object is
  // told to update, so that the update and any views built later work with the new values.
  SetDisplayOrientation(frontToBack, headToFeet);
  if (!HasHandle() || !apply) return false;
  m_library->UpdateDisplayOrientation();
  wxLogMessage("CVisuPreferences::UpdateDisplayOrientation");
  return true;
}

bool Canvas3DSettings::SetImplantDimensions(int id, double radius1, double radius2, double height,
                                            bool apply) {
  if (!HasHandle() || !apply) return false;
  wxLogMessage("CVisuInterface::SetImplantDimensions ID=%d R1=%.3f R2=%.3f H=%.3f", id, radius1,
               radius2, height);
  return true;
}

// Applied at once with no pending copy, so a call made without a handle is lost and returns false.
// Otherwise the result is the library's own answer.
bool Canvas3DSettings::SetMouseWheelMode(bool toSlice) {
  if (!HasHandle()) return false;
  if (toSlice) {
    const bool result = m_library->SetMouseWheel2DToSlice();
    wxLogMessage("CVisuInterface::SetMouseWheel2DToSlice returns=%s", BoolText(result));
    return result;
  }
  const bool result = m_library->SetMouseWheel2DToZoom();
  wxLogMessage("CVisuInterface::SetMouseWheel2DToZoom returns=%s", BoolText(result));
  return result;
}

// Like the wheel mode, this is not stored here: without a handle the request is dropped and false
// is returned.
bool Canvas3DSettings::SetMouseLeftToLut(bool toLut) {
  if (!HasHandle()) return false;
  const bool result = m_library->SetMouseLeftToLut(toLut);
  wxLogMessage("CVisuInterface::SetMouseLeftToLut to %s returns=%s", toLut ? "Lut" : "Select",
               BoolText(result));
  return result;
}

bool Canvas3DSettings::ResetCropTool(bool apply) {
  if (!HasHandle() || !apply) return false;
  m_library->ResetCropTool();
  wxLogMessage("CVisuInterface::ResetCropTool");
  // The library leaves the drawing to the canvas: the box shows in the 3D views and its lines
  // in the 2D ones.
  Repaint3DContainers();
  Refresh2D();
  return true;
}

bool Canvas3DSettings::ResetZoom2D(bool apply) {
  if (!HasHandle() || !apply) return false;
  m_library->ResetZoom2D();
  wxLogMessage("CVisuInterface::ResetZoom_2D");
  return true;
}

// Goes through Refresh3D and not just a repaint, so the stored extension settings are loaded again
// as well.
bool Canvas3DSettings::ResetCutPlanes(bool apply) {
  if (!HasHandle() || !apply) return false;
  m_library->ResetCutPlanes();
  Refresh3D();
  return true;
}

// An id of -1 addresses all objects of the row, any other id a single object. Note that the
// library takes the row first in the group call but last in the single one.
void Canvas3DSettings::SetGraphicObjectVisibility(int row, int id, bool visible, bool apply) {
  if (!HasHandle() || !apply) return;
  if (id == -1) {
    m_library->SetGraphicObjectsVisibility(row, visible);
    wxLogMessage("CVisuInterface::SetGraphicObjectsVisibility visible=%s", BoolText(visible));
  } else {
    m_library->SetGraphicObjectVisibility(id, visible, row);
    wxLogMessage("CVisuInterface::SetGraphicObjectVisibility ID=%d visible=%s", id,
                 BoolText(visible));
  }
}

void Canvas3DSettings::SetGraphicObjectColor(int row, int id, int red, int green, int blue,
                                             bool apply) {
  if (!HasHandle() || !apply) return;
  // The library wants fractions, so components from 0 to 255 are divided by 255.0: a red of 51
  // becomes 0.2. The divisor must stay a floating-point number, or integer division would turn
  // everything below 255 into 0.
  m_library->SetGraphicObjectColor(id, red / 255.0, green / 255.0, blue / 255.0, row);
  wxLogMessage("CVisuInterface::SetGraphicObjectColor ID=%d RGB=(%d,%d,%d)", id, red, green, blue);
}

void Canvas3DSettings::SetObjectRadius(int id, double radius, bool apply) {
  if (!HasHandle() || !apply) return;
  m_library->SetObjectRadius(id, radius);
  wxLogMessage("CVisuInterface::SetObjectRadius ID=%d Radius=%0.3f", id, radius);
}

void Canvas3DSettings::CenterAtObject(int id) {
  if (!HasHandle()) return;
  m_library->CenterAtObject(id);
  wxLogMessage("CVisuInterface::CenterAtObject ID=%d", id);
}

bool Canvas3DSettings::ImportImplant(const std::string& reference, double length,
                                     double topRadius, double bottomRadius,
                                     const double colour[3], bool render) {
  if (!HasHandle()) return false;
  const bool result =
      m_library->ImportImplant(reference, length, topRadius, bottomRadius, colour, render);
  wxLogMessage("CGraphicObjectSerializer::ImportImplant : returned %s", BoolText(result));
  return result;
}

// The failure message appears when the library tried and could not find an arch. Without a handle,
// or with apply false, the method returns false silently, so false alone does not mean that the
// user was told.
bool Canvas3DSettings::AutoCreatePanoramicLine(bool apply) {
  if (!HasHandle() || !apply) return false;
  const bool result = m_library->AutoCreatePanoramicLine();
  wxLogMessage("CVisuInterface::AutoCreatePanoramicLine : returned %s", BoolText(result));
  if (!result) ShowAutoArchFailure();
  return result;
}

void Canvas3DSettings::GetBrightnessContrast(double& brightness, double& contrast) {
  // Without a handle both arguments keep the values the caller gave them, so the caller should
  // initialise them first.
  if (!HasHandle()) return;
  // The library call takes contrast first, the opposite of this method's own order; swapping the
  // two would still compile, as both are doubles.
  m_library->GetBrightnessContrast(contrast, brightness);
}

void Canvas3DSettings::GetSlabThicknesses(std::map<int, double>& thicknesses) const {
  for (const TrackedNumberPair& entry : m_settings.m_thickness.records) {
    const auto [kind, thickness] = entry.value;
    const double spacing = kind == kViewKindAxial       ? m_voxelSpacing[2]
                           : kind == kViewKindSagittal ? m_voxelSpacing[1]
                                                        : m_voxelSpacing[0];
    thicknesses[kind] = thickness * spacing;
  }
}

bool Canvas3DSettings::GetLayoutImages(CVisuImageContainerList& list, int overlayScale) {
  if (!HasLayout()) return false;
  const bool result = m_library->GetLayoutImages(list, overlayScale);
  wxLogMessage("CVisuInterface::GetLayoutImages returns=%s", BoolText(result));
  return result;
}

bool Canvas3DSettings::GetLayoutImage(int viewKind, CVisuImageContainerList& list) {
  // Kind 0 names no single view (SetSlicedImagesSpacing uses it for all of them), so there is no
  // pipeline to ask for.
  if (!HasLayout() || viewKind == 0) return false;
  const bool result = m_library->GetLayoutImage(GetViewKindPipeline(viewKind), list);
  wxLogMessage("CVisuInterface::GetLayoutImage returns=%s", BoolText(result));
  return result;
}

bool Canvas3DSettings::GetLayoutImagesWithSettings(CVisuImageContainerList& list,
                                                   std::map<int, int>& firstCounts,
                                                   std::map<int, int>& secondCounts,
                                                   std::map<int, int>& spacings,
                                                   std::map<int, int>& thicknesses,
                                                   int overlayScale) {
  // Returning before the maps are touched leaves them as they were when there is no layout. Past
  // this point they are filled even if the library then fails to deliver the images.
  if (!HasLayout()) return false;
  for (const TrackedNumberTriple& split : m_settings.m_split.records) {
    // A split record holds the view kind and its two counts: a record of kind k with 2 and 3 gives
    // firstCounts[k] = 2 and secondCounts[k] = 3. Entries the caller already had for other kinds
    // stay in the maps.
    const auto [kind, first, second] = split.value;
    firstCounts[kind] = first;
    secondCounts[kind] = second;
  }
  for (const TrackedNumberPair& entry : m_settings.m_spacing.records)
    spacings[std::get<0>(entry.value)] = std::get<1>(entry.value);
  for (const TrackedNumberPair& entry : m_settings.m_thickness.records)
    thicknesses[std::get<0>(entry.value)] = std::get<1>(entry.value);
  return GetLayoutImages(list, overlayScale);
}

bool Canvas3DSettings::CreateSlicedImages(int viewKind, CVisuImageContainerList& out) {
  // Three things are needed: a layout, a view of this kind in it, and a positive spacing. Writing
  // the test as a negated "greater than" also rejects a spacing that is not a number.
  if (!HasLayout() || !m_library->HasView(viewKind) || !(GetSlicedImagesSpacing(viewKind) > 0.0))
    return false;
  const bool result = m_library->CreateSlicedImages(viewKind, out);
  wxLogMessage("CVisuLayout::CreateSlicedImages(%s) returns=%s", GetViewKindKeyword(viewKind),
               BoolText(result));
  return result;
}

// Kind 0 means every view kind. Kinds that the current layout does not show are skipped by the
// per-view method, so the loop needs no check of its own.
void Canvas3DSettings::SetSlicedImagesSpacing(int viewKind, double spacing) {
  if (viewKind != 0) {
    SetOneSlicedImagesSpacing(viewKind, spacing);
    return;
  }
  for (int kind = 1; kind < kViewKindEnd; kind = NextViewKind(kind))
    SetOneSlicedImagesSpacing(kind, spacing);
}

// Returns true when the spacing really changed. The value is stored only while the layout has the
// view, so a spacing set earlier is not kept for a later layout.
bool Canvas3DSettings::SetOneSlicedImagesSpacing(int viewKind, double spacing) {
  if (!HasLayout() || !m_library->HasView(viewKind)) return false;
  auto found = m_slicedImagesSpacing.find(viewKind);
  // An equal spacing stops here, which spares the library call and the container update when the
  // same value comes in again.
  if (found == m_slicedImagesSpacing.end() || found->second == spacing) return false;
  found->second = spacing;
  m_library->SetSlicedImagesSpacing(viewKind, spacing);
  wxLogMessage("CVisuLayout::SetSlicedImagesSpacing(%0.3f)", spacing);
  ContainersShowSliceOffset(viewKind, spacing);
  return true;
}

// A kind without an entry reads as 0.0, the same as one whose spacing was never set;
// CreateSlicedImages treats both as not ready.
double Canvas3DSettings::GetSlicedImagesSpacing(int viewKind) const {
  auto found = m_slicedImagesSpacing.find(viewKind);
  return found == m_slicedImagesSpacing.end() ? 0.0 : found->second;
}

void Canvas3DSettings::EnableContainerToolBars(bool enable) { ContainersEnableToolBar(enable); }

// The choice is stored even when it is not applied, because ApplyPendingSettings hands it to the
// containers after each layout application.
void Canvas3DSettings::SetShowIntegratedTools(bool show, bool apply) {
  m_showIntegratedTools = show;
  if (apply) ContainersShowIntegratedTools(show);
}

// Kept for GetSlabThicknesses, which multiplies stored thicknesses by it. Nothing is forwarded or
// redrawn, so slab lengths asked for earlier must be asked for again.
void Canvas3DSettings::SetVoxelSpacing(double x, double y, double z) {
  m_voxelSpacing[0] = x;
  m_voxelSpacing[1] = y;
  m_voxelSpacing[2] = z;
}

// --- pending settings ------------------------------------------------------------------------

bool Canvas3DSettings::SetBrightnessContrast(double brightness, double contrast, bool apply) {
  m_settings.SetBrightness(brightness);
  m_settings.SetContrast(contrast);
  return apply ? ApplyBrightnessContrast(true) : true;
}

// With apply false the pending values are not sent and keep their marks, but the 2D views are
// still repainted if something is pending. Unlike most of the other Apply methods, it returns true
// with a handle even when nothing was pending.
bool Canvas3DSettings::ApplyBrightnessContrast(bool apply) {
  if (!HasHandle()) return false;
  bool refresh = false;
  auto& brightness = m_settings.m_brightness;
  // Brightness and contrast carry separate marks, so changing one does not send the other again.
  if (brightness.changed) {
    refresh = true;
    if (apply) {
      m_library->SetBrightness(std::get<0>(brightness.value));
      wxLogMessage("CVisuInterface::SetBrightness %f", std::get<0>(brightness.value));
      brightness.changed = false;
    }
  }
  auto& contrast = m_settings.m_contrast;
  if (contrast.changed) {
    refresh = true;
    if (apply) {
      m_library->SetContrast(std::get<0>(contrast.value));
      wxLogMessage("CVisuInterface::SetContrast %f", std::get<0>(contrast.value));
      contrast.changed = false;
    }
  }
  if (refresh) Refresh2D();
  return true;
}

bool Canvas3DSettings::SetInteractionMode(int row, int action, bool apply) {
  m_settings.SetInteraction(row, action);
  return apply ? ApplyInteractionMode(true) : true;
}

// With apply false it just reports whether a mode is waiting. Otherwise the steps are ordered:
// first drop an unfinished object, then set the action, then the mode.
bool Canvas3DSettings::ApplyInteractionMode(bool apply) {
  auto& interaction = m_settings.m_interaction;
  if (!HasHandle() || !interaction.changed) return false;
  if (!apply) return true;
  const auto [row, action] = interaction.value;
  // Another tool ends a creation under way: the object being drawn goes (the library refuses
  // a new mode or action while one is being created).
  if (m_library->AbandonCreation()) wxLogMessage("CVisuInterface::AbandonCreation: the object being created was dropped");
  const bool actionSet = m_library->SetAction(action);
  wxLogMessage("CVisuInterface::SetAction %s returns %s", ActionText(action), BoolText(actionSet));
  // Editing selects among the objects already there, whatever their kind.
  const int mode = action == e_Edit ? 0 : row;
  const bool modeSet = m_library->SetMode(mode);
  wxLogMessage("CVisuInterface::SetMode %s returns %s", GraphicObjectTypeToString(row),
               BoolText(modeSet));
  // The mark goes only when both calls were accepted. If the library takes the action but refuses
  // the mode, both are sent again at the next application.
  if (actionSet && modeSet) interaction.changed = false;
  return actionSet && modeSet;
}

bool Canvas3DSettings::SetTransferFunction(double first, double second, double opacity,
                                           bool apply) {
  m_settings.SetTransferFunction(first, second, opacity);
  return apply ? ApplyTransferFunction(true) : true;
}

// The three components share one record but have marks of their own, so moving the first point
// sends just that point. A stored reset replaces the separate calls by a single one that restores
// the library's values.
bool Canvas3DSettings::ApplyTransferFunction(bool apply) {
  auto& tf = m_settings.m_transferFunction;
  bool* componentChanged = m_settings.m_transferComponentChanged;
  if (!HasHandle() || !tf.changed) return false;
  if (apply) {
    const auto [first, second, opacity] = tf.value;
    if (m_settings.TransferFunctionIsReset()) {
      m_library->ResetRendering3DValues();
      wxLogMessage("CVisuInterface::ResetRendering3DValues");
    } else {
      if (componentChanged[0]) {
        m_library->SetFirstTFpoint(first);
        wxLogMessage("CVisuInterface::SetFirstTFpoint");
      }
      if (componentChanged[1]) {
        m_library->SetSecondTFpoint(second);
        wxLogMessage("CVisuInterface::SetSecondTFpoint");
      }
      if (componentChanged[2]) {
        m_library->SetOpacity(opacity);
        wxLogMessage("CVisuInterface::SetOpacity");
      }
    }
    // All marks are cleared together, after the reset as well; a component mark left over would be
    // sent along with the next, unrelated change.
    componentChanged[0] = componentChanged[1] = componentChanged[2] = tf.changed = false;
  }
  Refresh3D();
  return true;
}

bool Canvas3DSettings::SetRotation3D(double x, double y, double z, bool apply) {
  m_settings.SetRotation(x, y, z);
  return apply ? ApplyRotation3D(true) : true;
}

bool Canvas3DSettings::ApplyRotation3D(bool apply) {
  auto& rotation = m_settings.m_rotation;
  // Needs the layout and not just the handle, because the rotation belongs to the 3D views.
  // Without a layout the rotation stays pending and is sent once ApplyPendingSettings runs with
  // one.
  if (!HasLayout() || !rotation.changed) return false;
  if (apply) {
    const auto [x, y, z] = rotation.value;
    m_library->SetRotationXYZ_3D(x, y, z);
    wxLogMessage("CVisuInterface::SetRotationXYZ_3D");
    rotation.changed = false;
  }
  Refresh3D();
  return true;
}

bool Canvas3DSettings::SetPlanesVisibility(bool planes2D, bool planes3D, bool apply) {
  m_settings.SetPlaneVisibility(planes2D, planes3D);
  return apply ? ApplyPlanesVisibility(true) : true;
}

bool Canvas3DSettings::ApplyPlanesVisibility(bool apply) {
  auto& planes = m_settings.m_planeVisibility;
  if (!HasHandle() || !planes.changed) return false;
  // The library tells the views of the new visibility from inside this call, and that notice
  // comes back here: it must find nothing pending, or the two call each other without end.
  if (apply && planes.Take()) {
    // Read after the mark was taken and copied, so a notice that stores the visibility again
    // during the call cannot alter what is being sent.
    const auto [planes2D, planes3D] = planes.value;
    m_library->SetPlanesVisibility(planes2D, planes3D);
    wxLogMessage("CVisuInterface::SetPlanesVisibility");
  }
  Refresh3D();
  return true;
}

bool Canvas3DSettings::SetCropTool(bool enabled, bool apply) {
  m_settings.SetCropTool(enabled);
  return apply ? ApplyCropTool(true) : true;
}

// With apply false the tool is not switched and stays pending, but the 3D views are still
// refreshed.
bool Canvas3DSettings::ApplyCropTool(bool apply) {
  auto& cropTool = m_settings.m_cropTool;
  if (!HasHandle() || !cropTool.changed) return false;
  // As for the planes: the library's notice of the crop box comes back during the call.
  if (apply && cropTool.Take()) {
    const bool enabled = std::get<0>(cropTool.value);
    m_library->EnableCropTool(enabled);
    wxLogMessage("CVisuInterface::EnableCropTool %s", BoolText(enabled));
  }
  Refresh3D();
  return true;
}

bool Canvas3DSettings::SetCutPlaneMode(int mode, bool apply) {
  m_settings.SetCutPlaneMode(mode);
  return apply ? ApplyCutPlaneMode(true) : true;
}

// Returns true whenever a mode was pending, even if the library refused it; whether it was
// accepted shows in the changed mark.
bool Canvas3DSettings::ApplyCutPlaneMode(bool apply) {
  auto& cutPlaneMode = m_settings.m_cutPlaneMode;
  if (!HasHandle() || !cutPlaneMode.changed) return false;
  if (apply) {
    const int mode = std::get<0>(cutPlaneMode.value);
    // A refused mode stays pending for the next application.
    if (m_library->SetCutPlaneMode(CutPlaneModeToVisu(mode))) cutPlaneMode.changed = false;
    wxLogMessage("CVisuInterface::SetCutPlaneMode with %s mode ", CutPlaneModeText(mode));
  }
  Refresh3D();
  return true;
}

bool Canvas3DSettings::SetGraphicObjectFlag(int familyRow, bool shown, bool apply) {
  m_settings.SetVisibility(familyRow, shown);
  // Applying goes through all families, not just this one, so other visibility changes still
  // waiting are sent too.
  return apply ? ApplyGraphicObjectFlags(true) : true;
}

bool Canvas3DSettings::ApplyGraphicObjectFlags(bool apply) {
  // The flags belong to the layout's views. Without a layout the marks stay set, and the families
  // are sent after the next one is built.
  if (!HasLayout()) return false;
  bool refresh = false;
  for (auto& family : m_settings.m_visibility.records) {
    const auto [row, shown] = family.value;
    const std::string name = GraphicObjectTypeToString(row);
    if (family.changed) {
      refresh = true;
      if (apply) {
        m_library->SetGOFlag(row, shown);
        wxLogMessage("CVisuLayout::SetGOFlag %s %s", name, BoolText(shown));
        family.changed = false;
      }
    } else if (shown != m_library->GetGOFlag(row)) {
      // A layout built from a context may show other families than the ones asked for.
      m_library->SetGOFlag(row, shown);
      wxLogMessage("CVisuLayout::SetGOFlag %s %s", name, BoolText(shown));
    }
  }
  // One repaint covers all the changed families, however many there were.
  if (refresh) Refresh2D();
  return true;
}

bool Canvas3DSettings::SetSplit(int viewKind, int first, int second, int spacing, bool apply) {
  m_settings.SetSplit(viewKind, first, second, spacing);
  // Sends the pending splits and spacings of every view, not just this one.
  return apply ? ApplySplits(true) : true;
}

bool Canvas3DSettings::ApplySplits(bool apply) {
  if (!HasHandle()) return false;
  auto& splits = m_settings.m_split.records;
  auto& spacings = m_settings.m_spacing.records;
  // Split and spacing records are paired by position, so both lists must keep the view kinds in
  // the same order. The loop stops at the shorter list.
  for (size_t i = 0; i < splits.size() && i < spacings.size(); ++i)
    SplitView(splits[i], spacings[i], apply);
  return true;
}

bool Canvas3DSettings::SplitView(TrackedNumberTriple& split, TrackedNumberPair& spacing,
                                 bool apply) {
  // The values are copied and not referenced: the library's notices may overwrite these records
  // during the calls below, while the log and the containers still need the values that were asked
  // for.
  const auto [kind, first, second] = split.value;
  if (!HasLayout() || !m_library->HasView(kind) || m_splitState == SplitState::Splitting)
    return false;
  // Both marks are read before any library call, because a notice during the split may store the
  // spacing again and change its mark, and the spacing step below must still run.
  const bool splitChanged = split.changed, spacingChanged = spacing.changed;
  const auto [spacingKind, spacingValue] = spacing.value;
  // The library tells the application of the new split and spacing while it makes them, and the
  // application stores them here again: by then they are no longer pending.
  if (splitChanged) {
    split.changed = false;
    if (apply) {
      // The library calls back into the application while it rebuilds the view.
      m_splitState = SplitState::Splitting;
      // Drawing is put off when a spacing follows. For a change to 2x3 with a new spacing, the
      // split is made without drawing and the spacing call then draws once; a split alone draws at
      // once.
      m_library->SplitView(kind, SplitToLayoutFormat(first, second), !spacingChanged);
      // Must be reset after the call, since SplitView returns false for every view while the state
      // is Splitting.
      m_splitState = SplitState::Idle;
      wxLogMessage("CVisuLayout::SplitView (bRender=%s)", spacingChanged ? "false" : "true");
    }
    wxLogMessage("Change view %d to %dx%d", kind, first, second);
  }
  if (spacingChanged) {
    spacing.changed = false;
    if (apply) {
      m_library->SetSplitSpacing(spacingKind, spacingValue, true);
      wxLogMessage("CVisuLayout::SetSplitSpacing (bRender=true)");
    }
    wxLogMessage("Change Spacing of view%d to %d", spacingKind, spacingValue);
  }
  if (splitChanged || spacingChanged) {
    // The containers get the full state, including the part that did not change, so their controls
    // agree with the view.
    ContainersShowSplit(kind, first, second, spacingValue);
    // The split's members draw in the view's window: it shows them at its next paint.
    Refresh2D();
  }
  return true;
}

bool Canvas3DSettings::SetSlabThickness(int viewKind, int thickness, bool apply) {
  m_settings.SetThickness(viewKind, thickness);
  return apply ? ApplyIntegrations(true) : true;
}

// Goes through all stored slabs but skips those of views split into several slices. A thickness of
// 10 set on a 2x2 view therefore stays pending and is sent by the first call after the view is
// back at 1x1.
bool Canvas3DSettings::ApplyIntegrations(bool apply) {
  if (!HasHandle()) return false;
  for (TrackedNumberPair& entry : m_settings.m_thickness.records) {
    // A thickness whose view kind has no split record is skipped too, as nothing shows that the
    // view is undivided.
    const TrackedNumberTriple* split = m_settings.m_split.FindKey(std::get<0>(entry.value));
    // A split view shows single slices.
    if (split && std::get<1>(split->value) == 1 && std::get<2>(split->value) == 1)
      IntegrateView(entry, apply);
  }
  return true;
}

bool Canvas3DSettings::IntegrateView(TrackedNumberPair& thickness, bool apply) {
  const auto [kind, value] = thickness.value;
  if (!HasLayout() || !m_library->HasView(kind) || m_splitState == SplitState::Integrating ||
      !thickness.changed)
    return false;
  if (apply) {
    // The changed mark is still set during the library call, unlike in SplitView, so it is this
    // state that stops a nested call from integrating again.
    m_splitState = SplitState::Integrating;
    m_library->IntegrateView(kind, value, true);
    m_splitState = SplitState::Idle;
    wxLogMessage("CVisuLayout::IntegrateView (bRender=true)");
  }
  // Cleared with apply false as well: the thickness then counts as shown, and the containers are
  // told, although the library was not called.
  thickness.changed = false;
  ContainersShowIntegration(kind, value);
  wxLogMessage("Change view %d to slab thickness %d", kind, value);
  Refresh2D();
  return true;
}

// The adjustment has no changed mark. It is stored whole, and each application with apply true
// converts and sends all of it again.
bool Canvas3DSettings::Set3DAdjustment(const ZenaraDental::VoruzoParam3DAdjustment& adjustment,
                                       bool apply) {
  m_adjustment3D = adjustment;
  return apply ? Do3DAdjustment(true) : true;
}

// With apply false the library is left alone and just the containers receive the stored
// adjustment; ApplyPendingSettings uses this to bring the containers of a new layout up to date.
bool Canvas3DSettings::Do3DAdjustment(bool apply) {
  if (!HasHandle()) return false;
  if (apply) {
    R3D::Container::Rendering rendering;
    AdjustmentToRendering(m_adjustment3D, rendering);
    if (m_library->SetRendering(rendering, false))
      wxLogMessage("in Do3DAdjustment call R3D::Binding::Set with objRendering=%s",
                   wxString::FromUTF8(rendering.Dump()));
  }
  ContainersForwardAdjustment(m_adjustment3D);
  return true;
}

bool Canvas3DSettings::Set3DClasses(const ZenaraDental::VoruzoParam3DClasses& classes, bool apply) {
  m_classes3D = classes;
  return apply ? Do3DClasses(true) : true;
}

// Works like Do3DAdjustment, but fills the rendering from the classes' colour set and passes true
// as the second argument of SetRendering.
bool Canvas3DSettings::Do3DClasses(bool apply) {
  if (!HasHandle()) return false;
  if (apply) {
    R3D::Container::Rendering rendering;
    ClassesToColorSet(m_classes3D, rendering);
    if (m_library->SetRendering(rendering, true))
      wxLogMessage("in Do3DClasses call R3D::Binding::Set with objRendering=%s",
                   wxString::FromUTF8(rendering.Dump()));
  }
  ContainersForwardClasses(m_classes3D);
  return true;
}

void Canvas3DSettings::SetLayout(int layoutKind, bool sliceMakerMode, bool applyNow, bool force) {
  m_settings.SetLayout(layoutKind, sliceMakerMode, force);
  if (applyNow) ApplyPendingSettings();
}

// Does nothing unless a layout change is pending, which lets ApplyPendingSettings call it every
// time. When it does run, it removes the old views, builds the new ones and returns whether that
// succeeded.
bool Canvas3DSettings::DestroyLayout(bool apply) {
  if (!HasHandle() || !apply || !m_settings.m_layout.changed) return false;
  DestroyLayoutViews();
  wxLogMessage("CVisuLayout::DestroyLayout");
  // The new library layout starts from its defaults: what differs from them goes again.
  MarkNonDefaultSettingsChanged();
  // While it is built, the new layout hands its views' starting split spacings to the volume,
  // which reports them to every view of the volume, this one included: the splits, spacings
  // and slabs stored here are still what its views are to get.
  const auto splits = m_settings.m_split;
  // The copies must be taken after the marks were renewed above and before CreateLayout. Taken
  // earlier, they would restore old marks and the new views would miss their settings; taken
  // later, they would hold the library's starting spacings.
  const auto spacings = m_settings.m_spacing;
  const auto thicknesses = m_settings.m_thickness;
  const bool built = CreateLayout();
  // Puts back values and changed marks together, so that the two Apply calls below find the splits
  // and slabs still waiting.
  m_settings.m_split = splits;
  m_settings.m_spacing = spacings;
  m_settings.m_thickness = thicknesses;
  // The new views get the splits and slabs once, here. From a stored context the library has
  // restored them itself, and the application takes them from it for the toolbars.
  if (!UsesContext()) {
    ApplySplits(true);
    ApplyIntegrations(true);
  }
  // Cleared even when building failed, so the same layout is not tried again until a layout is
  // stored as changed or forced.
  m_settings.m_layout.changed = false;
  return built;
}

void Canvas3DSettings::ApplyPendingSettings() {
  // Has to come first: the calls after it address the containers and views of the current layout,
  // and settings sent before a rebuild would go to views about to be removed.
  DestroyLayout(true);
  ContainersShowIntegratedTools(m_showIntegratedTools);
  // The false here and in the next call limits the work to the containers; the 3D rendering itself
  // is not sent to the library.
  Do3DAdjustment(false);
  Do3DClasses(false);
  // With a stored context the library has restored the views itself, so the splits and slabs are
  // read from it and not sent. Other pending settings, such as brightness or the crop tool, are
  // not sent on this path and keep their marks.
  if (UsesContext()) {
    TakeContextLayoutSettings();
    ApplyGraphicObjectFlags(true);
    DrawLayout();
    return;
  }
  // Straight after a rebuild DestroyLayout has already sent the splits and slabs and cleared their
  // marks, so these two calls matter mainly when the layout stayed the same.
  ApplySplits(true);
  ApplyIntegrations(true);
  ApplyGraphicObjectFlags(true);
  ApplyPlanesVisibility(true);
  ApplyBrightnessContrast(true);
  ApplyInteractionMode(true);
  ApplyCutPlaneMode(true);
  ApplyCropTool(true);
  ApplyRotation3D(true);
  DrawLayout();
}

void Canvas3DSettings::TakeContextLayoutSettings() {
  CContextLayout context;
  // If the text cannot be read, the stored splits, spacings and slabs stay as they are, and the
  // containers are not told anything.
  if (!context.FromXml(m_contextXml)) return;
  const auto& entries = context.GetEntries();
  // What the library restores is what the views show: nothing of it waits to be sent.
  auto& splits = m_settings.m_split.records;
  auto& spacings = m_settings.m_spacing.records;
  for (size_t i = 0; i < splits.size() && i < spacings.size(); ++i) {
    const int kind = std::get<0>(splits[i].value);
    const auto entry = entries.find(GetViewKindPipeline(kind));
    // A view kind without an entry in the context keeps its stored split and spacing, together
    // with their marks.
    if (entry == entries.end()) continue;
    int first = 1, second = 1;
    LayoutFormatToSplit(entry->second.format, first, second);
    // Spacing is at least 1, so a context step of 0 is stored and shown as 1.
    const int spacing = std::max(1, entry->second.step);
    // The false marks the record as not pending; otherwise the next ApplySplits would split a view
    // that already has this arrangement.
    splits[i] = TrackedNumberTriple({kind, first, second}, false);
    spacings[i] = TrackedNumberPair({kind, spacing}, false);
    ContainersShowSplit(kind, first, second, spacing);
  }
  for (TrackedNumberPair& record : m_settings.m_thickness.records) {
    const int kind = std::get<0>(record.value);
    const auto entry = entries.find(GetViewKindPipeline(kind));
    if (entry == entries.end()) continue;
    const int thickness = std::max(1, entry->second.thickness);
    record = TrackedNumberPair({kind, thickness}, false);
    ContainersShowIntegration(kind, thickness);
  }
}

void Canvas3DSettings::DrawLayout() {
  // Reached even after a layout failed to build, when there is nothing to draw.
  if (!HasLayout()) return;
  m_library->Draw();
  wxLogMessage("CVisuLayout::Draw");
}

void Canvas3DSettings::MarkNonDefaultSettingsChanged() { m_settings.ReMarkAfterLayoutRebuild(); }

// --- the user's settings -----------------------------------------------------------------------

bool Canvas3DSettings::UpdateColors(bool apply) {
  VoruzoParamColors colours;
  colours.Load(wxString());
  bool applied = false;
  // The known flag makes the first application go through even if the loaded colours equal the
  // initial m_colours. Without a handle nothing is remembered, so a later call still sees the
  // difference.
  if (apply && HasHandle() && (!m_coloursKnown || !SameColours(colours, m_colours))) {
    m_colours = colours;
    m_coloursKnown = true;
    // The shared colours must be written before the library is told to update its background and
    // cut planes from them.
    WriteViewColours(colours);
    m_library->UpdateBackgroundColor();
    wxLogMessage("CVisuPreferences::UpdateBackgroundColor");
    SetCanvasBackground(colours.Get(VoruzoParamColors::BackgroundCanvas));
    m_library->UpdateCutPlanesColor();
    wxLogMessage("CVisuPreferences::UpdateCutPlanesColor");
    ContainersUpdateColours();
    applied = true;
  }
  wxLogMessage("VoruzoCanvas3D::UpdateColors");
  return applied;
}

// Works like UpdateColors: the units are remembered only when sent, and the first application with
// a handle always goes through.
bool Canvas3DSettings::UpdateUnits(bool apply) {
  ZenaraDental::VoruzoParamUnits units;
  units.Load(wxString());
  bool applied = false;
  if (apply && HasHandle() && (!m_unitsKnown || units != m_units)) {
    m_units = units;
    m_unitsKnown = true;
    // The shared unit is set before SetUnit has the library take it over, and the containers
    // rebuild their choices last, when the new unit is in force.
    SetCurrentLengthUnit(LengthUnitToVisu(units.GetUnit()));
    m_library->SetUnit();
    ContainersRefreshChoices();
    applied = true;
  }
  wxLogMessage("VoruzoCanvas3D::UpdateUnits");
  return applied;
}

void Canvas3DSettings::WriteLayoutPreferences() {
  // New views start with the user's colours, mouse mode, canal radius and unit.
  VoruzoParamColors colours;
  // Loaded afresh, without touching m_colours or its known flag, so UpdateColors still compares
  // with what it sent itself.
  colours.Load(wxString());
  WriteViewColours(colours);
  ZenaraDental::VoruzoParamMouseMode mouse;
  // When no stored mouse settings can be loaded, the defaults are filled in, so the two values
  // read below are defined either way.
  if (!mouse.Load(wxString())) mouse.SetDefaults();
  CRootCanal::SetDefaultRadius(1.25);
  SetGlobalLeftButtonToLut(mouse.m_left == 0);
  SetGlobalWheel2DMode(mouse.m_wheel == 16 ? 1 : 0);
  ZenaraDental::VoruzoParamUnits units;
  units.Load(wxString());
  SetCurrentLengthUnit(LengthUnitToVisu(units.GetUnit()));
  DefaultRotation3D.xyz[0] = -40.0;
  DefaultRotation3D.xyz[1] = 60.0;
  DefaultRotation3D.xyz[2] = 290.0;
  // Set along with the three angles above to mark the default rotation as given.
  DefaultRotation3D.set = true;
  ZenaraDental::VoruzoParam3DScene scene;
  scene.Load(wxString());
  // A throwaway buffer: here the purpose is the library's shared flags, and m_renderingValues
  // stays as Update3DRendering last left it.
  int values[3];
  WriteQualityFlags(scene, values);
}

// Fills the three values and copies them to the library's shared variables: values[0] for quality
// during interaction, values[1] for the still picture, values[2] for the rendering flags. Views
// that already exist need UpdateVolumeRendering afterwards, as in Update3DRendering.
void Canvas3DSettings::WriteQualityFlags(const ZenaraDental::VoruzoParam3DScene& scene,
                                         int values[3]) {
  QualityToRenderingValues(scene.m_quality, values[0], values[1]);
  values[2] = RenderingFlags(scene.m_quality, scene.m_shading);
  // The library's 3D views build their levels of detail from these.
  InteractiveQualityFlags = static_cast<unsigned>(values[0]);
  StillQualityFlags = static_cast<unsigned>(values[1]);
  VolumeRenderingFlags = values[2];
}

bool Canvas3DSettings::Update3DRendering(bool apply) {
  ZenaraDental::VoruzoParam3DScene scene;
  scene.Load(wxString());
  bool applied = false;
  // The comparison is made against the scene last sent, so unchanged settings do not cause the 3D
  // views to be updated again.
  if (apply && HasHandle() && (!m_sceneKnown || scene.Differs(m_scene))) {
    m_scene = scene;
    m_sceneKnown = true;
    // Must precede UpdateVolumeRendering, which is what brings the new shared flags into the
    // existing views.
    WriteQualityFlags(scene, m_renderingValues);
    m_library->UpdateVolumeRendering();
    wxLogMessage("CVisuPreferences::UpdateVolumeRendering");
    applied = true;
  }
  wxLogMessage("VoruzoCanvas3D::Update3DRendering");
  return applied;
}

// The common last step for changes that show in 3D. Without a handle the settings are still loaded
// and the containers repainted; only the library's refresh of its extensions is left out.
void Canvas3DSettings::Refresh3D() {
  // The stored extension settings (and the draft mode) go to the core as they are loaded.
  ZenaraDental::VoruzoParamVisuExtensions().Load(wxString());
  if (HasHandle()) m_library->RefreshExtensions();
  Repaint3DContainers();
  wxLogMessage("VoruzoCanvas3D::Refresh3D");
}
