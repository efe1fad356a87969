// The volume levels of detail of the 3D view: one volume-mapper strategy per level chosen by the
// process-wide quality flags, the level selected by the view unless the automatic switch is on,
// the outline when no strategy can be built, and the crop planes handed to both strategies.
#include <gtest/gtest.h>

#include <cstdlib>

#include <vtkFixedPointVolumeRayCastMapper.h>
#include <vtkImageData.h>
#include <vtkLODProp3D.h>
#include <vtkNew.h>
#include <vtkPlane.h>
#include <vtkPlaneCollection.h>
#include <vtkSmartPointer.h>
#include <vtkOpenGLGPUVolumeRayCastMapper.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkVolumeInputHelper.h>
#include <vtkVolumeProperty.h>
#include <vtkVolumeTexture.h>

#include "PipelineTestSupport.h"
#include "visu/core/CVisuInterface.h"
#include "visu/pipelines/View3DParts.h"
#include "visu/pipelines/ViewServices.h"
#include "vtkext/ExtensionParameters.h"
#include "vtkext/Pipeline3DHelper.h"
#include "../../vtkext/TextureGeneratorProbe.h"

namespace {

// A volume seen by the 3D view alone: its image, no strategies of its own, no model.
class LevelsTestVolume : public IViewVolume {
 public:
  explicit LevelsTestVolume(vtkImageData* image) : m_image(image) {}
  vtkImageData* GetImage2D() override { return m_image; }
  CPipelineData* GetPipelineData(int) override { return nullptr; }
  bool GetOrientation(double*) const override { return false; }

 private:
  vtkImageData* m_image;
};

// The process-wide quality flags and the automatic switch for one test, restored after it.
struct LevelsFlagsScope {
  LevelsFlagsScope(unsigned still, unsigned interactive, bool autoLOD)
      : savedStill(StillQualityFlags),
        savedInteractive(InteractiveQualityFlags),
        savedAuto(VtkExtensionsAPI::GetAutoLODSwitch()) {
    StillQualityFlags = still;
    InteractiveQualityFlags = interactive;
    VtkExtensionsAPI::SetCopiedSwitches(autoLOD,
                                        VtkExtensionsAPI::GetOriginalImageSampleDistanceSwitch());
  }
  ~LevelsFlagsScope() {
    StillQualityFlags = savedStill;
    InteractiveQualityFlags = savedInteractive;
    VtkExtensionsAPI::SetCopiedSwitches(savedAuto,
                                        VtkExtensionsAPI::GetOriginalImageSampleDistanceSwitch());
  }
  unsigned savedStill, savedInteractive;
  bool savedAuto;
  // The levels as on a GPU, where they keep their flags.
  pltest::GLKindScope gpu{false};
};

bool LevelsIsRayCast(CPipeline3DHelper* strategy) {
  return dynamic_cast<CPipeline3DRayCastHelper*>(strategy) != nullptr;
}

}  // namespace

TEST(View3DLevels, DefaultProcessWideValues) {
  EXPECT_EQ(StillQualityFlags, 0u);
  EXPECT_EQ(InteractiveQualityFlags, 136u);
  EXPECT_EQ(VolumeRenderingFlags, 274);
}

