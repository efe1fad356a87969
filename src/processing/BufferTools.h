/*
 * Defines the interface through which image code reaches its pixel loops without knowing which
 * variant runs them. A caller gets the shared object from CreateInstance or GetInstance and calls
 * the virtual operations on it; a variant derives from BufferTools, has to supply the pure virtual
 * identity methods and overrides the operations it handles in its own way. Creation depends on
 * that identity, since GetType and IsAvailable decide whether an object is kept. Widths, heights
 * and margins count samples, whereas steps and strides count bytes.
 */
#pragma once
// The rectangle operations every image algorithm calls (filters, convolution, colour
// conversions, statistics, blends, copies, resampling, arithmetic, look-ups), in
// interchangeable variants behind one process-wide instance.

#include <cstdint>

// Three planes of a planar three-component image, in component order. The addresses are
// byte addresses; the operation decides the sample type.
struct PlaneTriple {
  // Null until the caller fills them in. An operation on 16-bit samples has to cast these
  // addresses, and the planes of one triple share a single step argument, so they need the same
  // row layout.
  uint8_t* plane[3] = {nullptr, nullptr, nullptr};
};

// Calling convention: buffers first, then the region (width, height), then the
// parameters, then the line steps in bytes, in the order of the buffers. Scalars are
// read through const references unless an operation takes them by value.
class BufferTools {
 public:
  // Virtual because the process-wide instance is deleted through a BufferTools pointer.
  virtual ~BufferTools();

  // Identity of the variant.
  virtual const char* GetDescription() = 0;
  // Pure virtual like its neighbours, so BufferTools itself cannot be instantiated, and a variant
  // lacking one of them cannot either.
  virtual const char* GetName() = 0;
  // CreateInstance compares this with the requested type to choose between keeping and replacing
  // the instance. A variant must return the number under which NewImplementation builds it, or
  // each request for that number would delete and rebuild the object.
  virtual int32_t GetType() = 0;
  virtual const char* GetLinkage() = 0;
  // NewImplementation asks this right after construction and deletes the object on false. The
  // constructor therefore also runs on machines that lack what the variant needs and must not
  // depend on it.
  virtual bool IsAvailable() = 0;

  // Square-window filters and morphology.
  virtual bool FilterBox8u(const uint8_t* src, uint8_t* dst, const int32_t& width,
                           const int32_t& height, const int32_t& n, const int32_t& srcStep,
                           const int32_t& dstStep);
  // Steps are bytes although the pointers are typed: a packed row of 640 samples has a step of
  // 1280. An override must step on a byte pointer, since adding 1280 to a uint16_t pointer would
  // move two rows.
  virtual bool FilterBox16u(const uint16_t* src, uint16_t* dst, const int32_t& width,
                            const int32_t& height, const int32_t& n, const int32_t& srcStep,
                            const int32_t& dstStep);
  // Grey-level erosion takes the smallest sample under the window, so bright details shrink and
  // dark ones grow.
  virtual bool Erode8u(const uint8_t* src, uint8_t* dst, const int32_t& width,
                       const int32_t& height, const int32_t& n, const int32_t& srcStep,
                       const int32_t& dstStep);
  virtual bool Erode16u(const uint16_t* src, uint16_t* dst, const int32_t& width,
                        const int32_t& height, const int32_t& n, const int32_t& srcStep,
                        const int32_t& dstStep);
  // The counterpart of erosion: the largest sample under the window wins, so bright details grow.
  // The two do not undo each other, which is what opening and closing make use of.
  virtual bool Dilate8u(const uint8_t* src, uint8_t* dst, const int32_t& width,
                        const int32_t& height, const int32_t& n, const int32_t& srcStep,
                        const int32_t& dstStep);
  virtual bool Dilate16u(const uint16_t* src, uint16_t* dst, const int32_t& width,
                         const int32_t& height, const int32_t& n, const int32_t& srcStep,
                         const int32_t& dstStep);
  // A median drops outliers that a box mean would smear. The window 1, 2, 2, 3, 3, 3, 4, 4, 255
  // has the median 3 but a mean of about 30.8.
  virtual bool FilterMedian8u(const uint8_t* src, uint8_t* dst, const int32_t& width,
                              const int32_t& height, const int32_t& n, const int32_t& srcStep,
                              const int32_t& dstStep);
  // A histogram over the full 16-bit range has 65536 bins instead of 256, so a counting method
  // that suits the 8-bit form can be costly here.
  virtual bool FilterMedian16u(const uint16_t* src, uint16_t* dst, const int32_t& width,
                               const int32_t& height, const int32_t& n, const int32_t& srcStep,
                               const int32_t& dstStep);
  // Dilation minus erosion over the same window. The maximum is not below the minimum, so the
  // difference fits the unsigned sample type without an offset.
  virtual bool MorphGradient8u(const uint8_t* src, uint8_t* dst, const int32_t& width,
                               const int32_t& height, const int32_t& n, const int32_t& srcStep,
                               const int32_t& dstStep);
  virtual bool MorphGradient16u(const uint16_t* src, uint16_t* dst, const int32_t& width,
                                const int32_t& height, const int32_t& n, const int32_t& srcStep,
                                const int32_t& dstStep);

