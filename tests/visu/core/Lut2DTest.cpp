// The shared 2D window/level table: brightness and contrast curves with their fixed numbers,
// widths beyond the data range, the rescale and the mapping of real pixels.
#include <gtest/gtest.h>

#include <vtkImageData.h>
#include <vtkLookupTable.h>
#include <vtkNew.h>

#include <memory>
#include <vector>

#include "visu/core/CLut2D.h"

namespace {


// Builds one row of ints in which each value from lo to hi occurs once, so the image's scalar
// range is exactly lo to hi. That range is what MakeLut hands to the table as the data range. hi
// must not be below lo.
void FillRamp(vtkImageData* image, int lo, int hi) {
  image->SetDimensions(hi - lo + 1, 1, 1);
  // Must follow SetDimensions, because the scalars are sized from the dimensions set at that
  // moment.
  image->AllocateScalars(VTK_INT, 1);
  int* p = static_cast<int*>(image->GetScalarPointer());
  for (int v = lo; v <= hi; ++v) *p++ = v;
}

// The starting window covers the whole ramp: 0 to 4095 gives level 2047.5 and width 4096. It is
// taken from lo and hi as they are, without slope or intercept. A failed Initialize is reported
// but the table is still returned, since a fatal assertion cannot be used in a function that
// returns a value.
std::unique_ptr<CLut2D> MakeLut(int lo, int hi, double slope = 1, double intercept = 0) {
  std::unique_ptr<CLut2D> lut(CLut2D::Create(nullptr));
  vtkNew<vtkImageData> image;
  FillRamp(image, lo, hi);
  double s = slope, i = intercept, level = (lo + hi) / 2.0, width = hi - lo + 1;
  EXPECT_TRUE(lut->Initialize(image, s, i, level, width));
  return lut;
}

}  // namespace

// The defaults equal the window of a 0 to 255 ramp: level (0 + 255) / 2 and width 256.
TEST(Lut2D, DefaultsBeforeAnyImage) {
  std::unique_ptr<CLut2D> lut(CLut2D::Create(nullptr));
  ASSERT_TRUE(lut);
  EXPECT_DOUBLE_EQ(lut->GetLevel(), 127.5);
  EXPECT_DOUBLE_EQ(lut->GetWidth(), 256.0);
  ASSERT_NE(lut->GetLookupTable(), nullptr);
}

TEST(Lut2D, BrightnessCurveAndItsInverse) {
  auto lut = MakeLut(0, 4095);
  const struct {
    double brightness, level;
  } cases[] = {{0.0, 32767.0}, {0.1, 6500.0}, {1.0, -3500.0}};
  for (const auto& c : cases) {
    ASSERT_TRUE(lut->SetBrightness(c.brightness));
    EXPECT_NEAR(lut->GetLevel(), c.level, 1e-6) << c.brightness;
    EXPECT_NEAR(lut->GetBrightness(), c.brightness, 1e-9) << c.brightness;
  }
  // Halfway on the linear part.
  ASSERT_TRUE(lut->SetBrightness(0.55));
  EXPECT_NEAR(lut->GetBrightness(), 0.55, 1e-9);
  lut->SetLevelWidth(-4000, 100);
  // Level -4000 lies below -3500, the level of full brightness, so the reading stops at 1.0.
  EXPECT_DOUBLE_EQ(lut->GetBrightness(), 1.0);
  lut->SetLevelWidth(40000, 100);
  // Past the other end, above 32767, the reading is the middle value 0.5 and not 0.0.
  EXPECT_DOUBLE_EQ(lut->GetBrightness(), 0.5);
  // Out of range: refused, nothing changes.
  const double before = lut->GetLevel();
  EXPECT_FALSE(lut->SetBrightness(-0.1));
  EXPECT_FALSE(lut->SetBrightness(1.1));
  EXPECT_DOUBLE_EQ(lut->GetLevel(), before);
}

