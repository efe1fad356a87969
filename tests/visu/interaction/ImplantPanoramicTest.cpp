// An implant in the panoramic view of a panoramic layout: its centre and axis ends are handles
// there, placed in the arch's local frame; dragging the centre slides the implant along the arch
// (the axial view follows at the release), dragging an axis end turns it about the arch's local
// normal. Driven by named mouse events through the views' interactors, checked by pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <vector>

#include <vtkCallbackCommand.h>
#include <vtkPoints.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkTransform.h>
#include <vtkUnsignedCharArray.h>

#include "../pipelines/PipelineTestSupport.h"
#include "CylinderImplant.h"
#include "OffscreenViewWindow.h"
#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/interaction/ImplantCallback.h"
#include "visu/interaction/SelectionCallback.h"
#include "visu/interaction/Transform.h"
#include "visu/interaction/VisuCallbacks.h"
#include "visu/objects/GraphicItem.h"
#include "visu/objects/GraphicObjectExchange.h"
#include "visu/objects/GraphicObjectsLists.h"
#include "visu/objects/Implant.h"
#include "visu/objects/ObjectActors.h"
#include "visu/pipelines/Pipeline2D.h"
#include "visu/pipelines/Pipeline2DCurved.h"
#include "visu/pipelines/PipelineCurved.h"
#include "visu/pipelines/VisuLayout.h"
#include "visu/pipelines/VisuTypes.h"

namespace {

const char kLayout[] =
    "<LayoutDescription><LayoutType type=\"LYT_PANORAMIC\"/><Group>"
    "<View type=\"PL_Z\" posX=\"0\" posY=\"0\" sizeX=\"0.5\" sizeY=\"1\"/>"
    "<View type=\"PL_PANO\" posX=\"0.5\" posY=\"0\" sizeX=\"0.5\" sizeY=\"1\"/>"
    "</Group></LayoutDescription>";

constexpr double kSpacing = 0.5;

struct Box {
  int count = 0, x0 = 1 << 20, x1 = -1, y0 = 1 << 20, y1 = -1;
  double CentreX() const { return 0.5 * (x0 + x1); }
  double CentreY() const { return 0.5 * (y0 + y1); }
};

bool IsRed(const unsigned char* c) { return c[0] > 120 && c[1] < 60 && c[2] < 60; }

Box RedBox(const pltest::Pixels& p) {
  Box box;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      if (IsRed(p.At(x, y))) {
        ++box.count;
        box.x0 = std::min(box.x0, x);
        box.x1 = std::max(box.x1, x);
        box.y0 = std::min(box.y0, y);
        box.y1 = std::max(box.y1, y);
      }
  return box;
}

// A red pixel within `radius` pixels of (x, y).
bool RedNear(const pltest::Pixels& p, const int at[2], int radius) {
  for (int dy = -radius; dy <= radius; ++dy)
    for (int dx = -radius; dx <= radius; ++dx) {
      const int x = at[0] + dx, y = at[1] + dy;
      if (x >= 0 && y >= 0 && x < p.width && y < p.height && IsRed(p.At(x, y))) return true;
    }
  return false;
}

// A 48 x 40 x 32 volume of 0.5 mm voxels with an arch across the axial plane and a red 6 mm
// implant standing upright on the arch's apex, its handles shown.
class ImplantPanoramic : public ::testing::Test {
 protected:
  void SetUp() override {
    volume = pltest::LoadVisuVolume({48, 40, 32, {kSpacing, kSpacing, kSpacing}, 100, 400},
                                    [](int, int, int) { return uint16_t(100); });
    ASSERT_NE(volume, nullptr);
    manager = volume->GetManager();
    layout = pltest::OpenLayout(volume, host, kLayout);
    ASSERT_NE(layout, nullptr);
    layout->SetGOFlag(e_Implant, true);
    CVisuPointList arch;
    arch.emplace_back(6, 32, 14);
    arch.emplace_back(24, 8, 14);
    arch.emplace_back(42, 32, 14);
    ASSERT_TRUE(CreatePanoramicCurveFromContainer(volume, arch));
    axial = manager->FindPipeline2D(PL_Z);
    pano = dynamic_cast<CPipeline2DPano*>(manager->FindPipeline2D(PL_PANO));
    ASSERT_TRUE(axial && pano);
    for (CPipeline2D* v : {axial, static_cast<CPipeline2D*>(pano)}) {
      v->Render(true);
      ASSERT_NE(v->UpdateTransform(), nullptr);
    }

    const double matrix[16] = {1, 0, 0, 24, 0, 1, 0, 8, 0, 0, 1, 14, 0, 0, 0, 1};
    implant = MakeCylinderImplant(2.0, 6.0, volume->GetSpacing().data(), matrix);
    ASSERT_NE(implant, nullptr);
    implant->SetColor(1.0, 0.0, 0.0);
    manager->GetGraphicObjectsLists()->AddImplant(implant);
    AddObjectActors(manager, implant);
    manager->GetGraphicObjectsLists()->ShowObjectHandles(implant, true, true);
    implants = manager->GetCallbacks()->Get<CImplantCallback>(VisuCallbackKind::Implant);
    ASSERT_NE(implants, nullptr);
    ASSERT_TRUE(manager->SetAction(e_Edit));
  }
  void TearDown() override { pltest::CloseVolume(volume, layout); }

