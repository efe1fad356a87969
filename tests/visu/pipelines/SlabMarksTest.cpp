// The marks a 2D view draws for the slab of a plane its cut line shows: a band at each end of
// the line and a dashed border on either side, as wide as that slab in the view's own pixels;
// on views of a ramp volume whose axial slices are thicker than its pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include <vtkActor.h>
#include <vtkActor2D.h>
#include <vtkCell.h>
#include <vtkImageData.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkPoints.h>
#include <vtkProperty2D.h>
#include <vtkRenderer.h>
#include <vtkSmartPointer.h>

#include "PipelineProbes.h"
#include "PipelineTestSupport.h"
#include "StandaloneVisu.h"
#include "visu/pipelines/Pipeline2DCurved.h"
#include "visu/pipelines/Pipeline2DOrtho.h"
#include "visu/pipelines/PipelineCurved.h"
#include "visu/pipelines/ViewWindow.h"
#include "visu/pipelines/VisuLayout.h"
#include "visu/pipelines/VisuTypes.h"

namespace {

// A stand-alone volume whose path section is tilted.
class SlabMarksVisu : public CStandaloneVisu {
 public:
  double GetPathAngle() override { return pathAngle; }
  double pathAngle = 0.0;
};

// The same over a 64 x 64 x 32 ramp of unit voxels with the arch across it, for the curved views.
class SlabMarksArchVisu : public SlabMarksVisu {
 public:
  SlabMarksArchVisu() : ramp(pltest::MakeRamp(64, 64, 32)) {
    SetImage(ramp);
    SetWindowLevel(100, -2000);
    SetArchCurve(pltest::Arch64());
  }
  vtkSmartPointer<vtkImageData> ramp;
};

// Distance of point q from the line through a and b.
double SlabMarksDistance(const double* a, const double* b, const double* q) {
  const double dx = b[0] - a[0], dy = b[1] - a[1];
  return std::fabs((q[0] - a[0]) * dy - (q[1] - a[1]) * dx) / std::hypot(dx, dy);
}

// Width of band `band` of cut line `line` across the line, pixels.
double SlabMarksBandWidth(CPipeline2D* view, int line, int band) {
  double corners[4][2];
  EXPECT_TRUE(Pipeline2DProbe::SlabBandCorners(view, line, band, corners));
  return std::hypot(corners[0][0] - corners[3][0], corners[0][1] - corners[3][1]);
}

// Distance of border `border` of cut line `line` from the line, pixels.
double SlabMarksBorderDistance(CPipeline2D* view, int line, int border) {
  double a[3], b[3], p[3], q[3];
  EXPECT_TRUE(view->GetCutLineEnds(line, a, b));
  EXPECT_TRUE(Pipeline2DProbe::SlabBorderEnds(view, line, border, p, q));
  EXPECT_NEAR(SlabMarksDistance(a, b, p), SlabMarksDistance(a, b, q), 1e-6) << "parallel";
  return SlabMarksDistance(a, b, p);
}

}  // namespace

