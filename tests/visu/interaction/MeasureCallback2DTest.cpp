// 2D measures drawn and edited with the mouse in the axial view of a real layout, driven by the
// toolkit's named events through the view's interactor: values against hand-computed geometry,
// labels in the current unit (checked by text and by pixels), handles and labels following an
// edit, and the creation-in-progress flag cleared whichever way a creation ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <tinyxml.h>
#include <vtkActor2D.h>
#include <vtkCallbackCommand.h>
#include <vtkCoordinate.h>
#include <vtkImageActor.h>
#include <vtkLineSource.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>
#include <vtkSmartPointer.h>
#include <vtkUnsignedCharArray.h>

#include "../pipelines/PipelineTestSupport.h"
#include "OffscreenViewWindow.h"
#include "visu/core/CContextVolume.h"
#include "visu/core/CVisuInterface.h"
#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/core/VisuGuiThread.h"
#include "visu/core/VisuObserver.h"
#include "visu/interaction/Arc.h"
#include "visu/interaction/Line.h"
#include "visu/interaction/Measure2DAngle.h"
#include "visu/interaction/Measure2DPolyline.h"
#include "visu/interaction/MeasureCallback2D.h"
#include "visu/interaction/SelectionCallback.h"
#include "visu/interaction/VisuCallbacks.h"
#include "visu/objects/GraphicItem.h"
#include "visu/objects/GraphicObjectExchange.h"
#include "visu/objects/GraphicObjectsLists.h"
#include "visu/objects/ObjectContainers.h"
#include "visu/pipelines/MeasureLabelBatch.h"
#include "visu/pipelines/Pipeline2DOrtho.h"
#include "visu/pipelines/VisuLayout.h"
#include "visu/pipelines/VisuTypes.h"

namespace {

const char kMeasureCallback2DLayout[] =
    "<LayoutDescription><LayoutType type=\"LYT_3DACS\"/><Group>"
    "<View type=\"PL_Z\" posX=\"0\" posY=\"0\" sizeX=\"0.5\" sizeY=\"1\"/>"
    "<View type=\"PL_Y\" posX=\"0.5\" posY=\"0\" sizeX=\"0.5\" sizeY=\"1\"/>"
    "</Group></LayoutDescription>";

// What the application hears.
class MeasureCallback2DSink : public CVisuInterfaceNotification {
 public:
  void OnObjectCreation(int event, CGraphicObjectContainer*, int) override {
    events.push_back(event);
    if (throwOnStart && event == 0) {
      throwOnStart = false;
      throw std::runtime_error("handler failed");
    }
  }
  void OnMeasure(int type, int, double value) override {
    types.push_back(type);
    values.push_back(value);
  }
  std::vector<int> events, types;
  std::vector<double> values;
  bool throwOnStart = false;
};

// A 200 x 160 x 20 volume of 0.5 x 0.5 x 1 mm voxels in an axial and a coronal view, with the
// 2D measure family shown, which puts the manager's measure callback on both views.
class MeasureCallbackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    volume = pltest::LoadVisuVolume({200, 160, 20, {0.5, 0.5, 1.0}, 1000, 2000},
                                    [](int, int, int) { return uint16_t(40); });
    ASSERT_NE(volume, nullptr);
    manager = volume->GetManager();
    layout = pltest::OpenLayout(volume, host, kMeasureCallback2DLayout);
    ASSERT_NE(layout, nullptr);
    layout->GetGOFlag(e_Measure2D);
    layout->SetGOFlag(e_Measure2D, true);
    axial = dynamic_cast<CPipeline2DOrtho*>(manager->FindPipeline2D(PL_Z));
    coronal = dynamic_cast<CPipeline2DOrtho*>(manager->FindPipeline2D(PL_Y));
    ASSERT_TRUE(axial && coronal);
    axial->Render(true);
    callback = manager->GetCallbacks()->Get<CMeasureCallback2D>(VisuCallbackKind::Measure2D);
    ASSERT_NE(callback, nullptr);
    ASSERT_TRUE(axial->GetInteractor()->HasObserver(vtkCommand::LeftButtonPressEvent, callback));
    CVisuObserver::SetNotificationHandler(&sink);
    SetCurrentLengthUnit(0);
  }
  void TearDown() override {
    CVisuObserver::SetNotificationHandler(nullptr);
    SetCurrentLengthUnit(0);
    if (callback && axial) callback->RemoveObservers(axial->GetInteractor());
    callback = nullptr;
    pltest::CloseVolume(volume, layout);
    SetCreationInProgress(0);
  }

  void Mode(int kind, int action) {
    ASSERT_TRUE(manager->SetMode(kind));
    // Through the manager as the application does: the cut lines leave a creation's clicks.
    manager->SetAction(action);
    callback->SetAction(action);
  }
  // Raises an event at the display position of scene point (x, y).
  void At(unsigned long event, double x, double y) {
    const double p[3] = {x, y, 0};
    double d[3];
    axial->WorldToDisplay(p, d);
    vtkRenderWindowInteractor* i = axial->GetInteractor();
    i->SetEventInformation(static_cast<int>(std::lround(d[0])),
                           static_cast<int>(std::lround(d[1])), 0, 0);
    i->InvokeEvent(event, nullptr);
  }
  void Click(double x, double y) {
    At(vtkCommand::LeftButtonPressEvent, x, y);
    At(vtkCommand::LeftButtonReleaseEvent, x, y);
  }
  // A scene point at a fraction of the image's extent.
  void Scene(double fx, double fy, double out[2]) {
    double b[6];
    axial->GetImageActor()->GetDisplayBounds(b);
    out[0] = b[0] + fx * (b[1] - b[0]);
    out[1] = b[2] + fy * (b[3] - b[2]);
  }
  // A distance drawn with two clicks at fractions of the image's extent, its ends in `a` and `b`.
  CMeasure2DPolyline* DrawDistance(double fx0, double fy0, double fx1, double fy1, double a[2],
                                   double b[2]) {
    Mode(e_Measure2D_Segment, e_Create);
    Scene(fx0, fy0, a);
    Scene(fx1, fy1, b);
    Click(a[0], a[1]);
    Click(b[0], b[1]);
    const std::vector<CGraphicObject*> measures = Measures();
    return measures.empty() ? nullptr : dynamic_cast<CMeasure2DPolyline*>(measures.back());
  }
  std::vector<CGraphicObject*> Measures() {
    GraphicObjectList list;
    manager->GetGraphicObjectsLists()->GetItems(e_Measure2D, list);
    return {list.begin(), list.end()};
  }
  vtkActor2D* ActorOf(CGraphicItem* item) {
    Actor2DMap* actors = nullptr;
    Actor2DViewMap* views = nullptr;
    if (!manager->GetGraphicObjectsLists()->GetMeasureMapsOfItem(item, actors, views))
      return nullptr;
    std::set<vtkActor2D*> found;
    return actors->Find(item, found) ? *found.begin() : nullptr;
  }
  std::string Text(vtkActor2D* actor) {
    auto* text = CMeasureLabelMapper::SafeDownCast(actor ? actor->GetMapper() : nullptr);
    return text && text->GetInput() ? text->GetInput() : "";
  }

  COffscreenViewWindow host{400, 200};
  CVisuVolume* volume = nullptr;
  CVisuManager* manager = nullptr;
  std::unique_ptr<CVisuLayout> layout;
  CPipeline2DOrtho* axial = nullptr;
  CPipeline2DOrtho* coronal = nullptr;
  vtkSmartPointer<CMeasureCallback2D> callback;
  MeasureCallback2DSink sink;
};

}  // namespace

