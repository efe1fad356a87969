// The orientation cube of the 3D view: its marker, and its camera following the view's camera
// turned by the volume's orientation, compared by pixels with the toolkit's own camera copy.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include <vtkActor.h>
#include <vtkAlgorithm.h>
#include <vtkAnnotatedCubeActor.h>
#include <vtkAssembly.h>
#include <vtkCallbackCommand.h>
#include <vtkMapper.h>
#include <vtkPropCollection.h>
#include <vtkCamera.h>
#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkPolyData.h>
#include <vtkProperty.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>
#include <vtkSmartPointer.h>
#include <vtkUnsignedCharArray.h>

#include "OffscreenViewWindow.h"
#include "TextOverlayProbe.h"
#include "PipelineTestSupport.h"
#include "visu/core/CVisuInterface.h"
#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/core/VisuGuiThread.h"
#include "visu/core/Volume3DCharger.h"
#include "visu/interaction/ScaleRuler.h"
#include "visu/pipelines/Annotations.h"
#include "visu/pipelines/OrientationWidget.h"
#include "visu/pipelines/Pipeline2D.h"
#include "visu/pipelines/Pipeline3D.h"
#include "visu/pipelines/VisuLayout.h"
#include "visu/pipelines/VisuTypes.h"

namespace {

// One window with an empty main renderer and the cube in its lower-left half.
struct CubeScene {
  explicit CubeScene(const double* orientation9) {
    window->SetSize(160, 160);
    window->SetOffScreenRendering(1);
    renderer->SetBackground(0, 0, 0);
    window->AddRenderer(renderer);
    interactor->SetRenderWindow(window);
    widget = vtkSmartPointer<COrientationWidget>::Take(COrientationWidget::New());
    widget->SetInteractor(interactor);
    widget->SetCurrentRenderer(renderer);
    widget->SetViewport(0, 0, 0.75, 0.75);
    widget->SetEnabled(1);
    widget->InteractiveOff();
    if (orientation9) setMatrix = widget->SetOrientationMatrix(orientation9);
  }
  // The cube seen with the main camera at `position`, looking at the origin.
  pltest::Pixels Shot(const double position[3], const double up[3]) {
    vtkCamera* camera = renderer->GetActiveCamera();
    camera->SetFocalPoint(0, 0, 0);
    camera->SetPosition(position[0], position[1], position[2]);
    camera->SetViewUp(up[0], up[1], up[2]);
    window->Render();
    return pltest::Grab(window);
  }
  vtkNew<vtkRenderWindow> window;
  vtkNew<vtkRenderer> renderer;
  vtkNew<vtkRenderWindowInteractor> interactor;
  vtkSmartPointer<COrientationWidget> widget;
  int setMatrix = -1;
};

bool CubeSameImage(const pltest::Pixels& a, const pltest::Pixels& b) {
  if (a.width != b.width || a.height != b.height) return false;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x)
      for (int c = 0; c < 3; ++c)
        if (std::abs(a.At(x, y)[c] - b.At(x, y)[c]) > 2) return false;
  return true;
}

int CubeLitPixels(const pltest::Pixels& p) {
  int n = 0;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      if (p.At(x, y)[0] + p.At(x, y)[1] + p.At(x, y)[2] > 30) ++n;
  return n;
}

}  // namespace

