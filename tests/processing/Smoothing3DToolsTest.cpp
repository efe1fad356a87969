// The slice-by-slice paths through BufferTools: bordered slice convolution, Gaussian passes,
// biased differences and divergence, each beside the portable path where both exist.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>

#include "Volume3DTestSupport.h"
#include "processing/BufferTools.h"
#include "processing/Gaussian3DSmooth.h"
#include "processing/Gaussian3DTools.h"
#include "processing/GaussianKernel.h"
#include "processing/Gradient3D.h"
#include "processing/Gradient3DTools.h"
#include "processing/Volume3DDifferences.h"
#include "processing/Volume3DSliceConvolution.h"
#include "processing/Volume3DTranspose.h"

namespace {

using v3test::Volume;

// A 2D view of a plane of packed 16-bit samples.
ZDBuffer2D View(uint16_t* samples, int32_t w, int32_t h, bool isUnsigned = true) {
  ZDBuffer2D view(w, h, 1, 16, w * 2, isUnsigned);
  view.SetPlane(reinterpret_cast<uint8_t*>(samples), 0);
  return view;
}

TEST(SliceConvolution, MirroredBorderStrips) {
  // 10 x 4, 5 x 1 kernel anchored at 2: columns 0, 1 copy 4, 3; columns 8, 9 copy 6, 5.
  std::vector<uint16_t> plane(40);
  for (size_t i = 0; i < plane.size(); ++i) plane[i] = static_cast<uint16_t>(i);
  std::vector<uint16_t> expected = plane;
  for (int y = 0; y < 4; ++y) {
    uint16_t* row = expected.data() + y * 10;
    row[0] = row[4], row[1] = row[3], row[8] = row[6], row[9] = row[5];
  }
  fillBorderMirror(plane.data(), 10, 4, 5, 1, 2, 0);
  EXPECT_EQ(plane, expected);

  // 1 x 3 anchored at row 1: row 0 copies row 2, the last row the row two above it.
  std::vector<uint8_t> bytes(5 * 6);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i);
  std::vector<uint8_t> rows = bytes;
  for (int x = 0; x < 5; ++x) rows[x] = rows[10 + x], rows[25 + x] = rows[15 + x];
  fillBorderMirror(bytes.data(), 5, 6, 1, 3, 0, 1);
  EXPECT_EQ(bytes, rows);

  // Corners reflect through both axes; a 3 x 3 kernel on 4 x 3 samples, whose one interior row
  // is the top and bottom rows' reflection (the first and last interior rows are both row 1).
  std::vector<uint32_t> words = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  fillBorderMirror(words.data(), 4, 3, 3, 3, 1, 1);
  EXPECT_EQ(words, (std::vector<uint32_t>{7, 6, 7, 6, 7, 6, 7, 6, 7, 6, 7, 6}));

  // An interior narrower than the strips: they take filtered samples only, reflected back and
  // forth inside it. A 5 x 5 kernel centred on 6 x 6 samples: interior columns and rows 2 .. 3.
  std::vector<uint16_t> narrow(36), interior;
  for (size_t i = 0; i < narrow.size(); ++i) narrow[i] = static_cast<uint16_t>(i);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) interior.push_back(static_cast<uint16_t>(6 * (2 + y % 2) + 2 + x % 2));
  fillBorderMirror(narrow.data(), 6, 6, 5, 5, 2, 2);
  EXPECT_EQ(narrow, interior);

  // Smaller than the kernel: left alone.
  std::vector<uint16_t> tiny = {1, 2, 3, 4};
  fillBorderMirror(tiny.data(), 4, 1, 5, 1, 2, 0);
  EXPECT_EQ(tiny, (std::vector<uint16_t>{1, 2, 3, 4}));
}

