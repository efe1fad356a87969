// Bilinear resampling, vectorised variant (SSE2), for unsigned 8- and 16-bit samples. The
// portable body interpolates along each of the two source rows first, rounding each result,
// then between the two; both steps are a rounded weighted sum
//   (a * (16384 - f) + b * f + 8192) >> 14,
// which is (b - a) * f + a * 16384 + 8192 >> 14 rearranged, and is one PMADDWD per pair of
// samples held in signed 16-bit lanes (16-bit samples less 32768: the weights add up to
// 16384, so the offset comes out of the shift whole). Rows along the source are interpolated
// once into a row of their own and kept while the next destination row still needs them.
// The other modes, and sources or destinations of a single row or column, run the portable
// body.

#include <immintrin.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "image/ZDInstructionSet.h"
#include "processing/BufferToolsMMX.h"
#include "processing/BufferToolsRows.h"

using buffertools::RowAt;

namespace {

constexpr int32_t kBilinear = 1;

// The pair of weights (16384 - f, f) for PMADDWD.
int32_t WeightPair(uint32_t position) {
  const int32_t f = static_cast<int32_t>(position & 16383);
  return static_cast<int32_t>(static_cast<uint32_t>(16384 - f) | (static_cast<uint32_t>(f) << 16));
}

// Rounded weighted sums of four lane pairs, back in the lanes' own offset form.
__m128i Interpolate(__m128i pairs, __m128i weights) {
  return _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(pairs, weights), _mm_set1_epi32(8192)), 14);
}

// The destination columns that are interpolated (all but the last), with what each reads:
// the index of its left source sample and its pair of weights. The tables run on to a whole
// number of vectors with column 0's neighbours at weight 0, so that the last vector reads
// only existing samples.
//
// Where the pairs of a group of columns (eight 8-bit pairs or four 16-bit pairs, 16 bytes)
// lie within 16 bytes of the row starting at the group's first left sample, as they do when
// shrinking or moderately enlarging, one load and a byte shuffle fetch them all; `shuffles`
// holds that load's start and the shuffle, or a start of -1 where the pairs are fetched one
// by one.
template <class T>
struct Columns {
  static constexpr size_t kGroup = 16 / (2 * sizeof(T));

  struct Shuffle {
    __m128i bytes;
    int32_t start;
  };

  int32_t count = 0;
  std::vector<int32_t> left;
  std::vector<int32_t> weights;
  std::vector<Shuffle> shuffles;

  bool Build(int32_t srcWidth, int32_t dstWidth, uint32_t step) {
    count = dstWidth - 1;
    const size_t padded = (static_cast<size_t>(count) + 7) / 8 * 8;
    try {
      left.assign(padded, 0);
      weights.assign(padded, 16384);
      shuffles.resize(padded / kGroup);
    } catch (const std::bad_alloc&) {
      return false;
    }
    uint32_t x = 0;
    for (int32_t j = 0; j < count; ++j, x += step) {
      left[static_cast<size_t>(j)] = static_cast<int32_t>(x >> 14);
      weights[static_cast<size_t>(j)] = WeightPair(x);
    }
    for (size_t g = 0; g < shuffles.size(); ++g) shuffles[g] = ShuffleOf(g * kGroup, srcWidth);
    return true;
  }

 private:
  Shuffle ShuffleOf(size_t first, int32_t srcWidth) const {
    const int32_t start = left[first];
    Shuffle shuffle{_mm_setzero_si128(), -1};
    if (static_cast<int64_t>(start) * sizeof(T) + 16 > static_cast<int64_t>(srcWidth) * sizeof(T))
      return shuffle;
    alignas(16) uint8_t bytes[16];
    for (size_t k = 0; k < kGroup; ++k) {
      // Columns past the end only fill lanes that are never stored: any pair will do.
      const size_t j = first + k < static_cast<size_t>(count) ? first + k : first;
      const int64_t offset = (static_cast<int64_t>(left[j]) - start) * sizeof(T);
      if (offset < 0 || offset + 2 * sizeof(T) > 16) return shuffle;
      for (size_t b = 0; b < 2 * sizeof(T); ++b)
        bytes[k * 2 * sizeof(T) + b] = static_cast<uint8_t>(offset + b);
    }
    shuffle.bytes = _mm_load_si128(reinterpret_cast<const __m128i*>(bytes));
    shuffle.start = start;
    return shuffle;
  }
};

