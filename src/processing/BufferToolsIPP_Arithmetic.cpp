// The optimised variant's pixel arithmetic and table look-ups through the kit's entries.

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include "processing/BufferToolsIPP.h"
#include "processing/kit/KitEntries.h"

using namespace zdkit;

namespace {

// Width comes first and both count samples; the strides passed beside a Size count bytes, as the
// row size worked out in KitLookUp shows.
Size Sz(int32_t w, int32_t h) {
  return Size{w, h};
}

// Only kStatusOk counts as success, so any other status reaches the caller as a plain false and
// its value is lost.
bool Ok(int32_t status) {
  return status == kStatusOk;
}

// The kit's in-place form when dst is one of the two sources (the other is the operand).
template <class T, class InPlace, class Plain>
bool TwoSources(const T* src1, const T* src2, T* dst, int32_t src1Stride, int32_t src2Stride,
                int32_t dstStride, InPlace inPlace, Plain plain) {
  // The null test comes first: otherwise a null dst could equal a null source and be taken for an
  // in-place call.
  if (src1 == nullptr || src2 == nullptr || dst == nullptr) return false;
  // The in-place form walks dst by dstStride alone and src1Stride is dropped, so an in-place
  // caller gives both the same stride. When all three pointers are equal this branch wins and the
  // operand is dst itself.
  if (dst == src1) return inPlace(src2, src2Stride);
  // Swapping the sources is right only for an operation whose operands commute, as the sums and
  // products here do. A subtraction sent through this helper would come out reversed.
  if (dst == src2) return inPlace(src1, src1Stride);
  (void)dstStride;
  // Reached when dst starts at neither source. Only the start addresses are compared, so a partial
  // overlap is not noticed.
  return plain();
}

// Boundaries 0 to 65536, where level i has the value i, so the interval between two neighbours
// holds exactly one sample value. There is one boundary more than there are 16-bit values.
const int32_t* IdentityLevels() {
  // Built on the first call; the language makes the set-up of a local static run once, even with
  // several threads. The vector is not resized afterwards, so the pointer handed out stays valid.
  static std::vector<int32_t> levels = [] {
    std::vector<int32_t> v(65537);
    for (int32_t i = 0; i <= 65536; ++i) v[i] = i;
    return v;
  }();
  return levels.data();
}

}  // namespace

// TwoSources runs at most one of the two lambdas, and neither when a pointer is null. Both capture
// the kit pointer and the arguments by reference, which holds because they run before this method
// returns.
bool BufferToolsIPP::Add32f(const float* src1, const float* src2, float* dst, const int32_t& width,
                            const int32_t& height, const int32_t& src1Stride,
                            const int32_t& src2Stride, const int32_t& dstStride) {
  API_IPPI* ippi = GetApiIppi();
  return TwoSources(
      src1, src2, dst, src1Stride, src2Stride, dstStride,
      [&](const float* operand, int32_t operandStride) {
        // The in-place entry has no separate result buffer: dst is both the second summand and the
        // target.
        return Ok(ippi->Entry<InPlaceBinaryFn<float>>(ippi::kAdd32fInPlace)(
            operand, operandStride, dst, dstStride, Sz(width, height)));
      },
      [&] {
        return Ok(ippi->Entry<BinaryFn<float>>(ippi::kAdd32f)(src1, src1Stride, src2, src2Stride,
                                                              dst, dstStride, Sz(width, height)));
      });
}

