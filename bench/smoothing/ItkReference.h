#pragma once
// The toolkit filters the volume smoothing is measured against, behind plain functions so that
// only one source file compiles the toolkit's templates.

#include <cstdint>

namespace itkref {

// Recursive Gaussian smoothing along the three axes (SmoothingRecursiveGaussianImageFilter).
void SmoothGaussian(const uint16_t* in, uint16_t* out, int w, int h, int d, double sigma,
                    int threads);

// One iteration of gradient anisotropic diffusion (GradientAnisotropicDiffusionImageFilter).
void DiffusionIteration(const uint16_t* in, float* out, int w, int h, int d, double timeStep,
                        double conductance, int threads);

}  // namespace itkref
