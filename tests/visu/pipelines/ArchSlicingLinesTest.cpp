// Slicing lines of the panoramic and path views in a slice-maker layout: the curved slicer keeps
// curve indices, lateral positions and axial levels, and the views draw them where their images
// show those places, also when a section's rows are not one axial slice apart.
#include <gtest/gtest.h>

#include <cmath>

#include "PipelineProbes.h"
#include "../interaction/PlanesTestSupport.h"
#include "visu/interaction/CutPlaneCurved.h"
#include "visu/interaction/CutPlanes.h"
#include "visu/interaction/CutPlanesSlicer.h"
#include <vtkActor2D.h>
#include <vtkImageData.h>

#include "visu/pipelines/Annotations.h"
#include "visu/pipelines/Pipeline2DCurved.h"
#include "visu/pipelines/PipelineCurved.h"
#include "visu/pipelines/PrintController.h"
#include "visu/pipelines/VisuTypes.h"

namespace {

const char kArchSlicingViews[] =
    "<LayoutDescription><LayoutType type=\"LYT_PANORAMIC\"/>"
    "<Group><View type=\"PL_PANO\" posX=\"0\" posY=\"0\" sizeX=\"0.5\" sizeY=\"1\"/></Group>"
    "<Group><View type=\"PL_PATH\" posX=\"0.5\" posY=\"0\" sizeX=\"0.25\" sizeY=\"1\"/></Group>"
    "<Group><View type=\"PL_Z\" posX=\"0.75\" posY=\"0\" sizeX=\"0.25\" sizeY=\"1\"/></Group>"
    "</LayoutDescription>";

// The small arch volume with axial slices 1 mm apart (pixels of 0.5 mm across), so that a
// path section's rows are half an axial slice apart.
class ArchSlicingLines : public pltest::LayoutTest {
 protected:
  ArchSlicingLines() : LayoutTest(480, 160) {}
  void SetUp() override {
    pltest::VolumeShape shape = pltest::SmallVolume();
    shape.spacing[2] = 1.0;
    m_volume = pltest::LoadVisuVolume(shape, [](int x, int y, int z) {
      return uint16_t(x + 7 * y + 31 * z);
    });
    ASSERT_NE(m_volume, nullptr);
    m_manager = m_volume->GetManager();
    m_layout = pltest::OpenLayout(m_volume, m_host, kArchSlicingViews, true);
    ASSERT_NE(m_layout, nullptr);
    static_cast<AsyncVolume3DCharger*>(m_volume->GetLoader())->Wait();
    RunPendingVisuTasks(true);
    ASSERT_TRUE(pltest::DrawArch(m_volume));
    curved =
        dynamic_cast<CCutPlaneCurved*>(m_manager->GetCutPlanes()->GetCutPlane(kCutPlaneCurved));
    ASSERT_NE(curved, nullptr);
    ASSERT_TRUE(curved->Reset());
    pano = dynamic_cast<CPipeline2DPano*>(m_manager->FindPipeline2D(PL_PANO));
    path = dynamic_cast<CPipeline2DPath*>(m_manager->FindPipeline2D(PL_PATH));
    axial = m_manager->FindPipeline2D(PL_Z);
    ASSERT_TRUE(pano && path && axial);
    for (CPipeline2D* v : {static_cast<CPipeline2D*>(pano), static_cast<CPipeline2D*>(path), axial}) {
      v->Update(true);
      v->Render(true);
    }
    controller = m_layout->GetSliceMaker();
    ASSERT_NE(controller, nullptr);
    slicer = controller->GetSlicer();
    geometry = path->GetPath();
    ASSERT_NE(geometry, nullptr);
    curved->GetSliceIndices(indices);
  }
  double PositionOf(CPipeline2D* view, int line, int axis) {
    double p[3] = {0, 0, 0};
    EXPECT_TRUE(view->GetSlicingLinePosition(line, p));
    return p[axis];
  }

  CCutPlaneCurved* curved = nullptr;
  CPipeline2DPano* pano = nullptr;
  CPipeline2DPath* path = nullptr;
  CPipeline2D* axial = nullptr;
  CPrintController* controller = nullptr;
  CCutPlanesSlicer* slicer = nullptr;
  CPipelinePath* geometry = nullptr;
  int indices[3] = {0, 0, 0};
};

}  // namespace

