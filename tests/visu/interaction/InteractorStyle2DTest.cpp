// The mouse in the 2D views of a real layout on the core's displayed volume, driven by the
// toolkit's named events through each view's interactor: the wheel steps slices and the other
// views follow, the left drag sets brightness and contrast, the middle click moves the crossing
// of the cut lines, the right drag pans a zoomed view and its group.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include <vtkCallbackCommand.h>
#include <vtkCamera.h>
#include <vtkNew.h>
#include <vtkImageActor.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>

#include "OffscreenViewWindow.h"
#include "visu/core/CContextVolume.h"
#include "visu/core/CLut2D.h"
#include "visu/core/CVisuInterface.h"
#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/core/VisuGuiThread.h"
#include "visu/core/VisuObserver.h"
#include "../pipelines/PipelineTestSupport.h"
#include "visu/interaction/CutPlaneOrtho.h"
#include "visu/interaction/CutPlanes.h"
#include "visu/interaction/InteractorStyle2D.h"
#include "visu/interaction/PixelInfoCallback.h"
#include "visu/interaction/ScaleRuler.h"
#include "visu/interaction/Transform.h"
#include "visu/pipelines/Pipeline2DOrtho.h"
#include "visu/pipelines/VisuLayout.h"
#include "visu/pipelines/VisuTypes.h"

namespace {

const char kInteractorStyle2DLayout[] =
    "<LayoutDescription><LayoutType type=\"LYT_3DACS\"/><Group>"
    "<View type=\"PL_Z\" posX=\"0\" posY=\"0\" sizeX=\"0.34\" sizeY=\"1\"/>"
    "<View type=\"PL_Y\" posX=\"0.34\" posY=\"0\" sizeX=\"0.33\" sizeY=\"1\"/>"
    "<View type=\"PL_X\" posX=\"0.67\" posY=\"0\" sizeX=\"0.33\" sizeY=\"1\"/>"
    "</Group></LayoutDescription>";

class PixelValueSink : public CVisuInterfaceNotification {
 public:
  int pointCalls = 0;
  bool lastValid = true;
  double lastValue = -1;
  int lutCalls = 0;
  double lut[2] = {-1, -1};
  void OnPointValue(double* value, bool* valid) override {
    ++pointCalls;
    lastValue = *value;
    lastValid = *valid;
  }
  void OnLut2D(double* bc) override {
    ++lutCalls;
    lut[0] = bc[0];
    lut[1] = bc[1];
  }
};

// A 48 x 40 x 20 volume (spacing 0.5, 0.5, 1) shown in an axial, a coronal and a sagittal view.
class Style2DTest : public ::testing::Test {
 protected:
  void SetUp() override {
    volume = pltest::LoadVisuVolume({48, 40, 20, {0.5, 0.5, 1.0}, 250, 500},
                                    [](int x, int, int z) { return uint16_t(10 * x + z); });
    ASSERT_NE(volume, nullptr);
    manager = volume->GetManager();
    ASSERT_NE(manager->GetCutPlanes(), nullptr);
    layout = pltest::OpenLayout(volume, host, kInteractorStyle2DLayout);
    ASSERT_NE(layout, nullptr);
    axial = dynamic_cast<CPipeline2DOrtho*>(manager->FindPipeline2D(PL_Z));
    coronal = dynamic_cast<CPipeline2DOrtho*>(manager->FindPipeline2D(PL_Y));
    sagittal = dynamic_cast<CPipeline2DOrtho*>(manager->FindPipeline2D(PL_X));
    ASSERT_TRUE(axial && coronal && sagittal);
    for (CPipeline2D* v : {axial, coronal, sagittal}) v->Render(true);
    CVisuObserver::SetNotificationHandler(&sink);
  }
  void TearDown() override {
    CVisuObserver::SetNotificationHandler(nullptr);
    pltest::CloseVolume(volume, layout);
  }

  static void Raise(CPipeline2D* view, unsigned long event, int x, int y) {
    pltest::RaiseAt(view->GetInteractor(), event, x, y);
  }
  // Display position (pixels from the bottom left of the view's window) of a view point.
  static void DisplayOf(CPipeline2D* view, double x, double y, int& dx, int& dy) {
    const double p[3] = {x, y, 0};
    double d[3];
    view->WorldToDisplay(p, d);
    dx = static_cast<int>(std::lround(d[0]));
    dy = static_cast<int>(std::lround(d[1]));
  }

