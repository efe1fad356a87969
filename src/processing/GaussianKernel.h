#pragma once
// The sampled, normalised Gaussian shared by the portable volume smoothing and the integer
// kernels of the slice-by-slice path. The rounding steps are fixed (single, double and extended
// precision where noted), so the tables come out the same on every build.

#include <cstdint>
#include <vector>

#include "processing/ZDConvolutionKernel.h"

// n = gaussianKernelSize(sigma) weights exp(-(k - c)^2 / (2 sigma^2)), c = (n - 1) / 2, divided
// by their single-precision sum. sigma 1 gives 0.054489, 0.244201, 0.40262, 0.244201, 0.054489.
std::vector<float> GaussianWeights(float sigma);

// n integer taps trunc(1024 * w_k); their sum (a little below 1024) is the divisor.
// sigma 1 gives 55, 250, 412, 250, 55.
std::vector<int32_t> GaussianTaps(float sigma);

// n x n integer taps, row by row: trunc(w_k * S * w_r) with S = trunc(1 / w_0^2 + 1), so that
// even the corner weight is at least 1. sigma 1 gives S = 337 and a first row 1, 4, 7, 4, 1.
std::vector<int32_t> GaussianTaps2D(float sigma);

// The convolution kernel the slice-by-slice Gaussian passes hand to the slice convolution: a
// horizontal row, a vertical column or a square of integer Gaussian weights (the tables above),
// centred, with the sum of the weights as divisor.
class ZDConvolutionKernel2D : public ZDConvolutionKernel {
 public:
  ZDConvolutionKernel2D() = default;

  // n x 1, 1 x n and n x n kernels, n = gaussianKernelSize(sigma); any previous kernel is
  // released first. False (kernel empty) when the weights cannot be allocated.
  bool SetGaussianX(float sigma);
  bool SetGaussianY(float sigma);
  bool SetGaussian2D(float sigma);
};
