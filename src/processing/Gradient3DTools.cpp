/*
 * Computes differences, smoothed gradients, biased sums and a divergence on unsigned 16-bit
 * volumes, handing one slice at a time to the BufferTools library. Gradients smooth into a
 * temporary volume and then run the difference for their axis; the divergence adds three such
 * differences through one scratch volume. In-slice differences and z differences take separate
 * routes but share the same steps: subtract with a bias and saturation, halve, and mirror the
 * border. Lines with fewer than three samples have no interior and are worked out sample by sample
 * instead.
 */
#include "processing/Gradient3DTools.h"

#include <algorithm>
#include <cstring>

#include "image/ZDVolume.h"
#include "processing/Algorithm3D.h"
#include "processing/BufferTools.h"
#include "processing/Gaussian3DSmooth.h"
#include "processing/ImageBufferOps.h"
#include "processing/Volume3DParallel.h"
#include "processing/Volume3DSliceConvolution.h"

namespace {

// The stored value that stands for zero. Sums and differences of biased samples have to add or
// remove it so that exactly one bias remains in the result.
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

// With biased = delta + 32767 the sum is delta + 65534, so the shift gives floor(delta / 2) +
// 32767. For delta -3 that is 65531 >> 1 = 32765, meaning -2. The sum can reach 98302, hence the
// 32-bit arithmetic.
uint16_t Halved(uint16_t biased) {
  return static_cast<uint16_t>((static_cast<uint32_t>(biased) + kBias) >> 1);
}

void HalveSlice(uint16_t* g, int64_t count) {
  for (int64_t i = 0; i < count; ++i) g[i] = Halved(g[i]);
}

// A line too short for an interior: the neighbours are reflected within it.
uint16_t ShortLineDifference(const uint16_t* line, int64_t step, int32_t n, int32_t i) {
  const int32_t delta = line[mirrorIndex(i + 1, n) * step] - line[mirrorIndex(i - 1, n) * step];
  // Clamping comes before halving, in the same order as the library route, so short lines saturate
  // just as long ones do.
  return Halved(static_cast<uint16_t>(std::clamp(delta + kBias, 0, 65535)));
}

// A view of `height` rows of `width` unsigned 16-bit samples from `first`, rows `stride` bytes
// apart.
ZDBuffer2D View(const uint16_t* first, int32_t width, int32_t height, int32_t stride) {
  ZDBuffer2D view(width, height, 1, 16, stride, true);
  // SetPlane takes a writable pointer, so constness is cast away here; SubtractBiased declares the
  // two source views const and writes through the third.
  view.SetPlane(reinterpret_cast<uint8_t*>(const_cast<uint16_t*>(first)), 0);
  return view;
}

// clamp(next - previous + 32767, 0, 65535) through the library over a width x height region.
bool SubtractBiased(BufferTools& tools, const uint16_t* next, const uint16_t* previous,
                    uint16_t* out, int32_t width, int32_t height, int32_t stride) {
  const ZDBuffer2D a = View(next, width, height, stride);
  const ZDBuffer2D b = View(previous, width, height, stride);
  ZDBuffer2D c = View(out, width, height, stride);
  return SubtractBuffersWithTools(&tools, &a, &b, &c, kBias);
}

// One slice of the difference along x or y: the biased difference of the neighbours for every
// interior sample (whole columns or rows apart, so one call covers the slice), the outer columns
// or rows mirrored, then halved with the bias.
bool DifferenceInSlice(BufferTools& tools, const uint16_t* s, uint16_t* g, int32_t w, int32_t h,
                       bool alongY) {
  const int32_t n = alongY ? h : w;
  const int64_t step = alongY ? w : 1;
  const int32_t stride = w * 2;
  if (n < 3) {
    // The outer loop picks a line, a column when going along y and a row otherwise; the inner one
    // walks its n samples, which lie step apart.
    for (int32_t a = 0; a < (alongY ? w : h); ++a) {
      const int64_t start = alongY ? a : static_cast<int64_t>(a) * w;
      for (int32_t i = 0; i < n; ++i) g[start + i * step] = ShortLineDifference(s + start, step, n, i);
    }
    return true;
  }
  // The two operands start two samples or rows apart and the result starts one in, so g[i]
  // receives s[i + 1] - s[i - 1]. Along x with w = 5 the region is 3 wide and fills columns 1 to
  // 3; the full row stride steps over the two columns left out.
  const bool ok = alongY ? SubtractBiased(tools, s + 2 * w, s, g + w, w, h - 2, stride)
                         : SubtractBiased(tools, s + 2, s, g + 1, w - 2, h, stride);
  if (!ok) return false;
  // The border is filled while the interior still holds unhalved differences, because HalveSlice
  // then runs over the whole slice, border included. Halving the interior beforehand would halve
  // it twice.
  if (alongY) {
    fillBorderMirror(g, w, h, 1, 3, 0, 1);
  } else {
    fillBorderMirror(g, w, h, 3, 1, 1, 0);
  }
  HalveSlice(g, static_cast<int64_t>(w) * h);
  return true;
}

bool BiasedDifference(const ZDBuffer3D& source, ZDBuffer3D& destination, BufferTools* tools,
                      int axis) {
  if (tools == nullptr || !Matching(source, destination) || sampleKind(source) != 2) return false;
  const int32_t w = source.width, h = source.height, d = source.depth;
  const int64_t sliceCount = static_cast<int64_t>(w) * h;
  // Differences along x and y stay within one slice, so slices can be divided among the ranges
  // without sharing any output.
  if (axis < 2) {
    return ParallelForRangeAll(d, 1, [&](int64_t z0, int64_t z1) {
      for (int32_t z = static_cast<int32_t>(z0); z < z1; ++z)
        if (!DifferenceInSlice(*tools, SliceSamples(source, z), SliceSamples(destination, z), w,
                               h, axis == 1))
          return false;
      return true;
    });
  }
  // Along z the neighbours are whole slices: one library call per slice, the first and last
  // slices mirrored from the third and the third last (both the one inner slice of a volume 3
  // slices deep, whose third slice is the last).
  if (d < 3) {
    const uint16_t* s = SliceSamples(source, 0);
    uint16_t* g = SliceSamples(destination, 0);
    // Here a line runs through the slices: it starts at position p of slice 0 and its samples are
    // sliceCount apart.
    for (int64_t p = 0; p < sliceCount; ++p)
      for (int32_t z = 0; z < d; ++z) g[p + z * sliceCount] = ShortLineDifference(s + p, sliceCount, d, z);
    return true;
  }
  const int32_t stride = source.stride;
  const bool ok = ParallelForRangeAll(d - 2, 1, [&](int64_t i0, int64_t i1) {
    // Work item i stands for inner slice i + 1, which makes the upper bound inclusive. With d = 5,
    // items 0 to 2 cover slices 1 to 3.
    for (int32_t z = static_cast<int32_t>(i0) + 1; z <= i1; ++z) {
      uint16_t* g = SliceSamples(destination, z);
      if (!SubtractBiased(*tools, SliceSamples(source, z + 1), SliceSamples(source, z - 1), g, w,
                          h, stride))
        return false;
      HalveSlice(g, sliceCount);
    }
    return true;
  });
  if (!ok) return false;
  const size_t bytes = static_cast<size_t>(sliceCount) * sizeof(uint16_t);
  // The copies wait until the inner slices are finished and take values that are already halved.
  // For d = 4 slice 0 comes from slice 2 and slice 3 from slice 1; for d = 3 both come from slice
  // 1.
  std::memcpy(SliceSamples(destination, 0), SliceSamples(destination, std::min(2, d - 2)), bytes);
  std::memcpy(SliceSamples(destination, d - 1), SliceSamples(destination, std::max(d - 3, 1)),
              bytes);
  return true;
}

bool SmoothedDifference(const ZDBuffer3D& volume, ZDBuffer3D& gradient, float sigma,
                        BufferTools* tools, int axes,
                        bool (*difference)(const ZDBuffer3D&, ZDBuffer3D&, BufferTools*)) {
  if (tools == nullptr || !Matching(volume, gradient) || sampleKind(volume) != 2) return false;
  // The difference functions refuse a source and destination with the same voxels, so the smoothed
  // data needs a volume of its own. It lives just for this call.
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
  return BiasedDifference(source, destination, tools, 0);
}

bool diffy3dTools(const ZDBuffer3D& source, ZDBuffer3D& destination, BufferTools* tools) {
  return BiasedDifference(source, destination, tools, 1);
}

bool diffz3dTools(const ZDBuffer3D& source, ZDBuffer3D& destination, BufferTools* tools) {
  return BiasedDifference(source, destination, tools, 2);
}

bool gradx3dTools(const ZDBuffer3D& volume, ZDBuffer3D& gradient, float sigma,
                  BufferTools* tools) {
  // The axes number has to agree with the difference passed beside it, 23 with x, 13 with y and 12
  // with z, so that smoothing stays off the differentiated axis.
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
  // Packed rows are required but distinct samples are not, since div3dTools passes its running sum
  // as both second operand and destination.
  for (const ZDBuffer3D* v : {&first, &second, static_cast<const ZDBuffer3D*>(&destination)})
    if (!IsPackedVolume(*v)) return false;
  const int32_t w = first.width, h = first.height, stride = first.stride;
  return ParallelForRangeAll(first.depth, 1, [&](int64_t z0, int64_t z1) {
    for (int32_t z = static_cast<int32_t>(z0); z < z1; ++z) {
      const ZDBuffer2D a = View(SliceSamples(first, z), w, h, stride);
      const ZDBuffer2D b = View(SliceSamples(second, z), w, h, stride);
      ZDBuffer2D sum = View(SliceSamples(destination, z), w, h, stride);
      if (!AddBuffersWithTools(tools, &a, &b, &sum, offset)) return false;
    }
    return true;
  });
}

bool div3dTools(const ZDBuffer3D& fx, const ZDBuffer3D& fy, const ZDBuffer3D& fz,
                ZDBuffer3D& divergence, BufferTools* tools) {
  if (!Matching(fx, fy) || !Matching(fx, fz) || !Matching(fx, divergence) ||
      sampleKind(fx) != 2)
    return false;
  // Holds the y term and later the z term. Each is added to the divergence before the next one
  // overwrites it.
  ZDVolume term;
  if (!AllocateLike(term, divergence)) return false;
  // Adding two biased values leaves two biases, and the offset -kBias removes one: 32770 (3) plus
  // 32760 (-7) gives 65530, then 32763, which means -4. The chain stops at the first failure, and
  // a null tools already fails in diffx3dTools.
  return diffx3dTools(fx, divergence, tools) && diffy3dTools(fy, term, tools) &&
         addBiased3dTools(term, divergence, divergence, -kBias, tools) &&
         diffz3dTools(fz, term, tools) &&
         addBiased3dTools(term, divergence, divergence, -kBias, tools);
}
