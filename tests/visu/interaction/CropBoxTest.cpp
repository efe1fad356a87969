// The crop box: face moves, translation and rotation of the shared data; its section in an
// oriented 2D view of a real layout, dragged through the view's interactor by named events.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include <vtkImageData.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkSmartPointer.h>

#include "../pipelines/PipelineTestSupport.h"
#include "OffscreenViewWindow.h"
#include "visu/core/CContextVolume.h"
#include "visu/core/CLut2D.h"
#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/core/CropBoxData.h"
#include "visu/core/VisuGuiThread.h"
#include "visu/interaction/CropCallback2D.h"
#include "visu/interaction/CutPlanes.h"
#include "visu/pipelines/Pipeline2DOblique.h"
#include "visu/pipelines/VisuLayout.h"
#include "visu/pipelines/VisuTypes.h"
#include "EndEventRecorder.h"

namespace {

// A box over voxels 0..20 x 0..10 x 0..6.
std::shared_ptr<CropBoxData> MakeBox() {
  const double p[18] = {0, 5, 3, 20, 5, 3, 10, 0, 3, 10, 10, 3, 10, 5, 0, 10, 5, 6};
  return std::make_shared<CropBoxData>(p);
}

struct CountingObserver : CropBoxObs {
  int calls = 0;
  void OnCropBoxChanged() override { ++calls; }
};

// Half the distance between the faces of each pair.
void HalfSizes(const CropBoxData& box, double half[3]) {
  const auto& p = box.GetFacePoints();
  for (int k = 0; k < 3; ++k)
    half[k] = 0.5 * std::hypot(p[3 * (2 * k + 1)] - p[6 * k], p[3 * (2 * k + 1) + 1] - p[6 * k + 1],
                               p[3 * (2 * k + 1) + 2] - p[6 * k + 2]);
}

void ExpectPoints(const CropBoxData& box, const double expected[18]) {
  for (int i = 0; i < 18; ++i) EXPECT_NEAR(box.GetFacePoints()[i], expected[i], 1e-9) << i;
}

}  // namespace

TEST(CropBoxData, FaceMovesDragTheSidesByHalfAndStopBeforeTheOppositeFace) {
  auto box = MakeBox();
  CountingObserver observer;
  box->AddObserver(&observer);
  double n[3];
  box->GetFaceNormal(1, n);  // inward: towards face 0
  EXPECT_DOUBLE_EQ(n[0], -1.0);

  // Face 1 (high x) pulled out by 10: the sides follow by 5, face 0 stays. The part of the drag
  // across the face's normal is ignored.
  const double drag[3] = {10, 4, -2};
  ASSERT_TRUE(box->MoveFace(drag, 1));
  const double grown[18] = {0, 5, 3, 30, 5, 3, 15, 0, 3, 15, 10, 3, 15, 5, 0, 15, 5, 6};
  ExpectPoints(*box, grown);
  EXPECT_EQ(observer.calls, 1);

  // Face 2 (low y) dragged far past face 3: it stops one voxel before it.
  const double across[3] = {0, 50, 0};
  ASSERT_TRUE(box->MoveFace(across, 2));
  EXPECT_NEAR(box->GetFacePoints()[3 * 2 + 1], 9.0, 1e-9);
  EXPECT_NEAR(box->GetFacePoints()[3 * 3 + 1], 10.0, 1e-9);
  double half[3];
  HalfSizes(*box, half);
  EXPECT_NEAR(half[1], 0.5, 1e-9);
  for (int f = 0; f < 6; ++f) {
    box->GetFaceNormal(f, n);
    EXPECT_TRUE(std::isfinite(n[0]) && std::isfinite(n[1]) && std::isfinite(n[2]));
  }
  // Pushing further in does nothing; pulling out still works.
  ASSERT_TRUE(box->MoveFace(across, 2));
  EXPECT_NEAR(box->GetFacePoints()[3 * 2 + 1], 9.0, 1e-9);
  const double back[3] = {0, -4, 0};
  ASSERT_TRUE(box->MoveFace(back, 2));
  EXPECT_NEAR(box->GetFacePoints()[3 * 2 + 1], 5.0, 1e-9);
  EXPECT_FALSE(box->MoveFace(back, 6));
  box->RemoveObserver(&observer);
}

