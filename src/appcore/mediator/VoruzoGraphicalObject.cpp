/*
 * Holds the display values of one graphical object and reports operations on it to the handlers
 * through the mediator. Storing operations copy the value and then notify; forwarding operations
 * only notify. A whole parameter set is applied through the same storing operations, between a
 * begin and an end notification. Loading and saving a context move the page layout, the volume
 * settings and the snapshots between the object and an analysis file. Process-wide stamps record
 * what was last read or written there, so that a save can be steered away from a file another
 * program changed, and scope objects share reads, writes and failure reasons between several
 * objects.
 */
#include "appcore/mediator/VoruzoGraphicalObject.h"

#include "appcore/keywords/Keywords.h"
#include "appcore/mediator/NotificationCodes.h"
#include "appcore/mediator/VoruzoMediator.h"
#include "appcore/medical/MedicalObject3D.h"
#include "appcore/medical/MedicalObjectRegistry.h"
#include "appcore/medical/context/ContextIO.h"
#include "appcore/medical/context/VoruzoContext.h"
#include "appcore/params/VoruzoParam3DScene.h"
#include "appcore/params/VoruzoParamColors.h"
#include "appcore/params/VoruzoParamImplant.h"
#include "appcore/params/VoruzoParamMeasure.h"
#include "appcore/params/VoruzoParamMouseMode.h"
#include "appcore/params/VoruzoParamPrint.h"
#include "appcore/params/VoruzoParamReformat.h"
#include "appcore/params/VoruzoParamTemplates.h"
#include "appcore/params/VoruzoParamUnits.h"
#include "appcore/params/VoruzoParamViewOrientation.h"
#include "appcore/params/VoruzoParameters.h"
#include "appcore/snapshots/SnapshotManager.h"
#include "visu/core/CVisuInterface.h"

#include <wx/intl.h>
#include <wx/log.h>
#include <wx/xml/xml.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace ZenaraDental {

namespace {

// Built on first use, so an importer can be registered during static initialisation. An empty
// function means that nothing is imported.
GraphicObjectImporter& Importer() {
  static GraphicObjectImporter importer;
  return importer;
}

// View kinds are 0 and the powers of two up to this value; ResetViewLayouts walks them.
constexpr int kLastViewKind = 16384;

// The scope that gathers the failed writes of an analysis, if one lives.
ContextSaveFailures* g_saveFailures = nullptr;

}  // namespace

// Hands back the previous importer so that a caller can put it in place again later.
GraphicObjectImporter SetGraphicObjectImporter(GraphicObjectImporter importer) {
  GraphicObjectImporter previous = std::move(Importer());
  Importer() = std::move(importer);
  return previous;
}

VoruzoGraphicalObject::VoruzoGraphicalObject() {
  // ResetValues covers neither the 3D mode nor the visibility flags, which is why both are set
  // separately here.
  ResetValues(true);
  m_mode3D = VoruzoParamMode3D(0);
  // Gives each family below 16384 an explicit false entry. The loop ends only because
  // NextObjectKindFamily climbs.
  for (int family = 0; family < 16384; family = NextObjectKindFamily(family))
    m_visibility.m_flags[family] = false;
}

VoruzoGraphicalObject::~VoruzoGraphicalObject() = default;

// The one way from this object to the handlers. The pointer is the one the operation received,
// possibly null, and not the stored copy.
void VoruzoGraphicalObject::NotifyHandlers(int code, const VoruzoParameter* parameter,
                                           bool ownContext) {
  VoruzoMediator::GetInstance()->Notify(this, code, parameter, ownContext);
}

// ---- storing operations -------------------------------------------------------------------

void VoruzoGraphicalObject::SetMode3D(const VoruzoParamMode3D* mode, bool ownContext) {
  // Another context's mode is passed on to the handlers but leaves this object's own value alone.
  if (mode && ownContext) m_mode3D = *mode;
  NotifyHandlers(kNotifyMode3D, mode, ownContext);
}

void VoruzoGraphicalObject::SetImageAdjustment(const VoruzoParamImageAdjustment* adjustment,
                                               bool ownContext) {
  // Stored whatever the flag says, unlike the 3D mode: an adjustment made in another context
  // becomes this object's value too.
  if (adjustment) m_imageAdjustment = *adjustment;
  NotifyHandlers(kNotifyImageAdjustment, adjustment, ownContext);
}

void VoruzoGraphicalObject::SetLut2D(const VoruzoParamImageAdjustment* adjustment,
                                     bool ownContext) {
  // Writes the same member as SetImageAdjustment; only the code the handlers receive differs.
  if (adjustment) m_imageAdjustment = *adjustment;
  NotifyHandlers(kNotifyLut2D, adjustment, ownContext);
}

void VoruzoGraphicalObject::SetInteractionMode(const VoruzoParamInteractionMode* mode,
                                               bool ownContext) {
  if (mode) m_interactionMode = *mode;
  NotifyHandlers(kNotifyInteractionMode, mode, ownContext);
}

void VoruzoGraphicalObject::Set3DOpacity(const VoruzoParam3DOpacity* opacity, bool ownContext) {
  if (opacity) m_opacity3D = *opacity;
  NotifyHandlers(kNotify3DOpacity, opacity, ownContext);
}

void VoruzoGraphicalObject::SetLevels(const VoruzoParamLevels* levels, bool ownContext) {
  if (levels) m_levels = *levels;
  NotifyHandlers(kNotifyLevels, levels, ownContext);
}

void VoruzoGraphicalObject::Set3DAngles(const VoruzoParam3DAngles* angles, bool ownContext) {
  if (angles) m_angles3D = *angles;
  NotifyHandlers(kNotify3DAngles, angles, ownContext);
}

