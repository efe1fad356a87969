// The manager's interaction callbacks on a real layout: which callback listens to which view,
// the mode and action they obey, the routing of a picked item; and the panoramic curve made and
// edited in the axial view through named events on the view's interactor.
#include <gtest/gtest.h>

#include <vtkActor.h>
#include <vtkActor2D.h>
#include <vtkCellArray.h>
#include <vtkIdList.h>
#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkProp3D.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <set>
#include <string>
#include <vector>

#include "../pipelines/PipelineTestSupport.h"
#include "OffscreenViewWindow.h"
#include "visu/core/CVisuInterface.h"
#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/core/VisuGuiThread.h"
#include "visu/core/VisuObserver.h"
#include "visu/interaction/ResampleCallback.h"
#include "visu/interaction/Spline.h"
#include "visu/interaction/Transform.h"
#include "visu/interaction/VisuCallbacks.h"
#include "visu/objects/GraphicItem.h"
#include "visu/objects/GraphicObjectsLists.h"
#include "visu/objects/ObjectActors.h"
#include "visu/objects/ObjectContainers.h"
#include "visu/objects/Resample.h"
#include "visu/pipelines/Pipeline2D.h"
#include "visu/pipelines/PipelineCurved.h"
#include "visu/pipelines/VisuLayout.h"
#include "visu/pipelines/VisuTypes.h"

namespace {

std::string View(const char* type, double x, double w) {
  return "<View type=\"" + std::string(type) + "\" posX=\"" + std::to_string(x) +
         "\" posY=\"0\" sizeX=\"" + std::to_string(w) + "\" sizeY=\"1\"/>";
}

// A stand-in callback of any kind that records what the manager tells it.
class RecordingCallback : public CVisuCallback {
 public:
  vtkAbstractTypeMacro(RecordingCallback, CVisuCallback);
  static RecordingCallback* Make(VisuCallbackKind kind, CVisuManager* manager) {
    return new RecordingCallback(kind, manager);
  }
  void SetAction(int action) override { actions.push_back(action); }
  void BeginInteraction(vtkProp* prop, CGraphicItem*, const double*) override {
    ++begun;
    lastProp = prop;
  }
  std::vector<int> actions;
  int begun = 0;
  vtkProp* lastProp = nullptr;

 protected:
  RecordingCallback(VisuCallbackKind kind, CVisuManager* manager) : CVisuCallback(kind, manager) {}
  void HandleEvent(unsigned long, void*) override {}
};

struct EventRecorder : CVisuInterfaceNotification {
  std::vector<int> events;
  int throwOn = -1;  // the next report of this event fails in the application
  void OnObjectCreation(int event, CGraphicObjectContainer*, int) override {
    events.push_back(event);
    if (event != throwOn) return;
    throwOn = -1;
    throw std::runtime_error("report failed");
  }
};

// A 64 x 48 x 20 volume of 0.5 mm voxels with a gentle ramp, shown by the views of `layoutXml`.
class ManagerViews : public ::testing::Test {
 protected:
  void Open(const std::string& views, const char* layoutType = "LYT_USER") {
    m_volume = CreateVisuVolume();
    ASSERT_NE(m_volume, nullptr);
    CVolumeBuffer* buffer = m_volume->ResetVolumeMemory();
    ASSERT_TRUE(m_volume->AllocateVolumeBuffer(buffer, 64, 48, 20, 2, 16, false));
    std::vector<uint16_t> slice(64 * 48);
    for (int z = 0; z < 20; ++z) {
      for (size_t i = 0; i < slice.size(); ++i) slice[i] = static_cast<uint16_t>(1000 + (i % 64) * 8);
      ASSERT_TRUE(m_volume->CopyVolumeSlice(buffer, z, slice.data(), int64_t(slice.size()) * 2));
    }
    ASSERT_TRUE(m_volume->LoadVolumeBuffer(buffer));
    const double spacing[3] = {0.5, 0.5, 0.5}, orientation[6] = {1, 0, 0, 0, 1, 0}, origin[3] = {};
    double slope = 1, intercept = 0, level = 1250, width = 600;
    ASSERT_TRUE(m_volume->SetVolumeData(spacing, orientation, origin, slope, intercept, level,
                                        width, "", ""));
    m_manager = m_volume->GetManager();
    ASSERT_NE(m_manager, nullptr);
    m_layout = CVisuLayout::New(&m_host);
    const std::string xml = "<LayoutDescription><LayoutType type=\"" + std::string(layoutType) +
                            "\"/><Group>" + views + "</Group></LayoutDescription>";
    ASSERT_TRUE(m_layout->CreateLayout(nullptr, xml, "", false));
    m_layout->SetVisuManager(m_manager->GetViewManager());
    ASSERT_TRUE(m_layout->Update());
    for (int family : {e_Measure2D, e_Measure3D, e_Resample, e_Implant, e_RootCanal})
      m_layout->SetGOFlag(family, true);
    RunPendingVisuTasks(true);
    CVisuObserver::SetNotificationHandler(&m_recorder);
  }
  void TearDown() override {
    CVisuObserver::SetNotificationHandler(nullptr);
    SetCreationInProgress(0);
    if (m_layout && m_manager) m_manager->RemoveLayout(m_layout.get());
    m_layout.reset();
    if (m_volume) ReleaseVisuVolume(m_volume);
    RunPendingVisuTasks(true);
  }