TEST(CropBoxData, TranslationMovesEveryFaceAndRotationKeepsTheCentre) {
  auto box = MakeBox();
  const double d[3] = {1.5, -2, 4};
  box->Translate(d);
  const double moved[18] = {1.5, 3, 7, 21.5, 3, 7, 11.5, -2, 7, 11.5, 8, 7, 11.5, 3, 4, 11.5, 3, 10};
  ExpectPoints(*box, moved);

  // A quarter turn about z with a translation that must be ignored.
  const double turn[16] = {0, -1, 0, 100, 1, 0, 0, 200, 0, 0, 1, 300, 0, 0, 0, 1};
  double before[3], after[3];
  box->GetCenter(before);
  box->Rotate(turn);
  box->GetCenter(after);
  for (int a = 0; a < 3; ++a) EXPECT_NEAR(after[a], before[a], 1e-9);
  // Face 1 was 10 along +x from the centre; it is now 10 along +y.
  EXPECT_NEAR(box->GetFacePoints()[3], before[0], 1e-9);
  EXPECT_NEAR(box->GetFacePoints()[4], before[1] + 10, 1e-9);
  double half[3];
  HalfSizes(*box, half);
  EXPECT_NEAR(half[0], 10, 1e-9);
  EXPECT_NEAR(half[1], 5, 1e-9);
  box->ApplyTransform(nullptr);  // nothing
  EXPECT_NEAR(box->GetFacePoints()[4], before[1] + 10, 1e-9);
}

// --- the 2D crop box in an oriented view ----------------------------------------------------

namespace {

const char kOrientedLayout[] =
    "<LayoutDescription><LayoutType type=\"LYT_ORIENTED\"/><Group>"
    "<View type=\"PL_Z\" posX=\"0\" posY=\"0\" sizeX=\"1\" sizeY=\"1\"/>"
    "</Group></LayoutDescription>";

// A 40 x 32 x 20 volume (spacing 0.5, 0.5, 1) in one axial oriented view of 200 x 200 pixels.
class CropBox2DTest : public ::testing::Test {
 protected:
  void SetUp() override {
    volume = pltest::LoadVisuVolume({40, 32, 20, {0.5, 0.5, 1.0}, 200, 400},
                                    [](int, int, int) { return uint16_t(400); });
    ASSERT_NE(volume, nullptr);
    manager = volume->GetManager();
    layout = pltest::OpenLayout(volume, host, kOrientedLayout);
    ASSERT_NE(layout, nullptr);
    view = dynamic_cast<CPipeline2DOrient*>(manager->FindPipeline2D(PL_O3));
    ASSERT_NE(view, nullptr);
    view->Render(true);
    data = manager->GetCropBoxData().lock();
    ASSERT_NE(data, nullptr);
    // Shrink the box to voxels 10..30 x 8..24 so that the image shows around it.
    const double box[18] = {10, 16, 9.5, 30, 16, 9.5, 20, 8, 9.5, 20, 24, 9.5, 20, 16, 0, 20, 16, 19};
    data->SetFacePoints(box);
    ASSERT_TRUE(view->EnableCropBox(true));
    crop = view->GetCropCallback();
    ASSERT_NE(crop, nullptr);
    EXPECT_TRUE(view->IsCropBoxEnabled());
    endEvent = std::make_unique<visutest::EndEventRecorder>(manager->GetEventMonitor());
    view->Render(true);
  }
  void TearDown() override {
    if (view) {
      EXPECT_TRUE(view->EnableCropBox(false));
    }
    endEvent.reset();  // off the manager's event before the manager goes
    pltest::CloseVolume(volume, layout);
  }
  void Raise(unsigned long event, int x, int y) {
    pltest::RaiseAt(view->GetInteractor(), event, x, y);
  }
  void DisplayOf(const std::array<double, 3>& p, int& x, int& y) {
    double d[3];
    view->WorldToDisplay(p.data(), d);
    x = static_cast<int>(std::lround(d[0]));
    y = static_cast<int>(std::lround(d[1]));
  }
  int HandleOfFace(int face) {
    for (int k = 0; k < 4; ++k)
      if (crop->GetBox().GetHandleFace(k) == face) return k;
    return -1;
  }

  COffscreenViewWindow host{200, 200};
  CVisuVolume* volume = nullptr;
  CVisuManager* manager = nullptr;
  std::unique_ptr<CVisuLayout> layout;
  CPipeline2DOrient* view = nullptr;
  std::shared_ptr<CropBoxData> data;
  CropCallback2D* crop = nullptr;  // the view's
  std::unique_ptr<visutest::EndEventRecorder> endEvent;
};

}  // namespace

