// Solid objects' sections in the panoramic view: the curved panoramic surface cuts an implant
// or a segmented surface where it stands on the arch, and the outline shows there in the
// panoramic image.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkSphereSource.h>
#include <vtkUnsignedCharArray.h>

#include "../interaction/CylinderImplant.h"
#include "../pipelines/PipelineTestSupport.h"
#include "OffscreenViewWindow.h"
#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/core/VisuGuiThread.h"
#include "visu/interaction/CutPlanes.h"
#include "visu/objects/GenericObject3D.h"
#include "visu/objects/GraphicObjectExchange.h"
#include "visu/objects/GraphicObjectsLists.h"
#include "visu/objects/Implant.h"
#include "visu/interaction/SceneFrame.h"
#include "visu/objects/ObjectActors.h"
#include "visu/pipelines/Pipeline2D.h"
#include "visu/pipelines/PipelineCurved.h"
#include "visu/pipelines/PipelineWnd.h"
#include "visu/pipelines/VisuLayout.h"
#include "visu/pipelines/VisuTypes.h"

namespace {

const char kImplantSectionLayout[] =
    "<LayoutDescription><LayoutType type=\"LYT_PANORAMIC\"/><Group>"
    "<View type=\"PL_Z\" posX=\"0\" posY=\"0\" sizeX=\"0.5\" sizeY=\"1\"/>"
    "<View type=\"PL_PANO\" posX=\"0.5\" posY=\"0\" sizeX=\"0.5\" sizeY=\"1\"/>"
    "</Group></LayoutDescription>";

struct ImplantSectionRedBox {
  int count = 0, x0 = 1 << 20, x1 = -1, y0 = 1 << 20, y1 = -1, width = 0;
};
ImplantSectionRedBox ImplantSectionRedPixels(CPipelineWnd* view) {
  view->Render(true);
  pltest::Pixels p = pltest::Grab(view->GetRenderWindow());
  ImplantSectionRedBox box;
  box.width = p.width;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const unsigned char* c = p.At(x, y);
      if (c[0] > 120 && c[1] < 60 && c[2] < 60) {
        ++box.count;
        box.x0 = std::min(box.x0, x);
        box.x1 = std::max(box.x1, x);
        box.y0 = std::min(box.y0, y);
        box.y1 = std::max(box.y1, y);
      }
    }
  return box;
}

// An empty volume shown in the panoramic layout with the objects of `family`, and a symmetric
// arch across its axial plane (voxel units) whose apex is at (24, 8); false when a step fails.
bool OpenSymmetricArch(CVisuVolume*& volume, COffscreenViewWindow& host,
                       std::unique_ptr<CVisuLayout>& layout, int family, CPipelineWnd*& pano) {
  volume = pltest::LoadVisuVolume({48, 40, 20, {0.5, 0.5, 0.5}, 2000, 1000},
                                  [](int, int, int) { return uint16_t(0); });
  if (!volume) return false;
  layout = pltest::OpenLayout(volume, host, kImplantSectionLayout);
  if (!layout) return false;
  layout->SetGOFlag(family, true);
  CVisuPointList arch;
  arch.emplace_back(6, 32, 10);
  arch.emplace_back(24, 8, 10);
  arch.emplace_back(42, 32, 10);
  if (!CreatePanoramicCurveFromContainer(volume, arch)) return false;
  pano = volume->GetManager()->FindPipelineWnd(PL_PANO);
  return pano != nullptr;
}

// Steps the panoramic offset well away from a red section (at most 12 slices, at least 7) on the
// lips' side (towards the tongue the small arch folds on itself within a few slices): the section
// is cut again there and misses; stepping back brings it back. `before` is the view's red pixel
// count without the section.
void StepAwayAndBack(CVisuManager* manager, CPipelineWnd* pano, int before) {
  auto* pano2D = dynamic_cast<CPipeline2D*>(pano);
  ASSERT_NE(pano2D, nullptr);
  CCutPlanes* planes = manager->GetCutPlanes();
  ASSERT_NE(planes, nullptr);
  const int start = pano2D->GetSliceIndex();
  int steps = 0;
  for (; steps < 12 && pano2D->PreviousSlice(); ++steps) {}
  ASSERT_GT(steps, 6);
  planes->HandleInteraction(pano, 2, pano2D->GetSliceIndex(), true);
  EXPECT_LT(ImplantSectionRedPixels(pano).count - before, 5);
  for (int i = 0; i < steps; ++i) ASSERT_TRUE(pano2D->NextSlice());
  ASSERT_EQ(pano2D->GetSliceIndex(), start);
  planes->HandleInteraction(pano, 2, start, true);
  EXPECT_GT(ImplantSectionRedPixels(pano).count - before, 20);
}

}  // namespace

