// The 3D view driven by mouse events through its interactor: the style starts and ends the
// interaction on its view (interactive level while a button is down), rotates, pans, dollies and
// zooms the camera, only activates the view on a middle click, and stores the camera in the
// visual context, from which a second 3D view of the volume starts.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include <vtkBoxWidget2.h>
#include <vtkCamera.h>
#include <vtkCommand.h>
#include <vtkLODProp3D.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>
#include <vtkUnsignedCharArray.h>

#include "OffscreenViewWindow.h"
#include "PipelineTestSupport.h"
#include "visu/core/CContextVolume.h"
#include "visu/core/CVisuInterface.h"
#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/core/VisuGuiThread.h"
#include "visu/core/Volume3DCharger.h"
#include "visu/pipelines/Pipeline3D.h"
#include "visu/pipelines/View3DParts.h"
#include "visu/pipelines/VisuLayout.h"
#include "visu/pipelines/VisuTypes.h"
#include "vtkext/ExtensionParameters.h"
#include "vtkext/Pipeline3DHelper.h"
#include "../../vtkext/TextureGeneratorProbe.h"

namespace {

const char kStyle3DLayout[] =
    "<LayoutDescription><LayoutType type=\"LYT_3DACS\"/><Group>"
    "<View type=\"PL_3D\" posX=\"0\" posY=\"0\" sizeX=\"1\" sizeY=\"1\"/>"
    "</Group></LayoutDescription>";

double StyleDistance(const double* a, const double* b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                   (a[2] - b[2]) * (a[2] - b[2]));
}

// A displayed volume (a bright block in a dark box) with one 3D view, built and idle.
class View3DStyle : public testing::Test {
 protected:
  // The levels on the GPU's mapping: texture strategies on one shared mapper.
  pltest::GLKindScope gpu{false};
  void SetUp() override {
    savedAuto = VtkExtensionsAPI::GetAutoLODSwitch();
    VtkExtensionsAPI::SetCopiedSwitches(false,
                                        VtkExtensionsAPI::GetOriginalImageSampleDistanceSwitch());
    pltest::VolumeShape shape{48, 48, 24, {0.5, 0.5, 1.0}, 2000, 2000};
    volume = pltest::LoadVisuVolume(shape, [](int x, int y, int z) {
      const bool inside = x >= 12 && x < 36 && y >= 16 && y < 32 && z >= 6 && z < 18;
      return uint16_t(inside ? 3000 : 0);
    });
    ASSERT_NE(volume, nullptr);
    layout = OpenView(host);
    ASSERT_NE(layout, nullptr);
    view = volume->GetManager()->FindPipeline3D(PL_3D);
    ASSERT_NE(view, nullptr);
    interactor = view->GetInteractor();
    camera = view->GetRenderer()->GetActiveCamera();
  }
  void TearDown() override {
    if (volume) pltest::CloseVolume(volume, layout);
    VtkExtensionsAPI::SetCopiedSwitches(savedAuto,
                                        VtkExtensionsAPI::GetOriginalImageSampleDistanceSwitch());
  }
  std::unique_ptr<CVisuLayout> OpenView(COffscreenViewWindow& window) {
    std::unique_ptr<CVisuLayout> opened = pltest::OpenLayout(volume, window, kStyle3DLayout);
    if (!opened) return nullptr;
    static_cast<AsyncVolume3DCharger*>(volume->GetLoader())->Wait();
    RunPendingVisuTasks(true);
    return opened;
  }
  CContextVolume* Context() const { return volume->GetManager()->GetContext(); }

  bool savedAuto = true;
  COffscreenViewWindow host{160, 160};
  CVisuVolume* volume = nullptr;
  std::unique_ptr<CVisuLayout> layout;
  CPipeline3D* view = nullptr;
  vtkRenderWindowInteractor* interactor = nullptr;
  vtkCamera* camera = nullptr;
};

}  // namespace

