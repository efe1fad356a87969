// Moves rows between planar images (one plane per component) and the interleaved rows
// (R, G, B, R, G, B ...) that codec libraries take, converting the sample type on the way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "image/ZDBuffer.h"
#include "image/ZDPixelConvert.h"

// Makes the converter for a shift: > 0 right shift, < 0 left shift by -shift, 0 cast.
template <typename S, typename D>
ConvertorTemplate<S, D>* CreateShiftConvertor(int shift) {
  // The subclasses take a positive count, so the sign only picks the class: 4 turns the 12-bit
  // sample 0xABC into 0xAB, and -4 shifts left by 4. The caller owns the result, which is null
  // when memory runs out.
  if (shift > 0) return new (std::nothrow) RightShifterTemplate<S, D>(shift);
  if (shift < 0) return new (std::nothrow) LeftShifterTemplate<S, D>(-shift);
  return new (std::nothrow) CastTemplate<S, D>();
}

// Interface for turning three planes of S into interleaved rows of D. The converter is borrowed:
// it must outlive this object and is not deleted here.
template <typename S, typename D>
class InterlacerTemplateBase {
 public:
  explicit InterlacerTemplateBase(const ConvertorTemplate<S, D>* converter)
      : converter(converter) {}
  virtual ~InterlacerTemplateBase() = default;
  // `count` is pixels per row, so a row receives 3 * count samples. Both strides are bytes,
  // whatever S and D are.
  virtual bool InterlaceRows(const S* plane0, const S* plane1, const S* plane2, D* destination,
                             size_t count, size_t rows, ptrdiff_t planeStride,
                             ptrdiff_t rowStride) = 0;

  const ConvertorTemplate<S, D>* converter;
};

// Three planes into one interleaved row buffer per row (strides in bytes).
template <typename S, typename D>
class InterlacerTemplateSerial : public InterlacerTemplateBase<S, D> {
 public:
  using InterlacerTemplateBase<S, D>::InterlacerTemplateBase;

  // Converts one row without the null check that InterlaceRows makes, so a direct caller must know
  // that the converter exists.
  void InterlaceRun(const S* plane0, const S* plane1, const S* plane2, D* destination,
                    size_t count) const {
    this->converter->Interleave3(plane0, plane1, plane2, destination, count);
  }
  bool InterlaceRows(const S* plane0, const S* plane1, const S* plane2, D* destination,
                     size_t count, size_t rows, ptrdiff_t planeStride,
                     ptrdiff_t rowStride) override {
    // Returning before BeginRows keeps the hooks paired: once BeginRows has run, EndRows follows,
    // even when `rows` is 0.
    if (this->converter == nullptr) return false;
    BeginRows();
    for (size_t r = 0; r < rows; ++r) {
      InterlaceRun(plane0, plane1, plane2, destination, count);
      // Planes and row buffer step by their own strides, so padding on either side is skipped.
      // With 5 pixels of uint16_t output and a rowStride of 32, each row fills 30 bytes and leaves
      // 2 untouched.
      plane0 = Advance(plane0, planeStride);
      plane1 = Advance(plane1, planeStride);
      plane2 = Advance(plane2, planeStride);
      destination = Advance(destination, rowStride);
    }
    EndRows();
    return true;
  }
  virtual void BeginRows() {}
  virtual void EndRows() {}

 protected:
  // Steps in bytes, where plain pointer arithmetic would count samples: a uint16_t pointer
  // advanced by 32 moves 16 samples. Byte takes over the constness of T because reinterpret_cast
  // cannot drop it.
  template <typename T>
  static T* Advance(T* p, ptrdiff_t bytes) {
    using Byte = typename std::conditional<std::is_const<T>::value, const uint8_t, uint8_t>::type;
    return reinterpret_cast<T*>(reinterpret_cast<Byte*>(p) + bytes);
  }
};

// One interleaved row buffer per row into three planes (strides in bytes).
template <typename S, typename D>
class DeinterlacerTemplate {
 public:
  explicit DeinterlacerTemplate(const ConvertorTemplate<S, D>* converter)
      : converter(converter) {}
  virtual ~DeinterlacerTemplate() = default;
  virtual void BeginRows() {}
  virtual void EndRows() {}

