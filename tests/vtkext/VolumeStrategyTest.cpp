// The 3D volume-mapper strategies: choice, transfer functions from the rendering model,
// clipping planes, and real renders of a 64^3 volume (CPU and GPU ray casters).
#include <gtest/gtest.h>

#include <vtkCamera.h>
#include <vtkColorTransferFunction.h>
#include <vtkFixedPointVolumeRayCastMapper.h>
#include <vtkImageData.h>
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

#include "RenderLeakGuard.h"
#include "vtkext/Pipeline3DHelper.h"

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
