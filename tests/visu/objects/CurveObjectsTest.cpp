// Measures, root canals and the panoramic curve: their items, values, records, the ribbon of
// the panoramic slab, and their restore from records with the failures that may not lose data.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <vtkCellArray.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkTubeFilter.h>

#include "../../processing/ArchDetectionTestVolume.h"
#include "../pipelines/PipelineTestSupport.h"
#include "image/ZDVolume.h"
#include "visu/core/CVisuInterface.h"
#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/core/VisuGuiThread.h"
#include "visu/core/VisuNotification.h"
#include "visu/interaction/Line.h"
#include "visu/interaction/Spline.h"
#include "visu/objects/GraphicItem.h"
#include "visu/objects/GraphicObjectExchange.h"
#include "visu/objects/GraphicObjectsLists.h"
#include "visu/objects/Measure2D.h"
#include "visu/objects/Resample.h"
#include "visu/objects/RootCanal.h"
#include "visu/pipelines/VisuTypes.h"

namespace {

// A straight polyline through its control points, as the 2D measure kinds draw them.
class TestPolyline : public CLine {
 public:
  static TestPolyline* New() {
    auto* line = new TestPolyline;
    if (!line->Init()) {
      delete line;
      return nullptr;
    }
    return line;
  }
  bool MoveWithinBounds(const double d[3], const double b[6]) override {
    for (int i = 0; i < m_count; ++i)
      for (int a = 0; a < 3; ++a) {
        const double v = GetControlPoint(i)[a] + d[a];
        if (v < b[2 * a] || v > b[2 * a + 1]) return false;
      }
    ShiftControlPoints(d);
    return Update();
  }
  void Translate(const double d[3]) override {
    ShiftControlPoints(d);
    Update();
  }
  void MovePoint(CGraphicItem*, const double*) override {}
  bool Update() override {
    vtkPoints* points = vtkPoints::New();
    vtkCellArray* cells = vtkCellArray::New();
    cells->InsertNextCell(m_count);
    for (int i = 0; i < m_count; ++i) cells->InsertCellPoint(points->InsertNextPoint(GetControlPoint(i)));
    m_linePolyData->SetPoints(points);
    m_linePolyData->SetLines(cells);
    points->Delete();
    cells->Delete();
    return true;
  }
};

// A length measure: the value is the polyline's length.
class TestMeasure : public CMeasure2D {
 public:
  static TestMeasure* New(bool withLine = true) {
    auto* m = new TestMeasure;
    if (withLine) {
      m->m_line = TestPolyline::New();
      m->m_line->SetParent(m);
      m->m_line->SetColor(m->GetColor());
    }
    return m;
  }
  bool AddPoint(const double p[3]) override {
    if (p[0] < 0) return false;  // refuses points left of the image
    return m_line && m_line->AddPoint(p);
  }
  double GetValue(int) override { return m_line ? m_line->GetTotalLength() : 0; }
};

struct FactoryScope {
  FactoryScope() {
    SetMeasure2DFactory([](int) -> CMeasure2D* { return TestMeasure::New(); });
  }
  ~FactoryScope() { SetMeasure2DFactory(nullptr); }
};

// The application's side: the object events it hears.
class CurveApplication : public CVisuInterfaceNotification {
 public:
  void OnObjectCreation(int event, CGraphicObjectContainer* record, int status) override {
    events.push_back({event, record ? record->objectType : -1, status});
  }
  void OnMeasure(int, int, double value) override { measures.push_back(value); }
  struct Event {
    int event, type, status;
  };
  std::vector<Event> events;
  std::vector<double> measures;
};

using pltest::NotificationScope;

// A 60 x 50 x 20 volume of 0.5 mm voxels.
struct Volume : pltest::ScopedVisuVolume {
  Volume() : ScopedVisuVolume({60, 50, 20, {0.5, 0.5, 0.5}, 1000, 2000}, 100) {}
  CGraphicObjectsLists* Lists() const { return v->GetManager()->GetGraphicObjectsLists(); }
};

CVisuPointList Points(std::initializer_list<std::array<double, 3>> list) {
  CVisuPointList out;
  for (const auto& p : list) out.emplace_back(p[0], p[1], p[2]);
  return out;
}

}  // namespace

