// Smoothed gradients and the anisotropic diffusion of volumes.

#include <gtest/gtest.h>

#include <sstream>

#include "Volume3DTestSupport.h"
#include "processing/AnisotropicDiffusion3D.h"
#include "processing/BufferTools.h"
#include "processing/Gaussian3DSmooth.h"
#include "processing/Gradient3D.h"
#include "processing/Volume3DDifferences.h"
#include "processing/Volume3DLog.h"
#include "processing/Volume3DParallel.h"

namespace {

using v3test::CapturedLog;
using v3test::Volume;


// Separator that a verbose run writes ahead of its other output; the tests expect it at position 0
// of the log.
const std::string kAsterisks = "\n" + std::string(56, '*') + "\n";

// Labels of the timing lines, in order; "<total>" for the line without a label.
std::vector<std::string> TimedLabels(const std::string& log) {
  std::vector<std::string> labels;
  std::istringstream lines(log);
  const std::string labelled = "User CPU time execution for ";
  const std::string total = "User CPU time execution: ";
  for (std::string line; std::getline(lines, line);) {
    // rfind with position 0 only matches at the start of the line, so it is a prefix test. The two
    // prefixes differ after "execution", so a line can match only one of them.
    if (line.rfind(labelled, 0) == 0) {
      // The label ends at the last " : " of the line, so a label that itself contained this
      // separator would still be taken whole.
      labels.push_back(line.substr(labelled.size(), line.rfind(" : ") - labelled.size()));
    } else if (line.rfind(total, 0) == 0) {
      labels.push_back("<total>");
    }
  }
  return labels;
}

// A 12-bit volume.
struct Volume12 : Volume<uint16_t> {
  // The samples stay 16 bits wide; only the declared depth changes, which makes 4095 the largest
  // value of the volume.
  Volume12(int w, int h, int d) : Volume<uint16_t>(w, h, d) { volume.bits = 12; }
};

TEST(Gradient3D, RampAndConstantVolumes) {
  Volume<int16_t> ramp(7, 4, 3);
  ramp.Set([](int x, int, int) { return x; });
  Volume<int16_t> g(7, 4, 3);
  ASSERT_TRUE(gradx3d(ramp.volume, g.volume, 1.0f));
  // The difference is central, (v[x+1] - v[x-1]) / 2, so a ramp of slope 1 gives 1 inside. The
  // first and last columns lack a neighbour and are expected to be 0.
  for (int z = 0; z < 3; ++z)
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 7; ++x) ASSERT_EQ(g.At(x, y, z), (x == 0 || x == 6) ? 0 : 1);
  // Constant along y and z: no gradient there.
  ASSERT_TRUE(grady3d(ramp.volume, g.volume, 2.0f));
  EXPECT_EQ(g.Samples(), std::vector<int16_t>(g.Count(), 0));
  ASSERT_TRUE(gradz3d(ramp.volume, g.volume, 0.5f));
  EXPECT_EQ(g.Samples(), std::vector<int16_t>(g.Count(), 0));
}

TEST(Gradient3D, SmoothsTheOtherAxesThenDifferentiates) {
  Volume<uint16_t> in(11, 9, 8);
  in.Randomise(21, 0, 4095);
  Volume<uint16_t> a(11, 9, 8), b(11, 9, 8), expected(11, 9, 8);
  Volume<int16_t> g(11, 9, 8);
  // The y gradient is rebuilt from its parts: smoothing along x, then along z, then differencing
  // along y. The axis being differentiated is not smoothed itself.
  ASSERT_TRUE(grady3d(in.volume, g.volume, 1.5f));
  ASSERT_TRUE(smoothx3d(in.volume, a.volume, 1.5f));
  ASSERT_TRUE(smoothz3d(a.volume, b.volume, 1.5f));
  diffy3d(b.Data(), expected.Data(), volumeDims(b.volume));
  // The reference difference is stored in an unsigned volume, where a negative value wraps modulo
  // 65536; the cast brings it back, for example 65533 to -3.
  for (size_t i = 0; i < g.Count(); ++i)
    ASSERT_EQ(g.Data()[i], static_cast<int16_t>(expected.Data()[i]));
}

