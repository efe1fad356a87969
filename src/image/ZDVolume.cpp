/*
 * Manages blocks of one-component voxels and the work done on them: allocation, copying, brick
 * reordering, median resampling, normalisation and cutting out parts. A volume is first described
 * by its dimensions and sample type, and AllocateVoxels then derives the stride and the voxel
 * pointer from that description. Resampling builds its result in a second volume, and the in-place
 * form swaps that result in afterwards. Brick conversion and normalisation rewrite the existing
 * voxels. Two process-wide switches affect this: line alignment pads block-median results and is
 * checked before brick conversion, and box centring places the box that Normalize maps.
 */
#include "image/ZDVolume.h"

#include <emmintrin.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "image/MedianSort.h"

namespace {

// While this is on, AlignVolumeLine rounds up to a multiple of 32; while it is off, sizes pass
// through unchanged.
bool g_volumeLineAlignment = false;
bool g_volumeBoxCentering = false;

// Edge length of a brick in voxels. It equals the rounding step in AlignVolumeLine, so a volume
// aligned with the switch on consists of whole bricks.
constexpr int32_t kBrick = 32;

// Bytes of a block of voxels, or false when a dimension is negative or the product overflows.
bool BlockBytes(const ZDVolumeDimensions& d, int64_t bytesPerVoxel, size_t& out) {
  if (d.width < 0 || d.height < 0 || d.depth < 0 || bytesPerVoxel < 0) return false;
  size_t bytes = 0;
  // The product is built one factor at a time so that an overflow at any stage is caught. `out` is
  // written only on success, and a zero dimension gives 0 bytes, so callers that need voxels must
  // reject zero themselves.
  if (__builtin_mul_overflow(static_cast<size_t>(d.width), static_cast<size_t>(d.height), &bytes) ||
      __builtin_mul_overflow(bytes, static_cast<size_t>(d.depth), &bytes) ||
      __builtin_mul_overflow(bytes, static_cast<size_t>(bytesPerVoxel), &bytes))
    return false;
  out = bytes;
  return true;
}

bool IsPlain16BitVolume(const ZDVolumeMemory& v) {
  return v.voxels != nullptr && v.components == 1 && v.GetStorageBits() == 16;
}

// The callback may set `*cancel`. The loops look at the flag only between slices, so a slice that
// has been started is finished.
void Report(ZDVolumeProgress progress, int step, int lastStep, bool* cancel) {
  if (progress) progress(step, lastStep, cancel);
}

// --- 2 x 2 x 2 median --------------------------------------------------------------------------
// Every output voxel needs the 4th and 5th smallest of eight samples. Eight output voxels are
// computed at once with a sorting network on signed 16-bit lanes (SSE2 has signed min/max only);
// keys are the unsigned-ordered values: v for unsigned volumes, v + 0x8000 for signed ones.

inline void Exchange(__m128i& a, __m128i& b) {
  // The minimum goes into a temporary because the maximum still needs the old value of `a`.
  const __m128i low = _mm_min_epi16(a, b);
  b = _mm_max_epi16(a, b);
  a = low;
}

inline void Exchange(int32_t& a, int32_t& b) {
  const int32_t low = std::min(a, b);
  b = std::max(a, b);
  a = low;
}

// Batcher's odd-even merge sort of eight values; the compiler drops the exchanges whose results
// are not used for elements 3 and 4.
template <class T>
void SortEight(T (&v)[8]) {
  // The first three lines sort elements 0-3 and 4-7 separately, the last three merge the two
  // halves. The order of the lines matters, since each layer relies on the one before. Afterwards
  // v[3] and v[4] hold the two middle values.
  Exchange(v[0], v[1]); Exchange(v[2], v[3]); Exchange(v[4], v[5]); Exchange(v[6], v[7]);
  Exchange(v[0], v[2]); Exchange(v[1], v[3]); Exchange(v[4], v[6]); Exchange(v[5], v[7]);
  Exchange(v[1], v[2]); Exchange(v[5], v[6]);
  Exchange(v[0], v[4]); Exchange(v[1], v[5]); Exchange(v[2], v[6]); Exchange(v[3], v[7]);
  Exchange(v[2], v[4]); Exchange(v[3], v[5]);
  Exchange(v[1], v[2]); Exchange(v[3], v[4]); Exchange(v[5], v[6]);
}

// Even and odd samples of 16 consecutive samples, moved into signed order by `flip`.
inline void LoadEvenOdd(const uint8_t* p, __m128i flip, __m128i& even, __m128i& odd) {
  const __m128i a = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), flip);
  const __m128i b = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16)), flip);
  // Shifting left and then arithmetically right sign-extends the lower sample of each 32-bit pair;
  // the plain right shift does so for the upper one. The values therefore fit 16 bits and the
  // saturating pack never clips them.
  even = _mm_packs_epi32(_mm_srai_epi32(_mm_slli_epi32(a, 16), 16),
                         _mm_srai_epi32(_mm_slli_epi32(b, 16), 16));
  odd = _mm_packs_epi32(_mm_srai_epi32(a, 16), _mm_srai_epi32(b, 16));
}

