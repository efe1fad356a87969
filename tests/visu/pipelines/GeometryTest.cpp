// Reslice geometries and thick slabs against the toolkit's reslicer with the same axes.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include <vtkImageData.h>
#include <vtkImageReslice.h>
#include <vtkMatrix4x4.h>
#include <vtkSmartPointer.h>

#include "PipelineProbes.h"
#include "PipelineTestSupport.h"
#include "visu/pipelines/PipelineBase2D.h"

namespace {

// One row per volume axis, each holding three direction triples: the in-plane x, the in-plane y
// and the normal. Row 1 maps image x to +x and image y to +z, so a right-handed set forces its
// normal to -y, while rows 0 and 2 have positive normals.
const double kCosines[3][9] = {{0, 1, 0, 0, 0, 1, 1, 0, 0},
                               {1, 0, 0, 0, 0, 1, 0, -1, 0},
                               {1, 0, 0, 0, 1, 0, 0, 0, 1}};

// The axis doubles as the row index into the cosines. Nothing is updated here, so a test still has
// to choose a slice or a line before it reads images.
std::unique_ptr<CPipelineBase2D> MakeGeometry(vtkImageData* image, int axis, int split = 1,
                                              int count = 25) {
  auto g = CPipelineBase2D::New(count);
  g->SetInputData(image);
  g->SetResliceGeometry(kCosines[axis]);
  g->SetSplitCount(split);
  return g;
}

// The plain toolkit reslice of slice `s` along the geometry's axes.
vtkSmartPointer<vtkImageData> PlainSlice(vtkImageData* image, int axis, int s, int slab = 1) {
  auto r = vtkSmartPointer<vtkImageReslice>::New();
  r->SetInputData(image);
  r->SetInterpolationModeToLinear();
  // Two dimensions limit the output to the single slice through the axes origin set below.
  r->SetOutputDimensionality(2);
  const double* c = kCosines[axis];
  r->SetResliceAxesDirectionCosines(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8]);
  double o[3], sp[3];
  image->GetOrigin(o);
  image->GetSpacing(sp);
  double origin[3] = {o[0], o[1], o[2]};
  // Slices are counted along the positive volume axis, even for row 1 with its negative normal.
  // With origin 10 and spacing 2, slice 3 lies at 16.
  origin[axis] += s * sp[axis];
  r->SetResliceAxesOrigin(origin);
  if (slab > 1) {
    r->SetSlabModeToMean();
    r->SetSlabNumberOfSlices(slab);
  }
  r->Update();
  auto out = vtkSmartPointer<vtkImageData>::New();
  // The deep copy detaches the pixels from the reslicer, which is released on return.
  out->DeepCopy(r->GetOutput());
  return out;
}

}  // namespace

TEST(PipelineInput, ChangeFlags) {
  auto image = pltest::MakeRamp(4, 5, 6);
  auto g = CPipelineBase2D::New(1);
  g->SetInputData(image);
  EXPECT_TRUE(g->IsInputModified());
  EXPECT_TRUE(g->IsExtentChanged(0) && g->IsExtentChanged(1) && g->IsExtentChanged(2));
  ASSERT_TRUE(g->Update());
  g->ClearExtentChanged();
  EXPECT_FALSE(g->IsInputModified());
  g->SetInputData(image);  // same object, same time
  EXPECT_FALSE(g->IsInputModified());
  // Modified() raises the object's time stamp, so the same pointer counts as new input. Its
  // dimensions are the same, so no axis reports a changed extent.
  image->Modified();
  g->SetInputData(image);
  EXPECT_TRUE(g->IsInputModified());
  EXPECT_FALSE(g->IsExtentChanged(0) || g->IsExtentChanged(1) || g->IsExtentChanged(2));
  // Only the third dimension differs, 9 against 6, so only axis 2 may be flagged.
  auto taller = pltest::MakeRamp(4, 5, 9);
  g->SetInputData(taller);
  EXPECT_FALSE(g->IsExtentChanged(0) || g->IsExtentChanged(1));
  EXPECT_TRUE(g->IsExtentChanged(2));
  g->ClearExtentChanged();
  // Removing the input flags all three axes again and zeroes the extent.
  g->SetInputData(nullptr);
  EXPECT_EQ(g->GetInput(), nullptr);
  EXPECT_TRUE(g->IsExtentChanged(0) && g->IsExtentChanged(1) && g->IsExtentChanged(2));
  for (int i = 0; i < 6; ++i) EXPECT_EQ(g->GetExtent()[i], 0);
  EXPECT_FALSE(g->CopyFrom(nullptr));
}