  static void World(const double voxel[3], double world[3]) {
    for (int i = 0; i < 3; ++i) world[i] = voxel[i] * kSpacing;
  }
  // The panoramic image point of a voxel position, in the arch's frame at the implant.
  void PanoOf(const double voxel[3], double out[3]) {
    double centre[3], at[3], world[3];
    implant->GetPosition(centre);
    World(centre, at);
    vtkNew<vtkTransform> frame;
    ASSERT_TRUE(pano->GetPano()->ComputeLocalTransform(at, frame, nullptr));
    World(voxel, world);
    frame->TransformPoint(world, out);
  }
  void Display(CPipeline2D* view, const double local[3], int out[2]) {
    const double flat[3] = {local[0], local[1], 0.0};
    double d[3];
    view->WorldToDisplay(flat, d);
    out[0] = static_cast<int>(std::lround(d[0]));
    out[1] = static_cast<int>(std::lround(d[1]));
  }
  void DisplayOfScene(CPipeline2D* view, const double voxel[3], int out[2]) {
    double world[3], local[3];
    World(voxel, world);
    view->UpdateTransform()->WorldToView(world, local);
    Display(view, local, out);
  }
  // A handle's circle (radius half the marker size) in millimetres, and the top of its rim in
  // the panoramic view.
  double MarkerRadius(CPipelineWnd* view = nullptr) const {
    return 0.5 * ImplantMarkerSize(view ? view : pano);
  }
  void RimAbove(const double voxel[3], int out[2]) {
    double p[3];
    PanoOf(voxel, p);
    p[1] += MarkerRadius();
    Display(pano, p, out);
  }
  void Raise(CPipeline2D* view, unsigned long event, const int at[2]) {
    pltest::RaiseAt(view->GetInteractor(), event, at[0], at[1]);
  }
  // A quarter turn clockwise on the screen in the panoramic view: from the rim above the upper
  // axis end to the right of the centre (the upper end goes along the arch). The implant's
  // centre in voxels and in the panoramic frame.
  void QuarterTurn(int from[2], int to[2], double centre[3], double panoCentre[3]) {
    double e0[3];
    implant->GetPosition(centre);
    for (int i = 0; i < 3; ++i) e0[i] = implant->GetAxisEndItem(0)->position[i];
    PanoOf(centre, panoCentre);
    RimAbove(e0, from);
    const double target[3] = {panoCentre[0] + 5.0, panoCentre[1], 0};
    Display(pano, target, to);
  }
  // Presses at `from` and turns half way to `to`.
  void TurnHalfway(const int from[2], const int to[2]) {
    Raise(pano, vtkCommand::MouseMoveEvent, from);
    Raise(pano, vtkCommand::LeftButtonPressEvent, from);
    EXPECT_EQ(implants->GetState(), CImplantCallback::kRotating);
    const int halfway[2] = {(from[0] + to[0]) / 2 + 4, (from[1] + to[1]) / 2 + 4};
    Raise(pano, vtkCommand::MouseMoveEvent, halfway);
  }
  pltest::Pixels Shot(CPipeline2D* view) {
    view->Render(true);
    return pltest::Grab(view->GetRenderWindow());
  }

