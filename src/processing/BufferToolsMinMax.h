#pragma once
// Per-sample minimum and maximum of two buffers: the operation objects of the portable
// and vectorised variants and the row drivers they share. An operation object handles the
// whole groups of eight samples of a row (ApplyRun); the driver finishes the row sample by
// sample with Store.

#include <emmintrin.h>

#include <cstdint>
#include <utility>

#include "processing/BufferTools.h"
#include "processing/BufferToolsRows.h"

namespace buffertools {

template <class T, class Operation>
class OperationTemplate {
 public:
  void Begin() {}
  void End() {}
  static void Store(T a, T b, T& out) { out = Operation::Apply(a, b); }
  void ApplyGroup(const T* a, const T* b, T* dst) {
    for (int i = 0; i < 8; ++i) dst[i] = Operation::Apply(a[i], b[i]);
  }
  // `count` is a multiple of 8.
  void ApplyRun(const T* a, const T* b, T* dst, int32_t count) {
    for (int32_t i = 0; i + 8 <= count; i += 8) ApplyGroup(a + i, b + i, dst + i);
  }
};

template <class T>
class Max2BuffersTemplate : public OperationTemplate<T, Max2BuffersTemplate<T>> {
 public:
  static T Apply(T a, T b) { return a > b ? a : b; }
};

template <class T>
class Min2BuffersTemplate : public OperationTemplate<T, Min2BuffersTemplate<T>> {
 public:
  static T Apply(T a, T b) { return a < b ? a : b; }
};

template <class T>
class MinMax2BuffersTemplate {
 public:
  void Begin() {}
  void End() {}
  static void Store(T a, T b, T& smaller, T& larger) {
    smaller = a < b ? a : b;
    larger = a < b ? b : a;
  }
  void ApplyRun(const T* a, const T* b, T* smaller, T* larger, int32_t count) {
    for (int32_t i = 0; i < count; ++i) Store(a[i], b[i], smaller[i], larger[i]);
  }
};

// Byte minimum and maximum of vector registers: the processor's unsigned instructions, or,
// for processors without the SSE integer extension, a signed compare on values biased by
// 0x80 that selects the original bytes.
struct UnsignedByteCompare {
  static __m128i Max(__m128i a, __m128i b) { return _mm_max_epu8(a, b); }
  static __m128i Min(__m128i a, __m128i b) { return _mm_min_epu8(a, b); }
};

struct BiasedByteCompare {
  static __m128i Greater(__m128i a, __m128i b) {
    const __m128i bias = _mm_set1_epi8(static_cast<char>(0x80));
    return _mm_cmpgt_epi8(_mm_xor_si128(a, bias), _mm_xor_si128(b, bias));
  }
  static __m128i Select(__m128i mask, __m128i ifSet, __m128i ifClear) {
    return _mm_or_si128(_mm_and_si128(mask, ifSet), _mm_andnot_si128(mask, ifClear));
  }
  static __m128i Max(__m128i a, __m128i b) { return Select(Greater(a, b), a, b); }
  static __m128i Min(__m128i a, __m128i b) { return Select(Greater(a, b), b, a); }
};

// Walks a run of whole groups of eight bytes, sixteen at a time while it can.
template <class Step>
void VectorRun(int32_t count, Step step) {
  int32_t i = 0;
  for (; i + 16 <= count; i += 16) {
    step(
        i, [](const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); },
        [](uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); });
  }
  if (i + 8 <= count) {
    step(
        i, [](const uint8_t* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); },
        [](uint8_t* p, __m128i v) { _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v); });
  }
}

// The vector form of a portable two-buffer operation: `Pick` chooses the bytes of a whole
// register at once.
template <class Portable, __m128i (*Pick)(__m128i, __m128i)>
class TwoBufferMMXTemplate : public Portable {
 public:
  void ApplyRun(const uint8_t* a, const uint8_t* b, uint8_t* dst, int32_t count) {
    VectorRun(count, [=](int32_t i, auto load, auto store) {
      store(dst + i, Pick(load(a + i), load(b + i)));
    });
  }
};

