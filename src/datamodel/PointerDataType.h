// A block of bytes (pixel data, look-up-table data, other OB/OW attributes) held in a shared,
// reference-counted buffer, and the named map of such blocks.
#pragma once

#include <cstdint>
#include <string>

#include "datamodel/MultiDataType.h"

namespace ZenaraDental {
namespace DataModule {

// The shared buffer: deletes its bytes (allocated with new[]) with the last reference, unless
// their ownership was given away. The count is a plain int: sharers use one thread at a time.
class RefCountedPointer {
 public:
  RefCountedPointer() = default;
  explicit RefCountedPointer(unsigned char* data) : m_data(data) {}
  RefCountedPointer(const RefCountedPointer&) = delete;
  RefCountedPointer& operator=(const RefCountedPointer&) = delete;
  virtual ~RefCountedPointer();

  void AddRef() { ++m_count; }
  // The new count; the holder deletes the object when it reaches 0.
  int Release() { return --m_count; }
  unsigned char* GetData() const { return m_data; }
  int GetCount() const { return m_count; }
  bool OwnsData() const { return m_ownsData; }
  void SetOwnership(bool ownsData) { m_ownsData = ownsData; }

 private:
  int m_count = 1;
  unsigned char* m_data = nullptr;
  bool m_ownsData = true;
};

class PointerDataType {
 public:
  PointerDataType();
  // Shares the other's buffer.
  PointerDataType(const PointerDataType& other);
  PointerDataType& operator=(const PointerDataType& other);
  virtual ~PointerDataType();

  // The size, the address and, when there are bytes, `lineCount` hex-dump lines.
  virtual std::string Dump(int lineCount, const std::string& indent) const;
  // Lets go of the shared buffer (the last sharer deletes it).
  virtual void Release();

  void Reset();
  // Takes over `data` (allocated with new[], may be null) in a new buffer of its own.
  void SetBuffer(unsigned char* data);
  void SetBufferWithSize(unsigned char* data, uint32_t size);
  // A copy of the text followed by four zero bytes; no bytes for an empty text.
  void SetFromString(const std::string& text);
  // Whether the shared buffer deletes its bytes; for bytes owned elsewhere.
  void SetOwnership(bool ownsData);

  unsigned char* GetData() const { return m_buffer ? m_buffer->GetData() : nullptr; }
  uint32_t GetSize() const { return m_size; }
  bool IsNull() const { return GetData() == nullptr; }
  // Bytes that no other value shares and that go with this one: they may be handed on
  // without a copy.
  bool IsUnique() const {
    return m_buffer != nullptr && m_buffer->GetData() != nullptr && m_buffer->GetCount() == 1 &&
           m_buffer->OwnsData();
  }
  // The bytes as a text of GetSize() bytes; empty without data.
  std::string ToString() const;

  bool IsPresent() const { return m_present; }
  void SetPresent(bool present) { m_present = present; }
  bool IsBuffer() const { return m_isBuffer; }
  void SetIsBuffer(bool isBuffer) { m_isBuffer = isBuffer; }
  // 16-bit words (written as OW) rather than bytes (OB).
  bool IsWords() const { return m_isWords; }
  void SetIsWords(bool isWords) { m_isWords = isWords; }

 private:
  void Share(const PointerDataType& other);

  RefCountedPointer* m_buffer = nullptr;
  bool m_present = false;
  uint32_t m_size = 0;
  bool m_isBuffer = false;
  bool m_isWords = false;
};

template <>
struct MultiItemTraits<PointerDataType> {
  static void Reset(PointerDataType& item) { item.Reset(); }
  static bool IsNull(const PointerDataType& item) { return item.IsNull(); }
  static std::string Describe(const PointerDataType& item) { return item.Dump(1, std::string()); }
};

}  // namespace DataModule
}  // namespace ZenaraDental
