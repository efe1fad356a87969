/*
 * Checks how the mediator routes a request from a sending handler to the handlers registered with
 * graphical objects. Handlers are joined to graphical objects with ConnectTo, a request is sent
 * with a code and a parameter, and the calls recorded by each handler are compared with what
 * should have arrived. A table pairs every code with its parameter class and handler operation,
 * and drives the broadest test. The others cover changes of registration, also in the middle of a
 * delivery, the lifetime of the single mediator instance, and the Request helpers. All tests share
 * that one instance, so each must end with no handler registered or the fixture's TearDown fails.
 */
#include "RecordingHandler.h"

#include "appcore/mediator/NotificationCodes.h"
#include "appcore/mediator/VoruzoMediator.h"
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

#include <gtest/gtest.h>
#include <wx/colour.h>

#include <functional>
#include <map>
#include <memory>

using namespace ZenaraDental;
using zdtest::RecordingHandler;
using zdtest::TestGraphicalObject;

namespace {

// One parameter of each class that travels with a code, made by its class name.
std::unique_ptr<VoruzoParameter> MakeParameter(const std::string& className) {
  // Built once, at the first call. Each entry is a function and not a ready object, so every
  // lookup gives a new parameter owned by the caller. A class named in kMediatorCodeRows needs an
  // entry here too.
  static const std::map<std::string, std::function<std::unique_ptr<VoruzoParameter>()>> kMakers =
      {
          {"VoruzoParamMode3D", [] { return std::make_unique<VoruzoParamMode3D>(3); }},
          {"VoruzoParamMedicalObject", [] { return std::make_unique<VoruzoParamMedicalObject>(); }},
          {"VoruzoParamContext", [] { return std::make_unique<VoruzoParamContext>(); }},
          {"VoruzoParamImageAdjustment",
           [] { return std::make_unique<VoruzoParamImageAdjustment>(0.2, 0.7); }},
          {"VoruzoParameters", [] { return std::make_unique<VoruzoParameters>(); }},
          {"VoruzoParam3DOpacity", [] { return std::make_unique<VoruzoParam3DOpacity>(0.1, 0.9, 0.5); }},
          {"VoruzoParamLevels", [] { return std::make_unique<VoruzoParamLevels>(0.3, 0.6); }},
          {"VoruzoParam3DAngles", [] { return std::make_unique<VoruzoParam3DAngles>(1, 2, 3); }},
          {"VoruzoParamVisibility", [] { return std::make_unique<VoruzoParamVisibility>(); }},
          {"VoruzoParamPrint", [] { return std::make_unique<VoruzoParamPrint>(); }},
          {"VoruzoParamShowPlanes", [] { return std::make_unique<VoruzoParamShowPlanes>(false, true); }},
          {"VoruzoParamShowCropTool", [] { return std::make_unique<VoruzoParamShowCropTool>(true); }},
          {"VoruzoParamView", [] { return std::make_unique<VoruzoParamView>(4); }},
          {"VoruzoParamViewSplit", [] { return std::make_unique<VoruzoParamViewSplit>(4, 1, 1, 2); }},
          {"VoruzoParamViewIntegration",
           [] { return std::make_unique<VoruzoParamViewIntegration>(4, 5); }},
          {"VoruzoParamViewSlicing", [] { return std::make_unique<VoruzoParamViewSlicing>(4, 2.5); }},
          {"VoruzoParamColors", [] { return std::make_unique<VoruzoParamColors>(); }},
          {"VoruzoParamUnits", [] { return std::make_unique<VoruzoParamUnits>(); }},
          {"VoruzoParamTemplates", [] { return std::make_unique<VoruzoParamTemplates>(); }},
          {"VoruzoParam3DScene", [] { return std::make_unique<VoruzoParam3DScene>(); }},
          {"VoruzoParamInteractionMode",
           [] { return std::make_unique<VoruzoParamInteractionMode>(2048, 7); }},
          {"VoruzoParamMeasure", [] { return std::make_unique<VoruzoParamMeasure>(); }},
          {"VoruzoParamCutPlaneMode", [] { return std::make_unique<VoruzoParamCutPlaneMode>(2); }},
          {"VoruzoParamImplant", [] { return std::make_unique<VoruzoParamImplant>(); }},
          {"VoruzoParamGraphicObject", [] { return std::make_unique<VoruzoParamGraphicObject>(); }},
          {"VoruzoParam3DAdjustment", [] { return std::make_unique<VoruzoParam3DAdjustment>(); }},
          {"VoruzoParam3DClasses", [] { return std::make_unique<VoruzoParam3DClasses>(); }},
          {"VoruzoParamWheelMode", [] { return std::make_unique<VoruzoParamWheelMode>(true); }},
          {"VoruzoParamMouseMode", [] { return std::make_unique<VoruzoParamMouseMode>(1, 2, 3); }},
          {"VoruzoParamReformat",
           [] { return std::make_unique<VoruzoParamReformat>("a", "b", 0.2); }},
          {"VoruzoParam3DTools", [] { return std::make_unique<VoruzoParam3DTools>(true); }},
          {"VoruzoParamViewOrientation", [] { return std::make_unique<VoruzoParamViewOrientation>(); }},
      };
  // An unknown name gives null instead of an exception; the table test turns that into a failure
  // that prints the name.
  auto it = kMakers.find(className);
  return it == kMakers.end() ? nullptr : it->second();
}

// The mediator's codes: the parameter class each carries ("" for the flag alone) and the handler
// operation that gets it.
struct MediatorCodeRow {
  int code;
  // Also the key looked up by MakeParameter, so the spelling must match there. It is never null:
  // the tests read its first character to tell a flag-only code.
  const char* parameterClass;
  // Compared with the text RecordingHandler makes from the method's name through the preprocessor,
  // so it must be spelled exactly like the method, as in OnQuery3dAdjustementManager.
  const char* handlerOperation;
};
// The codes run from 0 to 58 without 15, which gives 58 rows. A code added to or removed from the
// mediator needs its row changed here, and the total at the end of the table test with it.
const MediatorCodeRow kMediatorCodeRows[] = {
    {0, "VoruzoParamMode3D", "OnMode3D"},
    {1, "VoruzoParamMedicalObject", "OnMedicalObject"},
    {2, "VoruzoParamContext", "OnContext"},
    {3, "VoruzoParamContext", "OnContextSave"},
    {4, "VoruzoParamImageAdjustment", "OnImageAdjustment"},
    {5, "VoruzoParamImageAdjustment", "OnLut2DChanged"},
    {6, "", "OnImageAdjustmentQuery"},
    {7, "VoruzoParameters", "OnParameters"},
    {8, "", "OnViewClosing"},
    {9, "VoruzoParam3DOpacity", "On3DOpacity"},
    {10, "VoruzoParamLevels", "OnLevels"},
    {11, "VoruzoParam3DAngles", "On3DAngles"},
    {12, "VoruzoParamVisibility", "OnVisibility"},
    {13, "", "OnScreenshot"},
    {14, "VoruzoParamPrint", "OnSnapshot"},
    {16, "VoruzoParamShowPlanes", "OnShowPlanes"},
    {17, "", "OnReset3D"},
    {18, "VoruzoParamShowCropTool", "OnShowCropTool"},
    {19, "", "OnResetCropTool"},
    {20, "VoruzoParamView", "OnViewMaximize"},
    {21, "VoruzoParamView", "OnViewRestore"},
    {22, "VoruzoParamViewSplit", "OnViewSplit"},
    {23, "VoruzoParamViewIntegration", "OnViewIntegration"},
    {24, "VoruzoParamViewSlicing", "OnViewSlicing"},
    {25, "", "OnParametersBegin"},
    {26, "", "OnParametersEnd"},
    {27, "", "OnInteractionStart"},
    {28, "", "OnInteractionEnd"},
    {29, "VoruzoParamColors", "OnColors"},
    {30, "VoruzoParamUnits", "OnUnits"},
    {31, "VoruzoParamTemplates", "OnTemplates"},
    {32, "VoruzoParam3DScene", "On3DScene"},
    {33, "VoruzoParamInteractionMode", "OnInteractionMode"},
    {34, "VoruzoParamMeasure", "OnMeasureChanged"},
    {35, "VoruzoParamCutPlaneMode", "OnCutPlaneMode"},
    {36, "VoruzoParamImplant", "OnImplantChanged"},
    {37, "", "OnImplantLibrary"},
    {38, "VoruzoParamPrint", "OnPrint"},
    {39, "VoruzoParamGraphicObject", "OnObjectSelected"},
    {40, "VoruzoParamGraphicObject", "OnGraphicObjectColor"},
    {41, "VoruzoParamGraphicObject", "OnGraphicObjectDeletion"},
    {42, "VoruzoParamGraphicObject", "OnGraphicObjectVisibility"},
    {43, "VoruzoParamGraphicObject", "OnObjectCreationStart"},
    {44, "VoruzoParamGraphicObject", "OnObjectCreated"},
    {45, "VoruzoParamGraphicObject", "OnObjectCreationAborted"},
    {46, "VoruzoParamGraphicObject", "OnGraphicObjectValue"},
    {47, "VoruzoParamGraphicObject", "OnCenterOnObject"},
    {48, "", "OnAutoCreatePanoramicLine"},
    {49, "VoruzoParam3DAdjustment", "On3DAdjustmentChanged"},
    {50, "VoruzoParam3DClasses", "On3DClasses"},
    {51, "VoruzoParamWheelMode", "OnWheelMode"},
    {52, "VoruzoParamMouseMode", "OnMouseMode"},
    {53, "", "OnResetZoom2D"},
    {54, "VoruzoParamReformat", "OnReformatVolume"},
    {55, "VoruzoParamPrint", "OnPrintWithTemplate"},
    {56, "VoruzoParam3DTools", "On3DTools"},
    {57, "VoruzoParamViewOrientation", "OnViewOrientation"},
    {58, "VoruzoParam3DAdjustment", "OnQuery3dAdjustementManager"},
};

// Null means that the code has no row, which the table test takes as a code that must reach
// nobody. The pointer is into the static table, so it stays valid.
const MediatorCodeRow* FindMediatorCodeRow(int code) {
  for (const MediatorCodeRow& row : kMediatorCodeRows)
    if (row.code == code) return &row;
  return nullptr;
}

// Runs TearDown after the body of each test has returned, when the handlers and graphical objects
// local to it are already destroyed. A handler still registered by then would keep the instance
// alive. The check uses GetExistingInstance because GetInstance would create the very instance it
// is looking for.
class MediatorTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // Every test leaves the bus empty, so the instance is gone.
    EXPECT_EQ(VoruzoMediator::GetExistingInstance(), nullptr);
  }
  // Two distinct medical objects, used by address to say which contexts belong together. The
  // graphical objects keep plain pointers to them, so they live in the fixture and outlast the
  // locals of the test.
  VoruzoMedicalObject m_medicalA, m_medicalB;
};

