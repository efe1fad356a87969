// The arch detection on a real head CT with teeth, stored unsigned or signed and with the teeth
// at either end of the stack: the curve follows the teeth and ends a little past them.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "TestData.h"
#include "image/ZDBuffer.h"
#include "image/ZDPng.h"
#include "image/ZDVolume.h"
#include "processing/ArchDetection.h"

namespace {

// The example project of a head CT: a gzip'd tar holding the raw voxels.
const char* const kHeadProject = "/usr/share/doc/invesalius-examples/examples/Cranium.inv3";
constexpr int32_t kHeadWidth = 256;
constexpr int32_t kHeadHeight = 256;
constexpr int32_t kHeadDepth = 108;
constexpr double kHeadSpacing = 0.95703125;
// Samples are HU + 1024, clamped to 12 bits.
constexpr double kHeadIntercept = -1024.0;

// The voxels of the head as little-endian int16 HU, slice after slice (slice 0 at the teeth);
// empty when the file is absent or not as expected.
std::vector<int16_t> ReadHeadVoxels() {
  std::vector<int16_t> voxels;
  gzFile file = gzopen(kHeadProject, "rb");
  if (file == nullptr) return voxels;
  char header[512];
  while (gzread(file, header, sizeof header) == static_cast<int>(sizeof header)) {
    if (header[0] == '\0') break;
    const std::string name(header, strnlen(header, 100));
    const uint64_t size = std::strtoull(std::string(header + 124, 12).c_str(), nullptr, 8);
    const uint64_t padded = (size + 511) / 512 * 512;
    const uint64_t expected = uint64_t{kHeadWidth} * kHeadHeight * kHeadDepth * 2;
    if (name.size() >= 10 && name.compare(name.size() - 10, 10, "matrix.dat") == 0 &&
        size == expected) {
      std::vector<uint8_t> bytes(padded);
      if (gzread(file, bytes.data(), static_cast<unsigned>(padded)) ==
          static_cast<int>(padded)) {
        voxels.resize(size / 2);
        for (size_t i = 0; i < voxels.size(); ++i)
          voxels[i] = static_cast<int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
      }
      break;
    }
    if (gzseek(file, static_cast<z_off_t>(padded), SEEK_CUR) < 0) break;
  }
  gzclose(file);
  return voxels;
}

const std::vector<int16_t>& HeadVoxels() {
  static const std::vector<int16_t> voxels = ReadHeadVoxels();
  return voxels;
}

#define REQUIRE_HEAD_CT()                                                                 \
  do {                                                                                    \
    if (HeadVoxels().empty())                                                             \
      GTEST_SKIP() << "the example head CT is not installed (" << kHeadProject            \
                   << ", package invesalius-examples)";                                   \
  } while (0)

int16_t HeadHu(int32_t x, int32_t y, int32_t z) {
  return HeadVoxels()[(static_cast<size_t>(z) * kHeadHeight + y) * kHeadWidth + x];
}

// How a slab of the head is stored: unsigned 12-bit HU + 1024 with an intercept of -1024 (as the
// demo series), or signed HU without a rescale (air at -1000).
enum class Storage { Unsigned, Signed };

// Slices first .. first + count - 1 of the head, in reverse order when `flipped` (the teeth then
// lie at the last slice).
bool MakeSlab(int32_t first, int32_t count, bool flipped, Storage storage, ZDVolume& volume,
              bool faceUp = false, bool mirrored = false) {
  const bool isUnsigned = storage == Storage::Unsigned;
  if (!volume.Allocate(kHeadWidth, kHeadHeight, count, isUnsigned ? 12 : 16, isUnsigned))
    return false;
  for (int32_t k = 0; k < count; ++k) {
    const int32_t z = first + (flipped ? count - 1 - k : k);
    for (int32_t y = 0; y < kHeadHeight; ++y) {
      auto* row = reinterpret_cast<uint16_t*>(volume.RowAddress(faceUp ? kHeadHeight - 1 - y : y, k));
      for (int32_t x = 0; x < kHeadWidth; ++x)
        row[mirrored ? kHeadWidth - 1 - x : x] = isUnsigned ? static_cast<uint16_t>(
                                  std::clamp(HeadHu(x, y, z) - int(kHeadIntercept), 0, 4095))
                            : static_cast<uint16_t>(HeadHu(x, y, z));
    }
  }
  return true;
}

ArchScanInfo HeadScan(Storage storage = Storage::Unsigned) {
  ArchScanInfo scan;
  scan.hasRescale = true;
  scan.slope = 1.0;
  scan.intercept = storage == Storage::Unsigned ? kHeadIntercept : 0.0;
  scan.pixelSpacing = kHeadSpacing;
  return scan;
}

// Tooth pixels: columns of the slab holding enamel or dentin (at least this many HU).
constexpr int16_t kToothHu = 2000;
std::vector<uint8_t> ToothPixels(int32_t first, int32_t count) {
  std::vector<uint8_t> tooth(static_cast<size_t>(kHeadWidth) * kHeadHeight, 0);
  for (int32_t z = first; z < first + count; ++z)
    for (int32_t y = 0; y < kHeadHeight; ++y)
      for (int32_t x = 0; x < kHeadWidth; ++x)
        if (HeadHu(x, y, z) >= kToothHu) tooth[static_cast<size_t>(y) * kHeadWidth + x] = 1;
  return tooth;
}

// Points along the polyline at about one pixel apart.
std::vector<ArchPoint> Walk(const ArchPointList& line) {
  std::vector<ArchPoint> points;
  for (size_t i = 0; i + 1 < line.size(); ++i) {
    const double length = std::hypot(line[i + 1].x - line[i].x, line[i + 1].y - line[i].y);
    const int steps = std::max(1, static_cast<int>(std::ceil(length)));
    for (int s = 0; s < steps; ++s)
      points.push_back({line[i].x + (line[i + 1].x - line[i].x) * s / steps,
                        line[i].y + (line[i + 1].y - line[i].y) * s / steps});
  }
  if (!line.empty()) points.push_back(line.back());
  return points;
}

double DistanceToTooth(const std::vector<uint8_t>& tooth, const ArchPoint& p) {
  double best = 1e9;
  for (int32_t y = 0; y < kHeadHeight; ++y)
    for (int32_t x = 0; x < kHeadWidth; ++x)
      if (tooth[static_cast<size_t>(y) * kHeadWidth + x] != 0)
        best = std::min(best, std::hypot(x - p.x, y - p.y));
  return best;
}

// The slab's projection in gray, its tooth pixels in green and the curve in red; saved under
// $ZD_TEST_PICTURES when set (to be looked at), else in a temporary folder.
void SaveOverlay(const ZDVolume& slab, const ArchScanInfo& scan, const std::vector<uint8_t>& tooth,
                 const ArchPointList& curve, const std::string& name) {
  ZDImage projection;
  ASSERT_TRUE(projection.AllocateImage(slab.width, slab.height, 1, 12, 1));
  ASSERT_TRUE(ProjectVolumeSlices(slab, scan, projection));
  ZDImage picture;
  ASSERT_TRUE(picture.AllocateImage(slab.width, slab.height, 3, 8, 1));
  for (int32_t y = 0; y < slab.height; ++y)
    for (int32_t x = 0; x < slab.width; ++x) {
      uint16_t value;
      std::memcpy(&value, projection.planes[0] + projection.RowOffset(y) + 2 * x, 2);
      const auto gray = static_cast<uint8_t>(value >> 4);
      const bool isTooth = tooth[static_cast<size_t>(y) * slab.width + x] != 0;
      picture.planes[0][picture.RowOffset(y) + x] = gray;
      picture.planes[1][picture.RowOffset(y) + x] = isTooth ? std::max<uint8_t>(gray, 160) : gray;
      picture.planes[2][picture.RowOffset(y) + x] = gray;
    }
  for (const ArchPoint& p : Walk(curve)) {
    const auto x = static_cast<int32_t>(std::lround(p.x));
    const auto y = static_cast<int32_t>(std::lround(p.y));
    if (x < 0 || y < 0 || x >= slab.width || y >= slab.height) continue;
    picture.planes[0][picture.RowOffset(y) + x] = 255;
    picture.planes[1][picture.RowOffset(y) + x] = 0;
    picture.planes[2][picture.RowOffset(y) + x] = 0;
  }
  const char* keep = std::getenv("ZD_TEST_PICTURES");
  const std::string dir = keep != nullptr && *keep != '\0' ? keep : zdtest::MakeTempDir();
  const std::string path = dir + "/" + name + ".png";
  ZDImageCodec_LibPNG png;
  EXPECT_TRUE(png.Save(picture, path, nullptr, nullptr, 0)) << path;
  std::printf("arch picture: %s\n", path.c_str());
}

struct SlabCase {
  const char* name;
  int32_t first, count;
  bool flipped;
  Storage storage;
  // Whether the caller tells where the teeth are (from the slices' orientation).
  bool endKnown;
};

class HeadCtArch : public ::testing::TestWithParam<SlabCase> {};

// However the slab is stored and whichever end holds the teeth, the curve follows them in front
// and its arms end a few millimetres past the last teeth (they used to run on to the image's
// inscribed circle, through the cheeks).
TEST_P(HeadCtArch, CurveFollowsTheTeethAndEndsPastTheLastOnes) {
  REQUIRE_HEAD_CT();
  const SlabCase& c = GetParam();
  ZDVolume slab;
  ASSERT_TRUE(MakeSlab(c.first, c.count, c.flipped, c.storage, slab));
  ArchScanInfo scan = HeadScan(c.storage);
  if (c.endKnown) scan.teethEnd = c.flipped ? ArchTeethEnd::LastSlice : ArchTeethEnd::FirstSlice;
  ArchPointList curve;
  const bool found = DetectDentalArch(slab, scan, curve, nullptr);
  // Tooth pixels of the slices that hold teeth (the lowest ones), whatever the slab.
  const std::vector<uint8_t> tooth = ToothPixels(0, 30);
  SaveOverlay(slab, scan, tooth, curve, c.name);
  ASSERT_TRUE(found);
  ASSERT_GE(curve.size(), 2u);
  // Along the teeth (the front of the face is at the bottom of the image): at least 40 mm of
  // the curve, most of it within 4 mm of a tooth.
  int32_t topOfTeeth = kHeadHeight;
  for (int32_t y = kHeadHeight / 2; y < kHeadHeight && topOfTeeth == kHeadHeight; ++y)
    for (int32_t x = 0; x < kHeadWidth; ++x)
      if (tooth[static_cast<size_t>(y) * kHeadWidth + x] != 0) topOfTeeth = y;
  size_t alongTeeth = 0;
  size_t near = 0;
  double length = 0.0;
  double awayFromTeeth = 0.0;
  const std::vector<ArchPoint> walk = Walk(curve);
  for (size_t i = 0; i < walk.size(); ++i) {
    const double step = i == 0 ? 0.0 : std::hypot(walk[i].x - walk[i - 1].x, walk[i].y - walk[i - 1].y);
    const double distance = DistanceToTooth(tooth, walk[i]) * kHeadSpacing;
    length += step * kHeadSpacing;
    if (distance > kArchToothReachMm + 2.0) awayFromTeeth += step * kHeadSpacing;
    if (walk[i].y < topOfTeeth) continue;
    ++alongTeeth;
    if (distance <= 4.0) ++near;
  }
  std::printf("%s: %.0f mm of curve, %.0f mm of it away from the teeth\n", c.name, length,
              awayFromTeeth);
  EXPECT_GE(alongTeeth * kHeadSpacing, 40.0);
  EXPECT_GE(near, alongTeeth * 8 / 10) << near << " of " << alongTeeth;
  // Both arms end about the margin past the teeth (a little more where the curve leaves them
  // at a slant).
  EXPECT_LE(awayFromTeeth, 2 * kArchArmMarginMm + 6.0);
}

INSTANTIATE_TEST_SUITE_P(
    Cranium, HeadCtArch,
    ::testing::Values(SlabCase{"ToothSlab", 0, 30, false, Storage::Unsigned, false},
                      SlabCase{"ToothSlab20", 0, 20, false, Storage::Unsigned, false},
                      SlabCase{"Lowest40", 0, 40, false, Storage::Unsigned, false},
                      SlabCase{"WholeHead", 0, kHeadDepth, false, Storage::Unsigned, false},
                      SlabCase{"WholeHeadSigned", 0, kHeadDepth, false, Storage::Signed, false},
                      SlabCase{"WholeHeadFlipped", 0, kHeadDepth, true, Storage::Unsigned,
                               false},
                      SlabCase{"WholeHeadSignedFlipped", 0, kHeadDepth, true, Storage::Signed,
                               false},
                      SlabCase{"WholeHeadSignedFlippedKnown", 0, kHeadDepth, true,
                               Storage::Signed, true},
                      SlabCase{"ToothSlabFlipped", 0, 30, true, Storage::Unsigned, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// The head as DICOM rows have it (the face at the top of the slice, as the demo series stores
// it); reversed, also with its rows running from the patient's left to right (the curve stages
// missed that arch until they were run on the images turned left to right as well).
TEST(HeadCtArchFaceUp, FoundWhateverTheStorageSliceAndRowDirection) {
  REQUIRE_HEAD_CT();
  for (const bool flipped : {false, true})
    for (const Storage storage : {Storage::Unsigned, Storage::Signed}) {
      ZDVolume slab;
      ASSERT_TRUE(MakeSlab(0, kHeadDepth, flipped, storage, slab, true, flipped));
      ArchPointList curve;
      EXPECT_TRUE(DetectDentalArch(slab, HeadScan(storage), curve, nullptr))
          << flipped << " " << static_cast<int>(storage);
    }
}

}  // namespace
