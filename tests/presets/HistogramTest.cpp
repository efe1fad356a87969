// Histogram landmarks: building, smoothing and differentiating the histogram, the analysis on
// synthetic volumes with known peaks, the fused image path against the literal one, and the
// real phantom series.
#include <gtest/gtest.h>
#include <vtkImageData.h>
#include <vtkNew.h>

#include <algorithm>
#include <cmath>
#include <dirent.h>
#include <random>

#include "TestData.h"
#include "image/ZDBuffer.h"
#include "presets/HistogramAnalysis.h"
#include "presets/RealistParameters.h"

using namespace R3D;

namespace {

// A volume whose values follow two Gaussian tissue peaks over a background of zeros.
std::vector<int16_t> TwoPeakVolume(int nx, int ny, int nz, double peakA, double peakB,
                                   double weightB) {
  std::mt19937 random(42);
  std::normal_distribution<double> a(peakA, 60.0), b(peakB, 120.0);
  std::uniform_real_distribution<double> pick(0.0, 1.0);
  std::vector<int16_t> v(static_cast<size_t>(nx) * ny * nz);
  for (int16_t& s : v) {
    const double u = pick(random);
    if (u < 0.3) {
      s = 0;
    } else {
      const double value = u < 0.3 + 0.7 * (1 - weightB) ? a(random) : b(random);
      s = static_cast<int16_t>(std::clamp(value, 0.0, 4095.0));
    }
  }
  v[0] = 4095;  // full 12-bit range: the rescale keeps the values
  return v;
}

bool LiteralPath(const std::vector<int16_t>& v, int nx, int ny, int nz, bool rescale,
                 HistogramLandmarks& landmarks) {
  std::vector<int32_t> copy = HalveVolume(v.data(), nx, ny, nz);
  NormalizeTo12Bits(copy, rescale);
  std::vector<uint16_t> samples(copy.begin(), copy.end());
  return AnalyseHistogram(samples.data(), nx / 2, ny / 2, nz / 2, kSamplesUInt16, 50.0, landmarks);
}

}  // namespace

TEST(Histogram, BuildCountsByKind) {
  const uint16_t u16[] = {0, 1, 2, 2, 4094, 4095, 5000};
  std::vector<double> bins;
  ASSERT_TRUE(BuildHistogram(bins, u16, 7, kSamplesUInt16));
  ASSERT_EQ(bins.size(), 4095u);
  EXPECT_DOUBLE_EQ(bins[0], 0.25);
  EXPECT_DOUBLE_EQ(bins[1], 0.5);
  EXPECT_DOUBLE_EQ(bins[4093], 0.25);
  EXPECT_EQ(bins[4094], 0.0);
  const int16_t s16[] = {4095, 1, -3};
  ASSERT_TRUE(BuildHistogram(bins, s16, 3, kSamplesInt16));
  EXPECT_DOUBLE_EQ(bins[4094], 0.5);
  const int8_t s8[] = {127, -1};
  ASSERT_TRUE(BuildHistogram(bins, s8, 2, kSamplesInt8));
  EXPECT_DOUBLE_EQ(bins[126], 1.0);
  EXPECT_FALSE(BuildHistogram(bins, u16, 0, kSamplesUInt16));
  EXPECT_FALSE(BuildHistogram(bins, nullptr, 3, kSamplesUInt16));
  EXPECT_FALSE(BuildHistogram(bins, u16, 7, 5));
}

TEST(Histogram, SmoothAndDifferentiate) {
  std::vector<double> x(100, 0.0);
  x[50] = 1.0;
  ASSERT_TRUE(SmoothHistogram(x.data(), 5, 100));
  double sum = 0.0;
  for (double v : x) sum += v;
  EXPECT_NEAR(sum, 1.0, 1e-12);
  // The largest weight is w(a + 1): the impulse spreads one bin to the left.
  EXPECT_EQ(std::max_element(x.begin(), x.end()) - x.begin(), 49);
  EXPECT_FALSE(SmoothHistogram(x.data(), 0, 100));
  EXPECT_FALSE(SmoothHistogram(x.data(), 50, 100));
  std::vector<double> ramp = {1, 2, 4, 8};
  ASSERT_TRUE(DifferentiateHistogram(ramp.data(), 4));
  EXPECT_EQ(ramp, (std::vector<double>{0, 3, 6, 0}));
  EXPECT_FALSE(DifferentiateHistogram(ramp.data(), 2));
}

