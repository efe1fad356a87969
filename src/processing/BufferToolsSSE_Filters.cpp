// Square-window filters and morphology, vectorised variant (SSE2). Every body computes
// exactly the portable results; rows whose interior is narrower than one vector, and
// windows beyond the sizes handled here, run the portable body.

#include <immintrin.h>

#include <algorithm>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

#include "image/ZDInstructionSet.h"
#include "processing/BufferToolsFilters.h"
#include "processing/BufferToolsMMX.h"
#include "processing/BufferToolsRows.h"

using buffertools::RowAt;
using buffertools::WindowMargins;

namespace {

// Lanes of unsigned 8-bit samples.
struct Lanes8 {
  using T = uint8_t;
  static constexpr int32_t kCount = 16;
  static __m128i Load(const T* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
  static void Store(T* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
  static void StoreRaw(T* p, __m128i v) { Store(p, v); }
  static __m128i Min(__m128i a, __m128i b) { return _mm_min_epu8(a, b); }
  static __m128i Max(__m128i a, __m128i b) { return _mm_max_epu8(a, b); }
  static __m128i Sub(__m128i a, __m128i b) { return _mm_sub_epi8(a, b); }
};

// Lanes of unsigned 16-bit samples, kept with the top bit flipped so that the signed
// 16-bit minimum and maximum of SSE2 order them as unsigned values.
struct Lanes16 {
  using T = uint16_t;
  static constexpr int32_t kCount = 8;
  static __m128i Bias() { return _mm_set1_epi16(static_cast<int16_t>(0x8000)); }
  static __m128i Load(const T* p) {
    return _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), Bias());
  }
  static void Store(T* p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_xor_si128(v, Bias()));
  }
  // A difference of two biased values is already the plain difference.
  static void StoreRaw(T* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
  static __m128i Min(__m128i a, __m128i b) { return _mm_min_epi16(a, b); }
  static __m128i Max(__m128i a, __m128i b) { return _mm_max_epi16(a, b); }
  static __m128i Sub(__m128i a, __m128i b) { return _mm_sub_epi16(a, b); }
};

template <class L>
void SortPair(__m128i& a, __m128i& b) {
  const __m128i lo = L::Min(a, b);
  b = L::Max(a, b);
  a = lo;
}

template <class L>
__m128i MedianOf3(__m128i a, __m128i b, __m128i c) {
  return L::Max(L::Min(a, b), L::Min(L::Max(a, b), c));
}

// Calls body(x) for vector starts covering the columns [first, end): whole vectors, then one
// last vector ending at `end` that recomputes a few columns with the same values.
template <class L, class Body>
void ForEachVector(int32_t first, int32_t end, Body body) {
  int32_t x = first;
  for (; x + L::kCount <= end; x += L::kCount) body(x);
  if (x < end) body(end - L::kCount);
}

enum class Statistic { kMin, kMax, kGradient };

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

// Bodies with 256-bit lanes: 32 outputs of 8-bit samples or 16 of 16-bit samples at a time
// (AVX2 has the unsigned 16-bit minimum and maximum, so no bias). First the 3 x 3 median,
// as Median3Interior below.
template <class T>
inline __m256i Min256(__m256i a, __m256i b) {
  if constexpr (sizeof(T) == 1) return _mm256_min_epu8(a, b);
  else return _mm256_min_epu16(a, b);
}
template <class T>
inline __m256i Max256(__m256i a, __m256i b) {
  if constexpr (sizeof(T) == 1) return _mm256_max_epu8(a, b);
  else return _mm256_max_epu16(a, b);
}
template <class T>
inline void SortPair256(__m256i& a, __m256i& b) {
  const __m256i low = Min256<T>(a, b);
  b = Max256<T>(a, b);
  a = low;
}
template <class T>
inline __m256i MedianOf3x256(__m256i a, __m256i b, __m256i c) {
  return Max256<T>(Min256<T>(a, b), Min256<T>(Max256<T>(a, b), c));
}
template <class T>
inline void Median3Step256(const T* above, const T* row, const T* below, T* d) {
  __m256i low[3], mid[3], high[3];
  const T* rows[3] = {above, row, below};
  for (int32_t r = 0; r < 3; ++r) {
    __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[r]));
    __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[r] + 1));
    __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[r] + 2));
    SortPair256<T>(a, b);
    SortPair256<T>(b, c);
    SortPair256<T>(a, b);
    low[r] = a;
    mid[r] = b;
    high[r] = c;
  }
  const __m256i lowMax = Max256<T>(Max256<T>(low[0], low[1]), low[2]);
  const __m256i midMed = MedianOf3x256<T>(mid[0], mid[1], mid[2]);
  const __m256i highMin = Min256<T>(Min256<T>(high[0], high[1]), high[2]);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), MedianOf3x256<T>(lowMax, midMed, highMin));
}