TEST(SliceConvolution, ConvolvesThroughTheLibraryAndMirrors) {
  std::vector<uint16_t> src(9 * 2), dst(9 * 2, 0);
  for (int x = 0; x < 9; ++x) src[x] = src[9 + x] = static_cast<uint16_t>(x == 4 ? 1022 : 0);
  ZDBuffer2D from = View(src.data(), 9, 2), to = View(dst.data(), 9, 2);
  ZDConvolutionKernel2D kernel;
  ASSERT_TRUE(kernel.SetGaussianX(1.0f));
  ASSERT_TRUE(convolve2dMirrored(v3test::Tools(), &from, &to, &kernel));
  // Interior 2 .. 6 holds the taps; columns 0, 1 and 7, 8 mirror columns 4, 3 and 5, 4.
  EXPECT_EQ(std::vector<uint16_t>(dst.begin(), dst.begin() + 9),
            (std::vector<uint16_t>{412, 250, 55, 250, 412, 250, 55, 250, 412}));

  // An empty kernel copies; convolution in place is refused.
  std::fill(dst.begin(), dst.end(), 0);
  ZDConvolutionKernel2D empty;
  ASSERT_TRUE(convolve2dMirrored(v3test::Tools(), &from, &to, &empty));
  EXPECT_EQ(dst, src);
  ZDBuffer2D alias = View(src.data(), 9, 2);
  const std::vector<uint16_t> before = src;
  EXPECT_FALSE(ConvolveBufferWithTools(v3test::Tools(), &from, &alias, &kernel));
  EXPECT_FALSE(ConvolveBufferWithTools(nullptr, &from, &to, &kernel));
  EXPECT_EQ(src, before);
}

TEST(GaussianTools, AlongXEveryRowTakesTheIntegerKernel) {
  Volume<uint16_t> in(12, 3, 2), out(12, 3, 2);
  in.Randomise(17, 0, 4095);
  ASSERT_TRUE(smoothx3dTools(in.volume, out.volume, 1.0f, v3test::Tools()));
  const int taps[] = {55, 250, 412, 250, 55};
  for (int z = 0; z < 2; ++z)
    for (int y = 0; y < 3; ++y) {
      for (int x = 2; x < 10; ++x) {
        int64_t sum = 0;
        for (int k = 0; k < 5; ++k) sum += taps[k] * in.At(x - 2 + k, y, z);
        ASSERT_EQ(out.At(x, y, z), sum / 1022) << x;
      }
      EXPECT_EQ(out.At(0, y, z), out.At(4, y, z));
      EXPECT_EQ(out.At(1, y, z), out.At(3, y, z));
      EXPECT_EQ(out.At(10, y, z), out.At(8, y, z));
      EXPECT_EQ(out.At(11, y, z), out.At(7, y, z));
    }
}

TEST(GaussianTools, AlongZEachDepthLineIsFilteredOnItsOwn) {
  Volume<uint16_t> in(16, 12, 20), out(16, 12, 20);
  in.Randomise(5, 0, 4095);
  ASSERT_TRUE(smoothz3dTools(in.volume, out.volume, 1.3f, v3test::Tools()));
  ZDConvolutionKernel2D kernel;
  ASSERT_TRUE(kernel.SetGaussianY(1.3f));
  for (int y = 0; y < 12; y += 5)
    for (int x = 0; x < 16; x += 3) {
      std::vector<uint16_t> line(20), filtered(20);
      for (int z = 0; z < 20; ++z) line[z] = in.At(x, y, z);
      ZDBuffer2D from = View(line.data(), 1, 20), to = View(filtered.data(), 1, 20);
      ASSERT_TRUE(convolve2dMirrored(v3test::Tools(), &from, &to, &kernel));
      for (int z = 0; z < 20; ++z) ASSERT_EQ(out.At(x, y, z), filtered[z]) << x << " " << y;
    }
}

