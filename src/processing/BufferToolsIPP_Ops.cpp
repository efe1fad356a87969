// The optimised variant's operations: each hands its region to one entry of the kit's
// tables (fetched on every call) and completes what the entry leaves, such as the frame of
// the neighbourhood filters.

#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "image/ZDInstructionSet.h"
#include "processing/BufferToolsIPP.h"
#include "processing/kit/KitEntries.h"

using namespace zdkit;

namespace {

constexpr Size Sz(int32_t w, int32_t h) {
  return Size{w, h};
}

// `step` counts bytes and `x` samples: for floats with step 4096, x = 3 and y = 2 move the pointer
// by 8192 + 12 bytes. The row offset is widened before the multiplication, as 40000 rows of 65536
// bytes already exceed 32 bits.
template <class T>
const T* Advance(const T* p, int32_t step, int32_t x, int32_t y) {
  return reinterpret_cast<const T*>(reinterpret_cast<const uint8_t*>(p) +
                                    static_cast<std::ptrdiff_t>(y) * step) +
         x;
}
// The same walk for writable planes; the two overloads let one call site use the source's step and
// the target's step without a cast.
template <class T>
T* Advance(T* p, int32_t step, int32_t x, int32_t y) {
  return reinterpret_cast<T*>(reinterpret_cast<uint8_t*>(p) +
                              static_cast<std::ptrdiff_t>(y) * step) +
         x;
}

// Window margins: left = top = n - n/2 - 1, right = bottom = n/2.
int32_t LeadMargin(int32_t n) {
  // Lead and trail add up to n - 1. A window of 3 gives 1 and 1; a window of 4 gives 1 and 2, so
  // an even window reaches one sample further right and down.
  return n - n / 2 - 1;
}

// Boundaries 0 to 65536 for the histograms. A caller reads only as many as it announces, so the
// 8-bit histogram uses the first 257 and the 16-bit one up to all 65537.
const int32_t* IdentityLevels() {
  // Set up once on first use, which the language guards between threads; later calls only read it.
  static std::vector<int32_t> levels = [] {
    std::vector<int32_t> v(65537);
    for (int32_t i = 0; i <= 65536; ++i) v[i] = i;
    return v;
  }();
  return levels.data();
}

}  // namespace

// ---- square-window filters ------------------------------------------------------------------

namespace {
// The kit filters just the samples whose whole window lies inside the plane, then `frame` copies
// the untouched border from src. `copy` stands in for the whole job when there is nothing to
// filter.
template <class T, class Tools, class CopyFn, class FrameFn>
bool KitWindowFilter(Tools& tools, int entry, const T* src, T* dst, int32_t width, int32_t height,
                     int32_t n, int32_t srcStep, int32_t dstStep, CopyFn copy, FrameFn frame) {
  // In place is refused: the windows overlap, so later ones would read samples that had already
  // been replaced.
  if (src == nullptr || dst == nullptr || src == dst) return false;
  // A window of 1 covers only the sample itself, and a window larger than the plane fits nowhere;
  // both leave the picture unchanged, so the result is a plain copy and not an error.
  if (width < n || height < n || n < 2) return copy();
  API_IPPI* ippi = GetApiIppi();
  if (ippi == nullptr) return false;
  const int32_t lead = LeadMargin(n), trail = n / 2;
  // Both pointers start at the first sample with a full window, and the anchor tells the kit how
  // far the window reaches back from it. For width 10 and n = 4, seven columns are filtered, 1 to
  // 7; column 0 and columns 8 and 9 are left to the frame.
  const int32_t status = ippi->Entry<FilterFn<T>>(entry)(
      Advance(src, srcStep, lead, lead), srcStep, Advance(dst, dstStep, lead, lead), dstStep,
      Sz(width - n + 1, height - n + 1), Sz(n, n), Point{lead, lead});
  // On failure the frame is not copied either, so dst must not be used after a false.
  if (status != kStatusOk) return false;
  (void)tools;
  // dst is complete only after this step; its result becomes the result of the filter.
  return frame(lead, trail);
}
}  // namespace

// A window filter through the kit's entry, or through the vectorised one where `vectorised`
// holds for the call.
#define ZD_KIT_WINDOW_FILTER(Op, T, Num, Bits, vectorised)                                    \
  bool BufferToolsIPP::Op(const T* src, T* dst, const int32_t& width, const int32_t& height,  \
                          const int32_t& n, const int32_t& srcStep, const int32_t& dstStep) { \
    if (vectorised) return BufferToolsMMX::Op(src, dst, width, height, n, srcStep, dstStep);  \
    return KitWindowFilter<T>(                                                                \
        *this, Num, src, dst, width, height, n, srcStep, dstStep,                             \
        [&] { return Copy##Bits(src, dst, width, height, srcStep, dstStep); },                \
        [&](int32_t lead, int32_t trail) {                                                    \
          return CopyFrame##Bits(src, dst, width, height, lead, trail, lead, trail, srcStep,  \
                                 dstStep);                                                    \
        });                                                                                   \
  }

// The 3 x 3 median is the vectorised one, which beats the kit's (the kit's entry hands
// that window to it as well); called directly, the frame is copied once instead of twice.
ZD_KIT_WINDOW_FILTER(FilterMedian8u, uint8_t, ippi::kMedian8u, 8u, n == 3)
ZD_KIT_WINDOW_FILTER(FilterMedian16u, uint16_t, ippi::kMedian16u, 16u, n == 3)

// Minimum and maximum: with AVX2 the vectorised filters beat the kit's (about 1.4 times on
// 512 x 512 planes; on 3000 x 3000 planes both run at the speed of memory), so the kit
// variant keeps them there; without AVX2 the kit's are the faster.
#define ZD_AVX2 zdsimd::Allows(zdsimd::InstructionSet::Avx2)
ZD_KIT_WINDOW_FILTER(Erode8u, uint8_t, ippi::kMin8u, 8u, ZD_AVX2)
ZD_KIT_WINDOW_FILTER(Erode16u, uint16_t, ippi::kMin16u, 16u, ZD_AVX2)
ZD_KIT_WINDOW_FILTER(Dilate8u, uint8_t, ippi::kMax8u, 8u, ZD_AVX2)
ZD_KIT_WINDOW_FILTER(Dilate16u, uint16_t, ippi::kMax16u, 16u, ZD_AVX2)
#undef ZD_AVX2
#undef ZD_KIT_WINDOW_FILTER

// The vectorised box filter, which keeps its window sums in vector lanes and divides them
// there, beats the kit's window sums followed by the truncating division (the kit's own
// filter rounds) on both sample sizes: the kit variant keeps it.
bool BufferToolsIPP::FilterBox8u(const uint8_t* src, uint8_t* dst, const int32_t& width,
                                 const int32_t& height, const int32_t& n, const int32_t& srcStep,
                                 const int32_t& dstStep) {
  return BufferToolsMMX::FilterBox8u(src, dst, width, height, n, srcStep, dstStep);
}
bool BufferToolsIPP::FilterBox16u(const uint16_t* src, uint16_t* dst, const int32_t& width,
                                  const int32_t& height, const int32_t& n, const int32_t& srcStep,
                                  const int32_t& dstStep) {
  return BufferToolsMMX::FilterBox16u(src, dst, width, height, n, srcStep, dstStep);
}