// A distance made point by point: the rubber band follows the cursor, the second click ends it,
// the value is the millimetre length and the label reads it in the current unit.
TEST_F(MeasureCallbackTest, DistanceDrawnPointByPointShowsItsLengthInTheCurrentUnit) {
  Mode(e_Measure2D_Segment, e_Create);
  double a[2], b[2];
  Scene(0.2, 0.3, a);
  Scene(0.7, 0.6, b);
  Click(a[0], a[1]);
  ASSERT_TRUE(callback->IsCreating());
  EXPECT_EQ(GetCreationInProgress(), 1);
  EXPECT_FALSE(manager->SetMode(e_Measure2D_Angle));  // frozen during the creation
  ASSERT_NE(callback->GetRubberActor(), nullptr);
  EXPECT_TRUE(axial->GetOverlayRenderer()->HasViewProp(callback->GetRubberActor()));
  At(vtkCommand::MouseMoveEvent, b[0], b[1]);
  CMeasure2DDrawn* drawing = callback->GetMeasure();
  ASSERT_NE(drawing, nullptr);
  const double* end = drawing->GetLine()->GetRubberBandSource()->GetPoint2();
  EXPECT_NEAR(end[0], b[0], 0.5);
  EXPECT_NEAR(end[1], b[1], 0.5);
  Click(b[0], b[1]);

  EXPECT_FALSE(callback->IsCreating());
  EXPECT_EQ(GetCreationInProgress(), 0);
  EXPECT_EQ(callback->GetRubberActor(), nullptr);
  EXPECT_EQ(sink.events, (std::vector<int>{0, 2}));
  auto measures = Measures();
  ASSERT_EQ(measures.size(), 1u);
  auto* m = dynamic_cast<CMeasure2DPolyline*>(measures[0]);
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->GetPointCount(), 2);
  // Scene units are millimetres here: the length is the plain distance of the clicked points.
  const double* p0 = m->GetLine()->GetControlPoint(0);
  const double* p1 = m->GetLine()->GetControlPoint(1);
  const double mm = std::hypot(p1[0] - p0[0], p1[1] - p0[1]);
  EXPECT_NEAR(p0[0], a[0], 0.5);
  EXPECT_NEAR(p1[1], b[1], 0.5);
  ASSERT_EQ(sink.values.size(), 1u);
  EXPECT_NEAR(sink.values[0], mm, 1e-4);  // points are kept in single precision
  EXPECT_EQ(sink.types[0], e_Measure2D_Segment);

  vtkActor2D* label = ActorOf(m->GetLabelItem(0));
  ASSERT_NE(label, nullptr);
  EXPECT_TRUE(axial->GetRenderer()->HasViewProp(label));
  EXPECT_FALSE(coronal->GetRenderer()->HasViewProp(label));  // drawn in the axial view only
  char expected[32];
  std::snprintf(expected, sizeof expected, "%.1fmm", mm);
  EXPECT_EQ(Text(label), expected);

  // Mils: the length times 1000 / 25.4, whole.
  CVisuInterface::SetUnit(volume, false);
  SetCurrentLengthUnit(1);
  CVisuInterface::SetUnit(volume, true);
  std::snprintf(expected, sizeof expected, "%.0fmi", mm * 1000.0 / 25.4);
  EXPECT_EQ(Text(label), expected);

  // The label is drawn: green text pixels near its anchor, none before the label existed.
  axial->Render(true);
  pltest::Pixels pixels = pltest::Grab(axial->GetRenderWindow());
  double d[3];
  axial->WorldToDisplay(m->GetLabelItem(0)->position, d);
  int offset[2];
  m->GetStoredLabelOffset(0, offset);
  int green = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 60; ++x) {
      const int px = static_cast<int>(d[0]) + offset[0] + x, py = static_cast<int>(d[1]) + offset[1] + y;
      if (px < 0 || py < 0 || px >= pixels.width || py >= pixels.height) continue;
      const unsigned char* rgb = pixels.At(px, py);
      if (rgb[1] > 150 && rgb[0] < 100 && rgb[2] < 100) ++green;
    }
  EXPECT_GT(green, 10);
}