TEST(OrientationCube, MarkerFacesAndColours) {
  vtkSmartPointer<COrientationWidget> w =
      vtkSmartPointer<COrientationWidget>::Take(COrientationWidget::New());
  ASSERT_NE(w, nullptr);
  vtkAnnotatedCubeActor* cube = w->GetMarker();
  ASSERT_NE(cube, nullptr);
  EXPECT_EQ(w->GetOrientationMarker(), cube);
  EXPECT_STREQ(cube->GetXMinusFaceText(), "R");
  EXPECT_STREQ(cube->GetXPlusFaceText(), "L");
  EXPECT_STREQ(cube->GetYMinusFaceText(), "A");
  EXPECT_STREQ(cube->GetYPlusFaceText(), "P");
  EXPECT_STREQ(cube->GetZMinusFaceText(), "F");
  EXPECT_STREQ(cube->GetZPlusFaceText(), "H");
  EXPECT_EQ(cube->GetZFaceTextRotation(), -90.0);
  EXPECT_EQ(cube->GetCubeProperty()->GetInterpolation(), VTK_FLAT);
  EXPECT_EQ(cube->GetCubeProperty()->GetColor()[0], 0.2);
  double text[3];
  GetAnnotationTextColor(text);
  EXPECT_EQ(cube->GetTextEdgesProperty()->GetColor()[1], text[1]);
  w->SetFaceTexts("1", "2", nullptr, "4", "5", "6");
  EXPECT_STREQ(cube->GetXMinusFaceText(), "1");
  EXPECT_STREQ(cube->GetYMinusFaceText(), "A");
  EXPECT_STREQ(cube->GetZPlusFaceText(), "6");
  std::ostringstream description;
  w->PrintSelf(description, vtkIndent());
  EXPECT_NE(description.str().find("COrientationWidget $Revision: 1.0 $\n"), std::string::npos);
  // No renderer yet: the matrix is not taken.
  const double flip[9] = {-1, 0, 0, 0, 1, 0, 0, 0, 1};
  EXPECT_EQ(w->SetOrientationMatrix(flip), 0);
  EXPECT_EQ(w->GetOrientationMatrix(), nullptr);
}

// The cube's picture for an orientation and a main camera is the toolkit's plain picture for
// the camera turned by the orientation: identity changes nothing, a volume whose x runs to the
// patient's right shows "L" where the plain cube shows "R", a turned volume turns the cube; the
// plain cube's letters turn with the camera. After a disable and an enable the cube keeps
// following the orientation.
TEST(OrientationCube, CameraTurnedByTheOrientation) {
  const double up[3] = {0, 0, 1};
  struct Case {
    const char* name;
    double orientation[9];
    double camera[3];
    double plainCamera[3];
    double plainUp[3];
  } cases[] = {
      {"identity", {1, 0, 0, 0, 1, 0, 0, 0, 1}, {-10, -5, 3}, {-10, -5, 3}, {0, 0, 1}},
      {"x flipped", {-1, 0, 0, 0, 1, 0, 0, 0, 1}, {-10, 0, 0}, {10, 0, 0}, {0, 0, 1}},
      // Volume x along patient y, volume y along patient -x: not its own transpose.
      {"quarter turn", {0, 1, 0, -1, 0, 0, 0, 0, 1}, {-10, 2, 3}, {-2, -10, 3}, {0, 0, 1}},
      {"lying", {1, 0, 0, 0, 0, 1, 0, -1, 0}, {3, -10, 1}, {3, -1, -10}, {0, -1, 0}},
  };
  // The plain cube, whose camera the toolkit copies as it is.
  CubeScene plain(nullptr);
  const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  CubeScene oriented(identity);
  ASSERT_EQ(oriented.setMatrix, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(oriented.widget->SetOrientationMatrix(c.orientation), 1);
    EXPECT_EQ(oriented.widget->GetOrientationMatrix()->GetElement(1, 0), c.orientation[1]);
    const pltest::Pixels a = oriented.Shot(c.camera, up);
    EXPECT_GT(CubeLitPixels(a), 1000);
    EXPECT_TRUE(CubeSameImage(a, plain.Shot(c.plainCamera, c.plainUp)));
    if (c.name[0] == 'x') {
      pltest::SavePng(a, "orientation_cube_flipped");
      // ... and not the plain picture of the same camera.
      EXPECT_FALSE(CubeSameImage(a, plain.Shot(c.camera, up)));
    }
  }

  const double fromRight[3] = {-10, 0, 0}, fromFront[3] = {0, -10, 0}, fromLeft[3] = {10, 0, 0};
  const pltest::Pixels right = plain.Shot(fromRight, up);
  pltest::SavePng(right, "orientation_cube_plain");
  EXPECT_FALSE(CubeSameImage(right, plain.Shot(fromFront, up)));
  const pltest::Pixels left = plain.Shot(fromLeft, up);
  const double flip[9] = {-1, 0, 0, 0, 1, 0, 0, 0, 1};
  oriented.widget->SetOrientationMatrix(flip);
  EXPECT_TRUE(CubeSameImage(oriented.Shot(fromRight, up), left));
  oriented.widget->SetEnabled(0);
  EXPECT_EQ(CubeLitPixels(oriented.Shot(fromRight, up)), 0);
  oriented.widget->SetCurrentRenderer(oriented.renderer);
  oriented.widget->SetEnabled(1);
  EXPECT_TRUE(CubeSameImage(oriented.Shot(fromRight, up), left));
}