// Sends every code from -1 to 60 through four handlers: the sender, one on the same graphical
// object, one on another object of the same medical object, and one on an object of a different
// medical object. The range goes past both ends of the table, so that codes without a row are
// tried as well.
TEST_F(MediatorTest, EveryCodeReachesItsHandlerOperationWithParameterAndFlag) {
  // Both own and other show medical object A, so requests pass between them; foreign shows B. They
  // are declared before the handlers and so are destroyed after them.
  TestGraphicalObject own(&m_medicalA), other(&m_medicalA), foreign(&m_medicalB);
  RecordingHandler sender, ownListener, otherListener, foreignListener;
  sender.ConnectTo(&own);
  ownListener.ConnectTo(&own);
  otherListener.ConnectTo(&other);
  foreignListener.ConnectTo(&foreign);

  int codes = 0;
  for (int code = -1; code <= 60; ++code) {
    const MediatorCodeRow* info = FindMediatorCodeRow(code);
    SCOPED_TRACE(code);
    // The handlers are kept for the whole loop, so the calls of the previous code must go before
    // the counts of this one are checked.
    for (RecordingHandler* h : {&sender, &ownListener, &otherListener, &foreignListener})
      h->calls.clear();
    // Stays null for a code without a row and for a flag-only code; both are then sent with
    // EmptyParameter.
    std::unique_ptr<VoruzoParameter> parameter =
        info && *info->parameterClass ? MakeParameter(info->parameterClass) : nullptr;
    const VoruzoParameter* sent = parameter ? parameter.get() : &EmptyParameter();
    if (info && *info->parameterClass) {
      // Stops at a class that MakeParameter lacks. Without this, EmptyParameter would be sent in
      // its place and the failure would show up only later, as a wrong pointer.
      ASSERT_TRUE(parameter) << info->parameterClass;
    }
    VoruzoMediator::GetInstance()->SendRequest(&sender, code, sent);
    // Reached for -1, 15, 59 and 60: no listener may be called, whichever context it is in.
    if (!info) {
      EXPECT_TRUE(ownListener.calls.empty() && otherListener.calls.empty());
      EXPECT_TRUE(foreignListener.calls.empty());
      continue;
    }
    ++codes;
    // A flag-only code must arrive as null although EmptyParameter was sent. For the others the
    // address itself is compared, so the handler has to get the object that was sent and not a
    // copy. Both sides are untyped pointers, which match only while the VoruzoParameter base lies
    // at the start of each parameter class.
    const void* expected = *info->parameterClass ? sent : nullptr;
    ASSERT_EQ(ownListener.calls.size(), 1u);
    EXPECT_EQ(ownListener.calls[0].operation, info->handlerOperation);
    EXPECT_EQ(ownListener.calls[0].parameter, expected);
    // The flag is true for a handler on the sender's own graphical object and false for one on
    // another object, as checked for otherListener below.
    EXPECT_TRUE(ownListener.calls[0].ownContext);
    // The sender is notified of its own request like any other handler of its object.
    ASSERT_EQ(sender.calls.size(), 1u);
    ASSERT_EQ(otherListener.calls.size(), 1u);
    EXPECT_EQ(otherListener.calls[0].operation, info->handlerOperation);
    EXPECT_FALSE(otherListener.calls[0].ownContext);
    // Only the medical-object code crosses to a context of another medical object.
    EXPECT_EQ(foreignListener.calls.size(), code == kNotifyMedicalObject ? 1u : 0u);
  }
  // Guards against rows being skipped: of the 62 codes tried, the four without a row leave 58.
  EXPECT_EQ(codes, 58);
}