template <class T>
void Median3InteriorAvx2(const T* src, T* dst, int32_t width, int32_t height, int32_t srcStep,
                         int32_t dstStep) {
  constexpr int32_t kCount = 32 / static_cast<int32_t>(sizeof(T));
  for (int32_t y = 1; y + 1 < height; ++y) {
    const T* above = RowAt(src, srcStep, y - 1) - 1;
    const T* row = RowAt(src, srcStep, y) - 1;
    const T* below = RowAt(src, srcStep, y + 1) - 1;
    T* d = RowAt(dst, dstStep, y);
    int32_t x = 1;
    for (; x + kCount <= width - 1; x += kCount)
      Median3Step256(above + x, row + x, below + x, d + x);
    if (x < width - 1) {
      x = width - 1 - kCount;
      Median3Step256(above + x, row + x, below + x, d + x);
    }
  }
}

// Separable minimum / maximum with 256-bit lanes, as MinMaxFilter below: the column
// statistics of each output row into colMin / colMax, then the row statistic over them.
// Needs width - n + 1 >= the lane count.
template <class T, Statistic kStatistic>
void MinMaxInteriorAvx2(const T* src, T* dst, int32_t width, int32_t height, int32_t n,
                        int32_t srcStep, int32_t dstStep, T* colMin, T* colMax) {
  constexpr int32_t kCount = 32 / static_cast<int32_t>(sizeof(T));
  constexpr bool kNeedMin = kStatistic != Statistic::kMax;
  constexpr bool kNeedMax = kStatistic != Statistic::kMin;
  const WindowMargins m = WindowMargins::Of(n);
  // Rows are done in chunks of outputs, so that the column statistics of a chunk are still
  // in the first-level cache when the row statistic reads them; the source row entering the
  // window next is brought into the cache ahead (without, 3000-sample rows of 16-bit samples
  // ran a third slower).
  constexpr int32_t kChunk = 512;
  const int32_t count = width - n + 1;
  for (int32_t y = m.low; y < height - m.high; ++y) {
    const T* top = RowAt(src, srcStep, y - m.low);
    T* d = RowAt(dst, dstStep, y) + m.low;
    if (y + m.high + 1 < height) {
      const char* next = reinterpret_cast<const char*>(RowAt(src, srcStep, y + m.high + 1));
      for (size_t i = 0; i < static_cast<size_t>(width) * sizeof(T); i += 64)
        _mm_prefetch(next + i, _MM_HINT_T0);
    }
    auto column = [&](int32_t x) {
      __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(top + x)), hi = lo;
      for (int32_t r = 1; r < n; ++r) {
        const __m256i v =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(RowAt(top, srcStep, r) + x));
        if (kNeedMin) lo = Min256<T>(lo, v);
        if (kNeedMax) hi = Max256<T>(hi, v);
      }
      if (kNeedMin) _mm256_storeu_si256(reinterpret_cast<__m256i*>(colMin + x), lo);
      if (kNeedMax) _mm256_storeu_si256(reinterpret_cast<__m256i*>(colMax + x), hi);
    };
    auto row = [&](int32_t x0) {
      __m256i lo = _mm256_setzero_si256(), hi = _mm256_setzero_si256();
      if (kNeedMin) lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(colMin + x0));
      if (kNeedMax) hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(colMax + x0));
      for (int32_t i = 1; i < n; ++i) {
        if (kNeedMin)
          lo = Min256<T>(lo, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(colMin + x0 + i)));
        if (kNeedMax)
          hi = Max256<T>(hi, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(colMax + x0 + i)));
      }
      __m256i out;
      if constexpr (kStatistic == Statistic::kMin) out = lo;
      if constexpr (kStatistic == Statistic::kMax) out = hi;
      if constexpr (kStatistic == Statistic::kGradient) {
        if constexpr (sizeof(T) == 1) out = _mm256_sub_epi8(hi, lo);
        else out = _mm256_sub_epi16(hi, lo);
      }
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x0), out);
    };
    for (int32_t first = 0; first < count; first += kChunk) {
      const int32_t end = std::min(first + kChunk, count);
      // A short last chunk starts earlier and recomputes a few outputs with the same values.
      const int32_t begin = std::min(first, end - kCount);
      // Column statistics of the columns [begin, end + n - 1), then the outputs [begin, end).
      const int32_t columnsEnd = end + n - 1;
      int32_t x = begin;
      for (; x + kCount <= columnsEnd; x += kCount) column(x);
      if (x < columnsEnd) column(columnsEnd - kCount);
      x = begin;
      for (; x + kCount <= end; x += kCount) row(x);
      if (x < end) row(end - kCount);
    }
  }
}

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

