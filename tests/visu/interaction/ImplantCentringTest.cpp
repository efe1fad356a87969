// Centring the panoramic family on an implant placed off the arch: the path sections go to the
// arch point nearest the implant, the panoramic surface moves across them onto the implant, and
// the path window is carried to the implant's height.
#include <gtest/gtest.h>

#include <vtkPoints.h>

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
