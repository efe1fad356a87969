// The 3D view's reactions to its context's notifications: which canvas calls each code makes,
// what an inactive view or another context's change does (nothing), the updates held between
// codes 25 and 26, and the 2D adjustment kept for the volume and sent back on request.
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/log.h>

#include <memory>

#include "GuiTestAccess.h"
#include "GuiTestSupport.h"
#include "RecordingVisuLibrary.h"
#include "TestData.h"
#include "appcore/mediator/NotificationCodes.h"
#include "appcore/mediator/VoruzoGraphicalObject.h"
#include "appcore/mediator/VoruzoMediator.h"
#include "appcore/medical/MedicalObject3D.h"
#include "appcore/medical/MedicalObjectRegistry.h"
#include "appcore/medical/VolumeInformation.h"
#include "appcore/params/VoruzoParam3DAdjustment.h"
#include "appcore/params/VoruzoParam3DOpacity.h"
#include "appcore/params/VoruzoParamCutPlaneMode.h"
#include "appcore/params/VoruzoParamImageAdjustment.h"
#include "appcore/params/VoruzoParamMouseMode.h"
#include "appcore/params/VoruzoParamVisibilityFlag.h"
#include "gui/views/Canvas3D.h"
#include "gui/views/View3D.h"
#include "gui/views/ViewActions.h"
#include "appcore/messages/MessageBoxHook.h"
#include "appcore/params/VoruzoParamPrint.h"
#include "appcore/params/VoruzoParameters.h"

namespace {

using namespace ZenaraDental;

// Drives a real view in a shown frame through the mediator, as the program would, but with a
// recording library behind its canvas. A test sends a code with Notify and compares the text of
// the resulting library calls, so order and arguments are checked together.
class View3DNotifications : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without a display the set-up stops here with frame still null. TearDown tests frame for that
    // reason, and the derived fixture asks IsSkipped before it installs anything.
    ZD_REQUIRE_DISPLAY();
    frame = new wxFrame(nullptr, wxID_ANY, "view", wxDefaultPosition, wxSize(400, 300));
    view = new VoruzoView3D(frame, &context, kLayoutSingle3D, false, 0x5F);
    frame->Show();
    // The library writes into the fixture's calls by reference, and the canvas becomes its owner
    // below. The raw pointer has to be taken before the move, which leaves the unique_ptr empty.
    auto library = std::make_unique<RecordingLibrary>(calls);
    lib = library.get();
    view->GetCanvas()->SetVisuLibrary(std::move(library));
  }
  void TearDown() override {
    if (!frame) return;
    // Destroying a top-level window only queues its deletion, so the events are pumped afterwards.
    // The view, canvas and library are then gone while context and calls, which they point to,
    // still exist.
    frame->Destroy();
    guitest::Pump();
    ClearMedicalObjects();
  }
  // Passes the code on as the context's notification. With own false it stands for a change made
  // in another context, which some codes still accept and others ignore.
  void Notify(int code, const VoruzoParameter* parameter, bool own = true) {
    VoruzoMediator::GetInstance()->Notify(&context, code, parameter, own);
  }
  // Hands over the recorded calls and leaves the list empty, so each expectation sees only what
  // happened since the previous Take.
  Calls Take() {
    Calls out;
    out.swap(calls);
    return out;
  }
  // Activation makes canvas calls of its own. They are thrown away here so that a test starts from
  // an empty list.
  void Activate() {
    view->ActivateView();
    Take();
  }

  // The view holds this object's address from its construction on, so the context must outlive the
  // frame.
  VoruzoGraphicalObject context;
  wxFrame* frame = nullptr;
  VoruzoView3D* view = nullptr;
  RecordingLibrary* lib = nullptr;
  Calls calls;
};