  COffscreenViewWindow host{768, 384};
  CVisuVolume* volume = nullptr;
  CVisuManager* manager = nullptr;
  std::unique_ptr<CVisuLayout> layout;
  CPipeline2D* axial = nullptr;
  CPipeline2DPano* pano = nullptr;
  CImplant* implant = nullptr;
  CImplantCallback* implants = nullptr;
};

}  // namespace

TEST_F(ImplantPanoramic, HandlesSitInTheArchFrame) {
  double c[3], e0[3], e1[3];
  implant->GetPosition(c);
  for (int i = 0; i < 3; ++i) {
    e0[i] = implant->GetAxisEndItem(0)->position[i];
    e1[i] = implant->GetAxisEndItem(1)->position[i];
  }
  double pc[3], p0[3], p1[3];
  PanoOf(c, pc);
  PanoOf(e0, p0);
  PanoOf(e1, p1);
  // Upright on the arch: the axis is vertical in the panoramic image, 5 mm each way.
  EXPECT_NEAR(p0[0], pc[0], 1e-6);
  EXPECT_NEAR(p0[1] - pc[1], 5.0, 1e-6);
  EXPECT_NEAR(pc[1] - p1[1], 5.0, 1e-6);
  // The handles are sized by the panoramic image: 1 % of its diagonal across.
  double bounds[4];
  ASSERT_TRUE(pano->GetImageDisplayBounds(bounds));
  EXPECT_NEAR(2.0 * MarkerRadius(), 0.01 * std::hypot(bounds[1] - bounds[0], bounds[3] - bounds[2]),
              1e-9);
  const pltest::Pixels shot = Shot(pano);
  pltest::SavePng(shot, "implant_panoramic_handles");
  int at[2];
  // The rims of the two end handles and the axis between centre and the upper end are drawn.
  double rim[3] = {p0[0], p0[1] + MarkerRadius(), 0};
  Display(pano, rim, at);
  EXPECT_TRUE(RedNear(shot, at, 2));
  rim[1] = p1[1] - MarkerRadius();
  Display(pano, rim, at);
  EXPECT_TRUE(RedNear(shot, at, 2));
  const double axisMiddle[3] = {pc[0], pc[1] + 3.5, 0};
  Display(pano, axisMiddle, at);
  EXPECT_TRUE(RedNear(shot, at, 1));
  // The turn handles are picked there by the selection; the move handle is over the axial view
  // and the path views, not here.
  auto* selection = manager->GetCallbacks()->Get<CSelectionCallback>(VisuCallbackKind::Selection);
  RimAbove(e0, at);
  ASSERT_TRUE(selection->PickAt(at[0], at[1], pano));
  EXPECT_EQ(selection->GetPickedItem(), implant->GetAxisEndItem(0));
  RimAbove(c, at);
  selection->PickAt(at[0], at[1], pano);
  EXPECT_NE(selection->GetPickedItem(), implant->GetCentreItem());
}

// The panoramic layout's axial view moves the implant by its centre; the panoramic view shows
// its section where it went along the arch.
TEST_F(ImplantPanoramic, CentreDraggedInTheAxialViewMovesTheSectionAlongTheArch) {
  double c[3];
  implant->GetPosition(c);
  const double r = MarkerRadius(axial) / kSpacing;
  // 1 mm further along the arch (which rises by about 0.3 voxel there).
  const double rimFrom[3] = {c[0], c[1] + r, c[2]};
  const double rimTo[3] = {c[0] + 2.0, c[1] + 0.3 + r, c[2]};
  int from[2], to[2];
  DisplayOfScene(axial, rimFrom, from);
  DisplayOfScene(axial, rimTo, to);
  const Box panoBefore = RedBox(Shot(pano));
  ASSERT_GT(panoBefore.count, 20);
  Raise(axial, vtkCommand::MouseMoveEvent, from);
  Raise(axial, vtkCommand::LeftButtonPressEvent, from);
  ASSERT_EQ(implants->GetState(), CImplantCallback::kMoving);
  Raise(axial, vtkCommand::MouseMoveEvent, to);
  Raise(axial, vtkCommand::LeftButtonReleaseEvent, to);
  EXPECT_EQ(implants->GetState(), CImplantCallback::kIdle);
  double moved[3];
  implant->GetPosition(moved);
  // The centre moves as far as the mouse did (grabbed by the rim, it keeps that grip).
  EXPECT_NEAR(moved[0], c[0] + 2.0, 0.3);
  EXPECT_NEAR(moved[1], c[1] + 0.3, 0.3);
  EXPECT_DOUBLE_EQ(moved[2], c[2]) << "the depth is kept";

  const pltest::Pixels panoShot = Shot(pano);
  pltest::SavePng(panoShot, "implant_panoramic_moved");
  const Box box = RedBox(panoShot);
  ASSERT_GT(box.count, 20);
  EXPECT_GT(std::fabs(box.CentreX() - panoBefore.CentreX()), 5.0) << "along the arch";
}