namespace {
// A positive constant is added, a negative one subtracted by its magnitude, both saturating;
// 0 copies (in place: nothing to do).
template <class T>
bool KitAddConstant(int add, int addInPlace, int sub, int subInPlace, int copy, const T* src,
                    T* dst, int32_t value, int32_t width, int32_t height, int32_t srcStride,
                    int32_t dstStride) {
  // Width and height are not tested here; a bad size shows up only through the status of the kit's
  // entry.
  if (src == nullptr || dst == nullptr) return false;
  API_IPPI* ippi = GetApiIppi();
  const Size size = Sz(width, height);
  if (value == 0) {
    // dst already holds the result, so true comes back without a kit call and without a look at
    // the size.
    if (src == dst) return true;
    return Ok(ippi->Entry<CopyFn<T>>(copy)(src, srcStride, dst, dstStride, size));
  }
  const int64_t top = std::numeric_limits<T>::max();
  // The magnitude is taken in 64 bits, since that of the smallest int32_t does not fit 32. It is
  // capped before the cast, which would otherwise wrap: for 8 bits 300 becomes 255, not 44. The
  // cap loses nothing, as adding 255 already saturates any sample.
  const T magnitude = static_cast<T>(std::min<int64_t>(std::llabs(value), top));
  const bool positive = value > 0;
  // The in-place form leads with the constant, the other takes it after the source stride. The
  // closing 0 stands where KitMultiplyConstant passes its shift, so sums are left unscaled.
  if (src == dst)
    return Ok(ippi->Entry<ConstScaledInPlaceFn<T>>(positive ? addInPlace : subInPlace)(
        magnitude, dst, dstStride, size, 0));
  return Ok(ippi->Entry<ConstScaledFn<T>>(positive ? add : sub)(src, srcStride, magnitude, dst,
                                                                dstStride, size, 0));
}
}  // namespace

// With value -20 the subtracting entry gets 20, and a sample of 5 ends at 0; with value 20 the
// adding entry takes 250 to 255.
bool BufferToolsIPP::AddConstant8u(const uint8_t* src, uint8_t* dst, const int32_t& value,
                                   const int32_t& width, const int32_t& height,
                                   const int32_t& srcStride, const int32_t& dstStride) {
  return KitAddConstant<uint8_t>(ippi::kAddC8u, ippi::kAddC8uInPlace, ippi::kSubC8u,
                                 ippi::kSubC8uInPlace, ippi::kCopy8u, src, dst, value, width,
                                 height, srcStride, dstStride);
}
// As the 8-bit form, with the magnitude capped at 65535 instead of 255.
bool BufferToolsIPP::AddConstant16u(const uint16_t* src, uint16_t* dst, const int32_t& value,
                                    const int32_t& width, const int32_t& height,
                                    const int32_t& srcStride, const int32_t& dstStride) {
  return KitAddConstant<uint16_t>(ippi::kAddC16u, ippi::kAddC16uInPlace, ippi::kSubC16u,
                                  ippi::kSubC16uInPlace, ippi::kCopy16u, src, dst, value, width,
                                  height, srcStride, dstStride);
}
// A float constant carries its own sign, so one adding entry serves both directions and neither a
// cap nor a scale is needed.
bool BufferToolsIPP::AddConstant32f(const float* src, float* dst, const float& value,
                                    const int32_t& width, const int32_t& height,
                                    const int32_t& srcStride, const int32_t& dstStride) {
  if (src == nullptr || dst == nullptr) return false;
  API_IPPI* ippi = GetApiIppi();
  const Size size = Sz(width, height);
  // Negative zero also compares equal and is copied; a NaN compares unequal and goes on to the
  // adding entry.
  if (value == 0.0f) {
    if (src == dst) return true;
    return Ok(ippi->Entry<CopyFn<float>>(ippi::kCopy32)(src, srcStride, dst, dstStride, size));
  }
  if (src == dst)
    return Ok(
        ippi->Entry<ConstInPlaceFn<float>>(ippi::kAddC32fInPlace)(value, dst, dstStride, size));
  return Ok(
      ippi->Entry<ConstFn<float>>(ippi::kAddC32f)(src, srcStride, value, dst, dstStride, size));
}

namespace {
// Returns the result and, through `handled`, whether that result is final. The callers need both,
// because a false may mean either bad arguments or that the ippcv kit is absent.
template <class T>
bool KitAbsDiff(int entry, int fill, const T* src1, const T* src2, T* dst, int32_t width,
                int32_t height, int32_t src1Stride, int32_t src2Stride, int32_t dstStride,
                bool& handled) {
  handled = false;
  API_IPPCV* cv = GetApiIppcv();
  // With `handled` still false the returned value carries no meaning; the caller goes to the base
  // class instead.
  if (cv == nullptr) return false;
  // From here on a false is a real failure, which the caller passes on without a second attempt.
  handled = true;
  // A buffer differs from itself by 0 everywhere, so dst is filled with zeros and the source is
  // not read. The fill comes from the ippi table, not from ippcv.
  if (src1 == src2) {
    if (dst == nullptr) return false;
    return Ok(GetApiIppi()->Entry<FillFn<T>>(fill)(T{0}, dst, dstStride, Sz(width, height)));
  }
  if (src1 == nullptr || src2 == nullptr || dst == nullptr || width <= 0 || height <= 0)
    return false;
  return Ok(cv->Entry<BinaryFn<T>>(entry)(src1, src1Stride, src2, src2Stride, dst, dstStride,
                                          Sz(width, height)));
}
}  // namespace

