// Gaussian kernels and the portable Gaussian smoothing of volumes.

#include <gtest/gtest.h>

#include <cmath>

#include "Volume3DTestSupport.h"
#include "processing/Gaussian3DSmooth.h"
#include "processing/GaussianKernel.h"

namespace {

using v3test::Volume;

int Total(const std::vector<int32_t>& v) {
  int s = 0;
  for (int32_t x : v) s += x;
  return s;
}

std::vector<int32_t> Row(const std::vector<int32_t>& square, size_t n, size_t r) {
  return std::vector<int32_t>(square.begin() + r * n, square.begin() + (r + 1) * n);
}

// The 1D taps are the weights times 1024 with the fraction dropped: 0.244201 * 1024 = 250.06 gives
// 250. The lost fractions are why the sums fall short of 1024, at 1022 for sigma 1.
TEST(GaussianKernel, PinnedTables) {
  const std::vector<float> w = GaussianWeights(1.0f);
  const float expected[] = {0.054489f, 0.244201f, 0.40262f, 0.244201f, 0.054489f};
  ASSERT_EQ(w.size(), 5u);
  for (size_t k = 0; k < 5; ++k) EXPECT_NEAR(w[k], expected[k], 1e-6f);

  EXPECT_EQ(GaussianTaps(1.0f), (std::vector<int32_t>{55, 250, 412, 250, 55}));
  EXPECT_EQ(Total(GaussianTaps(1.0f)), 1022);
  EXPECT_EQ(GaussianTaps(0.5f), (std::vector<int32_t>{109, 805, 109}));
  EXPECT_EQ(Total(GaussianTaps(0.5f)), 1023);
  EXPECT_EQ(GaussianTaps(2.0f), (std::vector<int32_t>{28, 67, 126, 184, 209, 184, 126, 67, 28}));
  EXPECT_EQ(Total(GaussianTaps(2.0f)), 1019);

  // The square table has a scale of its own and is not the product of the 1D taps: its corner is
  // 1, where 55 * 55 would be 3025.
  const std::vector<int32_t> square = GaussianTaps2D(1.0f);
  ASSERT_EQ(square.size(), 25u);
  EXPECT_EQ(Row(square, 5, 0), (std::vector<int32_t>{1, 4, 7, 4, 1}));
  EXPECT_EQ(Row(square, 5, 2), (std::vector<int32_t>{7, 33, 54, 33, 7}));
  EXPECT_EQ(Total(square), 330);

  EXPECT_EQ(GaussianTaps2D(0.5f), (std::vector<int32_t>{1, 7, 1, 7, 55, 7, 1, 7, 1}));
  EXPECT_EQ(Total(GaussianTaps2D(0.5f)), 87);
}

TEST(GaussianKernel, KernelShapes) {
  ZDConvolutionKernel2D kernel;
  struct Case {
    bool (ZDConvolutionKernel2D::*build)(float);
    int width, height, centreX, centreY, divisor;
  };
  // The square kernel has to stay last, because the check after the loop reads the middle row of
  // whatever was built last. The divisors are the tap sums pinned above, 1022 and 330.
  const Case cases[] = {
      {&ZDConvolutionKernel2D::SetGaussianX, 5, 1, 2, 0, 1022},
      {&ZDConvolutionKernel2D::SetGaussianY, 1, 5, 0, 2, 1022},
      {&ZDConvolutionKernel2D::SetGaussian2D, 5, 5, 2, 2, 330},
  };
  for (const Case& c : cases) {
    // Each build replaces the previous kernel.
    ASSERT_TRUE((kernel.*c.build)(1.0f));
    EXPECT_EQ(kernel.GetWidth(), c.width);
    EXPECT_EQ(kernel.GetHeight(), c.height);
    EXPECT_EQ(kernel.GetCenterX(), c.centreX);
    EXPECT_EQ(kernel.GetCenterY(), c.centreY);
    EXPECT_EQ(kernel.GetDivisor(), c.divisor);
    EXPECT_TRUE(kernel.IsCentred());
  }
  // Row 2 of a kernel 5 wide starts at weight 2 * 5 = 10.
  EXPECT_EQ(std::vector<int32_t>(kernel.GetWeights() + 10, kernel.GetWeights() + 15),
            (std::vector<int32_t>{7, 33, 54, 33, 7}));
  ASSERT_TRUE(kernel.SetGaussianX(0.5f));
  EXPECT_FLOAT_EQ(kernel.GetNormalized()[1], 805.0f / 1023.0f);
}

TEST(GaussianKernel, SquareKernelNeverHasAZeroWeight) {
  for (float sigma : {0.3f, 0.7f, 1.2f, 1.5f, 2.5f, 3.0f}) {
    for (int32_t tap : GaussianTaps2D(sigma)) EXPECT_GE(tap, 1) << sigma;
  }
}

// The literal definition: one output sample at a time, neighbours through mirrorIndex.
template <class T>
std::vector<T> ReferencePass(const Volume<T>& in, int axis, float sigma) {
  const std::vector<float> w = GaussianWeights(sigma);
  // The taps lie evenly around this one: 5 weights give centre 2, so k = 0 reads two samples
  // before the output position.
  const int c = static_cast<int>(w.size() - 1) / 2;
  const ZDVolume& v = in.volume;
  const int len[3] = {v.width, v.height, v.depth};
  std::vector<T> out(in.Count());
  auto at = [&](int x, int y, int z) { return x + v.width * (y + v.height * z); };
  for (int z = 0; z < v.depth; ++z)
    for (int y = 0; y < v.height; ++y)
      for (int x = 0; x < v.width; ++x) {
        // The callers compare for exact equality, so precision and summing order matter: a sum in
        // double, or from the last tap down, can round differently and change the truncated
        // sample.
        float s = 0.0f;
        for (int k = 0; k < static_cast<int>(w.size()); ++k) {
          int p[3] = {x, y, z};
          // Only the coordinate along the filtered axis moves, which lets one loop serve all three
          // axes.
          p[axis] = mirrorIndex(p[axis] - c + k, len[axis]);
          s += w[k] * static_cast<float>(in.Data()[at(p[0], p[1], p[2])]);
        }
        // Truncates towards zero, so 298.7 becomes 298 and -3.7 becomes -3, before narrowing to T.
        out[at(x, y, z)] = static_cast<T>(static_cast<int64_t>(s));
      }
  return out;
}

template <class T>
void CheckPassesAgainstReference(int64_t lo, int64_t hi) {
  // Three different side lengths, so that a pass which mixes up its axes or strides cannot match
  // by chance.
  Volume<T> in(23, 19, 17);
  in.Randomise(9, lo, hi);
  Volume<T> out(23, 19, 17);
  for (float sigma : {0.5f, 1.3f, 2.0f}) {
    ASSERT_TRUE(smoothx3d(in.volume, out.volume, sigma));
    EXPECT_EQ(out.Samples(), ReferencePass(in, 0, sigma)) << sigma;
    ASSERT_TRUE(smoothy3d(in.volume, out.volume, sigma));
    EXPECT_EQ(out.Samples(), ReferencePass(in, 1, sigma)) << sigma;
    ASSERT_TRUE(smoothz3d(in.volume, out.volume, sigma));
    EXPECT_EQ(out.Samples(), ReferencePass(in, 2, sigma)) << sigma;
  }
}

TEST(Smoothing3D, PassesFollowTheSampleBySampleDefinition) {
  CheckPassesAgainstReference<uint16_t>(0, 65535);
  CheckPassesAgainstReference<int16_t>(-32768, 32767);
  CheckPassesAgainstReference<uint8_t>(0, 255);
  CheckPassesAgainstReference<int8_t>(-128, 127);
  // Stops short of the 32-bit limits because floats of this size are 128 apart, and a sum near
  // 2147483647 could round up beyond the type.
  CheckPassesAgainstReference<int32_t>(-2000000000, 2000000000);
}

TEST(Smoothing3D, MirroredEndsOfALine) {
  // Along x with 10 samples and 5 taps, position 0 reads 2, 1, 0, 1, 2 and position 9 reads
  // 7, 8, 9, 9, 8.
  Volume<int16_t> in(10, 1, 1, {0, 0, 1000, 0, 0, 0, 0, 0, 1000, 0});
  Volume<int16_t> out(10, 1, 1);
  ASSERT_TRUE(smoothx3d(in.volume, out.volume, 1.0f));
  // The near end does not repeat its border sample, while the far end reads sample 9 twice.
  // Truncation then turns 108.98 into 108 and 298.69 into 298.
  EXPECT_EQ(out.At(0, 0, 0), 108);  // (w0 + w4) * 1000
  EXPECT_EQ(out.At(9, 0, 0), 298);  // (w1 + w4) * 1000
}

TEST(Smoothing3D, ConstantVolumes) {
  Volume<uint16_t> in(7, 6, 5);
  in.Fill(1000);
  Volume<uint16_t> out(7, 6, 5);
  gaussianSmooth3D smooth(nullptr);
  ASSERT_TRUE(smooth.SetInput(&in.volume));
  smooth.axes = 123;
  // The three single-precision weights of sigma 0.5 sum to a little less than 1.
  smooth.sigma = 0.5f;
  ASSERT_TRUE(smooth.Execute(&out.volume));
  // Each axis truncates its own result, so the loss adds up: 1000 becomes 999, then 998, then 997.
  // With one axis it stops at 999.
  EXPECT_EQ(out.Samples(), std::vector<uint16_t>(out.Count(), 997));
  smooth.axes = 1;
  ASSERT_TRUE(smooth.Execute(&out.volume));
  EXPECT_EQ(out.Samples(), std::vector<uint16_t>(out.Count(), 999));
  smooth.sigma = 1.0f;
  smooth.axes = 123;
  ASSERT_TRUE(smooth.Execute(&out.volume));
  EXPECT_EQ(out.Samples(), std::vector<uint16_t>(out.Count(), 1000));
}

TEST(Smoothing3D, UnsignedBytesKeepTheirValue) {
  Volume<uint8_t> in(5, 1, 1, {0, 0, 200, 0, 0});
  Volume<uint8_t> out(5, 1, 1);
  ASSERT_TRUE(smoothx3d(in.volume, out.volume, 1.0f));
  EXPECT_EQ(out.At(2, 0, 0), 80);  // 0.40262 * 200, not a smoothed -56
}

// The decimal digits of axes name the passes in the order they run: 13 is x, then z. As each pass
// truncates to the sample type, the order is part of the expected result.
TEST(Smoothing3D, AxesRoutesEqualTheirPasses) {
  Volume<int16_t> in(12, 11, 10);
  in.Randomise(4, -4000, 4000);
  Volume<int16_t> a(12, 11, 10), b(12, 11, 10), out(12, 11, 10);
  gaussianSmooth3D smooth(nullptr);
  smooth.SetInput(&in.volume);
  smooth.sigma = 1.2f;
  struct Route {
    int axes;
    bool (*first)(const ZDBuffer3D&, ZDBuffer3D&, float);
    bool (*second)(const ZDBuffer3D&, ZDBuffer3D&, float);
  };
  for (const Route& r : {Route{12, smoothx3d, smoothy3d}, Route{13, smoothx3d, smoothz3d},
                         Route{23, smoothy3d, smoothz3d}}) {
    smooth.axes = r.axes;
    ASSERT_TRUE(smooth.Execute(&out.volume));
    ASSERT_TRUE(r.first(in.volume, a.volume, 1.2f));
    ASSERT_TRUE(r.second(a.volume, b.volume, 1.2f));
    EXPECT_EQ(out.Samples(), b.Samples()) << r.axes;
  }
  smooth.axes = 123;
  ASSERT_TRUE(smooth.Execute(&out.volume));
  ASSERT_TRUE(smoothx3d(in.volume, a.volume, 1.2f));
  ASSERT_TRUE(smoothy3d(a.volume, b.volume, 1.2f));
  // The x result in a has been used up by now, so a can take the final output.
  ASSERT_TRUE(smoothz3d(b.volume, a.volume, 1.2f));
  EXPECT_EQ(out.Samples(), a.Samples());
}

TEST(Smoothing3D, RefusedParameters) {
  Volume<uint16_t> in(6, 6, 6), out(6, 6, 6), small(6, 6, 5);
  Volume<int16_t> signedOut(6, 6, 6);
  out.Fill(7);
  gaussianSmooth3D smooth(nullptr);
  EXPECT_FALSE(smooth.SetInput(nullptr));
  EXPECT_FALSE(smooth.Execute(&out.volume));  // no input yet
  ASSERT_TRUE(smooth.SetInput(&in.volume));
  smooth.sigma = 1.0f;
  // Digits out of ascending order (21), an unknown axis (4) and a surplus digit (1234) are
  // refused, as is 0.
  for (int axes : {0, 21, 4, 1234}) {
    smooth.axes = axes;
    EXPECT_FALSE(smooth.Execute(&out.volume)) << axes;
  }
  // Axes and sigma are acceptable from here on, so each of the next four refusals is due to the
  // output argument alone: null, another depth, another signedness, or the input itself.
  smooth.axes = 1;
  EXPECT_FALSE(smooth.Execute(nullptr));
  EXPECT_FALSE(smooth.Execute(&small.volume));
  EXPECT_FALSE(smooth.Execute(&signedOut.volume));
  EXPECT_FALSE(smooth.Execute(&in.volume));  // in place
  smooth.sigma = 0.0f;
  EXPECT_FALSE(smooth.Execute(&out.volume));
  EXPECT_FALSE(smooth.valid);
  // The 7s filled in at the start are still there, so none of the refused calls wrote to the
  // output.
  EXPECT_EQ(out.Samples(), std::vector<uint16_t>(out.Count(), 7));
  smooth.sigma = 0.3f;  // a 3-tap kernel like 0.5
  EXPECT_TRUE(smooth.Execute(&out.volume));

  // 8-byte samples have no pass.
  ZDVolume wide, wideOut;
  ASSERT_TRUE(wide.Allocate(2, 2, 2, 64, true));
  ASSERT_TRUE(wideOut.Allocate(2, 2, 2, 64, true));
  smooth.SetInput(&wide);
  EXPECT_FALSE(smooth.Execute(&wideOut));
  // Checks a two-axis route as well as the single pass above.
  smooth.axes = 12;
  EXPECT_FALSE(smooth.Execute(&wideOut));
}

TEST(Smoothing3D, AxesShorterThanTheKernelStayInside) {
  Volume<uint16_t> in(2, 1, 3), out(2, 1, 3);
  in.Fill(1000);
  gaussianSmooth3D smooth(nullptr);
  smooth.SetInput(&in.volume);
  // Nine taps reach 4 samples to each side, further than any axis here, so one reflection is not
  // enough to land inside. Every sample is 1000, so a read from elsewhere would show; the
  // tolerance of 3 leaves room for one unit lost per pass.
  smooth.sigma = 2.0f;  // 9 taps
  smooth.axes = 123;
  ASSERT_TRUE(smooth.Execute(&out.volume));
  for (uint16_t v : out.Samples()) EXPECT_NEAR(v, 1000, 3);
}

}  // namespace