TEST(Gradient3D, RefusesAnUnsignedOrMismatchedOutput) {
  Volume<uint16_t> in(5, 5, 5), unsignedOut(5, 5, 5);
  Volume<int16_t> small(5, 5, 4);
  Volume<int32_t> wide(5, 5, 5);
  // The fill value shows that a refused call leaves the output as it was.
  unsignedOut.Fill(3);
  EXPECT_FALSE(gradx3d(in.volume, unsignedOut.volume, 1.0f));
  EXPECT_FALSE(gradx3d(in.volume, small.volume, 1.0f));
  EXPECT_FALSE(gradz3d(in.volume, wide.volume, 1.0f));
  EXPECT_EQ(unsignedOut.Samples(), std::vector<uint16_t>(unsignedOut.Count(), 3));
}

TEST(DiffusionSteps, EstimatedLambdas) {
  const float m = 50.0f;
  struct Case {
    int iterations;
    std::vector<float> factors;
  };
  // The factors multiply the histogram mode. Longer runs climb from 1.2 towards 1.6 and then stay
  // there: with mode 50 and two iterations the lambdas are 60 and 80.
  const Case cases[] = {
      {1, {1.6f}},
      {2, {1.2f, 1.6f}},
      {3, {1.2f, 1.6f, 1.6f}},
      {4, {1.2f, 1.6f, 1.6f, 1.6f}},
      {10, {1.2f, 1.3f, 1.4f, 1.5f, 1.6f, 1.6f, 1.6f, 1.6f, 1.6f, 1.6f}},
  };
  for (const Case& c : cases) {
    const std::vector<float> lambdas = lambdasForMode(50, c.iterations);
    ASSERT_EQ(lambdas.size(), c.factors.size());
    for (size_t j = 0; j < lambdas.size(); ++j)
      EXPECT_NEAR(lambdas[j], c.factors[j] * m, 1e-4f) << c.iterations << " " << j;
  }
  EXPECT_TRUE(lambdasForMode(50, 0).empty());
}

TEST(DiffusionSteps, HistogramModeAndSmoothing) {
  // Ties go to the lowest bin; bins 0 to 4 never count.
  EXPECT_EQ(histogramMode({900, 900, 900, 900, 900, 3, 7, 2, 7}), 6);
  // Bins 5 and 6 are empty and the lower ones are ignored, so there is no mode and the result is
  // 0, as for an empty histogram.
  EXPECT_EQ(histogramMode({900, 1, 2, 3, 4, 0, 0}), 0);
  EXPECT_EQ(histogramMode({}), 0);

  // Half width 1: weights e^-2, 1, e^-2 normalised; ends reflected with the edge repeated.
  int64_t values[] = {10, 0, 0};
  // The normalised weights are about 0.107, 0.787 and 0.107. Bin 0 also receives its own value
  // once through the reflection, 10 * (0.787 + 0.107) = 8.9, and bin 1 receives 1.07; both are
  // truncated.
  ASSERT_TRUE(smoothHistogram(values, 1, 3));
  EXPECT_EQ(values[0], 8);
  EXPECT_EQ(values[1], 1);
  EXPECT_EQ(values[2], 0);
  int64_t untouched[] = {1, 2, 3, 4};
  // A half width of 2 needs a window of 5 values and only 4 are given. A half width of 0 and a
  // null pointer are refused too, and the values must stay as they were.
  EXPECT_FALSE(smoothHistogram(untouched, 2, 4));
  EXPECT_FALSE(smoothHistogram(untouched, 0, 4));
  EXPECT_FALSE(smoothHistogram(nullptr, 1, 4));
  EXPECT_EQ(untouched[3], 4);
}

TEST(DiffusionSteps, HistogramKeepsNormsAbove32767) {
  // 40000 would be negative as a signed 16-bit value, so the norms have to be used as unsigned bin
  // numbers. The histogram grows to the largest norm plus one, 40001 bins.
  Volume<uint16_t> norms(4, 1, 1, {40000, 3, 40000, 0});
  std::vector<int64_t> histogram;
  ASSERT_TRUE(gradientHistogram(norms.volume, histogram));
  ASSERT_EQ(histogram.size(), 40001u);
  EXPECT_EQ(histogram[40000], 2);
  EXPECT_EQ(histogram[3], 1);
  EXPECT_EQ(histogram[0], 1);
}

