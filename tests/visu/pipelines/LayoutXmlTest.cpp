// Layout descriptions and contexts, the split grid and the zoom arithmetic of the layouts.
#include <gtest/gtest.h>

#include "visu/pipelines/ContextLayout.h"
#include "visu/pipelines/LayoutCreator.h"
#include "visu/pipelines/LayoutXmlReader.h"
#include "visu/pipelines/PipelineWnd.h"
#include "visu/pipelines/VisuTypes.h"

namespace {

// Puts the type into the LayoutType attribute and the views text in verbatim after it. Nothing is
// escaped or wrapped, so the caller supplies the Group elements and well-formed XML.
std::string Description(const std::string& type, const std::string& views) {
  return "<LayoutDescription><LayoutType type=\"" + type + "\"/>" + views +
         "</LayoutDescription>";
}

// Passing extra replaces the whole default placement, not single attributes, so a caller who wants
// one different value has to spell out every attribute the view should have.
std::string View(const std::string& type, const char* extra = "posX=\"0\" posY=\"0\" sizeX=\"0.5\" sizeY=\"0.5\"") {
  return "<View type=\"" + type + "\" " + extra + "/>";
}

}  // namespace

// The declared type alone does not decide the result; the views do too. LYT_3DACS holding just
// PL_Z comes out as LYT_2DZ, and LYT_PANORAMIC gives LYT_PANO, LYT_PANO_OBL or LYT_PANORAMIC
// depending on which of PL_PANO and PL_PATH are present. A result of 0 means refused: a kind
// repeated within a group or across groups, a kind that does not fit the type, no views, no type,
// or text that is not XML.
TEST(LayoutDescription, Classify) {
  struct Case {
    std::string text;
    int expected;
  } cases[] = {
      {Description("LYT_3DACS", "<Group>" + View("PL_Z") + "</Group>"), LYT_2DZ},
      {Description("LYT_3DACS", "<Group>" + View("PL_3D") + "</Group>"), LYT_3D_ORTHO},
      {Description("LYT_3DACS", "<Group>" + View("PL_PANO") + View("PL_Z") + "</Group>"), 0},
      {Description("LYT_3DACS", "<Group>" + View("PL_X") + View("PL_X") + "</Group>"), 0},
      {Description("LYT_3DACS", "<Group>" + View("PL_X") + "</Group><Group>" + View("PL_X") +
                                    "</Group>"), 0},
      {Description("LYT_2D", "<Group>" + View("PL_X") + View("PL_Y") + "</Group>"), 0},
      {Description("LYT_ORIENTED", "<Group>" + View("PL_X") + View("PL_3D") + "</Group>"),
       LYT_ORIENTED},
      {Description("LYT_OBLIQUE", "<Group>" + View("PL_Z") + "</Group>"), LYT_2DO3},
      {Description("LYT_PANORAMIC", "<Group>" + View("PL_PANO") + "</Group>"), LYT_PANO},
      {Description("LYT_PANORAMIC", "<Group>" + View("PL_PATH") + "</Group>"), LYT_PANO_OBL},
      {Description("LYT_PANORAMIC", "<Group>" + View("PL_Z") + "</Group>"), LYT_2DZ},
      {Description("LYT_PANORAMIC", "<Group>" + View("PL_PANO") + View("PL_PATH") + "</Group>"),
       LYT_PANORAMIC},
      {Description("LYT_3DACS", "<Group></Group>"), 0},
      {"<LayoutDescription><Group/></LayoutDescription>", 0},
      {"<LayoutDescription><LayoutType/>" + std::string("<Group>") + View("PL_X") +
           "</Group></LayoutDescription>", 0},
      {"not xml <", 0},
      {"", 0},
  };
  // The description is printed on failure because the table rows have no names of their own.
  for (const Case& c : cases) EXPECT_EQ(CVisuLayoutCreator::ClassifyDescription(c.text), c.expected) << c.text;
}

TEST(LayoutDescription, ReadBuildsTheTree) {
  CVisuLayoutCreator creator(nullptr);
  const std::string text = Description(
      "LYT_ORIENTED", "<Group>" + View("PL_X", "posX=\"0,5\" posY=\"0.25\" sizeX=\"0.5\" sizeY=\"0.75\"") +
                          View("PL_3D") + View("") + "</Group><Group/>");
  EXPECT_EQ(creator.ReadDescription(text), LYT_ORIENTED);
  // The empty second Group still counts as a group, while the view with the empty type is dropped
  // from the first, leaving two of its three views.
  ASSERT_EQ(creator.GetGroups().size(), 2u);
  const CVisuViewGroup& g = creator.GetGroups().front();
  ASSERT_EQ(g.size(), 2u);
  // The kind is translated while reading: under LYT_ORIENTED a view written as PL_X is stored as
  // PL_O1, while PL_3D stays as it is.
  EXPECT_EQ(g.front().m_kind, PL_O1);
  EXPECT_FLOAT_EQ(g.front().m_posX, 0.5f);  // "," accepted as decimal separator
  EXPECT_FLOAT_EQ(g.front().m_sizeY, 0.75f);
  EXPECT_EQ(g.back().m_kind, PL_3D);
  // A view without sizeX gets width 0 (and cannot be created later).
  EXPECT_EQ(creator.ReadDescription(Description("LYT_3DACS", "<Group><View type=\"PL_Z\" sizeY=\"1\"/></Group>")), LYT_2DZ);
  // This also shows that a second read replaces the tree instead of appending to it, since the
  // first view of the earlier description had a width of 0.5.
  EXPECT_EQ(creator.GetGroups().front().front().m_sizeX, 0.0f);
  // A refused description reads as 0.
  EXPECT_EQ(creator.ReadDescription(Description("LYT_2D", "")), 0);
}

