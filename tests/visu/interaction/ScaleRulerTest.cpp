// The scale rulers: their defaults and description, the ticks laid out for a viewport size with
// and without a known pixel spacing, and the ticks as drawn in a render window.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include <vtkCoordinate.h>
#include <vtkNew.h>
#include <vtkPolyData.h>
#include <vtkProperty2D.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>

#include "../pipelines/PipelineTestSupport.h"
#include "visu/interaction/ScaleRuler.h"

TEST(ScaleRuler, DefaultsAndDescription) {
  vtkNew<CScaleRuler> ruler;
  EXPECT_EQ(ruler->GetTickSpacing()[0], 5.0);
  EXPECT_EQ(ruler->GetTickSpacing()[1], 5.0);
  EXPECT_EQ(ruler->GetTickLength(), 3);
  EXPECT_EQ(ruler->GetLongTickPeriod(), 2);
  EXPECT_EQ(ruler->GetMargin()[0], 0);
  EXPECT_FALSE(ruler->IsPixelSizeKnown());
  EXPECT_EQ(ruler->GetPositionCoordinate()->GetCoordinateSystem(), VTK_NORMALIZED_VIEWPORT);
  EXPECT_EQ(ruler->GetPosition2Coordinate()->GetValue()[0], 1.0);
  EXPECT_EQ(ruler->GetPosition2Coordinate()->GetReferenceCoordinate(), nullptr);
  std::ostringstream text;
  ruler->PrintSelf(text, vtkIndent());
  const std::string s = text.str();
  const std::string last = "CScaleRuler $Revision: 1.0 $\n";
  ASSERT_GE(s.size(), last.size());
  EXPECT_EQ(s.substr(s.size() - last.size()), last);
  // A zero in the pair is ignored and keeps what was known.
  ruler->SetPixelSpacing(0.0, 1.0);
  EXPECT_FALSE(ruler->IsPixelSizeKnown());
  ruler->SetPixelSpacing(0.5, 0.25);
  ruler->SetPixelSpacing(0.3, 0.0);
  EXPECT_TRUE(ruler->IsPixelSizeKnown());
  EXPECT_EQ(ruler->GetPixelSize()[0], 0.5);
  EXPECT_EQ(ruler->GetPixelSize()[1], 0.25);
}

// Tick count, first tick, tick step and long-tick places per ruler, for viewport sizes, margins
// and pixel spacings.
TEST(ScaleRuler, TicksFollowThePixelSpacing) {
  struct Case {
    const char* name;
    int width, height, marginX, marginY;
    double spacing;  // millimetres per pixel, 0 unknown
    int countX, countY;
    double step;
  } cases[] = {
      // Unknown spacing: a tick every 10 pixels, the first one step from the corner.
      {"unknown", 100, 60, 0, 0, 0, 9, 5, 10},
      {"unknown, margins", 100, 60, 4, 20, 0, 9, 3, 10},
      // 0.1 mm per pixel: a tick every 50 pixels (5 mm).
      {"0.1 mm", 256, 101, 0, 0, 0.1, 5, 2, 50},
      {"0.25 mm", 100, 60, 0, 0, 0.25, 4, 2, 20},
      // A viewport not larger than margin + step gets no tick on that ruler.
      {"one tick, none", 11, 30, 0, 20, 0, 1, 0, 10},
      {"exactly margin + step", 12, 31, 2, 21, 0, 0, 0, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vtkNew<CScaleRuler> ruler;
    ruler->SetMargin(c.marginX, c.marginY);
    if (c.spacing > 0) ruler->SetPixelSpacing(c.spacing, c.spacing);
    ruler->BuildRulers(c.width, c.height);
    const int counts[2] = {c.countX, c.countY};
    for (int axis = 0; axis < 2; ++axis) {
      vtkPolyData* g = ruler->GetRulerGeometry(axis);
      ASSERT_EQ(g->GetNumberOfLines(), counts[axis]) << "axis " << axis;
      for (int k = 1; k <= counts[axis]; ++k) {
        double a[3], b[3];
        g->GetPoint(2 * (k - 1), a);
        g->GetPoint(2 * (k - 1) + 1, b);
        const double along = axis == 0 ? a[0] : a[1];
        const double margin = axis == 0 ? c.marginX : c.marginY;
        EXPECT_DOUBLE_EQ(along, margin + k * c.step) << "tick " << k;
        // Every second tick long: 7.5 pixels, the others 3.
        const double length = axis == 0 ? b[1] - a[1] : b[0] - a[0];
        EXPECT_DOUBLE_EQ(length, k % 2 == 0 ? 7.5 : 3.0) << "tick " << k;
        // The ticks stand on the margin of the other axis.
        EXPECT_DOUBLE_EQ(axis == 0 ? a[1] : a[0], axis == 0 ? c.marginY : c.marginX);
      }
    }
  }
}

// Drawn in a window at 0.1 mm per pixel: short ticks at 50, 150 pixels, long ones at 100, 200,
// along the bottom and the left edges, nothing between them (no base line by default); with the
// base line on, the edge row is drawn between the ticks as well.
TEST(ScaleRuler, DrawnTicksInAWindow) {
  vtkNew<vtkRenderWindow> window;
  window->SetSize(256, 256);
  window->SetOffScreenRendering(1);
  vtkNew<vtkRenderer> renderer;
  renderer->SetBackground(0, 0, 0);
  window->AddRenderer(renderer);
  vtkSmartPointer<CScaleRuler> ruler = vtkSmartPointer<CScaleRuler>::Take(CScaleRuler::New());
  ASSERT_NE(ruler, nullptr);
  ruler->GetProperty()->SetColor(1, 1, 1);
  ruler->SetPixelSpacing(0.1, 0.1);
  renderer->AddActor2D(ruler);
  window->Render();
  pltest::Pixels p = pltest::Grab(window);
  pltest::SavePng(p, "scale_ruler");
  // Lines on pixel edges cover two pixel rows at half strength.
  auto lit = [&](int x, int y) { return p.At(x, y)[0] > 60; };
  // Height of the tick at x (from the bottom row; the line may fall on either neighbour).
  auto column = [&](int x) {
    int most = 0;
    for (int c = x - 1; c <= x + 1; ++c) {
      int n = 0;
      while (n < p.height && lit(c, n)) ++n;
      most = std::max(most, n);
    }
    return most;
  };
  auto row = [&](int y) {
    int most = 0;
    for (int r = y - 1; r <= y + 1; ++r) {
      int n = 0;
      while (n < p.width && lit(n, r)) ++n;
      most = std::max(most, n);
    }
    return most;
  };
  for (int x : {50, 150}) EXPECT_TRUE(column(x) >= 3 && column(x) <= 4) << x << ": " << column(x);
  for (int x : {100, 200}) EXPECT_TRUE(column(x) >= 7 && column(x) <= 8) << x << ": " << column(x);
  for (int y : {50, 150}) EXPECT_TRUE(row(y) >= 3 && row(y) <= 4) << y << ": " << row(y);
  for (int y : {100, 200}) EXPECT_TRUE(row(y) >= 7 && row(y) <= 8) << y << ": " << row(y);
  for (int x : {25, 75, 125, 225}) EXPECT_EQ(column(x), 0) << x;
  // A finer spacing at the next render: ticks every 25 pixels.
  ruler->SetPixelSpacing(0.2, 0.2);
  ruler->SetShowBaseLine(true);
  window->Render();
  p = pltest::Grab(window);
  EXPECT_GE(column(25), 3);
  EXPECT_GE(column(50), 7);
  EXPECT_TRUE(lit(37, 0) && lit(0, 37)) << "base line";
}