namespace {
// The gradient is the maximum minus the minimum of each window. The maximum is built directly in
// dst and the minimum in a temporary plane, so one extra buffer is enough.
template <class T, class Tools>
bool KitGradient(Tools& tools, int subEntry, const T* src, T* dst, int32_t width, int32_t height,
                 int32_t n, int32_t srcStep, int32_t dstStep) {
  // src is read twice, by the dilation and then by the erosion, so dst may not overwrite it in
  // between.
  if (src == dst || src == nullptr || dst == nullptr) return false;
  // The product is formed in 64 bits. Two negative sizes give a positive product, -3 * -4 = 12,
  // which is why the width is tested on its own too.
  if (static_cast<int64_t>(width) * height <= 0 || width < 0) return false;
  std::unique_ptr<T[]> tmp(new (std::nothrow) T[static_cast<size_t>(width) * height]);
  if (!tmp) return false;
  // The temporary plane has no padding: its step is the width in bytes, whatever steps src and dst
  // use.
  const int32_t tmpStep = static_cast<int32_t>(width * sizeof(T));
  bool ok;
  if constexpr (sizeof(T) == 1) {
    // Going through the class's own filters keeps their choice between the kit and the vectorised
    // form. The erosion is skipped when the dilation fails.
    ok = tools.Dilate8u(src, dst, width, height, n, srcStep, dstStep) &&
         tools.Erode8u(src, tmp.get(), width, height, n, srcStep, tmpStep);
  } else {
    ok = tools.Dilate16u(src, dst, width, height, n, srcStep, dstStep) &&
         tools.Erode16u(src, tmp.get(), width, height, n, srcStep, tmpStep);
  }
  if (!ok) return false;
  API_IPPI* ippi = GetApiIppi();
  if (ippi == nullptr) return false;
  // Takes the minimum away from the maximum already in dst. Both planes come from the same
  // windows, so the difference is not negative. Where both filters merely copied src, as
  // KitWindowFilter does on the frame, the result is 0.
  return ippi->Entry<InPlaceBinaryFn<T>>(subEntry)(tmp.get(), tmpStep, dst, dstStep,
                                                   Sz(width, height)) == kStatusOk;
}
}  // namespace

// Passes itself along so that KitGradient can call its 8-bit Dilate8u and Erode8u; the temporary
// plane is freed on every way out.
bool BufferToolsIPP::MorphGradient8u(const uint8_t* src, uint8_t* dst, const int32_t& width,
                                     const int32_t& height, const int32_t& n,
                                     const int32_t& srcStep, const int32_t& dstStep) {
  return KitGradient<uint8_t>(*this, ippi::kSub8uInPlace, src, dst, width, height, n, srcStep,
                              dstStep);
}
// The sample type selects the 16-bit filter pair inside KitGradient, so only the subtracting entry
// has to be named here.
bool BufferToolsIPP::MorphGradient16u(const uint16_t* src, uint16_t* dst, const int32_t& width,
                                      const int32_t& height, const int32_t& n,
                                      const int32_t& srcStep, const int32_t& dstStep) {
  return KitGradient<uint16_t>(*this, ippi::kSub16uInPlace, src, dst, width, height, n, srcStep,
                               dstStep);
}

// ---- convolution -------------------------------------------------------------------------------

namespace {
// The kernel's margins from its anchor; an anchor outside the kernel centres it.
struct Margins {
  // How many samples the kernel reaches past the current one on each side; left + right + 1 is the
  // kernel width and top + bottom + 1 its height.
  int32_t left, right, top, bottom;
};
Margins KernelMarginsOf(int32_t kw, int32_t kh, int32_t ax, int32_t ay) {
  Margins m;
  // A kernel 5 wide with ax = 1 gets right = 3; an ax of -1 or 5 lies outside and gives 5 / 2 = 2.
  // The axes are judged apart, so one may be centred while the other keeps its anchor.
  m.right = (ax >= 0 && ax < kw) ? kw - ax - 1 : kw / 2;
  m.bottom = (ay >= 0 && ay < kh) ? kh - ay - 1 : kh / 2;
  // Derived from the right margin so that the two always fit the kernel width. For an anchor
  // inside the kernel this comes back to ax itself: 5 - 3 - 1 = 1.
  m.left = kw - m.right - 1;
  m.top = kh - m.bottom - 1;
  return m;
}

// Follows KitWindowFilter, but with four separate margins, since the kernel need be neither square
// nor centred: the kit writes the inner region and `frame` the border.
template <class T, class CopyFn, class FrameFn>
bool KitConvolveInt(int entry, const T* src, T* dst, int32_t width, int32_t height,
                    const int32_t* kernel, int32_t kw, int32_t kh, int32_t divisor, int32_t ax,
                    int32_t ay, CopyFn copy, FrameFn frame, int32_t srcStep, int32_t dstStep) {
  // A zero divisor has no result, so it is refused before any sample is written, together with
  // in-place calls, whose later sums would read finished output.
  if (src == nullptr || dst == nullptr || kernel == nullptr || src == dst || divisor == 0)
    return false;
  // An empty kernel, or one that does not fit the plane, leaves the picture as it is; the caller
  // gets a copy and its result.
  if (kw <= 0 || kh <= 0 || width < kw || height < kh) return copy();
  API_IPPI* ippi = GetApiIppi();
  if (ippi == nullptr) return false;
  const Margins m = KernelMarginsOf(kw, kh, ax, ay);
  const int32_t left = m.left, top = m.top, right = m.right, bottom = m.bottom;
  // The kit's anchor is counted from the kernel's far end, so it receives the right and bottom
  // margins, not ax and ay. With width 10, kw = 5 and ax = 1, it writes six columns starting at
  // column 1, and columns 0 and 7 to 9 stay for the frame.
  const int32_t status = ippi->Entry<ConvolveIntFn<T>>(entry)(
      Advance(src, srcStep, left, top), srcStep, Advance(dst, dstStep, left, top), dstStep,
      Sz(width - kw + 1, height - kh + 1), kernel, Sz(kw, kh), Point{right, bottom}, divisor);
  if (status != kStatusOk) return false;
  // The order is left, right, top, bottom, the same as in the callers' lambdas and in CopyFrame8u
  // and CopyFrame16u.
  return frame(left, right, top, bottom);
}
}  // namespace

