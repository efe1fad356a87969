// The ambient light of the shaded 3D view: a sample takes the material's ambient share of its own
// colour once, with the rendering model's light sets (several lights of intensities below one,
// black ambient colours) as with a single head light, on the texture (GPU) and the ray-cast
// (CPU) levels alike; and the levels where the GL is a software rasteriser.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <vtkCommand.h>
#include <vtkFixedPointVolumeRayCastMapper.h>
#include <vtkImageData.h>
#include <vtkLight.h>
#include <vtkNew.h>
#include <vtkPiecewiseFunction.h>
#include <vtkPlane.h>
#include <vtkRenderWindow.h>
#include <vtkSmartPointer.h>
#include <vtkVolumeProperty.h>

#include <tinyxml.h>  // the visual context owns an XML element

#include "../pipelines/PipelineTestSupport.h"
#include "OffscreenViewWindow.h"
#include "StandaloneVisu.h"
#include "presets/IModel.h"
#include "visu/core/CVisuInterface.h"
#include "visu/core/VisuGuiThread.h"
#include "visu/pipelines/Pipeline3D.h"
#include "visu/pipelines/View3DParts.h"
#include "visu/pipelines/VisuLayout.h"
#include "vtkext/ExtensionParameters.h"
#include "vtkext/FixedPointRayCastMapperEx.h"
#include "vtkext/Pipeline3DHelper.h"
#include "vtkext/RenderWindowHooks.h"

namespace {

// The model's second light set: a head light of 0.5 and two camera lights of 0.25 from below.
class AmbientTestLights : public R3D::ILightModel {
 public:
  AmbientTestLights() {
    auto head = vtkSmartPointer<vtkLight>::New();
    head->SetLightTypeToHeadlight();
    head->SetIntensity(0.5);
    m_lights.push_back(head);
    for (double x : {-60.0, 60.0}) {
      auto side = vtkSmartPointer<vtkLight>::New();
      side->SetLightTypeToCameraLight();
      side->SetPosition(x, -100.0, 40.0);
      side->SetFocalPoint(0.0, 0.0, 0.0);
      side->SetIntensity(0.25);
      m_lights.push_back(side);
    }
  }
  void GetLights(std::vector<vtkLight*>& lights) const override {
    lights.clear();
    for (const auto& light : m_lights) lights.push_back(light);
  }

 private:
  std::vector<vtkSmartPointer<vtkLight>> m_lights;
};

// An opaque white block lit by ambient light only (diffuse and specular 0).
class AmbientTestModel : public R3D::IModel {
 public:
  AmbientTestLights lights;
  void GetColorPoints(std::vector<R3D::ColorPoint>& points) const override {
    points = {{0.0, 0.0, 0.0, 1.0}, {4000.0, 0.0, 0.0, 1.0}};
  }
  void GetOpacityPoints(std::vector<R3D::OpacityPoint>& points) const override {
    points = {{0.0, 0.0}, {1000.0, 0.0}, {2000.0, 1.0}, {4000.0, 1.0}};
  }
  void GetGradientPoints(std::vector<R3D::OpacityPoint>& points) const override {
    points = {{0.0, 1.0}, {100.0, 1.0}};
  }
  R3D::ILightModel* GetLight(int32_t index) const override {
    return index == 1 ? const_cast<AmbientTestLights*>(&lights) : nullptr;
  }
  bool HasParameter(int32_t kind) const override { return kind >= 0 && kind <= 4 && kind != 3; }
  double GetParameter(int32_t kind) const override {
    switch (kind) {
      case 0: return 0.8;  // ambient
      case 4: return 10.0;  // specular power
      default: return 0.0;
    }
  }
  bool IsAvailable() const override { return true; }
  std::unique_ptr<TiXmlElement> ToXml() const override { return nullptr; }
  void FromXml(const TiXmlNode*) override {}
};

class AmbientTestVisu : public CStandaloneVisu {
 public:
  const R3D::IModel* GetRenderingModel() override { return &model; }
  AmbientTestModel model;
};

const char kAmbient3DLayout[] =
    "<LayoutDescription><LayoutType type=\"LYT_3DACS\"/><Group>"
    "<View type=\"PL_3D\" posX=\"0\" posY=\"0\" sizeX=\"1\" sizeY=\"1\"/>"
    "</Group></LayoutDescription>";

vtkSmartPointer<vtkImageData> AmbientBlock() {
  auto image = vtkSmartPointer<vtkImageData>::New();
  image->SetDimensions(32, 32, 32);
  image->AllocateScalars(VTK_UNSIGNED_SHORT, 1);
  auto* voxels = static_cast<unsigned short*>(image->GetScalarPointer());
  for (int z = 0; z < 32; ++z)
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x)
        *voxels++ = (x >= 8 && x < 24 && y >= 8 && y < 24 && z >= 8 && z < 24) ? 3000 : 0;
  return image;
}

}  // namespace

