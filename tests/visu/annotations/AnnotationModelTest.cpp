// The 2D annotation model: colours, kinds and defaults, range checks and clamping, units kept in
// the points of lines and polylines, follower chains and device coordinates.
#include <gtest/gtest.h>

#include <memory>

#include "visu/annotations/AnnotationModel.h"

namespace {

// Counts which visitor operation each kind calls.
class KindRecorder : public Dumper {
 public:
  // The number given to Hit is the kind code that CreateGraphicObject takes, which lets the test
  // compare the two directly. A new kind needs its own overload and code here.
  bool Dump(const GraphicObjectArc&) override { return Hit(8); }
  bool Dump(const GraphicObjectEllipse&) override { return Hit(7); }
  bool Dump(const GraphicObjectRectangle&) override { return Hit(6); }
  bool Dump(const GraphicObjectText&) override { return Hit(5); }
  bool Dump(const GraphicObjectGridOrient&) override { return Hit(11); }
  bool Dump(const GraphicObjectGrid&) override { return Hit(9); }
  bool Dump(const GraphicObjectRuler&) override { return Hit(10); }
  bool Dump(const GraphicObjectSpline&) override { return Hit(4); }
  bool Dump(const GraphicObjectPolygon&) override { return Hit(3); }
  bool Dump(const GraphicObjectPolyLine&) override { return Hit(2); }
  bool Dump(const GraphicObjectLine&) override { return Hit(1); }
  bool Dump(const GraphicObjectPoint&) override { return Hit(0); }
  // -1 is no valid kind, so a visit that reaches no Dump can't be mistaken for a point, whose code
  // is 0.
  int last = -1;

 private:
  bool Hit(int kind) {
    last = kind;
    return true;
  }
};

// A point that adds one to the caller's counter when it is destroyed. The counter must outlive the
// object. Deleting through a base pointer is counted only if the base destructor is virtual.
class Counted : public GraphicObjectPoint {
 public:
  explicit Counted(int* deaths)
      : GraphicObjectPoint(0, 0, 0, GraphicObjectColor(1, 2, 3), 1, 1, 0), m_deaths(deaths) {}
  ~Counted() override { ++*m_deaths; }

 private:
  int* m_deaths;
};

}  // namespace

// An unset colour reports IsOk() false, but copying it gives a set, white colour. SetColor must
// therefore judge the colour it was given: a copy would already pass the check.
TEST(AnnotationModel, ColoursCopyUnsetAsWhite) {
  GraphicObjectColor unset;
  EXPECT_FALSE(unset.IsOk());
  GraphicObjectColor copy(unset);
  EXPECT_TRUE(copy.IsOk());
  EXPECT_EQ(copy.Red(), 255);
  EXPECT_EQ(copy.Blue(), 255);
  GraphicObjectColor red(255, 0, 0);
  EXPECT_TRUE(red == GraphicObjectColor(255, 0, 0));
  auto point = CreateGraphicObject(kAnnotationPoint);
  EXPECT_FALSE(point->SetColor(unset));
  EXPECT_TRUE(point->SetColor(red));
  EXPECT_EQ(point->GetColor().Green(), 0);
}