  // Convolution with a rectangular kernel.
  virtual bool Convolve8u(const uint8_t* src, uint8_t* dst, const int32_t& width,
                          const int32_t& height, const int32_t* kernel, const int32_t& kw,
                          const int32_t& kh, const int32_t& divisor, const int32_t& ax,
                          const int32_t& ay, const int32_t& srcStep, const int32_t& dstStep);
  // Kernel weights are integers and the divisor brings the sum back to sample scale. Weights 1, 2,
  // 1 with divisor 4 over samples 10, 20, 30 give (10 + 40 + 30) / 4 = 20.
  virtual bool Convolve16u(const uint16_t* src, uint16_t* dst, const int32_t& width,
                           const int32_t& height, const int32_t* kernel, const int32_t& kw,
                           const int32_t& kh, const int32_t& divisor, const int32_t& ax,
                           const int32_t& ay, const int32_t& srcStep, const int32_t& dstStep);
  // The signed forms suit data that already has negative samples, such as differences; in the
  // unsigned forms a negative sum has no representation.
  virtual bool Convolve8s(const int8_t* src, int8_t* dst, const int32_t& width,
                          const int32_t& height, const int32_t* kernel, const int32_t& kw,
                          const int32_t& kh, const int32_t& divisor, const int32_t& ax,
                          const int32_t& ay, const int32_t& srcStep, const int32_t& dstStep);
  virtual bool Convolve16s(const int16_t* src, int16_t* dst, const int32_t& width,
                           const int32_t& height, const int32_t* kernel, const int32_t& kw,
                           const int32_t& kh, const int32_t& divisor, const int32_t& ax,
                           const int32_t& ay, const int32_t& srcStep, const int32_t& dstStep);
  // Takes no divisor, as float weights can carry the scale themselves: nine weights of 1/9 already
  // make a mean.
  virtual bool Convolve32f(const float* src, float* dst, const int32_t& width,
                           const int32_t& height, const float* kernel, const int32_t& kw,
                           const int32_t& kh, const int32_t& ax, const int32_t& ay,
                           const int32_t& srcStep, const int32_t& dstStep);

  // Colour-space conversions of planar 8-bit images.
  virtual bool RGB2YUV(const PlaneTriple* src, const PlaneTriple* dst, const int32_t& width,
                       const int32_t& height, const int32_t& srcStep, const int32_t& dstStep);
  // The const on dst protects the three addresses, not the pixels behind them, so the operation
  // can write the planes through a const triple.
  virtual bool YUV2RGB(const PlaneTriple* src, const PlaneTriple* dst, const int32_t& width,
                       const int32_t& height, const int32_t& srcStep, const int32_t& dstStep);
  // Produces a single plane, which is why the destination is a plain pointer rather than a triple.
  virtual bool RGB2Y(const PlaneTriple* src, uint8_t* dst, const int32_t& width,
                     const int32_t& height, const int32_t& srcStep, const int32_t& dstStep);
  // Hue is undefined for a grey pixel, where the three components are equal, so the hue sample of
  // such a pixel should not be read as a colour.
  virtual bool RGB2HLS(const PlaneTriple* src, const PlaneTriple* dst, const int32_t& width,
                       const int32_t& height, const int32_t& srcStep, const int32_t& dstStep);
  // Both directions work on 8-bit samples, so a round trip through HLS rounds twice and need not
  // return the exact input.
  virtual bool HLS2RGB(const PlaneTriple* src, const PlaneTriple* dst, const int32_t& width,
                       const int32_t& height, const int32_t& srcStep, const int32_t& dstStep);

  // Region statistics, extrema and histograms.
  virtual int32_t CountInRange8u(const uint8_t* src, const int32_t& width, const int32_t& height,
                                 const int32_t& low, const int32_t& high, const int32_t& step);
  // The count is itself the return value, so unlike most operations here there is no separate flag
  // for success. The limits are int32_t and can therefore lie outside the sample range.
  virtual int32_t CountInRange16u(const uint16_t* src, const int32_t& width, const int32_t& height,
                                  const int32_t& low, const int32_t& high, const int32_t& step);
  // Returns a float rather than a flag; the count forms are the ones to use where an exact number
  // of samples matters.
  virtual float PercentInRange8u(const uint8_t* src, const int32_t& width, const int32_t& height,
                                 const int32_t& low, const int32_t& high, const int32_t& step);
  virtual float PercentInRange16u(const uint16_t* src, const int32_t& width, const int32_t& height,
                                  const int32_t& low, const int32_t& high, const int32_t& step);
  virtual float Mean8u(const uint8_t* src, const int32_t& width, const int32_t& height,
                       const int32_t& step);
  // Sums outgrow the sample type quickly: 65535 over a 1000 x 1000 region adds up to 65535000000,
  // beyond 32 bits, so an override needs a wider accumulator.
  virtual float Mean16u(const uint16_t* src, const int32_t& width, const int32_t& height,
                        const int32_t& step);
  // Both results come back through pointers because the return value is the success flag. Callers
  // should test it before using either number.
  virtual bool MeanStdDev8u(const uint8_t* src, const int32_t& width, const int32_t& height,
                            float* mean, float* deviation, const int32_t& step);
  virtual bool MeanStdDev16u(const uint16_t* src, const int32_t& width, const int32_t& height,
                             float* mean, float* deviation, const int32_t& step);
  // The extreme is written through a pointer of the sample type, which leaves the return value
  // free for success.
  virtual bool Min8u(const uint8_t* src, const int32_t& width, const int32_t& height,
                     uint8_t* minimum, const int32_t& step);
  virtual bool Min16u(const uint16_t* src, const int32_t& width, const int32_t& height,
                      uint16_t* minimum, const int32_t& step);
  virtual bool Min32f(const float* src, const int32_t& width, const int32_t& height, float* minimum,
                      const int32_t& step);
  virtual bool Max8u(const uint8_t* src, const int32_t& width, const int32_t& height,
                     uint8_t* maximum, const int32_t& step);
  virtual bool Max16u(const uint16_t* src, const int32_t& width, const int32_t& height,
                      uint16_t* maximum, const int32_t& step);
  virtual bool Max32f(const float* src, const int32_t& width, const int32_t& height, float* maximum,
                      const int32_t& step);
  // One call for both extremes lets an implementation read the region once instead of twice.
  virtual bool MinMax8u(const uint8_t* src, const int32_t& width, const int32_t& height,
                        uint8_t* minimum, uint8_t* maximum, const int32_t& step);
  virtual bool MinMax16u(const uint16_t* src, const int32_t& width, const int32_t& height,
                         uint16_t* minimum, uint16_t* maximum, const int32_t& step);
  virtual bool MinMax32f(const float* src, const int32_t& width, const int32_t& height,
                         float* minimum, float* maximum, const int32_t& step);
  // The caller supplies the counters, and binCount is passed along because a pointer does not
  // carry its length. One bin per 8-bit value takes 256 entries.
  virtual bool Histogram8u(const uint8_t* src, const int32_t& width, const int32_t& height,
                           const int32_t& step, int32_t* counters, int32_t binCount);
  // One bin per 16-bit value takes 65536 counters, or 262144 bytes, which is a large array for a
  // thread's stack.
  virtual bool Histogram16u(const uint16_t* src, const int32_t& width, const int32_t& height,
                            const int32_t& step, int32_t* counters, int32_t binCount);

