// The shared volume functions, axis exchanges, central differences and step timing.

#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#include "Volume3DTestSupport.h"
#include "processing/Algorithm3D.h"
#include "processing/BufferTools.h"
#include "processing/Chrono.h"
#include "processing/Volume3DDifferences.h"
#include "processing/Volume3DLog.h"
#include "processing/Volume3DParallel.h"
#include "processing/Volume3DTranspose.h"

namespace {

using v3test::CapturedLog;
using v3test::Volume;

TEST(Algorithm3D, BaseKeepsTheGivenInstanceOrTakesTheProcessWideOne) {
  uint8_t option = 0;
  BufferTools* shared = BufferTools::GetInstance(3, option);
  // A null argument falls back to the instance GetInstance hands out, but toolsPath stays false.
  // Passing that same instance explicitly sets it to true, so the flag tells how the tools were
  // given, not whether tools is set.
  algorithm3D plain(nullptr);
  EXPECT_FALSE(plain.toolsPath);
  EXPECT_EQ(plain.tools, shared);
  algorithm3D viaTools(shared);
  EXPECT_TRUE(viaTools.toolsPath);
  EXPECT_TRUE(viaTools.FirstFlag());
  EXPECT_FALSE(viaTools.SecondFlag());
}

TEST(Algorithm3D, SampleKindsAndDimensionList) {
  // The boolean separates the two-byte kinds, 2 for true and 3 for false. One byte gives 1 either
  // way, and a size of 8 gives 0, the result for a size without a kind.
  EXPECT_EQ(sampleKind(true, 1), 1);
  EXPECT_EQ(sampleKind(false, 1), 1);
  EXPECT_EQ(sampleKind(true, 2), 2);
  EXPECT_EQ(sampleKind(false, 2), 3);
  EXPECT_EQ(sampleKind(true, 4), 4);
  EXPECT_EQ(sampleKind(false, 8), 0);

  Volume<uint16_t> v(5, 4, 3);
  const VolumeDims dims = volumeDims(v.volume);
  EXPECT_EQ(dims, (VolumeDims{5, 4, 3, 5}));
  // The index is x + 5 * y + 5 * 4 * z, so (2, 3, 1) lands on 37. The exchange below swaps 4 and 3
  // but keeps the last entry at 5, because the width does not change.
  EXPECT_EQ(linearIndex(2, 3, 1, dims), 2 + 5 * 3 + 20);
  VolumeDims swapped;
  transposedDimsYZ(dims, swapped);
  EXPECT_EQ(swapped, (VolumeDims{5, 3, 4, 5}));
}

TEST(Algorithm3D, MirrorIndexReflectsIntoTheAxis) {
  struct Case {
    int i, n, expected;
  };
  // The two ends reflect differently. Below zero, i becomes -i, so sample 0 is not repeated; past
  // the end, i becomes 2n - 1 - i, so the last sample is. For n = 10, -1 gives 1 but 10 gives 9.
  // With short axes the steps alternate: -7 in 3 goes to 7, then -2, then 2.
  const Case cases[] = {
      {-1, 10, 1}, {10, 10, 9}, {-2, 10, 2}, {11, 10, 8}, {4, 10, 4},
      // Axes shorter than the reach are reflected again instead of read outside.
      {-1, 1, 0}, {1, 1, 0}, {-2, 2, 1}, {-3, 2, 0}, {2, 2, 1}, {3, 2, 0}, {5, 3, 0}, {-7, 3, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(mirrorIndex(c.i, c.n), c.expected) << c.i << " in " << c.n;
  }
  // Indices run several axis lengths past both ends, for lengths 1 to 5. Only the range is checked
  // here, because the table above already fixes the exact values.
  for (int n = 1; n < 6; ++n)
    for (int i = -3 * n; i < 4 * n; ++i) {
      const int m = mirrorIndex(i, n);
      EXPECT_TRUE(m >= 0 && m < n) << i << " in " << n;
    }
}

TEST(Algorithm3D, GaussianKernelSize) {
  // The expected sizes fit 2 * trunc(2 * sigma) + 1 with a floor of 3: 1.3 gives 5, 1.5 gives 7,
  // and 0.3 would give 1 but is raised to 3.
  EXPECT_EQ(gaussianKernelSize(0.3f), 3);
  EXPECT_EQ(gaussianKernelSize(0.4f), 3);
  EXPECT_EQ(gaussianKernelSize(0.5f), 3);
  EXPECT_EQ(gaussianKernelSize(1.0f), 5);
  EXPECT_EQ(gaussianKernelSize(1.3f), 5);
  EXPECT_EQ(gaussianKernelSize(1.5f), 7);
  EXPECT_EQ(gaussianKernelSize(2.0f), 9);
  EXPECT_EQ(gaussianKernelSize(0.0f), 3);
}

TEST(Volume3DTranspose, ExchangesAxes) {
  Volume<uint16_t> src(3, 2, 1, {1, 2, 3, 4, 5, 6});
  Volume<uint16_t> dst(2, 3, 1);
  ASSERT_TRUE(transposeXY3d(src.volume, dst.volume));
  // The rows 1 2 3 and 4 5 6 become the columns of a volume two samples wide, stored as 1 4, 2 5,
  // 3 6.
  EXPECT_EQ(dst.Samples(), (std::vector<uint16_t>{1, 4, 2, 5, 3, 6}));

  // A destination that is not the exchanged shape, or of another type, is refused.
  Volume<uint16_t> same(3, 2, 1);
  EXPECT_FALSE(transposeXY3d(src.volume, same.volume));
  Volume<int16_t> signedDst(2, 3, 1);
  EXPECT_FALSE(transposeXY3d(src.volume, signedDst.volume));
}

// Exchanges one random volume along each pair of axes, compares samples at their swapped
// coordinates, then applies the same exchange again. Swapping two axes twice is the identity, so
// the second pass has to give the source back sample for sample.
template <class T>
void CheckRoundTrips() {
  // Sizes larger than the transposition tiles, with ragged edges.
  Volume<T> src(37, 41, 35);
  // Values from 0 to 100 fit all three sample types used below, so the cast in Randomise leaves
  // them unchanged.
  src.Randomise(3, 0, 100);
  Volume<T> xy(41, 37, 35), yz(37, 35, 41), xz(35, 41, 37), back(37, 41, 35);
  ASSERT_TRUE(transposeXY3d(src.volume, xy.volume));
  ASSERT_TRUE(transposeYZ3d(src.volume, yz.volume));
  ASSERT_TRUE(transposeXZ3d(src.volume, xz.volume));
  // The steps thin out the comparison but still reach the last index of each axis, 34, 40 and 36,
  // where the ragged edges lie.
  for (int z = 0; z < 35; z += 17)
    for (int y = 0; y < 41; y += 5)
      for (int x = 0; x < 37; x += 3) {
        ASSERT_EQ(xy.At(y, x, z), src.At(x, y, z));
        ASSERT_EQ(yz.At(x, z, y), src.At(x, y, z));
        ASSERT_EQ(xz.At(z, y, x), src.At(x, y, z));
      }
  ASSERT_TRUE(transposeXY3d(xy.volume, back.volume));
  EXPECT_EQ(back.Samples(), src.Samples());
  ASSERT_TRUE(transposeYZ3d(yz.volume, back.volume));
  EXPECT_EQ(back.Samples(), src.Samples());
  ASSERT_TRUE(transposeXZ3d(xz.volume, back.volume));
  EXPECT_EQ(back.Samples(), src.Samples());
}

TEST(Volume3DTranspose, RoundTripsForEverySampleSize) {
  CheckRoundTrips<uint8_t>();
  CheckRoundTrips<int16_t>();
  CheckRoundTrips<int32_t>();
}

TEST(Volume3DTranspose, ClearVolume) {
  Volume<uint16_t> v(8, 8, 8);
  v.Fill(77);
  ASSERT_TRUE(clearVolume3d(v.volume));
  EXPECT_EQ(v.Samples(), std::vector<uint16_t>(512, 0));
  ZDBuffer3D wide(2, 2, 2, 64, true);
  // Eight samples of eight bytes back the 2 x 2 x 2 layout, and a line of two takes the 16 bytes
  // of stride. The geometry is consistent, so it is the 64-bit sample size that gets refused.
  uint64_t samples[8] = {};
  wide.voxels = reinterpret_cast<uint8_t*>(samples);
  wide.stride = 16;
  EXPECT_FALSE(clearVolume3d(wide));
}

TEST(Volume3DDifferences, CentralDifferencesAlongEachAxis) {
  // A line of 8, 10, 16: 0 at the start, (16 - 8) / 2, then half the last step.
  Volume<uint16_t> line(3, 1, 1, {8, 10, 16});
  Volume<uint16_t> out(3, 1, 1);
  diffx3d(line.Data(), out.Data(), volumeDims(line.volume));
  EXPECT_EQ(out.Samples(), (std::vector<uint16_t>{0, 4, 3}));

  // A negative difference of -3 truncates to -1; an unsigned source keeps the signed bits.
  Volume<uint16_t> down(1, 3, 1, {10, 0, 7});
  Volume<uint16_t> dy(1, 3, 1);
  diffy3d(down.Data(), dy.Data(), volumeDims(down.volume));
  // (7 - 10) / 2 is -1.5 and drops to -1. The last sample takes half the final step, 3.5, which
  // drops to 3.
  EXPECT_EQ(static_cast<int16_t>(dy.Data()[1]), -1);
  EXPECT_EQ(static_cast<int16_t>(dy.Data()[2]), 3);

  Volume<int32_t> deep(1, 1, 4, {0, 5, -5, 2000000000});
  Volume<int32_t> dz(1, 1, 4);
  diffz3d(deep.Data(), dz.Data(), volumeDims(deep.volume));
  // The inner values are -5 / 2 = -2 and 1999999995 / 2 = 999999997, and the last is 2000000005 /
  // 2 = 1000000002. The largest difference still fits in 32 signed bits.
  EXPECT_EQ(dz.Samples(), (std::vector<int32_t>{0, -2, 999999997, 1000000002}));

  // Unsigned 8-bit samples are read as unsigned: 200 stays 200.
  Volume<uint8_t> bright(3, 1, 1, {0, 0, 200});
  Volume<uint8_t> d8(3, 1, 1);
  diffx3d(bright.Data(), d8.Data(), volumeDims(bright.volume));
  // Read as signed, 200 would be -56 and the result -28 instead of 100.
  EXPECT_EQ(d8.Data()[1], 100);
}

TEST(Volume3DDifferences, ShortAxesStayInside) {
  Volume<int16_t> one(1, 1, 1, {9});
  Volume<int16_t> out(1, 1, 1);
  // The fill makes the expected 0 prove that the function wrote it. A lone sample is both first
  // and last on its axis, and the rule for the first one wins.
  out.Fill(5);
  diffx3d(one.Data(), out.Data(), volumeDims(one.volume));
  EXPECT_EQ(out.Data()[0], 0);
  Volume<int16_t> two(2, 1, 1, {4, 10});
  Volume<int16_t> out2(2, 1, 1);
  diffx3d(two.Data(), out2.Data(), volumeDims(two.volume));
  EXPECT_EQ(out2.Samples(), (std::vector<int16_t>{0, 3}));
}

TEST(Volume3DDifferences, AccumulatingDifferencesMatchThePlainOnes) {
  Volume<int16_t> src(9, 7, 6);
  src.Randomise(11, -3000, 3000);
  const VolumeDims dims = volumeDims(src.volume);
  Volume<int16_t> acc(9, 7, 6), plain(9, 7, 6);
  // Starting from 100 shows that the accumulating form adds to what is there. Samples within 3000
  // of zero keep the halved differences within 3000 too, so the sum cannot leave the 16-bit range.
  acc.Fill(100);
  addDiffz3d(src.Data(), acc.Data(), dims);
  diffz3d(src.Data(), plain.Data(), dims);
  for (size_t i = 0; i < acc.Count(); ++i) ASSERT_EQ(acc.Data()[i], plain.Data()[i] + 100);
}

TEST(Volume3DDifferences, Divergence) {
  Volume<int16_t> fx(6, 5, 4), fy(6, 5, 4), fz(6, 5, 4), div(6, 5, 4);
  // The fluxes start at zero from the Volume constructor, so the 99s must be overwritten rather
  // than added to.
  div.Fill(99);
  ASSERT_TRUE(div3d(fx.volume, fy.volume, fz.volume, div.volume));
  EXPECT_EQ(div.Samples(), std::vector<int16_t>(div.Count(), 0));

  // A ramp along x: 1 inside, 0 on the first column and truncate(0.5) = 0 on the last.
  fx.Set([](int x, int, int) { return x; });
  ASSERT_TRUE(div3d(fx.volume, fy.volume, fz.volume, div.volume));
  for (int z = 0; z < 4; ++z)
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 6; ++x) ASSERT_EQ(div.At(x, y, z), (x == 0 || x == 5) ? 0 : 1);

  // Equal to clearing and accumulating the three axes in turn.
  fx.Randomise(1, -9000, 9000);
  fy.Randomise(2, -9000, 9000);
  fz.Randomise(3, -9000, 9000);
  ASSERT_TRUE(div3d(fx.volume, fy.volume, fz.volume, div.volume));
  Volume<int16_t> acc(6, 5, 4);
  const VolumeDims dims = volumeDims(acc.volume);
  addDiffx3d(fx.Data(), acc.Data(), dims);
  addDiffy3d(fy.Data(), acc.Data(), dims);
  addDiffz3d(fz.Data(), acc.Data(), dims);
  EXPECT_EQ(div.Samples(), acc.Samples());

  Volume<uint16_t> unsignedFlux(6, 5, 4), unsignedDiv(6, 5, 4);
  // Unsigned fluxes, an unsigned destination and a flux volume one slice short are each refused.
  EXPECT_FALSE(div3d(unsignedFlux.volume, unsignedFlux.volume, unsignedFlux.volume, div.volume));
  EXPECT_FALSE(div3d(fx.volume, fy.volume, fz.volume, unsignedDiv.volume));
  Volume<int16_t> small(6, 5, 3);
  EXPECT_FALSE(div3d(fx.volume, fy.volume, small.volume, div.volume));
}

TEST(Volume3DParallel, ResultsDoNotDependOnTheThreadCount) {
  Volume<int16_t> src(40, 30, 25);
  src.Randomise(5, -20000, 20000);
  const VolumeDims dims = volumeDims(src.volume);
  Volume<int16_t> one(40, 30, 25), many(40, 30, 25);
  // The thread count outlives the test, so it is saved here and put back before the comparison.
  // Seven divides none of 40, 30 and 25, so the work cannot split evenly along an axis.
  const int saved = GetVolume3DThreadCount();
  SetVolume3DThreadCount(1);
  diffz3d(src.Data(), one.Data(), dims);
  SetVolume3DThreadCount(7);
  diffz3d(src.Data(), many.Data(), dims);
  SetVolume3DThreadCount(saved);
  EXPECT_EQ(one.Samples(), many.Samples());
}


TEST(Chrono, ReportsAndAccumulates) {
  CapturedLog log;
  Chrono chrono;
  EXPECT_EQ(chrono.ElapsedMs(), 0);  // before any Start
  chrono.Report("nothing");
  EXPECT_EQ(log.text.str(), "\nUser CPU time execution for nothing : 0 ms\n");

  log.text.str("");
  chrono.Start();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  chrono.StopAndReport("first");
  const uint32_t first = chrono.total;
  // The bound is one below the sleep of 20 ms, which leaves room for rounding to whole
  // milliseconds.
  EXPECT_GE(first, 19u);
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  chrono.StopAndReport("second");
  // The second interval runs from the same start, so it is longer than the first.
  EXPECT_GT(chrono.total, 2 * first);
  chrono.ReportTotal();
  // StopAndReport prints the running total, not the latest interval. The line for the second stop
  // therefore shows the same number as ReportTotal.
  const std::string expected = "\nUser CPU time execution for first : " + std::to_string(first) +
                               " ms\n\nUser CPU time execution for second : " +
                               std::to_string(chrono.total) + " ms\n\nUser CPU time execution: " +
                               std::to_string(chrono.total) + " ms\n";
  EXPECT_EQ(log.text.str(), expected);

  Chrono quick;
  quick.Start();
  quick.StopAndReport("quick");
  // An interval shorter than a millisecond adds nothing to the total.
  EXPECT_EQ(quick.total, 0u);
}

TEST(Chrono, SilencedLogWritesNothing) {
  // With a null stream the log is in the bad state, and inserting into such a standard stream
  // writes nothing. The previous stream has to be put back by hand, since no CapturedLog does it
  // here.
  std::ostream* previous = SetVolume3DLogStream(nullptr);
  Chrono chrono;
  chrono.ReportTotal();  // must not reach any stream nor fail
  EXPECT_TRUE(Volume3DLog().bad());
  SetVolume3DLogStream(previous);
}

}  // namespace