// Adds only the two steps that depend on the sample size, whole copy and frame copy; checks and
// margins sit in KitConvolveInt.
bool BufferToolsIPP::Convolve8u(const uint8_t* src, uint8_t* dst, const int32_t& width,
                                const int32_t& height, const int32_t* kernel, const int32_t& kw,
                                const int32_t& kh, const int32_t& divisor, const int32_t& ax,
                                const int32_t& ay, const int32_t& srcStep, const int32_t& dstStep) {
  return KitConvolveInt<uint8_t>(
      ippi::kConvolve8u, src, dst, width, height, kernel, kw, kh, divisor, ax, ay,
      [&] { return Copy8u(src, dst, width, height, srcStep, dstStep); },
      [&](int32_t l, int32_t r, int32_t t, int32_t b) {
        return CopyFrame8u(src, dst, width, height, l, r, t, b, srcStep, dstStep);
      },
      srcStep, dstStep);
}
// The 16-bit twin of Convolve8u; the lambdas must use the 16-bit copies, because the margins are
// handed over in samples.
bool BufferToolsIPP::Convolve16u(const uint16_t* src, uint16_t* dst, const int32_t& width,
                                 const int32_t& height, const int32_t* kernel, const int32_t& kw,
                                 const int32_t& kh, const int32_t& divisor, const int32_t& ax,
                                 const int32_t& ay, const int32_t& srcStep,
                                 const int32_t& dstStep) {
  return KitConvolveInt<uint16_t>(
      ippi::kConvolve16u, src, dst, width, height, kernel, kw, kh, divisor, ax, ay,
      [&] { return Copy16u(src, dst, width, height, srcStep, dstStep); },
      [&](int32_t l, int32_t r, int32_t t, int32_t b) {
        return CopyFrame16u(src, dst, width, height, l, r, t, b, srcStep, dstStep);
      },
      srcStep, dstStep);
}
bool BufferToolsIPP::Convolve16s(const int16_t* src, int16_t* dst, const int32_t& width,
                                 const int32_t& height, const int32_t* kernel, const int32_t& kw,
                                 const int32_t& kh, const int32_t& divisor, const int32_t& ax,
                                 const int32_t& ay, const int32_t& srcStep,
                                 const int32_t& dstStep) {
  // The signed planes are viewed as unsigned for the copies only. A copy moves bits, so -1 travels
  // as 65535 and arrives as -1; the convolution itself still gets the signed pointers.
  auto* s16 = reinterpret_cast<const uint16_t*>(src);
  auto* d16 = reinterpret_cast<uint16_t*>(dst);
  return KitConvolveInt<int16_t>(
      ippi::kConvolve16s, src, dst, width, height, kernel, kw, kh, divisor, ax, ay,
      [&] { return Copy16u(s16, d16, width, height, srcStep, dstStep); },
      [&](int32_t l, int32_t r, int32_t t, int32_t b) {
        return CopyFrame16u(s16, d16, width, height, l, r, t, b, srcStep, dstStep);
      },
      srcStep, dstStep);
}
// Takes no divisor and does not go through KitConvolveInt, so the copy and the frame are handled
// here.
bool BufferToolsIPP::Convolve32f(const float* src, float* dst, const int32_t& width,
                                 const int32_t& height, const float* kernel, const int32_t& kw,
                                 const int32_t& kh, const int32_t& ax, const int32_t& ay,
                                 const int32_t& srcStep, const int32_t& dstStep) {
  if (src == nullptr || dst == nullptr || kernel == nullptr || src == dst) return false;
  API_IPPI* ippi = GetApiIppi();
  if (ippi == nullptr) return false;
  if (kw <= 0 || kh <= 0 || width < kw || height < kh) {
    // An empty plane needs no work and counts as success; the kit is not called with an empty
    // region.
    if (width <= 0 || height <= 0) return true;
    return ippi->Entry<CopyFn<float>>(ippi::kCopy32)(src, srcStep, dst, dstStep,
                                                     Sz(width, height)) == kStatusOk;
  }
  // Margins, region and far-end anchor are worked out exactly as in KitConvolveInt.
  const Margins m = KernelMarginsOf(kw, kh, ax, ay);
  const int32_t left = m.left, top = m.top, right = m.right, bottom = m.bottom;
  const int32_t status = ippi->Entry<Convolve32fFn>(ippi::kConvolve32f)(
      Advance(src, srcStep, left, top), srcStep, Advance(dst, dstStep, left, top), dstStep,
      Sz(width - kw + 1, height - kh + 1), kernel, Sz(kw, kh), Point{right, bottom});
  if (status != kStatusOk) return false;
  // The frame is copied as bytes, so horizontal measures are multiplied by the 4 bytes of a float:
  // width 100 and left 2 become 400 and 8. Rows are still rows, so height, top and bottom stay.
  const int32_t w4 = width * 4, l4 = left * 4, r4 = right * 4;
  // The steps already count bytes and pass unchanged. The kernel fits the plane here, so left +
  // right stays below the width, also after the scaling.
  return CopyFrame8u(reinterpret_cast<const uint8_t*>(src), reinterpret_cast<uint8_t*>(dst), w4,
                     height, l4, r4, top, bottom, srcStep, dstStep);
}

// ---- colour ------------------------------------------------------------------------------------

namespace {
// Turns the plane triples into the pointer arrays the kit takes, reversing the order on either
// side when the entry expects blue first. All three planes of a side share one step.
bool KitPlanar(int entry, const PlaneTriple* src, const PlaneTriple* dst, int32_t width,
               int32_t height, int32_t srcStep, int32_t dstStep, bool srcReversed,
               bool dstReversed) {
  if (src == nullptr || dst == nullptr) return false;
  // Not tested for null here: the four callers below look first and take the base class when there
  // is no ippcc kit.
  API_IPPCC* cc = GetApiIppcc();
  const uint8_t* s[3];
  uint8_t* d[3];
  for (int i = 0; i < 3; ++i) {
    // With the flag set, planes 0, 1, 2 are read as 2, 1, 0. Only the pointers are swapped; no
    // samples are moved.
    s[i] = src->plane[srcReversed ? 2 - i : i];
    d[i] = dst->plane[dstReversed ? 2 - i : i];
  }
  return cc->Entry<Planar3Fn>(entry)(s, srcStep, d, dstStep, Sz(width, height)) == kStatusOk;
}
}  // namespace

bool BufferToolsIPP::RGB2YUV(const PlaneTriple* src, const PlaneTriple* dst, const int32_t& width,
                             const int32_t& height, const int32_t& srcStep,
                             const int32_t& dstStep) {
  // Without the ippcc kit the base class does the conversion, so the method works either way.
  if (GetApiIppcc() == nullptr)
    return BufferTools::RGB2YUV(src, dst, width, height, srcStep, dstStep);
  return KitPlanar(ippcc::kRgbToYuv, src, dst, width, height, srcStep, dstStep, false, false);
}
// Both sides keep their plane order, as in RGB2YUV.
bool BufferToolsIPP::YUV2RGB(const PlaneTriple* src, const PlaneTriple* dst, const int32_t& width,
                             const int32_t& height, const int32_t& srcStep,
                             const int32_t& dstStep) {
  if (GetApiIppcc() == nullptr)
    return BufferTools::YUV2RGB(src, dst, width, height, srcStep, dstStep);
  return KitPlanar(ippcc::kYuvToRgb, src, dst, width, height, srcStep, dstStep, false, false);
}
// The kit's entry takes blue, green, red, so the source planes are handed over in reverse; the HLS
// planes keep their order.
bool BufferToolsIPP::RGB2HLS(const PlaneTriple* src, const PlaneTriple* dst, const int32_t& width,
                             const int32_t& height, const int32_t& srcStep,
                             const int32_t& dstStep) {
  if (GetApiIppcc() == nullptr)
    return BufferTools::RGB2HLS(src, dst, width, height, srcStep, dstStep);
  return KitPlanar(ippcc::kBgrToHls, src, dst, width, height, srcStep, dstStep, true, false);
}
// Mirrors RGB2HLS: here the target is the side with blue first, so the reversal moves to dst.
bool BufferToolsIPP::HLS2RGB(const PlaneTriple* src, const PlaneTriple* dst, const int32_t& width,
                             const int32_t& height, const int32_t& srcStep,
                             const int32_t& dstStep) {
  if (GetApiIppcc() == nullptr)
    return BufferTools::HLS2RGB(src, dst, width, height, srcStep, dstStep);
  return KitPlanar(ippcc::kHlsToBgr, src, dst, width, height, srcStep, dstStep, false, true);
}
bool BufferToolsIPP::RGB2Y(const PlaneTriple* src, uint8_t* dst, const int32_t& width,
                           const int32_t& height, const int32_t& srcStep, const int32_t& dstStep) {
  API_IPPJ* j = GetApiIppj();
  if (j == nullptr) return BufferToolsMMX::RGB2Y(src, dst, width, height, srcStep, dstStep);
  // Only the kit path reads src in this method, so the test stands after the branch that leaves
  // the arguments to the other variant.
  if (src == nullptr) return false;
  const uint8_t* s[3] = {src->plane[0], src->plane[1], src->plane[2]};
  return j->Entry<PlanarToOneFn>(ippj::kRgbToY)(s, srcStep, dst, dstStep, Sz(width, height)) ==
         kStatusOk;
}

