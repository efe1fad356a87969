// The 2D actors of a measure: which items get actors in which view, how they are shown, where
// a label sits beside its point, and the actors made as the user adds points; checked on views
// in off-screen windows, and by pixels for a point glyph.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

#include <vtkActor2D.h>
#include <vtkActor2DCollection.h>
#include <vtkCamera.h>
#include <vtkCellArray.h>
#include <vtkCoordinate.h>
#include <vtkImageData.h>
#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper2D.h>
#include <vtkPropCollection.h>
#include <vtkProperty2D.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkUnsignedCharArray.h>

#include "OffscreenViewWindow.h"
#include "PipelineTestSupport.h"
#include "StandaloneVisu.h"
#include "visu/objects/GraphicItem.h"
#include "visu/objects/GraphicObject.h"
#include "visu/objects/GraphicObjectsLists.h"
#include "visu/pipelines/MeasureActors2D.h"
#include "visu/pipelines/Pipeline2DOrtho.h"
#include "visu/pipelines/VisuLayout.h"
#include "visu/pipelines/VisuTypes.h"

namespace {

// A measure whose points, line and labels are plain items; labels follow the points.
class FakeMeasure : public CGraphicObject, public IMeasure2DActorSource {
 public:
  FakeMeasure() {
    m_line = Item(kItemLine, 0, 0.2);
    for (int label = 0; label < 2; ++label) {
      CGraphicItem* item = Item(kItemLabel, label, 0.3);
      item->index = label;
      m_labels.push_back(item);
      m_labelMappers.push_back(vtkSmartPointer<vtkPolyDataMapper2D>::New());
      m_labelMappers.back()->SetInputData(vtkNew<vtkPolyData>());
    }
    pointMapper->SetInputData(vtkNew<vtkPolyData>());
    lineMapper->SetInputData(vtkNew<vtkPolyData>());
  }
  ~FakeMeasure() override {
    for (CGraphicItem* item : m_items) delete item;
  }
  std::unique_ptr<CGraphicItem*[]> GetItems() override {
    std::vector<CGraphicItem*> list(m_points);
    list.push_back(m_line);
    list.insert(list.end(), m_labels.begin(), m_labels.end());
    return MakeItemArray(list.data(), static_cast<int>(list.size()));
  }
  int GetItemCount() override { return static_cast<int>(m_points.size() + 3); }

  CGraphicObject* GetMeasureObject() override { return this; }
  int GetPointCount() override { return static_cast<int>(m_points.size()); }
  int GetSliceOffset() override { return sliceOffset; }
  vtkPolyDataMapper2D* GetPointGlyphMapper() override { return pointMapper; }
  vtkPolyDataMapper2D* GetLineMapper() override { return lineMapper; }
  CGraphicItem* GetLineItem() override { return m_line; }
  CGraphicItem* AddPointItem(const double world[3]) override {
    if (refuseNextPoint) return nullptr;
    CGraphicItem* item = Item(kItemPoint, static_cast<int>(m_points.size()), 0.1);
    item->SetPosition(world);
    item->shown = 0;
    m_points.push_back(item);
    for (CGraphicItem* label : m_labels) label->SetPosition(world);
    return item;
  }
  void ComputeLabelOffset(int label, vtkRenderer*, CPipelineWnd*, int offset[2]) override {
    offset[0] = 12 + label;
    offset[1] = -7;
  }
  CGraphicItem* GetLabelItem(int label) override { return m_labels.at(label); }
  vtkPolyDataMapper2D* GetLabelMapper(int label) override { return m_labelMappers.at(label); }

  CGraphicItem* Point(int i) { return m_points.at(i); }
  CGraphicItem* Label(int i) { return m_labels.at(i); }

  int sliceOffset = 0;
  bool refuseNextPoint = false;
  vtkNew<vtkPolyDataMapper2D> pointMapper;
  vtkNew<vtkPolyDataMapper2D> lineMapper;

