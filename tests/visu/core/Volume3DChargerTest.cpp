// The 3D build's worker: a new request never waits for the build in progress, the last request
// wins, and the filters' owners are let go on the requesting (GUI) thread once their build is
// over, also when the loader goes while builds are still running or waiting.
#include <gtest/gtest.h>

#include <vtkImageData.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "image/ZDVolume.h"
#include "processing/VolumeFilter.h"
#include "visu/core/CVisuInterface.h"
#include "visu/core/VisuGuiThread.h"
#include "visu/core/Volume3DCharger.h"
#include "vtkext/GradientData.h"
#include "vtkext/SharedRegistries.h"
#include "vtkext/Pipeline3DHelper.h"

namespace {

// Sets every voxel to one value.
class MarkVoxelsFilter : public IVolumeFilter {
 public:
  explicit MarkVoxelsFilter(uint16_t value) : m_value(value) {}
  int GetStepCount(const ZDVolumeMemory&) override { return 1; }
  bool Execute(ZDVolumeMemory& volume, FilterProgress*) override {
    const ZDVolumeDimensions d = volume.GetDimensions();
    for (int32_t z = 0; z < d.depth; ++z)
      for (int32_t y = 0; y < d.height; ++y) {
        auto* row = reinterpret_cast<uint16_t*>(volume.RowAddress(y, z));
        for (int32_t x = 0; x < d.width; ++x) row[x] = m_value;
      }
    return true;
  }

 private:
  uint16_t m_value;
};

// A slow build: tells when it has started, then holds the worker until the gate opens.
class GateFilter : public MarkVoxelsFilter {
 public:
  GateFilter() : MarkVoxelsFilter(1) {}
  bool Execute(ZDVolumeMemory& volume, FilterProgress* progress) override {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_entered = true;
    m_changed.notify_all();
    m_changed.wait(lock, [this] { return m_open; });
    lock.unlock();
    return MarkVoxelsFilter::Execute(volume, progress);
  }
  bool WaitEntered() {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::seconds(30), [this] { return m_entered; });
  }
  void Open() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_open = true;
    m_changed.notify_all();
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_entered = false, m_open = false;
};

// Owners of a build's filters that record where their last reference went.
struct OwnerLog {
  std::mutex mutex;
  std::vector<std::thread::id> releasedOn;
  std::shared_ptr<void> MakeOwner() {
    return std::shared_ptr<int>(new int(0), [this](int* p) {
      delete p;
      std::lock_guard<std::mutex> lock(mutex);
      releasedOn.push_back(std::this_thread::get_id());
    });
  }
  size_t Count() {
    std::lock_guard<std::mutex> lock(mutex);
    return releasedOn.size();
  }
  bool AllOn(std::thread::id id) {
    std::lock_guard<std::mutex> lock(mutex);
    for (std::thread::id t : releasedOn)
      if (t != id) return false;
    return true;
  }
};

struct SmallSource {
  CVolumeBuffer buffer;
  SmallSource() { EXPECT_TRUE(buffer.SetLayout({24, 24, 24}, 2, 16, false, true)); }
};

double FirstVoxel(Volume3DCharger& loader) {
  vtkImageData* image = loader.GetOutput();
  return image ? image->GetScalarComponentAsDouble(0, 0, 0, 0) : -1.0;
}

// Opens the gate after a long delay unless stopped first: a loader that waited for the
// running build would otherwise hang the test.
class GateWatchdog {
 public:
  explicit GateWatchdog(GateFilter& gate)
      : m_thread([this, &gate] {
          std::unique_lock<std::mutex> lock(m_mutex);
          if (!m_stop.wait_for(lock, std::chrono::seconds(20), [this] { return m_stopped; })) {
            fired = true;
            gate.Open();
          }
        }) {}
  ~GateWatchdog() {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_stopped = true;
    }
    m_stop.notify_all();
    m_thread.join();
  }
  std::atomic<bool> fired{false};

 private:
  std::mutex m_mutex;
  std::condition_variable m_stop;
  bool m_stopped = false;
  std::thread m_thread;
};

}  // namespace

