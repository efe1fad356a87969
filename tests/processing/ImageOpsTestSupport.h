/*
 * Reads and writes single samples of a 2D buffer and builds small test images from a function of
 * component, x and y. Accesses go through the plane pointer, RowOffset and the sample size, so
 * padded rows work without the tests knowing the stride. Filling goes through Set and reading back
 * through Get or PlaneSamples, with int64_t as the common sample type; float samples have their
 * own pair, GetF and SetF.
 */
#pragma once
// Small images for the whole-buffer operations, look-up tables and 2D algorithm tests.

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "image/ZDBuffer.h"

namespace imgtest {

inline int64_t Get(const ZDBuffer2D& b, int c, int x, int y) {
  const uint8_t* p = b.planes[c] + b.RowOffset(y) + static_cast<size_t>(x) * b.GetStorageBytes();
  switch (b.GetStorageBytes()) {
    case 1: return b.isUnsigned ? int64_t{*p} : int64_t{static_cast<int8_t>(*p)};
    case 2: {
      uint16_t v;
      std::memcpy(&v, p, 2);
      return b.isUnsigned ? int64_t{v} : int64_t{static_cast<int16_t>(v)};
    }
    default: {
      uint32_t v;
      std::memcpy(&v, p, 4);
      return v;
    }
  }
}

inline float GetF(const ZDBuffer2D& b, int c, int x, int y) {
  float f;
  std::memcpy(&f, b.planes[c] + b.RowOffset(y) + static_cast<size_t>(x) * 4, 4);
  return f;
}

// Keeps only the low bits of v: -1 in a 2-byte sample is stored as 65535, which Get returns as -1
// when isUnsigned is false.
inline void Set(ZDBuffer2D& b, int c, int x, int y, int64_t v) {
  uint8_t* p = b.planes[c] + b.RowOffset(y) + static_cast<size_t>(x) * b.GetStorageBytes();
  if (b.GetStorageBytes() == 1) {
    *p = static_cast<uint8_t>(v);
  } else if (b.GetStorageBytes() == 2) {
    const auto s = static_cast<uint16_t>(v);
    std::memcpy(p, &s, 2);
  } else {
    const auto s = static_cast<uint32_t>(v);
    std::memcpy(p, &s, 4);
  }
}

inline void SetF(ZDBuffer2D& b, int c, int x, int y, float v) {
  std::memcpy(b.planes[c] + b.RowOffset(y) + static_cast<size_t>(x) * 4, &v, 4);
}

// Every sample of every component set to f(component, x, y).
inline void FillBy(ZDBuffer2D& b, const std::function<int64_t(int, int, int)>& f) {
  for (int c = 0; c < b.components; ++c)
    for (int y = 0; y < b.height; ++y)
      for (int x = 0; x < b.width; ++x) Set(b, c, x, y, f(c, x, y));
}

// An allocated image (default alignment, so rows are padded) with every sample f(c, x, y).
inline void Make(ZDImage& img, int w, int h, int comps, int bits,
                 const std::function<int64_t(int, int, int)>& f, bool isUnsigned = true) {
  img.AllocateImage(w, h, comps, bits, 0);
  img.isUnsigned = isUnsigned;
  FillBy(img, f);
}

// Lists the samples row by row with x running fastest and leaves out row padding, so images with
// different strides compare equal.
inline std::vector<int64_t> PlaneSamples(const ZDBuffer2D& b, int c) {
  std::vector<int64_t> v;
  for (int y = 0; y < b.height; ++y)
    for (int x = 0; x < b.width; ++x) v.push_back(Get(b, c, x, y));
  return v;
}

}  // namespace imgtest
