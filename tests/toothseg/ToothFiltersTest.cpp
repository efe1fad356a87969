// Slice filters, registration, active contours, contour geometry and the mask split on small
// synthetic slices with known answers.
#include <gtest/gtest.h>
#include <vtkImageData.h>
#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "image/ZDVolume.h"
#include "toothseg/ActiveContour.h"
#include "toothseg/Image2D.h"
#include "toothseg/ToothContours.h"
#include "toothseg/ToothFilters.h"
#include "toothseg/ToothMask.h"
#include "toothseg/ToothRegistration.h"
#include "toothseg/ToothSeed.h"
#include "toothseg/ToothSegmentation.h"
#include "toothseg/vtkContour.h"

namespace {

constexpr double kPixel = 0.3;

struct Disc {
  double cx, cy, r;  // pixels
  int value;
};

// A 16-bit slice of the background value with discs drawn over it (spacing 0.3 mm).
void MakeSlice(int w, int h, int background, const std::vector<Disc>& discs, Image2D& out,
               double originX = 0, double originY = 0) {
  const double origin[3] = {originX, originY, 0}, spacing[3] = {kPixel, kPixel, kPixel};
  ASSERT_TRUE(toothseg::AllocateImage2D16(w, h, origin, spacing, out));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int v = background;
      for (const Disc& d : discs)
        if (std::hypot(x - d.cx, y - d.cy) <= d.r) v = d.value;
      toothseg::Row16(out, y)[x] = static_cast<uint16_t>(v);
    }
}

// A closed contour: a circle of n points in millimetres at height z.
void MakeCircle(double cx, double cy, double r, int n, double z, vtkContour& contour) {
  vtkNew<vtkPoints> points;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * 3.14159265358979 * i / n;
    points->InsertNextPoint(cx + r * std::cos(a), cy + r * std::sin(a), z);
  }
  toothseg::SetClosedPolyline(contour.PolyData(), points);
}

TEST(ToothFilters, ExtremaEdgesThresholdAndCounts) {
  Image2D slice;
  MakeSlice(40, 40, 1000, {{20, 20, 10, 3000}}, slice);
  int lo = 0, hi = 0;
  ASSERT_TRUE(toothseg::ImageMinMax(slice, lo, hi));
  EXPECT_EQ(lo, 1000);
  EXPECT_EQ(hi, 3000);

  Image2D edge;
  ASSERT_TRUE(toothseg::EdgeImage(slice, lo, hi, edge));
  int elo = 0, ehi = 0;
  ASSERT_TRUE(toothseg::ImageMinMax(edge, elo, ehi));
  EXPECT_GE(elo, lo);
  EXPECT_LE(ehi, hi);
  // Strong edges map low, flat regions high.
  EXPECT_LT(toothseg::Row16(edge, 20)[10], toothseg::Row16(edge, 20)[20]);
  EXPECT_LT(toothseg::Row16(edge, 20)[30], toothseg::Row16(edge, 2)[2]);

  Image2D thresholded;
  ASSERT_TRUE(toothseg::ThresholdImage(slice, thresholded, 3000, 257));  // inclusive
  int inside = 0, all = 0;
  toothseg::CountNonZero(thresholded, inside);
  EXPECT_EQ(toothseg::Row16(thresholded, 20)[20], 257);
  EXPECT_EQ(toothseg::Row16(thresholded, 0)[0], 0);
  EXPECT_NEAR(inside, 3.14159 * 100, 20);
  toothseg::CountNonZero(slice, all);
  EXPECT_EQ(all, 1600);

  // A flat image: one value twice, and an edge image of that value.
  Image2D flat, flatEdge;
  MakeSlice(8, 8, 1234, {}, flat);
  ASSERT_TRUE(toothseg::ImageMinMax(flat, lo, hi));
  EXPECT_EQ(lo, 1234);
  EXPECT_EQ(hi, 1234);
  ASSERT_TRUE(toothseg::EdgeImage(flat, lo, hi, flatEdge));
  EXPECT_EQ(toothseg::Row16(flatEdge, 4)[4], 1234);

  double t = 0;
  ASSERT_TRUE(toothseg::OtsuThreshold(slice, 1000, 1.0, 4094.0, t));
  EXPECT_GT(t, 1000);
  EXPECT_LT(t, 3000);
  EXPECT_FALSE(toothseg::OtsuThreshold(slice, 0, 1.0, 4094.0, t));
}