TEST(Measure2D, ItemsColourValueTextAndRecord) {
  std::unique_ptr<TestMeasure> bare(TestMeasure::New(false));
  EXPECT_EQ(bare->GetItems(), nullptr);
  EXPECT_FALSE(bare->ToMeasureContainer(*std::make_unique<CMeasureObjectContainer>()));

  std::unique_ptr<TestMeasure> m(TestMeasure::New());
  EXPECT_EQ(std::vector<double>(m->GetColor(), m->GetColor() + 3), (std::vector<double>{0, 1, 0}));
  const double a[3] = {1, 2, 0}, b[3] = {4, 6, 0}, c[3] = {4, 9, 0};
  for (const double* p : {a, b, c}) ASSERT_TRUE(m->AddPoint(p));
  UpdateObjectLine(m.get());
  EXPECT_DOUBLE_EQ(m->GetValue(0), 8.0);
  EXPECT_EQ(m->FormatValue(12.6), "13pxl");
  // Items: the drawn line, then one handle per point; all recoloured with the measure.
  auto items = m->GetItems();
  ASSERT_EQ(m->GetItemCount(), 4);
  m->SetColor(1, 0, 1);
  for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(items[i]->color[1], 0.0);
  EXPECT_EQ(items[4], nullptr);

  CMeasureObjectContainer record;
  record.points.emplace_back(9, 9, 9);  // replaced, not appended to
  m->SetViewIndex(2);
  ASSERT_TRUE(m->ToMeasureContainer(record));
  ASSERT_EQ(record.points.size(), 3u);
  EXPECT_DOUBLE_EQ(record.points[1].y, 6);
  EXPECT_DOUBLE_EQ(record.points[2].y, 9);
  EXPECT_EQ(record.viewIndex, 2);
  EXPECT_EQ(record.id, m->GetId());

  // A move that would leave the bounds moves nothing.
  const double offset[3] = {10, 0, 0}, bounds[6] = {0, 12, 0, 20, -1, 1};
  EXPECT_FALSE(m->TranslateWithin(offset, bounds));
  EXPECT_DOUBLE_EQ(m->GetLine()->GetControlPoint(1)[0], 4);
}

TEST(RootCanal, RadiusSpacingItemsAndRecord) {
  std::unique_ptr<CRootCanal> canal(CRootCanal::New());
  ASSERT_NE(canal, nullptr);
  EXPECT_DOUBLE_EQ(canal->GetRadius(), 1.25);
  EXPECT_DOUBLE_EQ(canal->GetColor()[1], 0.5);
  const double spacing[3] = {0.2, 0.2, 0.25};
  canal->SetSpacing(spacing);
  EXPECT_DOUBLE_EQ(canal->GetTubeFilter()->GetRadius(), 5.0);
  for (double bad : {0.0, -1.0}) EXPECT_FALSE(canal->SetRadius(bad));
  EXPECT_DOUBLE_EQ(canal->GetRadius(), 1.25);
  ASSERT_TRUE(canal->SetRadius(0.5));
  EXPECT_DOUBLE_EQ(canal->GetTubeFilter()->GetRadius(), 2.0);

  const double pts[3][3] = {{10, 10, 5}, {12, 14, 9}, {13, 20, 14}};
  for (const auto& p : pts) {
    CGraphicItem* item = canal->AddPoint(p);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->shown, 0);
  }
  UpdateObjectLine(canal.get());
  EXPECT_EQ(GetSplinePointCount(canal.get()), 3);
  // Three point items and the tube: the curve's own line is not an item of the canal.
  ASSERT_EQ(canal->GetItemCount(), 4);
  auto items = canal->GetItems();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(items[i]->kind, kItemPoint);
  EXPECT_EQ(items[3], canal->GetBodyItem());
  EXPECT_EQ(items[4], nullptr);
  canal->SetColor(0, 0, 1);
  EXPECT_DOUBLE_EQ(items[3]->color[2], 1.0);
  // The tube follows the curve and is 2 scene units wide.
  canal->GetTubeFilter()->Update();
  double bounds[6];
  canal->GetTubeFilter()->GetOutput()->GetBounds(bounds);
  EXPECT_GE(bounds[4], 5 - 2 - 1e-6);
  EXPECT_LT(bounds[4], 5 - 1);
  EXPECT_GT(bounds[5], 14 + 1);
  EXPECT_LE(bounds[5], 14 + 2 + 1e-6);

  CTubeObjectContainer record;
  ASSERT_TRUE(canal->ToTubeContainer(record));
  EXPECT_EQ(record.objectType, e_RootCanal);
  ASSERT_EQ(record.points.size(), 3u);
  EXPECT_DOUBLE_EQ(record.points[2].z, 14);
  EXPECT_DOUBLE_EQ(record.radius, 0.5);
}