TEST(DiffusionSteps, DiffusivityTable) {
  // Filled with -1 beforehand so that an entry the function did not write would differ from the
  // expected values.
  std::vector<int16_t> table(5000, -1);
  // The table holds 2048 exp(-k^2 / (4.5 lambda^2)), where 2048 stands for full diffusion; lambda
  // 10 gives the divisor 450.
  diffusivite_g(table.data(), 10.0f, 5000);
  EXPECT_EQ(table[0], 2048);
  EXPECT_EQ(table[15], 1242);  // 2048 exp(-15^2 / 450)
  EXPECT_EQ(table[4999], 0);
  // A lambda of 0 gives zero everywhere, entry 0 included, so that every flux vanishes instead of
  // the exponent dividing by zero.
  diffusivite_g(table.data(), 0.0f, 5000);
  EXPECT_EQ(table, std::vector<int16_t>(5000, 0));

  // Norms past the table read its last entry.
  std::vector<int16_t> ramp(5000);
  // The last entry is 4999 % 2000 = 999, which the norms 5000 and 65535 must read as well. The
  // table is applied in place, with the same volume as input and output.
  for (int k = 0; k < 5000; ++k) ramp[k] = static_cast<int16_t>(k % 2000);
  Volume<uint16_t> n(3, 1, 1, {4999, 5000, 65535});
  applyTable3d(n.volume, n.volume, ramp);
  EXPECT_EQ(n.Samples(), (std::vector<uint16_t>{999, 999, 999}));
}

TEST(DiffusionSteps, FluxesAndUpdate) {
  // These are diffusivities in units of 1/2048, no longer norms: -7 * 1024 / 2048 = -3.5 becomes
  // -3, and 3000 * 100 / 2048 = 146.5 becomes 146.
  Volume<uint16_t> n(3, 1, 1, {2048, 1024, 100});
  Volume<int16_t> gx(3, 1, 1, {-7, -7, 3000}), gy(3, 1, 1), gz(3, 1, 1);
  ASSERT_TRUE(applyDiffusion(n.volume, gx.volume, gy.volume, gz.volume));
  EXPECT_EQ(gx.Samples(), (std::vector<int16_t>{-7, -3, 146}));  // truncated toward zero
  // The BufferTools path keeps signed gradients in unsigned samples with 32767 added, so 32767
  // means zero. Removing the offset must give the same fluxes as above.
  Volume<uint16_t> biased(3, 1, 1, {32767 - 7, 32767 - 7, 32767 + 3000});
  Volume<uint16_t> flat(3, 1, 1, {32767, 32767, 32767});
  ASSERT_TRUE(applyDiffusionTools(n.volume, biased.volume, flat.volume, flat.volume, 32767));
  EXPECT_EQ(biased.Samples(), (std::vector<uint16_t>{32767 - 7, 32767 - 3, 32767 + 146}));
  // Without an offset the gradients must be signed, so a biased unsigned volume is refused.
  EXPECT_FALSE(applyDiffusion(n.volume, biased.volume, gy.volume, gz.volume));

  Volume<uint16_t> v(4, 1, 1, {100, 4000, 10, 5000});
  Volume<int16_t> d(4, 1, 1, {-3, 200, -100, 0});
  // Adds the step times the divergence and clamps to 0..4095: 100 - 1.5 = 98.5 becomes 98, 4000 +
  // 100 becomes 4095 and 10 - 50 becomes 0. A sample without any change is clamped too, 5000 to
  // 4095.
  fieldApply(v.volume, d.volume, 0.5f);
  EXPECT_EQ(v.Samples(), (std::vector<uint16_t>{98, 4095, 0, 4095}));
  Volume<uint16_t> biasedD(4, 1, 1, {32767 + 4, 32767, 32767, 32767 - 1});
  // Continues from the result of the previous update: 98 + 0.25 * 4 = 99, and 4095 - 0.25 is
  // truncated to 4094.
  fieldApplyTools(v.volume, biasedD.volume, 0.25f);
  EXPECT_EQ(v.Samples(), (std::vector<uint16_t>{99, 4095, 0, 4094}));

  Volume<int16_t> g16(2, 1, 1, {3, -4});
  // 3 * 40000^2 is 4.8e9, more than 32 bits hold, so the sum of squares has to be formed in a
  // wider type.
  Volume<int32_t> g32(2, 1, 1, {30000, 40000});
  Volume<uint16_t> norm(2, 1, 1);
  Volume<int32_t> norm32(2, 1, 1);
  ASSERT_TRUE(gradNorm2(g16.volume, g16.volume, g16.volume, norm.volume));
  EXPECT_EQ(norm.Samples(), (std::vector<uint16_t>{5, 6}));  // sqrt(27), sqrt(48)
  ASSERT_TRUE(gradNorm2(g32.volume, g32.volume, g32.volume, norm32.volume));
  EXPECT_EQ(norm32.Samples(), (std::vector<int32_t>{51961, 69282}));
  EXPECT_FALSE(gradNorm2(norm.volume, norm.volume, norm.volume, norm.volume));
}

