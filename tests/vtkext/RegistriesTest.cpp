// Shared registries, the memory manager and the extension thread, also under threads.
#include <gtest/gtest.h>

#include <vtkNew.h>
#include <vtkObject.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <thread>
#include <vector>

#include "vtkext/MemoryManager.h"
#include "vtkext/RenderWindowRegistry.h"
#include "vtkext/SharedRegistries.h"
#include "vtkext/Threader.h"
#include "ProcessThreads.h"

using namespace VtkExtensionsAPI;

TEST(HelperMap, RegisterKeepsFlagAndMarkSetsIt) {
  vtkNew<vtkObject> helper;
  RegisterRayCastHelper(helper);
  EXPECT_TRUE(GetRayCastHelperUpdate(helper));
  SetRayCastHelperUpdate(helper, false);
  RegisterRayCastHelper(helper);
  EXPECT_FALSE(GetRayCastHelperUpdate(helper));
  MarkRayCastHelperUpdate(helper);
  EXPECT_TRUE(GetRayCastHelperUpdate(helper));
  UnregisterRayCastHelper(helper);
  EXPECT_FALSE(IsRayCastHelperRegistered(helper));
  EXPECT_FALSE(PeekRayCastHelperUpdate(helper));
  EXPECT_FALSE(IsRayCastHelperRegistered(helper));
}

TEST(HelperMap, ClearingAWindowsRayCastCacheMarksItsHelper) {
  vtkNew<vtkObject> helper;
  RegisterRayCastHelper(helper);
  SetRayCastHelperUpdate(helper, false);
  // Only the registry's map is consulted: a key of static storage stands for the window.
  static int windowKey = 0;
  auto* window = reinterpret_cast<vtkRenderWindow*>(&windowKey);
  RenderWindowsMapperSingleton* registry = RenderWindowsMapperSingleton::GetInstance();
  ClearRenderWindowRayCastCache(window);  // no ray caster drew into it yet
  EXPECT_FALSE(PeekRayCastHelperUpdate(helper));
  registry->WindowHelpers[window] = helper;
  ClearRenderWindowRayCastCache(window);
  EXPECT_TRUE(PeekRayCastHelperUpdate(helper));
  ClearRenderWindowRayCastCache(nullptr);
  registry->WindowHelpers.erase(window);
  UnregisterRayCastHelper(helper);
}

TEST(DataProxy, RemoveKeepsTheKey) {
  int block = 0;
  DataProxySet(&block, kGradientDataKind, &block);
  EXPECT_TRUE(DataProxyContains(&block, kGradientDataKind));
  EXPECT_EQ(DataProxyGet(&block, kGradientDataKind), &block);
  DataProxyRemove(&block, kGradientDataKind);
  EXPECT_EQ(DataProxyGet(&block, kGradientDataKind), nullptr);
  EXPECT_TRUE(DataProxyContainsKey(&block));
  EXPECT_FALSE(DataProxyContains(&block, kGradientDataKind));
}

TEST(DataProxy, ReleaseMinMaxVolumeAndChangeMarker) {
  ClearVolumeChangeMarker();
  // A key of static storage of its own: a stack slot may be the very address another test
  // left registered.
  static int never = 0;
  EXPECT_FALSE(ReleaseMinMaxVolume(&never));
  EXPECT_FALSE(HasVolumeChangeMarker());

  uint16_t voxels[8] = {};
  void* minMax = GetMemoryManager()->Allocate(3 * 2 * 8);
  DataProxySet(voxels, kMinMaxVolumeKind, minMax);
  ASSERT_TRUE(ReleaseMinMaxVolume(voxels));
  EXPECT_FALSE(GetMemoryManager()->Owns(minMax));
  SetVolumeChangeMarker();
  SetVolumeChangeMarker();
  EXPECT_TRUE(HasVolumeChangeMarker());
  ClearVolumeChangeMarker();
  EXPECT_FALSE(HasVolumeChangeMarker());
}

TEST(DataProxy, ConcurrentWritersAndReaders) {
  std::vector<std::thread> threads;
  std::vector<int> keys(64);
  std::atomic<int> found{0};
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int i = t; i < 64; i += 8) {
        DataProxySet(&keys[i], kGradientDataKind, &keys[i]);
        vtkObject* helper = reinterpret_cast<vtkObject*>(&keys[i]);
        RegisterRayCastHelper(helper);
        SetRayCastHelperUpdate(helper, false);
        if (DataProxyGet(&keys[i], kGradientDataKind) == &keys[i]) ++found;
        UnregisterRayCastHelper(helper);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(found, 64);
  for (int& key : keys) DataProxyRemove(&key, kGradientDataKind);
}

TEST(MemoryManager, AllocateFreeAndAlignment) {
  MemoryManager manager;
  EXPECT_EQ(manager.Allocate(0), nullptr);
  EXPECT_EQ(manager.TotalAllocated(), 0u);
  void* a = manager.Allocate(10);
  void* b = manager.Allocate(100);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 16, 0u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 16, 0u);
  EXPECT_EQ(manager.TotalAllocated(), 110u);
  manager.Free(a);
  manager.Free(a);  // a second free of the same block does nothing
  int outside = 0;
  manager.Free(&outside);
  EXPECT_EQ(manager.TotalAllocated(), 100u);
  EXPECT_FALSE(manager.Owns(nullptr));
  EXPECT_TRUE(manager.Owns(b));
  manager.FreeAll();
  EXPECT_EQ(manager.TotalAllocated(), 0u);
}

