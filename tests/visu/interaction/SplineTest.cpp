// The control points and samples of the spline: index mode (30 samples per segment through the
// control points), chord-length mode (samples one unit apart, control parameters following the
// refinement), handle edits and the free unit-length re-sampling.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include <vtkCellArray.h>
#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include "visu/interaction/Arc.h"
#include "visu/interaction/Points.h"
#include "visu/interaction/PolylineShape.h"
#include "visu/interaction/Spline.h"
#include "visu/objects/GraphicItem.h"

namespace {

double Gap(vtkPoints* p, vtkIdType i) {
  double a[3], b[3];
  p->GetPoint(i, a);
  p->GetPoint(i + 1, b);
  return Distance3D(a, b);
}

}  // namespace

TEST(Spline, IndexModeSamplesThroughTheControlPoints) {
  std::unique_ptr<CSpline> s(CSpline::New());
  ASSERT_NE(s, nullptr);
  const double pts[4][3] = {{0, 0, 0}, {10, 5, 0}, {20, 0, 2}, {30, 8, 4}};
  ASSERT_NE(s->AddPoint(pts[0]), nullptr);
  EXPECT_FALSE(s->Compute());  // one point: nothing to sample
  EXPECT_EQ(s->GetLinePolyData()->GetNumberOfPoints(), 0);
  for (int k = 1; k < 4; ++k) ASSERT_NE(s->AddPoint(pts[k]), nullptr);
  EXPECT_EQ(s->GetControlPointCount(), 4);
  EXPECT_EQ(s->GetItemCount(), 5);
  vtkPoints* samples = s->GetLinePolyData()->GetPoints();
  ASSERT_EQ(samples->GetNumberOfPoints(), 30 * 4 - 29);
  for (int k = 0; k < 4; ++k) {
    double p[3];
    samples->GetPoint(30 * k, p);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(p[c], pts[k][c], 1e-9) << k;
  }
  EXPECT_EQ(s->SampleToControlIndex(29), 0);
  EXPECT_EQ(s->SampleToControlIndex(30), 1);
  EXPECT_EQ(s->SampleToControlIndex(91), -1);
  EXPECT_EQ(s->GetLinePolyData()->GetNumberOfLines(), 1);

  // A drag rewrites the samples in place: same count, the moved point on its sample.
  const double moved[3] = {12, 9, 1};
  s->MovePoint(s->GetControlItem(1), moved);
  ASSERT_EQ(s->GetLinePolyData()->GetPoints(), samples);
  double p[3];
  samples->GetPoint(30, p);
  EXPECT_NEAR(p[1], 9, 1e-9);

  // Bounds: one point leaving the box moves nothing.
  const double bounds[6] = {0, 40, 0, 10, 0, 5};
  const double delta[3] = {1, 1, 1.5};
  EXPECT_FALSE(s->MoveWithinBounds(delta, bounds));  // (30,8,4) + 1.5 leaves z
  EXPECT_EQ(s->GetControlPoint(3)[2], 4);
  const double small[3] = {1, 0.5, 0.5};
  EXPECT_TRUE(s->MoveWithinBounds(small, bounds));
  EXPECT_EQ(s->GetControlPoint(0)[0], 1);
  EXPECT_EQ(s->GetControlItem(0)->GetPolyData()->GetPoints()->GetPoint(0)[0], 1);

  // Insert at the end acts as an append; indices stay in order after a removal.
  const double end[3] = {40, 0, 0};
  CGraphicItem* last = s->InsertPoint(4, end);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->index, 4);
  EXPECT_EQ(s->GetLinePolyData()->GetNumberOfPoints(), 30 * 5 - 29);
  s->RemovePoint(s->GetControlItem(1));
  EXPECT_EQ(s->GetControlPointCount(), 4);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(s->GetControlItem(k)->index, k);
  EXPECT_EQ(s->GetControlItem(3), last);
  EXPECT_EQ(s->InsertPoint(9, end), nullptr);
}

