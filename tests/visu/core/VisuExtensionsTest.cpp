// The toolkit extensions as the visualisation core sets them up: every displayed volume holds a
// reference, the first installs the extension set with the settings the application gave, the
// last one to go uninstalls it; and the settings reach the extensions' own record.
#include <gtest/gtest.h>

#include <memory>

#include <vtkFixedPointVolumeRayCastMapper.h>
#include <vtkLODProp3D.h>
#include <vtkObjectFactory.h>
#include <vtkSmartPointer.h>

#include <tinyxml.h>  // the visual context owns an XML element

#include "../pipelines/PipelineTestSupport.h"
#include "OffscreenViewWindow.h"
#include "visu/core/CVisuInterface.h"
#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/core/VisuExtensions.h"
#include "visu/core/VisuGuiThread.h"
#include "visu/core/Volume3DCharger.h"
#include "visu/pipelines/Pipeline3D.h"
#include "visu/pipelines/View3DParts.h"
#include "visu/pipelines/VisuLayout.h"
#include "vtkext/ExtensionParameters.h"
#include "vtkext/Pipeline3DHelper.h"
#include "vtkext/RenderWindowRegistry.h"

namespace {

int g_extExitRuns = 0;
void ExtCountExit() { ++g_extExitRuns; }

// The application's settings for one test; the defaults are applied again after it.
struct ExtSettingsScope {
  explicit ExtSettingsScope(const VisuExtensionsParameters& parameters) {
    SetVisuExtensionsParameters(parameters);
  }
  ~ExtSettingsScope() {
    VisuExtensionsParameters defaults;
    ResetVisuExtensionsParameters(defaults);
  }
};

// The process-wide quality flags for one test, restored after it.
struct ExtQualityScope {
  ExtQualityScope(unsigned still, unsigned interactive)
      : savedStill(StillQualityFlags), savedInteractive(InteractiveQualityFlags) {
    StillQualityFlags = still;
    InteractiveQualityFlags = interactive;
  }
  ~ExtQualityScope() {
    StillQualityFlags = savedStill;
    InteractiveQualityFlags = savedInteractive;
  }
  unsigned savedStill, savedInteractive;
};

const char kExtSingle3DLayout[] =
    "<LayoutDescription><LayoutType type=\"LYT_3DACS\"/><Group>"
    "<View type=\"PL_3D\" posX=\"0\" posY=\"0\" sizeX=\"1\" sizeY=\"1\"/>"
    "</Group></LayoutDescription>";

const pltest::VolumeShape kExtShape = {24, 20, 16, {1.0, 1.0, 1.0}, 400, 2000};

// A bright block in a dark box: something for every strategy to render.
uint16_t ExtBlock(int x, int y, int z) {
  return (x > 6 && x < 18 && y > 5 && y < 15 && z > 3 && z < 12) ? 3000 : 100;
}

}  // namespace

TEST(VisuExtensionsSetUp, VolumesHoldTheExtensionsInstalled) {
  ASSERT_FALSE(VtkExtensionsAPI::IsVtkExtensionsInstalled()) << "a volume of another test is still alive";
  g_extExitRuns = 0;
  VtkExtensionsAPI::RegisterExitCallback(&ExtCountExit);

  CVisuVolume* volume = CreateVisuVolume();
  ASSERT_NE(volume, nullptr);
  EXPECT_TRUE(VtkExtensionsAPI::IsVtkExtensionsInstalled());
  EXPECT_FALSE(VtkExtensionsAPI::IsRenderWindowRegistryAbsent());
  // The level-of-detail switch follows the setting (off by default): the views pick the level.
  EXPECT_FALSE(VtkExtensionsAPI::GetAutoLODSwitch());
  EXPECT_FALSE(VtkExtensionsAPI::GetOriginalImageSampleDistanceSwitch());
  {
    vtkSmartPointer<vtkFixedPointVolumeRayCastMapper> mapper;
    mapper.TakeReference(VtkExtensionsAPI::NewFixedPointRayCastMapper());
    EXPECT_TRUE(mapper->IsA("vtkFixedPointVolumeRayCastMapperEx"));
  }

  // Another holder keeps them installed when the volume goes.
  auto extra = std::make_unique<CVtkExtensionsRef>();
  ReleaseVisuVolume(volume);
  RunPendingVisuTasks(true);
  EXPECT_TRUE(VtkExtensionsAPI::IsVtkExtensionsInstalled());
  EXPECT_EQ(g_extExitRuns, 0);

  // The last one uninstalls: exit callbacks once, factory and registry gone.
  extra.reset();
  EXPECT_FALSE(VtkExtensionsAPI::IsVtkExtensionsInstalled());
  EXPECT_TRUE(VtkExtensionsAPI::IsRenderWindowRegistryAbsent());
  EXPECT_EQ(g_extExitRuns, 1);
  VtkExtensionsAPI::RunExitCallbacks();
  EXPECT_EQ(g_extExitRuns, 1) << "the exit callbacks ran once and were dropped";
  vtkSmartPointer<vtkFixedPointVolumeRayCastMapper> plain;
  plain.TakeReference(VtkExtensionsAPI::NewFixedPointRayCastMapper());
  EXPECT_FALSE(plain->IsA("vtkFixedPointVolumeRayCastMapperEx"));

  // A volume made again installs them again.
  volume = CreateVisuVolume();
  ASSERT_NE(volume, nullptr);
  EXPECT_TRUE(VtkExtensionsAPI::IsVtkExtensionsInstalled());
  ReleaseVisuVolume(volume);
  RunPendingVisuTasks(true);
  EXPECT_FALSE(VtkExtensionsAPI::IsVtkExtensionsInstalled());
}