TEST(View3DAmbientLight, ShadedBlockTakesTheAmbientShareOfItsColour) {
  const unsigned savedStill = StillQualityFlags, savedInteractive = InteractiveQualityFlags;
  const int savedRendering = VolumeRenderingFlags;
  VolumeRenderingFlags = 0x10 | 0x2;  // shading, linear interpolation
  struct Case {
    const char* level;
    unsigned flags;
  } cases[] = {{"texture", 0x80}, {"ray cast", 0x80 | 0x20}};
  auto block = AmbientBlock();
  // The levels as on a GPU: the flags choose the strategy.
  pltest::GLKindScope gpu(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    StillQualityFlags = InteractiveQualityFlags = c.flags;
    AmbientTestVisu visu;
    visu.SetImage(block);
    COffscreenViewWindow host(96, 96);
    auto layout = CVisuLayout::New(&host);
    ASSERT_TRUE(layout->CreateLayout(nullptr, kAmbient3DLayout, "", false));
    layout->SetVisuManager(&visu);
    ASSERT_TRUE(layout->Update());
    auto* view = dynamic_cast<CPipeline3D*>(layout->GetViews().front());
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->GetLevelsOfDetail()->GetStillStrategy(), nullptr);
    EXPECT_EQ(dynamic_cast<CPipeline3DRayCastHelper*>(
                  view->GetLevelsOfDetail()->GetStillStrategy()) != nullptr,
              (c.flags & 0x20) != 0);
    view->UpdateLights(c.flags);
    view->Render(true);
    pltest::Pixels pixels = pltest::Grab(view->GetRenderWindow());
    pltest::SavePng(pixels, std::string("view3d_ambient_") + (c.flags & 0x20 ? "raycast" : "texture"));
    // White x ambient 0.8 (plus the light file's small global ambient on the texture level);
    // without the ambient share the block would be black.
    const unsigned char* centre = pixels.At(pixels.width / 2, pixels.height / 2);
    for (int k = 0; k < 3; ++k) {
      EXPECT_GE(centre[k], 180) << "channel " << k;
      EXPECT_LE(centre[k], 235) << "channel " << k;
    }
  }
  StillQualityFlags = savedStill;
  InteractiveQualityFlags = savedInteractive;
  VolumeRenderingFlags = savedRendering;
}

// The 3D view where the GL is a software rasteriser: both levels cast their rays on the
// processor, the light frame coarser than the still frame, and both show the picture the GPU
// ray caster shows at the same place, with the same crop planes; levels built before the GL was
// known follow it at the view's first frame. On a GPU the levels keep their flags.
namespace {

// A head light.
class SoftwareTestLights : public R3D::ILightModel {
 public:
  SoftwareTestLights() {
    m_light = vtkSmartPointer<vtkLight>::New();
    m_light->SetLightTypeToHeadlight();
  }
  void GetLights(std::vector<vtkLight*>& lights) const override {
    lights.assign(1, m_light.Get());
  }

