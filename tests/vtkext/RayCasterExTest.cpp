// The changed fixed-point ray caster: images against the toolkit's mapper, shared gradients,
// the ray-cast image cache with the render-window registry, and the extension factory.
#include <gtest/gtest.h>
#include <vtkActor.h>
#include <vtkCamera.h>
#include <vtkColorTransferFunction.h>
#include <vtkCubeSource.h>
#include <vtkFixedPointRayCastImage.h>
#include <vtkFixedPointVolumeRayCastMIPHelper.h>
#include <vtkFixedPointVolumeRayCastMapper.h>
#include <vtkImageData.h>
#include <vtkLight.h>
#include <vtkLightCollection.h>
#include <vtkImageDifference.h>
#include <vtkNew.h>
#include <vtkPiecewiseFunction.h>
#include <vtkPolyDataMapper.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>
#include <vtkSmartPointer.h>
#include <vtkVolume.h>
#include <vtkVolumeProperty.h>
#include <vtkWindowToImageFilter.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "RenderLeakGuard.h"
#include "image/ZDVolume.h"
#include "vtkext/ExtensionParameters.h"
#include "vtkext/FixedPointRayCastMapperEx.h"
#include "vtkext/GradientData.h"
#include "vtkext/Pipeline3DHelper.h"
#include "vtkext/RenderWindowRegistry.h"
#include "vtkext/SharedRegistries.h"
#include "vtkext/Threader.h"
#include "ProcessThreads.h"
#include "vtkext/TiledCompositeHelpers.h"
#include "vtkext/VtkExtensions.h"

using namespace VtkExtensionsAPI;

namespace {

vtkSmartPointer<vtkImageData> Phantom(int n, int base = 0) {
  auto image = vtkSmartPointer<vtkImageData>::New();
  image->SetDimensions(n, n, n);
  image->AllocateScalars(VTK_UNSIGNED_SHORT, 1);
  auto* v = static_cast<uint16_t*>(image->GetScalarPointer());
  const double c = (n - 1) / 2.0;
  for (int z = 0; z < n; ++z)
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        const double r = std::sqrt((x - c) * (x - c) + (y - c) * (y - c) + (z - c) * (z - c));
        double value = r < n * 0.3 ? 2500 + 10 * (x % 7) : (r < n * 0.42 ? 900 : 50);
        *v++ = static_cast<uint16_t>(value + base);
      }
  return image;
}

vtkSmartPointer<vtkVolumeProperty> Property(bool shade, double shift = 0) {
  auto property = vtkSmartPointer<vtkVolumeProperty>::New();
  vtkNew<vtkColorTransferFunction> colour;
  colour->AddRGBPoint(shift + 0, 0.1, 0.0, 0.0);
  colour->AddRGBPoint(shift + 1000, 0.9, 0.5, 0.3);
  colour->AddRGBPoint(shift + 3000, 1.0, 1.0, 0.9);
  vtkNew<vtkPiecewiseFunction> opacity;
  opacity->AddPoint(shift + 0, 0.0);
  opacity->AddPoint(shift + 600, 0.0);
  opacity->AddPoint(shift + 1000, 0.15);
  opacity->AddPoint(shift + 3000, 0.9);
  property->SetColor(colour);
  property->SetScalarOpacity(opacity);
  property->SetInterpolationTypeToLinear();
  property->SetShade(shade ? 1 : 0);
  return property;
}

struct Scene {
  vtkNew<vtkRenderWindow> window;
  vtkNew<vtkRenderer> renderer;
  vtkNew<vtkVolume> volume;
  Scene(vtkVolumeMapper* mapper, vtkVolumeProperty* property, bool offScreen, int size = 96) {
    window->SetOffScreenRendering(offScreen ? 1 : 0);
    window->SetSize(size, size);
    window->AddRenderer(renderer);
    volume->SetMapper(mapper);
    volume->SetProperty(property);
    renderer->AddVolume(volume);
    renderer->ResetCamera();
    renderer->GetActiveCamera()->Azimuth(30);
    renderer->GetActiveCamera()->Elevation(20);
    renderer->ResetCameraClippingRange();
  }
  vtkSmartPointer<vtkImageData> Capture() {
    window->Render();
    vtkNew<vtkWindowToImageFilter> grab;
    grab->SetInput(window);
    grab->ReadFrontBufferOff();
    grab->Update();
    auto image = vtkSmartPointer<vtkImageData>::New();
    image->DeepCopy(grab->GetOutput());
    return image;
  }
};

