// Views and layouts rendered under Xvfb on the head phantom and on small ramps, checked by
// pixels at known places, by their corner texts and letters, and driven by named events.
#include <gtest/gtest.h>

#include <array>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <vtkCamera.h>
#include <vtkCommand.h>
#include <vtkImageData.h>
#include <vtkNew.h>
#include <vtkPlanes.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper2D.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>
#include <vtkActor2D.h>
#include <vtkUnsignedCharArray.h>

#include "OffscreenViewWindow.h"
#include "StandaloneVisu.h"
#include "TextOverlayProbe.h"
#include "PipelineTestSupport.h"
#include "visu/interaction/ScaleRuler.h"
#include "visu/pipelines/Annotations.h"
#include "visu/pipelines/Pipeline2DOrtho.h"
#include "visu/pipelines/Pipeline3D.h"
#include "visu/pipelines/PipelineBase2D.h"
#include "visu/pipelines/View3DParts.h"
#include "vtkext/ExtensionParameters.h"
#include "visu/pipelines/VisuLayout.h"
#include "visu/pipelines/VisuTypes.h"

namespace {

const char kFourRenderedViews[] =
    "<LayoutDescription><LayoutType type=\"LYT_3DACS\"/><Group>"
    "<View type=\"PL_Z\" posX=\"0\" posY=\"0\" sizeX=\"0.5\" sizeY=\"0.5\"/>"
    "<View type=\"PL_Y\" posX=\"0.5\" posY=\"0\" sizeX=\"0.5\" sizeY=\"0.5\"/>"
    "<View type=\"PL_X\" posX=\"0\" posY=\"0.5\" sizeX=\"0.5\" sizeY=\"0.5\"/>"
    "<View type=\"PL_3D\" posX=\"0.5\" posY=\"0.5\" sizeX=\"0.5\" sizeY=\"0.5\"/>"
    "</Group></LayoutDescription>";

CPipeline2DOrtho* FindOrtho(CVisuLayout& layout, int type) {
  for (CPipelineWnd* v : layout.GetViews())
    if (v->GetPipelineType() == type && v->GetFrameState() != 1)
      if (auto* o = dynamic_cast<CPipeline2DOrtho*>(v)) return o;
  return nullptr;
}

// The grey a voxel value gets through a window [level - width/2, level + width/2].
double Grey(double v, double window, double level) {
  const double t = (v - (level - window / 2)) / window;
  return 255.0 * std::clamp(t, 0.0, 1.0);
}

// Pastes every view's pixels at its place in the host window and saves the whole canvas.
void SaveLayout(CVisuLayout& layout, int width, int height, const std::string& name) {
  pltest::Pixels canvas;
  canvas.width = width;
  canvas.height = height;
  canvas.rgb = vtkSmartPointer<vtkUnsignedCharArray>::New();
  canvas.rgb->SetNumberOfComponents(3);
  canvas.rgb->SetNumberOfTuples(static_cast<vtkIdType>(width) * height);
  canvas.rgb->Fill(40);
  for (CPipelineWnd* view : layout.GetViews()) {
    if (view->GetFrameState() == 1) continue;
    int x, y, w, h;
    view->GetViewportRect(x, y, w, h);
    view->Render(true);
    pltest::Pixels p = pltest::Grab(view->GetRenderWindow());
    for (int row = 0; row < std::min(h, p.height); ++row)
      for (int col = 0; col < std::min(w, p.width); ++col) {
        const int cy = height - 1 - (y + (p.height - 1 - row));
        if (cy < 0 || cy >= height || x + col >= width) continue;
        unsigned char* d = canvas.rgb->GetPointer(3 * (static_cast<vtkIdType>(cy) * width + x + col));
        const unsigned char* s = p.At(col, row);
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
      }
  }
  pltest::SavePng(canvas, name);
}

class PhantomLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    phantom = pltest::LoadPhantom();
    if (!phantom) GTEST_SKIP() << "shared test data not found beside the clone (../shared/testdata)";
    const double x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
    visu.SetImage(phantom);
    visu.SetOrientation(x, y);
    visu.SetWindowLevel(kWindow, kLevel);
  }
  // An arch-like curve across the phantom's front half, in world coordinates.
  void SetArchAcrossTheFront() {
    vtkNew<vtkPoints> arch;
    for (int i = 0; i <= 20; ++i) {
      const double a = 3.14159265 * (0.15 + 0.7 * i / 20.0);
      arch->InsertNextPoint(-115.5 + 115 + 70 * std::cos(a), -1.85 + 130 - 80 * std::sin(a), 0);
    }
    visu.SetArchCurve(arch);
  }
  static constexpr double kWindow = 1500, kLevel = 250;
  vtkSmartPointer<vtkImageData> phantom;
  CStandaloneVisu visu;
};

