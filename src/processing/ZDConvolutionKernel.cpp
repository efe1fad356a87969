/*
 * Builds integer convolution weights and tells what kind of kernel they form. Resize is the base
 * step: it empties the object, allocates and sets the shape, and MakeGaussian then overwrites the
 * weights and divisor it left. The float weights are a cache derived from both, so SetDivisor and
 * the writable GetWeights drop it, and GetNormalized fills it again on demand.
 */
#include "processing/ZDConvolutionKernel.h"

#include <cmath>
#include <cstdint>
#include <new>

ZDConvolutionKernel::~ZDConvolutionKernel() { Release(); }

bool ZDConvolutionKernel::Resize(int32_t width, int32_t height) {
  Release();
  if (width <= 0 || height <= 0) return false;
  // Formed in 64 bits because the count also becomes the int32 divisor: 65536 x 32768 is 2^31, one
  // past the limit, and is refused.
  const int64_t count = int64_t{width} * height;
  if (count > INT32_MAX) return false;
  weights_.reset(new (std::nothrow) int32_t[static_cast<size_t>(count)]);
  if (!weights_) return false;
  for (int64_t i = 0; i < count; ++i) weights_[static_cast<size_t>(i)] = 1;
  width_ = width;
  height_ = height;
  centerX_ = width / 2;
  centerY_ = height / 2;
  divisor_ = static_cast<int32_t>(count);
  return true;
}

void ZDConvolutionKernel::Release() {
  weights_.reset();
  normalized_.reset();
  width_ = height_ = centerX_ = centerY_ = divisor_ = 0;
}

bool ZDConvolutionKernel::IsValid() const {
  return weights_ != nullptr && width_ > 0 && height_ > 0 && divisor_ != 0;
}

bool ZDConvolutionKernel::IsCentred() const {
  return IsValid() && (width_ & 1) == 1 && (height_ & 1) == 1 && centerX_ == width_ / 2 &&
         centerY_ == height_ / 2;
}

bool ZDConvolutionKernel::IsIdentity() const {
  if (!IsValid()) return false;
  const int64_t count = int64_t{width_} * height_;
  if (count == 1) return weights_[0] > 0 && weights_[0] == divisor_;
  if (!IsCentred()) return false;
  const int64_t middle = int64_t{centerY_} * width_ + centerX_;
  for (int64_t i = 0; i < count; ++i) {
    const int32_t w = weights_[static_cast<size_t>(i)];
    if (i == middle ? (w <= 0 || w != divisor_) : w != 0) return false;
  }
  return true;
}

// Writing through a pointer kept from before a GetNormalized call leaves the cached floats stale,
// so fetch the pointer again for each round of writes.
int32_t* ZDConvolutionKernel::GetWeights() {
  normalized_.reset();
  return weights_.get();
}

void ZDConvolutionKernel::SetDivisor(int32_t divisor) {
  normalized_.reset();
  divisor_ = divisor;
}

const float* ZDConvolutionKernel::GetNormalized() const {
  if (!IsValid()) return nullptr;
  if (!normalized_) {
    const size_t count = static_cast<size_t>(width_) * static_cast<size_t>(height_);
    normalized_.reset(new (std::nothrow) float[count]);
    if (!normalized_) return nullptr;
    const float divisor = static_cast<float>(divisor_);
    for (size_t i = 0; i < count; ++i) normalized_[i] = static_cast<float>(weights_[i]) / divisor;
  }
  return normalized_.get();
}

bool ZDConvolutionKernel::MakeGaussian(uint32_t sigmaHundredths, int64_t maxValue) {
  // Below one grey level there is no tail to cut, and the radius formula has no real value.
  if (maxValue < 1) {
    Release();
    return false;
  }
  const double sigma = sigmaHundredths / 100.0;
  // The bell curve times maxValue falls to 0.5 at x = reach. For sigma 1 and maxValue 255 that is
  // about 3.53, so r becomes 3 and the kernel has 7 weights.
  const double reach = sigma * std::sqrt(-2.0 * std::log(0.5 / static_cast<double>(maxValue)));
  // Keeps 2 * r + 1 within int32; the negated test turns away NaN as well.
  if (!(reach < (INT32_MAX - 1) / 2)) {
    Release();
    return false;
  }
  const auto r = static_cast<int32_t>(reach);
  if (r == 0) return Resize(1, 1);
  if (!Resize(2 * r + 1, 1)) return false;
  const double c = 2.0 * sigma * sigma;
  double sum = 0.0;
  for (int32_t k = -r; k <= r; ++k) sum += std::exp(-double(k) * k / c);
  int32_t* w = GetWeights();
  int64_t divisor = 0;
  for (int32_t k = -r; k <= r; ++k) {
    w[k + r] = static_cast<int32_t>(65535.0 / sum * std::exp(-double(k) * k / c) + 0.5);
    divisor += w[k + r];
  }
  // The divisor is the sum of the rounded weights, not 65535, so rounding does not shift the level
  // of a flat area.
  SetDivisor(static_cast<int32_t>(divisor));
  return true;
}