TEST_F(View3DNotifications, AnInactiveViewOrAnotherContextsChangeReachesNothing) {
  VoruzoParamImageAdjustment adjustment;
  // Differs from the default brightness of 0.5, so a call that carries 0.3 can only come from this
  // notification.
  adjustment.m_brightness = 0.3;
  Notify(kNotifyImageAdjustment, &adjustment);
  EXPECT_TRUE(Take().empty()) << "the view is not active";

  Activate();
  Notify(kNotifyImageAdjustment, &adjustment, false);  // any context
  EXPECT_EQ(Take(), (Calls{"SetBrightness 0.3"}));
  VoruzoParam3DAngles angles;
  angles.m_y = 45;
  Notify(kNotify3DAngles, &angles, false);  // only its own context turns the 3D view
  EXPECT_TRUE(Take().empty());
  Notify(kNotify3DAngles, &angles, true);
  EXPECT_EQ(Take(), (Calls{"SetRotationXYZ_3D 0 45 0", "RefreshExtensions"}));

  // Once deactivated, the view ignores even its own context's codes, including the 3D angles it
  // obeyed a moment ago.
  view->DeactivateView();
  Notify(kNotify3DAngles, &angles, true);
  Notify(kNotifyResetZoom2D, nullptr, true);
  EXPECT_TRUE(Take().empty());
}

TEST_F(View3DNotifications, ValuesWaitBetweenBeginAndEndAndGoTogether) {
  Activate();
  Notify(kNotifyParametersBegin, nullptr);
  EXPECT_FALSE(view->AreUpdatesEnabled());
  VoruzoParamShowPlanes planes;
  planes.m_planes3D = false;
  Notify(kNotifyShowPlanes, &planes);
  VoruzoParamCutPlaneMode mode;
  mode.m_mode = 2;  // the context opened with another mode
  Notify(kNotifyCutPlaneMode, &mode);
  // Two by two axial pictures. The end of the set must turn this into a single SplitView call with
  // the packed layout format, checked below.
  VoruzoParamViewSplit split(kViewKindAxial, 2, 2, -1);
  Notify(kNotifyViewSplit, &split);
  // Nothing that carries a value may reach the library while updates are held. RefreshExtensions
  // is tolerated because it changes no setting.
  Calls held = Take();
  for (const std::string& call : held)
    EXPECT_TRUE(call == "RefreshExtensions") << call << " went before the end of the set";

  Notify(kNotifyParametersEnd, nullptr);
  EXPECT_TRUE(view->AreUpdatesEnabled());
  const Calls sent = Take();
  auto has = [&](const std::string& call) {
    return std::find(sent.begin(), sent.end(), call) != sent.end();
  };
  EXPECT_TRUE(has("SetPlanesVisibility 10"));
  // Only the start of the call is compared, so the test depends on the mode being sent and not on
  // the arguments that follow it.
  EXPECT_TRUE(std::any_of(sent.begin(), sent.end(), [](const std::string& call) {
    return call.rfind("SetCutPlaneMode ", 0) == 0;
  }));
  EXPECT_TRUE(has("SplitView 4 " + std::to_string(SplitToLayoutFormat(2, 2)) + " render"));
  // Drawing comes last, after the held values have been passed on, so the picture shows the
  // complete set.
  EXPECT_EQ(sent.back(), "Draw");
}

