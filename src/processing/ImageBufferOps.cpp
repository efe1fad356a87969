/*
 * Applies BufferTools plane routines to whole ZDBuffer2D images, covering copies, integer
 * arithmetic, thresholds, fills, extrema and 32-bit float work. A typical call checks pointers and
 * layout, then visits the planes and passes pointers, sizes and byte strides on. Most integer
 * operations go through EachIntegerPlane, which supplies a sample type from the storage size, and
 * Ops, whose overloads pick the routine for that type. The float functions call the library
 * directly. Planes are handled one after another, so a failure can leave earlier planes of the
 * destination already written.
 */
#include "processing/ImageBufferOps.h"

#include <algorithm>

#include "image/ZDBuffer.h"
#include "processing/BufferTools.h"
#include "processing/BufferToolsRows.h"

namespace {

// The 8- and 16-bit members of each operation under one name, so that one template serves
// both sample sizes.
struct Ops {
  // Borrowed, not owned: an Ops is built on the stack inside a call and must not outlive the tools
  // it refers to.
  BufferTools& t;

  bool Copy(const uint8_t* s, uint8_t* d, int32_t w, int32_t h, int32_t ss, int32_t ds) {
    return t.Copy8u(s, d, w, h, ss, ds);
  }
  bool Copy(const uint16_t* s, uint16_t* d, int32_t w, int32_t h, int32_t ss, int32_t ds) {
    return t.Copy16u(s, d, w, h, ss, ds);
  }
  bool Add(const uint8_t* a, const uint8_t* b, uint8_t* d, int32_t c, int32_t w, int32_t h,
           int32_t sa, int32_t sb, int32_t ds) {
    // A zero constant takes the plain form and other values the form with an offset. The constant
    // sits before the sizes in the argument list, as it does in Subtract and Xor.
    return c == 0 ? t.Add8u(a, b, d, w, h, sa, sb, ds)
                  : t.AddWithOffset8u(a, b, d, c, w, h, sa, sb, ds);
  }
  bool Add(const uint16_t* a, const uint16_t* b, uint16_t* d, int32_t c, int32_t w, int32_t h,
           int32_t sa, int32_t sb, int32_t ds) {
    return c == 0 ? t.Add16u(a, b, d, w, h, sa, sb, ds)
                  : t.AddWithOffset16u(a, b, d, c, w, h, sa, sb, ds);
  }
  bool Subtract(const uint8_t* a, const uint8_t* b, uint8_t* d, int32_t c, int32_t w, int32_t h,
                int32_t sa, int32_t sb, int32_t ds) {
    // Operand order matters here, unlike in Add: b is taken away from a, and the order is kept in
    // both forms.
    return c == 0 ? t.Subtract8u(a, b, d, w, h, sa, sb, ds)
                  : t.SubtractWithOffset8u(a, b, d, c, w, h, sa, sb, ds);
  }
  bool Subtract(const uint16_t* a, const uint16_t* b, uint16_t* d, int32_t c, int32_t w,
                int32_t h, int32_t sa, int32_t sb, int32_t ds) {
    return c == 0 ? t.Subtract16u(a, b, d, w, h, sa, sb, ds)
                  : t.SubtractWithOffset16u(a, b, d, c, w, h, sa, sb, ds);
  }
  bool Xor(const uint8_t* s, uint8_t* d, int32_t v, int32_t w, int32_t h, int32_t ss, int32_t ds) {
    // The cast would drop high bits without notice, so XorWithTools rejects values outside the
    // sample range before it gets here.
    return t.XorConstant8u(s, d, static_cast<uint8_t>(v), w, h, ss, ds);
  }
  bool Xor(const uint16_t* s, uint16_t* d, int32_t v, int32_t w, int32_t h, int32_t ss,
           int32_t ds) {
    return t.XorConstant16u(s, d, static_cast<uint16_t>(v), w, h, ss, ds);
  }
  bool Replace(const uint8_t* s, uint8_t* d, int32_t w, int32_t h, int32_t lo, int32_t hi,
               int32_t vlo, int32_t vhi, int32_t ss, int32_t ds) {
    // The first pair holds the limits and the second the replacements. Narrowing them keeps their
    // values because ThresholdWithTools has already clamped all four to the range of the buffer.
    return t.ReplaceOutOfRange8u(s, d, w, h, static_cast<uint8_t>(lo), static_cast<uint8_t>(hi),
                                 static_cast<uint8_t>(vlo), static_cast<uint8_t>(vhi), ss, ds);
  }
  bool Replace(const uint16_t* s, uint16_t* d, int32_t w, int32_t h, int32_t lo, int32_t hi,
               int32_t vlo, int32_t vhi, int32_t ss, int32_t ds) {
    return t.ReplaceOutOfRange16u(s, d, w, h, static_cast<uint16_t>(lo),
                                  static_cast<uint16_t>(hi), static_cast<uint16_t>(vlo),
                                  static_cast<uint16_t>(vhi), ss, ds);
  }
  bool ClampInPlace(uint8_t* d, int32_t w, int32_t h, int32_t lo, int32_t hi, int32_t ds) {
    // Passing the limits again as their own replacements turns the range replacement into a clamp:
    // a sample above hi becomes hi, one below lo becomes lo, and the rest stay.
    const auto l = static_cast<uint8_t>(lo), u = static_cast<uint8_t>(hi);
    return t.ReplaceOutOfRangeInPlace8u(d, w, h, l, u, l, u, ds);
  }
  bool ClampInPlace(uint16_t* d, int32_t w, int32_t h, int32_t lo, int32_t hi, int32_t ds) {
    const auto l = static_cast<uint16_t>(lo), u = static_cast<uint16_t>(hi);
    return t.ReplaceOutOfRangeInPlace16u(d, w, h, l, u, l, u, ds);
  }
  bool Fill(uint8_t* d, int32_t w, int32_t h, int32_t v, int32_t ds) {
    return t.Fill8u(d, w, h, static_cast<uint8_t>(v), ds);
  }
  bool Fill(uint16_t* d, int32_t w, int32_t h, int32_t v, int32_t ds) {
    return t.Fill16u(d, w, h, static_cast<uint16_t>(v), ds);
  }
  bool MinMax(const uint8_t* s, int32_t w, int32_t h, int32_t* lo, int32_t* hi, int32_t ss) {
    // The library writes extrema in the sample type, so they land in locals first and are widened
    // afterwards. On failure the caller's values are left as they were.
    uint8_t a = 0, b = 0;
    if (!t.MinMax8u(s, w, h, &a, &b, ss)) return false;
    *lo = a, *hi = b;
    return true;
  }
  bool MinMax(const uint16_t* s, int32_t w, int32_t h, int32_t* lo, int32_t* hi, int32_t ss) {
    uint16_t a = 0, b = 0;
    if (!t.MinMax16u(s, w, h, &a, &b, ss)) return false;
    *lo = a, *hi = b;
    return true;
  }
  bool Morphology(int32_t mode, const uint8_t* s, uint8_t* d, int32_t w, int32_t h, int32_t n,
                  int32_t ss, int32_t ds) {
    // The mode and n are passed through uninterpreted; which values are accepted is up to the
    // library.
    return t.Morphology8u(mode, s, d, w, h, n, ss, ds);
  }
  bool Morphology(int32_t mode, const uint16_t* s, uint16_t* d, int32_t w, int32_t h, int32_t n,
                  int32_t ss, int32_t ds) {
    return t.Morphology16u(mode, s, d, w, h, n, ss, ds);
  }
};

template <class T>
T* Plane(const ZDBuffer2D& b, int i) {
  // The index wraps at the number of components, so an index that is too large selects another
  // plane and does not fail. Callers that take a component from outside must check it themselves.
  // The components must also be above zero, which Usable establishes beforehand, or the modulo
  // would divide by zero.
  return reinterpret_cast<T*>(b.planes[i % b.components]);
}

// Runs op(sample type tag, plane index) on planes 0 .. count - 1 with the integer sample type
// of `bytes`; other sizes fail.
template <class Op>
bool EachIntegerPlane(int bytes, int count, Op op) {
  // The first argument of op is a dummy zero whose type alone matters: the lambdas recover it with
  // decltype. The choice rests on the byte size, so signed 16-bit samples are also handled as
  // uint16_t. A count of zero succeeds without calling op.
  for (int i = 0; i < count; ++i) {
    // Stays false when the size is neither 1 nor 2, so four-byte samples fail at the first plane
    // before anything is written.
    bool ok = false;
    if (bytes == 1)
      ok = op(uint8_t{}, i);
    else if (bytes == 2)
      ok = op(uint16_t{}, i);
    if (!ok) return false;
  }
  return true;
}

bool HasArea(const ZDBuffer2D& b) { return b.width > 0 && b.height > 0; }
bool Usable(const ZDBuffer2D& b) { return b.components > 0 && b.HasPlanes(); }
// Besides matching layouts this guarantees planes and a component count above zero on both sides,
// which Plane relies on.
bool Fits(const ZDBuffer2D& a, const ZDBuffer2D& b) {
  return a.IsCompatible(b) && Usable(a) && Usable(b);
}
// Both tests are needed before planes are cast to float: 32 bits per sample and four bytes of
// storage.
bool IsFloatBuffer(const ZDBuffer2D& b) { return IsImage32(b) && b.GetStorageBytes() == 4; }

// A buffer can be passed as the type, so values are clamped to the range of the image they will be
// compared with or written to.
int32_t ClampTo(const ZDPixelType& type, int32_t v) { return type.Clamp(v); }

// Shared body of the add and subtract forms.
template <bool kSubtract>
bool Arithmetic(BufferTools* tools, const ZDBuffer2D* s1, const ZDBuffer2D* s2, ZDBuffer2D* d,
                int32_t constant) {
  if (tools == nullptr || s1 == nullptr || s2 == nullptr || d == nullptr) return false;
  // The three pairs are tested separately, so nothing here depends on compatibility carrying over
  // from one pair to the next.
  if (!Fits(*s1, *d) || !Fits(*s2, *d) || !Fits(*s1, *s2)) return false;
  Ops ops{*tools};
  if (kSubtract && s1 == s2) {
    return EachIntegerPlane(s1->GetStorageBytes(), s1->components, [&](auto tag, int i) {
      using T = decltype(tag);
      return ops.Fill(Plane<T>(*d, i), s1->width, s1->height, 0, d->stride);
    });
  }
  return EachIntegerPlane(s1->GetStorageBytes(), s1->components, [&](auto tag, int i) {
    using T = decltype(tag);
    // The branch is settled at compile time, so each instantiation contains one of the two library
    // calls.
    if constexpr (kSubtract)
      return ops.Subtract(Plane<const T>(*s1, i), Plane<const T>(*s2, i), Plane<T>(*d, i),
                          constant, s1->width, s1->height, s1->stride, s2->stride, d->stride);
    else
      return ops.Add(Plane<const T>(*s1, i), Plane<const T>(*s2, i), Plane<T>(*d, i), constant,
                     s1->width, s1->height, s1->stride, s2->stride, d->stride);
  });
}

template <class T>
bool BinarizePlane(const ZDBuffer2D& source, ZDBuffer2D& destination, int32_t lo, int32_t hi,
                   int32_t outside, int32_t inside) {
  // An empty range or an image without area is an error, not a successful no-op.
  if (hi < lo || !HasArea(source)) return false;
  // The destination may be larger than the source; samples beyond the source's width and height
  // keep their values.
  if (destination.width < source.width || destination.height < source.height) return false;
  if (destination.bits != source.bits) return false;
  if (source.GetStorageBytes() != static_cast<int>(sizeof(T))) return false;
  if (source.planes[0] == nullptr || destination.planes[0] == nullptr) return false;
  const T in = static_cast<T>(inside), out = static_cast<T>(outside);
  for (int32_t y = 0; y < source.height; ++y) {
    // Row offsets are in bytes and are added before the cast, and each buffer uses its own, so the
    // two strides may differ.
    const T* s = reinterpret_cast<const T*>(source.planes[0] + source.RowOffset(y));
    T* d = reinterpret_cast<T*>(destination.planes[0] + destination.RowOffset(y));
    for (int32_t x = 0; x < source.width; ++x) {
      // Widening to int32_t lets the sample be compared with limits outside the range of T. Both
      // limits count as inside: with lo 10 and hi 20, samples 10 and 20 become in, 9 and 21 become
      // out.
      const int32_t v = s[x];
      d[x] = (v < lo || v > hi) ? out : in;
    }
  }
  return true;
}

}  // namespace