bool BufferToolsIPP::AbsoluteDifference8u(const uint8_t* src1, const uint8_t* src2, uint8_t* dst,
                                          const int32_t& width, const int32_t& height,
                                          const int32_t& src1Stride, const int32_t& src2Stride,
                                          const int32_t& dstStride) {
  bool handled = false;
  const bool ok = KitAbsDiff<uint8_t>(ippcv::kAbsDiff8u, ippi::kFill8u, src1, src2, dst, width,
                                      height, src1Stride, src2Stride, dstStride, handled);
  // The test is on `handled`, not on `ok`: falling back whenever `ok` is false would run arguments
  // the kit path has refused through the base class again.
  if (handled) return ok;
  return BufferTools::AbsoluteDifference8u(src1, src2, dst, width, height, src1Stride, src2Stride,
                                           dstStride);
}
bool BufferToolsIPP::AbsoluteDifference16u(const uint16_t* src1, const uint16_t* src2,
                                           uint16_t* dst, const int32_t& width,
                                           const int32_t& height, const int32_t& src1Stride,
                                           const int32_t& src2Stride, const int32_t& dstStride) {
  bool handled = false;
  const bool ok = KitAbsDiff<uint16_t>(ippcv::kAbsDiff16u, ippi::kFill16u, src1, src2, dst, width,
                                       height, src1Stride, src2Stride, dstStride, handled);
  // Same rule as in the 8-bit form: the base class runs only when KitAbsDiff found no ippcv kit.
  if (handled) return ok;
  return BufferTools::AbsoluteDifference16u(src1, src2, dst, width, height, src1Stride, src2Stride,
                                            dstStride);
}

namespace {
// Multiplies by `value` and scales the product down by 2 to the power `shift`. A factor that
// cancels the scale exactly is answered by a copy.
template <class T>
bool KitMultiplyConstant(int entry, int inPlace, int copy, const T* src, T* dst, T value,
                         int32_t shift, int32_t width, int32_t height, int32_t srcStride,
                         int32_t dstStride) {
  if (src == nullptr || dst == nullptr) return false;
  API_IPPI* ippi = GetApiIppi();
  const Size size = Sz(width, height);
  // The mask keeps the count within 0 to 31, so the shift in the next test is defined for any
  // input, negative ones included. Only that test uses the masked count; the entries receive
  // `shift` as passed.
  const uint32_t s = static_cast<uint32_t>(shift) & 31u;
  // With value 128 and shift 7 a sample of 200 gives 200 * 128 / 128 = 200, so no arithmetic is
  // needed. An 8-bit factor can match for counts 0 to 7, a 16-bit one for 0 to 15.
  if (static_cast<uint64_t>(value) == (uint64_t{1} << s)) {
    if (src == dst) return true;
    return Ok(ippi->Entry<CopyFn<T>>(copy)(src, srcStride, dst, dstStride, size));
  }
  if (src == dst)
    return Ok(ippi->Entry<ConstScaledInPlaceFn<T>>(inPlace)(value, dst, dstStride, size, shift));
  return Ok(
      ippi->Entry<ConstScaledFn<T>>(entry)(src, srcStride, value, dst, dstStride, size, shift));
}
// Fixes kit and size once, then leaves the choice of form to TwoSources. Nothing here calculates
// with T, so the same body serves signed and unsigned samples.
template <class T>
bool KitMultiply(int entry, int inPlace, const T* src1, const T* src2, T* dst, int32_t shift,
                 int32_t width, int32_t height, int32_t src1Stride, int32_t src2Stride,
                 int32_t dstStride) {
  API_IPPI* ippi = GetApiIppi();
  const Size size = Sz(width, height);
  return TwoSources(
      src1, src2, dst, src1Stride, src2Stride, dstStride,
      [&](const T* operand, int32_t operandStride) {
        // dst is one factor as well as the target; the shift comes last, after the size, as in the
        // three-buffer form below.
        return Ok(ippi->Entry<InPlaceBinaryScaledFn<T>>(inPlace)(operand, operandStride, dst,
                                                                 dstStride, size, shift));
      },
      [&] {
        return Ok(ippi->Entry<BinaryScaledFn<T>>(entry)(src1, src1Stride, src2, src2Stride, dst,
                                                        dstStride, size, shift));
      });
}
}  // namespace