// A polyline ends with a double click; label 0 reads the total, each later label its segment.
// An angle ends at its third click; a right angle reads 90 degrees and draws its arc.
TEST_F(MeasureCallbackTest, PolylineAndAngleValuesMatchTheGeometry) {
  Mode(e_Measure2D_Polyline, e_Create);
  double p[3][2];
  Scene(0.2, 0.2, p[0]);
  Scene(0.5, 0.2, p[1]);
  Scene(0.5, 0.7, p[2]);
  for (auto& q : p) Click(q[0], q[1]);
  EXPECT_TRUE(callback->IsCreating());  // never complete by its count
  At(vtkCommand::LeftButtonDoubleClickEvent, p[2][0], p[2][1]);
  EXPECT_EQ(GetCreationInProgress(), 0);
  auto measures = Measures();
  ASSERT_EQ(measures.size(), 1u);
  auto* poly = dynamic_cast<CMeasure2DPolyline*>(measures[0]);
  ASSERT_NE(poly, nullptr);
  ASSERT_EQ(poly->GetLabelCount(), 3);
  const double* c0 = poly->GetLine()->GetControlPoint(0);
  const double* c1 = poly->GetLine()->GetControlPoint(1);
  const double* c2 = poly->GetLine()->GetControlPoint(2);
  const double s1 = std::hypot(c1[0] - c0[0], c1[1] - c0[1]);
  const double s2 = std::hypot(c2[0] - c1[0], c2[1] - c1[1]);
  EXPECT_NEAR(poly->GetLabelValue(1), s1, 1e-4);
  EXPECT_NEAR(poly->GetLabelValue(2), s2, 1e-4);
  ASSERT_FALSE(sink.values.empty());
  EXPECT_NEAR(sink.values.back(), s1 + s2, 1e-4);
  char total[32];
  std::snprintf(total, sizeof total, "Total %.1fmm", s1 + s2);
  EXPECT_EQ(Text(ActorOf(poly->GetLabelItem(0))), total);
  EXPECT_NE(ActorOf(poly->GetLabelItem(2)), nullptr);

  sink.values.clear();
  Mode(e_Measure2D_Angle, e_Create);
  // The first leg starts beside the image: an angle may, other measures may not.
  double outside[2], vertex[2], leg[2];
  Scene(-0.05, 0.5, outside);
  Scene(0.4, 0.5, vertex);
  Click(outside[0], outside[1]);
  Click(vertex[0], vertex[1]);
  ASSERT_TRUE(callback->IsCreating());
  leg[0] = vertex[0];
  leg[1] = vertex[1] + (vertex[0] - outside[0]) * 0.8;
  Click(leg[0], leg[1]);
  EXPECT_FALSE(callback->IsCreating());
  EXPECT_EQ(GetCreationInProgress(), 0);
  measures = Measures();
  ASSERT_EQ(measures.size(), 2u);
  auto* angle = dynamic_cast<CMeasure2DAngle*>(measures[1]);
  ASSERT_NE(angle, nullptr);
  EXPECT_NEAR(angle->GetAngle(), 90.0, 1.5);  // clicks land on whole pixels
  ASSERT_EQ(sink.values.size(), 1u);
  EXPECT_NEAR(sink.values[0], angle->GetAngle(), 1e-12);
  char degrees[16];
  std::snprintf(degrees, sizeof degrees, "%.0f\xC2\xB0", angle->GetAngle());
  EXPECT_EQ(Text(ActorOf(angle->GetLabelItem(0))), degrees);
  vtkActor2D* arc = ActorOf(angle->GetArc()->GetItem());
  ASSERT_NE(arc, nullptr);
  EXPECT_TRUE(axial->GetRenderer()->HasViewProp(arc));
  EXPECT_GT(angle->GetArc()->GetPolyData()->GetNumberOfPoints(), 2);

  Mode(e_Measure2D_Segment, e_Create);
  Click(outside[0], outside[1]);
  EXPECT_FALSE(callback->IsCreating());
  EXPECT_EQ(Measures().size(), 2u);
}

