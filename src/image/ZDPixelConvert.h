// Sample converters (cast, left shift, right shift) between unsigned 8-, 16- and 32-bit sample
// types, and copiers that run a converter over rows with strides.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

namespace zdpixel {
// Plane <-> interleaved moves of same-size samples, vectorised where the processor allows.
void Deinterleave3(const uint8_t* source, uint8_t* p0, uint8_t* p1, uint8_t* p2, size_t count);
void Deinterleave3(const uint16_t* source, uint16_t* p0, uint16_t* p1, uint16_t* p2,
                   size_t count);
void Interleave3(const uint8_t* p0, const uint8_t* p1, const uint8_t* p2, uint8_t* destination,
                 size_t count);
void Interleave3(const uint16_t* p0, const uint16_t* p1, const uint16_t* p2,
                 uint16_t* destination, size_t count);
}  // namespace zdpixel

// Converts one sample of type S into type D; the run operations apply it to many samples.
// Runs are virtual so that a row costs one call, not one per sample.
template <typename S, typename D>
class ConvertorTemplate {
 public:
  virtual ~ConvertorTemplate() = default;
  virtual D Convert(const S* source) const = 0;
  virtual void Convert1(const S* source, D* destination) const = 0;
  virtual void Convert2(const S* source, D* destination) const = 0;
  virtual void Convert4(const S* source, D* destination) const = 0;
  virtual void Convert8(const S* source, D* destination) const = 0;
  virtual bool ConvertN(const S* source, D* destination, size_t count) const = 0;
  // Converts `count` samples taken every `sourceStep` elements into every `destinationStep`-th
  // element: the building block of interleaving and de-interleaving.
  virtual void ConvertStrided(const S* source, ptrdiff_t sourceStep, D* destination,
                              ptrdiff_t destinationStep, size_t count) const = 0;
  // Three planes into interleaved triples and back: the hot loops of the colour coders.
  virtual void Interleave3(const S* plane0, const S* plane1, const S* plane2, D* destination,
                           size_t count) const = 0;
  virtual void Deinterleave3(const S* source, D* plane0, D* plane1, D* plane2,
                             size_t count) const = 0;
};

// Implements every run of a converter from the derived class's inline Apply, so that loops
// are compiled per converter and never call through the table per sample.
template <typename Derived, typename S, typename D>
class ConvertorImplTemplate : public ConvertorTemplate<S, D> {
 public:
  D Convert(const S* source) const override { return Self().Apply(*source); }
  void Convert1(const S* source, D* destination) const override { Run(source, destination, 1); }
  void Convert2(const S* source, D* destination) const override { Run(source, destination, 2); }
  void Convert4(const S* source, D* destination) const override { Run(source, destination, 4); }
  void Convert8(const S* source, D* destination) const override { Run(source, destination, 8); }
  bool ConvertN(const S* source, D* destination, size_t count) const override {
    if (source == nullptr || destination == nullptr) return false;
    Run(source, destination, count);
    return true;
  }
  void ConvertStrided(const S* source, ptrdiff_t sourceStep, D* destination,
                      ptrdiff_t destinationStep, size_t count) const override {
    const Derived& self = Self();
    for (size_t k = 0; k < count; ++k)
      destination[static_cast<ptrdiff_t>(k) * destinationStep] =
          self.Apply(source[static_cast<ptrdiff_t>(k) * sourceStep]);
  }
  void Interleave3(const S* plane0, const S* plane1, const S* plane2, D* destination,
                   size_t count) const override {
    if constexpr (SameSizeCopy()) {
      zdpixel::Interleave3(plane0, plane1, plane2, destination, count);
      return;
    }
    const Derived& self = Self();
    for (size_t k = 0; k < count; ++k, destination += 3) {
      destination[0] = self.Apply(plane0[k]);
      destination[1] = self.Apply(plane1[k]);
      destination[2] = self.Apply(plane2[k]);
    }
  }
  void Deinterleave3(const S* source, D* plane0, D* plane1, D* plane2,
                     size_t count) const override {
    if constexpr (SameSizeCopy()) {
      zdpixel::Deinterleave3(source, plane0, plane1, plane2, count);
      return;
    }
    const Derived& self = Self();
    for (size_t k = 0; k < count; ++k, source += 3) {
      plane0[k] = self.Apply(source[0]);
      plane1[k] = self.Apply(source[1]);
      plane2[k] = self.Apply(source[2]);
    }
  }

 protected:
  // Casts between equal 8- or 16-bit types move bytes unchanged.
  static constexpr bool SameSizeCopy() {
    return Derived::kIsPlainCopy &&
           (std::is_same<S, uint8_t>::value || std::is_same<S, uint16_t>::value);
  }

  void Run(const S* source, D* destination, size_t count) const {
    if (Derived::kIsPlainCopy) {
      std::memcpy(destination, source, count * sizeof(S));
      return;
    }
    const Derived& self = Self();
    for (size_t k = 0; k < count; ++k) destination[k] = self.Apply(source[k]);
  }

 private:
  const Derived& Self() const { return static_cast<const Derived&>(*this); }
};

// Zero-extends to a wider type, keeps the low bits for a narrower one.
template <typename S, typename D>
class CastTemplate final : public ConvertorImplTemplate<CastTemplate<S, D>, S, D> {
 public:
  static constexpr bool kIsPlainCopy = std::is_same<S, D>::value;
  D Apply(S value) const { return static_cast<D>(value); }
};

// Shifts the zero-extended sample left; the bits above D are lost (no saturation).
template <typename S, typename D>
class LeftShifterTemplate final : public ConvertorImplTemplate<LeftShifterTemplate<S, D>, S, D> {
 public:
  static constexpr bool kIsPlainCopy = false;
  explicit LeftShifterTemplate(int shift = 0) : shift(shift) {}
  D Apply(S value) const { return static_cast<D>(static_cast<uint32_t>(value) << (shift & 31)); }
  int shift;
};