// Separable minimum / maximum: the column statistic over the window's rows, then the row
// statistic over the window's columns.
template <class L, Statistic kStatistic, class Portable>
bool MinMaxFilter(BufferTools& tools, const typename L::T* src, typename L::T* dst, int32_t width,
                  int32_t height, int32_t n, int32_t srcStep, int32_t dstStep, Portable portable) {
  using T = typename L::T;
  constexpr bool kZeroFrame = kStatistic == Statistic::kGradient;
  constexpr bool kNeedMin = kStatistic != Statistic::kMax;
  constexpr bool kNeedMax = kStatistic != Statistic::kMin;
  if (src == nullptr || dst == nullptr || src == dst) return false;
  if (width < n || height < n || n <= 1) {
    return buffertools::SquareWindowFallback(tools, src, dst, width, height, n, srcStep, dstStep,
                                             kZeroFrame);
  }
  if (width - n + 1 < L::kCount) return portable();
  const WindowMargins m = WindowMargins::Of(n);
  // Column statistics of one output row, in the lanes' own representation.
  std::unique_ptr<T[]> colMin(new (std::nothrow) T[width]);
  std::unique_ptr<T[]> colMax(new (std::nothrow) T[width]);
  if (!colMin || !colMax) return false;
  if (width - n + 1 >= 32 / static_cast<int32_t>(sizeof(T)) &&
      zdsimd::Allows(zdsimd::InstructionSet::Avx2)) {
    MinMaxInteriorAvx2<T, kStatistic>(src, dst, width, height, n, srcStep, dstStep, colMin.get(),
                                      colMax.get());
    return buffertools::CompleteSquareWindowFrame(tools, src, dst, width, height, n, srcStep,
                                                  dstStep, kZeroFrame);
  }
  for (int32_t y = m.low; y < height - m.high; ++y) {
    ForEachVector<L>(0, width, [&](int32_t x) {
      __m128i lo = L::Load(RowAt(src, srcStep, y - m.low) + x), hi = lo;
      for (int32_t r = y - m.low + 1; r <= y + m.high; ++r) {
        const __m128i v = L::Load(RowAt(src, srcStep, r) + x);
        if (kNeedMin) lo = L::Min(lo, v);
        if (kNeedMax) hi = L::Max(hi, v);
      }
      if (kNeedMin) L::StoreRaw(colMin.get() + x, lo);
      if (kNeedMax) L::StoreRaw(colMax.get() + x, hi);
    });
    T* d = RowAt(dst, dstStep, y);
    ForEachVector<L>(m.low, width - m.high, [&](int32_t x) {
      const T* cmin = colMin.get() + (x - m.low);
      const T* cmax = colMax.get() + (x - m.low);
      __m128i lo = _mm_setzero_si128(), hi = _mm_setzero_si128();
      if (kNeedMin) lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cmin));
      if (kNeedMax) hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cmax));
      for (int32_t i = 1; i < n; ++i) {
        if (kNeedMin) lo = L::Min(lo, _mm_loadu_si128(reinterpret_cast<const __m128i*>(cmin + i)));
        if (kNeedMax) hi = L::Max(hi, _mm_loadu_si128(reinterpret_cast<const __m128i*>(cmax + i)));
      }
      if constexpr (kStatistic == Statistic::kMin) L::Store(d + x, lo);
      if constexpr (kStatistic == Statistic::kMax) L::Store(d + x, hi);
      if constexpr (kStatistic == Statistic::kGradient) L::StoreRaw(d + x, L::Sub(hi, lo));
    });
  }
  return buffertools::CompleteSquareWindowFrame(tools, src, dst, width, height, n, srcStep, dstStep,
                                                kZeroFrame);
}