// The axial range: levels a quarter of the section's height below and above the axial level,
// drawn in the path view at the rows of those levels and in the panoramic view at those rows;
// placing them again from the slicer leaves them where they are.
TEST_F(ArchSlicingLines, AxialRangeLinesStandAtTheirLevels) {
  ASSERT_GT(path->GetInput()->GetSpacing()[1], 0.0);
  ASSERT_TRUE(controller->SetSlicedImagesSpacing(axial, 1.0));
  ASSERT_TRUE(path->AreSlicingLinesShown(1));
  ASSERT_TRUE(pano->AreSlicingLinesShown(1));
  const int hh = static_cast<int>(std::trunc((geometry->GetHeight() - 1) / 2));
  ASSERT_GE(hh >> 1, 1);
  for (int k = 0; k < 2; ++k) {
    const int j = 2 + k;
    int record[3];
    ASSERT_TRUE(slicer->GetCurvedLine(path, j, record));
    EXPECT_EQ(record[2], indices[2] + (k == 0 ? -1 : 1) * (hh >> 1)) << j;
    EXPECT_NEAR(PositionOf(path, j, 1), path->LevelToViewY(record[2]), 1e-9) << j;
    int value = 0;
    ASSERT_TRUE(path->CurvedSlicingViewToValue(j, PositionOf(path, j, 1), &value));
    EXPECT_EQ(value, record[2]);
  }
  const double before[2] = {PositionOf(path, 2, 1), PositionOf(path, 3, 1)};
  for (CPipeline2D* v : {static_cast<CPipeline2D*>(path), static_cast<CPipeline2D*>(pano)}) {
    v->Render(true);
    pltest::SavePng(pltest::Grab(v->GetRenderWindow()),
                    v == path ? "arch_slicing_axial_range_path" : "arch_slicing_axial_range_pano");
  }
  controller->RefreshOtherViews(axial);
  EXPECT_NEAR(PositionOf(path, 2, 1), before[0], 1e-9);
  EXPECT_NEAR(PositionOf(path, 3, 1), before[1], 1e-9);
}

// A line dragged by section rows in the path view: the slicer stores the level that row shows
// (two rows a level here), and the line placed again from the slicer stays within a level of
// where it was dropped.
TEST_F(ArchSlicingLines, RowsDraggedInThePathViewBecomeLevels) {
  ASSERT_TRUE(controller->SetSlicedImagesSpacing(axial, 1.0));
  int row = 0;
  ASSERT_TRUE(path->GetSlicingLineSlice(2, 1, &row));
  ASSERT_TRUE(path->SetSlicingLineSlice(2, 1, row + 4, false, false));
  int now = 0;
  ASSERT_TRUE(path->GetSlicingLineSlice(2, 1, &now));
  ASSERT_EQ(now, row + 4);
  const double dropped = PositionOf(path, 2, 1);
  int before[3];
  ASSERT_TRUE(slicer->GetCurvedLine(path, 2, before));
  ASSERT_TRUE(slicer->SetPositionInt(path, 2, &now));
  int after[3];
  ASSERT_TRUE(slicer->GetCurvedLine(path, 2, after));
  EXPECT_EQ(after[2], before[2] + 2) << "four rows of 0.5 mm are two slices of 1 mm";
  ASSERT_TRUE(path->PlaceSlicingLine(2, 0));
  EXPECT_NEAR(PositionOf(path, 2, 1), dropped, 1.0 + 1e-9);
}

// The ranges across the path line: path sections a quarter of the section's width before and
// after the shown one (panoramic view), and lateral positions as far on either side of the
// panoramic surface (path view), each on the column that shows it.
TEST_F(ArchSlicingLines, RangesAcrossThePathLine) {
  const int hw = static_cast<int>(std::trunc((geometry->GetWidth() - 1) / 2));
  ASSERT_GE(hw >> 1, 1);
  ASSERT_TRUE(controller->SetSlicedImagesSpacing(path, 1.0));
  ASSERT_TRUE(pano->AreSlicingLinesShown(0));
  ASSERT_TRUE(controller->SetSlicedImagesSpacing(pano, 1.0));
  ASSERT_TRUE(path->AreSlicingLinesShown(0));
  for (int k = 0; k < 2; ++k) {
    const int s = k == 0 ? -1 : 1;
    int record[3];
    ASSERT_TRUE(slicer->GetCurvedLine(pano, k, record));
    EXPECT_EQ(record[0], indices[0] + s * (hw >> 1));
    EXPECT_NEAR(PositionOf(pano, k, 0), pano->PathIndexToViewX(record[0]), 1e-9);
    ASSERT_TRUE(slicer->GetCurvedLine(path, k, record));
    EXPECT_EQ(record[1], indices[1] + s * (hw >> 1));
    EXPECT_NEAR(PositionOf(path, k, 0), path->LateralToViewX(record[1]), 1e-9);
  }
}

