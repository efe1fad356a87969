// The demo head as the repository's tool writes it, and in its signed form with the slices
// stepping down the patient: both load to the same head, and the automatic arch detection, given
// what the loaded volume tells (rescale, pixel size, slice direction), follows the teeth in both.
#include <gtest/gtest.h>
#include <wx/filefn.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "DemoHeadWindow.h"
#include "TestData.h"
#include "appcore/medical/MedicalObjectCallback.h"
#include "appcore/medical/VolumeInformation.h"
#include "appcore/medical/loading/VolumeLoadingJob.h"
#include "gui/shell/VolumeFiles.h"
#include "image/ZDVolume.h"
#include "processing/ArchDetection.h"

namespace {

// What a load delivers, kept as a volume and its information.
class LoadedVolume : public VoruzoMedicalObject3DCallback {
 public:
  bool CreateVolume(int32_t width, int32_t height, int32_t depth, int bits,
                    bool isSigned) override {
    return volume.Allocate(width, height, depth, bits, !isSigned);
  }
  bool SetSlice(int32_t index, const void* data, size_t length) override {
    if (index < 0 || index >= volume.depth ||
        length != static_cast<size_t>(volume.width) * volume.height * 2)
      return false;
    for (int32_t y = 0; y < volume.height; ++y)
      std::memcpy(volume.RowAddress(y, index),
                  static_cast<const uint8_t*>(data) + static_cast<size_t>(y) * volume.width * 2,
                  static_cast<size_t>(volume.width) * 2);
    return true;
  }
  bool SetInformation(const VolumeInformation& info) override {
    information = info;
    return true;
  }
  bool Reset() override { return true; }

  // The rescale and pixel size of the volume, and its teeth end from the slices' normal, as the
  // automatic panoramic curve gives them to the detection.
  ArchScanInfo Scan() const {
    ArchScanInfo scan;
    scan.hasRescale = true;
    scan.slope = information.rescaleSlope;
    scan.intercept = information.rescaleIntercept;
    scan.pixelSpacing = information.voxelSize[0];
    const double* r = information.orientation;
    const double* c = information.orientation + 3;
    const double normal[3] = {r[1] * c[2] - r[2] * c[1], r[2] * c[0] - r[0] * c[2],
                              r[0] * c[1] - r[1] * c[0]};
    scan.teethEnd = TeethEndOfSliceNormal(normal);
    return scan;
  }
  // Hounsfield value of a voxel.
  double Hu(int32_t x, int32_t y, int32_t z) const {
    const uint8_t* row = volume.RowAddress(y, z);
    uint16_t raw;
    std::memcpy(&raw, row + 2 * x, 2);
    const double sample = volume.isUnsigned ? raw : static_cast<int16_t>(raw);
    return information.rescaleSlope * sample + information.rescaleIntercept;
  }

  ZDVolume volume;
  VolumeInformation information;
};

bool LoadSeries(const std::string& folder, LoadedVolume& loaded) {
  VolumeLoadingJob job;
  return job.LoadDicom(&loaded, Voruzo::ListVolumeSeriesFiles(folder));
}

}  // namespace

TEST(DemoHeadForms, BothFormsLoadTheSameHeadAndTheArchFollowsTheTeethInEach) {
  const std::string plain = guitest::DemoHeadSeries("");
  const std::string turned = guitest::DemoHeadSeries("--signed --reversed");
  if (plain.empty() || turned.empty())
    GTEST_SKIP() << "the demo tool or the example head CT is missing (package invesalius-examples)";
  LoadedVolume a, b;
  ASSERT_TRUE(LoadSeries(plain, a));
  ASSERT_TRUE(LoadSeries(turned, b));
  ASSERT_EQ(a.volume.width, b.volume.width);
  ASSERT_EQ(a.volume.depth, b.volume.depth);
  EXPECT_TRUE(a.volume.isUnsigned);
  EXPECT_FALSE(b.volume.isUnsigned);
  EXPECT_EQ(a.Scan().teethEnd, ArchTeethEnd::FirstSlice);
  EXPECT_EQ(b.Scan().teethEnd, ArchTeethEnd::LastSlice);
  const int32_t w = a.volume.width, h = a.volume.height, d = a.volume.depth;
  // The same head: slice k of one is slice d - 1 - k of the other, mirrored left to right
  // (the unsigned form holds -1024 to 3071 HU).
  for (int32_t z : {0, d / 2, d - 1})
    for (int32_t y = 0; y < h; y += 17)
      for (int32_t x = 0; x < w; x += 13)
        ASSERT_EQ(std::clamp(b.Hu(w - 1 - x, y, d - 1 - z), -1024.0, 3071.0), a.Hu(x, y, z))
            << x << ", " << y << ", " << z;

  ArchPointList curveA, curveB;
  ASSERT_TRUE(DetectDentalArch(a.volume, a.Scan(), curveA, nullptr));
  ASSERT_TRUE(DetectDentalArch(b.volume, b.Scan(), curveB, nullptr));
  // Tooth pixels of the unsigned form's lowest slices (enamel and dentin).
  std::vector<uint8_t> tooth(static_cast<size_t>(w) * h, 0);
  for (int32_t z = 0; z < 30 && z < d; ++z)
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x)
        if (a.Hu(x, y, z) >= 2000) tooth[static_cast<size_t>(y) * w + x] = 1;
  const auto distanceToTooth = [&](double px, double py) {
    double best = 1e9;
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x)
        if (tooth[static_cast<size_t>(y) * w + x]) best = std::min(best, std::hypot(x - px, y - py));
    return best * a.information.voxelSize[0];
  };
  for (const auto* curve : {&curveA, &curveB}) {
    const bool mirrored = curve == &curveB;
    double length = 0.0, away = 0.0;
    for (size_t i = 0; i + 1 < curve->size(); ++i) {
      const ArchPoint& p = (*curve)[i];
      const ArchPoint& q = (*curve)[i + 1];
      const double step = std::hypot(q.x - p.x, q.y - p.y);
      for (double t = 0; t < step; t += 1.0) {
        const double x = p.x + (q.x - p.x) * t / step, y = p.y + (q.y - p.y) * t / step;
        const double mm = distanceToTooth(mirrored ? w - 1 - x : x, y);
        length += a.information.voxelSize[0];
        if (mm > 4.0) away += a.information.voxelSize[0];
      }
    }
    std::printf("%s form: %.0f mm of curve, %.0f mm of it more than 4 mm from a tooth\n",
                mirrored ? "signed, reversed" : "unsigned", length, away);
    EXPECT_GT(length, 60.0);
    EXPECT_LT(away, 0.25 * length);
  }
}