// ---- statistics -------------------------------------------------------------------------------

int32_t BufferToolsIPP::CountInRange8u(const uint8_t* src, const int32_t& width,
                                       const int32_t& height, const int32_t& low,
                                       const int32_t& high, const int32_t& step) {
  // -1 means failure throughout this method, because 0 is a valid count.
  if (src == nullptr) return -1;
  // The limits arrive as 32-bit numbers and are narrowed to bytes below; clamped first, -5 to 300
  // becomes 0 to 255 and does not wrap.
  const int32_t lo = std::max(low, 0), hi = std::min(high, 255);
  // Catches reversed limits and ranges wholly outside the byte values: 260 to 300 leaves lo = 260
  // and hi = 255. After this test both limits lie within 0 to 255.
  if (hi < lo) return -1;
  int32_t count = 0;
  const int32_t status = GetApiIppi()->Entry<CountInRangeFn>(ippi::kCountInRange8u)(
      src, step, Sz(width, height), &count, static_cast<uint8_t>(lo), static_cast<uint8_t>(hi));
  // The count is used only on success, so a value left by a failed call does not get out.
  return status == kStatusOk ? count : -1;
}
float BufferToolsIPP::PercentInRange8u(const uint8_t* src, const int32_t& width,
                                       const int32_t& height, const int32_t& low,
                                       const int32_t& high, const int32_t& step) {
  const int32_t count = CountInRange8u(src, width, height, low, high, step);
  // Here the -1 of CountInRange8u turns into 0.0, so a caller cannot tell a failure from a plane
  // without matches. The test on the area keeps the division below from dividing by zero.
  if (count < 0 || static_cast<int64_t>(width) * height <= 0) return 0.0f;
  // Worked in double, which holds any 32-bit count exactly: 2500 matches in a 100 x 100 plane give
  // 25.0.
  return static_cast<float>(static_cast<double>(count) * 100.0 /
                            (static_cast<double>(width) * height));
}
namespace {
// Failure and a null source both give 0.0, the same as a black plane; callers that must tell them
// apart have to check their arguments first.
template <class T>
float KitMean(int entry, const T* src, int32_t width, int32_t height, int32_t step) {
  if (src == nullptr) return 0.0f;
  double mean = 0;
  if (GetApiIppi()->Entry<MeanFn<T>>(entry)(src, step, Sz(width, height), &mean) != kStatusOk)
    return 0.0f;
  // The kit delivers a double; the narrowing to float happens once, at the end.
  return static_cast<float>(mean);
}
}  // namespace
// The sample type of the entry follows from `src`, so entry number and pointer type have to be
// changed together.
float BufferToolsIPP::Mean8u(const uint8_t* src, const int32_t& width, const int32_t& height,
                             const int32_t& step) {
  return KitMean(ippi::kMean8u, src, width, height, step);
}
float BufferToolsIPP::Mean16u(const uint16_t* src, const int32_t& width, const int32_t& height,
                              const int32_t& step) {
  return KitMean(ippi::kMean16u, src, width, height, step);
}
bool BufferToolsIPP::MeanStdDev8u(const uint8_t* src, const int32_t& width, const int32_t& height,
                                  float* mean, float* deviation, const int32_t& step) {
  API_IPPCV* cv = GetApiIppcv();
  // The base class is chosen before any argument is looked at, so on that path it alone decides
  // about null pointers.
  if (cv == nullptr) return BufferTools::MeanStdDev8u(src, width, height, mean, deviation, step);
  // Both outputs are required, also when the caller wants only one. They are then set to 0, so
  // every later false on this path leaves 0 in both.
  if (mean == nullptr || deviation == nullptr) return false;
  *mean = 0, *deviation = 0;
  if (src == nullptr) return false;
  // The kit writes to locals, so the caller's zeros survive a failed call; the results are
  // narrowed to float only after success.
  double m = 0, d = 0;
  if (cv->Entry<MeanStdDevFn<uint8_t>>(ippcv::kMeanStdDev8u)(src, step, Sz(width, height), &m,
                                                             &d) != kStatusOk)
    return false;
  *mean = static_cast<float>(m), *deviation = static_cast<float>(d);
  return true;
}
bool BufferToolsIPP::MeanStdDev16u(const uint16_t* src, const int32_t& width, const int32_t& height,
                                   float* mean, float* deviation, const int32_t& step) {
  API_IPPCV* cv = GetApiIppcv();
  // The same order as the 8-bit form: choice of kit, outputs checked and zeroed, source checked,
  // then the call.
  if (cv == nullptr) return BufferTools::MeanStdDev16u(src, width, height, mean, deviation, step);
  if (mean == nullptr || deviation == nullptr) return false;
  *mean = 0, *deviation = 0;
  if (src == nullptr) return false;
  double m = 0, d = 0;
  // Entry number and sample type both change from the 8-bit form; nothing in this call checks one
  // against the other.
  if (cv->Entry<MeanStdDevFn<uint16_t>>(ippcv::kMeanStdDev16u)(src, step, Sz(width, height), &m,
                                                               &d) != kStatusOk)
    return false;
  *mean = static_cast<float>(m), *deviation = static_cast<float>(d);
  return true;
}

// Builds one method per sample type. The kit writes straight to the caller's `value`, so after a
// false its content must not be relied on.
#define ZD_KIT_EXTREMUM(Op, T, Num)                                                            \
  bool BufferToolsIPP::Op(const T* src, const int32_t& width, const int32_t& height, T* value, \
                          const int32_t& step) {                                               \
    if (src == nullptr || value == nullptr) return false;                                      \
    return GetApiIppi()->Entry<ExtremumFn<T>>(Num)(src, step, Sz(width, height), value) ==     \
           kStatusOk;                                                                          \
  }
// T selects the function type and Num the table entry; the two must name the same sample type,
// since Num is passed as a bare number.
ZD_KIT_EXTREMUM(Min8u, uint8_t, ippi::kMinimum8u)
ZD_KIT_EXTREMUM(Min16u, uint16_t, ippi::kMinimum16u)
ZD_KIT_EXTREMUM(Min32f, float, ippi::kMinimum32f)
ZD_KIT_EXTREMUM(Max8u, uint8_t, ippi::kMaximum8u)
ZD_KIT_EXTREMUM(Max16u, uint16_t, ippi::kMaximum16u)
ZD_KIT_EXTREMUM(Max32f, float, ippi::kMaximum32f)
#undef ZD_KIT_EXTREMUM

#define ZD_KIT_MINMAX(Op, T, Num)                                                                \
  bool BufferToolsIPP::Op(const T* src, const int32_t& width, const int32_t& height, T* minimum, \
                          T* maximum, const int32_t& step) {                                     \
    if (src == nullptr || minimum == nullptr || maximum == nullptr) return false;                \
    return GetApiIppi()->Entry<MinMaxFn<T>>(Num)(src, step, Sz(width, height), minimum,          \
                                                 maximum) == kStatusOk;                          \
  }
ZD_KIT_MINMAX(MinMax8u, uint8_t, ippi::kMinMax8u)
ZD_KIT_MINMAX(MinMax16u, uint16_t, ippi::kMinMax16u)
ZD_KIT_MINMAX(MinMax32f, float, ippi::kMinMax32f)
#undef ZD_KIT_MINMAX

