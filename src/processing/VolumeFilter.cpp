/*
 * Resamples, pads, copies and normalises volumes, and sums the step counts of chained filters so
 * that one fraction covers the whole run. A filter wraps the caller's listener in a VolumeProgress
 * on its stack; constructing it sets a process-wide current pointer, through which the voxel loops
 * report by plain function call. In a chain that listener is the chain's own progress, so a
 * member's fraction is first scaled to its stage and then passed outwards. Cancel requests travel
 * back through the same calls as a bool pointer. The last functions derive a resample factor from
 * a byte budget.
 */
#include "processing/VolumeFilter.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace {

// Maps each live progress to its listener. Being a function-local static, it is created on first
// use, whichever progress comes first.
std::map<const VolumeProgress*, FilterProgress*>& Registry() {
  static std::map<const VolumeProgress*, FilterProgress*> registry;
  return registry;
}

// Only compared against registry keys, never followed: it may name a progress already gone.
const VolumeProgress* g_currentProgress = nullptr;

// NaN is tested first because clamp would hand it back unchanged; it counts as no progress.
double Clamp01(double v) { return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0); }

// The resampling loops read voxels through uint16_t pointers, one sample per voxel, so another
// layout must be refused before they start.
bool IsPlain16Bit(const ZDVolumeMemory& v) {
  return v.voxels != nullptr && v.components == 1 && v.GetStorageBits() == 16;
}

// --- trilinear resampling ----------------------------------------------------------------------

// For each output index of one axis: the two source indices around its centre-aligned sample
// position and the weight of the upper one.
struct AxisSamples {
  std::vector<int32_t> lower, upper;
  std::vector<double> weight;
};

// Needs size and outputs of at least 1. Halving 4 samples to 2 gives step 2 and positions 0.5 and
// 2.5, so the pairs are (0, 1) and (2, 3), each with weight 0.5.
AxisSamples CentreAligned(int32_t size, int32_t outputs) {
  AxisSamples a;
  a.lower.resize(outputs);
  a.upper.resize(outputs);
  a.weight.resize(outputs);
  const double step = static_cast<double>(size) / outputs;
  for (int32_t t = 0; t < outputs; ++t) {
    // Clamping keeps enlarged borders inside the source: for 2 samples stretched to 4, the first
    // position -0.25 becomes 0 and the last, 1.25, becomes 1.
    const double f = std::clamp((t + 0.5) * step - 0.5, 0.0, static_cast<double>(size - 1));
    // The lower index stops at size - 2 so that the upper one still exists. Position 1 of a
    // 2-sample axis is thus lower 0 with weight 1; a 1-sample axis uses index 0 twice with weight
    // 0.
    const int32_t i = std::min(static_cast<int32_t>(f), std::max(size - 2, 0));
    a.lower[t] = i;
    a.upper[t] = std::min(i + 1, size - 1);
    a.weight[t] = f - i;
  }
  return a;
}

