// The oriented cut planes inside the 3D view of an oriented layout: each image plane stands
// where its oriented view cuts the volume, as large as the volume's section seen along it.
#include <gtest/gtest.h>

#include <vtkPlaneSource.h>

#include <algorithm>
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
  double b[6];
  volume->GetImage2D()->GetBounds(b);
  // Each plane's rectangle (origin, sides u and v) holds every corner of the volume seen along
  // its normal, touching the outermost ones: the volume's face while the planes are square to
  // its axes (as at the start), the volume's outline seen through a turned plane.
  const auto check = [&](int i, const double* face) {
    vtkPlaneSource* plane = drawing->GetImagePlane(i)->GetPlaneSource();
    double o[3], p1[3], p2[3];
    plane->GetOrigin(o);
    plane->GetPoint1(p1);
    plane->GetPoint2(p2);
    double u[3], v[3];
    for (int k = 0; k < 3; ++k) u[k] = p1[k] - o[k], v[k] = p2[k] - o[k];
    const double lu = std::hypot(u[0], u[1], u[2]), lv = std::hypot(v[0], v[1], v[2]);
    ASSERT_GT(lu * lv, 0.0);
    if (face) {
      EXPECT_NEAR(lu, face[0], 1e-6);
      EXPECT_NEAR(lv, face[1], 1e-6);
    }
    double low[2] = {1e9, 1e9}, high[2] = {-1e9, -1e9};
    for (int corner = 0; corner < 8; ++corner) {
      const double p[3] = {b[corner & 1], b[2 + ((corner >> 1) & 1)], b[4 + ((corner >> 2) & 1)]};
      const double su = ((p[0] - o[0]) * u[0] + (p[1] - o[1]) * u[1] + (p[2] - o[2]) * u[2]) / (lu * lu);
      const double sv = ((p[0] - o[0]) * v[0] + (p[1] - o[1]) * v[1] + (p[2] - o[2]) * v[2]) / (lv * lv);
      low[0] = std::min(low[0], su), high[0] = std::max(high[0], su);
      low[1] = std::min(low[1], sv), high[1] = std::max(high[1], sv);
    }
    for (int a = 0; a < 2; ++a) {
      EXPECT_NEAR(low[a], 0.0, 1e-6) << "side " << a;
      EXPECT_NEAR(high[a], 1.0, 1e-6) << "side " << a;
    }
  };
  // The faces of 23.5 x 19.5 x 9.5 mm across the voxel centres, as each plane's sides run.
  const double extent[3] = {b[1] - b[0], b[3] - b[2], b[5] - b[4]};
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
    // Sides along the view's image axes.
    const int su = std::fabs(axes[0]) > 0.5 ? 0 : std::fabs(axes[4]) > 0.5 ? 1 : 2;
    const int sv = std::fabs(axes[1]) > 0.5 ? 0 : std::fabs(axes[5]) > 0.5 ? 1 : 2;
    const double face[2] = {extent[su], extent[sv]};
    check(i, face);
  }
  // A plane turned a sixth of a turn about the patient's z axis still holds the whole section.
  {
    double axes[16];
    ASSERT_TRUE(data[0]->GetResliceMatrix(axes));
    const double a = 3.14159265358979 / 3, ca = std::cos(a), sa = std::sin(a);
    for (int c = 0; c < 3; ++c) {
      const double x = axes[c], y = axes[4 + c];
      axes[c] = ca * x - sa * y;
      axes[4 + c] = sa * x + ca * y;
    }
    ASSERT_TRUE(data[0]->SetResliceMatrix(axes));
    drawing->UpdateFromCutPlanes();
    SCOPED_TRACE("turned");
    check(0, nullptr);
  }
  view3D->Render(true);
  pltest::SavePng(pltest::Grab(view3D->GetRenderWindow()), "oriented_planes_3d");
  pltest::CloseVolume(volume, layout);
}
