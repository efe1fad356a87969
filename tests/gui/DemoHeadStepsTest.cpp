// The demo head CT through the window in both of its storage forms (unsigned, as the demo tool
// writes it, and signed with the slices stepping down the patient): the 3D view shows the skull,
// and the "Curved Slicing" page finds the arch along the teeth so that the panoramic image shows
// them; both forms show the patient the same way up.
#include <gtest/gtest.h>

#include <wx/aui/auibook.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "DemoHeadWindow.h"
#include "GuiTestSupport.h"
#include "VisuProbe.h"
#include "gui/canvas/VtkGLPanel.h"
#include "gui/shell/MainFrame.h"
#include "gui/tools/FunctionModes.h"
#include "gui/tools/ListItem.h"
#include "gui/tools/ToolFunction.h"
#include "gui/views/ViewKinds.h"
#include "visu/objects/GenericObject3D.h"
#include "widgets/basics/ToggleButton.h"
#include "visu/objects/GraphicObjectsLists.h"
#include "visu/pipelines/PipelineWnd.h"
#include "visu/pipelines/VisuTypes.h"

#include <vtkFeatureEdges.h>
#include <vtkNew.h>
#include <vtkPolyData.h>
#include <vtkProp3D.h>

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

// Pixels of a capture drawn in the segmentation's red.
int RedPixels(const std::vector<unsigned char>& rgb) {
  int count = 0;
  for (size_t i = 0; i + 2 < rgb.size(); i += 3)
    if (rgb[i] > 150 && rgb[i + 1] < 90 && rgb[i + 2] < 90) ++count;
  return count;
}

// Red pixels of a capture in the columns within `halfWidth` (a fraction of the width) of `fx`.
int RedPixelsNear(const std::vector<unsigned char>& rgb, int w, int h, double fx,
                  double halfWidth) {
  int count = 0;
  const int x0 = std::max(0, static_cast<int>((fx - halfWidth) * w));
  const int x1 = std::min(w, static_cast<int>((fx + halfWidth) * w) + 1);
  for (int row = 0; row < h; ++row)
    for (int col = x0; col < x1; ++col) {
      const unsigned char* p = &rgb[3 * (static_cast<size_t>(row) * w + col)];
      if (p[0] > 150 && p[1] < 90 && p[2] < 90) ++count;
    }
  return count;
}

class DemoHeadSteps : public guitest::DemoHeadWindowWithSegmentation {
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

