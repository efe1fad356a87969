// A slice moved in one view reaches the others: the call each kind of view gets from each kind of
// source, and the route the program takes (the cut planes telling the manager) on a panoramic
// layout and an orthogonal one sharing one volume.
#include <gtest/gtest.h>


#include <cmath>
#include <memory>
#include <vector>

#include "PlanesTestSupport.h"
#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/interaction/CutPlaneCurved.h"
#include "visu/interaction/CutPlanes.h"
#include "visu/interaction/PlanesRepresentation3DPlanes.h"
#include "visu/pipelines/Pipeline2D.h"
#include "visu/pipelines/Pipeline3D.h"
#include "visu/pipelines/PipelineCurved.h"
#include "visu/pipelines/ViewWindow.h"
#include "visu/pipelines/VisuLayout.h"
#include "visu/pipelines/VisuTypes.h"
#include "vtkext/ImagePlane.h"

namespace {

using Follow = CVisuManager::SliceFollow;

Follow Call(int axis, int flag, bool curveToOffset = false) {
  Follow f;
  f.kind = Follow::Slice;
  f.axis = axis;
  f.flag = flag;
  f.curveToOffset = curveToOffset;
  return f;
}
Follow Refresh() {
  Follow f;
  f.kind = Follow::Refresh;
  return f;
}
const Follow kNone;

std::string Describe(const Follow& f) {
  if (f.kind == Follow::None) return "nothing";
  if (f.kind == Follow::Refresh) return "refresh";
  return "SetSlice(" + std::to_string(f.axis) + ", " + std::to_string(f.flag) + ")" +
         (f.curveToOffset ? " of the offset index" : "");
}

}  // namespace

// The whole table, axes 0 to 3 (an axis beyond 2 reaches only the cells that name no axis).
TEST(SliceFollow, EveryKindOfViewGetsItsCallFromEveryKindOfSource) {
  auto all = [](int flag) { return std::vector<Follow>{Call(0, flag), Call(1, flag), Call(2, flag), Call(3, flag)}; };
  const std::vector<Follow> none{kNone, kNone, kNone, kNone};
  const struct {
    int source, target;
    std::vector<Follow> cells;
  } rows[] = {
      {PL_Z, PL_Z, all(1)},
      {PL_Z, PL_PATH, all(1)},
      {PL_Z, PL_PANO, {Call(0, 1), Call(1, 1), Call(1, 0), Call(3, 1)}},
      {PL_Z, PL_3D, all(1)},
      {PL_Z, PL_X, all(1)},
      {PL_Z, PL_O2, all(1)},
      {PL_PANO, PL_Z, {Refresh(), Call(2, 1), Refresh(), Refresh()}},
      {PL_PANO, PL_PATH, {Call(2, 0), Call(2, 1), Call(1, 1), kNone}},
      {PL_PANO, PL_PANO, all(0)},
      {PL_PANO, PL_3D, {Call(0, 1), Call(2, 1), Call(1, 1), kNone}},
      {PL_PANO, PL_X, none},
      {PL_PANO, PL_O1, none},
      {PL_PATH, PL_Z, {Refresh(), Call(2, 1), Refresh(), Refresh()}},
      {PL_PATH, PL_PATH, all(0)},
      {PL_PATH, PL_PANO, {Call(2, 0), Call(1, 0), Call(0, 0, true), kNone}},
      {PL_PATH, PL_3D, {Call(1, 1), Call(2, 1), Call(0, 1), kNone}},
      {PL_PATH, PL_Y, none},
      // Any other source: the same axis, flag 1, for every view.
      {PL_X, PL_Z, all(1)},
      {PL_X, PL_PANO, all(1)},
      {PL_Y, PL_PATH, all(1)},
      {PL_3D, PL_PANO, all(1)},
      {PL_3D, PL_X, all(1)},
  };
  for (const auto& row : rows)
    for (int axis = 0; axis < 4; ++axis) {
      const Follow got = CVisuManager::SliceFollowOf(row.source, row.target, axis);
      const Follow& want = row.cells[axis];
      EXPECT_EQ(Describe(got), Describe(want))
          << "source " << row.source << ", target " << row.target << ", axis " << axis;
    }
}

