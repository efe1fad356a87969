/*
 * Declares the vector variant of the buffer operations as overrides of BufferTools, so callers
 * holding a BufferTools reference reach these bodies through virtual dispatch. The sums and
 * differences share one path: a null check, then 16-byte vectors over the leading columns of each
 * row, then the base class body over the columns left at the right edge. The 8-bit minimum and
 * maximum operations belong to the same family as the operation objects and row drivers that
 * finish a row sample by sample. Operations not redeclared here keep the base class behaviour.
 */
#pragma once
// The vectorised variant (SSE2, the x86-64 baseline). Every override gives exactly the
// results of the portable body it replaces.

#include "processing/BufferTools.h"

// Adds no data members, only behaviour. When an override hands leftover columns to the portable
// body it must name the base explicitly, as in BufferTools::Add8u: an unqualified call would
// dispatch back to the override, which finds no whole vector in the narrow remainder and would
// call itself without end.
class BufferToolsMMX : public BufferTools {
 public:
  explicit BufferToolsMMX(uint8_t option);

  const char* GetDescription() override;
  // The reported name stays "MMX" although the vector bodies work on 128-bit SSE2 registers. The
  // literal has static storage, so a caller must not free it.
  const char* GetName() override { return "MMX"; }
  int32_t GetType() override { return 1; }
  const char* GetLinkage() override { return "Static lib"; }
  // The answer comes from IsMmxAvailable alone; SSE2 needs no test here because every x86-64
  // processor has it.
  bool IsAvailable() override { return IsMmxAvailable(); }

  // The identity text for a processor with or without the SSE integer extension.
  static const char* DescriptionFor(bool sse);

  // Square-window filters and morphology.
  bool FilterBox8u(const uint8_t* src, uint8_t* dst, const int32_t& width, const int32_t& height,
                   const int32_t& n, const int32_t& srcStep, const int32_t& dstStep) override;
  bool FilterBox16u(const uint16_t* src, uint16_t* dst, const int32_t& width, const int32_t& height,
                    const int32_t& n, const int32_t& srcStep, const int32_t& dstStep) override;
  bool Erode8u(const uint8_t* src, uint8_t* dst, const int32_t& width, const int32_t& height,
               const int32_t& n, const int32_t& srcStep, const int32_t& dstStep) override;
  bool Erode16u(const uint16_t* src, uint16_t* dst, const int32_t& width, const int32_t& height,
                const int32_t& n, const int32_t& srcStep, const int32_t& dstStep) override;
  bool Dilate8u(const uint8_t* src, uint8_t* dst, const int32_t& width, const int32_t& height,
                const int32_t& n, const int32_t& srcStep, const int32_t& dstStep) override;
  bool Dilate16u(const uint16_t* src, uint16_t* dst, const int32_t& width, const int32_t& height,
                 const int32_t& n, const int32_t& srcStep, const int32_t& dstStep) override;
  bool FilterMedian8u(const uint8_t* src, uint8_t* dst, const int32_t& width, const int32_t& height,
                      const int32_t& n, const int32_t& srcStep, const int32_t& dstStep) override;
  bool FilterMedian16u(const uint16_t* src, uint16_t* dst, const int32_t& width,
                       const int32_t& height, const int32_t& n, const int32_t& srcStep,
                       const int32_t& dstStep) override;
  bool MorphGradient8u(const uint8_t* src, uint8_t* dst, const int32_t& width,
                       const int32_t& height, const int32_t& n, const int32_t& srcStep,
                       const int32_t& dstStep) override;
  bool MorphGradient16u(const uint16_t* src, uint16_t* dst, const int32_t& width,
                        const int32_t& height, const int32_t& n, const int32_t& srcStep,
                        const int32_t& dstStep) override;

