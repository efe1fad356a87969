/*
 * Resamples a volume onto the texture grid and encodes it as bytes for table lookup and lighting.
 * MakeTextureFillGeometry and ComputeColorTableMapping settle the grids and the value-to-index
 * mapping; FillVolumeTextures then finds the scalar type in kFills and runs the scalar fill
 * followed by the gradient fill. Both write into the same two-byte texels, so their order matters.
 * Interpolated reads go through SampleAxis and Cell, which keep them inside the volume.
 */
#include "vtkext/TextureFills.h"

#include <cmath>
#include <cstdint>

#include <vtkType.h>

#include "vtkext/TextureSize.h"

namespace VtkExtensionsAPI {

namespace {

// Where a texel samples the input along one axis: the cell's lower sample, the weight of the
// upper one and the step to it. The last cell is never passed (in - 1.001 at most); an axis of
// one sample reads that sample alone.
struct AxisSample {
  std::ptrdiff_t index;
  float weight;
};

inline AxisSample SampleAxis(int k, float rate, int in) {
  if (in < 2) return {0, 0.f};
  float p = static_cast<float>(k) * rate;
  const float last = static_cast<float>(in) - 1.001f;
  // The upper sample, index + 1, has to exist, so p is held below in - 1: with in = 4 a position
  // of 3.5 becomes 2.999, giving index 2 and weight 0.999. The negated comparison sends a NaN
  // there as well.
  if (!(p < static_cast<float>(in) - 1.f)) p = last;
  if (p < 0.f) p = 0.f;
  const float i = std::floor(p);
  return {static_cast<std::ptrdiff_t>(i), p - i};
}

// The low byte of trunc(x), as an index byte; values beyond any integer give 0.
inline unsigned char LowByte(double x) {
  // Converting a double outside the 64-bit range is undefined in C++, and a NaN fails this
  // comparison too. Inside the range the byte wraps rather than saturates: 300 gives 44 and -1.5
  // gives 255.
  if (!(std::fabs(x) < 9.0e18)) return 0;
  return static_cast<unsigned char>(static_cast<std::int64_t>(x) & 0xFF);
}

// The eight corners of a cell and their trilinear weights, shared by every read of a texel.
struct Cell {
  std::ptrdiff_t corner[8];
  float weight[8];