  COffscreenViewWindow host{240, 100};
  CVisuVolume* volume = nullptr;
  CVisuManager* manager = nullptr;
  std::unique_ptr<CVisuLayout> layout;
  CPipeline2DOrtho* axial = nullptr;
  CPipeline2DOrtho* coronal = nullptr;
  CPipeline2DOrtho* sagittal = nullptr;
  PixelValueSink sink;
};

}  // namespace

// Views made after the application chose zoom for the wheel and the window for the left button
// start in those modes.
class Style2DApplicationModes : public Style2DTest {
 protected:
  void SetUp() override {
    SetGlobalWheel2DMode(0);
    SetGlobalLeftButtonToLut(true);
    Style2DTest::SetUp();
  }
  void TearDown() override {
    Style2DTest::TearDown();
    SetGlobalWheel2DMode(1);
    SetGlobalLeftButtonToLut(false);
  }
};

TEST_F(Style2DApplicationModes, NewViewsStartInTheApplicationsMouseModes) {
  for (CPipeline2D* view : {axial, coronal, sagittal}) {
    ASSERT_NE(view->GetStyle2D(), nullptr);
    EXPECT_FALSE(view->GetStyle2D()->WheelToSlice);
    EXPECT_TRUE(view->GetStyle2D()->LeftButtonToLut);
  }
  const int slice = axial->GetCurrentSlice();
  const double zoom = axial->GetZoom();
  Raise(axial, vtkCommand::MouseWheelBackwardEvent, 10, 10);
  EXPECT_EQ(axial->GetCurrentSlice(), slice);
  EXPECT_NE(axial->GetZoom(), zoom);
}

TEST_F(Style2DTest, WheelStepsTheSliceAndTheOtherViewsFollow) {
  CVisuInteractorStyle2D* style = axial->GetStyle2D();
  ASSERT_NE(style, nullptr);
  EXPECT_TRUE(style->WheelToSlice);
  EXPECT_EQ(axial->GetCurrentSlice(), 9);
  Raise(axial, vtkCommand::MouseWheelBackwardEvent, 10, 10);
  EXPECT_EQ(axial->GetCurrentSlice(), 10);
  EXPECT_EQ(manager->GetActivePipelineWnd(), axial);
  EXPECT_EQ(manager->GetContext()->orthoIndices[2], 10);
  EXPECT_EQ(manager->GetCutPlanes()->GetCutPlane(kCutPlaneOrtho)->GetSliceIndex(2), 10);
  Raise(axial, vtkCommand::MouseWheelForwardEvent, 10, 10);
  Raise(axial, vtkCommand::MouseWheelForwardEvent, 10, 10);
  EXPECT_EQ(axial->GetCurrentSlice(), 8);
  EXPECT_EQ(manager->GetContext()->orthoIndices[2], 8);

  // At the last slice the view does not move and nothing else happens.
  for (int k = 0; k < 30; ++k) Raise(axial, vtkCommand::MouseWheelBackwardEvent, 10, 10);
  EXPECT_EQ(axial->GetCurrentSlice(), 19);
  EXPECT_EQ(manager->GetContext()->orthoIndices[2], 19);

  // The coronal view steps y; the sagittal view's cut lines follow the stored crossing.
  Raise(coronal, vtkCommand::MouseWheelBackwardEvent, 10, 10);
  EXPECT_EQ(manager->GetContext()->orthoIndices[1], coronal->GetCurrentSlice());
  EXPECT_EQ(manager->GetActivePipelineWnd(), coronal);

  // In zoom mode the wheel zooms this view and its group, and slices stay put.
  manager->SetMouseWheel2DMode(0);
  EXPECT_FALSE(style->WheelToSlice);
  const int slice = axial->GetCurrentSlice();
  Raise(axial, vtkCommand::MouseWheelBackwardEvent, 10, 10);
  EXPECT_EQ(axial->GetCurrentSlice(), slice);
  EXPECT_NEAR(axial->GetZoom(), 0.8333333333333334, 1e-9);
  EXPECT_NEAR(coronal->GetZoom(), axial->GetZoom(), 1e-9);
}

