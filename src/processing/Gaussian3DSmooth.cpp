/*
 * Smooths a volume with a Gaussian by running one-dimensional passes, each along a single axis,
 * and combining them as the axes code demands. Execute validates the stored input and the given
 * output, then goes either to the portable passes or to the BufferTools functions. A portable pass
 * checks the two volumes, builds the weights, selects the sample type and convolves whole x rows,
 * with slices shared out over threads. Passes cannot work in place, so combinations of portable
 * passes go through a temporary volume.
 */
#include "processing/Gaussian3DSmooth.h"

#include <vector>

#include "image/ZDVolume.h"
#include "processing/Gaussian3DPasses.h"
#include "processing/Gaussian3DTools.h"
#include "processing/GaussianKernel.h"
#include "processing/Volume3DParallel.h"

namespace volume3d {

namespace {

// out[x] = sum over k of weights[k] * rows[k][x], accumulated in single precision in kernel
// order (every output sample sees exactly the sequence of the one-sample-at-a-time loop), then
// truncated into T.
template <class S, class T>
void WeightedRowSum(const S* const* rows, const std::vector<float>& weights, int32_t width,
                    float* acc, T* out) {
  const S* first = rows[0];
  const float w0 = weights[0];
  // The first row assigns instead of adding, which discards the sums left in acc by the previous
  // row. It also means that weights must hold at least one entry.
  for (int32_t x = 0; x < width; ++x) acc[x] = w0 * static_cast<float>(first[x]);
  for (size_t k = 1; k < weights.size(); ++k) {
    const S* row = rows[k];
    const float wk = weights[k];
    for (int32_t x = 0; x < width; ++x) acc[x] += wk * static_cast<float>(row[x]);
  }
  // Truncation happens once, after the full sum, so fractions of single terms still count: weights
  // 0.25, 0.5, 0.25 on 10, 11, 13 give 2.5 + 5.5 + 3.25 = 11.25, stored as 11.
  for (int32_t x = 0; x < width; ++x) out[x] = TruncateToLowBits<T>(acc[x]);
}

}  // namespace

template <class T>
void SmoothPass(const T* in, T* out, const VolumeDims& dims, Axis axis,
                const std::vector<float>& weights) {
  const int32_t w = dims[0], h = dims[1], d = dims[2];
  const int32_t n = static_cast<int32_t>(weights.size());
  // Index of the centre weight: 5 weights give c = 2, so a sample draws on neighbours from -2 to
  // +2. An even count would have no centre.
  const int32_t c = (n - 1) / 2;
  ParallelForRange(d, 1, [&](int64_t z0, int64_t z1) {
    // The scratch buffers are created inside the range callback, so concurrent ranges never share
    // them. Those the chosen axis does not use stay empty.
    std::vector<float> acc(static_cast<size_t>(w));
    std::vector<float> padded(axis == Axis::kX ? static_cast<size_t>(w) + 2 * c : 0);
    std::vector<const float*> paddedRows(axis == Axis::kX ? n : 0);
    std::vector<const T*> rows(axis == Axis::kX ? 0 : n);
    // Row k is the padded line shifted by k, so entry x of it is line sample x + k - c. With c =
    // 1, x = 0 reads padded[0], padded[1] and padded[2], which stand for samples -1, 0 and 1. The
    // pointers stay valid because padded is never resized.
    for (int32_t k = 0; k < static_cast<int32_t>(paddedRows.size()); ++k)
      paddedRows[k] = padded.data() + k;
    for (int32_t z = static_cast<int32_t>(z0); z < z1; ++z) {
      for (int32_t y = 0; y < h; ++y) {
        T* target = out + linearIndex(0, y, z, dims);
        if (axis == Axis::kX) {
          // The line with its mirrored ends, converted once.
          const T* line = in + linearIndex(0, y, z, dims);
          // The left margin stands for positions -c to -1 and the right one for w to w + c - 1.
          // With w = 4 and c = 2 these are -2, -1 and 4, 5, each folded back into the line by
          // mirrorIndex.
          for (int32_t i = 0; i < c; ++i) {
            padded[i] = static_cast<float>(line[mirrorIndex(i - c, w)]);
            padded[c + w + i] = static_cast<float>(line[mirrorIndex(w + i, w)]);
          }
          for (int32_t x = 0; x < w; ++x) padded[c + x] = static_cast<float>(line[x]);
          WeightedRowSum(paddedRows.data(), weights, w, acc.data(), target);
          continue;
        }
        // Along y and z the neighbours are whole rows already contiguous in the input, so only
        // pointers are gathered and nothing is copied. For y = 0 and c = 1 the rows asked for are
        // -1, 0 and 1, the first being mirrored into the volume.
        for (int32_t k = 0; k < n; ++k) {
          rows[k] = axis == Axis::kY ? in + linearIndex(0, mirrorIndex(y - c + k, h), z, dims)
                                     : in + linearIndex(0, y, mirrorIndex(z - c + k, d), dims);
        }
        WeightedRowSum(rows.data(), weights, w, acc.data(), target);
      }
    }
  });
}

// The template body lives in this source file, so callers elsewhere can link only against the
// types instantiated here. A new sample type needs its own line.
template void SmoothPass<int8_t>(const int8_t*, int8_t*, const VolumeDims&, Axis,
                                 const std::vector<float>&);
template void SmoothPass<uint8_t>(const uint8_t*, uint8_t*, const VolumeDims&, Axis,
                                  const std::vector<float>&);
template void SmoothPass<uint16_t>(const uint16_t*, uint16_t*, const VolumeDims&, Axis,
                                   const std::vector<float>&);
template void SmoothPass<int16_t>(const int16_t*, int16_t*, const VolumeDims&, Axis,
                                  const std::vector<float>&);
template void SmoothPass<int32_t>(const int32_t*, int32_t*, const VolumeDims&, Axis,
                                  const std::vector<float>&);

bool SmoothVolume(const ZDBuffer3D& input, ZDBuffer3D& output, float sigma, Axis axis) {
  if (!SameDimensions(input, output) || input.GetStorageBits() != output.GetStorageBits() ||
      input.isUnsigned != output.isUnsigned)
    return false;
  // Sharing samples is refused because a pass would read neighbours it had already overwritten.
  if (!IsPackedVolume(input) || !IsPackedVolume(output) || input.voxels == output.voxels)
    return false;
  const std::vector<float> weights = GaussianWeights(sigma);
  const VolumeDims dims = volumeDims(input);
  // Choosing T from the input alone is enough, since storage size and signedness were found equal
  // above.
  return WithSampleType(input, [&](auto tag) {
    using T = typename decltype(tag)::type;
    SmoothPass(Samples<T>(input), Samples<T>(output), dims, axis, weights);
    return true;
  });
}

}  // namespace volume3d

