// The "Dual Screen" button of a view's toolbar on the demo head, pressed as a user does: the view
// opens alone in the floating frame with the split, split spacing and slab thickness it has in the
// main window, and the main window keeps its layout (the split it gives up to the detached view).
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "DemoHeadWindow.h"
#include "GuiTestAccess.h"
#include "GuiTestSupport.h"
#include "gui/canvas/CanvasLayoutViews.h"
#include "gui/canvas/VtkGLPanel.h"
#include "gui/shell/MainFrame.h"
#include "gui/views/Canvas3D.h"
#include "gui/views/FloatingFrame.h"
#include "gui/views/View3D.h"
#include "gui/views/ViewContainer.h"
#include "gui/views/ViewContainerToolBar.h"
#include "gui/views/ViewKinds.h"
#include "gui/views/WndManager.h"
#include "visu/pipelines/VisuLayout.h"

namespace {

class DualScreenDemo : public guitest::DemoHeadWindow {
 protected:
  void TearDown() override {
    if (guitest::HaveDisplay()) {
      VoruzoWndManager::GetInstance()->SetFramesKeepOpen(false);
      VoruzoWndManager::GetInstance()->CloseAllFrames();
      guitest::Pump();
    }
    DemoHeadWindow::TearDown();
  }
  static VoruzoViewContainer* ContainerOf(VoruzoCanvas3D* canvas, int kind) {
    if (!canvas) return nullptr;
    for (VoruzoViewContainer* c : canvas->GetContainers())
      if (c->GetViewKind() == kind) return c;
    return nullptr;
  }
  static VoruzoFloatingFrame* Floating() {
    const auto& frames = VoruzoWndManager::GetInstance()->GetFrames();
    return frames.empty() ? nullptr : frames.begin()->first;
  }
  static VoruzoCanvas3D* FloatingCanvas() {
    VoruzoFloatingFrame* frame = Floating();
    return frame && frame->GetView() ? frame->GetView()->GetCanvas() : nullptr;
  }
  // Clicks the container's "Dual Screen" button.
  static void PressDualScreen(VoruzoViewContainer* container) {
    wxWindow* button = container->GetToolBar()->FindWindow(kToolDualScreen);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->IsShownOnScreen());
    guitest::Click(button);
  }
  // The split, spacing and slab a canvas stores for a view kind: "3x3 2 slab 1".
  static std::string Stored(VoruzoCanvas3D* canvas, int kind) {
    const auto& settings = canvas->GetSettings();
    const auto* split = settings.m_split.FindKey(kind);
    const auto* spacing = settings.m_spacing.FindKey(kind);
    const auto* slab = settings.m_thickness.FindKey(kind);
    if (!split || !spacing || !slab) return "none";
    return std::to_string(std::get<1>(split->value)) + "x" + std::to_string(std::get<2>(split->value)) + " " +
           std::to_string(std::get<1>(spacing->value)) + " slab " + std::to_string(std::get<1>(slab->value));
  }
  // What a container's toolbar shows: "3x3 2 slab 1".
  static std::string Shown(VoruzoViewContainer* c) {
    int first = 0, second = 0;
    GuiTestAccess::Split(*c, first, second);
    return std::to_string(first) + "x" + std::to_string(second) + " " + std::to_string(c->GetSplitSpacing()) +
           " slab " + std::to_string(c->GetThickness());
  }
  static int Index(const std::vector<int>& values, int value) {
    for (size_t i = 0; i < values.size(); ++i)
      if (values[i] == value) return static_cast<int>(i);
    return -1;
  }
};

}  // namespace

TEST_F(DualScreenDemo, TheDetachedViewKeepsItsSplitSpacingAndSlab) {
  const std::string series = guitest::DemoHeadSeries();
  if (series.empty()) GTEST_SKIP() << "the demo tool or the example head CT is missing";
  ASSERT_TRUE(LoadShown(series));
  VoruzoCanvas3D* main = Canvas();
  ASSERT_NE(main, nullptr);
  const int mainLayout = main->GetLayoutKind();
  VoruzoViewContainer* axial = Container(kViewKindAxial);
  VoruzoViewContainer* coronal = Container(kViewKindCoronal);
  ASSERT_TRUE(axial && coronal);

  // The axial view split 3 by 3, two slices apart; a slab of five slices on the coronal view.
  ASSERT_TRUE(guitest::ChooseFromList(axial->GetSplitList(), 1));
  const int two = Index(axial->GetSpacingValues(), 2);
  ASSERT_GE(two, 0);
  ASSERT_TRUE(guitest::ChooseFromList(axial->GetSpacingList(), two));
  const int five = Index(coronal->GetThicknessValues(), 5);
  ASSERT_GE(five, 0);
  ASSERT_TRUE(guitest::ChooseFromList(coronal->GetSlabList(), five));
  ASSERT_EQ(Stored(main, kViewKindAxial), "3x3 2 slab 1");
  ASSERT_EQ(Stored(main, kViewKindCoronal), "1x1 1 slab 5");

  struct Case {
    VoruzoViewContainer* container;
    int kind, layout, pipeline, views;
    std::string expected;
  };
  const Case cases[] = {
      {axial, kViewKindAxial, kLayoutSingleAxial, GetViewKindPipeline(kViewKindAxial), 9, "3x3 2 slab 1"},
      {coronal, kViewKindCoronal, kLayoutSingleCoronal, GetViewKindPipeline(kViewKindCoronal), 1, "1x1 1 slab 5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(GetViewKindKeyword(c.kind));
    PressDualScreen(c.container);
    // The first press opens the frame; the second turns it to the other view.
    ASSERT_TRUE(guitest::WaitUntil([&] { return Floating() && Floating()->GetLayoutKind() == c.layout; }, 20));
    ASSERT_EQ(VoruzoWndManager::GetInstance()->GetFrames().size(), 1u);
    VoruzoCanvas3D* floating = FloatingCanvas();
    ASSERT_NE(floating, nullptr);
    ASSERT_NE(floating, main);
    VoruzoViewContainer* shown = nullptr;
    ASSERT_TRUE(guitest::WaitUntil([&] {
      shown = ContainerOf(floating, c.kind);
      return shown && shown->GetViewWindow() && shown->GetViewWindow()->IsInitialized();
    }, 30));
    EXPECT_EQ(floating->GetLayoutKind(), c.layout);
    EXPECT_EQ(Stored(floating, c.kind), c.expected);
    EXPECT_EQ(Shown(shown), c.expected) << "the floating view's toolbar";
    // The library lays the floating view out as asked: nine slices for the split axial view.
    ASSERT_NE(floating->GetLayoutViews(), nullptr);
    EXPECT_EQ(floating->GetLayoutViews()->GetLayout()->GetViewCount(c.pipeline), c.views);
    guitest::Sleep(0.5);
    guitest::SaveScreenshot(Floating(), "dual-screen-" + GetViewKindKeyword(c.kind));
  }

  // The main window keeps its layout and the coronal slab. A kind shows split in one layout of
  // the volume at a time: the main window's axial view gave its split up to the detached one, and
  // its toolbar says so.
  EXPECT_EQ(main->GetLayoutKind(), mainLayout);
  EXPECT_EQ(Stored(main, kViewKindAxial), "1x1 2 slab 1");
  EXPECT_EQ(Shown(Container(kViewKindAxial)), "1x1 2 slab 1");
  EXPECT_EQ(Stored(main, kViewKindCoronal), "1x1 1 slab 5");
  EXPECT_EQ(main->GetLayoutViews()->GetLayout()->GetViewCount(GetViewKindPipeline(kViewKindAxial)), 1);
}