// Runs through the kind codes 0 to 11 and checks that factory, GetType and visitor agree on each,
// then looks at the two codes just outside the range and at the defaults of the ruler and the
// oriented grid.
TEST(AnnotationModel, KindsNamesDefaultsAndVisitors) {
  KindRecorder recorder;
  for (int kind = 0; kind <= 11; ++kind) {
    std::unique_ptr<GraphicObjectBase> o = CreateGraphicObject(kind);
    ASSERT_NE(o, nullptr) << kind;
    EXPECT_EQ(o->GetType(), kind);
    EXPECT_EQ(o->GetUnit(), kAnnotationPixel);
    EXPECT_EQ(o->GetColor().Red(), 255);
    EXPECT_TRUE(o->Accept(&recorder));
    EXPECT_EQ(recorder.last, kind);
    // The casts choose between the two Accept overloads, as a bare nullptr would be ambiguous. A
    // null visitor is reported as false, not dereferenced.
    EXPECT_FALSE(o->Accept(static_cast<Dumper*>(nullptr)));
    EXPECT_FALSE(o->Accept(static_cast<GraphicProcessor*>(nullptr)));
  }
  EXPECT_EQ(CreateGraphicObject(kAnnotationRuler)->GetTypeName(), "RULER");
  // 12 is the first code past the last kind: the name lookup answers with a text, the factory with
  // null, so callers of the factory must check its result.
  EXPECT_EQ(GraphicObjectTypeName(12), "UNKNOWN");
  EXPECT_EQ(CreateGraphicObject(12), nullptr);
  EXPECT_EQ(CreateGraphicObject(-1), nullptr);
  auto ruler = CreateGraphicObject(kAnnotationRuler);
  auto* r = static_cast<GraphicObjectRuler*>(ruler.get());
  EXPECT_EQ(r->GetPlacement(), 1);
  EXPECT_TRUE(r->GetShowLabels());
  EXPECT_EQ(r->GetFontSize(), 12);
  auto orient = CreateGraphicObject(kAnnotationGridOrient);
  auto* g = static_cast<GraphicObjectGridOrient*>(orient.get());
  float x, y;
  g->GetOrientation(x, y);
  EXPECT_FLOAT_EQ(y, 1.0f);
  g->GetDirection(x, y);
  EXPECT_FLOAT_EQ(x, 1.0f);
  EXPECT_EQ(g->GetTicksPerUnit(), 10);
  EXPECT_EQ(g->GetTickLabelStep(), 1);
}

// Two policies live side by side. Font size and weight are clamped and the setter returns the
// value now stored, while the bool setters refuse a bad value and leave the old one in place.
TEST(AnnotationModel, RangesAndClamping) {
  auto text = CreateGraphicObject(kAnnotationText);
  auto* t = static_cast<GraphicObjectText*>(text.get());
  // Sizes run from 4 to 50, so 3 becomes 4 and 80 becomes 50; a weight of 7 becomes 2.
  EXPECT_EQ(t->SetFontSize(3), 4);
  EXPECT_EQ(t->SetFontSize(80), 50);
  EXPECT_EQ(t->GetFontSize(), 50);
  EXPECT_EQ(t->SetFontWeight(7), 2);
  EXPECT_FALSE(t->SetFaceName(""));
  EXPECT_TRUE(t->SetFaceName("Sans"));
  EXPECT_FALSE(t->SetEncoding(2));
  EXPECT_FALSE(t->SetUnit(2));
  EXPECT_EQ(t->GetUnit(), 0);
  auto point = CreateGraphicObject(kAnnotationPoint);
  auto* p = static_cast<GraphicObjectPoint*>(point.get());
  // The widest pen allowed is 20, so 21 is refused rather than cut down.
  EXPECT_FALSE(p->SetPenWidth(21));
  EXPECT_TRUE(p->SetPenWidth(20));
  EXPECT_FALSE(p->SetPenStyle(6));
  EXPECT_FALSE(p->SetBrushStyle(8));
  // Still the default 1, since the refused style 6 changed nothing.
  EXPECT_EQ(p->GetPenStyle(), 1);
  auto polygon = CreateGraphicObject(kAnnotationPolygon);
  EXPECT_FALSE(static_cast<GraphicObjectPolygon*>(polygon.get())->SetFillingRule(2));
  auto ruler = CreateGraphicObject(kAnnotationRuler);
  EXPECT_FALSE(static_cast<GraphicObjectRuler*>(ruler.get())->SetPlacement(4));
}