 private:
  vtkSmartPointer<vtkLight> m_light;
};

// Bone-like values opaque and warm white, shaded.
class SoftwareTestModel : public R3D::IModel {
 public:
  SoftwareTestLights lights;
  void GetColorPoints(std::vector<R3D::ColorPoint>& points) const override {
    points = {{0.0, 0.08, 0.5, 0.6}, {4000.0, 0.1, 0.2, 1.0}};
  }
  void GetOpacityPoints(std::vector<R3D::OpacityPoint>& points) const override {
    points = {{0.0, 0.0}, {1000.0, 0.0}, {2000.0, 0.9}, {4000.0, 1.0}};
  }
  void GetGradientPoints(std::vector<R3D::OpacityPoint>& points) const override {
    points = {{0.0, 1.0}, {100.0, 1.0}};
  }
  R3D::ILightModel* GetLight(int32_t index) const override {
    return index == 1 ? const_cast<SoftwareTestLights*>(&lights) : nullptr;
  }
  bool HasParameter(int32_t kind) const override { return kind >= 0 && kind <= 4 && kind != 3; }
  double GetParameter(int32_t kind) const override {
    switch (kind) {
      case 0: return 0.3;   // ambient
      case 1: return 0.7;   // diffuse
      case 2: return 0.2;   // specular
      default: return 10.0;  // specular power
    }
  }
  bool IsAvailable() const override { return true; }
  std::unique_ptr<TiXmlElement> ToXml() const override { return nullptr; }
  void FromXml(const TiXmlNode*) override {}
};

class SoftwareTestVisu : public CStandaloneVisu {
 public:
  const R3D::IModel* GetRenderingModel() override { return &model; }
  SoftwareTestModel model;
};

const char kSoftware3DLayout[] =
    "<LayoutDescription><LayoutType type=\"LYT_3DACS\"/><Group>"
    "<View type=\"PL_3D\" posX=\"0\" posY=\"0\" sizeX=\"1\" sizeY=\"1\"/>"
    "</Group></LayoutDescription>";

// A ball of bone with a block beside it, off the volume's centre, so that a picture moved or
// mirrored is seen. With `edge` voxels of ramp, the edges are graded as a scanner's are (a voxel
// across an edge holds part of each side).
vtkSmartPointer<vtkImageData> SoftwareBallAndBlock(double edge = 0.0) {
  auto image = vtkSmartPointer<vtkImageData>::New();
  image->SetDimensions(48, 48, 48);
  image->AllocateScalars(VTK_UNSIGNED_SHORT, 1);
  auto* voxels = static_cast<unsigned short*>(image->GetScalarPointer());
  for (int z = 0; z < 48; ++z)
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 48; ++x) {
        const double r = std::sqrt((x - 18.0) * (x - 18.0) + (y - 20.0) * (y - 20.0) +
                                   (z - 24.0) * (z - 24.0));
        const bool block = x >= 30 && x < 42 && y >= 10 && y < 38 && z >= 14 && z < 34;
        if (edge <= 0.0) {
          *voxels++ = (r < 11.0 || block) ? 3000 : 0;
          continue;
        }
        // Depth inside the ball or the block, negative outside.
        const double inBall = 11.0 - r;
        const double inBlock = std::min({x - 29.5, 41.5 - x, y - 9.5, 37.5 - y, z - 13.5, 33.5 - z});
        const double depth = std::max(inBall, inBlock);
        *voxels++ = static_cast<unsigned short>(3000.0 * std::clamp(0.5 + depth / edge, 0.0, 1.0));
      }
  return image;
}

// The process-wide flags for one test (the default medium quality: neither level asks for ray
// casting), with the program's switches (levels chosen by the view, the ray caster's image
// sample distance fixed), restored after it.
struct SoftwareQualityScope {
  SoftwareQualityScope(unsigned still, unsigned interactive)
      : savedStill(StillQualityFlags),
        savedInteractive(InteractiveQualityFlags),
        savedRendering(VolumeRenderingFlags),
        savedAuto(VtkExtensionsAPI::GetAutoLODSwitch()),
        savedOriginal(VtkExtensionsAPI::GetOriginalImageSampleDistanceSwitch()) {
    StillQualityFlags = still;
    InteractiveQualityFlags = interactive;
    VolumeRenderingFlags = 0x10 | 0x2;  // shading, linear interpolation
    VtkExtensionsAPI::SetCopiedSwitches(false, false);
  }
  ~SoftwareQualityScope() {
    StillQualityFlags = savedStill;
    InteractiveQualityFlags = savedInteractive;
    VolumeRenderingFlags = savedRendering;
    VtkExtensionsAPI::SetCopiedSwitches(savedAuto, savedOriginal);
  }
  unsigned savedStill, savedInteractive;
  int savedRendering;
  bool savedAuto, savedOriginal;
};