 private:
  CGraphicItem* Item(int kind, int index, double red) {
    CGraphicItem* item = CGraphicItem::New();
    item->kind = kind;
    item->index = index;
    const double rgb[3] = {red, 0.5, 0.25};
    item->SetColor(rgb);
    m_items.push_back(item);
    return item;
  }
  std::vector<CGraphicItem*> m_items;
  std::vector<CGraphicItem*> m_points;
  CGraphicItem* m_line = nullptr;
  std::vector<CGraphicItem*> m_labels;
  std::vector<vtkSmartPointer<vtkPolyDataMapper2D>> m_labelMappers;
};

// A view in an off-screen window, split offset as given.
struct MeasureActorsView {
  explicit MeasureActorsView(int offset = 0) {
    EXPECT_TRUE(view.Create(PL_Z, &host, true, 0, 0, 1, 1, false, false));
    view.SetImageIndex(offset);
  }
  bool Shows(vtkActor2D* actor) { return view.GetRenderer()->HasViewProp(actor) != 0; }
  COffscreenViewWindow host{96, 96};
  CPipeline2DOrtho view;
};

// An axial view of a small ramp volume, alone in its canvas and ready to render.
struct ShownView {
  ShownView() {
    visu.SetImage(ramp);
    visu.SetWindowLevel(4000, 0);
    ok = layout->CreateLayout(
        nullptr,
        "<LayoutDescription><LayoutType type=\"LYT_3DACS\"/><Group><View type=\"PL_Z\" "
        "posX=\"0\" posY=\"0\" sizeX=\"1\" sizeY=\"1\"/></Group></LayoutDescription>",
        "", false);
    layout->SetVisuManager(&visu);
    ok = ok && layout->Update();
    view = ok ? layout->GetViews().front() : nullptr;
  }
  vtkSmartPointer<vtkImageData> ramp = pltest::MakeRamp(32, 24, 16);
  CStandaloneVisu visu;
  COffscreenViewWindow host{128, 128};
  std::unique_ptr<CVisuLayout> layout = CVisuLayout::New(&host);
  bool ok = false;
  CPipelineWnd* view = nullptr;
};

// The relations as the object lists keep them: one reference per recorded actor.
struct Relations {
  ~Relations() { actors.ReleaseAndClear(); }
  vtkActor2D* ActorOf(CGraphicItem* item) {
    std::set<vtkActor2D*> found;
    return actors.Find(item, found) ? *found.begin() : nullptr;
  }
  Actor2DMap actors;
  Actor2DViewMap views;
};

void AddPoints(FakeMeasure& m, int n) {
  for (int i = 0; i < n; ++i) {
    const double p[3] = {10.0 * i, 5.0 * i, 0.0};
    m.AddPointItem(p);
  }
}

}  // namespace

// Every item gets one actor, coloured, shown in the view and recorded both ways; a second
// sync reuses them and a second view is recorded beside the first.
TEST(MeasureActors2D, SyncGivesEveryItemOneActor) {
  FakeMeasure m;
  AddPoints(m, 3);
  for (int i = 0; i < 3; ++i) m.Point(i)->shown = 1;
  MeasureActorsView a, b;
  Relations r;
  ASSERT_TRUE(SyncMeasureActors(&m, &a.view, r.actors, r.views, true));
  EXPECT_EQ(r.actors.forward.size(), 6u);  // 3 points, the line, 2 labels
  std::unique_ptr<CGraphicItem*[]> items = m.GetItems();
  for (CGraphicItem** it = items.get(); *it; ++it) {
    vtkActor2D* actor = r.ActorOf(*it);
    ASSERT_NE(actor, nullptr);
    EXPECT_TRUE(a.Shows(actor));
    EXPECT_DOUBLE_EQ(actor->GetProperty()->GetColor()[0], (*it)->color[0]);
    std::set<CPipelineWnd*> in;
    EXPECT_TRUE(r.views.Find(actor, in));
    EXPECT_EQ(in, std::set<CPipelineWnd*>{&a.view});
  }
  EXPECT_EQ(r.ActorOf(m.Point(1))->GetMapper(), m.pointMapper.GetPointer());
  EXPECT_EQ(r.ActorOf(m.GetLineItem())->GetMapper(), m.lineMapper.GetPointer());
  EXPECT_EQ(r.ActorOf(m.Label(1))->GetMapper(), m.GetLabelMapper(1));
  EXPECT_TRUE(a.view.NeedsRender());

  vtkActor2D* first = r.ActorOf(m.Point(0));
  const double recolour[3] = {0.9, 0.9, 0.9};
  m.Point(0)->SetColor(recolour);
  ASSERT_TRUE(SyncMeasureActors(&m, &b.view, r.actors, r.views, true));
  EXPECT_EQ(r.actors.forward.size(), 6u);
  EXPECT_EQ(r.ActorOf(m.Point(0)), first);
  EXPECT_TRUE(b.Shows(first));
  EXPECT_DOUBLE_EQ(first->GetProperty()->GetColor()[0], 0.9);
  std::set<CPipelineWnd*> in;
  r.views.Find(first, in);
  EXPECT_EQ(in.size(), 2u);
}