// 3 x 3 median: sorted triples of each row, then the median of the rows' largest low,
// median middle and smallest high.
template <class L>
void Median3Interior(const typename L::T* src, typename L::T* dst, int32_t width, int32_t height,
                     int32_t srcStep, int32_t dstStep) {
  for (int32_t y = 1; y + 1 < height; ++y) {
    typename L::T* d = RowAt(dst, dstStep, y);
    ForEachVector<L>(1, width - 1, [&](int32_t x) {
      __m128i low[3], mid[3], high[3];
      for (int32_t r = 0; r < 3; ++r) {
        const typename L::T* s = RowAt(src, srcStep, y - 1 + r) + (x - 1);
        __m128i a = L::Load(s), b = L::Load(s + 1), c = L::Load(s + 2);
        SortPair<L>(a, b);
        SortPair<L>(b, c);
        SortPair<L>(a, b);
        low[r] = a;
        mid[r] = b;
        high[r] = c;
      }
      const __m128i lowMax = L::Max(L::Max(low[0], low[1]), low[2]);
      const __m128i midMed = MedianOf3<L>(mid[0], mid[1], mid[2]);
      const __m128i highMin = L::Min(L::Min(high[0], high[1]), high[2]);
      L::Store(d + x, MedianOf3<L>(lowMax, midMed, highMin));
    });
  }
}


// Median of n x n windows by forgetful selection: keep just enough candidates that the
// smallest and the largest can never be the element of rank n*n/2, drop both and take in
// the next sample, until every sample has been seen.
constexpr int32_t kMaxForgetfulN = 7;

// The window size is a template argument so that the candidate set lives in registers.
template <class L, int32_t kN>
void MedianForgetfulInterior(const typename L::T* src, typename L::T* dst, int32_t width,
                             int32_t height, int32_t srcStep, int32_t dstStep) {
  constexpr int32_t kCount = kN * kN, kRank = kCount / 2;
  constexpr int32_t kKept = std::min(std::max(kCount - kRank, kRank + 1) + 1, kCount);
  const WindowMargins m = WindowMargins::Of(kN);
  for (int32_t y = m.low; y < height - m.high; ++y) {
    typename L::T* d = RowAt(dst, dstStep, y);
    const typename L::T* rows[kN];
    for (int32_t r = 0; r < kN; ++r) rows[r] = RowAt(src, srcStep, y - m.low + r);
    ForEachVector<L>(m.low, width - m.high, [&](int32_t x) {
      const int32_t x0 = x - m.low;
      auto sample = [&](int32_t index) { return L::Load(rows[index / kN] + x0 + index % kN); };
      __m128i set[kKept];
      for (int32_t i = 0; i < kKept; ++i) set[i] = sample(i);
      // Moves the minimum to set[0] and the maximum to set[size - 1].
      auto extremesToEnds = [&](int32_t size) {
        for (int32_t i = 1; i < size; ++i) SortPair<L>(set[0], set[i]);
        for (int32_t i = 1; i < size - 1; ++i) SortPair<L>(set[i], set[size - 1]);
      };
      int32_t size = kKept;
      for (int32_t next = kKept; next < kCount; ++next, --size) {
        extremesToEnds(size);
        set[0] = sample(next);
      }
      for (; size > 2; size -= 2) {
        extremesToEnds(size);
        set[0] = set[size - 2];
      }
      L::Store(d + x, size == 2 ? L::Max(set[0], set[1]) : set[0]);
    });
  }
}

template <class L>
void MedianForgetfulInterior(const typename L::T* src, typename L::T* dst, int32_t width,
                             int32_t height, int32_t n, int32_t srcStep, int32_t dstStep) {
  switch (n) {
    case 2:
      return MedianForgetfulInterior<L, 2>(src, dst, width, height, srcStep, dstStep);
    case 4:
      return MedianForgetfulInterior<L, 4>(src, dst, width, height, srcStep, dstStep);
    case 5:
      return MedianForgetfulInterior<L, 5>(src, dst, width, height, srcStep, dstStep);
    case 6:
      return MedianForgetfulInterior<L, 6>(src, dst, width, height, srcStep, dstStep);
    default:
      return MedianForgetfulInterior<L, 7>(src, dst, width, height, srcStep, dstStep);
  }
}