template <class Mapper>
void Configure(Mapper* mapper, vtkImageData* input) {
  mapper->SetInputData(input);
  mapper->AutoAdjustSampleDistancesOff();
  mapper->SetImageSampleDistance(1.0f);
  mapper->SetSampleDistance(0.5f);
}

double Difference(vtkImageData* a, vtkImageData* b) {
  vtkNew<vtkImageDifference> difference;
  difference->SetInputData(a);
  difference->SetImageData(b);
  difference->Update();
  return difference->GetThresholdedError();
}

double MeanBrightness(vtkImageData* image) {
  int dims[3];
  image->GetDimensions(dims);
  const auto* p = static_cast<unsigned char*>(image->GetScalarPointer());
  const int components = image->GetNumberOfScalarComponents();
  double sum = 0;
  for (int i = 0; i < dims[0] * dims[1]; ++i) sum += p[i * components];
  return sum / (dims[0] * dims[1]);
}

}  // namespace

TEST(RayCasterEx, HelpersAreTheChangedOnesOfTheirOwnToolkitBase) {
  vtkNew<vtkFixedPointVolumeRayCastMapperEx> mapper;
  EXPECT_TRUE(mapper->GetCompositeHelper()->IsA("vtkFixedPointVolumeRayCastCompositeHelperEx"));
  EXPECT_TRUE(mapper->GetCompositeShadeHelper()->IsA(
      "vtkFixedPointVolumeRayCastCompositeShadeHelperEx"));
  EXPECT_TRUE(mapper->GetCompositeGOHelper()->IsA("vtkFixedPointVolumeRayCastCompositeGOHelper"));
  EXPECT_TRUE(mapper->GetCompositeGOShadeHelper()->IsA(
      "vtkFixedPointVolumeRayCastCompositeGoShadeHelperEx"));
  EXPECT_TRUE(IsRayCastHelperRegistered(mapper->GetCompositeHelper()));
  EXPECT_FALSE(mapper->GetMIPHelper()->IsA("vtkFixedPointVolumeRayCastCompositeHelperEx"));
}

TEST(RayCasterEx, MatchesTheToolkitMapper) {
  RenderLeakGuard guard;
  auto input = Phantom(48);
  for (bool shade : {false, true}) {
    auto property = Property(shade);
    vtkNew<vtkFixedPointVolumeRayCastMapper> stock;
    Configure(stock.GetPointer(), input);
    // The toolkit's shaded image is its own only with one thread (its gradients take the edge
    // of each thread's share of the slices for the volume's edge); the changed mapper's is the
    // same with any number.
    stock->SetNumberOfThreads(1);
    vtkNew<vtkFixedPointVolumeRayCastMapperEx> changed;
    Configure(changed.GetPointer(), input);
    changed->SetNumberOfThreads(4);
    Scene a(stock, property, true);
    Scene b(changed, property, true);
    auto expected = a.Capture();
    auto actual = b.Capture();
    EXPECT_GT(MeanBrightness(expected), 5.0);
    EXPECT_LT(Difference(actual, expected), 2.0) << "shade " << shade;
  }
}

// The ray-cast image (16-bit RGBA) of a render, before the display scales it.
std::vector<unsigned short> RayCastPixels(vtkFixedPointVolumeRayCastMapperEx* mapper) {
  vtkFixedPointRayCastImage* image = mapper->GetRayCastImage();
  int memory[2];
  image->GetImageMemorySize(memory);
  const unsigned short* p = image->GetImage();
  return std::vector<unsigned short>(p, p + static_cast<size_t>(memory[0]) * memory[1] * 4);
}