// A value of 192 with shift 8 scales by 3/4: a sample of 100 becomes 100 * 192 / 256 = 75.
bool BufferToolsIPP::MultiplyConstant8u(const uint8_t* src, uint8_t* dst, uint8_t value,
                                        int32_t shift, const int32_t& width, const int32_t& height,
                                        const int32_t& srcStride, const int32_t& dstStride) {
  return KitMultiplyConstant<uint8_t>(ippi::kMulC8u, ippi::kMulC8uInPlace, ippi::kCopy8u, src, dst,
                                      value, shift, width, height, srcStride, dstStride);
}
// A value of 49152 with shift 16 gives the same 3/4 for 16-bit samples: 1000 becomes 750.
bool BufferToolsIPP::MultiplyConstant16u(const uint16_t* src, uint16_t* dst, uint16_t value,
                                         int32_t shift, const int32_t& width, const int32_t& height,
                                         const int32_t& srcStride, const int32_t& dstStride) {
  return KitMultiplyConstant<uint16_t>(ippi::kMulC16u, ippi::kMulC16uInPlace, ippi::kCopy16u, src,
                                       dst, value, shift, width, height, srcStride, dstStride);
}
bool BufferToolsIPP::Multiply8u(const uint8_t* src1, const uint8_t* src2, uint8_t* dst,
                                int32_t shift, const int32_t& width, const int32_t& height,
                                const int32_t& src1Stride, const int32_t& src2Stride,
                                const int32_t& dstStride) {
  return KitMultiply<uint8_t>(ippi::kMul8u, ippi::kMul8uInPlace, src1, src2, dst, shift, width,
                              height, src1Stride, src2Stride, dstStride);
}
bool BufferToolsIPP::Multiply16u(const uint16_t* src1, const uint16_t* src2, uint16_t* dst,
                                 int32_t shift, const int32_t& width, const int32_t& height,
                                 const int32_t& src1Stride, const int32_t& src2Stride,
                                 const int32_t& dstStride) {
  return KitMultiply<uint16_t>(ippi::kMul16u, ippi::kMul16uInPlace, src1, src2, dst, shift, width,
                               height, src1Stride, src2Stride, dstStride);
}
// The signed form exists for two buffers only; the constant forms above take unsigned samples, as
// the power-of-two test there compares the factor as an unsigned number.
bool BufferToolsIPP::Multiply16s(const int16_t* src1, const int16_t* src2, int16_t* dst,
                                 int32_t shift, const int32_t& width, const int32_t& height,
                                 const int32_t& src1Stride, const int32_t& src2Stride,
                                 const int32_t& dstStride) {
  return KitMultiply<int16_t>(ippi::kMul16s, ippi::kMul16sInPlace, src1, src2, dst, shift, width,
                              height, src1Stride, src2Stride, dstStride);
}
bool BufferToolsIPP::MultiplyConstant32f(const float* src, float* dst, const float& value,
                                         const int32_t& width, const int32_t& height,
                                         const int32_t& srcStride, const int32_t& dstStride) {
  if (src == nullptr || dst == nullptr) return false;
  API_IPPI* ippi = GetApiIppi();
  const Size size = Sz(width, height);
  // Only a factor of exactly 1 is short-cut. A factor of 0 still goes to the kit, since in float
  // arithmetic 0 times infinity or NaN is not 0.
  if (value == 1.0f) {
    if (src == dst) return true;
    return Ok(ippi->Entry<CopyFn<float>>(ippi::kCopy32)(src, srcStride, dst, dstStride, size));
  }
  if (src == dst)
    return Ok(
        ippi->Entry<ConstInPlaceFn<float>>(ippi::kMulC32fInPlace)(value, dst, dstStride, size));
  return Ok(
      ippi->Entry<ConstFn<float>>(ippi::kMulC32f)(src, srcStride, value, dst, dstStride, size));
}
// May write over either factor: TwoSources passes the other one as operand. With dst equal to
// both, the samples are squared.
bool BufferToolsIPP::Multiply32f(const float* src1, const float* src2, float* dst,
                                 const int32_t& width, const int32_t& height,
                                 const int32_t& src1Stride, const int32_t& src2Stride,
                                 const int32_t& dstStride) {
  API_IPPI* ippi = GetApiIppi();
  return TwoSources(
      src1, src2, dst, src1Stride, src2Stride, dstStride,
      [&](const float* operand, int32_t operandStride) {
        return Ok(ippi->Entry<InPlaceBinaryFn<float>>(ippi::kMul32fInPlace)(
            operand, operandStride, dst, dstStride, Sz(width, height)));
      },
      [&] {
        return Ok(ippi->Entry<BinaryFn<float>>(ippi::kMul32f)(src1, src1Stride, src2, src2Stride,
                                                              dst, dstStride, Sz(width, height)));
      });
}

