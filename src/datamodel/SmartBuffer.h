// A plain owned byte block in which the element codecs, the pixel coders and the file adapters
// carry element values, pixel data and whole files. Four zero bytes always follow the content,
// so it can be read as a NUL-terminated text. Shared pixel and LUT data use PointerDataType.
#pragma once

#include <cstdint>
#include <string>

namespace ZenaraDental {
namespace DataModule {

class SmartBuffer {
 public:
  // The largest content a block can hold: the zero word after it must still be addressable.
  static const uint64_t kMaxSize;

  // Empty for 0; otherwise a block of `size` bytes, or empty when it cannot be allocated.
  explicit SmartBuffer(uint64_t size = 0);
  // One block has one owner: a copy would free it twice. Hand a block on by moving the buffer,
  // or take it out with Detach.
  SmartBuffer(const SmartBuffer&) = delete;
  SmartBuffer& operator=(const SmartBuffer&) = delete;
  SmartBuffer(SmartBuffer&& other) noexcept;
  SmartBuffer& operator=(SmartBuffer&& other) noexcept;
  virtual ~SmartBuffer();

  // Makes room for `size` bytes and returns the block. A block that is large enough keeps its
  // content; a new one starts with undefined content. 0 changes nothing and returns the block
  // as it is. Null when the block cannot be allocated; the buffer is then empty.
  virtual unsigned char* Resize(uint64_t size);
  // Gives up the block without freeing it and returns it; the caller frees it with delete[].
  virtual unsigned char* Detach();
  virtual uint64_t GetSize() const { return m_size; }
  // The content is forgotten; the block stays for reuse.
  virtual void ClearSize() { m_size = 0; }
  // Replaces the content with the whole file; false (and empty) for a missing, unreadable or
  // empty file.
  virtual bool LoadFile(const std::string& path);

  // Empties the buffer; the block is freed when `release` is set, else merely forgotten.
  void Free(bool release);

  unsigned char* GetData() { return m_data; }
  const unsigned char* GetData() const { return m_data; }
  uint64_t GetCapacity() const { return m_capacity; }

 private:
  unsigned char* m_data = nullptr;
  uint64_t m_capacity = 0;
  uint64_t m_size = 0;
};

}  // namespace DataModule
}  // namespace ZenaraDental
