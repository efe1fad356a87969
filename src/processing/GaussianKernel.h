#pragma once
// The sampled, normalised Gaussian shared by the portable volume smoothing and the integer
// kernels of the slice-by-slice path. The rounding steps are fixed (single, double and extended
// precision where noted), so the tables come out the same on every build.

#include <cstdint>
#include <vector>

// n = gaussianKernelSize(sigma) weights exp(-(k - c)^2 / (2 sigma^2)), c = (n - 1) / 2, divided
// by their single-precision sum. sigma 1 gives 0.054489, 0.244201, 0.40262, 0.244201, 0.054489.
std::vector<float> GaussianWeights(float sigma);

// n integer taps trunc(1024 * w_k); their sum (a little below 1024) is the divisor.
// sigma 1 gives 55, 250, 412, 250, 55.
std::vector<int32_t> GaussianTaps(float sigma);

// n x n integer taps, row by row: trunc(w_k * S * w_r) with S = trunc(1 / w_0^2 + 1), so that
// even the corner weight is at least 1. sigma 1 gives S = 337 and a first row 1, 4, 7, 4, 1.
std::vector<int32_t> GaussianTaps2D(float sigma);

// An integer convolution kernel with its divisor and anchor, in the form the slice convolution
// hands to BufferTools, built from the Gaussian tables above.
struct SliceKernel {
  int32_t width = 0;
  int32_t height = 0;
  int32_t centreX = 0;  // the anchor
  int32_t centreY = 0;
  int32_t divisor = 0;
  std::vector<int32_t> weights;  // width x height, row by row

  bool IsEmpty() const { return width <= 0 || height <= 0; }
  // weight / divisor, for float samples.
  std::vector<float> Normalized() const;

  // n x 1, 1 x n and n x n Gaussians with n = gaussianKernelSize(sigma), centred; the divisor is
  // the sum of the weights. False (kernel empty) when the weights cannot be allocated.
  bool SetGaussianX(float sigma);
  bool SetGaussianY(float sigma);
  bool SetGaussian2D(float sigma);
  void Release() { *this = SliceKernel(); }
};
