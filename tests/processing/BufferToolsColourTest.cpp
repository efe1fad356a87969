/*
 * Tests the planar colour conversions of BufferTools between RGB and YUV or HLS, and the
 * single-plane luminance. The four three-plane conversions share one signature and are passed
 * around as member pointers, so one loop body can drive them all on g_tools. Fixed pixels pin the
 * exact rounding, seeded random images check round trips and in-place use, and null planes must be
 * refused before anything is written. One check runs eight threads in a fresh process, and the
 * last compares the SSE luminance with the portable one byte for byte.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <thread>
#include <vector>

#include "BufferToolsTestSupport.h"
#include "BufferToolsTripleSupport.h"

namespace {

using bttest::Plane;
using bttest::Triple;
using Pixel = std::array<uint8_t, 3>;

using bttest::g_tools;

using PlanarConversion = bool (BufferTools::*)(const PlaneTriple*, const PlaneTriple*,
                                               const int32_t&, const int32_t&, const int32_t&,
                                               const int32_t&);

// Converts a 1 x 1 image, so an expected value in a test is exactly one pixel. A refusal is
// recorded with EXPECT_TRUE, because the ASSERT forms cannot be used in a function that returns a
// value; the destination pixel is then returned as it stands.
Pixel ConvertOne(PlanarConversion conversion, Pixel in) {
  Triple<uint8_t> src = Triple<uint8_t>::Of(1, 1, {in});
  Triple<uint8_t> dst(1, 1);
  const PlaneTriple s = src.Pointers(), d = dst.Pointers();
  EXPECT_TRUE((g_tools.*conversion)(&s, &d, 1, 1, src.Stride(), dst.Stride()));
  return dst.Pixel(0, 0);
}

TEST(BufferToolsColour, WorkedExamples) {
  struct Case {
    PlanarConversion conversion;
    Pixel in, out;
  };
  const Case cases[] = {
      {&BufferTools::RGB2YUV, {0, 0, 0}, {0, 128, 128}},
      // The Y sum falls 8 units short of 255 * 2^20.
      {&BufferTools::RGB2YUV, {255, 255, 255}, {254, 128, 128}},
      // The U sum is -2, which rounds down to -1.
      {&BufferTools::RGB2YUV, {128, 128, 128}, {128, 127, 128}},
      {&BufferTools::YUV2RGB, {100, 128, 128}, {100, 100, 100}},
      {&BufferTools::RGB2HLS, {255, 0, 0}, {0, 127, 255}},
      {&BufferTools::RGB2HLS, {77, 77, 77}, {0, 77, 0}},
      {&BufferTools::HLS2RGB, {0, 127, 255}, {254, 0, 0}},
      {&BufferTools::HLS2RGB, {170, 127, 255}, {0, 0, 254}},
      {&BufferTools::HLS2RGB, {200, 90, 0}, {90, 90, 90}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.in[0]) << "," << int(c.in[1]) << "," << int(c.in[2]));
    EXPECT_EQ(ConvertOne(c.conversion, c.in), c.out);
  }
  // Just the hue is compared. A full turn is 255 steps, so green, a third of a turn on, gives 85
  // and blue, two thirds on, gives 170.
  EXPECT_EQ(ConvertOne(&BufferTools::RGB2HLS, {0, 255, 0})[0], 85);
  EXPECT_EQ(ConvertOne(&BufferTools::RGB2HLS, {0, 0, 255})[0], 170);
}

TEST(BufferToolsColour, LuminanceWeightsAddUpTo255) {
  Triple<uint8_t> src = Triple<uint8_t>::Of(3, 1, {{255, 255, 255}, {255, 0, 0}, {0, 0, 0}});
  Plane<uint8_t> y(3, 1);
  const PlaneTriple s = src.Pointers();
  ASSERT_TRUE(g_tools.RGB2Y(&s, y.Data(), 3, 1, src.Stride(), y.stride));
  // White lands on 254 here as in the RGB2YUV example, so both ways to the luminance agree on it.
  // Red alone gives 76, about 0.299 * 255.
  EXPECT_EQ(y.Row(0), (std::vector<uint8_t>{254, 76, 0}));
}

// Colours come back from YUV and from HLS close to where they started; a swapped table or
// component shows as a large error. The YUV colours stay where V cannot saturate (a
// saturated red needs V = 157), and the HLS hue has only 255 steps a turn.
TEST(BufferToolsColour, RoundTripsStayClose) {
  struct Case {
    PlanarConversion forward, backward;
    int64_t lo, hi;
    int tolerance;
  };
  const Case cases[] = {{&BufferTools::RGB2YUV, &BufferTools::YUV2RGB, 48, 207, 4},
                        {&BufferTools::RGB2HLS, &BufferTools::HLS2RGB, 0, 255, 7}};
  for (const Case& c : cases) {
    Triple<uint8_t> rgb(64, 64, 3);
    rgb.Randomise(7, c.lo, c.hi);
    // The three images have row padding of 3, 0 and 1 samples, so source and destination strides
    // differ in both directions and mixing them up would shift the rows.
    Triple<uint8_t> mid(64, 64), back(64, 64, 1);
    const PlaneTriple s = rgb.Pointers(), m = mid.Pointers(), b = back.Pointers();
    ASSERT_TRUE((g_tools.*c.forward)(&s, &m, 64, 64, rgb.Stride(), mid.Stride()));
    ASSERT_TRUE((g_tools.*c.backward)(&m, &b, 64, 64, mid.Stride(), back.Stride()));
    // Keeps the largest error over all 64 * 64 * 3 components, so a single bad sample is enough to
    // fail; an average would hide it.
    int worst = 0;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x)
        for (int k = 0; k < 3; ++k)
          worst = std::max(worst, std::abs(rgb.Pixel(x, y)[k] - back.Pixel(x, y)[k]));
    EXPECT_LE(worst, c.tolerance);
  }
}

TEST(BufferToolsColour, ConversionsRunInPlace) {
  for (PlanarConversion conversion : {&BufferTools::RGB2YUV, &BufferTools::YUV2RGB,
                                      &BufferTools::RGB2HLS, &BufferTools::HLS2RGB}) {
    Triple<uint8_t> data(9, 4, 2);
    data.Randomise(11, 0, 255);
    Triple<uint8_t> expected(9, 4, 2);
    const PlaneTriple s = data.Pointers(), e = expected.Pointers();
    // The run into a separate destination has to come first, because the in-place run after it
    // overwrites the source both of them read.
    ASSERT_TRUE((g_tools.*conversion)(&s, &e, 9, 4, data.Stride(), expected.Stride()));
    ASSERT_TRUE((g_tools.*conversion)(&s, &s, 9, 4, data.Stride(), data.Stride()));
    for (int c = 0; c < 3; ++c) EXPECT_EQ(data.planes[c].Samples(), expected.planes[c].Samples());
  }
}

TEST(BufferToolsColour, MissingPlanesAreRefusedBeforeWriting) {
  Triple<uint8_t> src(4, 2), dst(4, 2);
  dst.planes[0].Fill(9);
  PlaneTriple s = src.Pointers(), d = dst.Pointers();
  // Copying the struct copies just the pointers: holed shares the other two planes with src and
  // lacks the middle one. It is tried as source and as destination, next to null triples.
  PlaneTriple holed = s;
  holed.plane[1] = nullptr;
  BufferToolsMMX sse(0);
  for (PlanarConversion conversion : {&BufferTools::RGB2YUV, &BufferTools::YUV2RGB,
                                      &BufferTools::RGB2HLS, &BufferTools::HLS2RGB}) {
    EXPECT_FALSE((g_tools.*conversion)(&holed, &d, 4, 2, 4, 4));
    EXPECT_FALSE((g_tools.*conversion)(&s, &holed, 4, 2, 4, 4));
    EXPECT_FALSE((g_tools.*conversion)(nullptr, &d, 4, 2, 4, 4));
    EXPECT_FALSE((g_tools.*conversion)(&s, nullptr, 4, 2, 4, 4));
  }
  for (BufferTools* tools :
       {static_cast<BufferTools*>(&g_tools), static_cast<BufferTools*>(&sse)}) {
    EXPECT_FALSE(tools->RGB2Y(&holed, dst.planes[0].Data(), 4, 2, 4, 4));
    EXPECT_FALSE(tools->RGB2Y(&s, nullptr, 4, 2, 4, 4));
  }
  // The 4 x 2 plane was filled with 9 beforehand, so a conversion that started writing before it
  // had checked its pointers would show here.
  EXPECT_EQ(dst.planes[0].Samples(), std::vector<uint8_t>(8, 9));
}

// Eight threads converting at once: all of them agree, and white still gives Y = 254.
bool ConvertFromSeveralThreads() {
  Triple<uint8_t> rgb(33, 17, 1);
  rgb.Randomise(5, 0, 255);
  // A white pixel at (0, 0) gives one sample whose result is known in advance, whatever the random
  // data holds.
  for (auto& plane : rgb.planes) plane.At(0, 0) = 255;
  std::vector<Triple<uint8_t>> yuv(8, Triple<uint8_t>(33, 17, 1));
  std::vector<Triple<uint8_t>> back(8, Triple<uint8_t>(33, 17, 1));
  std::vector<std::thread> threads;
  for (size_t i = 0; i < yuv.size(); ++i) {
    // Each thread has its own tools object and writes to its own yuv[i] and back[i]; rgb serves
    // all of them as source. Both vectors have their full size before the first thread starts, so
    // the references stay valid.
    threads.emplace_back([&rgb, &yuv, &back, i] {
      BufferToolsGeneric tools(0);
      PlaneTriple s = rgb.Pointers(), m = yuv[i].Pointers(), d = back[i].Pointers();
      tools.RGB2YUV(&s, &m, 33, 17, rgb.Stride(), yuv[i].Stride());
      tools.YUV2RGB(&m, &d, 33, 17, yuv[i].Stride(), back[i].Stride());
    });
  }
  for (auto& t : threads) t.join();
  // Comparing the threads with each other would miss an error common to all eight, so the white
  // pixel is also checked against its fixed value.
  bool same = yuv[0].Pixel(0, 0) == Pixel{254, 128, 128};
  for (size_t i = 1; i < yuv.size(); ++i) same = same && yuv[i] == yuv[0] && back[i] == back[0];
  return same;
}

// The conversion tables are built once, by whichever thread converts first. The check runs
// in a fresh process (the thread-safe death-test style re-executes the test binary), so the
// tables are not built yet when the threads start.
TEST(BufferToolsColourDeathTest, FirstConversionsFromSeveralThreadsAgree) {
  testing::FLAGS_gtest_death_test_style = "threadsafe";
  // The child process reports through its exit code, 0 when all the threads agreed, which is what
  // the parent can test.
  EXPECT_EXIT(std::exit(ConvertFromSeveralThreads() ? 0 : 1), testing::ExitedWithCode(0), "");
}

TEST(BufferToolsColourSse, LuminanceEqualsPortable) {
  BufferToolsMMX sse(0);
  uint32_t seed = 100;
  for (const bttest::Size& size : bttest::ComparisonSizes()) {
    SCOPED_TRACE(testing::Message() << size.width << "x" << size.height << " pad " << size.pad);
    Triple<uint8_t> rgb(size.width, size.height, size.pad);
    rgb.Randomise(seed += 3, 0, 255);
    Plane<uint8_t> expected(size.width, size.height, size.pad + 2);
    // Expected and actual start from the same content, so the later comparison of the whole
    // buffers also catches a write outside the image samples. The destination has two more samples
    // of padding than the source, which keeps the strides apart.
    expected.Randomise(seed, 0, 255);
    Plane<uint8_t> actual = expected;
    const PlaneTriple s = rgb.Pointers();
    ASSERT_TRUE(
        g_tools.RGB2Y(&s, expected.Data(), size.width, size.height, rgb.Stride(), expected.stride));
    ASSERT_TRUE(sse.RGB2Y(&s, actual.Data(), size.width, size.height, rgb.Stride(), actual.stride));
    ASSERT_EQ(actual.bytes, expected.bytes);

    // In place: the luminance replaces the red plane.
    Triple<uint8_t> inPlace = rgb;
    PlaneTriple p = inPlace.Pointers();
    ASSERT_TRUE(sse.RGB2Y(&p, inPlace.planes[0].Data(), size.width, size.height, inPlace.Stride(),
                          inPlace.Stride()));
    ASSERT_EQ(inPlace.planes[0].Samples(), expected.Samples());
  }
  // Extremes in every lane: the 16-bit lane sums must not wrap.
  Triple<uint8_t> white(16, 1);
  for (auto& plane : white.planes) plane.Fill(255);
  Plane<uint8_t> y(16, 1);
  const PlaneTriple w = white.Pointers();
  ASSERT_TRUE(sse.RGB2Y(&w, y.Data(), 16, 1, white.Stride(), y.stride));
  EXPECT_EQ(y.Samples(), std::vector<uint8_t>(16, 254));
}

}  // namespace