// A view of another split offset gets nothing; a segment (two points) has one label only.
TEST(MeasureActors2D, OffsetsAndSegmentLabels) {
  FakeMeasure m;
  AddPoints(m, 2);
  m.sliceOffset = 1;
  MeasureActorsView other(0), same(1);
  Relations r;
  EXPECT_FALSE(SyncMeasureActors(&m, &other.view, r.actors, r.views, true));
  EXPECT_TRUE(r.actors.forward.empty());
  EXPECT_EQ(other.view.GetRenderer()->GetActors2D()->GetNumberOfItems(),
            MeasureActorsView().view.GetRenderer()->GetActors2D()->GetNumberOfItems());

  ASSERT_TRUE(SyncMeasureActors(&m, &same.view, r.actors, r.views, true));
  EXPECT_NE(r.ActorOf(m.Label(0)), nullptr);
  EXPECT_EQ(r.ActorOf(m.Label(1)), nullptr);
  EXPECT_EQ(r.actors.forward.size(), 4u);
}

// New actors are visible and pickable only when the measure, the show flag and the item all
// say so; hidden ones are still coloured, added and recorded. Labels are never pickable.
TEST(MeasureActors2D, VisibilityOfNewActors) {
  const std::tuple<bool, bool, unsigned char, bool> cases[] = {
      {true, true, 1, true}, {false, true, 1, false}, {true, false, 1, false},
      {true, true, 0, false}};
  for (const auto& [measureVisible, show, itemShown, expected] : cases) {
    FakeMeasure m;
    AddPoints(m, 3);
    m.SetVisible(measureVisible);
    m.Point(0)->shown = itemShown;
    m.Label(0)->shown = itemShown;
    MeasureActorsView v;
    Relations r;
    ASSERT_TRUE(SyncMeasureActors(&m, &v.view, r.actors, r.views, show));
    vtkActor2D* point = r.ActorOf(m.Point(0));
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->GetVisibility() != 0, expected);
    EXPECT_EQ(point->GetPickable() != 0, expected);
    EXPECT_TRUE(v.Shows(point));
    EXPECT_DOUBLE_EQ(point->GetProperty()->GetColor()[0], 0.1);
    vtkActor2D* label = r.ActorOf(m.Label(0));
    EXPECT_EQ(label->GetVisibility() != 0, expected);
    EXPECT_FALSE(label->GetPickable());
  }
}