void VoruzoGraphicalObject::SetVisibility(const VoruzoParamVisibility* visibility,
                                          bool ownContext) {
  // Merged rather than assigned, so a parameter naming a few kinds leaves the flags of the others
  // as they were.
  if (visibility && ownContext) MergeVisibility(*visibility);
  NotifyHandlers(kNotifyVisibility, visibility, ownContext);
}

void VoruzoGraphicalObject::SetCutPlaneMode(const VoruzoParamCutPlaneMode* mode,
                                            bool ownContext) {
  if (mode) m_cutPlaneMode = *mode;
  NotifyHandlers(kNotifyCutPlaneMode, mode, ownContext);
}

void VoruzoGraphicalObject::SetShowPlanes(const VoruzoParamShowPlanes* planes, bool ownContext) {
  if (planes) m_showPlanes = *planes;
  NotifyHandlers(kNotifyShowPlanes, planes, ownContext);
}

void VoruzoGraphicalObject::SetShowCropTool(const VoruzoParamShowCropTool* cropTool,
                                            bool ownContext) {
  if (cropTool) m_showCropTool = *cropTool;
  NotifyHandlers(kNotifyShowCropTool, cropTool, ownContext);
}

void VoruzoGraphicalObject::MaximizeView(const VoruzoParamView* view, bool ownContext) {
  if (view && ownContext) m_maximizedView = *view;
  NotifyHandlers(kNotifyViewMaximize, view, ownContext);
}

void VoruzoGraphicalObject::RestoreView(const VoruzoParamView* view, bool ownContext) {
  // View 0 is also what a full reset sets. The view passed in is not compared with the one stored,
  // and a null view restores as well.
  if (ownContext) m_maximizedView = VoruzoParamView(0);
  NotifyHandlers(kNotifyViewRestore, view, ownContext);
}

void VoruzoGraphicalObject::SetViewSplit(const VoruzoParamViewSplit* split, bool ownContext) {
  // Splits are kept per view kind, so this changes the entry of one kind and not the whole layout.
  if (split && ownContext) AddOrUpdateViewSplit(*split);
  NotifyHandlers(kNotifyViewSplit, split, ownContext);
}

void VoruzoGraphicalObject::SetViewIntegration(const VoruzoParamViewIntegration* integration,
                                               bool ownContext) {
  if (integration && ownContext) AddOrUpdateViewIntegration(*integration);
  NotifyHandlers(kNotifyViewIntegration, integration, ownContext);
}

void VoruzoGraphicalObject::Set3DAdjustment(const VoruzoParam3DAdjustment* adjustment,
                                            bool ownContext) {
  if (adjustment) m_adjustment3D = *adjustment;
  NotifyHandlers(kNotify3DAdjustment, adjustment, ownContext);
}

void VoruzoGraphicalObject::Set3DClasses(const VoruzoParam3DClasses* classes, bool ownContext) {
  if (classes) m_classes3D = *classes;
  NotifyHandlers(kNotify3DClasses, classes, ownContext);
}

void VoruzoGraphicalObject::Set3DTools(const VoruzoParam3DTools* tools, bool ownContext) {
  if (tools) m_tools3D = *tools;
  NotifyHandlers(kNotify3DTools, tools, ownContext);
}

void VoruzoGraphicalObject::SetMedicalObject(const VoruzoParamMedicalObject* object,
                                             bool ownContext) {
  if (object) m_medicalObject = *object;
  NotifyHandlers(kNotifyMedicalObject, object, ownContext);
}

void VoruzoGraphicalObject::SetContext(const VoruzoParamContext* context, bool ownContext) {
  if (context) {
    m_context = *context;
    // The parts are loaded before the handlers hear of the context, so a handler that asks this
    // object for values gets those of the new file.
    LoadContextParts(m_context.GetFile(), ownContext);
  }
  NotifyHandlers(kNotifyContext, context, ownContext);
}

void VoruzoGraphicalObject::SaveContext(const VoruzoParamContext* context, bool ownContext) {
  // Writes to the file the parameter names without making it this object's context. The result is
  // dropped here; a caller learns of a failed write through a ContextSaveFailures scope.
  if (context) SaveContextParts(context->GetFile(), ownContext);
  NotifyHandlers(kNotifyContextSave, context, ownContext);
}

// ---- forwarding operations ----------------------------------------------------------------

#define ZD_FORWARD_PARAM(op, Class, code)                                       \
  void VoruzoGraphicalObject::op(const Class* parameter, bool ownContext) {     \
    NotifyHandlers(code, parameter, ownContext);                                \
  }
// Flag-only operations pass the shared empty parameter, so the mediator receives a non-null
// pointer for these codes too.
#define ZD_FORWARD_FLAG(op, code)                                               \
  void VoruzoGraphicalObject::op(bool ownContext) {                             \
    NotifyHandlers(code, &EmptyParameter(), ownContext);                        \
  }

// None of these operations keeps its value, so nothing sent through them shows up in GetParameters
// or in later resets.
ZD_FORWARD_FLAG(QueryImageAdjustment, kNotifyImageAdjustmentQuery)
ZD_FORWARD_FLAG(PostScreenshot, kNotifyScreenshot)
ZD_FORWARD_PARAM(PostSnapshot, VoruzoParamPrint, kNotifySnapshot)
ZD_FORWARD_PARAM(PostMeasure, VoruzoParamMeasure, kNotifyMeasure)
ZD_FORWARD_PARAM(PostObjectCreationStart, VoruzoParamGraphicObject, kNotifyObjectCreationStart)
ZD_FORWARD_PARAM(PostObjectCreationAborted, VoruzoParamGraphicObject,
                 kNotifyObjectCreationAborted)
