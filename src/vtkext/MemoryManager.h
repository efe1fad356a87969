// The allocator of the large blocks the extensions share between objects (gradient slices,
// min-max volumes): records every block with its size, frees on request and all at shut-down.
// Blocks are aligned to 16 bytes; sizes are size_t.
#pragma once

#include <cstddef>
#include <map>
#include <mutex>

namespace VtkExtensionsAPI {

class MemoryManager {
 public:
  MemoryManager();
  virtual ~MemoryManager();
  MemoryManager(const MemoryManager&) = delete;
  MemoryManager& operator=(const MemoryManager&) = delete;

  // Null for 0 bytes or when the allocation fails.
  void* Allocate(size_t size);
  bool Owns(const void* block) const;
  // Frees a block of this manager; anything else is left alone.
  void Free(void* block);
  void FreeAll();
  size_t TotalAllocated() const;

 private:
  mutable std::mutex m_mutex;
  std::map<const void*, size_t> m_blocks;
};

// The process-wide manager, created on first use.
MemoryManager* GetMemoryManager();
// Frees every block, deletes the manager and forgets it.
void ReleaseMemoryManager();

}  // namespace VtkExtensionsAPI
