// The demo head CT through the window in both of its storage forms (unsigned, as the demo tool
// writes it, and signed with the slices stepping down the patient): the 3D view shows the skull,
// and the "Curved Slicing" page finds the arch along the teeth so that the panoramic image shows
// them.
#include <gtest/gtest.h>

#include <wx/aui/auibook.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "DemoHeadWindow.h"
#include "GuiTestSupport.h"
#include "gui/canvas/VtkGLPanel.h"
#include "gui/shell/MainFrame.h"
#include "gui/tools/FunctionModes.h"
#include "gui/tools/ToolFunction.h"
#include "gui/views/ViewKinds.h"

namespace {

int Brightest(const unsigned char* p) { return std::max({p[0], p[1], p[2]}); }

// Of the pixels of a 3D view that are not background (the head's projection and the planes'
// outlines), the share lit as a surface: a transparent or dark rendering leaves them dim.
double SurfaceShare(const std::vector<unsigned char>& rgb) {
  size_t shown = 0, lit = 0;
  for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
    const int v = Brightest(&rgb[i]);
    if (v >= 40) ++shown;
    if (v >= 120) ++lit;
  }
  return shown ? static_cast<double>(lit) / shown : 0.0;
}

// Tooth crowns in the lowest rows of a panoramic capture: runs of columns holding enamel-bright
// pixels, at least `minimumWidth` columns wide.
int CrownColumns(const std::vector<unsigned char>& rgb, int w, int h, int minimumWidth) {
  const int top = h * 85 / 100;
  std::vector<int> count(w, 0);
  for (int row = top; row < h; ++row)
    for (int col = 0; col < w; ++col) {
      const unsigned char* p = &rgb[3 * (static_cast<size_t>(row) * w + col)];
      if (p[0] + p[1] + p[2] > 3 * 200) ++count[col];
    }
  int runs = 0;
  for (int col = 0; col < w;) {
    if (count[col] < 2) {
      ++col;
      continue;
    }
    const int start = col;
    while (col < w && count[col] >= 2) ++col;
    if (col - start < minimumWidth) continue;
    ++runs;
  }
  return runs;
}

class DemoHeadSteps : public guitest::DemoHeadWindow {
 protected:
  void RunSteps(const std::string& options, const std::string& tag) {
    const std::string series = guitest::DemoHeadSeries(options);
    if (series.empty()) GTEST_SKIP() << "the demo tool or the example head CT is missing";
    ASSERT_TRUE(Load(series));

    // The 3D view shows the skull as a lit surface, not a faint trace of the teeth.
    std::vector<unsigned char> rgb;
    int w = 0, h = 0;
    ASSERT_TRUE(guitest::WaitUntil([&] {
      return Capture(kViewKind3D, rgb, w, h) && guitest::LitFraction(rgb) > 0.05 &&
             SurfaceShare(rgb) > 0.35;
    }, 90)) << "lit " << guitest::LitFraction(rgb) << ", surface share " << SurfaceShare(rgb);
    std::printf("%s: 3D view %.3f lit, %.3f of the head's pixels a lit surface\n", tag.c_str(),
                guitest::LitFraction(rgb), SurfaceShare(rgb));
    Shot("head-" + tag + "-0-four-views");

    // The curved page finds the arch; the panoramic image shows the crowns of the teeth (the
    // head's series begins at the upper crowns, at the image's bottom edge).
    m_frame->GetNotebook()->SetSelection(1);
    ASSERT_TRUE(guitest::WaitUntil([this] { return Rows(Voruzo::kGroupArch) == 1; }, 180))
        << "boxes: " << (m_boxes.empty() ? std::string() : m_boxes.front());
    EXPECT_TRUE(m_boxes.empty()) << m_boxes.front();
    int crowns = 0;
    EXPECT_TRUE(guitest::WaitUntil([&] {
      crowns = Capture(kViewKindPanoramic, rgb, w, h) ? CrownColumns(rgb, w, h, 3)
                                                      : 0;
      return crowns >= 4;
    }, 30)) << crowns << " crowns";
    std::printf("%s: %d crowns in the panoramic image\n", tag.c_str(), crowns);
    Shot("head-" + tag + "-1-curved");
  }
};

TEST_F(DemoHeadSteps, UnsignedHead) { RunSteps("", "unsigned"); }
TEST_F(DemoHeadSteps, SignedReversedHead) { RunSteps("--signed --reversed", "signed-reversed"); }

}  // namespace