// Releasing the path view's input takes the drawing from its slicing lines and clears its
// texts; the next build gives both back.
TEST_F(ArchSlicingLines, ReleasedInputTakesTheLinesAndTextsAway) {
  ASSERT_TRUE(controller->SetSlicedImagesSpacing(axial, 1.0));
  vtkActor2D* handles[4];
  path->GetSlicingLineActors(handles);
  ASSERT_NE(handles[2]->GetMapper(), nullptr);
  CAnnotations* texts = path->GetAnnotations();
  ASSERT_NE(texts, nullptr);
  texts->BuildCornerTexts();
  ASSERT_FALSE(texts->GetCornerText(2).empty());
  path->ReleaseInput();
  texts->BuildCornerTexts();
  for (vtkActor2D* handle : handles) EXPECT_EQ(handle->GetMapper(), nullptr);
  EXPECT_TRUE(texts->GetCornerText(2).empty());
  EXPECT_TRUE(texts->GetCornerText(0).empty());
  ASSERT_TRUE(path->Update(true));
  texts->BuildCornerTexts();
  EXPECT_NE(handles[2]->GetMapper(), nullptr);
  EXPECT_FALSE(texts->GetCornerText(2).empty());
}

// The path view's position label follows its section moved along the curve, a move that keeps
// the view's input image (a middle click in the panoramic view, the wheel over the section).
TEST_F(ArchSlicingLines, ThePathViewsLabelFollowsItsSection) {
  CAnnotations* texts = path->GetAnnotations();
  ASSERT_NE(texts, nullptr);
  texts->BuildCornerTexts();
  const std::string before = texts->GetCornerText(2);
  ASSERT_FALSE(before.empty());
  const int from = geometry->GetCentreIndex();
  ASSERT_EQ(geometry->SetCentreIndex(from + 3, false), from + 3);
  ASSERT_TRUE(path->Update(true));
  texts->BuildCornerTexts();
  EXPECT_NE(texts->GetCornerText(2), before) << "the label stays " << before;
}

// With the path sections tilted, the range across the panoramic view's path line stays
// parallel to it: each slicing line runs along the path line through the foot of its section.
TEST_F(ArchSlicingLines, TiltedPathRangeStaysParallel) {
  curved->Rotate(pano, 0, 0.3);
  pano->SetCutLinesAngle(0.3, true);
  ASSERT_TRUE(controller->SetSlicedImagesSpacing(path, 1.0));
  ASSERT_TRUE(pano->AreSlicingLinesShown(0));
  double foot[3], a[3], b[3];
  ASSERT_TRUE(pano->GetCurvedCentre(foot));
  ASSERT_TRUE(pano->GetCutLineEnds(0, a, b));
  const double lineSlope = (a[0] - b[0]) / (a[1] - b[1]);
  for (int j = 0; j < 2; ++j) {
    int record[3];
    ASSERT_TRUE(slicer->GetCurvedLine(pano, j, record));
    EXPECT_NEAR(PositionOf(pano, j, 0), pano->PathIndexToViewX(record[0]), 1e-9) << j;
    EXPECT_NEAR(PositionOf(pano, j, 1), foot[1], 1e-9) << j;
    double p[3], q[3];
    ASSERT_TRUE(Pipeline2DProbe::SlicingLineEnds(pano, j, p, q));
    EXPECT_NEAR((p[0] - q[0]) / (p[1] - q[1]), lineSlope, 1e-3) << j;
  }
  pano->Render(true);
  pltest::SavePng(pltest::Grab(pano->GetRenderWindow()), "arch_slicing_tilted_path_range");
  // Placed again from the slicer (as after a move in another view), they stay.
  const double before = PositionOf(pano, 0, 0);
  controller->RefreshOtherViews(path);
  EXPECT_NEAR(PositionOf(pano, 0, 0), before, 1e-9);
  EXPECT_NEAR(PositionOf(pano, 0, 1), foot[1], 1e-9);
}