// An axial slab of 5 slices of 2 mm, set before the sagittal view is built: the view shows it
// at once around its axial line (bands 2 slices wide on either side, borders 2 slices away, in
// the view's pixels of 2 mm slices, not of millimetres), and again after its input was released
// and rebuilt. A thin slab removes both; an even one takes the odd slab the slices make.
TEST(SlabMarks, AxialSlabInTheSagittalView) {
  auto ramp = pltest::MakeRamp(40, 40, 20, 0.5, 0.5, 2.0);
  SlabMarksVisu visu;
  visu.SetImage(ramp);
  visu.SetSlabThickness(PL_Z, 5);
  pltest::SideBySideViews c(visu, "LYT_3DACS", "PL_X", "PL_Z", true);
  ASSERT_TRUE(c.ok);
  CPipeline2D* v = c.view;
  ASSERT_EQ(v->GetCutLineType(1), PL_Z);
  const double slice = 2.0 * v->GetPixelsPerUnit();  // pixels of one axial slice
  ASSERT_GT(slice, 0.5);
  auto expectMarks = [&](int halfBand, int halfBorder, const char* when) {
    ASSERT_TRUE(v->AreSlabBandsShown(1)) << when;
    EXPECT_FALSE(v->AreSlabBandsShown(0)) << when;
    for (int band = 0; band < 2; ++band)
      EXPECT_NEAR(SlabMarksBandWidth(v, 1, band), 2 * halfBand * slice, 1e-4) << when;
    ASSERT_TRUE(Pipeline2DProbe::SlabBorderShown(v, 1)) << when;
    EXPECT_FALSE(Pipeline2DProbe::SlabBorderShown(v, 0)) << when;
    for (int border = 0; border < 2; ++border)
      EXPECT_NEAR(SlabMarksBorderDistance(v, 1, border), halfBorder * slice, 1e-4) << when;
  };
  expectMarks(2, 2, "built");
  v->ReleaseInput();
  ASSERT_TRUE(v->Update(true));
  expectMarks(2, 2, "rebuilt");

  v->ShowSlabBand(PL_Z, 1);
  EXPECT_FALSE(v->AreSlabBandsShown(1));
  EXPECT_FALSE(Pipeline2DProbe::SlabBorderShown(v, 1));
  v->ShowSlabBand(PL_Z, 4);
  expectMarks(1, 1, "even thickness");
  pltest::SavePng(pltest::Grab(v->GetRenderWindow()), "slab_marks_sagittal");
}

// The panoramic view: the path slab's borders stand beside the tilted path line horizontally;
// the path view: no borders along the panoramic surface, the axial slab's borders at its levels
// through the section's tilt.
TEST(SlabMarks, PanoramicAndPathBorders) {
  SlabMarksArchVisu visu;
  visu.pathAngle = 0.3;
  visu.SetSlabThickness(PL_PATH, 7);
  visu.SetSlabThickness(PL_PANO, 5);
  visu.SetSlabThickness(PL_Z, 3);
  pltest::SideBySideViews pano(visu, "LYT_PANORAMIC", "PL_PANO", "PL_PATH", true);
  ASSERT_TRUE(pano.ok);
  ASSERT_TRUE(Pipeline2DProbe::SlabBorderShown(pano.view, 0));
  const double column = pano.view->GetInput()->GetSpacing()[0] * pano.view->GetPixelsPerUnit();
  double a[3], b[3], p[3], q[3];
  ASSERT_TRUE(pano.view->GetCutLineEnds(0, a, b));
  for (int border = 0; border < 2; ++border) {
    ASSERT_TRUE(Pipeline2DProbe::SlabBorderEnds(pano.view, 0, border, p, q));
    // Same rows as the line's ends, three columns to the side.
    EXPECT_NEAR(p[1], a[1], 1e-4);
    EXPECT_NEAR(std::fabs(p[0] - a[0]), 3 * column, 1e-4);
  }
  pano.view->ShowSlabBand(PL_PATH, 1);
  EXPECT_FALSE(Pipeline2DProbe::SlabBorderShown(pano.view, 0));

  pltest::SideBySideViews path(visu, "LYT_PANORAMIC", "PL_PATH", "PL_PANO", true);
  ASSERT_TRUE(path.ok);
  auto* section = dynamic_cast<CPipeline2DPath*>(path.view);
  ASSERT_NE(section, nullptr);
  EXPECT_FALSE(Pipeline2DProbe::SlabBorderShown(section, 0));
  EXPECT_TRUE(section->AreSlabBandsShown(0));
  ASSERT_TRUE(Pipeline2DProbe::SlabBorderShown(section, 1));
  const double level = (section->LevelToViewY(1) - section->LevelToViewY(0)) *
                       section->GetPixelsPerUnit();
  EXPECT_NEAR(SlabMarksBorderDistance(section, 1, 0), level, 1e-4);
}

