// The texel buffers of a volume texture: per texel the scalar index and gradient-magnitude
// index (two bytes) and the encoded gradient direction (three bytes), resampled from the
// volume onto the power-of-two texture grid; with the colour-table mapping that turns scalar
// values into indices.
#pragma once

#include <cstddef>

namespace VtkExtensionsAPI {

// The volume's sample grid and the texture's texel grid (x fastest, then y, then z).
struct TextureFillGeometry {
  int inputDimensions[3] = {1, 1, 1};
  double inputSpacing[3] = {1.0, 1.0, 1.0};
  int textureDimensions[3] = {1, 1, 1};
  double textureSpacing[3] = {1.0, 1.0, 1.0};
};

// Texture dimensions from ComputeTextureSize and the texture spacing that spreads them over
// the input: (in - 1.01) x input spacing / (texture - 1) per axis.
TextureFillGeometry MakeTextureFillGeometry(const int inputDimensions[3],
                                            const double inputSpacing[3], long long texelBudget);

// How scalar values become colour-table indices: index = (value + offset) x scale over a table
// of `size` entries (256 for real types or ranges wider than 255, else one entry per value).
struct ColorTableMapping {
  int size = 256;
  float offset = 0.f;
  float scale = 1.f;
};
ColorTableMapping ComputeColorTableMapping(int scalarType, const double range[2]);

// Byte 1 of each texel of `scalarBuffer` (2 bytes per texel) gets the scalar index, byte 0 is
// cleared. Where the grids are equal the samples are copied, otherwise interpolated.
template <class T>
void ComputeScalarTexture(const T* data, const TextureFillGeometry& geometry, float offset,
                          float scale, unsigned char* scalarBuffer);
// Byte 0 of each texel of `scalarBuffer` gets the gradient-magnitude index (255 for a quarter
// of the scalar range per average voxel), `normalBuffer` (3 bytes per texel) the unit gradient,
// which points towards decreasing values, mapped from [-1, 1] to [0, 255].
template <class T>
void ComputeGradientTexture(const T* data, const TextureFillGeometry& geometry,
                            const double range[2], unsigned char* scalarBuffer,
                            unsigned char* normalBuffer);

// Both fills for a one-component volume of the toolkit's scalar type code; false (buffers
// untouched) for a type without fills. `range` is the scalars' (minimum, maximum).
bool FillVolumeTextures(int scalarType, const void* data, const TextureFillGeometry& geometry,
                        const ColorTableMapping& mapping, const double range[2],
                        unsigned char* scalarBuffer, unsigned char* normalBuffer);

}  // namespace VtkExtensionsAPI
