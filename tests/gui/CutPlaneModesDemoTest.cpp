// The display panel's planes toggles on the demo head, driven as a user would: the MPR toggle
// draws the sections on the 3D view's planes (grey levels where the plain planes are one
// colour), plain and wire draw them as before, and a slice moved in a 2D view moves the section
// drawn on its plane. Checked by the 3D view's pixels inside the axial plane's outline.
#include <gtest/gtest.h>

#include <vtkDataArray.h>
#include <vtkGenericOpenGLRenderWindow.h>
#include <vtkImageData.h>
#include <vtkLookupTable.h>
#include <vtkPlaneSource.h>
#include <vtkPointData.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkTexture.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "DemoHeadWindow.h"
#include "GuiTestSupport.h"
#include "ProgramUnderTest.h"
#include "appcore/access/AccessController.h"
#include "gui/canvas/VtkGLPanel.h"
#include "gui/shell/MainFrame.h"
#include "gui/tools/ToolAdjustment.h"
#include "gui/tools/ToolAdjustmentPlanes.h"
#include "gui/views/Canvas3D.h"
#include "gui/views/ViewKinds.h"
#include "visu/core/CLut2D.h"
#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/interaction/PlanesRepresentation3DPlanes.h"
#include "visu/pipelines/Pipeline3D.h"
#include "vtkext/ImagePlane.h"
#include "widgets/basics/ToggleButton.h"

namespace {

// Grey-level statistics of the pixels of a capture (rows from the top) inside a convex outline.
struct Inside {
  int count = 0;
  double mean = 0, deviation = 0;
  int greyish = 0;  // pixels whose three channels are within 12 of each other
  double greyDeviation = 0;  // among those
};

Inside PixelsInside(const std::vector<unsigned char>& rgb, int w, int h,
                    const std::vector<std::array<double, 2>>& outline) {
  Inside s;
  if (outline.size() < 3) return s;
  double sum = 0, squares = 0, greySum = 0, greySquares = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Inside when on one side of every edge.
      int sign = 0;
      bool in = true;
      for (size_t k = 0; k < outline.size() && in; ++k) {
        const auto& a = outline[k];
        const auto& b = outline[(k + 1) % outline.size()];
        const double cross = (b[0] - a[0]) * (y + 0.5 - a[1]) - (b[1] - a[1]) * (x + 0.5 - a[0]);
        const int side = cross > 0 ? 1 : cross < 0 ? -1 : 0;
        if (side != 0 && sign != 0 && side != sign) in = false;
        if (side != 0) sign = side;
      }
      if (!in) continue;
      const unsigned char* p = &rgb[3 * (static_cast<size_t>(y) * w + x)];
      const double grey = (p[0] + p[1] + p[2]) / 3.0;
      sum += grey;
      squares += grey * grey;
      if (std::abs(p[0] - p[1]) < 12 && std::abs(p[1] - p[2]) < 12 && std::abs(p[0] - p[2]) < 12) {
        ++s.greyish;
        greySum += grey;
        greySquares += grey * grey;
      }
      ++s.count;
    }
  if (s.count > 0) {
    s.mean = sum / s.count;
    s.deviation = std::sqrt(std::max(0.0, squares / s.count - s.mean * s.mean));
  }
  if (s.greyish > 0) {
    const double mean = greySum / s.greyish;
    s.greyDeviation = std::sqrt(std::max(0.0, greySquares / s.greyish - mean * mean));
  }
  return s;
}

