// 3D measures drawn and edited with the mouse in the axial view of a real layout, through the
// manager's own callback: a segment ends at its second click, a polyline at a double click, a
// single point is dropped, a dragged point crosses slices by whole slices, and the value is the
// millimetre length wherever the volume sits in the world.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <vtkActor.h>
#include <vtkActor2D.h>
#include <vtkActorCollection.h>
#include <vtkCamera.h>
#include <vtkFollower.h>
#include <vtkImageData.h>
#include <vtkLineSource.h>
#include <vtkPolyDataMapper.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>

#include "../pipelines/PipelineTestSupport.h"
#include "OffscreenViewWindow.h"
#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/core/VisuGuiThread.h"
#include "visu/core/VisuObserver.h"
#include "visu/interaction/Line.h"
#include "visu/interaction/Measure3D.h"
#include "visu/interaction/MeasureCallback3D.h"
#include "visu/interaction/Transform.h"
#include "visu/interaction/VisuCallbacks.h"
#include "visu/objects/GraphicItem.h"
#include "visu/objects/GraphicObjectsLists.h"
#include "visu/objects/ObjectActors.h"
#include "visu/pipelines/Pipeline2D.h"
#include "visu/pipelines/VisuLayout.h"
#include "visu/pipelines/VisuTypes.h"

namespace {

const char kMeasureCallback3DLayout[] =
    "<LayoutDescription><LayoutType type=\"LYT_3DACS\"/><Group>"
    "<View type=\"PL_Z\" posX=\"0\" posY=\"0\" sizeX=\"0.34\" sizeY=\"1\"/>"
    "<View type=\"PL_Y\" posX=\"0.34\" posY=\"0\" sizeX=\"0.33\" sizeY=\"1\"/>"
    "<View type=\"PL_3D\" posX=\"0.67\" posY=\"0\" sizeX=\"0.33\" sizeY=\"1\"/>"
    "</Group></LayoutDescription>";

struct MeasureCallback3DSink : CVisuInterfaceNotification {
  std::vector<int> creation, types;
  std::vector<double> values;
  void OnObjectCreation(int event, CGraphicObjectContainer*, int) override {
    creation.push_back(event);
  }
  void OnMeasure(int type, int, double value) override {
    types.push_back(type);
    values.push_back(value);
  }
};

// A 48 x 40 x 20 volume of 0.5 x 0.5 x 1 mm voxels in an axial, a coronal and a 3D view with the
// 3D measures shown; the parameter is where the first voxel sits in the world.
class Measure3DCallback : public ::testing::TestWithParam<std::array<double, 3>> {
 protected:
  void SetUp() override {
    SetCreationInProgress(0);
    volume = pltest::LoadVisuVolume({48, 40, 20, {0.5, 0.5, 1.0}, 100, 400},
                                    [](int, int, int) { return uint16_t(100); });
    ASSERT_NE(volume, nullptr);
    manager = volume->GetManager();
    auto* image = vtkImageData::SafeDownCast(volume->GetOutputPort(2, 0));
    ASSERT_NE(image, nullptr);
    image->SetOrigin(GetParam().data());
    layout = pltest::OpenLayout(volume, host, kMeasureCallback3DLayout);
    ASSERT_NE(layout, nullptr);
    layout->SetGOFlag(e_Measure3D, true);
    axial = manager->FindPipeline2D(PL_Z);
    coronal = manager->FindPipeline2D(PL_Y);
    view3D = manager->FindPipelineWnd(PL_3D);
    ASSERT_TRUE(axial && coronal && view3D);
    for (CPipeline2D* v : {axial, coronal}) {
      v->Render(true);
      ASSERT_NE(v->UpdateTransform(), nullptr);
    }
    callback = manager->GetCallbacks()->Get<CMeasureCallback3D>(VisuCallbackKind::Measure3D);
    ASSERT_NE(callback, nullptr);
    CVisuObserver::SetNotificationHandler(&sink);
  }
  void TearDown() override {
    CVisuObserver::SetNotificationHandler(nullptr);
    pltest::CloseVolume(volume, layout);
    SetCreationInProgress(0);
  }