namespace {

const char kPanoramic[] =
    "<LayoutDescription><LayoutType type=\"LYT_PANORAMIC\"/><Group>"
    "<View type=\"PL_Z\" posX=\"0\" posY=\"0\" sizeX=\"0.25\" sizeY=\"1\"/>"
    "<View type=\"PL_PANO\" posX=\"0.25\" posY=\"0\" sizeX=\"0.35\" sizeY=\"1\"/>"
    "<View type=\"PL_PATH\" posX=\"0.6\" posY=\"0\" sizeX=\"0.2\" sizeY=\"1\"/>"
    "<View type=\"PL_3D\" posX=\"0.8\" posY=\"0\" sizeX=\"0.2\" sizeY=\"1\"/>"
    "</Group></LayoutDescription>";
const char kOrtho[] =
    "<LayoutDescription><LayoutType type=\"LYT_3DACS\"/><Group>"
    "<View type=\"PL_Z\" posX=\"0\" posY=\"0\" sizeX=\"0.5\" sizeY=\"0.5\"/>"
    "<View type=\"PL_3D\" posX=\"0.5\" posY=\"0\" sizeX=\"0.5\" sizeY=\"0.5\"/>"
    "<View type=\"PL_X\" posX=\"0\" posY=\"0.5\" sizeX=\"0.5\" sizeY=\"0.5\"/>"
    "<View type=\"PL_Y\" posX=\"0.5\" posY=\"0.5\" sizeX=\"0.5\" sizeY=\"0.5\"/>"
    "</Group></LayoutDescription>";

// 48 x 40 x 20 voxels of 0.5 mm with an arch, shown by a panoramic layout (axial, panoramic, path
// and 3D views) and an orthogonal one (axial, 3D, sagittal and coronal views).
class SlicePropagation : public pltest::LayoutTest {
 protected:
  SlicePropagation() : LayoutTest(480, 120) {}
  void SetUp() override {
    OpenViews(pltest::SmallVolume(), [](int, int, int) { return uint16_t(700); }, kPanoramic);
      ASSERT_TRUE(pltest::DrawArch(m_volume));
    m_ortho = pltest::OpenLayout(m_volume, m_orthoHost, kOrtho);
    ASSERT_NE(m_ortho, nullptr);
    RunPendingVisuTasks(true);
    m_planes = m_manager->GetCutPlanes();
    auto* curved = dynamic_cast<CCutPlaneCurved*>(m_planes->GetCutPlane(kCutPlaneCurved));
    ASSERT_NE(curved, nullptr);
    ASSERT_TRUE(curved->Reset());
    for (CPipelineWnd* v : m_layout->GetViews()) Keep(v, m_arch);
    for (CPipelineWnd* v : m_ortho->GetViews()) Keep(v, m_orthoViews);
    for (CPipelineWnd* v : m_manager->GetAllViews()) v->Render(true);
    for (const Views* v : {&m_arch, &m_orthoViews}) {
      ASSERT_NE(v->axial, nullptr);
      ASSERT_NE(v->view3D, nullptr);
    }
    ASSERT_NE(m_arch.pano, nullptr);
    ASSERT_NE(m_arch.path, nullptr);
    ASSERT_NE(m_orthoViews.sagittal, nullptr);
    ASSERT_NE(m_orthoViews.coronal, nullptr);
    ASSERT_EQ(m_arch.view3D->GetCutPlaneKind(), 2);
    ASSERT_EQ(m_orthoViews.view3D->GetCutPlaneKind(), 1);
  }
  void TearDown() override {
    if (m_ortho) m_manager->RemoveLayout(m_ortho.get());
    m_ortho.reset();
    LayoutTest::TearDown();
  }
  struct Views {
    CPipeline2D* axial = nullptr;
    CPipeline2D* pano = nullptr;
    CPipeline2D* path = nullptr;
    CPipeline2D* sagittal = nullptr;
    CPipeline2D* coronal = nullptr;
    CPipeline3D* view3D = nullptr;
  };
  static void Keep(CPipelineWnd* v, Views& views) {
    switch (v->GetPipelineType()) {
      case PL_Z: views.axial = dynamic_cast<CPipeline2D*>(v); break;
      case PL_PANO: views.pano = dynamic_cast<CPipeline2D*>(v); break;
      case PL_PATH: views.path = dynamic_cast<CPipeline2D*>(v); break;
      case PL_X: views.sagittal = dynamic_cast<CPipeline2D*>(v); break;
      case PL_Y: views.coronal = dynamic_cast<CPipeline2D*>(v); break;
      case PL_3D: views.view3D = dynamic_cast<CPipeline3D*>(v); break;
      default: break;
    }
  }
  // Display ends of the cut line of a view that shows planes of `type`.
  static std::vector<double> LineOf(CPipeline2D* view, int type) {
    for (int line = 0; line < 2; ++line)
      if (view->GetCutLineType(line) == type) {
        double p1[3], p2[3];
        if (view->GetCutLineEnds(line, p1, p2)) return {p1[0], p1[1], p2[0], p2[1]};
      }
    return {};
  }
  double OrthoPlane3D(int axis) const {
    auto* drawing = dynamic_cast<CPlanesRepresentation3DImagePlanes*>(
        m_orthoViews.view3D->GetPlanesRepresentation());
    return drawing && drawing->GetImagePlane(axis) ? drawing->GetImagePlane(axis)->GetSlicePosition()
                                                   : std::nan("");
  }