TEST(Volume3DWorker, NewRequestReturnsWhileABuildRunsAndWins) {
  SmallSource source;
  OwnerLog owners;
  GateFilter gate;
  MarkVoxelsFilter marker(777);
  AsyncVolume3DCharger loader(nullptr);
  ASSERT_TRUE(loader.Load(&gate, nullptr, false, source.buffer, owners.MakeOwner()));
  ASSERT_TRUE(gate.WaitEntered());
  {
    GateWatchdog watchdog(gate);
    // The running build holds the worker: both requests return at once.
    EXPECT_TRUE(loader.Load(&marker, nullptr, false, source.buffer, owners.MakeOwner()));
    loader.Discard();
    EXPECT_TRUE(loader.Load(&marker, nullptr, false, source.buffer, owners.MakeOwner()));
    EXPECT_FALSE(watchdog.fired) << "a new request waited for the running build";
    EXPECT_FALSE(loader.IsReady());
    EXPECT_EQ(owners.Count(), 1u);  // the replaced waiting request's owner, let go here
  }
  gate.Open();
  loader.Wait();
  RunPendingVisuTasks(true);
  ASSERT_TRUE(loader.IsReady());
  EXPECT_EQ(FirstVoxel(loader), 777.0);  // the stopped build's image never shows
  EXPECT_EQ(owners.Count(), 3u);
  EXPECT_TRUE(owners.AllOn(std::this_thread::get_id()));
}

TEST(Volume3DWorker, LastOfManyRequestsWins) {
  SmallSource source;
  OwnerLog owners;
  std::vector<std::unique_ptr<MarkVoxelsFilter>> markers;
  for (int i = 0; i < 40; ++i) markers.push_back(std::make_unique<MarkVoxelsFilter>(100 + i));
  AsyncVolume3DCharger loader(nullptr);
  for (int i = 0; i < 40; ++i) {
    ASSERT_TRUE(loader.Load(markers[i].get(), nullptr, false, source.buffer, owners.MakeOwner()));
    if (i % 7 == 3) loader.Discard();
    if (i % 5 == 4) RunPendingVisuTasks(true);
    if (i % 11 == 10) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  loader.Wait();
  RunPendingVisuTasks(true);
  ASSERT_TRUE(loader.IsReady());
  EXPECT_EQ(FirstVoxel(loader), 139.0);
  EXPECT_EQ(owners.Count(), 40u);
  EXPECT_TRUE(owners.AllOn(std::this_thread::get_id()));
  // Reset drops the image and a late hand-over does not bring it back.
  ASSERT_TRUE(loader.Load(markers[0].get(), nullptr, false, source.buffer, owners.MakeOwner()));
  loader.Reset();
  RunPendingVisuTasks(true);
  EXPECT_FALSE(loader.IsReady());
  EXPECT_EQ(loader.GetOutput(), nullptr);
  EXPECT_EQ(owners.Count(), 41u);
}

TEST(Volume3DWorker, LoaderGoesWhileABuildRunsAndAnotherWaits) {
  SmallSource source;
  OwnerLog owners;
  GateFilter gate;
  MarkVoxelsFilter marker(5);
  auto loader = std::make_unique<AsyncVolume3DCharger>(nullptr);
  ASSERT_TRUE(loader->Load(&gate, nullptr, false, source.buffer, owners.MakeOwner()));
  ASSERT_TRUE(gate.WaitEntered());
  ASSERT_TRUE(loader->Load(&marker, nullptr, false, source.buffer, owners.MakeOwner()));
  std::thread opener([&gate] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    gate.Open();
  });
  loader.reset();  // ends the worker, which reads the source voxels, before they may go
  opener.join();
  RunPendingVisuTasks(true);
  EXPECT_EQ(owners.Count(), 2u);
  EXPECT_TRUE(owners.AllOn(std::this_thread::get_id()));
}

