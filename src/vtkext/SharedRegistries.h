// Process-wide registries of the extensions, each a map behind its own lock: the compositing
// helpers with their "cast again" flag (the ray-cast image cache), and data that belongs to a
// block of voxels (gradient data, min-max volume, the volume change marker).
#pragma once

#include <map>

class vtkObject;

namespace VtkExtensionsAPI {

class ILocker {
 public:
  virtual ~ILocker() = default;
  virtual void Lock() = 0;
  virtual void Unlock() = 0;
};

// An ordered map from toolkit object to flag, without locking of its own.
class CVtkUpdateMap : public std::map<vtkObject*, bool> {
 public:
  virtual ~CVtkUpdateMap() { clear(); }
  bool IsRegistered(vtkObject* object) const { return find(object) != end(); }
  void SetUpdate(vtkObject* object, bool flag) { (*this)[object] = flag; }
  bool GetUpdate(vtkObject* object) { return (*this)[object]; }
  void Register(vtkObject* object) { emplace(object, true); }
  void Unregister(vtkObject* object) { erase(object); }
};

// Kinds of shared data.
constexpr int kMinMaxVolumeKind = 1001;
constexpr int kGradientDataKind = 1002;
constexpr int kVolumeChangeKind = 2001;

// Helper map (each call takes the helper-map lock).
void RegisterRayCastHelper(vtkObject* helper);
void UnregisterRayCastHelper(vtkObject* helper);
void SetRayCastHelperUpdate(vtkObject* helper, bool flag);
bool GetRayCastHelperUpdate(vtkObject* helper);
// Reads the flag without inserting an absent helper (false for it).
bool PeekRayCastHelperUpdate(vtkObject* helper);
void MarkRayCastHelperUpdate(vtkObject* helper);
bool IsRayCastHelperRegistered(vtkObject* helper);

// Shared data keyed by (address, kind); values are owned by their writers.
bool DataProxyContainsKey(const void* key);
bool DataProxyContains(const void* key, int kind);
void* DataProxyGet(const void* key, int kind);
void DataProxySet(const void* key, int kind, void* value);
void DataProxyRemove(const void* key, int kind);

// Release of a volume's extension data by the visualisation core: true when a min-max volume
// was registered for the voxels (it is then freed through the memory manager).
bool ReleaseMinMaxVolume(const void* voxels);
void SetVolumeChangeMarker();
void ClearVolumeChangeMarker();
bool HasVolumeChangeMarker();

}  // namespace VtkExtensionsAPI
