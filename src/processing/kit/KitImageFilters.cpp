// Neighbourhood entries of the primitives kit: box, minimum, maximum and median filters,
// and the convolution. They compute only the outputs of the region they are given and read
// the source's real neighbours around it.

#include <cmath>
#include <cstring>
#include <limits>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <type_traits>
#include <vector>

#include "processing/BufferToolsMMX.h"
#include "processing/kit/KitEntries.h"
#include "processing/kit/KitSupport.h"

namespace zdkit {
namespace {

// The source rectangle the window of every output of `roi` covers, as a header over the
// caller's buffer; `inner` is where the outputs sit inside it.
template <class T>
cv::Mat WindowRegion(const T* src, int32_t srcStep, Size roi, Size mask, Point anchor,
                     cv::Rect* inner) {
  const auto* base = reinterpret_cast<const uint8_t*>(src) -
                     static_cast<std::ptrdiff_t>(anchor.y) * srcStep -
                     static_cast<std::ptrdiff_t>(anchor.x) * sizeof(T);
  *inner = cv::Rect(anchor.x, anchor.y, roi.width, roi.height);
  return cv::Mat(roi.height + mask.height - 1, roi.width + mask.width - 1, CvType<T>(),
                 const_cast<uint8_t*>(base), static_cast<size_t>(srcStep));
}

bool BadFilterArguments(const void* src, const void* dst, Size roi, Size mask, Point anchor,
                        int32_t* status) {
  if (src == nullptr || dst == nullptr) {
    *status = kStatusNullPointer;
    return true;
  }
  if (roi.width <= 0 || roi.height <= 0 || mask.width <= 0 || mask.height <= 0) {
    *status = kStatusSize;
    return true;
  }
  if (anchor.x < 0 || anchor.y < 0 || anchor.x >= mask.width || anchor.y >= mask.height) {
    *status = kStatusBadArgument;
    return true;
  }
  return false;
}

enum class MorphKind { Min, Max };

template <class T, MorphKind kind>
int32_t MorphFilter(const T* src, int32_t srcStep, T* dst, int32_t dstStep, Size roi, Size mask,
                    Point anchor) {
  int32_t status = kStatusOk;
  if (BadFilterArguments(src, dst, roi, mask, anchor, &status)) return status;
  NoKitThreads();
  cv::Rect inner;
  cv::Mat big = WindowRegion(src, srcStep, roi, mask, anchor, &inner);
  cv::Mat out = Header(dst, dstStep, roi);
  const cv::Mat kernel = cv::getStructuringElement(cv::MORPH_RECT, {mask.width, mask.height});
  // Every neighbour lies inside the parent rectangle: the border mode is never consulted.
  if (kind == MorphKind::Min)
    cv::erode(big(inner), out, kernel, {anchor.x, anchor.y}, 1, cv::BORDER_REPLICATE);
  else
    cv::dilate(big(inner), out, kernel, {anchor.x, anchor.y}, 1, cv::BORDER_REPLICATE);
  return kStatusOk;
}

// Window sums through the kit, then the truncating division by the window's area.
template <class T>
int32_t BoxFilter(const T* src, int32_t srcStep, T* dst, int32_t dstStep, Size roi, Size mask,
                  Point anchor) {
  int32_t status = kStatusOk;
  if (BadFilterArguments(src, dst, roi, mask, anchor, &status)) return status;
  NoKitThreads();
  cv::Rect inner;
  cv::Mat big = WindowRegion(src, srcStep, roi, mask, anchor, &inner);
  thread_local cv::Mat sums;
  cv::boxFilter(big(inner), sums, CV_32S, {mask.width, mask.height}, {anchor.x, anchor.y}, false,
                cv::BORDER_REPLICATE);
  const int32_t area = mask.width * mask.height;
  // Single precision divides exactly enough while the sums stay below 2^24 and the divisor
  // small; double precision otherwise.
  const bool single = std::is_same<T, uint8_t>::value ? area <= 4096 : area <= 16;
  const float fArea = static_cast<float>(area);
  const double dArea = static_cast<double>(area);
  for (int32_t y = 0; y < roi.height; ++y) {
    const int32_t* s = sums.ptr<int32_t>(y);
    T* d = RowOf(dst, dstStep, y);
    if (single) {
      for (int32_t x = 0; x < roi.width; ++x)
        d[x] = static_cast<T>(static_cast<int32_t>(static_cast<float>(s[x]) / fArea));
    } else {
      for (int32_t x = 0; x < roi.width; ++x)
        d[x] = static_cast<T>(static_cast<int32_t>(static_cast<double>(s[x]) / dArea));
    }
  }
  return kStatusOk;
}

// The SSE variant's median, for the window shapes the kit's median does not take (even
// sizes; 16-bit windows above 5 x 5).
const BufferToolsMMX& FallbackTools() {
  static const BufferToolsMMX tools(0);
  return tools;
}

template <class T>
int32_t MedianFilter(const T* src, int32_t srcStep, T* dst, int32_t dstStep, Size roi, Size mask,
                     Point anchor) {
  int32_t status = kStatusOk;
  if (BadFilterArguments(src, dst, roi, mask, anchor, &status)) return status;
  if (mask.width != mask.height) return kStatusNotSupported;
  NoKitThreads();
  const int32_t n = mask.width;
  cv::Rect inner;
  cv::Mat big = WindowRegion(src, srcStep, roi, mask, anchor, &inner);
  thread_local cv::Mat scratch;
  scratch.create(big.size(), big.type());
  const bool kitMedian = n % 2 == 1 && (std::is_same<T, uint8_t>::value ? n <= 255 : n <= 5) &&
                         anchor.x == n / 2 && anchor.y == n / 2;
  if (kitMedian) {
    // The outputs whose window lies inside `big` are exactly the region's: the kit's border
    // treatment only touches the frame of the scratch, which is not copied.
    cv::medianBlur(big, scratch, n);
  } else {
    auto& tools = const_cast<BufferToolsMMX&>(FallbackTools());
    const int32_t w = big.cols, h = big.rows;
    const int32_t sStep = static_cast<int32_t>(big.step),
                  dStep = static_cast<int32_t>(scratch.step);
    bool ok;
    if constexpr (std::is_same<T, uint8_t>::value)
      ok = tools.FilterMedian8u(big.ptr<uint8_t>(), scratch.ptr<uint8_t>(), w, h, n, sStep, dStep);
    else
      ok = tools.FilterMedian16u(big.ptr<uint16_t>(), scratch.ptr<uint16_t>(), w, h, n, sStep,
                                 dStep);
    if (!ok) return kStatusMemory;
  }
  cv::Mat out = Header(dst, dstStep, roi);
  scratch(inner).copyTo(out);
  return kStatusOk;
}

// dst(x, y) = sum of kernel[r][i] * src(x + anchor.x - i, y + anchor.y - r) (a true
// convolution), divided by the divisor with truncation and saturated.
template <class T>
int32_t ConvolveInt(const T* src, int32_t srcStep, T* dst, int32_t dstStep, Size roi,
                    const int32_t* kernel, Size kernelSize, Point anchor, int32_t divisor) {
  if (kernel == nullptr) return kStatusNullPointer;
  if (divisor <= 0) return kStatusBadArgument;
  int32_t status = kStatusOk;
  if (BadFilterArguments(src, dst, roi, kernelSize, anchor, &status)) return status;
  NoKitThreads();
  const int32_t kw = kernelSize.width, kh = kernelSize.height;
  // The kit correlates: turn the kernel by 180 degrees, which moves the anchor likewise.
  const Point corr{kw - 1 - anchor.x, kh - 1 - anchor.y};
  double weightSum = 0;
  for (int32_t k = 0; k < kw * kh; ++k) weightSum += std::fabs(static_cast<double>(kernel[k]));
  const double largest =
      weightSum * static_cast<double>(std::numeric_limits<T>::max() -
                                      std::min<int64_t>(std::numeric_limits<T>::min(), 0));
  // Single precision holds every sum exactly below 2^24; large kernels go through the kit's
  // transform path, whose rounding error only double precision keeps well below one half.
  const bool single = largest < 16777216.0 && kw * kh < 50;
  cv::Mat flipped(kh, kw, single ? CV_32F : CV_64F);
  for (int32_t r = 0; r < kh; ++r)
    for (int32_t i = 0; i < kw; ++i) {
      const int32_t w = kernel[(kh - 1 - r) * kw + (kw - 1 - i)];
      if (single)
        flipped.at<float>(r, i) = static_cast<float>(w);
      else
        flipped.at<double>(r, i) = static_cast<double>(w);
    }
  cv::Rect inner;
  cv::Mat big = WindowRegion(src, srcStep, roi, kernelSize, corr, &inner);
  thread_local cv::Mat sums;
  // The whole window rectangle is filtered, so the kit never needs the caller's pixels
  // beyond it; only the region's outputs are taken.
  cv::filter2D(big, sums, single ? CV_32F : CV_64F, flipped, {corr.x, corr.y}, 0,
               cv::BORDER_REPLICATE);
  constexpr double lo = static_cast<double>(std::numeric_limits<T>::min());
  constexpr double hi = static_cast<double>(std::numeric_limits<T>::max());
  for (int32_t y = 0; y < roi.height; ++y) {
    T* d = RowOf(dst, dstStep, y);
    if (single) {
      const float* s = sums.ptr<float>(y + inner.y) + inner.x;
      for (int32_t x = 0; x < roi.width; ++x) {
        int32_t v = static_cast<int32_t>(std::nearbyint(s[x]));
        if (divisor > 1) v /= divisor;
        d[x] = static_cast<T>(std::min(std::max(static_cast<double>(v), lo), hi));
      }
    } else {
      const double* s = sums.ptr<double>(y + inner.y) + inner.x;
      for (int32_t x = 0; x < roi.width; ++x) {
        int64_t v = static_cast<int64_t>(std::nearbyint(s[x]));
        if (divisor > 1) v /= divisor;
        d[x] = static_cast<T>(std::min(std::max(static_cast<double>(v), lo), hi));
      }
    }
  }
  return kStatusOk;
}

int32_t Convolve32f(const float* src, int32_t srcStep, float* dst, int32_t dstStep, Size roi,
                    const float* kernel, Size kernelSize, Point anchor) {
  if (kernel == nullptr) return kStatusNullPointer;
  int32_t status = kStatusOk;
  if (BadFilterArguments(src, dst, roi, kernelSize, anchor, &status)) return status;
  NoKitThreads();
  const int32_t kw = kernelSize.width, kh = kernelSize.height;
  const Point corr{kw - 1 - anchor.x, kh - 1 - anchor.y};
  cv::Mat flipped(kh, kw, CV_32F);
  for (int32_t r = 0; r < kh; ++r)
    for (int32_t i = 0; i < kw; ++i)
      flipped.at<float>(r, i) = kernel[(kh - 1 - r) * kw + (kw - 1 - i)];
  cv::Rect inner;
  cv::Mat big = WindowRegion(src, srcStep, roi, kernelSize, corr, &inner);
  thread_local cv::Mat sums;
  cv::filter2D(big, sums, CV_32F, flipped, {corr.x, corr.y}, 0, cv::BORDER_REPLICATE);
  sums(inner).copyTo(Header(dst, dstStep, roi));
  return kStatusOk;
}

}  // namespace

void BindImageFilterEntries(KitEntry* entries) {
  Bind(entries, ippi::kMin8u,
       static_cast<FilterFn<uint8_t>>(&MorphFilter<uint8_t, MorphKind::Min>));
  Bind(entries, ippi::kMin16u,
       static_cast<FilterFn<uint16_t>>(&MorphFilter<uint16_t, MorphKind::Min>));
  Bind(entries, ippi::kMax8u,
       static_cast<FilterFn<uint8_t>>(&MorphFilter<uint8_t, MorphKind::Max>));
  Bind(entries, ippi::kMax16u,
       static_cast<FilterFn<uint16_t>>(&MorphFilter<uint16_t, MorphKind::Max>));
  Bind(entries, ippi::kBox8u, static_cast<FilterFn<uint8_t>>(&BoxFilter<uint8_t>));
  Bind(entries, ippi::kBox16u, static_cast<FilterFn<uint16_t>>(&BoxFilter<uint16_t>));
  Bind(entries, ippi::kMedian8u, static_cast<FilterFn<uint8_t>>(&MedianFilter<uint8_t>));
  Bind(entries, ippi::kMedian16u, static_cast<FilterFn<uint16_t>>(&MedianFilter<uint16_t>));
  Bind(entries, ippi::kConvolve8u, static_cast<ConvolveIntFn<uint8_t>>(&ConvolveInt<uint8_t>));
  Bind(entries, ippi::kConvolve16u, static_cast<ConvolveIntFn<uint16_t>>(&ConvolveInt<uint16_t>));
  Bind(entries, ippi::kConvolve16s, static_cast<ConvolveIntFn<int16_t>>(&ConvolveInt<int16_t>));
  Bind(entries, ippi::kConvolve32f, static_cast<Convolve32fFn>(&Convolve32f));
}

}  // namespace zdkit