// A layout of `layoutType` holding one view of `viewType` over the whole canvas.
std::string OneViewLayout(const std::string& layoutType, const std::string& viewType) {
  return "<LayoutDescription><LayoutType type=\"" + layoutType + "\"/><Group><View type=\"" +
         viewType +
         "\" posX=\"0\" posY=\"0\" sizeX=\"1\" sizeY=\"1\"/></Group></LayoutDescription>";
}

}  // namespace

TEST(ViewWindow, PlacementAndZoomArithmetic) {
  COffscreenViewWindow host(101, 100);
  CPipeline2DOrtho left, right, none;
  EXPECT_FALSE(none.Create(PL_Z, &host, true, 0, 0, 0.5f, 0.0f, false, false));
  EXPECT_FALSE(none.Create(PL_3D, &host, true, 0, 0, 0.5f, 0.5f, false, false));
  ASSERT_TRUE(left.Create(PL_Z, &host, true, 0, 0, 0.5f, 1, false, false));
  ASSERT_TRUE(right.Create(PL_Z, &host, true, 0.5f, 0, 0.5f, 1, false, false));
  int x, y, w, h;
  ASSERT_TRUE(left.GetViewportRect(x, y, w, h));
  EXPECT_EQ(x, 0);
  EXPECT_EQ(w, 50);
  ASSERT_TRUE(right.GetViewportRect(x, y, w, h));
  EXPECT_EQ(x, 50);
  EXPECT_EQ(w, 51);
  // Zoom limits: commonHeight 500, fitScale 100.
  left.SetCommonSize(500, 500);
  left.SetFitScale(100);
  left.GetRenderer()->GetActiveCamera()->ParallelProjectionOn();
  EXPECT_FALSE(left.CPipelineWnd::SetZoom(0));
  EXPECT_TRUE(left.CPipelineWnd::SetZoom(1.0005));
  EXPECT_EQ(left.GetZoom(), 1.0);
  EXPECT_DOUBLE_EQ(left.GetPixelsPerUnit(), 2.5);
  EXPECT_FALSE(left.CPipelineWnd::SetZoom(0.5));
  EXPECT_TRUE(left.CPipelineWnd::SetZoom(7));
  EXPECT_FALSE(left.CPipelineWnd::SetZoom(20));
  EXPECT_EQ(left.GetZoom(), 7);
}

TEST_F(PhantomLayout, FourViewsShowTheVolume) {
  COffscreenViewWindow host(256, 256);
  auto layout = CVisuLayout::New(&host);
  ASSERT_TRUE(layout->CreateLayout(nullptr, kFourRenderedViews, "", false));
  EXPECT_EQ(layout->GetLayoutType(), LYT_3DACS);
  ASSERT_EQ(layout->GetViews().size(), 4u);
  layout->SetVisuManager(&visu);
  ASSERT_TRUE(layout->Update());
  layout->Draw();
  SaveLayout(*layout, 256, 256, "phantom_layout");

  CPipeline2DOrtho* axial = FindOrtho(*layout, PL_Z);
  ASSERT_NE(axial, nullptr);
  EXPECT_EQ(axial->GetCurrentSlice(), 13);  // (0 + 27) >> 1
  axial->Render(true);
  pltest::Pixels p = pltest::Grab(axial->GetRenderWindow());
  ASSERT_EQ(p.width, 128);
  // The pixel at the centre of the view shows the voxel under it through the window/level.
  const double display[2] = {p.width / 2.0, p.height / 2.0};
  double world[3];
  axial->DisplayToWorld(display, world);
  vtkImageData* shown = axial->GetInput();
  ASSERT_NE(shown, nullptr);
  double origin[3], spacing[3];
  shown->GetOrigin(origin);
  shown->GetSpacing(spacing);
  const int i = static_cast<int>(std::floor((world[0] - origin[0]) / spacing[0]));
  const int j = static_cast<int>(std::floor((world[1] - origin[1]) / spacing[1]));
  double lo = 1e9, hi = -1e9;
  for (int dj = -1; dj <= 2; ++dj)
    for (int di = -1; di <= 2; ++di) {
      const double v = shown->GetScalarComponentAsDouble(i + di, j + dj, 0, 0);
      lo = std::min(lo, Grey(v, kWindow, kLevel));
      hi = std::max(hi, Grey(v, kWindow, kLevel));
    }
  const unsigned char* c = p.At(p.width / 2, p.height / 2);
  EXPECT_GE(c[0] + 2, lo);
  EXPECT_LE(c[0] - 2, hi);
  EXPECT_EQ(c[0], c[1]);
  EXPECT_EQ(c[1], c[2]);
  // The thin slice is the volume's voxel plane.
  EXPECT_EQ(shown->GetScalarComponentAsDouble(256, 256, 0, 0),
            phantom->GetScalarComponentAsDouble(256, 256, 13, 0));

  // Corner texts and letters: radiological axial view.
  CAnnotations* annotations = axial->GetAnnotations();
  ASSERT_NE(annotations, nullptr);
  EXPECT_EQ(annotations->GetCornerText(0).rfind("zoom: ", 0), 0u);
  EXPECT_EQ(annotations->GetCornerText(2), "65.00 mm");  // slice 13 at 5 mm
  COrientationLetters2D* letters = axial->GetOrientationLetters();
  ASSERT_NE(letters, nullptr);
  EXPECT_EQ(TextOverlayProbe::Shown(letters, 0), "R");
  EXPECT_EQ(TextOverlayProbe::Shown(letters, 1), "L");
  EXPECT_EQ(TextOverlayProbe::Shown(letters, 2), "P");
  EXPECT_EQ(TextOverlayProbe::Shown(letters, 3), "A");
}