TEST_F(View3DNotifications, TheFirstAdjustmentOfAVolumeIsKeptAndSentBack) {
  // A view of its own canvas keeps nothing unless it owns the adjustment.
  Activate();
  VoruzoParamImageAdjustment before, first, second;
  before.m_brightness = 0.4;
  first.m_brightness = 0.2;
  second.m_brightness = 0.9;
  // The view does not own the adjustment yet. The value goes to the canvas but is not kept, so the
  // query that follows adds no second call.
  Notify(kNotifyLut2D, &before);
  Notify(kNotifyImageAdjustmentQuery, nullptr);
  EXPECT_EQ(Take(), (Calls{"SetBrightness 0.4"}));

  ASSERT_NE(GetOrCreateMedicalObject("/tmp/volume-a"), nullptr);
  VoruzoParamMedicalObject object;
  object.m_key = "/tmp/volume-a";
  // The context needs a medical object before the answer to the query can travel through it.
  context.SetMedicalObject(&object, true);
  view->SetOwnsAdjustment(true);
  Notify(kNotifyLut2D, &first);
  // The second value reaches the canvas like the first but does not replace the kept one. The
  // query therefore brings back 0.2, not 0.9.
  Notify(kNotifyLut2D, &second);
  EXPECT_EQ(Take(), (Calls{"SetBrightness 0.2", "SetBrightness 0.9"}));
  // Code 6 sends code 5 with the kept adjustment through the context, back to this view.
  Notify(kNotifyImageAdjustmentQuery, nullptr);
  EXPECT_EQ(Take(), (Calls{"SetBrightness 0.2"}));
  // The context holds the value too, which shows that the answer went through it and not straight
  // from the view to the canvas.
  EXPECT_DOUBLE_EQ(context.GetImageAdjustment().m_brightness, 0.2);

  // Another volume forgets it: code 6 then sends the default adjustment.
  ASSERT_NE(GetOrCreateMedicalObject("/tmp/volume-b"), nullptr);
  object.m_key = "/tmp/volume-b";
  context.SetMedicalObject(&object, true);
  // Drops whatever the change of volume itself sent, leaving only the answer to the query for the
  // last check.
  Take();
  Notify(kNotifyImageAdjustmentQuery, nullptr);
  EXPECT_EQ(Take(), (Calls{"SetBrightness 0.5"}));
}

TEST_F(View3DNotifications, ObjectAndMouseCodesBecomeTheirCanvasCalls) {
  Activate();
  VoruzoParamMouseMode mouse;
  // Left button 0 with wheel 16 gives "SetMouseLeftToLut 1" and the slice wheel. Left button 1
  // with wheel 4 gives "SetMouseLeftToLut 0" and the zoom wheel.
  mouse.m_left = 0;
  mouse.m_wheel = 16;
  Notify(kNotifyMouseMode, &mouse);
  mouse.m_left = 1;
  mouse.m_wheel = 4;
  Notify(kNotifyMouseMode, &mouse);
  EXPECT_EQ(Take(), (Calls{"SetMouseLeftToLut 1", "SetMouseWheel2DToSlice", "SetMouseLeftToLut 0",
                           "SetMouseWheel2DToZoom"}));

  VoruzoParamGraphicObject object;
  object.m_objectKind = kObjectKindImplant;
  object.m_id = 4;
  // Colour parts run from 0 to 255 in the parameter and from 0 to 1 in the library: red 255
  // arrives as 1, with green and blue at 0. The 4 before them is the object's id and the 12 after
  // them its kind.
  object.m_red = 255;
  Notify(kNotifyGraphicObjectColor, &object);
  Notify(kNotifyGraphicObjectDeletion, &object, false);  // another context's: not applied
  Notify(kNotifyGraphicObjectDeletion, &object);
  // An id of -1 names no single object. Together with a kind one past the 2D measure it deletes
  // all measures, where the id 4 above deleted just that implant.
  object.m_id = -1;
  object.m_objectKind = kObjectKindMeasure2D + 1;
  Notify(kNotifyGraphicObjectDeletion, &object);
  EXPECT_EQ(Take(), (Calls{"SetGraphicObjectColor 4 1 0 0 12", "DeleteGraphicObject 4 12",
                           "DeleteAllMeasures"}));

  VoruzoParamVisibility visibility;
  // Each entry becomes its own flag call, with the kind first and the visibility as 1 or 0.
  visibility.m_flags = {{kObjectKindImplant, true}, {kObjectKindRootCanal, true}};
  Notify(kNotifyVisibility, &visibility);
  EXPECT_EQ(Take(), (Calls{"SetGOFlag 12 1", "SetGOFlag 14 1"}));

  VoruzoParam3DOpacity opacity;
  // The two levels become the first and second transfer function points unchanged, and the opacity
  // follows in a call of its own.
  opacity.m_levelMin = 100;
  opacity.m_levelMax = 900;
  opacity.m_opacityMax = 0.5;
  Notify(kNotify3DOpacity, &opacity);
  EXPECT_EQ(Take(), (Calls{"SetFirstTFpoint 100", "SetSecondTFpoint 900", "SetOpacity 0.5",
                           "RefreshExtensions"}));
}