TEST(Spline, ChordLengthModeSamplesOneUnitApart) {
  std::unique_ptr<CSpline> s(CSpline::New());
  ASSERT_NE(s, nullptr);
  s->SetChordLengthMode(true);
  const double a[3] = {0, 0, 0}, b[3] = {10.4, 0, 0};
  s->AddPoint(a);
  EXPECT_EQ(s->GetSampleCount(), 600);  // untouched until two points exist
  s->AddPoint(b);
  // 11 first-pass samples (t = 0 .. 10) stop short of the end; the refined count follows the
  // sampled length and the last control parameter is rescaled to it.
  EXPECT_EQ(s->GetSampleCount(), 11);
  ASSERT_EQ(s->GetControlParameters().size(), 2u);
  const double L2 = s->GetControlParameters()[1];
  EXPECT_GT(L2, 10.0);
  EXPECT_LT(L2, 10.4);
  EXPECT_EQ(s->GetSampleCount(), static_cast<int>(std::floor(L2 + 0.5)) + 1);

  // An arch: samples are about one unit apart along the curve, the count follows its length.
  std::unique_ptr<CSpline> arch(CSpline::New());
  arch->SetChordLengthMode(true);
  for (int k = 0; k <= 8; ++k) {
    const double angle = M_PI * k / 8;
    const double p[3] = {40 * std::cos(angle), 30 * std::sin(angle), 5};
    arch->AddPoint(p);
  }
  vtkPoints* samples = arch->GetLinePolyData()->GetPoints();
  const vtkIdType n = samples->GetNumberOfPoints();
  EXPECT_EQ(n, arch->GetSampleCount());
  double length = 0;
  for (vtkIdType i = 0; i + 1 < n; ++i) {
    length += Gap(samples, i);
    if (i + 2 < n) {
      EXPECT_NEAR(Gap(samples, i), 1.0, 0.02) << i;
    }
  }
  EXPECT_NEAR(static_cast<double>(n - 1), length, 1.0);
  // The control parameters are rescaled to the refined length: the last is the curve's end.
  EXPECT_NEAR(arch->GetControlParameters().back(), arch->GetLastSampleIndex(), 1.0);
  EXPECT_EQ(arch->SampleToControlIndex(0), 0);
  EXPECT_EQ(arch->SampleToControlIndex(arch->GetLastSampleIndex() + 1), -1);
  // Control point k sits near its parameter's sample.
  const double t3 = arch->GetControlParameters()[3];
  double p[3];
  samples->GetPoint(static_cast<vtkIdType>(std::lround(t3)), p);
  EXPECT_LT(Distance3D(p, arch->GetControlPoint(3)), 1.0);
  EXPECT_EQ(arch->SampleToControlIndex(static_cast<int>(std::ceil(t3))), 3);

  // Coincident points: no length, samples kept.
  std::unique_ptr<CSpline> flat(CSpline::New());
  flat->SetChordLengthMode(true);
  flat->AddPoint(a);
  flat->AddPoint(a);
  EXPECT_FALSE(flat->Compute());
}