// The cube's letters are outlined by the toolkit's edge filter, which the toolkit's cube feeds
// anew at every render pass: the view's cube cuts them once, and again only when its letters
// change, and it looks as the toolkit's cube of the same letters does.
TEST(OrientationCube, LetterOutlinesCutOnlyWhenTheLettersChange) {
  const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  CubeScene oriented(identity);
  ASSERT_EQ(oriented.setMatrix, 1);
  vtkAnnotatedCubeActor* cube = oriented.widget->GetMarker();
  // The toolkit's own cube, made up as the view's, in the plain scene.
  CubeScene plain(nullptr);
  vtkNew<vtkAnnotatedCubeActor> toolkitCube;
  toolkitCube->GetCubeProperty()->DeepCopy(cube->GetCubeProperty());
  toolkitCube->GetTextEdgesProperty()->DeepCopy(cube->GetTextEdgesProperty());
  toolkitCube->SetXMinusFaceText("R");
  toolkitCube->SetXPlusFaceText("L");
  toolkitCube->SetYMinusFaceText("A");
  toolkitCube->SetYPlusFaceText("P");
  toolkitCube->SetZMinusFaceText("F");
  toolkitCube->SetZPlusFaceText("H");
  toolkitCube->SetZFaceTextRotation(cube->GetZFaceTextRotation());
  plain.widget->SetEnabled(0);
  plain.widget->SetOrientationMarker(toolkitCube);
  plain.widget->SetCurrentRenderer(plain.renderer);
  plain.widget->SetEnabled(1);

  int cuts = 0;
  vtkNew<vtkCallbackCommand> counter;
  counter->SetClientData(&cuts);
  counter->SetCallback(
      [](vtkObject*, unsigned long, void* data, void*) { ++*static_cast<int*>(data); });
  vtkNew<vtkPropCollection> parts;
  cube->GetAssembly()->GetActors(parts);
  int edgeFilters = 0;
  vtkCollectionSimpleIterator it;
  parts->InitTraversal(it);
  while (vtkProp* part = parts->GetNextProp(it)) {
    auto* actor = vtkActor::SafeDownCast(part);
    vtkAlgorithm* source =
        actor && actor->GetMapper() ? actor->GetMapper()->GetInputAlgorithm() : nullptr;
    if (source && source->IsA("vtkFeatureEdges")) {
      source->AddObserver(vtkCommand::StartEvent, counter);
      ++edgeFilters;
    }
  }
  ASSERT_EQ(edgeFilters, 1);
  const double up[3] = {0, 0, 1};
  const double cameras[3][3] = {{-10, -5, 3}, {10, 2, -4}, {3, -10, 1}};
  oriented.Shot(cameras[0], up);
  cuts = 0;
  for (const double* camera : cameras) {
    const pltest::Pixels a = oriented.Shot(camera, up);
    EXPECT_GT(CubeLitPixels(a), 1000);
    EXPECT_TRUE(CubeSameImage(a, plain.Shot(camera, up)));
  }
  EXPECT_EQ(cuts, 0);
  // New letters: placed and cut again, and drawn as the toolkit draws them.
  const pltest::Pixels before = oriented.Shot(cameras[0], up);
  oriented.widget->SetFaceTexts("RR", nullptr, "AA", nullptr, nullptr, nullptr);
  toolkitCube->SetXMinusFaceText("RR");
  toolkitCube->SetYMinusFaceText("AA");
  const pltest::Pixels after = oriented.Shot(cameras[0], up);
  EXPECT_GE(cuts, 1);
  EXPECT_FALSE(CubeSameImage(before, after));
  EXPECT_TRUE(CubeSameImage(after, plain.Shot(cameras[0], up)));
}

