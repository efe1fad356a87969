#include "vtkext/CurvedImageBuilder.h"

#include <vtkCellArray.h>
#include <vtkFloatArray.h>
#include <vtkImageData.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataNormals.h>
#include <vtkSetGet.h>
#include <vtkSmartPointer.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <thread>
#include <tuple>
#include <type_traits>

#include "processing/Volume3DParallel.h"
#include "vtkext/ExtensionParameters.h"
#include "vtkext/Threader.h"

namespace VtkExtensionsAPI {
namespace {

// Everything that makes one curved image differ from another: the sampling curve's point count
// and shape, the offset, the thickness and the sampling options.
using ImageKey = std::tuple<int, int, unsigned, uint64_t, bool, bool, uint64_t>;
using SurfaceKey = std::tuple<int, int, uint64_t, int, int, bool, int>;

struct BuilderState {
  std::map<ImageKey, std::shared_ptr<VisuHandler<vtkImageData>>> images;
  std::map<SurfaceKey, std::shared_ptr<VisuHandler<vtkPolyData>>> surfaces;
  int referenceCount = 0;
  uint64_t referenceShape = 0;
  unsigned latchedThickness = 0;
  const vtkImageData* latchedVolume = nullptr;
  vtkMTimeType latchedVolumeTime = 0;
  int surfaceReferenceCount = 0;
  uint64_t surfaceReferenceShape = 0;
  bool registered = false;
};

BuilderState& State() {
  static BuilderState state;
  return state;
}

uint64_t HashBytes(uint64_t h, const void* data, size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < size; ++i) {
    h ^= bytes[i];
    h *= 1099511628211ull;
  }
  return h;
}

uint64_t HashCurve(vtkPoints* curve) {
  uint64_t h = 1469598103934665603ull;
  if (!curve) return h;
  const vtkIdType n = curve->GetNumberOfPoints();
  for (vtkIdType i = 0; i < n; ++i) {
    double p[3];
    curve->GetPoint(i, p);
    h = HashBytes(h, p, sizeof(p));
  }
  return h;
}

uint64_t HashWeights(const std::vector<double>& weights) {
  return HashBytes(1469598103934665603ull, weights.data(), weights.size() * sizeof(double));
}

std::vector<CurvePoint> CopyCurve(vtkPoints* curve) {
  std::vector<CurvePoint> points(static_cast<size_t>(curve->GetNumberOfPoints()));
  for (size_t i = 0; i < points.size(); ++i) {
    double p[3];
    curve->GetPoint(static_cast<vtkIdType>(i), p);
    points[i] = CurvePoint{p[0], p[1], p[2]};
  }
  return points;
}

// One sample position inside an axial slice: the voxel's offset (in voxels, -1 outside) and the
// bilinear weights of its four neighbours (0 for a neighbour beyond the last column or row).
struct SamplePlace {
  int64_t offset = -1;
  float w00 = 0.f, w10 = 0.f, w01 = 0.f, w11 = 0.f;
};

SamplePlace PlaceSample(const CurvePoint& p, int nx, int ny) {
  SamplePlace place;
  if (!(p.x >= 0.0 && p.x <= nx - 1 && p.y >= 0.0 && p.y <= ny - 1)) return place;
  const int ix = static_cast<int>(p.x);
  const int iy = static_cast<int>(p.y);
  place.offset = static_cast<int64_t>(iy) * nx + ix;
  const double fx = p.x - ix;
  const double fy = p.y - iy;
  const bool hasRight = ix + 1 < nx;
  const bool hasBelow = iy + 1 < ny;
  place.w00 = static_cast<float>((1 - fx) * (1 - fy));
  place.w10 = hasRight ? static_cast<float>(fx * (1 - fy)) : 0.f;
  place.w01 = hasBelow ? static_cast<float>((1 - fx) * fy) : 0.f;
  place.w11 = hasRight && hasBelow ? static_cast<float>(fx * fy) : 0.f;
  return place;
}

// Sums of samples: exact in 64-bit integers for voxels of up to 32 bits, in doubles otherwise.
template <class T>
using SampleSum = std::conditional_t<std::is_integral_v<T> && sizeof(T) <= 4, int64_t, double>;

// A value of the volume's type from a sample or a mean: truncated toward zero for integer
// voxels, as it is for 16-bit ones; floating voxels keep their fractions.
template <class T>
inline T ToVoxel(double v) {
  if constexpr (std::is_integral_v<T>)
    return static_cast<T>(std::trunc(v));
  else
    return static_cast<T>(v);
}

template <class T, bool Bilinear>
inline double SampleAt(const T* slice, const SamplePlace& place, int nx) {
  const T* s = slice + place.offset;
  if (!Bilinear) return static_cast<double>(s[0]);
  double v = place.w00 * static_cast<double>(s[0]);
  if (place.w10 != 0.f) v += place.w10 * static_cast<double>(s[1]);
  if (place.w01 != 0.f) v += place.w01 * static_cast<double>(s[nx]);
  if (place.w11 != 0.f) v += place.w11 * static_cast<double>(s[nx + 1]);
  return static_cast<double>(ToVoxel<T>(v));
}

vtkImageData* PrepareOutput(vtkImageData** output, int scalarType, int n, int nz) {
  vtkImageData* image = output ? *output : nullptr;
  if (image) {
    int dims[3];
    image->GetDimensions(dims);
    if (dims[0] != n || dims[1] != nz || dims[2] != 1 || image->GetScalarType() != scalarType ||
        image->GetNumberOfScalarComponents() != 1 || !image->GetScalarPointer()) {
      image->Delete();
      image = nullptr;
      if (output) *output = nullptr;
    }
  }
  if (!image) {
    image = vtkImageData::New();
    if (!image) return nullptr;
    image->SetDimensions(n, nz, 1);
    image->SetOrigin(0.0, 0.0, 0.0);
    image->SetSpacing(1.0, 1.0, 1.0);
    image->AllocateScalars(scalarType, 1);
  }
  return image;
}

// The sample places of every column that fall inside the slice, in order across the curve:
// column i owns places[first[i]] .. places[first[i + 1] - 1]. Places outside the slice weigh
// nothing, so they are dropped once here instead of being tested in every slice.
struct ColumnPlaces {
  std::vector<SamplePlace> places;
  std::vector<int> first;
};

ColumnPlaces PlaceColumns(const std::vector<CurvePoint>& points, unsigned thickness, int nx,
                          int ny) {
  ColumnPlaces columns;
  const int n = static_cast<int>(points.size());
  columns.first.reserve(static_cast<size_t>(n) + 1);
  columns.places.reserve(static_cast<size_t>(n) * thickness);
  std::vector<CurvePoint> positions;
  for (int i = 0; i < n; ++i) {
    columns.first.push_back(static_cast<int>(columns.places.size()));
    if (thickness <= 1) {
      positions.assign(1, points[i]);
    } else {
      ComputeThickSamplePositions(i, points, positions, thickness);
    }
    for (const CurvePoint& p : positions) {
      const SamplePlace place = PlaceSample(p, nx, ny);
      if (place.offset >= 0) columns.places.push_back(place);
    }
  }
  columns.first.push_back(static_cast<int>(columns.places.size()));
  return columns;
}

// Slices are independent: they are handed out a few at a time to the kept render threads (the
// thread count of the volume loops: one per processor unless set otherwise).
template <class Body>
void ForEachSlice(int nz, int64_t samplesPerSlice, Body body) {
  const int64_t grain = std::max<int64_t>(1, 65536 / std::max<int64_t>(samplesPerSlice, 1));
  const int configured = GetVolume3DThreadCount();
  const int hardware = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  const int64_t chunks = (nz + grain - 1) / grain;
  const int threads =
      static_cast<int>(std::min<int64_t>(configured > 0 ? configured : hardware, chunks));
  if (threads <= 1) {
    for (int z = 0; z < nz; ++z) body(z);
    return;
  }
  std::atomic<int64_t> next{0};
  RenderThreadPool::Instance().RunShared(threads, [&](int, int) {
    for (;;) {
      const int64_t z0 = next.fetch_add(grain, std::memory_order_relaxed);
      if (z0 >= nz) return;
      const int64_t z1 = std::min<int64_t>(nz, z0 + grain);
      for (int64_t z = z0; z < z1; ++z) body(static_cast<int>(z));
    }
  });
}

// The volume's lowest value, the reading of a place outside it. The range is a full pass over
// the volume the first time: asked for only when some place is outside.
template <class T>
T VolumeMinimum(vtkImageData* volume) {
  double range[2] = {0.0, 0.0};
  volume->GetScalarRange(range);
  return static_cast<T>(range[0]);
}

// The thin image: one sample per column. A point outside the volume reads the volume's lowest
// value, as a thick column with no sample inside does: outside the volume is air, drawn as the
// darkest grey, and never the mid-grey that 0 is in a signed volume.
template <class T, bool Bilinear>
void SampleThin(vtkImageData* volume, const T* voxels, T* out, int nx, int ny, int nz,
                int columns, const std::vector<CurvePoint>& points) {
  const int64_t sliceVoxels = static_cast<int64_t>(nx) * ny;
  const int n = static_cast<int>(points.size());
  std::vector<SamplePlace> places(static_cast<size_t>(n));
  bool outside = false;
  for (int i = 0; i < n; ++i) {
    places[i] = PlaceSample(points[i], nx, ny);
    outside = outside || places[i].offset < 0;
  }
  const T minimum = outside ? VolumeMinimum<T>(volume) : T{};
  ForEachSlice(nz, n, [&](int z) {
    const T* slice = voxels + z * sliceVoxels;
    T* row = out + static_cast<int64_t>(z) * columns;
    // A sample is already a value of the voxel's type.
    for (int i = 0; i < n; ++i)
      row[i] = places[i].offset >= 0 ? static_cast<T>(SampleAt<T, Bilinear>(slice, places[i], nx))
                                     : minimum;
  });
}

// The plain thick mean of nearest samples. They are whole voxels and their sums are exact
// whatever the order: a slice's samples are read in the order of their voxels, one sweep
// through the slice that the processor's prefetching follows, each added to its column's sum.
template <class T>
void SweepNearest(const T* voxels, T* out, int n, int64_t sliceVoxels, int nz, int columns,
                  const ColumnPlaces& places, T minimum) {
  // Ordered by cache line of 32 voxels (a counting sort), which is all the sweep needs.
  const size_t total = places.places.size();
  const size_t lines = static_cast<size_t>(sliceVoxels / 32 + 1);
  std::vector<int32_t> start(lines + 1, 0);
  for (const SamplePlace& place : places.places) ++start[static_cast<size_t>(place.offset / 32) + 1];
  for (size_t l = 0; l < lines; ++l) start[l + 1] += start[l];
  std::vector<int32_t> offsets(total), owners(total);
  for (int i = 0; i < n; ++i) {
    for (int k = places.first[i]; k < places.first[i + 1]; ++k) {
      const int64_t offset = places.places[k].offset;
      const int32_t at = start[static_cast<size_t>(offset / 32)]++;
      offsets[at] = static_cast<int32_t>(offset);
      owners[at] = i;
    }
  }
  // Eight slices a sweep: the sample list is read once for the eight, and the eight sums of
  // a sample (side by side in memory) do not wait on each other.
  // The sums of 16-bit voxels fit 32 bits up to 32767 samples a column: half the memory of
  // the eight sums a column, which then stay in the first-level cache.
  constexpr int kGroup = 8;
  int most = 0;
  for (int i = 0; i < n; ++i) most = std::max(most, places.first[i + 1] - places.first[i]);
  auto sweep = [&](auto zero) {
    using Sum = decltype(zero);
    const int groups = (nz + kGroup - 1) / kGroup;
    ForEachSlice(groups, static_cast<int64_t>(total) * kGroup, [&](int g) {
      const int z0 = g * kGroup;
      const int slices = std::min(kGroup, nz - z0);
      thread_local std::vector<Sum> sums;
      sums.assign(kGroup * static_cast<size_t>(n), 0);
      Sum* acc = sums.data();
      const int32_t* offset = offsets.data();
      const int32_t* owner = owners.data();
      const T* first = voxels + z0 * sliceVoxels;
      if (slices == kGroup) {
        constexpr size_t kAhead = 48;
        for (size_t k = 0; k < total; ++k) {
          if ((k & 3) == 0 && k + kAhead < total) {
            const T* ahead = first + offset[k + kAhead];
            for (int z = 0; z < kGroup; ++z) __builtin_prefetch(ahead + z * sliceVoxels);
          }
          const T* voxel = first + offset[k];
          Sum* a = acc + static_cast<size_t>(owner[k]) * kGroup;
          for (int z = 0; z < kGroup; ++z) a[z] += voxel[z * sliceVoxels];
        }
      } else {
        for (size_t k = 0; k < total; ++k) {
          const T* voxel = first + offset[k];
          Sum* a = acc + static_cast<size_t>(owner[k]) * kGroup;
          for (int z = 0; z < slices; ++z) a[z] += voxel[z * sliceVoxels];
        }
      }
      for (int z = 0; z < slices; ++z) {
        T* row = out + static_cast<int64_t>(z0 + z) * columns;
        for (int i = 0; i < n; ++i) {
          const int count = places.first[i + 1] - places.first[i];
          row[i] = count == 0
                       ? minimum
                       : ToVoxel<T>(static_cast<double>(acc[static_cast<size_t>(i) * kGroup + z]) /
                                    count);
        }
      }
    });
  };
  if constexpr (std::is_integral_v<T> && sizeof(T) <= 2) {
    if (most < 32768) {
      sweep(int32_t{0});
      return;
    }
  }
  sweep(SampleSum<T>{0});
}

// The plain thick mean: every sample inside the slice weighs 1. The samples of integer volumes
// are whole numbers, so their sum is kept exactly in an integer and divided once as the weighted
// form does.
template <class T, bool Bilinear>
void AverageThickPlain(const T* voxels, T* out, int nx, int64_t sliceVoxels, int nz, int columns,
                       const ColumnPlaces& places, T minimum) {
  const int n = static_cast<int>(places.first.size()) - 1;
  if constexpr (!Bilinear) {
    if (sliceVoxels <= std::numeric_limits<int32_t>::max()) {
      SweepNearest(voxels, out, n, sliceVoxels, nz, columns, places, minimum);
      return;
    }
  }
  ForEachSlice(nz, static_cast<int64_t>(places.places.size()), [&](int z) {
    const T* slice = voxels + z * sliceVoxels;
    T* row = out + static_cast<int64_t>(z) * columns;
    for (int i = 0; i < n; ++i) {
      const SamplePlace* place = places.places.data() + places.first[i];
      const int count = places.first[i + 1] - places.first[i];
      if (count == 0) {
        row[i] = minimum;
        continue;
      }
      SampleSum<T> sum = 0;
      for (int k = 0; k < count; ++k)
        sum += static_cast<SampleSum<T>>(SampleAt<T, Bilinear>(slice, place[k], nx));
      row[i] = ToVoxel<T>(static_cast<double>(sum) / count);
    }
  });
}

// The thick mean with a weight per value and/or the early stop once the weighted sum passes the
// volume maximum.
template <class T, bool Bilinear>
void AverageThickWeighted(const T* voxels, T* out, int nx, int64_t sliceVoxels, int nz,
                          int columns, const ColumnPlaces& places,
                          const std::vector<double>& weights, bool stopAtMaximum, T minimum,
                          T maximum) {
  const int n = static_cast<int>(places.first.size()) - 1;
  const bool weighting = !weights.empty();
  const int64_t tableSize = static_cast<int64_t>(weights.size());
  ForEachSlice(nz, static_cast<int64_t>(places.places.size()), [&](int z) {
    const T* slice = voxels + z * sliceVoxels;
    T* row = out + static_cast<int64_t>(z) * columns;
    for (int i = 0; i < n; ++i) {
      const SamplePlace* place = places.places.data() + places.first[i];
      const int count = places.first[i + 1] - places.first[i];
      double sumW = 0.0, sumVW = 0.0;
      for (int k = 0; k < count; ++k) {
        if (stopAtMaximum && sumVW > maximum) break;
        const double s = SampleAt<T, Bilinear>(slice, place[k], nx);
        double w = 1.0;
        if (weighting) {
          const int64_t index = static_cast<int64_t>(s) - static_cast<int64_t>(minimum);
          w = (index >= 0 && index < tableSize) ? weights[static_cast<size_t>(index)] : 0.0;
        }
        sumVW += s * w;
        sumW += w;
      }
      row[i] = std::fabs(sumW) < std::numeric_limits<double>::epsilon()
                   ? minimum
                   : ToVoxel<T>(sumVW / sumW);
    }
  });
}

template <class T>
vtkImageData* BuildCurvedImageT(vtkImageData** output, vtkImageData* volume, vtkPoints* curve,
                                unsigned thickness, const std::vector<double>& weights,
                                bool stopAtMaximum, bool bilinear) {
  if (!volume || !curve) return output ? *output : nullptr;
  const std::vector<CurvePoint> points = CopyCurve(curve);
  const int n = static_cast<int>(points.size());
  int dims[3];
  volume->GetDimensions(dims);
  const int nx = dims[0], ny = dims[1], nz = dims[2];
  const T* voxels = static_cast<const T*>(volume->GetScalarPointer());
  // One column per curve point: a curve without points is an image without pixels, which is
  // still an image (the panoramic view of an empty curve shows nothing, and is no failure).
  vtkImageData* image = PrepareOutput(output, volume->GetScalarType(), n, nz);
  if (!image) return nullptr;
  const int columns = n;
  if (n == 0) {
    image->Modified();
    return image;
  }
  T* out = static_cast<T*>(image->GetScalarPointer());
  // Every slice is sampled, the last one too (a last row left at 0 would show as a line at the
  // foot of the panoramic view).
  std::memset(out, 0, sizeof(T) * static_cast<size_t>(columns) * nz);
  if (!voxels) {
    image->Modified();
    return image;
  }
  const int64_t sliceVoxels = static_cast<int64_t>(nx) * ny;

  if (thickness <= 1) {
    if (bilinear)
      SampleThin<T, true>(volume, voxels, out, nx, ny, nz, columns, points);
    else
      SampleThin<T, false>(volume, voxels, out, nx, ny, nz, columns, points);
  } else {
    const unsigned t = thickness;
    const bool thickBilinear = t <= 30;
    const ColumnPlaces places = PlaceColumns(points, t, nx, ny);
    const bool plain = weights.empty() && !stopAtMaximum;
    bool emptyColumn = false;
    for (int i = 0; i < n && !emptyColumn; ++i)
      emptyColumn = places.first[i] == places.first[i + 1];
    // The volume range is a full pass over the volume the first time: only asked for when used.
    // Samples outside the volume weigh nothing (a column at the volume's edge is the mean of
    // what lies inside, not darkened by what is missing); a column with none inside reads the
    // volume's lowest value, as a thin one outside does.
    double range[2] = {0.0, 0.0};
    if (!plain || emptyColumn) volume->GetScalarRange(range);
    const T minimum = static_cast<T>(range[0]);
    const T maximum = static_cast<T>(range[1]);
    if (plain) {
      if (thickBilinear)
        AverageThickPlain<T, true>(voxels, out, nx, sliceVoxels, nz, columns, places, minimum);
      else
        AverageThickPlain<T, false>(voxels, out, nx, sliceVoxels, nz, columns, places, minimum);
    } else if (thickBilinear) {
      AverageThickWeighted<T, true>(voxels, out, nx, sliceVoxels, nz, columns, places, weights,
                                    stopAtMaximum, minimum, maximum);
    } else {
      AverageThickWeighted<T, false>(voxels, out, nx, sliceVoxels, nz, columns, places, weights,
                                     stopAtMaximum, minimum, maximum);
    }
  }
  image->Modified();
  return image;
}

void DeepCopyInto(vtkImageData** output, vtkImageData*& result, vtkImageData* cached) {
  result = output ? *output : nullptr;
  if (!result) result = vtkImageData::New();
  result->DeepCopy(cached);
}

}  // namespace