  // Alpha blending: dst = B + (((A - B) * alpha + 128) >> 8).
  virtual bool BlendConstAlpha8u(const uint8_t* a, const uint8_t* b, const uint8_t& alpha,
                                 uint8_t* dst, const int32_t& width, const int32_t& height,
                                 const int32_t& stepA, const int32_t& stepB,
                                 const int32_t& dstStep);
  // The second picture is a single value here, while alpha varies per pixel. By the formula above,
  // A = 200, B = 100 and alpha = 128 give 100 + ((12800 + 128) >> 8) = 150.
  virtual bool BlendConstSecond8u(const uint8_t* a, const uint8_t& b, const uint8_t* alpha,
                                  uint8_t* dst, const int32_t& width, const int32_t& height,
                                  const int32_t& stepA, const int32_t& alphaStep,
                                  const int32_t& dstStep);
  // Alpha weights the first operand: alpha 0 yields exactly B, since 128 >> 8 is 0. Swapping the
  // operands is therefore not the same as swapping the constant and the picture.
  virtual bool BlendConstFirst8u(const uint8_t& a, const uint8_t* b, const uint8_t* alpha,
                                 uint8_t* dst, const int32_t& width, const int32_t& height,
                                 const int32_t& stepB, const int32_t& alphaStep,
                                 const int32_t& dstStep);
  // The top alpha is 255 while the shift divides by 256, so full weight can miss A by one: A =
  // 255, B = 0 and alpha = 255 give (65025 + 128) >> 8 = 254.
  virtual bool Blend8u(const uint8_t* a, const uint8_t* b, const uint8_t* alpha, uint8_t* dst,
                       const int32_t& width, const int32_t& height, const int32_t& stepA,
                       const int32_t& stepB, const int32_t& alphaStep, const int32_t& dstStep);
  // Alpha stays 8 bits wide although the samples have 16, so its rows have a different byte length
  // from those of the pictures.
  virtual bool BlendConstAlpha16u(const uint16_t* a, const uint16_t* b, const uint8_t& alpha,
                                  uint16_t* dst, const int32_t& width, const int32_t& height,
                                  const int32_t& stepA, const int32_t& stepB,
                                  const int32_t& dstStep);
  virtual bool BlendConstSecond16u(const uint16_t* a, const uint16_t& b, const uint8_t* alpha,
                                   uint16_t* dst, const int32_t& width, const int32_t& height,
                                   const int32_t& stepA, const int32_t& alphaStep,
                                   const int32_t& dstStep);
  virtual bool BlendConstFirst16u(const uint16_t& a, const uint16_t* b, const uint8_t* alpha,
                                  uint16_t* dst, const int32_t& width, const int32_t& height,
                                  const int32_t& stepB, const int32_t& alphaStep,
                                  const int32_t& dstStep);
  // The gap at full alpha grows with the sample range: A = 65535, B = 0 and alpha = 255 give
  // 65279. Where exactly A is wanted, copy instead of blending.
  virtual bool Blend16u(const uint16_t* a, const uint16_t* b, const uint8_t* alpha, uint16_t* dst,
                        const int32_t& width, const int32_t& height, const int32_t& stepA,
                        const int32_t& stepB, const int32_t& alphaStep, const int32_t& dstStep);