// A line 0, 0, 100, 0, 0: only x has a gradient (the other axes are one sample long).
struct Spike : Volume12 {
  Spike() : Volume12(5, 1, 1) { At(2, 0, 0) = 100; }
};

TEST(Diffusion3D, OneIterationOnAHandCheckedLine) {
  // gx = 0, 50, 0, -50, 0; norms 50 read 2048 exp(-2500 / 1800) = 510; fluxes 0, 12, 0, -12, 0;
  // divergence 0, 0, -12, 0, 6 (the last column keeps half the last step).
  Spike v;
  CapturedLog log;
  // Without a BufferTools object the filter runs its own plain loops, which also write the timing
  // lines checked below.
  anisotropicDiffusion3DFilter filter(nullptr);
  ASSERT_TRUE(filter.SetParameters(&v.volume, 1, 1.0f, 8.0f, 20.0f, 1.0f));
  ASSERT_TRUE(filter.Run(nullptr));
  EXPECT_EQ(v.Samples(), (std::vector<uint16_t>{0, 0, 88, 0, 6}));
  // When verbose is off, only the three gradients and their unlabelled total are timed.
  EXPECT_EQ(TimedLabels(log.text.str()),
            (std::vector<std::string>{"gradx3d", "grady3d", "gradz3d", "<total>"}));
}

TEST(Diffusion3D, EstimatedLambdasAreListedAndUsed) {
  // Norms 0, 50, 0, 50, 0: the smoothed histogram peaks at 50, so the lambdas are 60 and 80 and
  // the first iteration diffuses with 60 (not times the factor): 2048 exp(-2500 / 16200) = 1755.
  Spike v;
  CapturedLog log;
  anisotropicDiffusion3DFilter filter(nullptr);
  ASSERT_TRUE(filter.SetParameters(&v.volume, 2, 1.0f, 8.0f, 70.0f, 1.0f));
  // Replaces the given lambda of 70 by values estimated from the gradient norms during the run.
  filter.automaticLambda = true;
  filter.lambdaFactor = 0.5f;
  filter.verbose = true;
  ASSERT_TRUE(filter.Run(nullptr));
  ASSERT_EQ(filter.lambdas.size(), 2u);
  // The list keeps the estimated values, 1.2 * 50 and 1.6 * 50; lambdaFactor is not multiplied
  // into them.
  EXPECT_FLOAT_EQ(filter.lambdas[0], 60.0f);
  EXPECT_FLOAT_EQ(filter.lambdas[1], 80.0f);
  const std::string text = log.text.str();
  EXPECT_EQ(text.rfind(kAsterisks, 0), 0u);
  EXPECT_NE(text.find("\nCalcul des lambdas: 60 80 \n"), std::string::npos);
  const std::vector<std::string> labels = TimedLabels(text);
  const std::vector<std::string> first = {"gradx3d",        "grady3d",        "gradz3d",
                                          "Total gradients", "gradNorm2",      "Parameters computing",
                                          "diffusivite_g",  "applyDiffusion", "div3d",
                                          "fieldApply",     "Iteration complete"};
  ASSERT_GE(labels.size(), first.size());
  EXPECT_EQ(std::vector<std::string>(labels.begin(), labels.begin() + first.size()), first);
  // The detailed step timings belong to the first iteration only. The second one leaves the three
  // gradients, their total and the closing line.
  EXPECT_EQ(std::vector<std::string>(labels.begin() + first.size(), labels.end()),
            (std::vector<std::string>{"gradx3d", "grady3d", "gradz3d", "<total>",
                                      "Iteration complete"}));
}