// The log lines of the GUI thread while a test looks.
class View3DLogLines : public wxLog {
 public:
  // Becomes the active log target and switches logging on, remembering both earlier states for the
  // destructor. Setting a target does not delete the old one, so it can be put back.
  View3DLogLines() : m_previous(wxLog::SetActiveTarget(this)), m_wasEnabled(wxLog::EnableLogging(true)) {}
  ~View3DLogLines() override {
    wxLog::SetActiveTarget(m_previous);
    wxLog::EnableLogging(m_wasEnabled);
  }
  bool Has(const std::string& line) const {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  Calls lines;

 protected:
  // Overridden at the record level, where the text has no time stamp or level prefix yet. Has can
  // therefore compare whole lines.
  void DoLogRecord(wxLogLevel, const wxString& text, const wxLogRecordInfo&) override {
    lines.push_back(std::string(text.utf8_str()));
  }

 private:
  wxLog* m_previous;
  bool m_wasEnabled;
};

TEST_F(View3DNotifications, TheContextGivenAtBuildingReachesTheViewAndItsToolsReportThroughIt) {
  // The canvas is the window the program's other parts look for by its name.
  ASSERT_NE(view->GetCanvas(), nullptr);
  EXPECT_EQ(view->GetCanvas()->GetName(), "3DCanvas");
  EXPECT_EQ(wxWindow::FindWindowByName("3DCanvas", frame), view->GetCanvas());

  // A view built without a context hears nothing of it.
  auto* lone = new VoruzoView3D(frame, nullptr, kLayoutSingle3D, false, 0x5F);
  // Filled by the second view's library, so the two views' calls stay apart. The list must outlive
  // that view, which is destroyed at the end of the test.
  Calls loneCalls;
  lone->GetCanvas()->SetVisuLibrary(std::make_unique<RecordingLibrary>(loneCalls));
  lone->ActivateView();
  loneCalls.clear();
  Activate();
  VoruzoParamImageAdjustment adjustment;
  adjustment.m_brightness = 0.3;
  Notify(kNotifyImageAdjustment, &adjustment);
  EXPECT_EQ(Take(), (Calls{"SetBrightness 0.3"}));
  EXPECT_TRUE(loneCalls.empty());

  // The integrated tool strip's reports become requests of the view's context, which come back.
  ASSERT_NE(GetOrCreateMedicalObject("/tmp/volume-tools"), nullptr);
  VoruzoParamMedicalObject object;
  object.m_key = "/tmp/volume-tools";
  context.SetMedicalObject(&object, true);
  Take();
  // Called through the interface that the tool strip reports to, not through the view's own type.
  VoruzoCore::IIntegratedToolsNotificationHanlder* tools = view;
  VoruzoParam3DClasses classes;
  tools->OnIntegrated3DClasses(classes);
  tools->OnIntegratedInteraction(true);
  tools->OnIntegratedInteraction(false);
  // The reports may cause further calls, so the test looks for the three it cares about and leaves
  // their neighbours and order open.
  const Calls sent = Take();
  EXPECT_NE(std::find(sent.begin(), sent.end(), "SetRendering limits"), sent.end());
  EXPECT_NE(std::find(sent.begin(), sent.end(), "StartInteraction"), sent.end());
  EXPECT_NE(std::find(sent.begin(), sent.end(), "EndInteraction"), sent.end());

  // A new implant repaints the 2D views, and the repaint is written to the log.
  View3DLogLines log;
  VoruzoParamGraphicObject implant;
  implant.m_objectKind = kObjectKindImplant;
  Notify(kNotifyObjectCreated, &implant);
  EXPECT_TRUE(log.Has("VoruzoCanvas3D::Refresh2D"));
  // A child window is deleted at once by Destroy, unlike a frame, so its library is gone before
  // loneCalls leaves scope.
  lone->Destroy();
}

TEST_F(View3DNotifications, OneViewAloneAndBackToTheLayout) {
  Activate();
  VoruzoCanvas3D* canvas = view->GetCanvas();
  // Starts from four views, so that restoring later has a layout to return to that differs from
  // any single view.
  VoruzoParamMode3D mode(kLayout4Views);
  Notify(kNotifyMode3D, &mode);
  EXPECT_EQ(canvas->GetLayoutKind(), kLayout4Views);

  VoruzoParamView oblique(kViewKindOblique);
  Notify(kNotifyViewMaximize, &oblique);
  EXPECT_TRUE(view->IsSingleView());
  EXPECT_EQ(canvas->GetLayoutKind(), kLayoutSingleOblique);
  // A value that is not a view kind: single view, but the layout stays.
  VoruzoParamView notAKind(3);
  Notify(kNotifyViewMaximize, &notAKind);
  EXPECT_EQ(canvas->GetLayoutKind(), kLayoutSingleOblique);
  // The layout from before the first maximise comes back, although a second maximise came in
  // between. That one must not overwrite the remembered four views with the single oblique layout.
  Notify(kNotifyViewRestore, &oblique);
  EXPECT_FALSE(view->IsSingleView());
  EXPECT_EQ(canvas->GetLayoutKind(), kLayout4Views);

  // Templates rebuild only the four-view layout; another layout ignores them.
  mode.m_mode = kLayoutSingle3D;
  Notify(kNotifyMode3D, &mode);
  EXPECT_EQ(view->GetLayoutKind(), kLayoutSingle3D);
}

}  // namespace