// The two-axis passes equal the square kernel run on z-slices of the volume with its axes
// exchanged, whichever planes they actually walk.
TEST(GaussianTools, TwoAxisPassesEqualSlicesOfExchangedVolumes) {
  Volume<uint16_t> in(10, 9, 8), out(10, 9, 8);
  in.Randomise(6, 0, 4095);
  Volume<uint16_t> xzIn(8, 9, 10), xzFiltered(8, 9, 10), expected(10, 9, 8);
  ASSERT_TRUE(smoothyz3dTools(in.volume, out.volume, 1.0f, v3test::Tools()));
  ASSERT_TRUE(transposeXZ3d(in.volume, xzIn.volume));
  ASSERT_TRUE(smoothxy3dTools(xzIn.volume, xzFiltered.volume, 1.0f, v3test::Tools()));
  ASSERT_TRUE(transposeXZ3d(xzFiltered.volume, expected.volume));
  EXPECT_EQ(out.Samples(), expected.Samples());

  Volume<uint16_t> yzIn(10, 8, 9), yzFiltered(10, 8, 9);
  ASSERT_TRUE(smoothxz3dTools(in.volume, out.volume, 1.5f, v3test::Tools()));
  ASSERT_TRUE(transposeYZ3d(in.volume, yzIn.volume));
  ASSERT_TRUE(smoothxy3dTools(yzIn.volume, yzFiltered.volume, 1.5f, v3test::Tools()));
  ASSERT_TRUE(transposeYZ3d(yzFiltered.volume, expected.volume));
  EXPECT_EQ(out.Samples(), expected.Samples());
}

// A linear ramp: any normalised symmetric kernel keeps it inside, so both paths must agree there
// up to their truncations.
TEST(GaussianTools, CloseToThePortablePathAwayFromTheBorders) {
  Volume<uint16_t> in(20, 18, 16);
  in.Set([](int x, int y, int z) { return 100 + 37 * x + 23 * y + 11 * z; });
  Volume<uint16_t> portable(20, 18, 16), viaTools(20, 18, 16);
  for (int axes : {1, 2, 3, 12, 13, 23, 123}) {
    gaussianSmooth3D plain(nullptr), tools(v3test::Tools());
    for (gaussianSmooth3D* s : {&plain, &tools}) {
      s->SetInput(&in.volume);
      s->axes = axes;
      s->sigma = 1.0f;
    }
    ASSERT_TRUE(plain.Execute(&portable.volume)) << axes;
    ASSERT_TRUE(tools.Execute(&viaTools.volume)) << axes;
    for (int z = 2; z < 14; ++z)
      for (int y = 2; y < 16; ++y)
        for (int x = 2; x < 18; ++x)
          ASSERT_LE(std::abs(portable.At(x, y, z) - viaTools.At(x, y, z)), 4)
              << axes << " at " << x << " " << y << " " << z;
  }
}

TEST(GaussianTools, RefusedInputs) {
  Volume<int16_t> signedIn(6, 6, 6), signedOut(6, 6, 6);
  Volume<uint8_t> bytesIn(6, 6, 6), bytesOut(6, 6, 6);
  Volume<uint16_t> in(6, 6, 6), out(6, 6, 6);
  gaussianSmooth3D smooth(v3test::Tools());
  smooth.axes = 1;
  smooth.sigma = 1.0f;
  smooth.SetInput(&signedIn.volume);
  EXPECT_FALSE(smooth.Execute(&signedOut.volume));
  smooth.SetInput(&bytesIn.volume);
  EXPECT_FALSE(smooth.Execute(&bytesOut.volume));
  smooth.SetInput(&in.volume);
  smooth.sigma = 0.0f;
  EXPECT_FALSE(smooth.Execute(&out.volume));

  // Called directly, the single-axis passes hand other sample kinds to the portable passes.
  bytesIn.Randomise(2, 0, 255);
  Volume<uint8_t> portable(6, 6, 6);
  ASSERT_TRUE(smoothx3dTools(bytesIn.volume, bytesOut.volume, 1.0f, v3test::Tools()));
  ASSERT_TRUE(smoothx3d(bytesIn.volume, portable.volume, 1.0f));
  EXPECT_EQ(bytesOut.Samples(), portable.Samples());
}