TEST(Spline, FreeResamplingAtUnitLength) {
  vtkNew<vtkPoints> one;
  one->InsertNextPoint(0, 0, 0);
  EXPECT_EQ(ResampleCurveByLength(one), nullptr);
  one->InsertNextPoint(0, 0, 0);
  EXPECT_EQ(ResampleCurveByLength(one), nullptr);
  vtkNew<vtkPoints> line;
  line->InsertNextPoint(0, 0, 0);
  line->InsertNextPoint(3, 4, 0);
  line->InsertNextPoint(6, 8, 0);
  vtkSmartPointer<vtkPolyData> out;
  out.TakeReference(ResampleCurveByLength(line));
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->GetNumberOfPoints(), 11);
  EXPECT_EQ(out->GetNumberOfLines(), 1);
  // The cardinal splines' end conditions bend the spacing slightly; it stays near one unit.
  for (vtkIdType i = 0; i + 1 < out->GetNumberOfPoints(); ++i)
    EXPECT_NEAR(Gap(out->GetPoints(), i), 1.0, 0.05);

  // A point given twice adds nothing: the samples still run evenly from 0 to 10.
  vtkNew<vtkPoints> twice;
  for (double x : {0.0, 5.0, 5.0, 10.0}) twice->InsertNextPoint(x, 0, 0);
  out.TakeReference(ResampleCurveByLength(twice));
  ASSERT_NE(out, nullptr);
  ASSERT_EQ(out->GetNumberOfPoints(), 11);
  for (vtkIdType i = 0; i < 11; ++i) EXPECT_NEAR(out->GetPoint(i)[0], i, 0.01) << i;

  // A quarter circle of radius 20 given by five points 7.8 apart: the samples follow a smooth
  // curve through the points, not the chords (which sag 0.38 inside the circle halfway).
  vtkNew<vtkPoints> arc;
  for (int k = 0; k <= 4; ++k)
    arc->InsertNextPoint(20 * std::cos(k * M_PI / 8), 20 * std::sin(k * M_PI / 8), 0);
  out.TakeReference(ResampleCurveByLength(arc));
  ASSERT_NE(out, nullptr);
  // The chords add up to 31.2: 32 samples, the last within a unit of the arc's end.
  const vtkIdType n = out->GetNumberOfPoints();
  ASSERT_EQ(n, 32);
  EXPECT_EQ(out->GetPoint(0)[0], 20);
  EXPECT_GT(std::atan2(out->GetPoint(n - 1)[1], out->GetPoint(n - 1)[0]), M_PI / 2 - 1.0 / 20);
  for (vtkIdType i = 0; i < n; ++i) {
    const double* p = out->GetPoint(i);
    EXPECT_NEAR(std::hypot(p[0], p[1]), 20, 0.25) << i;
  }
  // The inner points lie on the sampled curve: a few hundredths from its nearest segment.
  for (int k = 1; k <= 3; ++k) {
    const double c[2] = {20 * std::cos(k * M_PI / 8), 20 * std::sin(k * M_PI / 8)};
    double nearest = 1e9;
    for (vtkIdType i = 0; i + 1 < n; ++i) {
      const double* a = out->GetPoint(i);
      const double a0 = a[0], a1 = a[1];
      const double* b = out->GetPoint(i + 1);
      const double d[2] = {b[0] - a0, b[1] - a1};
      const double f = std::clamp(((c[0] - a0) * d[0] + (c[1] - a1) * d[1]) /
                                      (d[0] * d[0] + d[1] * d[1]), 0.0, 1.0);
      nearest = std::min(nearest, std::hypot(c[0] - a0 - f * d[0], c[1] - a1 - f * d[1]));
    }
    EXPECT_LT(nearest, 0.02) << k;
  }
}

TEST(Arc, ChordRadiusAndSegments) {
  std::unique_ptr<CArc> arc(CArc::New());
  ASSERT_NE(arc, nullptr);
  EXPECT_EQ(arc->GetItemCount(), 1);
  EXPECT_EQ(arc->GetItem()->kind, kItemArc);
  const double p1[3] = {0, 0, 0}, p2[3] = {10, 0, 0};
  arc->SetPoints(p1, p2);
  for (double k : {0.5, -0.5, 0.2}) {
    arc->SetRadiusFactor(k);
    arc->Compute();
    EXPECT_EQ(arc->GetPolyData()->GetNumberOfPoints(), 0) << k;
  }
  arc->SetRadiusFactor(1.0);
  arc->Compute();
  vtkPolyData* pd = arc->GetPolyData();
  ASSERT_EQ(pd->GetNumberOfLines(), 3);
  ASSERT_EQ(pd->GetNumberOfPoints(), 4);
  // Every point on the circle of radius 10 about (5, -8.660254).
  for (vtkIdType i = 0; i < pd->GetNumberOfPoints(); ++i) {
    double p[3];
    pd->GetPoint(i, p);
    EXPECT_NEAR(std::hypot(p[0] - 5, p[1] + 8.660254037844386), 10, 1e-4);
  }
  double first[3], last[3];
  pd->GetPoint(0, first);
  pd->GetPoint(3, last);
  EXPECT_NEAR(first[0], 0, 1e-4);
  EXPECT_NEAR(last[0], 10, 1e-4);
  EXPECT_NEAR(std::fabs(arc->GetAngle()), 60.0, 1e-3);
  double mid[3];
  pd->GetPoint(1, mid);
  EXPECT_GT(mid[1], 0.5);  // the short way: bulging up, away from the centre below
  // The other sign bulges to the other side, about a centre above the chord.
  arc->SetRadiusFactor(-1.0);
  arc->Compute();
  arc->GetPolyData()->GetPoint(1, mid);
  EXPECT_LT(mid[1], -0.5);
  EXPECT_NEAR(std::hypot(mid[0] - 5, mid[1] - 8.660254037844386), 10, 1e-4);
}

