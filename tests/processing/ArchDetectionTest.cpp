#include <gtest/gtest.h>
#include <vtkImageCast.h>
#include <vtkImageData.h>
#include <vtkNew.h>
#include <vtkType.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "ArchDetectionTestVolume.h"
#include "ImageOpsTestSupport.h"
#include "image/ZDBuffer.h"
#include "image/ZDVolume.h"
#include "processing/ArchDetection.h"
#include "processing/FilterProgress.h"

namespace {

using imgtest::Get;
using imgtest::Set;

// Records every fraction and asks to stop once `cancelAt` is reached.
class RecordingProgress : public FilterProgress {
 public:
  explicit RecordingProgress(double cancelAt = 2.0) : cancelAt_(cancelAt) {}
  void Notify(double* fraction, bool* cancel) override {
    fractions.push_back(*fraction);
    if (*fraction >= cancelAt_) *cancel = true;
  }
  std::vector<double> fractions;

 private:
  double cancelAt_;
};

const std::vector<double> kAllFractions = {0.0, 0.05, 0.25, 0.35, 0.45, 0.55, 0.6,  0.65,
                                           0.7, 0.75, 0.8,  0.83, 0.85, 0.9,  0.95, 1.0};

struct Rect {
  int32_t x, y, size;
  bool Holds(int32_t px, int32_t py) const {
    return px >= x && px < x + size && py >= y && py < y + size;
  }
};

// A 64 x 64 volume of `background` with squares of other values in chosen slices.
struct SquareVolume {
  struct Square {
    int32_t z;
    Rect rect;
    int32_t value;
  };
  SquareVolume(int32_t depth, int bits, int32_t background, std::vector<Square> squares) {
    volume.Allocate(64, 64, depth, bits, true);
    for (int32_t z = 0; z < depth; ++z)
      for (int32_t y = 0; y < 64; ++y) {
        auto* row = reinterpret_cast<uint16_t*>(volume.RowAddress(y, z));
        for (int32_t x = 0; x < 64; ++x) {
          int32_t value = background;
          for (const Square& s : squares)
            if (s.z == z && s.rect.Holds(x, y)) value = s.value;
          row[x] = static_cast<uint16_t>(value);
        }
      }
  }
  ZDVolume volume;
};

// A 12-bit image of the volume's slice size, filled with `fill`.
void AllocateProjection(const ZDVolume& volume, ZDImage& projection, int32_t fill) {
  ASSERT_TRUE(projection.AllocateImage(volume.width, volume.height, 1, 12, 1));
  ASSERT_TRUE(FillBuffer2D(fill, projection));
}

double DistanceToPolyline(const ArchPointList& line, const ArchPoint& p) {
  double best = 1e300;
  for (size_t i = 0; i + 1 < line.size(); ++i) {
    const double dx = line[i + 1].x - line[i].x;
    const double dy = line[i + 1].y - line[i].y;
    const double length2 = dx * dx + dy * dy;
    double t = length2 > 0 ? ((p.x - line[i].x) * dx + (p.y - line[i].y) * dy) / length2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    best = std::min(best, std::hypot(line[i].x + t * dx - p.x, line[i].y + t * dy - p.y));
  }
  return best;
}

// ---------------------------------------------------------------------------------------------
// The whole detection on synthetic arches.

struct ArchCase {
  const char* name;
  double halfWidth, archDepth, angleDegrees, noise;
  int bits;
  int32_t bone;
  // Largest distance allowed between the curve and the true centre line. The curve is a
  // parabola in image axes, so a rotated arch is followed less closely; it must still stay on
  // the band (half its thickness is 10).
  double tolerance;
};

class ArchDetectionAccuracy : public ::testing::TestWithParam<ArchCase> {};

// Every part of the curve alongside the arch lies near the centre line (beyond the arch's ends
// the parabola runs on towards the border, which is wanted), and the curve runs along the whole
// arch.
void ExpectCurveOnArch(const archtest::SyntheticArch& arch, const ArchPointList& curve,
                       double tolerance) {
  ASSERT_GE(curve.size(), 2u);
  for (size_t i = 0; i + 1 < curve.size(); ++i)
    for (double t = 0; t <= 1.0; t += 0.05) {
      const ArchPoint p{curve[i].x + t * (curve[i + 1].x - curve[i].x),
                        curve[i].y + t * (curve[i + 1].y - curve[i].y)};
      const auto [u, distance] = arch.Nearest(p);
      if (std::abs(u) < arch.halfWidth - 1) {
        EXPECT_LE(distance, tolerance) << p.x << ", " << p.y;
      }
    }
  for (int k = -9; k <= 9; ++k) {
    const ArchPoint truth = arch.CentreAt(k * 0.1 * arch.halfWidth);
    EXPECT_LE(DistanceToPolyline(curve, truth), tolerance) << truth.x << ", " << truth.y;
  }
}

TEST_P(ArchDetectionAccuracy, CurveFollowsTheBandCentre) {
  const ArchCase& c = GetParam();
  archtest::SyntheticArch arch;
  arch.halfWidth = c.halfWidth;
  arch.archDepth = c.archDepth;
  arch.angleDegrees = c.angleDegrees;
  arch.noise = c.noise;
  arch.bits = c.bits;
  arch.bone = c.bone;
  ZDVolume volume;
  ASSERT_TRUE(arch.Fill(volume));

  ArchPointList curve;
  RecordingProgress progress;
  ASSERT_TRUE(DetectDentalArch(volume, curve, &progress));
  EXPECT_EQ(progress.fractions, kAllFractions);
  ASSERT_GE(curve.size(), 2u);

  // Every part of the curve alongside the arch lies near the centre line (beyond the arch's
  // ends the parabola runs on towards the border, which is wanted).
  for (size_t i = 0; i + 1 < curve.size(); ++i)
    for (double t = 0; t <= 1.0; t += 0.05) {
      const ArchPoint p{curve[i].x + t * (curve[i + 1].x - curve[i].x),
                        curve[i].y + t * (curve[i + 1].y - curve[i].y)};
      const auto [u, distance] = arch.Nearest(p);
      if (std::abs(u) < c.halfWidth - 1) {
        EXPECT_LE(distance, c.tolerance) << p.x << ", " << p.y;
      }
    }
  // And the curve runs along the whole arch.
  for (int k = -9; k <= 9; ++k) {
    const ArchPoint truth = arch.CentreAt(k * 0.1 * c.halfWidth);
    EXPECT_LE(DistanceToPolyline(curve, truth), c.tolerance) << truth.x << ", " << truth.y;
  }
}

INSTANTIATE_TEST_SUITE_P(Synthetic, ArchDetectionAccuracy,
                         ::testing::Values(ArchCase{"Medium", 80, 90, 0, 0, 12, 3000, 5},
                                           ArchCase{"Narrow", 50, 60, 0, 100, 12, 3000, 5},
                                           ArchCase{"Wide", 110, 100, 0, 100, 12, 3000, 5},
                                           ArchCase{"VeryNoisy", 80, 90, 0, 300, 12, 3000, 5},
                                           ArchCase{"OpenTowardsTop", 80, 90, 180, 100, 12, 3000,
                                                    5},
                                           ArchCase{"Sideways", 80, 90, 90, 100, 12, 3000, 5},
                                           ArchCase{"TurnedLeft", 80, 90, -8, 200, 12, 3000, 10},
                                           ArchCase{"TurnedRight", 80, 90, 8, 0, 12, 3000, 10},
                                           // Samples beyond 12 bits are clamped to 4095 first.
                                           ArchCase{"SixteenBits", 80, 90, 0, 100, 16, 9000, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

// A small head in a field of air, whose air is stored at a CT's value (-1000 HU) instead of 0: the
// slices are mostly air, and the caller's rescale tells the detection so.
TEST(ArchDetection, AirAtItsHounsfieldValueIsTakenAsAir) {
  archtest::SyntheticArch arch;
  arch.headRadius = 0.3;
  arch.halfWidth = 60;
  arch.archDepth = 60;
  arch.noise = 30;
  arch.air = 24;
  arch.tissue = 1064;
  arch.bone = 3000;
  ZDVolume volume;
  ASSERT_TRUE(arch.Fill(volume));
  ArchScanInfo scan;
  scan.hasRescale = true;
  scan.intercept = -1024.0;
  EXPECT_EQ(scan.AirLimit(), 224);

  ZDImage projection;
  ASSERT_TRUE(projection.AllocateImage(volume.width, volume.height, 1, 12, 1));
  ASSERT_TRUE(ProjectVolumeSlices(volume, scan, projection));
  // Only the band stands out: the head's soft tissue is not taken for bone.
  const std::vector<float> band = arch.BandDistance();
  size_t brightOffBand = 0;
  for (int32_t y = 0; y < volume.height; ++y)
    for (int32_t x = 0; x < volume.width; ++x)
      if (Get(projection, 0, x, y) > 0 && band[size_t(y) * volume.width + x] > arch.thickness / 2 + 2)
        ++brightOffBand;
  EXPECT_EQ(brightOffBand, 0u);

  ArchPointList curve;
  ASSERT_TRUE(DetectDentalArch(volume, scan, curve, nullptr));
  ExpectCurveOnArch(arch, curve, 5);
}

TEST(ArchDetection, VolumesWithoutArchFailWithoutCurve) {
  archtest::SyntheticArch noArch;
  noArch.withArch = false;
  noArch.noise = 150;
  ZDVolume soft;
  ASSERT_TRUE(noArch.Fill(soft));
  // Dense, but too small to be an arch: nothing survives the cleaning, so there is no edge.
  SquareVolume dot(8, 12, 1000, {{3, {30, 30, 8}, 3000}, {5, {30, 30, 8}, 3000}});
  ZDVolume eightBits;
  ASSERT_TRUE(eightBits.Allocate(64, 64, 4, 8, true));
  ASSERT_TRUE(eightBits.voxels != nullptr);
  ZDVolume empty;

  const struct {
    const char* name;
    const ZDVolume* volume;
    std::vector<double> fractions;
  } cases[] = {
      {"soft tissue only", &soft, {0.0, 0.05}},
      {"small dense dot", &dot.volume, {0.0, 0.05, 0.25, 0.35, 0.45, 0.55}},
      {"8-bit samples", &eightBits, {0.0, 0.05}},
      {"no voxels", &empty, {0.0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ArchPointList curve;
    RecordingProgress progress;
    EXPECT_FALSE(DetectDentalArch(*c.volume, curve, &progress));
    EXPECT_TRUE(curve.empty());
    EXPECT_EQ(progress.fractions, c.fractions);
  }
}

TEST(ArchDetection, CancelStopsAtTheNextStageBoundary) {
  archtest::SyntheticArch arch;
  arch.depth = 8;
  ZDVolume volume;
  ASSERT_TRUE(arch.Fill(volume));
  for (double cancelAt : {0.0, 0.25, 0.8}) {
    ArchPointList curve;
    RecordingProgress progress(cancelAt);
    EXPECT_FALSE(DetectDentalArch(volume, curve, &progress));
    EXPECT_TRUE(curve.empty());
    ASSERT_FALSE(progress.fractions.empty());
    EXPECT_EQ(progress.fractions.back(), cancelAt);
  }
}

// ---------------------------------------------------------------------------------------------
// Projection.

TEST(ArchDetectionProjection, SampledSlicesWeighMoreTowardsSliceZero) {
  const Rect a{8, 8, 14};
  const Rect b{36, 36, 14};
  const struct {
    const char* name;
    SquareVolume volume;
    std::vector<std::pair<Rect, int32_t>> expected;  // projection value inside each square
  } cases[] = {
      {"one slice: slice 0", {1, 12, 1000, {{0, a, 3000}}}, {{a, 4095}, {b, 0}}},
      {"two slices: slice 1 only",
       {2, 12, 1000, {{0, a, 3000}, {1, b, 3000}}},
       {{a, 0}, {b, 4095}}},
      // Slice 2 weighs 1 and slice 0 weighs 3.
      {"three slices", {3, 12, 1000, {{0, a, 3000}, {2, b, 3000}}}, {{a, 4095}, {b, 1365}}},
      // A slice of mostly air is cut at 2510.
      {"mostly air", {1, 12, 0, {{0, a, 2500}, {0, b, 2600}}}, {{a, 0}, {b, 4095}}},
      // Clamped to 12 bits; the level above the bright peak is lowered to 4095.
      {"16-bit samples", {1, 16, 3800, {{0, a, 60000}, {0, b, 4000}}}, {{a, 4095}, {b, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ZDImage projection;
    AllocateProjection(c.volume.volume, projection, 0);
    ASSERT_TRUE(ProjectVolumeSlices(c.volume.volume, projection));
    for (const auto& [rect, value] : c.expected)
      EXPECT_EQ(Get(projection, 0, rect.x + rect.size / 2, rect.y + rect.size / 2), value);
    EXPECT_EQ(Get(projection, 0, 30, 60), 0);
  }
}

// The same Hounsfield values give the same projection however they are stored, and the teeth
// end of the stack weighs more whichever it is.
TEST(ArchDetectionProjection, SameHounsfieldValuesGiveTheSameProjection) {
  archtest::SyntheticArch arch;
  arch.depth = 12;
  arch.noise = 40;
  arch.air = 24;       // -1000 HU as HU + 1024
  arch.tissue = 1064;  // 40 HU
  arch.bone = 2800;    // well below enamel, even with the noise
  ZDVolume stored;  // unsigned HU + 1024, intercept -1024: the reference
  ASSERT_TRUE(arch.Fill(stored));
  // Enamel-dense voxels in the lowest slices only: the teeth end when nobody says.
  for (int32_t z = 0; z < 2; ++z)
    for (int32_t x = 120; x < 136; ++x)
      reinterpret_cast<uint16_t*>(stored.RowAddress(200, z))[x] = 3500;
  ArchScanInfo reference;
  reference.hasRescale = true;
  reference.intercept = -1024;
  reference.teethEnd = ArchTeethEnd::FirstSlice;
  ZDImage expected;
  AllocateProjection(stored, expected, 0);
  ASSERT_TRUE(ProjectVolumeSlices(stored, reference, expected));
  ASSERT_GT(imgtest::PlaneSamples(expected, 0).size(), 0u);

  // The stored values turned into another storage (sample = (HU - intercept) / slope), in the
  // same or the reverse slice order.
  const auto restore = [&](bool isUnsigned, int bits, double slope, double intercept,
                           bool reversed, ZDVolume& out) {
    ASSERT_TRUE(out.Allocate(stored.width, stored.height, stored.depth, bits, isUnsigned));
    for (int32_t z = 0; z < stored.depth; ++z)
      for (int32_t y = 0; y < stored.height; ++y) {
        const auto* from = reinterpret_cast<const uint16_t*>(
            stored.RowAddress(y, reversed ? stored.depth - 1 - z : z));
        auto* to = reinterpret_cast<uint16_t*>(out.RowAddress(y, z));
        for (int32_t x = 0; x < stored.width; ++x) {
          const double hu = from[x] - 1024.0;
          const long sample = std::lround((hu - intercept) / slope);
          to[x] = isUnsigned ? static_cast<uint16_t>(sample)
                             : static_cast<uint16_t>(static_cast<int16_t>(sample));
        }
      }
  };
  const struct {
    const char* name;
    bool isUnsigned;
    int bits;
    double slope, intercept;
    bool reversed;
    ArchTeethEnd teethEnd;
  } cases[] = {
      {"signed HU", false, 16, 1.0, 0.0, false, ArchTeethEnd::Unknown},
      {"signed 12-bit HU", false, 12, 1.0, 0.0, false, ArchTeethEnd::FirstSlice},
      {"unsigned, intercept -2048, slope 0.5", true, 16, 0.5, -2048.0, false,
       ArchTeethEnd::Unknown},
      {"reversed, teeth end from the orientation", true, 12, 1.0, -1024.0, true,
       ArchTeethEnd::LastSlice},
      {"reversed, teeth end found", true, 12, 1.0, -1024.0, true, ArchTeethEnd::Unknown},
      {"signed and reversed", false, 16, 1.0, 0.0, true, ArchTeethEnd::Unknown},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ZDVolume volume;
    restore(c.isUnsigned, c.bits, c.slope, c.intercept, c.reversed, volume);
    ArchScanInfo scan;
    scan.hasRescale = true;
    scan.slope = c.slope;
    scan.intercept = c.intercept;
    scan.teethEnd = c.teethEnd;
    EXPECT_EQ(FindTeethEnd(volume, scan),
              c.reversed ? ArchTeethEnd::LastSlice : ArchTeethEnd::FirstSlice);
    ZDImage projection;
    AllocateProjection(volume, projection, 0);
    ASSERT_TRUE(ProjectVolumeSlices(volume, scan, projection));
    EXPECT_EQ(imgtest::PlaneSamples(projection, 0), imgtest::PlaneSamples(expected, 0));
    ArchPointList curve;
    ASSERT_TRUE(DetectDentalArch(volume, scan, curve, nullptr));
    ExpectCurveOnArch(arch, curve, 5);
  }
}

TEST(ArchDetection, TeethEndFollowsTheSliceNormal) {
  const struct {
    double normal[3];
    ArchTeethEnd end;
  } cases[] = {
      {{0, 0, 1}, ArchTeethEnd::FirstSlice},   // slices running up the patient
      {{0, 0, -2}, ArchTeethEnd::LastSlice},   // running down
      {{0, 0.5, -0.8}, ArchTeethEnd::LastSlice},
      {{0, 1, 0}, ArchTeethEnd::Unknown},      // coronal slices
      {{0, 0, 0}, ArchTeethEnd::Unknown},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TeethEndOfSliceNormal(c.normal), c.end)
        << c.normal[0] << " " << c.normal[1] << " " << c.normal[2];
}

TEST(ArchDetectionProjection, NothingBrightLeavesTheProjectionAtZero) {
  SquareVolume soft(5, 12, 1000, {});
  ZDImage projection;
  AllocateProjection(soft.volume, projection, 777);
  ASSERT_TRUE(ProjectVolumeSlices(soft.volume, projection));
  for (int64_t v : imgtest::PlaneSamples(projection, 0)) ASSERT_EQ(v, 0);
}

TEST(ArchDetectionProjection, RefusesUnfitProjectionsAndBrickVolumes) {
  SquareVolume volume(2, 12, 1000, {});
  ZDImage small;
  ASSERT_TRUE(small.AllocateImage(32, 64, 1, 12, 1));
  EXPECT_FALSE(ProjectVolumeSlices(volume.volume, small));
  ZDImage eightBit;
  ASSERT_TRUE(eightBit.AllocateImage(64, 64, 1, 8, 1));
  EXPECT_FALSE(ProjectVolumeSlices(volume.volume, eightBit));

  ZDVolume bricks;
  ASSERT_TRUE(bricks.Allocate(32, 32, 32, 12, true));
  ASSERT_TRUE(bricks.ToBrickLayout());
  ZDImage projection;
  AllocateProjection(bricks, projection, 0);
  EXPECT_FALSE(ProjectVolumeSlices(bricks, projection));
}

// ---------------------------------------------------------------------------------------------
// Image stages.

// A 12-bit projection of `size` x `size` filled by f(x, y).
template <class F>
void MakeProjection(ZDImage& image, int32_t size, F f) {
  imgtest::Make(image, size, size, 1, 12, [&](int, int x, int y) { return f(x, y); });
}

TEST(ArchDetectionStages, CleaningKeepsOnlyLargeBrightRegions) {
  const Rect large{10, 10, 60};  // 3600 pixels
  const Rect dim{80, 10, 60};    // large, but not above the mean by enough
  const Rect small{10, 90, 30};  // 900 pixels: an island
  ZDImage image;
  MakeProjection(image, 160, [&](int x, int y) -> int64_t {
    if (large.Holds(x, y)) return 3000;
    if (dim.Holds(x, y)) return 300;
    if (small.Holds(x, y)) return 3000;
    return 10;
  });
  ASSERT_TRUE(CleanProjection(image, image));
  EXPECT_EQ(image.bits, 16);
  for (int y = 0; y < 160; ++y)
    for (int x = 0; x < 160; ++x)
      ASSERT_EQ(Get(image, 0, x, y), large.Holds(x, y) ? 3000 : 0) << x << ", " << y;
}

TEST(ArchDetectionStages, EdgesFollowTheFootOfDenseRegions) {
  // A dense disc whose border falls off over 8 pixels, flattening out at its foot (convex).
  ZDImage disc;
  MakeProjection(disc, 96, [](int x, int y) -> int64_t {
    const double r = std::hypot(x - 48.0, y - 48.0);
    const double foot = std::clamp((28 - r) / 8, 0.0, 1.0);
    return static_cast<int64_t>(4000 * foot * foot);
  });
  ZDImage edges;
  ASSERT_TRUE(DetectArchEdges(disc, edges));
  EXPECT_EQ(edges.bits, 16);
  int count = 0;
  for (int y = 0; y < 96; ++y)
    for (int x = 0; x < 96; ++x) {
      const int64_t e = Get(edges, 0, x, y);
      ASSERT_TRUE(e == 0 || e == 1);
      if (e == 0) continue;
      ++count;
      const double r = std::hypot(x - 48.0, y - 48.0);
      EXPECT_TRUE(r > 19 && r < 28) << x << ", " << y;
    }
  EXPECT_GT(count, 60);

  // Without anything dense (or anything at all) no pixel is an edge.
  for (int64_t level : {int64_t{0}, int64_t{1200}}) {
    ZDImage flat;
    MakeProjection(flat, 64, [&](int x, int) { return x < 32 ? level : 0; });
    ASSERT_TRUE(DetectArchEdges(flat, edges));
    for (int64_t v : imgtest::PlaneSamples(edges, 0)) ASSERT_EQ(v, 0) << level;
  }
}

TEST(ArchDetectionStages, ClosingJoinsNearbyEdgesInsideTheEllipse) {
  ZDImage edges;
  imgtest::Make(edges, 128, 128, 1, 16, [](int, int x, int y) -> int64_t {
    const bool line = x >= 30 && x < 98 && (y == 60 || y == 70);
    const bool corner = x == 2 && y == 2;  // outside the inscribed ellipse
    return line || corner ? 1 : 0;
  });
  ASSERT_TRUE(CloseArchEdges(edges, edges));
  EXPECT_EQ(Get(edges, 0, 64, 65), 1);  // between the two lines
  EXPECT_EQ(Get(edges, 0, 64, 60), 1);
  EXPECT_EQ(Get(edges, 0, 64, 40), 0);
  EXPECT_EQ(Get(edges, 0, 2, 2), 0);
  EXPECT_EQ(Get(edges, 0, 20, 65), 0);
}

// ---------------------------------------------------------------------------------------------
// Exchange with the toolkit.

TEST(ArchDetectionExchange, ImagesRoundTripWithPaddedRows) {
  ZDImage image;  // default alignment: rows padded past 37 samples
  imgtest::Make(image, 37, 5, 1, 16, [](int, int x, int y) { return 1000 * y + x; });
  ASSERT_GT(image.stride, 37 * 2);
  vtkNew<vtkImageData> data;
  ASSERT_TRUE(ExportImageToVtk(&image, data));
  EXPECT_EQ(data->GetScalarType(), VTK_UNSIGNED_SHORT);
  int extent[6];
  data->GetExtent(extent);
  EXPECT_EQ(std::vector<int>(extent, extent + 6), (std::vector<int>{0, 36, 0, 4, 0, 0}));
  EXPECT_EQ(data->GetScalarComponentAsDouble(12, 3, 0, 0), 3012.0);

  ZDImage back;
  ASSERT_TRUE(ImportImageFromVtk(data, &back));
  EXPECT_EQ(back.bits, 16);
  EXPECT_EQ(back.stride, 37 * 2);
  EXPECT_EQ(imgtest::PlaneSamples(back, 0), imgtest::PlaneSamples(image, 0));
}

TEST(ArchDetectionExchange, ScalarTypesAndComponents) {
  ZDImage colour;
  imgtest::Make(colour, 4, 3, 3, 8, [](int c, int x, int y) { return 100 * c + 10 * y + x; });
  vtkNew<vtkImageData> data;
  ASSERT_TRUE(ExportImageToVtk(&colour, data));
  EXPECT_EQ(data->GetScalarType(), VTK_UNSIGNED_CHAR);
  ASSERT_EQ(data->GetNumberOfScalarComponents(), 3);
  EXPECT_EQ(data->GetScalarComponentAsDouble(2, 1, 0, 2), 212.0);
  ZDImage first;  // component 0 of every pixel
  ASSERT_TRUE(ImportImageFromVtk(data, &first));
  EXPECT_EQ(first.components, 1);
  EXPECT_EQ(first.bits, 8);
  EXPECT_EQ(Get(first, 0, 2, 1), 12);

  ZDImage signedImage;
  imgtest::Make(
      signedImage, 2, 2, 1, 16, [](int, int x, int) { return -5 + x; }, false);
  ASSERT_TRUE(ExportImageToVtk(&signedImage, data));
  EXPECT_EQ(data->GetScalarType(), VTK_SHORT);
  EXPECT_EQ(data->GetScalarComponentAsDouble(0, 0, 0, 0), -5.0);
  ZDImage wide;
  imgtest::Make(wide, 2, 2, 1, 32, [](int, int x, int) { return 70000 + x; });
  ASSERT_TRUE(ExportImageToVtk(&wide, data));
  EXPECT_EQ(data->GetScalarType(), VTK_INT);
  ASSERT_TRUE(ImportImageFromVtk(data, &first));
  EXPECT_EQ(first.bits, 32);
  EXPECT_EQ(Get(first, 0, 1, 1), 70001);

  // Float data is not taken and the image stays as it was.
  vtkNew<vtkImageData> floats;
  floats->SetExtent(0, 3, 0, 3, 0, 0);
  floats->AllocateScalars(VTK_FLOAT, 1);
  EXPECT_TRUE(ImportImageFromVtk(floats, &first));
  EXPECT_EQ(first.bits, 32);
  EXPECT_EQ(first.width, 2);

  EXPECT_TRUE(ExportImageToVtk(nullptr, data));
  EXPECT_TRUE(ExportImageToVtk(&wide, nullptr));
  EXPECT_FALSE(ImportImageFromVtk(nullptr, &first));
}

TEST(ArchDetectionExchange, VolumeFeedsAConsumerWithoutCopy) {
  ZDVolume volume;
  ASSERT_TRUE(volume.Allocate(5, 4, 3, 12, true));
  auto* voxels = reinterpret_cast<uint16_t*>(volume.voxels);
  for (int i = 0; i < 60; ++i) voxels[i] = static_cast<uint16_t>(i * 7);
  vtkNew<vtkImageCast> consumer;
  consumer->SetOutputScalarTypeToFloat();
  ASSERT_TRUE(ConnectVolumeToVtk(volume, consumer));
  consumer->Update();
  vtkImageData* out = consumer->GetOutput();
  int extent[6];
  out->GetExtent(extent);
  EXPECT_EQ(std::vector<int>(extent, extent + 6), (std::vector<int>{0, 4, 0, 3, 0, 2}));
  EXPECT_EQ(out->GetScalarComponentAsDouble(3, 2, 1, 0), (3 + 5 * 2 + 20 * 1) * 7.0);
  auto* input = vtkImageData::SafeDownCast(consumer->GetInputDataObject(0, 0));
  ASSERT_NE(input, nullptr);
  EXPECT_EQ(input->GetScalarPointer(), static_cast<void*>(volume.voxels));

  ZDVolume bricks;
  ASSERT_TRUE(bricks.Allocate(32, 32, 32, 16, true));
  ASSERT_TRUE(bricks.ToBrickLayout());
  EXPECT_FALSE(ConnectVolumeToVtk(bricks, consumer));
  EXPECT_FALSE(ConnectVolumeToVtk(volume, nullptr));
  EXPECT_FALSE(ConnectVolumeToVtk(ZDVolume(), consumer));
}

}  // namespace