  bool Listens(VisuCallbackKind kind, int viewType) {
    CVisuCallback* callback = m_manager->GetCallbacks()->Get(kind);
    CPipelineWnd* view = m_manager->FindPipelineWnd(viewType);
    return callback && view && view->GetInteractor()->HasObserver(vtkCommand::MouseMoveEvent, callback) +
                                   view->GetInteractor()->HasObserver(vtkCommand::LeftButtonPressEvent, callback) >
                                   0;
  }

  CVisuVolume* m_volume = nullptr;
  CVisuManager* m_manager = nullptr;
  COffscreenViewWindow m_host{480, 160};
  std::unique_ptr<CVisuLayout> m_layout;
  EventRecorder m_recorder;
};

// Stand-ins for the callbacks of the kinds other helpers build, attached like the real ones.
void InstallRecorders(CVisuManager* manager, CVisuLayout* layout) {
  CVisuCallbacks* callbacks = manager->GetCallbacks();
  for (VisuCallbackKind kind :
       {VisuCallbackKind::CutPlanes2D, VisuCallbackKind::CutPlanes3D, VisuCallbackKind::Selection,
        VisuCallbackKind::Measure2D, VisuCallbackKind::Implant, VisuCallbackKind::RootCanal}) {
    RecordingCallback* callback = RecordingCallback::Make(kind, manager);
    callbacks->SetCallback(callback);
    callback->Delete();
  }
  callbacks->UpdateLayout(layout, 0);
}

RecordingCallback* Recorder(CVisuManager* manager, VisuCallbackKind kind) {
  return static_cast<RecordingCallback*>(manager->GetCallbacks()->Get(kind));
}

}  // namespace