int32_t Word(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

int32_t DoubleWord(const uint16_t* p) {
  int32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// The pairs of four columns one by one, in 16-bit lanes (16-bit samples less 32768).
template <class T>
__m128i FourPairs(const T* s, const int32_t* l) {
  if constexpr (sizeof(T) == 1) {
    __m128i words = _mm_setzero_si128();
    words = _mm_insert_epi16(words, Word(s + l[0]), 0);
    words = _mm_insert_epi16(words, Word(s + l[1]), 1);
    words = _mm_insert_epi16(words, Word(s + l[2]), 2);
    words = _mm_insert_epi16(words, Word(s + l[3]), 3);
    return _mm_unpacklo_epi8(words, _mm_setzero_si128());
  } else {
    const __m128i p01 = _mm_unpacklo_epi32(_mm_cvtsi32_si128(DoubleWord(s + l[0])),
                                           _mm_cvtsi32_si128(DoubleWord(s + l[1])));
    const __m128i p23 = _mm_unpacklo_epi32(_mm_cvtsi32_si128(DoubleWord(s + l[2])),
                                           _mm_cvtsi32_si128(DoubleWord(s + l[3])));
    return _mm_xor_si128(_mm_unpacklo_epi64(p01, p23),
                         _mm_set1_epi16(static_cast<int16_t>(0x8000)));
  }
}

// Eight columns from their pairs (two vectors of four) into 16-bit lanes of `out`.
void StoreInterpolated(int16_t* out, const int32_t* weights, __m128i low, __m128i high) {
  const __m128i w0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights));
  const __m128i w1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + 4));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                   _mm_packs_epi32(Interpolate(low, w0), Interpolate(high, w1)));
}

// One source row interpolated at every interpolated destination column, eight at a time,
// into lanes (the sample less the lane offset).
template <class T>
void InterpolateRowSse2(const T* s, const Columns<T>& columns, int16_t* out) {
  const int32_t* left = columns.left.data();
  const int32_t* weights = columns.weights.data();
  for (size_t j = 0; j < columns.left.size(); j += 8)
    StoreInterpolated(out + j, weights + j, FourPairs(s, left + j), FourPairs(s, left + j + 4));
}

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("ssse3"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("ssse3")
#endif

// The same with the groups' byte shuffles where they have one.
template <class T>
void InterpolateRowSsse3(const T* s, const Columns<T>& columns, int16_t* out) {
  const int32_t* left = columns.left.data();
  const int32_t* weights = columns.weights.data();
  const typename Columns<T>::Shuffle* shuffles = columns.shuffles.data();
  auto group = [&](size_t g) {
    const typename Columns<T>::Shuffle& shuffle = shuffles[g];
    return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + shuffle.start)),
                            shuffle.bytes);
  };
  for (size_t j = 0; j < columns.left.size(); j += 8) {
    __m128i low, high;
    if constexpr (sizeof(T) == 1) {
      if (shuffles[j / 8].start >= 0) {
        const __m128i pairs = group(j / 8);
        low = _mm_unpacklo_epi8(pairs, _mm_setzero_si128());
        high = _mm_unpackhi_epi8(pairs, _mm_setzero_si128());
      } else {
        low = FourPairs(s, left + j);
        high = FourPairs(s, left + j + 4);
      }
    } else {
      const __m128i flip = _mm_set1_epi16(static_cast<int16_t>(0x8000));
      const size_t g = j / 4;
      low = shuffles[g].start >= 0 ? _mm_xor_si128(group(g), flip) : FourPairs(s, left + j);
      high = shuffles[g + 1].start >= 0 ? _mm_xor_si128(group(g + 1), flip)
                                        : FourPairs(s, left + j + 4);
    }
    StoreInterpolated(out + j, weights + j, low, high);
  }
}

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

// The interpolated source rows, two kept: a destination row needs rows y0 and y0 + 1, and
// the next one mostly the same or the following pair.
template <class T>
class RowCache {
 public:
  bool Allocate(size_t length) {
    try {
      for (auto& b : buffers_) b.assign(length, 0);
    } catch (const std::bad_alloc&) {
      return false;
    }
    return true;
  }

  // The rows r and r + 1 of the source, interpolated.
  void Pair(const T* src, int32_t srcStride, const Columns<T>& columns, int32_t r,
            const int16_t*& upper, const int16_t*& lower) {
    int a = rows_[0] == r ? 0 : rows_[1] == r ? 1 : -1;
    if (a < 0) {
      a = rows_[0] == r + 1 ? 1 : 0;
      Fill(a, src, srcStride, columns, r);
    }
    const int b = 1 - a;
    if (rows_[b] != r + 1) Fill(b, src, srcStride, columns, r + 1);
    upper = buffers_[a].data();
    lower = buffers_[b].data();
  }

 private:
  void Fill(int slot, const T* src, int32_t srcStride, const Columns<T>& columns, int32_t r) {
    const T* s = RowAt(src, srcStride, r);
    if (zdsimd::Allows(zdsimd::InstructionSet::Ssse3)) {
      InterpolateRowSsse3(s, columns, buffers_[slot].data());
    } else {
      InterpolateRowSse2(s, columns, buffers_[slot].data());
    }
    rows_[slot] = r;
  }

  std::vector<int16_t> buffers_[2];
  int32_t rows_[2] = {-1, -1};
};

