/*
 * Keeps two process-wide maps, one of flags per helper and one of pointers per address and kind,
 * each behind its own mutex. The free functions lock a map for the length of one call, so a
 * sequence of calls is not atomic as a whole. The volume change marker has no storage of its own:
 * it is an entry in the pointer map under a fixed key.
 */
#include "vtkext/SharedRegistries.h"

#include <cstdint>
#include <mutex>

#include "vtkext/MemoryManager.h"

namespace VtkExtensionsAPI {
namespace {

class RayCastHelperMap : public CVtkUpdateMap, public ILocker {
 public:
  void Lock() override { m_mutex.lock(); }
  void Unlock() override { m_mutex.unlock(); }

 private:
  std::mutex m_mutex;
};

class DataProxy : public std::map<uintptr_t, std::map<int, void*>> {
 public:
  virtual ~DataProxy() = default;
};

class DataProxySingleton : public DataProxy, public ILocker {
 public:
  void Lock() override { m_mutex.lock(); }
  void Unlock() override { m_mutex.unlock(); }

 private:
  std::mutex m_mutex;
};

RayCastHelperMap& Helpers() {
  // Built on the first call, which C++ makes thread-safe, so it is ready even for callers running
  // during static initialisation.
  static RayCastHelperMap map;
  return map;
}

DataProxySingleton& Proxy() {
  static DataProxySingleton proxy;
  return proxy;
}

// Unlocks on every return path. The mutexes are not recursive, so code holding a Guard must not
// call another function here that locks the same map.
struct Guard {
  explicit Guard(ILocker& locker) : m_locker(locker) { m_locker.Lock(); }
  ~Guard() { m_locker.Unlock(); }
  ILocker& m_locker;
};

const void* MarkerKey() { return reinterpret_cast<const void*>(uintptr_t{2001}); }

}  // namespace

// A new helper starts with its flag true; registering it again leaves the current flag as it is.
void RegisterRayCastHelper(vtkObject* helper) {
  Guard guard(Helpers());
  Helpers().Register(helper);
}

void UnregisterRayCastHelper(vtkObject* helper) {
  Guard guard(Helpers());
  Helpers().Unregister(helper);
}

void SetRayCastHelperUpdate(vtkObject* helper, bool flag) {
  Guard guard(Helpers());
  Helpers().SetUpdate(helper, flag);
}

// The lookup inserts an absent helper with false, and IsRayCastHelperRegistered then answers true
// for it.
bool GetRayCastHelperUpdate(vtkObject* helper) {
  Guard guard(Helpers());
  return Helpers().GetUpdate(helper);
}

bool PeekRayCastHelperUpdate(vtkObject* helper) {
  Guard guard(Helpers());
  auto found = Helpers().find(helper);
  return found != Helpers().end() && found->second;
}

void MarkRayCastHelperUpdate(vtkObject* helper) { SetRayCastHelperUpdate(helper, true); }

bool IsRayCastHelperRegistered(vtkObject* helper) {
  Guard guard(Helpers());
  return Helpers().IsRegistered(helper);
}

bool DataProxyContainsKey(const void* key) {
  Guard guard(Proxy());
  return !Proxy().empty() && Proxy().count(reinterpret_cast<uintptr_t>(key)) != 0;
}

bool DataProxyContains(const void* key, int kind) {
  Guard guard(Proxy());
  auto found = Proxy().find(reinterpret_cast<uintptr_t>(key));
  return found != Proxy().end() && found->second.count(kind) != 0;
}

// Null means either no entry or a stored null; DataProxyContains tells them apart.
void* DataProxyGet(const void* key, int kind) {
  Guard guard(Proxy());
  auto found = Proxy().find(reinterpret_cast<uintptr_t>(key));
  if (found == Proxy().end()) return nullptr;
  auto value = found->second.find(kind);
  return value == found->second.end() ? nullptr : value->second;
}

void DataProxySet(const void* key, int kind, void* value) {
  Guard guard(Proxy());
  Proxy()[reinterpret_cast<uintptr_t>(key)][kind] = value;
}

// Only the inner entry goes, so DataProxyContainsKey stays true for the key even after its last
// kind is removed.
void DataProxyRemove(const void* key, int kind) {
  Guard guard(Proxy());
  auto found = Proxy().find(reinterpret_cast<uintptr_t>(key));
  if (found != Proxy().end()) found->second.erase(kind);
}

bool ReleaseMinMaxVolume(const void* voxels) {
  if (!DataProxyContainsKey(voxels)) return false;
  // The pointer must be read before the entry is erased, as the map holds the copy used here.
  void* block = DataProxyGet(voxels, kMinMaxVolumeKind);
  DataProxyRemove(voxels, kMinMaxVolumeKind);
  MemoryManager* manager = GetMemoryManager();
  if (block && manager->Owns(block)) manager->Free(block);
  return true;
}

void SetVolumeChangeMarker() {
  // The 1 only has to be non-null, since HasVolumeChangeMarker tests the pointer and never
  // dereferences it.
  DataProxySet(MarkerKey(), kVolumeChangeKind, reinterpret_cast<void*>(uintptr_t{1}));
}

void ClearVolumeChangeMarker() { DataProxyRemove(MarkerKey(), kVolumeChangeKind); }

bool HasVolumeChangeMarker() { return DataProxyGet(MarkerKey(), kVolumeChangeKind) != nullptr; }

}  // namespace VtkExtensionsAPI