// Below 0.5, contrast c squeezes the greys to 0.5 - c .. 0.5 + c, so 0.25 gives 0.25 to 0.75 and 0
// a single grey. At 0.5 the window is as wide as the data, and at 1.0 it has narrowed to width 1.
TEST(Lut2D, ContrastCompressesOrNarrows) {
  auto lut = MakeLut(0, 255);  // W = 256
  const double W = 256;
  ASSERT_TRUE(lut->SetContrast(0.0));
  EXPECT_DOUBLE_EQ(lut->GetLookupTable()->GetValueRange()[0], 0.5);
  EXPECT_DOUBLE_EQ(lut->GetLookupTable()->GetValueRange()[1], 0.5);
  EXPECT_DOUBLE_EQ(lut->GetContrast(), 0.0);
  ASSERT_TRUE(lut->SetContrast(0.25));
  EXPECT_DOUBLE_EQ(lut->GetLookupTable()->GetValueRange()[0], 0.25);
  EXPECT_DOUBLE_EQ(lut->GetLookupTable()->GetValueRange()[1], 0.75);
  EXPECT_DOUBLE_EQ(lut->GetContrast(), 0.25);
  ASSERT_TRUE(lut->SetContrast(1.0));
  EXPECT_DOUBLE_EQ(lut->GetWidth(), 1.0);
  EXPECT_DOUBLE_EQ(lut->GetContrast(), 1.0);
  ASSERT_TRUE(lut->SetContrast(0.5));
  EXPECT_DOUBLE_EQ(lut->GetWidth(), W);
  EXPECT_FALSE(lut->SetContrast(1.5));
}

TEST(Lut2D, WidthBeyondTheDataKeepsTheTableAndCompressesGreys) {
  auto lut = MakeLut(0, 255);
  lut->SetWidth(512);
  // The data fills 256 / 512 = half of the window, so half of the grey scale is used, centred on
  // 0.5.
  EXPECT_DOUBLE_EQ(lut->GetLookupTable()->GetValueRange()[0], 0.25);
  EXPECT_DOUBLE_EQ(lut->GetLookupTable()->GetValueRange()[1], 0.75);
  EXPECT_DOUBLE_EQ(lut->GetWidth(), 512.0);
  lut->SetWidth(0);  // as contrast 0.5
  EXPECT_DOUBLE_EQ(lut->GetWidth(), 256.0);
  EXPECT_DOUBLE_EQ(lut->GetContrast(), 0.5);
}

// Stored value = (level unit + 1000) / 2. Width 201 about 0 reaches from -100 to 100, which is 450
// to 550 in stored units.
TEST(Lut2D, RescaleMovesTheTableIntoStoredUnits) {
  auto lut = MakeLut(0, 2000, 2.0, -1000.0);
  lut->SetLevelWidth(0, 201);
  EXPECT_DOUBLE_EQ(lut->GetLookupTable()->GetTableRange()[0], 450.0);
  EXPECT_DOUBLE_EQ(lut->GetLookupTable()->GetTableRange()[1], 550.0);
  // A zero slope fails and keeps the window.
  vtkNew<vtkImageData> image;
  FillRamp(image, 0, 10);
  double s = 0, i = 0, l = 5, w = 3;
  EXPECT_FALSE(lut->Initialize(image, s, i, l, w));
  EXPECT_DOUBLE_EQ(lut->GetLookupTable()->GetTableRange()[0], 450.0);
  EXPECT_DOUBLE_EQ(lut->GetRescaleSlope(), 2.0);
}