  // Bit 0 of the corner number selects the upper x sample, bit 1 the upper y and bit 2 the upper
  // z. With w = {0.5, 0.25, 0}, corner 3 weighs 0.5 x 0.25 x 1 = 0.125.
  Cell(const std::ptrdiff_t step[3], const float w[3]) {
    for (int c = 0; c < 8; ++c) {
      const int bx = c & 1, by = (c >> 1) & 1, bz = (c >> 2) & 1;
      corner[c] = bx * step[0] + by * step[1] + bz * step[2];
      weight[c] = (bx ? w[0] : 1.f - w[0]) * (by ? w[1] : 1.f - w[1]) * (bz ? w[2] : 1.f - w[2]);
    }
  }
  // `base` is the index of the cell's lower corner. The gradient fill shifts it by a voxel to read
  // a neighbouring cell with the same weights, so the caller must keep the shifted cell inside the
  // volume.
  template <class T>
  float At(const T* data, std::ptrdiff_t base) const {
    float v = 0.f;
    for (int c = 0; c < 8; ++c) v += static_cast<float>(data[base + corner[c]]) * weight[c];
    return v;
  }
};

// Steps to the next sample along x, y and z; 0 along an axis of one sample.
void CornerSteps(const int in[3], std::ptrdiff_t step[3]) {
  const std::ptrdiff_t row = in[0], slice = static_cast<std::ptrdiff_t>(in[0]) * in[1];
  step[0] = in[0] > 1 ? 1 : 0;
  step[1] = in[1] > 1 ? row : 0;
  step[2] = in[2] > 1 ? slice : 0;
}

}  // namespace

TextureFillGeometry MakeTextureFillGeometry(const int inputDimensions[3],
                                            const double inputSpacing[3], long long texelBudget) {
  TextureFillGeometry g;
  ComputeTextureSize(inputDimensions, g.textureDimensions, texelBudget);
  for (int a = 0; a < 3; ++a) {
    g.inputDimensions[a] = inputDimensions[a] > 0 ? inputDimensions[a] : 1;
    g.inputSpacing[a] = inputSpacing[a];
    const int out = g.textureDimensions[a];
    // The texels end just short of the last voxel: 100 voxels of spacing 1 over 128 texels give
    // 98.99 / 127 = 0.7794. A single texel has no interval to divide by and keeps the input
    // spacing.
    g.textureSpacing[a] =
        out > 1 ? (g.inputDimensions[a] - 1.01) * inputSpacing[a] / (out - 1) : inputSpacing[a];
  }
  return g;
}

ColorTableMapping ComputeColorTableMapping(int scalarType, const double range[2]) {
  ColorTableMapping m;
  const double width = range[1] - range[0];
  m.offset = static_cast<float>(-range[0]);
  // Integers from 0 to 100 get 101 entries at scale 1. A range of -1000 to 3000 gets offset 1000
  // and scale 255 / 4000 = 0.06375, which takes 3000 to index 255. A width of zero or less skips
  // the division and leaves scale 1.
  if (scalarType == VTK_FLOAT || scalarType == VTK_DOUBLE || width > 255.0) {
    m.size = 256;
    m.scale = width > 0.0 ? static_cast<float>(255.0 / width) : 1.f;
  } else {
    m.size = width >= 0.0 ? static_cast<int>(width + 1.0) : 1;
    m.scale = 1.f;
  }
  return m;
}

template <class T>
void ComputeScalarTexture(const T* data, const TextureFillGeometry& g, float offset, float scale,
                          unsigned char* scalarBuffer) {
  const int* in = g.inputDimensions;
  const int* out = g.textureDimensions;
  // Equal grids pair voxels and texels one to one. Interpolating here would blend the last voxel
  // of an axis with its neighbour, because SampleAxis stops at in - 1.001.
  if (in[0] == out[0] && in[1] == out[1] && in[2] == out[2]) {
    const std::size_t n = static_cast<std::size_t>(in[0]) * in[1] * in[2];
    for (std::size_t i = 0; i < n; ++i) {
      const double v = static_cast<float>(data[i]) + offset;
      scalarBuffer[2 * i] = 0;
      scalarBuffer[2 * i + 1] = LowByte(scale == 1.f ? v : static_cast<float>(v) * scale);
    }
    return;
  }
  float rate[3];
  for (int a = 0; a < 3; ++a) rate[a] = static_cast<float>(in[a]) / static_cast<float>(out[a]);
  std::ptrdiff_t step[3];
  CornerSteps(in, step);
  const std::ptrdiff_t row = in[0], slice = static_cast<std::ptrdiff_t>(in[0]) * in[1];
  unsigned char* texel = scalarBuffer;
  for (int z = 0; z < out[2]; ++z) {
    const AxisSample sz = SampleAxis(z, rate[2], in[2]);
    for (int y = 0; y < out[1]; ++y) {
      const AxisSample sy = SampleAxis(y, rate[1], in[1]);
      for (int x = 0; x < out[0]; ++x, texel += 2) {
        const AxisSample sx = SampleAxis(x, rate[0], in[0]);
        const float w[3] = {sx.weight, sy.weight, sz.weight};
        const Cell cell(step, w);
        const float v = cell.At(data, sx.index + sy.index * row + sz.index * slice);
        texel[0] = 0;
        texel[1] = LowByte((v + offset) * scale);
      }
    }
  }
}

template <class T>
void ComputeGradientTexture(const T* data, const TextureFillGeometry& g, const double range[2],
                            unsigned char* scalarBuffer, unsigned char* normalBuffer) {
  const int* in = g.inputDimensions;
  const int* out = g.textureDimensions;
  float s[3], rate[3], q[3];
  for (int a = 0; a < 3; ++a) s[a] = static_cast<float>(g.inputSpacing[a]);
  const float average = (s[0] + s[1] + s[2]) / 3.f;
  for (int a = 0; a < 3; ++a) {
    rate[a] = static_cast<float>(g.textureSpacing[a]) / s[a];
    // This factor turns a difference across two voxels into a slope per average voxel. Spacings of
    // 1, 1 and 2 average 4/3, so q is 0.667, 0.667 and 0.333.
    q[a] = 1.f / (2.f * s[a] / average);
  }
  // A flat volume has no gradient: every magnitude 0 rather than a division by zero.
  const float width = static_cast<float>(range[1] - range[0]);
  // A range of 1000 gives 255 / 250 = 1.02, so a slope of 250 reaches 255 and steeper ones are
  // clamped below.
  const float magnitudeScale = width > 0.f ? 255.f / (width * 0.25f) : 0.f;
  const float zeroNormal = width > 0.f ? width * 0.001f : 0.f;
  std::ptrdiff_t step[3];
  CornerSteps(in, step);
  const std::ptrdiff_t row = in[0], slice = static_cast<std::ptrdiff_t>(in[0]) * in[1];
  unsigned char* texel = scalarBuffer;
  unsigned char* normal = normalBuffer;
  for (int z = 0; z < out[2]; ++z) {
    const AxisSample sz = SampleAxis(z, rate[2], in[2]);
    const std::ptrdiff_t zm = sz.index >= 1 ? -slice : 0;
    // The cell covers index and index + 1, so moving it up one voxel needs index + 2 on the axis,
    // while moving it down needs index >= 1. Where there is no room the offset is 0 and the
    // sample's own cell is read instead.
    const std::ptrdiff_t zp = sz.index < in[2] - 2 ? slice : 0;
    for (int y = 0; y < out[1]; ++y) {
      const AxisSample sy = SampleAxis(y, rate[1], in[1]);
      const std::ptrdiff_t ym = sy.index >= 1 ? -row : 0;
      const std::ptrdiff_t yp = sy.index < in[1] - 2 ? row : 0;
      for (int x = 0; x < out[0]; ++x, texel += 2, normal += 3) {
        const AxisSample sx = SampleAxis(x, rate[0], in[0]);
        const std::ptrdiff_t xm = sx.index >= 1 ? -1 : 0;
        const std::ptrdiff_t xp = sx.index < in[0] - 2 ? 1 : 0;
        const float w[3] = {sx.weight, sy.weight, sz.weight};
        const Cell cell(step, w);
        const std::ptrdiff_t b = sx.index + sy.index * row + sz.index * slice;
        const std::ptrdiff_t lower[3] = {xm, ym, zm}, upper[3] = {xp, yp, zp};
        float gradient[3];
        for (int a = 0; a < 3; ++a) {
          // At a border the difference spans one voxel instead of two, so it is doubled. With both
          // offsets 0, as on an axis of one or two voxels, the two reads are equal and the
          // component is 0.
          const float f = (lower[a] != 0 && upper[a] != 0) ? 1.f : 2.f;
          gradient[a] = f * (cell.At(data, b + lower[a]) - cell.At(data, b + upper[a])) * q[a];
        }
        const float t = std::sqrt(gradient[0] * gradient[0] + gradient[1] * gradient[1] +
                                  gradient[2] * gradient[2]);
        float magnitude = t * magnitudeScale;
        if (magnitude < 0.f) magnitude = 0.f;
        if (magnitude > 255.f) magnitude = 255.f;
        texel[0] = static_cast<unsigned char>(magnitude + 0.5f);
        for (int a = 0; a < 3; ++a) {
          // The threshold also keeps a zero length out of the division. The encoding takes n = -1
          // to 0, n = 0 to 128 and n = 1 to 255.
          const float n = t > zeroNormal ? gradient[a] / t : 0.f;
          float byte = std::trunc(0.5f + 255.f * (0.5f + 0.5f * n));
          if (byte < 0.f) byte = 0.f;
          if (byte > 255.f) byte = 255.f;
          normal[a] = static_cast<unsigned char>(byte);
        }
      }
    }
  }
}

namespace {

template <class T>
void FillBoth(const void* data, const TextureFillGeometry& g, const ColorTableMapping& m,
              const double range[2], unsigned char* scalars, unsigned char* normals) {
  const T* typed = static_cast<const T*>(data);
  // The scalar fill has to come first: it zeroes byte 0 of each texel, which would erase the
  // magnitudes written by the gradient fill.
  ComputeScalarTexture(typed, g, m.offset, m.scale, scalars);
  ComputeGradientTexture(typed, g, range, scalars, normals);
}

using FillFunction = void (*)(const void*, const TextureFillGeometry&, const ColorTableMapping&,
                              const double*, unsigned char*, unsigned char*);

// The toolkit's scalar type codes and how their samples are read.
struct FillRow {
  int type;
  FillFunction fill;
};
// The row decides how the untyped pointer is read, so a code must be paired with a type of
// matching size and signedness. VTK_CHAR is read as signed.
const FillRow kFills[] = {
    {VTK_CHAR, &FillBoth<std::int8_t>},
    {VTK_SIGNED_CHAR, &FillBoth<std::int8_t>},
    {VTK_UNSIGNED_CHAR, &FillBoth<std::uint8_t>},
    {VTK_SHORT, &FillBoth<std::int16_t>},
    {VTK_UNSIGNED_SHORT, &FillBoth<std::uint16_t>},
    {VTK_INT, &FillBoth<std::int32_t>},
    {VTK_UNSIGNED_INT, &FillBoth<std::uint32_t>},
    {VTK_LONG, &FillBoth<long>},
    {VTK_UNSIGNED_LONG, &FillBoth<unsigned long>},
    {VTK_ID_TYPE, &FillBoth<vtkIdType>},
    {VTK_FLOAT, &FillBoth<float>},
    {VTK_DOUBLE, &FillBoth<double>},
    {VTK_LONG_LONG, &FillBoth<long long>},
    {VTK_UNSIGNED_LONG_LONG, &FillBoth<unsigned long long>},
};

}  // namespace

bool FillVolumeTextures(int scalarType, const void* data, const TextureFillGeometry& geometry,
                        const ColorTableMapping& mapping, const double range[2],
                        unsigned char* scalarBuffer, unsigned char* normalBuffer) {
  if (data == nullptr || scalarBuffer == nullptr || normalBuffer == nullptr) return false;
  for (const FillRow& row : kFills)
    if (row.type == scalarType) {
      row.fill(data, geometry, mapping, range, scalarBuffer, normalBuffer);
      return true;
    }
  return false;
}

// The templates are defined in a source file, so direct callers elsewhere can link to the types
// instantiated here. vtkIdType needs no line: it is an alias of a listed integer type, and
// instantiating one type twice is an error.
#define ZD_TEXTURE_FILLS(T)                                                                    \
  template void ComputeScalarTexture<T>(const T*, const TextureFillGeometry&, float, float,    \
                                        unsigned char*);                                      \
  template void ComputeGradientTexture<T>(const T*, const TextureFillGeometry&, const double*, \
                                          unsigned char*, unsigned char*);
ZD_TEXTURE_FILLS(std::int8_t)
ZD_TEXTURE_FILLS(std::uint8_t)
ZD_TEXTURE_FILLS(std::int16_t)
ZD_TEXTURE_FILLS(std::uint16_t)
ZD_TEXTURE_FILLS(std::int32_t)
ZD_TEXTURE_FILLS(std::uint32_t)
ZD_TEXTURE_FILLS(long)
ZD_TEXTURE_FILLS(unsigned long)
ZD_TEXTURE_FILLS(float)
ZD_TEXTURE_FILLS(double)
ZD_TEXTURE_FILLS(long long)
ZD_TEXTURE_FILLS(unsigned long long)
#undef ZD_TEXTURE_FILLS

}  // namespace VtkExtensionsAPI