TEST_F(CropBox2DTest, SectionHasAHandleOnEachSideFaceAndShadesOutside) {
  CropBox2D& box = crop->GetBox();
  ASSERT_TRUE(box.IsBoxCut());
  std::vector<int> faces;
  for (int k = 0; k < 4; ++k) faces.push_back(box.GetHandleFace(k));
  EXPECT_EQ(faces, (std::vector<int>{0, 1, 2, 3}));  // the x and y faces of an axial view
  // The shade darkens the image outside the box only.
  int inX, inY, outX, outY;
  DisplayOf(box.GetEdgeCentre(HandleOfFace(0)), outX, outY);
  inX = outX + 15;
  inY = outY;
  outX -= 15;
  const pltest::Pixels pixels = pltest::Grab(view->GetRenderWindow());
  pltest::SavePng(pixels, "crop_box_oriented_axial");
  EXPECT_LT(pixels.At(outX, outY)[0] + 20, pixels.At(inX, inY)[0]);

  // A box moved off the view's plane: the frame goes and the whole image is shaded.
  const double up[3] = {0, 0, 30};
  data->Translate(up);
  EXPECT_FALSE(box.IsBoxCut());
  EXPECT_EQ(box.HitTest(view->GetOverlayRenderer(), inX, inY), 5);
}

TEST_F(CropBox2DTest, DraggingAHandleMovesItsFaceAndBlocksTheStyleUntilRelease) {
  CropBox2D& box = crop->GetBox();
  const int handle = HandleOfFace(1);  // high x
  ASSERT_GE(handle, 0);
  int x, y;
  DisplayOf(box.GetEdgeCentre(handle), x, y);
  const double levelBefore = manager->GetLut2D()->GetLevel();

  // Hovering over the handle shows the move cursor.
  Raise(vtkCommand::MouseMoveEvent, x, y);
  EXPECT_EQ(view->GetRenderWindow()->GetCurrentCursor(), kCursorMove);

  Raise(vtkCommand::LeftButtonPressEvent, x, y);
  ASSERT_EQ(crop->GetHitCode(), handle);
  const double pixelsPerVoxel = view->GetPixelsPerUnit() * 0.5;
  const int step = static_cast<int>(std::lround(4 * pixelsPerVoxel));  // about four voxels
  Raise(vtkCommand::MouseMoveEvent, x + step, y + 30);
  Raise(vtkCommand::LeftButtonReleaseEvent, x + step, y + 30);
  EXPECT_EQ(crop->GetHitCode(), 5);
  EXPECT_EQ(endEvent->events, std::vector<int>{1});
  // The interactor style never saw the drag: window and level unchanged.
  EXPECT_DOUBLE_EQ(manager->GetLut2D()->GetLevel(), levelBefore);

  const auto& p = data->GetFacePoints();
  const double moved = p[3] - 30;  // face 1's x
  EXPECT_GT(std::fabs(moved), 3.0);
  EXPECT_LT(std::fabs(moved), 5.0);
  EXPECT_NEAR(p[0], 10, 1e-9);            // face 0 stays
  EXPECT_NEAR(p[6], 20 + moved / 2, 1e-6);  // the sides follow by half
  EXPECT_NEAR(p[4], 16, 1e-9);            // the vertical part of the drag is ignored

  // Dragging the frame moves the whole box; a press beside the box passes on to the style.
  int fx, fy;
  const auto& a = box.GetEdgeCentre(HandleOfFace(2));
  const auto& b = box.GetEdgeCentre(HandleOfFace(0));
  DisplayOf({0.5 * (a[0] + b[0]), a[1], 0}, fx, fy);  // on the low-y edge, off its handle
  // The frame is a one-pixel line: the press lands on it or on a neighbouring pixel row.
  for (int dy : {0, 1, -1}) {
    Raise(vtkCommand::LeftButtonPressEvent, fx, fy + dy);
    if (crop->GetHitCode() == 4) {
      fy += dy;
      break;
    }
  }
  ASSERT_EQ(crop->GetHitCode(), 4);
  const std::array<double, 18> before = data->GetFacePoints();
  Raise(vtkCommand::MouseMoveEvent, fx, fy - 2 * step);
  Raise(vtkCommand::LeftButtonReleaseEvent, fx, fy - 2 * step);
  double shift[3];
  for (int c = 0; c < 3; ++c) shift[c] = data->GetFacePoints()[c] - before[c];
  EXPECT_GT(std::fabs(shift[1]), 5.0);
  for (int f = 1; f < 6; ++f)
    for (int c = 0; c < 3; ++c)
      EXPECT_NEAR(data->GetFacePoints()[3 * f + c] - before[3 * f + c], shift[c], 1e-9);

  Raise(vtkCommand::LeftButtonPressEvent, 3, 3);
  EXPECT_EQ(crop->GetHitCode(), 5);
  Raise(vtkCommand::LeftButtonReleaseEvent, 3, 3);
}

