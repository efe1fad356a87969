// Pictures of the panoramic and path views: the path sections' marks travel with a panoramic
// image only when the path view shares its layout, the rendered panoramic picture draws them
// with their numbers, and the rendered path picture carries its slice number.
#include <gtest/gtest.h>

#include <vtkImageData.h>
#include <vtkPropCollection.h>
#include <vtkRenderer.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "../interaction/PlanesTestSupport.h"
#include "image/ZDBuffer.h"
#include "visu/context/LayoutImages.h"
#include "visu/core/CVisuManager.h"
#include "visu/interaction/CutPlaneCurved.h"
#include "visu/interaction/CutPlanes.h"
#include "visu/pipelines/Pipeline2DCurved.h"
#include "visu/pipelines/VisuTypes.h"

namespace {

const char kPanoPathLayout[] =
    "<LayoutDescription><LayoutType type=\"LYT_PANORAMIC\"/><Group>"
    "<View type=\"PL_PANO\" posX=\"0\" posY=\"0\" sizeX=\"0.6\" sizeY=\"1\"/>"
    "<View type=\"PL_PATH\" posX=\"0.6\" posY=\"0\" sizeX=\"0.2\" sizeY=\"1\"/>"
    "<View type=\"PL_3D\" posX=\"0.8\" posY=\"0\" sizeX=\"0.2\" sizeY=\"1\"/>"
    "</Group></LayoutDescription>";

class PanoramicCapture : public pltest::LayoutTest {
 protected:
  PanoramicCapture() : LayoutTest(640, 220) {}
  void SetUp() override {
    OpenViews(pltest::SmallVolume(), [](int, int, int) { return uint16_t(1000); }, kPanoPathLayout);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(pltest::DrawArch(m_volume));
    m_pano = dynamic_cast<CPipeline2DPano*>(m_manager->FindPipeline2D(PL_PANO));
    m_path = dynamic_cast<CPipeline2DPath*>(m_manager->FindPipeline2D(PL_PATH));
    ASSERT_NE(m_pano, nullptr);
    ASSERT_NE(m_path, nullptr);
    auto* curved =
        dynamic_cast<CCutPlaneCurved*>(m_manager->GetCutPlanes()->GetCutPlane(kCutPlaneCurved));
    ASSERT_NE(curved, nullptr);
    ASSERT_TRUE(curved->Reset());
    ASSERT_TRUE(m_manager->GetCutPlanes()->GetCurvedSliceIndices(m_indices));
    GetPipelineTypeColor(PL_PATH, m_pathColour);
  }
  // Pixels of a colour picture within 2 of the path view's colour, in a rectangle (rows from
  // the top).
  int PathColoured(const ZDImage& image, int x0, int y0, int x1, int y1) const {
    int count = 0;
    for (int y = std::max(y0, 0); y < std::min(y1, image.height); ++y)
      for (int x = std::max(x0, 0); x < std::min(x1, image.width); ++x) {
        bool same = true;
        for (int c = 0; c < 3; ++c)
          same = same && std::abs(int(image.planes[c][image.RowOffset(y) + x]) -
                                  int(std::lround(m_pathColour[c] * 255))) <= 40;
        count += same;
      }
    return count;
  }

  CPipeline2DPano* m_pano = nullptr;
  CPipeline2DPath* m_path = nullptr;
  int m_indices[3] = {0, 0, 0};
  double m_pathColour[3] = {1, 1, 1};
};

}  // namespace

TEST_F(PanoramicCapture, PathMarksOnlyWhenThePathViewSharesTheLayout) {
  ASSERT_EQ(m_manager->SetSplitCount(PL_PATH, 3), 3);
  ASSERT_TRUE(m_manager->SetSplitSpacing(PL_PATH, 4));
  PanoramicPathMarks marks;
  ASSERT_TRUE(MakePanoramicPathMarks(m_pano, marks));
  EXPECT_EQ(marks.markCount, 3);
  EXPECT_EQ(marks.markStep, 4);
  EXPECT_DOUBLE_EQ(marks.firstMarkPosition, m_indices[0] - 4);
  EXPECT_EQ(marks.firstMarkNumber, m_indices[0] - 4 + 1);
  EXPECT_NEAR(marks.displayPoint[0], m_pano->PathIndexToViewX(m_indices[0] - 4), 1e-9);
  for (int c = 0; c < 3; ++c) EXPECT_DOUBLE_EQ(marks.colour[c], m_pathColour[c]);
  EXPECT_FALSE(MakePanoramicPathMarks(m_path, marks)) << "only a panoramic view has marks";

  // Beside other views, the raw panoramic image's overlay carries the marks as a tick grid.
  CVisuImageContainerList shared;
  ASSERT_TRUE(AppendWindowImage(m_pano, shared, true, false));
  ASSERT_EQ(shared.size(), 1u);
  const std::string& xml = shared[0].overlayXml;
  EXPECT_NE(xml.find("gridorient"), std::string::npos) << xml;
  EXPECT_NE(xml.find("tickcount=\"3\""), std::string::npos) << xml;
  EXPECT_NE(xml.find("tickstart=\"" + std::to_string(m_indices[0] - 3) + "\""), std::string::npos)
      << xml;
  // The only view of its kind asked for: no marks.
  CVisuImageContainerList alone;
  ASSERT_TRUE(AppendWindowImage(m_pano, alone, true, true));
  ASSERT_EQ(alone.size(), 1u);
  EXPECT_EQ(alone[0].overlayXml.find("gridorient"), std::string::npos);
}

TEST_F(PanoramicCapture, RenderedPicturesCarryMarksAndSliceNumber) {
  ASSERT_EQ(m_manager->SetSplitCount(PL_PATH, 3), 3);
  ASSERT_TRUE(m_manager->SetSplitSpacing(PL_PATH, 6));
  ZDImage pano;
  double factor = 1;
  ASSERT_TRUE(RenderViewAtNativeSize(m_pano, true, &pano, factor));
  ASSERT_EQ(factor, 1.0);
  vtkImageData* input = m_pano->GetInput();
  // Output pixels are square: as wide as an image row is high.
  const double ox = input->GetOrigin()[0], sx = input->GetSpacing()[1];
  EXPECT_EQ(pano.width, std::lround(input->GetDimensions()[0] * input->GetSpacing()[0] / sx));
  // The outer marks stand at their columns over the middle rows.
  for (int position : {m_indices[0] - 6, m_indices[0] + 6}) {
    const int column = static_cast<int>(std::lround((m_pano->PathIndexToViewX(position) - ox) / sx));
    EXPECT_GT(PathColoured(pano, column - 1, pano.height / 3, column + 2, 2 * pano.height / 3),
              pano.height / 4)
        << "mark at path position " << position << ", column " << column;
  }

  const int propsBefore = m_path->GetOverlayRenderer()->GetViewProps()->GetNumberOfItems();
  ZDImage path;
  ASSERT_TRUE(RenderViewAtNativeSize(m_path, true, &path, factor));
  // The slice number in the top-left corner, in the path view's colour.
  EXPECT_GT(PathColoured(path, 0, 0, 24, 16), 4);
  // Nothing of it stays in the view afterwards.
  EXPECT_EQ(m_path->GetOverlayRenderer()->GetViewProps()->GetNumberOfItems(), propsBefore);
}
