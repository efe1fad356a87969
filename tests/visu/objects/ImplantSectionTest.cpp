// An implant's section in the panoramic view: the curved panoramic surface cuts the implant
// where it stands on the arch, and the outline shows there in the panoramic image.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include <vtkPolyData.h>
#include <vtkRenderWindow.h>
#include <vtkUnsignedCharArray.h>

#include "../interaction/CylinderImplant.h"
#include "../pipelines/PipelineTestSupport.h"
#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/core/VisuGuiThread.h"
#include "visu/interaction/CutPlanes.h"
#include "visu/objects/GraphicObjectExchange.h"
#include "visu/objects/GraphicObjectsLists.h"
#include "visu/objects/Implant.h"
#include "visu/objects/ObjectActors.h"
#include "visu/pipelines/Pipeline2D.h"
#include "visu/pipelines/PipelineWnd.h"
#include "visu/pipelines/ViewWindow.h"
#include "visu/pipelines/VisuLayout.h"
#include "visu/pipelines/VisuTypes.h"

namespace {

const char kLayout[] =
    "<LayoutDescription><LayoutType type=\"LYT_PANORAMIC\"/><Group>"
    "<View type=\"PL_Z\" posX=\"0\" posY=\"0\" sizeX=\"0.5\" sizeY=\"1\"/>"
    "<View type=\"PL_PANO\" posX=\"0.5\" posY=\"0\" sizeX=\"0.5\" sizeY=\"1\"/>"
    "</Group></LayoutDescription>";

struct RedBox {
  int count = 0, x0 = 1 << 20, x1 = -1, width = 0;
};
RedBox RedPixels(CPipelineWnd* view) {
  view->Render(true);
  pltest::Pixels p = pltest::Grab(view->GetRenderWindow());
  RedBox box;
  box.width = p.width;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const unsigned char* c = p.At(x, y);
      if (c[0] > 120 && c[1] < 60 && c[2] < 60) {
        ++box.count;
        box.x0 = std::min(box.x0, x);
        box.x1 = std::max(box.x1, x);
      }
    }
  return box;
}

}  // namespace

TEST(ImplantSection, ShowsInThePanoramicView) {
  CVisuVolume* volume = pltest::LoadVisuVolume({48, 40, 20, {0.5, 0.5, 0.5}, 2000, 1000},
                                               [](int, int, int) { return uint16_t(0); });
  ASSERT_NE(volume, nullptr);
  CVisuManager* manager = volume->GetManager();
  COffscreenViewWindow host(512, 256);
  auto layout = pltest::OpenLayout(volume, host, kLayout);
  ASSERT_NE(layout, nullptr);
  layout->SetGOFlag(e_Implant, true);
  // A symmetric arch across the axial plane (voxel units), its apex at (24, 8).
  CVisuPointList arch;
  arch.emplace_back(6, 32, 10);
  arch.emplace_back(24, 8, 10);
  arch.emplace_back(42, 32, 10);
  ASSERT_TRUE(CreatePanoramicCurveFromContainer(volume, arch));
  CPipelineWnd* pano = manager->FindPipelineWnd(PL_PANO);
  ASSERT_NE(pano, nullptr);
  const int before = RedPixels(pano).count;

  // A red 6 mm implant standing upright on the apex of the arch.
  const double matrix[16] = {1, 0, 0, 24, 0, 1, 0, 8, 0, 0, 1, 10, 0, 0, 0, 1};
  CImplant* implant = MakeCylinderImplant(2.0, 6.0, volume->GetSpacing().data(), matrix);
  ASSERT_NE(implant, nullptr);
  implant->SetColor(1.0, 0.0, 0.0);
  manager->GetGraphicObjectsLists()->AddImplant(implant);
  AddObjectActors(manager, implant);

  const RedBox box = RedPixels(pano);
  pltest::SavePng(pltest::Grab(pano->GetRenderWindow()), "implant_panoramic");
  EXPECT_GT(box.count - before, 20);
  // The apex is the middle of the arch: the section stands in the middle of the image.
  EXPECT_NEAR((box.x0 + box.x1) / 2.0, box.width * 0.5, box.width * 0.06);

  // Stepping the panoramic offset away from the implant: the section is cut again at the new
  // surface, which misses the implant; stepping back brings it back.
  auto* pano2D = dynamic_cast<CPipeline2D*>(pano);
  ASSERT_NE(pano2D, nullptr);
  CCutPlanes* planes = manager->GetCutPlanes();
  ASSERT_NE(planes, nullptr);
  const int start = pano2D->GetSliceIndex();
  int steps = 0;
  for (; steps < 12 && pano2D->NextSlice(); ++steps) {}
  ASSERT_GT(steps, 6);
  planes->HandleInteraction(pano, 2, pano2D->GetSliceIndex(), true);
  EXPECT_LT(RedPixels(pano).count - before, 5);
  for (int i = 0; i < steps; ++i) ASSERT_TRUE(pano2D->PreviousSlice());
  ASSERT_EQ(pano2D->GetSliceIndex(), start);
  planes->HandleInteraction(pano, 2, start, true);
  EXPECT_GT(RedPixels(pano).count - before, 20);

  pltest::CloseVolume(volume, layout);
}
