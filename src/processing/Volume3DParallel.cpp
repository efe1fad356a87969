/*
 * Splits an index range into pieces that the calling thread and temporary worker threads claim
 * from a shared atomic counter until none is left. A shared flag stops further claims after a
 * failure, and all threads are joined before the result is returned.
 */
#include "processing/Volume3DParallel.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace {

std::atomic<int> g_threadCount{0};

int EffectiveThreads() {
  int n = g_threadCount.load();
  if (n <= 0) {
    // The standard library may answer 0 when the processor count is unknown.
    const unsigned hardware = std::thread::hardware_concurrency();
    n = hardware == 0 ? 1 : static_cast<int>(hardware);
  }
  return n;
}

}  // namespace

void SetVolume3DThreadCount(int count) { g_threadCount.store(count < 0 ? 0 : count); }

int GetVolume3DThreadCount() { return g_threadCount.load(); }

bool ParallelForRangeAll(int64_t count, int64_t grain,
                         const std::function<bool(int64_t begin, int64_t end)>& body) {
  if (count <= 0) return true;
  if (grain < 1) grain = 1;
  const int64_t chunks = (count + grain - 1) / grain;
  const int threads = static_cast<int>(std::min<int64_t>(EffectiveThreads(), chunks));
  // One call then covers the whole range, without starting a thread.
  if (threads <= 1) return body(0, count);

  // Several chunks per thread even out slices of uneven cost; they are handed out in order.
  const int64_t pieces = std::min<int64_t>(chunks, static_cast<int64_t>(threads) * 4);
  // For count 100, grain 1 and 4 threads, 16 pieces are planned and the size rounds up to 7,
  // giving 15 ranges, the last being 98 .. 100.
  const int64_t size = (count + pieces - 1) / pieces;
  std::atomic<int64_t> next{0};
  std::atomic<bool> ok{true};
  auto worker = [&] {
    for (;;) {
      const int64_t begin = next.fetch_add(size);
      if (begin >= count || !ok.load(std::memory_order_relaxed)) return;
      if (!body(begin, std::min(count, begin + size))) ok.store(false);
    }
  };
  std::vector<std::thread> pool;
  pool.reserve(static_cast<size_t>(threads - 1));
  for (int t = 1; t < threads; ++t) {
    // Without another thread the ones already running (at least this one) share the work.
    try {
      pool.emplace_back(worker);
    } catch (...) {
      break;
    }
  }
  worker();
  // The workers use this function's locals by reference, so they must end before it returns.
  for (std::thread& thread : pool) thread.join();
  return ok.load();
}

void ParallelForRange(int64_t count, int64_t grain,
                      const std::function<void(int64_t begin, int64_t end)>& body) {
  ParallelForRangeAll(count, grain, [&body](int64_t begin, int64_t end) {
    body(begin, end);
    return true;
  });
}
