#pragma once
// Small planes with padded rows for the buffer-operation tests, and the sizes over which
// the vectorised variant is compared with the portable one.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "image/ZDInstructionSet.h"
#include "processing/BufferTools.h"
#include "processing/BufferToolsGeneric.h"
#include "processing/BufferToolsMMX.h"

namespace bttest {

// The portable implementation every variant is compared with, shared by the test sources.
inline BufferToolsGeneric g_tools(0);

// One plane of samples whose rows may be longer than the width (padding bytes are part of
// the comparison, so a write outside the region shows).
template <class T>
struct Plane {
  Plane(int32_t w, int32_t h, int32_t padSamples = 0)
      : width(w),
        height(h),
        stride(static_cast<int32_t>((w + padSamples) * sizeof(T))),
        bytes(static_cast<size_t>(stride) * (h > 0 ? h : 0) + sizeof(T), 0) {}
  Plane(int32_t w, int32_t h, std::initializer_list<T> values) : Plane(w, h) {
    size_t i = 0;
    for (T v : values) At(static_cast<int32_t>(i % w), static_cast<int32_t>(i / w)) = v, ++i;
  }

  T* Data() { return reinterpret_cast<T*>(bytes.data()); }
  const T* Data() const { return reinterpret_cast<const T*>(bytes.data()); }
  T& At(int32_t x, int32_t y) {
    return *reinterpret_cast<T*>(bytes.data() + static_cast<size_t>(y) * stride + x * sizeof(T));
  }
  T At(int32_t x, int32_t y) const {
    T v;
    std::memcpy(&v, bytes.data() + static_cast<size_t>(y) * stride + x * sizeof(T), sizeof(T));
    return v;
  }
  std::vector<T> Row(int32_t y) const {
    std::vector<T> r;
    for (int32_t x = 0; x < width; ++x) r.push_back(At(x, y));
    return r;
  }
  std::vector<T> Samples() const {
    std::vector<T> all;
    for (int32_t y = 0; y < height; ++y) {
      auto r = Row(y);
      all.insert(all.end(), r.begin(), r.end());
    }
    return all;
  }
  void Fill(T v) {
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x) At(x, y) = v;
  }
  // Random samples in [lo, hi]; padding gets random bytes too.
  void Randomise(uint32_t seed, int64_t lo, int64_t hi) {
    std::mt19937 rng(seed);
    for (auto& b : bytes) b = static_cast<uint8_t>(rng());
    std::uniform_int_distribution<int64_t> dist(lo, hi);
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x) At(x, y) = static_cast<T>(dist(rng));
  }

  int32_t width;
  int32_t height;
  int32_t stride;
  std::vector<uint8_t> bytes;
};

// Region sizes for comparing the variants: around the 8- and 16-sample vector widths, with
// and without row padding.
struct Size {
  int32_t width;
  int32_t height;
  int32_t pad;
};

inline std::vector<Size> ComparisonSizes() {
  std::vector<Size> sizes;
  for (int32_t w : {1, 2, 3, 7, 8, 9, 15, 16, 17, 31, 32, 33, 40, 64, 65})
    for (int32_t pad : {0, 5}) sizes.push_back({w, w % 3 == 0 ? 5 : 11, pad});
  sizes.push_back({100, 37, 3});
  return sizes;
}

// A comparison run twice: with every instruction set the processor has, and capped to SSE2,
// so that the SSE2-only bodies are checked on processors that would take faster ones.
class CappedInstructionSets : public testing::TestWithParam<zdsimd::InstructionSet> {
 protected:
  void SetUp() override { previous_ = zdsimd::SetInstructionSetCap(GetParam()); }
  void TearDown() override { zdsimd::SetInstructionSetCap(previous_); }

 private:
  zdsimd::InstructionSet previous_ = zdsimd::InstructionSet::Avx2;
};

inline std::string CapName(const testing::TestParamInfo<zdsimd::InstructionSet>& info) {
  return info.param == zdsimd::InstructionSet::Sse2 ? "Sse2Only" : "Best";
}

}  // namespace bttest

#define BTTEST_INSTANTIATE_CAPS(Suite)                                                          \
  INSTANTIATE_TEST_SUITE_P(                                                                     \
      Caps, Suite, testing::Values(zdsimd::InstructionSet::Avx2, zdsimd::InstructionSet::Sse2), \
      bttest::CapName)