ZD_FORWARD_FLAG(PostReset3D, kNotifyReset3D)
ZD_FORWARD_FLAG(PostResetZoom2D, kNotifyResetZoom2D)
ZD_FORWARD_FLAG(PostResetCropTool, kNotifyResetCropTool)
ZD_FORWARD_PARAM(PostViewSlicing, VoruzoParamViewSlicing, kNotifyViewSlicing)
ZD_FORWARD_PARAM(PostParameters, VoruzoParameters, kNotifyParameters)
ZD_FORWARD_FLAG(PostParametersBegin, kNotifyParametersBegin)
ZD_FORWARD_FLAG(PostParametersEnd, kNotifyParametersEnd)
ZD_FORWARD_FLAG(PostInteractionStart, kNotifyInteractionStart)
ZD_FORWARD_FLAG(PostInteractionEnd, kNotifyInteractionEnd)
ZD_FORWARD_PARAM(PostColors, VoruzoParamColors, kNotifyColors)
ZD_FORWARD_PARAM(PostUnits, VoruzoParamUnits, kNotifyUnits)
ZD_FORWARD_PARAM(PostTemplates, VoruzoParamTemplates, kNotifyTemplates)
ZD_FORWARD_PARAM(Post3DScene, VoruzoParam3DScene, kNotify3DScene)
ZD_FORWARD_PARAM(PostImplant, VoruzoParamImplant, kNotifyImplant)
ZD_FORWARD_FLAG(PostImplantLibrary, kNotifyImplantLibrary)
ZD_FORWARD_PARAM(PostQuery3dAdjustementManager, VoruzoParam3DAdjustment,
                 kNotifyQuery3DAdjustmentManager)
ZD_FORWARD_PARAM(PostPrint, VoruzoParamPrint, kNotifyPrint)
ZD_FORWARD_PARAM(PostObjectCreated, VoruzoParamGraphicObject, kNotifyObjectCreated)
ZD_FORWARD_PARAM(PostGraphicObjectDeletion, VoruzoParamGraphicObject,
                 kNotifyGraphicObjectDeletion)
ZD_FORWARD_PARAM(PostGraphicObjectColor, VoruzoParamGraphicObject, kNotifyGraphicObjectColor)
ZD_FORWARD_PARAM(PostGraphicObjectValue, VoruzoParamGraphicObject, kNotifyGraphicObjectValue)
ZD_FORWARD_PARAM(PostCenterOnObject, VoruzoParamGraphicObject, kNotifyCenterOnObject)
ZD_FORWARD_PARAM(PostObjectSelection, VoruzoParamGraphicObject, kNotifyObjectSelection)
ZD_FORWARD_PARAM(PostGraphicObjectVisibility, VoruzoParamGraphicObject,
                 kNotifyGraphicObjectVisibility)
ZD_FORWARD_FLAG(PostAutoCreatePanoramicLine, kNotifyAutoCreatePanoramicLine)
ZD_FORWARD_PARAM(PostWheelMode, VoruzoParamWheelMode, kNotifyWheelMode)
ZD_FORWARD_PARAM(PostMouseMode, VoruzoParamMouseMode, kNotifyMouseMode)
ZD_FORWARD_PARAM(PostReformatVolume, VoruzoParamReformat, kNotifyReformatVolume)
ZD_FORWARD_PARAM(PostPrintWithTemplate, VoruzoParamPrint, kNotifyPrintWithTemplate)
ZD_FORWARD_PARAM(PostViewOrientation, VoruzoParamViewOrientation, kNotifyViewOrientation)
ZD_FORWARD_FLAG(PostViewClosing, kNotifyViewClosing)

#undef ZD_FORWARD_PARAM
#undef ZD_FORWARD_FLAG

// ---- medical object -------------------------------------------------------------------------

VoruzoMedicalObject* VoruzoGraphicalObject::GetMedicalObject() const {
  // Looked up by key at each call instead of being kept as a pointer, so the answer follows the
  // registry. The result can be null, and callers here check for it.
  return m_medicalObject.m_key.empty() ? nullptr : FindMedicalObject(m_medicalObject.m_key);
}

VoruzoMedicalObject* VoruzoGraphicalObject::GetCurrentMedicalObject() const {
  return GetMedicalObject();
}

wxString VoruzoGraphicalObject::GetMedicalObjectName() const {
  // The name is the full path of the medical object's file, not a display name.
  return m_medicalObject.m_file.GetFullPath();
}

// ---- values and layouts -----------------------------------------------------------------------

void VoruzoGraphicalObject::ResetValues(bool full) {
  // The partial form leaves image adjustment, interaction, opacity, levels, angles, maximised view
  // and working mode untouched; LoadContextParts uses it for another's context. Neither form
  // touches the 3D mode, visibility, medical object, 3D adjustment or 3D classes, and no handler
  // is notified.
  if (full) {
    m_imageAdjustment = VoruzoParamImageAdjustment(0.5, 0.5);
    m_interactionMode = VoruzoParamInteractionMode();
    m_opacity3D = VoruzoParam3DOpacity(0.0, 1.0, 1.0);
    m_levels = VoruzoParamLevels(0.0, 1.0);
    m_angles3D = VoruzoParam3DAngles(0.0, 0.0, 0.0);
    m_maximizedView = VoruzoParamView(0);
    m_workingMode = VoruzoParamWorkingMode(1);
  }
  m_showPlanes = VoruzoParamShowPlanes(true, true);
  m_cutPlaneMode = VoruzoParamCutPlaneMode(1);
  m_showCropTool = VoruzoParamShowCropTool(false);
  m_tools3D = VoruzoParam3DTools(false);
  ResetViewLayouts();
}

