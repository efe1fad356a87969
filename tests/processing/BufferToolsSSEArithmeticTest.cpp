/*
 * Holds the vectorised addition and subtraction, with and without an offset, to the results of the
 * portable class. One template runs both classes on identical random planes for each operation,
 * offset, buffer layout and size, and compares the bytes of all the planes involved. The tests
 * choose sample ranges near the limits of the type, and a last test checks that null addresses are
 * refused.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "BufferToolsTestSupport.h"

namespace {

using bttest::Plane;

// The values index kOpNames, so both lists must keep the same order.
enum Op { kAdd, kSubtract, kAddWithOffset, kSubtractWithOffset };
const char* const kOpNames[] = {"add", "subtract", "add with offset", "subtract with offset"};

// Maps an operation to the entry point for the sample size of T. The offset is ignored by the
// plain operations; a value outside the enum ends in false, which the caller reports as a failure.
template <class T>
bool Run(BufferTools& tools, Op op, const T* a, const T* b, T* d, int32_t offset, int32_t w,
         int32_t h, int32_t sa, int32_t sb, int32_t sd) {
  if constexpr (sizeof(T) == 1) {
    switch (op) {
      case kAdd:
        return tools.Add8u(a, b, d, w, h, sa, sb, sd);
      case kSubtract:
        return tools.Subtract8u(a, b, d, w, h, sa, sb, sd);
      case kAddWithOffset:
        return tools.AddWithOffset8u(a, b, d, offset, w, h, sa, sb, sd);
      case kSubtractWithOffset:
        return tools.SubtractWithOffset8u(a, b, d, offset, w, h, sa, sb, sd);
    }
  } else {
    switch (op) {
      case kAdd:
        return tools.Add16u(a, b, d, w, h, sa, sb, sd);
      case kSubtract:
        return tools.Subtract16u(a, b, d, w, h, sa, sb, sd);
      case kAddWithOffset:
        return tools.AddWithOffset16u(a, b, d, offset, w, h, sa, sb, sd);
      case kSubtractWithOffset:
        return tools.SubtractWithOffset16u(a, b, d, offset, w, h, sa, sb, sd);
    }
  }
  return false;
}

// Where the result goes: its own buffer, over either source, or the same source twice.
enum Layout { kSeparate, kOverFirst, kOverSecond, kSameSourceTwice };

template <class T>
void CompareArithmeticVariants(int64_t lo, int64_t hi, uint32_t seed) {
  BufferToolsGeneric generic(0);
  BufferToolsMMX sse(0);
  constexpr int32_t kMax = std::numeric_limits<T>::max();
  // Offsets inside the sample range, the bias of the volume differences, and offsets far
  // enough out that every result saturates.
  const int32_t offsets[] = {1,    -1,      kMax / 2, -(kMax / 2), kMax,      -kMax,
                             5000, -300000, 70000,    4 << 20,     INT32_MAX, INT32_MIN};
  for (Op op : {kAdd, kSubtract, kAddWithOffset, kSubtractWithOffset}) {
    for (int32_t offset : offsets) {
      // Plain addition and subtraction take no offset, so they run only for the first entry, 1,
      // and skip repeats of the same work.
      if ((op == kAdd || op == kSubtract) && offset != 1) continue;
      for (Layout layout : {kSeparate, kOverFirst, kOverSecond, kSameSourceTwice}) {
        for (const bttest::Size& size : bttest::ComparisonSizes()) {
          SCOPED_TRACE(testing::Message()
                       << kOpNames[op] << " offset " << offset << " layout " << layout << " "
                       << size.width << "x" << size.height << " pad " << size.pad);
          // The paddings pad, pad + 2 and pad + 1 give the planes different strides where rows are
          // not further aligned, so using the wrong one can show.
          Plane<T> a(size.width, size.height, size.pad), b(size.width, size.height, size.pad + 2);
          a.Randomise(seed++, lo, hi);
          b.Randomise(seed++, lo, hi);
          Plane<T> d(size.width, size.height, size.pad + 1);
          d.Randomise(seed++, 0, 0);
          // The planes are passed by value, so both classes start from the same bytes even when
          // the output overwrites a source. Returning all three buffers also exposes writes to
          // padding or to a source that should stay unchanged.
          auto run = [&](BufferTools& tools, Plane<T> a, Plane<T> b, Plane<T> d) {
            T* out = layout == kOverFirst ? a.Data() : layout == kOverSecond ? b.Data() : d.Data();
            const int32_t outStride = layout == kOverFirst    ? a.stride
                                      : layout == kOverSecond ? b.stride
                                                              : d.stride;
            // This has to be a reference: a copy would have its own address, and the call would
            // not see one buffer twice.
            const Plane<T>& second = layout == kSameSourceTwice ? a : b;
            // The lambda returns a value, which rules out the fatal ASSERT macros here.
            EXPECT_TRUE(Run(tools, op, a.Data(), second.Data(), out, offset, size.width,
                            size.height, a.stride, second.stride, outStride));
            return std::vector<std::vector<uint8_t>>{a.bytes, b.bytes, d.bytes};
          };
          ASSERT_EQ(run(sse, a, b, d), run(generic, a, b, d));
        }
      }
    }
  }
}

TEST(BufferToolsArithmeticSse, SameResultsAsPortable8u) {
  // After the full range, values of 0 to 2 push differences below zero, and 253 to 255 push sums
  // past the top: 253 + 253 = 506.
  CompareArithmeticVariants<uint8_t>(0, 255, 100);
  CompareArithmeticVariants<uint8_t>(0, 2, 200);
  CompareArithmeticVariants<uint8_t>(253, 255, 300);
}

TEST(BufferToolsArithmeticSse, SameResultsAsPortable16u) {
  CompareArithmeticVariants<uint16_t>(0, 65535, 400);
  CompareArithmeticVariants<uint16_t>(0, 2, 500);
  CompareArithmeticVariants<uint16_t>(65533, 65535, 600);
  // These values straddle 32768, where the top bit of a 16-bit sample changes.
  CompareArithmeticVariants<uint16_t>(32766, 32769, 700);
}

TEST(BufferToolsArithmeticSse, NullAddressesAreRefused) {
  BufferToolsMMX sse(0);
  Plane<uint16_t> a(8, 1), d(8, 1);
  // Strides are in bytes: 8 samples take 16 bytes here and 8 in the 8-bit call. The three calls
  // put the null in the second source, the first source and the destination.
  EXPECT_FALSE(sse.Add16u(a.Data(), nullptr, d.Data(), 8, 1, 16, 16, 16));
  EXPECT_FALSE(sse.SubtractWithOffset16u(nullptr, a.Data(), d.Data(), 5, 8, 1, 16, 16, 16));
  Plane<uint8_t> b(8, 1);
  EXPECT_FALSE(sse.AddWithOffset8u(b.Data(), b.Data(), nullptr, 5, 8, 1, 8, 8, 8));
}

}  // namespace
