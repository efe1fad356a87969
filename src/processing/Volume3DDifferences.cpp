/*
 * Computes halved differences between the two neighbours of each sample along one axis, and sums
 * three of them into a divergence. Work goes row by row: ForEachDifferenceRow hands ranges of z
 * slices to threads, HalfDifferenceRow fills a scratch row in a wider integer type, and a sink
 * stores or accumulates that row in the output. The public overloads only choose the sample type
 * and the axis. Threads share no lock, because a sink writes just the output row it is given while
 * the source is only read; this relies on source and output being separate arrays.
 */
#include "processing/Volume3DDifferences.h"

#include <type_traits>
#include <vector>

#include "image/ZDVolume.h"
#include "processing/Volume3DParallel.h"
#include "processing/Volume3DSamples.h"
#include "processing/Volume3DTranspose.h"

namespace {

using volume3d::Axis;
using volume3d::LowBits;

// Differences of 32-bit samples are formed in 64 bits; smaller ones fit 32.
template <class T>
using Wide = std::conditional_t<sizeof(T) == 4, int64_t, int32_t>;

// D of every sample of row (y, z) along `axis`, into out[0 .. W - 1].
template <class T>
void HalfDifferenceRow(const T* src, const VolumeDims& dims, Axis axis, int32_t y, int32_t z,
                       Wide<T>* out) {
  const int32_t w = dims[0], h = dims[1], d = dims[2];
  if (axis == Axis::kX) {
    const T* row = src + linearIndex(0, y, z, dims);
    // Inner samples have both neighbours inside the row, so this loop needs no mirrorIndex.
    for (int32_t x = 1; x < w - 1; ++x)
      out[x] = (static_cast<Wide<T>>(row[x + 1]) - static_cast<Wide<T>>(row[x - 1])) / 2;
    // With w = 1 both entries name sample 0, which is then computed twice with the same result.
    for (int32_t x : {0, w - 1}) {
      out[x] = (static_cast<Wide<T>>(row[mirrorIndex(x + 1, w)]) -
                static_cast<Wide<T>>(row[mirrorIndex(x - 1, w)])) /
               2;
    }
    return;
  }
  // Along y and z the neighbours of a whole row are two other rows, so the reflection is settled
  // once per row and the loop below pairs equal x.
  const T* next = axis == Axis::kY ? src + linearIndex(0, mirrorIndex(y + 1, h), z, dims)
                                   : src + linearIndex(0, y, mirrorIndex(z + 1, d), dims);
  const T* prev = axis == Axis::kY ? src + linearIndex(0, mirrorIndex(y - 1, h), z, dims)
                                   : src + linearIndex(0, y, mirrorIndex(z - 1, d), dims);
  for (int32_t x = 0; x < w; ++x)
    out[x] = (static_cast<Wide<T>>(next[x]) - static_cast<Wide<T>>(prev[x])) / 2;
}

// Visits every row of the volume, slices spread over threads, with a row of differences per
// thread. `sink`(row index, differences) stores them.
template <class T, class Sink>
void ForEachDifferenceRow(const T* src, const VolumeDims& dims, Axis axis, Sink sink) {
  // A grain of 1 lets ranges go down to a single slice.
  ParallelForRange(dims[2], 1, [&](int64_t z0, int64_t z1) {
    // Allocated once per range and overwritten for each row, so a sink must use the values before
    // it returns.
    std::vector<Wide<T>> row(static_cast<size_t>(dims[0]));
    for (int32_t z = static_cast<int32_t>(z0); z < z1; ++z)
      for (int32_t y = 0; y < dims[1]; ++y) {
        HalfDifferenceRow(src, dims, axis, y, z, row.data());
        sink(linearIndex(0, y, z, dims), row.data());
      }
  });
}

// Keeps the low bits of each difference: for uint8_t neighbours 20 and 10, (10 - 20) / 2 = -5 is
// stored as 251.
template <class T>
void Difference(const T* src, T* dst, const VolumeDims& dims, Axis axis) {
  const int32_t w = dims[0];
  ForEachDifferenceRow(src, dims, axis, [=](int64_t at, const Wide<T>* row) {
    T* out = dst + at;
    for (int32_t x = 0; x < w; ++x) out[x] = LowBits<T>(row[x]);
  });
}

// Unlike Difference, this reads the old output value, so the accumulator must hold defined samples
// beforehand. The sum is formed in 32 bits and then cut to 16: 32760 + 10 becomes -32766.
void AddDifference(const int16_t* src, int16_t* acc, const VolumeDims& dims, Axis axis) {
  const int32_t w = dims[0];
  ForEachDifferenceRow(src, dims, axis, [=](int64_t at, const int32_t* row) {
    int16_t* out = acc + at;
    for (int32_t x = 0; x < w; ++x) out[x] = LowBits<int16_t>(out[x] + row[x]);
  });
}

}  // namespace