// Each level's strategy follows its own quality flags (0x20: ray casting); with the automatic
// switch off the view's flags select the level, with it on the prop is left to choose.
TEST(View3DLevels, LevelsFollowTheirFlagsAndTheSwitch) {
  auto ramp = pltest::MakeRamp(24, 20, 16);
  LevelsTestVolume volume(ramp);
  struct Case {
    unsigned still, interactive;
    bool autoLOD;
  } cases[] = {{0x20 | 0x100, 136, false}, {0, 0x20 | 0x40, false}, {0x20, 136, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "still " << c.still << " interactive " << c.interactive
                                    << " auto " << c.autoLOD);
    LevelsFlagsScope flags(c.still, c.interactive, c.autoLOD);
    CVolumeLODs lods;
    EXPECT_TRUE(lods.SetRenderingFlags(VolumeRenderingFlags));
    ASSERT_TRUE(lods.CreateInteractiveLevel(&volume, nullptr));
    ASSERT_TRUE(lods.CreateStillLevel(&volume, nullptr));
    EXPECT_EQ(lods.GetLevelCount(), 2);
    EXPECT_FALSE(lods.HasOutlineLevel());
    EXPECT_EQ(LevelsIsRayCast(lods.GetStillStrategy()), (c.still & 0x20) != 0);
    EXPECT_EQ(LevelsIsRayCast(lods.GetInteractiveStrategy()), (c.interactive & 0x20) != 0);
    // The rendering flags 274 ask for linear interpolation and shading.
    EXPECT_EQ(lods.GetStillStrategy()->GetProperty()->GetInterpolationType(), VTK_LINEAR_INTERPOLATION);
    EXPECT_EQ(lods.GetStillStrategy()->GetProperty()->GetShade(), 1);
    EXPECT_EQ(lods.GetProp()->GetAutomaticLODSelection(), c.autoLOD ? 1 : 0);
    const int selected = lods.GetProp()->GetSelectedLODID();
    lods.SelectLevel(InteractiveQualityFlags);
    if (c.autoLOD) {
      EXPECT_EQ(lods.GetProp()->GetSelectedLODID(), selected);
    } else {
      EXPECT_EQ(lods.GetCurrentLevel(), 2);
    }
    lods.SelectLevel(StillQualityFlags);
    if (c.autoLOD) {
      EXPECT_EQ(lods.GetProp()->GetSelectedLODID(), selected);
    } else {
      EXPECT_EQ(lods.GetCurrentLevel(), 1);
    }
    // A level made again replaces its old toolkit level.
    ASSERT_TRUE(lods.CreateStillLevel(&volume, nullptr));
    EXPECT_EQ(lods.GetLevelCount(), 2);
  }
}

// No strategy can draw the image (one voxel of three components; a single slice, which the
// texture strategy refuses): both levels fall back to one shared outline level.
TEST(View3DLevels, OutlineWhenNoStrategyCanBeBuilt) {
  LevelsFlagsScope flags(0, 136, false);
  vtkNew<vtkImageData> colour;
  colour->SetDimensions(1, 1, 1);
  colour->AllocateScalars(VTK_UNSIGNED_CHAR, 3);
  auto slice = pltest::MakeRamp(16, 16, 1);
  for (vtkImageData* image : {static_cast<vtkImageData*>(colour), slice.Get()}) {
    LevelsTestVolume volume(image);
    CVolumeLODs lods;
    lods.SetRenderingFlags(VolumeRenderingFlags);
    EXPECT_TRUE(lods.CreateInteractiveLevel(&volume, nullptr));
    EXPECT_TRUE(lods.CreateStillLevel(&volume, nullptr));
    EXPECT_TRUE(lods.HasOutlineLevel());
    EXPECT_EQ(lods.GetLevelCount(), 1);
    EXPECT_EQ(lods.GetCurrentLevel(), 0);
    EXPECT_EQ(lods.GetStillStrategy(), nullptr);
    EXPECT_EQ(lods.GetInteractiveStrategy(), nullptr);
    lods.SelectLevel(InteractiveQualityFlags);
    EXPECT_EQ(lods.GetCurrentLevel(), 0);
  }
  CVolumeLODs lods;
  EXPECT_FALSE(lods.CreateStillLevel(nullptr, nullptr));
  EXPECT_FALSE(lods.AddOutlineLevel(nullptr));
}