void ComputeThickSamplePositions(int i, const std::vector<CurvePoint>& points,
                                 std::vector<CurvePoint>& positions, unsigned thickness) {
  positions.assign(thickness, CurvePoint{});
  const int n = static_cast<int>(points.size());
  if (n == 0) return;
  CurvePoint c, a, b;
  if (n == 1) {
    // A one-point curve has no direction: every sample sits on the point itself.
    for (auto& p : positions) p = points[0];
    return;
  }
  if (i < 0) {
    c = points[0], a = points[0], b = points[1];
  } else if (i + 1 >= n) {
    c = points[n - 1], a = points[n - 2], b = points[n - 1];
  } else {
    c = points[i], a = points[i], b = points[i + 1];
  }
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double length = std::sqrt(dx * dx + dy * dy);
  const double mx = -dy / length, my = dx / length;  // NaN for a zero-length segment
  const double half = thickness / 2.0;
  for (unsigned k = 0; k < thickness; ++k) {
    const double d = half - k;
    positions[k] = CurvePoint{c.x + mx * d, c.y + my * d, c.z};
  }
}

vtkImageData* BuildCurvedImageShort(vtkImageData** output, vtkImageData* volume,
                                    vtkPoints* samplingCurve, unsigned thickness,
                                    const std::vector<double>& weights, bool stopAtMaximum,
                                    bool bilinear) {
  return BuildCurvedImageT<int16_t>(output, volume, samplingCurve, thickness, weights,
                                    stopAtMaximum, bilinear);
}

