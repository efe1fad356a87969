// The 3D volume-mapper strategies: choice, transfer functions from the rendering model,
// clipping planes, and real renders of a 64^3 volume (CPU and GPU ray casters).
#include <gtest/gtest.h>

#include <vtkCallbackCommand.h>
#include <vtkCamera.h>
#include <vtkCommand.h>
#include <vtkColorTransferFunction.h>
#include <vtkFixedPointVolumeRayCastMapper.h>
#include <vtkGPUVolumeRayCastMapper.h>
#include <vtkImageData.h>
#include <vtkImageResample.h>
#include <vtkImageReslice.h>
#include <vtkLight.h>
#include <vtkNew.h>
#include <vtkPiecewiseFunction.h>
#include <vtkPlane.h>
#include <vtkPlaneCollection.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkSmartPointer.h>
#include <vtkUnsignedCharArray.h>
#include <vtkVolume.h>
#include <vtkVolumeProperty.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "RenderLeakGuard.h"
#include "TestData.h"
#include "vtkext/ExtensionParameters.h"
#include "vtkext/FixedPointRayCastMapperEx.h"
#include "vtkext/Pipeline3DHelper.h"
#include "vtkext/VisualizationLights.h"
#include "TextureGeneratorProbe.h"

using namespace VtkExtensionsAPI;
using ::CPipeline3DHelper;

namespace {

vtkSmartPointer<vtkImageData> Sphere(int n, double spacing = 1.0) {
  auto image = vtkSmartPointer<vtkImageData>::New();
  image->SetDimensions(n, n, n);
  image->SetSpacing(spacing, spacing, spacing);
  image->AllocateScalars(VTK_UNSIGNED_SHORT, 1);
  auto* v = static_cast<uint16_t*>(image->GetScalarPointer());
  const double c = (n - 1) / 2.0;
  for (int z = 0; z < n; ++z)
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        const double r = std::sqrt((x - c) * (x - c) + (y - c) * (y - c) + (z - c) * (z - c));
        *v++ = static_cast<uint16_t>(r < n * 0.35 ? 2000 : 100);
      }
  return image;
}

SimpleRenderingModel BoneModel() {
  SimpleRenderingModel model;
  model.colors = {{0, 0.1, 0.5, 0.2}, {4095, 0.1, 0.2, 1.0}};
  model.opacities = {{0, 0.0}, {1000, 0.0}, {1500, 0.8}, {4095, 1.0}};
  model.gradientOpacities = {{0, 1.0}, {255, 1.0}};
  return model;
}

// Renders the volume off screen at 64 x 64 and returns the brightness of the centre pixel.
int RenderCentre(vtkVolumeMapper* mapper, vtkVolumeProperty* property, int lights) {
  RenderLeakGuard guard;
  vtkNew<vtkRenderWindow> window;
  window->SetOffScreenRendering(1);
  window->SetSize(64, 64);
  vtkNew<vtkRenderer> renderer;
  window->AddRenderer(renderer);
  vtkNew<vtkVolume> volume;
  volume->SetMapper(mapper);
  volume->SetProperty(property);
  renderer->AddVolume(volume);
  for (int i = 0; i < lights; ++i) {
    vtkNew<vtkLight> light;
    light->SetPosition(i, 1, 1);
    light->SetIntensity(1.0 / lights);
    renderer->AddLight(light);
  }
  renderer->ResetCamera();
  window->Render();
  vtkNew<vtkUnsignedCharArray> pixels;
  window->GetRGBACharPixelData(32, 32, 32, 32, 0, pixels);
  const unsigned char* p = pixels->GetPointer(0);
  return p[0] + p[1] + p[2];
}

}  // namespace

TEST(VolumeStrategy, ChoiceFollowsQualityFlagsAndLoading) {
  auto rayCast = CreatePipeline3DHelper(kQualityRayCast, true);
  ASSERT_NE(rayCast, nullptr);
  EXPECT_NE(dynamic_cast<CPipeline3DRayCastHelper*>(rayCast.get()), nullptr);
  auto notLoaded = CreatePipeline3DHelper(kQualityRayCast, false);
  EXPECT_NE(dynamic_cast<CPipeline3DTextureHelper*>(notLoaded.get()), nullptr);
  auto noBit = CreatePipeline3DHelper(0x8, true);
  EXPECT_NE(dynamic_cast<CPipeline3DTextureHelper*>(noBit.get()), nullptr);
  DestroyPipeline3DHelper(rayCast);
  EXPECT_EQ(rayCast, nullptr);
  DestroyPipeline3DHelper(notLoaded);
  DestroyPipeline3DHelper(noBit);
}