// Every way a creation can end without a measure clears the flag and reports the drop.
TEST_F(MeasureCallbackTest, AbandonedCreationsClearTheCreationFlag) {
  double a[2], b[2];
  Scene(0.3, 0.3, a);
  Scene(0.6, 0.4, b);
  struct Case {
    const char* name;
    int kind;
    int clicks;
    int end;  // 0 double click, 1 the callback leaves the view, 2 the handler throws, 3 abandoned
  };
  const Case cases[] = {
      {"distance, one point, double click", e_Measure2D_Segment, 1, 0},
      {"angle, two points, double click", e_Measure2D_Angle, 2, 0},
      {"polyline, view left", e_Measure2D_Polyline, 2, 1},
      {"polyline, handler throws at the start", e_Measure2D_Polyline, 1, 2},
      {"polyline of two points, abandoned (Escape, another tool)", e_Measure2D_Polyline, 2, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sink.events.clear();
    sink.throwOnStart = c.end == 2;
    Mode(c.kind, e_Create);
    Click(a[0], a[1]);
    if (c.clicks > 1) Click(b[0], b[1]);
    if (c.end == 0) At(vtkCommand::LeftButtonDoubleClickEvent, b[0], b[1]);
    if (c.end == 1) callback->RemoveObservers(axial->GetInteractor());
    if (c.end == 3) {
      EXPECT_TRUE(CVisuInterface::AbandonCreation(volume));
    }
    EXPECT_FALSE(callback->IsCreating());
    EXPECT_EQ(GetCreationInProgress(), 0);
    EXPECT_TRUE(Measures().empty());
    EXPECT_EQ(callback->GetRubberActor(), nullptr);
    ASSERT_FALSE(sink.events.empty());
    EXPECT_EQ(sink.events.front(), 0);
    EXPECT_EQ(sink.events.back(), 1);
    if (c.end == 1) callback->AddObservers(axial->GetInteractor());
  }
  // A later creation still works.
  Mode(e_Measure2D_Segment, e_Create);
  Click(a[0], a[1]);
  Click(b[0], b[1]);
  EXPECT_EQ(Measures().size(), 1u);
}

// In edit mode a dragged handle moves its point, its actor and the label; a dragged line moves
// the whole measure with its handles.
TEST_F(MeasureCallbackTest, EditingMovesTheActors) {
  double a[2], b[2], c[2];
  auto* m = DrawDistance(0.2, 0.2, 0.6, 0.2, a, b);
  Scene(0.6, 0.7, c);
  ASSERT_NE(m, nullptr);
  manager->GetGraphicObjectsLists()->ShowObjectHandles(m, true, false);
  CGraphicItem* handle = m->GetLine()->GetControlItem(1);
  vtkActor2D* actor = ActorOf(handle);
  ASSERT_NE(actor, nullptr);
  EXPECT_TRUE(actor->GetVisibility());

  sink.values.clear();
  Mode(e_Measure2D_Segment, e_Edit);
  // As the selection hands it over, through the manager's routing by family; the prop alone
  // is enough, its item is found from the actor.
  ASSERT_TRUE(manager->GetCallbacks()->BeginInteraction(e_Measure2D_Segment, actor, nullptr,
                                                        handle->position));
  EXPECT_TRUE(callback->IsPicked());
  At(vtkCommand::LeftButtonPressEvent, b[0], b[1]);
  At(vtkCommand::MouseMoveEvent, (b[0] + c[0]) / 2, (b[1] + c[1]) / 2);
  EXPECT_FALSE(actor->GetVisibility());  // hidden while dragged
  At(vtkCommand::MouseMoveEvent, c[0], c[1]);
  At(vtkCommand::LeftButtonReleaseEvent, c[0], c[1]);
  EXPECT_TRUE(actor->GetVisibility());
  const double* moved = m->GetLine()->GetControlPoint(1);
  EXPECT_NEAR(moved[1], c[1], 0.5);
  const double* placed = actor->GetPositionCoordinate()->GetValue();
  EXPECT_NEAR(placed[0], moved[0], 1e-9);
  EXPECT_NEAR(placed[1], moved[1], 1e-9);
  const double* p0 = m->GetLine()->GetControlPoint(0);
  const double length = std::hypot(moved[0] - p0[0], moved[1] - p0[1]);
  ASSERT_EQ(sink.values.size(), 1u);
  EXPECT_NEAR(sink.values[0], length, 1e-4);
  char expected[32];
  std::snprintf(expected, sizeof expected, "%.1fmm", length);
  EXPECT_EQ(Text(ActorOf(m->GetLabelItem(0))), expected);
  EXPECT_EQ(manager->GetMode(), 0);

  // The line: everything shifts by the drag.
  Mode(e_Measure2D_Segment, e_Edit);
  CGraphicItem* line = m->GetLineItem();
  const double before[2] = {p0[0], p0[1]};
  double from[2], to[2];
  Scene(0.4, 0.3, from);
  Scene(0.45, 0.35, to);
  const double start[3] = {from[0], from[1], 0};
  callback->BeginInteraction(ActorOf(line), line, start);
  At(vtkCommand::LeftButtonPressEvent, from[0], from[1]);
  At(vtkCommand::MouseMoveEvent, to[0], to[1]);
  At(vtkCommand::LeftButtonReleaseEvent, to[0], to[1]);
  const double* after = m->GetLine()->GetControlPoint(0);
  EXPECT_NEAR(after[0] - before[0], to[0] - from[0], 0.5);
  EXPECT_NEAR(after[1] - before[1], to[1] - from[1], 0.5);
  const double* handle0 = ActorOf(m->GetLine()->GetControlItem(0))->GetPositionCoordinate()->GetValue();
  EXPECT_NEAR(handle0[0], after[0], 1e-9);
  EXPECT_NEAR(handle0[1], after[1], 1e-9);
  EXPECT_NEAR(m->GetLabelItem(0)->position[0], after[0], 1e-9);
}

// An edit click on a measure without a drag, then the measure deleted from its list: the next
// clicks of a measure tool make a new measure of their own, in whichever view they start (they
// went to the old measure, or to freed memory once it was deleted).
TEST_F(MeasureCallbackTest, AClickOnAMeasureWithoutADragLeavesTheNextCreationItsOwn) {
  for (const bool deleted : {false, true}) {
    SCOPED_TRACE(deleted ? "the picked measure deleted" : "the picked measure kept");
    CVisuInterface::DeleteAllMeasures(volume);
    double a[2], b[2];
    auto* m = DrawDistance(0.2, 0.2, 0.6, 0.2, a, b);
    ASSERT_NE(m, nullptr);
    manager->GetGraphicObjectsLists()->ShowObjectHandles(m, true, false);
    CGraphicItem* handle = m->GetLine()->GetControlItem(1);
    Mode(e_Measure2D_Segment, e_Edit);
    ASSERT_TRUE(manager->GetCallbacks()->BeginInteraction(e_Measure2D_Segment, ActorOf(handle), handle,
                                                          handle->position));
    Click(b[0], b[1]);
    if (deleted) {
      ASSERT_TRUE(CVisuInterface::DeleteGraphicObject(volume, m->GetId(), e_Measure2D));
    }
    const size_t before = Measures().size();

    // The coronal view first: a creation may begin in any view.
    Mode(e_Measure2D_Segment, e_Create);
    const int* size = coronal->GetRenderWindow()->GetSize();
    const double from[2] = {size[0] * 0.3, size[1] * 0.5}, to[2] = {size[0] * 0.6, size[1] * 0.5};
    vtkRenderWindowInteractor* i = coronal->GetInteractor();
    for (const double* at : {from, to}) {
      i->SetEventInformation(static_cast<int>(at[0]), static_cast<int>(at[1]), 0, 0);
      i->InvokeEvent(vtkCommand::LeftButtonPressEvent, nullptr);
      i->InvokeEvent(vtkCommand::LeftButtonReleaseEvent, nullptr);
    }
    EXPECT_FALSE(callback->IsCreating());
    ASSERT_EQ(Measures().size(), before + 1);
    auto* made = dynamic_cast<CMeasure2DPolyline*>(Measures().back());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetPointCount(), 2);
    EXPECT_EQ(made->GetPipelineType(), PL_Y);
    if (!deleted) {
      EXPECT_EQ(m->GetPointCount(), 2) << "the picked measure took points";
    }
    // And in the axial view as well.
    auto* axialMade = DrawDistance(0.3, 0.6, 0.7, 0.6, a, b);
    ASSERT_NE(axialMade, nullptr);
    EXPECT_NE(axialMade, made);
    EXPECT_EQ(axialMade->GetPointCount(), 2);
  }
}