// A parameter of the wrong class does not stop the delivery: the handler is still called, with
// null, so a handler cannot count on a parameter being there. The graphical object keeps its old
// value, here a brightness of 0.5.
TEST_F(MediatorTest, ParameterOfAnotherClassArrivesAsNull) {
  TestGraphicalObject object(&m_medicalA);
  RecordingHandler handler;
  handler.ConnectTo(&object);
  VoruzoParamView wrong(3);
  VoruzoMediator::GetInstance()->SendRequest(&handler, kNotifyImageAdjustment, &wrong);
  ASSERT_EQ(handler.calls.size(), 1u);
  EXPECT_EQ(handler.calls[0].parameter, nullptr);
  EXPECT_DOUBLE_EQ(object.GetImageAdjustment().m_brightness, 0.5);  // nothing stored
}

// A sender that was never connected has no context to route from. Its ordinary requests, and those
// of a null sender, go nowhere, while the medical-object code reaches every context, even b, which
// has no medical object at all. No handler shares a context with the sender, so the flag is false
// throughout.
TEST_F(MediatorTest, UnregisteredSenderReachesOnlyWithMedicalObjectCodeAndFlagFalse) {
  TestGraphicalObject a(&m_medicalA), b(nullptr);
  RecordingHandler ha, hb, stranger;
  ha.ConnectTo(&a);
  hb.ConnectTo(&b);
  VoruzoParamImageAdjustment adjustment(0.1, 0.1);
  VoruzoMediator::GetInstance()->SendRequest(&stranger, kNotifyLut2D, &adjustment);
  VoruzoMediator::GetInstance()->SendRequest(nullptr, kNotifyLut2D, &adjustment);
  EXPECT_TRUE(ha.calls.empty());
  VoruzoParamMedicalObject medical(wxFileName("/data/head.dcm"), "/data/head.dcm");
  VoruzoMediator::GetInstance()->SendRequest(&stranger, kNotifyMedicalObject, &medical);
  ASSERT_EQ(ha.calls.size(), 1u);
  ASSERT_EQ(hb.calls.size(), 1u);
  EXPECT_FALSE(ha.calls[0].ownContext);
  EXPECT_FALSE(hb.calls[0].ownContext);
  // The graphical objects take the key and the name from the parameter as the request passes, with
  // no handler doing it for them.
  EXPECT_EQ(a.GetMedicalObjectKey(), "/data/head.dcm");
  EXPECT_EQ(b.GetMedicalObjectName(), wxFileName("/data/head.dcm").GetFullPath());
}

