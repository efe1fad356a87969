/*
 * Checks table look-ups on planes of 8-bit and 16-bit samples, where the input sample is the index
 * and the table entry is the output. The first test runs full 256-entry tables through
 * BufferToolsGeneric and probes arguments that must be refused. The second hands short tables to
 * three implementations through a common BufferTools pointer and holds them to the same
 * hand-worked results.
 */
#include <gtest/gtest.h>

#include <numeric>

#include "BufferToolsTestSupport.h"
#include "processing/BufferToolsIPP.h"

namespace {

using bttest::Plane;

TEST(BufferToolsLookUp, IdentityAndInvertingTables) {
  BufferToolsGeneric tools(0);
  std::vector<uint8_t> identity(256), invert(256);
  std::iota(identity.begin(), identity.end(), 0);
  for (int v = 0; v < 256; ++v) invert[v] = static_cast<uint8_t>(255 - v);

  Plane<uint8_t> p(19, 3, 2);
  p.Randomise(6, 0, 255);
  // Set after the random fill, so that both ends of the table are certain to be read.
  p.At(0, 0) = 0;
  p.At(1, 0) = 255;
  const auto original = p.Samples();
  // Source and destination are the same buffer here, so an identity table must leave the samples
  // as they were.
  EXPECT_TRUE(tools.LookUp8u(p.Data(), p.Data(), identity.data(), 256, 19, 3, p.stride, p.stride));
  EXPECT_EQ(p.Samples(), original);

  Plane<uint8_t> out(19, 3);
  EXPECT_TRUE(
      tools.LookUp8u(p.Data(), out.Data(), invert.data(), 256, 19, 3, p.stride, out.stride));
  EXPECT_EQ(out.At(0, 0), 255);
  EXPECT_EQ(out.At(1, 0), 0);
  for (size_t i = 0; i < original.size(); ++i) EXPECT_EQ(out.Samples()[i], 255 - original[i]);

  // A null table, a null source and a table length of zero must each be reported by returning
  // false.
  EXPECT_FALSE(tools.LookUp8u(p.Data(), out.Data(), nullptr, 256, 19, 3, p.stride, out.stride));
  EXPECT_FALSE(tools.LookUp8u(nullptr, out.Data(), invert.data(), 256, 19, 3, 19, out.stride));
  EXPECT_FALSE(tools.LookUp8u(p.Data(), out.Data(), invert.data(), 0, 19, 3, p.stride, out.stride));
}

TEST(BufferToolsLookUp, ShortTablesClampSamplesBeyondTheirEnd) {
  // A 12-bit table over 16-bit data: samples below 4096 map as usual, samples above read
  // the last entry instead of memory past the table.
  std::vector<uint16_t> table(4096);
  // The largest entry is 4095 * 16 = 65520, which still fits 16 bits.
  for (int v = 0; v < 4096; ++v) table[v] = static_cast<uint16_t>(v * 16);
  Plane<uint16_t> src(
      10, 2, {0, 1, 4095, 4096, 65535, 100, 200, 300, 400, 500, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0});
  Plane<uint16_t> dst(10, 2);
  const std::vector<uint16_t> clamped = {0, 16, 65520, 65520, 65520, 1600, 3200, 4800, 6400, 8000};
  BufferToolsGeneric generic(0);
  BufferToolsMMX vectorised(0);
  BufferToolsIPP kit(0);
  for (BufferTools* tools : {static_cast<BufferTools*>(&generic),
                             static_cast<BufferTools*>(&vectorised),
                             static_cast<BufferTools*>(&kit)}) {
    EXPECT_TRUE(tools->LookUp16u(src.Data(), dst.Data(), table.data(), 4096, 10, 2, src.stride,
                                 dst.stride));
    EXPECT_EQ(dst.Row(0), clamped) << tools->GetName();
    // The second row starts with sample 9, and 9 * 16 = 144, so this shows that the look-up moved
    // on to the next row correctly.
    EXPECT_EQ(dst.At(0, 1), 144) << tools->GetName();
    // In place, and with a table whose length is no power of two.
    Plane<uint16_t> inPlace = src;
    EXPECT_TRUE(tools->LookUp16u(inPlace.Data(), inPlace.Data(), table.data(), 4096, 10, 2,
                                 inPlace.stride, inPlace.stride));
    EXPECT_EQ(inPlace.Row(0), clamped) << tools->GetName();
    // With 3000 entries the last index is 2999, so 4095, 4096 and 65535 all read 2999 * 16 =
    // 47984. Masking the index instead of clamping it would fail here.
    EXPECT_TRUE(tools->LookUp16u(src.Data(), dst.Data(), table.data(), 3000, 10, 2, src.stride,
                                 dst.stride));
    EXPECT_EQ(dst.Row(0), std::vector<uint16_t>({0, 16, 47984, 47984, 47984, 1600, 3200, 4800,
                                                 6400, 8000}))
        << tools->GetName();
  }
  // The same clamp for 8-bit data and a table of 16 entries.
  std::vector<uint8_t> small(16);
  // Entries run from 100 to 115. Sample 15 is the last index inside the table, and 16 and 255 must
  // repeat its value, 115.
  std::iota(small.begin(), small.end(), 100);
  Plane<uint8_t> s8(4, 1, {0, 15, 16, 255}), d8(4, 1);
  for (BufferTools* tools : {static_cast<BufferTools*>(&generic),
                             static_cast<BufferTools*>(&vectorised),
                             static_cast<BufferTools*>(&kit)}) {
    EXPECT_TRUE(tools->LookUp8u(s8.Data(), d8.Data(), small.data(), 16, 4, 1, 4, 4));
    EXPECT_EQ(d8.Row(0), std::vector<uint8_t>({100, 115, 115, 115})) << tools->GetName();
  }
}

}  // namespace
