// Needs a display (xvfb-run); skipped where none can be opened.
#include <gtest/gtest.h>

#include "TestData.h"
#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/init.h>

#include <memory>
#include <thread>

#include "CodecReference.h"
#include "image/ZDBuffer.h"
#include "image/gui/DrawingInfos.h"
#include "image/gui/ZDDrawContext.h"
#include "image/gui/ZDImageToWx.h"

namespace {

using zdtest::SetSample;

// Initialises wxWidgets once for the whole suite, since the tests share one library instance. A
// null `wx_` stands both for an unset DISPLAY and for a failed start, so SetUp has a single
// condition to check before each test.
class ImageGui : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (std::getenv("DISPLAY") == nullptr) return;
    // The strings and the argument array are static, so pointers to them stay valid after this
    // function returns.
    static char name[] = "test_image";
    static char* argv[] = {name, nullptr};
    int argc = 1;
    // A GUI application object, so that initialising opens the display.
    wxApp::SetInstance(new wxApp);
    wx_ = new wxInitializer(argc, argv);
    // A failed initialiser is deleted and nulled here, which makes it look the same to SetUp as
    // having no display.
    if (!wx_->IsOk()) {
      delete wx_;
      wx_ = nullptr;
    }
  }
  static void TearDownTestSuite() {
    // Deleting null does nothing, so this also holds when the suite never got a display.
    delete wx_;
    wx_ = nullptr;
  }
  void SetUp() override {
    if (wx_ == nullptr) ZD_WITHOUT_DISPLAY("no display for wxWidgets");
  }

  static wxInitializer* wx_;
};
wxInitializer* ImageGui::wx_ = nullptr;

// Widens the bytes to int, so they compare directly with the expected tables and print as numbers
// on a mismatch.
std::vector<int> Rgb(const wxImage& image, int x, int y) {
  return {image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)};
}