TEST(VolumeStrategy, TransferFunctionsFromTheModel) {
  auto helper = CreatePipeline3DHelper(kQualityRayCast, true);
  ASSERT_NE(helper, nullptr);
  vtkVolumeProperty* property = helper->GetProperty();
  SimpleRenderingModel model = BoneModel();
  // Before the mapper has an input the unit distance is 1.
  helper->UpdateTransferFunctions(kUpdateScalarOpacity, &model);
  EXPECT_EQ(property->GetScalarOpacityUnitDistance(0), 1.0);
  auto volume = Sphere(8, 0.2);
  ASSERT_TRUE(helper->Build(volume, &model));
  EXPECT_DOUBLE_EQ(property->GetScalarOpacityUnitDistance(0), 0.2);
  // Colour points are HSV.
  double rgb[3];
  property->GetRGBTransferFunction(0)->GetColor(4095, rgb);
  double expected[3];
  vtkMath::HSVToRGB(0.1, 0.2, 1.0, expected, expected + 1, expected + 2);
  EXPECT_NEAR(rgb[0], expected[0], 1e-6);
  EXPECT_NEAR(rgb[2], expected[2], 1e-6);
  EXPECT_NEAR(property->GetScalarOpacity(0)->GetValue(1500), 0.8, 1e-9);
  EXPECT_DOUBLE_EQ(property->GetSpecularPower(0), 10.0);
  // Kind 1 updates the scalar opacity as well as the colour; kind 5 changes nothing.
  model.opacities = {{0, 0.5}, {4095, 0.5}};
  model.colors = {{0, 0.0, 0.0, 0.5}};
  helper->UpdateTransferFunctions(5, &model);
  EXPECT_NEAR(property->GetScalarOpacity(0)->GetValue(1500), 0.8, 1e-9);
  helper->UpdateTransferFunctions(kUpdateColor, &model);
  EXPECT_NEAR(property->GetScalarOpacity(0)->GetValue(1500), 0.5, 1e-9);
  // Rendering flags.
  helper->SetRenderingFlags(kRenderingLinearInterpolation | kRenderingShading);
  EXPECT_EQ(property->GetInterpolationType(), VTK_LINEAR_INTERPOLATION);
  EXPECT_EQ(property->GetShade(0), 1);
  helper->SetRenderingFlags(0);
  EXPECT_EQ(property->GetInterpolationType(), VTK_NEAREST_INTERPOLATION);
  EXPECT_EQ(property->GetShade(0), 0);
}

TEST(VolumeStrategy, ClippingPlanesAreCounted) {
  auto helper = CreatePipeline3DHelper(kQualityRayCast, true);
  ASSERT_NE(helper, nullptr);
  vtkNew<vtkPlane> plane;
  helper->AddClippingPlane(plane);
  helper->AddClippingPlane(plane);
  vtkVolumeMapper* mapper = helper->GetMapper();
  ASSERT_EQ(mapper->GetClippingPlanes()->GetNumberOfItems(), 1);
  helper->RemoveClippingPlane(plane);
  EXPECT_EQ(mapper->GetClippingPlanes()->GetNumberOfItems(), 1);
  helper->RemoveClippingPlane(plane);
  EXPECT_EQ(mapper->GetClippingPlanes()->GetNumberOfItems(), 0);
  helper->AddClippingPlane(plane);
  helper->AddClippingPlane(plane);
  DestroyPipeline3DHelper(helper);
  EXPECT_EQ(plane->GetReferenceCount(), 1);
}

TEST(VolumeStrategy, RayCastStrategyRendersTheVolume) {
  auto helper = CreatePipeline3DHelper(kQualityRayCast, true);
  ASSERT_NE(helper, nullptr);
  SimpleRenderingModel model = BoneModel();
  auto volume = Sphere(64);
  helper->SetRenderingFlags(kRenderingLinearInterpolation | kRenderingShading);
  ASSERT_TRUE(helper->Build(volume, &model));
  EXPECT_GT(RenderCentre(helper->GetMapper(), helper->GetProperty(), 1), 60);
}