template <class L, class Portable>
bool MedianFilter(BufferTools& tools, const typename L::T* src, typename L::T* dst, int32_t width,
                  int32_t height, int32_t n, int32_t srcStep, int32_t dstStep, Portable portable) {
  if (src == nullptr || dst == nullptr || src == dst) return false;
  if (width < n || height < n || n <= 1) {
    return buffertools::SquareWindowFallback(tools, src, dst, width, height, n, srcStep, dstStep,
                                             false);
  }
  if (width - n + 1 < L::kCount || n > kMaxForgetfulN) {
    return portable();
  }
  if (n == 3 && width - 2 >= 32 / static_cast<int32_t>(sizeof(typename L::T)) &&
      zdsimd::Allows(zdsimd::InstructionSet::Avx2)) {
    Median3InteriorAvx2(src, dst, width, height, srcStep, dstStep);
  } else if (n == 3) {
    Median3Interior<L>(src, dst, width, height, srcStep, dstStep);
  } else {
    MedianForgetfulInterior<L>(src, dst, width, height, n, srcStep, dstStep);
  }
  return buffertools::CompleteSquareWindowFrame(tools, src, dst, width, height, n, srcStep, dstStep,
                                                false);
}

// ---- box filter ----------------------------------------------------------------------------

// Exact truncating division of 16-bit sums no larger than `largest` through the high half of
// a 16 x 16-bit product: q = (s * multiplier) >> (16 + shift), multiplier = ceil(2^k / d),
// k = 16 + shift. The product exceeds s / d by s * e / (d * 2^k), e = multiplier * d - 2^k,
// which stays below 1 / d, too little to reach the next integer, while largest * e < 2^k.
struct HighHalfDivision {
  bool found = false;
  int16_t multiplier = 0;
  int32_t shift = 0;
  static HighHalfDivision For(uint32_t divisor, uint32_t largest) {
    for (int32_t shift = 0; shift < 16; ++shift) {
      const uint64_t power = uint64_t{1} << (16 + shift);
      const uint64_t m = (power + divisor - 1) / divisor;
      if (m > 65535) break;
      if (uint64_t{largest} * (m * divisor - power) < power)
        return {true, static_cast<int16_t>(static_cast<uint16_t>(m)), shift};
    }
    return {};
  }
};

inline __m128i LoadU(const void* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void StoreU(void* p, __m128i v) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

// Column sums: col[x] += enter[x] - leave[x] (leave may be null), in 16-bit lanes for 8-bit
// samples and 32-bit lanes for 16-bit samples. The true sums fit the lanes, so the
// wrapping arithmetic of the intermediate steps is exact.
void UpdateColumnSums(uint16_t* col, const uint8_t* enter, const uint8_t* leave, int32_t width) {
  const __m128i zero = _mm_setzero_si128();
  int32_t x = 0;
  for (; x + 16 <= width; x += 16) {
    const __m128i e = LoadU(enter + x);
    const __m128i l = leave != nullptr ? LoadU(leave + x) : zero;
    const __m128i c0 = _mm_add_epi16(LoadU(col + x), _mm_unpacklo_epi8(e, zero));
    const __m128i c1 = _mm_add_epi16(LoadU(col + x + 8), _mm_unpackhi_epi8(e, zero));
    StoreU(col + x, _mm_sub_epi16(c0, _mm_unpacklo_epi8(l, zero)));
    StoreU(col + x + 8, _mm_sub_epi16(c1, _mm_unpackhi_epi8(l, zero)));
  }
  for (; x < width; ++x)
    col[x] = static_cast<uint16_t>(col[x] + enter[x] - (leave != nullptr ? leave[x] : 0));
}
void UpdateColumnSums(uint32_t* col, const uint16_t* enter, const uint16_t* leave, int32_t width) {
  const __m128i zero = _mm_setzero_si128();
  int32_t x = 0;
  for (; x + 8 <= width; x += 8) {
    const __m128i e = LoadU(enter + x);
    const __m128i l = leave != nullptr ? LoadU(leave + x) : zero;
    const __m128i c0 = _mm_add_epi32(LoadU(col + x), _mm_unpacklo_epi16(e, zero));
    const __m128i c1 = _mm_add_epi32(LoadU(col + x + 4), _mm_unpackhi_epi16(e, zero));
    StoreU(col + x, _mm_sub_epi32(c0, _mm_unpacklo_epi16(l, zero)));
    StoreU(col + x + 4, _mm_sub_epi32(c1, _mm_unpackhi_epi16(l, zero)));
  }
  for (; x < width; ++x) col[x] = col[x] + enter[x] - (leave != nullptr ? leave[x] : 0u);
}

// Calls step(j) for groups of eight outputs covering [0, count), the last group ending at
// `count` (its overlap recomputes the same values); count >= 8.
template <class Step>
void ForEightOutputs(int32_t count, Step step) {
  int32_t j = 0;
  for (; j + 8 <= count; j += 8) step(j);
  if (j < count) step(count - 8);
}

// One output row of 8-bit samples: eight window sums of n column sums each, divided.
template <int32_t kN>
void BoxRow8(const uint16_t* col, uint8_t* d, int32_t count, int32_t n,
             const HighHalfDivision& division) {
  const __m128i multiplier = _mm_set1_epi16(division.multiplier);
  const __m128i shift = _mm_cvtsi32_si128(division.shift);
  const int32_t taps = kN > 0 ? kN : n;
  ForEightOutputs(count, [&](int32_t j) {
    __m128i s = LoadU(col + j);
    for (int32_t i = 1; i < taps; ++i) s = _mm_add_epi16(s, LoadU(col + j + i));
    const __m128i q = _mm_srl_epi16(_mm_mulhi_epu16(s, multiplier), shift);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(d + j), _mm_packus_epi16(q, q));
  });
}

