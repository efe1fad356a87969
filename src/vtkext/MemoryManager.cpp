/*
 * Hands out aligned blocks and keeps each one's requested size in a map under a mutex, which is
 * how it recognises its own blocks and adds up the total. One shared instance is made on demand
 * under a second mutex.
 */
#include "vtkext/MemoryManager.h"

#include <cstdlib>
#include <new>
#include <vector>

#include "image/ZDDebuggerString.h"

namespace VtkExtensionsAPI {
namespace {

std::mutex g_instanceMutex;
MemoryManager* g_instance = nullptr;
constexpr size_t kAlignment = 16;

}  // namespace

MemoryManager::MemoryManager() = default;

MemoryManager::~MemoryManager() {
  FreeAll();
  if (TotalAllocated() != 0) {
    ZDDebuggerString(__FILE__, __LINE__, "MemoryManager")("Internal Error - Memory Leak Detected");
  }
}

void* MemoryManager::Allocate(size_t size) {
  if (size == 0) return nullptr;
  // aligned_alloc wants a multiple of the alignment: 20 bytes become 32, though 20 is what gets
  // recorded.
  const size_t rounded = (size + kAlignment - 1) / kAlignment * kAlignment;
  void* block = std::aligned_alloc(kAlignment, rounded);
  if (!block) return nullptr;
  std::lock_guard<std::mutex> lock(m_mutex);
  m_blocks[block] = size;
  return block;
}

bool MemoryManager::Owns(const void* block) const {
  if (!block) return false;
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_blocks.count(block) != 0;
}

void MemoryManager::Free(void* block) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_blocks.find(block);
    if (!block || found == m_blocks.end()) return;
    // The entry goes before the memory does; otherwise another thread could be given the same
    // address and have its new entry erased.
    m_blocks.erase(found);
  }
  std::free(block);
}

void MemoryManager::FreeAll() {
  // Free takes the same non-recursive mutex and changes the map, so the addresses are copied
  // first.
  std::vector<void*> blocks;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& entry : m_blocks) blocks.push_back(const_cast<void*>(entry.first));
  }
  for (void* block : blocks) Free(block);
}

size_t MemoryManager::TotalAllocated() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  size_t total = 0;
  for (const auto& entry : m_blocks) total += entry.second;
  return total;
}

MemoryManager* GetMemoryManager() {
  std::lock_guard<std::mutex> lock(g_instanceMutex);
  if (!g_instance) g_instance = new MemoryManager();
  return g_instance;
}

void ReleaseMemoryManager() {
  MemoryManager* manager;
  {
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    manager = g_instance;
    // Detached under the lock, so a later GetMemoryManager makes a new manager; pointers to the
    // old one become invalid.
    g_instance = nullptr;
  }
  delete manager;  // frees every block
}

}  // namespace VtkExtensionsAPI