TEST(VolumeStrategy, GpuStrategyRendersWithOneAndSeveralLights) {
  auto helper = CreatePipeline3DHelper(0, true);
  ASSERT_NE(helper, nullptr);
  SimpleRenderingModel model = BoneModel();
  auto volume = Sphere(64);
  helper->SetRenderingFlags(kRenderingLinearInterpolation | kRenderingShading);
  ASSERT_TRUE(helper->Build(volume, &model));
  EXPECT_TRUE(helper->IsReady());
  EXPECT_GT(RenderCentre(helper->GetMapper(), helper->GetProperty(), 1), 60);
  EXPECT_GT(RenderCentre(helper->GetMapper(), helper->GetProperty(), 4), 60);
  // A volume thinner than two voxels is refused.
  auto thin = vtkSmartPointer<vtkImageData>::New();
  thin->SetDimensions(8, 8, 1);
  thin->AllocateScalars(VTK_UNSIGNED_SHORT, 1);
  auto other = CreatePipeline3DHelper(0, true);
  EXPECT_FALSE(other->Build(thin, &model));
}

// A moving hand's frames (the window given a high update rate) cast a bounded number of rays
// whatever the view's size, and the still frame after them casts one for every pixel again; the
// coarse frames still show the volume, and going from one kind of frame to the other and back
// neither builds nor compiles the volume's shader again (one program for all of them).
TEST(VolumeStrategy, GpuInteractiveFramesCastBoundedRaysWithOneShader) {
  auto helper = CreatePipeline3DHelper(0, true);
  ASSERT_NE(helper, nullptr);
  SimpleRenderingModel model = BoneModel();
  auto image = Sphere(64);
  helper->SetRenderingFlags(kRenderingLinearInterpolation | kRenderingShading);
  ASSERT_TRUE(helper->Build(image, &model));
  auto* mapper = vtkGPUVolumeRayCastMapper::SafeDownCast(helper->GetMapper());
  ASSERT_NE(mapper, nullptr);

  RenderLeakGuard guard;
  vtkNew<vtkRenderWindow> window;
  window->SetOffScreenRendering(1);
  vtkNew<vtkRenderer> renderer;
  window->AddRenderer(renderer);
  vtkNew<vtkVolume> volume;
  volume->SetMapper(mapper);
  volume->SetProperty(helper->GetProperty());
  renderer->AddVolume(volume);
  renderer->ResetCamera();

  std::set<void*> programs;
  int shaderUpdates = 0;
  vtkNew<vtkCallbackCommand> onShader;
  onShader->SetClientData(&programs);
  onShader->SetCallback([](vtkObject*, unsigned long, void* data, void* program) {
    static_cast<std::set<void*>*>(data)->insert(program);
  });
  mapper->AddObserver(vtkCommand::UpdateShaderEvent, onShader);
  vtkNew<vtkCallbackCommand> countShader;
  countShader->SetClientData(&shaderUpdates);
  countShader->SetCallback([](vtkObject*, unsigned long, void* data, void*) {
    ++*static_cast<int*>(data);
  });
  mapper->AddObserver(vtkCommand::UpdateShaderEvent, countShader);

  auto frame = [&](int side, bool moving) {
    window->SetSize(side, side);
    window->SetDesiredUpdateRate(moving ? 30.0 : 0.0001);
    window->Render();
    vtkNew<vtkUnsignedCharArray> pixels;
    window->GetRGBACharPixelData(side / 2, side / 2, side / 2, side / 2, 0, pixels);
    const unsigned char* p = pixels->GetPointer(0);
    return p[0] + p[1] + p[2];
  };
  struct Case {
    int side;
    bool moving;
    double lowest, highest;  // the pixels per ray along a side
  };
  // A view over the ray budget at its spacing, a small one at the finest interactive spacing,
  // large ones at the coarsest; still frames between them.
  const Case cases[] = {{600, false, 1, 1}, {400, true, 3.9, 4.1}, {400, true, 3.9, 4.1},
                        {600, false, 1, 1}, {200, true, 3, 3},     {1000, true, 5, 5},
                        {1000, false, 1, 1}, {600, true, 5, 5},    {400, false, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.side << (c.moving ? " moving" : " still"));
    EXPECT_GT(frame(c.side, c.moving), 60);
    EXPECT_GE(mapper->GetImageSampleDistance(), c.lowest);
    EXPECT_LE(mapper->GetImageSampleDistance(), c.highest);
  }
  // The frames report the program they draw with (all but the window's first one).
  EXPECT_GE(shaderUpdates, static_cast<int>(std::size(cases)) - 1);
  EXPECT_EQ(programs.size(), 1u);
}

