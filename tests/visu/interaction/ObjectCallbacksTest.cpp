// Picking and dragging graphic objects in the 2D views of a real layout, driven by the toolkit's
// named mouse events through the views' interactors: the selection's hover and press, an implant
// moved and turned by its handles, a root canal drawn point by point and ended by a double click.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <vector>

#include <vtkActor.h>
#include <vtkImageData.h>
#include <vtkLineSource.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>

#include <set>

#include "../pipelines/PipelineTestSupport.h"
#include "CylinderImplant.h"
#include "OffscreenViewWindow.h"
#include "visu/core/CVisuInterface.h"
#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/core/VisuGuiThread.h"
#include "visu/core/VisuObserver.h"
#include "visu/interaction/ImplantCallback.h"
#include "visu/interaction/RootCanalCallback.h"
#include "visu/interaction/SelectionCallback.h"
#include "visu/interaction/Spline.h"
#include "visu/interaction/Transform.h"
#include "visu/interaction/VisuCallbacks.h"
#include "visu/objects/GraphicItem.h"
#include "visu/objects/GraphicObjectsLists.h"
#include "visu/objects/Implant.h"
#include "visu/objects/ObjectActors.h"
#include "visu/objects/RootCanal.h"
#include "visu/pipelines/Pipeline2D.h"
#include "visu/pipelines/VisuLayout.h"
#include "visu/pipelines/VisuTypes.h"

namespace {

// A panoramic layout's axial view offers an implant's move handle (its turn handles are over the
// path and panoramic views).
const char kObjectCallbacksLayout[] =
    "<LayoutDescription><LayoutType type=\"LYT_PANORAMIC\"/><Group>"
    "<View type=\"PL_Z\" posX=\"0\" posY=\"0\" sizeX=\"0.5\" sizeY=\"1\"/>"
    "<View type=\"PL_Y\" posX=\"0.5\" posY=\"0\" sizeX=\"0.5\" sizeY=\"1\"/>"
    "</Group></LayoutDescription>";

struct ObjectCallbacksSink : CVisuInterfaceNotification {
  std::vector<int> creation;
  std::vector<int> selected;
  bool throwOnStart = false;
  void OnObjectCreation(int event, CGraphicObjectContainer*, int) override {
    creation.push_back(event);
    if (throwOnStart && event == 0) {
      throwOnStart = false;
      throw std::runtime_error("handler failed");
    }
  }
  void OnObjectSelection(bool on, int id) override {
    if (on) selected.push_back(id);
  }
};

// A 48 x 40 x 20 volume of 0.5 mm voxels in an axial and a coronal view.
class ObjectCallbacks : public ::testing::Test {
 protected:
  void SetUp() override {
    SetCreationInProgress(0);
    volume = pltest::LoadVisuVolume({48, 40, 20, {0.5, 0.5, 0.5}, 100, 400},
                                    [](int, int, int) { return uint16_t(100); });
    ASSERT_NE(volume, nullptr);
    manager = volume->GetManager();
    auto* image = vtkImageData::SafeDownCast(volume->GetOutputPort(2, 0));
    ASSERT_NE(image, nullptr);
    image->SetOrigin(imageOrigin);
    layout = pltest::OpenLayout(volume, host, kObjectCallbacksLayout);
    ASSERT_NE(layout, nullptr);
    for (int family : {e_Implant, e_RootCanal, e_Resample}) layout->SetGOFlag(family, true);
    axial = manager->FindPipeline2D(PL_Z);
    coronal = manager->FindPipeline2D(PL_Y);
    ASSERT_TRUE(axial && coronal);
    for (CPipeline2D* v : {axial, coronal}) {
      v->Render(true);
      ASSERT_NE(v->UpdateTransform(), nullptr);
    }
    callbacks = manager->GetCallbacks();
    ASSERT_NE(callbacks, nullptr);
    CVisuObserver::SetNotificationHandler(&sink);
  }
  void TearDown() override {
    CVisuObserver::SetNotificationHandler(nullptr);
    pltest::CloseVolume(volume, layout);
    SetCreationInProgress(0);
  }