bool smoothx3d(const ZDBuffer3D& input, ZDBuffer3D& output, float sigma) {
  return volume3d::SmoothVolume(input, output, sigma, volume3d::Axis::kX);
}

bool smoothy3d(const ZDBuffer3D& input, ZDBuffer3D& output, float sigma) {
  return volume3d::SmoothVolume(input, output, sigma, volume3d::Axis::kY);
}

bool smoothz3d(const ZDBuffer3D& input, ZDBuffer3D& output, float sigma) {
  return volume3d::SmoothVolume(input, output, sigma, volume3d::Axis::kZ);
}

gaussianSmooth3D::gaussianSmooth3D(BufferTools* instance) : algorithm3D(instance) {
  verbose = false;
  valid = false;
}

bool gaussianSmooth3D::SetInput(const ZDBuffer3D* input) {
  valid = false;
  if (input == nullptr) return false;
  // Only the pointer is kept, so the volume must outlive the Execute calls that use it.
  input_ = input;
  return true;
}

void gaussianSmooth3D::Validate() {
  valid = false;
  if (input_ == nullptr || output_ == nullptr) return;
  const ZDBuffer3D& in = *input_;
  const ZDBuffer3D& out = *output_;
  // The negated comparison also rejects a NaN sigma, which sigma <= 0.0f would let through.
  if (!SameDimensions(in, out) || out.isUnsigned != in.isUnsigned ||
      out.GetStorageBits() != in.GetStorageBits() || !(sigma > 0.0f))
    return;
  // The passes address packed rows of one component and read the input while writing the output.
  if (!IsPackedVolume(in) || !IsPackedVolume(out) || in.voxels == out.voxels) return;
  if (toolsPath && (!in.isUnsigned || in.GetStorageBits() != 16)) return;
  valid = true;
}

bool gaussianSmooth3D::Execute(ZDBuffer3D* output) {
  if (output == nullptr) return false;
  // Validate reads output_, so it has to be stored first. Checking again on each call catches
  // changes made to sigma or to the volumes since the last one.
  output_ = output;
  Validate();
  if (!valid) return false;
  switch (axes) {
    // Validate does not look at axes, so unknown codes are stopped here. Both execution methods
    // rely on this: their final default branch treats whatever remains as 123.
    case 1: case 2: case 3: case 12: case 13: case 23: case 123:
      return toolsPath ? ExecuteWithTools() : ExecuteGeneric();
    default:
      return false;
  }
}

bool gaussianSmooth3D::ExecuteGeneric() {
  const ZDBuffer3D& in = *input_;
  ZDBuffer3D& out = *output_;
  switch (axes) {
    case 1:
      return smoothx3d(in, out, sigma);
    case 2:
      return smoothy3d(in, out, sigma);
    case 3:
      return smoothz3d(in, out, sigma);
    default:
      break;
  }
  // An unsupported sample kind is turned away before memory is allocated for the temporary.
  if (sampleKind(in) == 0) return false;
  ZDVolume temporary;
  if (!AllocateLike(temporary, in)) return false;
  switch (axes) {
    case 12:
      // The second pass runs only if the first succeeded. The intermediate has the input's sample
      // type, so values are truncated after each pass and not just at the end.
      return smoothx3d(in, temporary, sigma) && smoothy3d(temporary, out, sigma);
    case 13:
      return smoothx3d(in, temporary, sigma) && smoothz3d(temporary, out, sigma);
    case 23:
      return smoothy3d(in, temporary, sigma) && smoothz3d(temporary, out, sigma);
    default:  // 123: the output serves as the first intermediate
      // Data moves from in to out, to temporary and back to out, so three passes need one
      // temporary and the last still lands in the output.
      return smoothx3d(in, out, sigma) && smoothy3d(out, temporary, sigma) &&
             smoothz3d(temporary, out, sigma);
  }
}

// No temporary is allocated here, because each combination of axes has its own function that
// arranges its intermediates.
bool gaussianSmooth3D::ExecuteWithTools() {
  const ZDBuffer3D& in = *input_;
  ZDBuffer3D& out = *output_;
  switch (axes) {
    case 1:
      return smoothx3dTools(in, out, sigma, tools);
    case 2:
      return smoothy3dTools(in, out, sigma, tools);
    case 3:
      return smoothz3dTools(in, out, sigma, tools);
    case 12:
      return smoothxy3dTools(in, out, sigma, tools);
    case 13:
      return smoothxz3dTools(in, out, sigma, tools);
    case 23:
      return smoothyz3dTools(in, out, sigma, tools);
    default:
      return smoothxyz3dTools(in, out, sigma, tools);
  }
}
