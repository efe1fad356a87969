// Which side of the patient each 2D view shows at its top and on its left, for volumes stored
// in the frames scanners write: upright, turned, rows running anterior, gantry-tilted, rolled.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <vtkCamera.h>
#include <vtkImageData.h>
#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkSmartPointer.h>

#include "OffscreenViewWindow.h"
#include "PipelineTestSupport.h"
#include "StandaloneVisu.h"
#include "TextOverlayProbe.h"
#include "visu/interaction/Transform.h"
#include "visu/pipelines/Annotations.h"
#include "visu/pipelines/Pipeline2D.h"
#include "visu/pipelines/Pipeline2DCurved.h"
#include "visu/pipelines/VisuLayout.h"
#include "visu/pipelines/PipelineWnd.h"

namespace {

constexpr double kDegree = 3.14159265358979323846 / 180.0;

// The letter of the patient direction nearest to `d` (patient coordinates: x to the left, y to
// the back, z to the head).
std::string LetterOf(const double d[3]) {
  static const char* const kLetters[6] = {"L", "R", "P", "A", "H", "F"};
  int k = 0;
  for (int i = 1; i < 3; ++i)
    if (std::fabs(d[i]) > std::fabs(d[k])) k = i;
  return kLetters[2 * k + (d[k] >= 0 ? 0 : 1)];
}

struct Sides {
  std::string left, top;              // the patient sides the camera shows there
  std::string letterLeft, letterTop;  // the letters the view writes there
};

// What the view's camera shows from the middle of its right edge to the middle of its left edge
// and from its bottom to its top, taken from the renderer back through the view's transform and
// the volume's direction cosines into the patient.
Sides SidesOf(CPipeline2D* view, const double* D) {
  view->Render(true);
  vtkRenderer* renderer = view->GetRenderer();
  const int* size = renderer->GetSize();
  const auto world = [&](double x, double y, double out[3]) {
    renderer->SetDisplayPoint(x, y, 0.5);
    renderer->DisplayToWorld();
    const double* w = renderer->GetWorldPoint();
    for (int i = 0; i < 3; ++i) out[i] = w[i] / w[3];
  };
  const auto patientOf = [&](const double from[3], const double to[3]) {
    double v[4] = {to[0] - from[0], to[1] - from[1], to[2] - from[2], 0}, volume[4], p[3];
    view->GetViewTransform()->GetMatrix()->MultiplyPoint(v, volume);
    for (int r = 0; r < 3; ++r) p[r] = D[3 * r] * volume[0] + D[3 * r + 1] * volume[1] + D[3 * r + 2] * volume[2];
    return LetterOf(p);
  };
  double l[3], r[3], b[3], t[3];
  world(0, size[1] / 2.0, l);
  world(size[0] - 1, size[1] / 2.0, r);
  world(size[0] / 2.0, 0, b);
  world(size[0] / 2.0, size[1] - 1, t);
  Sides s;
  s.left = patientOf(r, l);
  s.top = patientOf(b, t);
  s.letterLeft = TextOverlayProbe::Shown(view->GetOrientationLetters(), 0);
  s.letterTop = TextOverlayProbe::Shown(view->GetOrientationLetters(), 3);
  return s;
}

std::string OneView(const char* layoutType, const char* viewType) {
  return std::string("<LayoutDescription><LayoutType type=\"") + layoutType +
         "\"/><Group><View type=\"" + viewType +
         "\" posX=\"0\" posY=\"0\" sizeX=\"1\" sizeY=\"1\"/></Group></LayoutDescription>";
}

struct Frame {
  const char* name;
  double row[3], column[3];
};

// Rows and columns of the slices (the normal is their cross product, the way the slices step).
Frame Tilted(const char* name, double degrees, bool turned = false) {
  const double c = std::cos(degrees * kDegree), s = std::sin(degrees * kDegree);
  return {name, {turned ? -1.0 : 1.0, 0, 0}, {0, c, s}};
}

const Frame kFrames[] = {
    {"upright", {1, 0, 0}, {0, 1, 0}},
    {"rows to the right, slices stepping down", {-1, 0, 0}, {0, 1, 0}},
    {"rows running anterior, slices stepping down", {1, 0, 0}, {0, -1, 0}},
    Tilted("tilted 0.1 degrees about left-right", 0.1),
    Tilted("tilted 18.5 degrees about left-right", 18.5),
    Tilted("tilted 30 degrees about left-right", 30),
    Tilted("tilted -20 degrees about left-right", -20),
    Tilted("rows to the right, slices stepping down, tilted 15 degrees", 15, true),
    {"rolled 10 degrees about front-to-back", {std::cos(10 * kDegree), 0, std::sin(10 * kDegree)}, {0, 1, 0}},
};

}  // namespace