TEST_F(Style2DTest, LeftDragSetsBrightnessAndContrast) {
  CVisuInteractorStyle2D* style = axial->GetStyle2D();
  CLut2D* lut = manager->GetLut2D();
  // Press and release without motion still record the table's level and width.
  manager->GetContext()->lut2DActive = 0;
  Raise(axial, vtkCommand::LeftButtonPressEvent, 40, 40);
  Raise(axial, vtkCommand::LeftButtonReleaseEvent, 40, 40);
  EXPECT_EQ(manager->GetContext()->lut2DActive, 1);
  EXPECT_DOUBLE_EQ(manager->GetContext()->windowLevel, lut->GetLevel());
  EXPECT_DOUBLE_EQ(manager->GetContext()->windowWidth, lut->GetWidth());

  // Without the left-button mode the drag changes nothing.
  const double b0 = lut->GetBrightness(), c0 = lut->GetContrast();
  Raise(axial, vtkCommand::LeftButtonPressEvent, 10, 40);
  Raise(axial, vtkCommand::MouseMoveEvent, 60, 40);
  Raise(axial, vtkCommand::LeftButtonReleaseEvent, 60, 40);
  EXPECT_DOUBLE_EQ(lut->GetBrightness(), b0);

  manager->SetMouseLeftToLut(true);
  EXPECT_TRUE(style->LeftButtonToLut);
  Raise(axial, vtkCommand::LeftButtonPressEvent, 0, 20);
  Raise(axial, vtkCommand::MouseMoveEvent, 50, 20);
  Raise(axial, vtkCommand::MouseMoveEvent, 100, 20);  // 100 pixels right in two moves
  EXPECT_NEAR(style->GetBrightness(), b0 - 0.01, 1e-12);
  EXPECT_NEAR(lut->GetBrightness(), b0 - 0.01, 1e-6);
  Raise(axial, vtkCommand::MouseMoveEvent, 100, 120);  // 100 pixels up
  EXPECT_NEAR(style->GetContrast(), c0 - 0.05, 1e-12);
  EXPECT_NEAR(sink.lut[0], style->GetBrightness(), 1e-12);
  EXPECT_NEAR(sink.lut[1], style->GetContrast(), 1e-12);
  EXPECT_EQ(sink.lutCalls, 3);
  // Far drags stay within [0, 1].
  Raise(axial, vtkCommand::MouseMoveEvent, 100, 100000);
  EXPECT_EQ(style->GetContrast(), 0.0);
  Raise(axial, vtkCommand::MouseMoveEvent, -100000, 100000);
  EXPECT_EQ(style->GetBrightness(), 1.0);
  Raise(axial, vtkCommand::LeftButtonReleaseEvent, 0, 0);
  EXPECT_FALSE(style->IsLutDragging());
  EXPECT_DOUBLE_EQ(manager->GetContext()->windowLevel, lut->GetLevel());
}

TEST_F(Style2DTest, MiddleClickMovesTheCrossingToThePixel) {
  // Voxel (30, 12) of the axial slice: view point (15, 6) mm.
  int x, y;
  DisplayOf(axial, 15.0, 6.0, x, y);
  Raise(axial, vtkCommand::MiddleButtonPressEvent, x, y);
  Raise(axial, vtkCommand::MiddleButtonReleaseEvent, x, y);
  EXPECT_EQ(manager->GetActivePipelineWnd(), axial);
  EXPECT_NEAR(manager->GetContext()->orthoIndices[0], 30, 1);
  EXPECT_NEAR(manager->GetContext()->orthoIndices[1], 12, 1);
  EXPECT_EQ(sagittal->GetCurrentSlice(), manager->GetContext()->orthoIndices[0]);
  EXPECT_EQ(coronal->GetCurrentSlice(), manager->GetContext()->orthoIndices[1]);
  EXPECT_EQ(axial->GetCurrentSlice(), 9);  // its own slice stays

  // Outside the image the point is clamped to the image's extent.
  Raise(axial, vtkCommand::MiddleButtonPressEvent, 1, 1);
  const auto& idx = manager->GetContext()->orthoIndices;
  EXPECT_GE(idx[0], 0);
  EXPECT_LE(idx[0], 47);
  EXPECT_GE(idx[1], 0);
  EXPECT_LE(idx[1], 39);
}