  static void Raise(CPipeline2D* view, unsigned long event, const int at[2]) {
    pltest::RaiseAt(view->GetInteractor(), event, at[0], at[1]);
  }
  // Display pixel of a scene (voxel) point in a view.
  void DisplayOfScene(CPipeline2D* view, const double scene[3], int out[2]) {
    const auto& s = volume->GetSpacing();
    const double world[3] = {imageOrigin[0] + scene[0] * s[0], imageOrigin[1] + scene[1] * s[1],
                             imageOrigin[2] + scene[2] * s[2]};
    double local[3], d[3];
    view->UpdateTransform()->WorldToView(world, local);
    local[2] = 0;
    view->WorldToDisplay(local, d);
    out[0] = static_cast<int>(std::lround(d[0]));
    out[1] = static_cast<int>(std::lround(d[1]));
  }
  // A point on the rim of a handle's circle marker, `angle` radians from the view's x axis.
  // The radius of the implant's markers over a view, in voxels.
  double MarkerRadius(CPipelineWnd* view) {
    CGraphicObjectsLists* lists = manager->GetGraphicObjectsLists();
    GraphicObjectList implants;
    lists->GetItems(e_Implant, implants);
    return implants.empty() ? 0.0 : 0.5 * ImplantMarkerSize(view) / volume->GetSpacing()[0];
  }
  void RimOf(CPipeline2D* view, const double scene[3], double angle, int out[2]) {
    const double r = MarkerRadius(view);
    const double p[3] = {scene[0] + r * std::cos(angle), scene[1] + r * std::sin(angle),
                         scene[2]};
    DisplayOfScene(view, p, out);
  }
  // A 12 mm implant lying along x at voxel (14, 12, 10), handles shown.
  CImplant* AddImplant() {
    // The model's z turned onto x.
    const double matrix[16] = {0, 0, 1, 14, 1, 0, 0, 12, 0, 1, 0, 10, 0, 0, 0, 1};
    CImplant* implant = MakeCylinderImplant(2.0, 12.0, volume->GetSpacing().data(), matrix);
    if (!implant) return nullptr;
    manager->GetGraphicObjectsLists()->AddImplant(implant);
    AddObjectActors(manager, implant);
    manager->GetGraphicObjectsLists()->ShowObjectHandles(implant, true, true);
    return implant;
  }

  // Where the volume's first voxel sits in the views' world.
  double imageOrigin[3] = {0, 0, 0};
  COffscreenViewWindow host{512, 256};
  CVisuVolume* volume = nullptr;
  CVisuManager* manager = nullptr;
  std::unique_ptr<CVisuLayout> layout;
  CPipeline2D* axial = nullptr;
  CPipeline2D* coronal = nullptr;
  CVisuCallbacks* callbacks = nullptr;
  ObjectCallbacksSink sink;
};

}  // namespace

TEST_F(ObjectCallbacks, AttachedByViewKindAndFamilyFlags) {
  auto* selection = callbacks->Get<CSelectionCallback>(VisuCallbackKind::Selection);
  auto* implants = callbacks->Get<CImplantCallback>(VisuCallbackKind::Implant);
  auto* canals = callbacks->Get<CRootCanalCallback>(VisuCallbackKind::RootCanal);
  ASSERT_TRUE(selection && implants && canals);
  vtkRenderWindowInteractor* a = axial->GetInteractor();
  vtkRenderWindowInteractor* c = coronal->GetInteractor();
  EXPECT_TRUE(a->HasObserver(vtkCommand::LeftButtonPressEvent, selection));
  EXPECT_TRUE(c->HasObserver(vtkCommand::LeftButtonPressEvent, selection));
  // Implants are dragged in the axial, panoramic and path views only.
  EXPECT_TRUE(a->HasObserver(vtkCommand::MouseMoveEvent, implants));
  EXPECT_FALSE(c->HasObserver(vtkCommand::MouseMoveEvent, implants));
  EXPECT_TRUE(c->HasObserver(vtkCommand::LeftButtonDoubleClickEvent, canals));
  layout->SetGOFlag(e_RootCanal, false);
  EXPECT_FALSE(a->HasObserver(vtkCommand::LeftButtonDoubleClickEvent, canals));
  EXPECT_TRUE(a->HasObserver(vtkCommand::MouseMoveEvent, implants));
  // The manager's action reaches the callbacks; a family callback keeps its own while busy.
  ASSERT_TRUE(manager->SetAction(e_Edit));
  EXPECT_EQ(selection->GetAction(), e_Edit);
}

