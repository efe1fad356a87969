#include "appcore/medical/loading/VolumeLoadThread.h"

#include <atomic>

#include "appcore/medical/MedicalObject3D.h"
#include "appcore/medical/MedicalObjectRegistry.h"
#include "appcore/medical/loading/VolumeLoadingJob.h"

struct VolumeLoadThread::Shared {
  VolumeLoadingJob job;
  std::atomic<bool> running{false};
  std::atomic<bool> cancelled{false};
};

VolumeLoadThread::VolumeLoadThread(GuiPoster poster) : m_poster(std::move(poster)) {}

VolumeLoadThread::~VolumeLoadThread() {
  Cancel();
  Join();
}

bool VolumeLoadThread::IsRunning() const { return m_shared && m_shared->running.load(); }

void VolumeLoadThread::Join() {
  if (m_thread.joinable()) m_thread.join();
}

void VolumeLoadThread::Cancel() {
  if (!m_shared) return;
  m_shared->cancelled.store(true);
  m_shared->job.Cancel();
}

bool VolumeLoadThread::Start(const std::vector<std::string>& files, ProgressHandler progress,
                             DoneHandler done, SeriesChoice choice) {
  if (IsRunning() || files.empty()) return false;
  Join();
  // The previous object (and its displayed volume) goes here, on the GUI thread, before the new
  // one takes the single volume.
  // The same file opened again is loaded afresh: its volume is on display and must not be
  // refilled under the views from the loading thread.
  const std::string name = files.front();
  RemoveMedicalObject(name);
  ReleaseFirstMedicalObject();
  VoruzoMedicalObject3D* object = GetOrCreateMedicalObject(name);
  if (!object) return false;

  auto shared = std::make_shared<Shared>();
  m_shared = shared;
  shared->running.store(true);
  GuiPoster poster = m_poster;
  shared->job.SetMessageSink([poster, progress](const std::string& text, double value) {
    if (progress) poster([progress, text, value] { progress(text, value); });
  });
  m_thread = std::thread([shared, poster, done, files, object, name, choice] {
    const bool loaded = shared->job.Load(object, files, choice);
    VolumeLoadResult result;
    if (shared->cancelled.load() || shared->job.IsCancelled()) {
      result.outcome = 0;
    } else if (loaded) {
      result.outcome = 1;
    } else {
      result.outcome = -1;
      result.message = shared->job.GetDicomError();
      if (result.message.empty()) result.message = "The file could not be read as a volume.";
    }
    shared->running.store(false);
    poster([result, done, object, name]() mutable {
      // GUI thread: the filled buffer goes to the renderer here, never on the loading thread.
      if (result.outcome == 1 && FindMedicalObject(name) == object && object->HandOverVolume()) {
        result.name = GetMedicalObjectName(object);
        result.notes = object->GetGeometryNotes();
      } else {
        if (result.outcome == 1) {
          result.outcome = -1;
          result.message = "The volume could not be shown.";
        }
        if (FindMedicalObject(name) == object) RemoveMedicalObject(name);
      }
      if (done) done(result);
    });
  });
  return true;
}
