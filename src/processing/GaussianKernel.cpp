/*
 * Samples a Gaussian, turns the normalised weights into integer taps and loads them into a
 * convolution kernel. The three setters choose just the shape and the tap function; SetTaps then
 * releases the old kernel, builds the table, resizes the kernel and stores the weights with their
 * sum as divisor.
 */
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
  // The cast truncates, so the taps add up to less than 1024: sigma 1 gives 1022, which is why the
  // divisor is summed from the taps and not assumed.
  for (size_t k = 0; k < w.size(); ++k) taps[k] = static_cast<int32_t>(1024.0f * w[k]);
  return taps;
}

std::vector<int32_t> GaussianTaps2D(float sigma) {
  const std::vector<float> w = GaussianWeights(sigma);
  const size_t n = w.size();
  // Extended precision (the x86-64 long double): products of three single-precision factors are
  // exact in its 64-bit mantissa, so the truncations below never see a rounding error.
  const long double w0 = w[0];
  // Adding 1 before truncating keeps the scale above 1 / w0^2: for sigma 1, 336.8 becomes 337.8
  // and then 337, and the corner product 1.0006 truncates to 1 and not to 0.
  const long double scale = std::trunc(1.0L / (w0 * w0) + 1.0L);
  const long double s = static_cast<float>(scale);
  std::vector<int32_t> taps(n * n);
  for (size_t r = 0; r < n; ++r)
    for (size_t k = 0; k < n; ++k)
      taps[r * n + k] = static_cast<int32_t>(static_cast<long double>(w[k]) * s * w[r]);
  return taps;
}

namespace {

// Fills the kernel with the taps of `sigma`, laid out width x height.
bool SetTaps(ZDConvolutionKernel& kernel, int32_t width, int32_t height,
             std::vector<int32_t> (*taps)(float), float sigma) {
  kernel.Release();
  std::vector<int32_t> weights;
  try {
    weights = taps(sigma);
  } catch (const std::bad_alloc&) {
    return false;
  }
  // The width times height passed in equals the table length, n or n * n, so the copy below fills
  // the resized kernel exactly.
  if (!kernel.Resize(width, height)) return false;
  int64_t divisor = 0;
  int32_t* w = kernel.GetWeights();
  for (size_t i = 0; i < weights.size(); ++i) {
    w[i] = weights[i];
    divisor += weights[i];
  }
  kernel.SetDivisor(static_cast<int32_t>(divisor));
  return true;
}

}  // namespace

bool ZDConvolutionKernel2D::SetGaussianX(float sigma) {
  return SetTaps(*this, gaussianKernelSize(sigma), 1, GaussianTaps, sigma);
}

bool ZDConvolutionKernel2D::SetGaussianY(float sigma) {
  return SetTaps(*this, 1, gaussianKernelSize(sigma), GaussianTaps, sigma);
}

bool ZDConvolutionKernel2D::SetGaussian2D(float sigma) {
  const int32_t n = gaussianKernelSize(sigma);
  return SetTaps(*this, n, n, GaussianTaps2D, sigma);
}