TEST_F(Style2DTest, RightDragPansOnlyAZoomedViewAndItsGroup) {
  CVisuInteractorStyle2D* style = axial->GetStyle2D();
  double before[3], after[3];
  axial->GetRenderer()->GetActiveCamera()->GetFocalPoint(before);
  Raise(axial, vtkCommand::RightButtonPressEvent, 20, 20);
  EXPECT_FALSE(style->IsPanning());  // zoom factor 1: nothing to pan
  Raise(axial, vtkCommand::MouseMoveEvent, 40, 20);
  Raise(axial, vtkCommand::RightButtonReleaseEvent, 40, 20);
  axial->GetRenderer()->GetActiveCamera()->GetFocalPoint(after);
  EXPECT_DOUBLE_EQ(after[0], before[0]);

  ASSERT_TRUE(axial->SetZoom(0.9));
  double coronalBefore[3];
  coronal->GetRenderer()->GetActiveCamera()->GetFocalPoint(coronalBefore);
  axial->GetRenderer()->GetActiveCamera()->GetFocalPoint(before);
  Raise(axial, vtkCommand::RightButtonPressEvent, 20, 20);
  EXPECT_TRUE(style->IsPanning());
  Raise(axial, vtkCommand::MouseMoveEvent, 30, 20);
  Raise(axial, vtkCommand::RightButtonReleaseEvent, 30, 20);
  EXPECT_FALSE(style->IsPanning());
  axial->GetRenderer()->GetActiveCamera()->GetFocalPoint(after);
  // The image follows the mouse: the camera moves the other way.
  EXPECT_GT(std::fabs(after[0] - before[0]), 1e-6);
  double coronalAfter[3];
  coronal->GetRenderer()->GetActiveCamera()->GetFocalPoint(coronalAfter);
  // The linked view follows by the same distance along the volume's x axis, which both views
  // show across.
  EXPECT_NEAR(std::fabs(coronalAfter[0] - coronalBefore[0]), std::fabs(after[0] - before[0]), 1e-9);
}

TEST_F(Style2DTest, LeavingClearsTheReadOutAndDoubleClicksActivate) {
  sink.pointCalls = 0;
  Raise(axial, vtkCommand::LeftButtonPressEvent, 10, 10);  // a drag under way
  Raise(axial, vtkCommand::LeaveEvent, 10, 10);
  EXPECT_EQ(sink.pointCalls, 1);
  EXPECT_FALSE(sink.lastValid);
  EXPECT_EQ(sink.lastValue, 0.0);
  Raise(axial, vtkCommand::LeftButtonReleaseEvent, 10, 10);
  Raise(sagittal, vtkCommand::LeftButtonDoubleClickEvent, 10, 10);
  EXPECT_EQ(manager->GetActivePipelineWnd(), sagittal);
  Raise(coronal, vtkCommand::RightButtonDoubleClickEvent, 10, 10);
  EXPECT_EQ(manager->GetActivePipelineWnd(), coronal);
}

