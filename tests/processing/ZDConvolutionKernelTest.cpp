/*
 * Checks how a convolution kernel keeps its integer weights, divisor, centre and normalised
 * weights in step. Resize builds a box of ones and MakeGaussian a symmetric bell; callers may then
 * edit the weights through GetWeights and set a divisor to match. The normalised weights are each
 * weight over the divisor.
 */
#include "processing/ZDConvolutionKernel.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int32_t> Weights(const ZDConvolutionKernel& k) {
  return std::vector<int32_t>(k.GetWeights(), k.GetWeights() + k.GetWidth() * k.GetHeight());
}

TEST(ZDConvolutionKernel, ResizeMakesABoxWithItsCentre) {
  ZDConvolutionKernel k;
  EXPECT_FALSE(k.IsValid());
  EXPECT_EQ(k.GetNormalized(), nullptr);
  ASSERT_TRUE(k.Resize(4, 3));
  EXPECT_EQ(Weights(k), std::vector<int32_t>(12, 1));
  EXPECT_EQ(k.GetDivisor(), 12);
  // The centre is half the size rounded down, so a width of 4 has two samples before it and one
  // after.
  EXPECT_EQ(k.GetCenterX(), 2);
  EXPECT_EQ(k.GetCenterY(), 1);
  EXPECT_FALSE(k.IsCentred()) << "even width";
  EXPECT_FLOAT_EQ(k.GetNormalized()[5], 1.0f / 12.0f);
  EXPECT_FALSE(k.Resize(0, 3));
  // A refused size also discards the box made before.
  EXPECT_FALSE(k.IsValid());
  EXPECT_EQ(k.GetWidth(), 0);
}

TEST(ZDConvolutionKernel, IdentityKernels) {
  ZDConvolutionKernel k;
  ASSERT_TRUE(k.Resize(1, 1));
  EXPECT_TRUE(k.IsIdentity());
  ASSERT_TRUE(k.Resize(3, 3));
  EXPECT_TRUE(k.IsCentred());
  EXPECT_FALSE(k.IsIdentity());
  int32_t* w = k.GetWeights();
  // A lone centre weight equal to the divisor, 7 / 7, copies its input.
  for (int i = 0; i < 9; ++i) w[i] = i == 4 ? 7 : 0;
  k.SetDivisor(7);
  EXPECT_TRUE(k.IsIdentity());
  w = k.GetWeights();
  w[0] = 1;
  EXPECT_FALSE(k.IsIdentity());
}

TEST(ZDConvolutionKernel, NormalisedWeightsFollowTheWeights) {
  ZDConvolutionKernel k;
  ASSERT_TRUE(k.Resize(3, 1));
  // Read before the edit, so that an outdated cached result would show up afterwards.
  EXPECT_FLOAT_EQ(k.GetNormalized()[0], 1.0f / 3.0f);
  int32_t* w = k.GetWeights();
  w[0] = 1, w[1] = 2, w[2] = 1;
  k.SetDivisor(4);
  EXPECT_EQ(k.GetNormalized()[1], 0.5f);
}

TEST(ZDConvolutionKernel, GaussianRadiusFromTheGreyLevel) {
  ZDConvolutionKernel k;
  // sigma 0.3 on 8-bit data reaches 0.3 x 3.53: one tap each side.
  ASSERT_TRUE(k.MakeGaussian(30, 255));
  EXPECT_EQ(Weights(k), (std::vector<int32_t>{251, 65032, 251}));
  EXPECT_EQ(k.GetDivisor(), 65534);
  EXPECT_TRUE(k.IsCentred());
  // sigma 0.2: radius 0, the copying 1 x 1 kernel.
  ASSERT_TRUE(k.MakeGaussian(20, 255));
  EXPECT_EQ(k.GetWidth(), 1);
  EXPECT_TRUE(k.IsIdentity());
  // A wider range needs a longer tail: sigma 1 on 16-bit data has radius trunc(4.87) = 4.
  ASSERT_TRUE(k.MakeGaussian(100, 65535));
  EXPECT_EQ(k.GetWidth(), 9);
  const auto w = Weights(k);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(w[i], w[8 - i]);
  int64_t sum = 0;
  for (int32_t v : w) sum += v;
  EXPECT_EQ(k.GetDivisor(), sum);
  // Rounding the weights one by one can shift their sum slightly off 65535, so the divisor is the
  // actual sum.
  EXPECT_NEAR(sum, 65535, 5);
  EXPECT_FALSE(k.MakeGaussian(100, 0));
}

}  // namespace
