// The panoramic and path geometries on a ramp volume along a straight and a curved arch.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include <vtkDoubleArray.h>
#include <vtkImageData.h>
#include <vtkImageReslice.h>
#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkPlaneSource.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkTransform.h>

#include "PipelineProbes.h"
#include "PipelineTestSupport.h"
#include "visu/core/VisuNotification.h"
#include "visu/pipelines/PipelineCurved.h"

namespace {

vtkSmartPointer<vtkPoints> Line(double x0, double y0, double x1, double y1, int n) {
  auto p = vtkSmartPointer<vtkPoints>::New();
  for (int i = 0; i < n; ++i) {
    const double t = n > 1 ? double(i) / (n - 1) : 0;
    p->InsertNextPoint(x0 + t * (x1 - x0), y0 + t * (y1 - y0), 0);
  }
  return p;
}

// The toolkit's reslice with `axes` on the pixel grid of `like`, air outside.
vtkSmartPointer<vtkImageData> CurvedPlainSection(vtkImageData* image, vtkMatrix4x4* axes,
                                                 vtkImageData* like) {
  auto r = vtkSmartPointer<vtkImageReslice>::New();
  r->SetInputData(image);
  r->SetInterpolationModeToLinear();
  r->SetOutputDimensionality(2);
  r->TransformInputSamplingOff();
  r->SetBackgroundLevel(image->GetScalarRange()[0]);
  r->SetResliceAxes(axes);
  r->SetOutputOrigin(like->GetOrigin());
  r->SetOutputSpacing(like->GetSpacing());
  r->SetOutputExtent(like->GetExtent());
  r->Update();
  auto out = vtkSmartPointer<vtkImageData>::New();
  out->DeepCopy(r->GetOutput());
  return out;
}

}  // namespace

TEST(CurvedHelpers, ClosestSegment) {
  auto line = Line(0, 0, 10, 0, 3);  // points at x 0, 5, 10
  double t;
  const double before[3] = {-2, 1, 0};
  EXPECT_EQ(FindClosestSegment(line, before, t), 0);
  EXPECT_LT(t, 0);
  const double on[3] = {7.5, 0, 0};
  EXPECT_EQ(FindClosestSegment(line, on, t), 1);
  EXPECT_DOUBLE_EQ(t, 0.5);
  vtkNew<vtkPoints> single;
  single->InsertNextPoint(1, 1, 1);
  EXPECT_EQ(FindClosestSegment(single, on, t), 0);
  EXPECT_EQ(t, 0);
  EXPECT_EQ(FindClosestSegment(nullptr, on, t), -1);
  vtkNew<vtkPoints> equal;  // a zero-length segment counts as its start point
  equal->InsertNextPoint(3, 0, 0);
  equal->InsertNextPoint(3, 0, 0);
  equal->InsertNextPoint(9, 0, 0);
  const double near[3] = {3, 1, 0};
  EXPECT_EQ(FindClosestSegment(equal, near, t), 0);
  EXPECT_EQ(t, 0);
}