TEST(CutPlaneOrtho, ResetClampAndNotifyOnlyOnChange) {
  CVisuVolume* volume = CreateVisuVolume();
  ASSERT_NE(volume, nullptr);
  {
    CVolumeBuffer* buffer = volume->ResetVolumeMemory();
    ASSERT_TRUE(volume->AllocateVolumeBuffer(buffer, 16, 12, 8, 2, 16, false));
    std::vector<uint16_t> slice(16 * 12, 100);
    for (int z = 0; z < 8; ++z)
      ASSERT_TRUE(volume->CopyVolumeSlice(buffer, z, slice.data(), int64_t(slice.size()) * 2));
    ASSERT_TRUE(volume->LoadVolumeBuffer(buffer));
    const double spacing[3] = {1, 1, 1}, orientation[6] = {1, 0, 0, 0, 1, 0}, origin[3] = {};
    double slope = 1, intercept = 0, level = 100, width = 200;
    ASSERT_TRUE(volume->SetVolumeData(spacing, orientation, origin, slope, intercept, level,
                                      width, "", ""));
    CCutPlane* ortho = volume->GetManager()->GetCutPlanes()->GetCutPlane(kCutPlaneOrtho);
    ASSERT_NE(ortho, nullptr);
    EXPECT_EQ(volume->GetManager()->GetCutPlanes()->GetCutPlane(5), nullptr);
    EXPECT_TRUE(ortho->Build(false));
    ASSERT_TRUE(ortho->Reset());
    int idx[3];
    ortho->GetSliceIndices(idx);
    EXPECT_EQ(idx[0], 7);
    EXPECT_EQ(idx[1], 5);
    EXPECT_EQ(idx[2], 3);
    EXPECT_EQ(ortho->GetSliceIndex(3), 0);
    EXPECT_EQ(volume->GetManager()->GetContext()->orthoActive, 1);
    // A slice index from the 3D view is clamped like one from a 2D view.
    COffscreenViewWindow host{64, 64};
    auto layout = CVisuLayout::New(&host);
    ASSERT_TRUE(layout->CreateLayout(
        nullptr,
        "<LayoutDescription><LayoutType type=\"LYT_3DACS\"/><Group>"
        "<View type=\"PL_3D\" posX=\"0\" posY=\"0\" sizeX=\"1\" sizeY=\"1\"/></Group>"
        "</LayoutDescription>",
        "", false));
    layout->SetVisuManager(volume->GetManager()->GetViewManager());
    ASSERT_TRUE(layout->Update());
    CPipelineWnd* view3D = layout->GetViews().front();
    ortho->SetSliceIndex(view3D, 2, 500, false);
    EXPECT_EQ(ortho->GetSliceIndex(2), 7);
    ortho->SetSliceIndex(view3D, 0, -4, false);
    EXPECT_EQ(ortho->GetSliceIndex(0), 0);
    layout.reset();
  }
  ReleaseVisuVolume(volume);
  RunPendingVisuTasks(true);
}

TEST_F(Style2DTest, PixelValueUnderThePointer) {
  PixelInfoCallback* info = axial->GetPixelInfo();
  ASSERT_NE(info, nullptr);
  CTransform* t = axial->UpdateTransform();
  ASSERT_NE(t, nullptr);
  // Voxel (i, j, 9) holds 10 i + 9; world x = 0.5 i. Rounding is to the nearest voxel.
  const struct {
    double worldX;
    double value;
  } cases[] = {{1.245, 29}, {1.25, 39}, {15.0, 309}, {23.5, 479}};
  for (const auto& c : cases) {
    const double world[3] = {c.worldX, 6.0, 9.0};
    double view[3], value;
    bool report;
    t->WorldToView(world, view);
    view[2] = 0;
    EXPECT_TRUE(info->ReadValue(view, value, report)) << c.worldX;
    EXPECT_TRUE(report);
    EXPECT_DOUBLE_EQ(value, c.value) << c.worldX;
  }
  // Past the last voxel: not valid.
  const double beyond[3] = {23.8, 6.0, 9.0};
  double view[3], value;
  bool report;
  t->WorldToView(beyond, view);
  view[2] = 0;
  EXPECT_FALSE(info->ReadValue(view, value, report));
  EXPECT_TRUE(report);
  EXPECT_EQ(value, 0.0);

  // Through the interactor: a move over the image reports its voxel, over the background an
  // invalid 0, and nothing at all on a thick slab.
  int x, y;
  DisplayOf(axial, 15.0, 6.0, x, y);
  sink.pointCalls = 0;
  Raise(axial, vtkCommand::MouseMoveEvent, x, y);
  EXPECT_EQ(sink.pointCalls, 1);
  EXPECT_TRUE(sink.lastValid);
  EXPECT_NEAR(sink.lastValue, 309, 10);  // the pixel under the pointer, within a voxel
  Raise(axial, vtkCommand::MouseMoveEvent, 1, 1);
  EXPECT_EQ(sink.pointCalls, 2);
  EXPECT_FALSE(sink.lastValid);
  EXPECT_EQ(sink.lastValue, 0.0);
  axial->SetThickness(3, false);
  Raise(axial, vtkCommand::MouseMoveEvent, x, y);
  EXPECT_EQ(sink.pointCalls, 2);
}

