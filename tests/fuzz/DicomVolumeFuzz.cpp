// libFuzzer target of the DICOM volume reader: any bytes are read as a volume file, a
// multi-frame one through its functional groups (each frame placed, measured and rescaled, the
// stack checked, planned and delivered, resampled where its frames leave their line), a single
// slice as a series of one, and as the information the file preview reads; then listed beside a
// copy of itself, as a folder chosen that holds one series twice, whose sort decides which of
// its files make the volume. A volume is never larger than the bound below; the loader's answer is a volume
// or a refusal, never a fault.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzInput.h"
#include "appcore/medical/MedicalObjectCallback.h"
#include "appcore/medical/loading/DicomVolumeReader.h"
#include "appcore/medical/loading/VolumeLoadingJob.h"

namespace {

// Keeps the volume in memory it gives the reader, slice by slice, as the displayed volume does.
class Volume : public VoruzoMedicalObject3DCallback {
 public:
  bool CreateVolume(int32_t width, int32_t height, int32_t depth, int bits, bool) override {
    const uint64_t bytes = bits <= 8 ? 1 : 2;
    m_sliceBytes = static_cast<uint64_t>(width > 0 ? width : 0) * (height > 0 ? height : 0) * bytes;
    const uint64_t slices = depth > 0 ? static_cast<uint64_t>(depth) : 0;
    if (m_sliceBytes == 0 || m_sliceBytes * slices > (uint64_t{64} << 20)) return false;
    m_voxels.assign(m_sliceBytes * slices, 0);
    m_depth = static_cast<int32_t>(slices);
    return true;
  }
  bool SetSlice(int32_t index, const void* data, size_t length) override {
    if (index < 0 || index >= m_depth || length != m_sliceBytes) return false;
    uint8_t* slice = m_voxels.data() + static_cast<size_t>(index) * m_sliceBytes;
    if (data != slice) std::copy_n(static_cast<const uint8_t*>(data), length, slice);
    return true;
  }
  void* GetSliceMemory(int32_t index, size_t length) override {
    if (index < 0 || index >= m_depth || length != m_sliceBytes) return nullptr;
    return m_voxels.data() + static_cast<size_t>(index) * m_sliceBytes;
  }
  bool SetInformation(const VolumeInformation&) override { return true; }
  bool Reset() override {
    m_voxels.clear();
    m_depth = 0;
    return true;
  }

 private:
  std::vector<uint8_t> m_voxels;
  uint64_t m_sliceBytes = 0;
  int32_t m_depth = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzzinput::WriteFile("volume.dcm", data, size);
  {
    Volume volume;
    VoruzoSimpleVolumeDataSetHelper reader(path, &volume);
    const int32_t frames = reader.ReadFirstInstance(path);
    if (reader.ReadsAsMultiFrame(frames, {path}))
      reader.LoadMultiFrame(path);
    else if (frames == 1)
      reader.LoadSeries({path});
  }
  VoruzoSimpleVolumeDataSetHelper information(path, nullptr);
  if (information.ReadFirstInstance(path) >= 1) information.ReadMultiFrameInformationAndComplete(path);
  {
    const std::string copy = fuzzinput::WriteFile("volume-copy.dcm", data, size);
    Volume volume;
    VolumeLoadingJob job;
    job.LoadDicom(&volume, {path, copy}, SeriesChoice::ByFolder);
  }
  return 0;
}