TEST(ToothFilters, RegionsHolesAndDistance) {
  // Two discs of different size, and an annulus whose hole is filled.
  Image2D two;
  MakeSlice(60, 30, 0, {{12, 15, 8, 1}, {45, 15, 5, 1}}, two);
  std::vector<uint32_t> labels;
  std::vector<uint64_t> sizes;
  ASSERT_TRUE(toothseg::LabelRegions(two, labels, sizes));
  ASSERT_EQ(sizes.size(), 2u);
  EXPECT_GT(sizes[0], sizes[1]);
  EXPECT_EQ(labels[15 * 60 + 12], 1u);
  EXPECT_EQ(labels[15 * 60 + 45], 2u);

  Image2D annulus, filled;
  MakeSlice(40, 40, 0, {{20, 20, 12, 257}, {20, 20, 5, 0}}, annulus);
  ASSERT_EQ(toothseg::Row16(annulus, 20)[20], 0);
  ASSERT_TRUE(toothseg::FillHoles(annulus, filled));
  EXPECT_EQ(toothseg::Row16(filled, 20)[20], 257);
  EXPECT_EQ(toothseg::Row16(filled, 1)[1], 0);

  Image2D distance;
  ASSERT_TRUE(toothseg::DistanceImage(filled, 100, 900, distance));
  // Lowest on the outline of the region, highest far from it.
  EXPECT_LT(toothseg::Row16(distance, 20)[32], 200);
  EXPECT_EQ(toothseg::Row16(distance, 20)[20], 900);
  EXPECT_EQ(toothseg::Row16(distance, 2)[2], 900);
}

TEST(ToothFilters, DistanceOutlineIsWhereTheGradientPassesOnePerMillimetre) {
  // A square region: across its sides the 0/1 step has a gradient of 0.5 / spacing, at its
  // corners sqrt(2) times that. Only pixels above 1 per mm are outline: all of the rim at
  // 0.3 mm, only the corners at 0.5 mm (the sides, at exactly 1, are not), nothing at 1 mm.
  const struct {
    double spacing;
    int side, corner, middle;
  } cases[] = {{0.3, 100, 100, 900}, {0.5, 900, 100, 900}, {1.0, 100, 100, 100}};
  for (const auto& c : cases) {
    const double origin[3] = {0, 0, 0}, spacing[3] = {c.spacing, c.spacing, c.spacing};
    Image2D square, distance;
    ASSERT_TRUE(toothseg::AllocateImage2D16(40, 40, origin, spacing, square));
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x)
        toothseg::Row16(square, y)[x] = x >= 10 && x < 30 && y >= 10 && y < 30 ? 257 : 0;
    ASSERT_TRUE(toothseg::DistanceImage(square, 100, 900, distance));
    EXPECT_EQ(toothseg::Row16(distance, 20)[10], c.side) << c.spacing;
    EXPECT_EQ(toothseg::Row16(distance, 10)[10], c.corner) << c.spacing;
    EXPECT_EQ(toothseg::Row16(distance, 20)[20], c.middle) << c.spacing;
  }
}