template <class Compare>
using Max2BuffersMMXTemplate = TwoBufferMMXTemplate<Max2BuffersTemplate<uint8_t>, &Compare::Max>;
template <class Compare>
using Min2BuffersMMXTemplate = TwoBufferMMXTemplate<Min2BuffersTemplate<uint8_t>, &Compare::Min>;

template <class Compare>
class MinMax2BuffersMMXTemplate : public MinMax2BuffersTemplate<uint8_t> {
 public:
  void ApplyRun(const uint8_t* a, const uint8_t* b, uint8_t* smaller, uint8_t* larger,
                int32_t count) {
    VectorRun(count, [=](int32_t i, auto load, auto store) {
      const __m128i va = load(a + i), vb = load(b + i);
      store(smaller + i, Compare::Min(va, vb));
      store(larger + i, Compare::Max(va, vb));
    });
  }
};

using Max2BuffersMMX28u = Max2BuffersMMXTemplate<UnsignedByteCompare>;
using Min2BuffersMMX28u = Min2BuffersMMXTemplate<UnsignedByteCompare>;
using MinMax2BuffersMMX28u = MinMax2BuffersMMXTemplate<UnsignedByteCompare>;
using Max2BuffersMMX8u = Max2BuffersMMXTemplate<BiasedByteCompare>;
using Min2BuffersMMX8u = Min2BuffersMMXTemplate<BiasedByteCompare>;
using MinMax2BuffersMMX8u = MinMax2BuffersMMXTemplate<BiasedByteCompare>;

inline int32_t WholeGroups(int32_t width) {
  return width > 0 ? width / 8 * 8 : 0;
}

// Walks the rows of both sources and of each destination (an address and its stride):
// whole groups of eight through ApplyRun, the rest of the row through Store.
template <class Operation, class T, class... Destinations>
void RunTwoBuffers(const T* src1, const T* src2, int32_t width, int32_t height, int32_t src1Stride,
                   int32_t src2Stride, Destinations... dst) {
  Operation operation;
  operation.Begin();
  const int32_t grouped = WholeGroups(width);
  for (int32_t y = 0; y < height; ++y) {
    const T* a = RowAt(src1, src1Stride, y);
    const T* b = RowAt(src2, src2Stride, y);
    [&](auto*... rows) {
      operation.ApplyRun(a, b, rows..., grouped);
      for (int32_t x = grouped; x < width; ++x) Operation::Store(a[x], b[x], rows[x]...);
    }(RowAt(dst.first, dst.second, y)...);
  }
  operation.End();
}

// Max2Buffers and Min2Buffers: the same source twice is a copy of it.
template <class Operation, class T>
bool TwoBufferOperation(BufferTools& tools, const T* src1, const T* src2, T* dst, int32_t width,
                        int32_t height, int32_t src1Stride, int32_t src2Stride, int32_t dstStride) {
  if (src1 == nullptr || src2 == nullptr || dst == nullptr) return false;
  if (src1 == src2) return CopyPlane(tools, src1, dst, width, height, src1Stride, dstStride);
  RunTwoBuffers<Operation>(src1, src2, width, height, src1Stride, src2Stride,
                           std::pair{dst, dstStride});
  return true;
}

template <class Operation, class T>
bool MinMaxOperation(BufferTools& tools, const T* src1, const T* src2, T* dstMin, T* dstMax,
                     int32_t width, int32_t height, int32_t src1Stride, int32_t src2Stride,
                     int32_t dstMinStride, int32_t dstMaxStride) {
  if (src1 == nullptr || src2 == nullptr || dstMin == nullptr || dstMax == nullptr) return false;
  if (src1 == src2) {
    if (!CopyPlane(tools, src1, dstMin, width, height, src1Stride, dstMinStride)) return false;
    return CopyPlane(tools, src2, dstMax, width, height, src2Stride, dstMaxStride);
  }
  RunTwoBuffers<Operation>(src1, src2, width, height, src1Stride, src2Stride,
                           std::pair{dstMin, dstMinStride}, std::pair{dstMax, dstMaxStride});
  return true;
}

}  // namespace buffertools