// Each orthogonal view alone in a 256 x 256 canvas: the whole image fits, the letters are
// drawn, and the view is saved for a look.
TEST_F(PhantomLayout, SingleViewsFitAndShowTheirLetters) {
  struct Case {
    const char* type;
    int layout;
    const char* letters[4];  // left, right, bottom, top
  } cases[] = {
      {"PL_Z", LYT_2DZ, {"R", "L", "P", "A"}},
      {"PL_Y", LYT_2DY, {"R", "L", "F", "H"}},
      {"PL_X", LYT_2DX, {"A", "P", "F", "H"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    COffscreenViewWindow host(256, 256);
    auto layout = CVisuLayout::New(&host);
    ASSERT_TRUE(layout->CreateLayout(nullptr, OneViewLayout("LYT_3DACS", c.type), "", false));
    EXPECT_EQ(layout->GetLayoutType(), c.layout);
    layout->SetVisuManager(&visu);
    ASSERT_TRUE(layout->Update());
    auto* view = dynamic_cast<CPipeline2DOrtho*>(layout->GetViews().front());
    ASSERT_NE(view, nullptr);
    view->Render(true);
    COrientationLetters2D* letters = view->GetOrientationLetters();
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(TextOverlayProbe::Shown(letters, i), c.letters[i]) << i;
    EXPECT_GE(letters->GetCurrentFontSize(), letters->GetMinimumFontSize());
    EXPECT_GE(view->GetAnnotations()->GetCurrentFontSize(), 6);
    // No corner text runs through the rulers along the bottom and left edges.
    int shown = 0;
    for (int corner = 0; corner < 4; ++corner) {
      int box[4];
      if (!TextOverlayProbe::Box(view->GetAnnotations(), view->GetOverlayRenderer(), corner, box))
        continue;
      ++shown;
      for (int edge = 0; edge < 2; ++edge) {
        double r[6];
        view->GetScaleRuler()->GetRulerGeometry(edge)->GetBounds(r);
        const bool apart = box[2] < r[0] || box[0] > r[1] || box[3] < r[2] || box[1] > r[3];
        EXPECT_TRUE(apart) << "corner " << corner << " text " << box[0] << "," << box[1] << " - "
                           << box[2] << "," << box[3] << " meets ruler " << edge;
      }
    }
    EXPECT_GE(shown, 2);
    pltest::Pixels p = pltest::Grab(view->GetRenderWindow());
    pltest::SavePng(p, std::string("phantom_") + c.type);
  }
}

// The phantom stored turned half a turn about the patient's front-to-back axis (rows running
// to the patient's right, slices stepping down the head, as many scanners write their series)
// shows in each 2D view (orthogonal, oriented, panoramic and cross-section along the same arch)
// and in the 3D view as the same head stored upright: the same letters and the same pixels, not
// the picture turned over.
TEST_F(PhantomLayout, AHeadStoredTurnedShowsAsTheUprightOne) {
  int d[3];
  phantom->GetDimensions(d);
  // Odd counts of columns and slices, so that the middle column and slice of both storages are
  // the same voxels.
  const int nx = d[0] - 1 + d[0] % 2, ny = d[1], nz = d[2] - 1 + d[2] % 2;
  auto upright = vtkSmartPointer<vtkImageData>::New();
  auto turned = vtkSmartPointer<vtkImageData>::New();
  for (vtkImageData* image : {upright.Get(), turned.Get()}) {
    image->SetDimensions(nx, ny, nz);
    image->SetSpacing(phantom->GetSpacing());
    image->AllocateScalars(VTK_SHORT, 1);
  }
  for (int k = 0; k < nz; ++k)
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i) {
        const short v = static_cast<short>(phantom->GetScalarComponentAsDouble(i, j, k, 0));
        *static_cast<short*>(upright->GetScalarPointer(i, j, k)) = v;
        *static_cast<short*>(turned->GetScalarPointer(nx - 1 - i, j, nz - 1 - k)) = v;
      }

  struct Shown {
    std::vector<unsigned char> rgb;
    int width = 0, height = 0;
    std::string letters;
  };
  struct Kind {
    const char* layoutType;
    const char* viewType;
  } const kinds[] = {{"LYT_3DACS", "PL_Z"},      {"LYT_3DACS", "PL_Y"},
                     {"LYT_3DACS", "PL_X"},      {"LYT_3DACS", "PL_3D"},
                     {"LYT_OBLIQUE", "PL_Z"},    {"LYT_PANORAMIC", "PL_PANO"},
                     {"LYT_PANORAMIC", "PL_PATH"}};
  // An arch across the front half of the head, the same curve of the patient in both storages.
  const double* spacing = phantom->GetSpacing();
  const auto arch = [&](bool turnedStorage) {
    vtkNew<vtkPoints> points;
    for (int i = 0; i <= 20; ++i) {
      const double a = 3.14159265 * (0.15 + 0.7 * i / 20.0);
      const double x = 115 + 70 * std::cos(a), y = 130 - 80 * std::sin(a), z = 40;
      if (turnedStorage)
        points->InsertNextPoint((nx - 1) * spacing[0] - x, y, (nz - 1) * spacing[2] - z);
      else
        points->InsertNextPoint(x, y, z);
    }
    return vtkSmartPointer<vtkPoints>(points.Get());
  };
  const auto show = [&](vtkImageData* image, double rowX, const Kind& kind, Shown& out) {
    CStandaloneVisu turnedVisu;
    const double x[3] = {rowX, 0, 0}, y[3] = {0, 1, 0};
    turnedVisu.SetImage(image);
    turnedVisu.SetOrientation(x, y);
    turnedVisu.SetWindowLevel(kWindow, kLevel);
    turnedVisu.SetArchCurve(arch(rowX < 0));
    COffscreenViewWindow host(160, 160);
    auto layout = CVisuLayout::New(&host);
    ASSERT_TRUE(layout->CreateLayout(nullptr, OneViewLayout(kind.layoutType, kind.viewType), "",
                                     false));
    layout->SetVisuManager(&turnedVisu);
    ASSERT_TRUE(layout->Update());
    CPipelineWnd* view = layout->GetViews().front();
    if (auto* view3D = dynamic_cast<CPipeline3D*>(view)) view3D->SetRotationXYZ(-40, 60, 290);
    if (auto* view2D = dynamic_cast<CPipeline2D*>(view))
      if (COrientationLetters2D* letters = view2D->GetOrientationLetters())
        for (int i = 0; i < 4; ++i) out.letters += TextOverlayProbe::Shown(letters, i);
    view->Render(true);
    pltest::Pixels p = pltest::Grab(view->GetRenderWindow());
    out.width = p.width;
    out.height = p.height;
    out.rgb.assign(p.rgb->GetPointer(0), p.rgb->GetPointer(0) + 3 * p.width * p.height);
    pltest::SavePng(p, std::string("phantom_turned_storage_") + kind.viewType + "_" +
                           kind.layoutType + (rowX < 0 ? "_turned" : ""));
  };
  const auto difference = [](const Shown& a, const Shown& b, bool halfTurn) {
    double sum = 0;
    for (int y = 0; y < a.height; ++y)
      for (int x = 0; x < a.width; ++x)
        for (int c = 0; c < 3; ++c) {
          const int bx = halfTurn ? a.width - 1 - x : x, by = halfTurn ? a.height - 1 - y : y;
          sum += std::abs(a.rgb[3 * (y * a.width + x) + c] - b.rgb[3 * (by * a.width + bx) + c]);
        }
    return sum / (3.0 * a.width * a.height);
  };
  for (const Kind& kind : kinds) {
    const std::string name = std::string(kind.viewType) + " in " + kind.layoutType;
    SCOPED_TRACE(name);
    Shown a, b;
    show(upright, 1, kind, a);
    show(turned, -1, kind, b);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(a.rgb.size(), b.rgb.size());
    EXPECT_EQ(a.letters, b.letters);
    // The head is no picture that a half turn leaves alike, so the comparison tells them apart.
    const double same = difference(a, b, false), halfTurn = difference(a, b, true);
    std::printf("%s: %.2f mean difference, %.2f to the half-turned picture\n", name.c_str(),
                same, halfTurn);
    EXPECT_LT(same, 2.0);
    EXPECT_GT(halfTurn, 10.0);
  }
}

// The letters at the edges of the panoramic and cross-section views, and of the oblique page's
// views, stand clear of the marks at the ends of the cut lines (an 18-pixel tick and a disc at
// each end, and the discs beside the ends that turn the oblique page's lines), wherever the lines
// cross the view: with the lines through its middle, no letter's pixels meet a mark's.
TEST_F(PhantomLayout, TheLettersStandClearOfTheCutLinesEndMarks) {
  SetArchAcrossTheFront();
  // Two views side by side, 240 x 200 each: the panoramic and the cross-section as the curved page
  // has them, and two of the oblique page's views, whose lines have the discs that turn them.
  const auto sideBySide = [](const char* layoutType, const char* left, const char* right) {
    return std::string("<LayoutDescription><LayoutType type=\"") + layoutType + "\"/><Group>" +
           "<View type=\"" + left + "\" posX=\"0\" posY=\"0\" sizeX=\"0.5\" sizeY=\"1\"/>" +
           "<View type=\"" + right + "\" posX=\"0.5\" posY=\"0\" sizeX=\"0.5\" sizeY=\"1\"/>" +
           "</Group></LayoutDescription>";
  };
  for (const std::string& description : {sideBySide("LYT_PANORAMIC", "PL_PANO", "PL_PATH"),
                                          sideBySide("LYT_ORIENTED", "PL_O3", "PL_O1")}) {
    COffscreenViewWindow host(480, 200);
    auto layout = CVisuLayout::New(&host);
    ASSERT_TRUE(layout->CreateLayout(nullptr, description, "", false));
    layout->SetVisuManager(&visu);
    ASSERT_TRUE(layout->Update());
    ASSERT_EQ(layout->GetViews().size(), 2u);
    for (CPipelineWnd* shown : layout->GetViews()) {
      auto* view = dynamic_cast<CPipeline2D*>(shown);
      ASSERT_NE(view, nullptr);
      const std::string name = "type " + std::to_string(view->GetPipelineType());
      SCOPED_TRACE(name);
      ASSERT_TRUE(view->GetShowCutPlanes());
      view->Render(true);
      // Both lines through the view's middle, so that their ends lie at the letters' places.
      const double middle[2] = {240 / 2.0, 200 / 2.0};
      double centre[3];
      view->DisplayToWorld(middle, centre);
      view->PlaceCutLinesThrough(centre, centre);
      view->Render(true);
      pltest::SavePng(pltest::Grab(view->GetRenderWindow()), "letters_clear_" + std::to_string(view->GetPipelineType()));
      std::vector<std::array<double, 4>> marks;  // x0, y0, x1, y1 in viewport pixels
      for (int line = 0; line < 2; ++line) {
        double ends[2][3];
        ASSERT_TRUE(view->GetCutLineEnds(line, ends[0], ends[1]));
        for (int e = 0; e < 2; ++e) {
          const double* at = ends[e];
          const double* other = ends[1 - e];
          const double length = std::hypot(other[0] - at[0], other[1] - at[1]);
          ASSERT_GT(length, 0.0);
          const double tip[2] = {at[0] + CPipeline2D::kCutLineTickLength * (other[0] - at[0]) / length,
                                 at[1] + CPipeline2D::kCutLineTickLength * (other[1] - at[1]) / length};
          // The disc of radius 6 about the end, and the tick (a line 1.5 pixels wide).
          marks.push_back({at[0] - 6, at[1] - 6, at[0] + 6, at[1] + 6});
          marks.push_back({std::min(at[0], tip[0]) - 1.5, std::min(at[1], tip[1]) - 1.5,
                           std::max(at[0], tip[0]) + 1.5, std::max(at[1], tip[1]) + 1.5});
        }
        // The line's turning discs, where it has them: the box of each.
        vtkActor2D* turning = view->GetRotationHandleActor(line);
        auto* mapper = turning ? vtkPolyDataMapper2D::SafeDownCast(turning->GetMapper()) : nullptr;
        if (!mapper) continue;
        mapper->Update();
        vtkPolyData* discs = vtkPolyData::SafeDownCast(mapper->GetInputDataObject(0, 0));
        ASSERT_NE(discs, nullptr);
        const vtkIdType half = discs->GetNumberOfPoints() / 2;
        for (int d = 0; d < 2; ++d) {
          std::array<double, 4> box = {1e9, 1e9, -1e9, -1e9};
          for (vtkIdType i = d * half; i < (d + 1) * half; ++i) {
            const double* p = discs->GetPoint(i);
            box = {std::min(box[0], p[0]), std::min(box[1], p[1]), std::max(box[2], p[0]), std::max(box[3], p[1])};
          }
          marks.push_back(box);
        }
      }
      int letters = 0;
      for (int place = 0; place < 4; ++place) {
        int box[4];
        if (!TextOverlayProbe::Box(view->GetOrientationLetters(), view->GetOverlayRenderer(), place, box)) continue;
        ++letters;
        for (const auto& m : marks) {
          const bool apart = box[2] <= m[0] || box[0] >= m[2] || box[3] <= m[1] || box[1] >= m[3];
          EXPECT_TRUE(apart) << "letter " << TextOverlayProbe::Shown(view->GetOrientationLetters(), place)
                             << " at " << box[0] << "," << box[1] << " - " << box[2] << "," << box[3]
                             << " meets the mark " << m[0] << "," << m[1] << " - " << m[2] << "," << m[3];
        }
      }
      EXPECT_GE(letters, 2);
    }
  }
}

// The 3D view: both levels of detail, the level following the interaction driven by named
// events through the interactor, the crop box cutting the rendered volume.
TEST_F(PhantomLayout, ThreeDViewLevelsCropAndStyle) {
  // The view selects its levels itself (the automatic level-of-detail switch off).
  struct AutoLODOff {
    bool saved = VtkExtensionsAPI::GetAutoLODSwitch();
    AutoLODOff() {
      VtkExtensionsAPI::SetCopiedSwitches(false,
                                          VtkExtensionsAPI::GetOriginalImageSampleDistanceSwitch());
    }
    ~AutoLODOff() {
      VtkExtensionsAPI::SetCopiedSwitches(saved,
                                          VtkExtensionsAPI::GetOriginalImageSampleDistanceSwitch());
    }
  } autoLODOff;
  COffscreenViewWindow host(200, 200);
  auto layout = CVisuLayout::New(&host);
  ASSERT_TRUE(layout->CreateLayout(
      nullptr,
      "<LayoutDescription><LayoutType type=\"LYT_3DACS\"/><Group><View type=\"PL_3D\" posX=\"0\" "
      "posY=\"0\" sizeX=\"1\" sizeY=\"1\"/></Group></LayoutDescription>",
      "", false));
  EXPECT_EQ(layout->GetLayoutType(), LYT_3D_ORTHO);
  layout->SetVisuManager(&visu);
  ASSERT_TRUE(layout->Update());
  auto* view = dynamic_cast<CPipeline3D*>(layout->GetViews().front());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->GetCutPlaneKind(), 1);
  CVolumeLODs* lod = view->GetLevelsOfDetail();
  EXPECT_EQ(lod->GetLevelCount(), 2);
  EXPECT_EQ(lod->GetCurrentLevel(), 1);
  view->Render(true);
  pltest::Pixels before = pltest::Grab(view->GetRenderWindow());
  pltest::SavePng(before, "phantom_3D");
  auto lit = [](const pltest::Pixels& p) {
    int n = 0;
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x)
        if (p.At(x, y)[0] > 60) ++n;
    return n;
  };
  const int litBefore = lit(before);
  EXPECT_GT(litBefore, 2000);  // the phantom's bone is drawn

  // A left-button drag through the interactor rotates the camera on the interactive level.
  vtkRenderWindowInteractor* interactor = view->GetInteractor();
  int levelDuring = 0;
  double positionBefore[3];
  view->GetRenderer()->GetActiveCamera()->GetPosition(positionBefore);
  interactor->SetEventInformation(100, 100);
  interactor->InvokeEvent(vtkCommand::LeftButtonPressEvent);
  interactor->SetEventInformation(130, 105);
  interactor->InvokeEvent(vtkCommand::MouseMoveEvent);
  levelDuring = lod->GetCurrentLevel();
  interactor->InvokeEvent(vtkCommand::LeftButtonReleaseEvent);
  EXPECT_EQ(levelDuring, 2);
  EXPECT_EQ(lod->GetCurrentLevel(), 1);
  double positionAfter[3];
  view->GetRenderer()->GetActiveCamera()->GetPosition(positionAfter);
  EXPECT_GT(std::fabs(positionAfter[0] - positionBefore[0]) +
                std::fabs(positionAfter[1] - positionBefore[1]), 1.0);

  // The crop box goes on around the whole volume, which stays drawn; around half of the
  // volume it leaves fewer lit pixels (both seen from the turned camera).
  ASSERT_TRUE(view->EnableCropBox(true));
  EXPECT_TRUE(view->IsCropBoxEnabled());
  view->Render(true);
  const int litWhole = lit(pltest::Grab(view->GetRenderWindow()));
  EXPECT_GT(litWhole, 2000);
  double b[6];
  phantom->GetBounds(b);
  b[1] = (b[0] + b[1]) / 2;
  view->GetCropBox()->PlaceWidget(b);
  view->Render(true);
  const int litCropped = lit(pltest::Grab(view->GetRenderWindow()));
  EXPECT_LT(litCropped, litWhole * 0.8);
  EXPECT_TRUE(view->EnableCropBox(false));
  EXPECT_FALSE(view->IsCropBoxEnabled());
}

