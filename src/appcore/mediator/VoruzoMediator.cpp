/*
 * Routes numbered messages both ways through one registry of (graphical object, handler) pairs.
 * SendRequest carries a handler's request to graphical objects chosen by the sender's medical
 * object, and Notify carries a message from one graphical object to its handlers. Both find the
 * operation for a code in kCodes, walk a copy of the receivers and re-check each before calling
 * it, because a receiver may change the registry during the call. The two count maps mirror the
 * registry and must change together with it. The instance deletes itself once the registry is
 * empty and no delivery runs.
 */
#include "appcore/mediator/VoruzoMediator.h"

#include <memory>

#include "appcore/mediator/NotificationCodes.h"
#include "appcore/mediator/VoruzoGraphicalObject.h"
#include "appcore/mediator/VoruzoNotificationHandler.h"
#include "appcore/medical/context/ContextIO.h"
#include "appcore/params/ValueParams.h"
#include "appcore/params/VoruzoParam3DAdjustment.h"
#include "appcore/params/VoruzoParam3DOpacity.h"
#include "appcore/params/VoruzoParam3DScene.h"
#include "appcore/params/VoruzoParamColors.h"
#include "appcore/params/VoruzoParamContext.h"
#include "appcore/params/VoruzoParamCutPlaneMode.h"
#include "appcore/params/VoruzoParamImageAdjustment.h"
#include "appcore/params/VoruzoParamImplant.h"
#include "appcore/params/VoruzoParamMeasure.h"
#include "appcore/params/VoruzoParamMouseMode.h"
#include "appcore/params/VoruzoParamPrint.h"
#include "appcore/params/VoruzoParamReformat.h"
#include "appcore/params/VoruzoParamTemplates.h"
#include "appcore/params/VoruzoParamUnits.h"
#include "appcore/params/VoruzoParamViewIntegration.h"
#include "appcore/params/VoruzoParamViewOrientation.h"
#include "appcore/params/VoruzoParamVisibilityFlag.h"
#include "appcore/params/VoruzoParameters.h"
#include "image/ZDDebuggerString.h"

#include <wx/colour.h>
#include <wx/filename.h>

#include <array>
#include <utility>
#include <vector>