  // Convolution with an integer kernel.
  bool Convolve8u(const uint8_t* src, uint8_t* dst, const int32_t& width, const int32_t& height,
                  const int32_t* kernel, const int32_t& kw, const int32_t& kh,
                  const int32_t& divisor, const int32_t& ax, const int32_t& ay,
                  const int32_t& srcStep, const int32_t& dstStep) override;
  bool Convolve16u(const uint16_t* src, uint16_t* dst, const int32_t& width, const int32_t& height,
                   const int32_t* kernel, const int32_t& kw, const int32_t& kh,
                   const int32_t& divisor, const int32_t& ax, const int32_t& ay,
                   const int32_t& srcStep, const int32_t& dstStep) override;

  // Colour conversion: luminance only.
  bool RGB2Y(const PlaneTriple* src, uint8_t* dst, const int32_t& width, const int32_t& height,
             const int32_t& srcStep, const int32_t& dstStep) override;

  // Alpha blending.
  bool BlendConstAlpha8u(const uint8_t* a, const uint8_t* b, const uint8_t& alpha, uint8_t* dst,
                         const int32_t& width, const int32_t& height, const int32_t& stepA,
                         const int32_t& stepB, const int32_t& dstStep) override;
  bool BlendConstSecond8u(const uint8_t* a, const uint8_t& b, const uint8_t* alpha, uint8_t* dst,
                          const int32_t& width, const int32_t& height, const int32_t& stepA,
                          const int32_t& alphaStep, const int32_t& dstStep) override;
  bool BlendConstFirst8u(const uint8_t& a, const uint8_t* b, const uint8_t* alpha, uint8_t* dst,
                         const int32_t& width, const int32_t& height, const int32_t& stepB,
                         const int32_t& alphaStep, const int32_t& dstStep) override;
  bool Blend8u(const uint8_t* a, const uint8_t* b, const uint8_t* alpha, uint8_t* dst,
               const int32_t& width, const int32_t& height, const int32_t& stepA,
               const int32_t& stepB, const int32_t& alphaStep, const int32_t& dstStep) override;
  // The 16-bit blends need 32-bit lanes for (A - B) * alpha: the portable bodies serve.

  // Resampling: the bilinear mode.
  bool Resample8u(const uint8_t* src, uint8_t* dst, const int32_t& srcWidth,
                  const int32_t& srcHeight, const int32_t& dstWidth, const int32_t& dstHeight,
                  const int32_t& mode, const int32_t& srcStride, const int32_t& dstStride,
                  const uint8_t& min, const uint8_t& max) override;
  bool Resample16u(const uint16_t* src, uint16_t* dst, const int32_t& srcWidth,
                   const int32_t& srcHeight, const int32_t& dstWidth, const int32_t& dstHeight,
                   const int32_t& mode, const int32_t& srcStride, const int32_t& dstStride,
                   const uint16_t& min, const uint16_t& max) override;

  // Sample conversions: the widening.
  bool Convert8uTo16u(const uint8_t* src, uint16_t* dst, const int32_t& width,
                      const int32_t& height, const int32_t& srcStride,
                      const int32_t& dstStride) override;

  // Minimum and maximum of two 8-bit buffers.
  bool Max2Buffers8u(const uint8_t* src1, const uint8_t* src2, uint8_t* dst, const int32_t& width,
                     const int32_t& height, const int32_t& src1Stride, const int32_t& src2Stride,
                     const int32_t& dstStride) override;
  // SSE2 compares bytes only as signed, so the biased form flips the top bit of both operands
  // first: 200 and 100 become 72 and -28 and keep their order, while unbiased 200 would read as
  // -56 and lose to 100. The shared driver turns equal source addresses into a plain copy that
  // uses src1Stride and ignores src2Stride.
  bool Min2Buffers8u(const uint8_t* src1, const uint8_t* src2, uint8_t* dst, const int32_t& width,
                     const int32_t& height, const int32_t& src1Stride, const int32_t& src2Stride,
                     const int32_t& dstStride) override;
  // With distinct sources the shared driver fills both outputs in one pass. A width of 29 gives 24
  // grouped columns, taken as one step of 16 and one of 8, and the last 5 go through Store. Equal
  // source addresses become two copies, and a failed first copy returns false before dstMax is
  // touched.
  bool MinMax2Buffers8u(const uint8_t* src1, const uint8_t* src2, uint8_t* dstMin, uint8_t* dstMax,
                        const int32_t& width, const int32_t& height, const int32_t& src1Stride,
                        const int32_t& src2Stride, const int32_t& dstMinStride,
                        const int32_t& dstMaxStride) override;