TEST(Diffusion3D, FirstIterationResultWithTheEstimate) {
  Spike v;
  CapturedLog log;
  anisotropicDiffusion3DFilter filter(nullptr);
  ASSERT_TRUE(filter.SetParameters(&v.volume, 1, 1.0f, 8.0f, 70.0f, 1.0f));
  filter.automaticLambda = true;
  ASSERT_TRUE(filter.Run(nullptr));
  // With one iteration the only lambda is 1.6 x 50 = 80: 2048 exp(-2500 / 28800) = 1877,
  // fluxes 45, divergence -45 and 22.
  ASSERT_EQ(filter.lambdas.size(), 1u);
  EXPECT_FLOAT_EQ(filter.lambdas[0], 80.0f);
  EXPECT_EQ(v.Samples(), (std::vector<uint16_t>{0, 0, 55, 0, 22}));
}

TEST(Diffusion3D, LambdaFactorAppliesToEveryGivenLambda) {
  Volume12 a(9, 8, 7), b(9, 8, 7);
  a.Randomise(8, 0, 4095);
  // The volumes must start out identical, because the filter works in place and each run
  // overwrites its own input.
  std::copy(a.Data(), a.Data() + a.Count(), b.Data());
  CapturedLog log;
  anisotropicDiffusion3DFilter scaled(nullptr), plain(nullptr);
  ASSERT_TRUE(scaled.SetParameters(&a.volume, 2, 1.0f, 8.0f, 100.0f, 0.2f));
  // 100 * 0.5 gives the 50 that the other filter receives directly. The result after two
  // iterations would differ if the factor reached only one of the lambdas.
  scaled.lambdaFactor = 0.5f;
  ASSERT_TRUE(plain.SetParameters(&b.volume, 2, 1.0f, 8.0f, 50.0f, 0.2f));
  ASSERT_TRUE(scaled.Run(nullptr));
  ASSERT_TRUE(plain.Run(nullptr));
  EXPECT_EQ(a.Samples(), b.Samples());
}

TEST(Diffusion3D, FlatVolumesOnlyClamp) {
  // No norm reaches 5: mode 0, lambdas 0, no diffusion; values above 4095 become 4095.
  Volume12 v(6, 5, 4);
  // The values run from 4093 to 4098 with slope 1, so the gradient norms stay at 1 or below, and
  // the last three columns exceed the 12-bit range.
  v.Set([](int x, int, int) { return 4093 + x; });
  CapturedLog log;
  anisotropicDiffusion3DFilter filter(nullptr);
  ASSERT_TRUE(filter.SetParameters(&v.volume, 3, 1.0f, 8.0f, 70.0f, 1.0f));
  filter.automaticLambda = true;
  ASSERT_TRUE(filter.Run(nullptr));
  EXPECT_EQ(filter.lambdas, (std::vector<float>{0.0f, 0.0f, 0.0f}));
  EXPECT_NE(log.text.str().find("\nCalcul des lambdas: 0 0 0 \n"), std::string::npos);
  for (int z = 0; z < 4; ++z)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(v.At(x, 3, z), std::min(4093 + x, 4095));
}

