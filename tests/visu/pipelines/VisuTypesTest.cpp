// The four tables of view, layout, graphic-object and split kinds, and their family rules.
#include <gtest/gtest.h>

#include <vector>

#include "visu/pipelines/VisuTypes.h"

// Each list holds the names in row order, so its index is the number the functions take and
// return. The loops run to the table's count and index the list unchecked, so a kind added to a
// table needs its name added here at the same position, or the loop reads past the end of the
// list.
TEST(VisuTypes, TablesRoundTripEveryRow) {
  const std::vector<std::string> pipelines = {"PL_NONE", "PL_3D", "PL_2D", "PL_X", "PL_Y",
                                              "PL_Z",    "PL_A",  "PL_B",  "PL_C", "PL_PANO",
                                              "PL_PATH", "PL_O1", "PL_O2", "PL_O3"};
  for (int row = 0; row < PL_COUNT; ++row) {
    EXPECT_EQ(PipelineTypeToString(row), pipelines[row]);
    EXPECT_EQ(PipelineTypeFromString(pipelines[row]), row);
  }
  const std::vector<std::string> layouts = {
      "LYT_NONE",    "LYT_3D",      "LYT_3D_ORTHO", "LYT_3D_CROP",  "LYT_3D_ORIENT",
      "LYT_3D_PANO", "LYT_2D",      "LYT_2DX",      "LYT_2DY",      "LYT_2DZ",
      "LYT_2DA",     "LYT_2DB",     "LYT_2DC",      "LYT_2DO1",     "LYT_2DO2",
      "LYT_2DO3",    "LYT_3DACS",   "LYT_3DACS_1",  "LYT_3DACS_2",  "LYT_3DACS_3",
      "LYT_3DACS_4", "LYT_PANORAMIC", "LYT_PANO",   "LYT_PANO_OBL", "LYT_OBLIQUE",
      "LYT_ORIENTED", "LYT_USER"};
  for (int row = 0; row < LYT_COUNT; ++row) {
    EXPECT_EQ(LayoutTypeToString(row), layouts[row]);
    // One row does not come back as itself: row 24 writes "LYT_OBLIQUE", but reading that text
    // gives row 25, LYT_ORIENTED.
    EXPECT_EQ(LayoutTypeFromString(layouts[row]), row == LYT_OBLIQUE ? LYT_ORIENTED : row);
  }
  const std::vector<std::string> objects = {
      "e_None", "e_Measure2D", "e_Measure2D_Segment", "e_Measure2D_Polyline",
      "e_Measure2D_Curved", "e_Measure2D_Angle", "e_Measure3D", "e_Measure3D_Segment",
      "e_Measure3D_Polyline", "e_Measure3D_Curved", "e_Measure3D_Angle", "e_Resample",
      "e_Implant", "e_Implant_Cylinder", "e_RootCanal", "e_Segmentation"};
  // The stored value of a graphic object differs from its row: a family starts at a multiple of
  // 256 and its members count up from there. Row 9, e_Measure3D_Curved, is 512 + 3 = 515.
  const std::vector<int> values = {0,   256, 257, 258, 259, 260,  512,  513,
                                   514, 515, 516, 768, 1024, 1025, 1280, 1536};
  for (int row = 0; row < e_GraphicObjectCount; ++row) {
    EXPECT_EQ(GraphicObjectTypeToString(row), objects[row]);
    EXPECT_EQ(GraphicObjectTypeFromString(objects[row]), row);
    EXPECT_EQ(GraphicObjectTypeFromValue(values[row]), row);
  }
  const std::vector<std::string> formats = {"LYT_FMT_NONE", "LYT_FMT_1x1", "LYT_FMT_1x3",
                                            "LYT_FMT_3x1",  "LYT_FMT_1x5", "LYT_FMT_5x1",
                                            "LYT_FMT_3x3",  "LYT_FMT_5x5"};
  for (int row = 0; row < LYT_FMT_COUNT; ++row) {
    EXPECT_EQ(LayoutFormatToString(row), formats[row]);
    EXPECT_EQ(LayoutFormatFromString(formats[row]), row);
  }
}