TEST(PointList, InsertAndRemoveInTheMiddle) {
  vtkNew<CPoints> points;
  points->Allocate(5, 1000);
  EXPECT_EQ(points->GetDataType(), VTK_FLOAT);
  for (int i = 0; i < 3; ++i) {
    const double p[3] = {double(i), 0, 0};
    ASSERT_TRUE(points->InsertPointAt(i, p));
  }
  const double front[3] = {-1, 0, 0};
  ASSERT_TRUE(points->InsertPointAt(0, front));
  ASSERT_EQ(points->GetNumberOfPoints(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(points->GetPoint(i)[0], i - 1);
  EXPECT_FALSE(points->InsertPointAt(9, front));
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(points->InsertPointAt(2, front));
  EXPECT_EQ(points->GetNumberOfPoints(), 14);
  EXPECT_EQ(points->GetPoint(13)[0], 2);
  points->RemovePointAt(0);
  EXPECT_EQ(points->GetPoint(0)[0], 0);
  EXPECT_EQ(points->GetNumberOfPoints(), 13);
  points->RemovePointAt(40);
  EXPECT_EQ(points->GetNumberOfPoints(), 13);
}

// The straight polyline of the measures: line point i is control point i, one segment joins
// neighbours, a translation leaving the bounds moves no point.
TEST(PolylineShape, SegmentsFollowAppendInsertRemoveAndMoves) {
  std::unique_ptr<CPolylineShape> line(CPolylineShape::New());
  ASSERT_NE(line, nullptr);
  vtkPolyData* drawn = line->GetLinePolyData();
  auto segments = [&] {
    return drawn->GetNumberOfLines() == 0 ? 0 : drawn->GetLines()->GetData()->GetValue(0) - 1;
  };
  const double p0[3] = {0, 0, 0}, p1[3] = {1, 0, 0}, p2[3] = {2, 0, 0}, p3[3] = {5, 5, 0};
  CGraphicItem* first = line->AddPoint(p0);
  EXPECT_EQ(segments(), 0) << "the first point makes no segment";
  line->AddPoint(p1);
  EXPECT_EQ(segments(), 1);
  CGraphicItem* third = line->AddPoint(p2);
  CGraphicItem* inserted = line->InsertPoint(1, p3);
  ASSERT_NE(inserted, nullptr);
  EXPECT_EQ(drawn->GetNumberOfPoints(), 4);
  EXPECT_EQ(segments(), 3);
  EXPECT_EQ(inserted->index, 1);
  EXPECT_EQ(third->index, 3);
  EXPECT_EQ(drawn->GetPoints()->GetPoint(1)[0], 5);
  line->RemovePoint(inserted);
  line->RemovePoint(line->GetControlItem(1));
  EXPECT_EQ(drawn->GetNumberOfPoints(), 2);
  EXPECT_EQ(segments(), 1) << "the two points left are joined";
  EXPECT_EQ(drawn->GetPoints()->GetPoint(1)[0], 2);

  const double bounds[6] = {0, 12, -1, 6, -1, 1};
  const double far[3] = {11, 0, 0}, small[3] = {1, 0, 0};
  EXPECT_FALSE(line->MoveWithinBounds(far, bounds));
  EXPECT_EQ(drawn->GetPoints()->GetPoint(0)[0], 0) << "nothing moved";
  EXPECT_TRUE(line->MoveWithinBounds(small, bounds));
  EXPECT_EQ(drawn->GetPoints()->GetPoint(1)[0], 3);
  const double moved[3] = {3, 3, 0};
  line->MovePoint(first, moved);
  EXPECT_EQ(drawn->GetPoints()->GetPoint(0)[1], 3);
  EXPECT_EQ(first->GetPolyData()->GetPoints()->GetPoint(0)[1], 3);
}