// The borders bound the slab the other view shows, as its bands do: an even count shows the odd
// slab below it and 2 the thin slice, which has no borders. In the orthogonal kind, the
// panoramic kind's own borders beside the path line, and the path kind's.
TEST(SlabMarks, BordersStandAtTheSlabTheOtherViewShows) {
  SlabMarksArchVisu visu;
  visu.SetSlabThickness(PL_PATH, 3);
  visu.SetSlabThickness(PL_Z, 3);
  pltest::SideBySideViews sagittal(visu, "LYT_3DACS", "PL_X", "PL_Z", true);
  pltest::SideBySideViews pano(visu, "LYT_PANORAMIC", "PL_PANO", "PL_PATH", true);
  pltest::SideBySideViews path(visu, "LYT_PANORAMIC", "PL_PATH", "PL_PANO", true);
  ASSERT_TRUE(sagittal.ok && pano.ok && path.ok);
  auto* section = dynamic_cast<CPipeline2DPath*>(path.view);
  ASSERT_NE(section, nullptr);
  ASSERT_EQ(sagittal.view->GetCutLineType(1), PL_Z);
  const double slice = visu.ramp->GetSpacing()[2] * sagittal.view->GetPixelsPerUnit();
  const double column = pano.view->GetInput()->GetSpacing()[0] * pano.view->GetPixelsPerUnit();
  const double level =
      (section->LevelToViewY(1) - section->LevelToViewY(0)) * section->GetPixelsPerUnit();
  ASSERT_GT(slice, 0.5);
  ASSERT_GT(column, 0.5);
  ASSERT_GT(std::fabs(level), 0.5);
  const struct {
    int thickness, half;
  } cases[] = {{2, 0}, {3, 1}, {4, 1}, {5, 2}};
  for (const auto& c : cases) {
    const std::string when = "thickness " + std::to_string(c.thickness);
    sagittal.view->ShowSlabBand(PL_Z, c.thickness);
    pano.view->ShowSlabBand(PL_PATH, c.thickness);
    section->ShowSlabBand(PL_Z, c.thickness);
    EXPECT_EQ(Pipeline2DProbe::SlabBorderShown(sagittal.view, 1), c.half > 0) << when;
    EXPECT_EQ(Pipeline2DProbe::SlabBorderShown(pano.view, 0), c.half > 0) << when;
    EXPECT_EQ(Pipeline2DProbe::SlabBorderShown(section, 1), c.half > 0) << when;
    if (c.half == 0) continue;
    double a[3], b[3], p[3], q[3];
    ASSERT_TRUE(pano.view->GetCutLineEnds(0, a, b));
    for (int border = 0; border < 2; ++border) {
      EXPECT_NEAR(SlabMarksBorderDistance(sagittal.view, 1, border), c.half * slice, 1e-4)
          << when;
      EXPECT_NEAR(SlabMarksBandWidth(sagittal.view, 1, border), 2 * c.half * slice, 1e-4)
          << when;
      ASSERT_TRUE(Pipeline2DProbe::SlabBorderEnds(pano.view, 0, border, p, q));
      EXPECT_NEAR(std::fabs(p[0] - a[0]), c.half * column, 1e-4) << when;
      EXPECT_NEAR(SlabMarksBorderDistance(section, 1, border), c.half * std::fabs(level), 1e-4)
          << when;
    }
  }
}

