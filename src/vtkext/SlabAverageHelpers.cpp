#include "vtkext/SlabAverageHelpers.h"

#include <vtkCommand.h>
#include <vtkFixedPointRayCastImage.h>
#include <vtkImageData.h>
#include <vtkObjectFactory.h>
#include <vtkSmartPointer.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "vtkext/RayCastMapperOrtho.h"
#include "vtkext/RayCastMapperPano.h"

vtkStandardNewMacro(CRayCastHelperOrtho);
vtkStandardNewMacro(CRayCastHelperPano);
vtkStandardNewMacro(CRayCastAverageHelperOrtho);
vtkStandardNewMacro(CRayCastAverageHelperPano);

void CRayCastHelperOrtho::GenerateImage(int, int, vtkVolume*, CRayCastMapperOrtho*) {}
void CRayCastHelperPano::GenerateImage(int, int, vtkVolume*, CRayCastMapperPano*) {}

namespace {

// How a sample becomes a table index: directly its low 16 bits, through an integer shift (a
// table of scale 1 over an integer range: the same index as the real computation), or through
// the table's shift and scale. Every index is clamped to the table so that no sample reads past
// it.
enum class IndexMode { Direct, IntegerShift, ShiftScale };

template <class T, IndexMode Mode>
struct SampleIndex {
  static inline int Get(T v, int64_t ishift, double shift, double scale, int last) {
    int64_t index;
    if (Mode == IndexMode::Direct) {
      index = static_cast<uint16_t>(static_cast<int64_t>(v));
    } else if (Mode == IndexMode::IntegerShift) {
      index = static_cast<int64_t>(v) + ishift;
    } else {
      index = static_cast<int64_t>((static_cast<double>(v) + shift) * scale);
    }
    return static_cast<int>(std::clamp<int64_t>(index, 0, last));
  }
};

struct Lookup {
  int64_t ishift;
  double shift, scale;
  int last;
  const uint32_t* weighted;  // four values an index, or two for a grey table
  const uint64_t* packed;    // grey tables: both values in one
  const uint64_t* raw;       // 16-bit voxels, grey tables: packed entry of each raw value
};

// One ray of a row being walked: fixed-point position, step addends, samples left to take.
struct RayWalk {
  uint32_t x, y, z;
  uint32_t dx, dy, dz;
  uint32_t count;
};

// Opacity-weighted sums of one ray.
struct RaySums {
  uint64_t red, green, blue, weight;
};

// The fixed-point step of one axis as an addend: the sign bit set means forwards, clear means
// backwards by the whole value (modulo 2^32, as the positions wrap).
inline uint32_t StepAddend(unsigned int dir) {
  return (dir & 0x80000000u) ? (dir & 0x7fffffffu) : 0u - dir;
}

template <class T, IndexMode Mode, bool Grey>
inline void Accumulate(T v, const Lookup& t, RaySums& sums) {
  const int index = SampleIndex<T, Mode>::Get(v, t.ishift, t.shift, t.scale, t.last);
  if (Grey) {
    sums.red += t.weighted[2 * index];
    sums.weight += t.weighted[2 * index + 1];
  } else {
    const uint32_t* e = t.weighted + 4 * static_cast<size_t>(index);
    sums.red += e[0];
    sums.green += e[1];
    sums.blue += e[2];
    sums.weight += e[3];
  }
}

// Rays are walked up to a row at a time, sample k of each before sample k + 1, so that
// neighbouring rays read neighbouring voxels: a ray walked alone strides through whole slices,
// and slices a power of two apart fall on the same few cache sets.
constexpr int kBlock = 512;

template <class T, IndexMode Mode, bool Grey>
void WalkBlock(RayWalk* rays, RaySums* sums, int count, const T* scalars, int64_t yInc,
               int64_t zInc, const Lookup& t) {
  unsigned int fewest = rays[0].count, most = rays[0].count;
  for (int r = 0; r < count; ++r) {
    fewest = std::min(fewest, rays[r].count);
    most = std::max(most, rays[r].count);
  }
  for (unsigned int k = 0; k < most; ++k) {
    const bool all = k < fewest;
    for (int r = 0; r < count; ++r) {
      RayWalk& ray = rays[r];
      if (!all && k >= ray.count) continue;
      const T v = scalars[(ray.x >> 15) + (ray.y >> 15) * yInc + (ray.z >> 15) * zInc];
      ray.x += ray.dx;
      ray.y += ray.dy;
      ray.z += ray.dz;
      Accumulate<T, Mode, Grey>(v, t, sums[r]);
    }
  }
}

inline RayWalk ToWalk(const CSlabRayCastMapper::Ray& from) {
  RayWalk ray;
  ray.count = from.numSteps;
  ray.x = from.pos[0], ray.y = from.pos[1], ray.z = from.pos[2];
  ray.dx = StepAddend(from.dir[0]), ray.dy = StepAddend(from.dir[1]);
  ray.dz = StepAddend(from.dir[2]);
  return ray;
}

// Rays of a block that step alike: on every axis either none of them moves, or all move by the
// same addend from the same fixed-point coordinate. This is the case of slabs across a plane
// of the volume's axes and of the panoramic rays' slice coordinate. The voxel of sample k is
// then a fixed part per ray plus a part per step common to all, each worked out from the same
// fixed-point values as the walk, so the samples are the walk's own.
struct CommonSteps {
  std::vector<int64_t> base;   // per ray taking samples
  std::vector<int> ray;        // its index in the block
  std::vector<unsigned int> count;
  std::vector<int64_t> delta;  // per step
  std::vector<RaySums> sums;   // per ray taking samples, packed
  std::vector<uint64_t> packedSums;
};

bool FindCommonSteps(const CSlabRayCastMapper::Ray* rays, int count, int64_t yInc, int64_t zInc,
                     CommonSteps& common) {
  int firstIndex = 0;
  while (firstIndex < count && rays[firstIndex].numSteps == 0) ++firstIndex;
  if (firstIndex == count) return false;
  const CSlabRayCastMapper::Ray& firstRay = rays[firstIndex];
  const RayWalk first = ToWalk(firstRay);
  const uint32_t dx = first.dx, dy = first.dy, dz = first.dz;
  // Coordinates of a static axis are free; those of a moving axis must match the first ray's.
  const uint32_t mx = dx ? ~0u : 0u, my = dy ? ~0u : 0u, mz = dz ? ~0u : 0u;
  const uint32_t px = first.x & mx, py = first.y & my, pz = first.z & mz;
  bool alike = true;
  unsigned int most = 0;
  int takers = 0;
  // The step words are compared as set up: equal words give equal addends.
  const unsigned int wx = firstRay.dir[0], wy = firstRay.dir[1], wz = firstRay.dir[2];
  for (int r = firstIndex; r < count; ++r) {
    const CSlabRayCastMapper::Ray& ray = rays[r];
    if (ray.numSteps == 0) continue;
    alike = alike && ray.dir[0] == wx && ray.dir[1] == wy && ray.dir[2] == wz &&
            (ray.pos[0] & mx) == px && (ray.pos[1] & my) == py && (ray.pos[2] & mz) == pz;
    most = std::max(most, ray.numSteps);
    ++takers;
  }
  if (!alike) return false;
  common.base.resize(static_cast<size_t>(takers));
  common.ray.resize(static_cast<size_t>(takers));
  common.count.resize(static_cast<size_t>(takers));
  const int64_t incX = dx ? 0 : 1, incY = dy ? 0 : yInc, incZ = dz ? 0 : zInc;
  int n = 0;
  for (int r = firstIndex; r < count; ++r) {
    const CSlabRayCastMapper::Ray& ray = rays[r];
    if (ray.numSteps == 0) continue;
    common.base[n] =
        (ray.pos[0] >> 15) * incX + (ray.pos[1] >> 15) * incY + (ray.pos[2] >> 15) * incZ;
    common.ray[n] = r;
    common.count[n] = ray.numSteps;
    ++n;
  }
  common.delta.resize(most);
  uint32_t q[3] = {first.x, first.y, first.z};
  const uint32_t d[3] = {dx, dy, dz};
  const int64_t inc[3] = {1, yInc, zInc};
  for (unsigned int k = 0; k < most; ++k) {
    int64_t delta = 0;
    for (int a = 0; a < 3; ++a) {
      if (d[a] == 0) continue;
      delta += (q[a] >> 15) * inc[a];
      q[a] += d[a];
    }
    common.delta[k] = delta;
  }
  return true;
}

template <class T, IndexMode Mode, bool Grey>
void WalkCommon(CommonSteps& common, RaySums* sums, const T* scalars, const Lookup& t) {
  const int n = static_cast<int>(common.base.size());
  unsigned int fewest = common.count[0], most = 0;
  for (unsigned int c : common.count) {
    fewest = std::min(fewest, c);
    most = std::max(most, c);
  }
  const int64_t* base = common.base.data();
  if (Grey && most < CSlabRayCastMapper::kPackedSamples) {
    // Both sums of a grey ray in one word: one table read and one addition a sample.
    common.packedSums.assign(static_cast<size_t>(n), 0u);
    uint64_t* acc = common.packedSums.data();
    unsigned int k = 0;
    for (; k < fewest; ++k) {
      const T* slice = scalars + common.delta[k];
      if (k + 1 < most) {
        const T* next = scalars + common.delta[k + 1];
        for (int i = 0; i < n; i += 32) __builtin_prefetch(next + base[i]);
      }
      for (int i = 0; i < n; ++i)
        acc[i] += t.packed[SampleIndex<T, Mode>::Get(slice[base[i]], t.ishift, t.shift, t.scale,
                                                     t.last)];
    }
    for (; k < most; ++k) {
      const T* slice = scalars + common.delta[k];
      for (int i = 0; i < n; ++i)
        if (k < common.count[i])
          acc[i] += t.packed[SampleIndex<T, Mode>::Get(slice[base[i]], t.ishift, t.shift,
                                                       t.scale, t.last)];
    }
    constexpr uint64_t low = (uint64_t{1} << CSlabRayCastMapper::kPackedShift) - 1;
    for (int i = 0; i < n; ++i) {
      sums[common.ray[i]] = RaySums{acc[i] & low, 0, 0, acc[i] >> CSlabRayCastMapper::kPackedShift};
    }
    return;
  }
  common.sums.assign(static_cast<size_t>(n), RaySums{0, 0, 0, 0});
  RaySums* local = common.sums.data();
  unsigned int k = 0;
  for (; k < fewest; ++k) {
    const T* slice = scalars + common.delta[k];
    if (k + 1 < most) {
      // The voxels of the next step lie in another slice or row: ask for them early.
      const T* next = scalars + common.delta[k + 1];
      for (int i = 0; i < n; i += 32) __builtin_prefetch(next + base[i]);
    }
    for (int i = 0; i < n; ++i) Accumulate<T, Mode, Grey>(slice[base[i]], t, local[i]);
  }
  for (; k < most; ++k) {
    const T* slice = scalars + common.delta[k];
    for (int i = 0; i < n; ++i)
      if (k < common.count[i]) Accumulate<T, Mode, Grey>(slice[base[i]], t, local[i]);
  }
  for (int i = 0; i < n; ++i) sums[common.ray[i]] = local[i];
}

// a / b rounded down, through a double division where both are exact in a double (the
// quotient is then off by at most one, which the check mends): far cheaper than a 64-bit
// integer division, one per pixel.
inline uint64_t Quotient(uint64_t a, uint64_t b) {
  if (a >= (uint64_t{1} << 52)) return a / b;
  uint64_t q = static_cast<uint64_t>(static_cast<double>(a) / static_cast<double>(b));
  if (q * b > a)
    --q;
  else if ((q + 1) * b <= a)
    ++q;
  return q;
}

// Writes the averaged pixel of one ray's sums (a ray that took samples), the four values in one
// store.
inline void WritePixel(const RaySums& ray, bool grey, const unsigned short* opacities, int last,
                       unsigned short* pixel) {
  uint64_t red = ray.red, green = grey ? ray.red : ray.green, blue = grey ? ray.red : ray.blue;
  if (ray.weight) {
    red = Quotient(red, ray.weight);
    green = grey ? red : Quotient(green, ray.weight);
    blue = grey ? red : Quotient(blue, ray.weight);
  }
  const unsigned short value[4] = {
      static_cast<unsigned short>(std::min<uint64_t>(red, 32767)),
      static_cast<unsigned short>(std::min<uint64_t>(green, 32767)),
      static_cast<unsigned short>(std::min<uint64_t>(blue, 32767)),
      opacities[std::min<int>(static_cast<int>(std::min<uint64_t>(red, 32767)), last)]};
  std::memcpy(pixel, value, sizeof(value));
}

// The rows of a frame whose rays step alike (the mapper's common steps): per row only the start
// of each ray, then the steps of the row's rays together, a few slices (or rows) of voxels at a
// time.
constexpr unsigned kStepsTogether = 8;

template <class T, IndexMode Mode, bool Grey, bool Raw, unsigned G>
void WalkStepGroup(const int64_t* __restrict starts, int count, const T* const* slices,
                   const Lookup& t, bool firstGroup, uint64_t* __restrict packed,
                   RaySums* __restrict sums) {
  const bool usePacked = Grey && packed;
  if constexpr (Raw) {
    // One read a sample: the raw table holds the packed entry of every 16-bit value.
    const uint64_t* __restrict raw = t.raw;
    const T* s[G];
    for (unsigned k = 0; k < G; ++k) s[k] = slices[k];
    for (int i = 0; i < count; ++i) {
      const int64_t start = starts[i];
      uint64_t sum = firstGroup ? 0 : packed[i];
      for (unsigned k = 0; k < G; ++k) sum += raw[static_cast<uint16_t>(s[k][start])];
      packed[i] = sum;
    }
    return;
  }
  for (int i = 0; i < count; ++i) {
    const int64_t start = starts[i];
    if (usePacked) {
      uint64_t sum = 0;
      for (unsigned k = 0; k < G; ++k)
        sum += t.packed[SampleIndex<T, Mode>::Get(slices[k][start], t.ishift, t.shift, t.scale,
                                                  t.last)];
      packed[i] = firstGroup ? sum : packed[i] + sum;
    } else {
      RaySums sum = firstGroup ? RaySums{0, 0, 0, 0} : sums[i];
      for (unsigned k = 0; k < G; ++k) Accumulate<T, Mode, Grey>(slices[k][start], t, sum);
      sums[i] = sum;
    }
  }
}

// WalkStepGroup for a group of g steps (1 to kStepsTogether).
template <class T, IndexMode Mode, bool Grey, bool Raw>
void WalkStepGroupOf(unsigned g, const int64_t* starts, int count, const T* const* slices,
                     const Lookup& t, bool firstGroup, uint64_t* packed, RaySums* sums) {
  switch (g) {
    case 1:
      return WalkStepGroup<T, Mode, Grey, Raw, 1>(starts, count, slices, t, firstGroup, packed,
                                                  sums);
    case 2:
      return WalkStepGroup<T, Mode, Grey, Raw, 2>(starts, count, slices, t, firstGroup, packed,
                                                  sums);
    case 3:
      return WalkStepGroup<T, Mode, Grey, Raw, 3>(starts, count, slices, t, firstGroup, packed,
                                                  sums);
    case 4:
      return WalkStepGroup<T, Mode, Grey, Raw, 4>(starts, count, slices, t, firstGroup, packed,
                                                  sums);
    case 5:
      return WalkStepGroup<T, Mode, Grey, Raw, 5>(starts, count, slices, t, firstGroup, packed,
                                                  sums);
    case 6:
      return WalkStepGroup<T, Mode, Grey, Raw, 6>(starts, count, slices, t, firstGroup, packed,
                                                  sums);
    case 7:
      return WalkStepGroup<T, Mode, Grey, Raw, 7>(starts, count, slices, t, firstGroup, packed,
                                                  sums);
    default:
      return WalkStepGroup<T, Mode, Grey, Raw, 8>(starts, count, slices, t, firstGroup, packed,
                                                  sums);
  }
}

// Walks a row of rays that step alike. For a grey table and fewer samples than the packed sums
// hold, the sums are left packed in `packed` (true); otherwise they are in `sums` (false).
template <class T, IndexMode Mode, bool Grey>
bool WalkCommonRow(const int64_t* starts, int count, const std::vector<int64_t>& steps,
                   const T* scalars, const Lookup& t, uint64_t* packed, RaySums* sums) {
  const int64_t* delta = steps.data();
  const unsigned int n = static_cast<unsigned int>(steps.size());
  // Both sums of a grey ray fit one word up to a number of samples.
  uint64_t* packedSums = Grey && n < CSlabRayCastMapper::kPackedSamples ? packed : nullptr;
  constexpr bool kSixteenBits = sizeof(T) == 2;
  const bool raw = kSixteenBits && packedSums && t.raw;
  for (unsigned int k0 = 0; k0 < n; k0 += kStepsTogether) {
    const unsigned int g = std::min(kStepsTogether, n - k0);
    const T* slices[kStepsTogether];
    for (unsigned int k = 0; k < g; ++k) slices[k] = scalars + delta[k0 + k];
    const bool firstGroup = k0 == 0;
    if (raw)
      WalkStepGroupOf<T, Mode, Grey, Grey && kSixteenBits>(g, starts, count, slices, t, firstGroup,
                                                           packedSums, sums);
    else
      WalkStepGroupOf<T, Mode, Grey, false>(g, starts, count, slices, t, firstGroup, packedSums,
                                            sums);
  }
  return packedSums != nullptr;
}

// The grey values of a row of rays from their packed sums: the grey sum over the opacity sum
// rounded down, at most 32767 (the values WritePixel gives; the grey sum is 0 wherever the
// opacity sum is). Both sums are below 2^52: they convert to doubles exactly, and the double
// quotient truncated is the exact integer quotient (it is off by less than its distance to
// the next integer), so two rays go through one vector division with no test or correction.
#if defined(__GNUC__)
typedef uint64_t U64x2 __attribute__((vector_size(16)));
typedef double F64x2 __attribute__((vector_size(16)));
typedef int32_t I32x2 __attribute__((vector_size(8)));
#endif

void GreyQuotients(const uint64_t* __restrict packed, int count, int32_t* __restrict values) {
  constexpr uint64_t low = (uint64_t{1} << CSlabRayCastMapper::kPackedShift) - 1;
  int i = 0;
#if defined(__GNUC__)
  // An integer below 2^52 in the mantissa of 2^52 is that double plus 2^52.
  const U64x2 lowMask = {low, low};
  const U64x2 exponent = {0x4330000000000000ull, 0x4330000000000000ull};
  const F64x2 offset = {4503599627370496.0, 4503599627370496.0};
  const F64x2 one = {1.0, 1.0}, top = {32767.0, 32767.0};
  auto toDouble = [&](U64x2 integer) {
    const U64x2 bits = integer | exponent;
    F64x2 d;
    std::memcpy(&d, &bits, sizeof(d));
    return d - offset;
  };
  for (; i + 2 <= count; i += 2) {
    U64x2 acc;
    std::memcpy(&acc, packed + i, sizeof(acc));
    const F64x2 grey = toDouble(acc & lowMask);
    F64x2 weight = toDouble(acc >> CSlabRayCastMapper::kPackedShift);
    weight = weight < one ? one : weight;
    F64x2 quotient = grey / weight;
    quotient = quotient < top ? quotient : top;
    const I32x2 value = __builtin_convertvector(quotient, I32x2);
    std::memcpy(values + i, &value, sizeof(value));
  }
#endif
  for (; i < count; ++i) {
    const double grey = static_cast<double>(static_cast<int64_t>(packed[i] & low));
    const double weight = static_cast<double>(
        std::max<int64_t>(static_cast<int64_t>(packed[i] >> CSlabRayCastMapper::kPackedShift), 1));
    values[i] = static_cast<int32_t>(std::min(grey / weight, 32767.0));
  }
}

// The pixels of a row of grey rays: the value in all three colours and the opacity of that
// value; a pixel without a ray is cleared. The four values in one store.
void WriteGreyRow(const int32_t* __restrict values, const unsigned char* __restrict missing,
                  int count, const unsigned short* __restrict opacities, int last,
                  unsigned short* __restrict pixel) {
  for (int i = 0; i < count; ++i) {
    const uint64_t keep = uint64_t{missing[i]} - 1u;  // all ones for a pixel with a ray
    const uint64_t v = static_cast<uint64_t>(values[i]) & keep;
    const uint64_t alpha = uint64_t{opacities[std::min(values[i], last)]} & keep;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    const uint64_t word = v | v << 16 | v << 32 | alpha << 48;
    std::memcpy(pixel + 4 * static_cast<size_t>(i), &word, sizeof(word));
#else
    unsigned short* p = pixel + 4 * static_cast<size_t>(i);
    p[0] = p[1] = p[2] = static_cast<unsigned short>(v);
    p[3] = static_cast<unsigned short>(alpha);
#endif
  }
}

template <class T, IndexMode Mode>
void AverageRays(CSlabRayCastMapper* mapper, const T* scalars, int threadID, int threadCount) {
  vtkImageData* input = mapper->GetImageInput();
  vtkFixedPointRayCastImage* image = mapper->GetRayCastImage();
  int inUse[2], memory[2], dims[3];
  image->GetImageInUseSize(inUse);
  image->GetImageMemorySize(memory);
  input->GetDimensions(dims);
  unsigned short* pixels = image->GetImage();
  const int* rowBounds = mapper->GetRowBounds();
  const bool grey = mapper->IsGreyTable();
  Lookup t;
  t.shift = mapper->GetTableShift()[0];
  t.scale = mapper->GetTableScale()[0];
  t.ishift = static_cast<int64_t>(t.shift);
  t.last = std::clamp(mapper->GetTableSize() - 1, 0, 32767);
  t.weighted = grey ? mapper->GetWeightedGreyTable() : mapper->GetWeightedTable();
  t.packed = mapper->GetPackedGreyTable();
  t.raw = grey ? mapper->GetRawPackedGreyTable() : nullptr;
  const unsigned short* opacities = mapper->GetScalarOpacityTable();
  const int64_t yInc = dims[0];
  const int64_t zInc = static_cast<int64_t>(dims[0]) * dims[1];
  std::vector<RayWalk> rays(static_cast<size_t>(std::max(memory[0], 1)));
  std::vector<RaySums> sums(rays.size());
  std::vector<CSlabRayCastMapper::Ray> setUp(rays.size());
  CommonSteps common;

  const bool handedOut = mapper->RowsHandedOut();
  int taken = handedOut ? mapper->TakeRows() : 0;
  int j = handedOut ? taken : threadID;
  auto nextRow = [&] {
    if (!handedOut) return j + threadCount;
    if (j + 1 < taken + CSlabRayCastMapper::kRowsTaken) return j + 1;
    taken = mapper->TakeRows();
    return taken;
  };
  const bool commonSteps = mapper->HasCommonSteps();
  const std::vector<int64_t>& steps = mapper->GetCommonSteps();
  std::vector<int64_t> starts(commonSteps ? rays.size() : 0u);
  std::vector<uint64_t> packed(commonSteps ? rays.size() : 0u);
  std::vector<unsigned char> missing(commonSteps ? rays.size() : 0u);
  std::vector<int32_t> values(commonSteps ? rays.size() : 0u);
  for (; j < inUse[1]; j = nextRow()) {
    const int first = std::max(rowBounds[2 * j], 0);
    const int lastColumn = std::min(rowBounds[2 * j + 1], memory[0] - 1);
    if (first <= lastColumn && commonSteps) {
      const int width = lastColumn - first + 1;
      unsigned short* pixel = pixels + (static_cast<int64_t>(j) * memory[0] + first) * 4;
      mapper->ComputeRowStarts(j, first, width, starts.data());
      // Pixels without a ray walk from the volume's first voxel across the normal (always
      // inside) and are cleared afterwards, which keeps the walk free of tests.
      int64_t* __restrict start = starts.data();
      unsigned char* __restrict lacking = missing.data();
      int lackingCount = 0;
      for (int r = 0; r < width; ++r) {
        const int64_t sign = start[r] >> 63;  // all ones for a pixel without a ray
        lacking[r] = static_cast<unsigned char>(sign & 1);
        lackingCount += static_cast<int>(sign & 1);
        start[r] &= ~sign;
      }
      if (steps.empty() || lackingCount == width) {
        std::fill(pixel, pixel + 4 * static_cast<size_t>(width), static_cast<unsigned short>(0));
      } else {
        const bool packedSums =
            grey ? WalkCommonRow<T, Mode, true>(starts.data(), width, steps, scalars, t,
                                                packed.data(), sums.data())
                 : WalkCommonRow<T, Mode, false>(starts.data(), width, steps, scalars, t,
                                                 packed.data(), sums.data());
        if (packedSums) {
          GreyQuotients(packed.data(), width, values.data());
          WriteGreyRow(values.data(), missing.data(), width, opacities, t.last, pixel);
        } else {
          for (int r = 0; r < width; ++r, pixel += 4) {
            if (missing[r])
              pixel[0] = pixel[1] = pixel[2] = pixel[3] = 0;
            else
              WritePixel(sums[r], grey, opacities, t.last, pixel);
          }
        }
      }
    } else if (first <= lastColumn) {
      const int width = lastColumn - first + 1;
      mapper->ComputeRowRays(j, first, width, setUp.data());
      for (int b = 0; b < width; b += kBlock) {
        const int count = std::min(kBlock, width - b);
        // Rays stepping alike go straight from their set-up to the common walk; the others
        // are walked one position at a time.
        if (FindCommonSteps(setUp.data() + b, count, yInc, zInc, common)) {
          if (grey)
            WalkCommon<T, Mode, true>(common, sums.data() + b, scalars, t);
          else
            WalkCommon<T, Mode, false>(common, sums.data() + b, scalars, t);
          continue;
        }
        for (int r = b; r < b + count; ++r) {
          rays[r] = ToWalk(setUp[r]);
          sums[r] = RaySums{0, 0, 0, 0};
        }
        if (grey) {
          WalkBlock<T, Mode, true>(rays.data() + b, sums.data() + b, count, scalars, yInc, zInc, t);
        } else {
          WalkBlock<T, Mode, false>(rays.data() + b, sums.data() + b, count, scalars, yInc, zInc,
                                    t);
        }
      }
      unsigned short* pixel = pixels + (static_cast<int64_t>(j) * memory[0] + first) * 4;
      for (int r = 0; r < width; ++r, pixel += 4) {
        if (setUp[r].numSteps == 0) {
          pixel[0] = pixel[1] = pixel[2] = pixel[3] = 0;
          continue;
        }
        WritePixel(sums[r], grey, opacities, t.last, pixel);
      }
    }
    if (threadID == 0 && (j % 8 == 0 || j == inUse[1] - 1)) {
      double progress = inUse[1] > 1 ? static_cast<double>(j) / (inUse[1] - 1) : 1.0;
      mapper->InvokeEvent(vtkCommand::VolumeMapperRenderProgressEvent, &progress);
    }
  }
}

template <IndexMode Direct>
void DispatchOnType(CSlabRayCastMapper* mapper, void* scalars, int type, int threadID,
                    int threadCount) {
  switch (type) {
    case VTK_CHAR:
    case VTK_SIGNED_CHAR:
      AverageRays<signed char, Direct>(mapper, static_cast<signed char*>(scalars), threadID, threadCount);
      break;
    case VTK_UNSIGNED_CHAR:
      AverageRays<unsigned char, Direct>(mapper, static_cast<unsigned char*>(scalars), threadID, threadCount);
      break;
    case VTK_SHORT:
      AverageRays<int16_t, Direct>(mapper, static_cast<int16_t*>(scalars), threadID, threadCount);
      break;
    case VTK_UNSIGNED_SHORT:
      AverageRays<uint16_t, Direct>(mapper, static_cast<uint16_t*>(scalars), threadID, threadCount);
      break;
    case VTK_INT:
      AverageRays<int32_t, Direct>(mapper, static_cast<int32_t*>(scalars), threadID, threadCount);
      break;
    case VTK_UNSIGNED_INT:
      AverageRays<uint32_t, Direct>(mapper, static_cast<uint32_t*>(scalars), threadID, threadCount);
      break;
    case VTK_LONG:
    case VTK_LONG_LONG:
    case VTK_ID_TYPE:
      AverageRays<int64_t, Direct>(mapper, static_cast<int64_t*>(scalars), threadID, threadCount);
      break;
    case VTK_UNSIGNED_LONG:
    case VTK_UNSIGNED_LONG_LONG:
      AverageRays<uint64_t, Direct>(mapper, static_cast<uint64_t*>(scalars), threadID, threadCount);
      break;
    case VTK_FLOAT:
      AverageRays<float, Direct>(mapper, static_cast<float*>(scalars), threadID, threadCount);
      break;
    case VTK_DOUBLE:
      AverageRays<double, Direct>(mapper, static_cast<double*>(scalars), threadID, threadCount);
      break;
    default:
      break;
  }
}

// How the mapper's tables are indexed for voxels of the given type.
IndexMode ModeFor(CSlabRayCastMapper* mapper, int type) {
  const float shift = mapper->GetTableShift()[0], scale = mapper->GetTableScale()[0];
  const bool integerShift = scale == 1.0f && shift == std::trunc(shift) &&
                            std::fabs(shift) < 1e15f && type != VTK_FLOAT && type != VTK_DOUBLE &&
                            type != VTK_LONG && type != VTK_LONG_LONG && type != VTK_ID_TYPE &&
                            type != VTK_UNSIGNED_LONG && type != VTK_UNSIGNED_LONG_LONG;
  if (scale == 1.0f && shift == 0.0f) return IndexMode::Direct;
  return integerShift ? IndexMode::IntegerShift : IndexMode::ShiftScale;
}

template <class T, IndexMode Mode>
void FillRawTable(CSlabRayCastMapper* mapper, uint64_t* table) {
  const double shift = mapper->GetTableShift()[0], scale = mapper->GetTableScale()[0];
  const int64_t ishift = static_cast<int64_t>(shift);
  const int last = std::clamp(mapper->GetTableSize() - 1, 0, 32767);
  const uint64_t* packed = mapper->GetPackedGreyTable();
  for (int r = 0; r < 65536; ++r) {
    T v;
    const uint16_t bits = static_cast<uint16_t>(r);
    std::memcpy(&v, &bits, sizeof(v));
    table[r] = packed[SampleIndex<T, Mode>::Get(v, ishift, shift, scale, last)];
  }
}

template <class T>
void FillRawTableFor(CSlabRayCastMapper* mapper, IndexMode mode, uint64_t* table) {
  switch (mode) {
    case IndexMode::Direct:
      FillRawTable<T, IndexMode::Direct>(mapper, table);
      break;
    case IndexMode::IntegerShift:
      FillRawTable<T, IndexMode::IntegerShift>(mapper, table);
      break;
    default:
      FillRawTable<T, IndexMode::ShiftScale>(mapper, table);
      break;
  }
}

void GenerateAverageImage(vtkObject* helper, int threadID, int threadCount, vtkVolume* volume,
                          CSlabRayCastMapper* mapper) {
  if (!mapper || !mapper->GetImageInput()) return;
  vtkImageData* input = mapper->GetImageInput();
  if (!mapper->UsesNearestNeighbor(volume)) {
    vtkErrorWithObjectMacro(helper, "Currently supports only Nearest Neighbor interpolation!");
    return;
  }
  if (input->GetNumberOfScalarComponents() != 1) {
    vtkErrorWithObjectMacro(helper, "Currently supports only one component!");
    return;
  }
  void* scalars = input->GetScalarPointer();
  if (!scalars) return;
  const int type = input->GetScalarType();
  switch (ModeFor(mapper, type)) {
    case IndexMode::Direct:
      DispatchOnType<IndexMode::Direct>(mapper, scalars, type, threadID, threadCount);
      break;
    case IndexMode::IntegerShift:
      DispatchOnType<IndexMode::IntegerShift>(mapper, scalars, type, threadID, threadCount);
      break;
    default:
      DispatchOnType<IndexMode::ShiftScale>(mapper, scalars, type, threadID, threadCount);
      break;
  }
}

}  // namespace

bool BuildRawPackedGreyTable(CSlabRayCastMapper* mapper, int type, uint64_t* table) {
  if (!mapper || !mapper->IsGreyTable() || mapper->GetTableSize() < 1) return false;
  if (type == VTK_UNSIGNED_SHORT)
    FillRawTableFor<uint16_t>(mapper, ModeFor(mapper, type), table);
  else if (type == VTK_SHORT)
    FillRawTableFor<int16_t>(mapper, ModeFor(mapper, type), table);
  else
    return false;
  return true;
}

void CRayCastAverageHelperOrtho::GenerateImage(int threadID, int threadCount, vtkVolume* volume,
                                               CRayCastMapperOrtho* mapper) {
  GenerateAverageImage(this, threadID, threadCount, volume, mapper);
}

void CRayCastAverageHelperPano::GenerateImage(int threadID, int threadCount, vtkVolume* volume,
                                              CRayCastMapperPano* mapper) {
  GenerateAverageImage(this, threadID, threadCount, volume, mapper);
}
