// The 3D length measure: which kinds exist, the length along straight and curved point lines
// with the voxel spacing, and the label in each length unit.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "visu/core/CVisuInterface.h"
#include "visu/interaction/Line.h"
#include "visu/interaction/Measure3D.h"
#include "visu/objects/GraphicItem.h"
#include "visu/pipelines/VisuTypes.h"

namespace {

struct UnitGuard {
  int saved = GetCurrentLengthUnit();
  ~UnitGuard() { SetCurrentLengthUnit(saved); }
};

std::unique_ptr<CMeasure3D> Make(int row) { return std::unique_ptr<CMeasure3D>(CMeasure3D::New(row)); }

}  // namespace

TEST(Measure3D, OnlyTheMeasure3DFamily) {
  for (int row : {e_None, e_Measure2D_Segment, e_Implant, e_RootCanal})
    EXPECT_EQ(CMeasure3D::New(row), nullptr) << row;
  for (int row : {e_Measure3D, e_Measure3D_Segment, e_Measure3D_Polyline, e_Measure3D_Curved}) {
    auto m = Make(row);
    ASSERT_NE(m, nullptr) << row;
    EXPECT_EQ(m->GetType(), row);
    // Line item and label item, before any point.
    EXPECT_EQ(m->GetItemCount(), 2);
    EXPECT_EQ(m->GetLabelItem()->kind, kItemLabel);
    EXPECT_EQ(m->GetLabelItem()->owner, m.get());
  }
}

TEST(Measure3D, PointsItemsAndStraightLength) {
  UnitGuard guard;
  SetCurrentLengthUnit(0);
  auto m = Make(e_Measure3D_Polyline);
  ASSERT_NE(m, nullptr);
  const double spacing[3] = {0.5, 0.5, 2.0};
  m->SetSpacing(spacing);

  const double p0[3] = {0, 0, 0}, p1[3] = {6, 8, 0}, p2[3] = {6, 8, 5};
  CGraphicItem* first = m->AddPoint(p0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->shown, 0);  // handles start hidden
  EXPECT_EQ(first->owner, m.get());
  EXPECT_DOUBLE_EQ(m->GetValue(), 0.0);
  EXPECT_STREQ(m->GetLabelText(), "0.0mm");

  m->AddPoint(p1);
  // (6, 8, 0) voxels at 0.5 mm: 5 mm.
  EXPECT_NEAR(m->GetValue(), 5.0, 1e-9);
  CGraphicItem* last = m->AddPoint(p2);
  EXPECT_NEAR(m->GetValue(), 15.0, 1e-9);  // plus 5 voxels at 2 mm
  EXPECT_STREQ(m->GetLabelText(), "15.0mm");
  EXPECT_EQ(m->GetItemCount(), 5);  // line, three handles, label
  auto items = m->GetItems();
  EXPECT_EQ(items[4], m->GetLabelItem());
  EXPECT_EQ(items[5], nullptr);

  // Inserting (3, 4, 0) between the first two points keeps the length; moving the last point
  // back onto the plane shortens it.
  const double mid[3] = {3, 4, 0};
  CGraphicItem* inserted = m->InsertPoint(1, mid);
  ASSERT_NE(inserted, nullptr);
  EXPECT_EQ(inserted->index, 1);
  EXPECT_NEAR(m->GetValue(), 15.0, 1e-9);
  double q[3];
  m->GetPoint(1, q);
  EXPECT_DOUBLE_EQ(q[0], 3.0);
  EXPECT_EQ(m->InsertPoint(9, mid), nullptr);
  m->MovePoint(last, p1);
  EXPECT_NEAR(m->GetValue(), 5.0, 1e-9);
  m->RemovePoint(first);
  EXPECT_NEAR(m->GetValue(), 2.5, 1e-9);
  EXPECT_STREQ(m->GetLabelText(), "2.5mm");

  // A handle of another measure is no point of this one: moving it through this one moves
  // nothing.
  auto other = Make(e_Measure3D_Segment);
  ASSERT_NE(other, nullptr);
  CGraphicItem* foreign = other->AddPoint(p0);
  ASSERT_NE(foreign, nullptr);
  other->AddPoint(p1);
  const double far[3] = {100, 100, 100};
  m->MovePoint(foreign, far);
  EXPECT_DOUBLE_EQ(foreign->position[0], 0.0);
  EXPECT_NEAR(other->GetValue(), 10.0, 1e-9);  // no spacing: in voxels
  EXPECT_NEAR(m->GetValue(), 2.5, 1e-9);
}

// The curved kind measures along its smooth curve, not along the chords between its points.
TEST(Measure3D, CurvedFollowsTheCurve) {
  auto curved = Make(e_Measure3D_Curved);
  auto straight = Make(e_Measure3D_Polyline);
  ASSERT_TRUE(curved && straight);
  // Three points on a circle of radius 10 around the origin: a half circle.
  const double pts[3][3] = {{10, 0, 0}, {0, 10, 0}, {-10, 0, 0}};
  for (const auto& p : pts) {
    curved->AddPoint(p);
    straight->AddPoint(p);
  }
  const double chords = 2 * 10 * std::sqrt(2.0);
  EXPECT_NEAR(straight->GetValue(), chords, 1e-9);
  EXPECT_GT(curved->GetValue(), chords + 1.0);
  EXPECT_LT(curved->GetValue(), 10 * M_PI + 1.0);
  // Without a spacing the value is in voxels.
  EXPECT_FALSE(curved->IsPhysicalUnits());
  EXPECT_NE(std::string(curved->GetLabelText()).find("pxl"), std::string::npos);
}

TEST(Measure3D, LabelInEachUnit) {
  UnitGuard guard;
  auto m = Make(e_Measure3D_Segment);
  ASSERT_NE(m, nullptr);
  const double spacing[3] = {1, 1, 1};
  m->SetSpacing(spacing);
  const double a[3] = {0, 0, 0}, b[3] = {25.4, 0, 0};
  m->AddPoint(a);
  m->AddPoint(b);
  struct Case {
    int unit;
    bool physical;
    const char* text;
  } cases[] = {
      {0, true, "25.4mm"}, {1, true, "1000mi"}, {2, true, "1.00in"},
      {0, false, "25.4pxl"}, {2, false, "25.40pxl"},
  };
  for (const Case& c : cases) {
    SetCurrentLengthUnit(c.unit);
    m->SetPhysicalUnits(c.physical);
    m->UpdateLabel();
    EXPECT_STREQ(m->GetLabelText(), c.text) << c.unit << " " << c.physical;
  }
}