// Skipping transparent blocks changes no pixel, whatever the tables: narrow opacity bands just
// above and below the phantom's values, shading, gradient opacity, signed and shifted voxels.
TEST(RayCasterEx, SkippingTransparentBlocksChangesNoPixel) {
  RenderLeakGuard guard;
  struct Row {
    const char* name;
    int base;
    double band[2];  // the only non-transparent values
    bool shade, gradientOpacity;
  };
  const Row rows[] = {
      {"soft tissue band", 0, {880, 910}, false, false},
      {"just under the shell's value", 0, {885, 899}, false, false},
      {"bone, shaded", 0, {2400, 2600}, true, false},
      {"bone, gradient opacity", 0, {2400, 2600}, true, true},
      {"shifted range", 20000, {20880, 20910}, false, false},
  };
  for (const Row& row : rows) {
    auto input = Phantom(37, row.base);
    auto property = Property(row.shade, row.base);
    vtkNew<vtkPiecewiseFunction> opacity;
    opacity->AddPoint(row.base, 0.0);
    opacity->AddPoint(row.band[0] - 0.5, 0.0);
    opacity->AddPoint(row.band[0], 0.4);
    opacity->AddPoint(row.band[1], 0.4);
    opacity->AddPoint(row.band[1] + 0.5, 0.0);
    opacity->AddPoint(row.base + 30000, 0.0);
    property->SetScalarOpacity(opacity);
    if (row.gradientOpacity) {
      vtkNew<vtkPiecewiseFunction> gradient;
      gradient->AddPoint(0, 0.2);
      gradient->AddPoint(255, 1.0);
      property->SetGradientOpacity(gradient);
    }
    std::vector<unsigned short> images[2];
    for (bool skip : {false, true}) {
      vtkNew<vtkFixedPointVolumeRayCastMapperEx> mapper;
      Configure(mapper.GetPointer(), input);
      mapper->SetSampleDistance(0.37f);
      mapper->SkipEmptySpace = skip;
      Scene scene(mapper, property, true, 80);
      scene.window->Render();
      images[skip] = RayCastPixels(mapper);
    }
    ASSERT_FALSE(images[0].empty()) << row.name;
    EXPECT_TRUE(std::any_of(images[0].begin(), images[0].end(), [](unsigned short v) { return v; }))
        << row.name;
    EXPECT_TRUE(images[0] == images[1]) << row.name;
  }
}

// Frames cast on the kept render threads: the image of two and four threads is that of one,
// shaded or not, and later frames start no thread of their own.
TEST(RayCasterEx, KeptRenderThreadsCastTheImageOfOneThread) {
  RenderLeakGuard guard;
  auto input = Phantom(40);
  for (bool shade : {false, true}) {
    auto property = Property(shade);
    std::vector<unsigned short> images[3];
    int workers[2] = {0, 0};
    for (int threads : {1, 2, 4}) {
      vtkNew<vtkFixedPointVolumeRayCastMapperEx> mapper;
      Configure(mapper.GetPointer(), input);
      mapper->SetNumberOfThreads(threads);
      Scene scene(mapper, property, true, 80);
      scene.window->Render();
      images[threads / 2] = RayCastPixels(mapper);
      if (threads == 4) {
        workers[0] = ProcessThreadCount();
        for (int frame = 0; frame < 2; ++frame) {
          scene.renderer->GetActiveCamera()->Azimuth(10);
          scene.window->Render();
        }
        workers[1] = ProcessThreadCount();
      }
    }
    EXPECT_TRUE(std::any_of(images[0].begin(), images[0].end(), [](unsigned short v) { return v; }))
        << "shade " << shade;
    for (int k : {1, 2}) {
      ASSERT_EQ(images[k].size(), images[0].size()) << "shade " << shade;
      size_t differing = 0;
      for (size_t i = 0; i < images[0].size(); ++i) differing += images[k][i] != images[0][i];
      EXPECT_EQ(differing, 0u) << "shade " << shade << ", " << 2 * k << " threads";
    }
    EXPECT_EQ(workers[1], workers[0]) << "later frames start and end no thread";
  }
}