  // Raises `event` over voxel (x, y) of the axial view's slice.
  void At(unsigned long event, double x, double y) {
    const auto& s = volume->GetSpacing();
    const double world[3] = {GetParam()[0] + x * s[0], GetParam()[1] + y * s[1], 0.0};
    double local[3], d[3];
    axial->UpdateTransform()->WorldToView(world, local);
    local[2] = 0;
    axial->WorldToDisplay(local, d);
    pltest::RaiseAt(axial->GetInteractor(), event, static_cast<int>(std::lround(d[0])),
                    static_cast<int>(std::lround(d[1])));
  }
  void Click(double x, double y) {
    At(vtkCommand::LeftButtonPressEvent, x, y);
    At(vtkCommand::LeftButtonReleaseEvent, x, y);
  }
  std::vector<CMeasure3D*> Measures() {
    GraphicObjectList list;
    manager->GetGraphicObjectsLists()->GetItems(e_Measure3D, list);
    std::vector<CMeasure3D*> out;
    for (CGraphicObject* o : list) out.push_back(dynamic_cast<CMeasure3D*>(o));
    return out;
  }
  double Slice() {
    // The axial view's slice in voxels: where its plane meets the volume's z axis.
    const double centre[3] = {0, 0, 0};
    double world[3];
    axial->UpdateTransform()->ViewToWorld(centre, world);
    return (world[2] - GetParam()[2]) / volume->GetSpacing()[2];
  }

  COffscreenViewWindow host{768, 256};
  CVisuVolume* volume = nullptr;
  CVisuManager* manager = nullptr;
  std::unique_ptr<CVisuLayout> layout;
  CPipeline2D* axial = nullptr;
  CPipeline2D* coronal = nullptr;
  CPipelineWnd* view3D = nullptr;
  CMeasureCallback3D* callback = nullptr;
  MeasureCallback3DSink sink;
};

}  // namespace

TEST_P(Measure3DCallback, AttachedToTheTwoDViewsByTheFamilyFlag) {
  vtkRenderWindowInteractor* a = axial->GetInteractor();
  EXPECT_TRUE(a->HasObserver(vtkCommand::RightButtonPressEvent, callback));
  EXPECT_TRUE(coronal->GetInteractor()->HasObserver(vtkCommand::LeftButtonDoubleClickEvent,
                                                    callback));
  layout->SetGOFlag(e_Measure3D, false);
  EXPECT_FALSE(a->HasObserver(vtkCommand::RightButtonPressEvent, callback));
  ASSERT_TRUE(manager->SetAction(e_Edit));
  EXPECT_EQ(callback->GetAction(), e_Edit);
}

// Two clicks make a segment: its points are the voxels clicked on the view's slice, its value
// the millimetre length, and the creation is over without a double click.
TEST_P(Measure3DCallback, SegmentEndsAtTheSecondClickWithItsLengthInMillimetres) {
  ASSERT_TRUE(manager->SetMode(e_Measure3D_Segment));
  ASSERT_TRUE(manager->SetAction(e_Create));
  Click(10, 8);
  ASSERT_TRUE(callback->IsCreating());
  EXPECT_TRUE(GetCreationInProgress());
  EXPECT_TRUE(axial->GetOverlayRenderer()->HasViewProp(callback->GetRubberBand()));
  At(vtkCommand::MouseMoveEvent, 30, 24);
  Click(30, 24);
  EXPECT_FALSE(callback->IsCreating());
  EXPECT_FALSE(GetCreationInProgress());
  EXPECT_FALSE(axial->GetOverlayRenderer()->HasViewProp(callback->GetRubberBand()));
  EXPECT_EQ(sink.creation, (std::vector<int>{0, 2}));
  auto measures = Measures();
  ASSERT_EQ(measures.size(), 1u);
  CMeasure3D* m = measures[0];
  ASSERT_EQ(m->GetPointCount(), 2);
  const double* p0 = m->GetLine()->GetControlPoint(0);
  const double* p1 = m->GetLine()->GetControlPoint(1);
  EXPECT_NEAR(p0[0], 10, 0.6);
  EXPECT_NEAR(p0[1], 8, 0.6);
  EXPECT_NEAR(p1[0], 30, 0.6);
  EXPECT_NEAR(p1[1], 24, 0.6);
  // On the view's slice, lifted off it so that truncation gives the slice.
  EXPECT_NEAR(p0[2], Slice() + 0.01, 1e-6);
  const double mm = std::hypot((p1[0] - p0[0]) * 0.5, (p1[1] - p0[1]) * 0.5);
  ASSERT_EQ(sink.values.size(), 1u);
  EXPECT_NEAR(sink.values[0], mm, 1e-4);
  EXPECT_EQ(sink.types[0], e_Measure3D_Segment);
  EXPECT_NEAR(m->GetValue(), mm, 1e-4);
}

