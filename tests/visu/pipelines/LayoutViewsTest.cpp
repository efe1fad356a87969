// The layout of views on a small volume: creation from the description, split views with their
// neighbouring slices, thick slabs, the context written and restored, and the factory's kinds.
#include <gtest/gtest.h>

#include <vtkImageData.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "OffscreenViewWindow.h"
#include "PipelineTestSupport.h"
#include "StandaloneVisu.h"
#include "visu/core/CVisuInterface.h"
#include "visu/core/VisuNotification.h"
#include "visu/pipelines/ContextLayout.h"
#include "visu/pipelines/Pipeline2DOblique.h"
#include "visu/pipelines/Pipeline2DOrtho.h"
#include "visu/pipelines/Pipeline3D.h"
#include "visu/pipelines/PipelineBase2D.h"
#include "visu/pipelines/VisuLayout.h"
#include "visu/pipelines/VisuTypes.h"

namespace {

const char kTwoViews[] =
    "<LayoutDescription><LayoutType type=\"LYT_3DACS\"/><Group>"
    "<View type=\"PL_Z\" posX=\"0\" posY=\"0\" sizeX=\"0.5\" sizeY=\"1\"/>"
    "<View type=\"PL_X\" posX=\"0.5\" posY=\"0\" sizeX=\"0.5\" sizeY=\"1\"/>"
    "</Group></LayoutDescription>";

// What the layouts report to the application: the split (format) and slab thickness of a view.
class LayoutReports : public CVisuInterfaceNotification {
 public:
  LayoutReports() { CVisuInterface::SetNotificationHandler(this); }
  ~LayoutReports() override { CVisuInterface::SetNotificationHandler(nullptr); }
  void OnSplitView(CPipelineWnd* view, int split) override { splits.push_back({view, split}); }
  void OnThickness(CPipelineWnd* view, int factor) override { slabs.push_back({view, factor}); }
  void OnPipelineViewStep(int kind, int step) override { steps.push_back({kind, step}); }
  std::vector<std::pair<CPipelineWnd*, int>> splits, slabs;
  std::vector<std::pair<int, int>> steps;
};

class SmallLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    volume = pltest::MakeRamp(24, 20, 30);
    visu.SetImage(volume);
    layout = CVisuLayout::New(&host);
  }
  vtkSmartPointer<vtkImageData> volume;
  CStandaloneVisu visu;
  COffscreenViewWindow host{200, 120};
  std::unique_ptr<CVisuLayout> layout;
};

}  // namespace