namespace ZenaraDental {

namespace {

// Set by GetInstance and cleared by the destructor. There is no lock around it, so the calls must
// stay on one thread.
VoruzoMediator* g_mediator = nullptr;

using ObjectCall = void (*)(VoruzoGraphicalObject&, const VoruzoParameter*, bool);
using HandlerCall = void (*)(VoruzoNotificationHandler&, const VoruzoParameter*, bool);

// A parameter of another class arrives as null.
template <class P>
struct Route {
  // Op is a template argument, so each instantiation is a plain function whose address fits the
  // ObjectCall column. A null parameter stays null through dynamic_cast, so operations have to
  // accept null.
  template <void (VoruzoGraphicalObject::*Op)(const P*, bool)>
  static void ToObject(VoruzoGraphicalObject& object, const VoruzoParameter* p, bool own) {
    (object.*Op)(dynamic_cast<const P*>(p), own);
  }
  template <void (VoruzoNotificationHandler::*Op)(const P*, bool)>
  static void ToHandler(VoruzoNotificationHandler& handler, const VoruzoParameter* p, bool own) {
    (handler.*Op)(dynamic_cast<const P*>(p), own);
  }
};

// Tag for codes whose operations take only the own-context flag. It selects the specialization
// below, which drops the parameter.
struct FlagOnly {};
template <>
struct Route<FlagOnly> {
  template <void (VoruzoGraphicalObject::*Op)(bool)>
  static void ToObject(VoruzoGraphicalObject& object, const VoruzoParameter*, bool own) {
    (object.*Op)(own);
  }
  template <void (VoruzoNotificationHandler::*Op)(bool)>
  static void ToHandler(VoruzoNotificationHandler& handler, const VoruzoParameter*, bool own) {
    (handler.*Op)(own);
  }
};

// One message code with its two directions: SendRequest uses toObject, Notify uses toHandler.
struct CodeRow {
  int code;
  ObjectCall toObject;
  HandlerCall toHandler;
};

// Class must match the parameter type of both operations, otherwise the row does not compile.
#define ZD_CODE(code, Class, objectOp, handlerOp)                                     \
  CodeRow {                                                                           \
    code, &Route<Class>::ToObject<&VoruzoGraphicalObject::objectOp>,                  \
        &Route<Class>::ToHandler<&VoruzoNotificationHandler::handlerOp>               \
  }
#define ZD_FLAG(code, objectOp, handlerOp)                                            \
  CodeRow {                                                                           \
    code, &Route<FlagOnly>::ToObject<&VoruzoGraphicalObject::objectOp>,               \
        &Route<FlagOnly>::ToHandler<&VoruzoNotificationHandler::handlerOp>            \
  }

// Indexed by code; code 15 is the unused row.
const std::array<CodeRow, kNotifyLastCode + 1> kCodes = {{
    ZD_CODE(0, VoruzoParamMode3D, SetMode3D, OnMode3D),
    ZD_CODE(1, VoruzoParamMedicalObject, SetMedicalObject, OnMedicalObject),
    ZD_CODE(2, VoruzoParamContext, SetContext, OnContext),
    ZD_CODE(3, VoruzoParamContext, SaveContext, OnContextSave),
    ZD_CODE(4, VoruzoParamImageAdjustment, SetImageAdjustment, OnImageAdjustment),
    ZD_CODE(5, VoruzoParamImageAdjustment, SetLut2D, OnLut2DChanged),
    ZD_FLAG(6, QueryImageAdjustment, OnImageAdjustmentQuery),
    ZD_CODE(7, VoruzoParameters, PostParameters, OnParameters),
    ZD_FLAG(8, PostViewClosing, OnViewClosing),
    ZD_CODE(9, VoruzoParam3DOpacity, Set3DOpacity, On3DOpacity),
    ZD_CODE(10, VoruzoParamLevels, SetLevels, OnLevels),
    ZD_CODE(11, VoruzoParam3DAngles, Set3DAngles, On3DAngles),
    ZD_CODE(12, VoruzoParamVisibility, SetVisibility, OnVisibility),
    ZD_FLAG(13, PostScreenshot, OnScreenshot),
    ZD_CODE(14, VoruzoParamPrint, PostSnapshot, OnSnapshot),
    CodeRow{15, nullptr, nullptr},
    ZD_CODE(16, VoruzoParamShowPlanes, SetShowPlanes, OnShowPlanes),
    ZD_FLAG(17, PostReset3D, OnReset3D),
    ZD_CODE(18, VoruzoParamShowCropTool, SetShowCropTool, OnShowCropTool),
    ZD_FLAG(19, PostResetCropTool, OnResetCropTool),
    ZD_CODE(20, VoruzoParamView, MaximizeView, OnViewMaximize),
    ZD_CODE(21, VoruzoParamView, RestoreView, OnViewRestore),
    ZD_CODE(22, VoruzoParamViewSplit, SetViewSplit, OnViewSplit),
    ZD_CODE(23, VoruzoParamViewIntegration, SetViewIntegration, OnViewIntegration),
    ZD_CODE(24, VoruzoParamViewSlicing, PostViewSlicing, OnViewSlicing),
    ZD_FLAG(25, PostParametersBegin, OnParametersBegin),
    ZD_FLAG(26, PostParametersEnd, OnParametersEnd),
    ZD_FLAG(27, PostInteractionStart, OnInteractionStart),
    ZD_FLAG(28, PostInteractionEnd, OnInteractionEnd),
    ZD_CODE(29, VoruzoParamColors, PostColors, OnColors),
    ZD_CODE(30, VoruzoParamUnits, PostUnits, OnUnits),
    ZD_CODE(31, VoruzoParamTemplates, PostTemplates, OnTemplates),
    ZD_CODE(32, VoruzoParam3DScene, Post3DScene, On3DScene),
    ZD_CODE(33, VoruzoParamInteractionMode, SetInteractionMode, OnInteractionMode),
    ZD_CODE(34, VoruzoParamMeasure, PostMeasure, OnMeasureChanged),
    ZD_CODE(35, VoruzoParamCutPlaneMode, SetCutPlaneMode, OnCutPlaneMode),
    ZD_CODE(36, VoruzoParamImplant, PostImplant, OnImplantChanged),
    ZD_FLAG(37, PostImplantLibrary, OnImplantLibrary),
    ZD_CODE(38, VoruzoParamPrint, PostPrint, OnPrint),
    ZD_CODE(39, VoruzoParamGraphicObject, PostObjectSelection, OnObjectSelected),
    ZD_CODE(40, VoruzoParamGraphicObject, PostGraphicObjectColor, OnGraphicObjectColor),
    ZD_CODE(41, VoruzoParamGraphicObject, PostGraphicObjectDeletion, OnGraphicObjectDeletion),
    ZD_CODE(42, VoruzoParamGraphicObject, PostGraphicObjectVisibility,
            OnGraphicObjectVisibility),
    ZD_CODE(43, VoruzoParamGraphicObject, PostObjectCreationStart, OnObjectCreationStart),
    ZD_CODE(44, VoruzoParamGraphicObject, PostObjectCreated, OnObjectCreated),
    ZD_CODE(45, VoruzoParamGraphicObject, PostObjectCreationAborted, OnObjectCreationAborted),
    ZD_CODE(46, VoruzoParamGraphicObject, PostGraphicObjectValue, OnGraphicObjectValue),
    ZD_CODE(47, VoruzoParamGraphicObject, PostCenterOnObject, OnCenterOnObject),
    ZD_FLAG(48, PostAutoCreatePanoramicLine, OnAutoCreatePanoramicLine),
    ZD_CODE(49, VoruzoParam3DAdjustment, Set3DAdjustment, On3DAdjustmentChanged),
    ZD_CODE(50, VoruzoParam3DClasses, Set3DClasses, On3DClasses),
    ZD_CODE(51, VoruzoParamWheelMode, PostWheelMode, OnWheelMode),
    ZD_CODE(52, VoruzoParamMouseMode, PostMouseMode, OnMouseMode),
    ZD_FLAG(53, PostResetZoom2D, OnResetZoom2D),
    ZD_CODE(54, VoruzoParamReformat, PostReformatVolume, OnReformatVolume),
    ZD_CODE(55, VoruzoParamPrint, PostPrintWithTemplate, OnPrintWithTemplate),
    ZD_CODE(56, VoruzoParam3DTools, Set3DTools, On3DTools),
    ZD_CODE(57, VoruzoParamViewOrientation, PostViewOrientation, OnViewOrientation),
    ZD_CODE(58, VoruzoParam3DAdjustment, PostQuery3dAdjustementManager,
            OnQuery3dAdjustementManager),
}};

#undef ZD_CODE
#undef ZD_FLAG

// Returns null for a code that has no usable row, and both delivery methods then do nothing. The
// unused code is turned away here because its row holds null function pointers that must not be
// called.
const CodeRow* FindRow(int code) {
  if (code < 0 || code > kNotifyLastCode || code == kNotifyUnused15) return nullptr;
  const CodeRow& row = kCodes[static_cast<size_t>(code)];
  // Guards the rule that a row's position equals its code. If rows 20 and 21 were swapped, both
  // codes would find no row instead of running each other's operation.
  return row.code == code ? &row : nullptr;
}

}  // namespace

// Keeps the mediator alive while a delivery runs on it: the last unregistration during a
// delivery only marks it, and the outermost delivery deletes it on the way out.
class MediatorDeliveryScope {
 public:
  // Deliveries nest when a receiver sends another message. The depth then goes 1, 2, 1, 0, and
  // only the step to 0 can delete the mediator.
  explicit MediatorDeliveryScope(VoruzoMediator* mediator) : m_mediator(mediator) {
    ++m_mediator->m_deliveryDepth;
  }
  ~MediatorDeliveryScope() {
    --m_mediator->m_deliveryDepth;
    // May delete the mediator, so nothing may use it after the outermost scope has ended.
    m_mediator->DeleteIfUnused();
  }
  // A copy would lower the depth a second time for a single increment.
  MediatorDeliveryScope(const MediatorDeliveryScope&) = delete;
  MediatorDeliveryScope& operator=(const MediatorDeliveryScope&) = delete;