bool CopyBufferWithTools(BufferTools* tools, const ZDBuffer2D* source, ZDBuffer2D* destination,
                         bool byDestination) {
  if (tools == nullptr || source == nullptr || destination == nullptr) return false;
  // Copying a buffer onto itself counts as done, and this is decided before the layout checks, so
  // it succeeds even for a buffer without planes.
  if (source == destination) return true;
  if (!Fits(*source, *destination) || !HasArea(*source)) return false;
  // Plane reduces the index by each buffer's own component count, so neither plane array is read
  // past its end whichever count is chosen.
  const int count = byDestination ? destination->components : source->components;
  const int bytes = source->GetStorageBytes();
  for (int i = 0; i < count; ++i) {
    bool ok = false;
    switch (bytes) {
      case 1:
        ok = buffertools::CopyPlane(*tools, Plane<const uint8_t>(*source, i),
                                    Plane<uint8_t>(*destination, i), source->width,
                                    source->height, source->stride, destination->stride);
        break;
      case 2:
        ok = buffertools::CopyPlane(*tools, Plane<const uint16_t>(*source, i),
                                    Plane<uint16_t>(*destination, i), source->width,
                                    source->height, source->stride, destination->stride);
        break;
      // Four-byte samples, floats included, are moved as uint32_t. EachIntegerPlane has no such
      // case, which is why the copy has its own switch.
      case 4:
        ok = buffertools::CopyPlane(*tools, Plane<const uint32_t>(*source, i),
                                    Plane<uint32_t>(*destination, i), source->width,
                                    source->height, source->stride, destination->stride);
        break;
      default:
        break;
    }
    if (!ok) return false;
  }
  return true;
}

