/*
 * Creates, keeps and replaces the single BufferTools object of the process. CreateInstance takes
 * the lock, keeps an instance of the requested type or builds a new one through NewImplementation,
 * and steps down to type 1 and then type 0 when that fails. Fallbacks go to an optional observer
 * and the debug channel. The processor probes cache their answers in atomics and need no lock.
 */
#include "processing/BufferTools.h"

#include <atomic>
#include <mutex>

#include "image/ZDDebuggerString.h"
#include "processing/BufferToolsDiagnostics.h"
#include "processing/BufferToolsGeneric.h"
#include "processing/BufferToolsIPP.h"
#include "processing/BufferToolsMMX.h"

namespace {

// Deletes the process-wide instance at exit. The mutex makes the first creation (and
// any replacement) safe when loader threads ask for the instance at the same time.
struct BufferToolsSingleton {
  std::mutex mutex;
  BufferTools* instance = nullptr;
  ~BufferToolsSingleton() {
    delete instance;
    instance = nullptr;
  }
};

// A function-local static is built on first use, even with several threads arriving at once, and
// destroyed at exit.
BufferToolsSingleton& Singleton() {
  static BufferToolsSingleton singleton;
  return singleton;
}

std::atomic<buffertools::InstanceMessageObserver> g_observer{nullptr};

// `line` is the message's number as observers know it; the debug channel names the real source
// location of the report.
void Report(const char* text, int32_t line, bool showToUser, const char* file, int32_t fileLine) {
  // The pointer is loaded once, so a concurrent change to null cannot slip in between test and
  // call.
  if (buffertools::InstanceMessageObserver observer = g_observer.load()) observer(text, line);
  if (showToUser) {
    ZDDebuggerMessageBox(file, fileLine, "BufferTools")("%s", text);
  } else {
    ZDDebuggerString(file, fileLine, "BufferTools")("%s", text);
  }
}

// -1 not yet probed, 1 present, 0 absent.
std::atomic<int32_t> g_mmxProbe{-1};
std::atomic<int32_t> g_sseProbe{-1};

// Threads that meet an empty cache may both run the probe; they store the same answer, so no lock
// is needed.
bool Probe(std::atomic<int32_t>& cache, bool (*probe)()) {
  int32_t answer = cache.load();
  if (answer < 0) {
    answer = probe() ? 1 : 0;
    cache.store(answer);
  }
  return answer == 1;
}

}  // namespace

namespace buffertools {

// Returns the previous observer so that the caller can put it back.
InstanceMessageObserver SetInstanceMessageObserver(InstanceMessageObserver observer) {
  return g_observer.exchange(observer);
}

}  // namespace buffertools

bool IsMmxAvailable() {
  return Probe(g_mmxProbe, [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("mmx") != 0;
  });
}

// The SSE integer extension (byte minimum and maximum on vector registers).
bool IsSseAvailable() {
  return Probe(g_sseProbe, [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("sse") != 0;
  });
}

BufferTools::BufferTools(uint8_t option) {
  if (option != 0) {
    BuildRgbYuvTables();
    BuildYuvRgbTables();
  }
}

BufferTools::~BufferTools() = default;

// The caller owns the result. Null means an unknown type, failed allocation or a variant that
// reports itself unavailable.
BufferTools* BufferTools::NewImplementation(int32_t type, uint8_t option) {
  BufferTools* tools = nullptr;
  switch (type) {
    case 0:
      tools = new (std::nothrow) BufferToolsGeneric(option);
      break;
    case 1:
      tools = new (std::nothrow) BufferToolsMMX(option);
      break;
    case 2:
      tools = new (std::nothrow) BufferToolsIPP(0);
      break;
    default:
      return nullptr;
  }
  if (tools && !tools->IsAvailable()) {
    delete tools;
    tools = nullptr;
  }
  return tools;
}

// Asking for a different valid type deletes the current instance, so pointers obtained earlier
// must not be used afterwards. The option matters only when an object is built.
BufferTools* BufferTools::CreateInstance(int32_t type, uint8_t option) {
  BufferToolsSingleton& singleton = Singleton();
  std::lock_guard<std::mutex> lock(singleton.mutex);
  BufferTools*& instance = singleton.instance;

  if (type < 0 || type > 2) {
    // Type -1, for example, returns the existing instance or continues as type 2.
    if (instance) return instance;
    type = 2;
  }
  if (instance) {
    if (instance->GetType() == type) return instance;
    delete instance;
    instance = nullptr;
  }
  instance = NewImplementation(type, option);
  if (instance) return instance;

  if (IsMmxAvailable()) {
    instance = NewImplementation(1, option);
    if (instance) {
      Report("Downgrade to MMX BufferTools instance", 84, false, __FILE__, __LINE__);
      return instance;
    }
  }
  instance = NewImplementation(0, option);
  if (instance) {
    Report("Downgrade to default BufferTools instance", 94, false, __FILE__, __LINE__);
    return instance;
  }
  Report("Cannot create BufferTools instance", 102, true, __FILE__, __LINE__);
  return nullptr;
}

BufferTools* BufferTools::GetInstance(int32_t type, uint8_t& option) {
  return CreateInstance(type, option);
}

// ---- SSE variant identity ----

BufferToolsMMX::BufferToolsMMX(uint8_t option) : BufferTools(option) {
  // Fills both probe caches during construction; the answers are not needed here.
  IsMmxAvailable();
  IsSseAvailable();
}

const char* BufferToolsMMX::DescriptionFor(bool sse) {
  return sse ? "MMX (with SSE extension) BufferTools library 0.1" : "MMX BufferTools library 0.1";
}

const char* BufferToolsMMX::GetDescription() {
  return DescriptionFor(IsSseAvailable());
}
