// What the loading thread runs to fill a medical object from the files the user chose: the
// DICOM reader first, the raw volume file loader when that fails; cancellable from the GUI
// thread while either runs. One job per load.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "appcore/medical/loading/SeriesChoice.h"
#include "appcore/medical/loading/VolumeLoadControl.h"

class VoruzoMedicalObject3D;
class VoruzoMedicalObject3DInfo;
class VoruzoMedicalObject3DCallback;
class VoruzoVolFileLoader;

class VolumeLoadingJob {
 public:
  VolumeLoadingJob();
  ~VolumeLoadingJob();
  VolumeLoadingJob(const VolumeLoadingJob&) = delete;
  VolumeLoadingJob& operator=(const VolumeLoadingJob&) = delete;

  // Loading thread. True when the DICOM read succeeded, or the raw read did and no cancel came.
  // `choice` says how the user chose the files: which of the folder's series is the volume.
  // A DICOM read refused drops the last sort of the process, so that the next load reads the
  // files again.
  bool Load(VoruzoMedicalObject3DCallback* object, const std::vector<std::string>& files,
            SeriesChoice choice = SeriesChoice::ByFile);
  bool LoadDicom(VoruzoMedicalObject3DCallback* object, const std::vector<std::string>& files,
                 SeriesChoice choice = SeriesChoice::ByFile);
  bool LoadVolumeFile(VoruzoMedicalObject3DCallback* object, const std::string& path);
  // GUI thread: stops the read that runs, and any that would start later in this job.
  void Cancel();
  bool IsCancelled() const;

  // Progress messages of the readers (called on the loading thread).
  void SetMessageSink(VolumeLoadControl::MessageSink sink);
  // Why the DICOM attempt failed (for the user when the raw attempt fails too); empty after a
  // cancel.
  const std::string& GetDicomError() const { return m_dicomError; }

 private:
  void SetState(int state);
  // Sets the state for one attempt and back to idle however the attempt ends.
  class StateGuard {
   public:
    StateGuard(VolumeLoadingJob& job, int state) : m_job(job) { m_job.SetState(state); }
    ~StateGuard() { m_job.SetState(0); }
    StateGuard(const StateGuard&) = delete;
    StateGuard& operator=(const StateGuard&) = delete;

   private:
    VolumeLoadingJob& m_job;
  };

  int m_state = 0;  // 0 idle, 1 raw volume file, 2 DICOM
  bool m_cancelled = false;
  std::unique_ptr<VoruzoVolFileLoader> m_loader;
  VolumeLoadControl m_control;
  mutable std::mutex m_cancelLock;
  std::mutex m_stateLock;
  std::string m_dicomError;
};

// The information of a DICOM volume without its voxels, into an information-only object, the
// files chosen as `choice` says (as the load will take them).
bool ReadDicomVolumeInformation(VoruzoMedicalObject3DInfo* object,
                                const std::vector<std::string>& files, bool readEveryFile,
                                SeriesChoice choice = SeriesChoice::ByFile);
