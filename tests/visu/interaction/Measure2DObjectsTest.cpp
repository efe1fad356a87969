// The 2D measure objects on their own: lengths and their texts in each unit, the "Total" label
// of polylines, angles and their arc, the items a measure hands to the views, and the kinds the
// object lists make by type row.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <stdexcept>
#include <string>

#include <vtkLineSource.h>
#include <vtkPolyData.h>
#include <vtkTextProperty.h>

#include "visu/core/CVisuInterface.h"
#include "visu/interaction/Arc.h"
#include "visu/interaction/Line.h"
#include "visu/interaction/Measure2DAngle.h"
#include "visu/interaction/Measure2DControllers.h"
#include "visu/interaction/Measure2DPolyline.h"
#include "visu/interaction/Measure2DViews.h"
#include "visu/objects/GraphicItem.h"
#include "visu/objects/ObjectContainers.h"
#include "visu/pipelines/MeasureLabelBatch.h"
#include "visu/pipelines/VisuTypes.h"

namespace {

struct UnitScope {
  explicit UnitScope(int unit) { SetCurrentLengthUnit(unit); }
  ~UnitScope() { SetCurrentLengthUnit(0); }
};

std::string LabelText(CMeasure2DPolyline* m, int label) {
  auto* text = CMeasureLabelMapper::SafeDownCast(m->GetLabelMapper(label));
  return text && text->GetInput() ? text->GetInput() : "";
}

void Add(CMeasure2DDrawn* m, double x, double y) {
  const double p[3] = {x, y, 0};
  ASSERT_TRUE(m->AddPoint(p));
}

}  // namespace