// A volume acquired turned (its x along the patient's posterior, its y towards the head) in a
// layout of four views: the letters of the axial view and the cube of the 3D view name patient
// directions, not the volume's axes; no letter runs through the rulers of the 2D views; a new
// annotation text size reaches the views through the preferences;
// screenshots of the four views.
TEST(OrientationCube, TurnedVolumeInALayout) {
  pltest::VolumeShape shape{48, 48, 24, {0.5, 0.5, 1.0}, 2000, 2000};
  CVisuVolume* volume = pltest::LoadVisuVolume(shape, [](int x, int y, int z) {
    const bool inside = x >= 12 && x < 36 && y >= 16 && y < 32 && z >= 6 && z < 18;
    return uint16_t(inside ? 1500 + 40 * x : 0);
  });
  ASSERT_NE(volume, nullptr);
  const double turned[6] = {0, 1, 0, 0, 0, 1};
  ASSERT_TRUE(volume->SetOrientation(turned));
  COffscreenViewWindow host(400, 400);
  std::unique_ptr<CVisuLayout> layout = pltest::OpenLayout(volume, host, pltest::kFourViewsLayout);
  ASSERT_NE(layout, nullptr);
  static_cast<AsyncVolume3DCharger*>(volume->GetLoader())->Wait();
  RunPendingVisuTasks(true);

  CPipeline3D* view = volume->GetManager()->FindPipeline3D(PL_3D);
  ASSERT_NE(view, nullptr);
  COrientationWidget* cube = view->GetOrientationWidget();
  ASSERT_NE(cube, nullptr);
  EXPECT_TRUE(cube->GetEnabled());
  EXPECT_FALSE(cube->GetInteractive());
  // The matrix's columns are the volume's directions: x along patient y.
  ASSERT_NE(cube->GetOrientationMatrix(), nullptr);
  EXPECT_EQ(cube->GetOrientationMatrix()->GetElement(1, 0), 1.0);
  EXPECT_EQ(cube->GetOrientationMatrix()->GetElement(2, 1), 1.0);
  view->Render(true);
  const pltest::Pixels p3 = pltest::Grab(view->GetRenderWindow());
  pltest::SavePng(p3, "orientation_cube_view3d");
  // The cube in the lower-left corner.
  int lit = 0;
  for (int y = 0; y < p3.height / 6; ++y)
    for (int x = 0; x < p3.width / 6; ++x)
      if (p3.At(x, y)[0] + p3.At(x, y)[1] + p3.At(x, y)[2] > 30) ++lit;
  EXPECT_GT(lit, 50);
  // The 3D view starts looking at the patient's front, head up: so does the cube's camera.
  vtkCamera* cubeCamera = cube->GetMarkerRenderer()->GetActiveCamera();
  double dop[3], up[3];
  cubeCamera->GetDirectionOfProjection(dop);
  cubeCamera->GetViewUp(up);
  EXPECT_NEAR(dop[1], 1.0, 1e-6);
  EXPECT_NEAR(up[2], 1.0, 1e-6);

  for (CPipelineWnd* v : layout->GetViews()) {
    auto* view2D = dynamic_cast<CPipeline2D*>(v);
    if (!view2D) continue;
    SCOPED_TRACE(view2D->GetPipelineType());
    view2D->Render(true);
    COrientationLetters2D* letters = view2D->GetOrientationLetters();
    ASSERT_NE(letters, nullptr);
    if (view2D->GetPipelineType() == PL_Z) {
      // The axial view shows the volume's x across and its y upwards: patient y and z.
      const std::string across =
          TextOverlayProbe::Shown(letters, 0) + TextOverlayProbe::Shown(letters, 1);
      const std::string upwards =
          TextOverlayProbe::Shown(letters, 2) + TextOverlayProbe::Shown(letters, 3);
      EXPECT_TRUE(across == "AP" || across == "PA") << across;
      EXPECT_TRUE(upwards == "FH" || upwards == "HF") << upwards;
    }
    int shown = 0;
    for (int i = 0; i < 4; ++i) {
      int box[4];
      if (!TextOverlayProbe::Box(letters, view2D->GetOverlayRenderer(), i, box)) continue;
      ++shown;
      for (int edge = 0; edge < 2; ++edge) {
        double r[6];
        view2D->GetScaleRuler()->GetRulerGeometry(edge)->GetBounds(r);
        EXPECT_TRUE(box[2] < r[0] || box[0] > r[1] || box[3] < r[2] || box[1] > r[3])
            << "letter " << i << " meets ruler " << edge;
      }
    }
    EXPECT_EQ(shown, 4);
    pltest::SavePng(pltest::Grab(view2D->GetRenderWindow()),
                    std::string("corner_texts_view_") + std::to_string(view2D->GetPipelineType()));
  }
  // A new annotation text size reaches the texts of every view through the preferences.
  const int size = GetAnnotationTextSize();
  SetAnnotationTextSize(2);
  CVisuPreferences::UpdateTextSize(volume, false);
  SetAnnotationTextSize(size);
  for (CPipelineWnd* v : layout->GetViews())
    if (auto* view2D = dynamic_cast<CPipeline2D*>(v)) {
      EXPECT_EQ(view2D->GetAnnotations()->GetMaximumLineHeight(), 0.07);
      EXPECT_EQ(view2D->GetOrientationLetters()->GetMaximumLineHeight(), 0.07);
    }
  pltest::CloseVolume(volume, layout);
}

