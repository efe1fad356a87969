// The visualisation bridge: library events into status messages and mediator requests, the
// log lines, and the files of generic 3D objects.
#include "../mediator/RecordingHandler.h"
#include "TestData.h"
#include "appcore/bridge/BridgeConversions.h"
#include "appcore/bridge/VoruzoVisuNotificationHandler.h"
#include "appcore/bridge/VoruzoVisuNotifier.h"
#include "appcore/mediator/NotificationCodes.h"
#include "appcore/mediator/VoruzoMediator.h"
#include "appcore/medical/MedicalObject3D.h"
#include "appcore/medical/MedicalObjectRegistry.h"
#include "appcore/messages/MessageBoxHook.h"
#include "appcore/messages/VoruzoMessage.h"
#include "appcore/messages/VoruzoMessageDispatcher.h"
#include "appcore/params/ValueParams.h"
#include "appcore/params/VoruzoParam3DAdjustment.h"
#include "appcore/params/VoruzoParamCutPlaneMode.h"
#include "appcore/params/VoruzoParamImageAdjustment.h"
#include "appcore/params/VoruzoParamImplant.h"
#include "appcore/params/VoruzoParamMeasure.h"
#include "appcore/params/VoruzoParamVisibilityFlag.h"
#include "presets/Containers.h"
#include "presets/VoruzoRenderingManager.h"
#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/core/VisuGuiThread.h"
#include "visu/core/VisuObserver.h"
#include "visu/objects/GraphicObjectsLists.h"
#include "visu/objects/Implant.h"
#include "visu/objects/Measure2D.h"
#include "visu/objects/RootCanal.h"
#include "visu/objects/ObjectContainers.h"
#include "visu/pipelines/PipelineWnd.h"
#include "visu/pipelines/VisuTypes.h"

#include <gtest/gtest.h>
#include <wx/init.h>
#include <wx/log.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>

using namespace ZenaraDental;
using zdtest::RecordingHandler;
using zdtest::TestGraphicalObject;

namespace {

// Plays the library's side by calling the notifier directly, or through CVisuObserver, and checks
// what arrives on the application's side. An event passes from VoruzoVisuNotifier to
// VoruzoVisuNotificationHandler, which logs it and turns it into a status message or a mediator
// request. StatusReceiver, Listener and CapturedLog keep what arrives, and the shared
// TestGraphicalObject shows what was stored. The bridge, the notifier, the dispatcher and the
// registry are singletons, so the fixture sets them up afresh and releases them after each test.
// The last test calls the conversion functions directly, without the fixture.
struct StatusReceiver : VoruzoMessageHandler {
  void OnMessage(VoruzoMessage* message) override {
    texts.push_back(message->GetText());
    values.push_back(message->GetValue());
  }
  std::vector<wxString> texts;
  std::vector<double> values;
};

using zdtest::CapturedLog;

// A library window of a given pipeline type, never built.
class TestWindow : public CPipelineWnd {
 public:
  // The type is what the bridge reads from a window: type 5 comes out as view kind 4 in a request
  // and as "Axial" in the log.
  explicit TestWindow(int pipelineType) { m_pipelineType = pipelineType; }
  bool Build() override { return true; }
  bool Update(bool) override { return true; }
  void SetPlanesVisibility(bool) override {}
  void UpdateTextSize(bool) override {}
  void UpdateBackgroundColor(bool) override {}
  void UpdateCutLineColors(bool) override {}
  bool EnableCropBox(bool) override { return true; }
  bool GetViewAxes(const int*, double*, double*) override { return false; }
};

// Records the requests as the handlers of another context showing the same volume see them.
class BridgeTest : public ::testing::Test {
 protected:
  // The order matters: the log is captured before the bridge does anything, the registry is
  // emptied before the medical object is asked for, and the listener is connected to the context
  // before it sends the request that names the volume. A fatal assertion here skips the test body,
  // but TearDown still runs.
  void SetUp() override {
    ASSERT_TRUE(m_wx.IsOk());
    m_previousLog = wxLog::SetActiveTarget(&m_log);
    m_wasVerbose = wxLog::GetVerbose();
    // wx drops verbose messages unless this is on, so without it a line logged that way would not
    // reach m_log.
    wxLog::SetVerbose(true);
    ClearMedicalObjects();
    m_folder = zdtest::MakeTempDir();
    // The fixture writes no such file. The name serves as the registry key, and its folder is
    // where StoreObject3D puts its files.
    m_volumeName = m_folder + "/head.vol";
    m_medical = GetOrCreateMedicalObject(m_volumeName);
    ASSERT_TRUE(m_medical);
    m_bridge = VoruzoVisuNotificationHandler::GetInstance();
    m_notifier = VoruzoVisuNotifier::GetInstance();
    m_context = std::make_unique<TestGraphicalObject>(m_medical);
    m_listener.ConnectTo(m_context.get());
    VoruzoParamMedicalObject object(wxFileName(wxString::FromUTF8(m_volumeName)), m_volumeName);
    VoruzoMediator::GetInstance()->SendRequest(&m_listener, kNotifyMedicalObject, &object);
    // The request above is recorded by the listener too; clearing it lets a test compare the whole
    // list of operations from its own first event.
    m_listener.calls.clear();
    VoruzoMessageDispatcher::GetInstance()->Register(&m_status, kMessageStatus | kMessagePixelValue);
  }
  // Undoes SetUp from the users towards what they use. The notifier goes before the handler it
  // reports to, the listener leaves before the context it is connected to, and the context goes
  // before the medical object it was built on.
  void TearDown() override {
    // The dispatcher was given the address of m_status, a member that dies with the fixture.
    VoruzoMessageDispatcher::DeleteInstance();
    VoruzoVisuNotifier::Release();
    VoruzoVisuNotificationHandler::Release();
    // Both hooks are static and hold lambdas that capture a test's locals by reference. Those
    // locals are gone by now, so a hook left in place would dangle into the next test.
    VoruzoVisuNotificationHandler::SetViewHandlerFinder(nullptr);
    VoruzoVisuNotificationHandler::SetCreationModeSetter(nullptr);
    UnregisterNotificationHandler(&m_listener);
    m_context.reset();
    ClearMedicalObjects();
    wxLog::SetVerbose(m_wasVerbose);
    // m_log is a member, so wx has to get its former target back before the fixture is destroyed.
    wxLog::SetActiveTarget(m_previousLog);
  }
  std::vector<std::string> Operations() const {
    std::vector<std::string> out;
    for (const auto& call : m_listener.calls) out.push_back(call.operation);
    return out;
  }
  // Compares whole lines, not parts of them: the value at the end of a line has to match as well.
  bool Logged(const wxString& line) const {
    return std::find(m_log.lines.begin(), m_log.lines.end(), line) != m_log.lines.end();
  }