void VoruzoGraphicalObject::ResetViewLayouts() {
  m_viewSplits.clear();
  m_viewIntegrations.clear();
  // Visits 0, 1, 2, 4 and so on up to 16384, sixteen kinds in all. Zero needs its own step because
  // doubling it would never leave it.
  for (int kind = 0; kind <= kLastViewKind; kind = kind == 0 ? 1 : kind * 2) {
    AddOrUpdateViewSplit(VoruzoParamViewSplit(kind, 1, 1, 1));
    AddOrUpdateViewIntegration(VoruzoParamViewIntegration(kind, 1));
  }
}

// Keeps one entry per view kind. In an update, -1 means "leave as it is": an entry of (1, 1, 1)
// updated with (2, -1, -1) becomes (2, 1, 1).
void VoruzoGraphicalObject::AddOrUpdateViewSplit(const VoruzoParamViewSplit& split) {
  bool found = false;
  for (VoruzoParamViewSplit& entry : m_viewSplits) {
    if (entry.m_viewKind != split.m_viewKind) continue;
    if (split.m_first != -1) entry.m_first = split.m_first;
    if (split.m_second != -1) entry.m_second = split.m_second;
    if (split.m_step != -1) entry.m_step = split.m_step;
    found = true;
    break;
  }
  // ResetViewLayouts has already put in an entry for each kind of its series, so this serves a
  // kind outside it. The values are taken as given, -1 included.
  if (!found) m_viewSplits.push_back(split);
  // A split view shows single slices.
  if (split.m_first >= 2)
    AddOrUpdateViewIntegration(VoruzoParamViewIntegration(split.m_viewKind, 1));
}

void VoruzoGraphicalObject::AddOrUpdateViewIntegration(
    const VoruzoParamViewIntegration& integration) {
  // The old entry is erased and the new one appended, so the kind updated last stands last. The
  // loop must stop after the erase, which invalidates the iterator.
  for (auto it = m_viewIntegrations.begin(); it != m_viewIntegrations.end(); ++it) {
    if (it->m_viewKind == integration.m_viewKind) {
      m_viewIntegrations.erase(it);
      break;
    }
  }
  m_viewIntegrations.push_back(integration);
}

void VoruzoGraphicalObject::MergeVisibility(const VoruzoParamVisibility& visibility) {
  // Stored flags {1: false, 2: true} merged with {1: true} give {1: true, 2: true}.
  for (const auto& entry : visibility.m_flags) m_visibility.m_flags[entry.first] = entry.second;
}

// ---- parameter sets -------------------------------------------------------------------------

void VoruzoGraphicalObject::GetParameters(VoruzoParameters& parameters) const {
  using C = VoruzoParameters;
  // Collects the stored values that make up a parameter set. The context, the maximised view and
  // the layout name and description are not part of it.
  parameters.Set(C::Mode3D, m_mode3D, true);
  parameters.Set(C::InteractionMode, m_interactionMode, true);
  parameters.Set(C::ImageAdjustment, m_imageAdjustment, true);
  parameters.Set(C::Opacity3D, m_opacity3D, true);
  parameters.Set(C::Angles3D, m_angles3D, true);
  parameters.Set(C::Visibility, m_visibility, true);
  parameters.Set(C::ShowPlanes, m_showPlanes, true);
  parameters.Set(C::ShowCropTool, m_showCropTool, true);
  parameters.Set(C::Tools3D, m_tools3D, true);
  parameters.Set(C::Levels, m_levels, true);
  parameters.Set(C::WorkingMode, m_workingMode, true);
  parameters.Set(C::MedicalObject, m_medicalObject, true);
  parameters.Set(C::CutPlaneMode, m_cutPlaneMode, true);
  parameters.Set(C::Adjustment3D, m_adjustment3D, true);
  parameters.Set(C::Classes3D, m_classes3D, true);
  // Add instead of Set, because one code holds several members here: one split and one integration
  // for each view kind.
  for (const VoruzoParamViewSplit& split : m_viewSplits) parameters.Add(C::ViewSplit, split);
  for (const VoruzoParamViewIntegration& integration : m_viewIntegrations)
    parameters.Add(C::ViewIntegration, integration);
}

namespace {

// Null both when the set has no member for the code and when the member is of another class, so
// callers need a single test.
template <class P>
const P* FindMember(const VoruzoParameters& parameters, int code) {
  return dynamic_cast<const P*>(parameters.Find(code));
}

}  // namespace

