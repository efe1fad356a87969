/*
 * These tests run the square-window filters of the portable, SSE and kit variants through one
 * dispatcher and compare the results. The portable variant is checked first, against a slow
 * reference that sorts the samples of a window; its output then serves as the expected result for
 * the other two. Seeds are fixed numbers that advance from case to case, so a failing case repeats
 * on the next run. Further tests pin hand-worked values, wide sums, refused arguments and the
 * numbered morphology modes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "BufferToolsTestSupport.h"
#include "processing/BufferToolsIPP.h"

namespace {

using bttest::Plane;

// The values index kFilterNames, so both lists must keep the same order.
enum FilterOp { kBox, kErode, kDilate, kMedian, kGradient };
const char* const kFilterNames[] = {"box", "erode", "dilate", "median", "gradient"};

// Picks the 8-bit or 16-bit method from the sample size. The choice is made with if constexpr
// because the pointers of one sample type do not convert to the other's, so the branch not taken
// must be discarded at compile time. Strides are passed in bytes, width and height in samples.
template <class T>
bool RunFilter(BufferTools& tools, FilterOp op, const Plane<T>& src, Plane<T>& dst, int32_t n) {
  const int32_t w = src.width, h = src.height;
  if constexpr (sizeof(T) == 1) {
    switch (op) {
      case kBox:
        return tools.FilterBox8u(src.Data(), dst.Data(), w, h, n, src.stride, dst.stride);
      case kErode:
        return tools.Erode8u(src.Data(), dst.Data(), w, h, n, src.stride, dst.stride);
      case kDilate:
        return tools.Dilate8u(src.Data(), dst.Data(), w, h, n, src.stride, dst.stride);
      case kMedian:
        return tools.FilterMedian8u(src.Data(), dst.Data(), w, h, n, src.stride, dst.stride);
      case kGradient:
        return tools.MorphGradient8u(src.Data(), dst.Data(), w, h, n, src.stride, dst.stride);
    }
  } else {
    switch (op) {
      case kBox:
        return tools.FilterBox16u(src.Data(), dst.Data(), w, h, n, src.stride, dst.stride);
      case kErode:
        return tools.Erode16u(src.Data(), dst.Data(), w, h, n, src.stride, dst.stride);
      case kDilate:
        return tools.Dilate16u(src.Data(), dst.Data(), w, h, n, src.stride, dst.stride);
      case kMedian:
        return tools.FilterMedian16u(src.Data(), dst.Data(), w, h, n, src.stride, dst.stride);
      case kGradient:
        return tools.MorphGradient16u(src.Data(), dst.Data(), w, h, n, src.stride, dst.stride);
    }
  }
  // Reached when op is none of the listed filters; callers see it as a refusal.
  return false;
}

// Straight from the definition: the window of (x, y) covers x - (n - n/2 - 1) .. x + n/2.
template <class T>
std::vector<T> Reference(FilterOp op, const Plane<T>& src, int32_t n) {
  // The window leans right and down for even n: n = 4 gives low 1 and high 2, so x = 1 covers
  // columns 0 to 3. For n = 3 both are 1.
  const int32_t w = src.width, h = src.height, low = n - n / 2 - 1, high = n / 2;
  std::vector<T> out;
  // Windows of 1 or less, or larger than the plane in either direction, have no interior at all.
  // For n = -1 low would be -2, so this test has to come before the range checks.
  const bool fits = n > 1 && w >= n && h >= n;
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      // With w = 5 and n = 4, x may be 1 or 2, which is w - n + 1 = 2 positions.
      const bool interior = fits && x >= low && x < w - high && y >= low && y < h - high;
      if (!interior) {
        // Border samples are copied from the source, except for the gradient, where they become
        // zero. This also defines the whole result when nothing fits.
        out.push_back(op == kGradient ? T(0) : src.At(x, y));
        continue;
      }
      // 64-bit elements let the box sum and the gradient difference be formed without wrapping in
      // the sample type.
      std::vector<int64_t> window;
      for (int32_t r = y - low; r <= y + high; ++r)
        for (int32_t c = x - low; c <= x + high; ++c) window.push_back(src.At(c, r));
      // One sort serves four filters: the minimum is at the front, the maximum at the back and the
      // median in the middle. The box sum does not depend on the order.
      std::sort(window.begin(), window.end());
      int64_t v = 0;
      switch (op) {
        case kBox:
          for (int64_t s : window) v += s;
          // The mean is truncated, not rounded.
          v /= static_cast<int64_t>(window.size());
          break;
        case kErode:
          v = window.front();
          break;
        case kDilate:
          v = window.back();
          break;
        case kMedian:
          // An even count takes the upper of the two middle samples: for n = 2 there are four, and
          // index 2 is the third smallest.
          v = window[window.size() / 2];
          break;
        case kGradient:
          v = window.back() - window.front();
          break;
      }
      out.push_back(static_cast<T>(v));
    }
  }
  return out;
}

// The sizes include exact fits and misfits: 4x4 with n = 4 has one interior sample, while 3x9 has
// none from n = 4 up. The window sizes -1, 0 and 1 must succeed too, giving a copy, or zeros for
// the gradient.
template <class T>
void CheckAgainstReference(BufferTools& tools, uint32_t seed, int64_t maxValue) {
  for (FilterOp op : {kBox, kErode, kDilate, kMedian, kGradient}) {
    for (int32_t n : {-1, 0, 1, 2, 3, 4, 5, 7}) {
      for (auto [w, h] : {std::pair{4, 4}, std::pair{5, 5}, std::pair{11, 6}, std::pair{3, 9}}) {
        SCOPED_TRACE(testing::Message() << kFilterNames[op] << " n=" << n << " " << w << "x" << h);
        // Source and destination get different padding, so a filter that uses one stride for both
        // is caught.
        Plane<T> src(w, h, 2), dst(w, h, 1);
        src.Randomise(seed++, 0, maxValue);
        ASSERT_TRUE(RunFilter(tools, op, src, dst, n));
        EXPECT_EQ(dst.Samples(), Reference(op, src, n));
      }
    }
  }
}

TEST(BufferToolsFilters, PortableOperationsFollowTheirDefinitions) {
  BufferToolsGeneric tools(0);
  CheckAgainstReference<uint8_t>(tools, 100, 255);
  CheckAgainstReference<uint16_t>(tools, 200, 65535);
  // Few distinct values exercise the partition with many equal samples.
  CheckAgainstReference<uint8_t>(tools, 300, 2);
}

TEST(BufferToolsFilters, WorkedExamples) {
  BufferToolsGeneric tools(0);
  Plane<uint8_t> box(3, 3, {1, 2, 3, 1, 2, 3, 1, 2, 2}), out(3, 3);  // sum 17
  ASSERT_TRUE(tools.FilterBox8u(box.Data(), out.Data(), 3, 3, 3, 3, 3));
  // 17 / 9 is 1 after truncation; rounding to nearest would give 2.
  EXPECT_EQ(out.At(1, 1), 1);
  Plane<uint8_t> nine(3, 3, {1, 9, 2, 8, 3, 7, 4, 6, 5});
  ASSERT_TRUE(tools.FilterMedian8u(nine.Data(), out.Data(), 3, 3, 3, 3, 3));
  // The samples are 1 to 9 in mixed order, so index 4 of the sorted window is 5.
  EXPECT_EQ(out.At(1, 1), 5);
  Plane<uint8_t> four(2, 2, {4, 1, 3, 2}), out2(2, 2);
  ASSERT_TRUE(tools.FilterMedian8u(four.Data(), out2.Data(), 2, 2, 2, 2, 2));
  // For n = 2 the window starts at the sample itself, so (0, 0) is the one interior position.
  // Sorted 1, 2, 3, 4 gives the upper middle value, 3.
  EXPECT_EQ(out2.At(0, 0), 3);
  Plane<uint16_t> extremes(3, 3, {0, 0, 0, 0, 65535, 0, 0, 0, 0}), out16(3, 3);
  // Three 16-bit samples make a row of 6 bytes, hence the strides of 6.
  ASSERT_TRUE(tools.MorphGradient16u(extremes.Data(), out16.Data(), 3, 3, 3, 6, 6));
  EXPECT_EQ(out16.Samples(), std::vector<uint16_t>({0, 0, 0, 0, 65535, 0, 0, 0, 0}));
}

TEST(BufferToolsFilters, LargeSixteenBitBoxWindowsDoNotOverflow) {
  // 200 x 200 x 65535 exceeds a 32-bit sum.
  BufferToolsGeneric generic(0);
  BufferToolsMMX sse(0);
  Plane<uint16_t> src(201, 200), dst(201, 200);
  src.Fill(65535);
  for (BufferTools* tools :
       {static_cast<BufferTools*>(&generic), static_cast<BufferTools*>(&sse)}) {
    ASSERT_TRUE(tools->FilterBox16u(src.Data(), dst.Data(), 201, 200, 200, src.stride, dst.stride));
    // The full sum is 2,621,400,000, above the signed 32-bit maximum of 2,147,483,647. With n =
    // 200, low is 99 and high is 100, so a 201 x 200 plane has just two interior samples, (99, 99)
    // and (100, 99).
    EXPECT_EQ(dst.At(99, 99), 65535);
    EXPECT_EQ(dst.At(100, 99), 65535);
  }
}

TEST(BufferToolsFilters, InPlaceAndNullAreRefused) {
  BufferToolsGeneric generic(0);
  BufferToolsMMX sse(0);
  Plane<uint8_t> p8(8, 8);
  Plane<uint16_t> p16(8, 8);
  for (BufferTools* tools :
       {static_cast<BufferTools*>(&generic), static_cast<BufferTools*>(&sse)}) {
    for (FilterOp op : {kBox, kErode, kDilate, kMedian, kGradient}) {
      // The same plane is source and destination. A window filter reads neighbours that an
      // in-place run would already have overwritten, so the call must answer false.
      EXPECT_FALSE(RunFilter(*tools, op, p8, p8, 3)) << kFilterNames[op];
      EXPECT_FALSE(RunFilter(*tools, op, p16, p16, 3)) << kFilterNames[op];
    }
    EXPECT_FALSE(tools->Erode8u(nullptr, p8.Data(), 8, 8, 3, 8, 8));
    EXPECT_FALSE(tools->FilterMedian16u(p16.Data(), nullptr, 8, 8, 3, 16, 16));
  }
}

TEST(BufferToolsMorphology, OpeningRemovesASpeckAndClosingFillsAHole) {
  BufferToolsGeneric tools(0);
  Plane<uint8_t> dark(7, 7), bright(7, 7), out(7, 7);
  dark.Fill(10);
  dark.At(3, 3) = 200;
  bright.Fill(200);
  bright.At(3, 3) = 10;
  // Mode 4 erodes and then dilates. With n = 3, each window that reaches the single 200 also holds
  // a 10, so the erosion removes it and the dilation has nothing to restore. Mode 5 is the mirror
  // case, dilating first.
  ASSERT_TRUE(tools.Morphology8u(4, dark.Data(), out.Data(), 7, 7, 3, 7, 7));
  EXPECT_EQ(out.Samples(), std::vector<uint8_t>(49, 10));
  ASSERT_TRUE(tools.Morphology8u(5, bright.Data(), out.Data(), 7, 7, 3, 7, 7));
  EXPECT_EQ(out.Samples(), std::vector<uint8_t>(49, 200));

  // Modes 0..3 and 6 are the single operations; a temporary of the caller's works too.
  Plane<uint16_t> src(9, 6, 1), viaMode(9, 6), direct(9, 6), tmp(9, 6, 3);
  src.Randomise(11, 0, 65535);
  // The position in this array is the mode number, so the order is part of the check.
  const FilterOp modes[] = {kErode, kDilate, kBox, kGradient};
  for (int32_t mode = 0; mode < 4; ++mode) {
    ASSERT_TRUE(
        tools.Morphology16u(mode, src.Data(), viaMode.Data(), 9, 6, 3, src.stride, viaMode.stride));
    ASSERT_TRUE(RunFilter<uint16_t>(tools, modes[mode], src, direct, 3));
    EXPECT_EQ(viaMode.Samples(), direct.Samples()) << mode;
  }
  ASSERT_TRUE(
      tools.Morphology16u(6, src.Data(), viaMode.Data(), 9, 6, 3, src.stride, viaMode.stride));
  // The median of mode 6 is compared with the reference directly, not with the portable median
  // method.
  EXPECT_EQ(viaMode.Samples(), Reference(kMedian, src, 3));
  ASSERT_TRUE(
      tools.Morphology16u(4, src.Data(), viaMode.Data(), 9, 6, 3, src.stride, viaMode.stride));
  // Here the caller supplies the intermediate plane, with a stride of its own; the result must
  // equal mode 4, which is called without one.
  ASSERT_TRUE(tools.Open16u(src.Data(), direct.Data(), tmp.Data(), 9, 6, 3, src.stride,
                            direct.stride, tmp.stride));
  EXPECT_EQ(viaMode.Samples(), direct.Samples());

  Plane<uint8_t> untouched(7, 7);
  // The value 42 is a marker: after a refused mode the destination must still hold it everywhere.
  untouched.Fill(42);
  EXPECT_FALSE(tools.Morphology8u(7, dark.Data(), untouched.Data(), 7, 7, 3, 7, 7));
  EXPECT_FALSE(tools.Morphology8u(-1, dark.Data(), untouched.Data(), 7, 7, 3, 7, 7));
  EXPECT_EQ(untouched.Samples(), std::vector<uint8_t>(49, 42));
}

// The vectorised variant must give the portable results for every size, window and
// sample range, including rows that are not a whole number of vectors.
template <class T>
void CompareVariants(int64_t lo, int64_t hi, uint32_t seed) {
  BufferToolsGeneric generic(0);
  BufferToolsMMX sse(0);
  for (FilterOp op : {kBox, kErode, kDilate, kMedian, kGradient}) {
    for (int32_t n : {1, 2, 3, 4, 5, 6, 7, 9}) {
      for (const bttest::Size& size : bttest::ComparisonSizes()) {
        SCOPED_TRACE(testing::Message() << kFilterNames[op] << " n=" << n << " " << size.width
                                        << "x" << size.height << " pad " << size.pad);
        Plane<T> src(size.width, size.height, size.pad);
        src.Randomise(seed++, lo, hi);
        Plane<T> expected(size.width, size.height, size.pad + 1);
        // A range of 0 to 0 can only yield zeros. Copying the plane afterwards gives both variants
        // identical starting bytes, padding included.
        expected.Randomise(seed, 0, 0);
        Plane<T> actual = expected;
        ASSERT_TRUE(RunFilter(generic, op, src, expected, n));
        ASSERT_TRUE(RunFilter(sse, op, src, actual, n));
        // The whole buffers are compared, not just the samples, so a vector store that spills into
        // the row padding is noticed.
        ASSERT_EQ(actual.bytes, expected.bytes);
      }
    }
  }
}

// Run with every instruction set and capped to SSE2 (the 3 x 3 median has a wider body).
class BufferToolsFiltersSse : public bttest::CappedInstructionSets {};
BTTEST_INSTANTIATE_CAPS(BufferToolsFiltersSse);

TEST_P(BufferToolsFiltersSse, SameResultsAsPortable8u) {
  CompareVariants<uint8_t>(0, 255, 1000);
  CompareVariants<uint8_t>(250, 255, 2000);  // near the top: unsigned compares matter
}

TEST_P(BufferToolsFiltersSse, SameResultsAsPortable16u) {
  CompareVariants<uint16_t>(0, 65535, 3000);
  CompareVariants<uint16_t>(32760, 32780, 4000);  // around the sign bit of 16-bit lanes
}

// Rows longer than the chunks the minimum and maximum work in, ending in a whole chunk, a
// chunk narrower than one vector and one wider.
TEST_P(BufferToolsFiltersSse, LongRowsSameAsPortable) {
  BufferToolsGeneric generic(0);
  BufferToolsMMX sse(0);
  uint32_t seed = 6000;
  for (FilterOp op : {kBox, kErode, kDilate, kMedian, kGradient}) {
    for (int32_t n : {3, 5}) {
      // A row has width - n + 1 interior samples, so these widths give 1024, 1034, and 1098 for n
      // = 3 or 1096 for n = 5. Beyond 1024 that leaves 0, 10, and 74 or 72 samples.
      for (int32_t width : {1024 + n - 1, 1034 + n - 1, 1100}) {
        SCOPED_TRACE(testing::Message() << kFilterNames[op] << " n=" << n << " width " << width);
        Plane<uint8_t> src8(width, 6, 1), want8(width, 6), got8(width, 6);
        Plane<uint16_t> src16(width, 6, 1), want16(width, 6), got16(width, 6);
        src8.Randomise(seed++, 0, 255);
        src16.Randomise(seed++, 0, 65535);
        ASSERT_TRUE(RunFilter(generic, op, src8, want8, n));
        ASSERT_TRUE(RunFilter(sse, op, src8, got8, n));
        EXPECT_EQ(got8.Samples(), want8.Samples());
        ASSERT_TRUE(RunFilter(generic, op, src16, want16, n));
        ASSERT_TRUE(RunFilter(sse, op, src16, got16, n));
        EXPECT_EQ(got16.Samples(), want16.Samples());
      }
    }
  }
}

// The box filter's window sums stay in vector lanes up to 16 x 16 windows, with a division
// chosen per window size: its quotients must be exact up to the largest sums (every sample
// at the top), and the sizes beyond take the general body.
TEST(BufferToolsFiltersBox, WindowsAtTheLaneLimitsAreExact) {
  BufferToolsGeneric generic(0);
  BufferToolsMMX sse(0);
  BufferToolsIPP kit(0);
  uint32_t seed = 5000;
  // For 8-bit samples the largest sum at n = 16 is 256 * 255 = 65280, which still fits an unsigned
  // 16-bit lane; at n = 17 it is 289 * 255 = 73695 and does not.
  for (int32_t n : {8, 9, 13, 14, 15, 16, 17}) {
    // Pass 0 has every sample at the maximum, pass 1 draws from the full range and pass 2 from a
    // narrow band at the top, where sums are large but differ.
    for (int pass = 0; pass < 3; ++pass) {
      SCOPED_TRACE(testing::Message() << "n=" << n << " pass " << pass);
      // Whatever n is, the interior is 30 columns by 5 rows, because (n + 29) - n + 1 = 30 and (n
      // + 4) - n + 1 = 5.
      Plane<uint8_t> src8(n + 29, n + 4, 3), want8(n + 29, n + 4), got8(n + 29, n + 4);
      Plane<uint16_t> src16(n + 29, n + 4, 3), want16(n + 29, n + 4), got16(n + 29, n + 4);
      if (pass == 0) {
        src8.Fill(255);
        src16.Fill(65535);
      } else {
        src8.Randomise(seed++, pass == 1 ? 0 : 240, 255);
        src16.Randomise(seed++, pass == 1 ? 0 : 65000, 65535);
      }
      ASSERT_TRUE(RunFilter(generic, kBox, src8, want8, n));
      ASSERT_TRUE(RunFilter(generic, kBox, src16, want16, n));
      for (BufferTools* tools :
           {static_cast<BufferTools*>(&sse), static_cast<BufferTools*>(&kit)}) {
        ASSERT_TRUE(RunFilter(*tools, kBox, src8, got8, n));
        EXPECT_EQ(got8.Samples(), want8.Samples()) << tools->GetName();
        ASSERT_TRUE(RunFilter(*tools, kBox, src16, got16, n));
        EXPECT_EQ(got16.Samples(), want16.Samples()) << tools->GetName();
      }
    }
  }
}

}  // namespace
