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

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "vtkext/RayCastMapperOrtho.h"
#include "vtkext/RayCastMapperPano.h"
#include "vtkext/SlabAverageHelpers.h"

namespace {

// Renders small synthetic volumes through the ortho and pano slab mappers and checks the pixels
// numerically. Ramp builds the voxels, GreyVolume or ColouredVolume supplies the transfer
// functions, RenderToImage casts the rays, and RedValue turns a stored colour back into a voxel
// value. The early tests compare that value with means worked out by hand. The last test instead
// recomputes whole images ray by ray and demands equality in all four channels. The mapper must
// have rendered before its image, memory size or tables are read.
constexpr int kSize = 32;

// Calls f once per voxel in memory order, x fastest and z slowest, so voxel (x, y, z) lies at x +
// 32 * (y + 32 * z). A callable that carries state, like the noise generator further down, depends
// on this fixed order. Results are cut to 16 unsigned bits, so f should stay within 0 to 65535.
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
  // Equal opacity at both ends gives the samples equal weight, so the opacity-weighted average
  // becomes the plain mean that the tests can work out by hand.
  opacity->AddPoint(low, 1.0);
  opacity->AddPoint(high, 1.0);
  vtkNew<vtkVolumeProperty> property;
  property->SetColor(colour);
  property->SetScalarOpacity(opacity);
  // Nearest neighbour is required here: the mapper leaves the image empty for linear
  // interpolation, as LinearInterpolationIsRefused checks.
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
  // Rows are memory[0] pixels apart, which may be more than the rendered width, and a pixel holds
  // four channels with red first.
  const unsigned short red = image->GetImage()[(static_cast<size_t>(y) * memory[0] + x) * 4];
  // Full scale is 32767: over the range 0 to 310, a red of 16912 gives 160. One step of red is
  // then about 0.0095, well inside the tolerance of 0.05 used by the tests. A pixel that was never
  // drawn reads as low, so it shows up as 0 only where low is 0.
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
  // The rest of the matrix stays the identity, so pixel (x, y) looks at voxel (x, y, 16) and the
  // rays run along z.
  axes->SetElement(2, 3, 16.0);
  mapper->SetResliceAxes(axes);
  for (int thickness : {1, 3, 5, 9}) {
    mapper->SlabThickness = thickness;
    // The loop changes only the thickness and does not call SetResliceAxes again, so the flag is
    // raised by hand before the render.
    mapper->AxesChanged = true;
    mapper->RenderToImage(volume, kSize, kSize, true);
    const double value = RedValue(mapper, 7, 9, 0, 310);
    if (thickness == 1) {
      EXPECT_EQ(value, 0) << "a thickness of 1 casts nothing";
    } else {
      // The ramp is linear and the slab symmetric, so the mean is the same for the thicknesses 3,
      // 5 and 9: for 3 it is (150 + 160 + 170) / 3 = 160.
      EXPECT_NEAR(value, 160.0, 0.05) << thickness;
    }
  }
  // Off centre, near the last slice: the slab is clipped to the volume.
  axes->SetElement(2, 3, 30.0);
  mapper->SetResliceAxes(axes);
  mapper->SlabThickness = 5;
  mapper->RenderToImage(volume, kSize, kSize, false);
  // The slab would span slices 28 to 32, but 31 is the last one. The mean is taken over the four
  // slices that exist, giving 295; counting the absent slice as zero would give 236.
  EXPECT_NEAR(RedValue(mapper, 3, 3, 0, 310), (280 + 290 + 300 + 310) / 4.0, 0.05);
}