namespace {

// The actions outside the views, recorded with what the context showed when they ran.
class RecordingActions : public VoruzoViewActions {
 public:
  // Keeps a reference to the context, not a copy, because ShowSlicingTool has to read the state as
  // it is at the moment of the call.
  explicit RecordingActions(VoruzoGraphicalObject& context) : m_context(context) {}
  Calls calls;
  // Decides the route of a snapshot of the whole layout: PrintViews when true, PrintOnPrinter when
  // false.
  bool filmComposer = false;
  ImplantChoice choice;

  bool IsFilmComposerAvailable() override { return filmComposer; }
  // A copy, so that a test can examine the request after the call that delivered it has returned.
  VoruzoParamPrint lastPrint;
  void PrintAnImage(const VoruzoParamPrint& request, VoruzoCanvas3D*) override {
    lastPrint = request;
    calls.push_back("PrintAnImage " + std::to_string(request.m_viewKind));
  }
  // Records the layout name and adds "sliced" for a template print, then reports success to the
  // caller.
  bool PrintViews(const VoruzoParamPrint&, const wxString& layout, VoruzoCanvas3D*,
                  bool sliced) override {
    calls.push_back("PrintViews " + std::string(layout.utf8_str()) + (sliced ? " sliced" : ""));
    return true;
  }
  void PrintOnPrinter(VoruzoView3D*, const VoruzoParamPrint&, VoruzoCanvas3D*,
                      const double*) override {
    calls.push_back("PrintOnPrinter");
  }
  ImplantChoice ShowImplantLibrary(wxWindow*) override { return choice; }
  // Writes down two things at once: the parameter set handed to the tool, and the live context's
  // interaction mode and crop tool. The second half catches state that is changed only while the
  // tool is open. The set must contain a 3D mode and a visibility, since both results of Find are
  // dereferenced.
  void ShowSlicingTool(const VoruzoParameters& views, const VoruzoParamPrint*) override {
    const VoruzoParamMode3D mode(*views.Find(VoruzoParameters::Mode3D));
    const VoruzoParamVisibility shown(*views.Find(VoruzoParameters::Visibility));
    // Every view's split goes without its counts; the axial view's spacing is shown.
    std::string splits;
    for (const VoruzoParameter* member : views.FindAll(VoruzoParameters::ViewSplit)) {
      const VoruzoParamViewSplit split(*member);
      // Both counts are expected to be -1. Any other value adds " counts kept" to the text and
      // makes the comparison fail, while the step, such as 2, is kept.
      if (split.m_first != -1 || split.m_second != -1) splits += " counts kept";
      if (split.m_viewKind == kViewKindAxial) splits += " axial spacing " + std::to_string(split.m_step);
    }
    // The flag is read with at, so the view has to state the 2D measures' visibility explicitly. A
    // missing entry throws instead of passing for hidden.
    calls.push_back("SlicingTool layout " + std::to_string(mode.m_mode) + " measures2D " +
                    (shown.m_flags.at(kObjectKindMeasure2D) ? "1" : "0") + splits + " while mode " +
                    std::to_string(m_context.GetInteractionMode().m_mode) + " crop " +
                    (m_context.GetShowCropTool().m_visible ? "1" : "0"));
  }
  void ShowColorSetManager(const VoruzoParameters& views,
                           const VoruzoParam3DAdjustment&) override {
    calls.push_back("ColorSetManager layout " +
                    std::to_string(VoruzoParamMode3D(*views.Find(VoruzoParameters::Mode3D)).m_mode));
  }