TEST_F(ImplantPanoramic, AxisEndTurnsTheImplantAboutTheArchNormal) {
  double c[3], e0[3], pc[3];
  int from[2], to[2];
  QuarterTurn(from, to, c, pc);
  const Box before = RedBox(Shot(pano));
  TurnHalfway(from, to);
  // During the turn the section in the panoramic view is left as it was.
  EXPECT_FALSE(implant->IsPanoSectionLive());
  Raise(pano, vtkCommand::MouseMoveEvent, to);
  // The upper end follows the mouse in the panoramic view.
  double p0[3];
  for (int i = 0; i < 3; ++i) e0[i] = implant->GetAxisEndItem(0)->position[i];
  PanoOf(e0, p0);
  EXPECT_NEAR(p0[0], pc[0] + 5.0, 0.4);
  EXPECT_NEAR(p0[1], pc[1], 0.4);
  Raise(pano, vtkCommand::LeftButtonReleaseEvent, to);
  EXPECT_TRUE(implant->IsPanoSectionLive());

  // Turned about the arch's normal at the apex (the y axis): the axis now runs along x, the
  // centre stays.
  double axis[3], after[3];
  implant->GetAxis(axis);
  implant->GetPosition(after);
  const double length = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
  EXPECT_NEAR(std::fabs(axis[0]) / length, 1.0, 0.02);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(after[i], c[i], 1e-9);
  // The section is cut again at the release: lying along the arch, it is wider than tall.
  const pltest::Pixels shot = Shot(pano);
  pltest::SavePng(shot, "implant_panoramic_turned");
  const Box box = RedBox(shot);
  EXPECT_GT(before.y1 - before.y0, before.x1 - before.x0);
  EXPECT_GT(box.x1 - box.x0, box.y1 - box.y0);
}

// A turn that ends on a failure (here the view's redraw throws) leaves the implant's panoramic
// section live again and cut anew, as a release does, instead of staying as it was before the
// turn.
TEST_F(ImplantPanoramic, ATurnEndedByAFailureLeavesTheSectionLive) {
  double c[3], pc[3];
  int from[2], to[2];
  QuarterTurn(from, to, c, pc);
  TurnHalfway(from, to);
  ASSERT_FALSE(implant->IsPanoSectionLive());
  // The next step of the turn fails once its redraw is asked for.
  bool armed = true;
  vtkNew<vtkCallbackCommand> failing;
  failing->SetClientData(&armed);
  failing->SetCallback([](vtkObject*, unsigned long, void* flag, void*) {
    if (!*static_cast<bool*>(flag)) return;
    *static_cast<bool*>(flag) = false;
    throw std::runtime_error("redraw failed");
  });
  const unsigned long tag = pano->GetInteractor()->AddObserver(vtkCommand::RenderEvent, failing);
  const uint64_t runs = implant->GetSectionRunCount();
  Raise(pano, vtkCommand::MouseMoveEvent, to);
  pano->GetInteractor()->RemoveObserver(tag);
  // The toolkit holds a command while it runs it, and a command that throws keeps that hold.
  if (failing->GetReferenceCount() > 1) failing->UnRegister(nullptr);
  EXPECT_FALSE(armed) << "the failure happened";
  EXPECT_EQ(implants->GetState(), CImplantCallback::kIdle);
  EXPECT_TRUE(implant->IsPanoSectionLive());
  EXPECT_GT(implant->GetSectionRunCount(), runs) << "the sections are cut again";
  Raise(pano, vtkCommand::LeftButtonReleaseEvent, to);
  EXPECT_TRUE(implant->IsPanoSectionLive());
}