TEST(VisuTypes, TextEdgeCases) {
  EXPECT_EQ(LayoutTypeFromString("LYT_OBLIQUE"), 25);
  EXPECT_EQ(LayoutTypeToString(24), "LYT_OBLIQUE");
  EXPECT_EQ(LayoutTypeFromString("LYT_ORIENTED"), 25);
  // Names match exactly, so a change of case, an empty text or a leading space gives row 0, the
  // same result as reading "PL_NONE".
  EXPECT_EQ(PipelineTypeFromString("pl_x"), 0);
  EXPECT_EQ(PipelineTypeFromString(""), 0);
  EXPECT_EQ(PipelineTypeFromString(" PL_X"), 0);
  // 14 is one past the last row, PL_O3 at 13; a row outside the table on either side gets the name
  // of row 0.
  EXPECT_EQ(PipelineTypeToString(14), "PL_NONE");
  EXPECT_EQ(PipelineTypeToString(-1), "PL_NONE");
  EXPECT_EQ(LayoutTypeToString(27), "LYT_NONE");
  EXPECT_EQ(GraphicObjectTypeToString(16), "e_None");
  EXPECT_EQ(LayoutFormatToString(8), "LYT_FMT_NONE");
  EXPECT_EQ(LayoutFormatFromString("LYT_FMT_3x3"), 6);
  EXPECT_EQ(LayoutFormatFromString("LYT_FMT_3X3"), 0);
}

TEST(VisuTypes, Families) {
  EXPECT_TRUE(IsSamePipelineFamily(PL_PANO, PL_2D));
  EXPECT_FALSE(IsSamePipelineFamily(PL_3D, PL_2D));
  for (int row = PL_X; row <= PL_O3; ++row) EXPECT_TRUE(Is2DPipelineType(row)) << row;
  EXPECT_FALSE(Is2DPipelineType(PL_2D + 100));
  EXPECT_TRUE(IsSameLayoutFamily(LYT_3DACS_2, LYT_3DACS));
  // Sibling layouts do not match each other: a match needs the family's head as the second
  // argument, or the same kind twice.
  EXPECT_FALSE(IsSameLayoutFamily(LYT_3DACS_1, LYT_3DACS_2));
  EXPECT_TRUE(IsSameLayoutFamily(LYT_3DACS, LYT_3DACS));
  EXPECT_FALSE(IsSameLayoutFamily(LYT_ORIENTED, LYT_3DACS));
  EXPECT_TRUE(IsSameGraphicObjectFamily(0, 0));
  EXPECT_TRUE(IsSameGraphicObjectFamily(13, 12));
  EXPECT_FALSE(IsSameGraphicObjectFamily(16, 12));
  // Arguments and results are rows, not stored values: row 10, e_Measure3D_Angle, leads to row 6,
  // e_Measure3D.
  EXPECT_EQ(GetGraphicObjectFamily(10), 6);
  EXPECT_EQ(GetGraphicObjectFamily(13), 12);
  // A row past the table gives 0, which is also the answer for row 0 itself.
  EXPECT_EQ(GetGraphicObjectFamily(20), 0);
  EXPECT_EQ(GetGraphicObjectFamily(0), 0);
}

TEST(VisuTypes, FamilyWalkStopsWhenAsked) {
  struct Recorder : ObjectType::CallbackHandler {
    std::vector<int> rows;
    // No row is negative, so the default lets the walk run to its end.
    int stopAt = -1;
    bool operator()(int& row) override {
      // The row is recorded before the stop is decided, so the row that ends the walk is in the
      // list too.
      rows.push_back(row);
      return row != stopAt;
    }
  } all, stopped;
  EXPECT_TRUE(ForEachGraphicObjectFamily(all));
  // The walk visits the head of each family and skips row 0 and the members; 11, 14 and 15 are
  // families without further members.
  EXPECT_EQ(all.rows, (std::vector<int>{1, 6, 11, 12, 14, 15}));
  stopped.stopAt = 6;
  EXPECT_FALSE(ForEachGraphicObjectFamily(stopped));
  EXPECT_EQ(stopped.rows, (std::vector<int>{1, 6}));
}
