/*
 * Finds three landmarks (peak, knee, top) of a volume from a histogram of its values.
 * AnalyseHistogram counts the samples as they are, while AnalyseVolumeSamples visits every second
 * voxel along each axis, maps it to 12 bits on the fly and counts it without storing the reduced
 * volume. Both end in AnalyseHistogramBins, which masks, smooths and differentiates the bins and
 * intersects two straight lines to place the knee. Bin k stands for value k + 1 throughout, so
 * value 0 has no bin. The landmarks are both input and output, since the old top can serve as a
 * fallback.
 */
#include "presets/HistogramAnalysis.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>

namespace R3D {

namespace {

// The limits must stay within 1..4095, because v - 1 indexes the bins directly: value 1 goes to
// bin 0 and 4095 to bin 4094. Values outside low..high are dropped, not moved to an end bin.
template <class T>
void CountSamples(std::vector<double>& bins, const T* samples, int64_t count, int32_t low,
                  int32_t high) {
  for (int64_t n = 0; n < count; ++n) {
    const int32_t v = static_cast<int32_t>(samples[n]);
    if (v >= low && v <= high) bins[v - 1] += 1.0;
  }
}

bool Normalise(std::vector<double>& bins) {
  double sum = 0.0;
  for (double b : bins) sum += b;
  // Written this way round so that a NaN sum is refused as well as zero; the bins are then left
  // undivided.
  if (!(sum > 0.0)) return false;
  for (double& b : bins) b /= sum;
  return true;
}

int ClampIndex(long long index) {
  return static_cast<int>(std::clamp<long long>(index, 0, kHistogramBins - 1));
}

void WriteDiagnosticHistogram(const std::vector<double>& h, const char* name) {
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
  if (error) return;
  std::ofstream out(folder / name, std::ios::trunc);
  // The classic locale keeps the decimal point whatever the program's global locale is.
  out.imbue(std::locale::classic());
  for (double v : h) out << v << '\t';
}

// Reads voxel `index` of an image of the given type as an integer.
template <class T>
struct TypedReader {
  const T* data;
  int32_t operator()(int64_t index) const { return static_cast<int32_t>(data[index]); }
};

struct BitReader {
  const uint8_t* data;
  // The highest bit of a byte is its first voxel: index 10 reads byte 1 shifted right by 5.
  int32_t operator()(int64_t index) const { return (data[index >> 3] >> (7 - (index & 7))) & 1; }
};

// Calls visit(value) for every sample of the halved copy, in its order.
template <class Reader, class Visit>
void ForEachHalvedSample(const Reader& read, int nx, int ny, int nz, Visit&& visit) {
  const int hx = nx / 2, hy = ny / 2, hz = nz / 2;
  for (int i = 0; i < hx; ++i)
    for (int j = 0; j < hy; ++j) {
      // Sample (i, j, k) of the halved grid is source voxel (2i, 2j, 2k). With ny = 4, nz = 5 and
      // i = j = 1 the base is 2 * (20 + 5) = 50, and k reads 50 and 52. The last layer of an odd
      // dimension is skipped.
      const int64_t base = 2 * (static_cast<int64_t>(i) * ny * nz + static_cast<int64_t>(j) * nz);
      for (int k = 0; k < hz; ++k) visit(read(base + 2 * k));
    }
}

// The 12-bit value of a sample in [minimum, maximum], as NormalizeTo12Bits gives it.
struct TwelveBitMap {
  int64_t minimum = 0, range = 1;
  bool rescale = true, identity = false;
  int32_t operator()(int64_t v) const {
    // Tested first, so a range of exactly 4096 passes values through even when rescale is set.
    if (identity) return static_cast<int32_t>(v);
    // For -1000..3000 the range is 4001, so 3000 gives 4000 * 4095 / 4001 = 4093. The 1 added to
    // the range keeps results below 4095 and the divisor above 0 for constant data.
    if (rescale) return static_cast<int32_t>((v - minimum) * 4095 / range);
    return static_cast<int32_t>(std::clamp<int64_t>(v, 0, 4095));
  }
};

template <class Reader>
bool AnalyseHalved(const Reader& read, int nx, int ny, int nz, bool rescale,
                   HistogramLandmarks& landmarks) {
  const int64_t count = static_cast<int64_t>(nx / 2) * (ny / 2) * (nz / 2);
  if (count <= 0) {
    landmarks = {0.0, 0.0, 0.0};
    return false;
  }
  int32_t minimum = std::numeric_limits<int32_t>::max();
  int32_t maximum = std::numeric_limits<int32_t>::min();
  // The extremes need a pass of their own, because the map must be complete before the first value
  // can be binned.
  ForEachHalvedSample(read, nx, ny, nz, [&](int32_t v) {
    minimum = std::min(minimum, v);
    maximum = std::max(maximum, v);
  });
  TwelveBitMap map;
  map.minimum = minimum;
  map.range = static_cast<int64_t>(maximum) - minimum + 1;
  map.rescale = rescale;
  map.identity = map.range == 4096 || (!rescale && minimum >= 0 && maximum <= 4095);

  std::vector<double> h(kHistogramBins, 0.0);
  auto add = [&h](int32_t w, double n) {
    if (w >= 1 && w <= 4094) h[w - 1] += n;  // unsigned 16-bit kind: 4095 is not counted
  };
  // Up to 1048576 possible values are tallied in a table of at most 4 MiB, so the mapping runs
  // once per distinct value instead of once per voxel. 8-bit and 16-bit data always fit; only
  // widely spread 32-bit data take the other branch.
  constexpr int64_t kDirectRange = int64_t(1) << 20;
  if (map.range <= kDirectRange) {
    // Count the raw values once, then map each distinct value to its bin.
    std::vector<uint32_t> raw(static_cast<size_t>(map.range), 0u);
    uint32_t* counts = raw.data() - minimum;
    ForEachHalvedSample(read, nx, ny, nz, [counts](int32_t v) { ++counts[v]; });
    for (int64_t r = 0; r < map.range; ++r)
      if (raw[r]) add(map(minimum + r), raw[r]);
  } else {
    ForEachHalvedSample(read, nx, ny, nz, [&](int32_t v) { add(map(v), 1.0); });
  }
  // A constant volume under rescaling maps to 0, which has no bin, so the sum is 0 and the
  // landmarks stay as they were.
  if (!Normalise(h)) return false;
  return AnalyseHistogramBins(std::move(h), 50.0, landmarks);
}

}  // namespace

bool BuildHistogram(std::vector<double>& bins, const void* samples, int64_t count, int32_t kind) {
  if (!samples || count <= 0) return false;
  bins.assign(kHistogramBins, 0.0);
  switch (kind) {
    case kSamplesInt8:
      CountSamples(bins, static_cast<const int8_t*>(samples), count, 1, 127);
      break;
    case kSamplesUInt16:
      CountSamples(bins, static_cast<const uint16_t*>(samples), count, 1, 4094);
      break;
    case kSamplesInt16:
      CountSamples(bins, static_cast<const int16_t*>(samples), count, 1, 4095);
      break;
    case kSamplesInt32:
      CountSamples(bins, static_cast<const int32_t*>(samples), count, 1, 4095);
      break;
    default:
      bins.clear();
      return false;
  }
  // The result is ignored: samples without a countable value still give true with all-zero bins,
  // which AnalyseHistogramBins rejects.
  Normalise(bins);
  return true;
}

bool SmoothHistogram(double* x, int a, int n) {
  if (!x || a <= 0 || n < 2 * a + 1) return false;
  std::vector<double> w(2 * a + 1);
  double sum = 0.0;
  for (int i = 0; i <= 2 * a; ++i) {
    const double d = a + 1 - i;
    w[i] = std::exp(-d * d / (static_cast<double>(a) * a * 0.5));
    sum += w[i];
  }
  // Weights that sum to 1 keep a flat stretch of the curve at its level.
  for (double& v : w) v /= sum;
  // The padded copy is needed because x is overwritten while later windows still read the old
  // values.
  std::vector<double> y(n + 2 * a);
  for (int j = 0; j < n; ++j) y[a + j] = x[j];
  // The end value itself is repeated: with a = 2, y starts x[1], x[0], x[0], x[1]. The length test
  // above keeps these reads inside x.
  for (int m = 0; m < a; ++m) {
    y[a - 1 - m] = x[m];
    y[a + n + m] = x[n - 1 - m];
  }
  for (int f = 0; f < n; ++f) {
    double v = 0.0;
    for (int i = 0; i <= 2 * a; ++i) v += w[i] * y[f + i];
    x[f] = v;
  }
  return true;
}

bool DifferentiateHistogram(double* x, int n) {
  if (!x || n < 3) return false;
  // Holds the old x[j - 1], which the loop has already overwritten: {1, 4, 9, 16} becomes {0, 8,
  // 12, 0}.
  double before = x[0];
  for (int j = 1; j <= n - 2; ++j) {
    const double current = x[j];
    x[j] = x[j + 1] - before;
    before = current;
  }
  x[0] = 0.0;
  x[n - 1] = 0.0;
  return true;
}

bool AnalyseHistogram(const void* samples, int nx, int ny, int nz, int32_t kind, double maskRadius,
                      HistogramLandmarks& landmarks, bool diagnostics) {
  if (diagnostics) std::printf("mode debug is %d masked=%g", diagnostics ? 1 : 0, maskRadius);
  if (!samples || nx <= 0 || ny <= 0 || nz <= 0) {
    landmarks = {0.0, 0.0, 0.0};
    return false;
  }
  std::vector<double> h;
  if (!BuildHistogram(h, samples, static_cast<int64_t>(nx) * ny * nz, kind)) return false;
  if (diagnostics) WriteDiagnosticHistogram(h, "histoOvisa.dat");
  return AnalyseHistogramBins(std::move(h), maskRadius, landmarks, diagnostics);
}

// Landmarks are written only at the very end, so each early return leaves the caller's values in
// place. h is taken by value because masking and smoothing rewrite it.
bool AnalyseHistogramBins(std::vector<double> h, double x, HistogramLandmarks& landmarks,
                          bool diagnostics) {
  const int n = kHistogramBins;
  if (static_cast<int>(h.size()) != n) return false;
  double total = 0.0;
  for (double v : h) total += v;
  // An empty histogram (a constant volume) has no landmarks: keep the previous ones.
  if (!(total > 0.0)) return false;
  if (x > 0) {
    // Fades out the lowest bins: with x = 50 the factor is 0 at k = 1, 0.39 at k = 51 and 0.99 at
    // k = 151. Dividing by the sum again restores the total of 1 that the 0.975 test relies on.
    for (int k = 0; k < n; ++k) h[k] *= 1.0 - std::exp(-double(k - 1) * (k - 1) / (2.0 * x * x));
    double sum = 0.0;
    for (double v : h) sum += v;
    if (sum != 0.0)
      for (double& v : h) v /= sum;
  }
  if (!SmoothHistogram(h.data(), 30, n)) return false;
  if (diagnostics) WriteDiagnosticHistogram(h, "histoOvisa_Processed.dat");
  std::vector<double> d = h;
  if (!DifferentiateHistogram(d.data(), n) || !SmoothHistogram(d.data(), 25, n) ||
      !SmoothHistogram(d.data(), 25, n))
    return false;

  double peak = 0.0;
  {
    double best = 0.0;
    int m = -1;
    for (int k = 0; k < n; ++k)
      if (h[k] > best) {
        best = h[k];
        m = k;
      }
    peak = m < 0 ? 0.0 : m + 0.5;
  }
  int i = 0;
  {
    double running = 0.0;
    for (int k = 0; k < n; ++k) {
      running += h[k];
      if (running > 0.975) {
        i = k - 1;
        break;
      }
    }
    i = std::max(i, 0);  // the first bin alone above 0.975: start the tail at bin 0
  }
  // If no tail bin lies below the tail's mean, as in a flat tail, the caller's previous top is
  // used.
  double top = landmarks.top;
  {
    double sum = 0.0;
    for (int k = i; k < n; ++k) sum += h[k];
    const double mean = sum / (n - i);
    for (int k = i; k < n; ++k)
      if (h[k] < mean) {
        top = k - 1;
        break;
      }
  }
  int w = 0;
  {
    // The most negative slope marks the steepest fall; w is the bin before it, or 0 when p is 0.
    double minimum = 1.0;
    int p = 0;
    for (int k = 0; k < n; ++k)
      if (d[k] < minimum) {
        minimum = d[k];
        p = k;
      }
    w = ClampIndex(p - 1);
  }
  const double G = (h[ClampIndex(w + 100LL)] - h[w]) / 101.0;
  // A quarter of the way from w to top, rounded down: w = 1000 and top = 3000 give 500, so s sums
  // bins 2500..2999. D is negative when top lies below w, and the sum is then empty.
  const long long D = static_cast<long long>(std::floor((top - w) * 0.25));
  const int e = ClampIndex(static_cast<long long>(top));
  const int k0 = ClampIndex(static_cast<long long>(top - D));
  double s = 0.0;
  for (int k = k0; k < e; ++k) s += h[k];
  // A zero divisor gives no knee: keep the previous landmarks.
  if (D == 0) return false;
  // With D = -1 the divisor is 0 and J is infinite or NaN, which the isfinite test below turns
  // into a false return.
  const double J = (h[e] - s / D) * 0.5 / (D + 1);
  if (G - J == 0.0) return false;
  // Solves h[w] + (v - w) * G = h[e] + (v - top) * J for v, rounded down.
  const double crossing = std::floor((h[e] + w * G - top * J - h[w]) / (G - J));
  if (!std::isfinite(crossing)) return false;
  double knee = crossing;
  const bool fallback = peak > crossing || top < crossing;
  // A crossing outside peak..top is replaced by a weighted mean: peak 1000 and top 3000 give 900 +
  // 700 = 1600.
  if (fallback) knee = 0.3 * top + 0.7 * peak;
  if (diagnostics) {
    if (fallback)
      std::printf("probleme d'analyse de l'histogramme: range[1]=%g", knee);
    else
      std::printf("pas de probleme d'analyse de l'histogramme");
  }
  landmarks = {peak, knee, top};
  return true;
}

std::vector<int32_t> HalveVolume(const int16_t* samples, int nx, int ny, int nz) {
  std::vector<int32_t> copy;
  if (!samples || nx <= 0 || ny <= 0 || nz <= 0) return copy;
  copy.reserve(static_cast<size_t>(nx / 2) * (ny / 2) * (nz / 2));
  ForEachHalvedSample(TypedReader<int16_t>{samples}, nx, ny, nz,
                      [&copy](int32_t v) { copy.push_back(v); });
  return copy;
}

void NormalizeTo12Bits(std::vector<int32_t>& samples, bool rescale) {
  if (samples.empty()) return;
  const auto [lo, hi] = std::minmax_element(samples.begin(), samples.end());
  TwelveBitMap map;
  // lo and hi are iterators into samples, so their values must be copied before the loop
  // overwrites the vector.
  map.minimum = *lo;
  map.range = static_cast<int64_t>(*hi) - *lo + 1;
  map.rescale = rescale;
  if (map.range == 4096) return;
  for (int32_t& v : samples) v = map(v);
}

bool AnalyseVolumeSamples(const void* samples, int32_t type, int nx, int ny, int nz, bool rescale,
                          HistogramLandmarks& landmarks) {
  if (!samples) return false;
  // True means that the type is supported, not that landmarks were found: the result of
  // AnalyseHalved is dropped. The caller may get its old landmarks back, or zeros when a dimension
  // is below 2.
  switch (type) {
    case kImageBit:
      AnalyseHalved(BitReader{static_cast<const uint8_t*>(samples)}, nx, ny, nz, rescale,
                    landmarks);
      return true;
    case kImageChar:
      AnalyseHalved(TypedReader<int8_t>{static_cast<const int8_t*>(samples)}, nx, ny, nz, rescale,
                    landmarks);
      return true;
    case kImageShort:
      AnalyseHalved(TypedReader<int16_t>{static_cast<const int16_t*>(samples)}, nx, ny, nz,
                    rescale, landmarks);
      return true;
    case kImageUnsignedShort:
      AnalyseHalved(TypedReader<uint16_t>{static_cast<const uint16_t*>(samples)}, nx, ny, nz,
                    rescale, landmarks);
      return true;
    case kImageInt:
      AnalyseHalved(TypedReader<int32_t>{static_cast<const int32_t*>(samples)}, nx, ny, nz,
                    rescale, landmarks);
      return true;
    default:
      return false;
  }
}

}  // namespace R3D