  COffscreenViewWindow m_orthoHost{320, 240};
  std::unique_ptr<CVisuLayout> m_ortho;
  CCutPlanes* m_planes = nullptr;
  Views m_arch, m_orthoViews;
};

}  // namespace

// The panoramic view's axial line is the orthogonal z plane: every axial view takes the level,
// and the coronal and sagittal views draw their z line where the orthogonal route draws it.
TEST_F(SlicePropagation, TheArchViewsAxialLevelReachesEveryViewOfTheZPlane) {
  // Where the axial view's own wheel puts the coronal's z line for level 12.
  m_planes->HandleInteraction(m_orthoViews.axial, 2, 12, false);
  ASSERT_EQ(m_orthoViews.axial->GetSliceIndex(), 12);
  const std::vector<double> at12 = LineOf(m_orthoViews.coronal, PL_Z);
  ASSERT_EQ(at12.size(), 4u);
  const double plane12 = OrthoPlane3D(2);
  m_planes->HandleInteraction(m_orthoViews.axial, 2, 5, false);
  ASSERT_NE(LineOf(m_orthoViews.coronal, PL_Z), at12);

  m_planes->HandleInteraction(m_arch.pano, 1, 12, false);
  EXPECT_EQ(m_arch.axial->GetSliceIndex(), 12);
  EXPECT_EQ(m_orthoViews.axial->GetSliceIndex(), 12);
  for (CPipeline2D* view : {m_orthoViews.coronal, m_orthoViews.sagittal}) {
    const std::vector<double> line = LineOf(view, PL_Z);
    ASSERT_EQ(line.size(), 4u);
    if (view == m_orthoViews.coronal) {
      for (int i = 0; i < 4; ++i) EXPECT_NEAR(line[i], at12[i], 1e-6) << i;
    }
  }
  EXPECT_DOUBLE_EQ(OrthoPlane3D(2), plane12) << "the orthogonal 3D view's axial plane";
}

// A path position, a panoramic offset or a path view's move are no business of the orthogonal
// views: the orthogonal 3D view keeps its planes, the sagittal and coronal views their slices.
TEST_F(SlicePropagation, ArchMovesLeaveTheOrthogonalPlanesWhereTheyAre) {
  const double x3D = OrthoPlane3D(0), y3D = OrthoPlane3D(1);
  const int sagittal = m_orthoViews.sagittal->GetSliceIndex();
  const int coronal = m_orthoViews.coronal->GetSliceIndex();
  int indices[3];
  ASSERT_TRUE(m_planes->GetCurvedSliceIndices(indices));
  m_planes->HandleInteraction(m_arch.pano, 0, indices[0] - 3, false);  // path position
  ASSERT_TRUE(m_planes->GetCurvedSliceIndices(indices));
  m_planes->HandleInteraction(m_arch.path, 2, indices[0] + 5, false);  // path position again
  m_planes->HandleInteraction(m_arch.pano, 2, 1, false);   // panoramic offset
  EXPECT_DOUBLE_EQ(OrthoPlane3D(0), x3D);
  EXPECT_DOUBLE_EQ(OrthoPlane3D(1), y3D);
  EXPECT_EQ(m_orthoViews.sagittal->GetSliceIndex(), sagittal);
  EXPECT_EQ(m_orthoViews.coronal->GetSliceIndex(), coronal);
}

// The axial view's x and y lines are no business of the path view: its lines stay; its level
// line follows the axial slice.
TEST_F(SlicePropagation, OrthogonalMovesReachThePathViewOnlyByTheAxialLevel) {
  const std::vector<double> lateral = LineOf(m_arch.path, PL_PANO);
  const std::vector<double> level = LineOf(m_arch.path, PL_Z);
  ASSERT_EQ(lateral.size(), 4u);
  ASSERT_EQ(level.size(), 4u);
  m_planes->HandleInteraction(m_orthoViews.sagittal, 2, 3, false);  // the x plane
  m_planes->HandleInteraction(m_orthoViews.coronal, 2, 30, false);  // the y plane
  EXPECT_EQ(LineOf(m_arch.path, PL_PANO), lateral);
  EXPECT_EQ(LineOf(m_arch.path, PL_Z), level);
  m_planes->HandleInteraction(m_orthoViews.axial, 2, 15, false);
  EXPECT_EQ(LineOf(m_arch.path, PL_PANO), lateral);
  EXPECT_NE(LineOf(m_arch.path, PL_Z), level);
}