// A label sits at its offset in pixels from its point's place on screen, and follows it when
// the camera moves; a point glyph sits on its point.
TEST(MeasureActors2D, LabelsKeepTheirPixelOffset) {
  FakeMeasure m;
  AddPoints(m, 3);
  ShownView v;
  ASSERT_TRUE(v.ok);
  Relations r;
  ASSERT_TRUE(SyncMeasureActors(&m, v.view, r.actors, r.views, true));
  vtkRenderer* ren = v.view->GetRenderer();
  for (double zoom : {1.0, 2.5}) {
    v.view->SetZoom(zoom);
    v.view->Render(true);
    vtkNew<vtkCoordinate> world;
    world->SetCoordinateSystemToWorld();
    world->SetValue(m.Label(1)->position);
    const int* anchor = world->GetComputedDisplayValue(ren);
    const int at[2] = {anchor[0], anchor[1]};
    const int* label = r.ActorOf(m.Label(1))->GetPositionCoordinate()->GetComputedDisplayValue(ren);
    EXPECT_EQ(label[0], at[0] + 13);
    EXPECT_EQ(label[1], at[1] - 7);
    world->SetValue(m.Point(1)->position);
    const int* p = world->GetComputedDisplayValue(ren);
    const int pointAt[2] = {p[0], p[1]};
    const int* glyph = r.ActorOf(m.Point(1))->GetPositionCoordinate()->GetComputedDisplayValue(ren);
    EXPECT_EQ(glyph[0], pointAt[0]);
    EXPECT_EQ(glyph[1], pointAt[1]);
  }
}

// Adding points: the first gives the point's and the line's actors, later ones the point's
// alone, each handed over with the view's split offset; a refused point gives nothing.
TEST(MeasureActors2D, ActorsForNewPoints) {
  struct Update {
    vtkActor2D* actor;
    CGraphicItem* item;
    int offset;
  };
  struct Recorder {
    void UpdateActor2D(vtkActor2D* actor, CGraphicItem* item, int offset) {
      updates.push_back({actor, item, offset});
      actor->Register(nullptr);
      kept.push_back(actor);
    }
    ~Recorder() {
      for (vtkActor2D* a : kept) a->Delete();
    }
    std::vector<Update> updates;
    std::vector<vtkActor2D*> kept;
  } manager;
  FakeMeasure m;
  MeasureActorsView v(-2);
  const double p0[3] = {1, 2, 3}, p1[3] = {4, 5, 6};
  MeasureActor2D first = CreateActorsForNewPoint(&m, p0, &manager, &v.view);
  ASSERT_TRUE(first.first);
  EXPECT_EQ(first.second, m.Point(0));
  EXPECT_EQ(first.first->GetMapper(), m.pointMapper.GetPointer());
  ASSERT_EQ(manager.updates.size(), 2u);
  EXPECT_EQ(manager.updates[0].actor, first.first.GetPointer());
  EXPECT_EQ(manager.updates[0].offset, -2);
  EXPECT_EQ(manager.updates[1].item, m.GetLineItem());
  EXPECT_EQ(manager.updates[1].actor->GetMapper(), m.lineMapper.GetPointer());
  EXPECT_EQ(manager.updates[1].offset, -2);

  MeasureActor2D second = CreateActorsForNewPoint(&m, p1, &manager, &v.view);
  EXPECT_EQ(second.second, m.Point(1));
  EXPECT_EQ(manager.updates.size(), 3u);
  const double* at = second.first->GetPositionCoordinate()->GetValue();
  EXPECT_EQ(std::vector<double>(at, at + 3), std::vector<double>(p1, p1 + 3));

  m.refuseNextPoint = true;
  MeasureActor2D none = CreateActorsForNewPoint(&m, p1, &manager, &v.view);
  EXPECT_FALSE(none.first);
  EXPECT_EQ(none.second, nullptr);
  EXPECT_EQ(manager.updates.size(), 3u);

  MeasureActor2D label = CreateLabelActor(0, &m, v.view.GetRenderer(), &v.view);
  EXPECT_EQ(label.second, m.Label(0));
  EXPECT_EQ(label.first->GetMapper(), m.GetLabelMapper(0));
}