TEST(LayoutDescription, NumbersAreLocaleFree) {
  EXPECT_DOUBLE_EQ(ReadLayoutDouble("0.25"), 0.25);
  EXPECT_DOUBLE_EQ(ReadLayoutDouble("0,25"), 0.25);
  EXPECT_DOUBLE_EQ(ReadLayoutDouble(nullptr), 0.0);
  EXPECT_DOUBLE_EQ(ReadLayoutDouble("abc"), 0.0);
  EXPECT_DOUBLE_EQ(ReadLayoutDouble(" 0.5 "), 0.5);  // blanks around it, as always read
  EXPECT_DOUBLE_EQ(ReadLayoutDouble("+0.5"), 0.5);
  // No NaN, no infinity, no hexadecimal, no half number: a view placed there is drawn nowhere.
  for (const char* bad : {"nan", "-nan", "inf", "-inf", "infinity", "1e400", "0x1p3", "1.5abc"})
    EXPECT_EQ(ReadLayoutDouble(bad), 0.0) << bad;
  // 1.01 has no exact binary form, so the writer has to round to the short text and not print the
  // stored digits in full.
  EXPECT_EQ(WriteLayoutDouble(1.01), "1.01");
}

TEST(LayoutContext, RoundTrip) {
  CContextLayout empty;
  std::string xml;
  ASSERT_TRUE(empty.ToXml(xml));
  EXPECT_EQ(xml,
            "<?xml version=\"1.0\" ?><LayoutContext version=\"1.01\"><LayoutType "
            "type=\"LYT_NONE\" /><PipelineLayoutInfo /></LayoutContext>");
  CContextLayout context;
  context.SetLayoutType(LYT_3DACS);
  // A step of 1 is what an absent entry already reads as, so setting it on a kind without an entry
  // adds none. The step of 2 below does need one.
  context.SetStep(PL_Z, 1);
  EXPECT_TRUE(context.GetEntries().empty());
  context.SetStep(PL_Z, 2);
  context.SetFormat(PL_X, LYT_FMT_3x3);
  context.SetThickness(PL_Y, 5);
  context.SetFormat(PL_Y, 1);
  ASSERT_TRUE(context.ToXml(xml));
  CContextLayout read;
  ASSERT_TRUE(read.FromXml(xml));
  EXPECT_EQ(read.GetLayoutType(), LYT_3DACS);
  EXPECT_EQ(read.GetStep(PL_Z), 2);
  EXPECT_EQ(read.GetFormat(PL_X), LYT_FMT_3x3);
  EXPECT_EQ(read.GetThickness(PL_Y), 5);
  EXPECT_EQ(read.GetFormat(PL_Y), 1);
  // PL_PANO was never set, so it reads as the defaults: step 1 and format 0.
  EXPECT_EQ(read.GetStep(PL_PANO), 1);
  EXPECT_EQ(read.GetFormat(PL_PANO), 0);
  CContextLayout partial;
  ASSERT_TRUE(partial.FromXml(
      "<LayoutContext><PipelineLayoutInfo><PLInfo pipeline=\"PL_Z\" format=\"LYT_FMT_9x9\"/>"
      "<PLInfo format=\"LYT_FMT_3x3\"/></PipelineLayoutInfo></LayoutContext>"));
  // The PLInfo without a pipeline is skipped. The one with an unknown format name is kept, with
  // that format read as 0 and its missing step and thickness as 1.
  ASSERT_EQ(partial.GetEntries().size(), 1u);
  EXPECT_EQ(partial.GetFormat(PL_Z), 0);
  EXPECT_EQ(partial.GetStep(PL_Z), 1);
  EXPECT_EQ(partial.GetThickness(PL_Z), 1);
  EXPECT_FALSE(partial.FromXml(""));
  EXPECT_FALSE(partial.FromXml("<Other/>"));
}

