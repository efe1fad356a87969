// The cut lines of an oriented view: built after the other oriented planes were turned they
// lie where those planes cross it; their crossing is moved only inside the planes' box; a view
// built while the crop tool is on shows its crop box section.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <vtkImageData.h>

#include "../interaction/PlanesTestSupport.h"
#include <tinyxml.h>  // the visual context owns an XML element

#include "StandaloneVisu.h"
#include "visu/core/CContextVolume.h"
#include "visu/interaction/CutPlaneOriented.h"
#include "visu/interaction/CutPlanes.h"
#include "visu/interaction/CutPlanesSlicer.h"
#include "visu/pipelines/PrintController.h"
#include "visu/pipelines/Pipeline2DOblique.h"
#include "visu/pipelines/PipelineOblique.h"
#include "visu/pipelines/VisuTypes.h"

namespace {

// The oriented planes 1 and 2 turned by `angle` about the volume's z axis.
void TurnOrientedPlanes(CStandaloneVisu& visu, vtkImageData* image, double angle) {
  double b[6];
  image->GetBounds(b);
  const double centre[3] = {(b[0] + b[1]) / 2, (b[2] + b[3]) / 2, (b[4] + b[5]) / 2};
  const double c = std::cos(angle), s = std::sin(angle);
  // x axis, y axis, normal of each plane.
  const double first[9] = {-s, c, 0, 0, 0, 1, c, s, 0};
  const double second[9] = {c, s, 0, 0, 0, 1, s, -c, 0};
  dynamic_cast<CPipelineOriented*>(visu.GetPipelineData(PL_O1))->SetPlaneGeometry(first, centre);
  dynamic_cast<CPipelineOriented*>(visu.GetPipelineData(PL_O2))->SetPlaneGeometry(second, centre);
}

}  // namespace

// Planes 1 and 2 turned by 30 degrees about plane 3's normal before plane 3's view is built:
// its line 1 runs along plane 1's normal and its line 0 along plane 2's, and they are drawn so.
TEST(OrientedCutLines, ViewBuiltAfterATurnFollowsThePlanes) {
  auto ramp = pltest::MakeRamp(40, 40, 40);
  CStandaloneVisu visu;
  visu.SetImage(ramp);
  const double angle = 30.0 * 3.14159265358979 / 180.0;
  TurnOrientedPlanes(visu, ramp, angle);
  COffscreenViewWindow host{256, 128};
  auto layout = CVisuLayout::New(&host);
  const std::string description =
      "<LayoutDescription><LayoutType type=\"LYT_ORIENTED\"/><Group>"
      "<View type=\"PL_O3\" posX=\"0\" posY=\"0\" sizeX=\"0.5\" sizeY=\"1\"/>"
      "<View type=\"PL_O1\" posX=\"0.5\" posY=\"0\" sizeX=\"0.5\" sizeY=\"1\"/>"
      "</Group></LayoutDescription>";
  ASSERT_TRUE(layout->CreateLayout(nullptr, description, "", false));
  layout->SetVisuManager(&visu);
  ASSERT_TRUE(layout->Update());
  auto* view = dynamic_cast<CPipeline2DOrient*>(layout->GetViews().front());
  ASSERT_NE(view, nullptr);
  view->Render(true);
  const double expected[2][2] = {{std::sin(angle), -std::cos(angle)},
                                 {std::cos(angle), std::sin(angle)}};
  for (int line = 0; line < 2; ++line) {
    double d[2], ends[2][3];
    ASSERT_TRUE(view->GetCutLineDirection(line, true, d));
    EXPECT_NEAR(std::fabs(d[0] * expected[line][0] + d[1] * expected[line][1]), 1.0, 1e-9)
        << "line " << line;
    ASSERT_TRUE(view->GetCutLineEnds(line, ends[0], ends[1]));
    const double drawn[2] = {ends[0][0] - ends[1][0], ends[0][1] - ends[1][1]};
    EXPECT_NEAR(std::fabs(drawn[0] * expected[line][1] - drawn[1] * expected[line][0]), 0.0,
                1e-3 * std::hypot(drawn[0], drawn[1]))
        << "line " << line << " is drawn along its direction";
  }
}

