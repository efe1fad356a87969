/*
 * Computes one derivative of a volume after smoothing it along the two other axes. The public
 * functions just name the axis; SmoothedGradient checks the volumes, then moves the data from
 * input to output, on to a temporary and back to the output. Using the output as a work area means
 * one extra volume is enough.
 */
#include "processing/Gradient3D.h"

#include "image/ZDVolume.h"
#include "processing/Gaussian3DPasses.h"
#include "processing/GaussianKernel.h"
#include "processing/Volume3DDifferences.h"

namespace {

using volume3d::Axis;

bool SmoothedGradient(const ZDBuffer3D& input, ZDBuffer3D& output, float sigma, Axis axis) {
  if (!SameDimensions(input, output) || input.GetStorageBits() != output.GetStorageBits() ||
      output.isUnsigned)
    return false;
  // The passes see bare sample pointers and dimensions, hence the demand for packed rows. Shared
  // voxels are refused because the first smoothing writes the output while it reads the input.
  if (sampleKind(input) == 0 || !IsPackedVolume(input) || !IsPackedVolume(output) ||
      input.voxels == output.voxels)
    return false;
  ZDVolume temporary;
  if (!AllocateLike(temporary, input)) return false;
  // Picks the two axes that are not differentiated: y and z for x, x and z for y, x and y for z.
  const Axis first = axis == Axis::kX ? Axis::kY : Axis::kX;
  const Axis second = axis == Axis::kZ ? Axis::kY : Axis::kZ;
  const std::vector<float> weights = GaussianWeights(sigma);
  const VolumeDims dims = volumeDims(input);
  return volume3d::WithSampleType(input, [&](auto tag) {
    using T = typename decltype(tag)::type;
    // The output's memory holds the first smoothing, the temporary the second, in the input's type.
    T* out = volume3d::Samples<T>(output);
    T* smoothed = volume3d::Samples<T>(temporary);
    volume3d::SmoothPass(volume3d::Samples<T>(input), out, dims, first, weights);
    volume3d::SmoothPass<T>(out, smoothed, dims, second, weights);
    switch (axis) {
      case Axis::kX:
        diffx3d(smoothed, out, dims);
        break;
      case Axis::kY:
        diffy3d(smoothed, out, dims);
        break;
      case Axis::kZ:
        diffz3d(smoothed, out, dims);
        break;
    }
    return true;
  });
}

}  // namespace

bool gradx3d(const ZDBuffer3D& input, ZDBuffer3D& output, float sigma) {
  return SmoothedGradient(input, output, sigma, Axis::kX);
}

bool grady3d(const ZDBuffer3D& input, ZDBuffer3D& output, float sigma) {
  return SmoothedGradient(input, output, sigma, Axis::kY);
}

bool gradz3d(const ZDBuffer3D& input, ZDBuffer3D& output, float sigma) {
  return SmoothedGradient(input, output, sigma, Axis::kZ);
}