// Computes one output row from four source rows, two neighbouring rows in each of two slices.
// Output i uses samples 2i and 2i+1 of every row, so each row must hold at least 2 * count
// samples. The vector loop handles groups of eight and the scalar loop the remainder, with
// identical rounding.
void MedianHalfRow(const uint8_t* const rows[4], uint8_t* out, int32_t count, bool isSigned) {
  const __m128i sign = _mm_set1_epi16(static_cast<short>(0x8000));
  // Unsigned samples need their top bit flipped to sort correctly in signed lanes, while signed
  // samples already do. `outFlip` is the counterpart: the mean is computed on unsigned-ordered
  // keys, so only signed output has to be flipped back.
  const __m128i flip = isSigned ? _mm_setzero_si128() : sign;
  const __m128i outFlip = isSigned ? sign : _mm_setzero_si128();
  const __m128i one = _mm_set1_epi16(1);
  int32_t i = 0;
  for (; i + 8 <= count; i += 8) {
    __m128i v[8];
    for (int r = 0; r < 4; ++r) LoadEvenOdd(rows[r] + i * 4, flip, v[2 * r], v[2 * r + 1]);
    SortEight(v);
    // Flipping the top bit turns the signed lanes into unsigned keys, as _mm_avg_epu16 requires.
    // For keys 3 and 6 the average rounds up to 5, the differing lowest bit subtracts 1, and the
    // mean is 4.
    const __m128i k3 = _mm_xor_si128(v[3], sign);
    const __m128i k4 = _mm_xor_si128(v[4], sign);
    // floor((k3 + k4) / 2) without leaving 16 bits: the rounded-up average less the lost bit.
    const __m128i mean = _mm_sub_epi16(_mm_avg_epu16(k3, k4),
                                       _mm_and_si128(_mm_xor_si128(k3, k4), one));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i * 2), _mm_xor_si128(mean, outFlip));
  }
  for (; i < count; ++i) {
    int32_t v[8];
    for (int r = 0; r < 4; ++r) {
      uint16_t s[2];
      std::memcpy(s, rows[r] + i * 4, 4);
      // Adding 0x8000 makes the keys non-negative, so the division below rounds down for signed
      // samples as well. Middle samples -3 and 0 become 32765 and 32768, their halved sum is
      // 32766, and the result is -2, as in the vector loop.
      v[2 * r] = isSigned ? static_cast<int16_t>(s[0]) + 0x8000 : s[0];
      v[2 * r + 1] = isSigned ? static_cast<int16_t>(s[1]) + 0x8000 : s[1];
    }
    SortEight(v);
    const int32_t key = (v[3] + v[4]) / 2;
    const uint16_t value = static_cast<uint16_t>(isSigned ? key - 0x8000 : key);
    std::memcpy(out + i * 2, &value, 2);
  }
}