  // Fill, copy and frame operations. A frame is four margins in samples around an interior.
  virtual bool Fill8u(uint8_t* dst, const int32_t& width, const int32_t& height,
                      const uint8_t& value, const int32_t& dstStride);
  // The value fills two bytes, so a plain byte fill works only when both are equal, as in 0 or
  // 0xFFFF.
  virtual bool Fill16u(uint16_t* dst, const int32_t& width, const int32_t& height,
                       const uint16_t& value, const int32_t& dstStride);
  virtual bool Copy8u(const uint8_t* src, uint8_t* dst, const int32_t& width, const int32_t& height,
                      const int32_t& srcStride, const int32_t& dstStride);
  // A row holds 2 * width bytes of samples, and the two strides may differ. Bytes between the end
  // of a row and the next one are padding, not picture.
  virtual bool Copy16u(const uint16_t* src, uint16_t* dst, const int32_t& width,
                       const int32_t& height, const int32_t& srcStride, const int32_t& dstStride);
  // Concerns the margins, not the interior. In a 100 x 80 rectangle with margins of 2 the interior
  // is 96 x 76, leaving 8000 - 7296 = 704 samples in the frame.
  virtual bool CopyFrame8u(const uint8_t* src, uint8_t* dst, const int32_t& width,
                           const int32_t& height, const int32_t& left, const int32_t& right,
                           const int32_t& top, const int32_t& bottom, const int32_t& srcStride,
                           const int32_t& dstStride);
  virtual bool CopyFrame16u(const uint16_t* src, uint16_t* dst, const int32_t& width,
                            const int32_t& height, const int32_t& left, const int32_t& right,
                            const int32_t& top, const int32_t& bottom, const int32_t& srcStride,
                            const int32_t& dstStride);
  // There is no source, so a single stride is enough. Width and height describe the whole
  // rectangle with its margins, as they do for ClampMargins.
  virtual bool FillFrame8u(uint8_t* dst, const int32_t& width, const int32_t& height,
                           const int32_t& left, const int32_t& right, const int32_t& top,
                           const int32_t& bottom, const uint8_t& value, const int32_t& dstStride);
  virtual bool FillFrame16u(uint16_t* dst, const int32_t& width, const int32_t& height,
                            const int32_t& left, const int32_t& right, const int32_t& top,
                            const int32_t& bottom, const uint16_t& value, const int32_t& dstStride);
  // Margins taken from the picture's own samples give a later window filter plausible neighbours
  // at the border, where a constant value would create an artificial edge.
  virtual bool MirrorFrame8u(const uint8_t* src, uint8_t* dst, const int32_t& width,
                             const int32_t& height, const int32_t& left, const int32_t& right,
                             const int32_t& top, const int32_t& bottom, const uint8_t& mirror,
                             const int32_t& srcStride, const int32_t& dstStride);
  virtual bool MirrorFrame16u(const uint16_t* src, uint16_t* dst, const int32_t& width,
                              const int32_t& height, const int32_t& left, const int32_t& right,
                              const int32_t& top, const int32_t& bottom, const uint8_t& mirror,
                              const int32_t& srcStride, const int32_t& dstStride);

  // Resampling (mode 0 bicubic, 1 bilinear, 2 nearest) and out-of-range replacement.
  virtual bool Resample8u(const uint8_t* src, uint8_t* dst, const int32_t& srcWidth,
                          const int32_t& srcHeight, const int32_t& dstWidth,
                          const int32_t& dstHeight, const int32_t& mode, const int32_t& srcStride,
                          const int32_t& dstStride, const uint8_t& min, const uint8_t& max);
  // Bicubic weights can be negative, so interpolated values may overshoot the samples around an
  // edge; bilinear and nearest stay within the range of their source samples.
  virtual bool Resample16u(const uint16_t* src, uint16_t* dst, const int32_t& srcWidth,
                           const int32_t& srcHeight, const int32_t& dstWidth,
                           const int32_t& dstHeight, const int32_t& mode, const int32_t& srcStride,
                           const int32_t& dstStride, const uint16_t& min, const uint16_t& max);
  // Limits and replacements are separate, so outliers can become a marker value. Passing the
  // limits themselves as replacements makes a plain clamp: with 10 and 200, sample 5 becomes 10
  // and 250 becomes 200.
  virtual bool ReplaceOutOfRange8u(const uint8_t* src, uint8_t* dst, const int32_t& width,
                                   const int32_t& height, uint8_t low, uint8_t high,
                                   uint8_t valueLow, uint8_t valueHigh, const int32_t& srcStride,
                                   const int32_t& dstStride);
  virtual bool ReplaceOutOfRange16u(const uint16_t* src, uint16_t* dst, const int32_t& width,
                                    const int32_t& height, uint16_t low, uint16_t high,
                                    uint16_t valueLow, uint16_t valueHigh, const int32_t& srcStride,
                                    const int32_t& dstStride);
  // The limits are floats as well; keep in mind that a NaN sample compares false against both of
  // them.
  virtual bool ReplaceOutOfRange32f(const float* src, float* dst, const int32_t& width,
                                    const int32_t& height, float low, float high, float valueLow,
                                    float valueHigh, const int32_t& srcStride,
                                    const int32_t& dstStride);
  // Reads and writes the same buffer, hence one pointer and one stride. The original samples are
  // lost, so use the two-buffer form when they are still needed.
  virtual bool ReplaceOutOfRangeInPlace8u(uint8_t* data, const int32_t& width,
                                          const int32_t& height, uint8_t low, uint8_t high,
                                          uint8_t valueLow, uint8_t valueHigh,
                                          const int32_t& stride);
  virtual bool ReplaceOutOfRangeInPlace16u(uint16_t* data, const int32_t& width,
                                           const int32_t& height, uint16_t low, uint16_t high,
                                           uint16_t valueLow, uint16_t valueHigh,
                                           const int32_t& stride);
  virtual bool ReplaceOutOfRangeInPlace32f(float* data, const int32_t& width, const int32_t& height,
                                           float low, float high, float valueLow, float valueHigh,
                                           const int32_t& stride);