  // S is the interleaved side here and D the planar one, the reverse of the interlacer, so the
  // converter still runs from S to D. The converter must not be null; DeinterlaceRows checks that
  // once for all its rows.
  void DeinterlaceRun(const S* source, D* plane0, D* plane1, D* plane2, size_t count) const {
    converter->Deinterleave3(source, plane0, plane1, plane2, count);
  }
  bool DeinterlaceRows(const S* source, D* plane0, D* plane1, D* plane2, size_t count,
                       size_t rows, ptrdiff_t sourceStride, ptrdiff_t planeStride) {
    if (converter == nullptr) return false;
    BeginRows();
    for (size_t r = 0; r < rows; ++r) {
      DeinterlaceRun(source, plane0, plane1, plane2, count);
      source = reinterpret_cast<const S*>(reinterpret_cast<const uint8_t*>(source) + sourceStride);
      plane0 = reinterpret_cast<D*>(reinterpret_cast<uint8_t*>(plane0) + planeStride);
      plane1 = reinterpret_cast<D*>(reinterpret_cast<uint8_t*>(plane1) + planeStride);
      plane2 = reinterpret_cast<D*>(reinterpret_cast<uint8_t*>(plane2) + planeStride);
    }
    EndRows();
    return true;
  }

  const ConvertorTemplate<S, D>* converter;
};

// Owns a shift converter and the serial interlacer over it; `serial` is null when an
// allocation failed.
template <typename S, typename D>
class InterlacerShifterTemplate {
 public:
  // The converter is made first because the interlacer keeps its address. Without a converter no
  // interlacer is made, so testing `serial` alone covers both allocations.
  explicit InterlacerShifterTemplate(int shift) : converter(CreateShiftConvertor<S, D>(shift)) {
    if (converter != nullptr)
      serial = new (std::nothrow) InterlacerTemplateSerial<S, D>(converter);
  }
  // A copy would hold the same two pointers and delete them a second time.
  InterlacerShifterTemplate(const InterlacerShifterTemplate&) = delete;
  InterlacerShifterTemplate& operator=(const InterlacerShifterTemplate&) = delete;
  virtual ~InterlacerShifterTemplate() {
    // The borrower goes before the converter it points to; deleting a null pointer does nothing,
    // so a half-built object needs no special case.
    delete serial;
    delete converter;
  }

  ConvertorTemplate<S, D>* converter;
  InterlacerTemplateSerial<S, D>* serial = nullptr;
};

// Ownership for the decoding direction, under the same rule: a non-null `serial` implies a
// non-null converter, which is deleted after it.
template <typename S, typename D>
class DeinterlacerShifterTemplate {
 public:
  explicit DeinterlacerShifterTemplate(int shift)
      : converter(CreateShiftConvertor<S, D>(shift)) {
    if (converter != nullptr) serial = new (std::nothrow) DeinterlacerTemplate<S, D>(converter);
  }
  DeinterlacerShifterTemplate(const DeinterlacerShifterTemplate&) = delete;
  DeinterlacerShifterTemplate& operator=(const DeinterlacerShifterTemplate&) = delete;
  virtual ~DeinterlacerShifterTemplate() {
    delete serial;
    delete converter;
  }

  ConvertorTemplate<S, D>* converter;
  DeinterlacerTemplate<S, D>* serial = nullptr;
};

// What the image-side (de)interlacers share: the planes and geometry of one image.
class ZDInterlaceGeometry {
 public:
  ZDInterlaceGeometry(const std::vector<uint8_t*>& planes, int width, int height, int bits,
                      int stride, int shift)
      : planes(planes), width(width), height(height), bits(bits), stride(stride), shift(shift) {}
  virtual ~ZDInterlaceGeometry() = default;

  // The vector is a copy, but the pixels it points to belong to the image and are not freed here,
  // so they must stay in place as long as this object is used.
  std::vector<uint8_t*> planes;
  int width;
  int height;
  int bits;
  int stride;
  int shift;

 protected:
  // Rows [row, row + rows) must lie inside the image, every plane must be set and each
  // interleaved row of `rowStride` bytes must hold a whole row of `sampleBytes` samples.
  bool CanMove(int row, int rows, int rowStride, size_t sampleBytes) const {
    // Comparing `rows` with height - row avoids the sum row + rows, which could overflow. With
    // height 100 and row 90, 10 rows pass and 11 are refused; row 100 passes only with 0 rows.
    if (row < 0 || rows < 0 || row > height || rows > height - row || width < 0) return false;
    for (const uint8_t* plane : planes)
      if (plane == nullptr) return false;
    // The sign is tested before the cast, which would turn a negative stride into a huge size. A
    // width of 5 with three planes of 2-byte samples needs at least 5 * 3 * 2 = 30 bytes.
    return rowStride >= 0 &&
           static_cast<size_t>(rowStride) >= static_cast<size_t>(width) * planes.size() * sampleBytes;
  }
  // Widened before multiplying, since a product such as 50000 * 50000 does not fit a 32-bit int.
  ptrdiff_t Offset(int row) const { return static_cast<ptrdiff_t>(row) * stride; }
};