TEST_F(MediatorTest, HandlersOfOneObjectAreCalledOnceEachInRegistrationOrder) {
  TestGraphicalObject object(&m_medicalA);
  std::vector<std::string> log;
  RecordingHandler h1, h2, h3;
  int i = 0;
  for (RecordingHandler* h : {&h1, &h2, &h3}) {
    h->name = "h" + std::to_string(++i);
    h->sharedLog = &log;
    h->ConnectTo(&object);
  }
  // Sent by the middle handler, so that the log tells registration order apart from an order that
  // puts the sender first.
  VoruzoMediator::GetInstance()->SendRequest(&h2, kNotifyReset3D, &EmptyParameter());
  EXPECT_EQ(log, (std::vector<std::string>{"h1:OnReset3D", "h2:OnReset3D", "h3:OnReset3D"}));
  // A handler registered twice with the same object is called twice.
  RegisterNotificationHandler(&object, &h1);
  log.clear();
  VoruzoMediator::GetInstance()->SendRequest(&h2, kNotifyReset3D, &EmptyParameter());
  // Three handlers plus the second registration of h1. Only the number is checked, not the place
  // of the extra call.
  EXPECT_EQ(log.size(), 4u);
}

// A handler has one context at a time: the second ConnectTo must drop the pair made by the first.
// The two objects belong to different medical objects, so a request sent from b has no other way
// to listenerA than a leftover registration with a.
TEST_F(MediatorTest, ConnectToMovesTheHandler) {
  TestGraphicalObject a(&m_medicalA), b(&m_medicalB);
  RecordingHandler handler, listenerA, listenerB;
  listenerA.ConnectTo(&a);
  listenerB.ConnectTo(&b);
  handler.ConnectTo(&a);
  handler.ConnectTo(&b);
  VoruzoMediator::GetInstance()->SendRequest(&handler, kNotifyReset3D, &EmptyParameter());
  EXPECT_TRUE(listenerA.calls.empty());
  ASSERT_EQ(listenerB.calls.size(), 1u);
  EXPECT_TRUE(listenerB.calls[0].ownContext);
  EXPECT_EQ(VoruzoMediator::GetInstance()->FindGraphicalObject(&handler), &b);
}