TEST_F(SmallLayout, SplitShowsNeighbouringSlices) {
  ASSERT_TRUE(layout->CreateLayout(nullptr, kTwoViews, "", false));
  layout->SetVisuManager(&visu);
  ASSERT_TRUE(layout->Update());
  CVisuViewInfo* axial = layout->GetViewInfo(PL_Z);
  ASSERT_NE(axial, nullptr);
  LayoutReports reports;
  EXPECT_TRUE(layout->SplitView(axial, LYT_FMT_1x1, false));  // nothing to undo
  EXPECT_TRUE(layout->SplitView(axial, LYT_FMT_NONE, false));
  EXPECT_TRUE(reports.splits.empty());
  ASSERT_TRUE(layout->SplitView(axial, LYT_FMT_3x3, false));
  ASSERT_EQ(reports.splits.size(), 1u);
  EXPECT_EQ(reports.splits[0].first, axial->m_pipeline);
  EXPECT_EQ(reports.splits[0].second, LYT_FMT_3x3);
  EXPECT_EQ(layout->GetViews().size(), 11u);
  EXPECT_EQ(layout->GetViewCount(PL_Z), 9);
  EXPECT_EQ(axial->m_pipeline->GetFrameState(), 1);
  const int centre = dynamic_cast<CPipeline2DOrtho*>(axial->m_pipeline)->GetCurrentSlice();
  // The nine members follow the source in the view list, offsets -4..4 row by row.
  auto it = layout->GetViews().begin();
  ASSERT_EQ(*it, axial->m_pipeline);
  for (int offset = -4; offset <= 4; ++offset) {
    auto* member = dynamic_cast<CPipeline2DOrtho*>(*++it);
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(member->GetFrameState(), 2);
    EXPECT_EQ(member->GetImageIndex(), offset);
    EXPECT_EQ(member->GetSliceIndex(), centre + offset);
    vtkImageData* shown = member->GetInput();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetScalarComponentAsDouble(0, 0, 0, 0), 31 * (centre + offset) - 500);
  }
  // Split members share one extent and one common zoom.
  auto* first = *std::next(layout->GetViews().begin());
  auto* last = *std::prev(layout->GetViews().end(), 2);
  EXPECT_EQ(first->GetFitScale(), last->GetFitScale());
  std::string context;
  ASSERT_TRUE(layout->GetContext(context));
  EXPECT_NE(context.find("format=\"LYT_FMT_3x3\""), std::string::npos);

  // A new layout from the same description and this context comes back split.
  auto again = CVisuLayout::New(&host);
  ASSERT_TRUE(again->CreateLayout(nullptr, kTwoViews, context, false));
  EXPECT_EQ(again->GetViewCount(PL_Z), 9);
  EXPECT_EQ(again->GetViews().size(), 11u);

  // A slab on a split view first restores the single view; both changes are reported.
  reports.splits.clear();
  ASSERT_TRUE(layout->IntegrateView(axial, 5, false));
  ASSERT_EQ(reports.splits.size(), 1u);
  EXPECT_EQ(reports.splits[0].second, LYT_FMT_1x1);
  ASSERT_EQ(reports.slabs.size(), 1u);
  EXPECT_EQ(reports.slabs[0].first, axial->m_pipeline);
  EXPECT_EQ(reports.slabs[0].second, 5);
  EXPECT_EQ(layout->GetViews().size(), 2u);
  EXPECT_EQ(axial->m_pipeline->GetFrameState(), 0);
  EXPECT_EQ(layout->GetThickness(PL_Z), 5);
  auto* slabView = dynamic_cast<CPipeline2DOrtho*>(axial->m_pipeline);
  ASSERT_TRUE(slabView->Update(false));
  ASSERT_NE(slabView->GetInput(), nullptr);
  // The slab is the mean of 5 slices of the ramp, each weighted by its place in the volume's
  // range: a little above the centre slice's value.
  const double* range = volume->GetScalarRange();
  double sum = 0, weights = 0;
  for (int k = -2; k <= 2; ++k) {
    const double v = 2 + 21 + 31 * (slabView->GetCurrentSlice() + k) - 500;
    sum += v * (v - range[0]);
    weights += v - range[0];
  }
  EXPECT_NEAR(slabView->GetInput()->GetScalarComponentAsDouble(2, 3, 0, 0), sum / weights, 1.0);
  ASSERT_TRUE(layout->GetContext(context));
  EXPECT_NE(context.find("thickness=\"5\""), std::string::npos);
  ASSERT_TRUE(layout->IntegrateView(axial, 1, false));
  EXPECT_EQ(slabView->GetThickness(), 1);
  ASSERT_EQ(reports.slabs.size(), 2u);
  EXPECT_EQ(reports.slabs[1].second, 1);
  ASSERT_TRUE(layout->IntegrateView(axial, 1, false));  // unchanged: not reported
  EXPECT_EQ(reports.slabs.size(), 2u);
  EXPECT_FALSE(layout->SetSplitSpacing(axial, 0, false));
  EXPECT_TRUE(layout->SetSplitSpacing(axial, 1, false));
}

// A split spacing the manager leaves to the layout goes to the layout's views of the kind, and
// the application hears of it as of one the manager takes.
TEST_F(SmallLayout, ASpacingTheManagerLeavesIsToldToTheApplication) {
  ASSERT_TRUE(layout->CreateLayout(nullptr, kTwoViews, "", false));
  layout->SetVisuManager(&visu);
  ASSERT_TRUE(layout->Update());
  CVisuViewInfo* axial = layout->GetViewInfo(PL_Z);
  ASSERT_TRUE(layout->SplitView(axial, LYT_FMT_1x3, false));
  LayoutReports reports;
  ASSERT_TRUE(layout->SetSplitSpacing(axial, 2, false));
  EXPECT_EQ(layout->GetStep(PL_Z), 2);
  EXPECT_EQ(reports.steps, (std::vector<std::pair<int, int>>{{PL_Z, 2}}));
}

// A description whose second view cannot be made: the view made before it goes too, and the next
// build on the layout holds only its own views.
TEST_F(SmallLayout, ABuildThatFailsPartWayKeepsNoView) {
  const char broken[] =
      "<LayoutDescription><LayoutType type=\"LYT_3DACS\"/><Group>"
      "<View type=\"PL_Z\" posX=\"0\" posY=\"0\" sizeX=\"0.5\" sizeY=\"1\"/>"
      "<View type=\"PL_X\" posX=\"0.5\" posY=\"0\" sizeX=\"0\" sizeY=\"1\"/>"
      "</Group></LayoutDescription>";
  EXPECT_FALSE(layout->CreateLayout(nullptr, broken, "", false));
  EXPECT_TRUE(layout->GetViews().empty());
  EXPECT_FALSE(layout->IsCreated());
  ASSERT_TRUE(layout->CreateLayout(nullptr, kTwoViews, "", false));
  EXPECT_EQ(layout->GetViews().size(), 2u);
}

namespace {

// Gives the axial view a window of its own, as the program's view containers do.
class OwnAxialWindow : public CVisuLayoutCallbackHandler {
 public:
  explicit OwnAxialWindow(IViewWindow* window) : m_window(window) {}
  bool VisitView(CVisuViewInfo* view, void*) override {
    if (view->m_kind == PL_Z) view->SetWindow(m_window);
    return true;
  }