// Exact halving (every size twice the output size): each output voxel samples the middle of a
// 2 x 2 x 2 block, where all eight weights are 1/8, so the blend is the truncated mean of the
// block. Eight output voxels at a time: pairs are summed by madd on samples biased into the
// signed range, and the bias is added back before the division.
void HalveRow(const uint16_t* const rows[4], uint16_t* out, int32_t count) {
  const __m128i bias16 = _mm_set1_epi16(static_cast<short>(0x8000));
  const __m128i ones = _mm_set1_epi16(1);
  // Flipping the top bit turns each sample s into s - 32768. Eight samples go into each sum, so
  // starting at 8 * 32768 cancels the bias exactly.
  const __m128i unbias = _mm_set1_epi32(8 * 32768);
  const __m128i half = _mm_set1_epi32(32768);
  int32_t i = 0;
  for (; i + 8 <= count; i += 8) {
    __m128i lo = unbias, hi = unbias;
    for (int r = 0; r < 4; ++r) {
      // Eight outputs consume 16 source samples per row, hence two loads; every row must hold at
      // least 2 * count samples.
      const __m128i* p = reinterpret_cast<const __m128i*>(rows[r] + 2 * i);
      lo = _mm_add_epi32(lo, _mm_madd_epi16(_mm_xor_si128(_mm_loadu_si128(p), bias16), ones));
      hi = _mm_add_epi32(hi, _mm_madd_epi16(_mm_xor_si128(_mm_loadu_si128(p + 1), bias16), ones));
    }
    // 0 .. 65535 packed through the signed range, then moved back.
    lo = _mm_sub_epi32(_mm_srli_epi32(lo, 3), half);
    // The signed pack saturates above 32767, so the mean is shifted down first. Eight samples of
    // 65535 sum to 524280, shift to 65535, become 32767, pack unchanged, and the final flip
    // restores 65535.
    hi = _mm_sub_epi32(_mm_srli_epi32(hi, 3), half);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                     _mm_xor_si128(_mm_packs_epi32(lo, hi), bias16));
  }
  // The last count % 8 outputs use the same truncating division by 8, so a voxel's value does not
  // depend on which loop produced it.
  for (; i < count; ++i) {
    uint32_t sum = 0;
    for (int r = 0; r < 4; ++r) sum += rows[r][2 * i] + rows[r][2 * i + 1];
    out[i] = static_cast<uint16_t>(sum >> 3);
  }
}