// The medical object goes first, so handlers notified of the later values already find the new
// one. Members missing from the set are skipped and keep their stored value.
void VoruzoGraphicalObject::ApplyParameters(const VoruzoParameters& parameters) {
  using C = VoruzoParameters;
  // Copies first: handlers notified below may change the set the caller handed in.
  if (auto* p = FindMember<VoruzoParamMedicalObject>(parameters, C::MedicalObject)) {
    const VoruzoParamMedicalObject copy(*p);
    SetMedicalObject(&copy, true);
  }
  // Stored without a notification, as the working mode has no operation of its own here.
  if (auto* p = FindMember<VoruzoParamWorkingMode>(parameters, C::WorkingMode))
    m_workingMode = *p;
  // Copies the member into a local of its own class, then runs the storing operation on it with
  // the own-context flag, which both stores and notifies.
  auto apply = [&](auto* member, auto operation) {
    if (!member) return;
    const auto copy(*member);
    (this->*operation)(&copy, true);
  };
  apply(FindMember<VoruzoParamInteractionMode>(parameters, C::InteractionMode),
        &VoruzoGraphicalObject::SetInteractionMode);
  apply(FindMember<VoruzoParamMode3D>(parameters, C::Mode3D), &VoruzoGraphicalObject::SetMode3D);
  // Goes through SetLut2D, so handlers see the lookup-table code and not the image-adjustment one,
  // although both fill the same member.
  apply(FindMember<VoruzoParamImageAdjustment>(parameters, C::ImageAdjustment),
        &VoruzoGraphicalObject::SetLut2D);
  apply(FindMember<VoruzoParam3DAngles>(parameters, C::Angles3D),
        &VoruzoGraphicalObject::Set3DAngles);
  apply(FindMember<VoruzoParamVisibility>(parameters, C::Visibility),
        &VoruzoGraphicalObject::SetVisibility);
  apply(FindMember<VoruzoParamCutPlaneMode>(parameters, C::CutPlaneMode),
        &VoruzoGraphicalObject::SetCutPlaneMode);
  apply(FindMember<VoruzoParamShowPlanes>(parameters, C::ShowPlanes),
        &VoruzoGraphicalObject::SetShowPlanes);
  apply(FindMember<VoruzoParamShowCropTool>(parameters, C::ShowCropTool),
        &VoruzoGraphicalObject::SetShowCropTool);
  apply(FindMember<VoruzoParam3DTools>(parameters, C::Tools3D),
        &VoruzoGraphicalObject::Set3DTools);
  apply(FindMember<VoruzoParam3DAdjustment>(parameters, C::Adjustment3D),
        &VoruzoGraphicalObject::Set3DAdjustment);
  apply(FindMember<VoruzoParam3DClasses>(parameters, C::Classes3D),
        &VoruzoGraphicalObject::Set3DClasses);
  // All splits and integrations are copied out before the first one is applied. FindAll gives
  // pointers into the set, and a handler changing that set halfway would leave them dangling.
  std::vector<VoruzoParamViewSplit> splits;
  for (VoruzoParameter* member : parameters.FindAll(C::ViewSplit))
    if (auto* split = dynamic_cast<VoruzoParamViewSplit*>(member)) splits.push_back(*split);
  std::vector<VoruzoParamViewIntegration> integrations;
  for (VoruzoParameter* member : parameters.FindAll(C::ViewIntegration))
    if (auto* integration = dynamic_cast<VoruzoParamViewIntegration*>(member))
      integrations.push_back(*integration);
  // Splits come before integrations, because a split whose first value is 2 or more puts its
  // kind's integration back to 1. With a split of 2 and an integration of 5 for one kind, this
  // order ends with 5; the reverse would end with 1.
  for (const VoruzoParamViewSplit& split : splits) SetViewSplit(&split, true);
  for (const VoruzoParamViewIntegration& integration : integrations)
    SetViewIntegration(&integration, true);
}

bool VoruzoGraphicalObject::SetParameters(const VoruzoParameters& parameters, bool resetFirst) {
  // The begin and end codes bracket the individual notifications, letting handlers treat them as
  // one change.
  NotifyHandlers(kNotifyParametersBegin, &EmptyParameter(), true);
  if (resetFirst) {
    // Only the view layouts are reset. The current values are then sent through ApplyParameters,
    // so the handlers learn of the reset layouts before the new set arrives.
    ResetViewLayouts();
    VoruzoParameters current;
    GetParameters(current);
    ApplyParameters(current);
  }
  ApplyParameters(parameters);
  NotifyHandlers(kNotifyParametersEnd, &EmptyParameter(), true);
  return true;
}

// ---- context file ---------------------------------------------------------------------------

namespace {

// A file name that names a file: a name, and an absolute folder.
bool IsSetFile(const wxFileName& file) {
  return file.IsOk() && !file.GetName().empty() && file.IsAbsolute();
}

}  // namespace

bool VoruzoGraphicalObject::SaveVisuVolume(wxString& text) {
  // Cleared first, so the text is empty whenever the result is false.
  text.clear();
  // The cast gives null both without a medical object and for one that is not 3D; either way there
  // is no volume to save.
  auto* object = dynamic_cast<VoruzoMedicalObject3D*>(GetMedicalObject());
  if (!object) return false;
  std::string narrow;
  if (!object->SaveVisuContext(narrow)) return false;
  text = wxString::FromUTF8(narrow.data(), narrow.size());
  return true;
}

bool VoruzoGraphicalObject::LoadVisuVolume(const std::string& text) {
  auto* object = dynamic_cast<VoruzoMedicalObject3D*>(GetMedicalObject());
  if (!object) return false;
  // An empty text is handed on as well: LoadContextParts passes one when the analysis has no
  // volume part.
  object->SetVisuContext(text);
  return true;
}

bool VoruzoGraphicalObject::ImportGraphicObjects(const VoruzoParameters& parameters) {
  auto* object = dynamic_cast<VoruzoMedicalObject3D*>(GetMedicalObject());
  if (!object) return false;
  // A missing importer is not an error. The result is false only when there is no 3D medical
  // object.
  if (Importer()) Importer()(*object, parameters);
  return true;
}

namespace {

// The file as it stands: a write by the program puts a new file in place (another inode), and
// any other change moves its size or modification time.
struct FileIdentity {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  long long modifiedNs = 0;

