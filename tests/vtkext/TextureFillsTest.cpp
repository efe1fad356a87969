// The volume texture's texel buffers: scalar indices copied or interpolated onto the texture
// grid, gradient magnitudes and directions against the slope of linear volumes, the colour-table
// mapping and every scalar type the fills read.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include <vtkType.h>

#include "vtkext/TextureFills.h"

using namespace VtkExtensionsAPI;

namespace {

TextureFillGeometry Same(int nx, int ny, int nz, double sx = 1, double sy = 1, double sz = 1) {
  TextureFillGeometry g;
  const int d[3] = {nx, ny, nz};
  const double s[3] = {sx, sy, sz};
  for (int a = 0; a < 3; ++a) {
    g.inputDimensions[a] = g.textureDimensions[a] = d[a];
    g.inputSpacing[a] = g.textureSpacing[a] = s[a];
  }
  return g;
}

struct Buffers {
  explicit Buffers(const TextureFillGeometry& g)
      : n(static_cast<size_t>(g.textureDimensions[0]) * g.textureDimensions[1] *
          g.textureDimensions[2]),
        scalars(2 * n, 0xAB),
        normals(3 * n, 0xAB) {}
  size_t n;
  std::vector<unsigned char> scalars, normals;
};

// The unit vector a normal texel encodes.
std::vector<double> Decode(const unsigned char* n) {
  return {n[0] / 255.0 * 2 - 1, n[1] / 255.0 * 2 - 1, n[2] / 255.0 * 2 - 1};
}

}  // namespace

// Equal grids with a one-to-one table: every index is the sample itself, no interpolation.
TEST(TextureFills, EqualGridsCopyTheSamples) {
  const TextureFillGeometry g = Same(64, 64, 64);
  std::vector<uint8_t> v(64 * 64 * 64);
  for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<uint8_t>((i * 37) % 256);
  const double range[2] = {0, 255};
  const ColorTableMapping m = ComputeColorTableMapping(VTK_UNSIGNED_CHAR, range);
  EXPECT_EQ(m.size, 256);
  EXPECT_EQ(m.scale, 1.f);
  EXPECT_EQ(m.offset, 0.f);
  Buffers b(g);
  ComputeScalarTexture(v.data(), g, m.offset, m.scale, b.scalars.data());
  for (size_t i = 0; i < v.size(); ++i) {
    ASSERT_EQ(b.scalars[2 * i + 1], v[i]) << i;
    ASSERT_EQ(b.scalars[2 * i], 0);
  }
}

TEST(TextureFills, ColorTableMapping) {
  struct Case {
    int type;
    double min, max;
    int size;
    float offset, scale;
  } cases[] = {
      {VTK_UNSIGNED_SHORT, 0, 4095, 256, 0.f, 255.f / 4095.f},
      {VTK_UNSIGNED_SHORT, 0, 200, 201, 0.f, 1.f},
      {VTK_SHORT, -1000, 3000, 256, 1000.f, 255.f / 4000.f},
      {VTK_SHORT, -10, 10, 21, 10.f, 1.f},
      {VTK_FLOAT, 0, 1, 256, 0.f, 255.f},
      {VTK_FLOAT, 5, 5, 256, -5.f, 1.f},  // flat real range: no division by zero
  };
  for (const Case& c : cases) {
    const double range[2] = {c.min, c.max};
    const ColorTableMapping m = ComputeColorTableMapping(c.type, range);
    EXPECT_EQ(m.size, c.size) << c.min << " " << c.max;
    EXPECT_FLOAT_EQ(m.offset, c.offset);
    EXPECT_FLOAT_EQ(m.scale, c.scale);
  }
}