bool BufferToolsIPP::Histogram8u(const uint8_t* src, const int32_t& width, const int32_t& height,
                                 const int32_t& step, int32_t* counters, int32_t binCount) {
  if (src == nullptr || counters == nullptr) return false;
  // n bins need n + 1 boundaries, so 256 bins ask for 257 levels. The cap stops a larger binCount
  // from adding bins no byte can reach.
  const int32_t levels = std::min(binCount + 1, 257);
  // With the identity levels bin k counts the samples equal to k. `counters` needs one place per
  // bin, one fewer than `levels`.
  return GetApiIppi()->Entry<HistogramFn<uint8_t>>(ippi::kHistogram8u)(
             src, step, Sz(width, height), counters, IdentityLevels(), levels) == kStatusOk;
}
bool BufferToolsIPP::Histogram16u(const uint16_t* src, const int32_t& width, const int32_t& height,
                                  const int32_t& step, int32_t* counters, int32_t binCount) {
  if (src == nullptr || counters == nullptr) return false;
  // 65537 is also the full length of the identity table, so the cap keeps the kit from reading
  // past its end.
  const int32_t levels = std::min(binCount + 1, 65537);
  // A binCount of 65536 uses the whole table; a smaller one, such as 1024, passes 1025 levels and
  // covers the values 0 to 1023.
  return GetApiIppi()->Entry<HistogramFn<uint16_t>>(ippi::kHistogram16u)(
             src, step, Sz(width, height), counters, IdentityLevels(), levels) == kStatusOk;
}

// ---- fill, copy, frame --------------------------------------------------------------------------

bool BufferToolsIPP::Fill8u(uint8_t* dst, const int32_t& width, const int32_t& height,
                            const uint8_t& value, const int32_t& dstStride) {
  // Only the pointer is tested here; an invalid size comes back as false through the kit's status.
  if (dst == nullptr) return false;
  // The value comes first in the fill entry, ahead of the plane it is written to.
  return GetApiIppi()->Entry<FillFn<uint8_t>>(ippi::kFill8u)(value, dst, dstStride,
                                                             Sz(width, height)) == kStatusOk;
}
bool BufferToolsIPP::Fill16u(uint16_t* dst, const int32_t& width, const int32_t& height,
                             const uint16_t& value, const int32_t& dstStride) {
  if (dst == nullptr) return false;
  return GetApiIppi()->Entry<FillFn<uint16_t>>(ippi::kFill16u)(value, dst, dstStride,
                                                               Sz(width, height)) == kStatusOk;
}
bool BufferToolsIPP::Copy8u(const uint8_t* src, uint8_t* dst, const int32_t& width,
                            const int32_t& height, const int32_t& srcStride,
                            const int32_t& dstStride) {
  if (src == nullptr || dst == nullptr) return false;
  // Equal pointers count as already copied, and the strides are not compared. The null test before
  // it makes two null pointers a failure and not a success.
  if (src == dst) return true;
  return GetApiIppi()->Entry<CopyFn<uint8_t>>(ippi::kCopy8u)(src, srcStride, dst, dstStride,
                                                             Sz(width, height)) == kStatusOk;
}
// Also serves the signed planes of Convolve16s, since copying does not depend on the sign.
bool BufferToolsIPP::Copy16u(const uint16_t* src, uint16_t* dst, const int32_t& width,
                             const int32_t& height, const int32_t& srcStride,
                             const int32_t& dstStride) {
  if (src == nullptr || dst == nullptr) return false;
  if (src == dst) return true;
  return GetApiIppi()->Entry<CopyFn<uint16_t>>(ippi::kCopy16u)(src, srcStride, dst, dstStride,
                                                               Sz(width, height)) == kStatusOk;
}
// Copies only the border of the plane, in up to four bands. The filters call it after the kit has
// written the inner region, which these bands must not touch.
bool BufferToolsIPP::CopyFrame8u(const uint8_t* src, uint8_t* dst, const int32_t& width,
                                 const int32_t& height, const int32_t& left, const int32_t& right,
                                 const int32_t& top, const int32_t& bottom,
                                 const int32_t& srcStride, const int32_t& dstStride) {
  if (src == nullptr || dst == nullptr) return false;
  if (src == dst) return true;
  // The margins arrive as constant references, and ClampMargins adjusts its arguments, so it works
  // on local copies.
  int32_t l = left, r = right, t = top, b = bottom;
  // A true answer hands the whole plane to Copy8u, so no bands are formed.
  if (ClampMargins(width, height, l, r, t, b))
    return Copy8u(src, dst, width, height, srcStride, dstStride);
  // Fetched once and used for all the bands of this call.
  auto copy = GetApiIppi()->Entry<CopyFn<uint8_t>>(ippi::kCopy8u);
  const int32_t inner = height - t - b;
  // The top and bottom bands span the full width and the side bands only the rows between, so
  // corners are copied once. In a 10 x 8 plane with left 1, right 2, top 1 and bottom 2, that is
  // row 0, rows 6 and 7, and in rows 1 to 5 column 0 and columns 8 and 9.
  struct Band {
    int32_t x, y, w, h;
  } bands[4] = {
      {0, 0, width, t}, {0, height - b, width, b}, {0, t, l, inner}, {width - r, t, r, inner}};
  for (const Band& band : bands) {
    // A margin of 0 gives an empty band; it is skipped, so that the kit does not get an empty
    // region whose status might end the loop.
    if (band.w <= 0 || band.h <= 0) continue;
    // The first band that fails ends the call, and dst may then hold part of the frame.
    if (copy(Advance(src, srcStride, band.x, band.y), srcStride,
             Advance(dst, dstStride, band.x, band.y), dstStride, Sz(band.w, band.h)) != kStatusOk)
      return false;
  }
  return true;
}
bool BufferToolsIPP::CopyFrame16u(const uint16_t* src, uint16_t* dst, const int32_t& width,
                                  const int32_t& height, const int32_t& left, const int32_t& right,
                                  const int32_t& top, const int32_t& bottom,
                                  const int32_t& srcStride, const int32_t& dstStride) {
  // Clamp in samples first, so doubling never pushes a margin past the row.
  int32_t l = left, r = right, t = top, b = bottom;
  // The result is not used here: CopyFrame8u clamps the doubled margins again and decides there
  // whether the whole plane is copied.
  ClampMargins(width, height, l, r, t, b);
  // Only horizontal measures double, as a sample is two bytes wide but still one row high: width
  // 10 with left 1 becomes 20 and 2. The strides are in bytes already.
  return CopyFrame8u(reinterpret_cast<const uint8_t*>(src), reinterpret_cast<uint8_t*>(dst),
                     width * 2, height, l * 2, r * 2, t, b, srcStride, dstStride);
}

// ---- resampling and range replacement
// ------------------------------------------------------------