  // Declared first, so that wx is initialised before the other members are built and shut down
  // only after they are destroyed.
  wxInitializer m_wx;
  CapturedLog m_log;
  wxLog* m_previousLog = nullptr;
  bool m_wasVerbose = false;
  std::string m_folder, m_volumeName;
  // Not owned here: it comes from the registry, and ClearMedicalObjects ends its life in TearDown.
  VoruzoMedicalObject3D* m_medical = nullptr;
  VoruzoVisuNotificationHandler* m_bridge = nullptr;
  VoruzoVisuNotifier* m_notifier = nullptr;
  std::unique_ptr<TestGraphicalObject> m_context;
  // The base class records a call with the address of its parameter, which may be a local of the
  // sender. These overrides copy the contents while the parameter is alive, skip a null one, and
  // then pass the call on to the base so that Operations() still lists it.
  struct Listener : RecordingHandler {
    void OnViewSplit(const VoruzoParamViewSplit* p, bool own) override {
      if (p) splits.push_back(*p);
      RecordingHandler::OnViewSplit(p, own);
    }
    void OnShowPlanes(const VoruzoParamShowPlanes* p, bool own) override {
      if (p) planes.push_back(*p);
      RecordingHandler::OnShowPlanes(p, own);
    }
    void OnCutPlaneMode(const VoruzoParamCutPlaneMode* p, bool own) override {
      if (p) modes.push_back(p->m_mode);
      RecordingHandler::OnCutPlaneMode(p, own);
    }
    // Keeps just the number of classes in the latest request; the classes themselves are checked
    // in the stored adjustment.
    void On3DClasses(const VoruzoParam3DClasses* p, bool own) override {
      if (p) classes = p->m_classes.size();
      RecordingHandler::On3DClasses(p, own);
    }
    void OnObjectCreated(const VoruzoParamGraphicObject* p, bool own) override {
      if (p) objects.push_back(*p);
      RecordingHandler::OnObjectCreated(p, own);
    }
    // Shares the objects list with OnObjectCreated, so a test that raises both kinds of event has
    // to tell them apart by position.
    void OnGraphicObjectVisibility(const VoruzoParamGraphicObject* p, bool own) override {
      if (p) objects.push_back(*p);
      RecordingHandler::OnGraphicObjectVisibility(p, own);
    }
    void OnObjectSelected(const VoruzoParamGraphicObject* p, bool own) override {
      if (p) selected.push_back(*p);
      RecordingHandler::OnObjectSelected(p, own);
    }
    void OnMeasureChanged(const VoruzoParamMeasure* p, bool own) override {
      if (p) measureTypes.push_back(p->m_type);
      RecordingHandler::OnMeasureChanged(p, own);
    }
    void OnImplantChanged(const VoruzoParamImplant* p, bool own) override {
      if (p) implants.push_back(*p);
      RecordingHandler::OnImplantChanged(p, own);
    }
    std::vector<VoruzoParamGraphicObject> objects, selected;
    std::vector<int> measureTypes;
    std::vector<VoruzoParamImplant> implants;
    std::vector<VoruzoParamViewSplit> splits;
    std::vector<VoruzoParamShowPlanes> planes;
    std::vector<int> modes;
    size_t classes = 0;
  } m_listener;
  StatusReceiver m_status;
};

// Each event must give exactly one message, which is why the receiver is emptied before every
// call.
TEST_F(BridgeTest, ProgressAndPixelValueBecomeStatusMessages) {
  struct Case {
    double fraction;
    int kind;
    const char* text;
    double value;
  };
  // Text and value are decided separately. Kind 8 at 0.5 has a text and passes its fraction on,
  // and at 1.0 it turns into "Ready" with -1. Kind 2 at 0.3 shows "Ready" but still carries 0.3. A
  // fraction that is not a number ends as "Ready" with -1 instead of reaching the receiver.
  const Case cases[] = {
      {0.5, 8, "Processing rendering", 0.5},  {1.0, 8, "Ready", -1.0},
      {0.3, 2, "Ready", 0.3},                 {0.1, 7, "Processing Gradients", 0.1},
      {0.0, 12, "Extracting images", 0.0},    {std::nan(""), 1, "Ready", -1.0},
  };
  for (const Case& c : cases) {
    m_status.texts.clear();
    m_status.values.clear();
    m_notifier->OnProgress(c.fraction, c.kind);
    ASSERT_EQ(m_status.texts.size(), 1u);
    EXPECT_EQ(m_status.texts[0], c.text);
    EXPECT_DOUBLE_EQ(m_status.values[0], c.value);
  }
  struct Pixel {
    double value;
    bool valid;
    const char* text;
  };
  // The value is cut towards zero, so -3.7 reads "-3" where rounding down would give "-4". An
  // invalid point still sends a message, with an empty text that replaces the previous value.
  for (const Pixel& p : {Pixel{127.9, true, "127"}, Pixel{-3.7, true, "-3"},
                         Pixel{55.0, false, ""}}) {
    m_status.texts.clear();
    double value = p.value;
    bool valid = p.valid;
    m_notifier->OnPointValue(&value, &valid);
    ASSERT_EQ(m_status.texts.size(), 1u);
    EXPECT_EQ(m_status.texts[0], p.text);
  }
  // The panoramic slice stopped before its curve folds: the user reads why.
  m_status.texts.clear();
  // The offset does not appear in the text, unlike the 32 bits of the refused volume below.
  m_notifier->OnPanoramicOffsetBound(-16);
  ASSERT_EQ(m_status.texts.size(), 1u);
  EXPECT_EQ(m_status.texts[0], "The panoramic slice goes no further: the curve would fold on itself.");
  // A volume whose voxels the 3D views cannot render: the user reads why they stay empty.
  m_status.texts.clear();
  m_notifier->OnVolume3DRefused(32);
  ASSERT_EQ(m_status.texts.size(), 1u);
  EXPECT_EQ(m_status.texts[0], "The 3D views cannot show this volume: its voxels have 32 bits, the 3D views render 8 or 16.");
}

// The same split event is sent twice: first with no finder set, when it ends in the log, then with
// one that maps the window to a handler, when the request goes out in that handler's name.
TEST_F(BridgeTest, SplitAndThicknessGoOutOnBehalfOfTheView) {
  RecordingHandler view;
  view.ConnectTo(m_context.get());
  TestWindow axial(5);
  m_notifier->OnSplitView(&axial, 6);
  EXPECT_TRUE(Logged("VoruzoVisuNotificationHandler::OnSplitView : Axial 3 x 3"));
  EXPECT_TRUE(m_listener.splits.empty());  // no view found: log only

  // Any window other than axial gets null, the answer for a window without a view.
  VoruzoVisuNotificationHandler::SetViewHandlerFinder(
      [&](CPipelineWnd* window) -> VoruzoNotificationHandlerDefault* {
        return window == &axial ? &view : nullptr;
      });
  m_notifier->OnSplitView(&axial, 6);
  ASSERT_EQ(m_listener.splits.size(), 1u);
  const VoruzoParamViewSplit& split = m_listener.splits[0];
  // Window type 5 became view kind 4, and split mode 6 became a grid of 3 by 3. The event says
  // nothing about a step, so that field stays at -1.
  EXPECT_EQ(split.m_viewKind, 4);
  EXPECT_EQ(split.m_first, 3);
  EXPECT_EQ(split.m_second, 3);
  EXPECT_EQ(split.m_step, -1);
  // The flag is true because the sender and the listener are connected to the same context.
  // Requests the bridge sends through its own handler arrive with false, as the display events
  // test shows.
  EXPECT_TRUE(m_listener.calls.back().ownContext);  // the view's own context

  m_notifier->OnThickness(&axial, 7);
  EXPECT_TRUE(Logged("VoruzoVisuNotificationHandler::OnThickness : Axial 7"));
  EXPECT_EQ(Operations().back(), "OnViewIntegration");
  // TearDown unregisters m_listener only, so this local handler is taken out before it goes out of
  // scope.
  UnregisterNotificationHandler(&view);
}

// The step goes to the handlers set with SetView3DHandler and SetFloatingView3DHandler, not
// through the finder. With neither set the event is only logged; with both set it gives two
// requests.
TEST_F(BridgeTest, PipelineStepReachesBoth3DViews) {
  m_notifier->OnPipelineViewStep(1, 4);
  EXPECT_TRUE(Logged("VoruzoVisuNotificationHandler::OnPipelineViewStep : 3D 4"));
  EXPECT_TRUE(m_listener.splits.empty());
  {
    RecordingHandler main3D, floating3D;
    main3D.ConnectTo(m_context.get());
    floating3D.ConnectTo(m_context.get());
    m_bridge->SetView3DHandler(&main3D);
    m_bridge->SetFloatingView3DHandler(&floating3D);
    m_notifier->OnPipelineViewStep(1, 4);
    ASSERT_EQ(m_listener.splits.size(), 2u);
    for (const auto& split : m_listener.splits) {
      // The request changes the step alone: -1 in both grid fields marks them as not given.
      EXPECT_EQ(split.m_first, -1);
      EXPECT_EQ(split.m_second, -1);
      EXPECT_EQ(split.m_step, 4);
    }
    // Views going away take their pointers with them.
    m_bridge->ForgetView3DHandler(&main3D);
    // Both handlers are locals of this block, so the bridge has to drop them before the closing
    // brace; the step sent afterwards would otherwise go through dead pointers.
    m_bridge->ForgetView3DHandler(&floating3D);
  }
  EXPECT_EQ(m_bridge->GetView3DHandler(), nullptr);
  EXPECT_EQ(m_bridge->GetFloatingView3DHandler(), nullptr);
  m_notifier->OnPipelineViewStep(1, 5);
  // Still the two splits from before: step 5 produced no request.
  EXPECT_EQ(m_listener.splits.size(), 2u);
}

// The first argument is the phase and the last one tells of a failure. Phase 0 starts a creation,
// 2 ends it and 1 aborts it. Phase 2 with the failure set is announced as an abort as well, so
// four events give one start, one creation and two aborts.
TEST_F(BridgeTest, ObjectCreationEventsAndCreationMode) {
  std::vector<std::pair<bool, wxString>> modes;
  VoruzoVisuNotificationHandler::SetCreationModeSetter(
      [&](bool active, const wxString& text) { modes.emplace_back(active, text); });
  wxString box;
  // Replaces the real box, which would wait for a user. The lambda writes to a local, so the
  // previous hook is put back as soon as the events are sent.
  MessageBoxHook previous = SetMessageBoxHook([&](const wxString& text, const wxString& caption,
                                                  long) {
    box = caption + "|" + text;
    return wxOK;
  });
  CMeasureObjectContainer record;
  record.id = 12;
  record.objectType = 2;
  record.pipelineType = 5;
  record.r = 1.0;
  record.g = 0.5;
  record.viewIndex = -2;  // drawn in a sub-view of a split view
  m_notifier->OnObjectCreation(0, &record, 0);
  m_notifier->OnObjectCreation(2, &record, 0);
  m_notifier->OnObjectCreation(2, &record, 1);
  m_notifier->OnObjectCreation(1, &record, 0);
  SetMessageBoxHook(previous);
  EXPECT_EQ(Operations(), (std::vector<std::string>{"OnObjectCreationStart", "OnObjectCreated",
                                                    "OnObjectCreationAborted",
                                                    "OnObjectCreationAborted"}));
  EXPECT_EQ(box, "Warning|Creation fails");
  ASSERT_EQ(modes.size(), 4u);
  EXPECT_EQ(modes[0], std::make_pair(true, wxString("Creation Mode: double click to terminate.")));
  // However the creation ended, done, failed or aborted, the creation mode is switched off and the
  // status text returns to "Ready".
  for (size_t i = 1; i < 4; ++i) EXPECT_EQ(modes[i], std::make_pair(false, wxString("Ready")));

  // A segmentation that fails says what to try, once the status bar no longer says it works.
  std::vector<wxString> order;
  // This setter and the box hook below write to the same list, and that makes the order of the two
  // visible.
  VoruzoVisuNotificationHandler::SetCreationModeSetter(
      [&](bool, const wxString& text) { order.push_back("status " + text); });
  previous = SetMessageBoxHook([&](const wxString& text, const wxString& caption, long) {
    order.push_back(caption + "|" + text);
    return wxOK;
  });
  CGraphicObjectContainer segmentation;
  segmentation.objectType = e_Segmentation;
  // The failed segmentation is reported as an abort and adds nothing to the listener's objects, so
  // the single object checked below is the measure from the successful creation.
  m_notifier->OnObjectCreation(2, &segmentation, 1);
  SetMessageBoxHook(previous);
  ASSERT_EQ(order.size(), 2u);
  EXPECT_EQ(order[0], "status Ready");
  EXPECT_EQ(order[1], "Warning|The segmentation found no tooth at that point.\n"
                      "Click again with the seed inside a tooth's crown, in any 2D view.");
  // The record's fields travel in the parameter (colour components truncated to bytes).
  ASSERT_EQ(m_listener.objects.size(), 1u);
  const VoruzoParamGraphicObject& object = m_listener.objects[0];
  EXPECT_EQ(object.m_id, 12);
  EXPECT_EQ(object.m_objectKind, 257);
  // Taken from the record's pipelineType by the same table as a window's type: 5 gives 4.
  EXPECT_EQ(object.m_ownerView, 4);
  EXPECT_EQ(object.m_red, 255);
  // 0.5 * 255 is 127.5, cut to 127.
  EXPECT_EQ(object.m_green, 127);
  EXPECT_EQ(object.m_measureKind, 2);
  EXPECT_EQ(object.m_splitOffset, -2);
}

// Each event is sent in turn and the whole sequence of requests is compared at the end, which also
// shows which events send none.
TEST_F(BridgeTest, DisplayEventsBecomeTheirRequests) {
  m_notifier->On3DPlanesVisibility(0);
  ASSERT_EQ(m_listener.planes.size(), 1u);
  // The event concerns the 3D views, so the request switches their planes off and leaves those of
  // the 2D views on.
  EXPECT_TRUE(m_listener.planes[0].m_planes2D);
  EXPECT_FALSE(m_listener.planes[0].m_planes3D);
  EXPECT_TRUE(Logged("VoruzoVisuNotificationHandler::On3DPlanesVisibility : 0"));

  m_notifier->OnCropToolState(1);
  m_notifier->OnCropToolVisibility(1);
  EXPECT_TRUE(Logged("VoruzoVisuNotificationHandler::OnCropToolState : 1"));
  EXPECT_TRUE(Logged("VoruzoVisuNotificationHandler::OnCropToolVisibility : 1"));
  // The state and the visibility of the crop tool both travel as OnShowCropTool; this reads what
  // the context stored from them.
  EXPECT_TRUE(m_context->GetShowCropTool().m_visible);

  // 7 is outside the known modes and is sent as 0, while 1 and 2 pass unchanged.
  for (int mode : {7, 1, 2}) m_notifier->On3DPlanesMode(mode);
  EXPECT_EQ(m_listener.modes, (std::vector<int>{0, 1, 2}));

  double lut[2] = {0.25, 0.75};
  m_notifier->OnLut2D(lut);
  EXPECT_TRUE(Logged("VoruzoVisuNotificationHandler::OnLut2D : 0.25 , 0.75"));
  // The array's order is brightness, then contrast: lut[1] is the 0.75 read back here.
  EXPECT_DOUBLE_EQ(m_context->GetImageAdjustment().m_contrast, 0.75);
  double opacity[3] = {0.1, 0.2, 0.3};
  m_notifier->OnLut3DOpacity(opacity);
  // The third number of the array is the upper opacity.
  EXPECT_DOUBLE_EQ(m_context->Get3DOpacity().m_opacityMax, 0.3);
  double levels[2] = {0.4, 0.6};
  m_notifier->OnLut3DColor(levels);
  EXPECT_DOUBLE_EQ(m_context->GetLevels().m_levelMax, 0.6);

  m_notifier->On2DPlanesVisibility(1);  // log only
  EXPECT_TRUE(Logged("VoruzoVisuNotificationHandler::On2DPlanesVisibility : 1"));
  m_notifier->OnGraphicObjectsVisibility(12, 0);
  EXPECT_TRUE(Logged("VoruzoVisuNotificationHandler::OnGraphicObjectsVisibility : 12 , 0"));
  m_notifier->OnObjectSelection(true, 5);  // no displayed volume holds it: kind unknown
  EXPECT_TRUE(Logged("VoruzoVisuNotificationHandler::OnObjectSelection : 0 , 5"));
  m_notifier->OnMeasure(3, 9, 12.5);
  m_notifier->OnMeasure(7, 9, 1.0);  // not a measure row
  // The selection went into the selected list, so the one entry here comes from the visibility
  // event: row 12 arrives as kind 2048.
  ASSERT_EQ(m_listener.objects.size(), 1u);
  EXPECT_EQ(m_listener.objects[0].m_objectKind, 2048);  // the implants
  EXPECT_FALSE(m_listener.objects[0].m_visible);
  EXPECT_EQ(m_listener.measureTypes, (std::vector<int>{1, 5}));  // polyline, none
  EXPECT_EQ(Operations(),
            (std::vector<std::string>{"OnShowPlanes", "OnShowCropTool", "OnShowCropTool",
                                      "OnCutPlaneMode", "OnCutPlaneMode", "OnCutPlaneMode",
                                      "OnLut2DChanged", "On3DOpacity", "OnLevels",
                                      "OnGraphicObjectVisibility", "OnObjectSelected",
                                      "OnMeasureChanged", "OnMeasureChanged"}));
  for (const auto& call : m_listener.calls) EXPECT_FALSE(call.ownContext);  // the bridge's own
}

// The library names the picked object by its id only: the selection request carries the kind
// of the object of that id in the displayed volume, so the tools turn to the matching page.
TEST_F(BridgeTest, SelectionCarriesTheKindOfThePickedObject) {
  // A real library volume is needed here, because the bridge looks the id up in the object lists
  // of a displayed volume.
  CVisuVolume* volume = CreateVisuVolume();
  ASSERT_NE(volume, nullptr);
  CGraphicObjectsLists* lists = volume->GetManager()->GetGraphicObjectsLists();
  CImplant* implant = CreateImplantObject(e_Implant_Cylinder);
  CRootCanal* canal = CRootCanal::New();
  CMeasure2D* measure = CreateMeasure2D(e_Measure2D_Segment);
  ASSERT_TRUE(implant && canal && measure);
  lists->AddImplant(implant);
  lists->AddRootCanal(canal);
  lists->AddMeasure2D(measure);
  struct Case {
    int id, kind;
  };
  // The first three ids belong to objects just added to the lists. 9999 belongs to none, yet a
  // request still goes out, with 8193 as its kind.
  const Case cases[] = {{implant->GetId(), 2049}, {canal->GetId(), 4096},
                        {measure->GetId(), 257}, {9999, 8193}};
  for (const Case& c : cases) {
    m_listener.selected.clear();
    // Reported through the library's observer, so the test also depends on the notifier having
    // registered itself there.
    CVisuObserver::GetInstance()->NotifyObjectSelection(true, c.id);
    ASSERT_EQ(m_listener.selected.size(), 1u) << c.id;
    EXPECT_EQ(m_listener.selected[0].m_id, c.id);
    EXPECT_EQ(m_listener.selected[0].m_objectKind, c.kind) << c.id;
  }
  // A deselection selects nothing.
  m_listener.selected.clear();
  // The id is that of an existing implant, so the missing request is due to the false flag and not
  // to a failed lookup.
  CVisuObserver::GetInstance()->NotifyObjectSelection(false, implant->GetId());
  EXPECT_TRUE(m_listener.selected.empty());
  ReleaseVisuVolume(volume);
  RunPendingVisuTasks(true);
}

// The library stores radii and the parameter holds diameters, so 2.0 becomes 4.0 and 1.75 becomes
// 3.5, while the height passes unchanged. The colour components are cut to bytes, 0.5 giving 127.
TEST_F(BridgeTest, ImplantRecordsBecomeImplantParameters) {
  CImplantObjectContainer implant;
  implant.id = 3;
  implant.topRadius = 2.0;
  implant.bottomRadius = 1.75;
  implant.height = 10.0;
  implant.r = 1.0;
  implant.g = 0.5;
  implant.b = 0.0;
  implant.visible = false;
  m_notifier->OnImplant(&implant);
  ASSERT_EQ(m_listener.implants.size(), 1u);
  const VoruzoParamImplant& sent = m_listener.implants[0];
  EXPECT_EQ(sent.m_id, 3);
  EXPECT_DOUBLE_EQ(sent.m_dimensions.diameter1, 4.0);
  EXPECT_DOUBLE_EQ(sent.m_dimensions.diameter2, 3.5);
  EXPECT_DOUBLE_EQ(sent.m_dimensions.height, 10.0);
  EXPECT_EQ(sent.m_colour, wxColour(255, 127, 0));
  EXPECT_FALSE(sent.m_visible);
  // The test sets no position: these are the container's initial 16 numbers, which begin with 1
  // and 0 as an identity matrix does.
  ASSERT_EQ(sent.m_position.size(), 16u);
  EXPECT_DOUBLE_EQ(sent.m_position[0], 1.0);
  EXPECT_DOUBLE_EQ(sent.m_position[1], 0.0);
}

// One event has three effects: the adjustment is stored in the context, the classes go out in a
// second request, and the rendering manager's current colour set is replaced.
TEST_F(BridgeTest, RenderingAdjustmentBecomesColourSetAndTwoRequests) {
  R3D::Container::Rendering rendering;
  rendering.colorSet.Opacity = 0.8;
  R3D::Container::AnatomicClass bone(R3D::Container::GetClassTypeFromName("Bone"));
  // Hue 0 with saturation and value at 100 percent is pure red, and A is a percentage too, so 50
  // arrives as opacity 0.5.
  bone.H = 0.0;
  bone.S = 100.0;
  bone.V = 100.0;
  bone.A = 50.0;
  bone.Min = 100.0;
  bone.Max = 200.0;
  rendering.colorSet.classes.push_back(bone);
  m_notifier->On3DAdjustment(&rendering);
  EXPECT_EQ(Operations(), (std::vector<std::string>{"On3DAdjustmentChanged", "On3DClasses"}));
  EXPECT_EQ(m_listener.classes, 1u);
  const VoruzoParam3DAdjustment& stored = m_context->Get3DAdjustment();
  // The rendering above was given no key. The bridge supplies this one, and the manager's entry
  // below must carry the same.
  EXPECT_EQ(stored.m_colorSetId, "00CTX00");
  ASSERT_EQ(stored.m_classes.size(), 1u);
  EXPECT_EQ(stored.m_classes[0].name, "Bone");
  EXPECT_EQ(stored.m_classes[0].colour, wxColour(255, 0, 0));
  EXPECT_DOUBLE_EQ(stored.m_classes[0].opacity, 0.5);
  ColorSetData current;
  VoruzoRenderingManager::GetInstance()->GetCurrentColorSet(current);
  EXPECT_EQ(current.key, "00CTX00");
  ASSERT_EQ(current.colorSet.classes.size(), 1u);
  // The manager's set was converted back from the adjustment, so the percentages are compared with
  // a small tolerance.
  EXPECT_NEAR(current.colorSet.classes[0].S, 100.0, 1e-9);
  EXPECT_NEAR(current.colorSet.classes[0].A, 50.0, 1e-9);
  EXPECT_TRUE(Logged("VoruzoVisuNotificationHandler::On3DAdjustment : false"));
}

TEST_F(BridgeTest, ObjectDataFilesStayBesideTheVolume) {
  std::string name;
  std::string content = "<Object3D/>";
  // The name comes back through the second pointer, without folder or extension. "error" in its
  // place means that nothing was stored.
  m_notifier->StoreObject3D(&content, &name);
  ASSERT_NE(name, "error");
  ASSERT_TRUE(IsObjectDataName(name)) << name;
  EXPECT_EQ(zdtest::ReadFileBytes(m_folder + "/" + name + ".xml"), content);
  std::string loaded;
  m_notifier->LoadObject3D(&name, &loaded);
  EXPECT_EQ(loaded, content);
  // Names that would leave the folder are refused.
  std::ofstream(m_folder + "/../outside.xml") << "secret";
  // The first name points to the file just written one level up, so an empty result for it cannot
  // come from a missing file. The others cover an absolute path, a subfolder, the parent folder
  // itself and an empty name.
  for (std::string bad : {"../outside", "/etc/passwd", "a/b", "..", ""}) {
    // Filled beforehand, so that an empty string afterwards proves the call cleared it.
    loaded = "x";
    m_notifier->LoadObject3D(&bad, &loaded);
    EXPECT_TRUE(loaded.empty()) << bad;
  }
  // The file lies beside the test's own folder, so it is removed by hand.
  std::remove((m_folder + "/../outside.xml").c_str());
  // Without a folder to write in: "error".
  EXPECT_EQ(SaveObjectDataFile(content, "/nonexistent-folder/x.vol"), "error");
  EXPECT_EQ(SaveObjectDataFile(content, ""), "error");
}

TEST_F(BridgeTest, ReleaseUnregistersFromTheLibrary) {
  // The library's reports reach the bridge while the notifier lives, and nobody afterwards.
  CVisuObserver::GetInstance()->NotifyCropToolState(1);
  EXPECT_TRUE(Logged("VoruzoVisuNotificationHandler::OnCropToolState : 1"));
  VoruzoVisuNotifier::Release();
  // Sends 0 where the first report sent 1: the log still holds the earlier line, and a repeated 1
  // could not be told from it.
  CVisuObserver::GetInstance()->NotifyCropToolState(0);
  EXPECT_FALSE(Logged("VoruzoVisuNotificationHandler::OnCropToolState : 0"));
  // Events after the release reach nobody; the bridge's handler may still be released.
  VoruzoVisuNotificationHandler::Release();
  // TearDown releases the notifier and the handler once more, so releasing what is already gone
  // has to be harmless.
  EXPECT_EQ(VoruzoVisuNotificationHandler::GetExistingInstance(), nullptr);
}

// Checks the tables directly, including codes they do not know, for which each has a fallback.
TEST(BridgeConversionsTest, CodeTables) {
  struct Grid {
    int mode, first, second;
  };
  // The grid is asymmetric for modes 2 to 5, which catches swapped outputs. Modes 1 and 8, on
  // either side of the table, fall back to a single view.
  for (const Grid& g : {Grid{2, 1, 3}, Grid{3, 3, 1}, Grid{4, 1, 5}, Grid{5, 5, 1},
                        Grid{6, 3, 3}, Grid{7, 5, 5}, Grid{1, 1, 1}, Grid{8, 1, 1}}) {
    int first = 0, second = 0;
    SplitModeToGrid(g.mode, first, second);
    EXPECT_EQ(first, g.first) << g.mode;
    EXPECT_EQ(second, g.second) << g.mode;
  }
  EXPECT_EQ(PipelineTypeToViewKind(3), 16);
  EXPECT_EQ(PipelineTypeToViewKind(5), 4);
  // Type 2 has no view kind of its own and gives 0.
  EXPECT_EQ(PipelineTypeToViewKind(2), 0);
  CImplantObjectContainer implant;
  implant.id = 3;
  implant.topRadius = 2.0;
  implant.bottomRadius = 1.5;
  implant.height = 11.0;
  VoruzoParamImplant parameter;
  ImplantContainerToParam(implant, parameter);
  EXPECT_EQ(parameter.m_id, 3);
  EXPECT_DOUBLE_EQ(parameter.m_dimensions.diameter1, 4.0);
  EXPECT_DOUBLE_EQ(parameter.m_dimensions.diameter2, 3.0);
  EXPECT_DOUBLE_EQ(parameter.m_dimensions.height, 11.0);
  ASSERT_EQ(parameter.m_position.size(), 16u);
  EXPECT_DOUBLE_EQ(parameter.m_position[0], 1.0);
  CMeasureObjectContainer notImplant;
  parameter.m_id = 77;
  ImplantContainerToParam(notImplant, parameter);
  // A record that is not an implant leaves the parameter as it was, so the 77 set beforehand
  // survives.
  EXPECT_EQ(parameter.m_id, 77);
}

}  // namespace