TEST(PanoramicGeometry, ImageAlongTheCurveAndOffsets) {
  auto volume = pltest::MakeRamp(40, 30, 12);
  auto pano = CPipelinePano::New();
  pano->SetInputData(volume);
  auto arch = Line(5, 10, 25, 10, 5);  // along +x at y = 10
  ASSERT_TRUE(pano->SetCurve(arch));
  ASSERT_TRUE(pano->SetCurveOffset(0));
  vtkImageData* image = pano->GetOutput(0);
  ASSERT_NE(image, nullptr);
  int dims[3];
  image->GetDimensions(dims);
  EXPECT_EQ(dims[0], 21);  // 20 units of curve resampled at unit steps
  EXPECT_EQ(dims[1], 12);
  EXPECT_EQ(image->GetScalarType(), volume->GetScalarType());
  // Column c, row r samples the voxel (5 + c, 10, r).
  for (int c : {0, 7, 20})
    for (int r : {0, 5, 11})
      EXPECT_EQ(image->GetScalarComponentAsDouble(c, r, 0, 0),
                volume->GetScalarComponentAsDouble(5 + c, 10, r, 0)) << c << " " << r;
  // The ribbon of the curved cut plane spans the curve and the image's height, in voxels.
  vtkPolyData* ribbon = pano->GetSurface(true, false, false);
  ASSERT_NE(ribbon, nullptr);
  EXPECT_GT(ribbon->GetNumberOfCells(), 0);
  double bounds[6];
  ribbon->GetBounds(bounds);
  EXPECT_NEAR(bounds[0], 5, 1e-9);
  EXPECT_NEAR(bounds[1], 25, 1e-9);
  EXPECT_NEAR(bounds[2], 10, 1e-9);
  EXPECT_NEAR(bounds[4], 0, 1e-9);
  EXPECT_NEAR(bounds[5], 11, 1e-9);
  // The normals point to +y for a curve along +x: offset 3 samples y = 13.
  ASSERT_TRUE(pano->NextOffset());
  ASSERT_TRUE(pano->SetOffset(3));
  image = pano->GetOutput(0);
  EXPECT_EQ(image->GetScalarComponentAsDouble(4, 2, 0, 0),
            volume->GetScalarComponentAsDouble(9, 13, 2, 0));
  EXPECT_EQ(pano->CurveIndexToOffsetIndex(2), 10);
  EXPECT_EQ(pano->OffsetIndexToCurveIndex(10), 2);
  // The slab of 5 offsets around 3 (its values: ThickSlabTest) has the thin image's frame.
  vtkImageData* slab = pano->GetThickSlabOutput(5);
  ASSERT_NE(slab, nullptr);
  EXPECT_EQ(slab->GetDimensions()[0], image->GetDimensions()[0]);
  EXPECT_EQ(slab->GetDimensions()[1], image->GetDimensions()[1]);
  EXPECT_EQ(slab->GetOrigin()[1], image->GetOrigin()[1]);
  EXPECT_EQ(slab->GetSpacing()[1], image->GetSpacing()[1]);
  // The local frame: column along the curve, world height, depth along minus the normal.
  vtkNew<vtkTransform> frame;
  const double world[3] = {12, 13, 4};
  ASSERT_TRUE(pano->ComputeLocalTransform(world, frame, nullptr));
  double mapped[3];
  frame->TransformPoint(world, mapped);
  // The offset curve is fitted again and sampled at unit steps; the fit's ends, held at zero
  // slope, move the samples near them off the exact steps, by less than a thousandth from the
  // seventh sample on.
  EXPECT_NEAR(mapped[0], 7, 1e-3);
  EXPECT_NEAR(mapped[1], 4, 1e-9);
  EXPECT_NEAR(mapped[2], 0, 1e-9);
  // Between two columns, and before the first one, the column is the position along the curve.
  for (const double x : {12.3, 12.5, 12.8, 3.0}) {
    const double between[3] = {x, 13, 4};
    ASSERT_TRUE(pano->ComputeLocalTransform(between, frame, nullptr));
    frame->TransformPoint(between, mapped);
    EXPECT_NEAR(mapped[0], x - 5, 1e-3) << x;
  }
  // Slicing tool: offsets -5..5 at 2 give 6 surfaces, the second at offset -3.
  const double unit[3] = {1, 1, 1};
  EXPECT_EQ(pano->SetSliceRange(-5, 5, 2, unit, 0), 6);
  ASSERT_NE(pano->GetSliceOutput(1), nullptr);
  EXPECT_EQ(pano->GetCurveOffset(), -3);
  // A reversed range counts by its absolute length.
  EXPECT_EQ(pano->SetSliceRange(5, -5, 2, unit, 0), 6);
  ASSERT_NE(pano->GetSliceOutput(1), nullptr);
  EXPECT_EQ(pano->GetCurveOffset(), 3);
  vtkNew<vtkPoints> one;
  one->InsertNextPoint(1, 1, 0);
  pano->SetCurve(one);
  EXPECT_FALSE(pano->SetCurveOffset(1));
}