// Shifts right, dropping the bits shifted out (no rounding), then keeps the low bits of D.
template <typename S, typename D>
class RightShifterTemplate final
    : public ConvertorImplTemplate<RightShifterTemplate<S, D>, S, D> {
 public:
  static constexpr bool kIsPlainCopy = false;
  explicit RightShifterTemplate(int shift = 0) : shift(shift) {}
  D Apply(S value) const { return static_cast<D>(static_cast<uint32_t>(value) >> (shift & 31)); }
  int shift;
};

// Exclusive-or with a mask; with the sign bit of the stored bits as mask it turns
// two's-complement samples into offset binary and back.
template <typename T>
class XorTemplate final : public ConvertorImplTemplate<XorTemplate<T>, T, T> {
 public:
  static constexpr bool kIsPlainCopy = false;
  explicit XorTemplate(uint32_t mask = 0) : mask(mask) {}
  T Apply(T value) const { return static_cast<T>(value ^ mask); }
  uint32_t mask;
};

// Applies a converter (not owned) to runs and to rows with their own strides in bytes.
template <typename S, typename D>
class CopierTemplate {
 public:
  explicit CopierTemplate(const ConvertorTemplate<S, D>* converter = nullptr)
      : converter(converter) {}
  virtual ~CopierTemplate() = default;

  bool CopyRun(const S* source, D* destination, size_t count) const {
    return converter != nullptr && converter->ConvertN(source, destination, count);
  }
  bool CopyRows(const S* source, D* destination, size_t count, size_t rows,
                ptrdiff_t sourceStride, ptrdiff_t destinationStride) const {
    if (converter == nullptr || source == nullptr || destination == nullptr) return false;
    const uint8_t* s = reinterpret_cast<const uint8_t*>(source);
    uint8_t* d = reinterpret_cast<uint8_t*>(destination);
    for (size_t r = 0; r < rows; ++r, s += sourceStride, d += destinationStride)
      converter->ConvertN(reinterpret_cast<const S*>(s), reinterpret_cast<D*>(d), count);
    return true;
  }

  const ConvertorTemplate<S, D>* converter;
};

// Copies rows of T samples as bytes.
template <typename T>
class SimpleCopierTemplate {
 public:
  bool CopyBlock(const T* source, T* destination, size_t count, size_t rows,
                 ptrdiff_t sourceStride, ptrdiff_t destinationStride) const {
    const size_t rowBytes = count * sizeof(T);
    const auto* s = reinterpret_cast<const uint8_t*>(source);
    auto* d = reinterpret_cast<uint8_t*>(destination);
    if (static_cast<ptrdiff_t>(rowBytes) == sourceStride &&
        static_cast<ptrdiff_t>(rowBytes) == destinationStride) {
      std::memcpy(d, s, rowBytes * rows);
      return true;
    }
    for (size_t r = 0; r < rows; ++r, s += sourceStride, d += destinationStride)
      std::memcpy(d, s, rowBytes);
    return true;
  }
};

template <typename S, typename D>
class CopierHelperBaseTemplate : public CopierTemplate<S, D> {
 public:
  using CopierTemplate<S, D>::CopierTemplate;
  virtual bool CopyBlock(const S* source, D* destination, size_t count, size_t rows,
                         ptrdiff_t sourceStride, ptrdiff_t destinationStride) const = 0;
};

// A copier with its own cast; for equal types a block copy joins rows when the strides allow.
template <typename S, typename D>
class CopierHelperTemplate : public CopierHelperBaseTemplate<S, D> {
 public:
  CopierHelperTemplate() { this->converter = &cast; }
  CopierHelperTemplate(const CopierHelperTemplate&) = delete;
  CopierHelperTemplate& operator=(const CopierHelperTemplate&) = delete;

  bool CopyBlock(const S* source, D* destination, size_t count, size_t rows,
                 ptrdiff_t sourceStride, ptrdiff_t destinationStride) const override {
    if constexpr (std::is_same<S, D>::value)
      return SimpleCopierTemplate<S>().CopyBlock(source, destination, count, rows, sourceStride,
                                                 destinationStride);
    else
      return this->CopyRows(source, destination, count, rows, sourceStride, destinationStride);
  }

 private:
  CastTemplate<S, D> cast;
};

// Owns a converter chosen by a shift (> 0 right, < 0 left by -shift, 0 cast) and a copier
// over it. `copier` is null when an allocation failed.
template <typename S, typename D>
class CopierShifterTemplate {
 public:
  explicit CopierShifterTemplate(int shift) {
    if (shift == 0) {
      copier = new (std::nothrow) CopierHelperTemplate<S, D>();
      return;
    }
    if (shift > 0)
      converter = new (std::nothrow) RightShifterTemplate<S, D>(shift);
    else
      converter = new (std::nothrow) LeftShifterTemplate<S, D>(-shift);
    if (converter != nullptr) copier = new (std::nothrow) CopierTemplate<S, D>(converter);
  }
  CopierShifterTemplate(const CopierShifterTemplate&) = delete;
  CopierShifterTemplate& operator=(const CopierShifterTemplate&) = delete;
  virtual ~CopierShifterTemplate() {
    delete copier;
    delete converter;
  }

  bool CopyRows(const S* source, D* destination, size_t count, size_t rows,
                ptrdiff_t sourceStride, ptrdiff_t destinationStride) const {
    return copier != nullptr &&
           copier->CopyRows(source, destination, count, rows, sourceStride, destinationStride);
  }

  ConvertorTemplate<S, D>* converter = nullptr;
  CopierTemplate<S, D>* copier = nullptr;
};