 private:
  IViewWindow* m_window;
};

// The smallest rectangle around the split members' viewports, and whether they all have the
// same size.
struct MembersBox {
  int left = 1 << 20, top = 1 << 20, right = 0, bottom = 0;
  bool sameSize = true;
};
MembersBox BoxOfMembers(const CVisuLayout& layout) {
  MembersBox box;
  int firstW = -1, firstH = -1;
  for (CPipelineWnd* view : layout.GetViews()) {
    if (view->GetFrameState() != 2) continue;
    int x, y, w, h;
    if (!view->GetViewportRect(x, y, w, h)) continue;
    box.left = std::min(box.left, x);
    box.top = std::min(box.top, y);
    box.right = std::max(box.right, x + w);
    box.bottom = std::max(box.bottom, y + h);
    if (firstW < 0) {
      firstW = w;
      firstH = h;
    }
    box.sameSize = box.sameSize && w == firstW && h == firstH;
  }
  return box;
}

}  // namespace

TEST_F(SmallLayout, SplitMembersTileTheWindowTheirSourceDrawsIn) {
  // In the layout's one window the members share their source's rectangle, its left half.
  ASSERT_TRUE(layout->CreateLayout(nullptr, kTwoViews, "", false));
  layout->SetVisuManager(&visu);
  ASSERT_TRUE(layout->Update());
  ASSERT_TRUE(layout->SplitView(layout->GetViewInfo(PL_Z), LYT_FMT_3x3, false));
  MembersBox box = BoxOfMembers(*layout);
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.top, 0);
  EXPECT_NEAR(box.right, 100, 1);
  EXPECT_NEAR(box.bottom, 120, 1);

  // A source with a window of its own fills it: its members tile the whole of that window.
  COffscreenViewWindow own{90, 60};
  OwnAxialWindow handler(&own);
  auto separate = CVisuLayout::New(&host);
  ASSERT_TRUE(separate->CreateLayout(&handler, kTwoViews, "", false));
  separate->SetVisuManager(&visu);
  ASSERT_TRUE(separate->Update());
  ASSERT_TRUE(separate->SplitView(separate->GetViewInfo(PL_Z), LYT_FMT_3x3, false));
  box = BoxOfMembers(*separate);
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.top, 0);
  EXPECT_NEAR(box.right, 90, 1);
  EXPECT_NEAR(box.bottom, 60, 1);
  EXPECT_TRUE(box.sameSize);
}

TEST_F(SmallLayout, ContextOfAnotherFamilyIsRefused) {
  CContextLayout other;
  other.SetLayoutType(LYT_PANORAMIC);
  std::string xml;
  other.ToXml(xml);
  EXPECT_FALSE(layout->CreateLayout(nullptr, kTwoViews, xml, false));
  EXPECT_EQ(layout->GetViews().size(), 2u);  // the views stay
}

TEST_F(SmallLayout, ViewWithoutWidthFailsTheBuild) {
  EXPECT_FALSE(layout->CreateLayout(
      nullptr,
      "<LayoutDescription><LayoutType type=\"LYT_3DACS\"/><Group><View type=\"PL_Z\" "
      "sizeY=\"1\"/></Group></LayoutDescription>",
      "", false));
  EXPECT_FALSE(layout->IsCreated());
  EXPECT_TRUE(layout->GetViews().empty());
}

TEST_F(SmallLayout, FactoryMakesEveryPlanarKind) {
  ASSERT_TRUE(layout->CreateLayout(
      nullptr,
      "<LayoutDescription><LayoutType type=\"LYT_ORIENTED\"/><Group>"
      "<View type=\"PL_X\" posX=\"0\" posY=\"0\" sizeX=\"0.5\" sizeY=\"0.5\"/>"
      "<View type=\"PL_Y\" posX=\"0.5\" posY=\"0\" sizeX=\"0.5\" sizeY=\"0.5\"/>"
      "<View type=\"PL_Z\" posX=\"0\" posY=\"0.5\" sizeX=\"0.5\" sizeY=\"0.5\"/>"
      "<View type=\"PL_3D\" posX=\"0.5\" posY=\"0.5\" sizeX=\"0.5\" sizeY=\"0.5\"/>"
      "</Group></LayoutDescription>",
      "", false));
  layout->SetVisuManager(&visu);
  ASSERT_TRUE(layout->Update());
  int oriented = 0;
  for (CPipelineWnd* v : layout->GetViews()) {
    if (auto* o = dynamic_cast<CPipeline2DOrient*>(v)) {
      ++oriented;
      EXPECT_TRUE(o->GetShowCutPlanes());
      ASSERT_NE(o->GetInput(), nullptr);
      EXPECT_TRUE(o->NextSlice());
      EXPECT_TRUE(o->PreviousSlice());
    }
    if (auto* v3 = dynamic_cast<CPipeline3D*>(v)) {
      EXPECT_EQ(v3->GetCutPlaneKind(), 4);
    }
  }
  EXPECT_EQ(oriented, 3);
  // (How far an oriented view steps is the oriented planes' box's, which only a manager holds:
  // OrientedCutLinesTest.)
}