TEST(Resample, ObliquePositionFollowsTheSampleCount) {
  // Chord-length sampling: one sample per scene unit along the curve.
  const struct {
    double length;
    int samples, pos;
  } cases[] = {{3, 4, 1}, {4, 5, 2}, {9, 10, 4}};
  for (const auto& c : cases) {
    std::unique_ptr<CResample> r(CResample::New());
    ASSERT_NE(r, nullptr);
    const double a[3] = {5, 5, 0}, b[3] = {5 + c.length, 5, 0};
    r->AddPoint(a);
    r->AddPoint(b);
    r->UpdateCurve();
    ASSERT_EQ(r->GetSpline()->GetLinePolyData()->GetNumberOfPoints(), c.samples);
    EXPECT_EQ(r->ResetObliquePosition(), c.pos);
  }
  std::unique_ptr<CResample> one(CResample::New());
  const double p[3] = {1, 1, 0};
  one->AddPoint(p);
  one->UpdateCurve();
  EXPECT_EQ(one->ResetObliquePosition(), 0);
}

TEST(Resample, RibbonOutlinesTheSlabAroundTheCurve) {
  std::unique_ptr<CResample> r(CResample::New());
  const double a[3] = {10, 20, 0}, b[3] = {20, 20, 0};
  r->AddPoint(a);
  r->AddPoint(b);
  r->UpdateCurve();
  const vtkIdType n = r->GetSpline()->GetLinePolyData()->GetNumberOfPoints();
  ASSERT_EQ(n, 11);
  // Thickness -> half-width in normals: 1 gives no ribbon, 5 and 6 both give 2.
  const struct {
    int thickness;
    double half;
  } cases[] = {{1, -1}, {5, 2}, {6, 2}, {3, 1}};
  for (const auto& c : cases) {
    ASSERT_TRUE(r->UpdateRibbon(c.thickness, false, true));
    vtkPolyData* ribbon = r->GetRibbonMapper()->GetInput();
    if (c.half < 0) {
      EXPECT_EQ(ribbon->GetNumberOfPoints(), 0);
      continue;
    }
    ASSERT_EQ(ribbon->GetNumberOfPoints(), 2 * n);
    // The curve runs along +x: its normal is +y. One side forwards, the other backwards.
    double p[3];
    ribbon->GetPoint(0, p);
    EXPECT_NEAR(p[0], 10, 1e-9);
    EXPECT_NEAR(p[1], 20 - c.half, 1e-9);
    ribbon->GetPoint(2 * n - 1, p);
    EXPECT_NEAR(p[0], 10, 1e-9);
    EXPECT_NEAR(p[1], 20 + c.half, 1e-9);
    ribbon->GetPoint(n, p);
    EXPECT_NEAR(p[0], 20, 1e-9);
    EXPECT_DOUBLE_EQ(p[2], 0);
    // One closed polyline: 2n + 1 ids ending where it starts.
    ASSERT_EQ(ribbon->GetNumberOfLines(), 1);
    vtkNew<vtkIdList> ids;
    ribbon->GetLines()->GetCellAtId(0, ids);
    ASSERT_EQ(ids->GetNumberOfIds(), 2 * n + 1);
    EXPECT_EQ(ids->GetId(2 * n), 0);
  }
  // Unchanged thickness and curve: nothing to do.
  vtkPolyData* before = r->GetRibbonMapper()->GetInput();
  EXPECT_TRUE(r->UpdateRibbon(3, false, false));
  EXPECT_EQ(r->GetRibbonMapper()->GetInput(), before);
}

