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
#include <cstring>
#include <mutex>
#include <vector>

namespace {

constexpr double kSpan = 5000.0;                       // brightness span S
constexpr double kKnee = 4000.0 + kSpan / 2.0;         // c = 6500
constexpr double kE = 32767.0 - kKnee + 30.0;          // e = 26297
constexpr double kEpsilon = 2.220446e-16;

// The grey table of the 2D views. 16-bit slices are mapped through a table of all 65536 values,
// filled by the toolkit's own mapping whenever the window changes, so each pixel costs one copy
// instead of an index computation; other types go the toolkit's way.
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
    const unsigned char* table = AllValues(inputDataType, outputFormat);
    if (inputDataType == VTK_UNSIGNED_SHORT)
      Gather(static_cast<const uint16_t*>(input), 0, table, output, numberOfValues,
             inputIncrement, outputFormat);
    else
      Gather(static_cast<const int16_t*>(input), 32768, table, output, numberOfValues,
             inputIncrement, outputFormat);
  }

 private:
  template <class T>
  static void Gather(const T* in, int bias, const unsigned char* table, unsigned char* out,
                     int count, int step, int format) {
    switch (format) {
      case VTK_LUMINANCE:
        for (int i = 0; i < count; ++i, in += step) out[i] = table[*in + bias];
        break;
      case VTK_RGBA:
        for (int i = 0; i < count; ++i, in += step, out += 4)
          std::memcpy(out, table + 4 * static_cast<size_t>(*in + bias), 4);
        break;
      case VTK_RGB:
        for (int i = 0; i < count; ++i, in += step, out += 3)
          std::memcpy(out, table + 3 * static_cast<size_t>(*in + bias), 3);
        break;
      default:
        for (int i = 0; i < count; ++i, in += step, out += 2)
          std::memcpy(out, table + 2 * static_cast<size_t>(*in + bias), 2);
        break;
    }
  }

 protected:
  CLut2DTable() = default;

 private:
  // Every value of the type mapped in the given format, rebuilt when the table changed.
  const unsigned char* AllValues(int type, int format) {
    const vtkMTimeType stamp = std::max(this->GetMTime(), this->Table->GetMTime());
    Cache& cache = m_cache[type == VTK_SHORT][format - 1];
    // The image filter maps row by row from several threads: the table is filled once.
    if (cache.stamp.load(std::memory_order_acquire) == stamp) return cache.values.data();
    std::lock_guard<std::mutex> lock(m_mutex);
    if (cache.stamp.load(std::memory_order_relaxed) != stamp) {
      std::vector<uint16_t> all(65536);
      for (int v = 0; v < 65536; ++v)
        all[v] = static_cast<uint16_t>(v - (type == VTK_SHORT ? 32768 : 0));
      cache.values.resize(65536 * static_cast<size_t>(format));
      vtkLookupTable::MapScalarsThroughTable2(all.data(), cache.values.data(), type, 65536, 1,
                                              format);
      cache.stamp.store(stamp, std::memory_order_release);
    }
    return cache.values.data();
  }

  struct Cache {
    std::atomic<vtkMTimeType> stamp{0};
    std::vector<unsigned char> values;
  };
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
