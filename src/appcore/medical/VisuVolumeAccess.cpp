/*
 * Routes requests for the displayed volume to the installed provider, or else to a built-in one
 * that hands out a memory volume, and implements that volume. Its voxels are allocated, stored
 * slice by slice, then marked as loaded; a reset or a new allocation drops them. Acquire and
 * release each look the provider up anew, so it must not change while a volume is held.
 */
#include "appcore/medical/VisuVolumeAccess.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <new>

#include "appcore/medical/MemoryVisuVolume.h"

namespace {

// The built-in provider: one memory volume, one holder at a time.
class MemoryVolumeProvider : public IVisuVolumeProvider {
 public:
  IVisuVolume* Acquire() override {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_references > 0) return nullptr;
    if (!m_volume) m_volume = std::make_unique<MemoryVisuVolume>();
    ++m_references;
    return m_volume.get();
  }
  void Release(IVisuVolume* volume) override {
    std::lock_guard<std::mutex> lock(m_mutex);
    // A pointer other than the current volume, or a second release, changes nothing.
    if (volume != m_volume.get() || m_references == 0) return;
    if (--m_references == 0) m_volume.reset();
  }

 private:
  std::mutex m_mutex;
  std::unique_ptr<MemoryVisuVolume> m_volume;
  int m_references = 0;
};

MemoryVolumeProvider& BuiltInProvider() {
  static MemoryVolumeProvider provider;
  return provider;
}

std::atomic<IVisuVolumeProvider*> g_provider{nullptr};

IVisuVolumeProvider& Provider() {
  IVisuVolumeProvider* installed = g_provider.load();
  return installed ? *installed : BuiltInProvider();
}

std::mutex g_resolverMutex;
ColourSetPathResolver& Resolver() {
  static ColourSetPathResolver resolver;
  return resolver;
}

}  // namespace

void SetVisuVolumeProvider(IVisuVolumeProvider* provider) { g_provider.store(provider); }
IVisuVolume* AcquireDisplayedVolume() { return Provider().Acquire(); }
void ReleaseDisplayedVolume(IVisuVolume* volume) {
  if (volume) Provider().Release(volume);
}

void SetColourSetPathResolver(ColourSetPathResolver resolver) {
  std::lock_guard<std::mutex> lock(g_resolverMutex);
  Resolver() = std::move(resolver);
}

std::string DefaultColourSetPath(const std::string& manufacturer, const std::string& model) {
  // The resolver runs with the lock held, so it must not call SetColourSetPathResolver or this
  // function.
  std::lock_guard<std::mutex> lock(g_resolverMutex);
  return Resolver() ? Resolver()(manufacturer, model) : std::string();
}

// ---------------------------------------------------------------------------------------------

void MemoryVisuVolume::ResetVolumeMemory() {
  m_voxels.Free();
  m_width = m_height = m_depth = 0;
  m_bytesPerVoxel = 2;
  m_bits = 16;
  m_signed = false;
  m_loaded = false;
}

bool MemoryVisuVolume::AllocateVolumeBuffer(int32_t width, int32_t height, int32_t depth,
                                            int bytesPerVoxel, int bits, bool isSigned) {
  // Done first, so that a refused request leaves an empty volume and not the previous one.
  ResetVolumeMemory();
  if (width <= 0 || height <= 0 || depth < 0 || (bytesPerVoxel != 1 && bytesPerVoxel != 2 &&
                                                 bytesPerVoxel != 4))
    return false;
  if (depth < 2) depth = 2;
  // Three 32-bit sizes can multiply past 64 bits, so the product is formed in 128 and checked
  // before it is narrowed. 512 x 512 x 400 at 2 bytes gives 209715200, well below the limit.
  const unsigned __int128 bytes =
      static_cast<unsigned __int128>(width) * height * depth * bytesPerVoxel;
  if (bytes > kMaxBufferBytes) return false;
  if (!m_voxels.ResizeZeroed(static_cast<size_t>(bytes))) return false;
  m_width = width;
  m_height = height;
  m_depth = depth;
  m_bytesPerVoxel = bytesPerVoxel;
  m_bits = bits;
  m_signed = isSigned;
  return true;
}

void* MemoryVisuVolume::GetVolumeSliceMemory(int32_t index, size_t length) {
  if (!m_voxels.GetData() || index < 0 || index >= m_depth || length != SliceBytes())
    return nullptr;
  // Slices lie one after the other without padding: with 512 x 512 at 2 bytes, slice 3 starts at
  // byte 1572864.
  return m_voxels.GetData() + SliceBytes() * static_cast<uint64_t>(index);
}

bool MemoryVisuVolume::SetVolumeSlice(int32_t index, const void* data, size_t length) {
  void* target = GetVolumeSliceMemory(index, length);
  if (!target || !data) return false;
  // Equal pointers mean the slice was filled in place; memcpy must not be given overlapping
  // ranges.
  if (target != data) std::memcpy(target, data, length);
  return true;
}

bool MemoryVisuVolume::LoadVolumeBuffer() {
  m_loaded = m_voxels.GetData() != nullptr;
  return m_loaded;
}

bool MemoryVisuVolume::ReleaseVolumeBuffer() {
  ResetVolumeMemory();
  return true;
}

bool MemoryVisuVolume::SetVolumeData(const VisuVolumeData& data) {
  // Kept even without a buffer, when the answer is false; ResetVolumeMemory leaves it in place
  // too.
  m_data = data;
  return m_voxels.GetData() != nullptr;
}

bool MemoryVisuVolume::SaveVisualContext(std::string& text) {
  text = m_data.visualContextText;
  return m_voxels.GetData() != nullptr;
}

bool MemoryVisuVolume::ReformatVolume(double, const std::string&, double*,
                                      std::vector<std::array<double, 3>>&,
                                      std::vector<std::array<double, 6>>&) {
  return false;  // reslicing is the visualisation library's
}
