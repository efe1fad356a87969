// A displayed volume that only keeps its voxels in memory: the built-in provider's volume, used
// where no visualisation library volume is installed (headless tools, tests).
#pragma once

#include <cstdint>
#include <memory>

#include "appcore/medical/VisuVolumeAccess.h"
#include "image/ZDBuffer.h"

class MemoryVisuVolume : public IVisuVolume {
 public:
  // Buffers above this many bytes are refused (a crafted header never reaches the allocator).
  static constexpr uint64_t kMaxBufferBytes = uint64_t(16) << 30;

  void ResetVolumeMemory() override;
  bool AllocateVolumeBuffer(int32_t width, int32_t height, int32_t depth, int bytesPerVoxel,
                            int bits, bool isSigned) override;
  bool SetVolumeSlice(int32_t index, const void* data, size_t length) override;
  void* GetVolumeSliceMemory(int32_t index, size_t length) override;
  bool LoadVolumeBuffer() override;
  bool ReleaseVolumeBuffer() override;
  bool SetVolumeData(const VisuVolumeData& data) override;
  bool ReformatVolume(double spacing, const std::string& text, double matrix[16],
                      std::vector<std::array<double, 3>>& points,
                      std::vector<std::array<double, 6>>& orientations) override;
  // The text last handed over with the volume data.
  bool SaveVisualContext(std::string& text) override;

  int32_t Width() const { return m_width; }
  int32_t Height() const { return m_height; }
  int32_t Depth() const { return m_depth; }
  int BytesPerVoxel() const { return m_bytesPerVoxel; }
  int Bits() const { return m_bits; }
  bool IsSigned() const { return m_signed; }
  bool IsLoaded() const { return m_loaded; }
  const uint8_t* Voxels() const { return m_voxels.GetData(); }
  uint64_t SliceBytes() const {
    return static_cast<uint64_t>(m_width) * m_height * m_bytesPerVoxel;
  }
  const VisuVolumeData& Data() const { return m_data; }

 private:
  // Zero-filled when laid out, so that a slice the loader never fills reads 0.
  ZDMemory m_voxels{true};
  int32_t m_width = 0, m_height = 0, m_depth = 0;
  int m_bytesPerVoxel = 2, m_bits = 16;
  bool m_signed = false;
  bool m_loaded = false;
  VisuVolumeData m_data;
};