namespace {
// An exclusive-or with the same constant undoes itself, so applying this twice with one `value`
// restores the samples.
template <class T>
bool KitXor(int entry, int inPlace, int copy, const T* src, T* dst, T value, int32_t width,
            int32_t height, int32_t srcStride, int32_t dstStride) {
  if (src == nullptr || dst == nullptr) return false;
  API_IPPI* ippi = GetApiIppi();
  const Size size = Sz(width, height);
  // Exclusive-or with 0 leaves each bit as it was, hence the copy, or nothing at all in place.
  if (value == 0) {
    if (src == dst) return true;
    return Ok(ippi->Entry<CopyFn<T>>(copy)(src, srcStride, dst, dstStride, size));
  }
  if (src == dst) return Ok(ippi->Entry<ConstInPlaceFn<T>>(inPlace)(value, dst, dstStride, size));
  return Ok(ippi->Entry<ConstFn<T>>(entry)(src, srcStride, value, dst, dstStride, size));
}
}  // namespace

// A value of 255 inverts the samples: 10 becomes 245, and a second call turns 245 back into 10.
bool BufferToolsIPP::XorConstant8u(const uint8_t* src, uint8_t* dst, const uint8_t& value,
                                   const int32_t& width, const int32_t& height,
                                   const int32_t& srcStride, const int32_t& dstStride) {
  return KitXor<uint8_t>(ippi::kXorC8u, ippi::kXorC8uInPlace, ippi::kCopy8u, src, dst, value, width,
                         height, srcStride, dstStride);
}
// The 16-bit inversion needs 65535: 1000 becomes 64535. With 255 only the low byte would flip.
bool BufferToolsIPP::XorConstant16u(const uint16_t* src, uint16_t* dst, const uint16_t& value,
                                    const int32_t& width, const int32_t& height,
                                    const int32_t& srcStride, const int32_t& dstStride) {
  return KitXor<uint16_t>(ippi::kXorC16u, ippi::kXorC16uInPlace, ippi::kCopy16u, src, dst, value,
                          width, height, srcStride, dstStride);
}

// ---- table look-up ----------------------------------------------------------------------------

