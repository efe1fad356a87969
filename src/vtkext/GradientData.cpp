/*
 * Computes a direction code and a strength byte for each voxel of a 16-bit volume and keeps both,
 * slice by slice, registered under the address of the first voxel. The filter's Execute checks the
 * voxel layout, gets a registered object from GetOrCreateGradientData and has
 * ComputeGradientDirections fill its slices on several threads. Readers then find the object by
 * the same address through GetGradientData. Holders of registered data do not own it, so the
 * object lives on until ReleaseGradientData deletes it.
 */
#include "vtkext/GradientData.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <thread>
#include <vector>

#include "vtkext/MemoryManager.h"
#include "vtkext/SharedRegistries.h"
#include "vtkext/Threader.h"

namespace VtkExtensionsAPI {

// One block is tried first; when none that large is to be had, each slice gets its own. The caller
// must keep the flag and the depth, because FreeSlices cannot tell the two layouts apart from the
// pointers. For empty dimensions the result is null and *contiguous stays as it was.
void** AllocateSlices(const int dimensions[3], size_t bytesPerVoxel, MemoryManager* manager,
                      bool* contiguous) {
  const size_t sliceBytes = static_cast<size_t>(dimensions[0]) * dimensions[1] * bytesPerVoxel;
  const int depth = dimensions[2];
  if (sliceBytes == 0 || depth <= 0) return nullptr;
  auto** slices = new void*[depth];
  auto* block = static_cast<uint8_t*>(manager->Allocate(sliceBytes * depth));
  if (block) {
    for (int z = 0; z < depth; ++z) slices[z] = block + sliceBytes * z;
    *contiguous = true;
    return slices;
  }
  *contiguous = false;
  for (int z = 0; z < depth; ++z) {
    slices[z] = manager->Allocate(sliceBytes);
    if (!slices[z]) {
      for (int k = 0; k < z; ++k) manager->Free(slices[k]);
      delete[] slices;
      return nullptr;
    }
  }
  return slices;
}

void FreeSlices(void** slices, bool contiguous, int depth, MemoryManager* manager) {
  if (!slices) return;
  if (contiguous) {
    // Here slices[0] is the start of the one block; the other entries point inside it and must not
    // be freed.
    if (depth > 0) manager->Free(slices[0]);
  } else {
    for (int z = 0; z < depth; ++z) manager->Free(slices[z]);
  }
  delete[] slices;
}

VtkGradientData::~VtkGradientData() { Release(); }

// The old contents go first, so even a failed call leaves the object empty and unregistered. The
// members are set only once both allocations have succeeded, which lets a caller delete the object
// after a failure without anything being freed twice.
bool VtkGradientData::Allocate(const ZDVolumeMemory& volume) {
  Release();
  if (!volume.voxels || volume.width <= 0 || volume.height <= 0 || volume.depth <= 0) return false;
  const int dims[3] = {volume.width, volume.height, volume.depth};
  MemoryManager* manager = GetMemoryManager();
  bool normalsContiguous = false, magnitudesContiguous = false;
  void** normals = AllocateSlices(dims, 2, manager, &normalsContiguous);
  void** magnitudes = normals ? AllocateSlices(dims, 1, manager, &magnitudesContiguous) : nullptr;
  if (!normals || !magnitudes) {
    FreeSlices(normals, normalsContiguous, dims[2], manager);
    return false;
  }
  Voxels = reinterpret_cast<const uint16_t*>(volume.voxels);
  std::copy(dims, dims + 3, Dimensions);
  NormalSlices = reinterpret_cast<uint16_t**>(normals);
  MagnitudeSlices = reinterpret_cast<uint8_t**>(magnitudes);
  NormalsContiguous = normalsContiguous;
  MagnitudesContiguous = magnitudesContiguous;
  DataProxySet(Voxels, kGradientDataKind, this);
  return true;
}

void VtkGradientData::Release() {
  // Voxels doubles as the mark of a filled object. It is cleared at once, so a repeated call, the
  // destructor's included, does nothing.
  if (!Voxels) return;
  const uint16_t* voxels = Voxels;
  Voxels = nullptr;
  MemoryManager* manager = GetMemoryManager();
  // Another object may have taken over the entry for these voxels; removing it then would make
  // that object's gradients unfindable.
  if (DataProxyGet(voxels, kGradientDataKind) == this) DataProxyRemove(voxels, kGradientDataKind);
  // The slices are this object's own whether or not another object was registered since.
  FreeSlices(reinterpret_cast<void**>(NormalSlices), NormalsContiguous, Dimensions[2], manager);
  FreeSlices(reinterpret_cast<void**>(MagnitudeSlices), MagnitudesContiguous, Dimensions[2],
             manager);
  NormalSlices = nullptr;
  MagnitudeSlices = nullptr;
  NormalsContiguous = MagnitudesContiguous = false;
  Dimensions[0] = Dimensions[1] = Dimensions[2] = 0;
}

VtkGradientData* GetGradientData(const void* voxels) {
  return voxels ? static_cast<VtkGradientData*>(DataProxyGet(voxels, kGradientDataKind)) : nullptr;
}

VtkGradientData* GetGradientData(const ZDVolumeMemory& volume) {
  return GetGradientData(volume.voxels);
}

bool HasGradientData(const ZDVolumeMemory& volume) {
  return volume.voxels && GetGradientData(volume) != nullptr;
}

// Without registered data the caller gets an empty object that its holder deletes: get() is not
// null then, but Voxels and the slice pointers are.
AutoRef<VtkGradientData> GetGradientDataRef(const ZDVolumeMemory& volume) {
  if (VtkGradientData* data = GetGradientData(volume)) return AutoRef<VtkGradientData>(data, false);
  return AutoRef<VtkGradientData>(new VtkGradientData(), true);
}

// A registered object is filled anew, not returned as it stands: Allocate frees its slices, so
// slice pointers read from it earlier are no longer valid.
AutoRef<VtkGradientData> GetOrCreateGradientData(const ZDVolumeMemory& volume) {
  VtkGradientData* data = GetGradientData(volume);
  if (!data) data = new VtkGradientData();
  if (!data->Allocate(volume)) {
    delete data;
    return AutoRef<VtkGradientData>(nullptr, false);
  }
  return AutoRef<VtkGradientData>(data, false);
}

void ReleaseGradientData(const ZDVolumeMemory& volume) {
  if (VtkGradientData* data = GetGradientData(volume)) {
    AutoRef<VtkGradientData> owner(data, true);  // deleting releases the entry and slices
  }
}

void ReleaseGradientData(const void* voxels, const int dimensions[3]) {
  if (!voxels || !dimensions) return;
  // A view of the voxels that leaves them to their owner.
  ZDVolumeMemory view;
  // The lookup uses the address alone, so the dimensions do not decide which entry is released.
  view.Attach(static_cast<uint8_t*>(const_cast<void*>(voxels)),
              {dimensions[0], dimensions[1], dimensions[2]}, 2, 16, false);
  ReleaseGradientData(view);
}

// The low byte holds the angle in the xy plane, the high byte the elevation from -90 to 90 degrees
// as 0 to 254. High byte 255 is never produced, which keeps 65280 (255 * 256) free for the zero
// vector. For (0, 1, 0) theta is 90 and phi 0: low is int(63.9 + 0.5) = 64, high is int(127 + 0.5)
// = 127, and the code is 64 + 256 * 127 = 32576.
uint16_t EncodeGradientDirection(const float n[3]) {
  if (n[0] == 0.f && n[1] == 0.f && n[2] == 0.f) return 65280;
  double theta;
  if (n[0] == 0.f) {
    theta = n[1] > 0.f ? 90.0 : 270.0;
  } else {
    theta = std::atan2(n[1], n[0]) * 180.0 / M_PI;
    if (theta < 0.0) theta += 360.0;
    // A tiny negative angle plus 360 can round to exactly 360, which has to become 0.
    if (theta >= 360.0) theta -= 360.0;
  }
  // Rounding can leave a unit vector's component slightly above 1, where asin would give NaN.
  double phi = std::asin(std::clamp<double>(n[2], -1.0, 1.0)) * 180.0 / M_PI;
  if (phi > 90.5) phi -= 360.0;
  // An angle of 359.9 would round to 256 and carry into the high byte, hence the clamp.
  const int low = std::clamp(static_cast<int>(theta * 255.0 / 359.0 + 0.5), 0, 255);
  const int high = std::clamp(static_cast<int>((phi + 90.0) * 254.0 / 180.0 + 0.5), 0, 254);
  return static_cast<uint16_t>(low + 256 * high);
}

namespace {

// The differences are previous minus next, so the direction points towards lower values. At a
// border the voxel itself stands in for the missing neighbour; a volume of one slice therefore has
// dz 0 throughout.
void GradientSlice(const uint16_t* voxels, const int dims[3], int z, float scale,
                   uint16_t* normals, uint8_t* magnitudes) {
  const int w = dims[0], h = dims[1], d = dims[2];
  const size_t sliceSize = static_cast<size_t>(w) * h;
  std::vector<int> dx(w), dy(w), dz(w);
  for (int y = 0; y < h; ++y) {
    const uint16_t* row = voxels + z * sliceSize + static_cast<size_t>(y) * w;
    const uint16_t* up = voxels + z * sliceSize + static_cast<size_t>(y > 0 ? y - 1 : y) * w;
    const uint16_t* down = voxels + z * sliceSize + static_cast<size_t>(y + 1 < h ? y + 1 : y) * w;
    const uint16_t* before = voxels + static_cast<size_t>(z > 0 ? z - 1 : z) * sliceSize +
                             static_cast<size_t>(y) * w;
    const uint16_t* after = voxels + static_cast<size_t>(z + 1 < d ? z + 1 : z) * sliceSize +
                            static_cast<size_t>(y) * w;
    for (int x = 0; x < w; ++x) {
      dx[x] = static_cast<int>(row[x > 0 ? x - 1 : x]) - row[x + 1 < w ? x + 1 : x];
      dy[x] = static_cast<int>(up[x]) - down[x];
      dz[x] = static_cast<int>(before[x]) - after[x];
    }
    uint16_t* normalRow = normals + static_cast<size_t>(y) * w;
    uint8_t* magnitudeRow = magnitudes + static_cast<size_t>(y) * w;
    for (int x = 0; x < w; ++x) {
      float g[3] = {0.5f * dx[x], 0.5f * dy[x], 0.5f * dz[x]};
      const float length = std::sqrt(g[0] * g[0] + g[1] * g[1] + g[2] * g[2]);
      // For the range 0 to 4095 the scale is 255 / 1023.75 = 0.249: a difference of 2000 along one
      // axis gives length 1000 and m 249.1, stored as 249. Clamping before the rounding keeps the
      // cast at 255.5 or below.
      const float m = std::clamp(length * scale, 0.f, 255.f);
      magnitudeRow[x] = static_cast<uint8_t>(m + 0.5f);
      if (length > 0.f) {
        g[0] /= length;
        g[1] /= length;
        g[2] /= length;
      }
      normalRow[x] = EncodeGradientDirection(g);
    }
  }
}

}  // namespace

bool ComputeGradientDirections(const uint16_t* voxels, const int dimensions[3], double low,
                               double high, uint16_t** normals, uint8_t** magnitudes,
                               FilterProgress* progress) {
  if (!voxels || !normals || !magnitudes) return false;
  // A quarter of the range gives the strongest magnitude; without a range the gradient's own
  // length is the magnitude.
  const float scale = high != low ? static_cast<float>(255.0 / ((high - low) * 0.25)) : 1.f;
  const int depth = dimensions[2];
  if (depth <= 0) return true;
  // Slices are independent: the kept render threads take them one at a time, so that a thread
  // the system holds back delays no other. Whichever thread finishes a slice reports the slices
  // done and asks whether to go on, one thread at a time: on a busy machine any of them, the
  // calling one included, may find every slice taken by the others.
  std::atomic<int> next{0};
  std::atomic<bool> stop{false};
  std::mutex reporting;
  int done = 0;  // under `reporting`
  // hardware_concurrency may return 0, so at least one thread is asked for.
  const int threads = std::max(1, std::min(static_cast<int>(std::thread::hardware_concurrency()),
                                           std::min(depth, 16)));
  RenderThreadPool::Instance().RunShared(threads, [&](int, int) {
    for (;;) {
      if (stop.load(std::memory_order_relaxed)) return;
      // Each index is handed out once, so no two threads write to the same slice.
      const int z = next.fetch_add(1, std::memory_order_relaxed);
      if (z >= depth) return;
      GradientSlice(voxels, dimensions, z, scale, normals[z], magnitudes[z]);
      std::lock_guard<std::mutex> lock(reporting);
      const int finished = ++done;
      // Once stopped, nobody is told any more; the count only grows, so the fraction never
      // goes back.
      if (!progress || stop.load(std::memory_order_relaxed)) continue;
      // With depth 5 the reports run 0, 0.25, 0.5, 0.75, 1; a single slice reports 1 without
      // dividing by zero.
      double fraction = depth > 1 ? static_cast<double>(finished - 1) / (depth - 1) : 1.0;
      bool cancel = false;
      progress->Notify(&fraction, &cancel);
      if (cancel) stop.store(true, std::memory_order_relaxed);
    }
  });
  // Slices under way when the stop comes are still finished; those not yet taken are left
  // unwritten. A stop asked for at the last report gives false as well.
  return !stop.load();
}

VtkVolumeFilter::VtkVolumeFilter() : m_manager(GetMemoryManager()) {}

// The result is true on every path, so it does not tell whether gradients exist; HasGradientData
// does.
bool VtkVolumeGradientDir::Execute(ZDVolumeMemory& volume, FilterProgress* progress) {
  // Only unsigned 16-bit voxels in rows without padding, the layout the ray caster takes the
  // gradients for: data registered for anything else would be read wrongly, or never.
  if (volume.GetStorageBits() != 16 || !volume.isUnsigned || volume.stride != volume.width * 2)
    return true;
  AutoRef<VtkGradientData> data = GetOrCreateGradientData(volume);
  if (!data.get()) return true;
  if (!ComputeGradientDirections(data.get()->Voxels, data.get()->Dimensions, 0.0, 4095.0,
                                 data.get()->NormalSlices, data.get()->MagnitudeSlices, progress))
    ReleaseGradientData(volume);  // stopped: half-computed gradients are not left registered
  return true;
}

}  // namespace VtkExtensionsAPI