TEST(ToothRegistration, IdenticalAndShiftedCrops) {
  Image2D fixed, moving;
  MakeSlice(40, 40, 1000, {{18, 20, 8, 2600}}, fixed);
  MakeSlice(40, 40, 1000, {{18, 20, 8, 2600}}, moving);
  double p[5] = {9, 9, 9, 9, 9};
  ASSERT_TRUE(toothseg::RegisterSlices(fixed, moving, p));
  EXPECT_NEAR(p[0], 0, 0.02);
  EXPECT_NEAR(p[3], 0, 0.05);
  EXPECT_NEAR(p[4], 0, 0.05);
  // Crops of different sizes start 1.5 mm apart (their centres) and meet where the discs do.
  Image2D larger;
  MakeSlice(50, 40, 1000, {{18, 20, 8, 2600}}, larger);
  ASSERT_TRUE(toothseg::RegisterSlices(fixed, larger, p));
  EXPECT_NEAR(p[1], 20 * kPixel, 1e-9);
  EXPECT_NEAR(p[3], 0, 0.15);
  EXPECT_NEAR(p[4], 0, 0.15);
  Image2D empty;
  EXPECT_FALSE(toothseg::RegisterSlices(empty, moving, p));
}

TEST(ToothActiveContour, SnapsToEdgeKeepsCountAndClosure) {
  ToothSegmentation segmentation;
  ASSERT_TRUE(segmentation.Initialize());
  Image2D slice, edge, distance, mask;
  MakeSlice(60, 60, 1000, {{30, 30, 12, 2600}}, slice);
  ASSERT_TRUE(toothseg::EdgeImage(slice, 1000, 2600, edge));
  MakeSlice(60, 60, 0, {{30, 30, 12, 257}}, mask);
  ASSERT_TRUE(toothseg::DistanceImage(mask, 1000, 2600, distance));
  vtkContour start, refined;
  // A circle 1 mm outside the disc's rim is pulled onto it.
  MakeCircle(30 * kPixel, 30 * kPixel, 12 * kPixel + 0.9, 60, 5.0, start);
  toothseg::ComputeContourNormals(start);
  ASSERT_TRUE(toothseg::RefineContour(segmentation, start, refined, edge, distance, 5.0f));
  vtkPolyData* out = refined.PolyData();
  ASSERT_EQ(out->GetNumberOfPoints(), 60);
  ASSERT_EQ(out->GetNumberOfLines(), 1);
  double mean = 0;
  for (vtkIdType i = 0; i < 60; ++i) {
    const double* p = out->GetPoint(i);
    mean += std::hypot(p[0] - 30 * kPixel, p[1] - 30 * kPixel) / 60;
    EXPECT_EQ(p[2], 5.0);
  }
  EXPECT_LT(mean, 12 * kPixel + 0.6);

  // Radius 0: each point lands on its own pixel's centre.
  segmentation.workingSearchRadius = 0;
  vtkContour offGrid, snapped;
  MakeCircle(9.05, 9.1, 2.0, 20, 1.0, offGrid);
  ASSERT_TRUE(toothseg::RefineContour(segmentation, offGrid, snapped, edge, distance, 1.0f));
  for (vtkIdType i = 0; i < 20; ++i) {
    const double* p = snapped.PolyData()->GetPoint(i);
    EXPECT_NEAR(std::remainder(p[0], kPixel), 0, 1e-4);
    EXPECT_NEAR(std::remainder(p[1], kPixel), 0, 1e-4);
  }
}

TEST(ToothActiveContour, LastPointLooksAtWhereTheFirstWas) {
  // A flat image and only the continuity term: each point goes to the pixel of its 3 x 3
  // window nearest the middle of its new previous and its old next neighbour. For the last
  // point that next neighbour is the first point as the pass found it, not as it left it.
  ToothSegmentation segmentation;
  ASSERT_TRUE(segmentation.Initialize());
  segmentation.workingSearchRadius = 1;
  segmentation.parameters.normalWeight = 0;
  const double origin[3] = {0, 0, 0}, spacing[3] = {1, 1, 1};
  Image2D flat;
  ASSERT_TRUE(toothseg::AllocateImage2D16(16, 16, origin, spacing, flat));
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) toothseg::Row16(flat, y)[x] = 500;
  vtkNew<vtkPoints> points;
  for (const auto& [x, y] : std::vector<std::array<double, 2>>{{4, 11}, {3, 6}, {3, 9}, {9, 9}})
    points->InsertNextPoint(x, y, 2.0);
  vtkContour start, refined;
  toothseg::SetClosedPolyline(start.PolyData(), points);
  ASSERT_TRUE(toothseg::RefineContour(segmentation, start, refined, flat, flat, 2.0f));
  const std::array<double, 2> expected[] = {{6, 9}, {5, 8}, {5, 8}, {7, 9}};
  ASSERT_EQ(refined.PolyData()->GetNumberOfPoints(), 4);
  for (vtkIdType i = 0; i < 4; ++i) {
    const double* p = refined.PolyData()->GetPoint(i);
    EXPECT_EQ(p[0], expected[i][0]) << i;
    EXPECT_EQ(p[1], expected[i][1]) << i;
  }
}