// The display orientation the application writes reaches an axial view already shown once the
// preferences are refreshed: its mirror, its letters and its pixels follow, and the first
// choice given again restores the first picture.
TEST(OrientationLetters, DisplayOrientationReachesShownViews) {
  pltest::VolumeShape shape{48, 48, 24, {0.5, 0.5, 1.0}, 2000, 2000};
  CVisuVolume* volume = pltest::LoadVisuVolume(shape, [](int x, int, int) {
    return uint16_t(500 + 60 * x);  // brighter towards the patient's left
  });
  ASSERT_NE(volume, nullptr);
  const double upright[6] = {1, 0, 0, 0, 1, 0};
  ASSERT_TRUE(volume->SetOrientation(upright));
  SetDisplayOrientation(true, false);
  COffscreenViewWindow host(128, 128);
  std::unique_ptr<CVisuLayout> layout = pltest::OpenLayout(
      volume, host,
      "<LayoutDescription><LayoutType type=\"LYT_3DACS\"/><Group><View type=\"PL_Z\" posX=\"0\" "
      "posY=\"0\" sizeX=\"1\" sizeY=\"1\"/></Group></LayoutDescription>");
  ASSERT_NE(layout, nullptr);
  auto* view = dynamic_cast<CPipeline2D*>(layout->GetViews().front());
  ASSERT_NE(view, nullptr);
  struct Case {
    bool frontToBack, headToFeet;
    double sx, sy;
    const char *left, *top;
  } cases[] = {{true, false, 1, -1, "R", "A"},
               {false, false, -1, 1, "L", "P"},
               {false, true, -1, -1, "L", "A"},
               {true, true, 1, 1, "R", "P"},
               {true, false, 1, -1, "R", "A"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "front to back " << c.frontToBack << ", head to feet "
                                    << c.headToFeet);
    SetDisplayOrientation(c.frontToBack, c.headToFeet);
    CVisuPreferences::UpdateDisplayOrientation(volume, true);
    EXPECT_EQ(view->GetFlipSigns()[0], c.sx);
    EXPECT_EQ(view->GetFlipSigns()[1], c.sy);
    EXPECT_EQ(TextOverlayProbe::Shown(view->GetOrientationLetters(), 0), c.left);
    EXPECT_EQ(TextOverlayProbe::Shown(view->GetOrientationLetters(), 3), c.top);
    const pltest::Pixels p = pltest::Grab(view->GetRenderWindow());
    const int left = p.At(40, 64)[0], right = p.At(88, 64)[0];
    if (c.sx > 0) {
      EXPECT_LT(left, right);
    } else {
      EXPECT_GT(left, right);
    }
  }
  SetDisplayOrientation(true, false);
  pltest::CloseVolume(volume, layout);
}