    // A seed clicked in that crown segments the tooth: a row on the segmentation page, a closed
    // surface of a tooth's size among the volume's objects, drawn in the 3D view.
    double fx = 0, fy = 0;
    ASSERT_TRUE(Capture(kViewKindPanoramic, rgb, w, h) && guitest::CrownSeed(rgb, w, h, fx, fy));
    std::vector<unsigned char> axialBefore;
    int w3 = 0, h3 = 0;
    ASSERT_TRUE(Capture(kViewKindAxial, axialBefore, w3, h3));
    ChooseMode(Voruzo::kModeSegmentation, 0);
    ASSERT_EQ(Panel()->GetMouseMode(), Voruzo::kModeSegmentation);
    guitest::StatusRecorder status;
    ClickIn(kViewKindPanoramic, fx, fy);
    ASSERT_TRUE(guitest::WaitUntil([this] {
      return Rows(Voruzo::kGroupSegmentation) == 1 || !m_boxes.empty();
    }, 180)) << "no tooth from the seed at " << fx << ", " << fy;
    // The status bar is told the segmentation's progress while it runs.
    EXPECT_TRUE(status.Saw("Processing Segmentation")) << "no progress told";
    ASSERT_TRUE(m_boxes.empty()) << m_boxes.front() << " (seed at " << fx << ", " << fy << ")";
    auto* tooth = dynamic_cast<CGenericObject3D*>(
        LibraryObject(Row(Voruzo::kGroupSegmentation, 0)->m_id));
    ASSERT_NE(tooth, nullptr);
    ASSERT_NE(tooth->GetPolyData(), nullptr);
    double bounds[6];
    tooth->GetPolyData()->GetBounds(bounds);
    for (int axis = 0; axis < 3; ++axis) {
      const double extent = bounds[2 * axis + 1] - bounds[2 * axis];
      EXPECT_GT(extent, 2.0) << "axis " << axis;
      EXPECT_LT(extent, 35.0) << "axis " << axis;
    }
    vtkNew<vtkFeatureEdges> edges;
    edges->SetInputData(tooth->GetPolyData());
    edges->BoundaryEdgesOn();
    edges->NonManifoldEdgesOff();
    edges->FeatureEdgesOff();
    edges->ManifoldEdgesOff();
    edges->Update();
    EXPECT_GT(tooth->GetPolyData()->GetNumberOfCells(), 20);
    EXPECT_EQ(edges->GetOutput()->GetNumberOfCells(), 0) << "open edges of the tooth's surface";
    // The 3D view holds it (inside the rendered crown, which hides a tooth this small).
    EXPECT_EQ(VisibleProps(tooth, PL_3D), 1);
    // The panoramic view draws the tooth's section in red around the seed's column, on the slice
    // of the click (the wheel steps the slice one way and then the other through the crown to
    // find it, should it not).
    const int redBefore = RedPixelsNear(rgb, w, h, fx, 0.06);
    int redMost = 0, notchesAt = 0;
    std::vector<unsigned char> panoTooth;
    int pw = 0, ph = 0;
    for (int direction : {1, -1}) {
      for (int notch = 0; notch <= 6 && redMost <= redBefore + 15; ++notch) {
        if (notch > 0) WheelIn(kViewKindPanoramic, fx, fy, direction);
        guitest::Sleep(0.3);
        if (!Capture(kViewKindPanoramic, panoTooth, pw, ph)) continue;
        const int red = RedPixelsNear(panoTooth, pw, ph, fx, 0.06);
        if (red > redMost) redMost = red, notchesAt = direction * notch;
        if (redMost > redBefore + 15) Shot("head-" + tag + "-2-tooth-panoramic");
      }
      if (redMost > redBefore + 15) {
        // Back to the slice of the click.
        for (int notch = 0; notch < direction * notchesAt; ++notch)
          WheelIn(kViewKindPanoramic, fx, fy, -direction);
        break;
      }
      for (int notch = 0; notch < 6; ++notch) WheelIn(kViewKindPanoramic, fx, fy, -direction);
    }
    EXPECT_GT(redMost, redBefore + 15) << "red pixels near the seed's column: " << redBefore
                                       << " before the tooth, at most " << redMost << " with it";
    std::printf("%s: the tooth's panoramic section %d notches from the clicked slice\n",
                tag.c_str(), notchesAt);
    EXPECT_EQ(notchesAt, 0) << "the tooth does not cross the slice of the click";
    // A middle click on the seed brings the axial view to the tooth's slice, where its outline
    // is drawn in red, and goes when the tooth's row hides it.
    MiddleClickIn(kViewKindPanoramic, fx, fy);
    std::vector<unsigned char> shown, hidden;
    int aw = 0, ah = 0;
    ASSERT_TRUE(guitest::WaitUntil([&] {
      return Capture(kViewKindAxial, shown, aw, ah) && guitest::Difference(shown, axialBefore) > 0.5;
    }, 20)) << "the axial view stays on its slice";
    Voruzo::ListItem* row = Row(Voruzo::kGroupSegmentation, 0);
    guitest::Click(row->m_visibility);
    EXPECT_FALSE(tooth->IsVisible());
    EXPECT_TRUE(guitest::WaitUntil([&] {
      return Capture(kViewKindAxial, hidden, aw, ah) && RedPixels(shown) > RedPixels(hidden) + 10;
    }, 10)) << RedPixels(shown) << " red pixels with the tooth, " << RedPixels(hidden) << " without";
    guitest::Click(row->m_visibility);
    EXPECT_TRUE(tooth->IsVisible());
    std::printf("%s: tooth of %.1f x %.1f x %.1f mm from the seed at %.2f, %.2f\n", tag.c_str(),
                bounds[1] - bounds[0], bounds[3] - bounds[2], bounds[5] - bounds[4], fx, fy);
    Shot("head-" + tag + "-2-tooth");
    EXPECT_TRUE(ViewsStayDrawnUnderThePointer("head-" + tag + "-3-pointer"));
  }

  // Visible props of an object's items in the views of one pipeline type.
  int VisibleProps(CGraphicObject* object, int pipelineType) {
    int count = 0;
    auto items = object->GetItems();
    for (int i = 0; items && items[i]; ++i) {
      PropMap* props = nullptr;
      PropViewMap* views = nullptr;
      if (!Objects()->GetTypeMapsOfItem(items[i], props, views) || !props) continue;
      std::set<vtkProp3D*> found;
      props->Find(items[i], found);
      for (vtkProp3D* prop : found) {
        const auto where = views->find(prop);
        if (where != views->end() && where->second->GetPipelineType() == pipelineType &&
            prop->GetVisibility())
          ++count;
      }
    }
    return count;
  }


};

