// Marker shapes: the 2D glyph table (kind, fill, rotation, centre, size) and the 3D markers.
#include <gtest/gtest.h>

#include <cmath>

#include <vtkNew.h>
#include <vtkPolyData.h>

#include "visu/interaction/MarkerGlyphs.h"

TEST(MarkerGlyphs, KindsOutsideTheirRangeLeaveTheTargetUntouched) {
  vtkNew<vtkPolyData> target;
  ASSERT_TRUE(MakeGlyphMarker(target, kMarkerOpenCircle, 3.0));
  const vtkIdType before = target->GetNumberOfPoints();
  const double centre[3] = {1, 2, 3};
  for (int kind : {0, 7, 8, -1}) {
    EXPECT_FALSE(MakeGlyphMarkerAt(target, kind, centre, 2.0)) << kind;
    EXPECT_EQ(target->GetNumberOfPoints(), before) << kind;
  }
  for (int kind : {1, 6, 9}) EXPECT_FALSE(MakeMarker3D(target, kind)) << kind;
  EXPECT_EQ(target->GetNumberOfPoints(), before);
  EXPECT_FALSE(MakeGlyphMarker(nullptr, kMarkerFilledCircle, 1.0));
  EXPECT_FALSE(MakeMarker3D(nullptr, kMarkerSphere));
}

TEST(MarkerGlyphs, GlyphsAreCentredScaledFilledAndTurnedAsTheirKindSays) {
  struct Row {
    int kind;
    bool filled;
  } rows[] = {{1, true}, {2, false}, {3, false}, {4, false}, {5, true}, {6, true}};
  const double centre[3] = {10, -4, 0};
  for (const Row& r : rows) {
    vtkNew<vtkPolyData> pd;
    ASSERT_TRUE(MakeGlyphMarkerAt(pd, r.kind, centre, 7.0)) << r.kind;
    EXPECT_EQ(pd->GetNumberOfPolys() > 0, r.filled) << r.kind;
    double b[6];
    pd->GetBounds(b);
    // Every glyph fits in the size x size square around the centre.
    EXPECT_GE(b[0], centre[0] - 3.5 - 1e-9) << r.kind;
    EXPECT_LE(b[1], centre[0] + 3.5 + 1e-9) << r.kind;
    EXPECT_GE(b[2], centre[1] - 3.5 - 1e-9) << r.kind;
    EXPECT_LE(b[3], centre[1] + 3.5 + 1e-9) << r.kind;
    if (r.kind <= 3) {  // symmetric glyphs: centred exactly
      EXPECT_NEAR((b[0] + b[1]) / 2, centre[0], 1e-6) << r.kind;
      EXPECT_NEAR((b[2] + b[3]) / 2, centre[1], 1e-6) << r.kind;
    }
  }
  // The plain cross is axis-aligned, the diagonal one reaches only sqrt(2)/2 of the half size.
  vtkNew<vtkPolyData> plain, diagonal;
  ASSERT_TRUE(MakeGlyphMarker(plain, kMarkerCross, 2.0));
  ASSERT_TRUE(MakeGlyphMarker(diagonal, kMarkerDiagonalCross, 2.0));
  EXPECT_NEAR(plain->GetBounds()[1], 1.0, 1e-6);
  EXPECT_NEAR(diagonal->GetBounds()[1], std::sqrt(0.5), 1e-6);
}

TEST(MarkerGlyphs, TurnedTriangleAtTheOriginPointsAlongPlusX) {
  vtkNew<vtkPolyData> upright, turned;
  ASSERT_TRUE(MakeGlyphMarker(upright, kMarkerTriangle, 1.0));
  ASSERT_TRUE(MakeGlyphMarker(turned, kMarkerTriangleDown, 1.0));
  ASSERT_GT(turned->GetNumberOfPolys(), 0);
  // The upright triangle's apex is its highest point; turned by -90 degrees it becomes the
  // rightmost point, on the x axis.
  double u[6], t[6];
  upright->GetBounds(u);
  turned->GetBounds(t);
  EXPECT_NEAR(t[1], u[3], 1e-6);
  EXPECT_NEAR(t[3], -u[0], 1e-6);
  for (vtkIdType i = 0; i < turned->GetNumberOfPoints(); ++i) {
    double p[3];
    turned->GetPoint(i, p);
    if (std::fabs(p[0] - t[1]) < 1e-9) {
      EXPECT_NEAR(p[1], 0.0, 1e-6);
    }
  }
}

TEST(MarkerGlyphs, ThreeDimensionalMarkers) {
  vtkNew<vtkPolyData> cross, sphere;
  ASSERT_TRUE(MakeMarker3D(cross, kMarkerCross3D));
  EXPECT_EQ(cross->GetNumberOfLines(), 3);  // the three axes only
  EXPECT_EQ(cross->GetNumberOfPolys(), 0);
  ASSERT_TRUE(MakeMarker3D(sphere, kMarkerSphere));
  EXPECT_EQ(sphere->GetNumberOfPoints(), 16 * (8 - 2) + 2);
}