TEST(LayoutContext, CopyCommonInfo) {
  const std::string source =
      "<LayoutContext><PipelineLayoutInfo><PLInfo pipeline=\"PL_Z\" format=\"LYT_FMT_1x3\" "
      "step=\"3\"/></PipelineLayoutInfo></LayoutContext>";
  std::string target =
      "<LayoutContext><PipelineLayoutInfo><PLInfo pipeline=\"PL_Z\" format=\"LYT_FMT_1x1\" "
      "step=\"1\" thickness=\"5\"/></PipelineLayoutInfo></LayoutContext>";
  // Only attributes present in the source overwrite the target: format goes from LYT_FMT_1x1 to
  // LYT_FMT_1x3 and step from 1 to 3.
  ASSERT_TRUE(CContextLayout::CopyCommonContextInfo(source, target));
  CContextLayout read;
  ASSERT_TRUE(read.FromXml(target));
  EXPECT_EQ(read.GetFormat(PL_Z), LYT_FMT_1x3);
  EXPECT_EQ(read.GetStep(PL_Z), 3);
  EXPECT_EQ(read.GetThickness(PL_Z), 5);  // missing in the source: kept
  std::string other =
      "<LayoutContext><PipelineLayoutInfo><PLInfo pipeline=\"PL_X\"/></PipelineLayoutInfo>"
      "</LayoutContext>";
  const std::string before = other;
  // The two contexts share no pipeline, so the copy reports false and must leave the target text
  // exactly as it was.
  EXPECT_FALSE(CContextLayout::CopyCommonContextInfo(source, other));
  EXPECT_EQ(other, before);
}

// In a square window the scale is half the larger extent, whichever of the two it is: 500 by 100
// gives 250. The flag enlarges it by 402/400, so 50 becomes 50.25.
TEST(LayoutZoom, FitParallelScale) {
  EXPECT_DOUBLE_EQ(ComputeFitParallelScale(100, 50, 400, 400, false), 50);
  EXPECT_DOUBLE_EQ(ComputeFitParallelScale(100, 50, 400, 400, true), 100.0 * 402 / 400 * 0.5);
  EXPECT_DOUBLE_EQ(ComputeFitParallelScale(50, 100, 400, 400, false), 50);
  EXPECT_DOUBLE_EQ(ComputeFitParallelScale(500, 100, 400, 400, false), 250);
}

TEST(LayoutSplit, GridOffsetsAndPositions) {
  CVisuLayoutCreator creator(nullptr);
  ASSERT_EQ(creator.ReadDescription(Description("LYT_3DACS", "<Group>" + View("PL_Z") + View("PL_X") + "</Group>")), LYT_3DACS);
  CVisuViewInfo* axial = creator.GetFirstViewOfKind(PL_Z);
  ASSERT_NE(axial, nullptr);
  // The pointer really addresses a CVisuViewInfo, so it may only be stored and compared. Code
  // reached from this test must not call through it.
  CPipelineWnd* fake = reinterpret_cast<CPipelineWnd*>(axial);  // any non-null identity
  axial->m_pipeline = fake;
  ASSERT_TRUE(creator.AddSplitGroup(axial, LYT_FMT_3x3));
  CVisuViewGroup* group = creator.GetSplitGroupOfView(axial);
  ASSERT_NE(group, nullptr);
  ASSERT_EQ(group->size(), 9u);
  // Offsets are centred on the split view's slice: nine cells run from -4 to 4, with 0 in the
  // middle cell.
  int offset = -4, index = 0;
  for (const CVisuViewInfo& v : *group) {
    EXPECT_EQ(v.m_sliceOffset, offset++);
    // Cells are filled row by row. Index 5 is column 2 of row 1, so it sits at about 0.667, 0.333;
    // the tolerance absorbs the rounding of thirds.
    EXPECT_NEAR(v.m_posX, (index % 3) / 3.0, 1e-6);
    EXPECT_NEAR(v.m_posY, (index / 3) / 3.0, 1e-6);
    EXPECT_EQ(v.m_parent, fake);
    ++index;
  }
  // The view that was split gets its own pipeline as parent, the same value as the cells of its
  // grid.
  EXPECT_EQ(axial->m_parent, fake);
  ASSERT_TRUE(creator.RemoveSplitGroup(axial));
  EXPECT_EQ(creator.GetSplitGroupOfView(axial), nullptr);
  ASSERT_TRUE(creator.AddSplitGroup(axial, LYT_FMT_1x5));
  // Five cells in one row are centred in the same way, from -2 to 2.
  offset = -2;
  for (const CVisuViewInfo& v : *creator.GetSplitGroupOfView(axial)) EXPECT_EQ(v.m_sliceOffset, offset++);
  // Splitting needs a view that has a pipeline, so with the pointer cleared the call is refused.
  axial->m_pipeline = nullptr;
  EXPECT_FALSE(creator.AddSplitGroup(axial, LYT_FMT_3x3));
}
