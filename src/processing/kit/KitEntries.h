/*
 * Fixes the contract between the kit's callers and its function tables: a number picks a slot, and
 * a function-pointer alias gives the parameters the function in that slot takes. Numbers are
 * unique only within their own namespace, since each namespace belongs to a separate table. The
 * tables hold untyped pointers, so nothing but this pairing of number and alias keeps a caller
 * from using a slot with the wrong parameters. Images travel as an address, a step from row to row
 * and a Size; apart from the allocation pair, results come back through pointers while the return
 * value carries a status.
 */
#pragma once
// The calling conventions of the primitives kit's entries and their places in the five
// entry tables. An entry answers a status: 0 for success, negative for an error.

#include <cstdint>

namespace zdkit {

// Width counts samples and height counts rows, while the steps passed beside it count bytes:
// gap-free rows of 100 uint16_t samples have a step of 200.
struct Size {
  int32_t width;
  int32_t height;
};
struct Point {
  int32_t x;
  int32_t y;
};

constexpr int32_t kStatusOk = 0;
constexpr int32_t kStatusNullPointer = -8;
// Answered where an empty region leaves no result to give, as for a mean or a resize buffer size;
// copies and fills treat the same region as success.
constexpr int32_t kStatusSize = -6;
constexpr int32_t kStatusBadArgument = -5;
constexpr int32_t kStatusMemory = -9;
// Answered by slots that have no function, and for parameters the kit declares but does not offer,
// such as a non-zero scale on AddC or a rotation that is not nearest-neighbour.
constexpr int32_t kStatusNotSupported = -2;

// Interpolation codes of the resize, axis codes of the mirror, rounding code of the
// float-to-integer conversions.
constexpr int32_t kInterNearest = 1;
// These codes differ from OpenCV's interpolation flags, where linear is 1 and cubic 2, so Resize
// translates them in a switch instead of passing them on.
constexpr int32_t kInterLinear = 2;
constexpr int32_t kInterCubic = 4;
constexpr int32_t kAxisHorizontal = 0;  // about the horizontal axis: rows reversed
constexpr int32_t kAxisVertical = 1;    // about the vertical axis: columns reversed
// The axis codes must stay consecutive with this one highest, because the mirrors validate an axis
// by the range kAxisHorizontal to kAxisBoth. Reversing rows and columns together amounts to a half
// turn.
constexpr int32_t kAxisBoth = 2;
constexpr int32_t kRoundNearest = 1;

// Entry numbers (counted from 1) of the image-domain table.
namespace ippi {
// Slot 1 holds the version query in each of the five tables, so the other numbers start at 2 or
// later. Prepare binds it by the literal 1, not through this name.
constexpr int kVersion = 1;
constexpr int kFill8u = 2, kFill16u = 3;
constexpr int kCopy8u = 4, kCopy16u = 5, kCopy32 = 6;
constexpr int kConvert8u16u = 7, kConvert16u8u = 8, kConvert8u32f = 9, kConvert32f8u = 10;
constexpr int kConvert16u32f = 11, kConvert32f16u = 12, kWiden8u32s = 13, kWiden16u32s = 14;
constexpr int kConvert16s32f = 15, kConvert32f16s = 16;
// An in-place operation has a slot of its own because its parameters differ: one srcDst image with
// one step is read and overwritten.
constexpr int kAdd32f = 17, kAdd32fInPlace = 18;
constexpr int kAddC8u = 19, kAddC8uInPlace = 20, kAddC16u = 21, kAddC16uInPlace = 22;
constexpr int kAddC32f = 23, kAddC32fInPlace = 24;
constexpr int kSub8uInPlace = 25, kSub16uInPlace = 26;
constexpr int kSubC8u = 29, kSubC8uInPlace = 30, kSubC16u = 31, kSubC16uInPlace = 32;
constexpr int kMulC8u = 35, kMulC8uInPlace = 36, kMulC16u = 37, kMulC16uInPlace = 38;
constexpr int kMulC32f = 39, kMulC32fInPlace = 40;
constexpr int kMul8u = 41, kMul8uInPlace = 42, kMul16s = 43, kMul16sInPlace = 44;
constexpr int kMul16u = 45, kMul16uInPlace = 46, kMul32f = 47, kMul32fInPlace = 48;
constexpr int kXorC8u = 49, kXorC8uInPlace = 50, kXorC16u = 51, kXorC16uInPlace = 52;
constexpr int kLutLevels8u = 53, kLutLevels8uInPlace = 54;
constexpr int kLutLevels16u = 55, kLutLevels16uInPlace = 56;
constexpr int kLutPalette8u = 57, kLutPalette16u = 58;
constexpr int kThreshold8u = 59, kThreshold16u = 61, kThreshold32f = 63, kThreshold32fInPlace = 64;
constexpr int kConvolve8u = 65, kConvolve16s = 66, kConvolve16u = 67, kConvolve32f = 68;
constexpr int kMin8u = 69, kMin16u = 70, kMax8u = 71, kMax16u = 72;
constexpr int kBox8u = 75, kBox16u = 76, kMedian8u = 77, kMedian16u = 78;
constexpr int kCountInRange8u = 79, kMean8u = 80, kMean16u = 81;
constexpr int kMinimum8u = 82, kMinimum16u = 83, kMinimum32f = 84;
constexpr int kMaximum8u = 85, kMaximum16u = 86, kMaximum32f = 87;
constexpr int kMinMax8u = 88, kMinMax16u = 89, kMinMax32f = 90;
// These combine two images sample by sample, whereas kMinimum and kMaximum reduce one region to a
// single value.
constexpr int kMinEvery8u = 91, kMaxEvery8u = 92, kMinEvery16u = 93, kMaxEvery16u = 94;
constexpr int kHistogram8u = 95, kHistogram16u = 96;
constexpr int kResizeBufferSize = 99, kResize8u = 100, kResize16u = 101;
constexpr int kMirror8u = 102, kMirror8uInPlace = 103, kMirror16u = 104, kMirror16uInPlace = 105;
constexpr int kRotate8u = 106, kRotate16u = 107, kRotateShift = 108, kRotateBound = 109;
}  // namespace ippi
namespace ippj {
constexpr int kRgbToY = 2;
}
namespace ippcv {
constexpr int kAbsDiff8u = 2, kAbsDiff16u = 3, kMeanStdDev8u = 4, kMeanStdDev16u = 5;
}
namespace ippcc {
constexpr int kRgbToYuv = 2, kYuvToRgb = 3, kBgrToHls = 4, kHlsToBgr = 5;
}
namespace ipps {
// The two belong together: a block from kMalloc8u comes from OpenCV's allocator and has to go back
// through kFree, not through free or delete.
constexpr int kMalloc8u = 5, kFree = 7;
}

// Signatures, by family.
template <class T>
using CopyFn = int32_t (*)(const T* src, int32_t srcStep, T* dst, int32_t dstStep, Size roi);
template <class T>
using FillFn = int32_t (*)(T value, T* dst, int32_t dstStep, Size roi);
template <class S, class D>
using ConvertFn = int32_t (*)(const S* src, int32_t srcStep, D* dst, int32_t dstStep, Size roi);
template <class S, class D>
using ConvertRoundFn = int32_t (*)(const S* src, int32_t srcStep, D* dst, int32_t dstStep, Size roi,
                                   int32_t roundMode);
// Neighbourhood filters over `roi` outputs; the source's real neighbours are read. The
// destination's frame around `roi`, as far as the window reaches, may be written too.
template <class T>
using FilterFn = int32_t (*)(const T* src, int32_t srcStep, T* dst, int32_t dstStep, Size roi,
                             Size mask, Point anchor);
template <class T>
using ConvolveIntFn = int32_t (*)(const T* src, int32_t srcStep, T* dst, int32_t dstStep, Size roi,
                                  const int32_t* kernel, Size kernelSize, Point anchor,
                                  int32_t divisor);
using Convolve32fFn = int32_t (*)(const float* src, int32_t srcStep, float* dst, int32_t dstStep,
                                  Size roi, const float* kernel, Size kernelSize, Point anchor);
// srcDst = op(srcDst, src).
template <class T>
using InPlaceBinaryFn = int32_t (*)(const T* src, int32_t srcStep, T* srcDst, int32_t srcDstStep,
                                    Size roi);
template <class T>
using InPlaceBinaryScaledFn = int32_t (*)(const T* src, int32_t srcStep, T* srcDst,
                                          int32_t srcDstStep, Size roi, int32_t scale);
template <class T>
using BinaryFn = int32_t (*)(const T* src1, int32_t src1Step, const T* src2, int32_t src2Step,
                             T* dst, int32_t dstStep, Size roi);
template <class T>
using BinaryScaledFn = int32_t (*)(const T* src1, int32_t src1Step, const T* src2, int32_t src2Step,
                                   T* dst, int32_t dstStep, Size roi, int32_t scale);
// The meaning of scale depends on the operation: MulC shifts the product right by that many bits,
// while AddC and SubC accept only 0.
template <class T>
using ConstScaledFn = int32_t (*)(const T* src, int32_t srcStep, T value, T* dst, int32_t dstStep,
                                  Size roi, int32_t scale);
// The constant comes first here, but after the source and its step in the two-image form, so a
// call cannot be turned into the other by dropping arguments alone.
template <class T>
using ConstScaledInPlaceFn = int32_t (*)(T value, T* srcDst, int32_t srcDstStep, Size roi,
                                         int32_t scale);
template <class T>
using ConstFn = int32_t (*)(const T* src, int32_t srcStep, T value, T* dst, int32_t dstStep,
                            Size roi);
template <class T>
using ConstInPlaceFn = int32_t (*)(T value, T* srcDst, int32_t srcDstStep, Size roi);
// The table needs 2^bits entries, since only the low bits of a sample form the index: with bits =
// 4, sample 0x13 reads entry 3.
template <class T>
using LutPaletteFn = int32_t (*)(const T* src, int32_t srcStep, T* dst, int32_t dstStep, Size roi,
                                 const T* table, int32_t bits);
// Here levelCount levels bound levelCount - 1 intervals, so the last level needs no value. Levels
// must ascend, because a sample's interval is found by binary search.
template <class T>
using LutLevelsFn = int32_t (*)(const T* src, int32_t srcStep, T* dst, int32_t dstStep, Size roi,
                                const int32_t* values, const int32_t* levels, int32_t levelCount);
template <class T>
using LutLevelsInPlaceFn = int32_t (*)(T* srcDst, int32_t srcDstStep, Size roi,
                                       const int32_t* values, const int32_t* levels,
                                       int32_t levelCount);
// Each bound is followed by its replacement. All four have the same type, so the compiler does not
// notice a swapped pair.
template <class T>
using ThresholdFn = int32_t (*)(const T* src, int32_t srcStep, T* dst, int32_t dstStep, Size roi,
                                T low, T valueLow, T high, T valueHigh);
using Threshold32fInPlaceFn = int32_t (*)(float* srcDst, int32_t srcDstStep, Size roi, float low,
                                          float valueLow, float high, float valueHigh);
using CountInRangeFn = int32_t (*)(const uint8_t* src, int32_t srcStep, Size roi, int32_t* count,
                                   uint8_t low, uint8_t high);
template <class T>
using MeanFn = int32_t (*)(const T* src, int32_t srcStep, Size roi, double* mean);
template <class T>
using MeanStdDevFn = int32_t (*)(const T* src, int32_t srcStep, Size roi, double* mean,
                                 double* deviation);
template <class T>
using ExtremumFn = int32_t (*)(const T* src, int32_t srcStep, Size roi, T* value);
// Either result pointer may be null when only the other extremum is wanted; both null is an error.
template <class T>
using MinMaxFn = int32_t (*)(const T* src, int32_t srcStep, Size roi, T* minimum, T* maximum);
// The counters need room for levelCount - 1 values and are cleared first, so counts of several
// calls do not add up.
template <class T>
using HistogramFn = int32_t (*)(const T* src, int32_t srcStep, Size roi, int32_t* counters,
                                const int32_t* levels, int32_t levelCount);
using ResizeBufferSizeFn = int32_t (*)(Size srcSize, Size dstSize, int32_t interpolation,
                                       int32_t* bytes);
// A null buffer is refused even though Resize does not work in it, so callers still have to
// allocate what the size query answers.
template <class T>
using ResizeFn = int32_t (*)(const T* src, Size srcSize, int32_t srcStep, T* dst, int32_t dstStep,
                             Size dstSize, double xFactor, double yFactor, int32_t interpolation,
                             uint8_t* buffer);
template <class T>
using MirrorFn = int32_t (*)(const T* src, int32_t srcStep, T* dst, int32_t dstStep, Size roi,
                             int32_t axis);
template <class T>
using MirrorInPlaceFn = int32_t (*)(T* srcDst, int32_t srcDstStep, Size roi, int32_t axis);
// Rotation by `angle` degrees (counter-clockwise on the screen, rows going down) about the
// origin, then shifted; outputs of the destination rectangle whose source lies outside the
// source rectangle are left alone.
template <class T>
using RotateFn = int32_t (*)(const T* src, Size srcSize, int32_t srcStep, T* dst, int32_t dstStep,
                             Size dstSize, double angle, double xShift, double yShift,
                             int32_t interpolation);
using RotateShiftFn = int32_t (*)(double xCentre, double yCentre, double angle, double* xShift,
                                  double* yShift);
using RotateBoundFn = int32_t (*)(Size srcSize, double bound[2][2], double angle, double xShift,
                                  double yShift);
// Planar colour: three source planes and three destination planes, one step each.
using Planar3Fn = int32_t (*)(const uint8_t* const src[3], int32_t srcStep, uint8_t* const dst[3],
                              int32_t dstStep, Size roi);
using PlanarToOneFn = int32_t (*)(const uint8_t* const src[3], int32_t srcStep, uint8_t* dst,
                                  int32_t dstStep, Size roi);
using MallocFn = uint8_t* (*)(int32_t bytes);
using FreeFn = void (*)(void* block);

}  // namespace zdkit