TEST(GradientTools, BiasedDifferences) {
  Volume<uint16_t> constant(7, 6, 5), d(7, 6, 5), fx(7, 6, 5), fy(7, 6, 5), fz(7, 6, 5);
  constant.Fill(1234);
  for (auto diff : {diffx3dTools, diffy3dTools, diffz3dTools}) {
    ASSERT_TRUE(diff(constant.volume, d.volume, v3test::Tools()));
    EXPECT_EQ(d.Samples(), std::vector<uint16_t>(d.Count(), 32767));
  }
  fx.Fill(32767), fy.Fill(32767), fz.Fill(32767);
  ASSERT_TRUE(div3dTools(fx.volume, fy.volume, fz.volume, d.volume, v3test::Tools()));
  EXPECT_EQ(d.Samples(), std::vector<uint16_t>(d.Count(), 32767));

  // s = 2x: 32769 everywhere, the outer columns mirrored from columns 2 and W - 3.
  Volume<uint16_t> ramp(7, 3, 2);
  ramp.Set([](int x, int, int) { return 2 * x; });
  Volume<uint16_t> g(7, 3, 2);
  ASSERT_TRUE(diffx3dTools(ramp.volume, g.volume, v3test::Tools()));
  EXPECT_EQ(g.Samples(), std::vector<uint16_t>(g.Count(), 32769));

  // Three samples along the axis: the one inner difference is the borders' too.
  for (const auto& c : {std::make_pair(diffx3dTools, 0), std::make_pair(diffy3dTools, 1),
                        std::make_pair(diffz3dTools, 2)}) {
    const int axis = c.second;
    const int w = axis == 0 ? 3 : 4, h = axis == 1 ? 3 : 2, depth = axis == 2 ? 3 : 2;
    Volume<uint16_t> short3(w, h, depth), out3(w, h, depth);
    short3.Set([axis](int x, int y, int z) { return 100 + 2 * (axis == 0 ? x : axis == 1 ? y : z); });
    out3.Fill(7);
    ASSERT_TRUE(c.first(short3.volume, out3.volume, v3test::Tools()));
    EXPECT_EQ(out3.Samples(), std::vector<uint16_t>(out3.Count(), 32769)) << "axis " << axis;
  }

  // Differences beyond the biased range saturate before halving; odd ones round down.
  Volume<uint16_t> line(5, 1, 1, {40000, 0, 0, 0, 40000}), out(5, 1, 1);
  ASSERT_TRUE(diffx3dTools(line.volume, out.volume, v3test::Tools()));
  EXPECT_EQ(out.At(1, 0, 0), 16383);
  EXPECT_EQ(out.At(3, 0, 0), 49151);
  Volume<uint16_t> odd(3, 1, 1, {3, 0, 0}), oddOut(3, 1, 1);
  ASSERT_TRUE(diffx3dTools(odd.volume, oddOut.volume, v3test::Tools()));
  EXPECT_EQ(oddOut.At(1, 0, 0), 32767 - 2);  // floor(-3 / 2)

  Volume<int16_t> signedSource(7, 3, 2), signedOut(7, 3, 2);
  EXPECT_FALSE(diffx3dTools(signedSource.volume, signedOut.volume, v3test::Tools()));
  EXPECT_FALSE(diffx3dTools(ramp.volume, g.volume, nullptr));
  EXPECT_FALSE(gradx3dTools(ramp.volume, g.volume, 0.0f, v3test::Tools()));
}