// A left drag through the interactor: interactive level while the button is down, the camera
// turned about its focal point, the still level and the camera in the context after release.
TEST_F(View3DStyle, LeftDragRotatesOnTheInteractiveLevelAndStoresTheCamera) {
  CVolumeLODs* lods = view->GetLevelsOfDetail();
  ASSERT_NE(lods, nullptr);
  EXPECT_EQ(lods->GetCurrentLevel(), 1);
  view->Render(true);
  const pltest::Pixels still = pltest::Grab(view->GetRenderWindow());
  pltest::SavePng(still, "view3d_style_still");
  double focal[3], before[3];
  camera->GetFocalPoint(focal);
  camera->GetPosition(before);
  Context()->cameraActive = 0;
  pltest::RaiseAt(interactor, vtkCommand::LeftButtonPressEvent, 80, 80);
  EXPECT_EQ(lods->GetCurrentLevel(), 2);
  pltest::RaiseAt(interactor, vtkCommand::MouseMoveEvent, 110, 84);
  EXPECT_EQ(lods->GetCurrentLevel(), 2);
  pltest::RaiseAt(interactor, vtkCommand::LeftButtonReleaseEvent, 110, 84);
  EXPECT_EQ(lods->GetCurrentLevel(), 1);
  double after[3];
  camera->GetPosition(after);
  EXPECT_GT(StyleDistance(before, after), 1.0);
  EXPECT_NEAR(StyleDistance(after, focal), StyleDistance(before, focal), 1e-6);
  EXPECT_EQ(Context()->cameraActive, 1);
  for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(Context()->GetCameraPosition()[i], after[i]);
  pltest::SavePng(pltest::Grab(view->GetRenderWindow()), "view3d_style_turned");
}

// The right button pans (the camera keeps its distance), the middle button only activates the
// view, the wheel zooms by 1.21 a step each way, and Shift + Control with the left button
// dollies by 1.1 ^ (dy x 10 / centre y).
TEST_F(View3DStyle, PanActivateWheelAndDolly) {
  double focal[3], position[3];
  camera->GetFocalPoint(focal);
  camera->GetPosition(position);
  const double distance = camera->GetDistance();
  // The cut planes take the right button where they are drawn.
  view->SetPlanesVisibility(false);

  pltest::RaiseAt(interactor, vtkCommand::RightButtonPressEvent, 80, 80);
  pltest::RaiseAt(interactor, vtkCommand::MouseMoveEvent, 100, 70);
  pltest::RaiseAt(interactor, vtkCommand::RightButtonReleaseEvent, 100, 70);
  double panned[3];
  camera->GetFocalPoint(panned);
  EXPECT_GT(StyleDistance(panned, focal), 0.5);
  EXPECT_NEAR(camera->GetDistance(), distance, 1e-6 * distance);
  EXPECT_EQ(view->GetLevelsOfDetail()->GetCurrentLevel(), 1);

  volume->GetManager()->SetActivePipelineWnd(nullptr);
  double p0[3], p1[3];
  camera->GetPosition(p0);
  pltest::RaiseAt(interactor, vtkCommand::MiddleButtonPressEvent, 80, 80);
  pltest::RaiseAt(interactor, vtkCommand::MiddleButtonReleaseEvent, 80, 80);
  camera->GetPosition(p1);
  EXPECT_EQ(StyleDistance(p0, p1), 0.0);
  EXPECT_EQ(volume->GetManager()->GetActivePipelineWnd(), view);
  EXPECT_EQ(view->GetLevelsOfDetail()->GetCurrentLevel(), 1);

  const double d0 = camera->GetDistance();
  pltest::RaiseAt(interactor, vtkCommand::MouseWheelForwardEvent, 80, 80);
  EXPECT_NEAR(d0 / camera->GetDistance(), 1.21, 1e-9);
  pltest::RaiseAt(interactor, vtkCommand::MouseWheelBackwardEvent, 80, 80);
  EXPECT_NEAR(camera->GetDistance(), d0, 1e-9 * d0);
  EXPECT_EQ(view->GetLevelsOfDetail()->GetCurrentLevel(), 1);

  const double centreY = view->GetRenderer()->GetCenter()[1];
  ASSERT_GT(centreY, 0.0);
  const double d1 = camera->GetDistance();
  interactor->SetEventInformation(80, 80, 1, 1);
  interactor->InvokeEvent(vtkCommand::LeftButtonPressEvent, nullptr);
  interactor->SetEventInformation(80, 96, 1, 1);
  interactor->InvokeEvent(vtkCommand::MouseMoveEvent, nullptr);
  interactor->InvokeEvent(vtkCommand::LeftButtonReleaseEvent, nullptr);
  interactor->SetShiftKey(0);
  interactor->SetControlKey(0);
  EXPECT_NEAR(d1 / camera->GetDistance(), std::pow(1.1, 16 * 10.0 / centreY), 1e-9);

  // A parallel camera zooms by its scale.
  camera->ParallelProjectionOn();
  camera->SetParallelScale(50.0);
  pltest::RaiseAt(interactor, vtkCommand::MouseWheelForwardEvent, 80, 80);
  EXPECT_NEAR(camera->GetParallelScale(), 50.0 / 1.21, 1e-9);
}