// Removing a handler that is still waiting for its call must neither call it nor lose the one
// after it. The second handler is on the heap so that it can be destroyed during the delivery; its
// entry in the handlers array must not be used after the request.
TEST_F(MediatorTest, HandlerRemovedDuringDeliveryIsNotCalledAgain) {
  TestGraphicalObject object(&m_medicalA);
  std::vector<std::string> log;
  RecordingHandler first, third;
  auto second = std::make_unique<RecordingHandler>();
  RecordingHandler* handlers[] = {&first, second.get(), &third};
  const char* names[] = {"first", "second", "third"};
  for (int i = 0; i < 3; ++i) {
    handlers[i]->name = names[i];
    handlers[i]->sharedLog = &log;
    handlers[i]->ConnectTo(&object);
  }
  // The first handler destroys the second while being notified.
  first.onCall = [&](const std::string&) { second.reset(); };
  VoruzoMediator::GetInstance()->SendRequest(&first, kNotifyReset3D, &EmptyParameter());
  // The first call is in the log because RecordingHandler writes its record before it runs onCall.
  EXPECT_EQ(log, (std::vector<std::string>{"first:OnReset3D", "third:OnReset3D"}));
}

// The set of handlers to call is settled when a delivery starts: one added on the way gets nothing
// from it and its first call from the next request.
TEST_F(MediatorTest, HandlerRegisteredDuringDeliveryWaitsForTheNextOne) {
  TestGraphicalObject object(&m_medicalA);
  RecordingHandler first, late;
  first.ConnectTo(&object);
  first.onCall = [&](const std::string&) {
    // The callback runs at both requests. Without the check the second would connect the handler
    // again, during the very delivery it is expected to receive.
    if (!VoruzoMediator::GetInstance()->IsRegistered(&late)) late.ConnectTo(&object);
  };
  VoruzoMediator::GetInstance()->SendRequest(&first, kNotifyReset3D, &EmptyParameter());
  EXPECT_TRUE(late.calls.empty());
  VoruzoMediator::GetInstance()->SendRequest(&first, kNotifyReset3D, &EmptyParameter());
  EXPECT_EQ(late.calls.size(), 1u);
}

