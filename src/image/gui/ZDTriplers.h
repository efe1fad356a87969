// Turn one gray plane into interleaved R, G, B bytes for display, each sample converted once
// and written three times.
#pragma once

#include <cstddef>
#include <cstdint>

#include "image/ZDPixelConvert.h"

// Copies 8-bit samples unchanged into R, G and B.
template <typename T>
class SimpleTriplerTemplate {
 public:
  virtual ~SimpleTriplerTemplate() = default;
  virtual void Begin() {}
  virtual void End() {}

  bool Convert(const T* source, T* destination, size_t width, size_t rows, ptrdiff_t sourceStride,
               ptrdiff_t destinationStride) {
    Begin();
    const auto* s = reinterpret_cast<const uint8_t*>(source);
    auto* d = reinterpret_cast<uint8_t*>(destination);
    for (size_t r = 0; r < rows; ++r, s += sourceStride, d += destinationStride) {
      const T* in = reinterpret_cast<const T*>(s);
      T* out = reinterpret_cast<T*>(d);
      for (size_t x = 0; x < width; ++x) out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = in[x];
    }
    End();
    return true;
  }
};

template <typename S, typename D>
class TriplerTemplateBase {
 public:
  virtual ~TriplerTemplateBase() = default;
  virtual bool Convert(const S* source, D* destination, size_t width, size_t rows,
                       ptrdiff_t sourceStride, ptrdiff_t destinationStride) = 0;
};

// Converts each sample with a sample converter (a shifter, not owned) and writes the result
// into R, G and B.
template <typename S, typename D>
class TriplerTemplateSerial : public TriplerTemplateBase<S, D> {
 public:
  explicit TriplerTemplateSerial(const ConvertorTemplate<S, D>* converter)
      : converter_(converter) {}
  virtual void Begin() {}
  virtual void End() {}

  bool Convert(const S* source, D* destination, size_t width, size_t rows, ptrdiff_t sourceStride,
               ptrdiff_t destinationStride) override {
    if (converter_ == nullptr) return false;
    Begin();
    const auto* s = reinterpret_cast<const uint8_t*>(source);
    auto* d = reinterpret_cast<uint8_t*>(destination);
    for (size_t r = 0; r < rows; ++r, s += sourceStride, d += destinationStride) {
      D* out = reinterpret_cast<D*>(d);
      // The first channel takes the converted row; the other two copy it.
      converter_->ConvertStrided(reinterpret_cast<const S*>(s), 1, out, 3, width);
      for (size_t x = 0; x < width; ++x) out[3 * x + 1] = out[3 * x + 2] = out[3 * x];
    }
    End();
    return true;
  }

 private:
  const ConvertorTemplate<S, D>* converter_;
};