  // 8 x 8 discrete cosine transform of blocks of 64 values stored row by row.
  virtual bool ForwardDct8x8(const int16_t* src, int16_t* dst);
  // The stride belongs to the picture the block is cut from, while the 64 coefficients lie
  // together: row 2, column 3 is entry 2 * 8 + 3 = 19. Coefficients can be negative, hence the
  // signed output.
  virtual bool ForwardDct8x8From8u(const uint8_t* src, int16_t* dst, const int32_t& srcStride);
  virtual bool InverseDct8x8(const int16_t* src, int16_t* dst);
  // Writes 8 samples into each of 8 picture rows, so the destination needs room for a full block;
  // an image whose sides are not multiples of 8 has to be padded first.
  virtual bool InverseDct8x8To8u(const int16_t* src, uint8_t* dst, const int32_t& dstStride);

  // Sample conversions (saturating; float to integer rounds to nearest, ties to even).
  virtual bool Convert8uTo16u(const uint8_t* src, uint16_t* dst, const int32_t& width,
                              const int32_t& height, const int32_t& srcStride,
                              const int32_t& dstStride);
  // Saturation keeps order but not contrast: 300 and 5000 both become 255. Scale the samples
  // beforehand if the upper range matters.
  virtual bool Convert16uTo8u(const uint16_t* src, uint8_t* dst, const int32_t& width,
                              const int32_t& height, const int32_t& srcStride,
                              const int32_t& dstStride);
  // Values are kept where they fit rather than shifted by 128: 100 stays 100 and 200 becomes 127.
  virtual bool Convert8uTo8s(const uint8_t* src, int8_t* dst, const int32_t& width,
                             const int32_t& height, const int32_t& srcStride,
                             const int32_t& dstStride);
  // Negative samples have no unsigned counterpart and saturate at 0, so -5 becomes 0 while 100 is
  // unchanged.
  virtual bool Convert8sTo8u(const int8_t* src, uint8_t* dst, const int32_t& width,
                             const int32_t& height, const int32_t& srcStride,
                             const int32_t& dstStride);
  // Samples above 32767 saturate, for example 40000 to 32767. Merely reinterpreting the bits would
  // give -25536 instead.
  virtual bool Convert16uTo16s(const uint16_t* src, int16_t* dst, const int32_t& width,
                               const int32_t& height, const int32_t& srcStride,
                               const int32_t& dstStride);
  // The lower half of the signed range collapses to 0, so add an offset first if negative samples
  // must stay distinguishable.
  virtual bool Convert16sTo16u(const int16_t* src, uint16_t* dst, const int32_t& width,
                               const int32_t& height, const int32_t& srcStride,
                               const int32_t& dstStride);
  virtual bool Convert8uTo32f(const uint8_t* src, float* dst, const int32_t& width,
                              const int32_t& height, const int32_t& srcStride,
                              const int32_t& dstStride);
  // Exact for each 16-bit value, since a float represents integers up to 2^24 without loss. The
  // float rows are twice as long in bytes.
  virtual bool Convert16uTo32f(const uint16_t* src, float* dst, const int32_t& width,
                               const int32_t& height, const int32_t& srcStride,
                               const int32_t& dstStride);
  virtual bool Convert16sTo32f(const int16_t* src, float* dst, const int32_t& width,
                               const int32_t& height, const int32_t& srcStride,
                               const int32_t& dstStride);
  // Ties go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4. Values beyond the range
  // saturate, so 300.7 becomes 255 and -1.0 becomes 0.
  virtual bool Convert32fTo8u(const float* src, uint8_t* dst, const int32_t& width,
                              const int32_t& height, const int32_t& srcStride,
                              const int32_t& dstStride);
  virtual bool Convert32fTo16u(const float* src, uint16_t* dst, const int32_t& width,
                               const int32_t& height, const int32_t& srcStride,
                               const int32_t& dstStride);
  // The destination has negative values, so -2.5 rounds to the even -2, and saturation works at
  // both ends, -32768 and 32767.
  virtual bool Convert32fTo16s(const float* src, int16_t* dst, const int32_t& width,
                               const int32_t& height, const int32_t& srcStride,
                               const int32_t& dstStride);

