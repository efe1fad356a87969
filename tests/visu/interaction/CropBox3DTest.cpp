// The crop box of the 3D view: its handles dragged through an interactor by named events (faces,
// limits, scaling, presses that do nothing), its planes and its placing from face centres; and in
// a real 3D view, the volume's shared crop box following a drag, the volume clipped, and the box
// following a turned crop box without losing the turn.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <vtkCallbackCommand.h>
#include <vtkCamera.h>
#include <vtkCommand.h>
#include <vtkNew.h>
#include <vtkPlanes.h>
#include <vtkPoints.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>
#include <vtkSmartPointer.h>

#include "PlanesTestSupport.h"
#include "visu/core/CContextVolume.h"
#include "visu/core/CVisuInterface.h"
#include "visu/core/VisuNotification.h"
#include "visu/core/CVisuManager.h"
#include "visu/core/CropBoxData.h"
#include "visu/interaction/CropCallback3D.h"
#include "visu/pipelines/CropBox3D.h"
#include "visu/pipelines/Pipeline3D.h"
#include "visu/pipelines/View3DParts.h"
#include "visu/pipelines/VisuTypes.h"
#include "EndEventRecorder.h"

namespace {

// Counts the events a subject raises, by event.
class CropBox3DEventCounter : public vtkCommand {
 public:
  static CropBox3DEventCounter* New() { return new CropBox3DEventCounter; }
  void Execute(vtkObject*, unsigned long event, void*) override { ++counts[event]; }
  int Count(unsigned long event) const {
    auto it = counts.find(event);
    return it == counts.end() ? 0 : it->second;
  }
  std::map<unsigned long, int> counts;
};

double CropBox3DDistance(const double a[3], const double b[3]) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                   (a[2] - b[2]) * (a[2] - b[2]));
}

// Outward unit normals of the faces of an axis-aligned box.
constexpr double kCropBoxOutward[6][3] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0},
                                          {0, 1, 0},  {0, 0, -1}, {0, 0, 1}};

// The box alone on a 200 x 200 window, around (0..40, 0..30, 0..20), seen obliquely in a
// parallel projection of 0.4 scene units per pixel; no camera style, so that only the box acts.
class CropBoxWidgetFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    window->SetOffScreenRendering(1);
    window->SetSize(200, 200);
    window->AddRenderer(renderer);
    interactor->SetRenderWindow(window);
    interactor->SetInteractorStyle(nullptr);
    vtkCamera* camera = renderer->GetActiveCamera();
    camera->ParallelProjectionOn();
    camera->SetParallelScale(40);
    camera->SetFocalPoint(20, 15, 10);
    camera->SetPosition(20 + 90, 15 - 120, 10 + 100);
    camera->SetViewUp(0, 0, 1);
    renderer->ResetCameraClippingRange();
    box.TakeReference(CCropBox::New());
    ASSERT_NE(box, nullptr);
    box->SetInteractor(interactor);
    box->SetDefaultRenderer(renderer);
    box->SetPlaceFactor(1.0);
    box->InsideOutOn();
    Place(0, 40, 0, 30, 0, 20);
    box->SetEnabled(1);
    ASSERT_TRUE(box->GetEnabled());
    for (unsigned long e : {vtkCommand::StartInteractionEvent, vtkCommand::InteractionEvent,
                            vtkCommand::EndInteractionEvent})
      box->AddObserver(e, events);
    // What the box lets through reaches observers behind it.
    for (unsigned long e : {vtkCommand::LeftButtonPressEvent, vtkCommand::RightButtonPressEvent})
      interactor->AddObserver(e, passed, -1.0f);
    window->Render();
  }
  void TearDown() override {
    if (box) box->SetEnabled(0);
  }
  void Place(double x0, double x1, double y0, double y1, double z0, double z1) {
    double b[6] = {x0, x1, y0, y1, z0, z1};
    box->PlaceWidget(b);
  }
  void Display(const double p[3], double xy[2]) {
    renderer->SetWorldPoint(p[0], p[1], p[2], 1.0);
    renderer->WorldToDisplay();
    double d[3];
    renderer->GetDisplayPoint(d);
    xy[0] = d[0];
    xy[1] = d[1];
  }
  void Raise(unsigned long event, double x, double y) {
    pltest::RaiseAt(interactor, event, static_cast<int>(std::lround(x)),
                    static_cast<int>(std::lround(y)));
  }
  // Presses on scene point `from`, moves in `steps` to the display position of `to`, releases.
  void Drag(const double from[3], const double to[3], bool right = false, int steps = 4) {
    double a[2], b[2];
    Display(from, a);
    Display(to, b);
    Raise(right ? vtkCommand::RightButtonPressEvent : vtkCommand::LeftButtonPressEvent, a[0], a[1]);
    for (int s = 1; s <= steps; ++s)
      Raise(vtkCommand::MouseMoveEvent, a[0] + (b[0] - a[0]) * s / steps,
            a[1] + (b[1] - a[1]) * s / steps);
    Raise(right ? vtkCommand::RightButtonReleaseEvent : vtkCommand::LeftButtonReleaseEvent, b[0],
          b[1]);
  }
  void Point(int i, double p[3]) { box->GetPoint(i, p); }
  double Extent(int axis) {
    double a[3], b[3];
    Point(8 + 2 * axis, a);
    Point(9 + 2 * axis, b);
    return CropBox3DDistance(a, b);
  }
  // The part of a scene move along `n` that a pointer move over its projection gives back.
  double AlongInViewPlane(const double n[3], double length) {
    double v[3];
    renderer->GetActiveCamera()->GetDirectionOfProjection(v);
    const double d = n[0] * v[0] + n[1] * v[1] + n[2] * v[2];
    return length * (1 - d * d);
  }

  vtkNew<vtkRenderWindow> window;
  vtkNew<vtkRenderer> renderer;
  vtkNew<vtkRenderWindowInteractor> interactor;
  vtkSmartPointer<CCropBox> box;
  vtkNew<CropBox3DEventCounter> events;
  vtkNew<CropBox3DEventCounter> passed;
};

}  // namespace

