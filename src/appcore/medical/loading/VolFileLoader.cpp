/*
 * Connects the raw file reader to a medical object: Load binds the target only for the length of
 * the base class's read, during which the hooks create the volume, hand over the slices and
 * deliver the information with its voxel size invalid.
 */
#include "appcore/medical/loading/VolFileLoader.h"

bool VoruzoVolFileLoader::Load(const std::string& path, int bytesPerSample, bool isSigned,
                               VoruzoMedicalObject3DCallback* target) {
  m_target = target;
  m_signed = isSigned;
  m_cancelled.store(false);
  const bool loaded = target && CVolumeSerializer::Load(path, bytesPerSample, nullptr);
  m_target = nullptr;
  return loaded;
}

bool VoruzoVolFileLoader::Allocate(int32_t width, int32_t height, int32_t depth, int bits,
                                   void*) {
  if (Cancelled()) return false;
  // Widening the first factor keeps the product out of 32-bit arithmetic; 2048 x 2048 x 1024 is
  // exactly the limit and still passes.
  if (static_cast<int64_t>(width) * height * depth > kMaxVoxels) return false;
  return m_target->CreateVolume(width, height, depth, bits, m_signed);
}

bool VoruzoVolFileLoader::PutSlice(int32_t index, const uint8_t* data, size_t bytes) {
  if (Cancelled()) return false;
  return m_target->SetSlice(index, data, bytes);
}

bool VoruzoVolFileLoader::Finish() {
  for (double& size : m_information.voxelSize) size = 0.0;
  m_information.voxelSizeValid = false;
  return m_target->SetInformation(m_information);
}

bool VoruzoVolFileLoader::Abort() {
  if (m_target) m_target->Reset();
  return true;
}