TEST_F(ManagerViews, EachViewKindListensToItsCallbacks) {
  Open(View("PL_X", 0, 0.2) + View("PL_A", 0.2, 0.2) + View("PL_Z", 0.4, 0.2) +
       View("PL_PANO", 0.6, 0.2) + View("PL_3D", 0.8, 0.2),
       "LYT_PANORAMIC");
  ASSERT_FALSE(HasFatalFailure());
  InstallRecorders(m_manager, m_layout.get());
  using K = VisuCallbackKind;
  const struct {
    K kind;
    int view;
    bool listens;
  } cases[] = {
      {K::CutPlanes2D, PL_X, true},  {K::CutPlanes2D, PL_A, false}, {K::CutPlanes2D, PL_3D, false},
      {K::CutPlanes3D, PL_3D, true}, {K::CutPlanes3D, PL_Z, false}, {K::Selection, PL_A, true},
      {K::Selection, PL_3D, false},  {K::Measure2D, PL_X, true},    {K::Resample, PL_Z, true},
      {K::Resample, PL_X, false},    {K::Resample, PL_PANO, false}, {K::Implant, PL_PANO, true},
      {K::Implant, PL_Z, true},      {K::Implant, PL_X, false},     {K::RootCanal, PL_A, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Listens(c.kind, c.view), c.listens)
        << static_cast<int>(c.kind) << " in " << PipelineTypeToString(c.view);

  // A family switched off in the layout stops listening; back on, it listens again. The cut
  // planes are not touched by family changes.
  m_layout->SetGOFlag(e_Resample, false);
  EXPECT_FALSE(Listens(K::Resample, PL_Z));
  EXPECT_TRUE(Listens(K::CutPlanes2D, PL_Z));
  m_layout->SetGOFlag(e_Resample, true);
  EXPECT_TRUE(Listens(K::Resample, PL_Z));
  m_layout->SetGOFlag(e_Implant, false);
  EXPECT_FALSE(Listens(K::Implant, PL_PANO));
  EXPECT_TRUE(Listens(K::RootCanal, PL_PANO));

  // A layout leaving the manager takes its views off every callback.
  m_manager->RemoveLayout(m_layout.get());
  EXPECT_FALSE(Listens(K::Selection, PL_A));
}

TEST_F(ManagerViews, ActionsReachTheCallbacksAndEditShowsTheHandles) {
  Open(View("PL_Z", 0, 0.5) + View("PL_3D", 0.5, 0.5), "LYT_3DACS");
  ASSERT_FALSE(HasFatalFailure());
  InstallRecorders(m_manager, m_layout.get());
  // A finished curve whose control points are hidden until edit mode.
  CResample* resample = CResample::New();
  ASSERT_NE(resample, nullptr);
  const double points[3][3] = {{10, 30, 0}, {32, 10, 0}, {54, 30, 0}};
  for (const auto& p : points) ASSERT_NE(resample->AddPoint(p), nullptr);
  resample->UpdateCurve();
  m_manager->GetGraphicObjectsLists()->AddResample(resample);
  AddObjectActors(m_manager, resample);
  CGraphicItem* first = resample->GetSpline()->GetControlItem(0);
  auto markerShown = [&] {
    PropMap* props = nullptr;
    PropViewMap* views = nullptr;
    m_manager->GetGraphicObjectsLists()->GetTypeMaps(e_Resample, props, views);
    std::set<vtkProp3D*> found;
    props->Find(first, found);
    return !found.empty() && (*found.begin())->GetVisibility() != 0;
  };
  EXPECT_FALSE(markerShown());

  auto* measure = Recorder(m_manager, VisuCallbackKind::Measure2D);
  auto* selection = Recorder(m_manager, VisuCallbackKind::Selection);
  auto* resampleCallback = m_manager->GetCallbacks()->Get<CResampleCallback>(VisuCallbackKind::Resample);
  // Installed callbacks start from the manager's action; only the changes below matter.
  measure->actions.clear();
  selection->actions.clear();
  ASSERT_TRUE(m_manager->SetAction(e_Edit));
  EXPECT_TRUE(markerShown());
  EXPECT_EQ(resampleCallback->GetAction(), e_Edit);
  ASSERT_TRUE(m_manager->SetAction(e_Edit));
  EXPECT_TRUE(markerShown());
  ASSERT_TRUE(m_manager->SetAction(e_Create));
  EXPECT_FALSE(markerShown());
  ASSERT_TRUE(m_manager->SetAction(e_InsertPoint));
  EXPECT_FALSE(markerShown());
  EXPECT_EQ(measure->actions, (std::vector<int>{e_Edit, e_Edit, e_Create, e_InsertPoint}));
  EXPECT_EQ(selection->actions, measure->actions);

  // While a creation runs, neither the mode nor the action changes.
  ASSERT_TRUE(m_manager->SetMode(e_Resample));
  SetCreationInProgress(1);
  EXPECT_FALSE(m_manager->SetMode(e_Implant));
  EXPECT_FALSE(m_manager->SetAction(e_Edit));
  EXPECT_EQ(m_manager->GetMode(), e_Resample);
  EXPECT_EQ(m_manager->GetAction(), e_InsertPoint);
  SetCreationInProgress(0);
}

TEST_F(ManagerViews, APickedItemGoesToTheCallbackOfTheCurrentFamily) {
  Open(View("PL_Z", 0, 0.5) + View("PL_3D", 0.5, 0.5), "LYT_3DACS");
  ASSERT_FALSE(HasFatalFailure());
  InstallRecorders(m_manager, m_layout.get());
  vtkNew<vtkActor2D> label;
  vtkNew<vtkActor> body;
  const double at[3] = {1, 2, 3};
  auto* measure = Recorder(m_manager, VisuCallbackKind::Measure2D);
  auto* implant = Recorder(m_manager, VisuCallbackKind::Implant);
  auto* canal = Recorder(m_manager, VisuCallbackKind::RootCanal);

  CVisuCallbacks* callbacks = m_manager->GetCallbacks();
  auto begin = [&](int row, vtkProp* prop) {
    m_manager->SetMode(row);
    return callbacks->BeginInteraction(m_manager->GetMode(), prop, nullptr, at);
  };
  EXPECT_TRUE(begin(e_Measure2D_Angle, label));
  EXPECT_EQ(measure->begun, 1);
  EXPECT_EQ(measure->lastProp, label.GetPointer());
  EXPECT_TRUE(begin(e_Implant_Cylinder, body));
  EXPECT_EQ(implant->begun, 1);
  EXPECT_EQ(implant->lastProp, body.GetPointer());
  EXPECT_FALSE(begin(e_Segmentation, body));
  EXPECT_EQ(implant->begun + canal->begun + measure->begun, 2);

  // A prop of the wrong kind for the family does not go along: the callback gets none.
  struct Case {
    int row;
    vtkProp* prop;
    RecordingCallback* target;
  };
  for (const Case& c : {Case{e_Measure2D_Segment, body, measure}, Case{e_Implant, label, implant},
                        Case{e_RootCanal, label, canal}}) {
    const int before = c.target->begun;
    EXPECT_TRUE(begin(c.row, c.prop)) << c.row;
    EXPECT_EQ(c.target->begun, before + 1) << c.row;
    EXPECT_EQ(c.target->lastProp, nullptr) << c.row;
  }
  EXPECT_TRUE(begin(e_RootCanal, body));
  EXPECT_EQ(canal->lastProp, body.GetPointer());
}

namespace {

// The axial view of a panoramic layout driven by named mouse events at scene (voxel) points.
class CurveDrawing : public ManagerViews {
 protected:
  void SetUp() override {
    Open(View("PL_Z", 0, 0.4) + View("PL_PANO", 0.4, 0.4) + View("PL_PATH", 0.8, 0.2),
         "LYT_PANORAMIC");
    ASSERT_FALSE(HasFatalFailure());
    m_axial = m_manager->FindPipeline2D(PL_Z);
    ASSERT_NE(m_axial, nullptr);
    m_axial->Render(true);
    m_callback = m_manager->GetCallbacks()->Get<CResampleCallback>(VisuCallbackKind::Resample);
    ASSERT_NE(m_callback, nullptr);
  }
  void Display(const double scene[2], int& x, int& y) {
    const double world[3] = {scene[0] * 0.5, scene[1] * 0.5, 0.0};
    double view[3], d[3];
    m_axial->UpdateTransform()->WorldToView(world, view);
    view[2] = 0;
    m_axial->WorldToDisplay(view, d);
    x = static_cast<int>(std::lround(d[0]));
    y = static_cast<int>(std::lround(d[1]));
  }
  void Raise(unsigned long event, const double scene[2]) {
    int x, y;
    Display(scene, x, y);
    vtkRenderWindowInteractor* i = m_axial->GetInteractor();
    i->SetEventInformation(x, y, 0, 0);
    i->InvokeEvent(event, nullptr);
  }
  void Click(const double scene[2]) {
    Raise(vtkCommand::LeftButtonPressEvent, scene);
    Raise(vtkCommand::LeftButtonReleaseEvent, scene);
  }
  void Drag(const double from[2], const double to[2]) {
    Raise(vtkCommand::LeftButtonPressEvent, from);
    const double mid[2] = {(from[0] + to[0]) / 2, (from[1] + to[1]) / 2};
    Raise(vtkCommand::MouseMoveEvent, mid);
    Raise(vtkCommand::MouseMoveEvent, to);
    Raise(vtkCommand::LeftButtonReleaseEvent, to);
  }
  CResample* OnlyCurve() {
    GraphicObjectList curves;
    m_manager->GetGraphicObjectsLists()->GetItems(e_Resample, curves);
    return curves.size() == 1 ? dynamic_cast<CResample*>(curves.front()) : nullptr;
  }
  // Draws an arch of three points and finishes it.
  CResample* DrawArch() {
    m_manager->SetMode(e_Resample);
    m_manager->SetAction(e_Create);
    for (const auto& p : kArch) Click(p);
    Raise(vtkCommand::LeftButtonDoubleClickEvent, kArch[2]);
    return OnlyCurve();
  }
  static constexpr double kArch[3][2] = {{12, 36}, {32, 12}, {52, 36}};
  CPipeline2D* m_axial = nullptr;
  CResampleCallback* m_callback = nullptr;
};

}  // namespace

TEST_F(CurveDrawing, ClicksPlacePointsAndADoubleClickFinishesTheCurve) {
  CResample* curve = DrawArch();
  ASSERT_NE(curve, nullptr);
  CSpline* spline = curve->GetSpline();
  ASSERT_EQ(spline->GetControlPointCount(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(spline->GetControlPoint(i)[0], kArch[i][0], 0.6) << i;
    EXPECT_NEAR(spline->GetControlPoint(i)[1], kArch[i][1], 0.6) << i;
    EXPECT_EQ(spline->GetControlPoint(i)[2], 0.0);
  }
  EXPECT_EQ(m_recorder.events, (std::vector<int>{kVisuObjectCreationStarted, kVisuObjectFinished}));
  EXPECT_EQ(GetCreationInProgress(), 0);
  EXPECT_EQ(m_callback->GetAction(), e_Edit);
  EXPECT_FALSE(m_callback->IsCreating());
  // The curve drives the panoramic image; its section sits in the middle of the curve.
  CPipelinePano* pano = m_volume->GetPanoPipelineData();
  ASSERT_NE(pano, nullptr);
  ASSERT_NE(pano->GetCurve(), nullptr);
  EXPECT_GT(pano->GetCurve()->GetNumberOfPoints(), 10);
  // The section is a path index: the path is cut at the panoramic curve's points.
  const int n = static_cast<int>(pano->GetCurve()->GetNumberOfPoints());
  EXPECT_EQ(curve->GetObliquePos(), (n - 1) / 2);
  // A creation view change is ignored: the mode may change again.
  EXPECT_TRUE(m_manager->SetMode(e_None));
}

// A curve being drawn is no arch of the case (an analysis saved meanwhile holds none); ended at
// its first point, it is dropped.
TEST_F(CurveDrawing, ASingleClickCurveIsDropped) {
  m_manager->SetMode(e_Resample);
  m_manager->SetAction(e_Create);
  Click(kArch[0]);
  EXPECT_EQ(GetCreationInProgress(), 1);
  std::string saved;
  ASSERT_TRUE(m_volume->SaveContext(saved));
  EXPECT_EQ(saved.find("<Resample "), std::string::npos) << saved;
  // While it is being made the action stays.
  m_callback->SetAction(e_Edit);
  EXPECT_EQ(m_callback->GetAction(), e_Create);
  Raise(vtkCommand::LeftButtonDoubleClickEvent, kArch[0]);
  EXPECT_EQ(OnlyCurve(), nullptr);
  EXPECT_EQ(m_recorder.events, (std::vector<int>{kVisuObjectCreationStarted, kVisuObjectDropped}));
  EXPECT_EQ(GetCreationInProgress(), 0);
  EXPECT_EQ(m_callback->GetAction(), e_Create);
}

TEST_F(CurveDrawing, PressesOutsideTheMainAxialImageAreIgnored) {
  m_manager->SetMode(e_Resample);
  m_manager->SetAction(e_Create);
  CPipelineWnd* pano = m_manager->FindPipelineWnd(PL_PANO);
  vtkRenderWindowInteractor* i = pano->GetInteractor();
  int* size = pano->GetRenderWindow()->GetSize();
  i->SetEventInformation(size[0] / 2, size[1] / 2, 0, 0);
  m_callback->Execute(i, vtkCommand::LeftButtonPressEvent, nullptr);
  EXPECT_EQ(OnlyCurve(), nullptr);
  EXPECT_EQ(GetCreationInProgress(), 0);
  EXPECT_TRUE(m_recorder.events.empty());
}

TEST_F(CurveDrawing, EditingMovesPointsAndTheCurve) {
  CResample* curve = DrawArch();
  ASSERT_NE(curve, nullptr);
  CSpline* spline = curve->GetSpline();
  m_manager->SetAction(e_Edit);
  m_manager->SetMode(e_Resample);

  // A control point dragged follows the mouse.
  const double to[2] = {16, 40};
  Drag(kArch[0], to);
  EXPECT_NEAR(spline->GetControlPoint(0)[0], 16, 0.6);
  EXPECT_NEAR(spline->GetControlPoint(0)[1], 40, 0.6);
  EXPECT_EQ(m_manager->GetMode(), e_None);

  // The curve dragged between its points moves as a whole.
  m_manager->SetMode(e_Resample);
  const double p0[3] = {spline->GetControlPoint(0)[0], spline->GetControlPoint(0)[1], 0};
  const double* onCurve = spline->GetLinePolyData()->GetPoint(spline->GetSampleCount() / 10);
  const double from[2] = {onCurve[0], onCurve[1]};
  const double by[2] = {from[0] + 4, from[1] + 3};
  Drag(from, by);
  EXPECT_NEAR(spline->GetControlPoint(0)[0], p0[0] + 4, 0.8);
  EXPECT_NEAR(spline->GetControlPoint(0)[1], p0[1] + 3, 0.8);
  EXPECT_EQ(spline->GetControlPointCount(), 3);
  pltest::SavePng(pltest::Grab(m_axial->GetRenderWindow()), "resample_axial_edited");
}

TEST_F(CurveDrawing, PointsAreInsertedOnTheCurveAndDeletedDownToTwo) {
  CResample* curve = DrawArch();
  ASSERT_NE(curve, nullptr);
  CSpline* spline = curve->GetSpline();
  // Each edit ends with the mode back at none: the user picks the curve tool again.
  m_manager->SetMode(e_Resample);
  m_manager->SetAction(e_InsertPoint);
  const double* onCurve = spline->GetLinePolyData()->GetPoint(spline->GetSampleCount() * 3 / 4);
  const double at[2] = {onCurve[0], onCurve[1]};
  Click(at);
  ASSERT_EQ(spline->GetControlPointCount(), 4);
  EXPECT_NEAR(spline->GetControlPoint(2)[0], at[0], 0.8);

  m_manager->SetAction(e_DeletePoint);
  m_manager->SetMode(e_Resample);
  const double second[2] = {spline->GetControlPoint(1)[0], spline->GetControlPoint(1)[1]};
  Click(second);
  EXPECT_EQ(spline->GetControlPointCount(), 3);
  m_manager->SetMode(e_Resample);
  const double last[2] = {spline->GetControlPoint(2)[0], spline->GetControlPoint(2)[1]};
  Click(last);
  EXPECT_EQ(spline->GetControlPointCount(), 2);
  // Two points are the least a curve keeps.
  m_manager->SetMode(e_Resample);
  const double end[2] = {spline->GetControlPoint(1)[0], spline->GetControlPoint(1)[1]};
  Click(end);
  EXPECT_EQ(spline->GetControlPointCount(), 2);
}

TEST_F(CurveDrawing, AFailedReportLeavesTheCallbackIdle) {
  // The application's handler fails on the report that a curve was begun: the half-made curve
  // is dropped and nothing stays frozen.
  m_recorder.throwOn = kVisuObjectCreationStarted;
  m_manager->SetMode(e_Resample);
  m_manager->SetAction(e_Create);
  Click(kArch[0]);
  EXPECT_EQ(m_recorder.events, (std::vector<int>{kVisuObjectCreationStarted, kVisuObjectDropped}));
  EXPECT_EQ(OnlyCurve(), nullptr);
  EXPECT_EQ(GetCreationInProgress(), 0);
  EXPECT_FALSE(m_callback->IsCreating());
  EXPECT_EQ(m_callback->GetResample(), nullptr);
  EXPECT_TRUE(m_manager->SetMode(e_Implant));

  // It fails on the report that the curve is finished: the curve is whole and stays, the
  // callback is idle and the curve can be edited at once.
  m_recorder.events.clear();
  m_recorder.throwOn = kVisuObjectFinished;
  CResample* curve = DrawArch();
  ASSERT_NE(curve, nullptr);
  EXPECT_EQ(m_recorder.events, (std::vector<int>{kVisuObjectCreationStarted, kVisuObjectFinished}));
  EXPECT_EQ(curve->GetSpline()->GetControlPointCount(), 3);
  EXPECT_EQ(GetCreationInProgress(), 0);
  EXPECT_FALSE(m_callback->IsCreating());
  EXPECT_EQ(m_callback->GetResample(), nullptr);
  EXPECT_EQ(m_callback->GetAction(), e_Edit);
  m_manager->SetAction(e_Edit);
  m_manager->SetMode(e_Resample);
  const double to[2] = {16, 40};
  Drag(kArch[0], to);
  EXPECT_NEAR(curve->GetSpline()->GetControlPoint(0)[0], 16, 0.6);
  EXPECT_EQ(m_manager->GetMode(), e_None);
}

TEST_F(CurveDrawing, TheCurveInHandIsNotDeletedUnderIt) {
  m_manager->SetMode(e_Resample);
  m_manager->SetAction(e_Create);
  Click(kArch[0]);
  Click(kArch[1]);
  ASSERT_NE(m_callback->GetResample(), nullptr);
  const int drawing = m_callback->GetResample()->GetId();
  // Refused while it is being drawn, by id and by the library's entry point.
  EXPECT_FALSE(CVisuInterface::DeleteGraphicObject(m_volume, drawing, e_Resample));
  EXPECT_FALSE(CVisuInterface::DeleteGraphicObject(m_volume, drawing, 0));
  ASSERT_NE(OnlyCurve(), nullptr);
  Click(kArch[2]);
  Raise(vtkCommand::LeftButtonDoubleClickEvent, kArch[2]);
  CResample* curve = OnlyCurve();
  ASSERT_NE(curve, nullptr);
  EXPECT_EQ(curve->GetSpline()->GetControlPointCount(), 3);

  // Deleted in the middle of a drag: the drag lets go of it and the release does nothing.
  m_manager->SetAction(e_Edit);
  m_manager->SetMode(e_Resample);
  const double to[2] = {16, 40};
  Raise(vtkCommand::LeftButtonPressEvent, kArch[0]);
  Raise(vtkCommand::MouseMoveEvent, to);
  ASSERT_EQ(m_callback->GetResample(), curve);
  ASSERT_TRUE(CVisuInterface::DeleteGraphicObject(m_volume, curve->GetId(), e_Resample));
  EXPECT_EQ(m_callback->GetResample(), nullptr);
  Raise(vtkCommand::MouseMoveEvent, kArch[0]);
  Raise(vtkCommand::LeftButtonReleaseEvent, kArch[0]);
  EXPECT_EQ(OnlyCurve(), nullptr);
  EXPECT_EQ(m_manager->GetMode(), e_None);
  EXPECT_EQ(GetCreationInProgress(), 0);
}

TEST_F(CurveDrawing, TheTwoLimitLinesAreDrawnDashedAndStayWholeAsItems) {
  CResample* curve = DrawArch();
  ASSERT_NE(curve, nullptr);
  // The outer sections of a path view of five slices.
  m_manager->SetSplitCount(PL_PATH, 5);
  m_manager->UpdateResampleSlabs(true);
  RunPendingVisuTasks(true);
  for (int line = 0; line < 2; ++line) {
    SCOPED_TRACE(line);
    // The item the line is picked and measured by is the whole segment.
    vtkPolyData* whole = curve->GetLimitLineItem(line)->GetPolyData();
    ASSERT_NE(whole, nullptr);
    ASSERT_EQ(whole->GetNumberOfPoints(), 2);
    double a[3], b[3];
    whole->GetPoint(0, a);
    whole->GetPoint(1, b);
    const double d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    ASSERT_GT(length, 32.0) << "a line long enough for several dashes";
    // What is drawn: dashes of 8 scene units, 8 apart, from the first end along the line (the
    // points are single precision).
    vtkPolyData* drawn = curve->GetLimitLineMapper(line)->GetInput();
    ASSERT_NE(drawn, nullptr);
    const vtkIdType dashes = drawn->GetNumberOfLines();
    // (The item's points are single precision: a length of a whole number of periods may
    // read a hair longer or shorter than the dashing's own.)
    EXPECT_TRUE(dashes == static_cast<vtkIdType>(std::ceil(length / 16.0 - 1e-4)) ||
                dashes == static_cast<vtkIdType>(std::ceil(length / 16.0 + 1e-4)))
        << dashes << " dashes over " << length;
    vtkNew<vtkIdList> ids;
    drawn->GetLines()->InitTraversal();
    for (vtkIdType k = 0; k < dashes; ++k) {
      ASSERT_TRUE(drawn->GetLines()->GetNextCell(ids));
      ASSERT_EQ(ids->GetNumberOfIds(), 2);
      double p[3], q[3];
      drawn->GetPoint(ids->GetId(0), p);
      drawn->GetPoint(ids->GetId(1), q);
      const double start = 16.0 * k, end = std::min(length, start + 8.0);
      for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(p[c], a[c] + d[c] * start / length, 1e-4) << k;
        EXPECT_NEAR(q[c], a[c] + d[c] * end / length, 1e-4) << k;
      }
    }
  }
  // Lines placed again (a new split) are dashed again along their new place.
  m_manager->SetSplitCount(PL_PATH, 3);
  m_manager->UpdateResampleSlabs(true);
  RunPendingVisuTasks(true);
  vtkPolyData* drawn = curve->GetLimitLineMapper(0)->GetInput();
  ASSERT_NE(drawn, nullptr);
  EXPECT_GT(drawn->GetNumberOfLines(), 1);
  double first[3], start[3];
  drawn->GetPoint(0, first);
  curve->GetLimitLineItem(0)->GetPolyData()->GetPoint(0, start);
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(first[c], start[c], 1e-4);
}