TEST(ToothContours, ExtrapolationDensifyWarpAndRigidMove) {
  // Corners moving linearly keep moving by the same step; equal heights predict nothing.
  const double a[3] = {1, 2, 0}, b[3] = {2, 4, 1}, c[3] = {3, 6, 2};
  double out[2];
  ASSERT_TRUE(toothseg::ExtrapolateCorner(a, b, c, out));
  EXPECT_NEAR(out[0], 1, 1e-9);
  EXPECT_NEAR(out[1], 2, 1e-9);
  const double same[3] = {3, 6, 1};
  toothseg::ExtrapolateCorner(a, b, same, out);
  EXPECT_EQ(out[0], 0);

  vtkContour square;
  vtkNew<vtkPoints> points;
  for (const auto& p : std::vector<std::array<double, 2>>{{0, 0}, {2, 0}, {2, 2}, {0, 2}})
    points->InsertNextPoint(p[0], p[1], 4.0);
  toothseg::SetClosedPolyline(square.PolyData(), points);
  ASSERT_TRUE(toothseg::DensifyContour(square));
  EXPECT_EQ(square.PolyData()->GetNumberOfPoints(), 7);  // a midpoint before each far corner

  // Backtracking shift (-1, -1, 1, 1): the box grows by 0.1 mm each side.
  vtkContour warped;
  const double grow[4] = {-1, -1, 1, 1};
  ASSERT_TRUE(toothseg::WarpContour(square, grow, warped));
  double bounds[6];
  warped.PolyData()->GetBounds(bounds);
  EXPECT_NEAR(bounds[0], -0.1, 1e-6);
  EXPECT_NEAR(bounds[1], 2.1, 1e-6);
  EXPECT_NEAR(bounds[3], 2.1, 1e-6);

  // A rigid move by a translation alone moves the contour back by it.
  vtkContour moved;
  const double rigid[5] = {0, 1, 1, 0.5, -0.25};
  ASSERT_TRUE(toothseg::ApplyRigidTransform(square, rigid, moved));
  moved.PolyData()->GetBounds(bounds);
  EXPECT_NEAR(bounds[0], -0.5, 1e-9);
  EXPECT_NEAR(bounds[2], 0.25, 1e-9);

  // No parent: no predicted shift.
  double shift[4] = {5, 5, 5, 5};
  ASSERT_TRUE(toothseg::PredictContourShift(square, shift));
  EXPECT_EQ(shift[0], 0);
  EXPECT_EQ(shift[3], 0);
}

