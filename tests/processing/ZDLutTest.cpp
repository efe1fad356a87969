/*
 * Drives a lookup table through creation, direct writes, ramps and window fillers, then runs whole
 * pictures through it with ApplyLut. The table tests read results back with Entry and Entries,
 * while the ApplyLutTest cases build pictures with Make and compare single samples or planes. A
 * table must be created before anything can be written to it, and each Create starts afresh with
 * its own depths and component count. Steps that later checks depend on use ASSERT, so a failed
 * setup stops the test instead of producing misleading mismatches.
 */
#include "processing/ZDLut.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <tuple>
#include <utility>
#include <vector>

#include "ImageOpsTestSupport.h"
#include "processing/BufferToolsGeneric.h"
#include "processing/BufferToolsIPP.h"
#include "processing/BufferToolsMMX.h"

namespace {

using imgtest::Get;
using imgtest::Make;
using imgtest::PlaneSamples;

// The table is itself a picture one row high: the entry number is the x coordinate and the
// component is the plane.
int64_t Entry(const ZDLut& lut, int i, int comp = 0) { return Get(lut.GetTable(), comp, i, 0); }

// The range is half open: from is included and to is not, so Entries(lut, 10, 14) gives four
// values.
std::vector<int64_t> Entries(const ZDLut& lut, int from, int to, int comp = 0) {
  std::vector<int64_t> v;
  for (int i = from; i < to; ++i) v.push_back(Entry(lut, i, comp));
  return v;
}

TEST(ZDLut, IdentityTablesForEveryDepthPair) {
  ZDLut lut;
  ASSERT_TRUE(lut.Create(8, 8, 2, true));
  EXPECT_EQ(lut.GetInputBits(), 8);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(Entry(lut, i, 1), i);

  // Widening multiplies by 256 and does not stretch to full scale: entry 255 holds 65280, not
  // 65535.
  ASSERT_TRUE(lut.Create(8, 16, 1, true));
  for (int i = 0; i < 256; ++i) ASSERT_EQ(Entry(lut, i), i * 256);

  // Ramp of 256 over 65536 entries: rounds halves up, the top 128 entries would reach 256.
  ASSERT_TRUE(lut.Create(16, 8, 1, true));
  EXPECT_EQ(lut.GetInputBits(), 16);
  // Entry 127 is 127/256 = 0.496 and gives 0, entry 128 is exactly 0.5 and gives 1. In the same
  // way 383 is 1.496 and gives 1, while 384 is 1.5 and gives 2.
  EXPECT_EQ(Entries(lut, 126, 130), (std::vector<int64_t>{0, 0, 1, 1}));
  EXPECT_EQ(Entry(lut, 383), 1);
  EXPECT_EQ(Entry(lut, 384), 2);
  EXPECT_EQ(Entry(lut, 65407), 255);
  // 65408/256 is 255.5, which would round to 256, so this is the first entry that depends on the
  // clamp to 255.
  EXPECT_EQ(Entry(lut, 65408), 255);
  EXPECT_EQ(Entry(lut, 65535), 255);

  // 16 -> 16 bits takes the extended-precision ramp.
  ASSERT_TRUE(lut.Create(16, 16, 1, true));
  // The odd step of 251 varies both the high and the low byte of the index while keeping the loop
  // short. It stops at 65511, so the last entry is checked separately below.
  for (int i = 0; i < 65536; i += 251) ASSERT_EQ(Entry(lut, i), i);
  EXPECT_EQ(Entry(lut, 65535), 65535);

  // With the last argument false the table is allocated but holds zeros, one entry for each of the
  // 2^12 input values.
  ASSERT_TRUE(lut.Create(12, 12, 1, false));
  EXPECT_EQ(lut.GetTable().width, 4096);
  EXPECT_EQ(Entries(lut, 0, 4096), std::vector<int64_t>(4096, 0));
}

TEST(ZDLut, CreateRefusesDepthsAndComponentCountsAndReleasesFirst) {
  ZDLut lut;
  ASSERT_TRUE(lut.Create(8, 8, 1, true));
  // Each case puts one argument just outside its range: depths of 7 and 17 bits, and 0 and 5
  // components. The valid table made above is already gone after the first refusal, so a failed
  // Create does not keep the old contents.
  for (auto [in, out, comps] : {std::tuple{7, 8, 1}, std::tuple{17, 8, 1}, std::tuple{8, 7, 1},
                                std::tuple{8, 17, 1}, std::tuple{8, 8, 0}, std::tuple{8, 8, 5}}) {
    EXPECT_FALSE(lut.Create(in, out, comps, true)) << in << " " << out << " " << comps;
    EXPECT_FALSE(lut.IsValid());
    EXPECT_EQ(lut.GetInputBits(), 0);
  }
  // With no table left, both writers must refuse even a run of one entry at index 0.
  EXPECT_FALSE(lut.FillRange(0, 1, 1, 0));
  const int32_t one = 1;
  EXPECT_FALSE(lut.SetValues(0, &one, 1, 0));
}

TEST(ZDLut, WritersClampAndCheckTheWholeRunFirst) {
  ZDLut lut;
  ASSERT_TRUE(lut.Create(8, 12, 2, false));
  // With 12 output bits the limits are 0 and 4095: -5 is raised to 0, 4095 is kept, and 4096 and
  // 70000 are lowered to 4095.
  const int32_t values[] = {-5, 4095, 4096, 70000};
  ASSERT_TRUE(lut.SetValues(10, values, 4, 1));
  EXPECT_EQ(Entries(lut, 10, 14, 1), (std::vector<int64_t>{0, 4095, 4095, 4095}));
  EXPECT_EQ(Entry(lut, 10, 0), 0) << "other component untouched";

  // 254 + 3 = 257 passes the 256 entries by one. Entries 254 and 255 would have fitted, but the
  // run is refused as a whole, so a caller never gets a partial write.
  EXPECT_FALSE(lut.SetValues(254, values, 3, 0)) << "runs past the end";
  EXPECT_EQ(Entry(lut, 254), 0) << "nothing written";
  // A start at 256 is refused even for an empty run, because the start itself must be a valid
  // entry.
  EXPECT_FALSE(lut.SetValues(256, values, 0, 0));
  EXPECT_FALSE(lut.SetValues(0, nullptr, 1, 0));
  EXPECT_FALSE(lut.SetValue(0, 1, 2)) << "no third component";
  EXPECT_FALSE(lut.SetValue(0, 1, 4));

  // Runs longer than one chunk.
  ASSERT_TRUE(lut.FillRange(3, 100, 5000, 0));
  // Both neighbours of the run are read as well, so a chunk that starts early or ends late is
  // noticed. The value 5000 is clamped to 4095 as in SetValues.
  EXPECT_EQ(Entry(lut, 2), 0);
  EXPECT_EQ(Entries(lut, 3, 103), std::vector<int64_t>(100, 4095));
  EXPECT_EQ(Entry(lut, 103), 0);
  // The last entry alone is a valid run, since 255 + 1 = 256. The next call needs 200 + 57 = 257
  // and fails.
  EXPECT_TRUE(lut.FillRange(255, 0, 1, 0));
  EXPECT_FALSE(lut.FillRange(200, 57, 1, 0));
}

TEST(ZDLut, RampsRoundHalvesAwayFromZero) {
  ZDLut lut;
  ASSERT_TRUE(lut.Create(8, 8, 1, false));
  // The step is (10 - 0) / 4 = 2.5, so the end value is where a fifth entry would be and is not
  // written: 0, 2.5, 5, 7.5 become 0, 3, 5, 8.
  ASSERT_TRUE(lut.FillRamp(0, 4, 0, 10, 0));
  EXPECT_EQ(Entries(lut, 0, 4), (std::vector<int64_t>{0, 3, 5, 8}));
  // The rounding applies to the distance from the start value, not to the sum: -2.5 becomes -3 and
  // gives 7, -7.5 becomes -8 and gives 2. Rounding the sum 7.5 instead would give 8.
  ASSERT_TRUE(lut.FillRamp(4, 4, 10, 0, 0));
  EXPECT_EQ(Entries(lut, 4, 8), (std::vector<int64_t>{10, 7, 5, 2}));
  ASSERT_TRUE(lut.FillRamp(8, 40, 10, 10, 0));
  EXPECT_EQ(Entries(lut, 8, 48), std::vector<int64_t>(40, 10));
  // A descending ramp below 0 is clamped by the writer.
  ASSERT_TRUE(lut.FillRamp(48, 4, 1, -3, 0));
  // The unclamped values are 1, 0, -1 and -2.
  EXPECT_EQ(Entries(lut, 48, 52), (std::vector<int64_t>{1, 0, 0, 0}));
  EXPECT_FALSE(lut.FillRamp(250, 7, 0, 10, 0));
}

TEST(ZDLut, WindowFillerOnAFullAndANarrowWindow) {
  ZDLut lut;
  ASSERT_TRUE(lut.Create(12, 8, 1, false));
  // This window covers the whole 12-bit input, so its two ends must land exactly on 0 and 255 and
  // nothing between them may decrease.
  ASSERT_TRUE(lut.FillComponent(ZDLutWindowCenterWindowWidthFiller(2048, 4096, 12), 0));
  EXPECT_EQ(Entry(lut, 0), 0);
  EXPECT_EQ(Entry(lut, 4095), 255);
  for (int i = 1; i < 4096; ++i) ASSERT_LE(Entry(lut, i - 1), Entry(lut, i)) << i;

  // The window runs from 1000 - 0.5 - 249.5 = 750 to 1249. Entry 751 is 255/499 = 0.51, which
  // rounds to 1, and entry 1248 is 254.49, which rounds to 254, so a shift of one entry at either
  // edge fails the test.
  ASSERT_TRUE(lut.FillComponent(ZDLutWindowCenterWindowWidthFiller(1000, 500, 12), 0));
  EXPECT_EQ(Entries(lut, 0, 751), std::vector<int64_t>(751, 0));
  EXPECT_GT(Entry(lut, 751), 0);
  EXPECT_LT(Entry(lut, 1248), 255);
  EXPECT_EQ(Entries(lut, 1249, 4096), std::vector<int64_t>(4096 - 1249, 255));
}

// Pinned entries of 12-bit-input windows. The table is computed in single precision, as stored
// tables and pictures expect: at 1004, 1007 and 1016 of the 16-bit output the exact window
// (i - 750) / 499 lies just below a half and the float evaluation just at or above it. A window
// of width 1 meets the minimum run and becomes a step.
TEST(ZDLut, WindowFillerPinnedEntries) {
  // One window with its output depth, and the pairs of entry number and expected value to look up
  // in it.
  struct Case {
    int outBits;
    double centre, width;
    std::vector<std::pair<int, int64_t>> entries;
  };
  // For entry 1004 the exact result is 254 * 65535 / 499 = 33358.497, which would round to 33358,
  // yet 33359 is pinned. Changing the precision or the order of the arithmetic can therefore break
  // these values. Entry 1005, at 33489.83, is not near a half and serves as a plain check.
  const std::vector<Case> cases = {
      {16, 1000, 500, {{1004, 33359}, {1007, 33753}, {1016, 34935}, {1005, 33490}, {750, 0},
                       {1249, 65535}}},
      {8, 100, 1, {{99, 0}, {100, 255}, {4095, 255}}},
  };
  for (const Case& k : cases) {
    ZDLut lut;
    ASSERT_TRUE(lut.Create(12, k.outBits, 1, false));
    ASSERT_TRUE(lut.FillComponent(ZDLutWindowCenterWindowWidthFiller(k.centre, k.width, 12), 0));
    for (auto [i, expected] : k.entries)
      EXPECT_EQ(Entry(lut, i), expected) << k.centre << "/" << k.width << " entry " << i;
  }
}

TEST(ZDLut, ModalityFillerRescalesWindowsAndInverts) {
  // CT-like: value = i - 1024; window centre 40 width 400 covers -160 .. 239, i.e. 864 .. 1263.
  ZDLut lut;
  // The two components hold the same window, plain in 0 and inverted in 1, so they can be compared
  // entry by entry.
  ASSERT_TRUE(lut.Create(12, 8, 2, false));
  ASSERT_TRUE(lut.FillComponent(
      ZDLutModalityLutAndWindowCenterWindowWidthFiller(1.0, -1024.0, 40, 400, 0, 12, false), 0));
  ASSERT_TRUE(lut.FillComponent(
      ZDLutModalityLutAndWindowCenterWindowWidthFiller(1.0, -1024.0, 40, 400, 0, 12, true), 1));
  EXPECT_EQ(Entry(lut, 0, 0), 0);
  EXPECT_EQ(Entry(lut, 864, 0), 0);
  EXPECT_GT(Entry(lut, 866, 0), 0);
  EXPECT_EQ(Entry(lut, 1263, 0), 255);
  EXPECT_EQ(Entry(lut, 0, 1), 255) << "inverted: the lowest values are brightest";
  EXPECT_EQ(Entry(lut, 4095, 1), 0);
  // Each component is rounded on its own, so the sum may miss 255 by one.
  for (int i : {900, 1064, 1200}) EXPECT_NEAR(Entry(lut, i, 0) + Entry(lut, i, 1), 255, 1) << i;

  // The index offset moves the window: slope 2, offset 100 puts value 2 (i - 100) at the centre.
  ZDLut shifted;
  ASSERT_TRUE(shifted.Create(12, 8, 1, false));
  ASSERT_TRUE(shifted.FillComponent(
      ZDLutModalityLutAndWindowCenterWindowWidthFiller(2.0, 0.0, 1000, 2000, 100, 12, false), 0));
  // Entry 100 has value 0, the window's lower edge. Entry 600 has value 1000 and gives 1000/1999 *
  // 255 = 127.6, and entry 1100 has value 2000, past the upper edge at 1999.
  EXPECT_EQ(Entry(shifted, 100), 0);
  EXPECT_NEAR(Entry(shifted, 600), 128, 1);
  EXPECT_EQ(Entry(shifted, 1100), 255);
}

TEST(ZDLut, FillerRunsMapOntoTheirOutputRange) {
  ZDLut lut;
  ASSERT_TRUE(lut.Create(8, 8, 1, false));
  const ZDLutLinearFiller rising(1.0f, 0.0f);
  // The filler is evaluated from 0 to 1 with both ends included, unlike FillRamp: 11 entries make
  // 10 steps of 10, and the last one reaches 200.
  ASSERT_TRUE(lut.FillFromFiller(10, 11, 100, 200, rising, 0));
  EXPECT_EQ(Entries(lut, 10, 21),
            (std::vector<int64_t>{100, 110, 120, 130, 140, 150, 160, 170, 180, 190, 200}));
  ASSERT_TRUE(lut.FillFromFiller(30, 1, 0, 255, ZDLutLinearFiller(0.0f, 0.5f), 0))
      << "a one-entry run takes the filler's value at 0";
  // 0.5 * 255 = 127.5 rounds up to 128. A single entry leaves no steps to divide by, which is why
  // this run is a case of its own.
  EXPECT_EQ(Entry(lut, 30), 128);
  EXPECT_FALSE(lut.FillFromFiller(250, 7, 0, 255, rising, 0));
  EXPECT_FALSE(lut.FillComponent(rising, 1));
}

class ApplyLutTest : public ::testing::Test {
 protected:
  BufferToolsGeneric tools{0};
};

TEST_F(ApplyLutTest, ShiftsIndicesAndOutputsBetweenDepths) {
  ZDLut inv8;  // 8 -> 8 bits, 255 - i
  ASSERT_TRUE(inv8.Create(8, 8, 1, false));
  // 256 entries from 255 towards -1 make a step of exactly -1, so entry 255 ends at 0.
  ASSERT_TRUE(inv8.FillRamp(0, 256, 255, -1, 0));
  ASSERT_EQ(Entry(inv8, 0), 255);
  ASSERT_EQ(Entry(inv8, 255), 0);

  // 12-bit samples through an 8-bit-input table: index = sample >> 4.
  ZDImage src12, dst8;
  Make(src12, 9, 2, 1, 12, [](int, int x, int y) { return x * 400 + y * 15; });
  Make(dst8, 9, 2, 1, 8, [](int, int, int) { return 0; });
  ASSERT_TRUE(ApplyLut(&tools, &src12, &dst8, &inv8));
  // Row 1 adds 15, which fills the low four bits, so rounding instead of dropping them would show:
  // at x = 1, 415 >> 4 is 25 and the result is 230, while 415/16 rounds to 26.
  for (int x = 0; x < 9; ++x) EXPECT_EQ(Get(dst8, 0, x, 1), 255 - ((x * 400 + 15) >> 4)) << x;

  // 8-bit samples through a 12-bit-input, 16-bit-output table into 8 bits: index << 4, entry >> 8.
  ZDLut wide;
  ASSERT_TRUE(wide.Create(12, 16, 1, false));
  for (int i = 0; i < 4096; ++i) ASSERT_TRUE(wide.SetValue(i, i * 16 + (i & 15), 0));
  ZDImage src8, out8;
  Make(src8, 5, 1, 1, 8, [](int, int x, int) { return x * 60; });
  Make(out8, 5, 1, 1, 8, [](int, int, int) { return 0; });
  ASSERT_TRUE(ApplyLut(&tools, &src8, &out8, &wide));
  // The sample 60 reads entry 960, which holds 15360, and 15360 >> 8 is 60 again, so the two
  // shifts cancel.
  for (int x = 0; x < 5; ++x) EXPECT_EQ(Get(out8, 0, x, 0), (x * 60 * 16 * 16) >> 8) << x;

  // An 8-bit-output table into a 12-bit destination shifts the entry left by 4.
  ZDImage out12;
  Make(out12, 9, 2, 1, 12, [](int, int, int) { return 0; });
  ASSERT_TRUE(ApplyLut(&tools, &src12, &out12, &inv8));
  // The sample is 0 and its entry 255, so the result is 4080 and not the 12-bit maximum 4095.
  EXPECT_EQ(Get(out12, 0, 0, 0), 255 << 4);
}

TEST_F(ApplyLutTest, SameDepthsGoThroughTheLibraryLookUpAlsoInPlace) {
  ZDLut inv8;
  ASSERT_TRUE(inv8.Create(8, 8, 1, false));
  ASSERT_TRUE(inv8.FillRamp(0, 256, 255, -1, 0));
  ZDImage img;
  Make(img, 17, 3, 1, 8, [](int, int x, int y) { return x * 15 + y; });
  // Source and destination are the same picture, so each sample must be read before its place is
  // overwritten.
  ASSERT_TRUE(ApplyLut(&tools, &img, &img, &inv8));
  EXPECT_EQ(Get(img, 0, 16, 2), 255 - (16 * 15 + 2));

  ZDLut id12;
  ASSERT_TRUE(id12.Create(12, 12, 1, true));
  ZDImage img12;
  // 3 * 1365 = 4095, so the four samples span the whole 12-bit range, both ends included.
  Make(img12, 4, 1, 1, 12, [](int, int x, int) { return x * 1365; });
  ASSERT_TRUE(ApplyLut(&tools, &img12, &img12, &id12));
  EXPECT_EQ(PlaneSamples(img12, 0), (std::vector<int64_t>{0, 1365, 2730, 4095}));
}

// A 16-bit picture declared as 12 bits may hold samples above 4095: they read the last entry
// instead of memory past the table, by every route and in every variant.
TEST_F(ApplyLutTest, SamplesBeyondTheDeclaredDepthReadTheLastEntry) {
  ZDLut lut12to8, lut12to12;
  ASSERT_TRUE(lut12to8.Create(12, 8, 1, false));
  ASSERT_TRUE(lut12to8.FillComponent(ZDLutWindowCenterWindowWidthFiller(2048, 4096, 12), 0));
  // The window would leave 255 here. A distinct 77 shows that the last entry was really read and
  // not that the output merely saturated.
  ASSERT_TRUE(lut12to8.SetValue(4095, 77, 0));
  ASSERT_TRUE(lut12to12.Create(12, 12, 1, true));
  ASSERT_TRUE(lut12to12.SetValue(4095, 99, 0));

  BufferToolsMMX vectorised(0);
  BufferToolsIPP kit(0);
  for (BufferTools* variant : {static_cast<BufferTools*>(&tools),
                               static_cast<BufferTools*>(&vectorised),
                               static_cast<BufferTools*>(&kit)}) {
    ZDImage src, out8, out12, out16;
    // The first sample is the highest valid index, and the others run from 11096 to 60096, which
    // still fit 16-bit storage.
    Make(src, 9, 1, 1, 12, [](int, int x, int) { return x == 0 ? 4095 : 4096 + x * 7000; });
    Make(out8, 9, 1, 1, 8, [](int, int, int) { return 0; });
    Make(out12, 9, 1, 1, 12, [](int, int, int) { return 0; });
    Make(out16, 9, 1, 1, 16, [](int, int, int) { return 0; });
    ASSERT_TRUE(ApplyLut(variant, &src, &out8, &lut12to8));    // direct, mixed sizes
    ASSERT_TRUE(ApplyLut(variant, &src, &out12, &lut12to12));  // the library's 16-bit look-up
    ASSERT_TRUE(ApplyLut(variant, &src, &out16, &lut12to12));  // shifted output
    EXPECT_EQ(PlaneSamples(out8, 0), std::vector<int64_t>(9, 77)) << variant->GetName();
    EXPECT_EQ(PlaneSamples(out12, 0), std::vector<int64_t>(9, 99)) << variant->GetName();
    EXPECT_EQ(PlaneSamples(out16, 0), std::vector<int64_t>(9, 99 << 4)) << variant->GetName();
    // This comes last because it overwrites the source that the calls above read.
    ASSERT_TRUE(ApplyLut(variant, &src, &src, &lut12to12));  // in place
    EXPECT_EQ(PlaneSamples(src, 0), std::vector<int64_t>(9, 99)) << variant->GetName();
  }
}

TEST_F(ApplyLutTest, OneGrayPlaneFillsEveryDestinationPlane) {
  ZDLut inv8;
  ASSERT_TRUE(inv8.Create(8, 8, 1, false));
  ASSERT_TRUE(inv8.FillRamp(0, 256, 255, -1, 0));
  ZDImage gray, rgb;
  Make(gray, 6, 2, 1, 8, [](int, int x, int y) { return x + 10 * y; });
  // The destination is one column and one row larger than the source and filled with 1, so samples
  // that ApplyLut should not touch can be recognised.
  Make(rgb, 7, 3, 3, 8, [](int, int, int) { return 1; });
  ASSERT_TRUE(ApplyLut(&tools, &gray, &rgb, &inv8));
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(Get(rgb, c, 5, 1), 255 - 15) << c;
    EXPECT_EQ(Get(rgb, c, 6, 1), 1) << "outside the source stays";
  }