// The cross-section's "B" and "L" stand on the side of the picture that is buccal and lingual
// all along the arch, on both sides of its midline: a volume bright outside the arch (the
// cheek's side) and dark inside it (the tongue's), with the arch drawn from either end, stored
// upright or turned half a turn (rows to the patient's right, slices stepping down).
TEST(PathView, TheLettersNameTheSideOfTheArchTheyStandOn) {
  const int n[3] = {64, 64, 15};
  // The arch's circle, in patient millimetres (x to the left, y to the back): the incisors at
  // the front, y = 20.
  const double cx = 32, cy = 44, radius = 24;
  for (const double rowX : {1.0, -1.0})
    for (const bool rightToLeft : {true, false}) {
      SCOPED_TRACE(testing::Message() << (rowX > 0 ? "upright" : "turned") << ", arch drawn from the patient's "
                                      << (rightToLeft ? "right" : "left"));
      // Patient x, z of a voxel column or slice: the turned storage runs both the other way.
      const auto patientX = [&](double x) { return rowX > 0 ? x : (n[0] - 1) - x; };
      const auto patientZ = [&](double z) { return rowX > 0 ? z : (n[2] - 1) - z; };
      auto image = vtkSmartPointer<vtkImageData>::New();
      image->SetDimensions(n[0], n[1], n[2]);
      image->AllocateScalars(VTK_SHORT, 1);
      for (int k = 0; k < n[2]; ++k)
        for (int j = 0; j < n[1]; ++j)
          for (int i = 0; i < n[0]; ++i) {
            const double dx = patientX(i) - cx, dy = j - cy;
            *static_cast<short*>(image->GetScalarPointer(i, j, k)) =
                std::sqrt(dx * dx + dy * dy) > radius ? 1000 : 0;
          }
      vtkNew<vtkPoints> arch;
      for (int p = 0; p <= 20; ++p) {
        // Angle 0.15 pi lies on the patient's left (x above the centre), 0.85 pi on the right.
        const double t = rightToLeft ? 1.0 - p / 20.0 : p / 20.0;
        const double a = 3.14159265 * (0.15 + 0.7 * t);
        arch->InsertNextPoint(patientX(cx + radius * std::cos(a)), cy - radius * std::sin(a),
                              patientZ(7));
      }
      CStandaloneVisu archVisu;
      const double x[3] = {rowX, 0, 0}, y[3] = {0, 1, 0};
      archVisu.SetImage(image);
      archVisu.SetOrientation(x, y);
      archVisu.SetWindowLevel(1000, 500);
      archVisu.SetArchCurve(arch);
      COffscreenViewWindow host(160, 160);
      auto layout = CVisuLayout::New(&host);
      ASSERT_TRUE(layout->CreateLayout(nullptr, OneViewLayout("LYT_PANORAMIC", "PL_PATH"), "", false));
      layout->SetVisuManager(&archVisu);
      ASSERT_TRUE(layout->Update());
      auto* view = dynamic_cast<CPipeline2D*>(layout->GetViews().front());
      ASSERT_NE(view, nullptr);
      const int count = view->GetSliceCount();
      ASSERT_GT(count, 20);
      // Sections a quarter of the way from each end, either side of the midline.
      for (const int index : {count / 4, count / 2, count - 1 - count / 4}) {
        SCOPED_TRACE(testing::Message() << "section " << index << " of " << count);
        view->SetCurrentSlice(index, true);
        view->Render(true);
        const pltest::Pixels p = pltest::Grab(view->GetRenderWindow());
        const int left = p.At(p.width / 4, p.height / 2)[0];
        const int right = p.At(3 * p.width / 4, p.height / 2)[0];
        ASSERT_GT(std::abs(left - right), 200) << "the section does not cross the arch";
        EXPECT_EQ(TextOverlayProbe::Shown(view->GetOrientationLetters(), 0), left > right ? "B" : "L");
        EXPECT_EQ(TextOverlayProbe::Shown(view->GetOrientationLetters(), 1), left > right ? "L" : "B");
      }
    }
}

