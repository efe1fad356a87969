// The ruler of the annotation drawing: tick layout for a value range over a pixel length, label
// texts and places, and the ticks drawn into a memory device context.
#include <gtest/gtest.h>

#include "TestData.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/app.h>
#include <wx/init.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "visu/annotations/AnnotationRuler.h"

namespace {

std::vector<int> Positions(const std::vector<Ruler::TickRecord>& records) {
  std::vector<int> out;
  for (const auto& r : records) out.push_back(r.position);
  return out;
}

// The toolkit for drawing into a memory device context, until the result goes.
std::unique_ptr<wxInitializer> StartToolkit() {
  static char name[] = "test_visu";
  static char* argv[] = {name, nullptr};
  static int argc = 1;
  wxApp::SetInstance(new wxApp);
  return std::make_unique<wxInitializer>(argc, argv);
}

}  // namespace

TEST(AnnotationRuler, MajorAndMinorTicksOfAMillimetreScale) {
  Ruler ruler;
  ruler.SetPlacement(3);
  ruler.SetBounds(0, 0, 400, 60);
  ruler.SetRange(0, 40);
  ruler.SetUnits("mm");
  ruler.Update();
  ASSERT_TRUE(ruler.IsHorizontal());
  EXPECT_EQ(ruler.GetLength(), 400);
  EXPECT_EQ(Positions(ruler.GetMajorTicks()), (std::vector<int>{0, 100, 200, 300, 400}));
  const std::vector<std::string> labels = {"0 mm", "10 mm", "20 mm", "30 mm", "40 mm"};
  for (size_t i = 0; i < labels.size(); ++i) {
    EXPECT_EQ(ruler.GetMajorTicks()[i].text, labels[i]);
    EXPECT_EQ(ruler.GetMajorTicks()[i].length, 16);
  }
  // Minor records every 10 pixels; three quarters long at multiples of 5, half otherwise; not
  // labelled without secondary labels.
  const auto& minor = ruler.GetMinorTicks();
  ASSERT_EQ(minor.size(), 41u);
  EXPECT_EQ(minor[7].position, 70);
  EXPECT_EQ(minor[7].length, 8);
  EXPECT_EQ(minor[15].length, 12);
  EXPECT_EQ(minor[10].length, 12);
  EXPECT_TRUE(minor[7].text.empty());
  // Bottom placement: labels above the longest ticks, away from the edge; along the ruler
  // none within a tick's length (and the labels' gap) of either end, where the neighbouring
  // edges' scales have their ticks.
  EXPECT_EQ(ruler.GetMajorTicks()[1].labelY, 60 - 16 - 4 - 0);
  EXPECT_EQ(ruler.GetMajorTicks()[1].labelX, 100);
  EXPECT_EQ(ruler.GetMajorTicks()[0].labelX, 16 + 5);
  EXPECT_EQ(ruler.GetMajorTicks()[4].labelX, 400 - 16 - 5);
  Ruler left;
  left.SetPlacement(0);
  left.SetBounds(0, 0, 60, 400);
  left.SetRange(0, 40);
  left.Update();
  EXPECT_EQ(left.GetMajorTicks()[0].labelY, 16 + 4);
  EXPECT_EQ(left.GetMajorTicks()[1].labelX, 16 + 5);
  // Too short to keep clear of its ends: the label stays within the ruler.
  Ruler shortRuler;
  shortRuler.SetPlacement(3);
  shortRuler.SetBounds(0, 0, 30, 60);
  shortRuler.SetRange(0, 40);
  shortRuler.Update();
  EXPECT_EQ(shortRuler.GetMajorTicks()[0].labelX, 0);

  // A range across zero gets a labelled tick of value 0 at its place.
  Ruler across;
  across.SetPlacement(0);
  across.SetBounds(0, 0, 30, 100);
  across.SetRange(-5, 5);
  across.Update();
  EXPECT_FALSE(across.IsHorizontal());
  ASSERT_FALSE(across.GetMajorTicks().empty());
  EXPECT_EQ(across.GetMajorTicks()[0].position, 50);
  EXPECT_EQ(across.GetMajorTicks()[0].text, "0");
}

TEST(AnnotationRuler, LabelTexts) {
  Ruler ruler;
  ruler.SetFormat(Ruler::kTime);
  const struct {
    double value;
    const char* text;
  } times[] = {{5400, "1:30:00"}, {59, "59"}, {125, "2:05"}, {-125, "-2:05"}};
  for (const auto& t : times) EXPECT_EQ(ruler.LabelString(t.value, true), t.text);
  EXPECT_EQ(ruler.LabelString(125, false), "");
  ruler.SetFormat(Ruler::kReal);
  EXPECT_EQ(ruler.LabelString(-0.4, true), "0");
  EXPECT_EQ(ruler.LabelString(12.5, true), "13");
  ruler.SetUnits("mm");
  EXPECT_EQ(ruler.LabelString(7, true), "7 mm");
  EXPECT_FALSE(ruler.SetTickLength(0));
}