// A label whose first place would leave the image goes to the side that keeps it inside.
TEST_F(MeasureCallbackTest, LabelsStayInsideTheImage) {
  double edge[2], inner[2];
  auto* m = DrawDistance(0.01, 0.5, 0.5, 0.5, edge, inner);
  ASSERT_NE(m, nullptr);
  int offset[2];
  m->GetStoredLabelOffset(0, offset);
  int size[2];
  CMeasureLabelMapper::SafeDownCast(m->GetLabelMapper(0))->GetSize(axial->GetRenderer(), size);
  ASSERT_GT(size[0], 0);
  double anchor[3], lo[3], hi[3];
  axial->WorldToDisplay(m->GetLabelItem(0)->position, anchor);
  double b[6];
  axial->GetImageActor()->GetDisplayBounds(b);
  const double c0[3] = {b[0], b[2], 0}, c1[3] = {b[1], b[3], 0};
  axial->WorldToDisplay(c0, lo);
  axial->WorldToDisplay(c1, hi);
  const double left = anchor[0] + offset[0], right = left + size[0];
  EXPECT_GE(left, std::min(lo[0], hi[0]) - 1);
  EXPECT_LE(right, std::max(lo[0], hi[0]) + 1);
  // Beside the point, not on it: four pixels clear of the anchor.
  EXPECT_TRUE(offset[0] == 4 || offset[0] == -4 - size[0]);
}

