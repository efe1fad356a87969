/*
 * Turns events of the visualisation library into application parameters and sends them through the
 * mediator. The handler listens to VoruzoVisuNotifier and is connected to a graphical object that
 * supplies its context, including the medical object's path. Most events go out with this handler
 * as sender, but events of a particular view use that view's handler. Requests for files and
 * implant models are answered through the caller's pointers instead. The instance exists from the
 * first GetInstance until Release, while the installed callbacks are kept apart from it.
 */
#include "appcore/bridge/VoruzoVisuNotificationHandler.h"

#include "appcore/bridge/BridgeConversions.h"
#include "appcore/bridge/ColorSetConversions.h"
#include "appcore/bridge/VisuConversions.h"
#include "appcore/bridge/VoruzoVisuNotifier.h"
#include "appcore/keywords/Keywords.h"
#include "appcore/mediator/NotificationCodes.h"
#include "appcore/mediator/VoruzoGraphicalObject.h"
#include "appcore/mediator/VoruzoMediator.h"
#include "appcore/messages/MessageBoxHook.h"
#include "appcore/messages/VoruzoMessage.h"
#include "appcore/messages/VoruzoMessageDispatcher.h"
#include "appcore/params/ValueParams.h"
#include "appcore/params/VoruzoParam3DAdjustment.h"
#include "appcore/params/VoruzoParam3DOpacity.h"
#include "appcore/params/VoruzoParamCutPlaneMode.h"
#include "appcore/params/VoruzoParamImageAdjustment.h"
#include "appcore/params/VoruzoParamImplant.h"
#include "appcore/params/VoruzoParamMeasure.h"
#include "appcore/params/VoruzoParamViewIntegration.h"
#include "appcore/params/VoruzoParamVisibilityFlag.h"
#include "presets/VoruzoRenderingManager.h"
#include "visu/objects/ObjectContainers.h"
#include "visu/pipelines/PipelineWnd.h"

#include <wx/colour.h>
#include <wx/intl.h>
#include <wx/log.h>

#include <utility>