TEST(Resample, ItemsTranslationAndRecord) {
  std::unique_ptr<CResample> r(CResample::New());
  const double pts[3][3] = {{10, 30, 0}, {25, 10, 0}, {40, 30, 0}};
  for (const auto& p : pts) ASSERT_NE(r->AddPoint(p), nullptr);
  r->UpdateCurve();
  // Spline items (curve + 3 points), segment line and arrows, two limit lines, the offset curve.
  ASSERT_EQ(r->GetItemCount(), 4 + 5);
  auto items = r->GetItems();
  EXPECT_EQ(items[4], r->GetSegmentLineItem());
  EXPECT_EQ(items[5]->kind, kItemHandle);
  EXPECT_EQ(items[6]->index, 1);
  EXPECT_EQ(items[7]->index, 2);
  EXPECT_EQ(items[8], r->GetOffsetCurveItem());
  EXPECT_EQ(items[9], nullptr);

  const double bounds[6] = {0, 50, 0, 40, -1, 1};
  const double tooFar[3] = {15, 0, 0};
  EXPECT_FALSE(r->TranslateWithin(tooFar, bounds));
  EXPECT_DOUBLE_EQ(r->GetSpline()->GetControlPoint(2)[0], 40);
  const double step[3] = {5, 2, 0};
  ASSERT_TRUE(r->TranslateWithin(step, bounds));
  EXPECT_DOUBLE_EQ(r->GetSpline()->GetControlPoint(2)[0], 45);
  EXPECT_DOUBLE_EQ(r->GetSpline()->GetControlPoint(1)[1], 12);

  r->SetWidth(30);
  r->SetObliquePos(7);
  r->SetObliqueAngle(0.25);
  CResampleObjectContainer record;
  ASSERT_TRUE(r->ToResampleContainer(record));
  EXPECT_EQ(record.objectType, e_Resample);
  ASSERT_EQ(record.points.size(), 3u);
  EXPECT_DOUBLE_EQ(record.points[0].x, 15);
  EXPECT_DOUBLE_EQ(record.width, 30);
  EXPECT_DOUBLE_EQ(record.height, -1);
  EXPECT_EQ(record.obliquePos, 7);
  EXPECT_DOUBLE_EQ(record.obliqueAngle, 0.25);
}

TEST(CurveObjectsExchange, MeasuresRestoredSkippingBadRecords) {
  Volume vol;
  CurveApplication app;
  NotificationScope handler(&app);
  CMeasureObjectContainerList records(4);
  auto it = records.begin();
  it->objectType = e_Measure2D_Segment;
  it->points = Points({{0, 0, 0}, {3, 4, 0}});
  (++it)->objectType = e_Measure2D_Segment;
  it->points = Points({{1, 1, 0}});  // malformed
  (++it)->objectType = e_Measure2D_Polyline;
  it->points = Points({{1, 1, 0}, {-2, 1, 0}});  // a point the measure refuses
  (++it)->objectType = e_Measure2D_Angle;
  it->viewIndex = 3;
  it->points = Points({{0, 0, 0}, {0, 6, 0}, {8, 6, 0}});

  // Without the measure kinds, the records stay with the case.
  SetMeasure2DFactory(nullptr);
  UnresolvedGraphicObjects kept;
  EXPECT_FALSE(CreateMeasureFromContainer(vol.v, records, &kept));
  EXPECT_EQ(kept.measures.size(), 3u);  // the malformed one is dropped
  CMeasureObjectContainerList out(1);
  EXPECT_FALSE(GetMeasureContainers(vol.v, out));
  EXPECT_EQ(out.size(), 1u);  // untouched

  FactoryScope factory;
  kept.Clear();
  EXPECT_FALSE(CreateMeasureFromContainer(vol.v, records, &kept));
  // The record whose point its measure refuses stays with the case, for the next save; the
  // malformed one is dropped.
  ASSERT_EQ(kept.measures.size(), 1u);
  EXPECT_EQ(kept.measures.front().objectType, e_Measure2D_Polyline);
  EXPECT_EQ(kept.measures.front().points.size(), 2u);
  // The bad records are skipped and the rest is read.
  ASSERT_TRUE(GetMeasureContainers(vol.v, out));
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out.back().viewIndex, 3);
  EXPECT_EQ(out.back().objectType, e_Measure2D_Angle);
  EXPECT_EQ(records.front().id, out.front().id);  // the record holds the new id
  EXPECT_GT(records.front().id, 0);
  EXPECT_NE(out.front().id, out.back().id);
  ASSERT_EQ(app.measures.size(), 2u);
  EXPECT_DOUBLE_EQ(app.measures[0], 5.0);
  EXPECT_DOUBLE_EQ(app.measures[1], 14.0);
  // A second restore replaces the family.
  records.resize(1);
  EXPECT_TRUE(CreateMeasureFromContainer(vol.v, records, &kept));
  ASSERT_TRUE(GetMeasureContainers(vol.v, out));
  EXPECT_EQ(out.size(), 1u);
}