namespace {
// Asks the kit for the size of its work buffer, allocates it, resizes, frees it and only then lets
// `clamp` limit the result. This order matters: the buffer must outlive the resize, and clamping
// needs finished samples.
template <class T, class Clamp>
bool KitResample(int entry, const T* src, T* dst, int32_t srcWidth, int32_t srcHeight,
                 int32_t dstWidth, int32_t dstHeight, int32_t mode, int32_t srcStride,
                 int32_t dstStride, Clamp clamp) {
  if (src == nullptr || dst == nullptr || src == dst) return false;
  // Indexed by `mode`: 0 is cubic, 1 linear, 2 nearest.
  static const int32_t kCodes[3] = {kInterCubic, kInterLinear, kInterNearest};
  // Must come before the first use of kCodes[mode], which would otherwise read outside the three
  // codes.
  if (mode < 0 || mode > 2) return false;
  // Also keeps the two scale factors below from dividing by zero.
  if (srcWidth <= 0 || srcHeight <= 0 || dstWidth <= 0 || dstHeight <= 0) return false;
  API_IPPI* ippi = GetApiIppi();
  API_IPPS* ipps = GetApiIpps();
  // Two kits are needed: ippi resizes, and ipps allocates and frees the work buffer.
  if (ippi == nullptr || ipps == nullptr) return false;
  const Size srcSize = Sz(srcWidth, srcHeight), dstSize = Sz(dstWidth, dstHeight);
  int32_t bytes = 0;
  // Sizes and interpolation code have to be the same as in the resize call, since the buffer is
  // measured for exactly that job.
  if (ippi->Entry<ResizeBufferSizeFn>(ippi::kResizeBufferSize)(srcSize, dstSize, kCodes[mode],
                                                               &bytes) != kStatusOk)
    return false;
  // At least one byte is requested, so a null result can only mean a failed allocation, not an
  // empty request.
  uint8_t* buffer = ipps->Entry<MallocFn>(ipps::kMalloc8u)(std::max(bytes, 1));
  if (buffer == nullptr) return false;
  // The factors are target over source and independent per axis: 100 to 250 columns gives 2.5. The
  // cast comes before the division, which in integers would give 2.
  const int32_t status = ippi->Entry<ResizeFn<T>>(entry)(
      src, srcSize, srcStride, dst, dstStride, dstSize, static_cast<double>(dstWidth) / srcWidth,
      static_cast<double>(dstHeight) / srcHeight, kCodes[mode], buffer);
  // Freed before the status is looked at, so success and failure both release the buffer, and with
  // the free entry that belongs to the allocating kit.
  ipps->Entry<FreeFn>(ipps::kFree)(buffer);
  if (status != kStatusOk) return false;
  return clamp();
}
}  // namespace

bool BufferToolsIPP::Resample8u(const uint8_t* src, uint8_t* dst, const int32_t& srcWidth,
                                const int32_t& srcHeight, const int32_t& dstWidth,
                                const int32_t& dstHeight, const int32_t& mode,
                                const int32_t& srcStride, const int32_t& dstStride,
                                const uint8_t& min, const uint8_t& max) {
  return KitResample<uint8_t>(ippi::kResize8u, src, dst, srcWidth, srcHeight, dstWidth, dstHeight,
                              mode, srcStride, dstStride, [&] {
                                // The limits serve as replacement values too: with min 16 and max
                                // 235, a sample of 10 becomes 16 and one of 250 becomes 235. This
                                // bounds values that cubic interpolation may push past their
                                // neighbours.
                                return ReplaceOutOfRangeInPlace8u(dst, dstWidth, dstHeight, min,
                                                                  max, min, max, dstStride);
                              });
}
bool BufferToolsIPP::Resample16u(const uint16_t* src, uint16_t* dst, const int32_t& srcWidth,
                                 const int32_t& srcHeight, const int32_t& dstWidth,
                                 const int32_t& dstHeight, const int32_t& mode,
                                 const int32_t& srcStride, const int32_t& dstStride,
                                 const uint16_t& min, const uint16_t& max) {
  return KitResample<uint16_t>(ippi::kResize16u, src, dst, srcWidth, srcHeight, dstWidth, dstHeight,
                               mode, srcStride, dstStride, [&] {
                                 // The same limiting for 16-bit samples, carried out on dst at its
                                 // new size, not at the source's.
                                 return ReplaceOutOfRangeInPlace16u(dst, dstWidth, dstHeight, min,
                                                                    max, min, max, dstStride);
                               });
}

namespace {
// Samples below `low` become `valueLow`, those above `high` become `valueHigh`, and the rest are
// copied. `low` and `high` themselves count as inside.
template <class T>
bool KitReplace(int entry, int copyEntry, const T* src, T* dst, int32_t width, int32_t height,
                T low, T high, T valueLow, T valueHigh, int32_t srcStride, int32_t dstStride) {
  if (src == nullptr || dst == nullptr) return false;
  if (!(low <= high) || width <= 0 || height <= 0) return false;
  API_IPPI* ippi = GetApiIppi();
  // No sample can lie outside the full range, so the replacement values do not matter and a copy
  // gives the result.
  if (low == 0 && high == std::numeric_limits<T>::max())
    return ippi->Entry<CopyFn<T>>(copyEntry)(src, srcStride, dst, dstStride, Sz(width, height)) ==
           kStatusOk;
  // The kit takes each limit next to its replacement, an order that differs from this function's
  // parameters. With low 10, high 200, valueLow 0 and valueHigh 255, 5 becomes 0, 100 stays and
  // 230 becomes 255.
  return ippi->Entry<ThresholdFn<T>>(entry)(src, srcStride, dst, dstStride, Sz(width, height), low,
                                            valueLow, high, valueHigh) == kStatusOk;
}
}  // namespace

bool BufferToolsIPP::ReplaceOutOfRange8u(const uint8_t* src, uint8_t* dst, const int32_t& width,
                                         const int32_t& height, uint8_t low, uint8_t high,
                                         uint8_t valueLow, uint8_t valueHigh,
                                         const int32_t& srcStride, const int32_t& dstStride) {
  // Only the same start and the same stride make the call truly in place, as the in-place form
  // knows a single stride.
  if (src == dst && srcStride == dstStride)
    return ReplaceOutOfRangeInPlace8u(dst, width, height, low, high, valueLow, valueHigh,
                                      dstStride);
  return KitReplace<uint8_t>(ippi::kThreshold8u, ippi::kCopy8u, src, dst, width, height, low, high,
                             valueLow, valueHigh, srcStride, dstStride);
}
bool BufferToolsIPP::ReplaceOutOfRange16u(const uint16_t* src, uint16_t* dst, const int32_t& width,
                                          const int32_t& height, uint16_t low, uint16_t high,
                                          uint16_t valueLow, uint16_t valueHigh,
                                          const int32_t& srcStride, const int32_t& dstStride) {
  // The same condition as for 8 bits; calls with separate buffers go on to KitReplace.
  if (src == dst && srcStride == dstStride)
    return ReplaceOutOfRangeInPlace16u(dst, width, height, low, high, valueLow, valueHigh,
                                       dstStride);
  return KitReplace<uint16_t>(ippi::kThreshold16u, ippi::kCopy16u, src, dst, width, height, low,
                              high, valueLow, valueHigh, srcStride, dstStride);
}
bool BufferToolsIPP::ReplaceOutOfRange32f(const float* src, float* dst, const int32_t& width,
                                          const int32_t& height, float low, float high,
                                          float valueLow, float valueHigh, const int32_t& srcStride,
                                          const int32_t& dstStride) {
  if (src == nullptr || dst == nullptr) return false;
  // Written as a negated comparison on purpose: a NaN limit makes low <= high false and is
  // refused, while low > high would let it through.
  if (!(low <= high) || width <= 0 || height <= 0) return false;
  API_IPPI* ippi = GetApiIppi();
  // The in-place entry has one stride, and dstStride is the one used. There is no copying short
  // cut, as no pair of finite limits covers all floats.
  if (src == dst)
    return ippi->Entry<Threshold32fInPlaceFn>(ippi::kThreshold32fInPlace)(
               dst, dstStride, Sz(width, height), low, valueLow, high, valueHigh) == kStatusOk;
  return ippi->Entry<ThresholdFn<float>>(ippi::kThreshold32f)(src, srcStride, dst, dstStride,
                                                              Sz(width, height), low, valueLow,
                                                              high, valueHigh) == kStatusOk;
}
// The direct way to the entry that ReplaceOutOfRange32f uses when src equals dst, with the same
// tests on the limits and the size.
bool BufferToolsIPP::ReplaceOutOfRangeInPlace32f(float* data, const int32_t& width,
                                                 const int32_t& height, float low, float high,
                                                 float valueLow, float valueHigh,
                                                 const int32_t& stride) {
  if (data == nullptr) return false;
  if (!(low <= high) || width <= 0 || height <= 0) return false;
  // Limits and replacements are interleaved here as well: low, valueLow, high, valueHigh.
  return GetApiIppi()->Entry<Threshold32fInPlaceFn>(ippi::kThreshold32fInPlace)(
             data, stride, Sz(width, height), low, valueLow, high, valueHigh) == kStatusOk;
}