TEST(MemoryManager, ThreadsAllocateAndFree) {
  MemoryManager manager;
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&manager] {
      for (int i = 0; i < 200; ++i) {
        void* block = manager.Allocate(64 + i);
        if (i % 2) manager.Free(block);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  size_t expected = 0;
  for (int i = 0; i < 200; i += 2) expected += 64 + i;
  EXPECT_EQ(manager.TotalAllocated(), expected * 8);
  // The destructor frees what is left without reporting a leak.
}

TEST(MemoryManager, ProcessWideManagerIsReleased) {
  MemoryManager* manager = GetMemoryManager();
  EXPECT_EQ(GetMemoryManager(), manager);
  manager->Allocate(32);  // freed with the manager (the leak checker would see it otherwise)
  ReleaseMemoryManager();
  // The next request makes a new, empty manager.
  EXPECT_EQ(GetMemoryManager()->TotalAllocated(), 0u);
  ReleaseMemoryManager();
}

namespace {
class Job : public Threader {
 public:
  explicit Job(int mode) : m_mode(mode) {}
  ~Job() override { Wait(); }
  bool Run() override {
    if (m_mode == 2) throw std::runtime_error("job failed");
    return m_mode == 0;
  }
  void OnDone() override { m_done = true; }
  int m_mode;
  std::atomic<bool> m_done{false};
};
}  // namespace

TEST(Threader, ExitCodesAndDoneCallback) {
  Job ok(0), refused(1), throwing(2);
  ASSERT_TRUE(ok.Start());
  ASSERT_TRUE(refused.Start());
  ASSERT_TRUE(throwing.Start());
  ok.Wait();
  refused.Wait();
  throwing.Wait();
  EXPECT_EQ(ok.ExitCode(), 0);
  EXPECT_TRUE(ok.m_done);
  EXPECT_EQ(refused.ExitCode(), 1);
  EXPECT_TRUE(refused.m_done);
  EXPECT_EQ(throwing.ExitCode(), 1);
  EXPECT_FALSE(throwing.m_done);
}

// Every index runs once per Run, on distinct threads, and Run returns only when all are done,
// also for callers on two threads at once and for a Run inside a job.
TEST(RenderThreadPool, RunsEveryIndexOnceAndWaitsForAll) {
  RenderThreadPool& pool = RenderThreadPool::Instance();
  auto runMany = [&pool](int count, int rounds, std::atomic<int>& failures) {
    for (int round = 0; round < rounds; ++round) {
      std::vector<std::atomic<int>> calls(static_cast<size_t>(count));
      std::vector<std::thread::id> threads(static_cast<size_t>(count));
      pool.Run(count, [&](int index, int total) {
        if (total != count) ++failures;
        std::this_thread::sleep_for(std::chrono::microseconds(index % 3 * 50));
        threads[static_cast<size_t>(index)] = std::this_thread::get_id();
        ++calls[static_cast<size_t>(index)];
      });
      for (auto& c : calls) failures += c.load() != 1;
      std::sort(threads.begin(), threads.end());
      failures += std::unique(threads.begin(), threads.end()) != threads.end();
    }
  };
  std::atomic<int> failures{0};
  std::thread other([&] { runMany(3, 50, failures); });
  runMany(6, 50, failures);
  runMany(1, 2, failures);
  other.join();
  runMany(6, 1, failures);
  std::atomic<int> inner{0};
  pool.Run(2, [&](int, int) { pool.Run(2, [&](int, int) { ++inner; }); });
  EXPECT_EQ(inner.load(), 4);
  EXPECT_EQ(failures.load(), 0);
  // The workers stay: another Run of six starts and ends no thread.
  const int threads = ProcessThreadCount();
  runMany(6, 3, failures);
  EXPECT_EQ(ProcessThreadCount(), threads);
  EXPECT_EQ(failures.load(), 0);
}

// Work shared out by the calls themselves is done once, piece by piece, whichever threads take
// part; a worker that begins late finds nothing left and the caller does not wait for it.
TEST(RenderThreadPool, SharedWorkIsDoneOnceWhoeverTakesIt) {
  RenderThreadPool& pool = RenderThreadPool::Instance();
  std::atomic<int> failures{0};
  auto runMany = [&pool, &failures](int count, int rounds) {
    for (int round = 0; round < rounds; ++round) {
      std::vector<std::atomic<int>> done(997);
      std::atomic<int> next{0};
      pool.RunShared(count, [&](int index, int total) {
        if (total != count || index < 0 || index >= count) ++failures;
        for (int piece = next++; piece < 997; piece = next++) ++done[static_cast<size_t>(piece)];
      });
      for (auto& d : done) failures += d.load() != 1;
    }
  };
  std::thread other([&] { runMany(3, 40); });
  runMany(6, 40);
  other.join();
  // Plain runs after shared ones still run every index.
  std::atomic<int> calls{0};
  pool.Run(6, [&](int, int) { ++calls; });
  EXPECT_EQ(calls.load(), 6);
  EXPECT_EQ(failures.load(), 0);
}