vtkImageData* BuildCurvedImageUShort(vtkImageData** output, vtkImageData* volume,
                                     vtkPoints* samplingCurve, unsigned thickness,
                                     const std::vector<double>& weights, bool stopAtMaximum,
                                     bool bilinear) {
  return BuildCurvedImageT<uint16_t>(output, volume, samplingCurve, thickness, weights,
                                     stopAtMaximum, bilinear);
}

vtkImageData* BuildCurvedImage(vtkImageData** output, vtkImageData* volume,
                               vtkPoints* referenceCurve, vtkPoints* samplingCurve, int offsetKey,
                               unsigned thickness, const std::vector<double>& weights,
                               int /*reserved*/, bool stopAtMaximum, bool bilinear) {
  BuilderState& state = State();
  if (!state.registered) {
    RegisterExitCallback(&ClearCurvedImageCaches);
    state.registered = true;
  }
  if (!volume || !samplingCurve) return nullptr;

  bool stale = false;
  const int r = referenceCurve ? static_cast<int>(referenceCurve->GetNumberOfPoints()) : 0;
  const uint64_t shape = HashCurve(referenceCurve);
  if (r != state.referenceCount || shape != state.referenceShape) {
    state.referenceCount = r;
    state.referenceShape = shape;
    stale = true;
  }
  if (thickness > 1 && thickness != state.latchedThickness) {
    state.latchedThickness = thickness;
    stale = true;
  }
  if (volume != state.latchedVolume || volume->GetMTime() != state.latchedVolumeTime) {
    state.latchedVolume = volume;
    state.latchedVolumeTime = volume->GetMTime();
    stale = true;
  }
  if (stale) state.images.clear();

  const ImageKey key{static_cast<int>(samplingCurve->GetNumberOfPoints()), offsetKey, thickness,
                     HashCurve(samplingCurve), stopAtMaximum, bilinear, HashWeights(weights)};
  vtkImageData* result = nullptr;
  auto found = state.images.find(key);
  if (found == state.images.end()) {
    // Every scalar type a volume may hold (8-bit exports and TIFF stacks, 16-bit CT, 32-bit
    // integers, floating images), in that type.
    bool built = true;
    switch (volume->GetScalarType()) {
      vtkTemplateMacro(result = BuildCurvedImageT<VTK_TT>(output, volume, samplingCurve, thickness,
                                                          weights, stopAtMaximum, bilinear));
      default:
        built = false;
        result = output ? *output : nullptr;
        break;
    }
    if (built && result) {
      auto copy = std::shared_ptr<VisuHandler<vtkImageData>>(VisuHandler<vtkImageData>::Create());
      copy->Get()->DeepCopy(result);
      state.images[key] = copy;
    }
  } else {
    DeepCopyInto(output, result, found->second->Get());
  }
  if (output) *output = result;
  return result;
}