// The point under the pointer worked out from the camera reads what a pick of the image reads,
// in the three orientations and after a zoom and a pan: same point, same voxel, same value, and
// nothing to read off the image.
TEST_F(Style2DTest, PointFromTheCameraReadsWhatThePickReads) {
  const double inside[][2] = {{0.1, 0.2}, {0.5, 0.5}, {0.83, 0.71}, {0.97, 0.95}, {0.31, 0.04}};
  const double offImage[][2] = {{0.5, -0.3}, {0.5, 1.3}, {-0.4, 0.5}, {1.4, 0.5}};
  auto compare = [&](CPipeline2D* view, const char* name) {
    ASSERT_NE(view->UpdateTransform(), nullptr) << name;
    view->Render(true);
    PixelInfoCallback* info = view->GetPixelInfo();
    ASSERT_NE(info, nullptr) << name;
    vtkRenderer* renderer = view->GetRenderer();
    double b[6];
    view->GetImageActor()->GetBounds(b);
    const int vx = 0, vy = 0;
    const int vw = view->GetRenderWindow()->GetSize()[0];
    const int vh = view->GetRenderWindow()->GetSize()[1];
    // Positions within the view only, off its one-pixel border.
    std::vector<std::pair<int, int>> positions;
    auto add = [&](const double f[2]) {
      int x, y;
      DisplayOf(view, b[0] + f[0] * (b[1] - b[0]), b[2] + f[1] * (b[3] - b[2]), x, y);
      if (x > vx && x < vx + vw - 1 && y > vy && y < vy + vh - 1) positions.push_back({x, y});
    };
    for (const auto& f : inside) add(f);
    const size_t insideCount = positions.size();
    EXPECT_GE(insideCount, 3u) << name;
    for (const auto& f : offImage) add(f);
    positions.push_back({vx + 1, vy + 1});
    positions.push_back({vx + vw - 2, vy + vh - 2});
    int read = 0;
    for (size_t i = 0; i < positions.size(); ++i) {
      const int x = positions[i].first, y = positions[i].second;
      double picked[3] = {0, 0, 0}, computed[3] = {0, 0, 0};
      const bool overByPick = info->PickedPointAt(renderer, x, y, picked);
      const bool overByCamera = info->PointAt(renderer, x, y, computed);
      ASSERT_EQ(overByCamera, overByPick) << name << " at " << x << ", " << y;
      if (i < insideCount) {
        EXPECT_TRUE(overByCamera) << name << " at " << x << ", " << y;
      }
      if (!overByPick) continue;
      for (int a = 0; a < 3; ++a) EXPECT_NEAR(computed[a], picked[a], 1e-6) << name << a;
      double pickedValue = -1, computedValue = -2;
      bool pickedReport = false, computedReport = false;
      const bool pickedValid = info->ReadValue(picked, pickedValue, pickedReport);
      const bool computedValid = info->ReadValue(computed, computedValue, computedReport);
      EXPECT_EQ(computedValid, pickedValid) << name << " at " << x << ", " << y;
      EXPECT_EQ(computedReport, pickedReport);
      EXPECT_EQ(computedValue, pickedValue) << name << " at " << x << ", " << y;
      read += pickedValid;
    }
    EXPECT_GE(read, 4) << name;
  };
  compare(axial, "axial");
  compare(coronal, "coronal");
  compare(sagittal, "sagittal");
  ASSERT_TRUE(axial->SetZoom(0.9));
  const double offset[3] = {2.5, -1.5, 0};
  axial->Pan(offset, false);
  compare(axial, "axial zoomed and panned");

  // Through the interactor, off the image: an invalid 0, also on a thick slab.
  sink.pointCalls = 0;
  Raise(coronal, vtkCommand::MouseMoveEvent, 1, 1);
  EXPECT_EQ(sink.pointCalls, 1);
  EXPECT_FALSE(sink.lastValid);
  EXPECT_EQ(sink.lastValue, 0.0);
  coronal->SetThickness(3, false);
  Raise(coronal, vtkCommand::MouseMoveEvent, 1, 1);
  EXPECT_EQ(sink.pointCalls, 2);
  EXPECT_FALSE(sink.lastValid);
}