  // One table per component: each plane of a colour picture through its own table.
  ZDLut perComponent;
  ASSERT_TRUE(perComponent.Create(8, 8, 3, true));
  // Components 0 and 1 keep their identity tables and only component 2 becomes constant, so the
  // gray sample 15 comes out as 15, 15 and 200.
  ASSERT_TRUE(perComponent.FillRange(0, 256, 200, 2));
  ASSERT_TRUE(ApplyLut(&tools, &gray, &rgb, &perComponent));
  EXPECT_EQ(Get(rgb, 0, 5, 1), 15);
  EXPECT_EQ(Get(rgb, 1, 5, 1), 15);
  EXPECT_EQ(Get(rgb, 2, 5, 1), 200);
}

TEST_F(ApplyLutTest, RefusesMissingArgumentsAndSmallDestinations) {
  ZDLut lut;
  ZDImage src, dst, small;
  Make(src, 4, 4, 1, 8, [](int, int, int) { return 0; });
  Make(dst, 4, 4, 1, 8, [](int, int, int) { return 0; });
  Make(small, 3, 4, 1, 8, [](int, int, int) { return 0; });
  EXPECT_FALSE(ApplyLut(&tools, &src, &dst, &lut)) << "empty table";
  ASSERT_TRUE(lut.Create(8, 8, 1, true));
  // The same arguments succeed once the table exists, so each refusal below comes from the one
  // argument that was changed.
  EXPECT_TRUE(ApplyLut(&tools, &src, &dst, &lut));
  EXPECT_FALSE(ApplyLut(nullptr, &src, &dst, &lut));
  EXPECT_FALSE(ApplyLut(&tools, &src, &small, &lut));
  EXPECT_FALSE(ApplyLut(&tools, &src, &dst, nullptr));
  ZDImage empty;
  EXPECT_FALSE(ApplyLut(&tools, &empty, &dst, &lut));
  ZDImage floats;
  // The size matches the source, which leaves the 32-bit depth as the reason for the refusal.
  floats.AllocateImage(4, 4, 1, 32, 0);
  EXPECT_FALSE(ApplyLut(&tools, &src, &floats, &lut));
}

}  // namespace