// Halves every dimension, rounding down, so the last sample of an odd axis is ignored: width 5
// gives 2. The result is not padded to aligned lines. A cancelled run still returns true, and the
// slices it did not reach keep the zeros from allocation.
bool MedianHalf(const ZDVolumeMemory& source, ZDVolumeMemory& target, ZDVolumeProgress progress) {
  const ZDVolumeDimensions out{source.width / 2, source.height / 2, source.depth / 2};
  if (!target.SetLayout(out, 2, source.bits, !source.isUnsigned, true)) return false;
  bool cancel = false;
  for (int32_t k = 0; k < out.depth && !cancel; ++k) {
    for (int32_t j = 0; j < out.height; ++j) {
      const uint8_t* rows[4] = {source.RowAddress(2 * j, 2 * k), source.RowAddress(2 * j + 1, 2 * k),
                                source.RowAddress(2 * j, 2 * k + 1),
                                source.RowAddress(2 * j + 1, 2 * k + 1)};
      MedianHalfRow(rows, target.RowAddress(j, k), out.width, !source.isUnsigned);
    }
    Report(progress, k, out.depth - 1, &cancel);
  }
  return true;
}

// --- general block median ----------------------------------------------------------------------

// Source range [begin, end) covered by each output index of one axis.
struct AxisBlocks {
  std::vector<int32_t> begin, end;
};

AxisBlocks MakeAxisBlocks(int32_t sourceSize, int32_t outputs, double factor) {
  AxisBlocks a;
  a.begin.resize(outputs);
  a.end.resize(outputs);
  for (int32_t t = 0; t < outputs; ++t) {
    // The end of block t is computed by the same expression as the start of block t + 1, so blocks
    // neither overlap nor leave gaps. With factor 0.4, output 0 covers [0, 3) and output 1 covers
    // [3, 5).
    const double b = std::floor(t / factor + 0.5);
    const double e = std::floor((t + 1) / factor + 0.5);
    a.begin[t] = static_cast<int32_t>(std::min<double>(b, sourceSize));
    a.end[t] = static_cast<int32_t>(std::min<double>(e, sourceSize));
  }
  return a;
}