// The pixels that differ from the background (the bottom-left corner's colour): the picture's
// outline, and its mean colour.
struct SoftwareShape {
  std::vector<bool> mask;
  double colour[3] = {0, 0, 0};
  int count = 0;
  double cx = 0, cy = 0;
};

SoftwareShape SoftwareShapeOf(const pltest::Pixels& p) {
  SoftwareShape shape;
  const unsigned char* bg = p.At(p.width - 1, p.height - 1);
  shape.mask.assign(static_cast<size_t>(p.width) * p.height, false);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const unsigned char* c = p.At(x, y);
      const int d = std::abs(c[0] - bg[0]) + std::abs(c[1] - bg[1]) + std::abs(c[2] - bg[2]);
      if (d < 60) continue;
      shape.mask[static_cast<size_t>(y) * p.width + x] = true;
      for (int k = 0; k < 3; ++k) shape.colour[k] += c[k];
      shape.cx += x;
      shape.cy += y;
      ++shape.count;
    }
  if (shape.count) {
    for (double& c : shape.colour) c /= shape.count;
    shape.cx /= shape.count;
    shape.cy /= shape.count;
  }
  return shape;
}

// Shared pixels over the pixels of either shape.
double SoftwareOverlap(const SoftwareShape& a, const SoftwareShape& b) {
  size_t both = 0, either = 0;
  for (size_t i = 0; i < a.mask.size() && i < b.mask.size(); ++i) {
    both += a.mask[i] && b.mask[i];
    either += a.mask[i] || b.mask[i];
  }
  return either ? static_cast<double>(both) / either : 0.0;
}

// The same picture at the same place: the outlines overlap, their centres agree within two
// pixels and their mean colours within a tenth of the range.
void ExpectSameSoftwarePicture(const SoftwareShape& still, const SoftwareShape& light) {
  ASSERT_GT(still.count, 500) << "the still frame shows the volume";
  EXPECT_GT(SoftwareOverlap(still, light), 0.9);
  EXPECT_NEAR(light.cx, still.cx, 2.0);
  EXPECT_NEAR(light.cy, still.cy, 2.0);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(light.colour[k], still.colour[k], 25.0) << "channel " << k;
}

struct SoftwareView {
  SoftwareTestVisu visu;
  COffscreenViewWindow host{320, 300};
  std::unique_ptr<CVisuLayout> layout;
  CPipeline3D* view = nullptr;

  explicit SoftwareView(vtkImageData* image) {
    visu.SetImage(image);
    layout = CVisuLayout::New(&host);
    if (!layout->CreateLayout(nullptr, kSoftware3DLayout, "", false)) return;
    layout->SetVisuManager(&visu);
    if (!layout->Update()) return;
    view = dynamic_cast<CPipeline3D*>(layout->GetViews().front());
    RunPendingVisuTasks(true);  // at rest
  }
  CVolumeLODs* Levels() const { return view ? view->GetLevelsOfDetail() : nullptr; }
  // A frame of a moving hand (light) or at rest; the view at rest after it. `level` gets the
  // level the frame was drawn on.
  pltest::Pixels Frame(bool light, const std::string& name, int& level) {
    if (light) view->StartInteraction();
    view->Render(true);
    level = Levels()->GetCurrentLevel();
    pltest::Pixels pixels = pltest::Grab(view->GetRenderWindow());
    pltest::SavePng(pixels, name);
    if (light) view->EndInteraction();
    RunPendingVisuTasks(true);
    return pixels;
  }
};

CPipeline3DRayCastHelper* SoftwareRayCast(CPipeline3DHelper* strategy) {
  return dynamic_cast<CPipeline3DRayCastHelper*>(strategy);
}

}  // namespace

// A crop plane through the ball.
vtkSmartPointer<vtkPlane> SoftwareCutPlane() {
  auto cut = vtkSmartPointer<vtkPlane>::New();
  cut->SetOrigin(18.0, 0.0, 0.0);
  cut->SetNormal(1.0, 0.0, 0.0);
  return cut;
}