  // Per-sample minimum and maximum of two buffers.
  virtual bool Max2Buffers8u(const uint8_t* src1, const uint8_t* src2, uint8_t* dst,
                             const int32_t& width, const int32_t& height, const int32_t& src1Stride,
                             const int32_t& src2Stride, const int32_t& dstStride);
  virtual bool Max2Buffers16u(const uint16_t* src1, const uint16_t* src2, uint16_t* dst,
                              const int32_t& width, const int32_t& height,
                              const int32_t& src1Stride, const int32_t& src2Stride,
                              const int32_t& dstStride);
  // Compares samples at the same position in the two buffers, unlike Min8u, which reduces one
  // region to a single number.
  virtual bool Min2Buffers8u(const uint8_t* src1, const uint8_t* src2, uint8_t* dst,
                             const int32_t& width, const int32_t& height, const int32_t& src1Stride,
                             const int32_t& src2Stride, const int32_t& dstStride);
  virtual bool Min2Buffers16u(const uint16_t* src1, const uint16_t* src2, uint16_t* dst,
                              const int32_t& width, const int32_t& height,
                              const int32_t& src1Stride, const int32_t& src2Stride,
                              const int32_t& dstStride);
  // Sorts each pair into two destinations, each with a stride of its own: samples 7 and 12 put 7
  // into dstMin and 12 into dstMax.
  virtual bool MinMax2Buffers8u(const uint8_t* src1, const uint8_t* src2, uint8_t* dstMin,
                                uint8_t* dstMax, const int32_t& width, const int32_t& height,
                                const int32_t& src1Stride, const int32_t& src2Stride,
                                const int32_t& dstMinStride, const int32_t& dstMaxStride);
  virtual bool MinMax2Buffers16u(const uint16_t* src1, const uint16_t* src2, uint16_t* dstMin,
                                 uint16_t* dstMax, const int32_t& width, const int32_t& height,
                                 const int32_t& src1Stride, const int32_t& src2Stride,
                                 const int32_t& dstMinStride, const int32_t& dstMaxStride);

  // Quarter-turn rotation (counter-clockwise) and flips (1 left-right, 2 top-bottom, 3 both).
  virtual bool RotateQuarter8u(const uint8_t* src, uint8_t* dst, const int32_t& width,
                               const int32_t& height, const int32_t& quarterTurns,
                               const int32_t& srcStride, const int32_t& dstStride);
  // An odd number of turns exchanges the sides: a 640 x 480 picture becomes 480 x 640, so the
  // destination rows hold 480 samples and need a stride of at least 960 bytes here.
  virtual bool RotateQuarter16u(const uint16_t* src, uint16_t* dst, const int32_t& width,
                                const int32_t& height, const int32_t& quarterTurns,
                                const int32_t& srcStride, const int32_t& dstStride);
  // Mode 3 combines 1 and 2 and gives the same picture as a rotation by two quarter turns. A flip
  // keeps the width and height.
  virtual bool Flip8u(const uint8_t* src, uint8_t* dst, const int32_t& width, const int32_t& height,
                      const int32_t& flipMode, const int32_t& srcStride, const int32_t& dstStride);
  virtual bool Flip16u(const uint16_t* src, uint16_t* dst, const int32_t& width,
                       const int32_t& height, const int32_t& flipMode, const int32_t& srcStride,
                       const int32_t& dstStride);

