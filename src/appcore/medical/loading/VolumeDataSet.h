// The data set a DICOM volume writer fills: default rows made for the SOP class, then the image's
// geometry and one frame per slice (or per image) that refers to the caller's memory, never a
// copy of it.
#pragma once

#include <cstdint>
#include <vector>

#include "appcore/medical/loading/SimpleVolumeDataSetHelper.h"

class ZDBuffer2D;
class ZDVolume;

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {

class VolumeDataSet : public SimpleVolumeDataSetHelper {
 public:
  explicit VolumeDataSet(int32_t sopClass);
  ~VolumeDataSet() override;

  // Instance, creation and content dates of an image row; false for other rows.
  bool FillInstanceRow(InstanceDataRow* row);
  // Pixel description of the instance image from a buffer, frame count and row stride.
  bool SetGeometry(const ZDBuffer2D& description, int32_t frameCount, int32_t rowStride);
  // One frame per slice of the volume, each referring to the volume's memory.
  bool AddVolumeSlices(const ZDVolume& volume);
  // A frame at the next index whose items refer to the image's planes.
  bool AddFrameFromImage(const ZDBuffer2D& image);
  bool AddImages(const std::vector<const ZDBuffer2D*>& images);
  bool AddImageFrames(const std::vector<const ZDBuffer2D*>& images);
  // CT: the default window when none is set. X-Ray 3D: one frame per slice of the buffer set by
  // AddVolumeSlices.
  bool FillFramesFromBuffer(InstanceDataRow* row);
  // Frame 0 of the row becomes slice `index` of that buffer.
  bool SetSliceFrame(InstanceDataRow* row, int32_t index);

  std::vector<std::vector<double>>& SliceOrientations() { return m_orientations; }
  std::vector<std::vector<double>>& SlicePositions() { return m_positions; }

 private:
  ImageDataRow* Image() const;

  std::vector<std::vector<double>> m_orientations;
  std::vector<std::vector<double>> m_positions;
};

}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