// Gradients the mapper computes itself are the toolkit's of one thread, whatever the number of
// render threads (the toolkit's own, with several threads, change at the edges of the threads'
// shares of the slices).
TEST(RayCasterEx, OwnGradientsDoNotDependOnTheThreadCount) {
  RenderLeakGuard guard;
  for (int type : {VTK_UNSIGNED_SHORT, VTK_SHORT}) {
    auto input = Phantom(37);
    input->SetSpacing(0.3, 0.3, 0.45);
    if (type == VTK_SHORT) {
      auto signedInput = vtkSmartPointer<vtkImageData>::New();
      signedInput->SetDimensions(input->GetDimensions());
      signedInput->SetSpacing(input->GetSpacing());
      signedInput->AllocateScalars(VTK_SHORT, 1);
      const auto* from = static_cast<const uint16_t*>(input->GetScalarPointer());
      auto* to = static_cast<int16_t*>(signedInput->GetScalarPointer());
      for (vtkIdType i = 0; i < input->GetNumberOfPoints(); ++i) to[i] = int16_t(from[i] - 1000);
      input = signedInput;
    }
    auto property = Property(true, type == VTK_SHORT ? -1000 : 0);
    vtkNew<vtkFixedPointVolumeRayCastMapper> stock;
    Configure(stock.GetPointer(), input);
    stock->SetNumberOfThreads(1);
    vtkNew<vtkFixedPointVolumeRayCastMapperEx> changed;
    Configure(changed.GetPointer(), input);
    changed->SetNumberOfThreads(5);
    Scene a(stock, property, true, 48);
    Scene b(changed, property, true, 48);
    a.window->Render();
    b.window->Render();
    ASSERT_FALSE(changed->UsesSharedGradients());
    ASSERT_TRUE(stock->GetGradientNormal() && changed->GetGradientNormal());
    const size_t slice = 37 * 37;
    size_t normals = 0, magnitudes = 0;
    for (int z = 0; z < 37; ++z) {
      normals += !std::equal(stock->GetGradientNormal()[z], stock->GetGradientNormal()[z] + slice,
                             changed->GetGradientNormal()[z]);
      magnitudes +=
          !std::equal(stock->GetGradientMagnitude()[z], stock->GetGradientMagnitude()[z] + slice,
                      changed->GetGradientMagnitude()[z]);
    }
    EXPECT_EQ(normals, 0u) << "slices with other normals, type " << type;
    EXPECT_EQ(magnitudes, 0u) << "slices with other magnitudes, type " << type;
  }
}

TEST(RayCasterEx, ShiftedRangeGetsTheRightColours) {
  // Values from 20050 to 22560 (range not starting at 0): the tables' shift and scale apply.
  RenderLeakGuard guard;
  auto input = Phantom(40, 20000);
  auto property = Property(false, 20000);
  vtkNew<vtkFixedPointVolumeRayCastMapper> stock;
  Configure(stock.GetPointer(), input);
  vtkNew<vtkFixedPointVolumeRayCastMapperEx> changed;
  Configure(changed.GetPointer(), input);
  Scene a(stock, property, true);
  Scene b(changed, property, true);
  auto expected = a.Capture();
  EXPECT_GT(MeanBrightness(expected), 5.0);
  EXPECT_LT(Difference(b.Capture(), expected), 2.0);
}

TEST(RayCasterEx, AdoptsSharedGradientData) {
  RenderLeakGuard guard;
  auto input = Phantom(40);
  ZDVolumeMemory volume;
  volume.Attach(static_cast<uint8_t*>(input->GetScalarPointer()), {40, 40, 40}, 2, 16, false);
  VtkVolumeGradientDir filter;
  ASSERT_TRUE(filter.Execute(volume, nullptr));
  ASSERT_TRUE(HasGradientData(volume));
  auto property = Property(true);
  vtkNew<vtkFixedPointVolumeRayCastMapperEx> changed;
  Configure(changed.GetPointer(), input);
  vtkNew<vtkFixedPointVolumeRayCastMapper> stock;
  Configure(stock.GetPointer(), input);
  Scene a(stock, property, true);
  Scene b(changed, property, true);
  auto expected = a.Capture();
  auto actual = b.Capture();
  EXPECT_TRUE(changed->UsesSharedGradients());
  EXPECT_LT(Difference(actual, expected), 4.0);
  // Released data is never used again: the mapper computes its own.
  ReleaseGradientData(volume);
  b.Capture();
  EXPECT_FALSE(changed->UsesSharedGradients());
}

// The mark a volume loader leaves when it replaced a volume's data: the next table update takes
// the gradients again, even of an input that looks unchanged, and clears the mark.
TEST(RayCasterEx, VolumeChangeMarkerRebuildsTheGradientsOnce) {
  RenderLeakGuard guard;
  ClearVolumeChangeMarker();
  auto input = Phantom(24);
  auto property = Property(true);
  vtkNew<vtkFixedPointVolumeRayCastMapperEx> mapper;
  Configure(mapper.GetPointer(), input);
  Scene scene(mapper, property, true, 48);
  scene.window->Render();
  scene.window->Render();  // the scalars the mapper saw last are now the current ones
  EXPECT_EQ(mapper->UpdateGradients(scene.volume), 0) << "nothing changed since the render";
  SetVolumeChangeMarker();
  EXPECT_EQ(mapper->UpdateGradients(scene.volume), 1);
  scene.window->Render();
  EXPECT_FALSE(HasVolumeChangeMarker()) << "the render took the new tables";
  EXPECT_EQ(mapper->UpdateGradients(scene.volume), 0);
}