TEST(ToothMask, BrightToothMaskAndSplit) {
  ToothSegmentation segmentation;
  ASSERT_TRUE(segmentation.Initialize());
  segmentation.random.seed(5);
  segmentation.minIntensity = 900;
  segmentation.maxIntensity = 3400;
  // Two roots side by side inside one contour: the mask splits into two contours.
  Image2D crop, mask;
  MakeSlice(60, 40, 1500, {{20, 20, 8, 2600}, {40, 20, 8, 2600}}, crop);
  vtkContour around;
  MakeCircle(30 * kPixel, 20 * kPixel, 17 * kPixel, 80, 6.0, around);
  double mean = 0;
  ASSERT_TRUE(toothseg::ToothMask(segmentation, around, crop, false, mean, mask));
  // The band holds the roots and the brightest bone between them.
  EXPECT_GT(mean, 1700);
  EXPECT_LT(mean, 2600);
  EXPECT_EQ(toothseg::Row16(mask, 20)[20], 257);
  EXPECT_EQ(toothseg::Row16(mask, 20)[30], 0);
  std::vector<std::unique_ptr<vtkContour>> parts;
  bool split = false;
  ASSERT_TRUE(toothseg::SplitContour(segmentation, mask, around, split, parts));
  EXPECT_TRUE(split);
  ASSERT_EQ(parts.size(), 2u);
  for (const auto& part : parts) EXPECT_EQ(part->Parent(), nullptr);

  // Without the permission to split, the contour goes through as it is.
  segmentation.parameters.allowSplit = false;
  parts.clear();
  ASSERT_TRUE(toothseg::SplitContour(segmentation, mask, around, split, parts));
  EXPECT_FALSE(split);
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(parts[0]->PolyData()->GetNumberOfPoints(), 80);

  // Nothing in the band (all above the maximum): a failure with a zero mean, never a sum
  // posing as a mean.
  Image2D dark;
  MakeSlice(30, 30, 3500, {}, dark);
  vtkContour small;
  MakeCircle(15 * kPixel, 15 * kPixel, 5 * kPixel, 40, 6.0, small);
  EXPECT_FALSE(toothseg::ToothMask(segmentation, small, dark, true, mean, mask));
  EXPECT_EQ(mean, 0);
}