// Source and destination share one sample type in each overload, since Difference deduces a single
// T from both pointers.
#define ZD_DIFF_MEMBERS(name, axis)                                                    \
  void name(const int8_t* s, int8_t* t, const VolumeDims& d) { Difference(s, t, d, axis); }     \
  void name(const uint8_t* s, uint8_t* t, const VolumeDims& d) { Difference(s, t, d, axis); }   \
  void name(const uint16_t* s, uint16_t* t, const VolumeDims& d) { Difference(s, t, d, axis); } \
  void name(const int16_t* s, int16_t* t, const VolumeDims& d) { Difference(s, t, d, axis); }   \
  void name(const int32_t* s, int32_t* t, const VolumeDims& d) { Difference(s, t, d, axis); }

ZD_DIFF_MEMBERS(diffx3d, Axis::kX)
ZD_DIFF_MEMBERS(diffy3d, Axis::kY)
ZD_DIFF_MEMBERS(diffz3d, Axis::kZ)
#undef ZD_DIFF_MEMBERS

void addDiffx3d(const int16_t* s, int16_t* a, const VolumeDims& d) {
  AddDifference(s, a, d, Axis::kX);
}
void addDiffy3d(const int16_t* s, int16_t* a, const VolumeDims& d) {
  AddDifference(s, a, d, Axis::kY);
}
void addDiffz3d(const int16_t* s, int16_t* a, const VolumeDims& d) {
  AddDifference(s, a, d, Axis::kZ);
}

// The checks come before the clearing, so a mismatch leaves the divergence untouched.
bool div3d(const ZDBuffer3D& fx, const ZDBuffer3D& fy, const ZDBuffer3D& fz,
           ZDBuffer3D& divergence) {
  if (!SameDimensions(fx, fy) || !SameDimensions(fx, fz) || !SameDimensions(fx, divergence))
    return false;
  if (fx.GetStorageBits() != fy.GetStorageBits() || fx.GetStorageBits() != fz.GetStorageBits() ||
      fx.isUnsigned != fy.isUnsigned || fx.isUnsigned != fz.isUnsigned)
    return false;
  if (fx.isUnsigned || divergence.isUnsigned || sampleKind(fx) != 3 ||
      sampleKind(divergence) != 3)
    return false;
  // linearIndex places rows directly one after another, so padded rows would be addressed wrongly.
  for (const ZDBuffer3D* v : {&fx, &fy, &fz, static_cast<const ZDBuffer3D*>(&divergence)})
    if (!IsPackedVolume(*v)) return false;
  // The three passes below add to what is there, so the sum has to start from zero. The inputs are
  // read only afterwards and must not share samples with the divergence.
  if (!clearVolume3d(divergence)) return false;
  const VolumeDims dims = volumeDims(fx);
  int16_t* out = volume3d::Samples<int16_t>(divergence);
  // Wrapping in between does no harm when the final sum fits 16 bits: 30000 + 10000 wraps to
  // -25536, and adding -20000 wraps back to 20000.
  addDiffx3d(volume3d::Samples<int16_t>(fx), out, dims);
  addDiffy3d(volume3d::Samples<int16_t>(fy), out, dims);
  addDiffz3d(volume3d::Samples<int16_t>(fz), out, dims);
  return true;
}
