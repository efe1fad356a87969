#include "processing/GaussianKernel.h"

#include <cmath>
#include <new>

#include "processing/Algorithm3D.h"

std::vector<float> GaussianWeights(float sigma) {
  const int n = gaussianKernelSize(sigma);
  const float c = static_cast<float>((n - 1) / 2);
  const double twoSigmaSquared = static_cast<double>(sigma) * (static_cast<double>(sigma) + sigma);
  std::vector<float> w(static_cast<size_t>(n));
  float sum = 0.0f;
  for (int k = 0; k < n; ++k) {
    const float offset = static_cast<float>(k) - c;
    const float exponent = static_cast<float>(-static_cast<double>(offset * offset) / twoSigmaSquared);
    w[k] = static_cast<float>(std::exp(static_cast<double>(exponent)));
    sum += w[k];
  }
  for (float& weight : w) weight /= sum;
  return w;
}

std::vector<int32_t> GaussianTaps(float sigma) {
  const std::vector<float> w = GaussianWeights(sigma);
  std::vector<int32_t> taps(w.size());
  for (size_t k = 0; k < w.size(); ++k) taps[k] = static_cast<int32_t>(1024.0f * w[k]);
  return taps;
}

std::vector<int32_t> GaussianTaps2D(float sigma) {
  const std::vector<float> w = GaussianWeights(sigma);
  const size_t n = w.size();
  // Extended precision (the x86-64 long double): products of three single-precision factors are
  // exact in its 64-bit mantissa, so the truncations below never see a rounding error.
  const long double w0 = w[0];
  const long double scale = std::trunc(1.0L / (w0 * w0) + 1.0L);
  const long double s = static_cast<float>(scale);
  std::vector<int32_t> taps(n * n);
  for (size_t r = 0; r < n; ++r)
    for (size_t k = 0; k < n; ++k)
      taps[r * n + k] = static_cast<int32_t>(static_cast<long double>(w[k]) * s * w[r]);
  return taps;
}

std::vector<float> SliceKernel::Normalized() const {
  std::vector<float> normalized(weights.size());
  for (size_t i = 0; i < weights.size(); ++i)
    normalized[i] = static_cast<float>(weights[i]) / static_cast<float>(divisor);
  return normalized;
}

namespace {

bool SetKernel(SliceKernel& kernel, int32_t width, int32_t height,
               std::vector<int32_t> (*taps)(float), float sigma) {
  kernel.Release();
  try {
    kernel.weights = taps(sigma);
  } catch (const std::bad_alloc&) {
    kernel.Release();
    return false;
  }
  kernel.width = width;
  kernel.height = height;
  kernel.centreX = width / 2;
  kernel.centreY = height / 2;
  kernel.divisor = 0;
  for (int32_t w : kernel.weights) kernel.divisor += w;
  return true;
}

}  // namespace

bool SliceKernel::SetGaussianX(float sigma) {
  const int32_t n = gaussianKernelSize(sigma);
  return SetKernel(*this, n, 1, GaussianTaps, sigma);
}

bool SliceKernel::SetGaussianY(float sigma) {
  const int32_t n = gaussianKernelSize(sigma);
  return SetKernel(*this, 1, n, GaussianTaps, sigma);
}

bool SliceKernel::SetGaussian2D(float sigma) {
  const int32_t n = gaussianKernelSize(sigma);
  return SetKernel(*this, n, n, GaussianTaps2D, sigma);
}