// A polyline takes clicks until a double click; a double click after one point drops it.
TEST_P(Measure3DCallback, PolylineEndsAtADoubleClickAndASinglePointIsDropped) {
  ASSERT_TRUE(manager->SetMode(e_Measure3D_Polyline));
  ASSERT_TRUE(manager->SetAction(e_Create));
  Click(10, 8);
  Click(20, 8);
  Click(20, 20);
  EXPECT_TRUE(callback->IsCreating());
  EXPECT_FALSE(manager->SetMode(e_None));  // held during the creation
  At(vtkCommand::LeftButtonDoubleClickEvent, 20, 20);
  At(vtkCommand::LeftButtonReleaseEvent, 20, 20);
  EXPECT_FALSE(callback->IsCreating());
  EXPECT_FALSE(GetCreationInProgress());
  ASSERT_EQ(Measures().size(), 1u);
  EXPECT_EQ(Measures()[0]->GetPointCount(), 3);
  EXPECT_NEAR(Measures()[0]->GetValue(), 5.0 + 6.0, 0.6);
  EXPECT_EQ(sink.creation, (std::vector<int>{0, 2}));

  sink.creation.clear();
  Click(30, 30);
  At(vtkCommand::LeftButtonDoubleClickEvent, 30, 30);
  EXPECT_EQ(sink.creation, (std::vector<int>{0, 1}));
  EXPECT_EQ(Measures().size(), 1u);
  EXPECT_FALSE(GetCreationInProgress());
}

// A point handed over by the selection and dragged within the slice follows the mouse; its
// coordinate along the slicing axis moves by whole slices only; the release reports the value.
TEST_P(Measure3DCallback, DraggedPointFollowsTheMouseOnItsSlice) {
  ASSERT_TRUE(manager->SetMode(e_Measure3D_Segment));
  ASSERT_TRUE(manager->SetAction(e_Create));
  Click(10, 8);
  Click(30, 8);
  CMeasure3D* m = Measures().at(0);
  CGraphicItem* handle = m->GetLine()->GetControlItem(1);
  ASSERT_NE(handle, nullptr);
  const double z = handle->position[2];
  sink.values.clear();

  ASSERT_TRUE(manager->SetMode(e_Measure3D_Segment));
  ASSERT_TRUE(manager->SetAction(e_Edit));
  ASSERT_TRUE(manager->GetCallbacks()->BeginInteraction(e_Measure3D_Segment, nullptr, handle,
                                                        handle->position));
  EXPECT_TRUE(callback->IsPicked());
  At(vtkCommand::LeftButtonPressEvent, 30, 8);
  At(vtkCommand::MouseMoveEvent, 30, 20);
  At(vtkCommand::LeftButtonReleaseEvent, 30, 20);
  const double* moved = m->GetLine()->GetControlPoint(1);
  EXPECT_NEAR(moved[0], 30, 0.6);
  EXPECT_NEAR(moved[1], 20, 0.6);
  EXPECT_DOUBLE_EQ(moved[2], z);
  ASSERT_EQ(sink.values.size(), 1u);
  EXPECT_NEAR(sink.values[0], std::hypot(10.0, 6.0), 0.5);
  EXPECT_EQ(manager->GetMode(), e_None);
  EXPECT_FALSE(callback->IsPicked());
}

