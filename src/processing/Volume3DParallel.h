#pragma once
// Spreads the independent slices (or lines) of a volume loop over worker threads. Every index
// is computed exactly as on one thread, so the results do not depend on the thread count.

#include <cstdint>
#include <functional>

// Threads the volume loops may use: 0 (the default) means one per processor, 1 keeps every
// loop on the calling thread. Process-wide; set it while no volume operation runs.
void SetVolume3DThreadCount(int count);
int GetVolume3DThreadCount();

// Calls body(begin, end) on disjoint ranges covering 0 .. count - 1, on up to the configured
// number of threads (the calling thread included), and returns when all are done. Ranges
// smaller than `grain` items are not split further. The body must not throw.
void ParallelForRange(int64_t count, int64_t grain,
                      const std::function<void(int64_t begin, int64_t end)>& body);

// The same for bodies that can fail: true when every call answered true. Once a call fails,
// ranges not yet started are skipped.
bool ParallelForRangeAll(int64_t count, int64_t grain,
                         const std::function<bool(int64_t begin, int64_t end)>& body);