// The interactive level's ray caster: a moving hand's frames step along the rays at the
// caster's interactive sample distance and cast a fixed number of rays whatever the view's size
// (one for every side x side pixels, the side between 1 and 4); a still frame of the same
// mapper casts one ray a pixel at the still sample distance again.
TEST(VolumeStrategy, RayCastLightFramesStepAtTheInteractiveDistanceWithBoundedRays) {
  // The program's switch: image sample distances fixed by the strategy.
  const bool savedAuto = GetAutoLODSwitch(), savedOriginal = GetOriginalImageSampleDistanceSwitch();
  SetCopiedSwitches(false, false);
  auto helper = CreatePipeline3DHelper(kQualityRayCast, true);
  ASSERT_NE(helper, nullptr);
  SimpleRenderingModel model = BoneModel();
  auto image = Sphere(64);
  helper->SetRenderingFlags(kRenderingLinearInterpolation | kRenderingShading);
  ASSERT_TRUE(helper->Build(image, &model));
  auto* rayCast = static_cast<CPipeline3DRayCastHelper*>(helper.get());
  rayCast->CastAtInteractiveSampleDistance();
  vtkFixedPointVolumeRayCastMapper* level = rayCast->GetRayCastMapper();
  ASSERT_NE(level, nullptr);
  EXPECT_TRUE(level->GetAutoAdjustSampleDistances());
  EXPECT_EQ(level->GetMinimumImageSampleDistance(), 1.0f);
  EXPECT_EQ(level->GetMaximumImageSampleDistance(), 1.0f);
  EXPECT_FLOAT_EQ(level->GetInteractiveSampleDistance(),
                  CPipeline3DRayCastHelper::kLightFrameSampleFactor * level->GetSampleDistance());
  // The changed caster, which the strategy makes while the extensions are installed, with the
  // level's settings.
  vtkNew<vtkFixedPointVolumeRayCastMapperEx> mapper;
  mapper->SetInputData(image);
  mapper->SetSampleDistance(level->GetSampleDistance());
  mapper->SetInteractiveSampleDistance(level->GetInteractiveSampleDistance());
  mapper->SetImageSampleDistance(1.0f);
  mapper->SetMinimumImageSampleDistance(1.0f);
  mapper->SetMaximumImageSampleDistance(1.0f);
  mapper->AutoAdjustSampleDistancesOn();
  mapper->InteractiveRays = CPipeline3DRayCastHelper::kLightFrameRays;

  RenderLeakGuard guard;
  vtkNew<vtkRenderWindow> window;
  window->SetOffScreenRendering(1);
  vtkNew<vtkRenderer> renderer;
  window->AddRenderer(renderer);
  vtkNew<vtkVolume> volume;
  volume->SetMapper(mapper);
  volume->SetProperty(helper->GetProperty());
  renderer->AddVolume(volume);
  renderer->ResetCamera();
  // The distance along the rays is only seen while the frame casts.
  float stepped = 0;
  vtkNew<vtkCallbackCommand> onCast;
  onCast->SetClientData(&stepped);
  onCast->SetCallback([](vtkObject* caller, unsigned long, void* data, void*) {
    *static_cast<float*>(data) =
        static_cast<vtkFixedPointVolumeRayCastMapper*>(caller)->GetSampleDistance();
  });
  mapper->AddObserver(vtkCommand::VolumeMapperRenderStartEvent, onCast);

  struct Case {
    int width, height;
    bool moving;
    float pixelsPerRay, samplesApart;
  };
  const float still = mapper->GetSampleDistance();
  const float moving = mapper->GetInteractiveSampleDistance();
  ASSERT_GT(moving, still);
  // A view of 500 x 450 over the ray count (the side of the pixels a ray stands for), a small
  // one at a ray a pixel, a large one at the coarsest side; still frames between them.
  const float side = std::sqrt(500.0f * 450.0f / CPipeline3DRayCastHelper::kLightFrameRays);
  ASSERT_GT(side, 1.0f);
  ASSERT_LT(side, 4.0f);
  const Case cases[] = {{500, 450, true, side, moving},   {500, 450, false, 1.0f, still},
                        {100, 100, true, 1.0f, moving},   {1000, 1000, true, 4.0f, moving},
                        {1000, 1000, false, 1.0f, still}, {500, 450, true, side, moving}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << (c.moving ? " moving" : " still"));
    window->SetSize(c.width, c.height);
    window->SetDesiredUpdateRate(c.moving ? 30.0 : 0.0001);
    window->Render();
    EXPECT_NEAR(mapper->GetImageSampleDistance(), c.pixelsPerRay, 0.01);
    EXPECT_FLOAT_EQ(stepped, c.samplesApart);
    vtkNew<vtkUnsignedCharArray> pixels;
    window->GetRGBACharPixelData(c.width / 2, c.height / 2, c.width / 2, c.height / 2, 0, pixels);
    const unsigned char* p = pixels->GetPointer(0);
    EXPECT_GT(p[0] + p[1] + p[2], 60) << "the sphere is seen";
  }
  EXPECT_EQ(mapper->GetMinimumImageSampleDistance(), 1.0f);
  EXPECT_EQ(mapper->GetMaximumImageSampleDistance(), 1.0f);
  SetCopiedSwitches(savedAuto, savedOriginal);
}

