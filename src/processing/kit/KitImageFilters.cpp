// Neighbourhood entries of the primitives kit: box, minimum, maximum and median filters,
// and the convolution. They compute the outputs of the region they are given from the
// source's real neighbours around it. The minimum, maximum, median and unsigned convolution
// entries run over the whole window rectangle and so also write the frame around the region
// inside it; their caller, the optimised variant, completes that frame afterwards.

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
  // The region's rows over the window rectangle's whole width, straight into the destination:
  // the kit's row passes are a third slower over rows a few samples narrower than the
  // image's (a remainder after the last whole vector on every row). The rows above and below
  // come from the parent rectangle; the columns outside the region take the kit's border
  // rule and land in the frame around the region, which the caller completes afterwards.
  const cv::Rect rows(0, anchor.y, big.cols, roi.height);
  cv::Mat out(roi.height, big.cols, CvType<T>(), RowOf(dst, dstStep, 0) - anchor.x,
              static_cast<size_t>(dstStep));
  thread_local cv::Mat kernel;
  if (kernel.cols != mask.width || kernel.rows != mask.height)
    kernel = cv::getStructuringElement(cv::MORPH_RECT, {mask.width, mask.height});
  if (kind == MorphKind::Min)
    cv::erode(big(rows), out, kernel, {anchor.x, anchor.y}, 1, cv::BORDER_REPLICATE);
  else
    cv::dilate(big(rows), out, kernel, {anchor.x, anchor.y}, 1, cv::BORDER_REPLICATE);
  return kStatusOk;
}

// Window sums through the kit, then the truncating division by the window's area. The
// quotient is taken as trunc((sum + 0.5) x (1 / area)): the half keeps exact multiples away
// from the rounding of the reciprocal, and single precision suffices while the sums stay
// below 2^22 (double precision beyond).
template <class S, class T, class F>
void DivideRows(const cv::Mat& sums, T* dst, int32_t dstStep, Size roi, int32_t area) {
  const F reciprocal = F(1) / static_cast<F>(area);
  for (int32_t y = 0; y < roi.height; ++y) {
    const S* s = sums.ptr<S>(y);
    T* d = RowOf(dst, dstStep, y);
    for (int32_t x = 0; x < roi.width; ++x)
      d[x] = static_cast<T>(static_cast<int32_t>((static_cast<F>(s[x]) + F(0.5)) * reciprocal));
  }
}

template <class T>
int32_t BoxFilter(const T* src, int32_t srcStep, T* dst, int32_t dstStep, Size roi, Size mask,
                  Point anchor) {
  int32_t status = kStatusOk;
  if (BadFilterArguments(src, dst, roi, mask, anchor, &status)) return status;
  NoKitThreads();
  cv::Rect inner;
  cv::Mat big = WindowRegion(src, srcStep, roi, mask, anchor, &inner);
  const int32_t area = mask.width * mask.height;
  const int64_t largest = static_cast<int64_t>(area) * std::numeric_limits<T>::max();
  // 8-bit windows of up to 256 samples sum into 16 bits: half the traffic.
  const bool narrow = std::is_same<T, uint8_t>::value && largest <= 65535;
  thread_local cv::Mat sums;
  cv::boxFilter(big(inner), sums, narrow ? CV_16U : CV_32S, {mask.width, mask.height},
                {anchor.x, anchor.y}, false, cv::BORDER_REPLICATE);
  if (narrow)
    DivideRows<uint16_t, T, float>(sums, dst, dstStep, roi, area);
  else if (largest < (int64_t{1} << 22))
    DivideRows<int32_t, T, float>(sums, dst, dstStep, roi, area);
  else
    DivideRows<int32_t, T, double>(sums, dst, dstStep, roi, area);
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
  // The kit's median for odd windows from 5 x 5 (8-bit) or exactly 5 x 5 (16-bit); our own
  // vectorised median for 3 x 3, where it is the faster, and for the shapes the kit lacks.
  const bool kitMedian = n % 2 == 1 && n >= 5 &&
                         (std::is_same<T, uint8_t>::value ? n <= 255 : n <= 5) &&
                         anchor.x == n / 2 && anchor.y == n / 2;
  T* dstBig = RowOf(dst, dstStep, -anchor.y) - anchor.x;
  if (kitMedian) {
    // Over the whole window rectangle straight into the destination: the outputs whose
    // window lies inside `big` are exactly the region's; the kit's border rule only fills
    // the frame around them, which the caller completes afterwards.
    cv::Mat out(big.rows, big.cols, CvType<T>(), dstBig, static_cast<size_t>(dstStep));
    cv::medianBlur(big, out, n);
    return out.data == reinterpret_cast<uint8_t*>(dstBig) ? kStatusOk : kStatusMemory;
  }
  // Our own median runs over the whole window rectangle straight into the destination: it
  // computes the region's outputs and copies the source into the margins around them.
  auto& tools = const_cast<BufferToolsMMX&>(FallbackTools());
  const int32_t w = big.cols, h = big.rows;
  bool ok;
  if constexpr (std::is_same<T, uint8_t>::value)
    ok = tools.FilterMedian8u(big.ptr<uint8_t>(), dstBig, w, h, n, srcStep, dstStep);
  else
    ok = tools.FilterMedian16u(big.ptr<uint16_t>(), dstBig, w, h, n, srcStep, dstStep);
  return ok ? kStatusOk : kStatusMemory;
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
  if constexpr (!std::is_same<T, int16_t>::value) {
    // Unsigned samples: our own vectorised convolution, exact and faster than the kit's
    // filter followed by the truncating division. It runs over the window rectangle straight
    // into the destination, copying the source into the margins around the region.
    const Point lead{kw - 1 - anchor.x, kh - 1 - anchor.y};
    const auto* srcBig = RowOf(src, srcStep, -lead.y) - lead.x;
    T* dstBig = RowOf(dst, dstStep, -lead.y) - lead.x;
    const int32_t w = roi.width + kw - 1, h = roi.height + kh - 1;
    auto& tools = const_cast<BufferToolsMMX&>(FallbackTools());
    bool ok;
    if constexpr (std::is_same<T, uint8_t>::value)
      ok = tools.Convolve8u(srcBig, dstBig, w, h, kernel, kw, kh, divisor, lead.x, lead.y, srcStep,
                            dstStep);
    else
      ok = tools.Convolve16u(srcBig, dstBig, w, h, kernel, kw, kh, divisor, lead.x, lead.y, srcStep,
                             dstStep);
    return ok ? kStatusOk : kStatusBadArgument;
  }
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