TEST_F(DemoHeadSteps, UnsignedHead) { RunSteps("", "unsigned"); }
TEST_F(DemoHeadSteps, SignedReversedHead) { RunSteps("--signed --reversed", "signed-reversed"); }

}  // namespace

namespace {

class DemoHeadObliquePage : public guitest::DemoHeadWindow {};

// The "Oblique Slicing" page's 3D view shows the head with the three oriented planes through it.
TEST_F(DemoHeadObliquePage, The3DViewShowsTheHead) {
  const std::string series = guitest::DemoHeadSeries();
  if (series.empty()) GTEST_SKIP() << "the demo tool or the example head CT is missing";
  ASSERT_TRUE(Load(series));
  m_frame->GetNotebook()->SetSelection(2);
  std::vector<unsigned char> rgb;
  int w = 0, h = 0;
  EXPECT_TRUE(guitest::WaitUntil([&] {
    return Capture(kViewKind3DOrient, rgb, w, h) && guitest::LitFraction(rgb) > 0.05;
  }, 90)) << guitest::LitFraction(rgb) << " of the 3D view lit";
  guitest::Sleep(0.5);
  Shot("head-oblique-page");
}

}  // namespace

namespace {

// The demo head in both storage forms through the window: the unsigned series with its slices
// stepping up the patient, and the signed one whose rows run to the patient's right and whose
// slices step down (the same head turned half a turn in storage). A clinician sees the patient
// the same way up in both: the same letters and images in the 2D views of every page, the skull
// the same way up in the 3D view.
class DemoHeadStorageForms : public guitest::DemoHeadWindow {
 protected:
  struct View {
    int page, kind;
    const char* name;
  };
  static constexpr View kViews[] = {
      {0, kViewKindAxial, "axial"},          {0, kViewKindCoronal, "coronal"},
      {0, kViewKindSagittal, "sagittal"},    {0, kViewKind3D, "3D"},
      {1, kViewKindPanoramic, "panoramic"},  {1, kViewKindOblique, "cross-section"},
      // The oriented planes take the places of the axial, coronal and sagittal views.
      {2, kViewKindOrient1, "oriented axial"}, {2, kViewKindOrient2, "oriented coronal"},
      {2, kViewKindOrient3, "oriented sagittal"}, {2, kViewKind3DOrient, "oriented 3D"}};
  static constexpr int kViewCount = sizeof(kViews) / sizeof(kViews[0]);
  struct Shown {
    std::vector<unsigned char> rgb[kViewCount];
    int w[kViewCount] = {}, h[kViewCount] = {};
    std::string letters[3];
  };
  static constexpr int kTypes[3] = {PL_Z, PL_Y, PL_X};