TEST(Diffusion3D, ParameterChecks) {
  CapturedLog log;
  Spike v;
  anisotropicDiffusion3DFilter filter(nullptr);
  EXPECT_FALSE(filter.Run(nullptr));  // nothing bound
  EXPECT_FALSE(filter.SetParameters(nullptr, 1, 1.0f, 8.0f, 70.0f, 1.0f));
  // Zero iterations are a valid request: the run succeeds and leaves the volume alone.
  ASSERT_TRUE(filter.SetParameters(&v.volume, 0, 1.0f, 8.0f, 70.0f, 1.0f));
  EXPECT_TRUE(filter.Run(nullptr));
  EXPECT_EQ(v.Samples(), Spike().Samples());

  ASSERT_TRUE(filter.SetParameters(&v.volume, 2, 1.0f, 8.0f, 70.0f, 1.0f));
  // SetParameters provides one lambda per iteration, and the list can be changed from outside
  // afterwards. Run therefore checks its length again and clears valid when it does not match.
  filter.lambdas.pop_back();
  EXPECT_FALSE(filter.Run(nullptr));
  EXPECT_FALSE(filter.valid);
  // SetParameters accepts the negative sigma; it is Run that refuses it. The same holds for the
  // sample types below, where only unsigned 16-bit volumes get through.
  ASSERT_TRUE(filter.SetParameters(&v.volume, 2, -1.0f, 8.0f, 70.0f, 1.0f));
  EXPECT_FALSE(filter.Run(nullptr));

  Volume<int16_t> signedVolume(5, 1, 1);
  Volume<uint8_t> bytes(5, 1, 1);
  ASSERT_TRUE(filter.SetParameters(&signedVolume.volume, 1, 1.0f, 8.0f, 70.0f, 1.0f));
  EXPECT_FALSE(filter.Run(nullptr));
  ASSERT_TRUE(filter.SetParameters(&bytes.volume, 1, 1.0f, 8.0f, 70.0f, 1.0f));
  EXPECT_FALSE(filter.Run(nullptr));
  EXPECT_EQ(v.Samples(), Spike().Samples());
  EXPECT_EQ(log.text.str(), "");
}

// Records the progress reports; asks to cancel at the n-th call (0: never).
struct ProgressLog {
  // The report function is passed without an object, so its records are static. Reset has to come
  // before each run that is checked, or the reports of earlier runs remain.
  static std::vector<int> done;
  static size_t cancelAtCall;
  static void Reset(size_t cancelAt) {
    done.clear();
    cancelAtCall = cancelAt;
  }
  static void Report(int d, int total, bool* cancel) {
    // The total stays 320 for any number of iterations: the count starts again with each
    // iteration, which makes eight reports from 0 to 280.
    EXPECT_EQ(total, 320);
    done.push_back(d);
    // The size after push_back is the number of the current call, at least 1, so a cancelAtCall of
    // 0 never matches.
    if (done.size() == cancelAtCall) *cancel = true;
  }
};
std::vector<int> ProgressLog::done;
size_t ProgressLog::cancelAtCall = 0;

TEST(Diffusion3DTools, OneIterationOnAHandCheckedLine) {
  // The same line through BufferTools: the biased differences mirror the outer columns from the
  // inner ones, so the divergence is -12 at both ends as well and clamps to 0 there.
  Spike v;
  CapturedLog log;
  anisotropicDiffusion3DFilter filter(v3test::Tools());
  ProgressLog::Reset(0);
  ASSERT_TRUE(filter.SetParameters(&v.volume, 1, 1.0f, 8.0f, 20.0f, 1.0f));
  ASSERT_TRUE(filter.Run(ProgressLog::Report));
  EXPECT_EQ(v.Samples(), (std::vector<uint16_t>{0, 0, 88, 0, 0}));
  EXPECT_EQ(ProgressLog::done, (std::vector<int>{0, 40, 80, 120, 160, 200, 240, 280}));
  EXPECT_EQ(log.text.str(), "");  // no timing lines through BufferTools
}

TEST(Diffusion3DTools, CloseToThePlainLoopsAwayFromTheBorders) {
  Volume12 a(16, 15, 14), b(16, 15, 14);
  // A ball of value 3000 around the centre in a background of 1000, so that strong edges lie well
  // inside the volume.
  a.Set([](int x, int y, int z) {
    return (x - 8) * (x - 8) + (y - 7) * (y - 7) + (z - 7) * (z - 7) < 30 ? 3000 : 1000;
  });
  std::copy(a.Data(), a.Data() + a.Count(), b.Data());
  CapturedLog log;
  anisotropicDiffusion3DFilter plain(nullptr), viaTools(v3test::Tools());
  ASSERT_TRUE(plain.SetParameters(&a.volume, 2, 1.0f, 8.0f, 70.0f, 0.1f));
  ASSERT_TRUE(viaTools.SetParameters(&b.volume, 2, 1.0f, 8.0f, 70.0f, 0.1f));
  ASSERT_TRUE(plain.Run(nullptr));
  ASSERT_TRUE(viaTools.Run(nullptr));
  // Leaves out four voxels on each side, where the two paths treat the borders differently.
  // Inside, the roundings of the biased arithmetic may add up to a difference of 3.
  for (int z = 4; z < 10; ++z)
    for (int y = 4; y < 11; ++y)
      for (int x = 4; x < 12; ++x)
        ASSERT_LE(std::abs(a.At(x, y, z) - b.At(x, y, z)), 3) << x << " " << y << " " << z;
}