TEST_F(ObjectCallbacks, HoverAndPressSelectAnImplant) {
  CImplant* implant = AddImplant();
  ASSERT_NE(implant, nullptr);
  ASSERT_TRUE(manager->SetAction(e_Edit));
  ASSERT_TRUE(manager->SetMode(e_None));
  auto* selection = callbacks->Get<CSelectionCallback>(VisuCallbackKind::Selection);
  const double centre[3] = {14, 12, 10};
  int onCentre[2], away[2];
  RimOf(axial, centre, M_PI / 2, onCentre);
  const double far[3] = {40, 34, 10};
  DisplayOfScene(axial, far, away);
  vtkRenderWindow* window = axial->GetRenderWindow();

  Raise(axial, vtkCommand::MouseMoveEvent, onCentre);
  EXPECT_EQ(selection->GetPickedItem(), implant->GetCentreItem());
  EXPECT_EQ(window->GetCurrentCursor(), kCursorHand);
  Raise(axial, vtkCommand::MouseMoveEvent, away);
  EXPECT_EQ(selection->GetPickedItem(), nullptr);
  EXPECT_EQ(window->GetCurrentCursor(), kCursorDefault);

  // With a creation kind chosen the selection stays out of the way.
  ASSERT_TRUE(manager->SetMode(e_RootCanal));
  Raise(axial, vtkCommand::MouseMoveEvent, onCentre);
  EXPECT_EQ(selection->GetPickedItem(), nullptr);
  ASSERT_TRUE(manager->SetMode(e_None));

  // A press without a move before it still picks; the implant family takes over.
  Raise(axial, vtkCommand::LeftButtonPressEvent, onCentre);
  EXPECT_TRUE(selection->IsBusy());
  EXPECT_EQ(manager->GetMode(), e_Implant);
  ASSERT_EQ(sink.selected.size(), 1u);
  EXPECT_EQ(sink.selected[0], implant->GetId());
  auto* implants = callbacks->Get<CImplantCallback>(VisuCallbackKind::Implant);
  EXPECT_EQ(implants->GetState(), CImplantCallback::kMoving);
  Raise(axial, vtkCommand::LeftButtonReleaseEvent, onCentre);
  EXPECT_FALSE(selection->IsBusy());
  EXPECT_EQ(selection->GetPickedItem(), nullptr);
  EXPECT_EQ(implants->GetState(), CImplantCallback::kIdle);
  EXPECT_EQ(manager->GetMode(), e_None);

  // A press on the body's outline selects the implant but starts no drag; the release gives
  // the selection back its hover.
  const double edge[3] = {20, 16, 10};
  int onEdge[2];
  DisplayOfScene(axial, edge, onEdge);
  Raise(axial, vtkCommand::LeftButtonPressEvent, onEdge);
  EXPECT_EQ(manager->GetMode(), e_Implant);
  EXPECT_EQ(implants->GetState(), CImplantCallback::kIdle);
  Raise(axial, vtkCommand::LeftButtonReleaseEvent, onEdge);
  EXPECT_EQ(manager->GetMode(), e_None);
  Raise(axial, vtkCommand::MouseMoveEvent, onCentre);
  EXPECT_EQ(selection->GetPickedItem(), implant->GetCentreItem());

  // Nothing under the press: nothing selected, the mode stays.
  Raise(axial, vtkCommand::MouseMoveEvent, away);
  Raise(axial, vtkCommand::LeftButtonPressEvent, away);
  EXPECT_FALSE(selection->IsBusy());
  EXPECT_EQ(manager->GetMode(), e_None);
  Raise(axial, vtkCommand::LeftButtonReleaseEvent, away);
}

// A handle a few pixels across is taken from a few pixels around its rim (a hand's aim), before
// the body under the pointer; farther out the body is what is picked.
TEST_F(ObjectCallbacks, AHandleIsPickedFromAFewPixelsAroundIt) {
  CImplant* implant = AddImplant();
  ASSERT_NE(implant, nullptr);
  ASSERT_TRUE(manager->SetAction(e_Edit));
  auto* selection = callbacks->Get<CSelectionCallback>(VisuCallbackKind::Selection);
  const double centre[3] = {14, 12, 10};
  int rim[2], middle[2];
  RimOf(axial, centre, M_PI / 2, rim);
  DisplayOfScene(axial, centre, middle);
  const int radius = std::abs(rim[1] - middle[1]);
  for (const auto& c : {std::pair<int, bool>{3, true}, {5, true}, {10, false}}) {
    // Beside the rim across the implant's axis (which runs along x), over its body.
    const int at[2] = {middle[0], middle[1] + radius + c.first};
    ASSERT_TRUE(selection->PickAt(at[0], at[1], axial) || !c.second) << c.first;
    EXPECT_EQ(selection->GetPickedItem() == implant->GetCentreItem(), c.second) << c.first << " px out";
  }
}