TEST(CurveObjectsExchange, CanalsAndPanoramicCurvesRestored) {
  Volume vol;
  CurveApplication app;
  NotificationScope handler(&app);
  CTubeObjectContainerList canals(2);
  canals.front().objectType = e_RootCanal;
  canals.front().radius = 0.75;
  canals.front().points = Points({{10, 10, 2}, {12, 14, 8}, {13, 18, 12}});
  canals.back().objectType = e_RootCanal;
  canals.back().points = Points({{10, 10, 2}});
  EXPECT_FALSE(CreateCanalFromContainer(vol.v, canals));
  CTubeObjectContainerList canalsOut;
  ASSERT_TRUE(GetCanalContainers(vol.v, canalsOut));
  ASSERT_EQ(canalsOut.size(), 1u);
  EXPECT_DOUBLE_EQ(canalsOut.front().radius, 0.75);
  EXPECT_EQ(canalsOut.front().points.size(), 3u);
  EXPECT_EQ(canalsOut.front().id, canals.front().id);

  // Two active curves: only the first stays active and drives the views.
  CResampleObjectContainerList curves(2);
  for (auto& r : curves) {
    r.objectType = e_Resample;
    r.active = true;
    r.points = Points({{10, 40, 0}, {30, 10, 0}, {50, 40, 0}});
    r.width = 30;  // the path image takes 25 to 78 voxels here
  }
  EXPECT_TRUE(CreateResampleFromContainer(vol.v, curves));
  CResampleObjectContainerList out;
  ASSERT_TRUE(GetResampleContainers(vol.v, out));
  ASSERT_EQ(out.size(), 2u);
  EXPECT_TRUE(out.front().active);
  EXPECT_FALSE(out.back().active);
  // The applied curve took the path image's height and kept its own width.
  EXPECT_DOUBLE_EQ(out.front().width, 30);
  EXPECT_GT(out.front().height, 0);
  EXPECT_DOUBLE_EQ(out.back().height, -1);

  // A curve from bare points (the automatic arch) becomes the one curve in use.
  app.events.clear();
  EXPECT_FALSE(CreatePanoramicCurveFromContainer(vol.v, Points({{1, 1, 0}})));
  ASSERT_TRUE(CreatePanoramicCurveFromContainer(vol.v, Points({{12, 40, 0}, {30, 12, 0}, {48, 40, 0}})));
  ASSERT_TRUE(GetResampleContainers(vol.v, out));
  ASSERT_EQ(out.size(), 3u);
  int active = 0;
  for (const auto& r : out) active += r.active;
  EXPECT_EQ(active, 1);
  EXPECT_TRUE(out.back().active);
  EXPECT_EQ(out.back().pipelineType, 5);
  ASSERT_EQ(app.events.size(), 1u);
  EXPECT_EQ(app.events[0].event, kVisuObjectFinished);
  EXPECT_EQ(app.events[0].type, e_Resample);
}