TEST(Histogram, LandmarksOfTwoTissuePeaks) {
  const int nx = 64, ny = 64, nz = 64;
  std::vector<int16_t> v = TwoPeakVolume(nx, ny, nz, 1000, 2600, 0.25);
  HistogramLandmarks landmarks;
  ASSERT_TRUE(AnalyseHistogram(v.data(), nx, ny, nz, kSamplesInt16, 50, landmarks));
  EXPECT_NEAR(landmarks.peak, 1000, 15);
  EXPECT_GT(landmarks.top, 2600);
  EXPECT_LT(landmarks.top, 3300);
  EXPECT_GE(landmarks.knee, landmarks.peak);
  EXPECT_LE(landmarks.knee, landmarks.top);

  // The fused image path gives exactly the literal halve / 12-bit / analyse path.
  for (bool rescale : {true, false}) {
    HistogramLandmarks literal, fused;
    ASSERT_TRUE(LiteralPath(v, nx, ny, nz, rescale, literal));
    ASSERT_TRUE(AnalyseVolumeSamples(v.data(), kImageShort, nx, ny, nz, rescale, fused));
    EXPECT_EQ(fused.peak, literal.peak);
    EXPECT_EQ(fused.knee, literal.knee);
    EXPECT_EQ(fused.top, literal.top);
  }
  // Values beyond 12 bits are stretched onto 0..4095.
  std::vector<int16_t> wide(v);
  for (int16_t& s : wide) s = static_cast<int16_t>(s * 4);
  HistogramLandmarks literal, fused;
  ASSERT_TRUE(LiteralPath(wide, nx, ny, nz, true, literal));
  AnalyseVolumeSamples(wide.data(), kImageShort, nx, ny, nz, true, fused);
  EXPECT_EQ(fused.peak, literal.peak);
  EXPECT_EQ(fused.top, literal.top);
}

TEST(Histogram, DegenerateVolumesKeepOrClearTheLandmarks) {
  HistogramLandmarks landmarks{1, 2, 3};
  std::vector<int16_t> constant(32 * 32 * 32, 7);
  // A constant volume becomes all zeros in 12 bits: the histogram is empty, nothing changes.
  EXPECT_TRUE(AnalyseVolumeSamples(constant.data(), kImageShort, 32, 32, 32, true, landmarks));
  EXPECT_EQ(landmarks.peak, 1);
  EXPECT_EQ(landmarks.top, 3);
  std::vector<uint16_t> zeros(1000, 0);
  EXPECT_FALSE(AnalyseHistogram(zeros.data(), 10, 10, 10, kSamplesUInt16, 50, landmarks));
  EXPECT_EQ(landmarks.knee, 2);
  EXPECT_FALSE(std::isnan(landmarks.knee));
  // A single occupied value: every index end stays inside the histogram.
  std::vector<uint16_t> single(1000, 2000);
  AnalyseHistogram(single.data(), 10, 10, 10, kSamplesUInt16, 0, landmarks);
  EXPECT_FALSE(std::isnan(landmarks.peak) || std::isnan(landmarks.knee));
  std::vector<uint16_t> top(1000, 4090);
  AnalyseHistogram(top.data(), 10, 10, 10, kSamplesUInt16, 50, landmarks);
  EXPECT_FALSE(std::isnan(landmarks.knee));
  EXPECT_FALSE(AnalyseHistogram(zeros.data(), 0, 10, 10, kSamplesUInt16, 50, landmarks));
  EXPECT_EQ(landmarks.peak, 0.0);
  EXPECT_EQ(landmarks.top, 0.0);

  landmarks = {900, 1200, 3000};
  std::vector<uint8_t> bytes(1000, 9);
  EXPECT_FALSE(AnalyseVolumeSamples(bytes.data(), kImageUnsignedChar, 10, 10, 10, true, landmarks));
  EXPECT_EQ(landmarks.peak, 900);
}

TEST(Histogram, ImageOfTheModelParameters) {
  const int n = 48;
  std::vector<int16_t> v = TwoPeakVolume(n, n, n, 1500, 3000, 0.3);
  vtkNew<vtkImageData> image;
  image->SetDimensions(n, n, n);
  image->AllocateScalars(VTK_SHORT, 1);
  std::copy(v.begin(), v.end(), static_cast<int16_t*>(image->GetScalarPointer()));
  RealistParameters parameters("");
  // A colour set chosen before the image comes stays, name, key, colours and light included.
  Container::ColorSet chosen = parameters.ToColorSet();
  chosen.Name = "Teeth";
  chosen.Id = "teeth-id";
  chosen.classes[2].H = 123.0;
  chosen.classes[2].A = 42.0;
  chosen.light.Ambient = 0.37;
  chosen.Opacity = 0.61;
  ASSERT_TRUE(parameters.ApplyColorSet(chosen));
  ASSERT_TRUE(parameters.UpdateFromImage(image, ""));
  const Container::ColorSet kept = parameters.ToColorSet();
  EXPECT_EQ(kept.Name, "Teeth");
  EXPECT_EQ(kept.Id, "teeth-id");
  EXPECT_NEAR(kept.classes[2].H, 123.0, 1e-9);
  EXPECT_NEAR(kept.classes[2].A, 42.0, 1e-9);
  EXPECT_NEAR(kept.light.Ambient, 0.37, 1e-12);
  EXPECT_NEAR(kept.Opacity, 0.61, 1e-12);
  EXPECT_NEAR(parameters.GetLandmarks().peak, 1500, 20);
  EXPECT_EQ(parameters.GetTFLow(), parameters.GetLandmarks().peak * 0.5);
  // The class function follows the new peak: skin centre = 0.38 peak.
  EXPECT_NEAR(parameters.GetClassFunction()->GetPositions()[1], 0.38 * parameters.GetLandmarks().peak,
              1e-9);

  vtkNew<vtkImageData> bytes;
  bytes->SetDimensions(n, n, n);
  bytes->AllocateScalars(VTK_UNSIGNED_CHAR, 1);
  EXPECT_FALSE(parameters.AnalyseImage(bytes));
  EXPECT_FALSE(parameters.UpdateFromImage(nullptr, ""));
}