TEST(SlabMapper, SignedAndShiftedRangeUseShiftAndScale) {
  auto input = vtkSmartPointer<vtkImageData>::New();
  input->SetDimensions(8, 8, 8);
  input->AllocateScalars(VTK_SHORT, 1);
  auto* v = static_cast<int16_t*>(input->GetScalarPointer());
  // One z slice is 64 voxels of equal value, from -1000 in slice 0 to -300 in slice 7.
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
  // The shift moves the lowest value to table index 0: -1000 becomes 0 and -300 becomes 700, with
  // no scaling needed.
  EXPECT_EQ(mapper->GetTableShift()[0], 1000.f);
  EXPECT_EQ(mapper->GetTableScale()[0], 1.f);
  // Slices 3, 4 and 5 hold -700, -600 and -500, whose mean is -600.
  EXPECT_NEAR(RedValue(mapper, 2, 2, -1000, -300), -600.0, 0.05);
}

TEST(SlabMapper, ImageMemoryIsReusedUntilFourTimesTooLarge) {
  auto input = Ramp([](int x, int, int) { return x; });
  auto volume = GreyVolume(0, 31);
  vtkNew<CRayCastMapperOrtho> mapper;
  mapper->SetInputData(input);
  vtkNew<vtkMatrix4x4> axes;
  axes->SetElement(0, 3, -20.0);  // pixel x shows voxel x - 20
  mapper->SetResliceAxes(axes);
  mapper->SlabThickness = 3;
  int memory[2];
  mapper->RenderToImage(volume, 200, 33, true);
  mapper->GetRayCastImage()->GetImageMemorySize(memory);
  // Both sides are rounded up to a power of two: 200 becomes 256 and 33 becomes 64.
  EXPECT_EQ(memory[0], 256);
  EXPECT_EQ(memory[1], 64);
  EXPECT_NEAR(RedValue(mapper, 45, 5, 0, 31), 25.0, 0.05);
  EXPECT_NEAR(RedValue(mapper, 30, 25, 0, 31), 10.0, 0.05);
  mapper->SetResliceAxes(axes);
  mapper->RenderToImage(volume, 40, 20, false);
  mapper->GetRayCastImage()->GetImageMemorySize(memory);
  // A 40 by 20 image fits in the memory already held, so the row stride stays 256 and pixels of
  // the earlier, larger render are still in reach of the checks below.
  EXPECT_EQ(memory[0], 256);
  // The kept memory: what the smaller image no longer covers is cleared, on the right and below.
  EXPECT_EQ(RedValue(mapper, 45, 5, 0, 31), 0.0);
  // Column 30 is inside the 40 columns, but row 25 is below the 20 rows. The check before it
  // covers the other direction, with column 45 to the right of the image.
  EXPECT_EQ(RedValue(mapper, 30, 25, 0, 31), 0.0);
  EXPECT_NEAR(RedValue(mapper, 30, 5, 0, 31), 10.0, 0.05);
  mapper->SetResliceAxes(axes);
  mapper->RenderToImage(volume, 8, 8, false);
  mapper->GetRayCastImage()->GetImageMemorySize(memory);
  // An 8 by 8 image is small enough against the 256 by 64 memory for it to be replaced by a
  // smaller one.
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
  // These are 28 points, x = 2 to 29, the same number as the image width passed to RenderToImage.
  for (int x = 2; x < 30; ++x) curve->InsertNextPoint(x, 16, 0);
  mapper->SetCurve(curve);
  mapper->SlabThickness = 7;
  mapper->RenderToImage(volume, 28, kSize, true);
  // A thickness of 7 covers y = 13 to 19 around the curve, whose values 130 to 190 average to 160.
  // Slice 3 alone carries an extra 1, which lets the next check tell rows apart.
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
  // In VTK this switch is static and shared by all objects, so it has to be turned on again at the
  // end or later tests would lose their warnings.
  mapper->GlobalWarningDisplayOff();
  mapper->GetAverageHelper()->GlobalWarningDisplayOff();
  mapper->RenderToImage(volume, 8, 8, true);
  // A slab that was cast would average slices 9 to 11 and read 10, so 0 shows that nothing was
  // drawn.
  EXPECT_EQ(RedValue(mapper, 1, 1, 0, 31), 0.0);
  vtkObject::GlobalWarningDisplayOn();
}

