#include "processing/Gradient3DTools.h"

#include <algorithm>

#include "image/ZDVolume.h"
#include "processing/Algorithm3D.h"
#include "processing/BufferTools.h"
#include "processing/Gaussian3DSmooth.h"
#include "processing/Volume3DParallel.h"
#include "processing/Volume3DSliceConvolution.h"
#include "processing/Volume3DTranspose.h"

namespace {

constexpr int32_t kBias = 32767;

// Equal dimensions, storage size and signedness, packed rows and distinct samples.
bool Matching(const ZDBuffer3D& a, const ZDBuffer3D& b) {
  return SameDimensions(a, b) && a.GetStorageBits() == b.GetStorageBits() &&
         a.isUnsigned == b.isUnsigned && IsPackedVolume(a) && IsPackedVolume(b) &&
         a.voxels != b.voxels;
}

uint16_t* SliceSamples(const ZDBuffer3D& v, int32_t z) {
  return reinterpret_cast<uint16_t*>(v.RowAddress(0, z));
}

// One slice of the x difference: clamp(s(x + 1) - s(x - 1) + 32767, 0, 65535) through the
// library on the interior columns, the two outer columns mirrored, then halved with the bias.
bool DifferenceSlice(BufferTools& tools, const uint16_t* s, uint16_t* g, int32_t w, int32_t h,
                     int32_t stride) {
  if (w >= 3) {
    const int32_t inner = w - 2;
    if (!tools.SubtractWithOffset16u(s + 2, s, g + 1, kBias, inner, h, stride, stride, stride))
      return false;
    fillBorderMirror(g, w, h, 3, 1, 1, 0);
  } else {
    // No interior: the neighbours are reflected within the short line.
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        const int32_t delta = s[y * w + mirrorIndex(x + 1, w)] - s[y * w + mirrorIndex(x - 1, w)];
        g[y * w + x] = static_cast<uint16_t>(std::clamp(delta + kBias, 0, 65535));
      }
  }
  const int64_t count = static_cast<int64_t>(w) * h;
  for (int64_t i = 0; i < count; ++i)
    g[i] = static_cast<uint16_t>((static_cast<uint32_t>(g[i]) + kBias) >> 1);
  return true;
}

// The x difference of a view whose axes were exchanged, written back exchanged.
template <class Exchange>
bool ExchangedDifference(const ZDBuffer3D& source, ZDBuffer3D& destination, BufferTools* tools,
                         int32_t w, int32_t h, int32_t d, Exchange exchange) {
  if (tools == nullptr || !Matching(source, destination) || sampleKind(source) != 2) return false;
  ZDBuffer3D view;
  LayView(view, source, destination.voxels, w, h, d);
  if (!exchange(source, view)) return false;
  ZDVolume temporary;
  if (!AllocateLike(temporary, view)) return false;
  return diffx3dTools(view, temporary, tools) && exchange(temporary, destination);
}

bool SmoothedDifference(const ZDBuffer3D& volume, ZDBuffer3D& gradient, float sigma,
                        BufferTools* tools, int axes,
                        bool (*difference)(const ZDBuffer3D&, ZDBuffer3D&, BufferTools*)) {
  if (tools == nullptr || !Matching(volume, gradient) || sampleKind(volume) != 2) return false;
  ZDVolume smoothed;
  if (!AllocateLike(smoothed, volume)) return false;
  gaussianSmooth3D smooth(tools);
  smooth.sigma = sigma;
  smooth.axes = axes;
  smooth.SetInput(&volume);
  return smooth.Execute(&smoothed) && difference(smoothed, gradient, tools);
}

}  // namespace

bool diffx3dTools(const ZDBuffer3D& source, ZDBuffer3D& destination, BufferTools* tools) {
  if (tools == nullptr || !Matching(source, destination) || sampleKind(source) != 2) return false;
  const int32_t w = source.width, h = source.height;
  return ParallelForRangeAll(source.depth, 1, [&](int64_t z0, int64_t z1) {
    for (int32_t z = static_cast<int32_t>(z0); z < z1; ++z)
      if (!DifferenceSlice(*tools, SliceSamples(source, z), SliceSamples(destination, z), w, h,
                           source.stride))
        return false;
    return true;
  });
}

bool diffy3dTools(const ZDBuffer3D& source, ZDBuffer3D& destination, BufferTools* tools) {
  return ExchangedDifference(source, destination, tools, source.height, source.width,
                             source.depth, [](const ZDBuffer3D& a, ZDBuffer3D& b) {
                               return transposeXY3d(a, b);
                             });
}

bool diffz3dTools(const ZDBuffer3D& source, ZDBuffer3D& destination, BufferTools* tools) {
  return ExchangedDifference(source, destination, tools, source.depth, source.height,
                             source.width, [](const ZDBuffer3D& a, ZDBuffer3D& b) {
                               return transposeXZ3d(a, b);
                             });
}

bool gradx3dTools(const ZDBuffer3D& volume, ZDBuffer3D& gradient, float sigma,
                  BufferTools* tools) {
  return SmoothedDifference(volume, gradient, sigma, tools, 23, diffx3dTools);
}

bool grady3dTools(const ZDBuffer3D& volume, ZDBuffer3D& gradient, float sigma,
                  BufferTools* tools) {
  return SmoothedDifference(volume, gradient, sigma, tools, 13, diffy3dTools);
}

bool gradz3dTools(const ZDBuffer3D& volume, ZDBuffer3D& gradient, float sigma,
                  BufferTools* tools) {
  return SmoothedDifference(volume, gradient, sigma, tools, 12, diffz3dTools);
}

bool addBiased3dTools(const ZDBuffer3D& first, const ZDBuffer3D& second, ZDBuffer3D& destination,
                      int offset, BufferTools* tools) {
  if (tools == nullptr || !SameDimensions(first, second) || !SameDimensions(first, destination))
    return false;
  if (first.GetStorageBits() != second.GetStorageBits() ||
      first.GetStorageBits() != destination.GetStorageBits() ||
      first.isUnsigned != second.isUnsigned || first.isUnsigned != destination.isUnsigned)
    return false;
  const int kind = sampleKind(first);
  if (kind == 0) return false;
  if (kind != 2) return true;
  for (const ZDBuffer3D* v : {&first, &second, static_cast<const ZDBuffer3D*>(&destination)})
    if (!IsPackedVolume(*v)) return false;
  const int32_t w = first.width, h = first.height, stride = first.stride;
  return ParallelForRangeAll(first.depth, 1, [&](int64_t z0, int64_t z1) {
    for (int32_t z = static_cast<int32_t>(z0); z < z1; ++z)
      if (!tools->AddWithOffset16u(SliceSamples(first, z), SliceSamples(second, z),
                                   SliceSamples(destination, z), offset, w, h, stride, stride,
                                   stride))
        return false;
    return true;
  });
}

bool div3dTools(const ZDBuffer3D& fx, const ZDBuffer3D& fy, const ZDBuffer3D& fz,
                ZDBuffer3D& divergence, BufferTools* tools) {
  if (!Matching(fx, fy) || !Matching(fx, fz) || !Matching(fx, divergence) ||
      sampleKind(fx) != 2)
    return false;
  ZDVolume term;
  if (!AllocateLike(term, divergence)) return false;
  return diffx3dTools(fx, divergence, tools) && diffy3dTools(fy, term, tools) &&
         addBiased3dTools(term, divergence, divergence, -kBias, tools) &&
         diffz3dTools(fz, term, tools) &&
         addBiased3dTools(term, divergence, divergence, -kBias, tools);
}