TEST_F(CropBoxWidgetFixture, EachFaceHandleMovesItsOwnFace) {
  for (int face = 0; face < 6; ++face) {
    SCOPED_TRACE(face);
    Place(0, 40, 0, 30, 0, 20);
    window->Render();
    events->counts.clear();
    double before[15][3];
    for (int i = 0; i < 15; ++i) Point(i, before[i]);
    const double* n = kCropBoxOutward[face];
    const double to[3] = {before[8 + face][0] + 4 * n[0], before[8 + face][1] + 4 * n[1],
                          before[8 + face][2] + 4 * n[2]};
    double a[2];
    Display(before[8 + face], a);
    Raise(vtkCommand::LeftButtonPressEvent, a[0], a[1]);
    EXPECT_EQ(box->GetState(), CCropBox::Moving);
    EXPECT_EQ(box->GetCurrentFace(), face);
    Raise(vtkCommand::LeftButtonReleaseEvent, a[0], a[1]);
    Drag(before[8 + face], to);
    EXPECT_EQ(box->GetState(), CCropBox::Start);
    EXPECT_EQ(box->GetCurrentFace(), -1);
    EXPECT_EQ(events->Count(vtkCommand::StartInteractionEvent), 2);
    EXPECT_EQ(events->Count(vtkCommand::EndInteractionEvent), 2);
    EXPECT_EQ(events->Count(vtkCommand::InteractionEvent), 4);
    EXPECT_EQ(passed->Count(vtkCommand::LeftButtonPressEvent), 0) << "the box kept its presses";

    // The face went out along its normal by what the pointer gave in the view plane; the
    // opposite face stayed, the sides stayed square to it.
    double now[3];
    Point(8 + face, now);
    const double moved = (now[0] - before[8 + face][0]) * n[0] +
                         (now[1] - before[8 + face][1]) * n[1] +
                         (now[2] - before[8 + face][2]) * n[2];
    EXPECT_NEAR(moved, AlongInViewPlane(n, 4), 0.35);
    EXPECT_GT(moved, 1.0);
    const int opposite = face ^ 1;
    Point(8 + opposite, now);
    EXPECT_LT(CropBox3DDistance(now, before[8 + opposite]), 1e-9);
    EXPECT_NEAR(Extent(face / 2), (face / 2 == 0 ? 40 : face / 2 == 1 ? 30 : 20) + moved, 1e-9);
    for (int axis = 0; axis < 3; ++axis) {
      if (axis == face / 2) continue;
      EXPECT_NEAR(Extent(axis), axis == 0 ? 40 : axis == 1 ? 30 : 20, 1e-9);
    }
  }

  // The centre handle carries the whole box.
  Place(0, 40, 0, 30, 0, 20);
  window->Render();
  double centre[3], corner[3];
  Point(14, centre);
  const double to[3] = {centre[0] + 5, centre[1], centre[2]};
  Drag(centre, to);
  Point(0, corner);
  EXPECT_NEAR(corner[0], AlongInViewPlane(kCropBoxOutward[1], 5), 0.35);
  EXPECT_NEAR(Extent(0), 40, 1e-9);
}