bool AddBuffersWithTools(BufferTools* tools, const ZDBuffer2D* source1, const ZDBuffer2D* source2,
                         ZDBuffer2D* destination, int32_t constant) {
  return Arithmetic<false>(tools, source1, source2, destination, constant);
}

bool SubtractBuffersWithTools(BufferTools* tools, const ZDBuffer2D* source1,
                              const ZDBuffer2D* source2, ZDBuffer2D* destination,
                              int32_t constant) {
  return Arithmetic<true>(tools, source1, source2, destination, constant);
}

bool XorWithTools(BufferTools* tools, const ZDBuffer2D* source, ZDBuffer2D* destination,
                  int32_t value) {
  if (tools == nullptr || source == nullptr || destination == nullptr) return false;
  // A value outside the sample range is refused, because the cast in Ops::Xor would otherwise
  // apply a different constant.
  if (value < source->GetMinValue() || value > source->GetMaxValue(true)) return false;
  // XOR with 0 changes nothing, so it becomes a copy and follows the copy's rules: four-byte
  // samples are accepted, and a buffer without area is refused.
  if (value == 0) return CopyBufferWithTools(tools, source, destination, false);
  if (!Fits(*source, *destination)) return false;
  Ops ops{*tools};
  return EachIntegerPlane(source->GetStorageBytes(), source->components, [&](auto tag, int i) {
    using T = decltype(tag);
    return ops.Xor(Plane<const T>(*source, i), Plane<T>(*destination, i), value, source->width,
                   source->height, source->stride, destination->stride);
  });
}