// Zoomed in, the image reaches past the view: a label beside a point at the view's left edge
// goes to the side where the view shows it whole, not to where the edge would cut it.
TEST_F(MeasureCallbackTest, LabelsStayInsideTheZoomedView) {
  ASSERT_TRUE(axial->SetZoom(0.5));  // the camera's scale: half the fitted one
  axial->Render(true);
  vtkRenderer* r = axial->GetRenderer();
  const int* size = r->GetSize();
  const int* origin = r->GetOrigin();
  CPipeline2DOrtho* view = axial;
  auto scene = [view](double x, double y, double out[2]) {
    const double d[2] = {x, y};
    double w[3];
    view->DisplayToWorld(d, w);
    out[0] = w[0];
    out[1] = w[1];
  };
  double a[2], b[2];
  // The first point 6 pixels in from the left edge, the second towards the middle: the first
  // label's own side (away from the second point) is off the view, though still on the image.
  scene(origin[0] + 6.0, origin[1] + size[1] * 0.5, a);
  scene(origin[0] + size[0] * 0.5, origin[1] + size[1] * 0.5, b);
  double bounds[6];
  axial->GetImageActor()->GetDisplayBounds(bounds);
  ASSERT_LT(bounds[0], a[0] - 20.0) << "the image must reach well past the view's left edge";
  Mode(e_Measure2D_Segment, e_Create);
  Click(a[0], a[1]);
  Click(b[0], b[1]);
  auto measures = Measures();
  ASSERT_EQ(measures.size(), 1u);
  auto* m = dynamic_cast<CMeasure2DPolyline*>(measures[0]);
  ASSERT_NE(m, nullptr);
  int offset[2], text[2];
  m->GetStoredLabelOffset(0, offset);
  CMeasureLabelMapper::SafeDownCast(m->GetLabelMapper(0))->GetSize(r, text);
  ASSERT_GT(text[0], 0);
  double anchor[3];
  axial->WorldToDisplay(m->GetLabelItem(0)->position, anchor);
  const double left = anchor[0] + offset[0], bottom = anchor[1] + offset[1];
  EXPECT_GE(left, origin[0]) << "offset " << offset[0] << " from " << anchor[0];
  EXPECT_LE(left + text[0], origin[0] + size[0]);
  EXPECT_GE(bottom, origin[1]);
  EXPECT_LE(bottom + text[1], origin[1] + size[1]);

  // And the text is drawn there whole: green pixels right of the anchor, none left of the edge
  // to lose.
  axial->Render(true);
  pltest::Pixels pixels = pltest::Grab(axial->GetRenderWindow());
  int green = 0;
  for (int y = 0; y < text[1]; ++y)
    for (int x = 0; x < text[0]; ++x) {
      const int px = static_cast<int>(left) + x, py = static_cast<int>(bottom) + y;
      if (px < 0 || py < 0 || px >= pixels.width || py >= pixels.height) continue;
      const unsigned char* rgb = pixels.At(px, py);
      if (rgb[1] > 150 && rgb[0] < 100 && rgb[2] < 100) ++green;
    }
  EXPECT_GT(green, 10);
}