namespace {

// 40 x 30 x 20 voxels of 0.5 mm in the three oriented views.
class OrientedCutLinesViews : public pltest::LayoutTest {
 protected:
  OrientedCutLinesViews() : LayoutTest(600, 200) {}
  void Open(bool cropToolOn, bool sliceMaker = false) {
    m_volume = pltest::LoadVisuVolume({40, 30, 20, {0.5, 0.5, 0.5}, 1000, 2000},
                                      [](int, int, int) { return uint16_t(1000); });
    ASSERT_NE(m_volume, nullptr);
    m_manager = m_volume->GetManager();
    ASSERT_NE(m_manager->GetContext(), nullptr);
    m_manager->GetContext()->cropBoxEnabled = cropToolOn ? 1 : 0;
    m_layout = pltest::OpenLayout(m_volume, m_host, pltest::kThreeOrientedViews, sliceMaker);
    ASSERT_NE(m_layout, nullptr);
    static_cast<AsyncVolume3DCharger*>(m_volume->GetLoader())->Wait();
    RunPendingVisuTasks(true);
    for (int k = 0; k < 3; ++k) {
      views[k] = m_manager->FindPipeline2D(PL_O1 + k);
      ASSERT_NE(views[k], nullptr);
      views[k]->Render(true);
    }
  }
  CPipeline2D* views[3] = {nullptr, nullptr, nullptr};
};

}  // namespace

// Inside the box the crossing goes to the pixel asked, unclamped; a pixel beyond the box is
// refused and the lines stay.
TEST_F(OrientedCutLinesViews, CrossingMovesOnlyInsideThePlanesBox) {
  Open(false);
  ASSERT_FALSE(HasFatalFailure());
  CPipeline2D* view = views[2];
  vtkImageData* image = view->GetInput();
  ASSERT_NE(image, nullptr);
  int e[6];
  image->GetExtent(e);
  int i = (e[0] + e[1]) / 2 + 3, j = (e[2] + e[3]) / 2 - 2;
  const int asked[2] = {i, j};
  ASSERT_TRUE(view->MoveCutLinesCenter(i, j, false));
  EXPECT_EQ(i, asked[0]);
  EXPECT_EQ(j, asked[1]);
  double before[2][3], after[2][3];
  ASSERT_TRUE(view->GetCutLineEnds(0, before[0], before[1]));
  int outside = e[1] + 40, row = j;
  EXPECT_FALSE(view->MoveCutLinesCenter(outside, row, false));
  ASSERT_TRUE(view->GetCutLineEnds(0, after[0], after[1]));
  for (int p = 0; p < 2; ++p)
    for (int k = 0; k < 2; ++k) EXPECT_DOUBLE_EQ(after[p][k], before[p][k]);
}

// The crop tool on in the visual context: the oriented views come with their crop box section;
// off: without.
TEST_F(OrientedCutLinesViews, CropToolOnShowsTheSectionsOfNewViews) {
  Open(true);
  ASSERT_FALSE(HasFatalFailure());
  for (CPipeline2D* view : views) EXPECT_TRUE(view->IsCropBoxEnabled());
}

TEST_F(OrientedCutLinesViews, CropToolOffLeavesNewViewsWithout) {
  Open(false);
  ASSERT_FALSE(HasFatalFailure());
  for (CPipeline2D* view : views) EXPECT_FALSE(view->IsCropBoxEnabled());
}