// --------------------------------------------------------------------------------------------
// Ribbon surface

float MeanSegmentLength(const Geometry::PointCollection& points) {
  float length = 0.f;
  for (size_t i = 2; i < points.size(); i += 2) {
    length += std::hypot(points[i].x - points[i - 2].x, points[i].y - points[i - 2].y);
  }
  const int divisor = points.Count() - 1;
  return length / static_cast<float>(divisor > 0 ? divisor : 1);
}

float VertexRemovalCost(const Geometry::Point& prev, const Geometry::Point& cur,
                        const Geometry::Point& next, float meanLength) {
  const float ax = cur.x - prev.x, ay = cur.y - prev.y;
  const float bx = next.x - prev.x, by = next.y - prev.y;
  const float la = std::sqrt(ax * ax + ay * ay);
  const float lb = std::sqrt(bx * bx + by * by);
  const float cosine = std::clamp((ax * bx + ay * by) / (la * lb), -1.f, 1.f);
  return std::acos(cosine) * la / meanLength;
}

void DecimateCurve(Geometry::PointCollection& points, int targetPointCount) {
  Geometry::PointCollection work(points);
  while (work.Count() > targetPointCount) {
    const float m = MeanSegmentLength(work);
    int best = -1;
    float bestCost = 1000000.f;
    if (work.Count() > 4) {
      for (int j = 2; j <= work.Count() - 3; ++j) {
        const float cost = VertexRemovalCost(work[j - 1], work[j], work[j + 1], m);
        if (cost < bestCost) {
          bestCost = cost;
          best = j;
        }
      }
    }
    if (best < 0) break;  // nothing can be removed (four points or fewer, or no finite cost)
    Geometry::Point& prev = work[best - 1];
    const Geometry::Point cur = work[best];
    Geometry::Point& next = work[best + 1];
    prev.x = (prev.x + cur.x) / 2.f;
    prev.y = (prev.y + cur.y) / 2.f;
    next.x = (cur.x + next.x) / 2.f;
    next.y = (cur.y + next.y) / 2.f;
    next.z = cur.z;
    work.erase(work.begin() + best);
  }
  points.swap(work);
}