TEST(AnnotationRuler, TicksDrawnIntoAMemoryContext) {
  if (std::getenv("DISPLAY") == nullptr) ZD_WITHOUT_DISPLAY("no display for wxWidgets");
  const std::unique_ptr<wxInitializer> wx = StartToolkit();
  ASSERT_TRUE(wx->IsOk());
  wxBitmap bitmap(420, 80, 24);
  {
    wxMemoryDC dc(bitmap);
    ASSERT_TRUE(dc.IsOk());
    dc.SetBackground(*wxBLACK_BRUSH);
    dc.Clear();
    Ruler ruler;
    ruler.SetPlacement(3);
    ruler.SetBounds(0, 0, 400, 80);
    ruler.SetRange(0, 40);
    ruler.SetColour(255, 255, 255);
    ruler.SetShowZero(false);
    ruler.SetShowFirstUnitOnly(true);
    ruler.SetUnits("mm");
    ASSERT_TRUE(ruler.Draw(dc));
    dc.SelectObject(wxNullBitmap);
  }
  const wxImage image = bitmap.ConvertToImage();
  auto white = [&](int x, int y) { return image.GetRed(x, y) > 200; };
  // Major ticks at 100, 200, 300 and 400 pixels reach 16 pixels up from the bottom edge; the
  // start tick is not drawn without show-zero.
  for (int x : {100, 200, 300}) {
    EXPECT_TRUE(white(x, 79)) << x;
    EXPECT_TRUE(white(x, 80 - 15)) << x;
    EXPECT_FALSE(white(x, 80 - 20)) << x;
  }
  EXPECT_FALSE(white(0, 78));
  // Between the ticks, above the labels' row: dark.
  EXPECT_FALSE(white(150, 79));
  // Only the label of the second major tick ("10 mm") is drawn: some white around x = 100
  // above the tick, none around x = 200.
  int near10 = 0, near20 = 0;
  for (int y = 20; y < 80 - 17; ++y)
    for (int dx = -25; dx <= 25; ++dx) {
      near10 += white(100 + dx, y);
      near20 += white(200 + dx, y);
    }
  EXPECT_GT(near10, 10);
  EXPECT_EQ(near20, 0);
}

// A printed page's scale: long ticks (the printer's resolution) and the first labelled unit so
// near the start that its label, centred on its tick, would reach into the corner where the
// left edge's scale has its ticks. The label "10 mm" lies above the longest ticks and right of
// that corner, whole.
TEST(AnnotationRuler, APrintedScalesLabelKeepsClearOfTheTicks) {
  if (std::getenv("DISPLAY") == nullptr) ZD_WITHOUT_DISPLAY("no display for wxWidgets");
  const std::unique_ptr<wxInitializer> wx = StartToolkit();
  ASSERT_TRUE(wx->IsOk());
  const int W = 400, H = 200, T = 50;
  wxBitmap bitmap(W, H, 24);
  {
    wxMemoryDC dc(bitmap);
    ASSERT_TRUE(dc.IsOk());
    dc.SetBackground(*wxBLACK_BRUSH);
    dc.Clear();
    Ruler ruler;
    ruler.SetPlacement(3);
    ruler.SetBounds(0, 0, W, H);
    ruler.SetRange(0, 100);  // the 10 mm tick at 40 pixels
    ruler.SetTickLength(T);
    ruler.SetFonts(8, 12, -1);
    ruler.SetShowSecondaryLabels(true);
    ruler.SetShowZero(false);
    ruler.SetShowFirstUnitOnly(true);
    ruler.SetUnits("mm");
    ASSERT_TRUE(ruler.Draw(dc));
    ASSERT_GE(ruler.GetMajorTicks().size(), 2u);
    EXPECT_EQ(ruler.GetMajorTicks()[1].text, "10 mm");
    dc.SelectObject(wxNullBitmap);
  }
  const wxImage image = bitmap.ConvertToImage();
  int above = 0, inCorner = 0;
  for (int y = 0; y < H - T; ++y)
    for (int x = 0; x < W; ++x)
      if (image.GetRed(x, y) > 128) {
        ++above;
        inCorner += x < T;
      }
  EXPECT_GT(above, 20) << "the label is not above the ticks";
  EXPECT_EQ(inCorner, 0) << "the label reaches into the corner's tick band";
}