TEST(PanoramicGeometry, TheImageIsTheCurvedBuildersAsTheSlabs) {
  // A line between voxels, running out of the volume past x = 39: the builder samples
  // bilinearly and truncates (the ramp is linear, so the sample is the ramp's value there), and
  // reads the volume's lowest value (-500) outside it.
  auto volume = pltest::MakeRamp(40, 30, 12);
  auto pano = CPipelinePano::New();
  pano->SetInputData(volume);
  ASSERT_TRUE(pano->SetCurve(Line(25.75, 10.5, 45.75, 10.5, 5)));
  ASSERT_TRUE(pano->SetOffset(1));
  ASSERT_TRUE(pano->SetOffset(0));
  vtkImageData* image = pano->GetOutput(0);
  ASSERT_NE(image, nullptr);
  vtkPoints* curve = pano->GetOffsetCurve();
  ASSERT_EQ(image->GetDimensions()[0], curve->GetNumberOfPoints());
  int inside = 0, outside = 0;
  for (int c = 0; c < curve->GetNumberOfPoints(); ++c) {
    const double* p = curve->GetPoint(c);
    for (int r : {0, 4, 11}) {
      const double got = image->GetScalarComponentAsDouble(c, r, 0, 0);
      if (p[0] > 39) {
        EXPECT_EQ(got, -500) << c;
        ++outside;
      } else {
        EXPECT_EQ(got, std::trunc(p[0] + 7 * p[1] + 31 * r - 500)) << c << " " << r;
        ++inside;
      }
    }
  }
  EXPECT_GT(inside, 30);
  EXPECT_GT(outside, 10);
  // Its frame: one column per point, rows at the slices' heights.
  EXPECT_EQ(image->GetSpacing()[0], 1);
  EXPECT_EQ(image->GetSpacing()[1], volume->GetSpacing()[2]);
  EXPECT_EQ(image->GetOrigin()[1], volume->GetOrigin()[2]);
}

namespace {

struct BoundRecorder : CVisuInterfaceNotification {
  std::vector<int> bounds;
  void OnPanoramicOffsetBound(int offset) override { bounds.push_back(offset); }
};

}  // namespace

TEST(PanoramicGeometry, OffsetsStopBeforeTheCurveFoldsOnItself) {
  // Half-millimetre voxels under a half circle of 8 mm: towards its centre the offset curve
  // folds (a swallowtail) 16 steps away; outwards it never does.
  auto volume = pltest::MakeRamp(60, 40, 4, 0.5, 0.5, 0.5);
  auto pano = CPipelinePano::New();
  pano->SetInputData(volume);
  vtkNew<vtkPoints> arc;
  const double pi = 3.141592653589793;
  for (int i = 0; i <= 50; ++i) {
    const double a = pi - pi * i / 50;  // from the left, over the top, clockwise
    arc->InsertNextPoint(15 + 8 * std::cos(a), 10 + 8 * std::sin(a), 0);
  }
  ASSERT_TRUE(pano->SetCurve(arc));
  ASSERT_TRUE(pano->SetCurveOffset(0));
  BoundRecorder recorder;
  pltest::NotificationScope scope(&recorder);
  // Which way the centre lies.
  double n[3];
  pano->GetNormals()->GetTuple(25, n);
  const bool inwardsIsDown = n[1] > 0;  // the top point's normal points down to the centre
  auto step = [&](bool inwards) {
    return inwards == inwardsIsDown ? pano->PreviousOffset() : pano->NextOffset();
  };
  int taken = 0;
  while (taken < 40 && step(true)) ++taken;
  const int bound = pano->GetCurveOffset();
  EXPECT_EQ(std::abs(bound), taken);
  EXPECT_GT(taken, 10);
  EXPECT_LT(taken, 40);
  EXPECT_LE(taken * 0.5, 8.0);
  EXPECT_TRUE(pano->IsOffsetSimple(bound));
  EXPECT_FALSE(pano->IsOffsetSimple(bound + (bound > 0 ? 1 : -1)));
  EXPECT_EQ(recorder.bounds, std::vector<int>{bound});
  // A jump past the fold stops at the same place; back towards the curve the way is free.
  ASSERT_TRUE(pano->SetOffset(0));
  ASSERT_TRUE(pano->SetOffset(bound * 3));
  EXPECT_EQ(pano->GetCurveOffset(), bound);
  EXPECT_EQ(recorder.bounds.size(), 2u);
  EXPECT_TRUE(step(false));
  // Outwards: 40 steps without a fold or a report.
  ASSERT_TRUE(pano->SetOffset(0));
  for (int i = 0; i < 40; ++i) ASSERT_TRUE(step(false)) << i;
  EXPECT_EQ(recorder.bounds.size(), 2u);
  EXPECT_EQ(std::abs(pano->GetCurveOffset()), 40);
}