void SmoothCurve(Geometry::PointCollection& points) {
  const Geometry::PointCollection original(points);
  for (size_t i = 1; i + 1 < original.size(); ++i) {
    points[i].x = (original[i - 1].x + original[i].x + original[i + 1].x) / 3.f;
    points[i].y = (original[i - 1].y + original[i].y + original[i + 1].y) / 3.f;
  }
}

vtkPoints* ResamplePanoramicCurve(vtkPoints* curve, int targetPointCount) {
  Geometry::PointCollection points;
  const vtkIdType n = curve ? curve->GetNumberOfPoints() : 0;
  for (vtkIdType i = 0; i < n; ++i) {
    double p[3];
    curve->GetPoint(i, p);
    points.push_back(Geometry::Point{static_cast<float>(p[0]), static_cast<float>(p[1]),
                                     static_cast<float>(p[2])});
  }
  DecimateCurve(points, targetPointCount);
  SmoothCurve(points);
  vtkPoints* result = vtkPoints::New();
  result->SetNumberOfPoints(points.Count());
  for (int i = 0; i < points.Count(); ++i) result->SetPoint(i, points[i].x, points[i].y, points[i].z);
  return result;
}

namespace {

bool AddRibbonTriangles(vtkPolyData* output, int n, int rows) {
  auto cells = vtkSmartPointer<vtkCellArray>::New();
  const int64_t ids = (8ll * rows - 8) * (n - 1);
  if (!cells->AllocateEstimate(ids > 0 ? ids / 4 : 1, 3)) return false;
  for (int k = 0; k + 1 < rows; ++k) {
    for (int i = 0; i + 1 < n; ++i) {
      const vtkIdType p = static_cast<vtkIdType>(k) * n + i;
      const vtkIdType t1[3] = {p + n, p, p + 1};
      const vtkIdType t2[3] = {p + n, p + 1, p + n + 1};
      cells->InsertNextCell(3, t1);
      cells->InsertNextCell(3, t2);
    }
  }
  output->SetPolys(cells);
  return true;
}

void AddPointNormals(vtkPolyData* surface, bool* normalsBuilt) {
  auto normals = vtkSmartPointer<vtkPolyDataNormals>::New();
  normals->SplittingOff();
  normals->SetInputData(surface);
  normals->Update();
  surface->GetPointData()->CopyNormalsOn();
  surface->GetPointData()->PassData(normals->GetOutput()->GetPointData());
  if (normalsBuilt) *normalsBuilt = true;
}

}  // namespace