TEST_F(ObjectCallbacks, ImplantMovedInTheViewPlaneByItsCentre) {
  CImplant* implant = AddImplant();
  ASSERT_NE(implant, nullptr);
  ASSERT_TRUE(manager->SetAction(e_Edit));
  const double centre[3] = {14, 12, 10};
  int from[2];
  RimOf(axial, centre, M_PI / 2, from);
  // Dragged by the rim: the centre follows the mouse's offset.
  const double target[3] = {30, 24, 10};
  int targetRim[2];
  RimOf(axial, target, M_PI / 2, targetRim);
  int step[2] = {(from[0] + targetRim[0]) / 2, (from[1] + targetRim[1]) / 2};
  Raise(axial, vtkCommand::MouseMoveEvent, from);
  Raise(axial, vtkCommand::LeftButtonPressEvent, from);
  Raise(axial, vtkCommand::MouseMoveEvent, step);
  Raise(axial, vtkCommand::MouseMoveEvent, targetRim);
  Raise(axial, vtkCommand::LeftButtonReleaseEvent, targetRim);
  double p[3];
  implant->GetPosition(p);
  // The implant moves as far as the mouse did (grabbed by the rim, it keeps that grip), within a
  // pixel.
  EXPECT_NEAR(p[0], target[0], 0.3);
  EXPECT_NEAR(p[1], target[1], 0.3);
  EXPECT_DOUBLE_EQ(p[2], 10.0);  // the depth is kept
  // The axis moved with it.
  const double* end0 = implant->GetAxisEndItem(0)->position;
  EXPECT_NEAR(end0[1], p[1], 1e-9);
  EXPECT_EQ(manager->GetMode(), e_None);
  // Its turn handles are not drawn over the axial view.
  PropMap* props = nullptr;
  PropViewMap* views = nullptr;
  ASSERT_TRUE(manager->GetGraphicObjectsLists()->GetTypeMapsOfItem(implant->GetCentreItem(), props,
                                                                   views));
  for (int end : {0, 1}) {
    std::set<vtkProp3D*> found;
    props->Find(implant->GetAxisEndItem(end), found);
    for (vtkProp3D* prop : found) EXPECT_NE((*views)[prop], axial) << end;
  }
}