  // Opens the series in a fresh window and captures the views of each page once they are drawn:
  // the 3D build on the first page, the detected arch on the curved page.
  void Show(const std::string& series, const std::string& tag, Shown& out) {
    ASSERT_TRUE(Load(series)) << tag;
    std::vector<unsigned char> rgb;
    int w = 0, h = 0;
    ASSERT_TRUE(guitest::WaitUntil([&] {
      return Capture(kViewKind3D, rgb, w, h) && guitest::LitFraction(rgb) > 0.05 &&
             SurfaceShare(rgb) > 0.35;
    }, 90)) << tag << ": the 3D view shows no skull";
    for (int i = 0; i < 3; ++i) out.letters[i] = visuprobe::Letters(kTypes[i]);
    for (int page = 0; page < 3; ++page) {
      if (page > 0) m_frame->GetNotebook()->SetSelection(page);
      if (page == 1) {
        ASSERT_TRUE(guitest::WaitUntil([this] { return Rows(Voruzo::kGroupArch) == 1; }, 180))
            << tag << ": no arch";
      }
      for (int i = 0; i < kViewCount; ++i) {
        if (kViews[i].page != page) continue;
        ASSERT_TRUE(guitest::WaitUntil([&] {
          return Capture(kViews[i].kind, out.rgb[i], out.w[i], out.h[i]) &&
                 guitest::LitFraction(out.rgb[i]) > 0.02;
        }, 60)) << tag << ": no " << kViews[i].name << " view";
      }
      // The views drawn and at rest (the 3D views' still frames whole) are what is compared.
      ASSERT_TRUE(guitest::WaitUntil([this] { return ViewsRest(); }, 60)) << tag << ": the views never rest";
      for (int i = 0; i < kViewCount; ++i) {
        if (kViews[i].page == page) {
          ASSERT_TRUE(Capture(kViews[i].kind, out.rgb[i], out.w[i], out.h[i]));
        }
      }
      Shot("head-storage-" + tag + "-page-" + std::to_string(page));
    }
  }

  // A capture turned half a turn in its plane (what a head stored turned showed before).
  static std::vector<unsigned char> HalfTurned(const std::vector<unsigned char>& rgb) {
    std::vector<unsigned char> turned(rgb.size());
    const size_t pixels = rgb.size() / 3;
    for (size_t i = 0; i < pixels; ++i)
      for (int c = 0; c < 3; ++c) turned[3 * (pixels - 1 - i) + c] = rgb[3 * i + c];
    return turned;
  }
};

TEST_F(DemoHeadStorageForms, BothFormsShowThePatientTheSameWayUp) {
  const std::string upright = guitest::DemoHeadSeries();
  const std::string turned = guitest::DemoHeadSeries("--signed --reversed");
  if (upright.empty() || turned.empty())
    GTEST_SKIP() << "the demo tool or the example head CT is missing";
  Shown a, b;
  Show(upright, "unsigned", a);
  ASSERT_FALSE(HasFatalFailure());
  // The second form in a window of its own, as a user opening it in a new session sees it.
  TearDown();
  SetUp();
  Show(turned, "signed-reversed", b);
  ASSERT_FALSE(HasFatalFailure());

  // Radiological letters: the patient's right on the left; anterior at the top of the axial
  // view, the head at the top of the coronal and sagittal ones.
  EXPECT_EQ(a.letters[0], "RLPA");
  EXPECT_EQ(a.letters[1], "RLFH");
  EXPECT_EQ(a.letters[2], "APFH");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(b.letters[i], a.letters[i]) << kViews[i].name;
  // Each view of one form looks like the same view of the other, not like it turned over.
  for (int i = 0; i < kViewCount; ++i) {
    ASSERT_EQ(a.w[i], b.w[i]);
    ASSERT_EQ(a.h[i], b.h[i]);
    const double same = guitest::Difference(a.rgb[i], b.rgb[i]);
    const double halfTurn = guitest::Difference(a.rgb[i], HalfTurned(b.rgb[i]));
    std::printf("%s view: %.2f mean difference between the forms, %.2f to the half-turned one\n",
                kViews[i].name, same, halfTurn);
    EXPECT_LT(same, 0.5 * halfTurn) << kViews[i].name << " view";
  }
}

}  // namespace