// The samples of a ray lie at the same places whatever the camera's clipping range: an object
// entering the scene moves the near plane, where each ray begins, and the picture of the volume
// must not change for it.
TEST(RayCasterEx, SamplesStayPutWhenTheNearPlaneMoves) {
  RenderLeakGuard guard;
  auto input = Phantom(33);
  for (bool shade : {false, true}) {
    auto property = Property(shade);
    vtkNew<vtkFixedPointVolumeRayCastMapperEx> mapper;
    Configure(mapper.GetPointer(), input);
    // Samples far apart, so that a shifted grid shows.
    mapper->SetSampleDistance(1.7f);
    Scene scene(mapper, property, true, 72);
    scene.window->Render();
    const auto first = RayCastPixels(mapper);
    ASSERT_TRUE(std::any_of(first.begin(), first.end(), [](unsigned short v) { return v; }));
    double range[2];
    scene.renderer->GetActiveCamera()->GetClippingRange(range);
    for (double nearFactor : {0.37, 0.61, 0.83}) {
      scene.renderer->GetActiveCamera()->SetClippingRange(range[0] * nearFactor, range[1] * 1.3);
      scene.window->Render();
      const auto moved = RayCastPixels(mapper);
      ASSERT_EQ(moved.size(), first.size());
      int largest = 0;
      for (size_t i = 0; i < first.size(); ++i)
        largest = std::max(largest, std::abs(static_cast<int>(first[i]) - moved[i]));
      // A 16-bit channel: rounding of the fixed-point positions only.
      EXPECT_LE(largest, 64) << "near plane at " << nearFactor << " of its place, shading " << shade;
    }
  }
}

// The shading tables are kept from frame to frame while nothing they depend on changes, and
// follow a light, the material and the view when they do: each change shows, and going back
// shows the first picture again.
TEST(RayCasterEx, ShadingFollowsTheLightsTheMaterialAndTheView) {
  RenderLeakGuard guard;
  auto input = Phantom(32);
  auto property = Property(true);
  property->SetAmbient(0.1);
  property->SetDiffuse(0.9);
  vtkNew<vtkFixedPointVolumeRayCastMapperEx> mapper;
  Configure(mapper.GetPointer(), input);
  Scene scene(mapper, property, true, 64);
  const auto first = scene.Capture();
  EXPECT_LT(Difference(scene.Capture(), first), 0.5) << "nothing changed";
  auto* light = vtkLight::SafeDownCast(scene.renderer->GetLights()->GetItemAsObject(0));
  ASSERT_NE(light, nullptr);
  light->SetIntensity(0.3);
  EXPECT_LT(MeanBrightness(scene.Capture()), MeanBrightness(first) - 1.0) << "a dimmer light";
  light->SetIntensity(1.0);
  EXPECT_LT(Difference(scene.Capture(), first), 0.5) << "the light as before";
  property->SetDiffuse(0.2);
  EXPECT_LT(MeanBrightness(scene.Capture()), MeanBrightness(first) - 1.0) << "less diffuse light";
  property->SetDiffuse(0.9);
  EXPECT_LT(Difference(scene.Capture(), first), 0.5) << "the material as before";
  // A light fixed in the scene on the camera's side: seen from behind, the volume is dark.
  double position[3];
  scene.renderer->GetActiveCamera()->GetPosition(position);
  light->SetLightTypeToSceneLight();
  light->SetPosition(position);
  light->SetFocalPoint(scene.renderer->GetActiveCamera()->GetFocalPoint());
  const double lit = MeanBrightness(scene.Capture());
  scene.renderer->GetActiveCamera()->Azimuth(180);
  scene.renderer->ResetCameraClippingRange();
  EXPECT_LT(MeanBrightness(scene.Capture()), lit - 1.0) << "the view turned away from the light";
}