namespace {

// Every pixel of the mapper's image against rays walked one by one, sample after sample, with
// the mapper's own ray set-up and tables.
template <class T>
int PixelsUnlikeOneRayAtATime(CSlabRayCastMapper* mapper, vtkImageData* input, int width,
                              int height) {
  // The mapper must already have rendered this input at this width and height, since its image,
  // tables and ray set-up are read back. T must match the scalar type of the input because the
  // voxel buffer is simply cast to it. The result is the number of differing pixels.
  int dims[3], memory[2];
  input->GetDimensions(dims);
  mapper->GetRayCastImage()->GetImageMemorySize(memory);
  const auto* scalars = static_cast<const T*>(input->GetScalarPointer());
  const unsigned short* image = mapper->GetRayCastImage()->GetImage();
  const unsigned short* colours = mapper->GetColorTable();
  const unsigned short* opacities = mapper->GetScalarOpacityTable();
  const double shift = mapper->GetTableShift()[0], scale = mapper->GetTableScale()[0];
  // With no shift and unit scale the voxel value itself is the table index, so the floating-point
  // conversion is skipped.
  const bool direct = shift == 0.0 && scale == 1.0;
  const int last = mapper->GetTableSize() - 1;
  int wrong = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      unsigned int pos[3], dir[3], count = 0;
      mapper->ComputeRayInfo(x, y, pos, dir, &count);
      uint64_t sum[3] = {0, 0, 0}, weight = 0;
      for (unsigned int k = 0; k < count; ++k) {
        // The first sample lies at the start position, so stepping begins with the second.
        // Directions are stored as sign and magnitude: a set top bit means add the lower 31 bits,
        // a clear one means subtract. With 15 fraction bits, 0x80008000 moves one voxel forward
        // and 0x00008000 one voxel back.
        for (int a = 0; a < 3 && k > 0; ++a)
          pos[a] = (dir[a] & 0x80000000u) ? pos[a] + (dir[a] & 0x7fffffffu) : pos[a] - dir[a];
        // The shift by 15 drops the fraction: a position of 16.5 is stored as 540672 and gives
        // voxel 16.
        const T v = scalars[(pos[0] >> 15) + (pos[1] >> 15) * static_cast<int64_t>(dims[0]) +
                            (pos[2] >> 15) * static_cast<int64_t>(dims[0]) * dims[1]];
        // A shift of 1000 and a scale of 1 turn the value -600 into index 400. The clamp keeps
        // values outside the transfer function's range within the table.
        const int index = std::clamp(
            direct ? static_cast<int>(static_cast<uint16_t>(v))
                   : static_cast<int>(static_cast<int64_t>((v + shift) * scale)),
            0, last);
        // The sums need 64 bits: with colour and opacity both at 32767, a fifth sample would
        // already overflow 32 bits.
        for (int c = 0; c < 3; ++c) sum[c] += uint64_t{colours[3 * index + c]} * opacities[index];
        weight += opacities[index];
      }
      unsigned short expected[4] = {0, 0, 0, 0};
      if (count > 0) {
        // A ray that met only fully transparent samples has zero weight; its colour sums are zero
        // too, so they are taken as they are instead of dividing by zero.
        for (int c = 0; c < 3; ++c)
          expected[c] = static_cast<unsigned short>(
              std::min<uint64_t>(weight ? sum[c] / weight : sum[c], 32767));
        // The fourth channel is not an average over the ray: the red result serves as an index
        // into the opacity table, limited to its last entry. A ray without samples keeps all four
        // channels at 0.
        expected[3] = opacities[std::min<int>(expected[0], last)];
      }
      const unsigned short* pixel = image + (static_cast<size_t>(y) * memory[0] + x) * 4;
      wrong += !std::equal(expected, expected + 4, pixel);
    }
  }
  return wrong;
}

