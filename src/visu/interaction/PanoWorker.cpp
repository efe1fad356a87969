/*
 * Computes sections of registered objects with a panoramic surface on a background thread and
 * caches them per object key and curve offset. MakePanoJob() copies what the thread needs into a
 * job, AddJob() registers it, and Run() walks the offsets around the centre, with ComputeAt()
 * filling the cache that GetResult() reads. Results and generations sit under m_mutex, jobs under
 * m_jobsMutex, and the prepared curves belong to the worker thread without a lock. A generation
 * number per key ties each section to the geometry it was made from, so InvalidateObject() also
 * disowns work still in progress.
 */
#include "visu/interaction/PanoWorker.h"

#include <chrono>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <vtkAlgorithm.h>
#include <vtkAlgorithmOutput.h>
#include <vtkDoubleArray.h>
#include <vtkImageData.h>
#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkTrivialProducer.h>

#include "visu/interaction/Intersector.h"
#include "visu/interaction/IntersectorInfo.h"
#include "visu/pipelines/PipelineCurved.h"

// --- AsyncWorker --------------------------------------------------------------------------

AsyncWorker::~AsyncWorker() { Stop(); }

// The old thread is joined before Clear(), because the prepared curves are dropped only when no
// thread runs. Registered jobs survive a restart, since Clear() leaves them alone.
void AsyncWorker::Start() {
  Stop();
  Clear();
  {
    std::lock_guard<std::mutex> lock(m_wakeMutex);
    m_woken = false;
  }
  m_thread = std::thread([this] { Run(); });
}

void AsyncWorker::Stop() {
  // The flag goes up before the wake-up, so a loop roused by Wake() already sees the stop. It is
  // lowered only after the join; earlier, the loop could miss it and the join would hang.
  m_stop.store(true);
  Wake();
  if (m_thread.joinable()) m_thread.join();
  m_stop.store(false);
  std::lock_guard<std::mutex> lock(m_wakeMutex);
  m_woken = false;
}

bool AsyncWorker::WaitFor(int milliseconds) {
  std::unique_lock<std::mutex> lock(m_wakeMutex);
  // The predicate catches a wake-up sent before the wait began and ignores spurious ones. The wake
  // flag is then used up, so the next call sleeps again.
  m_wake.wait_for(lock, std::chrono::milliseconds(milliseconds),
                  [this] { return m_woken || m_stop.load(); });
  m_woken = false;
  return !m_stop.load();
}

void AsyncWorker::Wake() {
  {
    std::lock_guard<std::mutex> lock(m_wakeMutex);
    m_woken = true;
  }
  m_wake.notify_all();
}

// --- PanoJob ------------------------------------------------------------------------------

PanoJob::PanoJob() = default;
// Defined here, where CPipelinePano is a complete type, as the unique_ptr in the job needs for
// deletion.
PanoJob::~PanoJob() = default;

std::shared_ptr<PanoJob> MakePanoJob(OptimizedIntersector* intersector, CPipelinePano* pano,
                                     PanoWorker* worker, vtkAlgorithmOutput* input, int key,
                                     int offset) {
  if (pano == nullptr || worker == nullptr || input == nullptr) return nullptr;
  // The centre moves even when no job comes out of the checks below.
  worker->SetCentre(offset);
  vtkAlgorithm* producer = input->GetProducer();
  vtkPoints* curve = pano->GetCurve();
  vtkDoubleArray* normals = pano->GetNormals();
  if (producer == nullptr || curve == nullptr || normals == nullptr) return nullptr;
  producer->Update(input->GetIndex());
  auto* geometry = vtkPolyData::SafeDownCast(producer->GetOutputDataObject(input->GetIndex()));
  if (geometry == nullptr) return nullptr;

  auto job = std::make_shared<PanoJob>();
  job->key = key;
  // Read before the geometry is copied: if the object is invalidated from here on, Store() refuses
  // the sections of this job.
  job->generation = worker->GetGeneration(key);
  job->intersector = intersector;
  job->pano = CPipelinePano::New();
  if (vtkImageData* image = pano->GetInput()) {
    job->frame.Set(vtkImageData::New());
    job->frame->CopyStructure(image);
    if (job->pano) job->pano->SetInputData(job->frame.Get());
  }
  job->geometry.Set(vtkPolyData::New());
  job->geometry->DeepCopy(geometry);
  job->curve.Set(vtkPoints::New());
  job->curve->DeepCopy(curve);
  job->normals.Set(vtkDoubleArray::New());
  job->normals->DeepCopy(normals);
  if (!job->pano || !job->pano->SetCurve(job->curve.Get()) ||
      !job->pano->SetNormals(job->normals.Get()))
    return nullptr;
  return job;
}