// A 2D view mirrors by the display-orientation flags and the volume's orientation; a volume
// without orientation never mirrors.
TEST(OrthoView, MirroringFollowsOrientation) {
  auto ramp = pltest::MakeRamp(32, 24, 16);
  // rowX -1: rows running to the patient's right, slices stepping down (a half turn about the
  // front-to-back axis); the horizontal flag off shows the picture half turned, as the
  // preferences page's preview does.
  struct Case {
    bool orientation;
    double rowX;
    bool horizontal;
    double sx, sy;
    const char *left, *top;
  } cases[] = {{true, 1, true, 1, -1, "R", "A"},   {true, 1, false, -1, 1, "L", "P"},
               {true, -1, true, -1, -1, "R", "A"}, {true, -1, false, 1, 1, "L", "P"},
               {false, 1, true, 1, 1, "", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "row x " << c.rowX << ", horizontal " << c.horizontal);
    CStandaloneVisu visu;
    visu.SetImage(ramp);
    const double x[3] = {c.rowX, 0, 0}, y[3] = {0, 1, 0};
    if (c.orientation) visu.SetOrientation(x, y);
    ViewDisplaySettings::Get().displayHorizontal = c.horizontal;
    COffscreenViewWindow host(128, 128);
    auto layout = CVisuLayout::New(&host);
    ASSERT_TRUE(layout->CreateLayout(
        nullptr,
        "<LayoutDescription><LayoutType type=\"LYT_3DACS\"/><Group><View type=\"PL_Z\" "
        "posX=\"0\" posY=\"0\" sizeX=\"1\" sizeY=\"1\"/></Group></LayoutDescription>",
        "", false));
    layout->SetVisuManager(&visu);
    ASSERT_TRUE(layout->Update());
    auto* view = dynamic_cast<CPipeline2DOrtho*>(layout->GetViews().front());
    EXPECT_EQ(view->GetFlipSigns()[0], c.sx);
    EXPECT_EQ(view->GetFlipSigns()[1], c.sy);
    EXPECT_EQ(TextOverlayProbe::Shown(view->GetOrientationLetters(), 0), c.left);
    if (c.orientation) {
      EXPECT_EQ(TextOverlayProbe::Shown(view->GetOrientationLetters(), 3), c.top);
    }
    view->Render(true);
    // The voxel column 0 (value rising with x) shows on the left unless mirrored.
    pltest::Pixels p = pltest::Grab(view->GetRenderWindow());
    const int left = p.At(30, 64)[0], right = p.At(98, 64)[0];
    if (c.sx > 0) {
      EXPECT_LT(left, right);
    }
    else EXPECT_GT(left, right);
    ViewDisplaySettings::Get().displayHorizontal = true;
  }
}

