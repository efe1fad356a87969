// The volume texture's size: powers of two of at least 32 per axis, halved (largest axis first)
// until the texel count fits the light set's budget.
#pragma once

namespace VtkExtensionsAPI {

// Returns the mean ratio of texture size to input size over the three axes (a zero input
// dimension counts as 1).
float ComputeTextureSize(const int inputDimensions[3], int textureDimensions[3]);
float ComputeTextureSize(const int inputDimensions[3], int textureDimensions[3], long long budget);

}  // namespace VtkExtensionsAPI