namespace ZenaraDental {

namespace {

// Owned here: created on demand by GetInstance and deleted by Release.
VoruzoVisuNotificationHandler* g_handler = nullptr;

// The callback lives in a function-local static, so it can be installed before a handler exists
// and survives Release. It stays empty until set, hence the test before each use.
VoruzoVisuNotificationHandler::ViewHandlerFinder& Finder() {
  static VoruzoVisuNotificationHandler::ViewHandlerFinder finder;
  return finder;
}

VoruzoVisuNotificationHandler::CreationModeSetter& CreationMode() {
  static VoruzoVisuNotificationHandler::CreationModeSetter setter;
  return setter;
}

VoruzoVisuNotificationHandler::ImplantModelMaker& ImplantMaker() {
  static VoruzoVisuNotificationHandler::ImplantModelMaker maker;
  return maker;
}

// "VoruzoVisuNotificationHandler::<operation> : <values>", at information level.
void LogEvent(const char* operation, const wxString& values) {
  wxLogInfo("VoruzoVisuNotificationHandler::%s : %s", operation, values);
}

wxString Flag(bool value) { return wxString::Format("%d", value ? 1 : 0); }

}  // namespace

VoruzoVisuNotificationHandler* VoruzoVisuNotificationHandler::GetInstance() {
  if (!g_handler) g_handler = new VoruzoVisuNotificationHandler();
  return g_handler;
}

// Returns null when there is no handler, so code that shuts down or merely checks does not create
// one.
VoruzoVisuNotificationHandler* VoruzoVisuNotificationHandler::GetExistingInstance() {
  return g_handler;
}

void VoruzoVisuNotificationHandler::Release() {
  delete g_handler;
  g_handler = nullptr;
}

VoruzoVisuNotificationHandler::VoruzoVisuNotificationHandler()
    : m_graphicalObject(std::make_unique<VoruzoGraphicalObject>()) {
  // The context is connected before listening starts, so an event that arrives finds the handler
  // ready to send.
  ConnectTo(m_graphicalObject.get());
  VoruzoVisuNotifier::GetInstance()->AddListener(this);
}

VoruzoVisuNotificationHandler::~VoruzoVisuNotificationHandler() {
  // Asking for the existing notifier avoids creating one during shutdown. Listening stops first,
  // so no event reaches a handler that is partly taken down.
  if (VoruzoVisuNotifier* notifier = VoruzoVisuNotifier::GetExistingInstance())
    notifier->RemoveListener(this);
  // Disconnect before the context goes, so the bus never holds a pair with a dead object.
  UnregisterNotificationHandler(this);
  m_graphicalObject.reset();
  // The global pointer is cleared only if it refers to this object, so destroying another instance
  // leaves it valid.
  if (g_handler == this) g_handler = nullptr;
}

// The handler does not own the 3D view handlers, so a view must be forgotten before it is
// destroyed; otherwise OnPipelineViewStep would send through a dangling pointer. Both slots are
// tested because the same handler may sit in each.
void VoruzoVisuNotificationHandler::ForgetView3DHandler(
    const VoruzoNotificationHandlerDefault* handler) {
  if (!handler) return;
  if (m_view3DHandler == handler) m_view3DHandler = nullptr;
  if (m_floatingView3DHandler == handler) m_floatingView3DHandler = nullptr;
}

void VoruzoVisuNotificationHandler::SetViewHandlerFinder(ViewHandlerFinder finder) {
  // An empty finder is accepted and turns off the split and thickness notifications, leaving only
  // their log lines.
  Finder() = std::move(finder);
}

void VoruzoVisuNotificationHandler::SetCreationModeSetter(CreationModeSetter setter) {
  CreationMode() = std::move(setter);
}

void VoruzoVisuNotificationHandler::SetImplantModelMaker(ImplantModelMaker maker) {
  ImplantMaker() = std::move(maker);
}

void VoruzoVisuNotificationHandler::Send(VoruzoNotificationHandler* sender, int code,
                                         const VoruzoParameter& parameter) {
  // Callers often pass a temporary that dies when this call returns, so a receiver that needs the
  // parameter later has to copy it.
  VoruzoMediator::GetInstance()->SendRequest(sender, code, &parameter);
}

// Gives the medical object's path as UTF-8. Without a graphical object the result is empty, which
// makes a save answer "error" and a load answer an empty string.
std::string VoruzoVisuNotificationHandler::ReferencePath() const {
  if (!m_graphicalObject) return std::string();
  return std::string(m_graphicalObject->GetMedicalObjectName().utf8_str());
}

void VoruzoVisuNotificationHandler::OnObjectCreation(int event, CGraphicObjectContainer* record,
                                                     bool failed) {
  // Without a record the parameter goes out as constructed, so the notification is still sent.
  VoruzoParamGraphicObject object;
  if (record) ContainerToGraphicObjectParam(*record, object);
  // A failed finish (event 2) and a stop (event 1) send the same abort code. An event outside 0 to
  // 2 sends nothing but still sets the status text to "Ready".
  if (event == 2) {
    if (!failed) {
      Send(this, kNotifyObjectCreated, object);
    } else {
      Send(this, kNotifyObjectCreationAborted, object);
    }
  } else if (event == 0) {
    Send(this, kNotifyObjectCreationStart, object);
  } else if (event == 1) {
    Send(this, kNotifyObjectCreationAborted, object);
  }
  // The status bar says the work is over before a failure's box waits for the user.
  const bool active = event == 0;
  const wxString text = active ? wxGetTranslation("Creation Mode: double click to terminate.")
                               : wxGetTranslation("Ready");
  // An installed setter replaces the status message; the dispatcher is used only when there is
  // none.
  if (CreationMode()) {
    CreationMode()(active, text);
  } else {
    VoruzoMessage message(kMessageStatus, text, -1.0);
    VoruzoMessageDispatcher::GetInstance()->Dispatch(message);
  }
  // Only a failed finish opens a box; a stop ends quietly. The abort notification has already gone
  // out, so receivers do not wait for the user to close it.
  if (event == 2 && failed) {
    // A segmentation that finds no tooth says where its seed belongs.
    const wxString why = ObjectKindFamily(object.m_objectKind) == kObjectKindSegmentation
                             ? wxGetTranslation("The segmentation found no tooth at that point.") +
                                   "\n" +
                                   wxGetTranslation("Click again with the seed inside a tooth's "
                                                    "crown, in any 2D view.")
                             : wxGetTranslation("Creation fails");
    ShowMessageBox(why, wxGetTranslation("Warning"), wxOK | wxICON_EXCLAMATION | wxCENTRE);
  }
}

void VoruzoVisuNotificationHandler::OnSplitView(CPipelineWnd* window, int splitMode) {
  if (!window) return;
  const int kind = PipelineTypeToViewKind(window->GetPipelineType());
  // Both counts are replaced by the grid of the mode: mode 4 gives 1 x 5, an unknown mode 1 x 1.
  int first = 1, second = 1;
  SplitModeToGrid(splitMode, first, second);
  LogEvent("OnSplitView",
           wxString::Format("%s %d x %d", GetViewKindKeyword(kind), first, second));
  VoruzoNotificationHandlerDefault* view = Finder() ? Finder()(window) : nullptr;
  // The view's own handler is the sender, so the request is tied to that view and not to this
  // handler. The final -1 says that no step is carried. When no view is found for the window, the
  // event ends with the log line.
  if (view) Send(view, kNotifyViewSplit, VoruzoParamViewSplit(kind, first, second, -1));
}

void VoruzoVisuNotificationHandler::OnThickness(CPipelineWnd* window, unsigned int thickness) {
  if (!window) return;
  const int kind = PipelineTypeToViewKind(window->GetPipelineType());
  LogEvent("OnThickness", wxString::Format("%s %u", GetViewKindKeyword(kind), thickness));
  // The window is resolved anew for each event, so no view handler is stored that could outlive
  // its view.
  VoruzoNotificationHandlerDefault* view = Finder() ? Finder()(window) : nullptr;
  if (view)
    Send(view, kNotifyViewIntegration,
         VoruzoParamViewIntegration(kind, static_cast<int>(thickness)));
}

void VoruzoVisuNotificationHandler::OnMeasure(int measureKind, int measureId, double value) {
  // The incoming kind is a graphic-object row and is translated first: row 3 becomes measure type
  // 1. Each measure is announced in opaque green with an empty text.
  Send(this, kNotifyMeasure,
       VoruzoParamMeasure(GraphicObjectRowToMeasureType(measureKind), measureId, 0, value,
                          wxColour(0, 255, 0, 255), true, wxString()));
}

void VoruzoVisuNotificationHandler::OnPipelineViewStep(int pipelineType, int step) {
  const int kind = PipelineTypeToViewKind(pipelineType);
  LogEvent("OnPipelineViewStep", wxString::Format("%s %d", GetViewKindKeyword(kind), step));
  // A step shares its notification code with a split. The counts are -1 here and the step is -1 in
  // OnSplitView, which lets a receiver tell the two apart.
  const VoruzoParamViewSplit split(kind, -1, -1, step);
  // The docked and the floating slot are served independently, and an empty one is skipped.
  if (m_view3DHandler) Send(m_view3DHandler, kNotifyViewSplit, split);
  if (m_floatingView3DHandler) Send(m_floatingView3DHandler, kNotifyViewSplit, split);
}

void VoruzoVisuNotificationHandler::OnImplant(CGraphicObjectContainer* record) {
  VoruzoParamImplant implant;
  // A null record, or one that is no implant, leaves the parameter as constructed, and it is sent
  // all the same.
  if (record) ImplantContainerToParam(*record, implant);
  Send(this, kNotifyImplant, implant);
}

void VoruzoVisuNotificationHandler::OnLut2D(const double* values) {
  // A null pointer drops the event altogether, without a log line. Otherwise the array must hold
  // at least two values.
  if (!values) return;
  LogEvent("OnLut2D", wxString::Format("%g , %g", values[0], values[1]));
  Send(this, kNotifyLut2D, VoruzoParamImageAdjustment(values[0], values[1]));
}

void VoruzoVisuNotificationHandler::OnLut3DOpacity(const double* values) {
  // Three values are read here, against two for the 2D and colour tables.
  if (!values) return;
  LogEvent("OnLut3DOpacity", wxString::Format("%g , %g , %g", values[0], values[1], values[2]));
  Send(this, kNotify3DOpacity, VoruzoParam3DOpacity(values[0], values[1], values[2]));
}

void VoruzoVisuNotificationHandler::OnLut3DColor(const double* values) {
  if (!values) return;
  LogEvent("OnLut3DColor", wxString::Format("%g , %g", values[0], values[1]));
  Send(this, kNotifyLevels, VoruzoParamLevels(values[0], values[1]));
}

void VoruzoVisuNotificationHandler::On3DAdjustment(const R3D::Container::Rendering* rendering) {
  VoruzoParam3DAdjustment adjustment;
  // This copies numbers and classes only, so the name and key are still to be filled in below. A
  // null rendering leaves the adjustment at its defaults, yet it still becomes the current set and
  // is sent.
  if (rendering) RenderingToAdjustment(*rendering, adjustment);
  // A rendering whose colour set is one of the manager's (the one the user chose, kept in the
  // volume's analysis) comes back under that set's name and key.
  ColorSetData chosen;
  if (rendering && !rendering->colorSet.Id.empty() &&
      VoruzoRenderingManager::GetInstance()->GetColorSetData(rendering->colorSet.Id, chosen)) {
    // Only the label and key come from the manager's entry. The numbers remain those of the
    // rendering, so values that differ from the stored set are kept under its name.
    adjustment.m_colorSetName = wxString::FromUTF8(chosen.label.c_str());
    adjustment.m_colorSetId = wxString::FromUTF8(chosen.key.c_str());
  } else {
    adjustment.m_colorSetName = wxGetTranslation("visu color set");
    // This key also tells AdjustmentToRendering not to write the placeholder name into a rendering
    // later.
    adjustment.m_colorSetId = wxString::FromUTF8(kAppliedColorSetId);
  }
  ColorSetData data;
  ConvertAdjustmentToColorSetData(adjustment, data);
  // The manager is updated before anything is sent, so a receiver that asks it for the current
  // colour set already gets the new one.
  VoruzoRenderingManager::GetInstance()->SetCurrentColorSet(data);
  wxLogInfo("VoruzoVisuNotificationHandler::On3DAdjustment : %s", adjustment.ToString());
  Send(this, kNotify3DAdjustment, adjustment);
  // The classes follow as a notification of their own, after the adjustment, for receivers that
  // handle only the class list.
  VoruzoParam3DClasses classes;
  classes.m_classes = adjustment.m_classes;
  Send(this, kNotify3DClasses, classes);
}

void VoruzoVisuNotificationHandler::On2DPlanesVisibility(bool visible) {
  // This event is only logged; no notification follows.
  LogEvent("On2DPlanesVisibility", Flag(visible));
}

void VoruzoVisuNotificationHandler::On3DPlanesVisibility(bool visible) {
  LogEvent("On3DPlanesVisibility", Flag(visible));
  Send(this, kNotifyShowPlanes, VoruzoParamShowPlanes(true, visible));
}

void VoruzoVisuNotificationHandler::OnCropToolVisibility(bool visible) {
  LogEvent("OnCropToolVisibility", Flag(visible));
  Send(this, kNotifyShowCropTool, VoruzoParamShowCropTool(visible));
}

void VoruzoVisuNotificationHandler::OnCropToolState(bool active) {
  LogEvent("OnCropToolState", Flag(active));
  // The tool's state goes out under the same code and parameter type as its visibility, so
  // receivers cannot tell the two events apart.
  Send(this, kNotifyShowCropTool, VoruzoParamShowCropTool(active));
}

void VoruzoVisuNotificationHandler::On3DPlanesMode(int mode) {
  LogEvent("On3DPlanesMode", wxString::Format("%d", mode));
  // The log shows the library's raw mode, while the parameter carries the reduced one: mode 5 is
  // logged as 5 and sent as 0.
  Send(this, kNotifyCutPlaneMode, VoruzoParamCutPlaneMode(CutPlaneModeFromLibrary(mode)));
}

void VoruzoVisuNotificationHandler::OnGraphicObjectsVisibility(int objectKind, bool visible) {
  LogEvent("OnGraphicObjectsVisibility", wxString::Format("%d , %d", objectKind, visible ? 1 : 0));
  VoruzoParamGraphicObject object;
  // The event concerns a whole kind of objects, so the id is -1 and no single object is named. The
  // kind arrives as a row: 12 becomes 2048.
  object.m_id = -1;
  object.m_objectKind = GraphicObjectRowToTypeBits(objectKind);
  object.m_visible = visible;
  Send(this, kNotifyGraphicObjectVisibility, object);
}

void VoruzoVisuNotificationHandler::OnSaveObjectData(const std::string& content,
                                                     std::string* result) {
  // The file is written only when the caller supplies a place for the answer, because without the
  // UID it could not be found again.
  if (result) *result = SaveObjectDataFile(content, ReferencePath());
}

void VoruzoVisuNotificationHandler::OnLoadObjectData(const std::string& name,
                                                     std::string* result) {
  // The name is a UID handed out by an earlier save. The folder follows the current medical
  // object, so the file is found only while that object's path has the same folder.
  if (result) *result = LoadObjectDataFile(name, ReferencePath());
}

void VoruzoVisuNotificationHandler::OnGetImplantModelFile(std::string* reference, double height,
                                                          double topRadius, double bottomRadius,
                                                          std::string* file) {
  // Without an installed maker, both the reference and the file name stay as the caller set them.
  if (ImplantMaker()) ImplantMaker()(reference, height, topRadius, bottomRadius, file);
}

void VoruzoVisuNotificationHandler::OnObjectSelection(int objectKind, unsigned int objectId) {
  LogEvent("OnObjectSelection", wxString::Format("%d , %u", objectKind, objectId));
  VoruzoParamGraphicObject object;
  // Only the id and the kind are filled in; the other fields keep their constructed values and say
  // nothing about the selected object.
  object.m_id = static_cast<int>(objectId);
  object.m_objectKind = GraphicObjectRowToTypeBits(objectKind);
  Send(this, kNotifyObjectSelection, object);
}

}  // namespace ZenaraDental