TEST(RayCasterEx, CacheReusesTheImageUntilMarkedOrChanged) {
  RenderLeakGuard guard;
  auto input = Phantom(40);
  auto property = Property(false);
  vtkNew<vtkFixedPointVolumeRayCastMapperEx> mapper;
  Configure(mapper.GetPointer(), input);
  Scene scene(mapper, property, false, 64);
  // An opaque box inside the volume, as the 3D view's planes are: casts read the depth buffer,
  // a reused image shows the same.
  vtkNew<vtkCubeSource> box;
  box->SetCenter(20, 20, 20);
  box->SetXLength(8);
  box->SetYLength(30);
  box->SetZLength(8);
  vtkNew<vtkPolyDataMapper> boxMapper;
  boxMapper->SetInputConnection(box->GetOutputPort());
  vtkNew<vtkActor> boxActor;
  boxActor->SetMapper(boxMapper);
  scene.renderer->AddActor(boxActor);
  vtkNew<vtkRenderWindowInteractor> interactor;
  interactor->SetRenderWindow(scene.window);
  RegisterRenderWindow(scene.window);
  auto first = scene.Capture();  // the grab renders a second time: from the cache
  EXPECT_EQ(mapper->CastCount(), 1);
  auto second = scene.Capture();
  EXPECT_EQ(mapper->CastCount(), 1);
  EXPECT_EQ(mapper->CachedCount(), 3);
  EXPECT_LT(Difference(second, first), 0.5);
  RenderWindowsMapperSingleton* registry = RenderWindowsMapperSingleton::GetInstance();
  // The tags the registry keeps for the window's interactor: one for each of its four events.
  auto observers = [&] {
    auto found = registry->WindowObservers.find(scene.window);
    return found == registry->WindowObservers.end() ? 0 : static_cast<int>(found->second.size());
  };
  EXPECT_EQ(observers(), 4);
  // A key press does not mark the helper; a left button press does.
  interactor->InvokeEvent(vtkCommand::KeyPressEvent);
  scene.Capture();
  EXPECT_EQ(mapper->CastCount(), 1);
  interactor->InvokeEvent(vtkCommand::LeftButtonPressEvent);
  scene.Capture();
  EXPECT_EQ(mapper->CastCount(), 2);
  EXPECT_EQ(observers(), 4);
  // A camera change casts again even without a mark.
  scene.renderer->GetActiveCamera()->Azimuth(10);
  scene.Capture();
  EXPECT_EQ(mapper->CastCount(), 3);
  // So does the box moved (the rays end where it now stands), and the box hidden; the same
  // scene again is reused.
  boxActor->SetPosition(4, 0, 0);
  scene.Capture();
  EXPECT_EQ(mapper->CastCount(), 4);
  boxActor->VisibilityOff();
  scene.Capture();
  EXPECT_EQ(mapper->CastCount(), 5);
  scene.Capture();
  EXPECT_EQ(mapper->CastCount(), 5);
  // After unregistering, events no longer reach the helper.
  UnregisterRenderWindow(scene.window);
  EXPECT_FALSE(registry->IsRegisteredWindow(scene.window));
  EXPECT_EQ(observers(), 0);
}

TEST(ExtensionSetup, InstallYieldsTheChangedMapper) {
  ASSERT_FALSE(IsVtkExtensionsInstalled());
  VtkExtensionsParameters parameters;
  parameters.AutoRegister = false;
  SetVtkExtensionsParameters(parameters);
  { CVtkExtensions noInstall; }
  EXPECT_FALSE(IsVtkExtensionsInstalled());
  parameters.AutoRegister = true;
  parameters.AutoLOD = true;
  SetVtkExtensionsParameters(parameters);
  CVtkExtensions extensions;
  EXPECT_TRUE(IsVtkExtensionsInstalled());
  EXPECT_TRUE(GetAutoLODSwitch());
  EXPECT_FALSE(GetOriginalImageSampleDistanceSwitch());
  InstallVtkExtensionsFactory();  // once only
  vtkObject* made = vtkObjectFactory::CreateInstance("vtkFixedPointVolumeRayCastMapper");
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(made->IsA("vtkFixedPointVolumeRayCastMapperEx"));
  made->Delete();
  vtkObject* mip = vtkObjectFactory::CreateInstance("vtkFixedPointVolumeRayCastMIPHelper");
  if (mip) {
    EXPECT_STREQ(mip->GetClassName(), "vtkFixedPointVolumeRayCastMIPHelper");
    mip->Delete();
  }
  auto helper = CreatePipeline3DHelper(kQualityRayCast, true);
  EXPECT_TRUE(static_cast<CPipeline3DRayCastHelper*>(helper.get())->GetRayCastMapper()->IsA(
      "vtkFixedPointVolumeRayCastMapperEx"));
  DestroyPipeline3DHelper(helper);
  ShutdownVtkExtensions();
  EXPECT_FALSE(IsVtkExtensionsInstalled());
  EXPECT_TRUE(IsRenderWindowRegistryAbsent());
  InitVtkExtensionsParameters(parameters);
  SetVtkExtensionsParameters(parameters);
  SetCopiedSwitches(true, true);
}