// The target must not be the source, because its layout is replaced before any source voxel is
// read. Sizes are truncated, and a factor that leaves a dimension at 0 fails with the target
// untouched.
bool ResampleTrilinear(const ZDVolumeMemory& source, double factor, ZDVolumeMemory& target) {
  const ZDVolumeDimensions n{static_cast<int32_t>(source.width * factor),
                             static_cast<int32_t>(source.height * factor),
                             static_cast<int32_t>(source.depth * factor)};
  if (n.width <= 0 || n.height <= 0 || n.depth <= 0) return false;
  if (!target.SetLayout(n, 2, source.bits, false, true)) return false;

  const ZDVolumeDimensions d = source.GetDimensions();
  const bool same = n == d;
  const bool halving = d.width == 2 * n.width && d.height == 2 * n.height && d.depth == 2 * n.depth;
  const AxisSamples ax = CentreAligned(d.width, n.width);
  const AxisSamples ay = CentreAligned(d.height, n.height);
  const AxisSamples az = CentreAligned(d.depth, n.depth);
  // Blending the four rows first over the source columns in use leaves one interpolation per
  // output voxel, and the column pass runs over contiguous samples.
  const int32_t first = ax.lower.front(), last = ax.upper.back();
  // Indexed by source column. Only first to last are filled, which covers every lower and upper
  // index because the sample positions never decrease.
  std::vector<double> row(static_cast<size_t>(d.width));
  auto sourceRow = [&](int32_t y, int32_t z) {
    return reinterpret_cast<const uint16_t*>(source.RowAddress(y, z));
  };
  bool cancel = false;
  for (int32_t z = 0; z < n.depth && !cancel; ++z) {
    const double wz = az.weight[z];
    for (int32_t y = 0; y < n.height; ++y) {
      uint16_t* out = reinterpret_cast<uint16_t*>(target.RowAddress(y, z));
      const uint16_t* rows[4] = {sourceRow(ay.lower[y], az.lower[z]),
                                 sourceRow(ay.upper[y], az.lower[z]),
                                 sourceRow(ay.lower[y], az.upper[z]),
                                 sourceRow(ay.upper[y], az.upper[z])};
      if (same) {  // every sample position is a voxel
        std::memcpy(out, sourceRow(y, z), static_cast<size_t>(n.width) * 2);
        continue;
      }
      // Here each position is 2t + 0.5, so the lower and upper rows and slices are exactly the two
      // halves of the block that HalveRow averages. An odd dimension, such as 5 reduced to 2,
      // takes the general path.
      if (halving) {
        HalveRow(rows, out, n.width);
        continue;
      }
      const double wy = ay.weight[y];
      for (int32_t x = first; x <= last; ++x) {
        const double a = rows[0][x], b = rows[1][x], c = rows[2][x], e = rows[3][x];
        const double near = a + (b - a) * wy;
        const double far = c + (e - c) * wy;
        row[x] = near + (far - near) * wz;
      }
      for (int32_t x = 0; x < n.width; ++x) {
        const double lo = row[ax.lower[x]], hi = row[ax.upper[x]];
        // A blend of 16-bit samples stays within their range, so the cast only drops the fraction,
        // as the shift in HalveRow does.
        out[x] = static_cast<uint16_t>(lo + (hi - lo) * ax.weight[x]);
      }
    }
    // Cancel is looked at between slices, so a slice once begun is completed. Dividing by depth -
    // 1 makes the last slice report 1.
    NotifyVolumeProgress(z, n.depth - 1, &cancel);
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Progress

VolumeProgress::VolumeProgress(FilterProgress* listener) : listener_(listener) {
  Registry()[this] = listener;
  MakeCurrent();
}

// The current pointer is left as it is. Once the entry is erased the lookup in
// NotifyVolumeProgress fails, and reports are dropped until another progress becomes current.
VolumeProgress::~VolumeProgress() { Registry().erase(this); }

void VolumeProgress::MakeCurrent() { g_currentProgress = this; }

void VolumeProgress::Notify(double* fraction, bool* cancel) {
  if (listener_) listener_->Notify(fraction, cancel);
}

// Calls the listener registered for the current progress, not that progress's own Notify. A
// chain's scaling therefore applies when a member wraps the chain progress in a VolumeProgress of
// its own.
void NotifyVolumeProgress(int done, int total, bool* cancel) {
  if (!g_currentProgress) return;
  const auto found = Registry().find(g_currentProgress);
  if (found == Registry().end() || !found->second) return;
  // A loop of one step reports done 0 of total 0: that step is the whole loop.
  double fraction = total > 0 ? Clamp01(static_cast<double>(done) / total) : 1.0;
  found->second->Notify(&fraction, cancel);
}

void VolumeChainProgress::SetStage(int offset, int count, int total) {
  offset_ = offset;
  count_ = count;
  total_ = total;
}

// With offset 10, count 20 and total 40, a member at 0.5 reports (20 * 0.5 + 10) / 40 = 0.5.
// Scaling goes into a local, leaving the caller's fraction unchanged; a total of 0 passes the
// member's fraction through.
void VolumeChainProgress::Notify(double* fraction, bool* cancel) {
  const double v = Clamp01(fraction ? *fraction : 0.0);
  double scaled = total_ > 0 ? Clamp01((count_ * v + offset_) / total_) : v;
  VolumeProgress::Notify(&scaled, cancel);
}

// ---------------------------------------------------------------------------------------------
// Chain

int VolumeFilterRef::GetStepCount(const ZDVolumeMemory& volume) {
  return get() ? get()->GetStepCount(volume) : 0;
}

// An empty reference fails, which stops a chain, while its step count is 0.
bool VolumeFilterRef::Execute(ZDVolumeMemory& volume, FilterProgress* progress) {
  return get() && get()->Execute(volume, progress);
}

bool VolumeChainFilter::AddFilter(IVolumeFilter* filter) {
  return AddRef(VolumeFilterRef(filter));
}

bool VolumeChainFilter::AddRef(VolumeFilterRef ref) {
  const IVolumeFilter* filter = ref.get();
  if (!filter) return false;
  const auto* chain = dynamic_cast<const VolumeChainFilter*>(filter);
  // A cycle would make Execute and GetStepCount recurse without end. Adding the same filter twice
  // is allowed and runs it twice.
  if (chain && chain->Contains(this)) return false;
  members_.push_back(std::move(ref));
  return true;
}

// The recursion ends because AddRef keeps chains free of cycles.
bool VolumeChainFilter::Contains(const IVolumeFilter* filter) const {
  if (filter == this) return true;
  for (const VolumeFilterRef& member : members_) {
    const auto* chain = dynamic_cast<const VolumeChainFilter*>(member.get());
    if (chain && chain->Contains(filter)) return true;
  }
  return false;
}

int VolumeChainFilter::GetStepCount(const ZDVolumeMemory& volume) {
  int total = 0;
  // A negative count is taken as 0 so that it cannot shrink the share of the other members.
  for (VolumeFilterRef& member : members_) total += std::max(0, member.GetStepCount(volume));
  return total;
}

bool VolumeChainFilter::Execute(ZDVolumeMemory& volume, FilterProgress* progress) {
  // Each member's share of the total is fixed before the first runs: a member that changes the
  // volume (padding adds slices) must not push the fractions of the following ones past 1.
  std::vector<int> steps;
  int total = 0;
  for (VolumeFilterRef& member : members_) {
    steps.push_back(std::max(0, member.GetStepCount(volume)));
    total += steps.back();
  }
  VolumeChainProgress chainProgress(this, progress);
  int done = 0;
  for (size_t i = 0; i < members_.size(); ++i) {
    // Must precede the member's run, since its reports are scaled with these values. An empty
    // chain never gets here and succeeds.
    chainProgress.SetStage(done, steps[i], total);
    bool ok = false;
    try {
      ok = members_[i].Execute(volume, &chainProgress);
    } catch (...) {
      ok = false;
    }
    done += steps[i];
    if (!ok) return false;
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// Filters

bool VolumeCopyFilter::Execute(ZDVolumeMemory& volume, FilterProgress*) {
  try {
    return source_->CopyTo(volume);
  } catch (...) {
    return false;
  }
}

VolumeTrilinearResampleFilter::VolumeTrilinearResampleFilter(const ZDVolumeMemory& source,
                                                             double factor)
    : source_(&source), factor_(factor) {
  // Written as a negation so that NaN, which fails every comparison, is rejected too.
  if (!(factor >= 0.01))
    throw ZDBuffer3DToolsException("Invalid resample factor (must be >= 0.01)");
}

// The target must already have voxels even though its layout is replaced; PrepareTarget with
// allocation provides them.
bool VolumeTrilinearResampleFilter::Execute(ZDVolumeMemory& target, FilterProgress* progress) {
  if (!target.voxels || !IsPlain16Bit(*source_)) return false;
  VolumeProgress volumeProgress(progress);
  if (&target != source_) return ResampleTrilinear(*source_, factor_, target);
  // Laying the target out would free the voxels being read.
  CVolumeBuffer resampled;
  if (!ResampleTrilinear(*source_, factor_, resampled)) return false;
  target.Swap(resampled);
  return true;
}

namespace {

// Lays the target out, without voxels, for the source resampled by the factor: 16-bit unsigned
// samples, each dimension floor(source dimension x factor).
ZDVolumeDimensions LayOutResampled(const ZDVolumeMemory& source, double factor,
                                   ZDVolumeMemory& target) {
  const ZDVolumeDimensions n{static_cast<int32_t>(std::floor(source.width * factor)),
                             static_cast<int32_t>(std::floor(source.height * factor)),
                             static_cast<int32_t>(std::floor(source.depth * factor))};
  target.Attach(nullptr, n, 2, 16, false);
  return n;
}

}  // namespace

bool VolumeTrilinearResampleFilter::PrepareTarget(ZDVolumeMemory& target, bool allocate) const {
  const ZDVolumeDimensions n = LayOutResampled(*source_, factor_, target);
  // The first step already gave the target its new layout, so here it serves as its own model and
  // only the voxels are added.
  return !allocate || target.SetLayoutAs(n, target, true);
}

bool VolumeMedianResampleFilter::Execute(ZDVolumeMemory& target, FilterProgress* progress) {
  if (!source_->voxels) return false;
  if (factor_ > 0.5) return VolumeCopyFilter(*source_).Execute(target, progress);
  try {
    // Declared inside the try block so that an exception unregisters it before false is returned.
    VolumeProgress volumeProgress(progress);
    if (&target == source_) return target.ResampleInPlace(factor_, NotifyVolumeProgress);
    return target.ResampleFrom(*source_, factor_, NotifyVolumeProgress);
  } catch (...) {
    return false;
  }
}

void VolumeMedianResampleFilter::PrepareTarget(ZDVolumeMemory& target) const {
  LayOutResampled(*source_, factor_, target);
}

bool VolumePaddingFilter::Execute(ZDVolumeMemory& volume, FilterProgress* progress) {
  if (!volume.voxels || volume.components != 1) return false;
  // With alignment off there is nothing to pad, which counts as success and reports no progress.
  if (!GetVolumeLineAlignment()) return true;
  const ZDVolumeDimensions d = volume.GetDimensions();
  const ZDVolumeDimensions p{AlignVolumeLine(d.width), AlignVolumeLine(d.height),
                             AlignVolumeLine(d.depth)};
  VolumeProgress volumeProgress(progress);
  bool cancel = false;
  if (p == d) {
    NotifyVolumeProgress(1, 1, &cancel);
    return !cancel;
  }

  // The original voxels move to a temporary volume instead of being copied there.
  CVolumeBuffer original;
  original.Swap(volume);
  if (!volume.SetLayoutAs(p, original, false) || !volume.AllocateVoxels()) {
    // A failed allocation gives the caller its voxels back.
    volume.Swap(original);
    return false;
  }
  const size_t bpv = static_cast<size_t>(original.GetStorageBytes());
  // For 100 samples of 2 bytes padded to 128, 200 bytes are copied and 56 are zeroed.
  const size_t rowBytes = d.width * bpv, paddedRow = p.width * bpv;
  int32_t z = 0;
  for (; z < d.depth && !cancel; ++z) {
    for (int32_t y = 0; y < d.height; ++y) {
      uint8_t* out = volume.RowAddress(y, z);
      std::memcpy(out, original.RowAddress(y, z), rowBytes);
      std::memset(out + rowBytes, 0, paddedRow - rowBytes);
    }
    // Clears the added rows below the image in one call, relying on padded rows lying back to
    // back; the length is 0 when the height needed no padding.
    std::memset(volume.RowAddress(d.height, z), 0, (p.height - d.height) * paddedRow);
    NotifyVolumeProgress(z, d.depth - 1, &cancel);
  }
  // Slices not reached (added ones, or all after a cancel) are zero as well.
  std::memset(volume.RowAddress(0, z), 0, static_cast<size_t>(p.depth - z) * volume.SliceBytes());
  return !cancel;
}

bool VolumeNormalizerFilter::Execute(ZDVolumeMemory& volume, FilterProgress* progress) {
  if (!volume.voxels) return false;
  VolumeProgress volumeProgress(progress);
  return volume.Normalize(mode_ != 0, volume.GetDimensions(), bits_, minimum_, scale_,
                          NotifyVolumeProgress);
}

// ---------------------------------------------------------------------------------------------
// Resample factor for a memory budget

double ComputeResampleBudgetFactor(const ZDVolumeMemory& volume, int64_t& budget) {
  const double bytes = static_cast<double>(volume.GetVoxelCount()) * 2;
  if (static_cast<double>(budget) < bytes) {
    // The factor acts on three axes, so the byte ratio is its cube. For 100 x 100 x 100 voxels
    // (2000000 bytes) and a budget of 1000000, f is about 0.794, each side becomes 79 and the
    // budget 986078.
    const double f = std::cbrt(static_cast<double>(budget) / bytes);
    budget = static_cast<int64_t>(std::floor(f * volume.depth) * std::floor(f * volume.height) *
                                  std::floor(f * volume.width) * 2);
    return f;
  }
  budget = static_cast<int64_t>(bytes);
  return 1.0;
}

double ChooseResampleFactor(const ZDVolumeMemory& volume, int64_t& budget, double threshold) {
  const double f = ComputeResampleBudgetFactor(volume, budget);
  // With a threshold of 0.4, f = 0.6 and f = 0.45 both give 0.5, while 0.3 is kept.
  const double factor = f > 0.75 ? 1.0 : (f > 0.5 || f > threshold ? 0.5 : f);
  // Recomputed because the chosen factor can be larger than f, so the result may exceed the budget
  // passed in: f = 0.794 is raised to 1 and yields the full volume's bytes.
  budget = static_cast<int64_t>(std::floor(factor * volume.depth) *
                                std::floor(factor * volume.height) *
                                std::floor(factor * volume.width) * 2);
  return factor;
}