bool ThresholdWithTools(BufferTools* tools, const ZDBuffer2D* source, ZDBuffer2D* destination,
                        int32_t lo, int32_t hi, int32_t loValue, int32_t hiValue) {
  if (tools == nullptr || source == nullptr || destination == nullptr) return false;
  if (source->bits != destination->bits || source->components != destination->components)
    return false;
  if (source->width != destination->width || source->height != destination->height) return false;
  if (!Usable(*source) || !Usable(*destination)) return false;
  // The limits are clamped first because the next two lines may use them as replacement values.
  lo = ClampTo(*source, lo);
  hi = ClampTo(*source, hi);
  // A negative replacement means the limit itself. In an unsigned 8-bit image with lo 50, hi 200,
  // loValue -1 and hiValue 255, sample 30 becomes 50, 100 stays and 220 becomes 255.
  loValue = loValue < 0 ? lo : ClampTo(*source, loValue);
  hiValue = hiValue < 0 ? hi : ClampTo(*source, hiValue);
  Ops ops{*tools};
  return EachIntegerPlane(source->GetStorageBytes(), source->components, [&](auto tag, int i) {
    using T = decltype(tag);
    return ops.Replace(Plane<const T>(*source, i), Plane<T>(*destination, i), source->width,
                       source->height, lo, hi, loValue, hiValue, source->stride,
                       destination->stride);
  });
}

bool BinarizeRangePlane8(const ZDBuffer2D& source, ZDBuffer2D& destination, int32_t lo,
                         int32_t hi, int32_t outside, int32_t inside) {
  // Works on the first plane alone; BinarizeRange reaches the other planes by wrapping each in a
  // one-plane buffer.
  return BinarizePlane<uint8_t>(source, destination, lo, hi, outside, inside);
}