// A 100 x 100 x 50 volume on a 128 x 128 x 64 texture: the scalar fill samples texel x at
// 100/128 x, never past the last cell; the texture spacing spreads 127 texels over 98.99
// input steps.
TEST(TextureFills, ResamplingPositions) {
  const int in[3] = {100, 100, 50};
  const double spacing[3] = {0.5, 0.5, 1.0};
  const TextureFillGeometry g = MakeTextureFillGeometry(in, spacing, 1LL << 24);
  EXPECT_EQ(g.textureDimensions[0], 128);
  EXPECT_EQ(g.textureDimensions[1], 128);
  EXPECT_EQ(g.textureDimensions[2], 64);
  EXPECT_DOUBLE_EQ(g.textureSpacing[0], (100 - 1.01) * 0.5 / 127);
  EXPECT_DOUBLE_EQ(g.textureSpacing[2], (50 - 1.01) * 1.0 / 63);

  // Samples equal to twice their x index: the index byte is trunc(2 p).
  std::vector<int16_t> v(100 * 100 * 50);
  for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<int16_t>(2 * (i % 100));
  Buffers b(g);
  ComputeScalarTexture(v.data(), g, 0.f, 1.f, b.scalars.data());
  const size_t row = 128 * 128 * 10 + 128 * 20;  // z 10, y 20
  struct Expect {
    int x;
    int index;
  } expects[] = {{0, 0}, {1, 1}, {64, 100}, {100, 156}, {126, 196}, {127, 197}};
  for (const Expect& e : expects)
    EXPECT_EQ(b.scalars[2 * (row + e.x) + 1], e.index) << "texel " << e.x;

  // A 64-texel axis over 40 samples puts texel 63 at 38.999, inside the last cell.
  TextureFillGeometry g40 = Same(40, 1, 1);
  g40.textureDimensions[0] = 64;
  std::vector<float> ramp(40);
  for (int i = 0; i < 40; ++i) ramp[i] = 6.f * i;
  std::vector<unsigned char> s40(2 * 64);
  ComputeScalarTexture(ramp.data(), g40, 0.f, 1.f, s40.data());
  EXPECT_EQ(s40[2 * 63 + 1], 233);  // trunc(6 x 38.999)
  EXPECT_EQ(s40[2 * 62 + 1], 232);  // 62 x 40/64 = 38.75
}

// Linear volumes have one slope everywhere, borders included (one-sided differences doubled):
// the normal points down the slope, scaled per axis by the voxel's aspect, and the magnitude
// is the slope per average voxel against a quarter of the range.
TEST(TextureFills, GradientsOfLinearVolumes) {
  struct Case {
    double a, b, c;     // value = a x + b y + c z
    double s[3];        // spacing
  } cases[] = {{2, 3, 0, {1, 1, 1}}, {1, 0, 1, {1, 1, 2}}, {0, -4, 1, {0.5, 1, 1.5}}};
  for (const Case& c : cases) {
    const TextureFillGeometry g = Same(12, 10, 8, c.s[0], c.s[1], c.s[2]);
    std::vector<float> v(12 * 10 * 8);
    double lo = 1e30, hi = -1e30;
    for (int z = 0; z < 8; ++z)
      for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x) {
          const double value = c.a * x + c.b * y + c.c * z;
          v[x + 12 * (y + 10 * z)] = static_cast<float>(value);
          lo = std::min(lo, value);
          hi = std::max(hi, value);
        }
    const double range[2] = {lo, hi};
    Buffers b(g);
    ComputeGradientTexture(v.data(), g, range, b.scalars.data(), b.normals.data());
    // Slope in value per millimetre, in units of the average voxel, pointing downhill.
    const double avg = (c.s[0] + c.s[1] + c.s[2]) / 3;
    const double d[3] = {-c.a / c.s[0] * avg, -c.b / c.s[1] * avg, -c.c / c.s[2] * avg};
    const double t = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    const double magnitude = std::min(255.0, t * 255.0 / ((hi - lo) * 0.25));
    for (size_t i = 0; i < b.n; ++i) {
      ASSERT_NEAR(b.scalars[2 * i], magnitude, 1.0) << i;
      ASSERT_EQ(b.scalars[2 * i + 1], 0xAB) << "the scalar index stays as it was";
      const std::vector<double> n = Decode(&b.normals[3 * i]);
      for (int a = 0; a < 3; ++a) ASSERT_NEAR(n[a], d[a] / t, 2.0 / 255) << i << " axis " << a;
    }
  }
}

