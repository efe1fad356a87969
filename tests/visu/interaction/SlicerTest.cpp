// Start and end records of the slice series, set through the views of a real layout: which
// record a line writes, clamping into the volume, the round trip through the view frame, and
// the panoramic height range bounding the axial series.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "../pipelines/PipelineTestSupport.h"
#include "OffscreenViewWindow.h"
#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/core/VisuGuiThread.h"
#include "visu/interaction/CutPlanesSlicer.h"
#include "visu/interaction/Transform.h"
#include "visu/pipelines/Pipeline2DOrtho.h"
#include "visu/pipelines/VisuLayout.h"
#include "visu/pipelines/VisuTypes.h"

namespace {

const char kSlicerLayout[] =
    "<LayoutDescription><LayoutType type=\"LYT_3DACS\"/><Group>"
    "<View type=\"PL_Z\" posX=\"0\" posY=\"0\" sizeX=\"0.5\" sizeY=\"1\"/>"
    "<View type=\"PL_X\" posX=\"0.5\" posY=\"0\" sizeX=\"0.5\" sizeY=\"1\"/>"
    "</Group></LayoutDescription>";

// A 48 x 40 x 20 volume (spacing 0.5, 0.5, 1) in an axial and a sagittal view.
class SlicerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    volume = pltest::LoadVisuVolume({48, 40, 20, {0.5, 0.5, 1.0}, 100, 200},
                                    [](int, int, int) { return uint16_t(100); });
    ASSERT_NE(volume, nullptr);
    manager = volume->GetManager();
    layout = pltest::OpenLayout(volume, host, kSlicerLayout);
    ASSERT_NE(layout, nullptr);
    axial = manager->FindPipeline2D(PL_Z);
    sagittal = manager->FindPipeline2D(PL_X);
    ASSERT_TRUE(axial && sagittal);
    for (CPipeline2D* v : {axial, sagittal}) {
      v->Render(true);
      ASSERT_NE(v->UpdateTransform(), nullptr);
    }
    slicer = CCutPlanesSlicer::Create(nullptr);
    ASSERT_NE(slicer, nullptr);
  }
  void TearDown() override {
    pltest::CloseVolume(volume, layout);
  }
  // The view point whose world position is `world`.
  void ViewPoint(CPipeline2D* view, const double world[3], double out[3]) {
    view->GetViewTransform()->WorldToView(world, out);
  }

  COffscreenViewWindow host{200, 100};
  CVisuVolume* volume = nullptr;
  CVisuManager* manager = nullptr;
  std::unique_ptr<CVisuLayout> layout;
  CPipeline2D* axial = nullptr;
  CPipeline2D* sagittal = nullptr;
  std::unique_ptr<CCutPlanesSlicer> slicer;
};

}  // namespace

TEST_F(SlicerTest, LinesWriteTheRecordsOfTheirPlanesAndComeBackInTheViewFrame) {
  // In the axial view lines 0/1 mark positions along world x (records 0, 1) and lines 2/3
  // along world y (records 2, 3).
  struct Case {
    int line;
    int record;
  } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}};
  for (const Case& c : cases) {
    const double world[3] = {3.0 + c.line, 4.0 + 2 * c.line, 5.0};
    double point[3];
    ViewPoint(axial, world, point);
    ASSERT_TRUE(slicer->SetPosition(axial, c.line, point)) << c.line;
    double record[3];
    ASSERT_TRUE(slicer->GetOrthoSlicer()->GetRecord(c.record, record));
    for (int a = 0; a < 3; ++a) EXPECT_NEAR(record[a], world[a], 1e-9) << c.line;
    double back[3];
    ASSERT_TRUE(slicer->GetPosition(axial, c.line, back));
    for (int a = 0; a < 3; ++a) EXPECT_NEAR(back[a], point[a], 1e-9) << c.line;
  }
  // The sagittal view's own range is plane 0 (world x): records 0 and 1.
  double range[6];
  ASSERT_TRUE(slicer->GetRange(sagittal, range));
  EXPECT_NEAR(range[0], 3.0, 1e-9);
  EXPECT_NEAR(range[3], 4.0, 1e-9);
  // Views the slicer does not serve, and lines that do not exist.
  EXPECT_FALSE(slicer->SetPosition(nullptr, 0, range));
  EXPECT_FALSE(slicer->SetPosition(axial, 4, range));
  int ints[2];
  EXPECT_FALSE(slicer->GetRangeInt(axial, ints));
}

TEST_F(SlicerTest, OrthoPointsAreClampedIntoTheVolume) {
  const double outside[3] = {-7.0, 100.0, 50.0};
  double point[3];
  ViewPoint(axial, outside, point);
  ASSERT_TRUE(slicer->SetPosition(axial, 1, point));
  double record[3];
  slicer->GetOrthoSlicer()->GetRecord(1, record);
  EXPECT_DOUBLE_EQ(record[0], 0.0);   // x from 0 ..
  EXPECT_DOUBLE_EQ(record[1], 19.5);  // y up to 39 x 0.5
  EXPECT_DOUBLE_EQ(record[2], 19.0);  // z up to 19 x 1
  // The oriented slicer keeps what it is given.
  ASSERT_TRUE(slicer->GetOrientedSlicer()->SetRecord(1, outside));
  slicer->GetOrientedSlicer()->GetRecord(1, record);
  EXPECT_DOUBLE_EQ(record[1], 100.0);
}

TEST_F(SlicerTest, PanoramicHeightRangeBoundsTheAxialSeries) {
  CCutPlaneSlicerCurved* curved = slicer->GetCurvedSlicer();
  const double truncated[3] = {4.9, -2.7, 7.99};
  ASSERT_TRUE(curved->SetRecord(0, truncated));
  double back[3];
  curved->GetRecord(0, back);
  EXPECT_EQ(back[0], 4);
  EXPECT_EQ(back[1], -2);
  EXPECT_EQ(back[2], 7);

  // The heights 3 and 12 chosen for the panoramic series become the axial range, in world z.
  const int start[3] = {10, 0, 3}, end[3] = {10, 0, 12};
  ASSERT_TRUE(curved->SetLine(4, start));
  ASSERT_TRUE(curved->SetLine(5, end));
  const double keep[3] = {1.5, 2.5, 0};
  slicer->GetOrthoSlicer()->SetRecord(4, keep);
  slicer->SyncAxialRange(axial);
  double r4[3], r5[3];
  slicer->GetOrthoSlicer()->GetRecord(4, r4);
  slicer->GetOrthoSlicer()->GetRecord(5, r5);
  EXPECT_DOUBLE_EQ(r4[2], 3.0);
  EXPECT_DOUBLE_EQ(r5[2], 12.0);
  EXPECT_DOUBLE_EQ(r4[0], 1.5);  // the other coordinates of the axial record stay
  double range[6];
  ASSERT_TRUE(slicer->GetRange(axial, range));
  EXPECT_DOUBLE_EQ(range[2], 3.0);
  EXPECT_DOUBLE_EQ(range[5], 12.0);
}
