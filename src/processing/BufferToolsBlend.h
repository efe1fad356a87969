#pragma once
// The alpha blends shared by the portable and vectorised variants: argument checks, the
// copy and fill shortcuts, and a row driver that hands groups of 8, 4 and 2 samples to a
// step object. The variants differ only in their step objects.

#include <cstdint>

#include "processing/BufferTools.h"
#include "processing/BufferToolsFilters.h"
#include "processing/BufferToolsRows.h"

namespace buffertools {

// dst = B + (((A - B) * alpha + 128) >> 8) in 32-bit arithmetic; the result lies between
// A and B, so it needs no limiting.
template <class T, class A>
class BlendBaseTemplate {
 public:
  static T Blend(T a, T b, A alpha) {
    const int32_t ai = a, bi = b;
    return static_cast<T>(bi + (((ai - bi) * static_cast<int32_t>(alpha) + 128) >> 8));
  }
  void Begin() {}
  void End() {}
  void Process8(const T* a, const T* b, const A* alpha, T* dst) { Run(a, b, alpha, dst, 8); }
  void Process4(const T* a, const T* b, const A* alpha, T* dst) { Run(a, b, alpha, dst, 4); }
  void Process2(const T* a, const T* b, const A* alpha, T* dst) { Run(a, b, alpha, dst, 2); }

 private:
  static void Run(const T* a, const T* b, const A* alpha, T* dst, int n) {
    for (int i = 0; i < n; ++i) dst[i] = Blend(a[i], b[i], alpha[i]);
  }
};

// One operand of a blend: an image row walk, or a constant replicated into eight samples
// that every step reads from the start.
template <class T>
struct BlendOperand {
  const T* data;
  int32_t step;  // bytes between rows; unused for a constant
  bool constant;

  static BlendOperand Image(const T* data, int32_t step) { return {data, step, false}; }
  static BlendOperand Constant(const T (&vector)[8]) { return {vector, 0, true}; }
  const T* At(int32_t x, int32_t y) const { return constant ? data : RowAt(data, step, y) + x; }
};

template <class Steps, class T, class A>
void BlendRegion(const BlendOperand<T>& a, const BlendOperand<T>& b, const BlendOperand<A>& alpha,
                 T* dst, int32_t width, int32_t height, int32_t dstStep) {
  Steps steps;
  steps.Begin();
  for (int32_t y = 0; y < height; ++y) {
    T* d = RowAt(dst, dstStep, y);
    int32_t x = 0;
    for (; x + 8 <= width; x += 8) steps.Process8(a.At(x, y), b.At(x, y), alpha.At(x, y), d + x);
    if (width - x >= 4) {
      steps.Process4(a.At(x, y), b.At(x, y), alpha.At(x, y), d + x);
      x += 4;
    }
    if (width - x >= 2) {
      steps.Process2(a.At(x, y), b.At(x, y), alpha.At(x, y), d + x);
      x += 2;
    }
    if (width - x >= 1) d[x] = Steps::Blend(*a.At(x, y), *b.At(x, y), *alpha.At(x, y));
  }
  steps.End();
}

template <class T>
void Replicate(T value, T (&vector)[8]) {
  for (T& v : vector) v = value;
}

// The four blends of one sample type, run with the step object `Steps`; the shortcuts use
// the copies and fills of `tools`, the variant that runs the blend.
template <class Steps, class T>
struct BlendFamily {
  using Operand = BlendOperand<T>;
  using AlphaOperand = BlendOperand<uint8_t>;

  static bool ConstAlpha(BufferTools& tools, const T* a, const T* b, uint8_t alpha, T* dst,
                         int32_t width, int32_t height, int32_t stepA, int32_t stepB,
                         int32_t dstStep) {
    if (a == nullptr || b == nullptr || dst == nullptr) return false;
    if (a == b || alpha == 0) return CopyPlane(tools, b, dst, width, height, stepB, dstStep);
    uint8_t alphas[8];
    Replicate(alpha, alphas);
    BlendRegion<Steps>(Operand::Image(a, stepA), Operand::Image(b, stepB),
                       AlphaOperand::Constant(alphas), dst, width, height, dstStep);
    return true;
  }

  static bool ConstSecond(BufferTools& tools, const T* a, T b, const uint8_t* alpha, T* dst,
                          int32_t width, int32_t height, int32_t stepA, int32_t alphaStep,
                          int32_t dstStep) {
    if (a == nullptr || dst == nullptr) return false;
    if (alpha == nullptr) return FillPlane(tools, dst, width, height, b, dstStep);
    T bs[8];
    Replicate(b, bs);
    BlendRegion<Steps>(Operand::Image(a, stepA), Operand::Constant(bs),
                       AlphaOperand::Image(alpha, alphaStep), dst, width, height, dstStep);
    return true;
  }

  static bool ConstFirst(BufferTools& tools, T a, const T* b, const uint8_t* alpha, T* dst,
                         int32_t width, int32_t height, int32_t stepB, int32_t alphaStep,
                         int32_t dstStep) {
    if (b == nullptr || dst == nullptr) return false;
    if (alpha == nullptr) return CopyPlane(tools, b, dst, width, height, stepB, dstStep);
    T as[8];
    Replicate(a, as);
    BlendRegion<Steps>(Operand::Constant(as), Operand::Image(b, stepB),
                       AlphaOperand::Image(alpha, alphaStep), dst, width, height, dstStep);
    return true;
  }

  static bool Map(BufferTools& tools, const T* a, const T* b, const uint8_t* alpha, T* dst,
                  int32_t width, int32_t height, int32_t stepA, int32_t stepB, int32_t alphaStep,
                  int32_t dstStep) {
    if (a == nullptr || b == nullptr || dst == nullptr) return false;
    if (a == b || alpha == nullptr) return CopyPlane(tools, b, dst, width, height, stepB, dstStep);
    BlendRegion<Steps>(Operand::Image(a, stepA), Operand::Image(b, stepB),
                       AlphaOperand::Image(alpha, alphaStep), dst, width, height, dstStep);
    return true;
  }
};

}  // namespace buffertools