// A canal is drawn click by click and ended by a double click; until then it is no object of the
// case an analysis saves.
TEST_F(ObjectCallbacks, CanalDrawnPointByPointAndEndedByADoubleClick) {
  ASSERT_TRUE(manager->SetMode(e_RootCanal));
  ASSERT_TRUE(manager->SetAction(e_Create));
  auto* canals = callbacks->Get<CRootCanalCallback>(VisuCallbackKind::RootCanal);
  const double a[3] = {10, 10, 10}, b[3] = {30, 14, 10}, c[3] = {34, 30, 10};
  int pa[2], pb[2], pc[2];
  DisplayOfScene(axial, a, pa);
  DisplayOfScene(axial, b, pb);
  DisplayOfScene(axial, c, pc);

  Raise(axial, vtkCommand::LeftButtonPressEvent, pa);
  Raise(axial, vtkCommand::LeftButtonReleaseEvent, pa);
  ASSERT_TRUE(canals->IsCreating());
  EXPECT_TRUE(GetCreationInProgress());
  ASSERT_EQ(sink.creation, std::vector<int>{0});
  // While drawing, the manager keeps its mode and action.
  EXPECT_FALSE(manager->SetAction(e_Edit));
  EXPECT_FALSE(manager->SetMode(e_None));
  EXPECT_TRUE(axial->GetOverlayRenderer()->HasViewProp(canals->GetRubberBand()));
  // The rubber band follows the mouse from the last point.
  Raise(axial, vtkCommand::MouseMoveEvent, pb);
  double band[3];
  canals->GetRubberBandSource()->GetPoint2(band);
  double expected[3];
  axial->DisplayToWorld(std::vector<double>{double(pb[0]), double(pb[1])}.data(), expected);
  EXPECT_NEAR(band[0], expected[0], 0.3);
  EXPECT_NEAR(band[1], expected[1], 0.3);

  Raise(axial, vtkCommand::LeftButtonPressEvent, pb);
  Raise(axial, vtkCommand::LeftButtonReleaseEvent, pb);
  Raise(axial, vtkCommand::MouseMoveEvent, pc);
  Raise(axial, vtkCommand::LeftButtonPressEvent, pc);
  Raise(axial, vtkCommand::LeftButtonReleaseEvent, pc);
  CRootCanal* canal = canals->GetCanal();
  ASSERT_NE(canal, nullptr);
  ASSERT_EQ(canal->GetSpline()->GetControlPointCount(), 3);
  // Each click is a point on the view's slice.
  const double* first = canal->GetSpline()->GetControlPoint(0);
  const double* second = canal->GetSpline()->GetControlPoint(1);
  EXPECT_NEAR(second[0], b[0], 0.6);
  EXPECT_NEAR(second[1], b[1], 0.6);
  EXPECT_DOUBLE_EQ(second[2], first[2]);
  EXPECT_NEAR(first[2], 10.0, 1.0);
  // An analysis saved meanwhile holds no canal: it is one once its drawing ends.
  const auto savedCanals = [this] {
    std::string text;
    EXPECT_TRUE(volume->SaveContext(text));
    int count = 0;
    for (size_t at = text.find("<Canal "); at != std::string::npos; at = text.find("<Canal ", at + 1)) ++count;
    return count;
  };
  EXPECT_EQ(savedCanals(), 0);
  // The second click of a double click arrives as the double-click event only.
  Raise(axial, vtkCommand::LeftButtonDoubleClickEvent, pc);
  Raise(axial, vtkCommand::LeftButtonReleaseEvent, pc);
  EXPECT_EQ(savedCanals(), 1);
  EXPECT_FALSE(canals->IsCreating());
  EXPECT_FALSE(GetCreationInProgress());
  EXPECT_EQ(sink.creation, (std::vector<int>{0, 2}));
  EXPECT_FALSE(axial->GetOverlayRenderer()->HasViewProp(canals->GetRubberBand()));
  GraphicObjectList kept;
  manager->GetGraphicObjectsLists()->GetItems(e_RootCanal, kept);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept.front(), canal);
  EXPECT_TRUE(manager->SetAction(e_Edit));
}

TEST_F(ObjectCallbacks, CanalCreationEndsCleanlyOnEveryPath) {
  ASSERT_TRUE(manager->SetMode(e_RootCanal));
  ASSERT_TRUE(manager->SetAction(e_Create));
  auto* canals = callbacks->Get<CRootCanalCallback>(VisuCallbackKind::RootCanal);
  const double a[3] = {10, 10, 10};
  int pa[2];
  DisplayOfScene(axial, a, pa);
  GraphicObjectList left;

  // A double click after a single point cancels: the canal goes.
  Raise(axial, vtkCommand::LeftButtonPressEvent, pa);
  Raise(axial, vtkCommand::LeftButtonReleaseEvent, pa);
  Raise(axial, vtkCommand::LeftButtonDoubleClickEvent, pa);
  EXPECT_EQ(sink.creation, (std::vector<int>{0, 1}));
  EXPECT_FALSE(GetCreationInProgress());
  manager->GetGraphicObjectsLists()->GetItems(e_RootCanal, left);
  EXPECT_TRUE(left.empty());

  // A failure inside the creation (here the application's handler throws) is caught by the
  // callback, and the creation is wound up instead of leaving the manager locked.
  sink.creation.clear();
  sink.throwOnStart = true;
  Raise(axial, vtkCommand::LeftButtonPressEvent, pa);
  EXPECT_FALSE(canals->IsCreating());
  EXPECT_FALSE(GetCreationInProgress());
  EXPECT_EQ(sink.creation, (std::vector<int>{0, 1}));
  EXPECT_FALSE(axial->GetOverlayRenderer()->HasViewProp(canals->GetRubberBand()));
  EXPECT_TRUE(manager->SetMode(e_RootCanal));

  // Abandoned (Escape, another tool) after one point or three: the canal goes whatever its
  // points, the application hears it cancelled, and mode and action change again.
  const double b[3] = {30, 14, 10}, c[3] = {34, 30, 10};
  int pb[2], pc[2];
  DisplayOfScene(axial, b, pb);
  DisplayOfScene(coronal, c, pc);
  EXPECT_FALSE(CVisuInterface::AbandonCreation(volume)) << "nothing is being created";
  for (int points : {1, 3}) {
    SCOPED_TRACE(points);
    sink.creation.clear();
    Raise(axial, vtkCommand::LeftButtonPressEvent, pa);
    Raise(axial, vtkCommand::LeftButtonReleaseEvent, pa);
    if (points > 1) {
      Raise(axial, vtkCommand::LeftButtonPressEvent, pb);
      Raise(axial, vtkCommand::LeftButtonReleaseEvent, pb);
      Raise(coronal, vtkCommand::LeftButtonPressEvent, pc);
      Raise(coronal, vtkCommand::LeftButtonReleaseEvent, pc);
      ASSERT_NE(canals->GetCanal(), nullptr);
      ASSERT_EQ(canals->GetCanal()->GetSpline()->GetControlPointCount(), points);
    }
    EXPECT_TRUE(CVisuInterface::AbandonCreation(volume));
    EXPECT_FALSE(canals->IsCreating());
    EXPECT_FALSE(GetCreationInProgress());
    EXPECT_EQ(sink.creation, (std::vector<int>{0, 1}));
    manager->GetGraphicObjectsLists()->GetItems(e_RootCanal, left);
    EXPECT_TRUE(left.empty());
    for (CPipeline2D* view : {axial, coronal})
      EXPECT_FALSE(view->GetOverlayRenderer()->HasViewProp(canals->GetRubberBand()));
    // The next click starts a canal of its own.
    Raise(axial, vtkCommand::LeftButtonPressEvent, pb);
    Raise(axial, vtkCommand::LeftButtonReleaseEvent, pb);
    ASSERT_NE(canals->GetCanal(), nullptr);
    EXPECT_EQ(canals->GetCanal()->GetSpline()->GetControlPointCount(), 1);
    EXPECT_TRUE(CVisuInterface::AbandonCreation(volume));
    EXPECT_TRUE(manager->SetMode(e_None));
    EXPECT_TRUE(manager->SetMode(e_RootCanal));
  }
}

