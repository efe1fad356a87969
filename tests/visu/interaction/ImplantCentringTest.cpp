// Centring the panoramic family on an implant placed off the arch: the path sections go to the
// arch point nearest the implant, the panoramic surface moves across them onto the implant, and
// the path window is carried to the implant's height.
#include <gtest/gtest.h>

#include <vtkMatrix4x4.h>
#include <vtkPoints.h>

#include <algorithm>
#include <cmath>

#include "CylinderImplant.h"
#include "PlanesTestSupport.h"
#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/interaction/CutPlaneCurved.h"
#include "visu/interaction/CutPlanes.h"
#include "visu/objects/GraphicObjectsLists.h"
#include "visu/objects/Implant.h"
#include "visu/pipelines/Pipeline2DCurved.h"
#include "visu/pipelines/Pipeline3D.h"
#include "visu/pipelines/PipelineCurved.h"
#include "visu/pipelines/VisuTypes.h"

namespace {

const char kCentringLayout[] =
    "<LayoutDescription><LayoutType type=\"LYT_PANORAMIC\"/><Group>"
    "<View type=\"PL_PANO\" posX=\"0\" posY=\"0\" sizeX=\"0.4\" sizeY=\"1\"/>"
    "<View type=\"PL_PATH\" posX=\"0.4\" posY=\"0\" sizeX=\"0.2\" sizeY=\"1\"/>"
    "<View type=\"PL_Z\" posX=\"0.6\" posY=\"0\" sizeX=\"0.2\" sizeY=\"1\"/>"
    "<View type=\"PL_3D\" posX=\"0.8\" posY=\"0\" sizeX=\"0.2\" sizeY=\"1\"/>"
    "</Group></LayoutDescription>";

// The small volume (48 x 40 x 20 voxels of 0.5 mm) with the arch through (6, 32), (24, 8) and
// (42, 32) and the four views of the panoramic family.
class ImplantCentring : public pltest::LayoutTest {
 protected:
  ImplantCentring() : LayoutTest(800, 220) {}
  void SetUp() override {
    OpenViews(pltest::SmallVolume(), [](int x, int y, int) { return uint16_t(800 + 30 * x + 20 * y); },
              kCentringLayout);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(pltest::DrawArch(m_volume));
    m_pano = m_manager->FindPipeline2D(PL_PANO);
    m_path = m_manager->FindPipeline2D(PL_PATH);
    CPipeline3D* view3D = m_manager->FindPipeline3D(PL_3D);
    ASSERT_TRUE(m_pano && m_path && m_manager->FindPipeline2D(PL_Z) && view3D);
    ASSERT_EQ(view3D->GetCutPlaneKind(), kCutPlaneCurved);
    for (CPipelineWnd* v : {static_cast<CPipelineWnd*>(m_pano), static_cast<CPipelineWnd*>(m_path)})
      v->Render(true);
  }
  // The base arch point nearest the scene point (x, y), by its index.
  int NearestArchPoint(const double p[3]) const {
    vtkPoints* curve = m_volume->GetPanoPipelineData()->GetCurve();
    vtkImageData* image = m_volume->GetImage2D();
    int best = -1;
    double bestDistance = 1e300;
    for (vtkIdType i = 0; i < curve->GetNumberOfPoints(); ++i) {
      double q[3];
      curve->GetPoint(i, q);
      const double dx = (q[0] - image->GetOrigin()[0]) / image->GetSpacing()[0] - p[0];
      const double dy = (q[1] - image->GetOrigin()[1]) / image->GetSpacing()[1] - p[1];
      if (std::hypot(dx, dy) < bestDistance) {
        bestDistance = std::hypot(dx, dy);
        best = static_cast<int>(i);
      }
    }
    return best;
  }

  CPipeline2D* m_pano = nullptr;
  CPipeline2D* m_path = nullptr;
};

}  // namespace

