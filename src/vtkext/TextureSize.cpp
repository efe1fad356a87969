/*
 * Picks power-of-two texture dimensions that cover the input, then shrinks them to a texel budget.
 */
#include "vtkext/TextureSize.h"

#include "vtkext/VisualizationLights.h"

namespace VtkExtensionsAPI {

float ComputeTextureSize(const int inputDimensions[3], int textureDimensions[3], long long budget) {
  int in[3];
  for (int a = 0; a < 3; ++a) {
    in[a] = inputDimensions[a] > 0 ? inputDimensions[a] : 1;
    textureDimensions[a] = 32;
    while (textureDimensions[a] < in[a]) textureDimensions[a] *= 2;
  }
  while (static_cast<long long>(textureDimensions[0]) * textureDimensions[1] *
             textureDimensions[2] > budget) {
    // Ties go to the lower axis: 128 x 128 x 64 with a budget of 500000 becomes 64 x 128 x 64
    // (524288), then 64 x 64 x 64.
    int largest = 0;
    for (int a = 1; a < 3; ++a)
      if (textureDimensions[a] > textureDimensions[largest]) largest = a;
    // At 1 x 1 x 1 nothing is left to halve; a budget below 1 would loop forever.
    if (textureDimensions[largest] <= 1) break;
    textureDimensions[largest] /= 2;
  }
  return (static_cast<float>(textureDimensions[0]) / in[0] +
          static_cast<float>(textureDimensions[1]) / in[1] +
          static_cast<float>(textureDimensions[2]) / in[2]) / 3.f;
}

float ComputeTextureSize(const int inputDimensions[3], int textureDimensions[3]) {
  return ComputeTextureSize(inputDimensions, textureDimensions, GetTexelBudget());
}

}  // namespace VtkExtensionsAPI