// The oblique, oriented, panoramic and path views on the phantom, each alone in a canvas: an
// image is shown (not blank) and the view is saved for a look.
TEST_F(PhantomLayout, OtherViewKindsShowTheVolume) {
  SetArchAcrossTheFront();
  struct Case {
    const char* layoutType;
    const char* viewType;
    int kind;
  } cases[] = {{"LYT_OBLIQUE", "PL_Z", PL_O3}, {"LYT_PANORAMIC", "PL_PANO", PL_PANO},
               {"LYT_PANORAMIC", "PL_PATH", PL_PATH}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.viewType);
    COffscreenViewWindow host(256, 256);
    auto layout = CVisuLayout::New(&host);
    ASSERT_TRUE(layout->CreateLayout(nullptr, OneViewLayout(c.layoutType, c.viewType), "", false));
    layout->SetVisuManager(&visu);
    ASSERT_TRUE(layout->Update());
    CPipelineWnd* view = layout->GetViews().front();
    EXPECT_EQ(view->GetPipelineType(), c.kind);
    view->Render(true);
    pltest::Pixels p = pltest::Grab(view->GetRenderWindow());
    int bright = 0;
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x)
        if (p.At(x, y)[0] > 150 && p.At(x, y)[1] > 150) ++bright;
    EXPECT_GT(bright, 200);
    pltest::SavePng(p, std::string("phantom_") + c.viewType + "_" + c.layoutType);
  }
}
