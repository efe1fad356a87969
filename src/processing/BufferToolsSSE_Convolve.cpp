// Convolution with an integer kernel, vectorised variant (SSE2, and AVX2 where the processor
// has it), for unsigned 8- and 16-bit samples. Samples sit in signed 16-bit lanes and the kernel's
// taps are taken in pairs, each pair multiplied and added in one step (PMADDWD) into 32-bit lane
// sums. A kernel is taken only when those sums are exact: every weight fits 16 bits and the largest
// lane times the weights' magnitudes stays below 2^31. The division is done in double precision,
// where it is exact (see Division). Other kernels, and images whose interior is narrower than one
// vector, run the portable body.

#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "image/ZDInstructionSet.h"
#include "processing/BufferToolsConvolve.h"
#include "processing/BufferToolsMMX.h"
#include "processing/BufferToolsRows.h"

using buffertools::KernelMargins;
using buffertools::RowAt;

namespace {

// What the lanes hold: the sample minus kLaneOffset, so that it fits a signed 16-bit lane
// (8-bit samples as they are, 16-bit ones with the top bit flipped).
template <class T>
struct LaneTraits;

template <>
struct LaneTraits<uint8_t> {
  static constexpr int64_t kLargestLane = 255;
  static constexpr int32_t kLaneOffset = 0;
  static constexpr double kMaximum = 255.0;
};

template <>
struct LaneTraits<uint16_t> {
  static constexpr int64_t kLargestLane = 32768;
  static constexpr int32_t kLaneOffset = 32768;
  static constexpr double kMaximum = 65535.0;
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
template <class T>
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
  if (LaneTraits<T>::kLargestLane * magnitude > INT32_MAX) return false;
  const int64_t count = (taps + 1) / 2;
  try {
    pairs.offsets.resize(static_cast<size_t>(2 * count));
    pairs.weights.resize(static_cast<size_t>(count));
  } catch (const std::bad_alloc&) {
    return false;
  }
  const int32_t sampleBytes = static_cast<int32_t>(sizeof(T));
  for (int64_t t = 0; t < 2 * count; ++t) {
    const int64_t tap = t < taps ? t : t - 1;
    const int32_t r = static_cast<int32_t>(tap / kw), i = static_cast<int32_t>(tap % kw);
    pairs.offsets[static_cast<size_t>(t)] = static_cast<std::ptrdiff_t>(m.bottom - r) * srcStep +
                                            static_cast<std::ptrdiff_t>(m.right - i) * sampleBytes;
  }
  for (int64_t p = 0; p < count; ++p) {
    const int32_t first = kernel[2 * p];
    const int32_t second = 2 * p + 1 < taps ? kernel[2 * p + 1] : 0;
    const uint32_t packed =
        static_cast<uint16_t>(first) | (static_cast<uint32_t>(static_cast<uint16_t>(second)) << 16);
    pairs.weights[static_cast<size_t>(p)].lanes = _mm_set1_epi32(static_cast<int32_t>(packed));
  }
  pairs.correction =
      static_cast<double>(LaneTraits<T>::kLaneOffset) * static_cast<double>(total) + 0.5;
  return true;
}

// The division of the lane sums. A negative sum n gives 0 whatever the divisor d, so n is
// first raised to 0. Then (n + 1/2) / d lies at least 1/(2d) away from every integer, while
// the product (n + 1/2) * (1/d) in double precision is off by less than 2^-19 / d for
// n < 2^32: its truncation is exactly the truncated quotient n / d. The sample type's maximum
// limits it before the conversion.
struct Division {
  double correction;  // added to a lane sum: the true sum plus one half
  double reciprocal;
  double maximum;
};

// The columns [start, end) of one output row from the source row `row` (bytes), in vectors of
// eight, the last one ending at `end`: the interior, which begins at or before end - 8, may
// be gone over again with the same results.
template <class T>
void ConvolveRowSse2(const unsigned char* row, T* d, int32_t start, int32_t end,
                     const TapPairs& pairs, const Division& division) {
  constexpr int32_t kLanes = 8;
  const __m128i flip = _mm_set1_epi16(static_cast<int16_t>(0x8000));
  const __m128d correction = _mm_set1_pd(division.correction);
  const __m128d half = _mm_set1_pd(0.5);
  const __m128d reciprocal = _mm_set1_pd(division.reciprocal);
  const __m128d maximum = _mm_set1_pd(division.maximum);
  const size_t count = pairs.weights.size();
  const std::ptrdiff_t* offsets = pairs.offsets.data();
  const TapPairs::Weights* weights = pairs.weights.data();
  auto load = [&](const unsigned char* p) {
    if constexpr (sizeof(T) == 1) {
      return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)),
                               _mm_setzero_si128());
    } else {
      return _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), flip);
    }
  };
  auto two = [&](__m128d sums) {
    const __m128d raised = _mm_max_pd(_mm_add_pd(sums, correction), half);
    return _mm_cvttpd_epi32(_mm_min_pd(_mm_mul_pd(raised, reciprocal), maximum));
  };
  auto quotients = [&](__m128i sums) {
    return _mm_unpacklo_epi64(two(_mm_cvtepi32_pd(sums)),
                              two(_mm_cvtepi32_pd(_mm_unpackhi_epi64(sums, sums))));
  };
  auto step = [&](int32_t x) {
    const unsigned char* at = row + static_cast<std::ptrdiff_t>(x) * sizeof(T);
    __m128i low = _mm_setzero_si128(), high = _mm_setzero_si128();
    for (size_t p = 0; p < count; ++p) {
      const __m128i a = load(at + offsets[2 * p]);
      const __m128i b = load(at + offsets[2 * p + 1]);
      low = _mm_add_epi32(low, _mm_madd_epi16(_mm_unpacklo_epi16(a, b), weights[p].lanes));
      high = _mm_add_epi32(high, _mm_madd_epi16(_mm_unpackhi_epi16(a, b), weights[p].lanes));
    }
    const __m128i q0 = quotients(low), q1 = quotients(high);
    if constexpr (sizeof(T) == 1) {
      const __m128i words = _mm_packs_epi32(q0, q1);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(d + x), _mm_packus_epi16(words, words));
    } else {
      // Moved down by 32768 the results pack without saturating.
      const __m128i down = _mm_set1_epi32(32768);
      const __m128i words = _mm_packs_epi32(_mm_sub_epi32(q0, down), _mm_sub_epi32(q1, down));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), _mm_xor_si128(words, flip));
    }
  };
  int32_t x = start;
  for (; x + kLanes <= end; x += kLanes) step(x);
  if (x < end) step(end - kLanes);
}

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