  // Sums and differences of two buffers.
  bool Add8u(const uint8_t* src1, const uint8_t* src2, uint8_t* dst, const int32_t& width,
             const int32_t& height, const int32_t& src1Stride, const int32_t& src2Stride,
             const int32_t& dstStride) override;
  // A vector holds 8 samples, so a width of 21 puts 16 columns through vectors and 5 through the
  // base body. Sums stop at 65535 instead of wrapping: 65000 + 1000 gives 65535.
  bool Add16u(const uint16_t* src1, const uint16_t* src2, uint16_t* dst, const int32_t& width,
              const int32_t& height, const int32_t& src1Stride, const int32_t& src2Stride,
              const int32_t& dstStride) override;
  // The offset joins before saturation, in 16-bit lanes: 200 + 100 - 60 gives 240, where
  // saturating the sum first would give 195. Holding the offset to 4096 either way keeps the lanes
  // from wrapping, since 510 + 4096 is still far below 32767.
  bool AddWithOffset8u(const uint8_t* src1, const uint8_t* src2, uint8_t* dst,
                       const int32_t& offset, const int32_t& width, const int32_t& height,
                       const int32_t& src1Stride, const int32_t& src2Stride,
                       const int32_t& dstStride) override;
  // SSE2 has no unsigned pack from 32 to 16 bits, hence the shift by 32768. For 40000 + 30000 -
  // 10000 the lane holds 60000 - 32768 = 27232, which the signed pack leaves alone, and flipping
  // the top bit restores 60000.
  bool AddWithOffset16u(const uint16_t* src1, const uint16_t* src2, uint16_t* dst,
                        const int32_t& offset, const int32_t& width, const int32_t& height,
                        const int32_t& src1Stride, const int32_t& src2Stride,
                        const int32_t& dstStride) override;
  // Negative differences survive until the offset is added: 10 - 50 + 128 gives 88. An offset of
  // 100000 is held to 4096 and yields 255; cut straight to 16 bits it would turn into -31072 and
  // yield 0.
  bool SubtractWithOffset8u(const uint8_t* src1, const uint8_t* src2, uint8_t* dst,
                            const int32_t& offset, const int32_t& width, const int32_t& height,
                            const int32_t& src1Stride, const int32_t& src2Stride,
                            const int32_t& dstStride) override;
  // A result below zero ends at 0 through the signed pack: 1000 - 5000 + 2000 is -2000, the lane
  // holds -34768, the pack limits it to -32768, and the flipped top bit makes that 0.
  bool SubtractWithOffset16u(const uint16_t* src1, const uint16_t* src2, uint16_t* dst,
                             const int32_t& offset, const int32_t& width, const int32_t& height,
                             const int32_t& src1Stride, const int32_t& src2Stride,
                             const int32_t& dstStride) override;
  // Operand order matters: src2 is taken from src1, and 30 - 50 gives 0. When dst is also a
  // source, both must use the same stride, or writing one row could replace samples a later row
  // still has to read.
  bool Subtract8u(const uint8_t* src1, const uint8_t* src2, uint8_t* dst, const int32_t& width,
                  const int32_t& height, const int32_t& src1Stride, const int32_t& src2Stride,
                  const int32_t& dstStride) override;
  // Strides count bytes while columns count samples, so the base body can start at src1 + whole
  // with the strides unchanged. Loads and stores are unaligned, so rows may start at addresses
  // that are not multiples of 16.
  bool Subtract16u(const uint16_t* src1, const uint16_t* src2, uint16_t* dst, const int32_t& width,
                   const int32_t& height, const int32_t& src1Stride, const int32_t& src2Stride,
                   const int32_t& dstStride) override;
};