// The measures an analysis saved from the volume holds, as (type row, points), in order.
std::vector<std::pair<int, int>> SavedMeasures(CVisuVolume* volume) {
  std::string text;
  EXPECT_TRUE(volume->SaveContext(text));
  TiXmlDocument document;
  document.Parse(text.c_str());
  std::vector<std::pair<int, int>> measures;
  const TiXmlElement* family = TiXmlHandle(&document)
                                   .FirstChildElement("VolumeContext")
                                   .FirstChildElement("GraphicObjects")
                                   .FirstChildElement("Measures")
                                   .ToElement();
  for (const TiXmlElement* m = family ? family->FirstChildElement() : nullptr; m;
       m = m->NextSiblingElement()) {
    if (m->ValueStr() != "Measure" && m->ValueStr() != "MeasureOffset") continue;
    int points = 0;
    for (const TiXmlElement* p = m->FirstChildElement("Point"); p; p = p->NextSiblingElement("Point"))
      ++points;
    const char* type = m->Attribute("objecttype");
    measures.emplace_back(GraphicObjectTypeFromString(type ? type : ""), points);
  }
  return measures;
}

// What the user is still drawing is no measure of the case: an analysis saved meanwhile holds the
// finished measures only, whatever the drawing's points (a distance of one point was written with
// that one point and came back as nothing), and the drawing once finished is saved with the rest.
// A measure of too few points read from an older analysis is neither shown nor written back.
TEST_F(MeasureCallbackTest, AnAnalysisSavedWhileAMeasureIsDrawnHoldsTheFinishedMeasuresOnly) {
  double a[2], b[2], c[2];
  ASSERT_NE(DrawDistance(0.2, 0.2, 0.6, 0.2, a, b), nullptr);
  const std::vector<std::pair<int, int>> finished{{e_Measure2D_Segment, 2}};
  ASSERT_EQ(SavedMeasures(volume), finished);
  Scene(0.3, 0.5, a);
  Scene(0.6, 0.6, b);
  Scene(0.4, 0.8, c);
  struct Case {
    const char* name;
    int kind;
    int clicks;  // before the save
    int points;  // once finished
  };
  const Case cases[] = {
      {"distance of one point", e_Measure2D_Segment, 1, 2},
      {"polyline of three points before its double click", e_Measure2D_Polyline, 3, 3},
      {"angle of two points", e_Measure2D_Angle, 2, 3},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Mode(k.kind, e_Create);
    const double* at[3] = {a, b, c};
    for (int i = 0; i < k.clicks; ++i) Click(at[i][0], at[i][1]);
    ASSERT_TRUE(callback->IsCreating());
    EXPECT_EQ(SavedMeasures(volume), finished);
    EXPECT_TRUE(callback->IsCreating()) << "the save ended the drawing";
    // Finished: the last point, or the polyline's double click.
    if (k.kind == e_Measure2D_Polyline)
      At(vtkCommand::LeftButtonDoubleClickEvent, c[0], c[1]);
    else
      Click(at[k.clicks][0], at[k.clicks][1]);
    ASSERT_FALSE(callback->IsCreating());
    const std::vector<std::pair<int, int>> saved = SavedMeasures(volume);
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved.back(), std::make_pair(k.kind, k.points));
    ASSERT_TRUE(CVisuInterface::DeleteGraphicObject(volume, Measures().back()->GetId(), e_Measure2D));
  }

  // An analysis of an older version: a distance of one point and an angle of two.
  std::string text;
  ASSERT_TRUE(volume->SaveContext(text));
  const std::string point = "<Point x=\"10\" y=\"10\" z=\"0\" />";
  const std::string measure = "<Measure id=\"9\" objecttype=\"%s\" pipelinetype=\"PL_Z\">";
  std::string older;
  for (const auto& [type, points] : {std::make_pair("e_Measure2D_Segment", 1), std::make_pair("e_Measure2D_Angle", 2)}) {
    char head[160];
    std::snprintf(head, sizeof head, measure.c_str(), type);
    older += head;
    for (int i = 0; i < points; ++i) older += point;
    older += "</Measure>";
  }
  const size_t measures = text.find("<Measures");
  ASSERT_NE(measures, std::string::npos);
  text.insert(text.find('>', measures) + 1, older);
  ASSERT_TRUE(manager->GetContext()->FromXml(text));
  EXPECT_EQ(Measures().size(), 1u) << "a measure of too few points was made";
  EXPECT_EQ(SavedMeasures(volume), finished);
}