// One output row of 16-bit samples. Sums below 2^22 are divided as trunc((s + 0.5) x
// (1 / area)) in single precision, exact for them; larger ones by a correctly rounded
// single-precision division, exact while (quotient + 1) x area stays below 2^24.
template <int32_t kN, bool kMultiply>
void BoxRow16(const uint32_t* col, uint16_t* d, int32_t count, int32_t n, float area) {
  const __m128 half = _mm_set1_ps(0.5f), reciprocal = _mm_set1_ps(1.0f / area);
  const __m128 areaF = _mm_set1_ps(area);
  const __m128i down = _mm_set1_epi32(32768);
  const __m128i flip = _mm_set1_epi16(static_cast<int16_t>(0x8000));
  const int32_t taps = kN > 0 ? kN : n;
  auto quotient = [&](__m128i s) {
    const __m128 f = _mm_cvtepi32_ps(s);
    const __m128 q = kMultiply ? _mm_mul_ps(_mm_add_ps(f, half), reciprocal) : _mm_div_ps(f, areaF);
    return _mm_sub_epi32(_mm_cvttps_epi32(q), down);
  };
  ForEightOutputs(count, [&](int32_t j) {
    __m128i s0 = LoadU(col + j), s1 = LoadU(col + j + 4);
    for (int32_t i = 1; i < taps; ++i) {
      s0 = _mm_add_epi32(s0, LoadU(col + j + i));
      s1 = _mm_add_epi32(s1, LoadU(col + j + 4 + i));
    }
    // Moved down by 32768 the quotients pack without saturating.
    StoreU(d + j, _mm_xor_si128(_mm_packs_epi32(quotient(s0), quotient(s1)), flip));
  });
}

// The interior of the box filter by column sums kept in vector lanes, for the windows whose
// sums fit 16-bit lanes (8-bit samples) or single precision (16-bit samples) and rows of at
// least eight outputs. False: the caller's general body handles the case.
template <class T>
bool BoxInteriorInLanes(const T* src, T* dst, int32_t width, int32_t height, int32_t n,
                        int32_t srcStep, int32_t dstStep) {
  using Sum = std::conditional_t<sizeof(T) == 1, uint16_t, uint32_t>;
  const int32_t count = width - n + 1;
  const int32_t area = n * n;
  if (count < 8 || n > 16) return false;
  HighHalfDivision division;
  bool multiply = false;
  if constexpr (sizeof(T) == 1) {
    division = HighHalfDivision::For(static_cast<uint32_t>(area), 255u * area);
    if (!division.found) return false;
  } else {
    if (65536 * area >= (1 << 24)) return false;
    multiply = 65535 * area < (1 << 22);
  }
  std::unique_ptr<Sum[]> col(new (std::nothrow) Sum[width]());
  if (!col) return false;
  for (int32_t r = 0; r < n; ++r)
    UpdateColumnSums(col.get(), RowAt(src, srcStep, r), static_cast<const T*>(nullptr), width);
  const WindowMargins m = WindowMargins::Of(n);
  for (int32_t y = m.low;; ++y) {
    T* d = RowAt(dst, dstStep, y) + m.low;
    if constexpr (sizeof(T) == 1) {
      switch (n) {
        case 3:
          BoxRow8<3>(col.get(), d, count, n, division);
          break;
        case 5:
          BoxRow8<5>(col.get(), d, count, n, division);
          break;
        default:
          BoxRow8<0>(col.get(), d, count, n, division);
      }
    } else {
      const float areaF = static_cast<float>(area);
      if (multiply && n == 3)
        BoxRow16<3, true>(col.get(), d, count, n, areaF);
      else if (multiply && n == 5)
        BoxRow16<5, true>(col.get(), d, count, n, areaF);
      else if (multiply)
        BoxRow16<0, true>(col.get(), d, count, n, areaF);
      else
        BoxRow16<0, false>(col.get(), d, count, n, areaF);
    }
    if (y + 1 >= height - m.high) break;
    UpdateColumnSums(col.get(), RowAt(src, srcStep, y + m.high + 1), RowAt(src, srcStep, y - m.low),
                     width);
  }
  return true;
}