// The same with sixteen outputs per step, for the whole vectors of sixteen; the rest of the
// row goes to the eight-lane form. Within each 128-bit half the unpacks interleave as above,
// so the low sums hold outputs 0-3 and 8-11, the high sums 4-7 and 12-15, and the packing,
// also by halves, puts them back in order.
template <class T>
void ConvolveRowAvx2(const unsigned char* row, T* d, int32_t first, int32_t end,
                     const TapPairs& pairs, const Division& division) {
  constexpr int32_t kLanes = 16;
  const __m256i flip = _mm256_set1_epi16(static_cast<int16_t>(0x8000));
  const __m256d correction = _mm256_set1_pd(division.correction);
  const __m256d half = _mm256_set1_pd(0.5);
  const __m256d reciprocal = _mm256_set1_pd(division.reciprocal);
  const __m256d maximum = _mm256_set1_pd(division.maximum);
  const size_t count = pairs.weights.size();
  const std::ptrdiff_t* offsets = pairs.offsets.data();
  const TapPairs::Weights* weights = pairs.weights.data();
  auto load = [&](const unsigned char* p) {
    if constexpr (sizeof(T) == 1) {
      return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    } else {
      return _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), flip);
    }
  };
  auto four = [&](__m128i sums) {
    const __m256d raised = _mm256_max_pd(_mm256_add_pd(_mm256_cvtepi32_pd(sums), correction), half);
    return _mm256_cvttpd_epi32(_mm256_min_pd(_mm256_mul_pd(raised, reciprocal), maximum));
  };
  auto quotients = [&](__m256i sums) {
    const __m128i a = four(_mm256_castsi256_si128(sums));
    const __m128i b = four(_mm256_extracti128_si256(sums, 1));
    return _mm256_inserti128_si256(_mm256_castsi128_si256(a), b, 1);
  };
  int32_t x = first;
  for (; x + kLanes <= end; x += kLanes) {
    const unsigned char* at = row + static_cast<std::ptrdiff_t>(x) * sizeof(T);
    __m256i low = _mm256_setzero_si256(), high = _mm256_setzero_si256();
    for (size_t p = 0; p < count; ++p) {
      const __m256i a = load(at + offsets[2 * p]);
      const __m256i b = load(at + offsets[2 * p + 1]);
      const __m256i w = _mm256_broadcastsi128_si256(weights[p].lanes);
      low = _mm256_add_epi32(low, _mm256_madd_epi16(_mm256_unpacklo_epi16(a, b), w));
      high = _mm256_add_epi32(high, _mm256_madd_epi16(_mm256_unpackhi_epi16(a, b), w));
    }
    const __m256i q0 = quotients(low), q1 = quotients(high);
    if constexpr (sizeof(T) == 1) {
      const __m256i words = _mm256_packs_epi32(q0, q1);
      _mm_storeu_si128(
          reinterpret_cast<__m128i*>(d + x),
          _mm_packus_epi16(_mm256_castsi256_si128(words), _mm256_extracti128_si256(words, 1)));
    } else {
      const __m256i down = _mm256_set1_epi32(32768);
      const __m256i words =
          _mm256_packs_epi32(_mm256_sub_epi32(q0, down), _mm256_sub_epi32(q1, down));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x), _mm256_xor_si256(words, flip));
    }
  }
  if (x < end) ConvolveRowSse2(row, d, x, end, pairs, division);
}

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