// The still frames of the GPU ray caster (what the still level's flags give on a GPU), uncut
// and cut by `cut`.
void GpuStillFrames(vtkImageData* image, vtkPlane* cut, SoftwareShape& whole, SoftwareShape& cutShape,
                    const std::string& name) {
  pltest::GLKindScope gpu(false);
  SoftwareView scene(image);
  ASSERT_NE(scene.view, nullptr);
  ASSERT_EQ(SoftwareRayCast(scene.Levels()->GetStillStrategy()), nullptr);
  int level = 0;
  whole = SoftwareShapeOf(scene.Frame(false, name, level));
  scene.Levels()->AddClippingPlanes(nullptr, cut);
  cutShape = SoftwareShapeOf(scene.Frame(false, name + "_cut", level));
  scene.Levels()->RemoveClippingPlanes(nullptr, cut);
}

TEST(View3DSoftwareLevels, BothLevelsCastOnTheProcessorAndShowTheSamePicture) {
  SoftwareQualityScope quality(128, 136);
  auto image = SoftwareBallAndBlock();
  auto cut = SoftwareCutPlane();
  SoftwareShape gpuStill, gpuCut;
  GpuStillFrames(image, cut, gpuStill, gpuCut, "view3d_gpu_still");
  pltest::GLKindScope software(true);
  SoftwareView scene(image);
  ASSERT_NE(scene.view, nullptr);
  CVolumeLODs* levels = scene.Levels();
  CPipeline3DRayCastHelper* still = SoftwareRayCast(levels->GetStillStrategy());
  CPipeline3DRayCastHelper* interactive = SoftwareRayCast(levels->GetInteractiveStrategy());
  ASSERT_NE(still, nullptr);
  ASSERT_NE(interactive, nullptr);
  // The light frame steps at the interactive sample distance with its fixed number of rays; the
  // still frame casts a ray a pixel at the still distance. As the texture levels in whose place
  // they draw, neither reports rendering progress.
  EXPECT_TRUE(interactive->GetRayCastMapper()->GetAutoAdjustSampleDistances());
  EXPECT_FALSE(still->GetRayCastMapper()->GetAutoAdjustSampleDistances());
  if (vtkCommand* progress = VtkExtensionsAPI::GetRenderProgressObserver()) {
    for (CPipeline3DRayCastHelper* level : {still, interactive})
      EXPECT_FALSE(level->GetRayCastMapper()->HasObserver(
          vtkCommand::VolumeMapperRenderProgressEvent, progress));
  }
  if (auto* changed = VtkExtensionsAPI::vtkFixedPointVolumeRayCastMapperEx::SafeDownCast(
          interactive->GetRayCastMapper())) {
    EXPECT_EQ(changed->InteractiveRays, CPipeline3DRayCastHelper::kLightFrameRays);
  }
  // The same property settings (colours, opacities, material) on both levels.
  vtkVolumeProperty* a = still->GetProperty();
  vtkVolumeProperty* b = interactive->GetProperty();
  EXPECT_EQ(a->GetShade(), b->GetShade());
  EXPECT_NEAR(a->GetAmbient(), b->GetAmbient(), 1e-6);
  EXPECT_NEAR(a->GetDiffuse(), b->GetDiffuse(), 1e-6);
  EXPECT_EQ(a->GetScalarOpacity()->GetValue(2000.0), b->GetScalarOpacity()->GetValue(2000.0));

  int level = 0;
  const SoftwareShape stillShape = SoftwareShapeOf(scene.Frame(false, "view3d_software_still", level));
  EXPECT_EQ(level, 1);
  const SoftwareShape lightShape = SoftwareShapeOf(scene.Frame(true, "view3d_software_light", level));
  EXPECT_EQ(level, 2);
  {
    SCOPED_TRACE("the light frame against the still frame");
    ExpectSameSoftwarePicture(stillShape, lightShape);
  }
  {
    SCOPED_TRACE("the light frame against the GPU caster's still frame");
    ExpectSameSoftwarePicture(gpuStill, lightShape);
  }

  // A crop plane through the ball cuts both levels at the same place.
  levels->AddClippingPlanes(nullptr, cut);
  const SoftwareShape cutLight = SoftwareShapeOf(scene.Frame(true, "view3d_software_light_cut", level));
  const SoftwareShape cutStill = SoftwareShapeOf(scene.Frame(false, "view3d_software_still_cut", level));
  {
    SCOPED_TRACE("cut: the light frame against the still frame");
    ExpectSameSoftwarePicture(cutStill, cutLight);
  }
  {
    SCOPED_TRACE("cut: the light frame against the GPU caster's still frame");
    ExpectSameSoftwarePicture(gpuCut, cutLight);
  }
  EXPECT_LT(cutStill.count, stillShape.count * 0.9) << "the plane takes part of the ball away";
  levels->RemoveClippingPlanes(nullptr, cut);
}