TEST_F(ImplantCentring, TheArchViewsMoveOntoAnImplantBesideTheArch) {
  // Inside the arch (towards larger y) and outside it, at the apex, low in the volume.
  const struct {
    const char* name;
    double centre[3];
  } kCases[] = {{"inside", {24.0, 13.0, 6.0}}, {"outside", {24.0, 4.0, 6.0}}};
  CPipelinePano* pano = m_volume->GetPanoPipelineData();
  CPipelinePath* path = m_volume->GetPathPipelineData();
  CCutPlanes* planes = m_manager->GetCutPlanes();
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // The sections stand elsewhere on the arch, the window high, the surface on the arch.
    planes->HandleInteraction(m_pano, 2, 0, false);
    planes->HandleInteraction(m_pano, 0, 5, false);
    double low = 0, high = 0;
    path->GetHeightRange(low, high);
    ASSERT_TRUE(path->SetHeight(12)) << "heights " << low << " to " << high << ", now " << path->GetHeight();
    path->SetHeightPos(12);
    const double matrix[16] = {1, 0, 0, c.centre[0], 0, 1, 0, c.centre[1],
                               0, 0, 1, c.centre[2], 0, 0, 0, 1};
    CImplant* implant = MakeCylinderImplant(1.0, 4.0, m_volume->GetSpacing().data(), matrix);
    ASSERT_NE(implant, nullptr);
    m_manager->GetGraphicObjectsLists()->AddImplant(implant);

    ASSERT_TRUE(m_manager->CenterAtObject(implant->GetId()));
    int indices[3];
    ASSERT_TRUE(planes->GetCurvedSliceIndices(indices));
    // The path sections cut the arch at its point nearest the implant.
    const int nearest = NearestArchPoint(c.centre);
    EXPECT_NEAR(indices[0], nearest, 1);
    EXPECT_EQ(path->GetCentreIndex(), indices[0]);
    EXPECT_EQ(indices[2], 6);
    // The panoramic surface, moved along the arch's normals by the offset, passes through the
    // implant: its point at that section lies on the implant's centre (within the arch's step of
    // 1 mm, two voxels: the section stands at the start of the arch's segment nearest the implant).
    EXPECT_EQ(pano->GetCurveOffset(), indices[1]);
    EXPECT_GE(std::abs(indices[1]), 3);
    double shown[3];
    ASSERT_TRUE(pano->GetCurvePoint(indices[0], shown));
    vtkImageData* image = m_volume->GetImage2D();
    EXPECT_NEAR((shown[0] - image->GetOrigin()[0]) / image->GetSpacing()[0], c.centre[0], 2.5);
    EXPECT_NEAR((shown[1] - image->GetOrigin()[1]) / image->GetSpacing()[1], c.centre[1], 2.5);
    // The path window stands around the implant's height, as high as it was.
    EXPECT_NEAR(path->GetHeightPos(), c.centre[2], 1.0);
    EXPECT_DOUBLE_EQ(path->GetHeight(), 12.0);
    // Upright: no tilt.
    EXPECT_DOUBLE_EQ(path->GetObliqueAngle(), 0.0);
  }
}

// An implant at the arch's apex, where the arch runs along x, leaning along the arch: the path
// sections tilt so that their upward axis follows the implant's, and the panoramic view's path
// line is drawn at the same tilt. A lean beyond 45 degrees leaves the sections upright, and an
// implant upside down is followed as the line it stands on.
TEST_F(ImplantCentring, TheSectionsTiltWithALeaningImplant) {
  const double kDegree = std::acos(-1.0) / 180.0;
  const struct {
    double lean;  // degrees from z towards +x
    bool tilted;
  } kCases[] = {{30, true}, {-30, true}, {50, false}, {170, true}, {0, false}};
  CPipelinePath* path = m_volume->GetPathPipelineData();
  const double centre[3] = {24.0, 8.0, 10.0};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.lean);
    const double s = std::sin(c.lean * kDegree), k = std::cos(c.lean * kDegree);
    const double matrix[16] = {k, 0, s, centre[0], 0, 1, 0, centre[1], -s, 0, k, centre[2], 0, 0, 0, 1};
    CImplant* implant = MakeCylinderImplant(1.0, 4.0, m_volume->GetSpacing().data(), matrix);
    ASSERT_NE(implant, nullptr);
    m_manager->GetGraphicObjectsLists()->AddImplant(implant);
    ASSERT_TRUE(m_manager->CenterAtObject(implant->GetId()));

    const double theta = path->GetObliqueAngle();
    EXPECT_EQ(std::sin(theta) != 0.0, c.tilted) << "tilt " << theta / kDegree;
    // The centre section's upward axis, seen along the arch's normal (y), leans the way the
    // implant's axis line does (taken upward), by most of its lean: the arch bends a little
    // at the section, which takes some of the tilt across it.
    vtkMatrix4x4* axes = path->GetResliceAxes(0);
    ASSERT_NE(axes, nullptr);
    const double up[3] = {axes->GetElement(0, 1), axes->GetElement(1, 1), axes->GetElement(2, 1)};
    const double sectionLean = std::atan2(up[0], up[2]) / kDegree;
    const double lineLean = k < 0 ? std::atan2(-s, -k) / kDegree : std::atan2(s, k) / kDegree;
    if (c.tilted) {
      EXPECT_GT(sectionLean / lineLean, 0.6) << sectionLean << " for " << lineLean;
      EXPECT_LT(sectionLean / lineLean, 1.05) << sectionLean << " for " << lineLean;
      // Out of the vertical by the whole tilt, not less.
      EXPECT_NEAR(std::acos(up[2]), std::fabs(std::remainder(theta, 2 * std::acos(-1.0))), 1e-9);
    } else {
      EXPECT_NEAR(std::fabs(up[2]), 1.0, 1e-9) << "upright sections";
    }
    // The panoramic view's path line at the sections' tilt.
    double d[2];
    ASSERT_TRUE(m_pano->GetCutLineDirection(0, true, d));
    EXPECT_NEAR(d[0], -std::sin(theta), 1e-9);
    EXPECT_NEAR(d[1], std::cos(theta), 1e-9);
  }
}