// Reads image rows into interleaved row buffers (for the encoders).
class ZDInterlacer : public ZDInterlaceGeometry {
 public:
  using ZDInterlaceGeometry::ZDInterlaceGeometry;
  virtual bool Interlace(int row, void* destination, int destinationStride, int rows) = 0;
};

// Writes interleaved row buffers into the image (for the decoders).
class ZDDeinterlacer : public ZDInterlaceGeometry {
 public:
  using ZDInterlaceGeometry::ZDInterlaceGeometry;
  virtual bool Deinterlace(int row, const void* source, int sourceStride, int rows) = 0;
};

// S is the sample type in the image and D the one in the row buffer. The plane count chooses one
// of two helpers at construction, and Interlace later dispatches on the same count.
template <typename S, typename D>
class ZDInterlacerTemplate : public ZDInterlacer {
 public:
  ZDInterlacerTemplate(const std::vector<uint8_t*>& planes, int width, int height, int bits,
                       int stride, int shift)
      : ZDInterlacer(planes, width, height, bits, stride, shift) {
    // Two or four planes leave both helpers null. The object is still usable, but Interlace then
    // returns false, as it does after a failed allocation.
    if (planes.size() == 1)
      copier = new (std::nothrow) CopierShifterTemplate<S, D>(shift);
    else if (planes.size() == 3)
      interlacer = new (std::nothrow) InterlacerShifterTemplate<S, D>(shift);
  }
  ZDInterlacerTemplate(const ZDInterlacerTemplate&) = delete;
  ZDInterlacerTemplate& operator=(const ZDInterlacerTemplate&) = delete;
  ~ZDInterlacerTemplate() override {
    delete copier;
    delete interlacer;
  }

  bool Interlace(int row, void* destination, int destinationStride, int rows) override {
    // These checks come before any pointer is formed. They also rule out a negative width or row
    // count, which would become enormous when passed on as size_t.
    if (planes.empty() || destination == nullptr ||
        !CanMove(row, rows, destinationStride, sizeof(D)))
      return false;
    const ptrdiff_t offset = Offset(row);
    auto* out = static_cast<D*>(destination);
    if (planes.size() == 1 && copier != nullptr)
      return copier->CopyRows(reinterpret_cast<const S*>(planes[0] + offset), out, width, rows,
                              stride, destinationStride);
    // Both levels are tested because the wrapper can exist while its inner interlacer could not be
    // allocated.
    if (planes.size() == 3 && interlacer != nullptr && interlacer->serial != nullptr)
      return interlacer->serial->InterlaceRows(
          reinterpret_cast<const S*>(planes[0] + offset),
          reinterpret_cast<const S*>(planes[1] + offset),
          reinterpret_cast<const S*>(planes[2] + offset), out, width, rows, stride,
          destinationStride);
    return false;
  }

  CopierShifterTemplate<S, D>* copier = nullptr;
  InterlacerShifterTemplate<S, D>* interlacer = nullptr;
};

// Keeps the parameter order of the interlacer, S for the image and D for the row, although the
// data now flows from D to S.
template <typename S, typename D>
class ZDDeinterlacerTemplate : public ZDDeinterlacer {
 public:
  ZDDeinterlacerTemplate(const std::vector<uint8_t*>& planes, int width, int height, int bits,
                         int stride, int shift)
      : ZDDeinterlacer(planes, width, height, bits, stride, shift) {
    // The helpers are instantiated as <D, S> because the row is now the source. With three planes
    // the shift acts on samples leaving the row, so a positive value lowers them on their way into
    // the image.
    if (planes.size() == 1)
      copier = new (std::nothrow) CopierShifterTemplate<D, S>(shift);
    else if (planes.size() == 3)
      deinterlacer = new (std::nothrow) DeinterlacerShifterTemplate<D, S>(shift);
  }
  ZDDeinterlacerTemplate(const ZDDeinterlacerTemplate&) = delete;
  ZDDeinterlacerTemplate& operator=(const ZDDeinterlacerTemplate&) = delete;
  ~ZDDeinterlacerTemplate() override {
    delete copier;
    delete deinterlacer;
  }