  // Pixel arithmetic; integer results saturate into the sample type.
  virtual bool Add8u(const uint8_t* src1, const uint8_t* src2, uint8_t* dst, const int32_t& width,
                     const int32_t& height, const int32_t& src1Stride, const int32_t& src2Stride,
                     const int32_t& dstStride);
  // Saturation shows at the upper end: 60000 + 10000 gives 65535, not the wrapped 4464.
  virtual bool Add16u(const uint16_t* src1, const uint16_t* src2, uint16_t* dst,
                      const int32_t& width, const int32_t& height, const int32_t& src1Stride,
                      const int32_t& src2Stride, const int32_t& dstStride);
  // Floats are not limited to a sample range, so nothing is clipped here and the sum can be scaled
  // afterwards.
  virtual bool Add32f(const float* src1, const float* src2, float* dst, const int32_t& width,
                      const int32_t& height, const int32_t& src1Stride, const int32_t& src2Stride,
                      const int32_t& dstStride);
  // The value is a signed int32_t even for unsigned samples, so it can also darken: 20 with a
  // value of -30 saturates at 0.
  virtual bool AddConstant8u(const uint8_t* src, uint8_t* dst, const int32_t& value,
                             const int32_t& width, const int32_t& height, const int32_t& srcStride,
                             const int32_t& dstStride);
  virtual bool AddConstant16u(const uint16_t* src, uint16_t* dst, const int32_t& value,
                              const int32_t& width, const int32_t& height, const int32_t& srcStride,
                              const int32_t& dstStride);
  // Saturates at the signed limits: 100 + 50 gives 127, and -100 with a value of -50 gives -128.
  virtual bool AddConstant8s(const int8_t* src, int8_t* dst, const int32_t& value,
                             const int32_t& width, const int32_t& height, const int32_t& srcStride,
                             const int32_t& dstStride);
  virtual bool AddConstant16s(const int16_t* src, int16_t* dst, const int32_t& value,
                              const int32_t& width, const int32_t& height, const int32_t& srcStride,
                              const int32_t& dstStride);
  // The signed offset can bring a sum back into range: 200 + 100 with an offset of -128 is 172,
  // where a plain saturating addition would stop at 255.
  virtual bool AddWithOffset8u(const uint8_t* src1, const uint8_t* src2, uint8_t* dst,
                               const int32_t& offset, const int32_t& width, const int32_t& height,
                               const int32_t& src1Stride, const int32_t& src2Stride,
                               const int32_t& dstStride);
  virtual bool AddWithOffset16u(const uint16_t* src1, const uint16_t* src2, uint16_t* dst,
                                const int32_t& offset, const int32_t& width, const int32_t& height,
                                const int32_t& src1Stride, const int32_t& src2Stride,
                                const int32_t& dstStride);
  // An offset keeps negative differences visible in an unsigned picture: 50 - 80 + 128 = 98.
  // Readers of the result have to know the offset to recover the sign.
  virtual bool SubtractWithOffset8u(const uint8_t* src1, const uint8_t* src2, uint8_t* dst,
                                    const int32_t& offset, const int32_t& width,
                                    const int32_t& height, const int32_t& src1Stride,
                                    const int32_t& src2Stride, const int32_t& dstStride);
  virtual bool SubtractWithOffset16u(const uint16_t* src1, const uint16_t* src2, uint16_t* dst,
                                     const int32_t& offset, const int32_t& width,
                                     const int32_t& height, const int32_t& src1Stride,
                                     const int32_t& src2Stride, const int32_t& dstStride);
  virtual bool AddConstant32f(const float* src, float* dst, const float& value,
                              const int32_t& width, const int32_t& height, const int32_t& srcStride,
                              const int32_t& dstStride);
  // The first buffer is the minuend. 80 - 50 gives 30, but 50 - 80 saturates at 0, so exchanging
  // the sources changes the result.
  virtual bool Subtract8u(const uint8_t* src1, const uint8_t* src2, uint8_t* dst,
                          const int32_t& width, const int32_t& height, const int32_t& src1Stride,
                          const int32_t& src2Stride, const int32_t& dstStride);
  virtual bool Subtract16u(const uint16_t* src1, const uint16_t* src2, uint16_t* dst,
                           const int32_t& width, const int32_t& height, const int32_t& src1Stride,
                           const int32_t& src2Stride, const int32_t& dstStride);
  // Keeps negative differences, which the unsigned forms cut off at 0.
  virtual bool Subtract32f(const float* src1, const float* src2, float* dst, const int32_t& width,
                           const int32_t& height, const int32_t& src1Stride,
                           const int32_t& src2Stride, const int32_t& dstStride);
  // Gives 30 for 50 and 80 in either order, so it suits measuring change where the direction does
  // not matter.
  virtual bool AbsoluteDifference8u(const uint8_t* src1, const uint8_t* src2, uint8_t* dst,
                                    const int32_t& width, const int32_t& height,
                                    const int32_t& src1Stride, const int32_t& src2Stride,
                                    const int32_t& dstStride);
  virtual bool AbsoluteDifference16u(const uint16_t* src1, const uint16_t* src2, uint16_t* dst,
                                     const int32_t& width, const int32_t& height,
                                     const int32_t& src1Stride, const int32_t& src2Stride,
                                     const int32_t& dstStride);
  // A product can reach 255 * 255 = 65025, far beyond an 8-bit sample; the shift is there to scale
  // it, and what still exceeds the range saturates.
  virtual bool MultiplyConstant8u(const uint8_t* src, uint8_t* dst, uint8_t value, int32_t shift,
                                  const int32_t& width, const int32_t& height,
                                  const int32_t& srcStride, const int32_t& dstStride);
  virtual bool MultiplyConstant16u(const uint16_t* src, uint16_t* dst, uint16_t value,
                                   int32_t shift, const int32_t& width, const int32_t& height,
                                   const int32_t& srcStride, const int32_t& dstStride);
  virtual bool Multiply8u(const uint8_t* src1, const uint8_t* src2, uint8_t* dst, int32_t shift,
                          const int32_t& width, const int32_t& height, const int32_t& src1Stride,
                          const int32_t& src2Stride, const int32_t& dstStride);
  // The largest product, 65535 * 65535 = 4294836225, exceeds int32_t, so an override must multiply
  // in an unsigned or wider type.
  virtual bool Multiply16u(const uint16_t* src1, const uint16_t* src2, uint16_t* dst, int32_t shift,
                           const int32_t& width, const int32_t& height, const int32_t& src1Stride,
                           const int32_t& src2Stride, const int32_t& dstStride);
  // Here the largest product is -32768 * -32768 = 1073741824, which still fits int32_t before
  // shifting.
  virtual bool Multiply16s(const int16_t* src1, const int16_t* src2, int16_t* dst, int32_t shift,
                           const int32_t& width, const int32_t& height, const int32_t& src1Stride,
                           const int32_t& src2Stride, const int32_t& dstStride);
  // Takes no shift, since a fractional factor such as 0.5 does the scaling directly.
  virtual bool MultiplyConstant32f(const float* src, float* dst, const float& value,
                                   const int32_t& width, const int32_t& height,
                                   const int32_t& srcStride, const int32_t& dstStride);
  virtual bool Multiply32f(const float* src1, const float* src2, float* dst, const int32_t& width,
                           const int32_t& height, const int32_t& src1Stride,
                           const int32_t& src2Stride, const int32_t& dstStride);
  // Exclusive-or cannot leave the sample range, so nothing saturates. With 255 it inverts a
  // picture, 10 becoming 245, and applying the same value twice restores the original.
  virtual bool XorConstant8u(const uint8_t* src, uint8_t* dst, const uint8_t& value,
                             const int32_t& width, const int32_t& height, const int32_t& srcStride,
                             const int32_t& dstStride);
  // Inverting 16-bit samples takes 65535: 1000 becomes 64535. A value of 255 would flip the low
  // byte alone.
  virtual bool XorConstant16u(const uint16_t* src, uint16_t* dst, const uint16_t& value,
                              const int32_t& width, const int32_t& height, const int32_t& srcStride,
                              const int32_t& dstStride);

  // Table look-up; the table holds `length` entries of the destination's sample type.
  virtual bool LookUp8u(const uint8_t* src, uint8_t* dst, const uint8_t* table, int32_t length,
                        const int32_t& width, const int32_t& height, const int32_t& srcStride,
                        const int32_t& dstStride);
  // The length counts entries, not bytes. Covering each possible 16-bit sample takes 65536
  // entries, which is 131072 bytes of table.
  virtual bool LookUp16u(const uint16_t* src, uint16_t* dst, const uint16_t* table, int32_t length,
                         const int32_t& width, const int32_t& height, const int32_t& srcStride,
                         const int32_t& dstStride);

