// Convolution with an integer kernel, vectorised variant (SSE2), for unsigned 8- and 16-bit
// samples. Samples sit in signed 16-bit lanes and the kernel's taps are taken in pairs, each
// pair multiplied and added in one step (PMADDWD) into 32-bit lane sums. A kernel is taken
// only when those sums are exact: every weight fits 16 bits and the largest lane times the
// weights' magnitudes stays below 2^31. The division is done in double precision, where it
// is exact (see Quotients). Other kernels, and images whose interior is narrower than one
// vector, run the portable body.

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "processing/BufferToolsConvolve.h"
#include "processing/BufferToolsMMX.h"
#include "processing/BufferToolsRows.h"

using buffertools::KernelMargins;
using buffertools::RowAt;

namespace {

// Outputs per step: eight 16-bit lanes.
constexpr int32_t kLanes = 8;

// Unsigned 8-bit samples, zero-extended: the lane is the sample.
struct Samples8u {
  using T = uint8_t;
  static constexpr int64_t kLargestLane = 255;
  static constexpr int32_t kLaneOffset = 0;  // sample = lane + kLaneOffset
  static constexpr double kMaximum = 255.0;
  static __m128i Load(const T* p) {
    return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)),
                             _mm_setzero_si128());
  }
  // Eight results in 0 .. 255, four in each 32-bit vector.
  static void Store(T* p, __m128i low, __m128i high) {
    const __m128i words = _mm_packs_epi32(low, high);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(words, words));
  }
};

// Unsigned 16-bit samples with the top bit flipped: the lane is the sample minus 32768.
struct Samples16u {
  using T = uint16_t;
  static constexpr int64_t kLargestLane = 32768;
  static constexpr int32_t kLaneOffset = 32768;
  static constexpr double kMaximum = 65535.0;
  static __m128i Flip() { return _mm_set1_epi16(static_cast<int16_t>(0x8000)); }
  static __m128i Load(const T* p) {
    return _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), Flip());
  }
  // Eight results in 0 .. 65535: moved down by 32768 they pack without saturating.
  static void Store(T* p, __m128i low, __m128i high) {
    const __m128i down = _mm_set1_epi32(32768);
    const __m128i words = _mm_packs_epi32(_mm_sub_epi32(low, down), _mm_sub_epi32(high, down));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_xor_si128(words, Flip()));
  }
};

// The kernel as pairs of taps: each tap's byte offset from the output's own position in the
// source, and each pair's two weights interleaved as PMADDWD takes them. An odd last tap is
// paired with itself at weight 0.
struct TapPairs {
  struct Weights {
    __m128i lanes;
  };
  std::vector<std::ptrdiff_t> offsets;  // two per pair
  std::vector<Weights> weights;
  // Added to a lane sum it gives the true sum plus one half.
  double correction = 0.0;
};

// False when the kernel is beyond the exact range of the lane sums (or memory runs out).
template <class S>
bool PairTaps(const int32_t* kernel, int32_t kw, int32_t kh, const KernelMargins& m,
              int32_t srcStep, TapPairs& pairs) {
  const int64_t taps = static_cast<int64_t>(kw) * kh;
  int64_t total = 0, magnitude = 0;
  for (int64_t t = 0; t < taps; ++t) {
    const int32_t w = kernel[t];
    if (w < INT16_MIN || w > INT16_MAX) return false;
    total += w;
    magnitude += w < 0 ? -w : w;
  }
  if (S::kLargestLane * magnitude > INT32_MAX) return false;
  const int64_t count = (taps + 1) / 2;
  try {
    pairs.offsets.resize(static_cast<size_t>(2 * count));
    pairs.weights.resize(static_cast<size_t>(count));
  } catch (const std::bad_alloc&) {
    return false;
  }
  const int32_t sampleBytes = static_cast<int32_t>(sizeof(typename S::T));
  for (int64_t t = 0; t < 2 * count; ++t) {
    const int64_t tap = t < taps ? t : t - 1;
    const int32_t r = static_cast<int32_t>(tap / kw), i = static_cast<int32_t>(tap % kw);
    pairs.offsets[static_cast<size_t>(t)] =
        static_cast<std::ptrdiff_t>(m.bottom - r) * srcStep +
        static_cast<std::ptrdiff_t>(m.right - i) * sampleBytes;
  }
  for (int64_t p = 0; p < count; ++p) {
    const int32_t first = kernel[2 * p];
    const int32_t second = 2 * p + 1 < taps ? kernel[2 * p + 1] : 0;
    const uint32_t packed = static_cast<uint16_t>(first) |
                            (static_cast<uint32_t>(static_cast<uint16_t>(second)) << 16);
    pairs.weights[static_cast<size_t>(p)].lanes = _mm_set1_epi32(static_cast<int32_t>(packed));
  }
  pairs.correction = static_cast<double>(S::kLaneOffset) * static_cast<double>(total) + 0.5;
  return true;
}

