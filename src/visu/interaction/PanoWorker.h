// Background precomputation of panoramic sections: a low-priority thread that, every period,
// computes the section of each registered object with the panoramic surface at the offsets
// nearest the current one, into a cache per (object key, offset) that the GUI thread reads.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "visu/interaction/VisuHandler.h"

class CIntersectorInfo_Points;
class CPipelinePano;
class CPipelineWnd;
class CIntersectorInfo;
class OptimizedIntersector;
class vtkAlgorithmOutput;
class vtkDoubleArray;
class vtkImageData;
class vtkPoints;
class vtkPolyData;
class vtkPolyDataMapper;

// A thread running the worker's loop, with a stop request that wakes the loop at once.
class AsyncWorker {
 public:
  AsyncWorker() = default;
  // Stops and joins a thread still running.
  virtual ~AsyncWorker();
  AsyncWorker(const AsyncWorker&) = delete;
  AsyncWorker& operator=(const AsyncWorker&) = delete;

  virtual void Clear() = 0;
  // Stops a running thread, clears, starts a new thread running Run().
  void Start();
  // Asks the loop to end and joins the thread; at once when no thread runs.
  void Stop();
  bool IsRunning() const { return m_thread.joinable(); }
  bool IsStopRequested() const { return m_stop.load(); }

 protected:
  virtual void Run() = 0;
  // Sleeps up to `milliseconds`; false when a stop was requested meanwhile.
  bool WaitFor(int milliseconds);
  void Wake();

  std::mutex m_mutex;  // the results of derived classes
  std::atomic<bool> m_stop{false};

 private:
  std::thread m_thread;
  std::mutex m_wakeMutex;
  std::condition_variable m_wake;
  bool m_woken = false;
};

// One object known to the worker: private copies of its positioned geometry and of the
// panoramic base curve with its normals, so the GUI may change the originals meanwhile.
struct PanoJob {
  PanoJob();
  ~PanoJob();
  PanoJob(const PanoJob&) = delete;
  PanoJob& operator=(const PanoJob&) = delete;

  int key = 0;
  uint64_t generation = 0;  // the object's generation when the job was made
  OptimizedIntersector* intersector = nullptr;
  // The volume's frame (extent, origin, spacing, no voxels) for the private panoramic data: its
  // offsets step by the voxel spacing, as the view's do.
  VisuHandler<vtkImageData> frame;
  std::unique_ptr<CPipelinePano> pano;
  VisuHandler<vtkPolyData> geometry;
  VisuHandler<vtkPoints> curve;
  VisuHandler<vtkDoubleArray> normals;
};

class PanoWorker : public AsyncWorker {
 public:
  // `periodMs`: the pause before each pass. `lowestPriority`: the thread yields to everything
  // else (off only where a caller must see the work done under load, as in tests).
  explicit PanoWorker(int periodMs = 200, bool lowestPriority = true);
  ~PanoWorker() override;

  void Clear() override;

  // Drops the object's job and results; results computed for it before are never stored.
  void InvalidateObject(int key);
  // Registers the job (an entry already present for the key stays); the next pass starts again.
  void AddJob(std::shared_ptr<PanoJob> job);
  bool HasJob(int key) const;
  int JobCount() const;
  bool FindJob(int key, std::shared_ptr<PanoJob>& out) const;
  std::vector<int> SnapshotKeys() const;

  bool IsCached(int key, int offset);
  // Stores a deep copy of `polydata` as the section at (key, offset) when `generation` is the
  // object's current one (see GetGeneration); false when it was dropped.
  bool Store(int key, int offset, vtkPolyData* polydata, uint64_t generation);
  bool StoreEmpty(int key, int offset, uint64_t generation);
  uint64_t GetGeneration(int key);
  // The cached section (an empty polydata for no section); null when not cached. The worker
  // never replaces a stored result of a valid generation, so the pointer stays good until the
  // key is invalidated or the worker cleared.
  vtkPolyData* GetResult(int key, int offset);
  // Waits up to `milliseconds` for (key, offset) to be cached; true when it is.
  bool WaitForResult(int key, int offset, int milliseconds);

  int GetIndexInProgress() const { return m_indexInProgress.load(); }
  void SetIndexInProgress(int offset) { m_indexInProgress.store(offset); }
  void SetCentre(int offset) { m_centre.store(offset); }
  int GetCentre() const { return m_centre.load(); }
  // Passes completed since the start (for callers that wait for a quiet worker).
  uint64_t GetPassCount() const { return m_passes.load(); }
  // Sections computed by the worker thread since the start.
  uint64_t GetComputedCount() const { return m_computed.load(); }

  // Half the number of offsets visited on each side of the centre, plus the centre: 49 -> 99.
  static constexpr int kHalfRange = 49;

 protected:
  void Run() override;

 private:
  void ComputeAt(int key, int offset);
  // The offset curve and its normals at `offset`, prepared once per offset (worker thread).
  CIntersectorInfo_Points* PreparedOffset(PanoJob& job, int offset);

  const int m_periodMs;
  const bool m_lowestPriority;
  std::atomic<bool> m_restart{false};
  std::atomic<int> m_indexInProgress{-1};
  std::atomic<int> m_centre{0};
  std::atomic<uint64_t> m_passes{0};
  std::atomic<uint64_t> m_computed{0};

  struct Prepared;
  std::map<int, std::unique_ptr<Prepared>> m_prepared;  // worker thread only

  mutable std::mutex m_jobsMutex;
  std::map<int, std::shared_ptr<PanoJob>> m_jobs;

  // Guarded by m_mutex.
  std::map<int, std::map<int, std::shared_ptr<VisuHandler<vtkPolyData>>>> m_results;
  std::map<int, uint64_t> m_generations;
  uint64_t m_nextGeneration = 1;
  std::condition_variable m_stored;
};

// Builds the job of object `key` from its positioned geometry `input` and the panoramic data's
// base curve and normals; makes `offset` the worker centre. Null when something is missing.
std::shared_ptr<PanoJob> MakePanoJob(OptimizedIntersector* intersector, CPipelinePano* pano,
                                     PanoWorker* worker, vtkAlgorithmOutput* input, int key,
                                     int offset);
