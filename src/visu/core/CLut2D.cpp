#include "visu/core/CLut2D.h"

#include <vtkImageData.h>
#include <vtkLookupTable.h>
#include <vtkObjectFactory.h>
#include <vtkPointData.h>
#include <vtkUnsignedCharArray.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

constexpr double kSpan = 5000.0;                       // brightness span S
constexpr double kKnee = 4000.0 + kSpan / 2.0;         // c = 6500
constexpr double kE = 32767.0 - kKnee + 30.0;          // e = 26297
constexpr double kEpsilon = 2.220446e-16;

// The grey table of the 2D views. 16-bit slices are mapped through a table of every value the
// window can tell apart, filled by the toolkit's own mapping whenever the window changes, so each
// pixel costs one clamp and one copy instead of an index computation; other types go the
// toolkit's way. With a linear scale every value below the table range maps to one colour and
// every value above it to another, so the table only spans the range and one value either side,
// and the pixels are clamped into it.
class CLut2DTable : public vtkLookupTable {
 public:
  static CLut2DTable* New();
  vtkTypeMacro(CLut2DTable, vtkLookupTable);

  void MapScalarsThroughTable2(void* input, unsigned char* output, int inputDataType,
                               int numberOfValues, int inputIncrement,
                               int outputFormat) override {
    const bool wide = inputDataType == VTK_UNSIGNED_SHORT || inputDataType == VTK_SHORT;
    if (!wide || outputFormat < VTK_LUMINANCE || outputFormat > VTK_RGBA || this->IndexedLookup) {
      vtkLookupTable::MapScalarsThroughTable2(input, output, inputDataType, numberOfValues,
                                              inputIncrement, outputFormat);
      return;
    }
    const Cache& cache = Values(inputDataType, outputFormat);
    if (inputDataType == VTK_UNSIGNED_SHORT)
      GatherAny(static_cast<const uint16_t*>(input), 0, cache, output, numberOfValues,
                inputIncrement, outputFormat);
    else
      GatherAny(static_cast<const int16_t*>(input), 32768, cache, output, numberOfValues,
                inputIncrement, outputFormat);
  }

 private:
  struct Cache {
    std::atomic<vtkMTimeType> stamp{0};
    int first = 0;  // the value (plus the type's bias) of the first entry
    int last = -1;  // and of the last
    std::vector<unsigned char> values;
  };

  template <int Bytes, class T>
  static void Gather(const T* in, int bias, const Cache& cache, unsigned char* out, int count,
                     int step) {
    const unsigned char* table = cache.values.data() - static_cast<ptrdiff_t>(cache.first) * Bytes;
    const int first = cache.first, last = cache.last;
    auto entry = [&](T v) {
      return table + static_cast<ptrdiff_t>(std::clamp(v + bias, first, last)) * Bytes;
    };
    if (step == 1) {
      for (int i = 0; i < count; ++i, out += Bytes) std::memcpy(out, entry(in[i]), Bytes);
    } else {
      for (int i = 0; i < count; ++i, in += step, out += Bytes) std::memcpy(out, entry(*in), Bytes);
    }
  }

  template <class T>
  static void GatherAny(const T* in, int bias, const Cache& cache, unsigned char* out, int count,
                        int step, int format) {
    switch (format) {
      case VTK_LUMINANCE:
        Gather<1>(in, bias, cache, out, count, step);
        break;
      case VTK_LUMINANCE_ALPHA:
        Gather<2>(in, bias, cache, out, count, step);
        break;
      case VTK_RGB:
        Gather<3>(in, bias, cache, out, count, step);
        break;
      default:
        Gather<4>(in, bias, cache, out, count, step);
        break;
    }
  }

 protected:
  CLut2DTable() = default;