  // Three-plane integer matrix (row i gives component i), right shift, saturation.
  virtual bool Transform3Planes8u(const PlaneTriple* src, const PlaneTriple* dst,
                                  const int32_t* matrix, int32_t shift, const int32_t& width,
                                  const int32_t& height, const int32_t& srcStride,
                                  const int32_t& dstStride);
  // Weights are fixed-point numbers scaled by 2^shift: with shift 8 the row 77, 150, 29 adds up to
  // 256, so three samples of 1000 give 256000 >> 8 = 1000. Large weights can outgrow 32 bits: a
  // row sum of 65536 times 65535 is 4294901760.
  virtual bool Transform3Planes16u(const PlaneTriple* src, const PlaneTriple* dst,
                                   const int32_t* matrix, int32_t shift, const int32_t& width,
                                   const int32_t& height, const int32_t& srcStride,
                                   const int32_t& dstStride);

  // Morphology by mode: 0 erode, 1 dilate, 2 box, 3 gradient, 4 open, 5 close, 6 median.
  bool Morphology8u(int32_t mode, const uint8_t* src, uint8_t* dst, const int32_t& width,
                    const int32_t& height, const int32_t& n, const int32_t& srcStep,
                    const int32_t& dstStep);
  // Not virtual, like the rest of this group, so a variant changes its behaviour through the
  // virtual operations rather than by replacing this method. The mode numbers are the same as for
  // 8-bit samples.
  bool Morphology16u(int32_t mode, const uint16_t* src, uint16_t* dst, const int32_t& width,
                     const int32_t& height, const int32_t& n, const int32_t& srcStep,
                     const int32_t& dstStep);
  // Two passes through tmp (or an internal temporary when tmp is null).
  bool Open8u(const uint8_t* src, uint8_t* dst, uint8_t* tmp, const int32_t& width,
              const int32_t& height, const int32_t& n, const int32_t& srcStep,
              const int32_t& dstStep, const int32_t& tmpStep);
  // Closing dilates and then erodes, which fills small dark gaps; opening runs the two in the
  // other order and removes small bright specks. The second pass reads the first one's result,
  // hence the temporary.
  bool Close8u(const uint8_t* src, uint8_t* dst, uint8_t* tmp, const int32_t& width,
               const int32_t& height, const int32_t& n, const int32_t& srcStep,
               const int32_t& dstStep, const int32_t& tmpStep);
  // The caller's tmp must hold the whole region, with tmpStep given in bytes: at least 2 * width
  // for these samples.
  bool Open16u(const uint16_t* src, uint16_t* dst, uint16_t* tmp, const int32_t& width,
               const int32_t& height, const int32_t& n, const int32_t& srcStep,
               const int32_t& dstStep, const int32_t& tmpStep);
  bool Close16u(const uint16_t* src, uint16_t* dst, uint16_t* tmp, const int32_t& width,
                const int32_t& height, const int32_t& n, const int32_t& srcStep,
                const int32_t& dstStep, const int32_t& tmpStep);

  // Copies of 4-byte samples (float planes) with the rules of Copy8u / CopyFrame8u.
  bool Copy32(const void* src, void* dst, const int32_t& width, const int32_t& height,
              const int32_t& srcStride, const int32_t& dstStride);
  // The pointers are void because samples are moved, not interpreted. Width and margins still
  // count samples, so a margin of 3 covers 12 bytes per row.
  bool CopyFrame32(const void* src, void* dst, const int32_t& width, const int32_t& height,
                   const int32_t& left, const int32_t& right, const int32_t& top,
                   const int32_t& bottom, const int32_t& srcStride, const int32_t& dstStride);

  // Clamps each horizontal margin into 0..width and each vertical one into 0..height;
  // answers whether the frame covers the whole rectangle.
  static bool ClampMargins(const int32_t& width, const int32_t& height, int32_t& left,
                           int32_t& right, int32_t& top, int32_t& bottom);

  // Process-wide instance. Types: 0 portable, 1 SSE ("MMX"), 2 optimised kit; any other
  // value keeps the current instance or else creates the best one available.
  static BufferTools* CreateInstance(int32_t type, uint8_t option);
  // Forwards to CreateInstance. The option is taken by reference, so the caller needs a variable
  // for it, but its value is not changed.
  static BufferTools* GetInstance(int32_t type, uint8_t& option);
  // Builds an object outside the process-wide slot: the caller owns and deletes it, whereas the
  // pointer from CreateInstance stays the property of the process and must not be deleted.
  static BufferTools* NewImplementation(int32_t type, uint8_t option);

  // The lazily built colour-conversion tables; safe to call from several threads.
  static void BuildRgbYuvTables();
  // Separate from the other direction, so either set can be built alone; the constructor builds
  // both when its option is not zero.
  static void BuildYuvRgbTables();

 protected:
  // A non-zero option builds the colour-conversion tables at once.
  explicit BufferTools(uint8_t option);
};

// Processor probes, answered once and cached for the process.
bool IsMmxAvailable();
// Says what the processor supports, not which variant is in use. The SSE variant checks it to
// choose its description.
bool IsSseAvailable();