TEST(Lut2D, MapsPixelsThroughTheWindow) {
  auto lut = MakeLut(0, 4095);
  lut->SetLevelWidth(1000, 1001);  // 500 .. 1500 black to white
  double rgb[3];
  lut->GetLookupTable()->GetColor(400, rgb);
  EXPECT_DOUBLE_EQ(rgb[0], 0.0);
  lut->GetLookupTable()->GetColor(2000, rgb);
  EXPECT_DOUBLE_EQ(rgb[0], 1.0);
  lut->GetLookupTable()->GetColor(1000, rgb);
  // The table holds its colours as bytes, so exactly 0.5 cannot occur; hence the tolerance.
  EXPECT_NEAR(rgb[0], 0.5, 0.01);
}

TEST(Lut2D, LegacyBrightness) {
  double v = 0.5;
  // Input and output are the same variable, so the conversion has to work in place. The result
  // 0.55 is the middle of the brightness curve's 0.1 to 1.0 stretch.
  ConvertLegacyBrightness(v, v);
  EXPECT_DOUBLE_EQ(v, 0.55);
}

TEST(Lut2D, FastSixteenBitMappingEqualsTheToolkitsOwn) {
  auto lut = MakeLut(-1024, 3071);
  vtkLookupTable* table = lut->GetLookupTable();
  // Every 16-bit value, read once one by one and once every other one.
  std::vector<uint16_t> values(65536);
  // The same 65536 bit patterns serve both types: read as signed, the upper half becomes -32768 to
  // -1.
  for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<uint16_t>(i);
  struct Window {
    double level, width;
    bool belowAndAboveColours;
  };
  // Fractional ends, a window narrower than one value, one wider than the data (compressed
  // greys), windows beyond either end of both types, and the out-of-range colours.
  const Window windows[] = {{300, 1500, false},    {300.25, 1500.5, false}, {1000, 0.5, false},
                            {1000, 9000, false},   {-40000, 100, false},    {70000, 100, false},
                            {-32768, 20, false},   {300, 1500, true},       {65535, 3, true}};
  for (const Window& w : windows) {
    lut->SetLevelWidth(w.level, w.width);
    table->SetUseBelowRangeColor(w.belowAndAboveColours);
    table->SetUseAboveRangeColor(w.belowAndAboveColours);
    table->SetBelowRangeColor(0.2, 0.4, 0.6, 1.0);
    table->SetAboveRangeColor(0.9, 0.1, 0.3, 0.5);
    for (int step : {1, 2}) {
      const int count = static_cast<int>(values.size()) / step;
      for (int type : {VTK_UNSIGNED_SHORT, VTK_SHORT})
        for (int format : {VTK_LUMINANCE, VTK_LUMINANCE_ALPHA, VTK_RGB, VTK_RGBA}) {
          // The toolkit's format constants equal their bytes per pixel, from 1 for luminance to 4
          // for RGBA, so they size the buffers directly.
          std::vector<unsigned char> fast(count * format), reference(count * format);
          table->MapScalarsThroughTable(values.data(), fast.data(), type, count, step, format);
          // The toolkit's own mapping of the very same table.
          table->vtkLookupTable::MapScalarsThroughTable2(values.data(), reference.data(), type,
                                                         count, step, format);
          EXPECT_EQ(fast, reference) << "level " << w.level << " width " << w.width << " type "
                                     << type << " format " << format << " step " << step;
        }
    }
  }
  // A change of window reaches the next mapping.
  table->SetUseBelowRangeColor(false);
  // With both out-of-range colours off again, the two mappings below differ only by their window.
  table->SetUseAboveRangeColor(false);
  lut->SetLevelWidth(300, 1500);
  std::vector<unsigned char> before(values.size()), after(values.size());
  table->MapScalarsThroughTable(values.data(), before.data(), VTK_SHORT,
                                static_cast<int>(values.size()), 1, VTK_LUMINANCE);
  lut->SetLevelWidth(1000, 200);
  table->MapScalarsThroughTable(values.data(), after.data(), VTK_SHORT,
                                static_cast<int>(values.size()), 1, VTK_LUMINANCE);
  // Fails if anything worked out for the first window were still used after SetLevelWidth.
  EXPECT_NE(before, after);
}