// A CT's Hounsfield scale places the default manufacturer's boundaries on tissues: the
// bone-flesh limit at 150 HU whatever the storage; other devices, a LUT type that does not count
// from the image's zero, or a zero above air keep the histogram's landmarks.
TEST(Histogram, DefaultManufacturerLandmarksFromHounsfieldUnits) {
  ManufacturerThresholds defaults;
  ManufacturerThresholds maker;
  maker.name = "Zedidu 3D";
  ManufacturerThresholds knee;
  knee.lutType = 2;
  struct Case {
    const ManufacturerThresholds* thresholds;
    HounsfieldMapping mapping;
    bool placed;
  };
  const Case cases[] = {
      {&defaults, {1.0, 1024.0}, true},          // HU + 1024 on 12 bits
      {&defaults, {0.8, 819.2}, true},           // a wider range squeezed onto 12 bits
      {&maker, {1.0, 1024.0}, false},
      {&knee, {1.0, 1024.0}, false},
      {&defaults, {1.0, 0.0}, false},            // the image's zero at 0 HU: no CT scale
      {&defaults, {0.0, 1024.0}, false},
  };
  for (const Case& c : cases) {
    HistogramLandmarks landmarks{1081.5, 1208, 2749};
    EXPECT_EQ(PlaceLandmarksOnHounsfield(*c.thresholds, c.mapping, landmarks), c.placed)
        << c.mapping.scale << " " << c.mapping.offset;
    if (!c.placed) {
      EXPECT_EQ(landmarks.peak, 1081.5);
      continue;
    }
    const double limit = c.mapping.scale * kBoneFleshLimitHu + c.mapping.offset;
    EXPECT_NEAR(landmarks.peak * c.thresholds->factors[1], limit, 1e-9);
    EXPECT_EQ(landmarks.knee, 1208);
    // The boundaries of the class function sit on that scale: bone ends near 1000 HU, where a
    // skull's cortex shows, not near 2000 HU, where only enamel does.
    ManufacturerThresholds t = *c.thresholds;
    t.landmarks = &landmarks;
    ClassFunction function(t, Container::ColorSet());
    const double boneEndHu = (function.GetPositions()[3] - c.mapping.offset) / c.mapping.scale;
    EXPECT_GT(boneEndHu, 800);
    EXPECT_LT(boneEndHu, 1300);
  }
}

TEST(Histogram, RealPhantomSeries) {
  ZD_REQUIRE_TESTDATA();
  const std::string folder = zdtest::TestDataDir() + "/ct-head-phantom-28";
  std::vector<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* entry = readdir(dir))
      if (entry->d_name[0] == 'I') names.push_back(entry->d_name);
    closedir(dir);
  }
  ASSERT_EQ(names.size(), 28u);
  std::vector<int16_t> volume;
  int width = 0, height = 0;
  for (const std::string& name : names) {
    ZDImage image;
    ASSERT_TRUE(image.Read(folder + "/" + name, kZDDetectByContent)) << name;
    width = image.width;
    height = image.height;
    for (int y = 0; y < image.height; ++y) {
      const auto* row = reinterpret_cast<const uint16_t*>(image.planes[0] + y * image.stride);
      volume.insert(volume.end(), row, row + image.width);
    }
  }
  ASSERT_EQ(width, 512);
  HistogramLandmarks literal, fused;
  ASSERT_TRUE(LiteralPath(volume, width, height, 28, true, literal));
  ASSERT_TRUE(AnalyseVolumeSamples(volume.data(), kImageShort, width, height, 28, true, fused));
  EXPECT_EQ(fused.peak, literal.peak);
  EXPECT_EQ(fused.knee, literal.knee);
  EXPECT_EQ(fused.top, literal.top);
  EXPECT_GT(fused.peak, 0.0);
  EXPECT_LE(fused.peak, fused.knee);
  EXPECT_LE(fused.knee, fused.top);
  EXPECT_LT(fused.top, 4096.0);
}