// A coloured, partly transparent transfer function over [low, high].
vtkSmartPointer<vtkVolume> ColouredVolume(double low, double high) {
  // Starting from the grey volume keeps nearest-neighbour interpolation; only the two transfer
  // functions are replaced.
  auto volume = GreyVolume(low, high);
  vtkNew<vtkColorTransferFunction> colour;
  colour->AddRGBPoint(low, 0.1, 0, 0.5);
  colour->AddRGBPoint((low + high) / 2, 1, 0.4, 0);
  colour->AddRGBPoint(high, 0.2, 1, 1);
  vtkNew<vtkPiecewiseFunction> opacity;
  opacity->AddPoint(low, 0.0);
  // The lowest 30 percent of the range is fully transparent, so those samples carry no weight.
  // This exercises the weighting and the zero-weight case, which the grey volume cannot reach.
  opacity->AddPoint(low + (high - low) * 0.3, 0.0);
  opacity->AddPoint(high, 0.8);
  volume->GetProperty()->SetColor(colour);
  volume->GetProperty()->SetScalarOpacity(opacity);
  return volume;
}

}  // namespace

TEST(SlabMapper, RaysWalkedTogetherGiveTheSamePixelsAsOneByOne) {
  uint32_t seed = 3;
  // A fixed seed and wrapping unsigned arithmetic give the same voxels on each run, between 0 and
  // 3999. The seed is captured by reference, so it advances even though Ramp takes the callable by
  // value.
  auto noise = [&seed](int, int, int) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 16) % 4000;
  };
  auto input = Ramp(noise);
  auto signedInput = vtkSmartPointer<vtkImageData>::New();  // a shifted table
  signedInput->SetDimensions(kSize, kSize, kSize);
  signedInput->AllocateScalars(VTK_SHORT, 1);
  const auto* u = static_cast<const uint16_t*>(input->GetScalarPointer());
  auto* s = static_cast<int16_t*>(signedInput->GetScalarPointer());
  // Moves the same noise to -2000 to 1999, so that the signed case goes through a shifted table.
  for (int i = 0; i < kSize * kSize * kSize; ++i) s[i] = static_cast<int16_t>(u[i] - 2000);

  // An oblique plane through the centre (rays of unequal length near the box's faces) and one
  // outside the image on the left.
  vtkNew<vtkMatrix4x4> oblique;
  const double c = std::cos(0.5), sn = std::sin(0.5);
  // The rows are the directions of pixel columns, pixel rows and the normal, mutually
  // perpendicular and of unit length. The loop below writes them as matrix columns and scales them
  // to 0.7 voxel.
  const double axes[3][3] = {{c, 0, -sn}, {sn * sn, c, c * sn}, {sn * c, -sn, c * c}};
  for (int r = 0; r < 3; ++r)
    for (int col = 0; col < 3; ++col) oblique->SetElement(r, col, axes[col][r] * 0.7);
  oblique->SetElement(0, 3, -4.0);
  oblique->SetElement(1, 3, 3.0);
  oblique->SetElement(2, 3, 12.0);
  // Slabs across planes of the volume's axes, whose rays share their steps: an axial slab
  // whose image runs past the volume on two sides and whose rays leave it at the top, and a
  // coronal slab with pixels of 1.3 voxels and a step that does not divide the slab.
  vtkNew<vtkMatrix4x4> axial;
  axial->SetElement(0, 3, -5.0);
  axial->SetElement(1, 3, 3.0);
  // A thickness of 11 around z = 28 reaches from 23 to 33, past the last slice at 31.
  axial->SetElement(2, 3, 28.0);
  vtkNew<vtkMatrix4x4> coronal;
  const double coronalAxes[3][3] = {{1.3, 0, 0}, {0, 0, 1.3}, {0, -1, 0}};
  for (int r = 0; r < 3; ++r)
    for (int col = 0; col < 3; ++col) coronal->SetElement(r, col, coronalAxes[col][r]);
  // The slab of thickness 9 spans y = 12 to 20. Its 8 voxels divided by the step of 0.7 give about
  // 11.4, not a whole number of steps.
  coronal->SetElement(1, 3, 16.0);
  // The axes pointer is borrowed: the vtkNew matrices own the objects and must outlive the array.
  // The name only labels a failure message.
  struct Slab {
    const char* name;
    vtkMatrix4x4* axes;
    int thickness;
    float sampleDistance;
  };
  // An axial slab turned in its plane: both coordinates across the normal move with the
  // pixel's column and row.
  vtkNew<vtkMatrix4x4> turned;
  const double ct = 0.9 * std::cos(0.4), st = 0.9 * std::sin(0.4);
  turned->SetElement(0, 0, ct);
  turned->SetElement(1, 0, st);
  turned->SetElement(0, 1, -st);
  turned->SetElement(1, 1, ct);
  turned->SetElement(0, 3, 8.0);
  turned->SetElement(1, 3, -6.0);
  // With a thickness of 41 the slab would run from z = -11 to 29, so here the rays are clipped at
  // the bottom of the volume.
  turned->SetElement(2, 3, 9.0);
  const Slab slabs[] = {{"oblique", oblique, 13, 0.6f},
                        {"axial", axial, 11, 1.0f},
                        {"coronal", coronal, 9, 0.7f},
                        {"turned axial", turned, 41, 0.9f}};
  for (bool coloured : {false, true}) {
    for (bool isSigned : {false, true}) {
      vtkImageData* data = isSigned ? signedInput.GetPointer() : input.GetPointer();
      // The range matches the data exactly: 0 to 3999 unsigned, or -2000 to 1999 signed.
      const double low = isSigned ? -2000 : 0, high = low + 3999;
      auto volume = coloured ? ColouredVolume(low, high) : GreyVolume(low, high);
      for (const Slab& slab : slabs) {
        vtkNew<CRayCastMapperOrtho> ortho;
        ortho->SetInputData(data);
        ortho->SetResliceAxes(slab.axes);
        ortho->SlabThickness = slab.thickness;
        ortho->SetSampleDistance(slab.sampleDistance);
        ortho->RenderToImage(volume, 40, 37, true);
        // The template argument has to follow isSigned, because the check reads the raw voxel
        // buffer as that type.
        const int wrongOrtho = isSigned
                                   ? PixelsUnlikeOneRayAtATime<int16_t>(ortho, data, 40, 37)
                                   : PixelsUnlikeOneRayAtATime<uint16_t>(ortho, data, 40, 37);
        EXPECT_EQ(wrongOrtho, 0) << slab.name << " coloured " << coloured << " signed "
                                 << isSigned;
      }

      vtkNew<CRayCastMapperPano> pano;
      pano->SetInputData(data);
      vtkNew<vtkPoints> curve;  // an arch whose ends leave the volume
      for (int i = 0; i < 45; ++i) {
        // The arch runs from x = -2.5 through its top at (15.5, 24) to x = 33.5, so both ends lie
        // outside the 32 voxels. Its 45 points equal the image width.
        const double t = M_PI * i / 44.0;
        curve->InsertNextPoint(15.5 - 18.0 * std::cos(t), 4.0 + 20.0 * std::sin(t), 0);
      }
      pano->SetCurve(curve);
      pano->SlabThickness = 9;
      pano->RenderToImage(volume, 45, kSize, true);
      const int wrongPano = isSigned ? PixelsUnlikeOneRayAtATime<int16_t>(pano, data, 45, kSize)
                                     : PixelsUnlikeOneRayAtATime<uint16_t>(pano, data, 45, kSize);
      EXPECT_EQ(wrongPano, 0) << "coloured " << coloured << " signed " << isSigned;
    }
  }
}