TEST(ToothMask, SpreadUsesTheTunedExpression) {
  // (x, y, v) samples and plane a x + b y + c; the spread is
  // sqrt(sum((v - a x + b y + c)^2 / (n - 1)) / n).
  struct Case {
    std::vector<double> xs, ys, vs;
    double a, b, c, spread;
  };
  const Case cases[] = {
      // Flat plane at 10: the terms are v + c = 20, 22, 24.
      {{0, 1, 2}, {0, 0, 0}, {10, 12, 14}, 0, 0, 10, std::sqrt((400.0 + 484 + 576) / 2 / 3)},
      // A slope in y enters with its sign flipped: 2 + 4 y + 0 = 2, 6.
      {{0, 0}, {0, 1}, {2, 2}, 0, 4, 0, std::sqrt((4.0 + 36) / 1 / 2)},
      // A slope in x keeps its sign: 5 - 2 x = 5, 3.
      {{0, 1}, {0, 0}, {5, 5}, 2, 0, 0, std::sqrt((25.0 + 9) / 1 / 2)},
      // Fewer than two samples have no spread.
      {{0}, {0}, {7}, 0, 0, 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(toothseg::SampleSpread(c.xs, c.ys, c.vs, c.a, c.b, c.c), c.spread, 1e-4)
        << c.vs.size() << " samples";
}

TEST(ToothSlicePropagation, ShortContoursAreDroppedAndSlicesOutsideFail) {
  ZDVolume volume;
  ASSERT_TRUE(volume.Allocate(40, 40, 10, 12, true));
  ToothSegmentation segmentation;
  ASSERT_TRUE(segmentation.Initialize());
  const double spacing[3] = {kPixel, kPixel, kPixel};
  ASSERT_TRUE(segmentation.SetVolume(&volume, spacing));
  ToothSegmentation::ContourList previous, next;
  previous.push_back(std::make_unique<vtkContour>());
  MakeCircle(6, 6, 2, 15, 1.5, *previous.back());
  bool split = false, proceed = true;
  ASSERT_TRUE(segmentation.SegmentSlice(6 * kPixel, 6, previous, next, split, false, false,
                                        false, proceed));
  EXPECT_TRUE(next.empty());
  EXPECT_FALSE(proceed);
  // The companion slice of slice 9 toward higher slices lies outside the volume.
  EXPECT_FALSE(segmentation.SegmentSlice(9 * kPixel, 9, previous, next, split, false, false,
                                         false, proceed));
}

TEST(ToothSeed, LevelFromTheSampledHistogram) {
  // Uniform boxes: the band stops at the peak (the first and last bins are dropped, so bins
  // count from value 10); levels above 1500 are capped.
  const struct {
    int value;
    int level;
  } cases[] = {{500, 490}, {1200, 1190}, {2000, 1500}, {5, 0}};
  for (const auto& c : cases) {
    ZDVolume box;
    ASSERT_TRUE(box.Allocate(8, 8, 4, 12, true));
    for (int32_t z = 0; z < 4; ++z)
      for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x)
          reinterpret_cast<uint16_t*>(box.RowAddress(y, z))[x] = static_cast<uint16_t>(c.value);
    std::mt19937 random(1);
    int level = -1;
    ASSERT_TRUE(toothseg::EstimateToothLevel(box, level, random));
    EXPECT_EQ(level, c.level) << c.value;
  }
}

TEST(ToothSeed, BrightestSliceOfTheResampledBox) {
  // 4 x 4 x 5 samples, range 0 .. 1000, so only samples above 500 count. Slice 0 has none;
  // slices 1 to 3 have 600, 900 and 850 on the visited 3 x 3 corner, and slice 3 has 1000 on
  // its last column and row, which are not visited (nor is the last slice).
  vtkNew<vtkImageData> image;
  image->SetDimensions(4, 4, 5);
  image->AllocateScalars(VTK_UNSIGNED_SHORT, 1);
  const int inner[5] = {0, 600, 900, 850, 1000};
  for (int z = 0; z < 5; ++z)
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) {
        const bool border = x == 3 || y == 3;
        const int v = border ? (z == 3 || z == 4 ? 1000 : 0) : inner[z];
        *static_cast<uint16_t*>(image->GetScalarPointer(x, y, z)) = static_cast<uint16_t>(v);
      }
  // The brightest slice is 2: a first slice without a counted sample does not keep index 0,
  // and the unvisited border does not lift slice 3. The seed's slice counts in tenths.
  const struct {
    double seedSlice;
    bool above;
  } cases[] = {{5, false}, {20, false}, {25, true}, {35, true}};
  for (const auto& c : cases)
    EXPECT_EQ(toothseg::IsSeedAboveBrightestSlice(image, c.seedSlice), c.above) << c.seedSlice;
  // One slice: nothing is visited and the brightest index is 0.
  vtkNew<vtkImageData> flat;
  flat->SetDimensions(4, 4, 1);
  flat->AllocateScalars(VTK_UNSIGNED_SHORT, 1);
  std::fill_n(static_cast<uint16_t*>(flat->GetScalarPointer()), 16, uint16_t{700});
  EXPECT_FALSE(toothseg::IsSeedAboveBrightestSlice(flat, 0));
  EXPECT_TRUE(toothseg::IsSeedAboveBrightestSlice(flat, 1));
}

TEST(ToothSeed, BoxMovesInsideTheVolume) {
  ZDVolume volume;
  ASSERT_TRUE(volume.Allocate(50, 40, 6, 12, true));
  const int half[3] = {10, 10, 4};
  ZDVolume box;
  int origin[3];
  // Near the x border the box shifts inward; z is thinner than 2 h + 1 and is taken whole.
  const double seed[3] = {2.5, 20.7, 3};
  ASSERT_TRUE(toothseg::CutSeedBox(seed, volume, half, box, origin));
  EXPECT_EQ(box.width, 20);
  EXPECT_EQ(box.height, 20);
  EXPECT_EQ(box.depth, 6);
  EXPECT_EQ(origin[0], 0);
  EXPECT_EQ(origin[1], 10);
  EXPECT_EQ(origin[2], 0);
  const double far[3] = {49.9, 39, 0};
  ASSERT_TRUE(toothseg::CutSeedBox(far, volume, half, box, origin));
  EXPECT_EQ(origin[0], 30);
  EXPECT_EQ(origin[1], 20);
}

}  // namespace
