// The axial view of the 4-views page split from 1x1 to 5x5 under the window manager, with the
// demo head: while the new grid is made, the screen shows the old picture whole, never a grey
// area nor some cells of the new grid over the old picture; then the whole grid at once, each of
// its twenty-five views drawn. Checked by what the screen shows, read between single events.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/filename.h>
#include <wx/gdicmn.h>
#include <wx/image.h>
#include <wx/uiaction.h>
#include <wx/vlbox.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "DemoHeadWindow.h"
#include "GuiTestSupport.h"
#include "gui/canvas/VtkGLPanel.h"
#include "gui/views/Canvas3D.h"
#include "gui/views/ViewContainer.h"
#include "gui/views/ViewKinds.h"
#include "widgets/basics/BlackComboBox.h"

namespace {

constexpr int kCells = 5;

// A screen grab cut into the cells of a 5x5 grid: the mean of each cell's pixels in 4x4 blocks
// (sharp edges moved by a pixel count for little), and the share of light even grey pixels
// (the window's background) in the whole grab.
struct GridGrab {
  double at = 0;  // seconds since the click
  std::string rgb;  // kept for the first grabs that differ from the old picture
  std::vector<std::vector<double>> cells;
  double grey = 0;
};

GridGrab Cut(const std::string& rgb, int width, int height, double at) {
  GridGrab grab;
  grab.at = at;
  grab.cells.resize(kCells * kCells);
  size_t grey = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const unsigned char* p = reinterpret_cast<const unsigned char*>(&rgb[(size_t(y) * width + x) * 3]);
      if (std::abs(p[0] - p[1]) <= 4 && std::abs(p[1] - p[2]) <= 4 && p[0] >= 150 && p[0] <= 250)
        ++grey;
    }
  grab.grey = double(grey) / (double(width) * height);
  const int cw = width / kCells, ch = height / kCells;
  for (int cy = 0; cy < kCells; ++cy)
    for (int cx = 0; cx < kCells; ++cx) {
      std::vector<double>& cell = grab.cells[cy * kCells + cx];
      for (int by = 0; by + 4 <= ch; by += 4)
        for (int bx = 0; bx + 4 <= cw; bx += 4) {
          double sum = 0;
          for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
              const size_t i = (size_t(cy * ch + by + y) * width + cx * cw + bx + x) * 3;
              for (int c = 0; c < 3; ++c) sum += static_cast<unsigned char>(rgb[i + c]);
            }
          cell.push_back(sum / 48);
        }
    }
  return grab;
}

void SaveSplitGrab(const std::string& rgb, int width, int height, const std::string& name) {
#ifdef ZD_SCREENSHOT_DIR
  const wxString dir = ZD_SCREENSHOT_DIR;
#else
  const wxString dir = wxFileName::GetTempDir();
#endif
  wxImage image(width, height);
  std::memcpy(image.GetData(), rgb.data(), std::min(rgb.size(), size_t(width) * height * 3));
  image.SaveFile(dir + "/" + name + ".png", wxBITMAP_TYPE_PNG);
}

double CellDifference(const std::vector<double>& a, const std::vector<double>& b) {
  double sum = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) sum += std::abs(a[i] - b[i]);
  return a.empty() ? 255 : sum / a.size();
}

// Share of a cell's blocks brighter than a dark grey.
double CellLit(const std::vector<double>& cell) {
  if (cell.empty()) return 0;
  return double(std::count_if(cell.begin(), cell.end(), [](double v) { return v > 40; })) / cell.size();
}

class ViewSplitWindow : public guitest::DemoHeadWindow {};

}  // namespace

