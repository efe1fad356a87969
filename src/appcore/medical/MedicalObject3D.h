// The medical object of a loaded CT volume: fills the one displayed volume through the loader
// callback and hands its geometry and display defaults to it.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "appcore/medical/MedicalObject3DInfo.h"
#include "appcore/medical/VisuVolumeAccess.h"

class VoruzoMedicalObject3D : public VoruzoMedicalObject3DInfo {
 public:
  // Takes the single displayed volume (none while another object holds it).
  VoruzoMedicalObject3D();
  // Empties the voxel buffer, then the holder drops the reference.
  ~VoruzoMedicalObject3D() override;

  bool CreateVolume(int32_t width, int32_t height, int32_t depth, int bits,
                    bool isSigned) override;
  bool SetSlice(int32_t index, const void* data, size_t length) override;
  void* GetSliceMemory(int32_t index, size_t length) override;
  // Keeps the information; the filled buffer waits for HandOverVolume on the GUI thread.
  bool SetInformation(const VolumeInformation& information) override;
  bool Reset() override;

  // GUI thread, once a load completed: hands the filled buffer to the renderer, then the
  // geometry and display defaults. False without volume or complete load.
  bool HandOverVolume();
  bool IsVolumeComplete() const { return m_complete; }

  // Geometry, rescale, window, the device's colour set and the visual context to the volume.
  bool UpdateVisuVolume();
  bool LoadVisualContext(const std::string& path);
  const std::string& GetVisualContextPath() const { return m_visualContextPath; }
  // Keeps the visual context given as text (in place of a file) and re-initialises the volume
  // from the geometry and that text; false without volume or when the volume refuses it.
  bool SetVisuContext(const std::string& text);
  // The volume's current visual context as text; false (empty) without volume.
  bool SaveVisuContext(std::string& text) const;

  // Reslices the whole volume isotropically at `spacing` (mm) along the oriented planes (and the
  // crop box) of its visual context; see the views' reformat command. On success the voxel size,
  // the caller's window, one position and orientation per new slice and the mapping matrix
  // follow the new grid, which the displayed volume then shows in millimetres. False, with
  // nothing changed, for a spacing not above 0, without volume, or when the reslice fails.
  bool ReformatVolume(double spacing, const std::string& text, double windowCenter,
                      double windowWidth, std::vector<std::array<double, 3>>& positions,
                      std::vector<std::array<double, 6>>& orientations, double matrix[16]);

  IVisuVolume* GetVisuVolume() const { return m_volume.Get(); }

 private:
  VisuVolumeHandler m_volume;
  std::string m_visualContextPath;
  std::string m_visualContextText;
  bool m_complete = false;
};