// Four lane sums to their outputs. A negative sum gives 0 whatever the divisor, so the sum n
// is first raised to 0. Then (n + 1/2) / d lies at least 1/(2d) away from every integer, while
// the product (n + 1/2) * (1/d) in double precision is off by less than 2^-19 / d for
// n < 2^32: its truncation is exactly the truncated quotient n / d.
struct Division {
  __m128d correction, reciprocal, maximum;

  __m128d Two(__m128d sums) const {
    const __m128d raised = _mm_max_pd(_mm_add_pd(sums, correction), _mm_set1_pd(0.5));
    return _mm_min_pd(_mm_mul_pd(raised, reciprocal), maximum);
  }
  __m128i Quotients(__m128i sums) const {
    const __m128d low = Two(_mm_cvtepi32_pd(sums));
    const __m128d high = Two(_mm_cvtepi32_pd(_mm_unpackhi_epi64(sums, sums)));
    return _mm_unpacklo_epi64(_mm_cvttpd_epi32(low), _mm_cvttpd_epi32(high));
  }
};

// Calls body(x) for vector starts covering the columns [first, end) (at least one vector
// wide): whole vectors, then one last vector ending at `end`.
template <class Body>
void ForEachVector(int32_t first, int32_t end, Body body) {
  int32_t x = first;
  for (; x + kLanes <= end; x += kLanes) body(x);
  if (x < end) body(end - kLanes);
}

template <class S, class Portable>
bool Convolve(BufferTools& tools, const typename S::T* src, typename S::T* dst, int32_t width,
              int32_t height, const int32_t* kernel, int32_t kw, int32_t kh, int32_t divisor,
              int32_t ax, int32_t ay, int32_t srcStep, int32_t dstStep, Portable portable) {
  using T = typename S::T;
  if (src == nullptr || dst == nullptr || kernel == nullptr || src == dst || divisor <= 0 ||
      kw <= 0 || kh <= 0 || width < kw || height < kh || width - kw + 1 < kLanes) {
    return portable();
  }
  const KernelMargins m = KernelMargins::Of(kw, kh, ax, ay);
  TapPairs pairs;
  if (!PairTaps<S>(kernel, kw, kh, m, srcStep, pairs)) return portable();
  const Division division{_mm_set1_pd(pairs.correction), _mm_set1_pd(1.0 / divisor),
                          _mm_set1_pd(S::kMaximum)};
  const size_t count = pairs.weights.size();
  const std::ptrdiff_t* offsets = pairs.offsets.data();
  const TapPairs::Weights* weights = pairs.weights.data();
  for (int32_t y = m.top; y < height - m.bottom; ++y) {
    const unsigned char* row = reinterpret_cast<const unsigned char*>(RowAt(src, srcStep, y));
    T* d = RowAt(dst, dstStep, y);
    ForEachVector(m.left, width - m.right, [&](int32_t x) {
      const unsigned char* at = row + static_cast<std::ptrdiff_t>(x) * sizeof(T);
      __m128i low = _mm_setzero_si128(), high = _mm_setzero_si128();
      for (size_t p = 0; p < count; ++p) {
        const __m128i a = S::Load(reinterpret_cast<const T*>(at + offsets[2 * p]));
        const __m128i b = S::Load(reinterpret_cast<const T*>(at + offsets[2 * p + 1]));
        low = _mm_add_epi32(low, _mm_madd_epi16(_mm_unpacklo_epi16(a, b), weights[p].lanes));
        high = _mm_add_epi32(high, _mm_madd_epi16(_mm_unpackhi_epi16(a, b), weights[p].lanes));
      }
      S::Store(d + x, division.Quotients(low), division.Quotients(high));
    });
  }
  return buffertools::CopyFramePlane(tools, src, dst, width, height, m.left, m.right, m.top,
                                     m.bottom, srcStep, dstStep);
}

}  // namespace

bool BufferToolsMMX::Convolve8u(const uint8_t* src, uint8_t* dst, const int32_t& width,
                                const int32_t& height, const int32_t* kernel, const int32_t& kw,
                                const int32_t& kh, const int32_t& divisor, const int32_t& ax,
                                const int32_t& ay, const int32_t& srcStep,
                                const int32_t& dstStep) {
  return Convolve<Samples8u>(*this, src, dst, width, height, kernel, kw, kh, divisor, ax, ay,
                             srcStep, dstStep, [&] {
                               return BufferTools::Convolve8u(src, dst, width, height, kernel, kw,
                                                              kh, divisor, ax, ay, srcStep,
                                                              dstStep);
                             });
}

bool BufferToolsMMX::Convolve16u(const uint16_t* src, uint16_t* dst, const int32_t& width,
                                 const int32_t& height, const int32_t* kernel, const int32_t& kw,
                                 const int32_t& kh, const int32_t& divisor, const int32_t& ax,
                                 const int32_t& ay, const int32_t& srcStep,
                                 const int32_t& dstStep) {
  return Convolve<Samples16u>(*this, src, dst, width, height, kernel, kw, kh, divisor, ax, ay,
                              srcStep, dstStep, [&] {
                                return BufferTools::Convolve16u(src, dst, width, height, kernel,
                                                                kw, kh, divisor, ax, ay, srcStep,
                                                                dstStep);
                              });
}
