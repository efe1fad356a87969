// The scale rulers of a 2D view: their defaults, their description and the ticks laid out for a
// viewport size with and without a known pixel size.
#include <gtest/gtest.h>

#include <sstream>

#include <vtkCoordinate.h>
#include <vtkNew.h>
#include <vtkPolyData.h>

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
  ruler->SetPixelSize(0.0, 1.0);  // ignored
  EXPECT_FALSE(ruler->IsPixelSizeKnown());
}

TEST(ScaleRuler, TicksFollowThePixelSize) {
  vtkNew<CScaleRuler> ruler;
  // Unknown pixel size: a tick every 10 pixels; 100 pixels wide gives ticks at 10 .. 90.
  ruler->BuildRulers(100, 60);
  vtkPolyData* h = ruler->GetRulerGeometry(0);
  EXPECT_EQ(h->GetNumberOfLines(), 1 + 9);
  // Every second tick is long (2.5 x 3 pixels).
  double a[3], b[3];
  h->GetPoint(2, a);  // tick 1
  h->GetPoint(3, b);
  EXPECT_DOUBLE_EQ(a[0], 10);
  EXPECT_DOUBLE_EQ(b[1] - a[1], 3);
  h->GetPoint(5, b);  // tick 2
  EXPECT_DOUBLE_EQ(b[1], 7.5);
  // 0.25 mm per pixel: a tick every 20 pixels; the vertical ruler is 60 pixels high.
  ruler->SetPixelSize(0.25, 0.25);
  ruler->BuildRulers(100, 60);
  EXPECT_EQ(ruler->GetRulerGeometry(0)->GetNumberOfLines(), 1 + 4);
  EXPECT_EQ(ruler->GetRulerGeometry(1)->GetNumberOfLines(), 1 + 2);
}
