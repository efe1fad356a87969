// Rotation handles on the cut lines of the oriented and panoramic views, the tilt of the
// panoramic view's path line, and the curved cut plane's overlays over the panoramic image;
// checked on views of a small ramp volume in off-screen windows, by pixels where it matters.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <vtkActor.h>
#include <vtkActor2D.h>
#include <vtkCamera.h>
#include <vtkCellArray.h>
#include <vtkCoordinate.h>
#include <vtkImageData.h>
#include <vtkMapper2D.h>
#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper2D.h>
#include <vtkProperty.h>
#include <vtkProperty2D.h>
#include <vtkRenderer.h>

#include "PipelineTestSupport.h"
#include "StandaloneVisu.h"
#include "visu/pipelines/Pipeline2DCurved.h"
#include "visu/pipelines/Pipeline2DOblique.h"
#include "visu/pipelines/ViewWindow.h"
#include "visu/pipelines/VisuLayout.h"
#include "visu/pipelines/VisuTypes.h"

namespace {

// A stand-alone volume whose curved cut plane offers overlays and a path tilt.
class CurvedVisu : public CStandaloneVisu {
 public:
  bool GetPanoOverlays(CPipelineWnd*, vtkPolyData* first[2], vtkPolyData* second[2]) override {
    first[0] = overlay;
    first[1] = nullptr;
    second[0] = second[1] = nullptr;
    return overlay != nullptr;
  }
  double GetPathAngle() override { return pathAngle; }
  vtkPolyData* overlay = nullptr;
  double pathAngle = 0.0;
};

void SetUpRamp(CStandaloneVisu& visu, vtkImageData* ramp) {
  visu.SetImage(ramp);
  visu.SetWindowLevel(100, -2000);  // everything white: overlays show against it
}

// Centres of the discs a rotation handle draws, one per end of its line.
void HandleCentres(CPipeline2D* view, int line, double centres[2][2]) {
  vtkActor2D* actor = view->GetRotationHandleActor(line);
  auto* mapper = vtkPolyDataMapper2D::SafeDownCast(actor->GetMapper());
  mapper->Update();
  vtkPolyData* discs = vtkPolyData::SafeDownCast(mapper->GetInputDataObject(0, 0));
  const vtkIdType half = discs->GetNumberOfPoints() / 2;
  for (int d = 0; d < 2; ++d) {
    double sum[2] = {0, 0};
    for (vtkIdType i = d * half; i < (d + 1) * half; ++i) {
      sum[0] += discs->GetPoint(i)[0];
      sum[1] += discs->GetPoint(i)[1];
    }
    centres[d][0] = sum[0] / half;
    centres[d][1] = sum[1] / half;
  }
}

}  // namespace