// --- the crop box turned with the oriented planes -------------------------------------------

// The oriented planes stand in the scene, in millimetres, while the box is kept in voxels: with
// voxels of 0.5 x 0.5 x 1 mm and the volume away from the scene's origin, a turned box (by the
// turns of the views, or made anew by a reset) keeps each pair of faces square to its plane, its
// centre and its sizes in millimetres, and each oriented view still cuts it in a rectangle.
TEST(OrientedCropBox, TurnsWithThePlanesInMillimetres) {
  CVisuVolume* volume = pltest::LoadVisuVolume({40, 32, 20, {0.5, 0.5, 1.0}, 200, 400},
                                               [](int, int, int) { return uint16_t(400); });
  ASSERT_NE(volume, nullptr);
  CVisuManager* manager = volume->GetManager();
  auto* image = vtkImageData::SafeDownCast(volume->GetOutputPort(2, 0));
  ASSERT_NE(image, nullptr);
  const double origin[3] = {-37.5, 12.25, 80.0}, spacing[3] = {0.5, 0.5, 1.0};
  image->SetOrigin(origin);
  COffscreenViewWindow host{600, 200};
  std::unique_ptr<CVisuLayout> layout =
      pltest::OpenLayout(volume, host, pltest::kThreeOrientedViews);
  ASSERT_NE(layout, nullptr);
  std::shared_ptr<CropBoxData> data = manager->GetCropBoxData().lock();
  ASSERT_NE(data, nullptr);
  CPipeline2DOrient* views[3];
  for (int k = 0; k < 3; ++k) {
    views[k] = dynamic_cast<CPipeline2DOrient*>(manager->FindPipeline2D(PL_O1 + k));
    ASSERT_NE(views[k], nullptr);
    views[k]->Render(true);
  }
  // The whole volume, square to the planes not turned yet.
  manager->ResetCropBox();

  // Face pair k in millimetres: its direction (normalised) and half its length.
  auto pair = [&](int k, double direction[3]) {
    const auto& p = data->GetFacePoints();
    double length = 0.0;
    for (int a = 0; a < 3; ++a) {
      direction[a] = (p[3 * (2 * k + 1) + a] - p[3 * (2 * k) + a]) * spacing[a];
      length += direction[a] * direction[a];
    }
    length = std::sqrt(length);
    for (int a = 0; a < 3; ++a) direction[a] /= length;
    return length / 2;
  };
  const double halves[3] = {39 * 0.5 / 2, 31 * 0.5 / 2, 19 * 1.0 / 2};
  double centre[3];
  data->GetCenter(centre);
  auto expectSquareToThePlanes = [&](const char* when) {
    SCOPED_TRACE(when);
    double now[3];
    data->GetCenter(now);
    for (int a = 0; a < 3; ++a) EXPECT_NEAR(now[a], centre[a], 1e-6) << a;
    for (int k = 0; k < 3; ++k) {
      const double* m = manager->GetContext()->GetOrientedMatrix(k);
      double normal[3] = {m[2], m[6], m[10]}, direction[3];
      const double n = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
      EXPECT_NEAR(pair(k, direction), halves[k], 1e-6) << k;
      const double dot = (direction[0] * normal[0] + direction[1] * normal[1] + direction[2] * normal[2]) / n;
      EXPECT_NEAR(std::fabs(dot), 1.0, 1e-9) << k;
    }
    for (CPipeline2DOrient* view : views) {
      ASSERT_TRUE(view->EnableCropBox(true));
      view->Render(true);
      EXPECT_TRUE(view->GetCropCallback()->GetBox().IsBoxCut()) << view->GetPipelineType();
      ASSERT_TRUE(view->EnableCropBox(false));
    }
  };

  // The axial view turned (x and y mix), then the sagittal one (y and z mix, of unlike voxels).
  manager->GetCutPlanes()->RotateView(views[2], 0, 0.5);
  expectSquareToThePlanes("axial turn");
  manager->GetCutPlanes()->RotateView(views[0], 0, 0.35);
  expectSquareToThePlanes("sagittal turn");
  ASSERT_TRUE(views[1]->EnableCropBox(true));
  views[1]->Render(true);
  pltest::SavePng(pltest::Grab(views[1]->GetRenderWindow()), "crop_box_turned_oriented");
  ASSERT_TRUE(views[1]->EnableCropBox(false));
  manager->ResetCropBox();
  expectSquareToThePlanes("reset after the turns");
  pltest::CloseVolume(volume, layout);
}