 private:
  VoruzoGraphicalObject& m_context;
};

class View3DActions : public View3DNotifications {
 protected:
  void SetUp() override {
    View3DNotifications::SetUp();
    // The return inside the base SetUp leaves only that function, so a skipped test has to be
    // caught again here.
    if (IsSkipped()) return;
    GuiTestAccess::InstallViewActions(&actions);
    // Answers each box as if OK had been pressed. The earlier hook is returned and kept in m_boxes
    // for TearDown to put back.
    m_boxes = SetMessageBoxHook([this](const wxString& text, const wxString& caption, long) {
      boxes.push_back(std::string((caption + ": " + text).utf8_str()));
      return wxOK;
    });
  }
  void TearDown() override {
    // The view must stop using actions before this fixture's members are destroyed, so the pointer
    // is withdrawn first and the window goes afterwards.
    GuiTestAccess::InstallViewActions(nullptr);
    SetMessageBoxHook(m_boxes);
    View3DNotifications::TearDown();
  }
  Calls TakeActions() {
    Calls out;
    out.swap(actions.calls);
    return out;
  }

  // The base class's context is already constructed when this member takes its reference, and it
  // is destroyed later.
  RecordingActions actions{context};
  Calls boxes;
  MessageBoxHook m_boxes;
};

}  // namespace