// The oriented view turns both its cut lines: each has a half-transparent disc 18 pixels to
// the right of each end, in the line's colour, shown and pickable with the planes.
TEST(CutLineHandles, OrientedViewRotationHandles) {
  auto ramp = pltest::MakeRamp(48, 48, 48);
  CStandaloneVisu visu;
  SetUpRamp(visu, ramp);
  pltest::SideBySideViews c(visu, "LYT_ORIENTED", "PL_O3", "PL_O1");
  ASSERT_TRUE(c.ok);
  c.view->Render(true);
  for (int line = 0; line < 2; ++line) {
    vtkActor2D* handle = c.view->GetRotationHandleActor(line);
    ASSERT_NE(handle, nullptr);
    EXPECT_TRUE(c.view->GetOverlayRenderer()->HasViewProp(handle));
    EXPECT_TRUE(handle->GetVisibility());
    EXPECT_TRUE(handle->GetPickable());
    EXPECT_DOUBLE_EQ(handle->GetProperty()->GetOpacity(), 0.5);
    double c0[3], c1[3];
    visu.GetLineColors(c.view, c0, c1);
    const double* colour = line == 0 ? c0 : c1;
    for (int k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(handle->GetProperty()->GetColor()[k], colour[k]);
    double ends[2][3], centres[2][2];
    ASSERT_TRUE(c.view->GetCutLineEnds(line, ends[0], ends[1]));
    HandleCentres(c.view, line, centres);
    for (int d = 0; d < 2; ++d) {
      EXPECT_NEAR(centres[d][0], ends[d][0] + 18, 0.5) << "line " << line << " end " << d;
      EXPECT_NEAR(centres[d][1], ends[d][1], 0.5);
    }
  }
  EXPECT_EQ(c.view->GetRotationHandleActor(2), nullptr);
  c.view->SetPlanesVisibility(false);
  EXPECT_FALSE(c.view->GetRotationHandleActor(0)->GetVisibility());
  EXPECT_FALSE(c.view->GetRotationHandleActor(1)->GetPickable());
  c.view->ReleaseInput();
  EXPECT_EQ(c.view->GetRotationHandleActor(1)->GetMapper(), nullptr);
}

// The panoramic view: one rotation handle (line 0, the path section), the path's tilt applied
// to line 0 alone at build and on RotatePlane, and none in the axial view.
TEST(CutLineHandles, PanoramicPathTilt) {
  auto ramp = pltest::MakeRamp(64, 64, 32);
  CurvedVisu visu;
  SetUpRamp(visu, ramp);
  visu.SetArchCurve(pltest::Arch64());
  visu.pathAngle = 0.3;
  pltest::SideBySideViews c(visu, "LYT_PANORAMIC", "PL_PANO", "PL_PATH");
  ASSERT_TRUE(c.ok);
  EXPECT_NE(c.view->GetRotationHandleActor(0), nullptr);
  EXPECT_EQ(c.view->GetRotationHandleActor(1), nullptr);
  const double* flip = c.view->GetFlipSigns();
  double d0[2], d1[2];
  ASSERT_TRUE(c.view->GetCutLineDirection(0, false, d0));
  ASSERT_TRUE(c.view->GetCutLineDirection(1, false, d1));
  EXPECT_NEAR(d0[0], -std::sin(0.3) * flip[0], 1e-12);
  EXPECT_NEAR(d0[1], std::cos(0.3) * flip[1], 1e-12);
  EXPECT_NEAR(std::fabs(d1[0]), 1.0, 1e-12);  // the axial level stays horizontal
  EXPECT_NEAR(d1[1], 0.0, 1e-12);

  ASSERT_TRUE(c.view->RotatePlane(0, -0.5, nullptr, false));
  ASSERT_TRUE(c.view->GetCutLineDirection(0, false, d0));
  EXPECT_NEAR(d0[0], std::sin(0.5) * flip[0], 1e-12);
  double ends[2][3];
  ASSERT_TRUE(c.view->GetCutLineEnds(0, ends[0], ends[1]));
  const double slope = (ends[0][0] - ends[1][0]) / (ends[0][1] - ends[1][1]);
  EXPECT_NEAR(slope, d0[0] / d0[1], 1e-6) << "the line is drawn along its tilted direction";

  pltest::SideBySideViews axial(visu, "LYT_3DACS", "PL_Z", "PL_X");
  ASSERT_TRUE(axial.ok);
  EXPECT_EQ(axial.view->GetRotationHandleActor(0), nullptr);
}

// The curved cut plane's overlays: the first pair hidden until its cut line is shown, the
// second shown until the marks are hidden; a missing overlay leaves its actor without mapper;
// a shown overlay is drawn where its points lie in the panoramic image.
TEST(CutLineHandles, PanoramicCurveOverlays) {
  auto ramp = pltest::MakeRamp(64, 64, 32);
  CurvedVisu visu;
  SetUpRamp(visu, ramp);
  visu.SetArchCurve(pltest::Arch64());
  // A horizontal line across the panoramic image at height 10.
  vtkNew<vtkPolyData> line;
  vtkNew<vtkPoints> points;
  points->InsertNextPoint(-500, 10, 0.5);
  points->InsertNextPoint(500, 10, 0.5);
  vtkNew<vtkCellArray> cells;
  const vtkIdType ids[2] = {0, 1};
  cells->InsertNextCell(2, ids);
  line->SetPoints(points);
  line->SetLines(cells);
  visu.overlay = line;
  pltest::SideBySideViews c(visu, "LYT_PANORAMIC", "PL_PANO", "PL_PATH");
  ASSERT_TRUE(c.ok);
  auto* pano = dynamic_cast<CPipeline2DPano*>(c.view);
  ASSERT_NE(pano, nullptr);
  vtkActor* shown = pano->GetCurveOverlayActor(0, 0);
  ASSERT_NE(shown, nullptr);
  EXPECT_NE(shown->GetMapper(), nullptr);
  EXPECT_EQ(pano->GetCurveOverlayActor(0, 1)->GetMapper(), nullptr);
  EXPECT_EQ(pano->GetCurveOverlayActor(1, 0)->GetMapper(), nullptr);
  EXPECT_FALSE(shown->GetVisibility());
  EXPECT_FALSE(shown->GetPickable());
  EXPECT_TRUE(pano->GetCurveOverlayActor(1, 0)->GetVisibility());
  pano->ShowCurveOverlayMarks(false);
  EXPECT_FALSE(pano->GetCurveOverlayActor(1, 1)->GetVisibility());

  pano->SetCutLineVisibility(0, true);
  shown->GetProperty()->SetColor(1, 0, 0);
  shown->GetProperty()->SetLineWidth(3);
  pano->SetPlanesVisibility(false);  // keep the cut lines out of the way
  pano->Render(true);
  pltest::Pixels px = pltest::Grab(pano->GetRenderWindow());
  pltest::SavePng(px, "pano_curve_overlay");
  vtkNew<vtkCoordinate> at;
  at->SetCoordinateSystemToWorld();
  at->SetValue(0, 10, 0.5);
  const int* d = at->GetComputedDisplayValue(pano->GetRenderer());
  const int row = d[1];
  ASSERT_TRUE(row > 2 && row < 125);
  int red = 0;
  for (int x = 0; x < px.width; ++x)
    if (px.At(x, row)[0] > 200 && px.At(x, row)[1] < 80) ++red;
  EXPECT_GT(red, 40) << "row " << row;
  int redElsewhere = 0;
  for (int x = 0; x < px.width; ++x)
    if (px.At(x, (row + 30) % 128)[0] > 200 && px.At(x, (row + 30) % 128)[1] < 80) ++redElsewhere;
  EXPECT_EQ(redElsewhere, 0);

  visu.overlay = nullptr;
  pano->UpdateCurveOverlay();
  EXPECT_EQ(shown->GetMapper(), nullptr);
}

// The oblique view draws the plainest cut lines: ticks at the ends in the lines' colours, no
// discs at the ends (the other kinds have them), and ticks still after asking for whole lines.
TEST(CutLineHandles, ObliqueViewTicksOnly) {
  auto ramp = pltest::MakeRamp(48, 48, 48);
  CStandaloneVisu visu;
  SetUpRamp(visu, ramp);
  pltest::SideBySideViews c(visu, "LYT_3DACS", "PL_A", "PL_B");
  ASSERT_TRUE(c.ok);
  c.view->Render(true);
  double c0[3], c1[3];
  visu.GetLineColors(c.view, c0, c1);
  for (int line = 0; line < 2; ++line) {
    vtkActor2D* ticks = c.view->GetCutLineActor(line);
    ASSERT_NE(ticks, nullptr);
    EXPECT_NE(ticks->GetMapper(), nullptr);
    EXPECT_TRUE(ticks->GetVisibility());
    const double* colour = line == 0 ? c0 : c1;
    for (int k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(ticks->GetProperty()->GetColor()[k], colour[k]);
    EXPECT_EQ(c.view->GetCutLineHandleActor(line)->GetMapper(), nullptr) << "no end discs";
  }
  c.view->SetFullCutLines(true);
  EXPECT_FALSE(c.view->AreCutLinesFull());

  pltest::SideBySideViews axial(visu, "LYT_3DACS", "PL_Z", "PL_X");
  ASSERT_TRUE(axial.ok);
  EXPECT_NE(axial.view->GetCutLineHandleActor(0)->GetMapper(), nullptr);
}

// A new panoramic offset changes the length of the offset curve, so the image's width: the
// view is fitted to the new image (at the zoom it had), not left cropped at the old scale.
TEST(CutLineHandles, PanoramicOffsetFitsTheNewImage) {
  auto ramp = pltest::MakeRamp(64, 64, 32);
  CurvedVisu visu;
  SetUpRamp(visu, ramp);
  visu.SetArchCurve(pltest::Arch64());
  pltest::SideBySideViews c(visu, "LYT_PANORAMIC", "PL_PANO", "PL_PATH");
  ASSERT_TRUE(c.ok);
  double before[2], after[2];
  c.view->GetImageExtentSize(before[0], before[1]);
  c.view->SetCurrentSlice(-10, false);
  c.view->Render(true);
  c.view->GetImageExtentSize(after[0], after[1]);
  ASSERT_GT(std::fabs(after[0] - before[0]), 2.0) << "the offset curve has another length";
  int x, y, w, h;
  ASSERT_TRUE(c.view->GetViewportRect(x, y, w, h));
  EXPECT_NEAR(c.view->GetFitScale(), ComputeFitParallelScale(after[0], after[1], w, h, true),
              1e-9);
  EXPECT_NEAR(c.view->GetRenderer()->GetActiveCamera()->GetParallelScale(),
              c.view->GetFitScale() * c.view->GetZoom(), 1e-9);
}