// The value shows in the 3D view as text facing the camera beside the measure's last point, from
// the first click on, and follows the measure.
TEST_P(Measure3DCallback, ValueFacesTheCameraBesideTheLastPointInTheThreeDView) {
  ASSERT_TRUE(manager->SetMode(e_Measure3D_Segment));
  ASSERT_TRUE(manager->SetAction(e_Create));
  Click(10, 8);
  CMeasure3D* m = Measures().at(0);
  vtkRenderer* renderer = view3D->GetRenderer();
  vtkFollower* label = nullptr;
  vtkActorCollection* actors = renderer->GetActors();
  actors->InitTraversal();
  while (vtkActor* a = actors->GetNextActor())
    if (auto* f = vtkFollower::SafeDownCast(a))
      if (f->GetMapper() == static_cast<vtkMapper*>(m->GetLabelMapper())) label = f;
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->GetCamera(), renderer->GetActiveCamera());
  EXPECT_STREQ(m->GetLabelText(), "0.0mm");
  Click(30, 24);
  const auto& spacing = volume->GetSpacing();
  auto expectAt = [&](const double* voxel) {
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(label->GetPosition()[i], GetParam()[i] + voxel[i] * spacing[i], 1e-9) << i;
  };
  expectAt(m->GetLine()->GetControlPoint(1));
  EXPECT_EQ(std::string(m->GetLabelText()), m->FormatValue(m->GetValue()));

  // It is drawn: the view holds more of the measure's colour with the text than without.
  const double* c = m->GetColor();
  auto count = [&] {
    view3D->Render(true);
    const pltest::Pixels p = pltest::Grab(view3D->GetRenderWindow());
    int n = 0;
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) {
        const unsigned char* q = p.At(x, y);
        if (std::abs(q[0] - c[0] * 255) < 30 && std::abs(q[1] - c[1] * 255) < 30 &&
            std::abs(q[2] - c[2] * 255) < 30)
          ++n;
      }
    return n;
  };
  // Seen from above the volume's centre.
  vtkCamera* camera = renderer->GetActiveCamera();
  const double centre[3] = {GetParam()[0] + 12, GetParam()[1] + 10, GetParam()[2] + 10};
  camera->SetFocalPoint(centre);
  camera->SetPosition(centre[0], centre[1], centre[2] + 60);
  camera->SetViewUp(0, 1, 0);
  renderer->ResetCameraClippingRange();
  const int with = count();
  pltest::SavePng(pltest::Grab(view3D->GetRenderWindow()), "measure3d_label");
  label->VisibilityOff();
  const int without = count();
  label->VisibilityOn();
  EXPECT_GT(with, without);

  // Dragging the last point takes the text along with the new value.
  ASSERT_TRUE(manager->SetAction(e_Edit));
  CGraphicItem* handle = m->GetLine()->GetControlItem(1);
  ASSERT_TRUE(manager->GetCallbacks()->BeginInteraction(e_Measure3D_Segment, nullptr, handle,
                                                        handle->position));
  At(vtkCommand::LeftButtonPressEvent, 30, 24);
  At(vtkCommand::MouseMoveEvent, 40, 30);
  At(vtkCommand::LeftButtonReleaseEvent, 40, 30);
  expectAt(m->GetLine()->GetControlPoint(1));
  EXPECT_EQ(std::string(m->GetLabelText()), m->FormatValue(m->GetValue()));
}