// The two objects share a medical object, so the request would go on from the first to the second.
// The swap makes sure that the sender's object comes first whichever address is lower; std::less
// is used because it orders pointers to unrelated objects, which a plain comparison does not
// promise. Visiting the destroyed object would be a use of freed memory, since its handler is gone
// and could record nothing.
TEST_F(MediatorTest, ContextDestroyedDuringRequestIsNotVisited) {
  // The sender's handler tears down the other context (its handler, then the object) while the
  // request is on its way: the destroyed object must not be visited afterwards.
  auto x = std::make_unique<TestGraphicalObject>(&m_medicalA);
  auto y = std::make_unique<TestGraphicalObject>(&m_medicalA);
  // Objects are visited in identity order: the sender's context is the one visited first.
  if (std::less<VoruzoGraphicalObject*>()(y.get(), x.get())) std::swap(x, y);
  RecordingHandler sender;
  auto doomedHandler = std::make_unique<RecordingHandler>();
  sender.ConnectTo(x.get());
  doomedHandler->ConnectTo(y.get());
  sender.onCall = [&](const std::string&) {
    doomedHandler.reset();
    y.reset();
  };
  VoruzoParamImageAdjustment adjustment(0.3, 0.3);
  VoruzoMediator::GetInstance()->SendRequest(&sender, kNotifyLut2D, &adjustment);
  EXPECT_EQ(sender.calls.size(), 1u);
  // Shows that the teardown really ran in the middle of the request; otherwise the test would pass
  // without having tried anything.
  EXPECT_FALSE(y);
}

// The instance is made on demand and goes with its last registration, but not while it is still
// delivering. The block ends the life of the first object before the second half starts again
// without an instance.
TEST_F(MediatorTest, LastUnregistrationDeletesTheInstanceAfterTheDelivery) {
  {
    TestGraphicalObject object(&m_medicalA);
    auto only = std::make_unique<RecordingHandler>();
    only->ConnectTo(&object);
    VoruzoMediator* before = VoruzoMediator::GetExistingInstance();
    ASSERT_NE(before, nullptr);
    // The only handler destroys itself mid-delivery: the instance lives on until the delivery
    // ends, then goes.
    only->onCall = [&](const std::string&) { only.reset(); };
    VoruzoMediator::GetInstance()->SendRequest(only.get(), kNotifyReset3D, &EmptyParameter());
    EXPECT_EQ(VoruzoMediator::GetExistingInstance(), nullptr);
  }
  // Unregistering without an instance never creates one.
  RecordingHandler stray;
  // Has to work for a handler that was never registered, with no instance there, and without
  // making one, which would then stay behind.
  UnregisterNotificationHandler(&stray);
  EXPECT_EQ(VoruzoMediator::GetExistingInstance(), nullptr);
  // A request on a fresh instance reaches nobody; the empty instance stays until a
  // registration comes and goes.
  VoruzoParamMedicalObject medical;
  // GetInstance makes the instance. Even the code that reaches every context finds none, and as
  // nothing was registered, nothing triggers the deletion either.
  VoruzoMediator::GetInstance()->SendRequest(&stray, kNotifyMedicalObject, &medical);
  EXPECT_EQ(VoruzoMediator::GetInstance()->GetRegistrationCount(), 0u);
  TestGraphicalObject object;
  // Connecting and unregistering once is what removes the empty instance; without these two lines
  // TearDown would still find it.
  stray.ConnectTo(&object);
  UnregisterNotificationHandler(&stray);
}

