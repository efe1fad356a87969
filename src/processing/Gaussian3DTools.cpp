#include "processing/Gaussian3DTools.h"

#include <cstdint>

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

// A family of parallel planes of a packed volume, each seen as a 2D buffer: `count` planes whose
// first samples lie `planeStep` samples apart, each `width` x `height` samples with rows
// `rowStep` samples apart. The z-slices are one family; the (x, z) planes, one per row y with
// a row per slice, are another, so that a kernel can run along z without moving any sample.
struct Planes {
  int32_t count;
  int64_t planeStep;
  int32_t width;
  int32_t height;
  int64_t rowStep;
};

Planes ZSlices(const ZDBuffer3D& v) {
  const int64_t w = v.width;
  return {v.depth, w * v.height, v.width, v.height, w};
}

Planes XZPlanes(const ZDBuffer3D& v) {
  const int64_t w = v.width;
  return {v.height, w, v.width, v.depth, w * v.height};
}

// Every plane of the source convolved into the same plane of the destination; planes are
// independent, so they are spread over threads.
bool PlaneLoop(BufferTools* tools, const ZDBuffer3D& source, ZDBuffer3D& destination,
               const Planes& planes, Kernel which, float sigma) {
  if (tools == nullptr) return false;
  const int64_t rowBytes = planes.rowStep * source.GetStorageBytes();
  if (rowBytes > INT32_MAX) return false;
  ZDConvolutionKernel2D kernel;
  const bool built = which == Kernel::kX   ? kernel.SetGaussianX(sigma)
                     : which == Kernel::kY ? kernel.SetGaussianY(sigma)
                                           : kernel.SetGaussian2D(sigma);
  if (!built) return false;
  const int64_t planeBytes = planes.planeStep * source.GetStorageBytes();
  return ParallelForRangeAll(planes.count, 1, [&](int64_t i0, int64_t i1) {
    for (int64_t i = i0; i < i1; ++i) {
      ZDBuffer2D from(planes.width, planes.height, 1, source.bits,
                      static_cast<int32_t>(rowBytes), source.isUnsigned);
      ZDBuffer2D to = from;
      from.SetPlane(source.voxels + i * planeBytes, 0);
      to.SetPlane(destination.voxels + i * planeBytes, 0);
      if (!convolve2dMirrored(tools, &from, &to, &kernel)) return false;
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
  return PlaneLoop(tools, input, output, ZSlices(input), Kernel::kX, sigma);
}

bool smoothy3dTools(const ZDBuffer3D& input, ZDBuffer3D& output, float sigma, BufferTools* tools) {
  if (!Matching(input, output) || sampleKind(input) == 0) return false;
  if (!IsBiased16(input)) return smoothy3d(input, output, sigma);
  return PlaneLoop(tools, input, output, ZSlices(input), Kernel::kY, sigma);
}

bool smoothz3dTools(const ZDBuffer3D& input, ZDBuffer3D& output, float sigma, BufferTools* tools) {
  if (!Matching(input, output) || sampleKind(input) == 0) return false;
  if (!IsBiased16(input)) return smoothz3d(input, output, sigma);
  // The vertical kernel runs along z in the (x, z) planes.
  return PlaneLoop(tools, input, output, XZPlanes(input), Kernel::kY, sigma);
}

bool smoothxy3dTools(const ZDBuffer3D& input, ZDBuffer3D& output, float sigma,
                     BufferTools* tools) {
  if (!Matching(input, output) || !IsBiased16(input)) return false;
  return PlaneLoop(tools, input, output, ZSlices(input), Kernel::k2D, sigma);
}

bool smoothxz3dTools(const ZDBuffer3D& input, ZDBuffer3D& output, float sigma,
                     BufferTools* tools) {
  if (!Matching(input, output) || !IsBiased16(input)) return false;
  return PlaneLoop(tools, input, output, XZPlanes(input), Kernel::k2D, sigma);
}

// The (y, z) planes have no axis of consecutive samples: with x and y exchanged they become the
// (x, z) planes. The square kernel is symmetric, so the exchange leaves every result as it is.
bool smoothyz3dTools(const ZDBuffer3D& input, ZDBuffer3D& output, float sigma,
                     BufferTools* tools) {
  if (!Matching(input, output) || !IsBiased16(input)) return false;
  return ThroughExchangedAxes(
      input, output, input.height, input.width, input.depth,
      [](const ZDBuffer3D& a, ZDBuffer3D& b) { return transposeXY3d(a, b); },
      [&](const ZDBuffer3D& v, ZDBuffer3D& u) {
        return PlaneLoop(tools, v, u, XZPlanes(v), Kernel::k2D, sigma);
      });
}

bool smoothxyz3dTools(const ZDBuffer3D& input, ZDBuffer3D& output, float sigma,
                      BufferTools* tools) {
  if (!Matching(input, output) || !IsBiased16(input)) return false;
  ZDVolume temporary;
  if (!AllocateLike(temporary, input)) return false;
  return smoothxy3dTools(input, temporary, sigma, tools) &&
         smoothz3dTools(temporary, output, sigma, tools);
}
