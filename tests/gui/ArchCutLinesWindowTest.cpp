// The panoramic view's path line dragged with the mouse on the demo head: the path view shows
// the section where the line was dropped, and the line stays there when the views are drawn
// again (it used to go back to the image centre at the next redraw).
#include <gtest/gtest.h>

#include <wx/aui/auibook.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "DemoHeadWindow.h"
#include "GuiTestSupport.h"
#include "gui/shell/MainFrame.h"
#include "gui/tools/ToolFunction.h"
#include "gui/views/Canvas3D.h"
#include "gui/views/ViewKinds.h"
#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/interaction/CutPlanes.h"
#include "visu/pipelines/VisuTypes.h"

namespace {

// Mean column (and row) of the pixels of `colour` in the top rows of an RGB capture, where a
// vertical cut line drawn as end ticks has its upper tick; -1 with fewer than 4 such pixels.
double ArchTickColumn(const std::vector<unsigned char>& rgb, int w, int h, const double colour[3],
                      int& count, double& row) {
  double sum = 0, rows = 0;
  count = 0;
  for (int y = 0; y < std::max(4, h / 25); ++y)
    for (int x = 0; x < w; ++x) {
      const unsigned char* p = &rgb[3 * (size_t(y) * w + x)];
      bool near = true;
      for (int k = 0; k < 3; ++k)
        if (std::abs(int(p[k]) - int(std::lround(colour[k] * 255))) > 40) near = false;
      if (near) {
        sum += x;
        rows += y;
        ++count;
      }
    }
  row = count ? rows / count : -1;
  return count >= 4 ? sum / count : -1;
}

class ArchCutLineWindow : public guitest::DemoHeadWindow {
 protected:
  CVisuManager* Manager() {
    CVisuVolume* volume = Canvas() ? Canvas()->GetVolume() : nullptr;
    return volume ? volume->GetManager() : nullptr;
  }
  int Section() {
    int indices[3] = {-1, -1, -1};
    CVisuManager* manager = Manager();
    if (!manager || !manager->GetCutPlanes() || !manager->GetCutPlanes()->GetCurvedSliceIndices(indices))
      return -1;
    return indices[0];
  }
  // The panoramic view's path line: the column (and row) of its upper tick in a capture of the
  // view, of the view's width (and height); -1 when none is seen.
  double PathLine(int& width, double* row = nullptr, int* height = nullptr) {
    std::vector<unsigned char> rgb;
    int h = 0;
    CVisuManager* manager = Manager();
    CPipelineWnd* pano = manager ? manager->FindPipelineWnd(PL_PANO) : nullptr;
    double colours[2][3];
    if (!pano || !manager->GetCutPlanes()->GetLineColors(pano, colours[0], colours[1])) return -1;
    if (!Capture(kViewKindPanoramic, rgb, width, h)) return -1;
    double best = -1;
    int bestCount = 0;
    for (const auto& colour : colours) {
      int count = 0;
      double y = -1;
      const double x = ArchTickColumn(rgb, width, h, colour, count, y);
      if (x >= 0 && count > bestCount) {
        best = x;
        bestCount = count;
        if (row) *row = y;
        if (height) *height = h;
      }
    }
    return best;
  }
};

TEST_F(ArchCutLineWindow, ThePathLineDraggedInThePanoramicViewStaysWhereItWasDropped) {
  const std::string demo = guitest::DemoHeadSeries();
  if (demo.empty()) GTEST_SKIP() << "the demo head CT is not available";
  ASSERT_TRUE(LoadCurvedPage(demo));
  Shot("arch-line-0-before");

  int width = 0, height = 0;
  double tickRow = -1;
  const double column = PathLine(width, &tickRow, &height);
  ASSERT_GE(column, 0) << "no path line in the panoramic view";
  const int section = Section();
  ASSERT_GE(section, 0);
  std::vector<unsigned char> pathBefore;
  int pw = 0, ph = 0;
  ASSERT_TRUE(Capture(kViewKindOblique, pathBefore, pw, ph));

  // Taken by its upper tick (the line is drawn as ticks at its ends) and dragged a fifth of the
  // view to the right.
  const double from = (column + 0.5) / width, to = from + 0.2, y = (tickRow + 0.5) / height;
  DragIn(kViewKindPanoramic, from, y, to, y);
  ASSERT_TRUE(guitest::WaitUntil([&] { return Section() != section; }, 5)) << "the line was not taken";
  guitest::Sleep(0.5);
  const int droppedSection = Section();
  EXPECT_GT(droppedSection, section);
  int droppedWidth = 0;
  const double dropped = PathLine(droppedWidth);
  EXPECT_NEAR(dropped, to * width, 0.03 * width) << "the line follows the pointer";
  std::vector<unsigned char> pathDropped;
  ASSERT_TRUE(Capture(kViewKindOblique, pathDropped, pw, ph));
  EXPECT_GT(guitest::Difference(pathBefore, pathDropped), 1.0) << "the path view shows another section";
  Shot("arch-line-1-dropped");

  // Drawn again: another page and back, then every view repainted.
  m_frame->GetNotebook()->SetSelection(0);
  guitest::Sleep(0.5);
  m_frame->GetNotebook()->SetSelection(1);
  ASSERT_TRUE(WaitLit(kViewKindPanoramic, 0.2, 30));
  m_frame->Refresh();
  m_frame->Update();
  guitest::Sleep(1.0);
  EXPECT_EQ(Section(), droppedSection);
  int redrawnWidth = 0;
  const double redrawn = PathLine(redrawnWidth);
  EXPECT_EQ(redrawnWidth, droppedWidth);
  EXPECT_NEAR(redrawn, dropped, 2) << "the line went back from where it was dropped";
  std::vector<unsigned char> pathRedrawn;
  ASSERT_TRUE(Capture(kViewKindOblique, pathRedrawn, pw, ph));
  EXPECT_LT(guitest::Difference(pathDropped, pathRedrawn), 1.0);
  Shot("arch-line-2-redrawn");
}

}  // namespace