// The six crop planes and a single plane clip in both levels, and go again on removal.
TEST(View3DLevels, ClippingPlanesReachBothStrategies) {
  auto ramp = pltest::MakeRamp(24, 20, 16);
  LevelsTestVolume volume(ramp);
  vtkSmartPointer<vtkPlane> planes[6];
  vtkPlane* six[6];
  for (int i = 0; i < 6; ++i) six[i] = (planes[i] = vtkSmartPointer<vtkPlane>::New());
  vtkNew<vtkPlane> single;
  {
    // Both ray cast: each mapper holds the planes.
    LevelsFlagsScope flags(0x20, 0x20, false);
    CVolumeLODs lods;
    ASSERT_TRUE(lods.CreateInteractiveLevel(&volume, nullptr));
    ASSERT_TRUE(lods.CreateStillLevel(&volume, nullptr));
    lods.AddClippingPlanes(six, single);
    for (CPipeline3DHelper* s : {lods.GetStillStrategy(), lods.GetInteractiveStrategy()}) {
      auto* mapper = static_cast<CPipeline3DRayCastHelper*>(s)->GetRayCastMapper();
      ASSERT_NE(mapper->GetClippingPlanes(), nullptr);
      EXPECT_EQ(mapper->GetClippingPlanes()->GetNumberOfItems(), 7);
    }
    lods.RemoveClippingPlanes(six, single);
    for (CPipeline3DHelper* s : {lods.GetStillStrategy(), lods.GetInteractiveStrategy()}) {
      auto* mapper = static_cast<CPipeline3DRayCastHelper*>(s)->GetRayCastMapper();
      EXPECT_TRUE(!mapper->GetClippingPlanes() || mapper->GetClippingPlanes()->GetNumberOfItems() == 0);
    }
  }
  {
    // Both texture strategies: the shared mapper generator counts one registration per level.
    LevelsFlagsScope flags(0, 136, false);
    CVolumeLODs lods;
    ASSERT_TRUE(lods.CreateInteractiveLevel(&volume, nullptr));
    ASSERT_TRUE(lods.CreateStillLevel(&volume, nullptr));
    using Probe = VtkExtensionsAPI::CTextureMapperGeneratorProbe;
    auto* generator = Probe::Find(1.0);
    ASSERT_NE(generator, nullptr);
    lods.AddClippingPlanes(six);
    for (vtkPlane* plane : six) EXPECT_EQ(Probe::PlaneCount(generator, plane), 2);
    EXPECT_EQ(Probe::PlaneCount(generator, single), 0);
    lods.RemoveClippingPlanes(six);
    for (vtkPlane* plane : six) EXPECT_EQ(Probe::PlaneCount(generator, plane), 0);
  }
}

// Both levels draw through the one texture mapper the texture strategies share: going from one
// level's frame to the other's keeps the image loaded once (a wheel step's light frame and the
// still frame after it loaded the whole 3D image again each), and the still frame drawn after a
// light one is the still frame drawn before it.
TEST(View3DLevels, TheLevelsOfTheSharedMapperDrawWithTheImageLoadedOnce) {
  LevelsFlagsScope flags(0, 136, false);
  auto ramp = pltest::MakeRamp(40, 36, 32);
  LevelsTestVolume volume(ramp);
  CVolumeLODs lods;
  lods.SetRenderingFlags(VolumeRenderingFlags);
  ASSERT_TRUE(lods.CreateInteractiveLevel(&volume, nullptr));
  ASSERT_TRUE(lods.CreateStillLevel(&volume, nullptr));
  auto* mapper = vtkOpenGLGPUVolumeRayCastMapper::SafeDownCast(lods.GetStillStrategy()->GetMapper());
  ASSERT_NE(mapper, nullptr);
  ASSERT_EQ(mapper, lods.GetInteractiveStrategy()->GetMapper());
  vtkNew<vtkRenderWindow> window;
  window->SetSize(120, 120);
  window->SetOffScreenRendering(1);
  vtkNew<vtkRenderer> renderer;
  window->AddRenderer(renderer);
  renderer->AddViewProp(lods.GetProp());
  renderer->ResetCamera();
  auto uploaded = [mapper] {
    return mapper->AssembledInputs.empty()
               ? vtkMTimeType(0)
               : mapper->AssembledInputs.begin()->second.Texture->UploadTime.GetMTime();
  };
  lods.SelectLevel(StillQualityFlags);
  window->SetDesiredUpdateRate(0.001);
  window->Render();
  const pltest::Pixels still = pltest::Grab(window);
  const vtkMTimeType loaded = uploaded();
  ASSERT_GT(loaded, 0u);
  for (int step = 0; step < 2; ++step) {
    SCOPED_TRACE(step);
    lods.SelectLevel(InteractiveQualityFlags);
    window->SetDesiredUpdateRate(30);
    window->Render();
    EXPECT_EQ(uploaded(), loaded);
    lods.SelectLevel(StillQualityFlags);
    window->SetDesiredUpdateRate(0.001);
    window->Render();
    EXPECT_EQ(uploaded(), loaded);
    const pltest::Pixels again = pltest::Grab(window);
    int differing = 0, lit = 0;
    for (int y = 0; y < still.height; ++y)
      for (int x = 0; x < still.width; ++x) {
        lit += still.At(x, y)[0] > 30;
        for (int c = 0; c < 3; ++c)
          if (std::abs(still.At(x, y)[c] - again.At(x, y)[c]) > 2) {
            ++differing;
            break;
          }
      }
    EXPECT_GT(lit, 200);
    EXPECT_EQ(differing, 0);
  }
  renderer->RemoveAllViewProps();
}