bool BuildPanoramicSurface(int height, vtkPoints* curve, vtkPolyData* output, bool makeTriangles,
                           bool* trianglesBuilt, bool resample, int targetPointCount,
                           bool makeTextureCoordinates) {
  if (!curve || !output || curve->GetNumberOfPoints() == 0 || height < 1) return false;
  int n = static_cast<int>(curve->GetNumberOfPoints());
  const int rows = static_cast<int>(static_cast<double>(static_cast<int64_t>(height) *
                                                        targetPointCount) / n);
  if (rows < 2) return false;  // a ribbon needs two rows at least
  const double zstep = static_cast<double>(height - 1) / (rows - 1);

  vtkSmartPointer<vtkPoints> used = curve;
  if (resample) {
    used.TakeReference(ResamplePanoramicCurve(curve, targetPointCount));
    n = static_cast<int>(used->GetNumberOfPoints());
  }
  auto points = vtkSmartPointer<vtkPoints>::New();
  points->SetNumberOfPoints(static_cast<vtkIdType>(n) * rows);
  for (int k = 0; k < rows; ++k) {
    for (int i = 0; i < n; ++i) {
      double p[3];
      used->GetPoint(i, p);
      points->SetPoint(static_cast<vtkIdType>(k) * n + i, p[0], p[1], k * zstep);
    }
  }
  output->SetPoints(points);

  if (makeTriangles) {
    if (!AddRibbonTriangles(output, n, rows)) return false;
    if (trianglesBuilt) *trianglesBuilt = true;
  }
  if (makeTextureCoordinates) {
    std::vector<double> u(static_cast<size_t>(n), 0.0);
    for (int i = 1; i < n; ++i) {
      double a[3], b[3];
      points->GetPoint(i - 1, a);
      points->GetPoint(i, b);
      u[i] = u[i - 1] + std::sqrt((b[0] - a[0]) * (b[0] - a[0]) + (b[1] - a[1]) * (b[1] - a[1]) +
                                  (b[2] - a[2]) * (b[2] - a[2]));
    }
    if (n > 0 && u[n - 1] > 0.0) {
      const double last = u[n - 1];
      for (double& v : u) v /= last;
    }
    auto coordinates = vtkSmartPointer<vtkFloatArray>::New();
    coordinates->SetNumberOfComponents(2);
    coordinates->SetNumberOfTuples(static_cast<vtkIdType>(n) * rows);
    for (int k = 0; k < rows; ++k) {
      for (int i = 0; i < n; ++i) {
        const float tc[2] = {static_cast<float>(u[i]), static_cast<float>(k) / (rows - 1)};
        coordinates->SetTypedTuple(static_cast<vtkIdType>(k) * n + i, tc);
      }
    }
    output->GetPointData()->SetTCoords(coordinates);
  }
  output->Squeeze();
  return true;
}