// The processor's still frame shows the GPU caster's picture, uncut and cut. The edges are
// graded as a scanner's are: on a hard step from nothing to bone the two casters' surface
// normals part (the processor's are taken at the voxels, the GPU's at each sample), which no
// scanned volume has.
TEST(View3DSoftwareLevels, TheProcessorsStillFrameShowsTheGpuCastersPicture) {
  SoftwareQualityScope quality(128, 136);
  auto image = SoftwareBallAndBlock(2.0);
  auto cut = SoftwareCutPlane();
  SoftwareShape gpuStill, gpuCut;
  GpuStillFrames(image, cut, gpuStill, gpuCut, "view3d_gpu_still_graded");
  pltest::GLKindScope software(true);
  SoftwareView scene(image);
  ASSERT_NE(scene.view, nullptr);
  ASSERT_NE(SoftwareRayCast(scene.Levels()->GetStillStrategy()), nullptr);
  int level = 0;
  const SoftwareShape still = SoftwareShapeOf(scene.Frame(false, "view3d_software_still_graded", level));
  EXPECT_EQ(level, 1);
  ExpectSameSoftwarePicture(gpuStill, still);
  scene.Levels()->AddClippingPlanes(nullptr, cut);
  const SoftwareShape cutStill = SoftwareShapeOf(scene.Frame(false, "view3d_software_still_graded_cut", level));
  {
    SCOPED_TRACE("cut");
    ExpectSameSoftwarePicture(gpuCut, cutStill);
  }
  scene.Levels()->RemoveClippingPlanes(nullptr, cut);
}

TEST(View3DSoftwareLevels, LevelsFollowTheGLTheViewFindsAtItsFirstFrame) {
  SoftwareQualityScope quality(128, 136);
  auto image = SoftwareBallAndBlock();
  std::unique_ptr<SoftwareView> scene;
  {
    // Built while the GL is taken for a GPU: the levels keep their flags (the texture strategy).
    pltest::GLKindScope gpu(false);
    scene = std::make_unique<SoftwareView>(image);
    ASSERT_NE(scene->view, nullptr);
    EXPECT_EQ(SoftwareRayCast(scene->Levels()->GetStillStrategy()), nullptr);
    EXPECT_EQ(SoftwareRayCast(scene->Levels()->GetInteractiveStrategy()), nullptr);
    EXPECT_FALSE(scene->Levels()->BuiltForSoftwareGL());
  }
  // The view's first frame finds a software rasteriser: that frame is already cast on the
  // processor, on the level the view was on.
  pltest::GLKindScope software(true);
  scene->view->StartInteraction();
  scene->view->Render(true);
  ASSERT_NE(scene->Levels(), nullptr);
  EXPECT_TRUE(scene->Levels()->BuiltForSoftwareGL());
  EXPECT_NE(SoftwareRayCast(scene->Levels()->GetStillStrategy()), nullptr);
  EXPECT_NE(SoftwareRayCast(scene->Levels()->GetInteractiveStrategy()), nullptr);
  EXPECT_EQ(scene->Levels()->GetCurrentLevel(), 2);
  const SoftwareShape light = SoftwareShapeOf(pltest::Grab(scene->view->GetRenderWindow()));
  EXPECT_GT(light.count, 500) << "the light frame shows the volume";
  scene->view->EndInteraction();
  RunPendingVisuTasks(true);
}
