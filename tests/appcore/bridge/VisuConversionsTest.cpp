// The value conversions between the application and the visualisation library: graphic-object
// types, actions, units, rendering quality and colours.
#include <gtest/gtest.h>

#include <wx/colour.h>

#include <cmath>

#include "appcore/bridge/VisuConversions.h"

// Checks the lookup tables between the application's codes and the library's, with an unknown code
// for several of them to pin the fallback. The second test does the same for colours, with values
// out of range and null pointers.
TEST(Conversions, Tables) {
  for (int row = 1; row <= 15; ++row)
    EXPECT_EQ(TypeBitsToGraphicObjectRow(GraphicObjectRowToTypeBits(row)), row);
  // 768 is 256 + 512, two type bits at once, which match no single row.
  EXPECT_EQ(TypeBitsToGraphicObjectRow(768), 0);
  EXPECT_EQ(GraphicObjectRowToTypeBits(0), 8193);
  EXPECT_EQ(VisibilityKeyToGraphicObjectRow(1024), 11);
  EXPECT_EQ(VisibilityKeyToGraphicObjectRow(257), 0);
  EXPECT_EQ(InteractionModeToAction(0), e_Edit);
  EXPECT_EQ(InteractionModeToAction(2), e_InsertPoint);
  EXPECT_EQ(InteractionModeToAction(4), e_Inactive);
  EXPECT_EQ(GraphicObjectRowToMeasureType(14), 4);
  EXPECT_EQ(GraphicObjectRowToMeasureType(1), 5);
  EXPECT_EQ(LengthUnitToVisu(2), 2);
  EXPECT_EQ(LengthUnitToVisu(7), 0);
  EXPECT_EQ(CutPlaneModeToVisu(3), 0);
  int interactive = 0, still = 0;
  // The last row is for quality -1, which the loop passes in place of 4 and which gives the same
  // values as 3.
  const int expected[5][2] = {{72, 72}, {136, 128}, {136, 288}, {8, 0}, {8, 0}};
  for (int q = 0; q < 5; ++q) {
    QualityToRenderingValues(q == 4 ? -1 : q, interactive, still);
    EXPECT_EQ(interactive, expected[q][0]);
    EXPECT_EQ(still, expected[q][1]);
  }
  EXPECT_EQ(RenderingFlags(0, true), 16);
  EXPECT_EQ(RenderingFlags(2, false), 2);
  // 18 is 16 for the flag plus 2 for the first argument.
  EXPECT_EQ(RenderingFlags(1, true), 18);
}

TEST(Conversions, Colours) {
  wxColour colour;
  const double almost[3] = {0.999, 0.999, 0.999};
  DoublesToColour(almost, colour);
  // 0.999 * 255 is 254.7, cut to 254.
  EXPECT_EQ(colour, wxColour(254, 254, 254));
  const double missing[3] = {std::nan(""), 2.0, -1.0};
  DoublesToColour(missing, colour);
  // Not a number counts as 0, and the others are limited to the range from 0 to 1.
  EXPECT_EQ(colour, wxColour(0, 255, 0));
  DoublesToColour(nullptr, colour);
  EXPECT_FALSE(colour.IsOk());
  double rgb[3] = {0, 0, 0};
  ColourToDoubles(wxColour(255, 0, 51), rgb);
  EXPECT_DOUBLE_EQ(rgb[0], 1.0);
  EXPECT_DOUBLE_EQ(rgb[2], 0.2);
  ColourToDoubles(wxColour(1, 2, 3), nullptr);  // no output: nothing happens
  double hsv[3];
  const double red[3] = {255, 0, 0};
  RgbToHsv(red, hsv);
  EXPECT_NEAR(hsv[0], 0.0, 1e-9);
  EXPECT_NEAR(hsv[1], 100.0, 1e-9);
  EXPECT_NEAR(hsv[2], 100.0, 1e-9);
  const double back[3] = {120, 100, 50};
  HsvToRgb(back, rgb);
  EXPECT_EQ(rgb[0], 0);
  // Half of 255 is 127.5, so the tolerance accepts 127 or 128.
  EXPECT_NEAR(rgb[1], 127, 1);
  EXPECT_EQ(rgb[2], 0);
}