// A point glyph is drawn where its point is in a view that shows a volume.
TEST(MeasureActors2D, PointGlyphIsDrawnAtItsPoint) {
  ShownView v;
  ASSERT_TRUE(v.ok);
  CPipelineWnd* view = v.view;
  FakeMeasure m;
  vtkNew<vtkPolyData> square;
  vtkNew<vtkPoints> pts;
  for (const auto& c : {std::pair{-4, -4}, {4, -4}, {4, 4}, {-4, 4}})
    pts->InsertNextPoint(c.first, c.second, 0);
  vtkNew<vtkCellArray> polys;
  const vtkIdType ids[4] = {0, 1, 2, 3};
  polys->InsertNextCell(4, ids);
  square->SetPoints(pts);
  square->SetPolys(polys);
  m.pointMapper->SetInputData(square);
  const double p[3] = {24, 6, 8};
  m.AddPointItem(p);
  m.Point(0)->shown = 1;
  const double red[3] = {1, 0, 0};
  m.Point(0)->SetColor(red);
  Relations r;
  ASSERT_TRUE(SyncMeasureActors(&m, view, r.actors, r.views, true));
  view->Render(true);
  vtkNew<vtkCoordinate> world;
  world->SetCoordinateSystemToWorld();
  world->SetValue(p[0], p[1], p[2]);
  const int* at = world->GetComputedDisplayValue(view->GetRenderer());
  pltest::Pixels px = pltest::Grab(view->GetRenderWindow());
  ASSERT_TRUE(at[0] > 5 && at[0] < 123 && at[1] > 5 && at[1] < 123);
  const unsigned char* on = px.At(at[0], at[1]);
  EXPECT_GT(on[0], 200);
  EXPECT_LT(on[1], 50);
  const unsigned char* beside = px.At(at[0] + 8, at[1]);
  EXPECT_EQ(beside[0], beside[1]);  // the grey image
  pltest::SavePng(px, "measure_point_glyph");
}

// A view's measures leave it at once: its measure actors go from its renderer, released, while
// the renderer's own props stay in their order and another view keeps showing the same actors.
TEST(MeasureActors2D, AViewsMeasuresLeaveItAndNothingElse) {
  FakeMeasure m;
  AddPoints(m, 3);
  MeasureActorsView a, b;
  CGraphicObjectsLists lists(nullptr);
  Actor2DMap* actors = nullptr;
  Actor2DViewMap* views = nullptr;
  ASSERT_TRUE(lists.GetMeasureMaps(e_Measure2D, actors, views));
  vtkNew<vtkActor2D> before, after;
  a.view.GetRenderer()->AddActor2D(before);
  ASSERT_TRUE(SyncMeasureActors(&m, &a.view, *actors, *views, true));
  ASSERT_TRUE(SyncMeasureActors(&m, &b.view, *actors, *views, true));
  a.view.GetRenderer()->AddActor2D(after);
  vtkPropCollection* props = a.view.GetRenderer()->GetViewProps();
  std::vector<vtkProp*> own, measureActors;
  vtkCollectionSimpleIterator it;
  props->InitTraversal(it);
  while (vtkProp* prop = props->GetNextProp(it)) {
    vtkActor2D* actor = vtkActor2D::SafeDownCast(prop);
    (actor && lists.FindItemOfActor2D(actor) ? measureActors : own).push_back(prop);
  }
  ASSERT_EQ(measureActors.size(), 6u);
  ASSERT_GE(own.size(), 2u);

  ViewList touched;
  lists.RemoveFamilyFromView(&a.view, e_Measure2D, touched);
  EXPECT_EQ(touched, ViewList{&a.view});
  std::vector<vtkProp*> left;
  props->InitTraversal(it);
  while (vtkProp* prop = props->GetNextProp(it)) left.push_back(prop);
  EXPECT_EQ(left, own);
  for (vtkProp* actor : measureActors) {
    EXPECT_FALSE(actor->IsConsumer(a.view.GetRenderer()));
    EXPECT_TRUE(b.Shows(vtkActor2D::SafeDownCast(actor)));
    std::set<CPipelineWnd*> in;
    views->Find(vtkActor2D::SafeDownCast(actor), in);
    EXPECT_EQ(in, std::set<CPipelineWnd*>{&b.view});
  }
}