// A measure read back from its record reads the same millimetres as when it was drawn, and
// shows in the views of its type only.
TEST_F(MeasureCallbackTest, RestoredMeasureReadsWhatWasDrawn) {
  Mode(e_Measure2D_Polyline, e_Create);
  double p[3][2];
  Scene(0.2, 0.2, p[0]);
  Scene(0.6, 0.3, p[1]);
  Scene(0.5, 0.8, p[2]);
  for (auto& q : p) Click(q[0], q[1]);
  At(vtkCommand::LeftButtonDoubleClickEvent, p[2][0], p[2][1]);
  ASSERT_EQ(sink.values.size(), 1u);
  const double drawn = sink.values[0];
  CMeasureObjectContainerList records;
  ASSERT_TRUE(GetMeasureContainers(volume, records));
  ASSERT_EQ(records.size(), 1u);

  sink.values.clear();
  EXPECT_TRUE(CreateMeasureFromContainer(volume, records, nullptr));
  auto measures = Measures();
  ASSERT_EQ(measures.size(), 1u);
  auto* m = dynamic_cast<CMeasure2DPolyline*>(measures[0]);
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(sink.values.size(), 1u);
  EXPECT_NEAR(sink.values[0], drawn, 1e-9);
  vtkActor2D* total = ActorOf(m->GetLabelItem(0));
  ASSERT_NE(total, nullptr);
  EXPECT_TRUE(axial->GetRenderer()->HasViewProp(total));
  EXPECT_FALSE(coronal->GetRenderer()->HasViewProp(total));
  char text[32];
  std::snprintf(text, sizeof text, "Total %.1fmm", drawn);
  EXPECT_EQ(Text(total), text);
}

// The pointer passing over a distance's line, a pixel or two thin, finds it from the pixel beside
// it as well as on it, and misses it two pixels out; each look takes at most two selection picks
// (the pixel, then its neighbours together), also over the bare image, where it took ten.
TEST_F(MeasureCallbackTest, ALineIsFoundFromThePixelBesideItInTwoSelectionPicks) {
  double a[2], b[2];
  auto* m = DrawDistance(0.2, 0.5, 0.8, 0.5, a, b);
  ASSERT_NE(m, nullptr);
  ASSERT_TRUE(manager->SetMode(e_None));
  ASSERT_TRUE(manager->SetAction(e_Edit));
  auto* selection = manager->GetCallbacks()->Get<CSelectionCallback>(VisuCallbackKind::Selection);
  ASSERT_NE(selection, nullptr);
  axial->Render(true);

  // The rows the line covers at two fifths of its length (away from its ends and its label):
  // those that differ from the bare image 12 rows below.
  const double on[3] = {a[0] + 0.4 * (b[0] - a[0]), a[1], 0};
  double d[3];
  axial->WorldToDisplay(on, d);
  const int x = static_cast<int>(std::lround(d[0])), y = static_cast<int>(std::lround(d[1]));
  const pltest::Pixels pixels = pltest::Grab(axial->GetRenderWindow());
  const unsigned char* bare = pixels.At(x, y - 12);
  int top = -1, bottom = -1;
  for (int r = y - 3; r <= y + 3; ++r)
    if (!std::equal(bare, bare + 3, pixels.At(x, r))) {
      if (bottom < 0) bottom = r;
      top = r;
    }
  ASSERT_GE(bottom, 0) << "the line is not drawn where it was clicked";

  int renders = 0;
  auto counter = vtkSmartPointer<vtkCallbackCommand>::New();
  counter->SetClientData(&renders);
  counter->SetCallback([](vtkObject*, unsigned long, void* data, void*) { ++*static_cast<int*>(data); });
  vtkRenderWindow* window = axial->GetRenderWindow();
  const unsigned long tag = window->AddObserver(vtkCommand::StartEvent, counter);
  // What one selection pick draws.
  axial->GetRenderer()->PickProp(x, y - 12);
  const int onePick = renders;
  ASSERT_GT(onePick, 0);
  for (const auto& c : {std::pair<int, bool>{top, true}, {top + 1, true}, {bottom - 1, true},
                        {top + 2, false}, {bottom - 2, false}, {y - 12, false}}) {
    renders = 0;
    selection->PickAt(x, c.first, axial);
    EXPECT_EQ(selection->GetPickedItem() == m->GetLineItem(), c.second) << "row " << c.first;
    EXPECT_LE(renders, 2 * onePick) << "row " << c.first;
  }
  window->RemoveObserver(tag);
}
