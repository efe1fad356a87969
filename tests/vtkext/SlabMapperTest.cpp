// Slab ray casting across a plane and along a curve, through RenderToImage on grey ramps.
#include <gtest/gtest.h>

#include <vtkColorTransferFunction.h>
#include <vtkFixedPointRayCastImage.h>
#include <vtkImageData.h>
#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkPiecewiseFunction.h>
#include <vtkPoints.h>
#include <vtkSmartPointer.h>
#include <vtkVolume.h>
#include <vtkVolumeProperty.h>

#include <cmath>

#include "vtkext/RayCastMapperOrtho.h"
#include "vtkext/RayCastMapperPano.h"
#include "vtkext/SlabAverageHelpers.h"

namespace {

constexpr int kSize = 32;

template <class F>
vtkSmartPointer<vtkImageData> Ramp(F f) {
  auto image = vtkSmartPointer<vtkImageData>::New();
  image->SetDimensions(kSize, kSize, kSize);
  image->AllocateScalars(VTK_UNSIGNED_SHORT, 1);
  auto* v = static_cast<uint16_t*>(image->GetScalarPointer());
  for (int z = 0; z < kSize; ++z)
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) *v++ = static_cast<uint16_t>(f(x, y, z));
  return image;
}

// A grey ramp over the volume's range, opacity 1 everywhere, nearest neighbour.
vtkSmartPointer<vtkVolume> GreyVolume(double low, double high) {
  vtkNew<vtkColorTransferFunction> colour;
  colour->AddRGBPoint(low, 0, 0, 0);
  colour->AddRGBPoint(high, 1, 1, 1);
  vtkNew<vtkPiecewiseFunction> opacity;
  opacity->AddPoint(low, 1.0);
  opacity->AddPoint(high, 1.0);
  vtkNew<vtkVolumeProperty> property;
  property->SetColor(colour);
  property->SetScalarOpacity(opacity);
  property->SetInterpolationTypeToNearest();
  auto volume = vtkSmartPointer<vtkVolume>::New();
  volume->SetProperty(property);
  return volume;
}

// Red of the ray-cast image pixel (x, y), mapped back to a value of [low, high].
double RedValue(CSlabRayCastMapper* mapper, int x, int y, double low, double high) {
  vtkFixedPointRayCastImage* image = mapper->GetRayCastImage();
  int memory[2];
  image->GetImageMemorySize(memory);
  const unsigned short red = image->GetImage()[(static_cast<size_t>(y) * memory[0] + x) * 4];
  return low + red * (high - low) / 32767.0;
}

}  // namespace

TEST(SlabMapper, SettersClamp) {
  vtkNew<CRayCastMapperOrtho> mapper;
  mapper->SetImageSampleDistance(0.01f);
  EXPECT_FLOAT_EQ(mapper->GetImageSampleDistance(), 0.1f);
  mapper->SetImageSampleDistance(500.f);
  EXPECT_FLOAT_EQ(mapper->GetImageSampleDistance(), 100.f);
  mapper->SetIntermixIntersectingGeometry(5);
  EXPECT_EQ(mapper->GetIntermixIntersectingGeometry(), 1);
}

TEST(SlabMapper, OrthogonalSlabIsTheMeanAcrossThePlane) {
  // Values grow with z; an axial slab at z = 16 of thickness t averages z = 16 -/+ (t - 1) / 2.
  auto input = Ramp([](int, int, int z) { return z * 10; });
  auto volume = GreyVolume(0, 310);
  vtkNew<CRayCastMapperOrtho> mapper;
  mapper->SetInputData(input);
  vtkNew<vtkMatrix4x4> axes;
  axes->SetElement(2, 3, 16.0);
  mapper->SetResliceAxes(axes);
  for (int thickness : {1, 3, 5, 9}) {
    mapper->SlabThickness = thickness;
    mapper->AxesChanged = true;
    mapper->RenderToImage(volume, kSize, kSize, true);
    const double value = RedValue(mapper, 7, 9, 0, 310);
    if (thickness == 1) {
      EXPECT_EQ(value, 0) << "a thickness of 1 casts nothing";
    } else {
      EXPECT_NEAR(value, 160.0, 0.05) << thickness;
    }
  }
  // Off centre, near the last slice: the slab is clipped to the volume.
  axes->SetElement(2, 3, 30.0);
  mapper->SetResliceAxes(axes);
  mapper->SlabThickness = 5;
  mapper->RenderToImage(volume, kSize, kSize, false);
  EXPECT_NEAR(RedValue(mapper, 3, 3, 0, 310), (280 + 290 + 300 + 310) / 4.0, 0.05);
}