  static FileIdentity Of(const wxFileName& file) {
    FileIdentity identity;
    struct stat status {};
    // Any failure of stat, not just a missing file, leaves the identity marked as not existing.
    if (::stat(file.GetFullPath().utf8_string().c_str(), &status) != 0) return identity;
    identity.exists = true;
    identity.device = status.st_dev;
    identity.inode = status.st_ino;
    identity.size = status.st_size;
    // Seconds and nanoseconds in one number, so two writes within a second can be told apart: 2 s
    // and 5 ns give 2000000005.
    identity.modifiedNs =
        static_cast<long long>(status.st_mtim.tv_sec) * 1000000000LL + status.st_mtim.tv_nsec;
    return identity;
  }
  // A missing file equals nothing, not even another missing one, so an absent file never counts as
  // unchanged.
  bool operator==(const FileIdentity& other) const {
    return exists && other.exists && device == other.device && inode == other.inode &&
           size == other.size && modifiedNs == other.modifiedNs;
  }
};

// The latest read only: reading another path within the scope replaces it.
struct SharedRead {
  wxString path;
  FileIdentity identity;
  std::shared_ptr<VoruzoContext> context;
  bool loaded = false;
};

// Counts the living scopes, so nested ones share the read and the outermost one drops it. There is
// no lock, so the scopes must all live on one thread.
int g_sharedReadScopes = 0;
std::unique_ptr<SharedRead> g_sharedRead;

// The analysis as the last write of a SharedContextWrites scope left it.
struct SharedWrite {
  wxString path;
  std::shared_ptr<VoruzoContext> context;
};
// Works as the read counter does: the kept analysis lasts until the outermost scope ends.
int g_sharedWriteScopes = 0;
std::unique_ptr<SharedWrite> g_sharedWrite;

// The analysis a graphical object writes its parts into: read from the file; or, within a
// SharedContextWrites scope, where the file is gone since an earlier write of the scope, the
// analysis that write left, to be written whole.
std::shared_ptr<VoruzoContext> ContextToWrite(const wxFileName& file) {
  // Loading the missing file would give an analysis with this object's parts alone. The kept one
  // still holds what the other objects of the scope wrote before the file vanished.
  if (g_sharedWrite && g_sharedWrite->path == file.GetFullPath() && !file.FileExists()) {
    wxLogMessage("The analysis %s was removed by another program while it was saved: it is "
                 "written again whole",
                 file.GetFullName());
    g_sharedWrite->context->ForgetWrittenState();
    return g_sharedWrite->context;
  }
  auto context = std::make_shared<VoruzoContext>();
  // The result is not looked at: what SaveContextParts reports is the outcome of the later Save.
  context->Load(file, wxFileName());
  return context;
}

// The analysis read (a missing file reads as an empty context); `loaded` false when it was not
// read. Within a SharedContextReads scope the read of the same unchanged file is reused; the
// caller's hold keeps it whatever a later read does.
std::shared_ptr<const VoruzoContext> ReadContext(const wxFileName& file, bool& loaded) {
  // Outside a scope nothing is kept, and each call reads the file anew.
  if (g_sharedReadScopes == 0) {
    auto context = std::make_shared<VoruzoContext>();
    loaded = file.FileExists() && context->Load(file, wxFileName());
    return context;
  }
  const wxString path = file.GetFullPath();
  // Read again when the path differs or the file changed since. Since a missing file never equals
  // its earlier identity, it is tried again at each call.
  if (!g_sharedRead || g_sharedRead->path != path ||
      !(g_sharedRead->identity == FileIdentity::Of(file))) {
    auto read = std::make_unique<SharedRead>();
    read->path = path;
    read->context = std::make_shared<VoruzoContext>();
    read->loaded = file.FileExists() && read->context->Load(file, wxFileName());
    // Taken after the read: a read that mends the file writes it first.
    read->identity = FileIdentity::Of(file);
    g_sharedRead = std::move(read);
  }
  loaded = g_sharedRead->loaded;
  return g_sharedRead->context;
}

// What this program last read or wrote of the parts of an analysis that the contexts of one
// medical object write back. Another program that opened the same analysis (a second
// workstation on a shared folder) changes the file when it saves; writing our parts over one it
// changed would lose that work without a word.
struct AnalysisStamp {
  wxString path;
  // The analysis the last save went beside, whose later saves go on to `path`.
  wxString movedFrom;
  // Lets ChangedElsewhere answer without reading the file when nothing about it has moved.
  FileIdentity identity;
  // By part: "VisuVolume", "SnapShots", or the identifier of a layout part.
  std::map<wxString, std::uint64_t> parts;
};

// By medical-object key. For the window's thread only.
std::map<std::string, AnalysisStamp>& Stamps() {
  static std::map<std::string, AnalysisStamp> stamps;
  return stamps;
}

// After a read (`read`) or a write of the analysis by a context of the medical object `key`:
// the parts that context writes back as they now stand in the file, its layout's part (none
// without a layout) and with `shared` the parts the own context writes. A read of another
// analysis, or a fresh read of the one saved beside, starts over; the pages of one request
// share one read, whose shared parts are taken once.
void NoteParts(const std::string& key, const wxFileName& file, const VoruzoContext& context,
               const wxString& group, const wxString& layout, bool shared, bool read) {
  // Without a medical object there is no key to file the stamp under.
  if (key.empty()) return;
  AnalysisStamp& stamp = Stamps()[key];
  const wxString path = file.GetFullPath();
  const FileIdentity identity = FileIdentity::Of(file);
  // A write to the same path keeps the digests of the parts other contexts noted. Forgetting them
  // would leave foreign changes to those parts unnoticed.
  if (stamp.path != path || (read && !stamp.movedFrom.empty())) stamp = AnalysisStamp();
  // Has to be worked out before path and identity are overwritten below. After the reset above the
  // path is empty, so it is false then.
  const bool sameRead = read && stamp.path == path && stamp.identity == identity;
  stamp.path = path;
  stamp.identity = identity;
  // The key joins group and layout with " - ", and ChangedElsewhere takes it apart again, so both
  // must use the same separator.
  if (!layout.empty())
    stamp.parts[group + " - " + layout] = context.PartDigest(wxString(), group, layout);
  if (shared)
    for (const char* part : {"VisuVolume", "SnapShots"})
      if (!sameRead || !stamp.parts.count(part))
        stamp.parts[part] = context.PartDigest(part, wxString(), wxString());
}

// Whether another program changed a part of the analysis the stamp knows since this one read
// or wrote it. The file unchanged as a whole is not read again.
bool ChangedElsewhere(const AnalysisStamp& stamp, const wxFileName& file) {
  // A file that is gone is no foreign change: nobody's work would be overwritten.
  if (!file.FileExists() || FileIdentity::Of(file) == stamp.identity) return false;
  VoruzoContext now;
  if (!now.Load(file, wxFileName())) return false;  // the save says why it cannot write
  // One differing digest is enough. Parts that the stamp does not know, such as a page only the
  // other program saved, do not count as a change.
  for (const auto& [part, digest] : stamp.parts) {
    const bool shared = part == "VisuVolume" || part == "SnapShots";
    // Split at the first separator: "A - B - C" gives group "A" and layout "B - C". A layout name
    // may therefore contain " - ", a group may not.
    const int separator = part.Find(" - ");
    const std::uint64_t found =
        shared || separator == wxNOT_FOUND
            ? now.PartDigest(part, wxString(), wxString())
            : now.PartDigest(wxString(), part.Left(separator), part.Mid(separator + 3));
    if (found != digest) return true;
  }
  return false;
}

}  // namespace

