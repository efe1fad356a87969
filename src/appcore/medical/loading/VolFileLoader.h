// Loads a raw volume file (12-byte header, 16-bit samples in either byte order) into a medical
// object through the loader callback. A raw file carries no patient or geometry information:
// the object receives empty texts and a voxel size marked invalid.
#pragma once

#include <atomic>
#include <string>

#include "appcore/medical/MedicalObjectCallback.h"
#include "appcore/medical/VolumeInformation.h"
#include "image/RawVolumeFile.h"

class VoruzoVolFileLoader : public CVolumeSerializer {
 public:
  // Headers whose volume exceeds this many voxels are refused before anything is allocated.
  static constexpr int64_t kMaxVoxels = int64_t(4) << 30;

  // Binds the target, clears the cancel flag, reads the file; the target is unbound after.
  bool Load(const std::string& path, int bytesPerSample, bool isSigned,
            VoruzoMedicalObject3DCallback* target);
  void Cancel() { m_cancelled.store(true); }
  // A load's own cancel flag, also looked at by every hook (so that a cancel that came before
  // Load cleared the loader's flag still stops it); not owned, may be null.
  void SetCancelSource(const std::atomic<bool>* cancelled) { m_external = cancelled; }

  bool Allocate(int32_t width, int32_t height, int32_t depth, int bits, void* user) override;
  bool PutSlice(int32_t index, const uint8_t* data, size_t bytes) override;
  bool Finish() override;
  bool Abort() override;

 private:
  VoruzoMedicalObject3DCallback* m_target = nullptr;
  bool Cancelled() const { return m_cancelled.load() || (m_external && m_external->load()); }

  std::atomic<bool> m_cancelled{false};
  const std::atomic<bool>* m_external = nullptr;
  bool m_signed = false;
  VolumeInformation m_information;
};