// Deleting and inserting points take a measure only on the slice under the cursor: a picked part
// lying in [s, s + 0.989) along the slicing axis, s the slice.
TEST_P(Measure3DCallback, DeleteAndInsertTakeOnlyAMeasureOnTheSliceUnderTheCursor) {
  ASSERT_TRUE(manager->SetMode(e_Measure3D_Polyline));
  ASSERT_TRUE(manager->SetAction(e_Create));
  Click(10, 8);
  Click(20, 8);
  Click(20, 20);
  Click(30, 20);
  At(vtkCommand::LeftButtonDoubleClickEvent, 30, 20);
  At(vtkCommand::LeftButtonReleaseEvent, 30, 20);
  CMeasure3D* m = Measures().at(0);
  ASSERT_EQ(m->GetPointCount(), 4);
  const double s = std::round(Slice());

  ASSERT_TRUE(manager->SetAction(e_DeletePoint));
  CGraphicItem* second = m->GetLine()->GetControlItem(1);
  // A handle is a circle of radius half the actor scale: a click on its rim, down and to the
  // right, away from the line.
  const double rim = 0.5 * manager->GetDefaultActorScale() / std::sqrt(2.0);
  auto clickHandle = [&](double x, double y) { Click(x + rim, y - rim); };
  struct Case {
    double depth;
    bool taken;
  };
  for (const Case& k : {Case{s + 0.989, false}, Case{s + 1.5, false}, Case{s - 0.01, false},
                        Case{s, true}}) {
    const double p[3] = {second->position[0], second->position[1], k.depth};
    m->MovePoint(second, p);
    UpdateObjectActorsInView(manager, m, axial);
    clickHandle(20, 8);
    EXPECT_EQ(m->GetPointCount(), k.taken ? 3 : 4) << k.depth - s;
    EXPECT_FALSE(callback->IsPicked());
  }
  // Left: (10, 8), (20, 20), (30, 20) on the slice.
  ASSERT_TRUE(manager->SetAction(e_InsertPoint));
  Click(15, 14);
  ASSERT_EQ(m->GetPointCount(), 4);
  const double* inserted = m->GetLine()->GetControlPoint(1);
  EXPECT_NEAR(inserted[0], 15, 0.6);
  EXPECT_NEAR(inserted[1], 14, 0.6);
  EXPECT_NEAR(m->GetValue(), std::hypot(2.5, 3.0) * 2 + 5.0, 0.6);
  // One slice up, the measure is not under the cursor.
  ASSERT_TRUE(axial->NextSlice());
  axial->Render(true);
  ASSERT_NEAR(Slice(), s + 1, 1e-6);
  Click(25, 20);
  EXPECT_EQ(m->GetPointCount(), 4);
  ASSERT_TRUE(manager->SetAction(e_DeletePoint));
  clickHandle(30, 20);
  EXPECT_EQ(m->GetPointCount(), 4);
  // Back on the slice the handle is taken.
  ASSERT_TRUE(axial->PreviousSlice());
  axial->Render(true);
  clickHandle(30, 20);
  EXPECT_EQ(m->GetPointCount(), 3);
}