vtkPolyData* BuildPanoramicSurfaceCached(int pointsPerRow, int height, vtkPoints* referenceCurve,
                                         vtkPoints* curve, int changeCountA, int changeCountB,
                                         bool makeTriangles, bool makeNormals, bool reuse,
                                         bool resample, int targetPointCount,
                                         bool makeTextureCoordinates, bool* trianglesBuilt,
                                         bool* normalsBuilt, vtkPolyData** surface) {
  // The surface always lives in the caller's slot, whether built or copied from the cache:
  // without one there is nothing that would own it.
  if (!referenceCurve || !surface) return nullptr;
  BuilderState& state = State();
  if (!state.registered) {
    RegisterExitCallback(&ClearCurvedImageCaches);
    state.registered = true;
  }
  const int r = static_cast<int>(referenceCurve->GetNumberOfPoints());
  const uint64_t shape = HashCurve(referenceCurve);
  if (r != state.surfaceReferenceCount || shape != state.surfaceReferenceShape) {
    state.surfaceReferenceCount = r;
    state.surfaceReferenceShape = shape;
    state.surfaces.clear();
  }
  const int count = curve ? static_cast<int>(curve->GetNumberOfPoints()) : 0;
  const int flags = (makeTriangles ? 1 : 0) | (makeNormals ? 2 : 0) |
                    (makeTextureCoordinates ? 4 : 0) | (resample ? 8 : 0);
  const SurfaceKey key{count, flags, HashCurve(curve), height, targetPointCount, reuse,
                       pointsPerRow};
  vtkPolyData* current = *surface;
  auto found = state.surfaces.find(key);
  if (found == state.surfaces.end()) {
    if (!reuse || !current || changeCountA != changeCountB) {
      if (current) current->Delete();
      current = nullptr;
      *surface = nullptr;
      if (trianglesBuilt) *trianglesBuilt = false;
      if (normalsBuilt) *normalsBuilt = false;
      vtkPolyData* fresh = vtkPolyData::New();
      if (!BuildPanoramicSurface(height, curve, fresh, makeTriangles, trianglesBuilt, resample,
                                 targetPointCount, makeTextureCoordinates)) {
        fresh->Delete();
        return nullptr;
      }
      current = fresh;
      *surface = current;
      if (makeNormals) AddPointNormals(current, normalsBuilt);
    } else {
      bool built = trianglesBuilt && *trianglesBuilt;
      if ((makeTriangles || makeNormals) && !built) {
        const int rows = pointsPerRow > 0
                             ? static_cast<int>(current->GetNumberOfPoints() / pointsPerRow)
                             : 0;
        if (pointsPerRow > 1 && rows >= 2 && AddRibbonTriangles(current, pointsPerRow, rows) &&
            trianglesBuilt) {
          *trianglesBuilt = true;
        }
      }
      if (makeNormals && !(normalsBuilt && *normalsBuilt)) AddPointNormals(current, normalsBuilt);
    }
    auto copy = std::shared_ptr<VisuHandler<vtkPolyData>>(VisuHandler<vtkPolyData>::Create());
    copy->Get()->DeepCopy(current);
    state.surfaces[key] = copy;
    return current;
  }
  if (normalsBuilt) *normalsBuilt = makeNormals;
  if (trianglesBuilt) *trianglesBuilt = makeTriangles || makeNormals;
  if (!current) *surface = current = vtkPolyData::New();
  current->DeepCopy(found->second->Get());
  return current;
}

void ClearCurvedImageCaches() {
  BuilderState& state = State();
  state.images.clear();
  state.surfaces.clear();
  state.referenceCount = 0;
  state.referenceShape = 0;
  state.latchedThickness = 0;
  state.latchedVolume = nullptr;
  state.latchedVolumeTime = 0;
  state.surfaceReferenceCount = 0;
  state.surfaceReferenceShape = 0;
  state.registered = false;
}

}  // namespace VtkExtensionsAPI
