// The end-arrow segment: its parts, its end directions, the symmetric resize under the mouse
// and the bounds that refuse a resize.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include <vtkDataArray.h>
#include <vtkPointData.h>
#include <vtkPolyData.h>

#include "visu/interaction/MarkerGlyphs.h"
#include "visu/interaction/SegmentWidget.h"
#include "visu/objects/GraphicItem.h"

namespace {

std::unique_ptr<CSegmentWidget> MakeWidget(const double a[3], const double b[3]) {
  std::unique_ptr<CSegmentWidget> w(CSegmentWidget::New(kMarkerTriangleDown));
  if (w) {
    w->SetEndPoint(0, a);
    w->SetEndPoint(1, b);
  }
  return w;
}

void ExpectPoint(const double* p, double x, double y, double z) {
  EXPECT_NEAR(p[0], x, 1e-9);
  EXPECT_NEAR(p[1], y, 1e-9);
  EXPECT_NEAR(p[2], z, 1e-9);
}

void Ends(CSegmentWidget& w, double a[3], double b[3]) {
  w.GetEndPoint(0, a);
  w.GetEndPoint(1, b);
}

}  // namespace

TEST(SegmentWidget, PartsOwnerAndColour) {
  EXPECT_EQ(CSegmentWidget::New(99), nullptr);  // no such glyph
  const double a[3] = {0, 0, 0}, b[3] = {10, 0, 0};
  auto w = MakeWidget(a, b);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->GetItemCount(), 2);
  auto items = w->GetItems();
  ASSERT_EQ(items[0], w->GetLineItem());
  ASSERT_EQ(items[1], w->GetGlyphItem());
  EXPECT_EQ(items[2], nullptr);
  EXPECT_EQ(w->GetLineItem()->kind, kItemAxis);
  EXPECT_EQ(w->GetGlyphItem()->kind, kItemHandle);
  EXPECT_EQ(w->GetLineItem()->GetPolyData(), w->GetLineOutput());
  EXPECT_EQ(w->GetGlyphItem()->GetPolyData(), w->GetGlyphOutput());

  std::unique_ptr<CSegmentWidget> owner(CSegmentWidget::New(kMarkerCross));
  w->SetOwner(owner.get());
  EXPECT_EQ(w->GetParent(), owner.get());
  EXPECT_EQ(w->GetLineItem()->owner, owner.get());
  EXPECT_EQ(w->GetGlyphItem()->owner, owner.get());
  w->SetColor(0.2, 0.4, 0.6);
  EXPECT_DOUBLE_EQ(w->GetLineItem()->color[1], 0.4);
  EXPECT_DOUBLE_EQ(w->GetGlyphItem()->color[2], 0.6);
}

// The glyphs turn along the segment: each end's direction points at the other end, and the
// glyph geometry follows every change of the ends.
TEST(SegmentWidget, EndDirectionsFollowTheEnds) {
  const double a[3] = {1, 2, 0}, b[3] = {1, 8, 0};
  auto w = MakeWidget(a, b);
  ASSERT_NE(w, nullptr);
  vtkDataArray* v = w->GetLineOutput()->GetPointData()->GetVectors();
  ASSERT_NE(v, nullptr);
  ASSERT_EQ(v->GetNumberOfTuples(), 2);
  ExpectPoint(v->GetTuple3(0), 0, 6, 0);
  ExpectPoint(v->GetTuple3(1), 0, -6, 0);

  // Arrow heads at both ends, pointing along y: the glyphs span a thin column around x = 1. The
  // glyph output is current after every change, without a pipeline pulling it (the resample's
  // mappers take it as their data).
  w->SetGlyphScale(2.0);
  double bounds[6];
  auto refreshBounds = [&] { w->GetGlyphOutput()->GetBounds(bounds); };
  refreshBounds();
  // Mirror images of each other about the middle, reaching past both ends.
  EXPECT_LT(bounds[2], 2.0);
  EXPECT_NEAR(bounds[2] + bounds[3], 10.0, 1e-9);
  EXPECT_NEAR(bounds[0] + bounds[1], 2.0, 1e-9);
  EXPECT_LE(bounds[1] - bounds[0], 2.0 + 1e-9);

  const double delta[3] = {3, 0, 1};
  w->TranslateSegment(delta);
  double p[3], q[3];
  Ends(*w, p, q);
  ExpectPoint(p, 4, 2, 1);
  ExpectPoint(q, 4, 8, 1);
  v = w->GetLineOutput()->GetPointData()->GetVectors();
  ASSERT_NE(v, nullptr);
  ExpectPoint(v->GetTuple3(0), 0, 6, 0);
  refreshBounds();
  EXPECT_NEAR((bounds[0] + bounds[1]) / 2, 4.0, 0.01);

  // Another end index changes nothing at all.
  const double far[3] = {100, 100, 100};
  const vtkMTimeType before = w->GetLineOutput()->GetMTime();
  w->SetEndPoint(2, far);
  w->SetEndPoint(-1, far);
  Ends(*w, p, q);
  ExpectPoint(p, 4, 2, 1);
  ExpectPoint(q, 4, 8, 1);
  EXPECT_EQ(w->GetLineOutput()->GetMTime(), before);
  double untouched[3] = {7, 7, 7};
  w->GetEndPoint(2, untouched);
  ExpectPoint(untouched, 7, 7, 7);
}