// Every storage of the head reads as an upright one: the axial with the patient's right on the
// left and the face at the top, the coronal with the right on the left and the head at the top,
// the sagittal with the face on the left and the head at the top, in the orthogonal views and in
// the oblique page's views; the letters of both pages say the sides the picture shows.
TEST(ViewSides, EveryFrameShowsThePatientAsAnUprightSeries) {
  auto image = pltest::MakeRamp(24, 24, 12);
  struct Kind {
    const char *layoutType, *viewType;
    const char *left, *top;
  } const kinds[] = {{"LYT_3DACS", "PL_Z", "R", "A"},   {"LYT_3DACS", "PL_Y", "R", "H"},
                     {"LYT_3DACS", "PL_X", "A", "H"},   {"LYT_OBLIQUE", "PL_Z", "R", "A"},
                     {"LYT_OBLIQUE", "PL_Y", "R", "H"}, {"LYT_OBLIQUE", "PL_X", "A", "H"}};
  for (const Frame& frame : kFrames) {
    for (const Kind& kind : kinds) {
      SCOPED_TRACE(testing::Message() << frame.name << ", " << kind.layoutType << " "
                                      << kind.viewType);
      CStandaloneVisu visu;
      visu.SetImage(image);
      visu.SetOrientation(frame.row, frame.column);
      double D[9];
      ASSERT_TRUE(visu.GetOrientation(D));
      COffscreenViewWindow host(96, 96);
      auto layout = CVisuLayout::New(&host);
      ASSERT_TRUE(layout->CreateLayout(nullptr, OneView(kind.layoutType, kind.viewType), "", false));
      layout->SetVisuManager(&visu);
      ASSERT_TRUE(layout->Update());
      auto* view = dynamic_cast<CPipeline2D*>(layout->GetViews().front());
      ASSERT_NE(view, nullptr);
      const Sides s = SidesOf(view, D);
      EXPECT_EQ(s.left, kind.left);
      EXPECT_EQ(s.top, kind.top);
      EXPECT_EQ(s.letterLeft, kind.left);
      EXPECT_EQ(s.letterTop, kind.top);
    }
  }
}

// The panoramic view and the cross-sections along the arch show the crowns above the roots (the
// head at the top) for a volume whose slices step down, tilted or not, as for an upright one.
TEST(ViewSides, ArchViewsShowTheHeadAtTheTopOfEveryFrame) {
  auto image = pltest::MakeRamp(24, 24, 12);
  vtkNew<vtkPoints> arch;
  for (int i = 0; i <= 20; ++i) {
    const double a = 3.14159265 * (0.15 + 0.7 * i / 20.0);
    arch->InsertNextPoint(11.5 + 9 * std::cos(a), 14 - 9 * std::sin(a), 6);
  }
  for (const Frame& frame : kFrames) {
    for (const char* viewType : {"PL_PANO", "PL_PATH"}) {
      SCOPED_TRACE(testing::Message() << frame.name << ", " << viewType);
      CStandaloneVisu visu;
      visu.SetImage(image);
      visu.SetOrientation(frame.row, frame.column);
      visu.SetArchCurve(arch);
      double D[9];
      ASSERT_TRUE(visu.GetOrientation(D));
      COffscreenViewWindow host(96, 96);
      auto layout = CVisuLayout::New(&host);
      ASSERT_TRUE(layout->CreateLayout(nullptr, OneView("LYT_PANORAMIC", viewType), "", false));
      layout->SetVisuManager(&visu);
      ASSERT_TRUE(layout->Update());
      auto* view = dynamic_cast<CPipeline2D*>(layout->GetViews().front());
      ASSERT_NE(view, nullptr);
      view->Render(true);
      // The image's y is the volume's z: the camera's up, through the volume's frame.
      double up[3];
      view->GetRenderer()->GetActiveCamera()->GetViewUp(up);
      const double towardTop[3] = {D[2] * up[1], D[5] * up[1], D[8] * up[1]};
      EXPECT_EQ(LetterOf(towardTop), "H");
    }
  }
}