// Flat regions give magnitude 0 and the zero normal (128, 128, 128); a flat volume (empty range)
// and axes of a single sample are filled without reading outside the volume.
TEST(TextureFills, FlatVolumesAndSingleSampleAxes) {
  const TextureFillGeometry flat = Same(9, 7, 5);
  std::vector<int16_t> v(9 * 7 * 5, 300);
  const double range[2] = {300, 300};
  Buffers b(flat);
  ComputeScalarTexture(v.data(), flat, -300.f, 1.f, b.scalars.data());
  ComputeGradientTexture(v.data(), flat, range, b.scalars.data(), b.normals.data());
  for (size_t i = 0; i < b.n; ++i) {
    ASSERT_EQ(b.scalars[2 * i], 0);
    ASSERT_EQ(b.scalars[2 * i + 1], 0);
    ASSERT_EQ(b.normals[3 * i], 128);
    ASSERT_EQ(b.normals[3 * i + 1], 128);
    ASSERT_EQ(b.normals[3 * i + 2], 128);
  }

  // One slice of 20 x 20 on a 32 x 32 x 32 texture: values along x only.
  TextureFillGeometry slice = Same(20, 20, 1);
  for (int a = 0; a < 3; ++a) slice.textureDimensions[a] = 32;
  std::vector<uint16_t> s(20 * 20);
  for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<uint16_t>(10 * (i % 20));
  const double srange[2] = {0, 190};
  Buffers sb(slice);
  ComputeScalarTexture(s.data(), slice, 0.f, 1.f, sb.scalars.data());
  ComputeGradientTexture(s.data(), slice, srange, sb.scalars.data(), sb.normals.data());
  for (int z = 0; z < 32; ++z) {
    const size_t t = static_cast<size_t>(z) * 32 * 32 + 5 * 32 + 16;  // y 5, x 16 -> 10.0
    EXPECT_EQ(sb.scalars[2 * t + 1], 100);
    EXPECT_EQ(sb.normals[3 * t + 2], 128);  // nothing along the single-sample axis
    EXPECT_LT(sb.normals[3 * t], 10);       // downhill: -x
  }
}

// Every scalar type with fills reads its samples as its own type (negative values of signed
// types included); the codes without fills leave the buffers untouched.
TEST(TextureFills, EveryScalarType) {
  const TextureFillGeometry g = Same(4, 2, 2);
  const double values[16] = {-3, -2, -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  auto run = [&](int type, auto sample, bool signedType) {
    using T = decltype(sample);
    std::vector<T> data(16);
    for (int i = 0; i < 16; ++i) data[i] = static_cast<T>(values[i] + (signedType ? 0 : 3));
    const double range[2] = {signedType ? -3.0 : 0.0, signedType ? 12.0 : 15.0};
    const ColorTableMapping m = ComputeColorTableMapping(type, range);
    Buffers b(g);
    EXPECT_TRUE(FillVolumeTextures(type, data.data(), g, m, range, b.scalars.data(),
                                   b.normals.data()))
        << type;
    for (int i = 0; i < 16; ++i) {
      const double expected = (values[i] + 3) * m.scale;
      EXPECT_EQ(b.scalars[2 * i + 1], static_cast<int>(expected)) << "type " << type << " " << i;
    }
  };
  run(VTK_CHAR, int8_t{}, true);
  run(VTK_SIGNED_CHAR, int8_t{}, true);
  run(VTK_UNSIGNED_CHAR, uint8_t{}, false);
  run(VTK_SHORT, int16_t{}, true);
  run(VTK_UNSIGNED_SHORT, uint16_t{}, false);
  run(VTK_INT, int32_t{}, true);
  run(VTK_UNSIGNED_INT, uint32_t{}, false);
  run(VTK_LONG, long{}, true);
  run(VTK_UNSIGNED_LONG, static_cast<unsigned long>(0), false);
  run(VTK_ID_TYPE, vtkIdType{}, true);
  run(VTK_FLOAT, float{}, true);
  run(VTK_DOUBLE, double{}, true);
  run(VTK_LONG_LONG, static_cast<long long>(0), true);
  run(VTK_UNSIGNED_LONG_LONG, static_cast<unsigned long long>(0), false);

  for (int type : {VTK_VOID, VTK_BIT, VTK_STRING, VTK_OPAQUE, VTK_UNICODE_STRING, 19}) {
    std::vector<double> data(16);
    Buffers b(g);
    const double range[2] = {0, 1};
    EXPECT_FALSE(FillVolumeTextures(type, data.data(), g, ColorTableMapping(), range,
                                    b.scalars.data(), b.normals.data()));
    EXPECT_EQ(b.scalars[1], 0xAB);
  }
}