// In a slice-maker layout the range across a cut line starts a quarter of the image on either
// side of the crossing, square to the line; turning the lines turns the range about the
// crossing, and the slicer keeps the turned places.
TEST_F(OrientedCutLinesViews, SlicingRangeTurnsWithTheCutLines) {
  Open(false, true);
  ASSERT_FALSE(HasFatalFailure());
  CPrintController* controller = m_layout->GetSliceMaker();
  ASSERT_NE(controller, nullptr);
  CCutPlanesSlicer* slicer = controller->GetSlicer();
  CPipeline2D* view = views[2];  // its line 0 shows the first oriented plane
  ASSERT_TRUE(controller->SetSlicedImagesSpacing(views[0], 1.0));
  ASSERT_TRUE(view->AreSlicingLinesShown(0));
  double c[3], d[2];
  ASSERT_TRUE(view->GetCutLinesCenter(c));
  int e[6];
  view->GetInput()->GetExtent(e);
  const double quarter = ((e[1] - e[0]) >> 2) * view->GetInput()->GetSpacing()[0];
  // Distance of slicing line j from cut line 0, signed across it.
  auto across = [&](int j) {
    double p[3];
    EXPECT_TRUE(view->GetSlicingLinePosition(j, p));
    EXPECT_TRUE(view->GetCutLineDirection(0, false, d));
    return (p[0] - c[0]) * -d[1] + (p[1] - c[1]) * d[0];
  };
  const double before[2] = {across(0), across(1)};
  EXPECT_NEAR(std::fabs(before[0]), quarter, 1e-6);
  EXPECT_NEAR(before[1], -before[0], 1e-6);
  double first[3];
  ASSERT_TRUE(view->GetSlicingLinePosition(0, first));
  view->RotateCutLines(0.4, true);
  const double* flip = view->GetFlipSigns();
  double turned[3];
  CPipeline2D::RotatePointAbout(first, c, 0.4 * flip[0] * flip[1], turned);
  for (int j = 0; j < 2; ++j) EXPECT_NEAR(across(j), before[j], 1e-6) << j;
  view->Render(true);
  pltest::SavePng(pltest::Grab(view->GetRenderWindow()), "oriented_slicing_range_turned");
  double placed[3], kept[3];
  ASSERT_TRUE(view->GetSlicingLinePosition(0, placed));
  ASSERT_TRUE(slicer->GetPosition(view, 0, kept));
  for (int k = 0; k < 2; ++k) {
    EXPECT_NEAR(placed[k], turned[k], 1e-6);
    EXPECT_NEAR(kept[k], turned[k], 1e-6);
  }
}

// Planes turned by a drag in the third view, then reset: the view's lines stand upright again.
TEST_F(OrientedCutLinesViews, ResetAfterATurnStraightensTheLines) {
  Open(false);
  ASSERT_FALSE(HasFatalFailure());
  auto* oriented = dynamic_cast<CCutPlaneOriented*>(
      m_manager->GetCutPlanes()->GetCutPlane(kCutPlaneOriented));
  ASSERT_NE(oriented, nullptr);
  CPipeline2D* view = views[2];
  oriented->Rotate(view, 0, 0.5);
  view->RotateCutLines(0.5, true);
  double d[2];
  ASSERT_TRUE(view->GetCutLineDirection(0, false, d));
  ASSERT_GT(std::fabs(d[0]), 0.4);
  m_manager->ResetPlanes(false);
  ASSERT_TRUE(view->GetCutLineDirection(0, false, d));
  EXPECT_NEAR(std::fabs(d[1]), 1.0, 1e-9) << "line 0 upright";
  ASSERT_TRUE(view->GetCutLineDirection(1, false, d));
  EXPECT_NEAR(std::fabs(d[0]), 1.0, 1e-9) << "line 1 level";
}

// A turned plane steps as far as the box the planes turn in reaches along its normal, not only
// as far as the volume: the box's half side is 12.5 mm (half the diagonal of the 20 x 15 mm
// face), and steps of 0.5 mm along (cos 0.5, sin 0.5, 0) carry the crossing out of it after
// 12.5 / (0.5 cos 0.5) = 28.5 steps (out of the volume's 9.75 mm after 22).
TEST_F(OrientedCutLinesViews, TurnedPlaneStepsToTheEdgeOfThePlanesBox) {
  Open(false);
  ASSERT_FALSE(HasFatalFailure());
  auto* oriented = dynamic_cast<CCutPlaneOriented*>(
      m_manager->GetCutPlanes()->GetCutPlane(kCutPlaneOriented));
  ASSERT_NE(oriented, nullptr);
  oriented->Rotate(views[2], 0, 0.5);
  CPipeline2D* view = views[0];
  int up = 0;
  while (up < 100 && view->NextSlice()) ++up;
  EXPECT_EQ(up, 28);
  int down = 0;
  while (down < 200 && view->PreviousSlice()) ++down;
  EXPECT_EQ(down, 56);
}
