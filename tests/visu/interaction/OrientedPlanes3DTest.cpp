// The oriented cut planes inside the 3D view of an oriented layout: each image plane stands
// where its oriented view cuts the volume, square around the volume's centre.
#include <gtest/gtest.h>

#include <vtkPlaneSource.h>

#include <cmath>
#include <memory>

#include "../pipelines/PipelineTestSupport.h"
#include "OffscreenViewWindow.h"
#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/core/VisuGuiThread.h"
#include "visu/core/Volume3DCharger.h"
#include "visu/interaction/PlanesRepresentation3DOriented.h"
#include "visu/pipelines/Pipeline3D.h"
#include "visu/pipelines/PipelineOblique.h"
#include "visu/pipelines/VisuLayout.h"
#include "visu/pipelines/VisuTypes.h"
#include "vtkext/ImagePlane.h"

namespace {

const char kOrientedPlanes3DLayout[] =
    "<LayoutDescription><LayoutType type=\"LYT_ORIENTED\"/><Group>"
    "<View type=\"PL_O1\" posX=\"0\" posY=\"0\" sizeX=\"0.5\" sizeY=\"1\"/>"
    "<View type=\"PL_3D\" posX=\"0.5\" posY=\"0\" sizeX=\"0.5\" sizeY=\"1\"/>"
    "</Group></LayoutDescription>";

}  // namespace

TEST(OrientedPlanes3D, EachPlaneStandsWhereItsViewCuts) {
  CVisuVolume* volume = pltest::LoadVisuVolume({48, 40, 20, {0.5, 0.5, 0.5}, 2000, 2000},
                                               [](int x, int, int) { return uint16_t(1000 + 40 * x); });
  ASSERT_NE(volume, nullptr);
  COffscreenViewWindow host{400, 200};
  std::unique_ptr<CVisuLayout> layout = pltest::OpenLayout(volume, host, kOrientedPlanes3DLayout);
  ASSERT_NE(layout, nullptr);
  static_cast<AsyncVolume3DCharger*>(volume->GetLoader())->Wait();
  RunPendingVisuTasks(true);
  CPipeline3D* view3D = volume->GetManager()->FindPipeline3D(PL_3D);
  ASSERT_NE(view3D, nullptr);
  auto* drawing = dynamic_cast<CPlanesRepresentation3DOriented*>(view3D->GetPlanesRepresentation());
  ASSERT_NE(drawing, nullptr) << "the oriented layout's 3D view draws the oriented planes";
  CPipelineOriented* data[3] = {volume->GetOrientedPipelineData11(),
                                volume->GetOrientedPipelineData12(),
                                volume->GetOrientedPipelineData13()};
  // The largest face of 24 x 20 x 10 mm has a diagonal of sqrt(24^2 + 20^2).
  const double size = std::hypot(23.5, 19.5);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    double axes[16];
    ASSERT_NE(data[i], nullptr);
    ASSERT_TRUE(data[i]->GetResliceMatrix(axes));
    vtkPlaneSource* plane = drawing->GetImagePlane(i)->GetPlaneSource();
    double n[3], c[3];
    plane->GetNormal(n);
    plane->GetCenter(c);
    const double expected[3] = {axes[2], axes[6], axes[10]};
    const double dot = n[0] * expected[0] + n[1] * expected[1] + n[2] * expected[2];
    EXPECT_NEAR(std::fabs(dot), 1.0, 1e-9) << "the view's normal";
    // The view's plane point lies in the drawn plane.
    const double off = (axes[3] - c[0]) * n[0] + (axes[7] - c[1]) * n[1] + (axes[11] - c[2]) * n[2];
    EXPECT_NEAR(off, 0.0, 1e-9);
    double p1[3], o[3];
    plane->GetOrigin(o);
    plane->GetPoint1(p1);
    EXPECT_NEAR(std::hypot(p1[0] - o[0], p1[1] - o[1], p1[2] - o[2]), size, 1e-9);
  }
  view3D->Render(true);
  pltest::SavePng(pltest::Grab(view3D->GetRenderWindow()), "oriented_planes_3d");
  pltest::CloseVolume(volume, layout);
}