TEST(ImplantSection, ShowsInThePanoramicView) {
  CVisuVolume* volume = nullptr;
  COffscreenViewWindow host(512, 256);
  std::unique_ptr<CVisuLayout> layout;
  CPipelineWnd* pano = nullptr;
  ASSERT_TRUE(OpenSymmetricArch(volume, host, layout, e_Implant, pano));
  CVisuManager* manager = volume->GetManager();
  const int before = ImplantSectionRedPixels(pano).count;

  // A red 6 mm implant standing upright on the apex of the arch.
  const double matrix[16] = {1, 0, 0, 24, 0, 1, 0, 8, 0, 0, 1, 10, 0, 0, 0, 1};
  CImplant* implant = MakeCylinderImplant(2.0, 6.0, volume->GetSpacing().data(), matrix);
  ASSERT_NE(implant, nullptr);
  implant->SetColor(1.0, 0.0, 0.0);
  manager->GetGraphicObjectsLists()->AddImplant(implant);
  AddObjectActors(manager, implant);

  const ImplantSectionRedBox box = ImplantSectionRedPixels(pano);
  pltest::SavePng(pltest::Grab(pano->GetRenderWindow()), "implant_panoramic");
  EXPECT_GT(box.count - before, 20);
  // The apex is the middle of the arch: the section stands in the middle of the image.
  EXPECT_NEAR((box.x0 + box.x1) / 2.0, box.width * 0.5, box.width * 0.06);

  // Stepping the panoramic offset away from the implant: the section is cut again at the new
  // surface, which misses the implant; stepping back brings it back.
  StepAwayAndBack(manager, pano, before);

  pltest::CloseVolume(volume, layout);
}

TEST(ImplantSection, SegmentedSurfaceShowsInThePanoramicView) {
  CVisuVolume* volume = nullptr;
  COffscreenViewWindow host(512, 256);
  std::unique_ptr<CVisuLayout> layout;
  CPipelineWnd* pano = nullptr;
  ASSERT_TRUE(OpenSymmetricArch(volume, host, layout, e_Segmentation, pano));
  CVisuManager* manager = volume->GetManager();
  const int before = ImplantSectionRedPixels(pano).count;

  // A red ball of 2 mm radius on the panoramic surface (scene millimetres), a quarter of the way
  // along it and near the top of the volume.
  vtkPoints* curve = volume->GetPanoPipelineData()->GetOffsetCurve();
  ASSERT_NE(curve, nullptr);
  ASSERT_GT(curve->GetNumberOfPoints(), 8);
  const vtkIdType column = curve->GetNumberOfPoints() / 4;
  double origin[3], spacing[3], centre[3], next[3];
  GetVolumeSceneFrame(manager, origin, spacing);
  curve->GetPoint(column, centre);
  curve->GetPoint(column + 1, next);
  centre[2] = origin[2] + 15 * spacing[2];
  const double step = std::hypot(next[0] - centre[0], next[1] - centre[1]);  // mm per sample
  ASSERT_GT(step, 0.1);
  vtkNew<vtkSphereSource> ball;
  ball->SetRadius(2.0);
  ball->SetThetaResolution(24);
  ball->SetPhiResolution(24);
  ball->Update();
  CGenericObject3D* tooth = CGenericObject3D::New(e_Segmentation);
  ASSERT_NE(tooth, nullptr);
  tooth->SetColor(1.0, 0.0, 0.0);
  tooth->SetSpacing(volume->GetSpacing().data());
  tooth->SetPolyData(ball->GetOutput());
  const double matrix[16] = {1, 0, 0, centre[0] - origin[0],
                             0, 1, 0, centre[1] - origin[1],
                             0, 0, 1, centre[2] - origin[2],
                             0, 0, 0, 1};
  tooth->SetMatrix(matrix);
  manager->GetGraphicObjectsLists()->AddSegmentation(tooth);
  AddObjectActors(manager, tooth);

  // The section is a ring in panoramic coordinates (position along the curve in samples,
  // height in millimetres) around the ball's column and height.
  vtkNew<vtkPolyDataMapper> mapper;
  ASSERT_TRUE(tooth->IntersectWithView(pano, nullptr, mapper));
  double bounds[6];
  mapper->GetInput()->GetBounds(bounds);
  EXPECT_NEAR((bounds[0] + bounds[1]) / 2, column, 0.5);
  EXPECT_NEAR(bounds[1] - bounds[0], 4.0 / step, 1.0);
  EXPECT_NEAR(bounds[2], centre[2] - 2.0, 0.2);
  EXPECT_NEAR(bounds[3], centre[2] + 2.0, 0.2);

  // Drawn over the panoramic image where that place of the image is.
  const ImplantSectionRedBox box = ImplantSectionRedPixels(pano);
  pltest::SavePng(pltest::Grab(pano->GetRenderWindow()), "segmentation_panoramic");
  EXPECT_GT(box.count - before, 20);
  vtkRenderer* overlay = pano->GetOverlayRenderer() ? pano->GetOverlayRenderer()
                                                    : pano->GetRenderer();
  overlay->SetWorldPoint(static_cast<double>(column), centre[2], 0.0, 1.0);
  overlay->WorldToDisplay();
  const double* at = overlay->GetDisplayPoint();
  EXPECT_NEAR((box.x0 + box.x1) / 2.0, at[0], 3.0);
  EXPECT_NEAR((box.y0 + box.y1) / 2.0, at[1], 3.0);
  EXPECT_LT(at[0], box.width * 0.4);  // a quarter of the way along the image, not its middle

  // Stepping the panoramic offset away from the ball leaves it uncut; stepping back shows it.
  StepAwayAndBack(manager, pano, before);

  pltest::CloseVolume(volume, layout);
}
