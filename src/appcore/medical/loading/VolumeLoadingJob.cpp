#include "appcore/medical/loading/VolumeLoadingJob.h"

#include "appcore/medical/MedicalObject3D.h"
#include "appcore/medical/loading/DicomVolumeReader.h"
#include "appcore/medical/loading/VolFileLoader.h"

using ZenaraDental::DataModule::DataAdapterModule::SimpleVolumeDataSetHelper;

namespace {

// The files in the order they are read, the file the load starts from first: the series'
// reference (WithVolumeReferenceFirst), but for a chosen file that is there and does not open.
// Which series was chosen cannot be known without reading it, so the load starts from it, to
// be refused naming it, never from another series' file. A chosen file that opens but does not
// read (cut short, damaged) is none of any series and goes behind the reference, as before.
std::vector<std::string> LoadOrder(const std::vector<std::string>& files, SeriesChoice choice) {
  if (choice == SeriesChoice::ByFile &&
      !ZenaraDental::DataModule::DataAdapterModule::UnopenedFileRefusal(files.front()).empty())
    return files;
  return WithVolumeReferenceFirst(files);
}

}  // namespace

VolumeLoadingJob::VolumeLoadingJob() : m_loader(std::make_unique<VoruzoVolFileLoader>()) {
  m_loader->SetCancelSource(m_control.CancelFlag());
}
VolumeLoadingJob::~VolumeLoadingJob() = default;

void VolumeLoadingJob::SetState(int state) {
  std::lock_guard<std::mutex> guard(m_stateLock);
  m_state = state;
}

void VolumeLoadingJob::SetMessageSink(VolumeLoadControl::MessageSink sink) {
  m_control.SetMessageSink(std::move(sink));
}

bool VolumeLoadingJob::IsCancelled() const {
  std::lock_guard<std::mutex> guard(m_cancelLock);
  return m_cancelled;
}

bool VolumeLoadingJob::Load(VoruzoMedicalObject3DCallback* object,
                            const std::vector<std::string>& files, SeriesChoice choice) {
  if (IsCancelled() || files.empty() || !object) return false;
  if (LoadDicom(object, files, choice)) return true;
  if (IsCancelled()) return false;
  const bool loaded = LoadVolumeFile(object, files.front());
  return !IsCancelled() && loaded;
}

bool VolumeLoadingJob::LoadDicom(VoruzoMedicalObject3DCallback* object,
                                 const std::vector<std::string>& files, SeriesChoice choice) {
  StateGuard state(*this, 2);
  m_dicomError.clear();
  if (files.empty()) return false;
  try {
    // A directory file beside the slices never stands for the series.
    const std::vector<std::string> series = LoadOrder(files, choice);
    VoruzoSimpleVolumeDataSetHelper reader(series.front(), object, &m_control);
    reader.SetSeriesChoice(choice);
    const int32_t frames = reader.ReadFirstInstance(series.front());
    bool loaded = false;
    if (reader.ReadsAsMultiFrame(frames, series))
      loaded = reader.LoadMultiFrame(series.front());
    else if (frames > 0)
      loaded = reader.LoadSeries(series);
    if (!loaded && !m_control.IsCancelled()) {
      m_dicomError = reader.GetLastError();
      // The user answers a refusal by mending the files and loading them again: that load reads
      // them afresh, whatever the memo of their last sort would still take for unchanged (a
      // change it cannot see: the files of a disc whose clock steps by two seconds).
      SimpleVolumeDataSetHelper::ForgetLastSort();
    }
    return loaded;
  } catch (...) {
    m_dicomError = "The DICOM files could not be read.";
    SimpleVolumeDataSetHelper::ForgetLastSort();
    return false;
  }
}

bool VolumeLoadingJob::LoadVolumeFile(VoruzoMedicalObject3DCallback* object,
                                      const std::string& path) {
  StateGuard state(*this, 1);
  try {
    return m_loader->Load(path, 2, false, object);
  } catch (...) {
    return false;
  }
}

void VolumeLoadingJob::Cancel() {
  std::lock_guard<std::mutex> cancel(m_cancelLock);
  int state;
  {
    std::lock_guard<std::mutex> guard(m_stateLock);
    state = m_state;
  }
  // Both readers are told whatever the state says, so a reader that starts right after this
  // still sees the cancel.
  m_loader->Cancel();
  m_control.Cancel();
  if (state == 2) m_control.Post("Ready", -1);
  m_cancelled = true;
}

bool ReadDicomVolumeInformation(VoruzoMedicalObject3DInfo* object,
                                const std::vector<std::string>& files, bool readEveryFile,
                                SeriesChoice choice) {
  if (files.empty() || !object) return false;
  const std::vector<std::string> series = LoadOrder(files, choice);
  VoruzoSimpleVolumeDataSetHelper reader(series.front(), object);
  reader.SetSeriesChoice(choice);
  const int32_t frames = reader.ReadFirstInstance(series.front());
  if (reader.ReadsAsMultiFrame(frames, series))
    return reader.ReadMultiFrameInformationAndComplete(series.front());
  if (frames > 0) return reader.ReadSeriesInformationAndComplete(series, readEveryFile);
  return false;
}