bool VoruzoGraphicalObject::SaveContextParts(const wxFileName& file, bool ownContext) {
  // Having no file to write to is not a failure, so the result is true.
  if (!IsSetFile(file)) return true;
  const std::shared_ptr<VoruzoContext> written = ContextToWrite(file);
  VoruzoContext& context = *written;
  // The specialty is part of the key, so pages with the same layout name in two specialties are
  // stored apart.
  const wxString key1 = GetSpecialtyKeyword(m_workingMode.m_specialty);
  if (!m_layoutName.empty()) {
    // When read back, a page is built from its "VisuLayout" description if there is one, and from
    // its parameter set only otherwise.
    context.RemoveParameters(key1, m_layoutName);
    // A page with no description to give (one whose layout was not built since the analysis
    // was read) keeps the layout part the analysis holds: removing it would lose the page's
    // layout of an earlier session.
    if (!m_layoutDescription.empty())
      context.SetPart(wxString::FromUTF8(m_layoutDescription.c_str()), wxS("VisuLayout"), key1,
                      m_layoutName);
    wxLogMessage("Add \"%s - %s\" part into context file %s", key1, m_layoutName,
                 file.GetFullName());
  }
  // Volume and snapshots are stored once per analysis, under no group or layout, so only the own
  // context writes them. When either cannot be produced, the part already in the analysis stays.
  if (ownContext) {
    wxString text;
    if (SaveVisuVolume(text)) context.SetPart(text, wxS("VisuVolume"), wxString(), wxString());
    wxString snapshots;
    if (VoruzoCore::SnapshotManager::GetInstance()->ToXmlString(&snapshots))
      context.SetPart(snapshots, wxS("SnapShots"), wxString(), wxString());
  }
  wxString why;
  if (context.Save(&why)) {
    // Noted only after a successful write, so the digests describe what the file really holds. The
    // shared parts are noted just when this context wrote them; otherwise a foreign change to them
    // would be taken for our own.
    NoteParts(GetMedicalObjectKey(), file, context, key1, m_layoutName, ownContext, false);
    // Keeps the whole analysis, not only this object's parts, so that ContextToWrite can restore
    // the file if it disappears before the next object of the scope saves.
    if (g_sharedWriteScopes > 0)
      g_sharedWrite = std::make_unique<SharedWrite>(SharedWrite{file.GetFullPath(), written});
    return true;
  }
  wxLogMessage("The context file %s is not written: %s", file.GetFullName(), why);
  // Without a living scope the reason goes to the log alone.
  if (g_saveFailures) g_saveFailures->Add(why);
  return false;
}

// Chooses where a save of this analysis should go: the file itself, the copy that an earlier save
// already went into, or a new analysis made beside it. An empty name means that no new analysis
// could be made.
wxFileName AnalysisSaveTarget(const VoruzoParamMedicalObject& object, const wxFileName& file,
                              bool& beside, bool othersSaving) {
  beside = false;
  auto found = Stamps().find(object.m_key);
  // Without a stamp this program has neither read nor written the analysis for that object, so
  // there is nothing to compare with.
  if (!IsSetFile(file) || found == Stamps().end()) return file;
  AnalysisStamp& stamp = found->second;
  const wxString path = file.GetFullPath();
  // After a save beside, the saves of `file` go on into the copy, which another program may
  // change as well (one that opened the copy): it is checked as the analysis was.
  const wxFileName target =
      !stamp.movedFrom.empty() && stamp.movedFrom == path ? wxFileName(stamp.path) : file;
  // While others are saving, an existing target is avoided without comparing any content. A stamp
  // for some other path says nothing about this target, which is then used as it is.
  if (stamp.path != target.GetFullPath() ||
      !(othersSaving ? target.FileExists() : ChangedElsewhere(stamp, target)))
    return target;
  // Both works are kept: ours goes into a new analysis of the volume, theirs stays as it is.
  wxFileName created;
  wxString why;
  if (!ContextIO::CreateContextBeside(created, target, object.m_file, &why)) {
    wxLogMessage("No analysis can be made beside %s: %s", target.GetFullName(), why);
    if (g_saveFailures)
      g_saveFailures->Add(_("another program changed the analysis since it was opened here, and "
                            "no new analysis can be made beside it") +
                          (why.empty() ? wxString() : " (" + why + ")"));
    // The empty name tells the caller that there is no target; beside stays false, as no copy
    // exists.
    return wxFileName();
  }
  wxLogMessage("The analysis %s %s: this one's parts go into %s", target.GetFullName(),
               othersSaving ? "is held by another program's save"
                            : "was changed by another program since it was read",
               created.GetFullName());
  // The new stamp starts without digests; the save that follows notes them through NoteParts.
  AnalysisStamp moved;
  moved.path = created.GetFullPath();
  // The name first asked for is kept, not that of the copy. Say A was saved into B, and B then
  // changes as well: the next copy C also records A, so later saves of A lead to C.
  moved.movedFrom = path;
  // Taken once the copy exists, so that its creation is not mistaken for another program's change.
  moved.identity = FileIdentity::Of(created);
  Stamps()[object.m_key] = moved;
  beside = true;
  return created;
}