TEST(PathGeometry, SectionsAcrossThePath) {
  auto volume = pltest::MakeRamp(40, 30, 12);
  auto path = CPipelinePath::New(25);
  path->SetInputData(volume);
  EXPECT_FALSE(path->SetWidthRange(10, 5));
  ASSERT_TRUE(path->SetWidth(5));
  ASSERT_TRUE(path->SetWidthRange(10, 20));
  EXPECT_EQ(path->GetWidth(), 10);
  EXPECT_FALSE(path->SetWidth(9));
  ASSERT_TRUE(path->SetHeightRange(1, 12));
  ASSERT_TRUE(path->SetHeight(12));
  auto points = Line(5, 15, 34, 15, 30);
  path->SetPathPoints(points, true);
  EXPECT_EQ(path->GetMiddleIndex(), 14);
  ASSERT_TRUE(path->Update());
  EXPECT_EQ(path->GetHeightPos(), 6.0);  // half the z extent count on the first pass
  vtkImageData* section = path->GetOutput(0);
  ASSERT_NE(section, nullptr);
  int dims[3];
  section->GetDimensions(dims);
  EXPECT_EQ(dims[0], 10);
  EXPECT_EQ(dims[1], 12);
  // Across a path along +x the section runs along y at x = 19 (index 14), heights along z.
  vtkMatrix4x4* axes = path->GetResliceAxes(0);
  EXPECT_NEAR(std::fabs(axes->GetElement(1, 0)), 1.0, 1e-12);
  EXPECT_NEAR(axes->GetElement(2, 1), 1.0, 1e-12);
  // Pixel (i, j) samples (19, y0 + i + 0.5, z0 + j + 0.5): a mean of two voxels on the ramp.
  const double v = section->GetScalarComponentAsDouble(4, 3, 0, 0);
  EXPECT_NEAR(v, 19 + 7 * (10 + 4 + 0.5) + 31 * (3 + 0.5) - 500, 1.0);
  EXPECT_TRUE(pltest::SameImage(section, CurvedPlainSection(volume, axes, section)));

  // The plane is the centre section's rectangle: 10 x 12 across the path at x = 19.
  vtkPlaneSource* plane = path->GetPlane();
  ASSERT_NE(plane, nullptr);
  EXPECT_NEAR(plane->GetOrigin()[0], 19, 1e-9);
  EXPECT_NEAR(plane->GetPoint1()[0], 19, 1e-9);
  EXPECT_NEAR(std::fabs(plane->GetPoint1()[1] - plane->GetOrigin()[1]), 10, 1e-9);
  EXPECT_NEAR(plane->GetPoint2()[2] - plane->GetOrigin()[2], 12, 1e-9);
  EXPECT_NEAR(axes->GetElement(1, 3), plane->GetOrigin()[1], 1e-9);

  path->SetSplitCount(4);
  path->SetPathPoints(points, true);
  ASSERT_TRUE(path->Update());
  const int c = path->GetCentreIndex();
  EXPECT_EQ(PipelineDataProbe::ShownIndex(path.get(), 0), c - 1);
  const uint64_t cuts = path->GetSectionCount();
  ASSERT_TRUE(path->PreviousIndex());
  EXPECT_EQ(path->GetSectionCount(), cuts + 1);  // one section per step
  EXPECT_EQ(PipelineDataProbe::ShownIndex(path.get(), 0), c - 2);
  EXPECT_EQ(PipelineDataProbe::ShownIndex(path.get(), 3), c + 1);
  EXPECT_NEAR(plane->GetOrigin()[0], 5 + c - 1, 1e-9);  // the plane follows the centre
  // Every shown section is the toolkit's reslice with its axes, the tilted ones too.
  path->SetObliqueAngle(0.3);
  for (int i = -1; i <= 2; ++i) {
    vtkImageData* shown = path->GetOutput(i);
    ASSERT_NE(shown, nullptr) << i;
    EXPECT_TRUE(pltest::SameImage(shown, CurvedPlainSection(volume, path->GetResliceAxes(i), shown))) << i;
  }
  ASSERT_TRUE(path->NextIndex());
  EXPECT_TRUE(pltest::SameImage(path->GetOutput(2),
                                CurvedPlainSection(volume, path->GetResliceAxes(2), path->GetOutput(2))));
  path->SetObliqueAngle(0);

  // Slicing tool along the path: a range whose last index lies below its first counts by its
  // length and steps down from the first index; a slab keeps the section's size.
  const double unit[3] = {1, 1, 1};
  EXPECT_EQ(path->SetSliceRange(10, 20, 5, unit, 0), 3);
  ASSERT_NE(path->GetSliceOutput(1), nullptr);
  EXPECT_NEAR(path->GetSliceAxes()->GetElement(0, 3), 5 + 15, 1e-9);
  EXPECT_EQ(path->SetSliceRange(20, 10, 5, unit, 0), 3);
  ASSERT_NE(path->GetSliceOutput(1), nullptr);
  EXPECT_NEAR(path->GetSliceAxes()->GetElement(0, 3), 5 + 15, 1e-9);
  ASSERT_NE(path->GetSliceOutput(2), nullptr);
  EXPECT_NEAR(path->GetSliceAxes()->GetElement(0, 3), 5 + 10, 1e-9);
  EXPECT_EQ(path->GetSliceOutput(5), nullptr);  // path index -5: before the first point
  EXPECT_EQ(path->SetSliceRange(20, 10, 5, unit, 3), 3);
  vtkImageData* slab = path->GetSliceOutput(0);
  ASSERT_NE(slab, nullptr);
  EXPECT_EQ(slab->GetDimensions()[0], 10);
  EXPECT_EQ(slab->GetDimensions()[1], 12);

  // A path object without points, or a centre beyond the last point, cuts nothing.
  vtkNew<vtkPoints> none;
  auto empty = CPipelinePath::New(3);
  empty->SetInputData(volume);
  empty->SetPathPoints(none, true);
  EXPECT_FALSE(empty->Update());
  EXPECT_EQ(empty->GetOutput(0), nullptr);

  vtkNew<vtkPoints> four;
  for (int i = 0; i < 4; ++i) four->InsertNextPoint(i, 0, 0);
  auto small = CPipelinePath::New(1);
  small->SetPathPoints(four, true);
  EXPECT_EQ(small->GetMiddleIndex(), 1);
  small->SetPathPoints(nullptr, true);
  EXPECT_EQ(small->GetMiddleIndex(), -1);
  EXPECT_FALSE(small->Update());  // no points: no section pass
}