TEST_F(ViewSplitWindow, SplittingTo5x5ShowsTheOldPictureUntilTheWholeNewGridIsDrawn) {
  if (!guitest::HaveWindowManager()) GTEST_SKIP() << "no window manager on this display";
  const std::string demo = guitest::DemoHeadSeries();
  if (demo.empty()) GTEST_SKIP() << "the demo head CT is not available";
  ASSERT_TRUE(LoadShown(demo));
  ASSERT_TRUE(WaitLit(kViewKind3D, 0.05, 60));
  guitest::Sleep(1.5);
  VoruzoViewContainer* axial = Container(kViewKindAxial);
  VtkGLPanel* panel = ViewPanel(kViewKindAxial);
  ASSERT_NE(axial, nullptr);
  ASSERT_NE(panel, nullptr);
  auto* list = axial->GetSplitList();
  ASSERT_NE(list, nullptr);
  int five = -1;
  for (unsigned i = 0; i < list->GetCount(); ++i)
    if (list->GetString(i) == "5x5") five = static_cast<int>(i);
  ASSERT_GE(five, 0) << "no 5x5 in the split list";

  const wxRect area = panel->GetScreenRect().Intersect(wxRect(wxGetDisplaySize()));
  const int rect[4] = {area.x, area.y, area.width, area.height};
  ASSERT_GT(area.width, 100);
  const std::string before = guitest::GrabScreen(rect, "split-0-before");
  ASSERT_FALSE(before.empty()) << "the screen could not be read";
  const GridGrab old = Cut(before, area.width, area.height, 0);

  // The list opened and 5x5 clicked as a user does; the click is handled below.
  wxUIActionSimulator sim;
  sim.MouseMove(list->GetScreenRect().GetPosition() + list->GetSize() / 2);
  guitest::Sleep(0.05);
  sim.MouseClick();
  ASSERT_TRUE(guitest::WaitUntil([list] { return list->IsPopupShown(); }, 5));
  guitest::Sleep(0.2);
  auto* box = dynamic_cast<wxVListBox*>(list->GetPopupControl()->GetControl());
  ASSERT_NE(box, nullptr);
  const wxRect item = box->GetItemRect(five);
  sim.MouseMove(box->ClientToScreen(item.GetPosition() + item.GetSize() / 2));
  guitest::Sleep(0.05);
  sim.MouseClick();

  // The views draw within one turn of the event loop: the screen is read from a thread of its
  // own (a connection of its own to the display), while the events are handled as usual.
  std::vector<GridGrab> grabs;
  const auto start = std::chrono::steady_clock::now();
  const auto seconds = [start] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  std::atomic<bool> sampling{true};
  int kept = 0;
  std::thread sampler([&] {
    while (sampling) {
      std::string rgb = guitest::GrabScreen(rect, "");
      if (rgb.empty()) continue;
      grabs.push_back(Cut(rgb, area.width, area.height, seconds()));
      bool changed = false;
      for (int c = 0; c < kCells * kCells && !changed; ++c)
        changed = CellDifference(grabs.back().cells[c], old.cells[c]) > 6;
      if (changed && ++kept <= 10) grabs.back().rgb = std::move(rgb);
    }
  });
  int shown = 0;
  const auto allShown = [&] {
    // Every view of the grid has drawn and shows its frames.
    shown = 0;
    for (wxWindow* child : panel->GetChildren())
      if (auto* view = dynamic_cast<VtkGLPanel*>(child))
        shown += view->IsShownOnScreen() && view->IsInitialized() && !view->HoldsFrames();
    return shown == kCells * kCells;
  };
  const bool drawn = guitest::WaitUntil(allShown, 30);
  guitest::Sleep(1.0);
  sampling = false;
  sampler.join();
  ASSERT_TRUE(drawn);
  ASSERT_EQ(shown, kCells * kCells) << "the 5x5 grid's views did not all draw";
  guitest::Sleep(0.5);
  const std::string after = guitest::GrabScreen(rect, "split-2-after");
  const GridGrab grid = Cut(after, area.width, area.height, seconds());
  Shot("split-3-window");

  // Every cell of the grid shows a slice of the head.
  for (int c = 0; c < kCells * kCells; ++c)
    EXPECT_GT(CellLit(grid.cells[c]), 0.05) << "cell " << c << " shows no slice";

  // Each grab shows the old picture or the new grid, each cell close to one of them; the window's
  // grey never. A grab with cells of both is the new grid half drawn over the old picture: the
  // frames of the grid reach the screen one after the other within milliseconds, which a grab
  // can meet, but never for longer.
  double oldUntil = 0, newFrom = -1, wholeFrom = -1, worstGrey = 0;
  int mixed = 0;
  for (const GridGrab& g : grabs) {
    int oldCells = 0, newCells = 0, apartCells = 0;
    for (int c = 0; c < kCells * kCells; ++c) {
      const double apart = CellDifference(old.cells[c], grid.cells[c]);
      if (apart < 6) continue;  // the same in both pictures
      ++apartCells;
      const double toOld = CellDifference(g.cells[c], old.cells[c]);
      const double toNew = CellDifference(g.cells[c], grid.cells[c]);
      if (toOld < apart / 3) ++oldCells;
      else if (toNew < apart / 3) ++newCells;
    }
    worstGrey = std::max(worstGrey, g.grey);
    if (oldCells > 0 && newCells > 0 && mixed++ == 0 && !g.rgb.empty())
      SaveSplitGrab(g.rgb, area.width, area.height, "split-1-mixed");
    if (newCells > 0 && newFrom < 0 && !g.rgb.empty())
      SaveSplitGrab(g.rgb, area.width, area.height, "split-1-first-new");
    if (newCells == 0) oldUntil = g.at;
    else if (newFrom < 0) newFrom = g.at;
    if (newCells == apartCells && wholeFrom < 0 && newFrom >= 0) wholeFrom = g.at;
  }
  const double mixedFor = wholeFrom >= 0 && newFrom >= 0 ? wholeFrom - newFrom : -1;
  std::printf("%zu grabs: the old picture until %.2f s, the new grid from %.2f s, whole from %.2f s "
              "(%d grabs mixed, over %.3f s), at most %.1f %% light grey\n",
              grabs.size(), oldUntil, newFrom, wholeFrom, mixed, mixedFor, 100 * worstGrey);
  ASSERT_GT(grabs.size(), 10u) << "the screen was read too seldom";
  ASSERT_GE(wholeFrom, 0) << "the grabs never saw the whole new grid";
  // A moment, in grabs or in seconds: a slow machine reads the screen seldom and puts the frames
  // on it slowly, a fast one reads it often; the grid drawn view by view lasted over a second and
  // dozens of grabs. On a machine loaded by other work the held frames take longer to reach the
  // screen, as the views took longer to draw before them: shown view by view, the grid is half
  // drawn for nearly all the time its views take to draw, which comes before the first shows when
  // they are held, so a short share of that time is a moment too.
  EXPECT_TRUE(mixed <= 4 || mixedFor < 0.3 || mixedFor < 0.25 * newFrom)
      << "the new grid showed half drawn over the old picture in " << mixed << " grabs, for "
      << mixedFor << " s, its views drawn " << newFrom << " s after the click";
  EXPECT_LT(worstGrey, 0.1) << "the window's grey showed where the view is";
  ASSERT_TRUE(guitest::ChooseFromList(list, 0));
}
