#include "processing/Algorithm_Gaussian.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "image/ZDBuffer.h"
#include "processing/ImageBufferOps.h"
#include "processing/ZDConvolutionKernel.h"

namespace {

// Position k of a row of length n, mirrored at both ends with the edge sample repeated
// (-1 reads 0, n reads n - 1), repeatedly when the kernel is wider than the row.
int32_t Mirror(int64_t k, int32_t n) {
  const int64_t period = 2 * int64_t{n};
  int64_t m = k % period;
  if (m < 0) m += period;
  return static_cast<int32_t>(m < n ? m : period - 1 - m);
}

// Convolves the `count` samples at `in` into `out`. The sum
// starts at the rounding term and is divided by the divisor; it is kept in 64 bits, because
// weights rounded to about 65535 times 16-bit samples reach past 32 bits.
template <class T>
void Convolve1D(const T* in, int32_t count, const int32_t* weights,
                int32_t taps, uint32_t divisor, std::vector<T>& line, std::vector<T>& out) {
  const int32_t half = taps / 2;
  line.resize(static_cast<size_t>(count) + 2 * static_cast<size_t>(half));
  for (int32_t k = -half; k < count + half; ++k)
    line[static_cast<size_t>(k + half)] = in[Mirror(k, count)];
  out.resize(static_cast<size_t>(count));
  const uint64_t start = divisor / 2 + (divisor & 1);
  constexpr uint64_t kMax = std::numeric_limits<T>::max();
  for (int32_t x = 0; x < count; ++x) {
    const T* window = line.data() + x;
    uint64_t sum = start;
    for (int32_t j = 0; j < taps; ++j)
      sum += static_cast<uint64_t>(static_cast<uint32_t>(weights[j])) * window[j];
    out[static_cast<size_t>(x)] = static_cast<T>(std::min<uint64_t>(sum / divisor, kMax));
  }
}

// Rows of the source into the columns of a packed temporary (one row of `height` samples per
// source column), then the temporary's rows back into the destination's columns.
template <class T>
void ConvolvePlane(const uint8_t* src, int32_t srcStride, uint8_t* dst, int32_t dstStride,
                   T* temp, int32_t width, int32_t height, const ZDConvolutionKernel& kernel) {
  const int32_t* w = kernel.GetWeights();
  const int32_t taps = kernel.GetWidth() * kernel.GetHeight();
  const auto divisor = static_cast<uint32_t>(kernel.GetDivisor());
  std::vector<T> line, out;
  for (int32_t y = 0; y < height; ++y) {
    const T* row = reinterpret_cast<const T*>(src + static_cast<ptrdiff_t>(y) * srcStride);
    Convolve1D(row, width, w, taps, divisor, line, out);
    for (int32_t x = 0; x < width; ++x) temp[static_cast<ptrdiff_t>(x) * height + y] = out[x];
  }
  for (int32_t x = 0; x < width; ++x) {
    Convolve1D(temp + static_cast<ptrdiff_t>(x) * height, height, w, taps, divisor, line, out);
    for (int32_t y = 0; y < height; ++y)
      reinterpret_cast<T*>(dst + static_cast<ptrdiff_t>(y) * dstStride)[x] = out[y];
  }
}

}  // namespace

Algorithm_Gaussian::Algorithm_Gaussian(BufferTools* tools, uint32_t sigmaHundredths)
    : AlgorithmFilter(tools), sigma_(sigmaHundredths) {}

bool Algorithm_Gaussian::Execute(ZDBuffer2D* output) {
  if (output == nullptr || input_ == nullptr || !description_.IsCompatible(*output)) return false;
  return GaussianFilter2D(tools_, input_, output, sigma_);
}

bool GaussianFilter2D(BufferTools* tools, const ZDBuffer2D* source, ZDBuffer2D* destination,
                      uint32_t sigmaHundredths) {
  if (tools == nullptr || source == nullptr || destination == nullptr) return false;
  if (!source->IsCompatible(*destination)) return false;
  ZDConvolutionKernel kernel;
  if (!kernel.MakeGaussian(sigmaHundredths, source->GetMaxValue(true))) return false;
  return SeparableConvolve2D(tools, source, destination, kernel);
}

bool SeparableConvolve2D(BufferTools* tools, const ZDBuffer2D* source, ZDBuffer2D* destination,
                         const ZDConvolutionKernel& kernel) {
  if (tools == nullptr || source == nullptr || destination == nullptr) return false;
  ZDImage temporary;
  if (!kernel.IsIdentity() && !temporary.AllocateAs(*source, 0)) return false;
  return SeparableConvolvePlanes(tools, source, destination, &temporary, kernel);
}

bool SeparableConvolvePlanes(BufferTools* tools, const ZDBuffer2D* source,
                             ZDBuffer2D* destination, ZDBuffer2D* temporary,
                             const ZDConvolutionKernel& kernel) {
  if (tools == nullptr || source == nullptr || destination == nullptr || temporary == nullptr)
    return false;
  if (!kernel.IsValid() || source->width <= 0 || source->height <= 0) return false;
  if (kernel.IsIdentity()) return CopyBufferWithTools(tools, source, destination, false);
  if (!source->IsCompatible(*destination) || !source->HasPlanes() || !destination->HasPlanes())
    return false;
  const int bytes = source->GetStorageBytes();
  if ((bytes != 1 && bytes != 2) || temporary->GetStorageBytes() != bytes) return false;
  // A weight below 0 would need a signed sum; the Gaussian never makes one.
  const int32_t taps = kernel.GetWidth() * kernel.GetHeight();
  if (kernel.GetDivisor() <= 0) return false;
  for (int32_t j = 0; j < taps; ++j)
    if (kernel.GetWeights()[j] < 0) return false;
  const int64_t need = int64_t{source->width} * source->height;
  if (temporary->planes[0] == nullptr ||
      int64_t{temporary->stride} / bytes * temporary->height < need)
    return false;
  for (int c = 0; c < source->components; ++c) {
    if (bytes == 1)
      ConvolvePlane(source->planes[c], source->stride, destination->planes[c],
                    destination->stride, temporary->planes[0], source->width, source->height,
                    kernel);
    else
      ConvolvePlane(source->planes[c], source->stride, destination->planes[c],
                    destination->stride, reinterpret_cast<uint16_t*>(temporary->planes[0]),
                    source->width, source->height, kernel);
  }
  return true;
}