// --- PanoWorker ---------------------------------------------------------------------------

struct PanoWorker::Prepared {
  // The order of the members matters: info is built from the two arrays, so they must be declared
  // before it.
  vtkNew<vtkPoints> points;
  vtkNew<vtkDoubleArray> normals;
  CIntersectorInfo_Points info{points.GetPointer(), normals.GetPointer()};
};

PanoWorker::PanoWorker(int periodMs, bool lowestPriority)
    : m_periodMs(periodMs), m_lowestPriority(lowestPriority) {}

PanoWorker::~PanoWorker() {
  // The thread runs this object's Run(): it must end before any member goes.
  Stop();
  Clear();
}

void PanoWorker::Clear() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_results.clear();
  }
  // The map has no lock of its own, so it is touched here only once the worker thread has been
  // joined.
  if (!IsRunning()) m_prepared.clear();
}

void PanoWorker::InvalidateObject(int key) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_results.erase(key);
    // A key never invalidated counts as generation 0. A job made then carries 0; the first
    // invalidation sets 1 or more, and Store() turns down that job's late section because 0 no
    // longer matches.
    m_generations[key] = m_nextGeneration++;
    // Taken while m_mutex is held, so that results, generation and job change together. Code
    // needing both locks must keep this order, or two threads could deadlock.
    std::lock_guard<std::mutex> jobs(m_jobsMutex);
    m_jobs.erase(key);
  }
  m_restart.store(true);
}

void PanoWorker::AddJob(std::shared_ptr<PanoJob> job) {
  if (!job) return;
  {
    std::lock_guard<std::mutex> lock(m_jobsMutex);
    // emplace leaves an existing entry in place, so replacing the job of a key takes
    // InvalidateObject() first.
    m_jobs.emplace(job->key, std::move(job));
  }
  m_restart.store(true);
}

bool PanoWorker::HasJob(int key) const {
  std::lock_guard<std::mutex> lock(m_jobsMutex);
  return m_jobs.count(key) != 0;
}

int PanoWorker::JobCount() const {
  std::lock_guard<std::mutex> lock(m_jobsMutex);
  return static_cast<int>(m_jobs.size());
}

bool PanoWorker::FindJob(int key, std::shared_ptr<PanoJob>& out) const {
  std::lock_guard<std::mutex> lock(m_jobsMutex);
  auto it = m_jobs.find(key);
  if (it == m_jobs.end()) return false;
  // The caller shares ownership, so the job outlives an InvalidateObject() that erases it during a
  // computation.
  out = it->second;
  return true;
}

std::vector<int> PanoWorker::SnapshotKeys() const {
  std::lock_guard<std::mutex> lock(m_jobsMutex);
  std::vector<int> keys;
  keys.reserve(m_jobs.size());
  for (const auto& entry : m_jobs) keys.push_back(entry.first);
  return keys;
}

bool PanoWorker::IsCached(int key, int offset) {
  // A key without a job is reported as not cached even if results remain for it. An empty section
  // counts as cached.
  if (!HasJob(key)) return false;
  std::lock_guard<std::mutex> lock(m_mutex);
  auto it = m_results.find(key);
  return it != m_results.end() && it->second.count(offset) != 0;
}

uint64_t PanoWorker::GetGeneration(int key) {
  std::lock_guard<std::mutex> lock(m_mutex);
  auto it = m_generations.find(key);
  return it == m_generations.end() ? 0 : it->second;
}

bool PanoWorker::Store(int key, int offset, vtkPolyData* polydata, uint64_t generation) {
  // The deep copy is made before locking, so readers of the cache don't wait for it. A null
  // polydata leaves an empty one, which records that there is no section here.
  auto copy = std::make_shared<VisuHandler<vtkPolyData>>(vtkPolyData::New());
  if (polydata) (*copy)->DeepCopy(polydata);
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_generations.find(key);
    const uint64_t current = it == m_generations.end() ? 0 : it->second;
    // A section of geometry that has changed since is never stored as current.
    if (generation != current) return false;
    auto& slot = m_results[key][offset];
    // A stored section stays (its polydata may be on display): both were made from the same
    // geometry and curve.
    if (!slot) slot = std::move(copy);
  }
  m_stored.notify_all();
  return true;
}

bool PanoWorker::StoreEmpty(int key, int offset, uint64_t generation) {
  return Store(key, offset, nullptr, generation);
}