class CutPlaneModesDemo : public guitest::DemoHeadWindow {
 protected:
  Voruzo::ToolAdjustmentPlanes* Planes() {
    auto* display = dynamic_cast<Voruzo::ToolAdjustment*>(m_frame->GetTool(VoruzoCore::kPanelAdjustment));
    return display ? display->GetSectionPlanes() : nullptr;
  }
  // The 3D view of the library drawing in the 3D panel of the current layout.
  CPipeline3D* View3D() {
    VtkGLPanel* panel = ViewPanel(kViewKind3D);
    CVisuVolume* volume = Canvas() ? Canvas()->GetVolume() : nullptr;
    if (!panel || !volume || !volume->GetManager()) return nullptr;
    for (CPipelineWnd* view : volume->GetManager()->GetAllViews())
      if (auto* v = dynamic_cast<CPipeline3D*>(view); v && v->GetRenderWindow() == static_cast<vtkRenderWindow*>(panel->GetRenderWindow()))
        return v;
    return nullptr;
  }
  CImagePlane* AxialPlane() {
    CPipeline3D* view = View3D();
    auto* planes = view ? dynamic_cast<CPlanesRepresentation3DImagePlanes*>(view->GetPlanesRepresentation()) : nullptr;
    return planes ? planes->GetImagePlane(2) : nullptr;
  }
  // The axial plane's corners on the 3D panel, rows from the top.
  std::vector<std::array<double, 2>> AxialOutline() {
    std::vector<std::array<double, 2>> outline;
    CPipeline3D* view = View3D();
    CImagePlane* plane = AxialPlane();
    if (!view || !plane) return outline;
    vtkRenderer* renderer = view->GetRenderer();
    const int height = renderer->GetRenderWindow()->GetSize()[1];
    double o[3], p1[3], p2[3];
    plane->GetPlaneSource()->GetOrigin(o);
    plane->GetPlaneSource()->GetPoint1(p1);
    plane->GetPlaneSource()->GetPoint2(p2);
    const double corners[4][3] = {{o[0], o[1], o[2]},
                                  {p1[0], p1[1], p1[2]},
                                  {p1[0] + p2[0] - o[0], p1[1] + p2[1] - o[1], p1[2] + p2[2] - o[2]},
                                  {p2[0], p2[1], p2[2]}};
    for (const auto& c : corners) {
      renderer->SetWorldPoint(c[0], c[1], c[2], 1.0);
      renderer->WorldToDisplay();
      const double* d = renderer->GetDisplayPoint();
      outline.push_back({d[0], height - 1 - d[1]});
    }
    return outline;
  }
  // The 3D panel once two captures a little apart agree.
  bool Settled(std::vector<unsigned char>& rgb, int& w, int& h) {
    std::vector<unsigned char> last;
    if (!Capture(kViewKind3D, last, w, h)) return false;
    for (int i = 0; i < 40; ++i) {
      guitest::Sleep(0.25);
      if (!Capture(kViewKind3D, rgb, w, h)) return false;
      if (guitest::Difference(rgb, last) < 0.01) return true;
      last = rgb;
    }
    return true;
  }
  Inside AxialPixels(const std::string& shot) {
    std::vector<unsigned char> rgb;
    int w = 0, h = 0;
    EXPECT_TRUE(Settled(rgb, w, h));
    Shot(shot);
    m_last = rgb;
    return PixelsInside(rgb, w, h, AxialOutline());
  }
  // The texture of the axial plane, brought up to date; null without one.
  vtkImageData* AxialTexture() {
    CImagePlane* plane = AxialPlane();
    vtkTexture* texture = plane ? plane->TextureActor->GetTexture() : nullptr;
    if (!texture || !texture->GetInputAlgorithm()) return nullptr;
    texture->GetInputAlgorithm()->Update();
    return vtkImageData::SafeDownCast(texture->GetInput());
  }
  // The grey the 2D views give the volume at a scene point (its nearest voxel).
  double Grey2D(const double p[3]) {
    CVisuVolume* volume = Canvas()->GetVolume();
    auto* image = vtkImageData::SafeDownCast(volume->GetOutputPort(2, 0));
    if (!image) return -1;
    double origin[3], spacing[3];
    int extent[6], ijk[3];
    image->GetOrigin(origin);
    image->GetSpacing(spacing);
    image->GetExtent(extent);
    for (int a = 0; a < 3; ++a) {
      ijk[a] = static_cast<int>(std::lround((p[a] - origin[a]) / spacing[a]));
      if (ijk[a] < extent[2 * a] || ijk[a] > extent[2 * a + 1]) return -1;
    }
    const double value = image->GetScalarComponentAsDouble(ijk[0], ijk[1], ijk[2], 0);
    return volume->GetManager()->GetLut2D()->GetLookupTable()->MapValue(value)[0];
  }
  // Compares the texture with the 2D views' greys texel by texel, and where the plain plane was
  // seen (without `plainRgb`, nowhere) the drawn plane with its texture (medians of the absolute
  // differences); gives the deviation of the texture's greys too.
  struct Agreement {
    int seen = 0, tissue = 0;
    double drawnToTexture = 255, textureTo2D = 255, textureDeviation = 0;
  };
  Agreement CompareWithTexture(const std::vector<unsigned char>& plainRgb, const std::vector<unsigned char>& mprRgb,
                               int w, int h) {
    Agreement result;
    CImagePlane* plane = AxialPlane();
    vtkImageData* texture = AxialTexture();
    CPipeline3D* view = View3D();
    if (!plane || !texture || !view) return result;
    int dims[3];
    texture->GetDimensions(dims);
    double o[3], p1[3], p2[3];
    plane->GetPlaneSource()->GetOrigin(o);
    plane->GetPlaneSource()->GetPoint1(p1);
    plane->GetPlaneSource()->GetPoint2(p2);
    vtkRenderer* renderer = view->GetRenderer();
    // The plain plane's colour: the commonest colour inside its outline.
    const std::vector<std::array<double, 2>> outline = AxialOutline();
    std::map<int, int> colours;
    std::vector<double> greys;
    std::vector<double> drawnDiff, twoDDiff;
    const int step = std::max(1, dims[0] / 96);
    struct Texel {
      int x, y;
      double grey, world[3];
    };
    std::vector<Texel> texels;
    for (int j = 0; j < dims[1]; j += step)
      for (int i = 0; i < dims[0]; i += step) {
        Texel t;
        const double u = (i + 0.5) / dims[0], v = (j + 0.5) / dims[1];
        for (int a = 0; a < 3; ++a) t.world[a] = o[a] + u * (p1[a] - o[a]) + v * (p2[a] - o[a]);
        renderer->SetWorldPoint(t.world[0], t.world[1], t.world[2], 1.0);
        renderer->WorldToDisplay();
        const double* d = renderer->GetDisplayPoint();
        t.x = static_cast<int>(std::lround(d[0]));
        t.y = h - 1 - static_cast<int>(std::lround(d[1]));
        t.grey = texture->GetScalarComponentAsDouble(i, j, 0, 0);
        greys.push_back(t.grey);
        // Air is black either way: the tissue tells.
        const double expected = Grey2D(t.world);
        if (expected > 8) twoDDiff.push_back(std::abs(expected - t.grey));
        if (plainRgb.empty() || t.x < 1 || t.y < 1 || t.x >= w - 1 || t.y >= h - 1) continue;
        const unsigned char* c = &plainRgb[3 * (static_cast<size_t>(t.y) * w + t.x)];
        ++colours[(c[0] << 16) | (c[1] << 8) | c[2]];
        texels.push_back(t);
      }
    int plainColour = -1, most = 0;
    for (const auto& [colour, count] : colours)
      if (count > most) most = count, plainColour = colour;
    for (const Texel& t : texels) {
      const unsigned char* c = &plainRgb[3 * (static_cast<size_t>(t.y) * w + t.x)];
      if (((c[0] << 16) | (c[1] << 8) | c[2]) != plainColour) continue;  // covered by another
      const unsigned char* m = &mprRgb[3 * (static_cast<size_t>(t.y) * w + t.x)];
      drawnDiff.push_back(std::abs((m[0] + m[1] + m[2]) / 3.0 - t.grey));
    }
    auto median = [](std::vector<double>& v) {
      if (v.empty()) return 255.0;
      std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
      return v[v.size() / 2];
    };
    result.seen = static_cast<int>(drawnDiff.size());
    result.tissue = static_cast<int>(twoDDiff.size());
    result.drawnToTexture = median(drawnDiff);
    result.textureTo2D = median(twoDDiff);
    double sum = 0, squares = 0;
    for (double g : greys) sum += g, squares += g * g;
    if (!greys.empty()) {
      const double mean = sum / greys.size();
      result.textureDeviation = std::sqrt(std::max(0.0, squares / greys.size() - mean * mean));
    }
    return result;
  }
  // Mean grey of the axial plane's texture (-1 without one).
  double TextureMean() {
    vtkImageData* image = AxialTexture();
    if (!image || image->GetNumberOfPoints() == 0) return -1;
    double sum = 0;
    for (vtkIdType i = 0; i < image->GetNumberOfPoints(); ++i)
      sum += image->GetPointData()->GetScalars()->GetComponent(i, 0);
    return sum / image->GetNumberOfPoints();
  }