  bool Deinterlace(int row, const void* source, int sourceStride, int rows) override {
    // sizeof(D) is the row's sample size, so the stride test measures the incoming buffer and not
    // the image.
    if (planes.empty() || source == nullptr || !CanMove(row, rows, sourceStride, sizeof(D)))
      return false;
    const ptrdiff_t offset = Offset(row);
    const auto* in = static_cast<const D*>(source);
    // The strides swap places compared with Interlace: the row buffer is the source and the image
    // plane the destination.
    if (planes.size() == 1 && copier != nullptr)
      return copier->CopyRows(in, reinterpret_cast<S*>(planes[0] + offset), width, rows,
                              sourceStride, stride);
    if (planes.size() == 3 && deinterlacer != nullptr && deinterlacer->serial != nullptr)
      return deinterlacer->serial->DeinterlaceRows(
          in, reinterpret_cast<S*>(planes[0] + offset), reinterpret_cast<S*>(planes[1] + offset),
          reinterpret_cast<S*>(planes[2] + offset), width, rows, sourceStride, stride);
    return false;
  }

  CopierShifterTemplate<D, S>* copier = nullptr;
  DeinterlacerShifterTemplate<D, S>* deinterlacer = nullptr;
};

// The first `components` planes of an image.
inline std::vector<uint8_t*> ImagePlanes(const ZDBuffer2D& image) {
  std::vector<uint8_t*> planes;
  // At most four planes are taken whatever `components` says, and a count of 0 or less gives an
  // empty list, which the row methods refuse.
  for (int c = 0; c < image.components && c < 4; ++c) planes.push_back(image.planes[c]);
  return planes;
}

template <typename S, typename D>
class ZDImageInterlacerTemplate : public ZDInterlacerTemplate<S, D> {
 public:
  // Takes pointers and geometry from the image once and keeps no reference to it, so a later
  // change to the image's planes or size is not noticed.
  ZDImageInterlacerTemplate(const ZDBuffer2D& image, int shift)
      : ZDInterlacerTemplate<S, D>(ImagePlanes(image), image.width, image.height, image.bits,
                                   image.stride, shift) {}
};

template <typename S, typename D>
class ZDImageDeinterlacerTemplate : public ZDDeinterlacerTemplate<S, D> {
 public:
  ZDImageDeinterlacerTemplate(const ZDBuffer2D& image, int shift)
      : ZDDeinterlacerTemplate<S, D>(ImagePlanes(image), image.width, image.height, image.bits,
                                     image.stride, shift) {}
};

// The DICOM writer's interlacer: samples keep their width.
template <typename T>
class ZDImageInterlacerDICOM : public ZDImageInterlacerTemplate<T, T> {
 public:
  using ZDImageInterlacerTemplate<T, T>::ZDImageInterlacerTemplate;
};

namespace zdinterlace_detail {
// Picks the sample types: the image's by its storage, the row's 8 bits when the shifted
// samples fit, else 16. Null for storage other than 1 or 2 bytes.
template <template <typename, typename> class T, typename Base>
Base* CreateForImage(const ZDBuffer2D& image, int shift) {
  const int storage = image.GetStorageBits();
  // A 12-bit image with shift 4 gives 8 and takes 8-bit rows; with shift 0 it gives 12 and takes
  // 16-bit rows. A negative difference wraps to a large unsigned number and counts as wide.
  const bool narrow = static_cast<unsigned>(image.bits - shift) <= 8u;
  // The cast gives the conditional operator a common type, as the two template instances are
  // unrelated except through Base.
  if (storage >= 8 && storage < 16)
    return narrow ? static_cast<Base*>(new (std::nothrow) T<uint8_t, uint8_t>(image, shift))
                  : new (std::nothrow) T<uint8_t, uint16_t>(image, shift);
  if (storage >= 16 && storage < 24)
    return narrow ? static_cast<Base*>(new (std::nothrow) T<uint16_t, uint8_t>(image, shift))
                  : new (std::nothrow) T<uint16_t, uint16_t>(image, shift);
  return nullptr;
}
}  // namespace zdinterlace_detail

// The caller deletes the result through the base pointer, which the virtual destructor allows. A
// non-null result can still lack its inner helper; that shows as false from Interlace.
inline ZDInterlacer* CreateImageInterlacer(const ZDBuffer2D& image, int shift) {
  return zdinterlace_detail::CreateForImage<ZDImageInterlacerTemplate, ZDInterlacer>(image, shift);
}

// Ownership and failure follow CreateImageInterlacer, with false coming from Deinterlace.
inline ZDDeinterlacer* CreateImageDeinterlacer(const ZDBuffer2D& image, int shift) {
  return zdinterlace_detail::CreateForImage<ZDImageDeinterlacerTemplate, ZDDeinterlacer>(image,
                                                                                         shift);
}