TEST_F(View3DActions, TheSlicingToolShowsTheLayoutWithoutIts3DViewAndGivesTheStateBack) {
  // Requests travel only between contexts that show a medical object.
  ASSERT_NE(GetOrCreateMedicalObject("/tmp/volume-a"), nullptr);
  VoruzoParamMedicalObject object;
  object.m_key = "/tmp/volume-a";
  context.SetMedicalObject(&object, true);
  Activate();
  // Mode 2 on 2D measures is the state to be recovered. While the tool is open the context shows
  // mode 4, and afterwards it must be back at 2 with the same object kind.
  const VoruzoParamInteractionMode measuring(kObjectKindMeasure2D, 2);
  VoruzoMediator::GetInstance()->SendRequest(view, kNotifyInteractionMode, &measuring);
  const VoruzoParamShowCropTool crop(true);
  VoruzoMediator::GetInstance()->SendRequest(view, kNotifyShowCropTool, &crop);
  // Three by one pictures with a spacing of 2. The tool should receive the spacing but neither
  // count.
  const VoruzoParamViewSplit split(kViewKindAxial, 3, 1, 2);
  VoruzoMediator::GetInstance()->SendRequest(view, kNotifyViewSplit, &split);
  VoruzoParamVisibility measures;
  measures.m_flags[kObjectKindMeasure2D] = true;
  VoruzoMediator::GetInstance()->SendRequest(view, kNotifyVisibility, &measures);
  const std::string axialSplit = " axial spacing 2";
  struct Case {
    // The first number is the view's layout, the second the one handed to the tool. Layout 5, for
    // instance, is passed on as 6 with the crop tool hidden meanwhile, while the single axial
    // layout has no 3D view to remove and stays as it is.
    int layout, shown;
    const char* crop;  // the crop tool while the tool is open
  } cases[] = {{0, 1, "1"}, {3, 2, "1"}, {5, 6, "0"}, {kLayoutSingleAxial, kLayoutSingleAxial, "1"}};
  VoruzoParamPrint request;
  for (const Case& c : cases) {
    // The same context serves all four cases, so state that one case failed to give back would
    // also show up in the next.
    view->SetLayoutKind(c.layout);
    Notify(kNotifyPrint, &request);
    EXPECT_EQ(TakeActions(), (Calls{"SlicingTool layout " + std::to_string(c.shown) + " measures2D 0" +
                                    axialSplit + " while mode 4 crop " + c.crop}))
        << c.layout;
    EXPECT_EQ(context.GetInteractionMode().m_mode, 2) << c.layout;
    EXPECT_EQ(context.GetInteractionMode().m_objectKind, kObjectKindMeasure2D) << c.layout;
    EXPECT_TRUE(context.GetShowCropTool().m_visible) << c.layout;
    // The tool was told 0 for the measures, but only in its own copy of the parameters.
    EXPECT_TRUE(context.GetVisibility().m_flags.at(kObjectKindMeasure2D)) << "the context keeps its measures";
  }
  Notify(kNotifyPrint, &request, false);  // another context's request
  EXPECT_TRUE(TakeActions().empty());
}

TEST_F(View3DActions, TheImplantLibrarysAnswerPlacesTheImplantOrSaysWhyNot) {
  Activate();
  actions.choice.result = wxID_OK;
  actions.choice.hasImplant = true;
  actions.choice.model = "C-4510";
  actions.choice.length = 10;
  actions.choice.radius1 = 2.25;
  actions.choice.radius2 = 1.75;
  // Only the second colour part is set. The others keep their default of 1, which gives "1 0.5 1"
  // in the recorded call.
  actions.choice.colour[1] = 0.5;
  Notify(kNotifyImplantLibrary, nullptr);
  // The second radius is the implant's top, the first its bottom.
  EXPECT_EQ(Take(), (Calls{"ImportImplant C-4510 10 1.75 2.25 1 0.5 1 render"}));

  // The library was closed with OK but without an implant. That is the one combination that shows
  // the error box, and nothing is imported.
  actions.choice.hasImplant = false;
  Notify(kNotifyImplantLibrary, nullptr);
  EXPECT_EQ(boxes, (Calls{"Implant: Error while creating implant"}));
  // Cancelling is not an error: there is no box and no import. The count of 1 below is still the
  // box from the case before.
  actions.choice.result = wxID_CANCEL;
  Notify(kNotifyImplantLibrary, nullptr);
  Notify(kNotifyImplantLibrary, nullptr, false);
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(Take().empty());
}