 private:
  VoruzoMediator* m_mediator;
};

// Fetch the pointer anew for each use rather than storing it: the last unregistration can delete
// the instance, and the next call here then creates another one.
VoruzoMediator* VoruzoMediator::GetInstance() {
  if (!g_mediator) g_mediator = new VoruzoMediator();
  return g_mediator;
}

VoruzoMediator* VoruzoMediator::GetExistingInstance() { return g_mediator; }

// Clearing the pointer lets GetInstance build a new instance instead of returning the deleted one.
VoruzoMediator::~VoruzoMediator() {
  if (g_mediator == this) g_mediator = nullptr;
}

void VoruzoMediator::RegisterHandler(VoruzoGraphicalObject* graphicalObject,
                                     VoruzoNotificationHandler* handler) {
  if (!graphicalObject || !handler) {
    ZDDebuggerString(__FILE__, __LINE__, "VoruzoMediator")(
        "RegisterHandler refused a null graphical object or handler");
    return;
  }
  // A multimap inserts after the elements with an equal key: registration order is kept.
  m_registry.emplace(graphicalObject, handler);
  // operator[] starts a missing count at 0, so the first pair gives 1. A pair registered twice
  // counts twice, matching its two registry entries.
  ++m_handlerPairs[handler];
  ++m_objectPairs[graphicalObject];
}

// Removes one pair and keeps both counts in step with it. An object with two handlers goes from 2
// to 1 and stays registered; the next removal drops its entry, so the IsRegistered lookups can
// test for mere presence.
void VoruzoMediator::Erase(
    std::multimap<VoruzoGraphicalObject*, VoruzoNotificationHandler*>::iterator it) {
  auto decrement = [](auto& counts, auto* key) {
    auto found = counts.find(key);
    if (found != counts.end() && --found->second <= 0) counts.erase(found);
  };
  decrement(m_handlerPairs, it->second);
  decrement(m_objectPairs, it->first);
  // Has to come last, because the counts above are found through the keys that the iterator points
  // to.
  m_registry.erase(it);
}

// The registry is keyed by graphical object, so finding a handler's pairs means walking all of it.
// The count lookup spares that walk for a handler that has none.
void VoruzoMediator::UnregisterHandler(VoruzoNotificationHandler* handler) {
  if (m_handlerPairs.count(handler)) {
    for (auto it = m_registry.begin(); it != m_registry.end();) {
      // Taken before the erase, which invalidates the iterator to the removed pair but leaves the
      // others valid.
      auto next = std::next(it);
      if (it->second == handler) Erase(it);
      it = next;
    }
  }
  // Has to be the last statement, since the object may no longer exist afterwards.
  DeleteIfUnused();
}

// Drops the pairs of one graphical object. Its handlers stay registered where they also have pairs
// with other objects.
void VoruzoMediator::UnregisterGraphicalObject(VoruzoGraphicalObject* graphicalObject) {
  auto range = m_registry.equal_range(graphicalObject);
  for (auto it = range.first; it != range.second;) {
    auto next = std::next(it);
    Erase(it);
    it = next;
  }
  DeleteIfUnused();
}

// Called after each removal and at the end of each delivery. With a delivery running the depth is
// above 0, so an emptied registry is left for the outermost scope to deal with.
void VoruzoMediator::DeleteIfUnused() {
  if (m_registry.empty() && m_deliveryDepth == 0) delete this;
}

bool VoruzoMediator::IsRegistered(const VoruzoNotificationHandler* handler) const {
  return m_handlerPairs.count(handler) != 0;
}

bool VoruzoMediator::IsRegistered(const VoruzoGraphicalObject* graphicalObject) const {
  return m_objectPairs.count(graphicalObject) != 0;
}

// Walks in registry order, which follows the graphical objects' keys and not the time of
// registration. For a handler connected to several objects, the one found here decides which
// medical object its requests are about.
VoruzoGraphicalObject* VoruzoMediator::FindGraphicalObject(
    const VoruzoNotificationHandler* handler) const {
  if (!handler || !IsRegistered(handler)) return nullptr;
  for (const auto& pair : m_registry)
    if (pair.second == handler) return pair.first;
  return nullptr;
}

void VoruzoMediator::SendRequest(VoruzoNotificationHandler* sender, int code,
                                 const VoruzoParameter* parameter) {
  const CodeRow* row = FindRow(code);
  // The sender's context and medical object, looked up before anything is delivered.
  VoruzoGraphicalObject* senderObject = FindGraphicalObject(sender);
  // Null when the sender is not registered or its object shows nothing. Such a request is dropped,
  // except for the medical object code, which has to work before anything is shown.
  VoruzoMedicalObject* senderMedical = senderObject ? senderObject->GetMedicalObject() : nullptr;
  if (!row || (!senderMedical && code != kNotifyMedicalObject)) return;

  // Declared before the other locals so that it is destroyed after them: the mediator may be
  // deleted at that point, and no member is touched later.
  MediatorDeliveryScope scope(this);
  // Each graphical object reads its parts of the analysis: one read serves them all.
  std::unique_ptr<SharedContextReads> sharedReads;
  // Exists only for this code and lives until the walk over the objects has finished.
  if (code == kNotifyContext) sharedReads = std::make_unique<SharedContextReads>();
  // The distinct graphical objects in registry order; receivers may register and unregister
  // while the request travels, so the walk uses this copy and re-checks each object.
  std::vector<VoruzoGraphicalObject*> objects;
  // m_objectPairs has one entry for each distinct graphical object, which is exactly the number
  // collected below.
  objects.reserve(m_objectPairs.size());
  // upper_bound jumps past the remaining pairs of the same object. With the keys A, A, B the walk
  // visits A and then B, so an object with several handlers gets the request once.
  for (auto it = m_registry.begin(); it != m_registry.end();
       it = m_registry.upper_bound(it->first))
    objects.push_back(it->first);

  for (VoruzoGraphicalObject* object : objects) {
    if (!IsRegistered(object)) continue;  // its context went away during this request
    // Read when the object's turn comes, so an object that an earlier receiver switched to another
    // medical object is left out.
    if (code != kNotifyMedicalObject && object->GetMedicalObject() != senderMedical) continue;
    // When the sender has no graphical object, the own-context flag is false for every receiver.
    row->toObject(*object, parameter, object == senderObject);
  }
}

// Sends to the handlers of one graphical object, without looking at medical objects. An object
// with no pairs gives an empty list and no calls.
void VoruzoMediator::Notify(VoruzoGraphicalObject* graphicalObject, int code,
                            const VoruzoParameter* parameter, bool ownContext) {
  const CodeRow* row = FindRow(code);
  if (!row) return;
  MediatorDeliveryScope scope(this);
  std::vector<VoruzoNotificationHandler*> handlers;
  auto range = m_registry.equal_range(graphicalObject);
  // Copied first, because a handler that connects or disconnects while being called changes the
  // range. Handlers added during the delivery do not get this message.
  for (auto it = range.first; it != range.second; ++it) handlers.push_back(it->second);
  for (VoruzoNotificationHandler* handler : handlers) {
    // A handler destroyed or disconnected by an earlier one in this delivery is skipped.
    if (!IsRegistered(handler)) continue;
    row->toHandler(*handler, parameter, ownContext);
  }
}

// Creates the mediator if this is the first registration.
void RegisterNotificationHandler(VoruzoGraphicalObject* graphicalObject,
                                 VoruzoNotificationHandler* handler) {
  VoruzoMediator::GetInstance()->RegisterHandler(graphicalObject, handler);
}

// Runs from handler destructors too, so it must not create a mediator just to remove nothing from
// it.
void UnregisterNotificationHandler(VoruzoNotificationHandler* handler) {
  if (VoruzoMediator* mediator = VoruzoMediator::GetExistingInstance())
    mediator->UnregisterHandler(handler);
}

namespace {

// Delivery finishes before SendRequest returns, so a reference to a temporary is enough. Receivers
// get a pointer that is valid only during the call.
void SendGraphicObject(VoruzoNotificationHandler* sender, int code,
                       const VoruzoParamGraphicObject& parameter) {
  VoruzoMediator::GetInstance()->SendRequest(sender, code, &parameter);
}

// Fills in only the identity. The callers add the one value their code carries, and the other
// fields keep what the constructor gave them.
VoruzoParamGraphicObject MakeObjectParam(int objectId, int objectKind) {
  VoruzoParamGraphicObject parameter;
  parameter.m_id = objectId;
  parameter.m_objectKind = objectKind;
  return parameter;
}

}  // namespace

// Carries red, green and blue only; the alpha of the colour is not passed on.
void RequestGraphicObjectColor(VoruzoNotificationHandler* sender, const wxColour& colour,
                               int objectId, int objectKind) {
  VoruzoParamGraphicObject parameter = MakeObjectParam(objectId, objectKind);
  parameter.m_red = colour.Red();
  parameter.m_green = colour.Green();
  parameter.m_blue = colour.Blue();
  SendGraphicObject(sender, kNotifyGraphicObjectColor, parameter);
}

void RequestGraphicObjectDeletion(VoruzoNotificationHandler* sender, int objectId,
                                  int objectKind) {
  SendGraphicObject(sender, kNotifyGraphicObjectDeletion, MakeObjectParam(objectId, objectKind));
}

void RequestGraphicObjectVisibility(VoruzoNotificationHandler* sender, bool visible,
                                    int objectId, int objectKind) {
  VoruzoParamGraphicObject parameter = MakeObjectParam(objectId, objectKind);
  parameter.m_visible = visible;
  SendGraphicObject(sender, kNotifyGraphicObjectVisibility, parameter);
}

void RequestGraphicObjectValue(VoruzoNotificationHandler* sender, double value, int objectId,
                               int objectKind) {
  VoruzoParamGraphicObject parameter = MakeObjectParam(objectId, objectKind);
  parameter.m_value = value;
  SendGraphicObject(sender, kNotifyGraphicObjectValue, parameter);
}

// Takes the kind before the id, the reverse of the other object helpers, and swaps them for
// MakeObjectParam. Both are int, so the compiler will not notice a mix-up.
void RequestCenterOnObject(VoruzoNotificationHandler* sender, int objectKind, int objectId) {
  SendGraphicObject(sender, kNotifyCenterOnObject, MakeObjectParam(objectId, objectKind));
}

bool RequestContext(VoruzoNotificationHandler* sender, const wxFileName& contextFile,
                    wxString* why, wxFileName* savedBeside) {
  // Cleared first, so that a name in it on return always means that the parts went to another
  // file.
  if (savedBeside) savedBeside->Clear();
  ContextSaveFailures failures;
  SharedContextWrites pages;
  // The parts go into the given file unless another program saved it since it was read here:
  // written over, that program's work (a second workstation's) would be lost without a word.
  // That check and the writes are one step for the programs saving there: checked apart, two
  // saves at one moment each found the file unchanged, and the later one replaced the earlier.
  const ZenaraDental::FileLock hold = ContextIO::HoldAnalyses(contextFile);
  // Stays the given file when the sender has no graphical object; SendRequest then has nobody to
  // deliver to.
  wxFileName target = contextFile;
  VoruzoMediator* mediator = VoruzoMediator::GetInstance();
  if (const VoruzoGraphicalObject* object = mediator->FindGraphicalObject(sender)) {
    bool beside = false;
    // The lock is a local of the whole function, so it covers both this choice and the writes
    // below. The last argument reports that the lock was found busy.
    target = AnalysisSaveTarget(object->GetMedicalObjectParam(), contextFile, beside,
                                hold.GetState() == ZenaraDental::FileLock::State::kBusy);
    if (beside && savedBeside) *savedBeside = target;
  }
  VoruzoParamContext parameter;
  parameter.SetFile(target);
  // Synchronous: the contexts have handled the save by the time the failures are read on the next
  // line.
  mediator->SendRequest(sender, kNotifyContextSave, &parameter);
  if (why) *why = failures.Reasons();
  return !failures.Any();
}

void RequestInteractionMode(VoruzoNotificationHandler* sender, int objectKind, int mode) {
  VoruzoParamInteractionMode parameter(objectKind, mode);
  VoruzoMediator::GetInstance()->SendRequest(sender, kNotifyInteractionMode, &parameter);
}

// The operations for this code take only the own-context flag, so the shared empty parameter
// carries no data.
void RequestAutoCreatePanoramicLine(VoruzoNotificationHandler* sender) {
  VoruzoMediator::GetInstance()->SendRequest(sender, kNotifyAutoCreatePanoramicLine,
                                             &EmptyParameter());
}

}  // namespace ZenaraDental