namespace {

const char kOrientedCentringLayout[] =
    "<LayoutDescription><LayoutType type=\"LYT_ORIENTED\"/><Group>"
    "<View type=\"PL_O1\" posX=\"0\" posY=\"0\" sizeX=\"0.25\" sizeY=\"1\"/>"
    "<View type=\"PL_O2\" posX=\"0.25\" posY=\"0\" sizeX=\"0.25\" sizeY=\"1\"/>"
    "<View type=\"PL_O3\" posX=\"0.5\" posY=\"0\" sizeX=\"0.25\" sizeY=\"1\"/>"
    "<View type=\"PL_3D\" posX=\"0.75\" posY=\"0\" sizeX=\"0.25\" sizeY=\"1\"/>"
    "</Group></LayoutDescription>";

class OrientedImplantCentring : public pltest::LayoutTest {
 protected:
  OrientedImplantCentring() : LayoutTest(800, 200) {}
  void SetUp() override {
    OpenViews(pltest::SmallVolume(), [](int x, int y, int z) { return uint16_t(800 + 30 * x + 20 * y + 10 * z); },
              kOrientedCentringLayout);
    ASSERT_FALSE(HasFatalFailure());
    CPipeline3D* view3D = m_manager->FindPipeline3D(PL_3D);
    ASSERT_NE(view3D, nullptr);
    ASSERT_EQ(view3D->GetCutPlaneKind(), kCutPlaneOriented);
    for (int k = 0; k < 3; ++k) {
      m_views[k] = m_manager->FindPipeline2D(PL_O1 + k);
      ASSERT_NE(m_views[k], nullptr);
      m_views[k]->Render(true);
    }
  }
  CPipeline2D* m_views[3] = {nullptr, nullptr, nullptr};
};

}  // namespace

// The oriented planes turn onto a leaning implant: the third view looks straight down its axis
// (pointing down or up alike) and the other two contain it; for a centre outside the planes'
// box they are only set back.
TEST_F(OrientedImplantCentring, TheThirdViewLooksDownTheImplantsAxis) {
  const double kDegree = std::acos(-1.0) / 180.0;
  // Axes as (lean from z in degrees, direction of the lean about z in degrees).
  const struct {
    double lean, azimuth;
  } kCases[] = {{0, 0}, {25, 0}, {20, 90}, {30, 40}, {160, -60}};
  const double centre[3] = {22.0, 18.0, 9.0};
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.lean << " towards " << c.azimuth);
    const double a[3] = {std::sin(c.lean * kDegree) * std::cos(c.azimuth * kDegree),
                         std::sin(c.lean * kDegree) * std::sin(c.azimuth * kDegree),
                         std::cos(c.lean * kDegree)};
    // A frame whose third column is the axis.
    double x[3] = {1, 0, 0};
    if (std::fabs(a[0]) > 0.9) x[0] = 0, x[1] = 1;
    const double dot = x[0] * a[0] + x[1] * a[1] + x[2] * a[2];
    for (int i = 0; i < 3; ++i) x[i] -= dot * a[i];
    const double lx = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
    for (double& v : x) v /= lx;
    const double y[3] = {a[1] * x[2] - a[2] * x[1], a[2] * x[0] - a[0] * x[2], a[0] * x[1] - a[1] * x[0]};
    const double matrix[16] = {x[0], y[0], a[0], centre[0], x[1], y[1], a[1], centre[1],
                               x[2], y[2], a[2], centre[2], 0,    0,    0,    1};
    CImplant* implant = MakeCylinderImplant(1.0, 4.0, m_volume->GetSpacing().data(), matrix);
    ASSERT_NE(implant, nullptr);
    m_manager->GetGraphicObjectsLists()->AddImplant(implant);
    ASSERT_TRUE(m_manager->CenterAtObject(implant->GetId()));

    double n[3][3];
    for (int k = 0; k < 3; ++k) {
      m_views[k]->UpdateTransform();
      m_views[k]->GetViewNormal(n[k]);
    }
    auto along = [&](const double* v) { return v[0] * a[0] + v[1] * a[1] + v[2] * a[2]; };
    EXPECT_NEAR(std::fabs(along(n[2])), 1.0, 1e-6) << "the third view looks down the axis";
    EXPECT_NEAR(along(n[0]), 0.0, 1e-6) << "the first view contains it";
    EXPECT_NEAR(along(n[1]), 0.0, 1e-6) << "the second view contains it";
  }

  // A centre beyond the volume: the planes are set back square to the volume and turn no
  // further.
  const double outside[16] = {1, 0, 0, 400, 0, 1, 0, 18, 0, 0, 1, 9, 0, 0, 0, 1};
  CImplant* far = MakeCylinderImplant(1.0, 4.0, m_volume->GetSpacing().data(), outside);
  ASSERT_NE(far, nullptr);
  m_manager->GetGraphicObjectsLists()->AddImplant(far);
  ASSERT_TRUE(m_manager->CenterAtObject(far->GetId()));
  double normal[3];
  m_views[2]->UpdateTransform();
  m_views[2]->GetViewNormal(normal);
  EXPECT_NEAR(std::fabs(normal[2]), 1.0, 1e-9);
}