// Brings a source row into the cache ahead of use. When rows lie far apart (planes across
// the slices of a volume) each new row starts on a page of its own, where the processor's
// own prefetching has not started yet.
void PrefetchRow(const unsigned char* row, std::ptrdiff_t bytes) {
  for (std::ptrdiff_t i = 0; i < bytes; i += 64)
    _mm_prefetch(reinterpret_cast<const char*>(row + i), _MM_HINT_T0);
}

template <class T, class Portable>
bool Convolve(BufferTools& tools, const T* src, T* dst, int32_t width, int32_t height,
              const int32_t* kernel, int32_t kw, int32_t kh, int32_t divisor, int32_t ax,
              int32_t ay, int32_t srcStep, int32_t dstStep, Portable portable) {
  if (src == nullptr || dst == nullptr || kernel == nullptr || src == dst || divisor <= 0 ||
      kw <= 0 || kh <= 0 || width < kw || height < kh || width - kw + 1 < 8) {
    return portable();
  }
  const KernelMargins m = KernelMargins::Of(kw, kh, ax, ay);
  TapPairs pairs;
  if (!PairTaps<T>(kernel, kw, kh, m, srcStep, pairs)) return portable();
  const Division division{pairs.correction, 1.0 / divisor, LaneTraits<T>::kMaximum};
  const bool wide = zdsimd::Allows(zdsimd::InstructionSet::Avx2);
  const int32_t first = m.left, end = width - m.right;
  for (int32_t y = m.top; y < height - m.bottom; ++y) {
    const unsigned char* row = reinterpret_cast<const unsigned char*>(RowAt(src, srcStep, y));
    T* d = RowAt(dst, dstStep, y);
    if (y + 1 < height - m.bottom) {
      PrefetchRow(reinterpret_cast<const unsigned char*>(RowAt(src, srcStep, y + 1 + m.bottom)),
                  static_cast<std::ptrdiff_t>(width) * sizeof(T));
    }
    if (wide) {
      ConvolveRowAvx2(row, d, first, end, pairs, division);
    } else {
      ConvolveRowSse2(row, d, first, end, pairs, division);
    }
  }
  return buffertools::CopyFramePlane(tools, src, dst, width, height, m.left, m.right, m.top,
                                     m.bottom, srcStep, dstStep);
}

}  // namespace

bool BufferToolsMMX::Convolve8u(const uint8_t* src, uint8_t* dst, const int32_t& width,
                                const int32_t& height, const int32_t* kernel, const int32_t& kw,
                                const int32_t& kh, const int32_t& divisor, const int32_t& ax,
                                const int32_t& ay, const int32_t& srcStep, const int32_t& dstStep) {
  return Convolve(*this, src, dst, width, height, kernel, kw, kh, divisor, ax, ay, srcStep, dstStep,
                  [&] {
                    return BufferTools::Convolve8u(src, dst, width, height, kernel, kw, kh, divisor,
                                                   ax, ay, srcStep, dstStep);
                  });
}

bool BufferToolsMMX::Convolve16u(const uint16_t* src, uint16_t* dst, const int32_t& width,
                                 const int32_t& height, const int32_t* kernel, const int32_t& kw,
                                 const int32_t& kh, const int32_t& divisor, const int32_t& ax,
                                 const int32_t& ay, const int32_t& srcStep,
                                 const int32_t& dstStep) {
  return Convolve(*this, src, dst, width, height, kernel, kw, kh, divisor, ax, ay, srcStep, dstStep,
                  [&] {
                    return BufferTools::Convolve16u(src, dst, width, height, kernel, kw, kh,
                                                    divisor, ax, ay, srcStep, dstStep);
                  });
}