  std::vector<unsigned char> m_last;
};

}  // namespace

TEST_F(CutPlaneModesDemo, MprPlainAndWireFromThePlanesSection) {
  const std::string series = guitest::DemoHeadSeries();
  if (series.empty()) GTEST_SKIP() << "the demo tool or the example head CT is missing";
  ASSERT_TRUE(Load(series));
  ASSERT_TRUE(guitest::WaitForViews(m_frame, 60));
  ASSERT_TRUE(WaitLit(kViewKind3D, 0.05, 90)) << "the head in the 3D view";
  Voruzo::ToolAdjustmentPlanes* planes = Planes();
  ASSERT_NE(planes, nullptr);
  if (!planes->IsShownOnScreen()) {
    auto* display = dynamic_cast<Voruzo::ToolAdjustment*>(m_frame->GetTool(VoruzoCore::kPanelAdjustment));
    guitest::Click(display->GetButton3D());
  }
  ASSERT_TRUE(guitest::WaitUntil([planes] { return planes->IsShownOnScreen(); }, 5));
  ASSERT_TRUE(planes->m_mpr->IsEnabled());
  ASSERT_NE(AxialPlane(), nullptr) << "the 3D view draws the ortho planes";

  // Plain: the planes in their colours.
  guitest::Click(planes->m_plain);
  ASSERT_TRUE(planes->m_plain->GetValue());
  const Inside plain = AxialPixels("cut-plane-modes-plain");
  const std::vector<unsigned char> plainPixels = m_last;
  ASSERT_GT(plain.count, 2000) << "the axial plane covers a good part of the 3D view";

  // MPR: the axial section on the plane, grey levels of the head in the 2D views' window.
  guitest::Click(planes->m_mpr);
  EXPECT_TRUE(planes->m_mpr->GetValue());
  EXPECT_FALSE(planes->m_plain->GetValue());
  EXPECT_TRUE(guitest::WaitUntil([this] { return View3D() && View3D()->GetPlanesMode() == 2; }, 5));
  const Inside mpr = AxialPixels("cut-plane-modes-mpr");
  const std::vector<unsigned char> mprPixels = m_last;
  std::printf("axial plane: plain mean %.1f deviation %.1f, %d of %d grey; MPR mean %.1f deviation %.1f, "
              "%d grey deviating %.1f\n",
              plain.mean, plain.deviation, plain.greyish, plain.count, mpr.mean, mpr.deviation, mpr.greyish,
              mpr.greyDeviation);
  // The plane's pixels are grey levels (air black, tissue grey, the head holder's arc light)
  // where the plain plane was one colour; the rendered skull covers the rest.
  EXPECT_GT(mpr.deviation, 25.0) << "image content, not one flat colour";
  EXPECT_GT(mpr.greyish, plain.greyish + mpr.count / 5) << "grey levels where the plain plane had its colour";
  EXPECT_GT(mpr.greyDeviation, 8.0) << "more than one grey";
  EXPECT_GT(std::abs(mpr.mean - plain.mean), 20.0);
  const double texture = TextureMean();
  EXPECT_GT(texture, 5.0) << "the section holds more than air";
  // Where the plain plane was seen, the view draws the texture's greys, and those are the 2D
  // views' greys of the axial slice.
  std::vector<unsigned char> rgb;
  int w = 0, h = 0;
  ASSERT_TRUE(Capture(kViewKind3D, rgb, w, h));
  const Agreement agreement = CompareWithTexture(plainPixels, rgb, w, h);
  std::printf("%d texels seen (%d of tissue): drawn %.1f from the texture, texture %.1f from the 2D greys, "
              "texture deviation %.1f\n", agreement.seen, agreement.tissue, agreement.drawnToTexture,
              agreement.textureTo2D, agreement.textureDeviation);
  EXPECT_GT(agreement.seen, 200);
  EXPECT_GT(agreement.tissue, 20);
  EXPECT_LT(agreement.drawnToTexture, 6.0);
  EXPECT_LE(agreement.textureTo2D, 1.0);
  EXPECT_GT(agreement.textureDeviation, 20.0) << "the head's section, not one grey";

  // An axial slice higher up, set by a middle click in the coronal view: the plane moves and
  // draws the section there.
  const double before = AxialPlane()->GetSlicePosition();
  MiddleClickIn(kViewKindCoronal, 0.5, 0.35);
  ASSERT_TRUE(guitest::WaitUntil([&] { return std::abs(AxialPlane()->GetSlicePosition() - before) > 5.0; }, 5))
      << "the axial slice moved";
  const Inside moved = AxialPixels("cut-plane-modes-mpr-moved");
  std::printf("moved: MPR mean %.1f deviation %.1f, %d grey deviating %.1f\n", moved.mean, moved.deviation,
              moved.greyish, moved.greyDeviation);
  EXPECT_GT(moved.deviation, 25.0);
  EXPECT_GT(moved.greyDeviation, 8.0);
  EXPECT_GT(std::abs(TextureMean() - texture), 1.0) << "another section on the plane";
  const Agreement there = CompareWithTexture({}, m_last, w, h);
  EXPECT_GT(there.tissue, 100);
  EXPECT_LE(there.textureTo2D, 1.0) << "the 2D views' section at the new slice";
  EXPECT_GT(guitest::Difference(m_last, mprPixels), 1.0) << "the 3D view changed";

  // Wire: the edges only; plain again: the one colour.
  guitest::Click(planes->m_wire);
  EXPECT_TRUE(planes->m_wire->GetValue());
  EXPECT_FALSE(planes->m_mpr->GetValue());
  const Inside wire = AxialPixels("cut-plane-modes-wire");
  EXPECT_GT(std::abs(wire.mean - moved.mean), 3.0);
  guitest::Click(planes->m_plain);
  EXPECT_TRUE(planes->m_plain->GetValue());
  const Inside plainAgain = AxialPixels("cut-plane-modes-plain-again");
  EXPECT_LT(plainAgain.greyish, moved.greyish) << "no section left on the plane";
}