vtkPolyData* PanoWorker::GetResult(int key, int offset) {
  std::lock_guard<std::mutex> lock(m_mutex);
  auto it = m_results.find(key);
  if (it == m_results.end()) return nullptr;
  auto slot = it->second.find(offset);
  if (slot == it->second.end() || !slot->second) return nullptr;
  return slot->second->Get();
}

bool PanoWorker::WaitForResult(int key, int offset, int milliseconds) {
  std::unique_lock<std::mutex> lock(m_mutex);
  // Tests the cache first, so a section already there returns at once; otherwise Store() wakes the
  // wait through m_stored.
  return m_stored.wait_for(lock, std::chrono::milliseconds(milliseconds), [&] {
    auto it = m_results.find(key);
    return it != m_results.end() && it->second.count(offset) != 0;
  });
}

CIntersectorInfo_Points* PanoWorker::PreparedOffset(PanoJob& job, int offset) {
  // Entries are keyed by offset alone: the first job to need an offset supplies the curve for the
  // other jobs too, so jobs sharing a worker must come from the same base curve.
  auto it = m_prepared.find(offset);
  if (it != m_prepared.end()) return &it->second->info;
  if (!job.pano || !job.pano->SetCurveOffset(offset)) return nullptr;
  vtkPoints* points = job.pano->GetOffsetCurve();
  vtkDoubleArray* normals = job.pano->GetOffsetNormals();
  if (points == nullptr || normals == nullptr) return nullptr;
  auto prepared = std::make_unique<Prepared>();
  // Copied because the entry stays in the map after the job and its private panoramic data are
  // gone. A failure above adds no entry, so another job can try the offset again.
  prepared->points->DeepCopy(points);
  prepared->normals->DeepCopy(normals);
  CIntersectorInfo_Points* info = &prepared->info;
  m_prepared.emplace(offset, std::move(prepared));
  return info;
}

void PanoWorker::ComputeAt(int key, int offset) {
  if (m_stop.load() || IsCached(key, offset)) return;
  SetIndexInProgress(offset);
  std::shared_ptr<PanoJob> job;
  if (!FindJob(key, job)) {
    SetIndexInProgress(-1);
    return;
  }
  CIntersectorInfo_Points* prepared = PreparedOffset(*job, offset);
  vtkNew<vtkPolyData> output;
  bool ok = false;
  if (prepared != nullptr && job->intersector != nullptr) {
    vtkNew<vtkTrivialProducer> producer;
    producer->SetOutput(job->geometry.Get());
    ok = job->intersector->DoIntersectCurve(prepared->points, prepared->normals,
                                            producer->GetOutputPort(), key, output);
  }
  // A failed intersection is stored as an empty section; otherwise each pass would compute it
  // again. Both calls pass the job's generation, not the current one, so outdated work is dropped.
  if (ok)
    Store(key, offset, output, job->generation);
  else
    StoreEmpty(key, offset, job->generation);
  ++m_computed;
  SetIndexInProgress(-1);
}

void PanoWorker::Run() {
  // The lowest normal priority of this thread alone (Linux applies nice values per thread).
  if (m_lowestPriority) setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 19);
  if (m_stop.load()) return;
  while (true) {
    if (!WaitFor(m_periodMs)) return;
    // Reset before the keys are read: a job added or invalidated after this point raises the flag
    // again and cuts the pass short, instead of going unnoticed.
    m_restart.store(false);
    const std::vector<int> keys = SnapshotKeys();
    if (!m_restart.load() && !keys.empty()) {
      // Read once per pass. SetCentre() alone doesn't interrupt a pass, so a new centre counts
      // from the next one.
      const int centre = m_centre.load();
      bool endPass = false;
      for (int k = 0; k <= 2 * kHalfRange && !endPass; ++k) {
        // c, c + 1, c - 1, c + 2, c - 2, ...
        const int step = (k + 1) / 2;
        // With centre 10: k = 0 gives 10, k = 1 gives 11, k = 2 gives 9, k = 3 gives 12, and the
        // last, k = 98, gives -39.
        const int offset = (k % 2 == 1) ? centre + step : centre - step;
        if (m_restart.load() || JobCount() != static_cast<int>(keys.size())) break;
        for (int key : keys) {
          ComputeAt(key, offset);
          if (m_stop.load()) {
            endPass = true;
            break;
          }
          // Leaves the loop over the keys only; the same test at the top of the offset loop then
          // ends the pass.
          if (m_restart.load() || JobCount() != static_cast<int>(keys.size())) break;
        }
      }
    }
    // Counts passes that found no job or were cut short as well.
    ++m_passes;
    if (m_stop.load()) return;
  }
}