bool BinarizeRangePlane16(const ZDBuffer2D& source, ZDBuffer2D& destination, int32_t lo,
                          int32_t hi, int32_t outside, int32_t inside) {
  return BinarizePlane<uint16_t>(source, destination, lo, hi, outside, inside);
}

bool BinarizeRange(BufferTools* tools, const ZDBuffer2D* source, ZDBuffer2D* destination,
                   int32_t lo, int32_t hi, int32_t outside, int32_t inside) {
  if (tools == nullptr || source == nullptr || destination == nullptr) return false;
  if (source->bits != destination->bits || source->components != destination->components)
    return false;
  // Sizes are not compared here. BinarizePlane does that for each plane and accepts a larger
  // destination.
  if (!Usable(*source) || !Usable(*destination)) return false;
  lo = ClampTo(*source, lo);
  hi = ClampTo(*source, hi);
  outside = ClampTo(*destination, outside);
  inside = ClampTo(*destination, inside);
  // Tested after clamping, so two values that both exceed the sample maximum end up equal and
  // pass. An inside value below the outside value is refused here, though the single-plane
  // functions accept it.
  if (hi < lo || inside < outside) return false;
  for (int i = 0; i < source->components; ++i) {
    ZDBuffer2D from, to;
    // BinarizePlane looks at planes[0], so plane i is presented as the first plane of a temporary
    // buffer that shares the type information it checks.
    if (!source->GetPlaneBuffer(from, i) || !destination->GetPlaneBuffer(to, i)) return false;
    bool ok = false;
    switch (source->GetStorageBytes()) {
      case 1: ok = BinarizeRangePlane8(from, to, lo, hi, outside, inside); break;
      case 2: ok = BinarizeRangePlane16(from, to, lo, hi, outside, inside); break;
      default: break;
    }
    if (!ok) return false;
  }
  return true;
}

int32_t NextCyclicValue(const int32_t* values, int32_t& index, int32_t count,
                        const ZDPixelType& type, int shift) {
  // Without values the answer is 0 and the index is left alone, so FillPlanesCyclic clears the
  // image when given a null or empty list.
  if (values == nullptr || count <= 0) return 0;
  // An index left out of range by the caller restarts at the first value and never reaches the
  // array.
  if (index < 0 || index >= count) index = 0;
  const int32_t v = type.ClampShifted(values[index], shift);
  // The index moves on after the read and wraps at once, so it is always valid for the next call.
  if (++index >= count) index = 0;
  return v;
}

bool FillPlanesCyclic(BufferTools* tools, ZDBuffer2D* image, const int32_t* values, int32_t count,
                      int shift) {
  if (tools == nullptr || image == nullptr) return false;
  if (!HasArea(*image) || !Usable(*image)) return false;
  Ops ops{*tools};
  // Captured by reference, so it carries on from plane to plane: with two values and three planes,
  // the planes take the first, second and first value.
  int32_t index = 0;
  return EachIntegerPlane(image->GetStorageBytes(), image->components, [&](auto tag, int i) {
    using T = decltype(tag);
    const int32_t v = NextCyclicValue(values, index, count, *image, shift);
    return ops.Fill(Plane<T>(*image, i), image->width, image->height, v, image->stride);
  });
}

bool FillWithValue(BufferTools* tools, ZDBuffer2D* image, int32_t value, int shift) {
  // The address of the parameter serves as a list of one, so the index wraps back to it for each
  // plane and they all get the same value.
  return FillPlanesCyclic(tools, image, &value, 1, shift);
}

bool MinMaxOfComponent(BufferTools* tools, const ZDBuffer2D* image, int32_t* minimum,
                       int32_t* maximum, int component) {
  if (tools == nullptr || image == nullptr || minimum == nullptr || maximum == nullptr)
    return false;
  // The component is checked here because Plane would wrap an index that is too large and report
  // the extrema of a different plane.
  if (!HasArea(*image) || component < 0 || component >= image->components) return false;
  if (!Usable(*image)) return false;
  Ops ops{*tools};
  // A count of 1 uses the helper just to choose the sample type; the plane index it supplies is
  // ignored in favour of component.
  return EachIntegerPlane(image->GetStorageBytes(), 1, [&](auto tag, int) {
    using T = decltype(tag);
    return ops.MinMax(Plane<const T>(*image, component), image->width, image->height, minimum,
                      maximum, image->stride);
  });
}