bool MedianBlocks(const ZDVolumeMemory& source, double factor, ZDVolumeMemory& target,
                  ZDVolumeProgress progress) {
  // Leaves room for AlignVolumeLine to round up by as much as 31 and still fit a 32-bit integer.
  const double limit = static_cast<double>(INT32_MAX - 31);
  const double nw = std::floor(source.width * factor), nh = std::floor(source.height * factor),
               nd = std::floor(source.depth * factor);
  // The first test is written as a negation so that NaN fails it too, along with sizes that shrink
  // to nothing.
  if (!(nw >= 1 && nh >= 1 && nd >= 1) || nw > limit || nh > limit || nd > limit) return false;
  const ZDVolumeDimensions n{static_cast<int32_t>(nw), static_cast<int32_t>(nh),
                             static_cast<int32_t>(nd)};
  // The target takes the padded size, but only the first `n` entries of each axis are computed.
  // With alignment on, 100 becomes 128, and the 28 extra voxels stay zero because SetLayout
  // allocates zeroed memory.
  const ZDVolumeDimensions laid{AlignVolumeLine(n.width), AlignVolumeLine(n.height),
                                AlignVolumeLine(n.depth)};
  if (!target.SetLayout(laid, 2, source.bits, !source.isUnsigned, true)) return false;

  const AxisBlocks bx = MakeAxisBlocks(source.width, n.width, factor);
  const AxisBlocks by = MakeAxisBlocks(source.height, n.height, factor);
  const AxisBlocks bz = MakeAxisBlocks(source.depth, n.depth, factor);
  // Flipping the top bit makes signed samples sort as unsigned keys: -1 (0xFFFF) becomes 0x7FFF,
  // just below 0, which becomes 0x8000. The same flip restores the sample when the median is
  // stored.
  const uint16_t keyFlip = source.isUnsigned ? 0 : 0x8000;
  MedianSort::Histogram histogram;
  bool cancel = false;
  for (int32_t z = 0; z < n.depth && !cancel; ++z) {
    // Rounding can place a block's start at the end of the source: with size 3 and factor 2,
    // output 5 starts at 3. Such outputs stay zero, and a slice skipped here reports no progress.
    if (bz.begin[z] >= source.depth) continue;
    for (int32_t y = 0; y < n.height; ++y) {
      if (by.begin[y] >= source.height) continue;
      uint16_t* out = reinterpret_cast<uint16_t*>(target.RowAddress(y, z));
      for (int32_t x = 0; x < n.width; ++x) {
        if (bx.begin[x] >= source.width) continue;
        for (int32_t sz = bz.begin[z]; sz < bz.end[z]; ++sz)
          for (int32_t sy = by.begin[y]; sy < by.end[y]; ++sy) {
            const uint16_t* row = reinterpret_cast<const uint16_t*>(source.RowAddress(sy, sz));
            for (int32_t sx = bx.begin[x]; sx < bx.end[x]; ++sx) histogram.Add(row[sx] ^ keyFlip);
          }
        const int64_t m = histogram.Count();
        // The rank is 4 for 8 samples and 5 for 9, so one existing sample is chosen, whereas
        // MedianHalfRow averages the two middle ones. An empty block has no median and leaves the
        // zero in place.
        if (m > 0) out[x] = histogram.Nth((m + 1) / 2) ^ keyFlip;
        // One histogram serves all output voxels, so it has to be empty before the next block is
        // added.
        histogram.Clear();
      }
    }
    Report(progress, z, n.depth - 1, &cancel);
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Settings

void SetVolumeLineAlignment(bool on) { g_volumeLineAlignment = on; }
bool GetVolumeLineAlignment() { return g_volumeLineAlignment; }

int32_t AlignVolumeLine(int32_t n) {
  if (!g_volumeLineAlignment) return n;
  // 33 becomes 64, while 64 and 0 stay as they are. The sum is formed in 64 bits, but the result
  // must still fit 32, so `n` may not exceed INT32_MAX - 31.
  return static_cast<int32_t>((static_cast<int64_t>(n) + 31) & ~int64_t{31});
}

bool IsVolumeLineAligned(const ZDVolumeDimensions& d) {
  return AlignVolumeLine(d.width) == d.width && AlignVolumeLine(d.height) == d.height &&
         AlignVolumeLine(d.depth) == d.depth;
}

void SetVolumeBoxCentering(bool on) { g_volumeBoxCentering = on; }
bool GetVolumeBoxCentering() { return g_volumeBoxCentering; }

// ---------------------------------------------------------------------------------------------
// Description and view

void ZDBuffer3DInfo::CopyInfo(const ZDBuffer3DInfo& other) {
  ZDBufferInfo::CopyInfo(other);
  depth = other.depth;
}

ZDBuffer3D::ZDBuffer3D() {
  components = 1;
  bits = 8;
  isUnsigned = true;
}

ZDBuffer3D::ZDBuffer3D(int32_t w, int32_t h, int32_t d, int32_t sampleBits, bool unsignedSamples) {
  Describe(w, h, d, sampleBits, unsignedSamples);
}

void ZDBuffer3D::Describe(int32_t w, int32_t h, int32_t d, int32_t sampleBits,
                          bool unsignedSamples) {
  components = 1;
  bits = sampleBits;
  isUnsigned = unsignedSamples;
  width = w;
  height = h;
  depth = d;
}

// ---------------------------------------------------------------------------------------------
// Volume memory

ZDVolumeMemory::ZDVolumeMemory() : block_(new ZDMemory(true)) {}

ZDVolumeMemory::~ZDVolumeMemory() { voxels = nullptr; }

// Compares sample type and dimensions only. Stride and brick order are not part of the test, which
// is why CopyVoxels checks the stride separately.
bool ZDVolumeMemory::HasSameLayout(const ZDVolumeMemory& other) const {
  return this == &other || (static_cast<const ZDPixelType&>(*this) == other &&
                            GetDimensions() == other.GetDimensions());
}

bool ZDVolumeMemory::SetLayout(const ZDVolumeDimensions& d, int bytesPerVoxel, int sampleBits,
                               bool isSigned, bool allocate) {
  // Foreign voxels are forgotten too: they would not match the new dimensions. A block about to
  // be replaced is kept for AllocateVoxels, which reuses it when the size is unchanged.
  if (allocate) {
    voxels = nullptr;
    stride = 0;
  } else {
    FreeVoxels();
  }
  width = d.width;
  height = d.height;
  depth = d.depth;
  bits = sampleBits;
  components = 1;
  isUnsigned = !isSigned;
  if (allocate) {
    return AllocateVoxels(true);
  }
  // Without allocation the stride comes from the caller's `bytesPerVoxel`; with allocation that
  // argument is not used and AllocateVoxels derives the stride from the sample type.
  const int64_t rowBytes = static_cast<int64_t>(bytesPerVoxel) * d.width;
  if (rowBytes < 0 || rowBytes > INT32_MAX) return false;
  stride = static_cast<int32_t>(rowBytes);
  return true;
}

bool ZDVolumeMemory::SetLayoutAs(const ZDVolumeDimensions& d, const ZDVolumeMemory& other,
                                 bool allocate) {
  // These values are read before SetLayout overwrites the description, so `other` may be this
  // volume itself.
  const int bytesPerVoxel = other.components * other.GetStorageBytes();
  const int sampleBits = other.bits;
  const bool isSigned = !other.isUnsigned;
  return SetLayout(d, bytesPerVoxel, sampleBits, isSigned, allocate);
}

void ZDVolumeMemory::Attach(uint8_t* foreignVoxels, const ZDVolumeDimensions& d, int bytesPerVoxel,
                            int sampleBits, bool isSigned) {
  // SetLayout must run first because it clears the voxel pointer. The foreign memory is only
  // referenced, and `owner_` records that for the destructor of CVolumeBuffer.
  SetLayout(d, bytesPerVoxel, sampleBits, isSigned, false);
  owner_ = false;
  voxels = foreignVoxels;
}

bool ZDVolumeMemory::AllocateVoxels(bool zeroed) {
  // The description must be complete before this call. A refusal here or in the size checks below
  // leaves the present block, stride and pointer untouched, unlike a failed resize.
  if (components != 1 || width <= 0 || height <= 0 || depth <= 0) return false;
  const int64_t rowBytes = static_cast<int64_t>(width) * GetStorageBytes();
  size_t bytes = 0;
  // The stride is a 32-bit integer, so a single row may not exceed INT32_MAX bytes even when the
  // whole block would fit in memory.
  if (rowBytes <= 0 || rowBytes > INT32_MAX ||
      !BlockBytes(GetDimensions(), GetStorageBytes(), bytes))
    return false;
  uint8_t* block = zeroed ? block_->ResizeZeroed(bytes) : block_->Resize(bytes);
  if (!block) {
    // The previous block is gone: the voxels must not keep pointing into it.
    stride = 0;
    voxels = nullptr;
    return false;
  }
  stride = static_cast<int32_t>(rowBytes);
  voxels = block;
  return true;
}

void ZDVolumeMemory::FreeVoxels() {
  // Only the volume's own block is released; foreign voxels are merely forgotten. Dimensions and
  // sample type remain, so AllocateVoxels can be called again straight away.
  block_->Free();
  stride = 0;
  voxels = nullptr;
}

bool ZDVolumeMemory::CopyVoxels(ZDVolumeMemory& target) const {
  // Equal strides allow the whole block to be copied at once, without going row by row.
  if (!HasSameLayout(target) || stride != target.stride || components > 1) return false;
  if (this == &target) return true;
  if (!voxels || !target.voxels) return false;
  std::memcpy(target.voxels, voxels, static_cast<size_t>(SliceBytes()) * depth * components);
  return true;
}

bool ZDVolumeMemory::CopyTo(ZDVolumeMemory& target, ZDVolumeProgress) const {
  if (this == &target) return true;  // freeing the target first would lose the source
  target.FreeVoxels();
  target.CopyInfo(*this);
  if (!target.AllocateVoxels()) return false;
  if (!CopyVoxels(target)) {
    target.FreeVoxels();
    return false;
  }
  // The voxels were copied byte for byte, so a bricked source gives a bricked target and the
  // layout flag has to follow.
  target.layout_ = layout_;
  target.owner_ = owner_;
  return true;
}

// Exchanges the contents without copying voxels. Description, block and flags must move together,
// or a volume would describe memory held by the other one.
void ZDVolumeMemory::Swap(ZDVolumeMemory& other) {
  std::swap(static_cast<ZDBuffer3D&>(*this), static_cast<ZDBuffer3D&>(other));
  std::swap(block_, other.block_);
  std::swap(layout_, other.layout_);
  std::swap(owner_, other.owner_);
}

// ---------------------------------------------------------------------------------------------
// Brick layout

bool ZDVolumeMemory::ToBrickLayout() { return layout_ == kZDVolumeLinear && ConvertLayout(true); }

// Also returns false when the volume is already linear, so false does not necessarily mean that a
// conversion failed.
bool ZDVolumeMemory::ToLinearLayout() { return layout_ == kZDVolumeBrick && ConvertLayout(false); }

// Reorders the voxels in place, one slab of 32 slices at a time. A slab holds the same voxels in
// both layouts, so a copy of one slab is all the extra memory needed.
bool ZDVolumeMemory::ConvertLayout(bool toBricks) {
  const ZDVolumeDimensions d = GetDimensions();
  if (!IsVolumeLineAligned(d) || !voxels || components != 1) return false;
  // With line alignment off any size counts as aligned, but only whole bricks can be moved.
  if (d.width <= 0 || d.height <= 0 || d.depth <= 0 || d.width % kBrick || d.height % kBrick ||
      d.depth % kBrick)
    return false;
  const int bpv = GetStorageBytes();
  // Both the slab copy and the offsets below assume rows without padding between them.
  if (stride != static_cast<int64_t>(d.width) * bpv) return false;

  CVolumeBuffer slab;
  // The slab is allocated before any voxel moves, so a failure here leaves the volume unchanged.
  if (!slab.SetLayoutAs({d.width, d.height, kBrick}, *this, false) || !slab.AllocateVoxels())
    return false;
  const size_t slabBytes = static_cast<size_t>(SliceBytes()) * kBrick;
  const size_t brickRow = static_cast<size_t>(kBrick) * bpv;
  const size_t brickBytes = brickRow * kBrick * kBrick;
  const int32_t columns = d.width / kBrick;
  for (int32_t z0 = 0; z0 < d.depth; z0 += kBrick) {
    uint8_t* part = RowAddress(0, z0);
    std::memcpy(slab.voxels, part, slabBytes);
    for (int32_t by = 0; by < d.height / kBrick; ++by)
      for (int32_t bx = 0; bx < columns; ++bx) {
        // Bricks follow one another along x, then y. For 16-bit slices of 64 x 64, a brick takes
        // 65536 bytes, and the row y = 2, z = 1 of brick bx = 1, by = 0 starts at 65536 + 34 * 64
        // = 67712. Its linear offset is 66 * 128 + 64 = 8512.
        uint8_t* brick = part + (static_cast<size_t>(by) * columns + bx) * brickBytes;
        for (int32_t z = 0; z < kBrick; ++z)
          for (int32_t y = 0; y < kBrick; ++y) {
            uint8_t* inBrick = brick + (static_cast<size_t>(z) * kBrick + y) * brickRow;
            const size_t linear = (static_cast<size_t>(z) * d.height + by * kBrick + y) * stride +
                                  static_cast<size_t>(bx) * brickRow;
            // The slab holds the old order and `part` receives the new one. Going back to linear,
            // the brick offset therefore applies to the slab and the linear offset to the volume.
            if (toBricks)
              std::memcpy(inBrick, slab.voxels + linear, brickRow);
            else
              std::memcpy(part + linear, slab.voxels + (inBrick - part), brickRow);
          }
      }
  }
  layout_ = toBricks ? kZDVolumeBrick : kZDVolumeLinear;
  return true;
}

// ---------------------------------------------------------------------------------------------
// Resampling

bool ZDVolumeMemory::ResampleFrom(const ZDVolumeMemory& source, double factor,
                                  ZDVolumeProgress progress) {
  // Laying out the target would destroy the voxels still to be read, so resampling onto itself
  // goes through a temporary volume.
  if (&source == this) return ResampleInPlace(factor, progress);
  if (!IsPlain16BitVolume(source) || !(factor > 0) || !std::isfinite(factor)) return false;
  // A factor of one half takes the faster path, which differs in its results: it averages the two
  // middle samples and never pads the dimensions.
  if (std::fabs(factor - 0.5) <= 0x1p-52) return MedianHalf(source, *this, progress);
  return MedianBlocks(source, factor, *this, progress);
}

bool ZDVolumeMemory::ResampleInPlace(double factor, ZDVolumeProgress progress) {
  CVolumeBuffer resampled;
  // On failure this volume keeps its voxels. After the swap the temporary holds the old block and
  // releases it on return.
  if (!resampled.ResampleFrom(*this, factor, progress)) return false;
  Swap(resampled);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Normalisation

bool ZDVolumeMemory::Normalize(bool mode, const ZDVolumeDimensions& box, int targetBits,
                               int32_t& outMinimum, double& outScale, ZDVolumeProgress progress) {
  if (!IsPlain16BitVolume(*this) || targetBits < 1 || targetBits > 16) return false;
  if (box.width <= 0 || box.height <= 0 || box.depth <= 0 || box.width > width ||
      box.height > height || box.depth > depth)
    return false;
  const bool centred = GetVolumeBoxCentering();
  // With centring on, a box 60 wide in a volume 100 wide starts at 20; otherwise the box starts at
  // the origin.
  const int32_t ox = centred ? (width - box.width) / 2 : 0;
  const int32_t oy = centred ? (height - box.height) / 2 : 0;
  const int32_t oz = centred ? (depth - box.depth) / 2 : 0;
  auto boxRow = [&](int32_t y, int32_t z) {
    return reinterpret_cast<int16_t*>(RowAddress(oy + y, oz + z)) + ox;
  };

  // The extremes are taken over the very box that is mapped below, so no mapped voxel can lie
  // outside [minimum, maximum].
  bool cancel = false;
  // Starting from the opposite extremes lets the first sample replace both values. The box is
  // never empty, so both end up as real samples.
  int16_t lo = INT16_MAX, hi = INT16_MIN;
  for (int32_t z = 0; z < box.depth; ++z) {
    for (int32_t y = 0; y < box.height; ++y) {
      const int16_t* row = boxRow(y, z);
      int16_t rowLo = INT16_MAX, rowHi = INT16_MIN;
      for (int32_t x = 0; x < box.width; ++x) {
        rowLo = std::min(rowLo, row[x]);
        rowHi = std::max(rowHi, row[x]);
      }
      lo = std::min(lo, rowLo);
      hi = std::max(hi, rowHi);
    }
    // The two passes share one scale of 2 * box.depth steps, the second continuing where the first
    // stops. A cancel in this pass returns true with the voxels, outMinimum and outScale
    // untouched.
    Report(progress, z, 2 * box.depth, &cancel);
    if (cancel) return true;
  }

  // Counts the possible values from lo to hi inclusive, so it is at least 1 and can be divided by;
  // the full 16-bit span gives 65536. For lo = -1000, hi = 3095 and 8 target bits, the range is
  // 4096 and the scale 256 / 4096 = 0.0625.
  const int32_t range = static_cast<int32_t>(hi) - lo + 1;
  const int32_t top = (1 << targetBits) - 1;
  outMinimum = lo;
  outScale = static_cast<double>(1 << targetBits) / range;
  // A range of exactly 2^bits keys keeps its scale: the samples only move down by the minimum
  // (mode true) or are clamped (mode false), and are left alone when they already start at 0.
  const bool exact = std::fabs(outScale - 1.0) <= 0x1p-52;
  if (!exact || lo != 0) {
    // One entry per possible sample. In mode true the quotient of two exact integers is the
    // truncated floating-point quotient: no rounding of a double can reach the next integer.
    std::vector<uint16_t> table(65536);
    for (int32_t i = 0; i < 65536; ++i) {
      const int32_t v = static_cast<int16_t>(static_cast<uint16_t>(i));
      // The clamp keeps table entries for samples that do not occur in the box within 0 to range -
      // 1.
      const int32_t above = std::clamp<int32_t>(v, lo, hi) - lo;
      // With the range of 4096 above, sample 1048 lies 2048 over the minimum and becomes 2048 *
      // 255 / 4096 = 127. The product can reach 65535 * 65535, hence the 64-bit integer. Mode
      // false ignores the minimum and only limits the sample to 0 to `top`.
      table[i] = static_cast<uint16_t>(
          !mode   ? std::clamp(v, 0, top)
          : exact ? above
                  : static_cast<int64_t>(above) * top / range);
    }
    for (int32_t z = 0; z < box.depth; ++z) {
      for (int32_t y = 0; y < box.height; ++y) {
        uint16_t* row = reinterpret_cast<uint16_t*>(boxRow(y, z));
        for (int32_t x = 0; x < box.width; ++x) row[x] = table[row[x]];
      }
      Report(progress, box.depth + z, 2 * box.depth, &cancel);
      if (cancel) return true;
    }
  }
  bits = targetBits;
  isUnsigned = true;
  Report(progress, 1, 1, &cancel);
  return true;
}

// ---------------------------------------------------------------------------------------------
// ZDVolume and CVolumeBuffer

bool ZDVolume::Allocate(int32_t w, int32_t h, int32_t d, int32_t sampleBits, bool unsignedSamples) {
  // A volume that already matches is kept as it is, including its old voxel values; callers cannot
  // count on cleared memory.
  if (voxels && components == 1 && bits == sampleBits && isUnsigned == unsignedSamples &&
      width == w && height == h && depth == d)
    return true;
  // Release zeroes the description, so it has to come before Describe.
  Release();
  Describe(w, h, d, sampleBits, unsignedSamples);
  return AllocateVoxels();
}

void ZDVolume::Release() {
  FreeVoxels();
  width = height = depth = 0;
  // With zero components AllocateVoxels refuses to work until the volume is described again.
  components = 0;
  bits = 0;
}

bool ZDVolume::GetSliceBuffer(ZDBuffer2D& out, int32_t z) const {
  if (!voxels || z < 0 || z >= depth || components != 1) return false;
  // `out` is replaced only after the checks, so a refused call leaves it as it was. It receives
  // this volume's stride and the address of the slice's first row.
  out = ZDBuffer2D(width, height, 1, bits, stride, isUnsigned);
  out.SetPlane(RowAddress(0, z), 0);
  return true;
}

bool ZDVolume::ExtractSubVolume(ZDVolumeMemory& target, int32_t x, int32_t y, int32_t z) const {
  // The target must already be allocated; its dimensions set the size of the part to copy. Sample
  // types must match because bytes are copied without conversion.
  if (static_cast<const ZDPixelType&>(*this) != target || components != 1 || !voxels ||
      !target.voxels)
    return false;
  // The sums are formed in 64 bits so that a large start position cannot wrap around and pass the
  // test.
  if (x < 0 || y < 0 || z < 0 || static_cast<int64_t>(x) + target.width > width ||
      static_cast<int64_t>(y) + target.height > height ||
      static_cast<int64_t>(z) + target.depth > depth)
    return false;
  const size_t rowBytes = static_cast<size_t>(target.width) * GetStorageBytes();
  const size_t offset = static_cast<size_t>(x) * GetStorageBytes();
  // Rows are copied one by one because the two volumes generally differ in stride. The x position
  // counts in bytes here: 10 becomes 20 for 16-bit samples.
  for (int32_t k = 0; k < target.depth; ++k)
    for (int32_t r = 0; r < target.height; ++r)
      std::memcpy(target.RowAddress(r, k), RowAddress(y + r, z + k) + offset, rowBytes);
  return true;
}

// A constructor cannot return the result of the copy; after a failure `voxels` is null, which is
// what callers have to test.
CVolumeBuffer::CVolumeBuffer(const ZDVolumeMemory& source) { source.CopyTo(*this); }

CVolumeBuffer::CVolumeBuffer(const ZDVolumeDimensions& d, int bytesPerVoxel, int sampleBits,
                             bool isSigned) {
  SetLayout(d, bytesPerVoxel, sampleBits, isSigned, true);
}

CVolumeBuffer::~CVolumeBuffer() {
  // Foreign voxels are dropped first, so that Release deals only with memory of the volume's own
  // block.
  if (!owner_) voxels = nullptr;
  Release();
}
