// Whole cut lines of one plane: the manager switches them in the other views of the plane's
// family that draw that plane as a cut line, and nowhere else.
#include <gtest/gtest.h>

#include "../interaction/PlanesTestSupport.h"
#include "visu/pipelines/Pipeline2D.h"
#include "visu/pipelines/VisuTypes.h"

namespace {

class FullCutLinesViews : public pltest::LayoutTest {
 protected:
  FullCutLinesViews() : LayoutTest(400, 400) {}
};

}  // namespace

// Plane x of the axial view: the coronal view draws it (whole, then ticks again); the sagittal
// view, whose own plane it is, and the axial view itself keep their ticks.
TEST_F(FullCutLinesViews, OnlyTheViewsThatDrawThePlane) {
  OpenViews(pltest::SmallVolume(), [](int, int, int) { return uint16_t(500); },
            pltest::kFourViewsLayout);
  ASSERT_FALSE(HasFatalFailure());
  CPipeline2D* axial = m_manager->FindPipeline2D(PL_Z);
  CPipeline2D* sagittal = m_manager->FindPipeline2D(PL_X);
  CPipeline2D* coronal = m_manager->FindPipeline2D(PL_Y);
  ASSERT_TRUE(axial && sagittal && coronal);
  for (CPipeline2D* v : {axial, sagittal, coronal}) {
    v->Render(true);
    ASSERT_FALSE(v->AreCutLinesFull());
  }
  m_manager->SetFullCutLinesOf(axial, 0, true);
  EXPECT_TRUE(coronal->AreCutLinesFull());
  EXPECT_FALSE(sagittal->AreCutLinesFull());
  EXPECT_FALSE(axial->AreCutLinesFull());
  m_manager->SetFullCutLinesOf(axial, 0, false);
  EXPECT_FALSE(coronal->AreCutLinesFull());
}