TEST(SegmentWidget, ResizeAboutTheMiddle) {
  const double a[3] = {0, 0, 0}, b[3] = {10, 0, 0};
  auto w = MakeWidget(a, b);
  ASSERT_NE(w, nullptr);

  // Measuring leaves the segment alone but takes the middle's depth into the mouse point.
  double mouse[3] = {8, 3, 7};
  const double r = 3 * std::sqrt(2.0);
  EXPECT_NEAR(w->MeasureResize(mouse, -1, -1), 2 * r, 1e-9);
  EXPECT_DOUBLE_EQ(mouse[2], 0.0);
  double p[3], q[3];
  Ends(*w, p, q);
  ExpectPoint(q, 10, 0, 0);

  mouse[2] = 7;
  EXPECT_NEAR(w->Resize(mouse, -1, -1), 2 * r, 1e-9);
  EXPECT_DOUBLE_EQ(mouse[2], 0.0);
  Ends(*w, p, q);
  ExpectPoint(p, 5 - r, 0, 0);
  ExpectPoint(q, 5 + r, 0, 0);
  vtkDataArray* v = w->GetLineOutput()->GetPointData()->GetVectors();
  ASSERT_NE(v, nullptr);
  ExpectPoint(v->GetTuple3(0), 2 * r, 0, 0);
}

TEST(SegmentWidget, ResizeOutsideTheLimitsIsRefused) {
  const double a[3] = {0, 0, 0}, b[3] = {10, 0, 0};
  struct Case {
    double mouse[3], minLength, maxLength, expected;
  } cases[] = {
      {{5, 0, 0}, 5, -1, -1},   // at the middle: length 0 below the minimum
      {{20, 0, 0}, -1, 20, -1},  // length 30 above the maximum
      {{20, 0, 0}, 5, 30, 30},   // within both
      {{5, 4, 0}, 8, 8, 8},      // exactly on the limits
  };
  for (const Case& c : cases) {
    auto w = MakeWidget(a, b);
    ASSERT_NE(w, nullptr);
    double mouse[3] = {c.mouse[0], c.mouse[1], c.mouse[2]};
    EXPECT_NEAR(w->Resize(mouse, c.minLength, c.maxLength), c.expected, 1e-9);
    double p[3], q[3];
    Ends(*w, p, q);
    if (c.expected < 0) {
      ExpectPoint(p, 0, 0, 0);
      ExpectPoint(q, 10, 0, 0);
    } else {
      EXPECT_NEAR(q[0] - p[0], c.expected, 1e-9);
    }
  }
  // A segment without length cannot be resized.
  auto w = MakeWidget(a, a);
  double mouse[3] = {3, 0, 0};
  EXPECT_EQ(w->Resize(mouse, -1, -1), -1.0);
}
