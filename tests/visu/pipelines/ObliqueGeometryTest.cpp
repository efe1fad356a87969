// Oblique and oriented reslice geometries against the toolkit's reslicer with the same axes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include <vtkImageData.h>
#include <vtkImageReslice.h>
#include <vtkMatrix4x4.h>
#include <vtkSmartPointer.h>
#include <vtkTransform.h>

#include "PipelineTestSupport.h"
#include "visu/pipelines/PipelineOblique.h"

namespace {

// The toolkit's reslice with the geometry's own axes and output sampling.
vtkSmartPointer<vtkImageData> Plain(vtkImageData* image, vtkMatrix4x4* axes, vtkImageData* like) {
  auto r = vtkSmartPointer<vtkImageReslice>::New();
  r->SetInputData(image);
  r->SetInterpolationModeToLinear();
  r->SetOutputDimensionality(2);
  r->TransformInputSamplingOff();
  r->SetBackgroundLevel(image->GetScalarRange()[0]);  // outside is air
  r->SetResliceAxes(axes);
  // The grid is taken from the image under test, so both pictures have the same pixels; the
  // comparison covers their values, not the choice of grid.
  r->SetOutputOrigin(like->GetOrigin());
  r->SetOutputSpacing(like->GetSpacing());
  r->SetOutputExtent(like->GetExtent());
  r->Update();
  auto out = vtkSmartPointer<vtkImageData>::New();
  // The copy no longer depends on the reslicer, which goes away when this function returns.
  out->DeepCopy(r->GetOutput());
  return out;
}

// Three rows of three: the plane's x direction, its y direction and its normal. Here the normal is
// +z, so a move along it changes only the z of the plane's origin.
const double kAxial[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

}  // namespace

TEST(ObliqueGeometry, OneImageSteppedInsideTheVolume) {
  auto image = pltest::MakeRamp(12, 10, 8);
  auto g = CPipelineOblic::New(1);
  g->SetInputData(image);
  // The y direction is (0, cos, sin) and the normal (0, -sin, cos), their cross product with x, so
  // the axes stay orthonormal and right-handed.
  const double tilted[9] = {1, 0, 0, 0, std::cos(0.3), std::sin(0.3), 0, -std::sin(0.3), std::cos(0.3)};
  ASSERT_TRUE(g->SetResliceGeometry(tilted));
  ASSERT_TRUE(g->CenterOnVolume());
  EXPECT_TRUE(g->SetSplitCount(4));
  vtkImageData* out = g->GetOutput(0);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(g->GetOutput(1), nullptr);  // a split count never shows more than one image
  EXPECT_TRUE(pltest::SameImage(out, Plain(image, g->GetResliceAxes(0), out)));
  // Copied by value, so that the next step can be measured against the old centre.
  const double centre[3] = {g->GetCentre()[0], g->GetCentre()[1], g->GetCentre()[2]};
  ASSERT_TRUE(g->NextSlice());
  // One step moves the centre by one unit along the normal, whose y part is -sin(0.3), about
  // -0.296.
  EXPECT_NEAR(g->GetCentre()[1], centre[1] - std::sin(0.3), 1e-12);
  EXPECT_TRUE(pltest::SameImage(g->GetOutput(0), Plain(image, g->GetResliceAxes(0), out)));
  int steps = 0;
  while (g->NextSlice()) ++steps;
  EXPECT_LT(steps, 10);
  // A refused step must leave the centre where the last accepted one put it.
  const double last[3] = {g->GetCentre()[0], g->GetCentre()[1], g->GetCentre()[2]};
  EXPECT_FALSE(g->NextSlice());
  EXPECT_EQ(g->GetCentre()[2], last[2]);
}

TEST(OrientedGeometry, WindowOfParallelPlanes) {
  auto image = pltest::MakeRamp(100, 100, 50);
  auto g = CPipelineOriented::New(25);
  g->SetInputData(image);
  const double centre[3] = {49.5, 49.5, 24.5};
  ASSERT_TRUE(g->SetPlaneGeometry(kAxial, centre));
  ASSERT_NE(g->GetOutput(0), nullptr);
  // The side is the volume's diagonal plus one: 100² + 100² + 50² = 22500, whose root is 150.
  EXPECT_EQ(g->GetImageSide(), 151);  // diagonal 150
  int dims[3];
  g->GetOutput(0)->GetDimensions(dims);
  EXPECT_EQ(dims[0], 151);
  EXPECT_EQ(dims[1], 151);

  g->SetSplitCount(3);
  g->SetSplitSpacing(2);
  ASSERT_NE(g->GetOutput(0), nullptr);
  const double z0 = g->GetOrigin()[2];
  // Index 0 is the centre plane; three planes at spacing 2 lie at z0 - 2, z0 and z0 + 2.
  for (int i = -1; i <= 1; ++i)
    EXPECT_DOUBLE_EQ(g->GetResliceAxes(i)->GetElement(2, 3), z0 + 2 * i) << i;

  // An even count has its extra plane on the positive side, so four planes run from -1 to 2. The
  // centre plane must not move, as z0 is still the one read above.
  g->SetSplitCount(4);
  g->SetSplitSpacing(1);
  ASSERT_NE(g->GetOutput(0), nullptr);
  for (int i = -1; i <= 2; ++i)
    EXPECT_DOUBLE_EQ(g->GetResliceAxes(i)->GetElement(2, 3), z0 + i) << i;
  // Read after an output was asked for, so that the difference counts the step alone. The window
  // goes from z0 - 1 … z0 + 2 to z0 - 2 … z0 + 1: three planes are in both and only z0 - 2 is new.
  const uint64_t runs = g->GetResliceRunCount();
  ASSERT_TRUE(g->PreviousSlice());
  EXPECT_EQ(g->GetResliceRunCount(), runs + 1);  // one reslice per step
  for (int i = -1; i <= 2; ++i)
    EXPECT_DOUBLE_EQ(g->GetResliceAxes(i)->GetElement(2, 3), z0 - 1 + i) << i;
  // Every image is compared after the step, so one left under its old index would show.
  for (int i = -1; i <= 2; ++i) {
    vtkImageData* out = g->GetOutput(i);
    EXPECT_TRUE(pltest::SameImage(out, Plain(image, g->GetResliceAxes(i), out))) << i;
  }
  EXPECT_NEAR(g->GetPlaneOffset(0), -1.0, 1e-9);  // one step below the volume centre
}

TEST(OrientedGeometry, TransformAndCopy) {
  auto image = pltest::MakeRamp(20, 20, 20);
  auto g = CPipelineOriented::New(3);
  g->SetInputData(image);
  const double centre[3] = {10, 10, 10};
  ASSERT_TRUE(g->SetPlaneGeometry(kAxial, centre));
  ASSERT_TRUE(g->Update());
  vtkNew<vtkTransform> turn;
  // Post-multiplying applies the calls in the order written: centre to the origin, turn, and back.
  // The point (10, 10, 10) thus stays fixed while the normal turns from z to the y axis.
  turn->PostMultiply();
  turn->Translate(-10, -10, -10);
  turn->RotateX(90);
  turn->Translate(10, 10, 10);
  ASSERT_TRUE(g->ApplyTransform(turn));
  EXPECT_NEAR(std::fabs(g->GetNormal()[1]), 1.0, 1e-9);
  // The copy is created with another count and given no plane of its own, so its matrix can only
  // come from CopyFrom.
  auto copy = CPipelineOriented::New(1);
  ASSERT_TRUE(copy->CopyFrom(g.get()));
  double a[16], b[16];
  ASSERT_TRUE(g->GetResliceMatrix(a));
  ASSERT_TRUE(copy->GetResliceMatrix(b));
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(a[i], b[i], 1e-12) << i;
  // A geometry of the other kind is refused.
  auto other = CPipelineOblic::New(1);
  EXPECT_FALSE(copy->CopyFrom(other.get()));
}

// Slicing tool of the oriented planes: cross-sections parallel to the centre plane, one step
// apart from the first point's plane, each the toolkit's reslice with its axes; a slab keeps
// the section's grid.
TEST(OrientedGeometry, SliceLineCrossSections) {
  auto image = pltest::MakeRamp(20, 20, 20);
  auto g = CPipelineOriented::New(3);
  g->SetInputData(image);
  const double a = 0.5;
  const double tilted[9] = {1, 0, 0, 0, std::cos(a), std::sin(a), 0, -std::sin(a), std::cos(a)};
  const double centre[3] = {10, 10, 10};
  ASSERT_TRUE(g->SetPlaneGeometry(tilted, centre));
  ASSERT_TRUE(g->Update());
  // The third row of the tilted axes, the direction along which sections are spaced.
  const double n[3] = {0, -std::sin(a), std::cos(a)};
  double p[3], q[3];
  for (int i = 0; i < 3; ++i) {
    p[i] = centre[i] - 3 * n[i];
    q[i] = centre[i] + 5 * n[i];
  }
  const double unit[3] = {1, 1, 1};
  // Both ends count: 8 / 2 + 1 = 5 sections, at offsets -3, -1, 1, 3 and 5 from the centre plane.
  EXPECT_EQ(g->SetSliceLine(p, q, 2, unit, 0), 5);  // 8 units at a step of 2
  vtkImageData* first = g->GetSliceOutput(0);
  ASSERT_NE(first, nullptr);
  vtkMatrix4x4* axes = g->GetSliceAxes();
  ASSERT_NE(axes, nullptr);
  double offset = 0;  // signed distance of the first section's plane from the centre plane
  // Projecting on the normal drops any shift within the plane, so the section's origin may lie
  // anywhere on it.
  for (int i = 0; i < 3; ++i) offset += (axes->GetElement(i, 3) - centre[i]) * n[i];
  EXPECT_NEAR(offset, -3, 1e-9);
  vtkImageData* second = g->GetSliceOutput(1);
  ASSERT_NE(second, nullptr);
  // The same matrix is read again: it now holds the axes of section 1, the last one asked for, one
  // step of 2 further on.
  offset = 0;
  for (int i = 0; i < 3; ++i) offset += (axes->GetElement(i, 3) - centre[i]) * n[i];
  EXPECT_NEAR(offset, -1, 1e-9);
  EXPECT_TRUE(pltest::SameImage(second, Plain(image, axes, second)));
  // Only the last argument changes, from 0 to 3; the number of sections stays the same.
  EXPECT_EQ(g->SetSliceLine(p, q, 2, unit, 3), 5);
  vtkImageData* slab = g->GetSliceOutput(1);
  ASSERT_NE(slab, nullptr);
  EXPECT_EQ(slab->GetDimensions()[0], g->GetImageSide());
  EXPECT_EQ(slab->GetScalarType(), image->GetScalarType());
}