TEST_F(ImageGui, BufferToImageByComponentsAndDepth) {
  // Samples are brought to 8 bits by shifting, not stretching: 12-bit 16 >> 4 gives 1, 10-bit 512
  // >> 2 gives 128, and 6-bit 63 << 2 gives 252 rather than 255. One or two components repeat the
  // first as grey; the second of two and the fourth of four become alpha.
  struct Case {
    int components, bits;
    int samples[4];   // of pixel (1, 0), per component
    int expected[4];  // R, G, B, alpha (-1: no alpha)
  } cases[] = {
      {1, 8, {200}, {200, 200, 200, -1}},
      {1, 12, {4095}, {255, 255, 255, -1}},
      {1, 12, {16}, {1, 1, 1, -1}},
      {1, 6, {63}, {252, 252, 252, -1}},
      {2, 8, {10, 99}, {10, 10, 10, 99}},
      {2, 16, {0x1234, 0xABCD}, {0x12, 0x12, 0x12, 0xAB}},
      {3, 8, {1, 2, 3}, {1, 2, 3, -1}},
      {3, 16, {0x1234, 0x5678, 0x9ABC}, {0x12, 0x56, 0x9A, -1}},
      {3, 4, {15, 8, 1}, {240, 128, 16, -1}},
      {4, 10, {1023, 512, 4, 256}, {255, 128, 1, 64}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << k.components << " x " << k.bits);
    ZDImage buffer;
    ASSERT_TRUE(buffer.AllocateImage(3, 2, k.components, k.bits, 0));
    // Everything but pixel (1, 0) stays zero, so the check of pixel (2, 1) catches a sample
    // written to the wrong place.
    ASSERT_TRUE(buffer.Fill(0));
    for (int c = 0; c < k.components; ++c) SetSample(buffer, c, 1, 0, k.samples[c]);
    wxImage image;
    ASSERT_TRUE(ConvertBufferToImage(image, buffer));
    EXPECT_EQ(image.GetWidth(), 3);
    EXPECT_EQ(image.GetHeight(), 2);
    EXPECT_EQ(Rgb(image, 1, 0), (std::vector<int>{k.expected[0], k.expected[1], k.expected[2]}));
    EXPECT_EQ(Rgb(image, 2, 1), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(image.HasAlpha(), k.expected[3] >= 0);
    if (k.expected[3] >= 0) {
      EXPECT_EQ(image.GetAlpha(1, 0), k.expected[3]);
    }
  }
}

TEST_F(ImageGui, ImageIsReusedOnlyWhenSizeAndAlphaMatch) {
  ZDImage gray, grayAlpha;
  ASSERT_TRUE(gray.AllocateImage(4, 4, 1, 8, 0));
  ASSERT_TRUE(grayAlpha.AllocateImage(4, 4, 2, 8, 0));
  ASSERT_TRUE(gray.Fill(5));
  ASSERT_TRUE(grayAlpha.Fill(9));
  wxImage image;
  ASSERT_TRUE(ConvertBufferToImage(image, gray));
  const unsigned char* data = image.GetData();
  ASSERT_TRUE(ConvertBufferToImage(image, gray));
  // An unchanged data pointer shows that the second conversion wrote into the existing image
  // instead of allocating a new one.
  EXPECT_EQ(image.GetData(), data);
  ASSERT_TRUE(ConvertBufferToImage(image, grayAlpha));
  EXPECT_TRUE(image.HasAlpha());
  // Going back to plain grey must drop the alpha channel as well; the 5 read below shows that the
  // 9s of the previous picture were replaced.
  ASSERT_TRUE(ConvertBufferToImage(image, gray));
  EXPECT_FALSE(image.HasAlpha());
  EXPECT_EQ(image.GetRed(3, 3), 5);
}

TEST_F(ImageGui, UnshowableBuffersFailAndDestroyTheImage) {
  ZDImage wide, good;
  ASSERT_TRUE(wide.AllocateImage(2, 2, 1, 24, 0));
  ASSERT_TRUE(good.AllocateImage(2, 2, 1, 8, 0));
  wxImage image;
  // A successful conversion comes first, so that the failed IsOk below proves the old picture was
  // destroyed and not merely never made.
  ASSERT_TRUE(ConvertBufferToImage(image, good));
  EXPECT_FALSE(ConvertBufferToImage(image, wide));
  EXPECT_FALSE(image.IsOk());
  EXPECT_FALSE(ConvertBufferToImage(image, ZDBuffer2D()));
  wxBitmap bitmap(4, 4);
  EXPECT_FALSE(ConvertBufferToBitmap(bitmap, wide));
  EXPECT_FALSE(bitmap.IsOk());
}

TEST_F(ImageGui, BitmapsOnlyOnTheGuiThread) {
  ZDImage buffer;
  ASSERT_TRUE(buffer.AllocateImage(8, 6, 3, 8, 0));
  ASSERT_TRUE(buffer.Fill(120));
  wxBitmap bitmap;
  ASSERT_TRUE(ConvertBufferToBitmap(bitmap, buffer));
  EXPECT_EQ(bitmap.GetWidth(), 8);
  EXPECT_EQ(bitmap.ConvertToImage().GetGreen(7, 5), 120);

  // Both flags start at the opposite of what is expected, so a worker that never assigned them
  // would fail the test.
  bool imageOk = false, bitmapOk = true;
  std::thread worker([&] {
    wxImage image;
    imageOk = ConvertBufferToImage(image, buffer);
    wxBitmap other;
    bitmapOk = ConvertBufferToBitmap(other, buffer);
  });
  // The worker writes the flags by reference, so they may be read only after the join.
  worker.join();
  EXPECT_TRUE(imageOk);
  EXPECT_FALSE(bitmapOk);
}

// The orientation is stored unchecked, so callers can pass 4 to get infos that are invalid for
// that reason alone.
DrawingInfos ValidInfos(int orientation) {
  DrawingInfos infos;
  infos.width = 40;
  infos.height = 30;
  infos.pixelSizeX = infos.pixelSizeY = 0.1f;
  infos.orientation = orientation;
  return infos;
}

// Plain arithmetic that needs no display, hence not a test of the fixture. The 40 x 30 picture at
// scale 2 and 0.5 covers 80 x 15, so with offset (3, 4) the origins for orientations 0 to 3 are
// (3, 4), (77, 4), (3, 18) and (77, 11).
TEST(DrawingInfos, OriginAndAxesByOrientation) {
  struct Case {
    int orientation, originX, originY;
    bool xLeftToRight, yBottomUp;
  } cases[] = {
      {0, 3, 4, true, false},
      {1, 80 - 3, 4, false, false},
      {2, 3, 4 + 15 - 1, true, true},
      {3, 80 - 3, 15 - 4, false, true},
  };
  for (const Case& k : cases) {
    DrawingInfos infos = ValidInfos(k.orientation);
    infos.SetScale(2.0f, 0.5f);
    infos.SetOffset(3, 4);
    int x = -1, y = -1;
    bool ltr = false, up = false;
    ASSERT_TRUE(ComputeDeviceOrigin(infos, x, y));
    ASSERT_TRUE(ComputeAxisOrientation(infos, ltr, up));
    EXPECT_EQ(x, k.originX) << k.orientation;
    EXPECT_EQ(y, k.originY) << k.orientation;
    EXPECT_EQ(ltr, k.xLeftToRight);
    EXPECT_EQ(up, k.yBottomUp);
  }
  DrawingInfos bad = ValidInfos(4);
  // The refused call must leave x at this -1.
  int x = -1, y = -1;
  bool ltr = false, up = true;
  EXPECT_FALSE(ComputeDeviceOrigin(bad, x, y));
  EXPECT_FALSE(ComputeAxisOrientation(bad, ltr, up));
  EXPECT_EQ(x, -1);
  EXPECT_FALSE(ltr);

  EXPECT_FALSE(DrawingInfos().IsValid());
  EXPECT_TRUE(ValidInfos(3).IsValid());
  DrawingInfos zeroScale = ValidInfos(0);
  zeroScale.SetScale(0.0f, 1.0f);
  EXPECT_FALSE(zeroScale.IsValid());
  DrawingInfos badSecond = ValidInfos(0);
  badSecond.drawFlags = 4;
  EXPECT_FALSE(badSecond.IsValid());
}

TEST_F(ImageGui, DrawingPassBracketsTheContext) {
  wxBitmap target(60, 50, 24);
  wxMemoryDC dc(target);
  ASSERT_TRUE(dc.IsOk());
  // The two scales differ, so swapping x and y would be noticed.
  dc.SetUserScale(2.0, 0.5);
  dc.SetDeviceOrigin(5, 5);
  dc.SetLayoutDirection(wxLayout_RightToLeft);
  // Read back instead of assumed, because a platform may not support mirrored layout.
  const wxLayoutDirection layoutBefore = dc.GetLayoutDirection();

  DrawingInfos infos = ValidInfos(2);
  ZDDrawContextState saved;
  ASSERT_TRUE(ZDDrawContext::PrepareDrawingContext(dc, infos, 7, 8, saved, false));
  EXPECT_EQ(saved.userScaleX, 2.0);
  EXPECT_EQ(saved.userScaleY, 0.5);
  // The pass moves the context's scale into the infos and sets the context itself to 1, so the
  // scaling is not applied twice. The height used for the origin is therefore 30 * 0.5 = 15.
  EXPECT_EQ(infos.scaleX, 2.0f);
  EXPECT_EQ(infos.scaleY, 0.5f);
  EXPECT_EQ(infos.offsetX, 7);
  double sx = 0, sy = 0;
  dc.GetUserScale(&sx, &sy);
  EXPECT_EQ(sx, 1.0);
  EXPECT_EQ(sy, 1.0);
  // Orientation 2: origin (offset x, offset y + 15 - 1), y bottom up.
  EXPECT_EQ(dc.GetDeviceOrigin(), wxPoint(7, 8 + 15 - 1));
  // With y bottom up, logical 3 lies above the origin: 22 - 3 = 19.
  EXPECT_EQ(dc.LogicalToDeviceY(3), 8 + 15 - 1 - 3);
  EXPECT_EQ(dc.LogicalToDeviceX(3), 7 + 3);

  // The origin after the pass is the one given here, (0, 0), not the (5, 5) set before it.
  ZDDrawContext::RestoreDrawingContext(dc, saved, 0, 0);
  dc.GetUserScale(&sx, &sy);
  EXPECT_EQ(sx, 2.0);
  EXPECT_EQ(sy, 0.5);
  EXPECT_EQ(dc.GetDeviceOrigin(), wxPoint(0, 0));
  EXPECT_EQ(dc.GetLayoutDirection(), layoutBefore);
  EXPECT_EQ(dc.LogicalToDeviceY(10), 5);  // y top down again, at scale 0.5
}

TEST_F(ImageGui, RefusedPassTouchesNothing) {
  ZDDrawContextState saved;
  // A marker value: it must survive each refused call below, showing that the saved state is
  // written only when the pass is accepted.
  saved.userScaleX = 42;
  // No bitmap is selected, so this context cannot be drawn on even though the infos are valid.
  wxMemoryDC unbound;
  DrawingInfos infos = ValidInfos(0);
  EXPECT_FALSE(ZDDrawContext::PrepareDrawingContext(unbound, infos, 1, 1, saved, true));

  wxBitmap target(20, 20, 24);
  wxMemoryDC dc(target);
  dc.SetUserScale(3.0, 3.0);
  // Iterates over copies, because the call takes infos it may change; an offset still 0 shows that
  // the 1 was not stored.
  for (DrawingInfos bad : {ValidInfos(4), DrawingInfos()}) {
    EXPECT_FALSE(ZDDrawContext::PrepareDrawingContext(dc, bad, 1, 1, saved, true));
    EXPECT_EQ(bad.offsetX, 0);
  }
  EXPECT_EQ(saved.userScaleX, 42);
  double sx = 0, sy = 0;
  dc.GetUserScale(&sx, &sy);
  EXPECT_EQ(sx, 3.0);
}

TEST_F(ImageGui, ClearErasesOnceBeforeThePass) {
  wxBitmap target(20, 20, 24);
  {
    // The block ends the context's life, which releases the bitmap before its pixels are read and
    // before the next context selects it.
    wxMemoryDC dc(target);
    dc.SetBackground(*wxBLUE_BRUSH);
    dc.SetPen(*wxRED_PEN);
    dc.SetBrush(*wxRED_BRUSH);
    dc.DrawRectangle(0, 0, 20, 20);
    DrawingInfos infos = ValidInfos(0);
    ZDDrawContextState saved;
    // Without the clear flag the red rectangle survives, although the background brush is blue.
    ASSERT_TRUE(ZDDrawContext::PrepareDrawingContext(dc, infos, 0, 0, saved, false));
    ZDDrawContext::RestoreDrawingContext(dc, saved, 0, 0);
  }
  EXPECT_EQ(Rgb(target.ConvertToImage(), 10, 10), (std::vector<int>{255, 0, 0}));
  {
    wxMemoryDC dc(target);
    dc.SetBackground(*wxBLUE_BRUSH);
    DrawingInfos infos = ValidInfos(0);
    ZDDrawContextState saved;
    // With the flag set the pass fills the target with the background brush, and nothing is drawn
    // afterwards, so the blue can come only from that clearing.
    ASSERT_TRUE(ZDDrawContext::PrepareDrawingContext(dc, infos, 0, 0, saved, true));
    ZDDrawContext::RestoreDrawingContext(dc, saved, 0, 0);
  }
  EXPECT_EQ(Rgb(target.ConvertToImage(), 10, 10), (std::vector<int>{0, 0, 255}));
}

}  // namespace