// A second 3D view of the volume starts from the camera the first one stored.
TEST_F(View3DStyle, SecondViewStartsFromTheStoredCamera) {
  pltest::RaiseAt(interactor, vtkCommand::LeftButtonPressEvent, 80, 80);
  pltest::RaiseAt(interactor, vtkCommand::MouseMoveEvent, 60, 120);
  pltest::RaiseAt(interactor, vtkCommand::LeftButtonReleaseEvent, 60, 120);
  ASSERT_EQ(Context()->cameraActive, 1);
  double stored[3];
  camera->GetPosition(stored);

  COffscreenViewWindow secondHost(160, 160);
  std::unique_ptr<CVisuLayout> second = OpenView(secondHost);
  ASSERT_NE(second, nullptr);
  auto* other = dynamic_cast<CPipeline3D*>(second->GetViews().front());
  ASSERT_NE(other, nullptr);
  ASSERT_NE(other, view);
  double position[3];
  other->GetRenderer()->GetActiveCamera()->GetPosition(position);
  EXPECT_LT(StyleDistance(position, stored), 1e-9);
  volume->GetManager()->RemoveLayout(second.get());
}

// With the automatic switch on the view leaves the level to the prop and the crop box gets no
// level selector; with it off the box's drag starts and ends the interaction.
TEST_F(View3DStyle, AutomaticSwitchLeavesTheLevelAlone) {
  ASSERT_TRUE(view->EnableCropBox(true));
  ASSERT_TRUE(view->EnableCropBox(true));
  EXPECT_TRUE(view->GetCropBox()->HasObserver(vtkCommand::StartInteractionEvent));
  // Both levels (texture strategies on one shared mapper) clip with each crop plane, also
  // after the levels are made again for new rendering settings.
  using Probe = VtkExtensionsAPI::CTextureMapperGeneratorProbe;
  auto* generator = Probe::Find(1.0);
  ASSERT_NE(generator, nullptr);
  for (int face = 0; face < 6; ++face) {
    ASSERT_NE(view->GetCropPlane(face), nullptr);
    EXPECT_EQ(Probe::PlaneCount(generator, view->GetCropPlane(face)), 2);
  }
  view->UpdateVolumeRendering(false);
  EXPECT_EQ(view->GetLevelsOfDetail()->GetCurrentLevel(), 1);
  for (int face = 0; face < 6; ++face)
    EXPECT_EQ(Probe::PlaneCount(generator, view->GetCropPlane(face)), 2);
  view->GetCropBox()->InvokeEvent(vtkCommand::StartInteractionEvent, nullptr);
  EXPECT_EQ(view->GetLevelsOfDetail()->GetCurrentLevel(), 2);
  view->GetCropBox()->InvokeEvent(vtkCommand::EndInteractionEvent, nullptr);
  EXPECT_EQ(view->GetLevelsOfDetail()->GetCurrentLevel(), 1);
  EXPECT_TRUE(view->EnableCropBox(false));
  EXPECT_EQ(view->GetCropPlane(0), nullptr);
  EXPECT_TRUE(view->EnableCropBox(false));

  VtkExtensionsAPI::SetCopiedSwitches(true,
                                      VtkExtensionsAPI::GetOriginalImageSampleDistanceSwitch());
  view->UpdateVolumeRendering(false);
  vtkLODProp3D* prop = view->GetLevelsOfDetail()->GetProp();
  const int selected = prop->GetSelectedLODID();
  view->StartInteraction();
  EXPECT_EQ(prop->GetSelectedLODID(), selected);
  view->EndInteraction();
  EXPECT_EQ(prop->GetSelectedLODID(), selected);
  ASSERT_TRUE(view->EnableCropBox(true));
  EXPECT_FALSE(view->GetCropBox()->HasObserver(vtkCommand::StartInteractionEvent));
  EXPECT_TRUE(view->EnableCropBox(false));
}