// A panoramic slab of 5 in the axial view: the arch's offset curves 2 units to either side,
// closed into one outline, there from the view's first build; a thin slab removes it, a slab
// of 7 widens it to 3 units.
TEST(SlabMarks, PanoramicSlabOutlineInTheAxialView) {
  auto ramp = pltest::MakeRamp(64, 64, 32);
  SlabMarksVisu visu;
  visu.SetImage(ramp);
  visu.SetArchCurve(pltest::Arch64());
  visu.SetSlabThickness(PL_PANO, 5);
  pltest::SideBySideViews c(visu, "LYT_PANORAMIC", "PL_Z", "PL_PANO", true);
  ASSERT_TRUE(c.ok);
  auto* axial = dynamic_cast<CPipeline2DOrtho*>(c.view);
  ASSERT_NE(axial, nullptr);
  auto* pano = dynamic_cast<CPipelinePano*>(visu.GetPipelineData(PL_PANO));
  ASSERT_TRUE(pano && pano->GetCurve());
  const vtkIdType n = pano->GetCurve()->GetNumberOfPoints();
  auto outlineWidth = [&]() {
    vtkActor* actor = axial->GetSlabOutlineActor();
    EXPECT_NE(actor, nullptr);
    if (!actor) return 0.0;
    EXPECT_TRUE(axial->GetOverlayRenderer()->HasViewProp(actor));
    auto* outline = vtkPolyData::SafeDownCast(actor->GetMapper()->GetInputDataObject(0, 0));
    EXPECT_EQ(outline->GetNumberOfPoints(), 2 * n);
    EXPECT_EQ(outline->GetNumberOfCells(), 1);
    EXPECT_EQ(outline->GetCell(0)->GetNumberOfPoints(), 2 * n + 1) << "closed";
    // The first point of each side lies across the arch's first point.
    double outer[3], inner[3];
    outline->GetPoint(0, outer);
    outline->GetPoint(2 * n - 1, inner);
    return std::hypot(outer[0] - inner[0], outer[1] - inner[1]) / 2;
  };
  EXPECT_NEAR(outlineWidth(), 2 * pano->OffsetUnit(), 1e-4);
  axial->Render(true);
  pltest::SavePng(pltest::Grab(axial->GetRenderWindow()), "slab_marks_panoramic_outline");
  axial->ShowSlabBand(PL_PANO, 1);
  EXPECT_EQ(axial->GetSlabOutlineActor(), nullptr);
  axial->ShowSlabBand(PL_PANO, 7);
  EXPECT_NEAR(outlineWidth(), 3 * pano->OffsetUnit(), 1e-4);
  // An even slab is outlined where the panoramic view's odd slab below it ends; 2 shows the
  // thin panoramic image, with no outline.
  axial->ShowSlabBand(PL_PANO, 4);
  EXPECT_NEAR(outlineWidth(), pano->OffsetUnit(), 1e-4);
  axial->ShowSlabBand(PL_PANO, 2);
  EXPECT_EQ(axial->GetSlabOutlineActor(), nullptr);
}

// A band is translucent over the image and out of sight until its view shows a slab: made
// hidden and unpickable, drawn once shown, a quad as wide as its half-width in slices on either
// side of the line's end and 12 pixels long.
TEST(SlabMarks, BandStartsHiddenAndIsTranslucent) {
  CCellMaskOverlay2D* band = CCellMaskOverlay2D::New();
  ASSERT_NE(band, nullptr);
  vtkActor2D* actor = band->GetActor();
  EXPECT_FALSE(actor->GetVisibility());
  EXPECT_FALSE(actor->GetPickable());
  EXPECT_DOUBLE_EQ(actor->GetProperty()->GetOpacity(), 0.2);
  band->Show();
  EXPECT_TRUE(actor->GetVisibility());
  EXPECT_NE(actor->GetMapper(), nullptr);
  band->SetHalfWidth(2);
  const double end[2] = {10, 20}, along[2] = {0, 1};
  band->Place(end, along, 1.5);
  double corners[4][2];
  ASSERT_TRUE(Pipeline2DProbe::BandCorners(band, corners));
  double xs[4], ys[4];
  for (int k = 0; k < 4; ++k) xs[k] = corners[k][0], ys[k] = corners[k][1];
  EXPECT_DOUBLE_EQ(*std::min_element(xs, xs + 4), 7.0);
  EXPECT_DOUBLE_EQ(*std::max_element(xs, xs + 4), 13.0);
  EXPECT_DOUBLE_EQ(*std::min_element(ys, ys + 4), 20.0);
  EXPECT_DOUBLE_EQ(*std::max_element(ys, ys + 4), 32.0);
  band->Hide();
  EXPECT_FALSE(actor->GetVisibility());
  delete band;
}