TEST_F(View3DActions, PrintRequestsTakeTheirPathAndTheColourSetManagerItsView) {
  Activate();
  context.m_layoutName = "4 Views";
  VoruzoParamPrint request;
  request.m_singleView = true;
  request.m_viewKind = kViewKindCoronal;
  // A request for a single view goes straight to PrintAnImage, whichever way whole layouts are
  // printed.
  Notify(kNotifySnapshot, &request);
  request.m_singleView = false;
  Notify(kNotifySnapshot, &request);  // no film composer: the system printer
  actions.filmComposer = true;
  Notify(kNotifySnapshot, &request);
  // The template code takes the same route as a snapshot with the film composer but asks for the
  // sliced form.
  Notify(kNotifyPrintWithTemplate, &request);
  // One view shown alone prints under the layout name "Single View".
  const VoruzoParamView alone(kViewKindAxial);
  Notify(kNotifyViewMaximize, &alone);
  Notify(kNotifySnapshot, &request);
  // Comes from another context and must leave no entry, so the list below ends with the "Single
  // View" print.
  Notify(kNotifySnapshot, &request, false);
  EXPECT_EQ(TakeActions(), (Calls{"PrintAnImage " + std::to_string(kViewKindCoronal), "PrintOnPrinter",
                                  "PrintViews 4 Views", "PrintViews 4 Views sliced",
                                  "PrintViews Single View"}));

  const VoruzoParam3DAdjustment adjustment;
  // The axial view is still maximised at this point, yet the manager is given the single 3D
  // layout.
  Notify(kNotifyQuery3DAdjustmentManager, &adjustment);
  Notify(kNotifyQuery3DAdjustmentManager, &adjustment, false);
  EXPECT_EQ(TakeActions(), (Calls{"ColorSetManager layout " + std::to_string(kLayoutSingle3D)}));
}

TEST_F(View3DActions, AViewsSnapshotRequestCarriesTheAcquisitionInThePrintedUnits) {
  const std::string volume = zdtest::MakeTempDir() + "/head.dcm";
  VoruzoMedicalObject3D* medical = GetOrCreateMedicalObject(volume);
  ASSERT_NE(medical, nullptr);
  VolumeInformation information;
  information.patientName = "DOE^JANE";
  // Printed with two decimals and no conversion, whereas current and time are divided by 1000
  // first: 8000 becomes "8.00" and 12340 becomes "12.34".
  information.kvp = 90;
  information.tubeCurrent = 8000;    // microamperes: 8 mA
  information.exposureTime = 12340;  // milliseconds: 12.34 s
  information.dose = 1.234;          // dGy.cm2: printed times 100
  medical->CopyInformation(information);
  VoruzoParamMedicalObject object;
  object.m_key = volume;
  object.m_file = wxFileName(wxString::FromUTF8(volume));
  context.SetMedicalObject(&object, true);
  Activate();
  // The test gives only the view kind. The view has to collect the patient, exposure and path
  // fields from the context's medical object itself.
  view->OnViewToolBarSnapshot(kViewKindCoronal);
  // An assertion, since lastPrint holds nothing but defaults unless the request really arrived.
  ASSERT_EQ(TakeActions(), (Calls{"PrintAnImage " + std::to_string(kViewKindCoronal)}));
  const VoruzoParamPrint& request = actions.lastPrint;
  EXPECT_TRUE(request.m_singleView);
  EXPECT_EQ(request.m_patientName, "DOE^JANE");
  EXPECT_EQ(request.m_tubeVoltage, "90.00");
  EXPECT_EQ(request.m_tubeCurrent, "8.00");
  EXPECT_EQ(request.m_exposureTime, "12.34");
  // The text is scaled, 1.234 times 100, while the numeric m_dose checked next keeps the stored
  // value.
  EXPECT_EQ(request.m_doseText, "123.40");
  EXPECT_DOUBLE_EQ(request.m_dose, 1.234);
  EXPECT_EQ(request.m_objectPath, volume);
  // The screenshots go into a folder named after the volume, beside it.
  EXPECT_EQ(request.m_snapshotFolder, volume.substr(0, volume.size() - 4) + "/");
}