bool IsImage32(const ZDBufferInfo& info) { return info.bits == 32; }

bool AllocateImage32(ZDImageMemory* image, int32_t width, int32_t height, int32_t components,
                     int alignment) {
  if (image == nullptr) return false;
  return image->AllocateImage(width, height, components, 32, alignment);
}

bool ConvertTo32(BufferTools* tools, const ZDBuffer2D* source, ZDBuffer2D* destination) {
  if (tools == nullptr || source == nullptr || destination == nullptr) return false;
  if (source == destination || IsImage32(*source) || !IsFloatBuffer(*destination)) return false;
  if (source->components != destination->components) return false;
  // A larger destination is allowed; the conversion covers the source's width and height and
  // leaves the rest.
  if (destination->width < source->width || destination->height < source->height) return false;
  if (!Usable(*source) || !Usable(*destination)) return false;
  const int32_t w = source->width, h = source->height;
  for (int i = 0; i < source->components; ++i) {
    const uint8_t* s = source->planes[i];
    float* d = reinterpret_cast<float*>(destination->planes[i]);
    bool ok = false;
    switch (source->GetStorageBytes()) {
      case 1: ok = tools->Convert8uTo32f(s, d, w, h, source->stride, destination->stride); break;
      case 2:
        // The same two bytes mean 65535 or -1 depending on signedness, and the floats differ
        // accordingly, so the routine is chosen by isUnsigned.
        ok = source->isUnsigned
                 ? tools->Convert16uTo32f(reinterpret_cast<const uint16_t*>(s), d, w, h,
                                          source->stride, destination->stride)
                 : tools->Convert16sTo32f(reinterpret_cast<const int16_t*>(s), d, w, h,
                                          source->stride, destination->stride);
        break;
      default: break;
    }
    if (!ok) return false;
  }
  return true;
}

bool ConvertFrom32(BufferTools* tools, const ZDBuffer2D* source, ZDBuffer2D* destination,
                   bool clamp) {
  if (tools == nullptr || source == nullptr || destination == nullptr) return false;
  if (!IsFloatBuffer(*source) || IsImage32(*destination)) return false;
  if (source->components != destination->components) return false;
  if (destination->width < source->width || destination->height < source->height) return false;
  if (!Usable(*source) || !Usable(*destination)) return false;
  const int32_t w = source->width, h = source->height;
  const int bytes = destination->GetStorageBytes();
  // Deeper storage than significant bits (12 bits in 16): the conversion saturates only at the
  // storage size, so the significant range is enforced afterwards when asked.
  const bool clampAfter = clamp && destination->bits < destination->GetStorageBits();
  // The in-place clamp exists for unsigned samples, so signed 16-bit data that would need it is
  // refused before any plane is written.
  if (clampAfter && bytes == 2 && !destination->isUnsigned) return false;
  const auto lo = static_cast<int32_t>(destination->GetMinValue());
  const auto hi = static_cast<int32_t>(destination->GetMaxValue(true));
  Ops ops{*tools};
  for (int i = 0; i < source->components; ++i) {
    const float* s = reinterpret_cast<const float*>(source->planes[i]);
    uint8_t* d = destination->planes[i];
    bool ok = false;
    switch (bytes) {
      case 1:
        ok = tools->Convert32fTo8u(s, d, w, h, source->stride, destination->stride);
        // Runs on the converted samples in place, hence the destination's stride. If the
        // conversion failed, the clamp is skipped and the failure is kept.
        if (ok && clampAfter) ok = ops.ClampInPlace(d, w, h, lo, hi, destination->stride);
        break;
      case 2:
        if (destination->isUnsigned) {
          auto* d16 = reinterpret_cast<uint16_t*>(d);
          ok = tools->Convert32fTo16u(s, d16, w, h, source->stride, destination->stride);
          // For 12 significant bits in 16, a float of 5000 fits the storage and comes through the
          // conversion as 5000; this step is what brings it down to hi.
          if (ok && clampAfter) ok = ops.ClampInPlace(d16, w, h, lo, hi, destination->stride);
        } else {
          ok = tools->Convert32fTo16s(s, reinterpret_cast<int16_t*>(d), w, h, source->stride,
                                      destination->stride);
        }
        break;
      default: break;
    }
    if (!ok) return false;
  }
  return true;
}