namespace {
// On success `bits` gets the exponent, such as 8 for 256 or 16 for 65536; on false it is left as
// the caller set it.
bool PowerOfTwo(int32_t v, int32_t* bits) {
  // v & (v - 1) clears the lowest set bit, so 0 remains only when there was a single one: 256 &
  // 255 is 0, 6 & 5 is 4. Zero would pass that test, and the count of trailing zeros is undefined
  // for it, so it is refused first.
  if (v <= 0 || (v & (v - 1)) != 0) return false;
  *bits = __builtin_ctz(static_cast<uint32_t>(v));
  return true;
}

template <class T>
bool KitLookUp(int palette, int widen, int levels, int levelsInPlace, const T* src, T* dst,
               const T* table, int32_t length, int32_t width, int32_t height, int32_t srcStride,
               int32_t dstStride) {
  if (src == nullptr || dst == nullptr || table == nullptr) return false;
  // The sum is made in int, so for 16-bit samples it is 65536 and does not wrap to 0.
  constexpr int32_t kMax = std::numeric_limits<T>::max() + 1;
  // Entries past the largest sample value cannot be reached by any sample, so a longer table is
  // simply cut.
  length = std::min(length, kMax);
  // At least one entry is needed, because the last one is repeated below.
  if (length < 1) return false;
  // A sample at or beyond a short table's end reads its last entry, as in every variant: the
  // kit's palette would take the sample's low bits and its levels would leave the sample as it
  // was, so the table is first carried to the full range by its last entry.
  std::vector<T> full;
  // `full` is declared outside this block because `table` points into it until the kit call
  // returns.
  if (length < kMax) {
    full.assign(table, table + length);
    // A table {5, 6, 7, 9} keeps its four entries, and positions 4 to 65535 all become 9, so a
    // sample of 4 or of 60000 reads 9.
    full.resize(static_cast<size_t>(kMax), table[length - 1]);
    table = full.data();
    length = kMax;
  }
  API_IPPI* ippi = GetApiIppi();
  const Size size = Sz(width, height);
  int32_t bits = 0;
  // By now `length` is the full range, a power of two, so in effect src != dst decides: separate
  // buffers take the palette with 16 bits, in-place calls take the levels.
  if (PowerOfTwo(length, &bits) && src != dst)
    return Ok(
        ippi->Entry<LutPaletteFn<T>>(palette)(src, srcStride, dst, dstStride, size, table, bits));
  // The level form: the table widened to 32 bits, one more value repeating the last.
  std::unique_ptr<int32_t[]> values(new (std::nothrow) int32_t[static_cast<size_t>(length) + 1]);
  // The nothrow form returns null when memory runs out, which becomes a false here instead of an
  // exception.
  if (!values) return false;
  const int32_t rowBytes = static_cast<int32_t>(length * sizeof(T));
  // The table is passed to the sample converter as a picture one row high: 65536 samples, 131072
  // bytes per row in and 262144 out.
  if (!Ok(ippi->Entry<ConvertFn<T, int32_t>>(widen)(table, rowBytes, values.get(), length * 4,
                                                    Sz(length, 1))))
    return false;
  // There are length + 1 levels, and the value array is kept as long as the level array. The top
  // level, 65536, lies above any 16-bit sample.
  values[length] = values[length - 1];
  // With the identity levels a sample v falls between levels v and v + 1 and so takes values[v],
  // the same entry the palette would give.
  if (src == dst)
    return Ok(ippi->Entry<LutLevelsInPlaceFn<T>>(levelsInPlace)(dst, dstStride, size, values.get(),
                                                                IdentityLevels(), length + 1));
  return Ok(ippi->Entry<LutLevelsFn<T>>(levels)(src, srcStride, dst, dstStride, size, values.get(),
                                                IdentityLevels(), length + 1));
}
}  // namespace

// The kit's 8-bit look-up takes about 1.7 times the plain table walk the vectorised variant
// uses (3000 x 3000 planes, bench_buffertools): the kit variant keeps the faster one.
bool BufferToolsIPP::LookUp8u(const uint8_t* src, uint8_t* dst, const uint8_t* table,
                              int32_t length, const int32_t& width, const int32_t& height,
                              const int32_t& srcStride, const int32_t& dstStride) {
  return BufferToolsMMX::LookUp8u(src, dst, table, length, width, height, srcStride, dstStride);
}
// May run in place, at the price of a temporary table of 65537 32-bit values; with separate
// buffers a full-length table is used directly.
bool BufferToolsIPP::LookUp16u(const uint16_t* src, uint16_t* dst, const uint16_t* table,
                               int32_t length, const int32_t& width, const int32_t& height,
                               const int32_t& srcStride, const int32_t& dstStride) {
  return KitLookUp<uint16_t>(ippi::kLutPalette16u, ippi::kWiden16u32s, ippi::kLutLevels16u,
                             ippi::kLutLevels16uInPlace, src, dst, table, length, width, height,
                             srcStride, dstStride);
}