TEST(OrthoGeometry, RingAndSetters) {
  auto g = CPipelineBase2D::New(25);
  ASSERT_TRUE(g);
  EXPECT_FALSE(g->SetSplitCount(0));
  EXPECT_TRUE(g->SetSplitCount(1));
  EXPECT_FALSE(g->IsModified());
  EXPECT_FALSE(g->SetSplitSpacing(0));
  ASSERT_TRUE(g->SetResliceGeometry(kCosines[1]));
  EXPECT_EQ(g->GetAxis(), 1);  // coronal: slices move along +y though the normal is -y
  EXPECT_DOUBLE_EQ(g->GetNormal()[1], 1.0);
  double c[9];
  ASSERT_TRUE(g->GetResliceGeometry(c));
  // Index 7 is the y component of the normal triple: the cosines come back as given, with -1,
  // although GetNormal reports +1.
  EXPECT_EQ(c[7], -1.0);
  auto image = pltest::MakeRamp(8, 8, 100);
  auto z = MakeGeometry(image, 2);
  ASSERT_TRUE(z->Update());
  // Slices run from 0 to 99, and an even count takes the lower middle: 99 / 2 gives 49.
  EXPECT_EQ(z->GetMiddleSlice(), 49);
  EXPECT_TRUE(z->SetSlicePosition(99));
  EXPECT_FALSE(z->SetSlicePosition(100));
}

// Every orthogonal slice equals the toolkit's own reslice bit for bit, on a volume with
// anisotropic spacing and a non-zero origin.
TEST(OrthoGeometry, SlicesMatchPlainReslice) {
  // Three different dimensions and spacings make any mix-up of axes show in the comparison.
  auto image = pltest::MakeRamp(13, 11, 9, 0.5, 0.75, 2.0);
  image->SetOrigin(-3, 4, 10);
  for (int axis = 0; axis < 3; ++axis) {
    auto g = MakeGeometry(image, axis);
    const int n = image->GetDimensions()[axis];
    for (int s = 0; s < n; ++s) {
      EXPECT_EQ(g->SetCentreSlice(s, true), s);
      EXPECT_TRUE(pltest::SameImage(g->GetOutput(0), PlainSlice(image, axis, s))) << axis << " " << s;
    }
  }
}

