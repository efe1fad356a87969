// The 3D view of the example head CT as the program shows it at rest: the still level, lit by the
// rendering model's light set, keeps most of the brightness of the same picture unshaded (the
// shaded picture was almost black while the lights' ambient share was lost).
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <tinyxml.h>  // the visual context owns an XML element
#include <vtkCallbackCommand.h>
#include <vtkCommand.h>
#include <vtkFixedPointVolumeRayCastMapper.h>
#include <vtkImageData.h>
#include <vtkNew.h>
#include <vtkRenderWindow.h>

#include "../../toothseg/HeadCt.h"
#include "../pipelines/PipelineTestSupport.h"
#include "OffscreenViewWindow.h"
#include "visu/core/CVisuInterface.h"
#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/core/VisuGuiThread.h"
#include "visu/core/VisuNotification.h"
#include "visu/core/Volume3DCharger.h"
#include "visu/pipelines/Pipeline3D.h"
#include "visu/pipelines/View3DParts.h"
#include "visu/pipelines/VisuLayout.h"
#include "vtkext/Pipeline3DHelper.h"

namespace {

const char kHeadPictureLayout[] =
    "<LayoutDescription><LayoutType type=\"LYT_3DACS\"/><Group>"
    "<View type=\"PL_3D\" posX=\"0\" posY=\"0\" sizeX=\"1\" sizeY=\"1\"/>"
    "</Group></LayoutDescription>";

// The head as the application hands it over: 12-bit samples, rescale intercept -1024.
CVisuVolume* LoadHeadVolume() {
  ZDVolume head;
  if (!headct::LoadHead(head)) return nullptr;
  CVisuVolume* volume = CreateVisuVolume();
  if (!volume) return nullptr;
  CVolumeBuffer* buffer = volume->ResetVolumeMemory();
  bool ok = volume->AllocateVolumeBuffer(buffer, headct::kWidth, headct::kHeight, headct::kDepth,
                                         2, 12, false);
  std::vector<uint16_t> slice(size_t(headct::kWidth) * headct::kHeight);
  for (int z = 0; ok && z < headct::kDepth; ++z) {
    for (int y = 0; y < headct::kHeight; ++y) {
      const auto* row = reinterpret_cast<const uint16_t*>(head.RowAddress(y, z));
      std::copy(row, row + headct::kWidth, slice.begin() + size_t(y) * headct::kWidth);
    }
    ok = volume->CopyVolumeSlice(buffer, z, slice.data(), int64_t(slice.size()) * 2);
  }
  ok = ok && volume->LoadVolumeBuffer(buffer);
  const double orientation[6] = {1, 0, 0, 0, 1, 0};
  const double origin[3] = {0, 0, 0};
  double slope = 1, intercept = -1024, level = 40, width = 400;
  ok = ok && volume->SetVolumeData(headct::kSpacing, orientation, origin, slope, intercept, level,
                                   width, "", "");
  if (!ok) {
    ReleaseVisuVolume(volume);
    return nullptr;
  }
  return volume;
}

// The 3D view of the loaded head, once its 3D image is built, without its cut planes; null when
// the layout cannot be opened.
CPipeline3D* OpenHeadView(CVisuVolume* volume, COffscreenViewWindow& host,
                          std::unique_ptr<CVisuLayout>& layout) {
  static_cast<AsyncVolume3DCharger*>(volume->GetLoader())->Wait();
  RunPendingVisuTasks(true);
  layout = pltest::OpenLayout(volume, host, kHeadPictureLayout);
  auto* view = layout ? dynamic_cast<CPipeline3D*>(layout->GetViews().front()) : nullptr;
  if (view) view->SetPlanesVisibility(false);
  return view;
}

// Summed brightness of the picture outside the orientation cube's corner.
double HeadBrightness(const pltest::Pixels& pixels) {
  double sum = 0;
  for (int y = 0; y < pixels.height; ++y)
    for (int x = 0; x < pixels.width; ++x) {
      if (x < pixels.width / 4 && y < pixels.height / 4) continue;
      const unsigned char* p = pixels.At(x, y);
      sum += p[0] + p[1] + p[2];
    }
  return sum;
}

}  // namespace