// The same volume with its first voxel away from the world's origin: clicks still become the
// voxels under the cursor.
class ObjectCallbacksOffOrigin : public ObjectCallbacks {
 protected:
  ObjectCallbacksOffOrigin() {
    imageOrigin[0] = -37.5;
    imageOrigin[1] = 12.25;
    imageOrigin[2] = 80.0;
  }
};

TEST_F(ObjectCallbacksOffOrigin, ImplantAndCanalLandUnderTheMouse) {
  CImplant* implant = AddImplant();
  ASSERT_NE(implant, nullptr);
  ASSERT_TRUE(manager->SetAction(e_Edit));
  const double centre[3] = {14, 12, 10}, target[3] = {30, 24, 10};
  int from[2], to[2];
  RimOf(axial, centre, M_PI / 2, from);
  RimOf(axial, target, M_PI / 2, to);
  Raise(axial, vtkCommand::MouseMoveEvent, from);
  Raise(axial, vtkCommand::LeftButtonPressEvent, from);
  auto* implants = callbacks->Get<CImplantCallback>(VisuCallbackKind::Implant);
  ASSERT_EQ(implants->GetState(), CImplantCallback::kMoving);
  Raise(axial, vtkCommand::MouseMoveEvent, to);
  Raise(axial, vtkCommand::LeftButtonReleaseEvent, to);
  double p[3];
  implant->GetPosition(p);
  EXPECT_NEAR(p[0], target[0], 0.3);
  EXPECT_NEAR(p[1], target[1], 0.3);
  EXPECT_DOUBLE_EQ(p[2], 10.0);

  ASSERT_TRUE(manager->SetMode(e_RootCanal));
  ASSERT_TRUE(manager->SetAction(e_Create));
  auto* canals = callbacks->Get<CRootCanalCallback>(VisuCallbackKind::RootCanal);
  const double a[3] = {8, 30, 10};
  int pa[2];
  DisplayOfScene(axial, a, pa);
  Raise(axial, vtkCommand::LeftButtonPressEvent, pa);
  Raise(axial, vtkCommand::LeftButtonReleaseEvent, pa);
  ASSERT_NE(canals->GetCanal(), nullptr);
  const double* first = canals->GetCanal()->GetSpline()->GetControlPoint(0);
  EXPECT_NEAR(first[0], a[0], 0.6);
  EXPECT_NEAR(first[1], a[1], 0.6);
  EXPECT_NEAR(first[2], a[2], 1.0);
  Raise(axial, vtkCommand::LeftButtonDoubleClickEvent, pa);
}