TEST(OrthoGeometry, SplitWindowStepsWithOneReslice) {
  auto image = pltest::MakeRamp(6, 6, 30);
  auto g = MakeGeometry(image, 2, 4);
  g->SetCentreSlice(10, true);
  ASSERT_TRUE(g->Update());
  auto shown = [&] {
    std::vector<int> s;
    for (int k = 0; k < g->GetImageCount(); ++k)
      s.push_back(PipelineDataProbe::ShownSlice(g.get(), k));
    return s;
  };
  // Four images around centre 10 cover offsets -1 to 2, one more after the centre than before it.
  EXPECT_EQ(shown(), (std::vector<int>{9, 10, 11, 12}));
  uint64_t runs = g->GetResliceRunCount();
  ASSERT_TRUE(g->NextSlice());
  // Slices 10, 11 and 12 stay in the window, so only 13 has to be resliced.
  EXPECT_EQ(g->GetResliceRunCount(), runs + 1);
  EXPECT_EQ(shown(), (std::vector<int>{10, 11, 12, 13}));
  for (int i = -1; i <= 2; ++i)
    EXPECT_TRUE(pltest::SameImage(g->GetOutput(i), PlainSlice(image, 2, 11 + i))) << i;
  runs = g->GetResliceRunCount();
  ASSERT_TRUE(g->PreviousSlice());
  ASSERT_TRUE(g->PreviousSlice());
  // Going back to 8..11 costs one run per step, although slice 9 was already made for the first
  // window.
  EXPECT_EQ(g->GetResliceRunCount(), runs + 2);
  EXPECT_EQ(shown(), (std::vector<int>{8, 9, 10, 11}));
  for (int i = -1; i <= 2; ++i)
    EXPECT_TRUE(pltest::SameImage(g->GetOutput(i), PlainSlice(image, 2, 9 + i))) << i;
  // GetOutput takes an offset from the centre, not a position, so 3 and -2 fall just outside the
  // window.
  EXPECT_EQ(g->GetOutput(3), nullptr);
  EXPECT_EQ(g->GetOutput(-2), nullptr);
}

TEST(OrthoGeometry, SplitLargerThanAxisAndEnds) {
  auto image = pltest::MakeRamp(5, 5, 10);
  auto g = MakeGeometry(image, 2, 25);
  g->SetCentreSlice(5, true);
  ASSERT_TRUE(g->Update());
  // The window is cut to the axis length: 25 requested, 10 slices available.
  EXPECT_EQ(g->GetImageCount(), 10);
  auto single = MakeGeometry(image, 2, 1);
  single->SetCentreSlice(9, true);
  ASSERT_TRUE(single->Update());
  EXPECT_FALSE(single->NextSlice());  // already the last slice
  EXPECT_EQ(single->GetCentreSlice(), 9);
  EXPECT_EQ(single->SetCentreSlice(12, false), 9);
  single->SetCentreSlice(0, true);
  EXPECT_FALSE(single->PreviousSlice());
}

TEST(OrthoGeometry, SliceLineCountAndSlab) {
  auto image = pltest::MakeRamp(20, 20, 20);
  auto g = MakeGeometry(image, 2, 1, 1);
  // The points also differ in x and y, but only the z distance of 10 counts. The full length,
  // about 14.3, would give 8 cross-sections at step 2 instead of 6.
  const double p[3] = {2, 3, 4}, q[3] = {12, 5, 14}, unit[3] = {1, 1, 1};
  EXPECT_EQ(g->SetSliceLine(p, q, 0, unit, 0), 1);
  // The ends lie 10 mm apart along the axial normal: cross-sections every 2 mm.
  EXPECT_EQ(g->SetSliceLine(p, q, 2, unit, 2), 6);
  // Only whole steps fit: heights 4, 7, 10 and 13, and the end at 14 is not reached.
  EXPECT_EQ(g->SetSliceLine(p, q, 3, unit, 4), 4);
  const double half[3] = {0.5, 0.5, 0.5};
  EXPECT_EQ(g->SetSliceLine(p, q, 2, half, 0), 3);  // 5 mm at half a millimetre per voxel
  // Step 0: one cross-section, through the first point.
  EXPECT_EQ(g->SetSliceLine(p, q, 0, unit, 0), 1);
  EXPECT_TRUE(pltest::SameImage(g->GetSliceOutput(0), PlainSlice(image, 2, 4)));
  // Every cross-section is the view's own slice at that height; ends in either order.
  EXPECT_EQ(g->SetSliceLine(q, p, 2, unit, 0), 6);
  // Counting starts at the first point passed, now at height 14, so index 1 lies one step down at
  // 12.
  EXPECT_TRUE(pltest::SameImage(g->GetSliceOutput(1), PlainSlice(image, 2, 12)));
  EXPECT_NE(g->GetSliceAxes(), nullptr);
}
