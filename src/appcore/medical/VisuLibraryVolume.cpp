#include "appcore/medical/VisuLibraryVolume.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>

#include "common/RegularFile.h"
#include "visu/core/CVisuVolume.h"

namespace {

// The largest visual context file read: an analysis holding as many objects as the program
// shows stays under 4 MB.
constexpr uint64_t kMaxVisualContextBytes = 8 * 1024 * 1024;

// One creation of the library's volume, driven through the loader protocol.
class VisuLibraryVolume : public IVisuVolume {
 public:
  explicit VisuLibraryVolume(CVisuVolume* volume) : m_volume(volume) {}
  CVisuVolume* Volume() const { return m_volume; }

  void ResetVolumeMemory() override {
    m_buffer = m_volume->ResetVolumeMemory();
    m_sliceBytes = 0;
    m_depth = 0;
  }
  bool AllocateVolumeBuffer(int32_t width, int32_t height, int32_t depth, int bytesPerVoxel,
                            int bits, bool isSigned) override {
    if (!m_buffer) m_buffer = m_volume->ResetVolumeMemory();
    if (!m_buffer || width <= 0 || height <= 0 || depth < 0) return false;
    const int32_t grid = depth < 2 ? 2 : depth;
    const unsigned __int128 bytes =
        static_cast<unsigned __int128>(width) * height * grid * bytesPerVoxel;
    if (bytes > (uint64_t(16) << 30)) return false;
    if (!m_volume->AllocateVolumeBuffer(m_buffer, width, height, depth, bytesPerVoxel, bits,
                                        isSigned) ||
        !m_buffer->voxels)
      return false;
    TakeLayoutOfBuffer();
    return true;
  }
  bool SetVolumeSlice(int32_t index, const void* data, size_t length) override {
    if (!m_buffer || !data || index < 0 || index >= m_depth || length != m_sliceBytes) return false;
    if (data == GetVolumeSliceMemory(index, length)) return true;
    return m_volume->SetVolumeSlice(m_buffer, index, data, static_cast<int64_t>(length));
  }
  void* GetVolumeSliceMemory(int32_t index, size_t length) override {
    if (!m_inPlace || !m_buffer || !m_buffer->voxels || index < 0 || index >= m_depth ||
        length != m_sliceBytes)
      return nullptr;
    return m_buffer->voxels + m_sliceBytes * static_cast<uint64_t>(index);
  }
  bool LoadVolumeBuffer() override { return m_buffer && m_volume->LoadVolumeBuffer(m_buffer); }
  bool ReleaseVolumeBuffer() override {
    const bool released = m_buffer && m_volume->ReleaseVolumeBuffer(m_buffer);
    m_buffer = nullptr;
    m_sliceBytes = 0;
    m_depth = 0;
    return released;
  }
  bool SetVolumeData(const VisuVolumeData& data) override {
    double slope = data.rescaleSlope, intercept = data.rescaleIntercept;
    double centre = data.windowCenter, width = data.windowWidth;
    // The visual context comes as the file that holds it.
    std::string context = data.visualContextText;
    // Only a regular file of a context's size is read (a pipe would block the open, a device
    // might never end); any other is read as no context, as a missing one is.
    if (context.empty() && !data.visualContextPath.empty())
      ZenaraDental::ReadRegularFile(data.visualContextPath, context, kMaxVisualContextBytes);
    return m_volume->SetVolumeData(data.voxelSize, data.orientation, data.position, slope,
                                   intercept, centre, width, data.colourSetPath, context);
  }
  bool SaveVisualContext(std::string& text) override {
    text.clear();
    return m_volume->SaveContext(text);
  }
  bool ReformatVolume(double spacing, const std::string& text, double* matrix,
                      std::vector<std::array<double, 3>>& points,
                      std::vector<std::array<double, 6>>& orientations) override {
    if (matrix == nullptr) return false;
    CVisuPointList positions;
    std::vector<std::array<double, 6>> records;
    if (!m_volume->ReformatVolume(spacing, text, matrix, positions, records)) return false;
    // The buffer now holds the new grid: slices are of its size and count.
    TakeLayoutOfBuffer();
    points.clear();
    for (const CVisuPoint& p : positions) points.push_back({p.x, p.y, p.z});
    orientations = records;
    return true;
  }

 private:
  // Slice size, depth and in-place filling from the buffer's present layout.
  void TakeLayoutOfBuffer() {
    int32_t dims[3] = {0, 0, 0};
    const bool known = m_buffer && m_buffer->voxels && GetRegisteredDimensions(m_buffer, dims) &&
                       dims[0] > 0 && dims[1] > 0 && dims[2] > 0;
    if (!known) {
      m_sliceBytes = 0;
      m_depth = 0;
      m_inPlace = false;
      return;
    }
    const uint64_t rowBytes = static_cast<uint64_t>(dims[0]) * m_buffer->GetStorageBytes();
    m_sliceBytes = rowBytes * static_cast<uint64_t>(dims[1]);
    m_depth = dims[2];
    // Slices are filled in place only where they lie one after the other without padding.
    m_inPlace = m_buffer->stride == static_cast<int64_t>(rowBytes) && m_buffer->height == dims[1];
  }

  CVisuVolume* m_volume;
  CVolumeBuffer* m_buffer = nullptr;
  uint64_t m_sliceBytes = 0;
  int32_t m_depth = 0;
  bool m_inPlace = false;
};

class Provider : public IVisuVolumeProvider {
 public:
  IVisuVolume* Acquire() override {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_current) return nullptr;
    CVisuVolume* volume = CreateVisuVolume();
    if (!volume) return nullptr;
    m_current = std::make_unique<VisuLibraryVolume>(volume);
    return m_current.get();
  }
  void Release(IVisuVolume* volume) override {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_current || volume != m_current.get()) return;
    ReleaseVisuVolume(m_current->Volume());
    m_current.reset();
  }

 private:
  std::mutex m_mutex;
  std::unique_ptr<VisuLibraryVolume> m_current;
};

}  // namespace

IVisuVolumeProvider& VisuLibraryVolumeProvider() {
  static Provider provider;
  return provider;
}