// The cube stays whole inside its corner of the 3D view, a few pixels clear of the view's edges
// (where the view's frame is drawn), whatever way the view is turned and whatever the view's
// shape: the corners of the cube as its renderer projects them.
TEST(OrientationCube, WholeInsideTheViewsCorner) {
  pltest::VolumeShape shape{32, 32, 16, {0.5, 0.5, 1.0}, 2000, 2000};
  const double upright[6] = {1, 0, 0, 0, 1, 0};
  const int sizes[][2] = {{400, 400}, {900, 300}, {260, 700}};
  for (const auto& hostSize : sizes) {
    SCOPED_TRACE(std::to_string(hostSize[0]) + "x" + std::to_string(hostSize[1]));
    CVisuVolume* volume =
        pltest::LoadVisuVolume(shape, [](int, int, int) { return uint16_t(1500); });
    ASSERT_NE(volume, nullptr);
    ASSERT_TRUE(volume->SetOrientation(upright));
    COffscreenViewWindow host(hostSize[0], hostSize[1]);
    std::unique_ptr<CVisuLayout> layout = pltest::OpenLayout(volume, host, pltest::kFourViewsLayout);
    ASSERT_NE(layout, nullptr);
    static_cast<AsyncVolume3DCharger*>(volume->GetLoader())->Wait();
    RunPendingVisuTasks(true);
    CPipeline3D* view = volume->GetManager()->FindPipeline3D(PL_3D);
    ASSERT_NE(view, nullptr);
    COrientationWidget* cube = view->GetOrientationWidget();
    ASSERT_TRUE(cube && cube->GetEnabled());
    vtkRenderer* marker = cube->GetMarkerRenderer();
    vtkCamera* camera = view->GetRenderer()->GetActiveCamera();
    const double focal[3] = {0, 0, 0};
    // Face-on, edge-on and corner-on.
    const double directions[][3] = {{0, -1, 0}, {1, -1, 0}, {1, -1, 1}, {-1, 1, -1}, {1, 1, 1}};
    for (const auto& d : directions) {
      SCOPED_TRACE(std::to_string(d[0]) + "," + std::to_string(d[1]) + "," + std::to_string(d[2]));
      camera->SetFocalPoint(focal);
      camera->SetPosition(100 * d[0], 100 * d[1], 100 * d[2]);
      camera->SetViewUp(d[2] == 0 ? 0 : -d[0], 0, 1);
      camera->OrthogonalizeViewUp();
      view->Render(true);
      const int* window = view->GetRenderWindow()->GetSize();
      double b[6];
      cube->GetMarker()->GetBounds(b);
      double lo[2] = {1e9, 1e9}, hi[2] = {-1e9, -1e9};
      for (int i = 0; i < 8; ++i) {
        marker->SetWorldPoint(b[i & 1], b[2 + ((i >> 1) & 1)], b[4 + ((i >> 2) & 1)], 1.0);
        marker->WorldToDisplay();
        const double* p = marker->GetDisplayPoint();
        for (int k = 0; k < 2; ++k) {
          lo[k] = std::min(lo[k], p[k]);
          hi[k] = std::max(hi[k], p[k]);
        }
      }
      EXPECT_GE(lo[0], 4.0);
      EXPECT_GE(lo[1], 4.0);
      EXPECT_LE(hi[0], window[0] - 4.0);
      EXPECT_LE(hi[1], window[1] - 4.0);
      // Not a speck: the cube stays readable.
      EXPECT_GT(hi[1] - lo[1], 15.0);
    }
    pltest::CloseVolume(volume, layout);
  }
}