 private:
  // The values of the type (with its bias) that need an entry of their own.
  void NeededValues(int type, int& first, int& last) {
    first = 0;
    last = 65535;
    if (this->GetScale() != VTK_SCALE_LINEAR) return;
    const double bias = type == VTK_SHORT ? 32768.0 : 0.0;
    const double* range = this->GetTableRange();
    if (!(range[0] <= range[1])) return;
    // One value below the range stands for all below it, one above for all above it.
    const double low = std::clamp(std::ceil(range[0]) - 1.0 + bias, 0.0, 65535.0);
    const double high = std::clamp(std::floor(range[1]) + 1.0 + bias, 0.0, 65535.0);
    first = static_cast<int>(low);
    last = std::max(first, static_cast<int>(high));
  }

  // The entries of the type in the given format, rebuilt when the table changed.
  const Cache& Values(int type, int format) {
    const vtkMTimeType stamp = std::max(this->GetMTime(), this->Table->GetMTime());
    Cache& cache = m_cache[type == VTK_SHORT][format - 1];
    // The image filter maps row by row from several threads: the table is filled once.
    if (cache.stamp.load(std::memory_order_acquire) == stamp) return cache;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (cache.stamp.load(std::memory_order_relaxed) != stamp) {
      int first = 0, last = 0;
      NeededValues(type, first, last);
      const int bias = type == VTK_SHORT ? 32768 : 0;
      const int count = last - first + 1;
      cache.values.resize(static_cast<size_t>(count) * format);
      if (type == VTK_SHORT) {
        std::vector<int16_t> values(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) values[i] = static_cast<int16_t>(first + i - bias);
        vtkLookupTable::MapScalarsThroughTable2(values.data(), cache.values.data(), type, count,
                                                1, format);
      } else {
        std::vector<uint16_t> values(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) values[i] = static_cast<uint16_t>(first + i);
        vtkLookupTable::MapScalarsThroughTable2(values.data(), cache.values.data(), type, count,
                                                1, format);
      }
      cache.first = first;
      cache.last = last;
      cache.stamp.store(stamp, std::memory_order_release);
    }
    return cache;
  }

  std::mutex m_mutex;
  std::array<std::array<Cache, 4>, 2> m_cache;
};

vtkStandardNewMacro(CLut2DTable);

}  // namespace

CLut2D* CLut2D::Create(CVisuManager* owner) {
  auto* lut = new CLut2D(owner);
  lut->m_table = CLut2DTable::New();
  if (!lut->m_table) {
    delete lut;
    return nullptr;
  }
  // A grey ramp over the default window until an image gives the data range.
  lut->m_table->SetRampToLinear();
  lut->m_table->SetHueRange(0.0, 0.0);
  lut->m_table->SetSaturationRange(0.0, 0.0);
  lut->m_table->SetValueRange(0.0, 1.0);
  lut->ApplyWindow();
  lut->m_table->ForceBuild();
  return lut;
}

CLut2D::~CLut2D() {
  if (m_table) m_table->Delete();
}

bool CLut2D::Initialize(vtkImageData* image, double& slope, double& intercept, double& level,
                        double& width) {
  if (!SetRescaleSlope(slope)) return false;
  m_intercept = intercept;
  if (!SetRangeFromImage(image)) return false;
  SetLevelWidth(level, width);
  return true;
}

bool CLut2D::SetRescaleSlope(double slope) {
  if (std::fabs(slope) < kEpsilon) return false;
  m_slope = slope;
  return true;
}

bool CLut2D::SetRangeFromImage(vtkImageData* image) {
  if (!image || !m_table) return false;
  double range[2] = {0.0, 0.0};
  if (image->GetPointData() && image->GetPointData()->GetScalars())
    image->GetScalarRange(range);
  const double a = range[0] * m_slope + m_intercept;
  const double b = range[1] * m_slope + m_intercept;
  const double rmin = std::min(a, b), rmax = std::max(a, b);
  m_table->SetRampToLinear();
  m_table->SetTableRange(rmin, rmax);
  m_table->SetHueRange(0.0, 0.0);
  m_table->SetSaturationRange(0.0, 0.0);
  m_table->SetValueRange(0.0, 1.0);
  m_table->ForceBuild();
  m_rangeWidth = rmax - rmin + 1.0;
  m_rangeLow = rmin;
  m_width = m_rangeWidth;
  m_level = (rmin + rmax) / 2.0;
  return true;
}