TEST(VisuExtensionsSetUp, SettingsReachTheExtensionsRecord) {
  VisuExtensionsParameters settings;
  settings.autoRegister = false;
  settings.autoLOD = true;
  settings.originalImageSampleDistance = true;
  settings.nativeVisu = false;
  settings.cacheRayCast = false;
  settings.optimMinMax = false;
  settings.optimNormalize = false;
  settings.sampleDistanceFactor = 2.5;
  settings.draftMode = true;
  ExtSettingsScope scope(settings);

  VtkExtensionsAPI::VtkExtensionsParameters record;
  VtkExtensionsAPI::GetVtkExtensionsParameters(record);
  EXPECT_FALSE(record.AutoRegister);
  EXPECT_TRUE(record.AutoLOD);
  EXPECT_TRUE(record.OriginalImageSampleDistance);
  EXPECT_FALSE(record.NativeVisu);
  EXPECT_FALSE(record.CacheRayCast);
  EXPECT_FALSE(record.OptimMinMax);
  EXPECT_FALSE(record.OptimNormalize);
  EXPECT_DOUBLE_EQ(record.SampleDistanceFactor, 2.5);
  EXPECT_TRUE(record.DraftMode);
  // The three values the settings do not carry keep the extensions' defaults.
  EXPECT_FALSE(record.AlignVolumes);
  EXPECT_FALSE(record.CenterPaddedVolumes);
  EXPECT_EQ(record.Reserved, 1);

  // Without "Auto Register" a volume installs nothing, but the switches are copied.
  CVisuVolume* volume = CreateVisuVolume();
  ASSERT_NE(volume, nullptr);
  EXPECT_FALSE(VtkExtensionsAPI::IsVtkExtensionsInstalled());
  EXPECT_TRUE(VtkExtensionsAPI::GetAutoLODSwitch());
  EXPECT_TRUE(VtkExtensionsAPI::GetOriginalImageSampleDistanceSwitch());
  ReleaseVisuVolume(volume);
  RunPendingVisuTasks(true);

  // Reset applies the defaults to the extensions too.
  VisuExtensionsParameters defaults;
  ResetVisuExtensionsParameters(defaults);
  VtkExtensionsAPI::GetVtkExtensionsParameters(record);
  EXPECT_TRUE(record.AutoRegister);
  EXPECT_FALSE(record.AutoLOD);
  EXPECT_TRUE(record.CacheRayCast);
  EXPECT_FALSE(record.DraftMode);
}

// With the "Auto LOD" setting off the 3D view shows its still level at rest and the
// interactive one while the user interacts; with it on the prop chooses by itself.
TEST(VisuExtensionsSetUp, LevelAtRestFollowsTheAutoLODSetting) {
  ExtQualityScope quality(0x20 | 0x80, 0x80);
  for (bool autoLOD : {false, true}) {
    SCOPED_TRACE(autoLOD ? "Auto LOD on" : "Auto LOD off");
    VisuExtensionsParameters settings;
    settings.autoLOD = autoLOD;
    ExtSettingsScope scope(settings);
    CVisuVolume* volume = pltest::LoadVisuVolume(kExtShape, &ExtBlock);
    ASSERT_NE(volume, nullptr);
    static_cast<AsyncVolume3DCharger*>(volume->GetLoader())->Wait();
    RunPendingVisuTasks(true);
    COffscreenViewWindow host(64, 64);
    std::unique_ptr<CVisuLayout> layout = pltest::OpenLayout(volume, host, kExtSingle3DLayout);
    ASSERT_NE(layout, nullptr);
    auto* view = dynamic_cast<CPipeline3D*>(layout->GetViews().front());
    ASSERT_NE(view, nullptr);
    CVolumeLODs* levels = view->GetLevelsOfDetail();
    ASSERT_NE(levels, nullptr);
    ASSERT_NE(levels->GetStillStrategy(), nullptr);
    // The still level ray-casts with the extensions' changed mapper.
    auto* still = dynamic_cast<CPipeline3DRayCastHelper*>(levels->GetStillStrategy());
    ASSERT_NE(still, nullptr);
    EXPECT_TRUE(still->GetMapper()->IsA("vtkFixedPointVolumeRayCastMapperEx"));
    EXPECT_EQ(levels->GetProp()->GetAutomaticLODSelection(), autoLOD ? 1 : 0);
    if (!autoLOD) {
      view->StartInteraction();
      EXPECT_EQ(levels->GetCurrentLevel(), 2);
      view->EndInteraction();
      EXPECT_EQ(levels->GetCurrentLevel(), 1);
    }
    pltest::CloseVolume(volume, layout);
  }
}