// ---- conversions
// -----------------------------------------------------------------------------------

#define ZD_KIT_CONVERT(Op, S, D, Num)                                                        \
  bool BufferToolsIPP::Op(const S* src, D* dst, const int32_t& width, const int32_t& height, \
                          const int32_t& srcStride, const int32_t& dstStride) {              \
    if (src == nullptr || dst == nullptr) return false;                                      \
    return GetApiIppi()->Entry<ConvertFn<S, D>>(Num)(src, srcStride, dst, dstStride,         \
                                                     Sz(width, height)) == kStatusOk;        \
  }
// These conversions take no rounding mode, as their sources are integers; the float sources below
// go through a separate macro that passes kRoundNearest.
ZD_KIT_CONVERT(Convert8uTo16u, uint8_t, uint16_t, ippi::kConvert8u16u)
ZD_KIT_CONVERT(Convert16uTo8u, uint16_t, uint8_t, ippi::kConvert16u8u)
ZD_KIT_CONVERT(Convert8uTo32f, uint8_t, float, ippi::kConvert8u32f)
ZD_KIT_CONVERT(Convert16uTo32f, uint16_t, float, ippi::kConvert16u32f)
ZD_KIT_CONVERT(Convert16sTo32f, int16_t, float, ippi::kConvert16s32f)
#undef ZD_KIT_CONVERT

#define ZD_KIT_CONVERT_ROUND(Op, D, Num)                                                         \
  bool BufferToolsIPP::Op(const float* src, D* dst, const int32_t& width, const int32_t& height, \
                          const int32_t& srcStride, const int32_t& dstStride) {                  \
    if (src == nullptr || dst == nullptr) return false;                                          \
    return GetApiIppi()->Entry<ConvertRoundFn<float, D>>(Num)(                                   \
               src, srcStride, dst, dstStride, Sz(width, height), kRoundNearest) == kStatusOk;   \
  }
ZD_KIT_CONVERT_ROUND(Convert32fTo8u, uint8_t, ippi::kConvert32f8u)
ZD_KIT_CONVERT_ROUND(Convert32fTo16u, uint16_t, ippi::kConvert32f16u)
ZD_KIT_CONVERT_ROUND(Convert32fTo16s, int16_t, ippi::kConvert32f16s)
#undef ZD_KIT_CONVERT_ROUND

namespace {
// Signed and unsigned forms differ by the top bit: an exclusive-or.
template <class T, class S, class D>
bool KitFlipTopBit(int entry, const S* src, D* dst, int32_t width, int32_t height,
                   int32_t srcStride, int32_t dstStride) {
  if (src == nullptr || dst == nullptr) return false;
  // 128 for bytes and 32768 for 16-bit samples. The shift is done in int, so the cast back to T is
  // needed.
  const T bit = static_cast<T>(T{1} << (sizeof(T) * 8 - 1));
  // Both planes are viewed as unsigned samples of the same width, so the entry sees bare bit
  // patterns. Flipping the top bit equals moving the value by half the range: 200 becomes 72,
  // which is 200 - 128.
  return GetApiIppi()->Entry<ConstFn<T>>(entry)(reinterpret_cast<const T*>(src), srcStride, bit,
                                                reinterpret_cast<T*>(dst), dstStride,
                                                Sz(width, height)) == kStatusOk;
}
}  // namespace
// Maps 0 to 255 onto -128 to 127 in order: 0 becomes -128, 128 becomes 0 and 255 becomes 127.
bool BufferToolsIPP::Convert8uTo8s(const uint8_t* src, int8_t* dst, const int32_t& width,
                                   const int32_t& height, const int32_t& srcStride,
                                   const int32_t& dstStride) {
  return KitFlipTopBit<uint8_t>(ippi::kXorC8u, src, dst, width, height, srcStride, dstStride);
}
// The exact inverse of Convert8uTo8s through the same entry: -128 returns to 0 and 127 to 255.
bool BufferToolsIPP::Convert8sTo8u(const int8_t* src, uint8_t* dst, const int32_t& width,
                                   const int32_t& height, const int32_t& srcStride,
                                   const int32_t& dstStride) {
  return KitFlipTopBit<uint8_t>(ippi::kXorC8u, src, dst, width, height, srcStride, dstStride);
}
// Here the offset is 32768: 1000 becomes -31768, and 32768 becomes 0.
bool BufferToolsIPP::Convert16uTo16s(const uint16_t* src, int16_t* dst, const int32_t& width,
                                     const int32_t& height, const int32_t& srcStride,
                                     const int32_t& dstStride) {
  return KitFlipTopBit<uint16_t>(ippi::kXorC16u, src, dst, width, height, srcStride, dstStride);
}
// Undoes Convert16uTo16s: -31768 becomes 1000 again, with no value saturated or lost.
bool BufferToolsIPP::Convert16sTo16u(const int16_t* src, uint16_t* dst, const int32_t& width,
                                     const int32_t& height, const int32_t& srcStride,
                                     const int32_t& dstStride) {
  return KitFlipTopBit<uint16_t>(ippi::kXorC16u, src, dst, width, height, srcStride, dstStride);
}

// ---- minimum and maximum of two buffers
// ------------------------------------------------------------

namespace {
// In place when dst is one of the sources with that source's stride; otherwise the portable
// body of `fallback`.
template <class T, class Fallback>
bool KitEvery(int entry, const T* src1, const T* src2, T* dst, int32_t width, int32_t height,
              int32_t src1Stride, int32_t src2Stride, int32_t dstStride, Fallback fallback) {
  if (src1 == nullptr || src2 == nullptr || dst == nullptr) return false;
  // Null marks that no in-place form applies. That is unambiguous, because both sources have
  // already been found not null.
  const T* operand = nullptr;
  int32_t operandStride = 0;
  // The stride has to match as well, since the entry walks dst with one stride for both reading
  // and writing. Either source may play the operand, as minimum and maximum do not depend on the
  // order.
  if (dst == src1 && dstStride == src1Stride)
    operand = src2, operandStride = src2Stride;
  else if (dst == src2 && dstStride == src2Stride)
    operand = src1, operandStride = src1Stride;
  // Also the way for a dst that equals a source but has another stride; the fallback then gets all
  // three strides.
  if (operand == nullptr) return fallback();
  return GetApiIppi()->Entry<InPlaceBinaryFn<T>>(entry)(operand, operandStride, dst, dstStride,
                                                        Sz(width, height)) == kStatusOk;
}
}  // namespace

// Base names the class whose method of the same name does the work when dst is a separate buffer.
#define ZD_KIT_EVERY(Op, T, Num, Base)                                                        \
  bool BufferToolsIPP::Op(const T* src1, const T* src2, T* dst, const int32_t& width,         \
                          const int32_t& height, const int32_t& src1Stride,                   \
                          const int32_t& src2Stride, const int32_t& dstStride) {              \
    return KitEvery<T>(                                                                       \
        Num, src1, src2, dst, width, height, src1Stride, src2Stride, dstStride, [&] {         \
          return Base::Op(src1, src2, dst, width, height, src1Stride, src2Stride, dstStride); \
        });                                                                                   \
  }
