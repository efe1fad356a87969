#include "processing/Gaussian3DTools.h"

#include "image/ZDVolume.h"
#include "processing/Algorithm3D.h"
#include "processing/Gaussian3DSmooth.h"
#include "processing/GaussianKernel.h"
#include "processing/Volume3DParallel.h"
#include "processing/Volume3DSliceConvolution.h"
#include "processing/Volume3DTranspose.h"

namespace {

enum class Kernel { kX, kY, k2D };

bool Matching(const ZDBuffer3D& input, const ZDBuffer3D& output) {
  return SameDimensions(input, output) && input.GetStorageBits() == output.GetStorageBits() &&
         input.isUnsigned == output.isUnsigned && IsPackedVolume(input) &&
         IsPackedVolume(output) && input.voxels != output.voxels;
}

// Every z-slice of the source convolved into the same slice of the destination; slices are
// independent, so they are spread over threads.
bool SliceLoop(BufferTools* tools, const ZDBuffer3D& source, ZDBuffer3D& destination,
               Kernel which, float sigma) {
  if (tools == nullptr) return false;
  SliceKernel kernel;
  const bool built = which == Kernel::kX   ? kernel.SetGaussianX(sigma)
                     : which == Kernel::kY ? kernel.SetGaussianY(sigma)
                                           : kernel.SetGaussian2D(sigma);
  if (!built) return false;
  return ParallelForRangeAll(source.depth, 1, [&](int64_t z0, int64_t z1) {
    for (int32_t z = static_cast<int32_t>(z0); z < z1; ++z) {
      ZDBuffer2D from, to;
      if (!SliceView(source, z, from) || !SliceView(destination, z, to) ||
          !convolve2dMirrored(tools, &from, &to, &kernel))
        return false;
    }
    return true;
  });
}

bool IsBiased16(const ZDBuffer3D& v) { return sampleKind(v) == 2; }

// Exchanges the axes of the input into a view over the output's samples, runs `filter` from that
// view into a temporary of the same shape and exchanges the result back into the output.
template <class Exchange, class Filter>
bool ThroughExchangedAxes(const ZDBuffer3D& input, ZDBuffer3D& output, int32_t w, int32_t h,
                          int32_t d, Exchange exchange, Filter filter) {
  ZDBuffer3D view;
  LayView(view, input, output.voxels, w, h, d);
  if (!exchange(input, view)) return false;
  ZDVolume temporary;
  if (!AllocateLike(temporary, view)) return false;
  return filter(view, temporary) && exchange(temporary, output);
}

}  // namespace

bool smoothx3dTools(const ZDBuffer3D& input, ZDBuffer3D& output, float sigma, BufferTools* tools) {
  if (!Matching(input, output) || sampleKind(input) == 0) return false;
  if (!IsBiased16(input)) return smoothx3d(input, output, sigma);
  return SliceLoop(tools, input, output, Kernel::kX, sigma);
}

bool smoothy3dTools(const ZDBuffer3D& input, ZDBuffer3D& output, float sigma, BufferTools* tools) {
  if (!Matching(input, output) || sampleKind(input) == 0) return false;
  if (!IsBiased16(input)) return smoothy3d(input, output, sigma);
  return SliceLoop(tools, input, output, Kernel::kY, sigma);
}

bool smoothz3dTools(const ZDBuffer3D& input, ZDBuffer3D& output, float sigma, BufferTools* tools) {
  if (!Matching(input, output) || sampleKind(input) == 0) return false;
  if (!IsBiased16(input)) return smoothz3d(input, output, sigma);
  // The vertical kernel runs along z on the y/z-exchanged volume (H slices of W x D).
  return ThroughExchangedAxes(
      input, output, input.width, input.depth, input.height,
      [](const ZDBuffer3D& a, ZDBuffer3D& b) { return transposeYZ3d(a, b); },
      [&](const ZDBuffer3D& v, ZDBuffer3D& u) {
        return SliceLoop(tools, v, u, Kernel::kY, sigma);
      });
}

bool smoothxy3dTools(const ZDBuffer3D& input, ZDBuffer3D& output, float sigma,
                     BufferTools* tools) {
  if (!Matching(input, output) || !IsBiased16(input)) return false;
  return SliceLoop(tools, input, output, Kernel::k2D, sigma);
}

bool smoothxz3dTools(const ZDBuffer3D& input, ZDBuffer3D& output, float sigma,
                     BufferTools* tools) {
  if (!Matching(input, output) || !IsBiased16(input)) return false;
  return ThroughExchangedAxes(
      input, output, input.width, input.depth, input.height,
      [](const ZDBuffer3D& a, ZDBuffer3D& b) { return transposeYZ3d(a, b); },
      [&](const ZDBuffer3D& v, ZDBuffer3D& u) { return smoothxy3dTools(v, u, sigma, tools); });
}

bool smoothyz3dTools(const ZDBuffer3D& input, ZDBuffer3D& output, float sigma,
                     BufferTools* tools) {
  if (!Matching(input, output) || !IsBiased16(input)) return false;
  return ThroughExchangedAxes(
      input, output, input.depth, input.height, input.width,
      [](const ZDBuffer3D& a, ZDBuffer3D& b) { return transposeXZ3d(a, b); },
      [&](const ZDBuffer3D& v, ZDBuffer3D& u) { return smoothxy3dTools(v, u, sigma, tools); });
}

bool smoothxyz3dTools(const ZDBuffer3D& input, ZDBuffer3D& output, float sigma,
                      BufferTools* tools) {
  if (!Matching(input, output) || !IsBiased16(input)) return false;
  ZDVolume temporary;
  if (!AllocateLike(temporary, input)) return false;
  return smoothxy3dTools(input, temporary, sigma, tools) &&
         smoothz3dTools(temporary, output, sigma, tools);
}