TEST_F(Style2DTest, RulersAlongTheEdgesFollowTheZoom) {
  CScaleRuler* ruler = axial->GetScaleRuler();
  ASSERT_NE(ruler, nullptr);
  axial->Render(true);
  ASSERT_TRUE(ruler->IsPixelSizeKnown());
  const double before = ruler->GetPixelSize()[0];
  // The image (24 mm wide) fills the view's width: about 0.3 mm per pixel.
  int x, y, w, h;
  ASSERT_TRUE(axial->GetViewportRect(x, y, w, h));
  EXPECT_NEAR(before, 24.0 / w, 0.1);
  pltest::Pixels p = pltest::Grab(axial->GetRenderWindow());
  pltest::SavePng(p, "axial_rulers");
  // The base line of the horizontal ruler on the second row from the bottom, in the ruler
  // colour (away from the middle, where the sagittal cut line ends in its handle).
  const unsigned char* c = p.At(3 * p.width / 4, 1);
  EXPECT_GT(c[0], 150);
  ASSERT_TRUE(axial->SetZoom(0.9));
  axial->Render(true);
  EXPECT_NEAR(ruler->GetPixelSize()[0], 0.9 * before, 1e-9);
}

// The manager's own propagation of a slice: the other orthogonal views take the index on the
// same volume axis, each on the plane or the cut line that shows it.
TEST_F(Style2DTest, PropagatedSlicesReachTheViewsOfThatAxis) {
  manager->PropagateSlice(axial, 1, 7);
  EXPECT_EQ(coronal->GetCurrentSlice(), 7);
  manager->PropagateSlice(axial, 0, 4);
  EXPECT_EQ(sagittal->GetCurrentSlice(), 4);
  EXPECT_EQ(coronal->GetCurrentSlice(), 7);
  const int axialSlice = axial->GetCurrentSlice();
  manager->PropagateSlice(coronal, 2, axialSlice == 3 ? 5 : 3);
  EXPECT_EQ(axial->GetCurrentSlice(), axialSlice == 3 ? 5 : 3);
  manager->PropagateSlice(nullptr, 2, 1);  // nothing
  EXPECT_EQ(axial->GetCurrentSlice(), axialSlice == 3 ? 5 : 3);
}

namespace {
// Counts the renders of a view's window.
struct RenderCount {
  explicit RenderCount(CPipelineWnd* view) : window(view->GetRenderWindow()) {
    command->SetClientData(&count);
    command->SetCallback([](vtkObject*, unsigned long, void* data, void*) { ++*static_cast<int*>(data); });
    tag = window->AddObserver(vtkCommand::EndEvent, command);
  }
  ~RenderCount() { window->RemoveObserver(tag); }
  vtkRenderWindow* window;
  vtkNew<vtkCallbackCommand> command;
  unsigned long tag = 0;
  int count = 0;
};
}  // namespace

// The manager's updates of all views or of one kind, and the slab thickness of a kind.
TEST_F(Style2DTest, ManagerUpdatesViewsAndSlabThickness) {
  RenderCount a(axial), c(coronal), s(sagittal);
  manager->UpdateViews(false, false, true);
  EXPECT_EQ(a.count + c.count + s.count, 0);
  manager->UpdateViews(true, false, true);
  EXPECT_EQ(a.count, 1);
  EXPECT_EQ(c.count, 1);
  EXPECT_EQ(s.count, 1);
  manager->UpdateViews(false, true, false);  // 3D views only: none here
  EXPECT_EQ(a.count + c.count + s.count, 3);
  manager->UpdateViewsOfType(PL_Y, false);
  EXPECT_EQ(c.count, 2);
  EXPECT_EQ(a.count + s.count, 2);

  manager->SetSlabThickness(PL_Z, 5);
  EXPECT_EQ(manager->GetSlabThickness(PL_Z), 5);
  manager->SetSlabThickness(PL_Z, 1);
  EXPECT_EQ(manager->GetSlabThickness(PL_Z), 1);

  // An axial view back to single slices leaves the slab of another layout's axial view.
  COffscreenViewWindow otherHost{120, 100};
  std::unique_ptr<CVisuLayout> other = pltest::OpenLayout(volume, otherHost, kInteractorStyle2DLayout);
  ASSERT_NE(other, nullptr);
  ASSERT_TRUE(other->IntegrateView(other->GetViewInfo(PL_Z), 5, false));
  ASSERT_TRUE(layout->IntegrateView(layout->GetViewInfo(PL_Z), 3, false));
  EXPECT_EQ(manager->GetSlabThickness(PL_Z), 3);
  ASSERT_TRUE(layout->IntegrateView(layout->GetViewInfo(PL_Z), 1, false));
  EXPECT_EQ(manager->GetSlabThickness(PL_Z), 5);
  manager->RemoveLayout(other.get());
  other.reset();
}