// Dropping a graphical object removes the registrations of its handlers although the handlers
// themselves live on. Those of another object stay, even when it shows the same medical object.
TEST_F(MediatorTest, UnregisterGraphicalObjectDropsItsPairs) {
  TestGraphicalObject a(&m_medicalA), b(&m_medicalA);
  RecordingHandler ha, hb;
  ha.ConnectTo(&a);
  hb.ConnectTo(&b);
  VoruzoMediator::GetInstance()->UnregisterGraphicalObject(&a);
  EXPECT_FALSE(VoruzoMediator::GetInstance()->IsRegistered(&ha));
  EXPECT_TRUE(VoruzoMediator::GetInstance()->IsRegistered(&hb));
}

// Calls each helper once and checks the fields of the parameter it built, the operation it led to,
// or both. The handler is sender and receiver at once.
TEST_F(MediatorTest, RequestHelpersBuildTheirParameters) {
  TestGraphicalObject object(&m_medicalA);
  // RecordingHandler keeps only the address of a parameter, and the checks read its fields after
  // the request has returned, so these overrides copy it first. They read through the pointer
  // unchecked and rely on each code arriving with a parameter of its own class. Calling the base
  // method keeps the operation in the list checked at the end.
  struct Probe : RecordingHandler {
    void OnGraphicObjectColor(const VoruzoParamGraphicObject* p, bool own) override {
      got = *p;
      RecordingHandler::OnGraphicObjectColor(p, own);
    }
    void OnGraphicObjectVisibility(const VoruzoParamGraphicObject* p, bool own) override {
      got = *p;
      RecordingHandler::OnGraphicObjectVisibility(p, own);
    }
    void OnGraphicObjectValue(const VoruzoParamGraphicObject* p, bool own) override {
      got = *p;
      RecordingHandler::OnGraphicObjectValue(p, own);
    }
    void OnInteractionMode(const VoruzoParamInteractionMode* p, bool own) override {
      mode = *p;
      RecordingHandler::OnInteractionMode(p, own);
    }
    // Overwritten by each graphic-object call that is copied, so its checks must directly follow
    // the request they belong to.
    VoruzoParamGraphicObject got;
    VoruzoParamInteractionMode mode;
  } probe;
  probe.ConnectTo(&object);
  RequestGraphicObjectColor(&probe, wxColour(10, 20, 30), 7, 256);
  EXPECT_EQ(probe.got.m_id, 7);
  EXPECT_EQ(probe.got.m_objectKind, 256);
  EXPECT_EQ(probe.got.m_red, 10);
  EXPECT_EQ(probe.got.m_green, 20);
  EXPECT_EQ(probe.got.m_blue, 30);
  RequestGraphicObjectVisibility(&probe, false, 8, 2048);
  EXPECT_FALSE(probe.got.m_visible);
  EXPECT_EQ(probe.got.m_id, 8);
  RequestGraphicObjectValue(&probe, 4.5, 9, 4096);
  EXPECT_DOUBLE_EQ(probe.got.m_value, 4.5);
  // This call and the next are checked by their operation alone. They take the same two numbers in
  // opposite order, so arguments cannot be carried over from one to the other.
  RequestGraphicObjectDeletion(&probe, 1, 512);
  RequestCenterOnObject(&probe, 512, 1);
  RequestAutoCreatePanoramicLine(&probe);
  // The kind comes first and the mode second, the reverse of the order in which they are checked.
  // The mode is also stored in the graphical object as the request passes.
  RequestInteractionMode(&probe, 2048, 9);
  EXPECT_EQ(probe.mode.m_mode, 9);
  EXPECT_EQ(probe.mode.m_objectKind, 2048);
  EXPECT_EQ(object.GetInteractionMode().m_mode, 9);
  // With an empty file name the operation recorded is OnContextSave, not OnContext.
  RequestContext(&probe, wxFileName());
  std::vector<std::string> operations;
  for (const auto& call : probe.calls) operations.push_back(call.operation);
  EXPECT_EQ(operations, (std::vector<std::string>{
                            "OnGraphicObjectColor", "OnGraphicObjectVisibility",
                            "OnGraphicObjectValue", "OnGraphicObjectDeletion", "OnCenterOnObject",
                            "OnAutoCreatePanoramicLine", "OnInteractionMode", "OnContextSave"}));
  // Index 5 is the sixth request, OnAutoCreatePanoramicLine; adding a request before it moves the
  // index.
  EXPECT_EQ(probe.calls[5].parameter, nullptr);  // flag only
}

}  // namespace