void CLut2D::ApplyWindow() {
  if (!m_table) return;
  const double centre = 2.0 * (m_level - m_intercept);
  double lo = (centre - (m_width - 1.0)) / (2.0 * m_slope);
  double hi = (centre + (m_width - 1.0)) / (2.0 * m_slope);
  if (hi < lo) std::swap(lo, hi);  // a negative slope turns the window round
  m_table->SetTableRange(lo, hi);
}

namespace {
void SetValueRange(vtkLookupTable* table, double lo, double hi) {
  if (!table) return;
  table->SetValueRange(lo, hi);
  table->ForceBuild();
}
}  // namespace

void CLut2D::SetLevelWidth(double level, double width) {
  m_level = level;
  SetWidth(width);
}

void CLut2D::SetWidth(double w) {
  const double W = m_rangeWidth;
  if (W == 0.0 || w == 0.0) {
    SetContrast(0.5);
    return;
  }
  if (w <= W) {
    m_width = w;
    ApplyWindow();
    SetValueRange(m_table, 0.0, 1.0);
    return;
  }
  m_width = W;
  ApplyWindow();
  const double x = W / (2.0 * w);
  SetValueRange(m_table, 0.5 - x, 0.5 + x);
}

double CLut2D::GetWidth() const {
  if (!m_table) return m_rangeWidth;
  if (std::fabs(m_width) < kEpsilon) return 1.0;
  const double* v = m_table->GetValueRange();
  const double* t = m_table->GetTableRange();
  if (std::fabs(v[0]) < kEpsilon && std::fabs(v[1] - 1.0) < kEpsilon) return m_width;
  double d = v[1] - v[0];
  if (std::fabs(d) < kEpsilon) d = 0.001;
  return (t[1] - t[0] + 1.0) / d;
}

bool CLut2D::SetBrightness(double b) {
  if (!(b >= 0.0 && b <= 1.0)) return false;
  if (b < 0.1)
    m_level = kE * std::exp(b * std::log((kKnee - 32767.0 + kE) / kE) / 0.1) + (32767.0 - kE);
  else
    m_level = 4000.0 - (b - 0.1) * 2.0 * kSpan / 0.9 + kSpan / 2.0;
  ApplyWindow();
  return true;
}

double CLut2D::GetBrightness() const {
  if (m_level < -1000.0 - kSpan / 2.0) return 1.0;
  double d;
  if (m_level > kKnee)
    d = 0.1 * std::log((m_level - 32767.0 + kE) / kE) / std::log((kKnee - 32767.0 + kE) / kE);
  else
    d = 0.1 - (m_level - 4000.0 - kSpan / 2.0) * 0.9 / (2.0 * kSpan);
  return (d >= 0.0 && d <= 1.0) ? d : 0.5;
}

bool CLut2D::SetContrast(double k) {
  if (!(k >= 0.0 && k <= 1.0)) return false;
  const double W = m_rangeWidth;
  if (k < 0.5) {
    m_width = W;
    ApplyWindow();
    SetValueRange(m_table, 0.5 - k, 0.5 + k);
  } else {
    SetValueRange(m_table, 0.0, 1.0);
    m_width = W - 2.0 * (k - 0.5) * (W - 1.0);
    ApplyWindow();
  }
  return true;
}

double CLut2D::GetContrast() const {
  const double W = m_rangeWidth;
  if (!m_table || W <= 1.0) return 0.5;
  const double lo = m_table->GetValueRange()[0];
  if (std::fabs(lo) > kEpsilon) return 0.5 - lo;
  return (W - m_width) / (2.0 * (W - 1.0)) + 0.5;
}

void ConvertLegacyBrightness(const double& in, double& out) { out = in * 0.9 + 0.1; }
