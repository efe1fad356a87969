// The arch detection on a real head CT with teeth: the curve follows the teeth where the scan
// shows them, and anything else is a failed detection, never a curve elsewhere.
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

// Slices first .. first + count - 1 of the head as 12-bit samples, in reverse order when
// `flipped` (the teeth then lie at the last slice).
bool MakeSlab(int32_t first, int32_t count, bool flipped, ZDVolume& volume) {
  if (!volume.Allocate(kHeadWidth, kHeadHeight, count, 12, true)) return false;
  for (int32_t k = 0; k < count; ++k) {
    const int32_t z = first + (flipped ? count - 1 - k : k);
    for (int32_t y = 0; y < kHeadHeight; ++y) {
      auto* row = reinterpret_cast<uint16_t*>(volume.RowAddress(y, k));
      for (int32_t x = 0; x < kHeadWidth; ++x)
        row[x] = static_cast<uint16_t>(std::clamp(HeadHu(x, y, z) - int(kHeadIntercept), 0, 4095));
    }
  }
  return true;
}

ArchScanInfo HeadScan() {
  ArchScanInfo scan;
  scan.hasRescale = true;
  scan.slope = 1.0;
  scan.intercept = kHeadIntercept;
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

// The slab's projection in gray, its tooth pixels in green and the curve in red.
void SaveOverlay(const ZDVolume& slab, const std::vector<uint8_t>& tooth,
                 const ArchPointList& curve, const std::string& name) {
  ZDImage projection;
  ASSERT_TRUE(projection.AllocateImage(slab.width, slab.height, 1, 12, 1));
  ASSERT_TRUE(ProjectVolumeSlices(slab, HeadScan(), projection));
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
  const std::string dir = zdtest::MakeTempDir();
  const std::string path = dir + "/" + name + ".png";
  ZDImageCodec_LibPNG png;
  EXPECT_TRUE(png.Save(picture, path, nullptr, nullptr, 0)) << path;
  std::printf("arch picture: %s\n", path.c_str());
}

struct SlabCase {
  const char* name;
  int32_t first, count;
  bool flipped;
  // True: the curve must follow the teeth; false: a failure is also right, but a curve must
  // still follow the teeth.
  bool mustFind;
};

class HeadCtArch : public ::testing::TestWithParam<SlabCase> {};

TEST_P(HeadCtArch, CurveFollowsTheTeethOrDetectionFails) {
  REQUIRE_HEAD_CT();
  const SlabCase& c = GetParam();
  ZDVolume slab;
  ASSERT_TRUE(MakeSlab(c.first, c.count, c.flipped, slab));
  ArchPointList curve;
  const bool found = DetectDentalArch(slab, HeadScan(), curve, nullptr);
  // Tooth pixels of the slices that hold teeth (the lowest ones), whatever the slab.
  const std::vector<uint8_t> tooth = ToothPixels(0, 30);
  SaveOverlay(slab, tooth, curve, c.name);
  if (c.mustFind) {
    ASSERT_TRUE(found);
  }
  if (!found) {
    EXPECT_TRUE(curve.empty());
    return;
  }
  ASSERT_GE(curve.size(), 2u);
  // The curve runs on beyond the arch's ends towards the border: what counts is its part in the
  // rows of the teeth (the front of the face is at the bottom of the image).
  int32_t topOfTeeth = kHeadHeight;
  for (int32_t y = kHeadHeight / 2; y < kHeadHeight && topOfTeeth == kHeadHeight; ++y)
    for (int32_t x = 0; x < kHeadWidth; ++x)
      if (tooth[static_cast<size_t>(y) * kHeadWidth + x] != 0) topOfTeeth = y;
  size_t alongTeeth = 0;
  size_t near = 0;
  for (const ArchPoint& p : Walk(curve)) {
    if (p.y < topOfTeeth) continue;
    ++alongTeeth;
    if (DistanceToTooth(tooth, p) * kHeadSpacing <= 4.0) ++near;
  }
  // Along at least 40 mm of teeth, and most of it within 4 mm of a tooth.
  EXPECT_GE(alongTeeth * kHeadSpacing, 40.0);
  EXPECT_GE(near, alongTeeth * 8 / 10) << near << " of " << alongTeeth;
}

INSTANTIATE_TEST_SUITE_P(Cranium, HeadCtArch,
                         ::testing::Values(SlabCase{"ToothSlab", 0, 30, false, true},
                                           SlabCase{"ToothSlab20", 0, 20, false, true},
                                           SlabCase{"Lowest40", 0, 40, false, false},
                                           SlabCase{"WholeHead", 0, kHeadDepth, false, false},
                                           SlabCase{"WholeHeadFlipped", 0, kHeadDepth, true,
                                                    false},
                                           SlabCase{"ToothSlabFlipped", 0, 30, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