// Every step of both paths spreads slices, planes or voxels over threads; the results must not
// depend on how many.
TEST(Diffusion3DTools, ResultsDoNotDependOnTheThreadCount) {
  // The thread count is shared by the whole process, so it is put back at the end for the tests
  // that follow.
  const int saved = GetVolume3DThreadCount();
  CapturedLog log;
  // The cast gives both list elements the same type; a bare nullptr beside a pointer would keep
  // the list type from being deduced.
  for (BufferTools* tools : {static_cast<BufferTools*>(nullptr), v3test::Tools()}) {
    std::vector<uint16_t> results[2];
    const int counts[2] = {1, 5};
    for (int run = 0; run < 2; ++run) {
      SetVolume3DThreadCount(counts[run]);
      Volume12 v(23, 19, 17);
      // The fixed seed gives both runs of a pair the same input, so the thread count is the only
      // difference between them.
      v.Randomise(40, 0, 4095);
      anisotropicDiffusion3DFilter filter(tools);
      ASSERT_TRUE(filter.SetParameters(&v.volume, 2, 1.2f, 8.0f, 70.0f, 0.2f));
      filter.automaticLambda = true;
      ASSERT_TRUE(filter.Run(nullptr));
      results[run] = v.Samples();
    }
    EXPECT_EQ(results[0], results[1]) << (tools ? "through BufferTools" : "plain loops");
  }
  SetVolume3DThreadCount(saved);
}

TEST(Diffusion3DTools, CancelAndFailureLines) {
  CapturedLog log;
  Spike v;
  anisotropicDiffusion3DFilter filter(v3test::Tools());
  filter.verbose = true;
  ASSERT_TRUE(filter.SetParameters(&v.volume, 2, 1.0f, 8.0f, 20.0f, 1.0f));
  filter.automaticLambda = true;
  // Cancelled at the first report: after the first gradient, the volume untouched.
  ProgressLog::Reset(1);
  EXPECT_FALSE(filter.Run(ProgressLog::Report));
  EXPECT_EQ(ProgressLog::done, (std::vector<int>{0}));
  EXPECT_EQ(v.Samples(), Spike().Samples());
  // The iteration number in the message counts from 0. The lambdas are not listed, because the run
  // stops before the estimate is made.
  EXPECT_EQ(log.text.str(), kAsterisks + "Iteration 0 n'a pas aboutie\n");

  // Cancelled at the last report of the second iteration: its update is kept.
  log.text.str("");
  // The estimate switched on above must not carry over: the reference runs with the given lambda
  // of 20, and the results can only agree if this filter does so as well.
  ASSERT_TRUE(filter.SetParameters(&v.volume, 2, 1.0f, 8.0f, 20.0f, 1.0f));
  Spike reference;
  anisotropicDiffusion3DFilter full(v3test::Tools());
  ASSERT_TRUE(full.SetParameters(&reference.volume, 2, 1.0f, 8.0f, 20.0f, 1.0f));
  ASSERT_TRUE(full.Run(nullptr));
  // Two iterations with eight reports each make the 16th call the last one. Cancelling there still
  // makes Run return false, although the volume is already complete.
  ProgressLog::Reset(16);
  EXPECT_FALSE(filter.Run(ProgressLog::Report));
  EXPECT_EQ(ProgressLog::done.back(), 280);
  EXPECT_EQ(v.Samples(), reference.Samples());
  const std::string text = log.text.str();
  EXPECT_NE(text.find("User CPU time execution for Iteration complete : "), std::string::npos);
  EXPECT_NE(text.find("Iteration 1 n'a pas aboutie\n"), std::string::npos);

  // A sigma of 0 passes the check but the smoothing refuses it before the first report.
  ASSERT_TRUE(filter.SetParameters(&v.volume, 1, 0.0f, 8.0f, 20.0f, 1.0f));
  ProgressLog::Reset(0);
  EXPECT_FALSE(filter.Run(ProgressLog::Report));
  EXPECT_TRUE(ProgressLog::done.empty());
}

}  // namespace