SharedContextWrites::SharedContextWrites() { ++g_sharedWriteScopes; }

SharedContextWrites::~SharedContextWrites() {
  // Only the outermost scope lets go of the kept analysis; an inner one ending early must not take
  // it from the saves still to come.
  if (--g_sharedWriteScopes == 0) g_sharedWrite.reset();
}

SharedContextReads::SharedContextReads() { ++g_sharedReadScopes; }

SharedContextReads::~SharedContextReads() {
  // Callers that still hold the context keep it alive through their own shared pointer.
  if (--g_sharedReadScopes == 0) g_sharedRead.reset();
}

// Scopes nest like a stack and must end in reverse order. A failure reaches the innermost scope
// alone and is not passed on to the outer one.
ContextSaveFailures::ContextSaveFailures() : m_outer(g_saveFailures) { g_saveFailures = this; }

ContextSaveFailures::~ContextSaveFailures() { g_saveFailures = m_outer; }

void ContextSaveFailures::Add(const wxString& reason) {
  // Set even when the reason is empty, so a failure without an explanation still counts.
  m_failed = true;
  // Several pages failing for the same cause give their reason once.
  if (!reason.empty() && std::find(m_reasons.begin(), m_reasons.end(), reason) == m_reasons.end())
    m_reasons.push_back(reason);
}

wxString ContextSaveFailures::Reasons() const {
  wxString text;
  // The line break goes in front of every reason but the first, so the text has none at its end.
  for (const wxString& reason : m_reasons) text += (text.empty() ? wxString() : wxString("\n")) + reason;
  return text;
}

void VoruzoGraphicalObject::LoadContextParts(const wxFileName& file, bool ownContext) {
  // Without a layout of its own and for another's context there is nothing to read (an analysis
  // of a colour table of tens of thousands of entries takes a fifth of a second to read).
  if (!IsSetFile(file) || (m_layoutName.empty() && !ownContext)) return;
  // Reading never creates or rewrites the file: a missing file reads as an empty context.
  bool loaded = false;
  // This hold keeps the context alive through the notifications below, even if a handler causes
  // another read that replaces the shared one.
  const std::shared_ptr<const VoruzoContext> read = ReadContext(file, loaded);
  const VoruzoContext& context = *read;
  // Taken before ResetValues, which for an own context puts the working mode back to 1 and would
  // change the key.
  const wxString key1 = GetSpecialtyKeyword(m_workingMode.m_specialty);
  // Any context may be the one that writes the shared parts back.
  NoteParts(GetMedicalObjectKey(), file, context, key1, m_layoutName, true, true);
  if (!m_layoutName.empty()) {
    // Another's context gets the partial reset, so this object keeps its own adjustment, opacity,
    // levels and angles.
    ResetValues(ownContext);
    wxString description;
    if (loaded) context.GetPart(description, wxS("VisuLayout"), key1, m_layoutName);
    // Replaced even by an empty description, so a page never carries over the layout of the
    // analysis shown before.
    m_layoutDescription = std::string(description.utf8_str());
    VoruzoParameters parameters;
    // A stored description takes precedence; the parameter set is read only when there is none.
    const bool withParameters = description.empty();
    if (withParameters && loaded) {
      context.ReadParameters(
          [&parameters](const wxXmlNode& node) {
            // The part is the set's element itself, or an envelope around it.
            const wxXmlNode* element = &node;
            // No break: if several children carry the element name, the last one is read. With
            // none, the node itself is.
            for (const wxXmlNode* child = node.GetChildren(); child; child = child->GetNext())
              if (child->GetType() == wxXML_ELEMENT_NODE &&
                  child->GetName() == VoruzoParameters::GetElementName())
                element = child;
            parameters.ReadXml(element);
            return true;
          },
          key1, m_layoutName);
      // No reset is asked for, since ResetValues has just restored the view layouts.
      SetParameters(parameters, false);
    }
    VoruzoParamUnits units;
    units.Load(wxString());
    const int unit = units.GetUnit();
    // Only 1 and 2 pass unchanged; any other value, 3 for example, becomes 0. This comes before
    // the import of graphic objects, which then finds the unit already set.
    SetCurrentLengthUnit(unit == 1 || unit == 2 ? unit : 0);
    // Also runs when the file could not be read; the importer then gets an empty set.
    if (withParameters) ImportGraphicObjects(parameters);
    const VoruzoParamInteractionMode defaultMode;
    // Replaces the interaction mode the parameters may just have brought, so a page that was
    // loaded starts in the default mode. The value is stored although the flag is false.
    SetInteractionMode(&defaultMode, false);
    wxLogMessage("Load context \"%s - %s\" from file %s", key1, m_layoutName,
                 file.GetFullName());
  }
  if (ownContext) {
    std::string visual;
    if (loaded) context.GetPartText(visual, wxS("VisuVolume"), wxString(), wxString());
    LoadVisuVolume(visual);
    wxString snapshots;
    if (loaded && context.GetPart(snapshots, wxS("SnapShots"), wxString(), wxString())) {
      VoruzoCore::SnapshotManager* manager = VoruzoCore::SnapshotManager::GetInstance();
      // The folder is derived from the path of the analysis and is set before the snapshot list is
      // read.
      manager->SetFolder(wxFileName::DirName(
          wxString::FromUTF8(MakeSnapshotFolder(std::string(file.GetFullPath().utf8_str())))));
      manager->FromXmlString(snapshots);
    }
  }
}

}  // namespace ZenaraDental