// The 8-bit pair falls back on the vectorised class and the 16-bit pair on the base class, so Base
// has to be chosen per line.
ZD_KIT_EVERY(Max2Buffers8u, uint8_t, ippi::kMaxEvery8u, BufferToolsMMX)
ZD_KIT_EVERY(Max2Buffers16u, uint16_t, ippi::kMaxEvery16u, BufferTools)
ZD_KIT_EVERY(Min2Buffers8u, uint8_t, ippi::kMinEvery8u, BufferToolsMMX)
ZD_KIT_EVERY(Min2Buffers16u, uint16_t, ippi::kMinEvery16u, BufferTools)
#undef ZD_KIT_EVERY

// ---- rotation and flips
// ----------------------------------------------------------------------------

namespace {
// Zero turns are a copy and two are a mirror about both axes; only one and three turns need the
// kit's rotation, which has to be told where to place the result.
template <class T>
bool KitRotate(int copyEntry, int mirrorEntry, int mirrorInPlaceEntry, int rotateEntry,
               const T* src, T* dst, int32_t width, int32_t height, int32_t quarterTurns,
               int32_t srcStride, int32_t dstStride) {
  // Turns are not reduced modulo 4: 4 or -1 is refused, not taken as 0 or 3.
  if (src == nullptr || dst == nullptr || quarterTurns < 0 || quarterTurns > 3) return false;
  API_IPPI* ippi = GetApiIppi();
  const Size size = Sz(width, height);
  if (quarterTurns == 0) {
    if (src == dst) return true;
    return ippi->Entry<CopyFn<T>>(copyEntry)(src, srcStride, dst, dstStride, size) == kStatusOk;
  }
  // Half a turn sends column x to width - 1 - x and row y to height - 1 - y, which is both mirrors
  // at once. The size stays the same, so this can also run in place.
  if (quarterTurns == 2) {
    if (src == dst)
      return ippi->Entry<MirrorInPlaceFn<T>>(mirrorInPlaceEntry)(dst, dstStride, size, kAxisBoth) ==
             kStatusOk;
    return ippi->Entry<MirrorFn<T>>(mirrorEntry)(src, srcStride, dst, dstStride, size, kAxisBoth) ==
           kStatusOk;
  }
  // One and three turns swap width and height, so the result does not fit the layout of the source
  // plane and in place is refused.
  if (src == dst) return false;
  if (width <= 0 || height <= 0) return false;
  const double angle = quarterTurns == 1 ? 90.0 : 270.0;
  // `bound` receives the corners of the rotated picture; the first pair, x then y, is the one used
  // below.
  double xShift = 0, yShift = 0, bound[2][2];
  // Yields the shift that goes with turning about the middle of the source. It is a first
  // placement only and is corrected by the bounds.
  if (ippi->Entry<RotateShiftFn>(ippi::kRotateShift)(width / 2, height / 2, angle, &xShift,
                                                     &yShift) != kStatusOk)
    return false;
  // Measured with the same angle and shift as above, so it tells where the turned picture would
  // lie before the correction.
  if (ippi->Entry<RotateBoundFn>(ippi::kRotateBound)(size, bound, angle, xShift, yShift) !=
      kStatusOk)
    return false;
  // Moves the turned picture to start at (0, 0) of dst. If the bounds began at (-3, 2), xShift
  // would grow by 3 and yShift fall by 2; without this, part of the picture would land outside
  // dst.
  xShift -= bound[0][0];
  yShift -= bound[0][1];
  // The target size is height by width, so a 640 x 480 source needs a dst of 480 x 640. A quarter
  // turn maps samples onto samples, so nearest is enough and no values are blended.
  return ippi->Entry<RotateFn<T>>(rotateEntry)(src, size, srcStride, dst, dstStride,
                                               Sz(height, width), angle, xShift, yShift,
                                               kInterNearest) == kStatusOk;
}
template <class T>
bool KitFlip(int copyEntry, int mirrorEntry, int mirrorInPlaceEntry, const T* src, T* dst,
             int32_t width, int32_t height, int32_t mode, int32_t srcStride, int32_t dstStride) {
  if (src == nullptr || dst == nullptr) return false;
  // Indexed by the flip mode. The -1 for mode 0 only fills the place and does not reach the kit,
  // as that mode returns before the table is read.
  static const int32_t kAxes[4] = {-1, kAxisVertical, kAxisHorizontal, kAxisBoth};
  // Guards the look-up in kAxes, which has four places.
  if (mode < 0 || mode > 3) return false;
  API_IPPI* ippi = GetApiIppi();
  const Size size = Sz(width, height);
  if (mode == 0) {
    if (src == dst) return true;
    return ippi->Entry<CopyFn<T>>(copyEntry)(src, srcStride, dst, dstStride, size) == kStatusOk;
  }
  // Unlike a quarter turn, a flip keeps the plane's size, so all modes may run in place; dstStride
  // is then the stride used.
  if (src == dst)
    return ippi->Entry<MirrorInPlaceFn<T>>(mirrorInPlaceEntry)(dst, dstStride, size, kAxes[mode]) ==
           kStatusOk;
  // Mode 3 uses the same entry and axis as two quarter turns in KitRotate, so both give the same
  // picture.
  return ippi->Entry<MirrorFn<T>>(mirrorEntry)(src, srcStride, dst, dstStride, size, kAxes[mode]) ==
         kStatusOk;
}
}  // namespace

// dstStride must suit the turned picture: after one or three turns a row of dst holds `height`
// samples, not `width`.
bool BufferToolsIPP::RotateQuarter8u(const uint8_t* src, uint8_t* dst, const int32_t& width,
                                     const int32_t& height, const int32_t& quarterTurns,
                                     const int32_t& srcStride, const int32_t& dstStride) {
  return KitRotate<uint8_t>(ippi::kCopy8u, ippi::kMirror8u, ippi::kMirror8uInPlace, ippi::kRotate8u,
                            src, dst, width, height, quarterTurns, srcStride, dstStride);
}
// For 16-bit samples a row of dst after an odd number of turns takes at least height * 2 bytes.
bool BufferToolsIPP::RotateQuarter16u(const uint16_t* src, uint16_t* dst, const int32_t& width,
                                      const int32_t& height, const int32_t& quarterTurns,
                                      const int32_t& srcStride, const int32_t& dstStride) {
  return KitRotate<uint16_t>(ippi::kCopy16u, ippi::kMirror16u, ippi::kMirror16uInPlace,
                             ippi::kRotate16u, src, dst, width, height, quarterTurns, srcStride,
                             dstStride);
}
// Modes run from 0 to 3: copy, vertical axis, horizontal axis, both axes; other values give false.
bool BufferToolsIPP::Flip8u(const uint8_t* src, uint8_t* dst, const int32_t& width,
                            const int32_t& height, const int32_t& flipMode,
                            const int32_t& srcStride, const int32_t& dstStride) {
  return KitFlip<uint8_t>(ippi::kCopy8u, ippi::kMirror8u, ippi::kMirror8uInPlace, src, dst, width,
                          height, flipMode, srcStride, dstStride);
}
// The same modes as Flip8u; only the entries for 16-bit samples differ.
bool BufferToolsIPP::Flip16u(const uint16_t* src, uint16_t* dst, const int32_t& width,
                             const int32_t& height, const int32_t& flipMode,
                             const int32_t& srcStride, const int32_t& dstStride) {
  return KitFlip<uint16_t>(ippi::kCopy16u, ippi::kMirror16u, ippi::kMirror16uInPlace, src, dst,
                           width, height, flipMode, srcStride, dstStride);
}