// Eight destination samples from eight lanes of the upper and the lower row.
template <class T>
void StoreBetweenRows(T* d, const int16_t* upper, const int16_t* lower, __m128i weights) {
  const __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i*>(upper));
  const __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lower));
  const __m128i words = _mm_packs_epi32(Interpolate(_mm_unpacklo_epi16(u, l), weights),
                                        Interpolate(_mm_unpackhi_epi16(u, l), weights));
  if constexpr (sizeof(T) == 1) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(d), _mm_packus_epi16(words, words));
  } else {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d),
                     _mm_xor_si128(words, _mm_set1_epi16(static_cast<int16_t>(0x8000))));
  }
}

uint32_t LinearStep(int32_t src, int32_t dst) {
  return (static_cast<uint32_t>(src - 1) << 14) / static_cast<uint32_t>(dst - 1);
}

template <class T, class Portable, class Clamp>
bool Bilinear(const T* src, T* dst, int32_t srcWidth, int32_t srcHeight, int32_t dstWidth,
              int32_t dstHeight, int32_t srcStride, int32_t dstStride, Portable portable,
              Clamp clamp) {
  if (src == nullptr || dst == nullptr || src == dst) return false;
  if (srcWidth < 2 || srcHeight < 2 || dstWidth < 2 || dstHeight < 2 || srcWidth >= 262144 ||
      srcHeight >= 262144) {
    return portable();
  }
  const uint32_t stepX = LinearStep(srcWidth, dstWidth);
  const uint32_t stepY = LinearStep(srcHeight, dstHeight);
  Columns<T> columns;
  RowCache<T> cache;
  if (!columns.Build(srcWidth, dstWidth, stepX) || !cache.Allocate(columns.left.size())) {
    return portable();
  }
  const int32_t count = columns.count;
  // Where the last column reads, without interpolation.
  const int32_t lastColumn = static_cast<int32_t>((static_cast<uint32_t>(count) * stepX) >> 14);
  uint32_t y = 0;
  for (int32_t i = 0; i + 1 < dstHeight; ++i, y += stepY) {
    const int32_t y0 = static_cast<int32_t>(y >> 14);
    const int16_t* upper;
    const int16_t* lower;
    cache.Pair(src, srcStride, columns, y0, upper, lower);
    const __m128i weights = _mm_set1_epi32(WeightPair(y));
    T* d = RowAt(dst, dstStride, i);
    int32_t j = 0;
    for (; j + 8 <= count; j += 8) StoreBetweenRows(d + j, upper + j, lower + j, weights);
    if (j < count) {
      // The row buffers run on to whole vectors; the destination row does not.
      T rest[8];
      StoreBetweenRows(rest, upper + j, lower + j, weights);
      std::memcpy(d + j, rest, static_cast<size_t>(count - j) * sizeof(T));
    }
    d[count] = RowAt(src, srcStride, y0)[lastColumn];
  }
  // The last row takes the source samples where it lands.
  const T* s = RowAt(src, srcStride, static_cast<int32_t>(y >> 14));
  T* d = RowAt(dst, dstStride, dstHeight - 1);
  uint32_t x = 0;
  for (int32_t j = 0; j < dstWidth; ++j, x += stepX) d[j] = s[x >> 14];
  return clamp();
}

}  // namespace

bool BufferToolsMMX::Resample8u(const uint8_t* src, uint8_t* dst, const int32_t& srcWidth,
                                const int32_t& srcHeight, const int32_t& dstWidth,
                                const int32_t& dstHeight, const int32_t& mode,
                                const int32_t& srcStride, const int32_t& dstStride,
                                const uint8_t& min, const uint8_t& max) {
  auto portable = [&] {
    return BufferTools::Resample8u(src, dst, srcWidth, srcHeight, dstWidth, dstHeight, mode,
                                   srcStride, dstStride, min, max);
  };
  if (mode != kBilinear) return portable();
  return Bilinear(
      src, dst, srcWidth, srcHeight, dstWidth, dstHeight, srcStride, dstStride, portable, [&] {
        return ReplaceOutOfRangeInPlace8u(dst, dstWidth, dstHeight, min, max, min, max, dstStride);
      });
}

bool BufferToolsMMX::Resample16u(const uint16_t* src, uint16_t* dst, const int32_t& srcWidth,
                                 const int32_t& srcHeight, const int32_t& dstWidth,
                                 const int32_t& dstHeight, const int32_t& mode,
                                 const int32_t& srcStride, const int32_t& dstStride,
                                 const uint16_t& min, const uint16_t& max) {
  auto portable = [&] {
    return BufferTools::Resample16u(src, dst, srcWidth, srcHeight, dstWidth, dstHeight, mode,
                                    srcStride, dstStride, min, max);
  };
  if (mode != kBilinear) return portable();
  return Bilinear(
      src, dst, srcWidth, srcHeight, dstWidth, dstHeight, srcStride, dstStride, portable, [&] {
        return ReplaceOutOfRangeInPlace16u(dst, dstWidth, dstHeight, min, max, min, max, dstStride);
      });
}
