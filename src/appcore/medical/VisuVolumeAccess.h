// What a medical object drives of the one displayed volume, and the process-wide provider that
// hands that single volume to one holder at a time. The visualisation library's volume plugs in
// through a provider of its own; until one is installed, the provider keeps the voxels in memory
// (MemoryVisuVolume), so that loading works and is tested without a display.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Geometry and display defaults handed to the volume once it is filled.
struct VisuVolumeData {
  double voxelSize[3] = {0.0, 0.0, 0.0};
  double orientation[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
  double position[3] = {0.0, 0.0, 0.0};
  double rescaleSlope = 1.0;
  double rescaleIntercept = 0.0;
  double windowCenter = 0.0;
  double windowWidth = 1.0;
  std::string colourSetPath;
  std::string visualContextPath;
  // The visual context itself; used in place of the file when not empty.
  std::string visualContextText;
};

class IVisuVolume {
 public:
  virtual ~IVisuVolume() = default;
  // Empties the voxel memory.
  virtual void ResetVolumeMemory() = 0;
  // A voxel buffer of these dimensions (a depth below 2 becomes 2); false when refused.
  virtual bool AllocateVolumeBuffer(int32_t width, int32_t height, int32_t depth,
                                    int bytesPerVoxel, int bits, bool isSigned) = 0;
  // Copies one slice into its place; false for a null pointer, an index outside the depth or a
  // length other than one slice. A pointer equal to the slice's own memory is not copied.
  virtual bool SetVolumeSlice(int32_t index, const void* data, size_t length) = 0;
  // The memory of slice `index` in the buffer; null without buffer, outside the depth, or when
  // a slice is not exactly `length` bytes.
  virtual void* GetVolumeSliceMemory(int32_t index, size_t length) = 0;
  // Hands the filled buffer to the renderer (GUI thread).
  virtual bool LoadVolumeBuffer() = 0;
  virtual bool ReleaseVolumeBuffer() = 0;
  virtual bool SetVolumeData(const VisuVolumeData& data) = 0;
  // Reslices the whole volume isotropically; false for a spacing not above 0.
  virtual bool ReformatVolume(double spacing, const std::string& text, double matrix[16],
                              std::vector<std::array<double, 3>>& points,
                              std::vector<std::array<double, 6>>& orientations) = 0;
  // The volume's current visual context (views, objects) as text; false when it has none.
  virtual bool SaveVisualContext(std::string& text) {
    text.clear();
    return false;
  }
};

// Hands out the single displayed volume.
class IVisuVolumeProvider {
 public:
  virtual ~IVisuVolumeProvider() = default;
  // The volume with one more reference; null while another holder has it.
  virtual IVisuVolume* Acquire() = 0;
  // Drops one reference.
  virtual void Release(IVisuVolume* volume) = 0;
};

// Installs the provider (not owned; it must outlive every medical object). Null restores the
// built-in memory provider.
void SetVisuVolumeProvider(IVisuVolumeProvider* provider);
IVisuVolume* AcquireDisplayedVolume();
void ReleaseDisplayedVolume(IVisuVolume* volume);

// Holder of one volume reference, released when the holder goes.
class VisuVolumeHandler {
 public:
  VisuVolumeHandler() = default;
  explicit VisuVolumeHandler(IVisuVolume* volume) : m_volume(volume) {}
  VisuVolumeHandler(const VisuVolumeHandler&) = delete;
  VisuVolumeHandler& operator=(const VisuVolumeHandler&) = delete;
  ~VisuVolumeHandler() {
    if (m_volume) ReleaseDisplayedVolume(m_volume);
  }
  IVisuVolume* Get() const { return m_volume; }
  IVisuVolume* operator->() const { return m_volume; }
  explicit operator bool() const { return m_volume != nullptr; }

 private:
  IVisuVolume* m_volume = nullptr;
};

// The default colour set of a device (manufacturer, model); empty when none. The rendering
// manager installs it; without one every device has none.
using ColourSetPathResolver = std::function<std::string(const std::string&, const std::string&)>;
void SetColourSetPathResolver(ColourSetPathResolver resolver);
std::string DefaultColourSetPath(const std::string& manufacturer, const std::string& model);