TEST(HeadPicture3D, ShadedHeadAtRestKeepsItsBrightness) {
  CVisuVolume* volume = LoadHeadVolume();
  if (!volume) GTEST_SKIP() << "the example head CT is not installed";
  const unsigned savedStill = StillQualityFlags, savedInteractive = InteractiveQualityFlags;
  const int savedRendering = VolumeRenderingFlags;
  // The medium quality of the application, shading on.
  StillQualityFlags = 128;
  InteractiveQualityFlags = 136;
  VolumeRenderingFlags = 18;
  COffscreenViewWindow host(200, 200);
  std::unique_ptr<CVisuLayout> layout;
  CPipeline3D* view = OpenHeadView(volume, host, layout);
  ASSERT_NE(view, nullptr);

  double brightness[2] = {0, 0};
  for (int shaded : {1, 0}) {
    VolumeRenderingFlags = shaded ? 18 : 2;
    view->UpdateVolumeRendering(false);
    EXPECT_EQ(view->GetLevelsOfDetail()->GetCurrentLevel(), 1);  // the still level at rest
    view->Render(true);
    pltest::Pixels pixels = pltest::Grab(view->GetRenderWindow());
    pltest::SavePng(pixels, shaded ? "head3d_shaded" : "head3d_unshaded");
    brightness[shaded] = HeadBrightness(pixels);
  }
  EXPECT_GT(brightness[0], 0.0);
  EXPECT_GE(brightness[1], 0.45 * brightness[0])
      << "shaded " << brightness[1] << " unshaded " << brightness[0];
  pltest::CloseVolume(volume, layout);
  StillQualityFlags = savedStill;
  InteractiveQualityFlags = savedInteractive;
  VolumeRenderingFlags = savedRendering;
}

namespace {

class ProgressRecorder : public CVisuInterfaceNotification {
 public:
  void OnProgress(double fraction, int kind) override {
    if (kind == kVisuProcessRendering3D) rendering.push_back(fraction);
  }
  std::vector<double> rendering;
};

void CountCall(vtkObject*, unsigned long, void* count, void*) { ++*static_cast<int*>(count); }

}  // namespace

// The still level ray-cast on the CPU, as a 3D capture has it: with "Optim MinMax" on, the
// caster shades with the gradients the 3D build computed (it computes none itself) and the
// picture is the one it shades with its own; its renders report their progress to the
// application, from 0 to 1.
TEST(HeadPicture3D, RayCastLevelTakesTheBuildsGradientsAndReportsProgress) {
  const unsigned savedStill = StillQualityFlags;
  const int savedRendering = VolumeRenderingFlags;
  StillQualityFlags = 128 | kQualityRayCast;
  VolumeRenderingFlags = 18;
  ProgressRecorder recorder;
  double brightness[2] = {0, 0};
  for (bool optim : {true, false}) {
    VisuExtensionsParameters parameters;
    parameters.optimMinMax = optim;
    SetVisuExtensionsParameters(parameters);
    CVisuVolume* volume = LoadHeadVolume();
    if (!volume) {
      ResetVisuExtensionsParameters(parameters);
      GTEST_SKIP() << "the example head CT is not installed";
    }
    COffscreenViewWindow host(160, 160);
    std::unique_ptr<CVisuLayout> layout;
    CPipeline3D* view = OpenHeadView(volume, host, layout);
    ASSERT_NE(view, nullptr);
    view->UpdateVolumeRendering(false);
    ASSERT_EQ(view->GetLevelsOfDetail()->GetCurrentLevel(), 1);
    auto* strategy =
        dynamic_cast<CPipeline3DRayCastHelper*>(view->GetLevelsOfDetail()->GetStillStrategy());
    ASSERT_NE(strategy, nullptr) << "the still level casts rays";
    int computed = 0;
    vtkNew<vtkCallbackCommand> counter;
    counter->SetCallback(&CountCall);
    counter->SetClientData(&computed);
    strategy->GetRayCastMapper()->AddObserver(vtkCommand::VolumeMapperComputeGradientsStartEvent,
                                              counter);
    recorder.rendering.clear();
    CVisuInterface::SetNotificationHandler(&recorder);
    view->Render(true);
    CVisuInterface::SetNotificationHandler(nullptr);
    pltest::Pixels pixels = pltest::Grab(view->GetRenderWindow());
    pltest::SavePng(pixels, optim ? "head3d_raycast_build_gradients" : "head3d_raycast_own_gradients");
    brightness[optim ? 1 : 0] = HeadBrightness(pixels);
    EXPECT_EQ(computed, optim ? 0 : 1) << "Optim MinMax " << optim;
    ASSERT_GE(recorder.rendering.size(), 2u);
    EXPECT_EQ(recorder.rendering.front(), 0.0);
    EXPECT_EQ(recorder.rendering.back(), 1.0);
    pltest::CloseVolume(volume, layout);
    ResetVisuExtensionsParameters(parameters);
  }
  EXPECT_GT(brightness[0], 0.0);
  EXPECT_NEAR(brightness[1], brightness[0], 0.1 * brightness[0]);
  StillQualityFlags = savedStill;
  VolumeRenderingFlags = savedRendering;
}