// The y and z differences equal the x difference of the volume with its axes exchanged, for
// short axes too.
TEST(GradientTools, DifferencesAlongYAndZEqualExchangedXDifferences) {
  for (const auto& size : {std::array<int, 3>{9, 7, 6}, std::array<int, 3>{4, 2, 1},
                           std::array<int, 3>{3, 1, 2}}) {
    const int w = size[0], h = size[1], d = size[2];
    Volume<uint16_t> in(w, h, d), out(w, h, d), expected(w, h, d);
    in.Randomise(12, 0, 65535);
    Volume<uint16_t> xy(h, w, d), xyDiff(h, w, d), xz(d, h, w), xzDiff(d, h, w);
    ASSERT_TRUE(diffy3dTools(in.volume, out.volume, v3test::Tools()));
    ASSERT_TRUE(transposeXY3d(in.volume, xy.volume));
    ASSERT_TRUE(diffx3dTools(xy.volume, xyDiff.volume, v3test::Tools()));
    ASSERT_TRUE(transposeXY3d(xyDiff.volume, expected.volume));
    EXPECT_EQ(out.Samples(), expected.Samples()) << w << "x" << h << "x" << d;
    ASSERT_TRUE(diffz3dTools(in.volume, out.volume, v3test::Tools()));
    ASSERT_TRUE(transposeXZ3d(in.volume, xz.volume));
    ASSERT_TRUE(diffx3dTools(xz.volume, xzDiff.volume, v3test::Tools()));
    ASSERT_TRUE(transposeXZ3d(xzDiff.volume, expected.volume));
    EXPECT_EQ(out.Samples(), expected.Samples()) << w << "x" << h << "x" << d;
  }
}

TEST(GradientTools, CloseToThePortablePathAwayFromTheBorders) {
  // Smooth data: the integer square kernel only approximates the separable one, so rough data
  // would measure that approximation instead.
  Volume<uint16_t> in(14, 13, 12);
  in.Set([](int x, int y, int z) {
    return 2000 + 600 * std::sin(x / 3.0) * std::cos(y / 4.0) + 40 * z - 3 * (z - 6) * (z - 6);
  });
  Volume<uint16_t> biased(14, 13, 12);
  Volume<int16_t> plain(14, 13, 12);
  bool (*viaTools[3])(const ZDBuffer3D&, ZDBuffer3D&, float, BufferTools*) = {
      gradx3dTools, grady3dTools, gradz3dTools};
  bool (*portable[3])(const ZDBuffer3D&, ZDBuffer3D&, float) = {gradx3d, grady3d, gradz3d};
  for (int axis = 0; axis < 3; ++axis) {
    ASSERT_TRUE(viaTools[axis](in.volume, biased.volume, 1.0f, v3test::Tools()));
    ASSERT_TRUE(portable[axis](in.volume, plain.volume, 1.0f));
    for (int z = 3; z < 9; ++z)
      for (int y = 3; y < 10; ++y)
        for (int x = 3; x < 11; ++x)
          ASSERT_LE(std::abs(biased.At(x, y, z) - 32767 - plain.At(x, y, z)), 3)
              << axis << " at " << x << " " << y << " " << z;
  }

  // The divergence of the same fluxes: floors against truncations, one per axis at most.
  Volume<int16_t> fx(14, 13, 12), fy(14, 13, 12), fz(14, 13, 12), div(14, 13, 12);
  Volume<uint16_t> bx(14, 13, 12), by(14, 13, 12), bz(14, 13, 12), bdiv(14, 13, 12);
  fx.Randomise(1, -500, 500), fy.Randomise(2, -500, 500), fz.Randomise(3, -500, 500);
  for (size_t i = 0; i < fx.Count(); ++i) {
    bx.Data()[i] = static_cast<uint16_t>(fx.Data()[i] + 32767);
    by.Data()[i] = static_cast<uint16_t>(fy.Data()[i] + 32767);
    bz.Data()[i] = static_cast<uint16_t>(fz.Data()[i] + 32767);
  }
  ASSERT_TRUE(div3d(fx.volume, fy.volume, fz.volume, div.volume));
  ASSERT_TRUE(div3dTools(bx.volume, by.volume, bz.volume, bdiv.volume, v3test::Tools()));
  for (int z = 1; z < 11; ++z)
    for (int y = 1; y < 12; ++y)
      for (int x = 1; x < 13; ++x)
        ASSERT_LE(std::abs(bdiv.At(x, y, z) - 32767 - div.At(x, y, z)), 3);
}

}  // namespace