// Box filter: running column sums down the image and a running row sum along each row (the
// integer sums are exact, so the order of additions does not matter), then the truncating
// division by n * n in floating point, which is exact for these ranges: a quotient that is
// correctly rounded cannot reach the next integer while (quotient + 1) * n * n stays below
// 2^24 (float) or 2^53 (double).
template <class T, class Portable>
bool BoxFilter(BufferTools& tools, const T* src, T* dst, int32_t width, int32_t height, int32_t n,
               int32_t srcStep, int32_t dstStep, Portable portable) {
  constexpr int64_t kMaxSample = sizeof(T) == 1 ? 255 : 65535;
  if (src == nullptr || dst == nullptr || src == dst) return false;
  if (width < n || height < n || n <= 1) {
    return buffertools::SquareWindowFallback(tools, src, dst, width, height, n, srcStep, dstStep,
                                             false);
  }
  const int64_t area = static_cast<int64_t>(n) * n;
  if (area * kMaxSample > INT32_MAX || width - n + 1 < 4) {
    return portable();
  }
  if (BoxInteriorInLanes(src, dst, width, height, n, srcStep, dstStep)) {
    return buffertools::CompleteSquareWindowFrame(tools, src, dst, width, height, n, srcStep,
                                                  dstStep, false);
  }
  const bool floatExact = (kMaxSample + 1) * area < (int64_t(1) << 24);
  const WindowMargins m = WindowMargins::Of(n);
  const int32_t outCount = width - n + 1;
  std::vector<int32_t> colSum(width, 0), sums(outCount);
  for (int32_t r = 0; r < n; ++r) {
    const T* s = RowAt(src, srcStep, r);
    for (int32_t x = 0; x < width; ++x) colSum[x] += s[x];
  }
  const __m128 areaF = _mm_set1_ps(static_cast<float>(area));
  const __m128d areaD = _mm_set1_pd(static_cast<double>(area));
  for (int32_t y = m.low;; ++y) {
    int32_t sum = 0;
    for (int32_t i = 0; i < n; ++i) sum += colSum[i];
    sums[0] = sum;
    for (int32_t j = 1; j < outCount; ++j) {
      sum += colSum[j + n - 1] - colSum[j - 1];
      sums[j] = sum;
    }
    T* d = RowAt(dst, dstStep, y) + m.low;
    int32_t j = 0;
    for (; j + 4 <= outCount; j += 4) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&sums[j]));
      __m128i q;
      if (floatExact) {
        q = _mm_cvttps_epi32(_mm_div_ps(_mm_cvtepi32_ps(v), areaF));
      } else {
        const __m128i lowQ = _mm_cvttpd_epi32(_mm_div_pd(_mm_cvtepi32_pd(v), areaD));
        const __m128i highQ =
            _mm_cvttpd_epi32(_mm_div_pd(_mm_cvtepi32_pd(_mm_unpackhi_epi64(v, v)), areaD));
        q = _mm_unpacklo_epi64(lowQ, highQ);
      }
      alignas(16) int32_t out[4];
      _mm_store_si128(reinterpret_cast<__m128i*>(out), q);
      for (int32_t k = 0; k < 4; ++k) d[j + k] = static_cast<T>(out[k]);
    }
    for (; j < outCount; ++j) d[j] = static_cast<T>(sums[j] / area);
    if (y + 1 >= height - m.high) break;
    const T* enter = RowAt(src, srcStep, y + m.high + 1);
    const T* leave = RowAt(src, srcStep, y - m.low);
    for (int32_t x = 0; x < width; ++x) colSum[x] += static_cast<int32_t>(enter[x]) - leave[x];
  }
  return buffertools::CompleteSquareWindowFrame(tools, src, dst, width, height, n, srcStep, dstStep,
                                                false);
}

}  // namespace

bool BufferToolsMMX::FilterBox8u(const uint8_t* src, uint8_t* dst, const int32_t& width,
                                 const int32_t& height, const int32_t& n, const int32_t& srcStep,
                                 const int32_t& dstStep) {
  return BoxFilter<uint8_t>(*this, src, dst, width, height, n, srcStep, dstStep, [&] {
    return BufferTools::FilterBox8u(src, dst, width, height, n, srcStep, dstStep);
  });
}