// Which GL draws: a software rasteriser by its renderer string, and the process's kind read
// from the context current (the tests' display is a software one).
TEST(VolumeStrategy, SoftwareRasterisersAreKnownByTheirRendererString) {
  struct Case {
    const char* renderer;
    bool software;
  } cases[] = {{"llvmpipe (LLVM 15.0.6, 256 bits)", true},
               {"softpipe", true},
               {"Mesa X11 swrast", true},
               {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
               {"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
               {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49)", false},
               {"", false},
               {nullptr, false}};
  for (const Case& c : cases)
    EXPECT_EQ(IsSoftwareRendererName(c.renderer), c.software) << (c.renderer ? c.renderer : "null");

  const GLRendererKind before = GetGLRendererKind();
  SetGLRendererKind(GLRendererKind::Hardware);
  EXPECT_EQ(GetGLRendererKind(), GLRendererKind::Hardware) << "a kind set is kept";
  SetGLRendererKind(GLRendererKind::Unknown);
  {
    RenderLeakGuard guard;
    vtkNew<vtkRenderWindow> window;
    window->SetOffScreenRendering(1);
    window->SetSize(16, 16);
    vtkNew<vtkRenderer> renderer;
    window->AddRenderer(renderer);
    window->Render();
    window->MakeCurrent();
    EXPECT_EQ(GetGLRendererKind(), GLRendererKind::Software);
  }
  EXPECT_EQ(GetGLRendererKind(), GLRendererKind::Software) << "kept once read";
  SetGLRendererKind(before);
}

// The shared GPU mappers: the table's reference and the requesters' references are dropped in
// either order; repeated manager shutdowns never take a requester's reference.
TEST(TextureMapperGenerator, TableAndRequesterReferences) {
  CTextureMapperGenerator::ReleaseAllGenerators();
  CTextureMapperGenerator* g = CTextureMapperGenerator::GetTextureMapperGenerator(1.0);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->ReferenceCount(), 2);
  EXPECT_EQ(CTextureMapperGenerator::GetTextureMapperGenerator(1.0), g);
  EXPECT_EQ(g->ReferenceCount(), 3);
  g->Release();
  g->Release();
  EXPECT_EQ(CTextureMapperGeneratorProbe::Find(1.0), g);
  EXPECT_EQ(g->ReferenceCount(), 1);
  CTextureMapperGenerator::ReleaseAllGenerators();
  EXPECT_EQ(CTextureMapperGeneratorProbe::Find(1.0), nullptr);

  // Table first, requester last; a second shutdown leaves the requester's reference alone.
  g = CTextureMapperGenerator::GetTextureMapperGenerator(1.0);
  CTextureMapperGenerator::ReleaseAllGenerators();
  CTextureMapperGenerator::ReleaseAllGenerators();
  ASSERT_EQ(CTextureMapperGeneratorProbe::Find(1.0), g);
  EXPECT_EQ(g->ReferenceCount(), 1);
  // Asked again, it is the table's once more.
  EXPECT_EQ(CTextureMapperGenerator::GetTextureMapperGenerator(1.0), g);
  EXPECT_EQ(g->ReferenceCount(), 3);
  g->Release();
  g->Release();
  CTextureMapperGenerator::ReleaseAllGenerators();
  EXPECT_EQ(CTextureMapperGeneratorProbe::Find(1.0), nullptr);
}

TEST(TextureMapperGenerator, FactorsResampleAndPlanesCount) {
  auto volume = Sphere(16);
  vtkNew<vtkVolumeProperty> property;
  CTextureMapperGenerator* full = CTextureMapperGenerator::GetTextureMapperGenerator(1.0);
  CTextureMapperGenerator* half = CTextureMapperGenerator::GetTextureMapperGenerator(0.5);
  ASSERT_TRUE(full && half);
  EXPECT_NE(full, half);
  EXPECT_EQ(full->GetMapper(nullptr, property), nullptr);
  ASSERT_NE(full->GetMapper(volume, property), nullptr);
  EXPECT_EQ(full->GetMapper()->GetInput(), volume.GetPointer());
  EXPECT_EQ(full->GetResampleFilter(), nullptr);
  ASSERT_NE(half->GetMapper(volume, property), nullptr);
  EXPECT_TRUE(half->IsReady());
  vtkImageResample* resample = half->GetResampleFilter();
  ASSERT_NE(resample, nullptr);
  for (int a = 0; a < 3; ++a) EXPECT_DOUBLE_EQ(resample->GetAxisMagnificationFactor(a), 0.5);
  EXPECT_EQ(resample->GetInterpolationMode(), VTK_RESLICE_CUBIC);
  int dims[3];
  vtkImageData::SafeDownCast(half->GetMapper()->GetInput())->GetDimensions(dims);
  EXPECT_EQ(dims[0], 8);

  // Twice added, once removed: still clipping; removed again: gone from the mapper. Planes
  // still registered when the last requester goes are given back.
  vtkNew<vtkPlane> plane, kept;
  vtkPlaneCollection* planes = full->GetMapper()->GetClippingPlanes();
  full->AddClippingPlane(plane);
  full->AddClippingPlane(plane);
  full->RemoveClippingPlane(plane);
  planes = full->GetMapper()->GetClippingPlanes();
  ASSERT_NE(planes, nullptr);
  EXPECT_EQ(planes->GetNumberOfItems(), 1);
  full->RemoveClippingPlane(plane);
  EXPECT_EQ(planes->GetNumberOfItems(), 0);
  EXPECT_EQ(plane->GetReferenceCount(), 1);
  full->AddClippingPlane(kept);
  full->AddClippingPlane(kept);
  EXPECT_EQ(CTextureMapperGeneratorProbe::PlaneCount(full, kept), 2);
  CTextureMapperGenerator::ReleaseAllGenerators();
  full->Release();
  half->Release();
  EXPECT_EQ(kept->GetReferenceCount(), 1);
  EXPECT_EQ(CTextureMapperGeneratorProbe::Find(1.0), nullptr);
  EXPECT_EQ(CTextureMapperGeneratorProbe::Find(0.5), nullptr);
}

// A new mapper of the texture strategies reads the program's light set file: its texel budget
// limits the mapper's memory (two bytes a texel).
TEST(TextureMapperGenerator, NewMapperReadsTheProgramLightSet) {
  const std::string folder = zdtest::MakeTempDir();
  std::ofstream(folder + "/" + kVisualizationLightsFile)
      << "<VisualizationLights><Texture3D><MaxTextureSize>64</MaxTextureSize>"
         "<GlobalAmbiant R=\"0.25\" G=\"0.5\" B=\"0.75\" A=\"1\"/></Texture3D>"
         "</VisualizationLights>";
  const char* before = std::getenv("ZD_DATA_DIR");
  const std::string kept = before ? before : "";
  setenv("ZD_DATA_DIR", folder.c_str(), 1);
  auto volume = Sphere(16);
  vtkNew<vtkVolumeProperty> property;
  CTextureMapperGenerator* generator = CTextureMapperGenerator::GetTextureMapperGenerator(1.0);
  ASSERT_NE(generator, nullptr);
  auto* mapper = vtkGPUVolumeRayCastMapper::SafeDownCast(generator->GetMapper(volume, property));
  if (before)
    setenv("ZD_DATA_DIR", kept.c_str(), 1);
  else
    unsetenv("ZD_DATA_DIR");
  ASSERT_NE(mapper, nullptr);
  EXPECT_EQ(GetTexelBudget(), 67108864);
  EXPECT_EQ(mapper->GetMaxMemoryInBytes(), vtkIdType{2} * 67108864);
  double rgba[4];
  GetGlobalAmbient(rgba);
  EXPECT_EQ(rgba[1], static_cast<double>(0.5f));
  generator->Release();
  CTextureMapperGenerator::ReleaseAllGenerators();
  // The program's own file gives the default budget back.
  ReadProgramVisualizationLights();
  EXPECT_EQ(GetTexelBudget(), 16777216);
  GetGlobalAmbient(rgba);
  EXPECT_NEAR(rgba[0], 20.0 / 255, 1e-6);
}