TEST(Measure2DObjects, DistanceTextsInEachUnit) {
  struct Case {
    int unit;
    bool spacing;
    const char* text;
  };
  // A segment of 10 scene units: millimetres with a voxel size, pixels without.
  const Case cases[] = {{0, true, "10.0mm"}, {1, true, "394mi"}, {2, true, "0.39in"},
                        {0, false, "10pxl"},  {1, false, "10pxl"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    UnitScope unit(c.unit);
    std::unique_ptr<CMeasure2DPolyline> m(CMeasure2DPolyline::New(e_Measure2D_Segment));
    ASSERT_NE(m, nullptr);
    if (c.spacing) {
      const double s[3] = {0.5, 0.5, 0.5};
      m->SetSpacing(s);
    }
    Add(m.get(), 10, 10);
    Add(m.get(), 16, 18);
    EXPECT_EQ(LabelText(m.get(), 0), c.text);
    EXPECT_DOUBLE_EQ(m->GetValue(0), 10.0);
  }
}

TEST(Measure2DObjects, PolylineLabelsTotalAndSegments) {
  std::unique_ptr<CMeasure2DPolyline> m(CMeasure2DPolyline::New(e_Measure2D_Polyline));
  ASSERT_NE(m, nullptr);
  const double s[3] = {1, 1, 1};
  m->SetSpacing(s);
  Add(m.get(), 0, 0);
  Add(m.get(), 3, 4);
  EXPECT_EQ(LabelText(m.get(), 0), "5.0mm");  // two points: no prefix
  Add(m.get(), 3, 10);
  EXPECT_EQ(LabelText(m.get(), 0), "Total 11.0mm");
  EXPECT_EQ(LabelText(m.get(), 1), "5.0mm");
  EXPECT_EQ(LabelText(m.get(), 2), "6.0mm");
  // Dragging the middle point refreshes the total and both segments beside it.
  m->MovePoint(m->GetLine()->GetControlItem(1), std::array<double, 3>{0, 10, 0}.data());
  m->UpdateMeasure(1);
  EXPECT_EQ(LabelText(m.get(), 0), "Total 13.0mm");
  EXPECT_EQ(LabelText(m.get(), 1), "10.0mm");
  EXPECT_EQ(LabelText(m.get(), 2), "3.0mm");
  EXPECT_DOUBLE_EQ(m->GetLabelItem(1)->position[1], 10.0);  // the label stays on its point
  EXPECT_THROW(m->GetLabelValue(3), std::out_of_range);

  // Points, handles with their flags cleared, the line, then one label per point.
  auto items = m->GetItems();
  int points = 0, lines = 0, labels = 0;
  for (int i = 0; items[i]; ++i) {
    points += items[i]->kind == kItemPoint;
    lines += items[i]->kind == kItemLine;
    labels += items[i]->kind == kItemLabel;
    if (items[i]->kind == kItemPoint) {
      EXPECT_EQ(items[i]->shown, 0);
    }
    EXPECT_EQ(items[i]->owner, m.get());
  }
  EXPECT_EQ(points, 3);
  EXPECT_EQ(lines, 1);
  EXPECT_EQ(labels, 3);
  EXPECT_EQ(m->GetItemCount(), 7);

  // Translation moves points and labels alike; a translation out of the bounds moves nothing.
  const double d[3] = {2, 1, 0};
  m->Translate(d);
  EXPECT_DOUBLE_EQ(m->GetLine()->GetControlPoint(2)[0], 5.0);
  EXPECT_DOUBLE_EQ(m->GetLabelItem(2)->position[0], 5.0);
  const double box[6] = {0, 6, 0, 20, -1, 1};
  EXPECT_FALSE(m->TranslateWithin(d, box));
  EXPECT_DOUBLE_EQ(m->GetLabelItem(2)->position[0], 5.0);

  CMeasureObjectContainer record;
  ASSERT_TRUE(m->ToMeasureContainer(record));
  ASSERT_EQ(record.points.size(), 3u);
  EXPECT_DOUBLE_EQ(record.points[1].y, 11.0);
}

TEST(Measure2DObjects, AngleValueAndArc) {
  struct Case {
    const char* name;
    double p0[2], p2[2];
    double degrees;
    bool arc;
  };
  const Case cases[] = {
      {"right angle", {30, 0}, {0, 40}, 90.0, true},
      {"reflex order still below 180", {0, 40}, {-30, -30}, 135.0, true},
      {"acute", {30, 0}, {30, 30}, 45.0, true},
      {"short leg: no arc", {5, 0}, {0, 40}, 90.0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<CMeasure2DAngle> m(CMeasure2DAngle::New());
    ASSERT_NE(m, nullptr);
    Add(m.get(), c.p0[0], c.p0[1]);
    Add(m.get(), 0, 0);
    EXPECT_DOUBLE_EQ(m->GetLabelItem(0)->position[0], 0.0);  // the label sits at the vertex
    Add(m.get(), c.p2[0], c.p2[1]);
    EXPECT_NEAR(m->GetValue(0), c.degrees, 1e-4);
    EXPECT_EQ(m->FormatValue(m->GetValue(0)), std::to_string(int(c.degrees)) + "\xB0");
    EXPECT_EQ(m->GetLabelText(), std::to_string(int(c.degrees)) + "\xC2\xB0");
    const vtkIdType arcPoints = m->GetArc()->GetPolyData()->GetNumberOfPoints();
    if (c.arc) {
      EXPECT_GT(arcPoints, 2);
    } else {
      EXPECT_EQ(arcPoints, 0);
    }
  }
  // The arc follows a dragged leg.
  std::unique_ptr<CMeasure2DAngle> m(CMeasure2DAngle::New());
  Add(m.get(), 30, 0);
  Add(m.get(), 0, 0);
  Add(m.get(), 3, 0.5);
  EXPECT_EQ(m->GetArc()->GetPolyData()->GetNumberOfPoints(), 0);
  m->MovePoint(m->GetLine()->GetControlItem(2), std::array<double, 3>{0, 30, 0}.data());
  EXPECT_GT(m->GetArc()->GetPolyData()->GetNumberOfPoints(), 2);
}

TEST(Measure2DObjects, KindsByTypeRow) {
  SetMeasure2DFactory(nullptr);
  RegisterMeasure2DKinds();
  std::unique_ptr<CMeasure2D> segment(CreateMeasure2D(e_Measure2D_Segment));
  std::unique_ptr<CMeasure2D> polyline(CreateMeasure2D(e_Measure2D_Polyline));
  std::unique_ptr<CMeasure2D> angle(CreateMeasure2D(e_Measure2D_Angle));
  std::unique_ptr<CMeasure2D> curved(CreateMeasure2D(e_Measure2D_Curved));
  ASSERT_TRUE(segment && polyline && angle);
  EXPECT_EQ(curved, nullptr);
  EXPECT_EQ(segment->GetType(), e_Measure2D_Segment);
  EXPECT_NE(dynamic_cast<Segment2DController*>(
                dynamic_cast<CMeasure2DDrawn*>(segment.get())->GetEditController()),
            nullptr);
  EXPECT_NE(dynamic_cast<Polyline2DController*>(
                dynamic_cast<CMeasure2DDrawn*>(polyline.get())->GetEditController()),
            nullptr);
  EXPECT_NE(dynamic_cast<Angle2DController*>(
                dynamic_cast<CMeasure2DDrawn*>(angle.get())->GetEditController()),
            nullptr);
  const double* green = segment->GetColor();
  EXPECT_EQ(green[1], 1.0);
  EXPECT_EQ(green[0] + green[2], 0.0);
  SetMeasure2DFactory(nullptr);
}

// Label mappers and the rubber band are made when first asked for (a measure read from a file
// never shows the second label of a segment nor a rubber band): made late, they show what eager
// ones would have followed, the texts after a unit change and a moved point, the colour, and the
// band from the last point added.
TEST(Measure2DObjects, LateLabelsAndRubberBandShowTheCurrentState) {
  std::unique_ptr<CMeasure2DPolyline> m(CMeasure2DPolyline::New(e_Measure2D_Polyline));
  ASSERT_NE(m, nullptr);
  const double s[3] = {1, 1, 1};
  m->SetSpacing(s);
  Add(m.get(), 0, 0);
  Add(m.get(), 3, 4);
  Add(m.get(), 3, 10);
  m->SetColor(1.0, 0.0, 0.5);
  const double moved[3] = {3, 12, 0};
  m->MovePoint(m->GetLine()->GetControlItem(2), moved);
  m->UpdateMeasure(2);
  UnitScope unit(2);
  m->RefreshLabels();
  EXPECT_EQ(LabelText(m.get(), 2), "0.31in");
  EXPECT_EQ(LabelText(m.get(), 0), "Total 0.51in");
  auto* text = CMeasureLabelMapper::SafeDownCast(m->GetLabelMapper(1));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::string(text->GetInput()), "0.20in");
  const double* colour = text->GetTextProperty()->GetColor();
  EXPECT_EQ((std::array<double, 3>{colour[0], colour[1], colour[2]}),
            (std::array<double, 3>{1.0, 0.0, 0.5}));
  vtkLineSource* band = m->GetLine()->GetRubberBandSource();
  ASSERT_NE(band, nullptr);
  EXPECT_EQ((std::array<double, 3>{band->GetPoint1()[0], band->GetPoint1()[1], band->GetPoint1()[2]}),
            (std::array<double, 3>{3, 10, 0}));
  const double end[3] = {7, 7, 0};
  m->GetLine()->SetRubberBandEnd(end);
  EXPECT_EQ(band->GetPoint2()[0], 7);
}