TEST(SlabMapper, SignedAndShiftedRangeUseShiftAndScale) {
  auto input = vtkSmartPointer<vtkImageData>::New();
  input->SetDimensions(8, 8, 8);
  input->AllocateScalars(VTK_SHORT, 1);
  auto* v = static_cast<int16_t*>(input->GetScalarPointer());
  for (int z = 0; z < 8; ++z)
    for (int i = 0; i < 64; ++i) *v++ = static_cast<int16_t>(-1000 + z * 100);
  auto volume = GreyVolume(-1000, -300);
  vtkNew<CRayCastMapperOrtho> mapper;
  mapper->SetInputData(input);
  vtkNew<vtkMatrix4x4> axes;
  axes->SetElement(2, 3, 4.0);
  mapper->SetResliceAxes(axes);
  mapper->SlabThickness = 3;
  mapper->RenderToImage(volume, 8, 8, true);
  EXPECT_EQ(mapper->GetTableShift()[0], 1000.f);
  EXPECT_EQ(mapper->GetTableScale()[0], 1.f);
  EXPECT_NEAR(RedValue(mapper, 2, 2, -1000, -300), -600.0, 0.05);
}

TEST(SlabMapper, ImageMemoryIsReusedUntilFourTimesTooLarge) {
  auto input = Ramp([](int x, int, int) { return x; });
  auto volume = GreyVolume(0, 31);
  vtkNew<CRayCastMapperOrtho> mapper;
  mapper->SetInputData(input);
  vtkNew<vtkMatrix4x4> axes;
  mapper->SetResliceAxes(axes);
  mapper->SlabThickness = 3;
  int memory[2];
  mapper->RenderToImage(volume, 200, 33, true);
  mapper->GetRayCastImage()->GetImageMemorySize(memory);
  EXPECT_EQ(memory[0], 256);
  EXPECT_EQ(memory[1], 64);
  mapper->SetResliceAxes(axes);
  mapper->RenderToImage(volume, 40, 20, false);
  mapper->GetRayCastImage()->GetImageMemorySize(memory);
  EXPECT_EQ(memory[0], 256);
  mapper->SetResliceAxes(axes);
  mapper->RenderToImage(volume, 8, 8, false);
  mapper->GetRayCastImage()->GetImageMemorySize(memory);
  EXPECT_EQ(memory[0], 32);
  EXPECT_EQ(memory[1], 32);
}

TEST(SlabMapper, PanoramicSlabAveragesAlongTheCurveNormal) {
  // Values grow with y; the curve runs along x at y = 16, so its normal is +y.
  auto input = Ramp([](int x, int y, int z) { return y * 10 + (z == 3 ? 1 : 0) + 0 * x; });
  auto volume = GreyVolume(0, 311);
  vtkNew<CRayCastMapperPano> mapper;
  mapper->SetInputData(input);
  vtkNew<vtkPoints> curve;
  for (int x = 2; x < 30; ++x) curve->InsertNextPoint(x, 16, 0);
  mapper->SetCurve(curve);
  mapper->SlabThickness = 7;
  mapper->RenderToImage(volume, 28, kSize, true);
  EXPECT_NEAR(RedValue(mapper, 5, 0, 0, 311), 160.0, 0.05);
  EXPECT_NEAR(RedValue(mapper, 5, 3, 0, 311), 161.0, 0.05);  // row y is slice y
  // Thickness 1: nothing sampled.
  mapper->SlabThickness = 1;
  mapper->SetCurve(curve);
  mapper->RenderToImage(volume, 28, kSize, false);
  EXPECT_EQ(RedValue(mapper, 5, 0, 0, 311), 0.0);
}

TEST(SlabMapper, LinearInterpolationIsRefused) {
  auto input = Ramp([](int, int, int z) { return z; });
  auto volume = GreyVolume(0, 31);
  volume->GetProperty()->SetInterpolationTypeToLinear();
  vtkNew<CRayCastMapperOrtho> mapper;
  mapper->SetInputData(input);
  vtkNew<vtkMatrix4x4> axes;
  axes->SetElement(2, 3, 10.0);
  mapper->SetResliceAxes(axes);
  mapper->SlabThickness = 3;
  mapper->GlobalWarningDisplayOff();
  mapper->GetAverageHelper()->GlobalWarningDisplayOff();
  mapper->RenderToImage(volume, 8, 8, true);
  EXPECT_EQ(RedValue(mapper, 1, 1, 0, 31), 0.0);
  vtkObject::GlobalWarningDisplayOn();
}