namespace {

// A synthetic cone-beam volume with a known arch loaded as the displayed volume: unsigned
// HU + 1024 in slices running up the patient, or signed HU in slices whose rows run right to
// left and whose normal points down (the slices stored in the reverse order).
struct ArchVolume {
  explicit ArchVolume(bool withArch, bool signedDownwards = false) {
    arch.withArch = withArch;
    arch.air = 24;  // -1000 HU
    arch.tissue = 1064;
    ZDVolume source;
    EXPECT_TRUE(arch.Fill(source));
    v = CreateVisuVolume();
    CVolumeBuffer* b = v->ResetVolumeMemory();
    EXPECT_TRUE(v->AllocateVolumeBuffer(b, source.width, source.height, source.depth, 2,
                                        signedDownwards ? 16 : 12, signedDownwards));
    std::vector<uint8_t> slice(static_cast<size_t>(source.width) * source.height * 2);
    for (int z = 0; z < source.depth; ++z) {
      const int from = signedDownwards ? source.depth - 1 - z : z;
      for (int y = 0; y < source.height; ++y) {
        auto* to = reinterpret_cast<uint16_t*>(slice.data() + static_cast<size_t>(y) * source.width * 2);
        const auto* row = reinterpret_cast<const uint16_t*>(source.RowAddress(y, from));
        for (int x = 0; x < source.width; ++x)
          to[x] = signedDownwards ? static_cast<uint16_t>(static_cast<int16_t>(row[x] - 1024))
                                  : row[x];
      }
      EXPECT_TRUE(v->CopyVolumeSlice(b, z, slice.data(), int64_t(slice.size())));
    }
    EXPECT_TRUE(v->LoadVolumeBuffer(b));
    // An arch 48 mm wide.
    const double spacing[3] = {0.3, 0.3, 0.3};
    const double upwards[6] = {1, 0, 0, 0, 1, 0}, downwards[6] = {-1, 0, 0, 0, 1, 0};
    const double* orientation = signedDownwards ? downwards : upwards;
    const double origin[3] = {};
    double slope = 1, intercept = signedDownwards ? 0 : -1024, level = 1500, width = 3000;
    EXPECT_TRUE(v->SetVolumeData(spacing, orientation, origin, slope, intercept, level, width,
                                 "", ""));
  }
  ~ArchVolume() {
    ReleaseVisuVolume(v);
    RunPendingVisuTasks(true);
  }
  archtest::SyntheticArch arch;
  CVisuVolume* v;
};

}  // namespace

TEST(AutoPanoramicLine, CurveAlongTheDetectedArchOrAReportedFailure) {
  CurveApplication app;
  NotificationScope handler(&app);
  EXPECT_FALSE(CVisuInterface::AutoCreatePanoramicLine(nullptr));
  for (bool signedDownwards : {false, true}) {
    SCOPED_TRACE(signedDownwards ? "signed, slices downwards" : "unsigned, slices upwards");
    app.events.clear();
    ArchVolume vol(true, signedDownwards);
    ASSERT_TRUE(CVisuInterface::AutoCreatePanoramicLine(vol.v));
    CResampleObjectContainerList curves;
    ASSERT_TRUE(GetResampleContainers(vol.v, curves));
    ASSERT_EQ(curves.size(), 1u);
    const CResampleObjectContainer& curve = curves.front();
    EXPECT_TRUE(curve.active);
    ASSERT_GE(curve.points.size(), 2u);
    // The control points lie on the arch's centre line (within its band), in voxel units.
    int onArch = 0;
    for (const CVisuPoint& p : curve.points) {
      const auto [u, distance] = vol.arch.Nearest({p.x, p.y});
      if (std::abs(u) < vol.arch.halfWidth - 1) onArch += distance <= 6;
      EXPECT_DOUBLE_EQ(p.z, 0);
      EXPECT_TRUE(p.x >= 0 && p.x < vol.arch.width && p.y >= 0 && p.y < vol.arch.height)
          << p.x << ", " << p.y;
    }
    EXPECT_GE(onArch, 2);
    ASSERT_FALSE(app.events.empty());
    EXPECT_EQ(app.events.back().status, 0);
    EXPECT_EQ(app.events.back().type, e_Resample);
  }
  app.events.clear();
  {
    ArchVolume vol(false);
    EXPECT_FALSE(CVisuInterface::AutoCreatePanoramicLine(vol.v));
    ASSERT_EQ(app.events.size(), 1u);
    EXPECT_EQ(app.events[0].event, kVisuObjectFinished);
    EXPECT_EQ(app.events[0].type, e_Resample);
    EXPECT_EQ(app.events[0].status, 5);
    CResampleObjectContainerList curves;
    EXPECT_FALSE(GetResampleContainers(vol.v, curves));
  }
}
