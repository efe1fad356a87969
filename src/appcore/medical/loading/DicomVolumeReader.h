// Reads a CT volume stored as DICOM files (a series of single-frame slices, or one multi-frame
// Enhanced CT or X-Ray 3D craniofacial file) through the program's own DICOM reader and delivers
// it slice by slice to a medical object's callback, straight into the volume's memory. Also
// reads the information of a volume without its voxels (file preview, context look-up).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "appcore/medical/MedicalObjectCallback.h"
#include "appcore/medical/VolumeInformation.h"
#include "appcore/medical/loading/SimpleVolumeDataSetHelper.h"
#include "appcore/medical/loading/VolumeLoadControl.h"

class VoruzoSimpleVolumeDataSetHelper
    : public ZenaraDental::DataModule::DataAdapterModule::SimpleVolumeDataSetHelper {
 public:
  // `control` (not owned, may be null) carries the load's cancel flag and message receiver.
  VoruzoSimpleVolumeDataSetHelper(const std::string& firstPath,
                                  VoruzoMedicalObject3DCallback* callback,
                                  VolumeLoadControl* control = nullptr);
  ~VoruzoSimpleVolumeDataSetHelper() override;

  // SOP class code of the file, 0 when unreadable; the one maker's Secondary Capture CT files
  // count as CT.
  static int32_t DetectSopClass(const std::string& path);
  // Number of frames of the first file's image (1 when absent), 0 on failure.
  int32_t ReadFirstInstance(const std::string& path);
  bool LoadSeries(const std::vector<std::string>& files);
  bool LoadMultiFrame(const std::string& path);
  // The first file's information; with `readEveryFile`, also the dose of every slice and the
  // geometry notes the load will give (the slices sorted and their stack planned).
  bool ReadSeriesInformation(const std::vector<std::string>& files, bool readEveryFile);
  bool ReadSeriesInformationAndComplete(const std::vector<std::string>& files,
                                        bool readEveryFile);
  bool ReadMultiFrameInformation(const std::string& path);
  bool ReadMultiFrameInformationAndComplete(const std::string& path);
  // The Frame of Reference UID of a CT or X-Ray 3D craniofacial series (the source of a volume
  // written back); false for any other series or when nothing valid was read.
  bool GetFrameOfReferenceUid(std::string& uid) const;
  // The same for any series row (null gives false).
  static bool FrameOfReferenceUidOf(const ZenaraDental::DataModule::SeriesDataRow* series,
                                    std::string& uid);

  // The information record of what was read.
  void BuildInformation(VolumeInformation& information) const;
  bool GetExposure(double& kvp, int& exposureTime, double& tubeCurrent, double& dose) const;
  bool GetVoxelSize(std::vector<double>& sizes) const;
  bool GetDefaultWindow(double& center, double& width) const;
  void GetRescale(double& slope, double& intercept) const;

  // Why the last load or read failed, for the user; empty when it did not or when it was
  // cancelled.
  const std::string& GetLastError() const { return m_lastError; }

  bool CreateVolume(int32_t columns, int32_t rows, int32_t frameCount, int32_t bitsStored,
                    const ZenaraDental::DataModule::NumberDataType<int>& pixelRepresentation)
      override;
  bool SetSlice(int32_t index, const void* data, size_t length) override;
  bool ReportFilterProgress(int32_t examined, int32_t count) override;
  void OnLoadCompleted() override;
  void OnLoadFailed() override;

 private:
  class DummyCallback : public VoruzoMedicalObject3DCallback {
   public:
    bool CreateVolume(int32_t, int32_t, int32_t, int, bool) override { return true; }
    bool SetSlice(int32_t, const void*, size_t) override { return true; }
    bool SetInformation(const VolumeInformation&) override { return true; }
    bool Reset() override { return true; }
  };

  bool Cancelled() const { return m_control->IsCancelled(); }
  void Post(const char* text, double value) const { m_control->Post(text, value); }
  bool Fail(const std::string& why);
  bool DeliverPlainSlices();
  bool DeliverResampledSlices();

  DummyCallback m_dummy;
  VoruzoMedicalObject3DCallback* m_target;
  VolumeLoadControl m_ownControl;
  VolumeLoadControl* m_control;
  double m_sliceCount = 0.0;
  int32_t m_slicesSet = 0;
  // Geometry of a series decided before the pixels: spacing along the normal, notes.
  double m_stackSpacing = 0.0;
  bool m_hasStackSpacing = false;
  // The frames of a multi-frame volume run against their slice normal: they are put into the
  // volume last frame first, so that the slices go along the normal as every volume's do.
  bool m_framesReversed = false;
  std::string m_geometryNotes;
  struct Plan;
  Plan* m_plan = nullptr;  // during LoadSeries only
};

// True for the SOP classes read as volumes: CT, Enhanced CT, X-Ray 3D craniofacial.
bool IsVolumeSopClass(const std::string& path);
// The series' files with its reference first: the first file of a volume's SOP class, the files
// before it (directory files, reports, other objects) left out. The list as it is when its
// first file is one, or when none is.
std::vector<std::string> WithVolumeReferenceFirst(const std::vector<std::string>& files);
// The quote-stripped text: between the first and the last apostrophe only when the text both
// starts and ends with one; otherwise the text itself ("O'Brien" stays "O'Brien").
std::string QuoteStrippedText(const std::string& text);