// The points of a measure are its handles: hidden while drawing, shown while editing, deleting
// or inserting points, in the 2D views; marked by balls in the 3D view whatever the action. A
// handle picked with the mouse in edit mode drags its point, and the ball follows.
TEST_P(Measure3DCallback, HandlesShowForThePointActionsAndDragTheirPoint) {
  ASSERT_TRUE(manager->SetMode(e_Measure3D_Segment));
  ASSERT_TRUE(manager->SetAction(e_Create));
  Click(10, 8);
  Click(30, 24);
  CMeasure3D* m = Measures().at(0);
  CGraphicItem* handle = m->GetLine()->GetControlItem(1);
  ASSERT_NE(handle, nullptr);
  // The props of an item in a view.
  auto propsIn = [&](CGraphicItem* item, CPipelineWnd* view) {
    PropMap* props = nullptr;
    PropViewMap* views = nullptr;
    std::vector<vtkProp3D*> out;
    if (!manager->GetGraphicObjectsLists()->GetTypeMapsOfItem(item, props, views) || !props)
      return out;
    std::set<vtkProp3D*> found;
    props->Find(item, found);
    for (vtkProp3D* p : found)
      if ((*views)[p] == view) out.push_back(p);
    return out;
  };
  auto shownIn = [&](CGraphicItem* item, CPipelineWnd* view) {
    auto props = propsIn(item, view);
    return props.size() == 1 && props[0]->GetVisibility() && props[0]->GetPickable();
  };
  auto ball = [&](CGraphicItem* item) {
    auto props = propsIn(item, view3D);
    auto* actor = props.size() == 1 ? vtkActor::SafeDownCast(props[0]) : nullptr;
    // The view draws the measure's marker geometry through a mapper of its own.
    return actor && actor->GetVisibility() && actor->GetMapper() &&
                   actor->GetMapper()->GetInputConnection(0, 0) ==
                       m->GetMarker3DMapper()->GetInputConnection(0, 0)
               ? actor
               : nullptr;
  };
  const auto& spacing = volume->GetSpacing();
  auto expectBallAt = [&](vtkActor* actor, const double* voxel) {
    ASSERT_NE(actor, nullptr);
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(actor->GetPosition()[i], GetParam()[i] + voxel[i] * spacing[i], 1e-9) << i;
  };
  EXPECT_FALSE(shownIn(handle, axial));
  expectBallAt(ball(handle), handle->position);
  expectBallAt(ball(m->GetLine()->GetControlItem(0)), m->GetLine()->GetControlItem(0)->position);

  ASSERT_TRUE(manager->SetMode(e_None));
  for (int action : {e_Edit, e_DeletePoint, e_InsertPoint, e_Create, e_InsertPoint, e_Edit}) {
    ASSERT_TRUE(manager->SetAction(action));
    const bool shown = action != e_Create;
    for (CPipelineWnd* v : {static_cast<CPipelineWnd*>(axial), static_cast<CPipelineWnd*>(coronal)})
      EXPECT_EQ(shownIn(handle, v), shown) << action;
    EXPECT_NE(ball(handle), nullptr) << action;
  }
  axial->Render(true);
  view3D->Render(true);
  pltest::SavePng(pltest::Grab(axial->GetRenderWindow()), "measure3d_handles");

  // Through the selection, as the user does it: over the handle's rim, press, drag, release.
  sink.values.clear();
  const double rim = 0.5 * manager->GetDefaultActorScale() / std::sqrt(2.0);
  At(vtkCommand::MouseMoveEvent, 30 + rim, 24 - rim);
  At(vtkCommand::LeftButtonPressEvent, 30 + rim, 24 - rim);
  EXPECT_EQ(callback->GetPickedItem(), handle);
  At(vtkCommand::MouseMoveEvent, 36, 30);
  At(vtkCommand::LeftButtonReleaseEvent, 36, 30);
  const double* moved = m->GetLine()->GetControlPoint(1);
  EXPECT_NEAR(moved[0], 36, 0.6);
  EXPECT_NEAR(moved[1], 30, 0.6);
  EXPECT_NEAR(handle->position[0], 36, 0.6);
  ASSERT_EQ(sink.values.size(), 1u);
  EXPECT_NEAR(sink.values[0], m->GetValue(), 1e-9);
  EXPECT_TRUE(shownIn(handle, axial));
  expectBallAt(ball(handle), moved);
  EXPECT_EQ(manager->GetMode(), e_None);
  vtkCamera* camera = view3D->GetRenderer()->GetActiveCamera();
  const double centre[3] = {GetParam()[0] + 12, GetParam()[1] + 10, GetParam()[2] + 10};
  camera->SetFocalPoint(centre);
  camera->SetPosition(centre[0], centre[1], centre[2] + 60);
  camera->SetViewUp(0, 1, 0);
  view3D->GetRenderer()->ResetCameraClippingRange();
  view3D->Render(true);
  pltest::SavePng(pltest::Grab(view3D->GetRenderWindow()), "measure3d_balls");
}

INSTANTIATE_TEST_SUITE_P(Origins, Measure3DCallback,
                         ::testing::Values(std::array<double, 3>{0, 0, 0},
                                           std::array<double, 3>{-37.5, 12.25, 80.0}));