bool BufferToolsMMX::FilterBox16u(const uint16_t* src, uint16_t* dst, const int32_t& width,
                                  const int32_t& height, const int32_t& n, const int32_t& srcStep,
                                  const int32_t& dstStep) {
  return BoxFilter<uint16_t>(*this, src, dst, width, height, n, srcStep, dstStep, [&] {
    return BufferTools::FilterBox16u(src, dst, width, height, n, srcStep, dstStep);
  });
}

// A negative step is taken as the width, as this variant's erosion always did.
bool BufferToolsMMX::Erode8u(const uint8_t* src, uint8_t* dst, const int32_t& width,
                             const int32_t& height, const int32_t& n, const int32_t& srcStep,
                             const int32_t& dstStep) {
  const int32_t ss = srcStep < 0 ? width : srcStep;
  const int32_t ds = dstStep < 0 ? width : dstStep;
  return MinMaxFilter<Lanes8, Statistic::kMin>(*this, src, dst, width, height, n, ss, ds, [&] {
    return BufferTools::Erode8u(src, dst, width, height, n, ss, ds);
  });
}

bool BufferToolsMMX::Erode16u(const uint16_t* src, uint16_t* dst, const int32_t& width,
                              const int32_t& height, const int32_t& n, const int32_t& srcStep,
                              const int32_t& dstStep) {
  return MinMaxFilter<Lanes16, Statistic::kMin>(
      *this, src, dst, width, height, n, srcStep, dstStep,
      [&] { return BufferTools::Erode16u(src, dst, width, height, n, srcStep, dstStep); });
}

bool BufferToolsMMX::Dilate8u(const uint8_t* src, uint8_t* dst, const int32_t& width,
                              const int32_t& height, const int32_t& n, const int32_t& srcStep,
                              const int32_t& dstStep) {
  return MinMaxFilter<Lanes8, Statistic::kMax>(
      *this, src, dst, width, height, n, srcStep, dstStep,
      [&] { return BufferTools::Dilate8u(src, dst, width, height, n, srcStep, dstStep); });
}

bool BufferToolsMMX::Dilate16u(const uint16_t* src, uint16_t* dst, const int32_t& width,
                               const int32_t& height, const int32_t& n, const int32_t& srcStep,
                               const int32_t& dstStep) {
  return MinMaxFilter<Lanes16, Statistic::kMax>(
      *this, src, dst, width, height, n, srcStep, dstStep,
      [&] { return BufferTools::Dilate16u(src, dst, width, height, n, srcStep, dstStep); });
}

bool BufferToolsMMX::FilterMedian8u(const uint8_t* src, uint8_t* dst, const int32_t& width,
                                    const int32_t& height, const int32_t& n, const int32_t& srcStep,
                                    const int32_t& dstStep) {
  return MedianFilter<Lanes8>(*this, src, dst, width, height, n, srcStep, dstStep, [&] {
    return BufferTools::FilterMedian8u(src, dst, width, height, n, srcStep, dstStep);
  });
}

bool BufferToolsMMX::FilterMedian16u(const uint16_t* src, uint16_t* dst, const int32_t& width,
                                     const int32_t& height, const int32_t& n,
                                     const int32_t& srcStep, const int32_t& dstStep) {
  return MedianFilter<Lanes16>(*this, src, dst, width, height, n, srcStep, dstStep, [&] {
    return BufferTools::FilterMedian16u(src, dst, width, height, n, srcStep, dstStep);
  });
}

bool BufferToolsMMX::MorphGradient8u(const uint8_t* src, uint8_t* dst, const int32_t& width,
                                     const int32_t& height, const int32_t& n,
                                     const int32_t& srcStep, const int32_t& dstStep) {
  return MinMaxFilter<Lanes8, Statistic::kGradient>(
      *this, src, dst, width, height, n, srcStep, dstStep,
      [&] { return BufferTools::MorphGradient8u(src, dst, width, height, n, srcStep, dstStep); });
}

bool BufferToolsMMX::MorphGradient16u(const uint16_t* src, uint16_t* dst, const int32_t& width,
                                      const int32_t& height, const int32_t& n,
                                      const int32_t& srcStep, const int32_t& dstStep) {
  return MinMaxFilter<Lanes16, Statistic::kGradient>(
      *this, src, dst, width, height, n, srcStep, dstStep,
      [&] { return BufferTools::MorphGradient16u(src, dst, width, height, n, srcStep, dstStep); });
}