// With "Optim MinMax" on, the build computes the gradients of the voxels it makes, for the ray
// caster to take instead of computing its own; they go with the voxels. With it off, none.
TEST(Volume3DWorker, BuildComputesTheGradientsOfItsVoxels) {
  SmallSource source;
  for (int32_t z = 0; z < 24; ++z)
    for (int32_t y = 0; y < 24; ++y) {
      auto* row = reinterpret_cast<uint16_t*>(source.buffer.RowAddress(y, z));
      for (int32_t x = 0; x < 24; ++x) row[x] = static_cast<uint16_t>(100 * x + 10 * y + z);
    }
  auto build = [&source](AsyncVolume3DCharger& loader) -> vtkImageData* {
    EXPECT_TRUE(loader.Load(nullptr, nullptr, false, source.buffer, nullptr));
    loader.Wait();
    RunPendingVisuTasks(true);
    return loader.IsReady() ? loader.GetOutput() : nullptr;
  };
  const void* voxels = nullptr;
  {
    AsyncVolume3DCharger loader(nullptr);
    vtkImageData* image = build(loader);
    ASSERT_NE(image, nullptr);
    voxels = image->GetScalarPointer();
    VtkExtensionsAPI::VtkGradientData* gradients = VtkExtensionsAPI::GetGradientData(voxels);
    ASSERT_NE(gradients, nullptr) << "the build registered the gradients of its voxels";
    int dims[3];
    image->GetDimensions(dims);
    for (int a = 0; a < 3; ++a) EXPECT_EQ(gradients->Dimensions[a], dims[a]);
    // Values rising along x: every direction points down x (previous minus next), the same
    // code inside the volume.
    const uint16_t inside = gradients->NormalSlices[12][12 * 24 + 12];
    EXPECT_EQ(gradients->NormalSlices[5][3 * 24 + 20], inside);
    EXPECT_GT(gradients->MagnitudeSlices[12][12 * 24 + 12], 0);
    loader.Reset();
  }
  EXPECT_EQ(VtkExtensionsAPI::DataProxyGet(voxels, VtkExtensionsAPI::kGradientDataKind), nullptr)
      << "the gradients went with the voxels";

  VisuExtensionsParameters parameters;
  parameters.optimMinMax = false;
  SetVisuExtensionsParameters(parameters);
  {
    AsyncVolume3DCharger loader(nullptr);
    vtkImageData* image = build(loader);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(VtkExtensionsAPI::GetGradientData(image->GetScalarPointer()), nullptr);
    loader.Reset();
  }
  ResetVisuExtensionsParameters(parameters);
}

// The loader of a build without the worker builds on the caller's thread: the image is there when
// Load returns, and a reset drops it.
// A member with one step a slice of the volume it is given.
class SliceStepsFilter : public MarkVoxelsFilter {
 public:
  SliceStepsFilter() : MarkVoxelsFilter(7) {}
  int GetStepCount(const ZDVolumeMemory& volume) override { return volume.GetDimensions().depth; }
  bool Execute(ZDVolumeMemory& volume, FilterProgress* progress) override {
    VolumeProgress own(progress);
    const int depth = volume.GetDimensions().depth;
    bool cancel = false;
    for (int z = 0; z < depth; ++z) NotifyVolumeProgress(z, depth - 1, &cancel);
    return MarkVoxelsFilter::Execute(volume, progress);
  }
};

class ProgressLog : public FilterProgress {
 public:
  void Notify(double* fraction, bool*) override { values.push_back(*fraction); }
  std::vector<double> values;
};

TEST(Volume3DSync, ProgressRunsOnceFromZeroToOneOverTheWholeBuild) {
  SmallSource source;
  SliceStepsFilter first, second;
  ProgressLog log;
  vtkSmartPointer<vtkImageData> image = BuildVolume3D(&first, &second, true, source.buffer, &log);
  ASSERT_NE(image, nullptr);
  ASSERT_FALSE(log.values.empty());
  for (size_t i = 1; i < log.values.size(); ++i)
    ASSERT_GE(log.values[i], log.values[i - 1]) << "at report " << i;
  EXPECT_LT(log.values.front(), 0.5);
  EXPECT_DOUBLE_EQ(log.values.back(), 1.0);
}

TEST(Volume3DSync, BuildsOnTheCallersThread) {
  SmallSource source;
  MarkVoxelsFilter marker(555);
  SyncVolume3DCharger loader;
  EXPECT_FALSE(loader.IsReady());
  EXPECT_EQ(loader.GetOutput(), nullptr);
  ASSERT_TRUE(loader.Load(&marker, nullptr, false, source.buffer));
  ASSERT_TRUE(loader.IsReady());
  EXPECT_EQ(FirstVoxel(loader), 555.0);
  EXPECT_EQ(PendingVisuTaskCount(), 0);  // nothing handed over
  std::unique_ptr<CPipeline3DHelper> helper(loader.CreatePipeline3DHelper(0));
  EXPECT_NE(helper, nullptr);
  loader.Reset();
  EXPECT_FALSE(loader.IsReady());
  EXPECT_EQ(loader.GetOutput(), nullptr);
}