// With the extent limit on, a face drag never takes the box beyond the maximum and a move on an
// oversized box brings it back to the maximum, or further in when the move itself goes further;
// scaling clamps every corner to half the maximum about the centre
// and shrinks freely; a face stops a voxel before its opposite face.
TEST_F(CropBoxWidgetFixture, LimitsOfDragsAndScaling) {
  box->LimitExtents = 1;
  box->MaximumExtents[0] = 50;
  box->MaximumExtents[1] = 30;
  box->MaximumExtents[2] = 20;
  struct Case {
    const char* name;
    double x1;   // +x face before
    double drag; // along +x, scene units
    double extent;  // -1: the drag's own move
  };
  const Case cases[] = {
      {"outward past the maximum", 40, 30, 50},
      {"outward on an oversized box", 60, 2, 50},
      {"inward on an oversized box, more than the excess", 60, -15, -1},
      {"inward across the opposite face", 40, -80, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Place(0, c.x1, 0, 30, 0, 20);
    window->Render();
    double from[3];
    Point(9, from);
    const double to[3] = {from[0] + c.drag, from[1], from[2]};
    Drag(from, to, false, 1);
    const double expected = c.extent >= 0 ? c.extent : c.x1 + AlongInViewPlane(kCropBoxOutward[1], c.drag);
    EXPECT_NEAR(Extent(0), expected, c.extent >= 0 ? 1e-9 : 0.35);
    double low[3];
    Point(8, low);
    EXPECT_NEAR(low[0], 0, 1e-9);
  }

  // Right drag up on the centre handle: grows 3 % a step, clamped per axis to half the maximum.
  Place(0, 40, 0, 30, 0, 10);
  window->Render();
  double centre[3];
  Point(14, centre);
  double at[2];
  Display(centre, at);
  events->counts.clear();
  Raise(vtkCommand::RightButtonPressEvent, at[0], at[1]);
  EXPECT_EQ(box->GetState(), CCropBox::Scaling);
  Raise(vtkCommand::MouseMoveEvent, at[0], at[1] + 5);
  EXPECT_NEAR(Extent(0), 40 * 1.03, 1e-9);
  EXPECT_NEAR(Extent(1), 30, 1e-9) << "already at its maximum";
  EXPECT_NEAR(Extent(2), 10 * 1.03, 1e-9);
  for (int s = 2; s <= 30; ++s) Raise(vtkCommand::MouseMoveEvent, at[0], at[1] + 5 * s);
  EXPECT_NEAR(Extent(0), 50, 1e-9);
  EXPECT_NEAR(Extent(2), 20, 1e-9);
  double now[3];
  Point(14, now);
  EXPECT_LT(CropBox3DDistance(now, centre), 1e-9) << "about the centre";
  // Down again: shrinks by 3 % a step with no lower bound of its own.
  Raise(vtkCommand::MouseMoveEvent, at[0], at[1] + 100);
  EXPECT_NEAR(Extent(0), 50 * 0.97, 1e-9);
  EXPECT_NEAR(Extent(1), 30 * 0.97, 1e-9);
  Raise(vtkCommand::RightButtonReleaseEvent, at[0], at[1] + 100);
  EXPECT_EQ(box->GetState(), CCropBox::Start);
  EXPECT_EQ(events->Count(vtkCommand::StartInteractionEvent), 1);
  EXPECT_EQ(events->Count(vtkCommand::EndInteractionEvent), 1);
}

// Presses that start nothing: on a face off its handle (turning is off), and with the right
// button on a face handle; both pass on to whatever observes behind the box. With turning on,
// the face press turns the box about its centre, keeping its shape.
TEST_F(CropBoxWidgetFixture, PressesThatStartNothingAndTheTurnOfAFace) {
  const double onFace[3] = {30, 0, 5};  // on the -y face, away from its handle
  double faceCentre[3];
  Point(9, faceCentre);  // the +x face's handle
  double before[15][3];
  for (int i = 0; i < 15; ++i) Point(i, before[i]);
  auto unchanged = [&]() {
    for (int i = 0; i < 15; ++i) {
      double p[3];
      Point(i, p);
      if (CropBox3DDistance(p, before[i]) > 1e-12) return false;
    }
    return true;
  };
  const double away[3] = {onFace[0] + 5, onFace[1] - 5, onFace[2] + 5};
  Drag(onFace, away);
  EXPECT_EQ(box->GetState(), CCropBox::Outside);
  EXPECT_TRUE(unchanged());
  EXPECT_EQ(passed->Count(vtkCommand::LeftButtonPressEvent), 1);
  const double further[3] = {faceCentre[0] + 6, faceCentre[1], faceCentre[2]};
  Drag(faceCentre, further, true);
  EXPECT_EQ(box->GetState(), CCropBox::Outside);
  EXPECT_TRUE(unchanged());
  EXPECT_EQ(passed->Count(vtkCommand::RightButtonPressEvent), 1);
  EXPECT_EQ(events->Count(vtkCommand::StartInteractionEvent), 0);
  EXPECT_EQ(events->Count(vtkCommand::EndInteractionEvent), 0);

  box->RotationEnabledOn();
  double at[2];
  Display(onFace, at);
  Raise(vtkCommand::LeftButtonPressEvent, at[0], at[1]);
  EXPECT_EQ(box->GetState(), CCropBox::Moving);
  EXPECT_EQ(box->GetCurrentFace(), 2);
  Raise(vtkCommand::MouseMoveEvent, at[0] + 20, at[1]);
  Raise(vtkCommand::LeftButtonReleaseEvent, at[0] + 20, at[1]);
  EXPECT_FALSE(unchanged());
  double centre[3];
  Point(14, centre);
  EXPECT_LT(CropBox3DDistance(centre, before[14]), 1e-9);
  for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(Extent(axis), axis == 0 ? 40 : axis == 1 ? 30 : 20, 1e-9);
  double c0[3], c1[3];
  Point(0, c0);
  Point(1, c1);
  EXPECT_NEAR(CropBox3DDistance(c0, c1), 40, 1e-9);
  EXPECT_GT(std::fabs(c1[1] - c0[1]) + std::fabs(c1[2] - c0[2]), 1.0) << "the box turned";
}

// The planes face into the box with InsideOut on; a turned box placed from its own face centres
// is the same box; enabling without an interactor is refused with the toolkit's error.
TEST_F(CropBoxWidgetFixture, PlanesFaceCentresAndEnabling) {
  const double h = std::sqrt(0.5);
  const double centres[6][3] = {{10 - 8 * h, 5 - 8 * h, 2}, {10 + 8 * h, 5 + 8 * h, 2},
                                {10 + 5 * h, 5 - 5 * h, 2}, {10 - 5 * h, 5 + 5 * h, 2},
                                {10, 5, -1},                {10, 5, 5}};
  box->SetFromFaceCenters(centres);
  double corners[8][3];
  for (int i = 0; i < 8; ++i) Point(i, corners[i]);
  EXPECT_NEAR(CropBox3DDistance(corners[0], corners[1]), 16, 1e-9);
  EXPECT_NEAR(CropBox3DDistance(corners[0], corners[3]), 10, 1e-9);
  EXPECT_NEAR(CropBox3DDistance(corners[0], corners[4]), 6, 1e-9);

  vtkNew<vtkPlanes> planes;
  box->GetPlanes(planes);
  ASSERT_EQ(planes->GetNumberOfPlanes(), 6);
  double centre[3];
  Point(14, centre);
  for (int f = 0; f < 6; ++f) {
    double p[3], n[3];
    planes->GetPoints()->GetPoint(f, p);
    planes->GetNormals()->GetTuple(f, n);
    EXPECT_LT(CropBox3DDistance(p, centres[f]), 1e-9) << f;
    const double inward = n[0] * (centre[0] - p[0]) + n[1] * (centre[1] - p[1]) + n[2] * (centre[2] - p[2]);
    EXPECT_NEAR(inward, CropBox3DDistance(centre, p), 1e-9) << f;
  }

  double own[6][3];
  for (int f = 0; f < 6; ++f) Point(8 + f, own[f]);
  box->SetFromFaceCenters(own);
  for (int i = 0; i < 8; ++i) {
    double p[3];
    Point(i, p);
    EXPECT_LT(CropBox3DDistance(p, corners[i]), 1e-9) << i;
  }

  std::ostringstream text;
  box->Print(text);
  EXPECT_NE(text.str().find("Inside Out: On\n"), std::string::npos);
  EXPECT_NE(text.str().find("Rotation Enabled: Off\n"), std::string::npos);

  vtkSmartPointer<CCropBox> loose;
  loose.TakeReference(CCropBox::New());
  vtkNew<CropBox3DEventCounter> errors;
  loose->AddObserver(vtkCommand::ErrorEvent, errors);
  const int display = vtkObject::GetGlobalWarningDisplay();
  vtkObject::GlobalWarningDisplayOn();  // other tests may have silenced the toolkit
  loose->SetEnabled(1);
  vtkObject::SetGlobalWarningDisplay(display);
  EXPECT_EQ(errors->Count(vtkCommand::ErrorEvent), 1);
  EXPECT_FALSE(loose->GetEnabled());
}

// --- in a 3D view of a displayed volume ---------------------------------------------------------

namespace {

const char kCropBox3DLayout[] =
    "<LayoutDescription><LayoutType type=\"LYT_3DACS\"/><Group>"
    "<View type=\"PL_3D\" posX=\"0\" posY=\"0\" sizeX=\"1\" sizeY=\"1\"/>"
    "</Group></LayoutDescription>";

class CropBox3DObserverCount : public CropBoxObs {
 public:
  void OnCropBoxChanged() override { ++changes; }
  int changes = 0;
};

// A 48 x 40 x 20 volume of 0.5 mm voxels, bone but for a voxel or two at its sides, in a 3D view
// seen from the front and above.
class CropBox3DView : public pltest::LayoutTest {
 protected:
  CropBox3DView() : LayoutTest(200, 200) {}
  void SetUp() override {
    OpenViews(pltest::SmallVolume(),
              [](int x, int y, int z) {
                const bool inside = x >= 2 && x < 46 && y >= 2 && y < 38 && z >= 1 && z < 19;
                return uint16_t(inside ? 3000 : 0);
              },
              kCropBox3DLayout);
    ASSERT_FALSE(HasFatalFailure());
    m_view = m_manager->FindPipeline3D(PL_3D);
    ASSERT_NE(m_view, nullptr);
    m_data = m_manager->GetCropBoxData().lock();
    ASSERT_NE(m_data, nullptr);
    m_view->SetPlanesVisibility(false);
    vtkCamera* camera = m_view->GetRenderer()->GetActiveCamera();
    camera->SetFocalPoint(11.75, 9.75, 4.75);
    camera->SetPosition(11.75, -59.75, 75.25);
    camera->SetViewUp(0, 1, 0);
    m_view->GetRenderer()->ResetCameraClippingRange();
  }
  void ToDisplay(const double p[3], int xy[2]) {
    vtkRenderer* r = m_view->GetRenderer();
    r->SetWorldPoint(p[0], p[1], p[2], 1.0);
    r->WorldToDisplay();
    double d[3];
    r->GetDisplayPoint(d);
    xy[0] = static_cast<int>(std::lround(d[0]));
    xy[1] = static_cast<int>(std::lround(d[1]));
  }
  void Fire(unsigned long event, int x, int y) { pltest::RaiseAt(m_view->GetInteractor(), event, x, y); }
  pltest::Pixels Shot(const char* name) {
    m_view->Render(true);
    pltest::Pixels p = pltest::Grab(m_view->GetRenderWindow());
    pltest::SavePng(p, name);
    return p;
  }
  bool IsBackground(const pltest::Pixels& p, int x, int y) {
    const double* bg = m_view->GetRenderer()->GetBackground();
    const unsigned char* c = p.At(x, y);
    for (int i = 0; i < 3; ++i)
      if (std::fabs(c[i] - 255.0 * bg[i]) > 3) return false;
    return true;
  }

  CPipeline3D* m_view = nullptr;
  std::shared_ptr<CropBoxData> m_data;
};

}  // namespace

namespace {
// The crop tool's reports to the application.
class CropToolReports : public CVisuInterfaceNotification {
 public:
  CropToolReports() { CVisuInterface::SetNotificationHandler(this); }
  ~CropToolReports() override { CVisuInterface::SetNotificationHandler(nullptr); }
  void OnCropToolState(int enabled) override { states.push_back(enabled); }
  void OnCropToolVisibility(int visible) override { shown.push_back(visible); }
  std::vector<int> states, shown;
};
}  // namespace

// Switching the box on reports it shown and on; a context that hid the box keeps its widget
// hidden (and says so) while the box still crops.
TEST_F(CropBox3DView, SwitchingTheBoxOnReportsItsVisibilityAndState) {
  CropToolReports reports;
  ASSERT_TRUE(m_view->EnableCropBox(true));
  EXPECT_EQ(reports.shown, (std::vector<int>{1}));
  EXPECT_EQ(reports.states, (std::vector<int>{1}));
  EXPECT_TRUE(m_view->GetCropBox()->GetEnabled());
  ASSERT_TRUE(m_view->EnableCropBox(false));
  EXPECT_EQ(reports.states, (std::vector<int>{1, 0}));

  m_manager->GetContext()->cropBoxVisible = false;
  ASSERT_TRUE(m_view->EnableCropBox(true));
  EXPECT_EQ(reports.shown, (std::vector<int>{1, 0}));
  EXPECT_EQ(reports.states, (std::vector<int>{1, 0, 1}));
  EXPECT_FALSE(m_view->GetCropBox()->GetEnabled());
  EXPECT_TRUE(m_view->IsCropBoxEnabled());
  m_manager->GetContext()->cropBoxVisible = true;
  m_view->EnableCropBox(false);
}

TEST_F(CropBox3DView, DraggingTheTopHandleCropsTheVolumeAndTheSharedBox) {
  CropBox3DObserverCount observer;
  m_data->AddObserver(&observer);
  const size_t observers = m_data->GetObserverCount();
  ASSERT_TRUE(m_view->EnableCropBox(true));
  CCropBox* box = m_view->GetCropBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(m_data->GetObserverCount(), observers + 1) << "the box follows the crop box";
  // The box stands on the crop box, in millimetres.
  for (int f = 0; f < 6; ++f) {
    double p[3];
    box->GetPoint(8 + f, p);
    for (int a = 0; a < 3; ++a) EXPECT_NEAR(p[a], 0.5 * m_data->GetFacePoints()[3 * f + a], 1e-9);
  }
  const pltest::Pixels before = Shot("crop_box_3d_before");

  // A point just under the top face near its back edge: volume before the drag, and the view
  // ray through it leaves the block behind once the top is lower.
  const double nearTop[3] = {11.75, 17.0, 9.0};
  int probe[2];
  ToDisplay(nearTop, probe);
  EXPECT_FALSE(IsBackground(before, probe[0], probe[1]));

  visutest::EndEventRecorder monitor(m_manager->GetEventMonitor());
  const size_t ends = 0;
  double top[3];
  box->GetPoint(13, top);
  const double lower[3] = {top[0], top[1], -4.0};
  int a[2], b[2];
  ToDisplay(top, a);
  ToDisplay(lower, b);
  Fire(vtkCommand::LeftButtonPressEvent, a[0], a[1]);
  EXPECT_EQ(box->GetState(), CCropBox::Moving);
  for (int s = 1; s <= 8; ++s)
    Fire(vtkCommand::MouseMoveEvent, a[0] + (b[0] - a[0]) * s / 8, a[1] + (b[1] - a[1]) * s / 8);
  Shot("crop_box_3d_dragging");
  Fire(vtkCommand::LeftButtonReleaseEvent, b[0], b[1]);

  // The crop box came down with the face, in voxels; its bottom stayed; everyone heard it.
  const auto& faces = m_data->GetFacePoints();
  EXPECT_LT(faces[3 * 5 + 2], 12.0);
  EXPECT_GT(faces[3 * 5 + 2], 2.0);
  EXPECT_NEAR(faces[3 * 4 + 2], 0.0, 1e-9);
  EXPECT_NEAR(faces[3 * 0 + 2], 0.5 * faces[3 * 5 + 2], 1e-9) << "the sides follow by half";
  EXPECT_GT(observer.changes, 0);
  EXPECT_DOUBLE_EQ(m_manager->GetContext()->GetCropBoxPoints()[3 * 5 + 2], faces[3 * 5 + 2]);
  ASSERT_EQ(monitor.events.size(), ends + 1);
  double now[3];
  box->GetPoint(13, now);
  EXPECT_NEAR(now[2], 0.5 * faces[3 * 5 + 2], 1e-9);

  // The volume above the new top face is gone.
  const pltest::Pixels after = Shot("crop_box_3d_after");
  EXPECT_TRUE(IsBackground(after, probe[0], probe[1]));

  // Off: the box leaves the crop box's observers and the volume is whole again.
  ASSERT_TRUE(m_view->EnableCropBox(false));
  EXPECT_EQ(m_view->GetCropBox(), nullptr);
  EXPECT_EQ(m_data->GetObserverCount(), observers);
  EXPECT_FALSE(IsBackground(Shot("crop_box_3d_off"), probe[0], probe[1]));
  m_data->RemoveObserver(&observer);
}

// A crop box turned elsewhere (by the oriented planes) is shown turned, clips turned, and a drag
// in the 3D view keeps the turn.
TEST_F(CropBox3DView, FollowsATurnedCropBoxAndKeepsTheTurn) {
  ASSERT_TRUE(m_view->EnableCropBox(true));
  CCropBox* box = m_view->GetCropBox();
  ASSERT_NE(box, nullptr);
  const double c = std::cos(0.5), s = std::sin(0.5);
  const double turn[16] = {c, -s, 0, 0, s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  m_data->Rotate(turn);
  for (int f = 0; f < 6; ++f) {
    double p[3];
    box->GetPoint(8 + f, p);
    for (int a = 0; a < 3; ++a) EXPECT_NEAR(p[a], 0.5 * m_data->GetFacePoints()[3 * f + a], 1e-9);
  }
  vtkNew<vtkPlanes> planes;
  box->GetPlanes(planes);
  double n[3];
  planes->GetNormals()->GetTuple(1, n);  // +x face, inwards
  EXPECT_NEAR(n[0], -c, 1e-9);
  EXPECT_NEAR(n[1], -s, 1e-9);
  Shot("crop_box_3d_turned");

  double top[3];
  box->GetPoint(13, top);
  const double lower[3] = {top[0], top[1], 5.0};
  int a[2], b[2];
  ToDisplay(top, a);
  ToDisplay(lower, b);
  Fire(vtkCommand::LeftButtonPressEvent, a[0], a[1]);
  Fire(vtkCommand::MouseMoveEvent, (a[0] + b[0]) / 2, (a[1] + b[1]) / 2);
  Fire(vtkCommand::MouseMoveEvent, b[0], b[1]);
  Fire(vtkCommand::LeftButtonReleaseEvent, b[0], b[1]);
  const auto& p = m_data->GetFacePoints();
  EXPECT_LT(p[3 * 5 + 2], 18.0) << "the top came down";
  // The x faces still lie along the turned direction.
  const double dx = p[3] - p[0], dy = p[4] - p[1];
  EXPECT_NEAR(std::atan2(dy, dx), 0.5, 1e-9);
  m_view->EnableCropBox(false);
}