TEST(AnnotationModel, PointsFollowTheUnitAndAreOwnedOnce) {
  AnnotationPointList points;
  for (int i = 0; i < 3; ++i)
    points.push_back(std::make_unique<GraphicObjectPoint>(i, i, 0, GraphicObjectColor(1, 1, 1),
                                                          1, 1, 0));
  GraphicObjectPolyLine line(std::move(points), 2, 3, 0, GraphicObjectColor(9, 9, 9), 1, 1, 0);
  EXPECT_TRUE(points.empty());  // taken by move: the caller keeps nothing to delete
  ASSERT_EQ(line.GetPoints().size(), 3u);
  // A refused unit must not reach the points either, or the line and its points would disagree;
  // the loop checks that they still hold 0.
  EXPECT_FALSE(line.SetUnit(2));
  for (const auto& pt : line.GetPoints()) EXPECT_EQ(pt->GetUnit(), 0);
  EXPECT_TRUE(line.SetUnit(1));
  for (const auto& pt : line.GetPoints()) EXPECT_EQ(pt->GetUnit(), 1);
  AnnotationPointList more;
  more.push_back(std::make_unique<GraphicObjectPoint>(7, 8, 0, GraphicObjectColor(1, 1, 1), 1, 1,
                                                      0));
  // The line is already in unit 1 and the new point was made with 0. SetPoints drops the three old
  // points and brings the new one to the line's unit.
  line.SetPoints(std::move(more));
  ASSERT_EQ(line.GetPoints().size(), 1u);
  EXPECT_EQ(line.GetPoints()[0]->GetUnit(), 1);

  GraphicObjectPoint a(1, 2, 0, GraphicObjectColor(1, 2, 3), 2, 1, 0);
  GraphicObjectLine segment(a, a, 1, GraphicObjectColor(5, 5, 5), 1, 1, 0);
  segment.SetPoint2(GraphicObjectPoint(9, 9, 0, GraphicObjectColor(1, 2, 3), 3, 1, 0));
  EXPECT_EQ(segment.GetPoint2().GetX(), 9);
  // The new end takes its unit from the line but keeps its own position and pen width 3.
  EXPECT_EQ(segment.GetPoint2().GetUnit(), 1);
  EXPECT_EQ(segment.GetPoint2().GetPenWidth(), 3);
}

// The objects are created with plain new because DeleteGraphicObjectChain deletes them itself; a
// smart pointer or a local object would free them a second time.
TEST(AnnotationModel, FollowerChainsDeleteTogether) {
  int deaths = 0;
  GraphicObjectBase* first = new Counted(&deaths);
  GraphicObjectBase* second = new Counted(&deaths);
  first->SetNext(second);
  second->SetNext(new Counted(&deaths));
  // CountFollowers leaves out the object it is called on, so it gives 2, while the delete call
  // counts the head as well and gives 3.
  EXPECT_EQ(first->CountFollowers(), 2);
  EXPECT_EQ(DeleteGraphicObjectChain(first), 3);
  EXPECT_EQ(first, nullptr);
  EXPECT_EQ(deaths, 3);
  // The first call set the pointer to null, so repeating it deletes nothing and returns 0.
  EXPECT_EQ(DeleteGraphicObjectChain(first), 0);
}

// Display units are percentages of the drawing area: 10 % of 800 is 80, 50 % of 800 is 400 and 20
// % of 600 is 120.
TEST(AnnotationModel, DeviceCoordinatesOfBothUnits) {
  AnnotationDrawingArea area;
  area.width = 800;
  area.height = 600;
  auto parent = CreateGraphicObject(kAnnotationRectangle);
  parent->SetUnit(kAnnotationDisplay);
  parent->SetX(10);
  parent->SetWidth(50);
  parent->SetHeight(20);
  EXPECT_EQ(GetDeviceX(*parent, &area), 80);
  EXPECT_EQ(GetDeviceWidth(*parent, &area), 400);
  EXPECT_EQ(GetDeviceHeight(*parent, &area), 120);
  auto child = CreateGraphicObject(kAnnotationPoint);
  child->SetUnit(kAnnotationDisplay);
  child->SetX(50);
  child->SetParent(parent.get());
  // A child is measured against its parent, not the whole area: 50 % of the parent's 400 is 200,
  // plus the parent's left edge at 80 gives 280.
  EXPECT_EQ(GetDeviceX(*child, &area), 280);
  auto pixel = CreateGraphicObject(kAnnotationPoint);
  pixel->SetX(101);
  area.scaleX = 0.5f;
  // Pixel positions are multiplied by the scale and rounded, not truncated: 101 * 0.5 = 50.5
  // becomes 51. Without a drawing area the result is 0.
  EXPECT_EQ(GetDeviceX(*pixel, &area), 51);
  EXPECT_EQ(GetDeviceX(*pixel, nullptr), 0);
}