bool Add32(BufferTools* tools, const ZDBuffer2D* source1, const ZDBuffer2D* source2,
           ZDBuffer2D* destination) {
  if (tools == nullptr || source1 == nullptr || source2 == nullptr || destination == nullptr)
    return false;
  if (!IsFloatBuffer(*source1) || !IsFloatBuffer(*source2) || !IsFloatBuffer(*destination))
    return false;
  if (!Fits(*source1, *source2) || !Fits(*source1, *destination) || !Fits(*source2, *destination))
    return false;
  // Loops over the planes directly, since EachIntegerPlane would reject four-byte samples.
  for (int i = 0; i < source1->components; ++i) {
    if (!tools->Add32f(Plane<const float>(*source1, i), Plane<const float>(*source2, i),
                       Plane<float>(*destination, i), source1->width, source1->height,
                       source1->stride, source2->stride, destination->stride))
      return false;
  }
  return true;
}

bool ScaleAdd32(BufferTools* tools, const ZDBuffer2D* source, ZDBuffer2D* destination,
                float scale, float offset) {
  if (tools == nullptr || source == nullptr || destination == nullptr) return false;
  if (!IsFloatBuffer(*source) || !IsFloatBuffer(*destination)) return false;
  if (!Fits(*source, *destination)) return false;
  for (int i = 0; i < source->components; ++i) {
    float* d = Plane<float>(*destination, i);
    // The scaled source goes to the destination first and the offset is then added there, giving
    // source * scale + offset: 3 with scale 2 and offset 1 becomes 6, then 7. Swapping the steps
    // would scale the offset too.
    if (!tools->MultiplyConstant32f(Plane<const float>(*source, i), d, scale, source->width,
                                    source->height, source->stride, destination->stride))
      return false;
    // Reads and writes the destination, so its stride is passed for both sides and no scratch
    // buffer is needed.
    if (!tools->AddConstant32f(d, d, offset, source->width, source->height, destination->stride,
                               destination->stride))
      return false;
  }
  return true;
}

bool MinMax32Plane(BufferTools* tools, const ZDBuffer2D* image, float* minimum, float* maximum,
                   int component) {
  if (tools == nullptr || image == nullptr || minimum == nullptr || maximum == nullptr)
    return false;
  if (!IsFloatBuffer(*image) || !Usable(*image)) return false;
  // As in MinMaxOfComponent, the check must come before Plane, which would wrap the index.
  if (component < 0 || component >= image->components) return false;
  return tools->MinMax32f(Plane<const float>(*image, component), image->width, image->height,
                          minimum, maximum, image->stride);
}

bool MinMax32(BufferTools* tools, const ZDBuffer2D* image, float* minimum, float* maximum) {
  if (image == nullptr || minimum == nullptr || maximum == nullptr) return false;
  // Plane 0 supplies the starting values, so no artificial extremes are needed. Planes spanning 2
  // to 5 and -1 to 3 give -1 and 5. This call also rejects null tools and unsuitable buffers. If a
  // later plane fails, the outputs hold the result of the planes before it.
  if (!MinMax32Plane(tools, image, minimum, maximum, 0)) return false;
  for (int i = 1; i < image->components; ++i) {
    float lo = 0.0f, hi = 0.0f;
    if (!MinMax32Plane(tools, image, &lo, &hi, i)) return false;
    *minimum = std::min(*minimum, lo);
    *maximum = std::max(*maximum, hi);
  }
  return true;
}

bool ApplyPairOperation(const ZDBuffer2D* source, BufferTools* tools, ZDBuffer2D* destination,
                        int32_t code, int32_t parameter) {
  if (tools == nullptr || source == nullptr || destination == nullptr) return false;
  if (source == destination || !HasArea(*source)) return false;
  // The layout is checked field by field and not through Fits, which lets the destination be
  // larger than the source.
  if (destination->width < source->width || destination->height < source->height) return false;
  if (source->components != destination->components || source->bits != destination->bits)
    return false;
  if (!Usable(*source) || !Usable(*destination)) return false;
  Ops ops{*tools};
  return EachIntegerPlane(source->GetStorageBytes(), source->components, [&](auto tag, int i) {
    using T = decltype(tag);
    // The code becomes the mode and the parameter the size argument of the library's morphology
    // routine; neither is checked here.
    return ops.Morphology(code, Plane<const T>(*source, i), Plane<T>(*destination, i),
                          source->width, source->height, parameter, source->stride,
                          destination->stride);
  });
}
