/*
 * Holds a block of bytes in a reference-counted buffer that copies of a value share. Copying
 * shares the buffer and copies the size and flags, so those belong to each value, while the bytes
 * and their ownership setting are common to all sharers. Each setter lets go of the old buffer and
 * starts a new one with a count of 1, leaving other sharers untouched.
 */
#include "datamodel/PointerDataType.h"

#include <cstring>

#include "datamodel/StringUtils.h"

namespace ZenaraDental {
namespace DataModule {

RefCountedPointer::~RefCountedPointer() {
  if (m_ownsData && m_data != nullptr) delete[] m_data;
}

PointerDataType::PointerDataType() : m_buffer(new RefCountedPointer()) {}

PointerDataType::PointerDataType(const PointerDataType& other) { Share(other); }

PointerDataType& PointerDataType::operator=(const PointerDataType& other) {
  // Releasing first would delete a buffer that this value alone shares with itself.
  if (this == &other) return *this;
  // If both values already share one buffer, its count goes from 2 to 1 and back to 2, so it
  // survives.
  Release();
  Share(other);
  return *this;
}

PointerDataType::~PointerDataType() { PointerDataType::Release(); }

void PointerDataType::Share(const PointerDataType& other) {
  m_buffer = other.m_buffer;
  if (m_buffer) m_buffer->AddRef();
  m_present = other.m_present;
  m_size = other.m_size;
  m_isBuffer = other.m_isBuffer;
  m_isWords = other.m_isWords;
}

// Clearing the pointer makes a second call harmless. The size and flags stay as they were.
void PointerDataType::Release() {
  if (m_buffer && m_buffer->Release() == 0) delete m_buffer;
  m_buffer = nullptr;
}

void PointerDataType::Reset() {
  Release();
  m_buffer = new RefCountedPointer();
  m_present = false;
  m_size = 0;
  m_isBuffer = false;
  m_isWords = false;
}

// The data must not be the bytes this value already holds, since letting go may delete them. The
// present flag is cleared, so set it afterwards.
void PointerDataType::SetBuffer(unsigned char* data) {
  Release();
  m_buffer = new RefCountedPointer(data);
  m_present = false;
  m_size = 0;
  m_isBuffer = true;
  m_isWords = false;
}

void PointerDataType::SetBufferWithSize(unsigned char* data, uint32_t size) {
  // The size comes second because SetBuffer zeroes it.
  SetBuffer(data);
  m_size = size;
}

void PointerDataType::SetFromString(const std::string& text) {
  Release();
  unsigned char* data = nullptr;
  if (!text.empty()) {
    // "ABC" takes 7 bytes here, but the size is recorded as 3.
    data = new unsigned char[text.size() + 4];
    std::memcpy(data, text.data(), text.size());
    std::memset(data + text.size(), 0, 4);
  }
  SetBufferWithSize(data, static_cast<uint32_t>(text.size()));
}

void PointerDataType::SetOwnership(bool ownsData) {
  if (m_buffer) m_buffer->SetOwnership(ownsData);
}

std::string PointerDataType::ToString() const {
  const unsigned char* data = GetData();
  if (data == nullptr) return std::string();
  return std::string(reinterpret_cast<const char*>(data), m_size);
}

std::string PointerDataType::Dump(int lineCount, const std::string& indent) const {
  const unsigned char* data = GetData();
  // The full 64-bit address: a 32-bit text would name another place.
  std::string text = UIntToString(m_size) + " bytes @ 0x";
  uint64_t address = reinterpret_cast<uintptr_t>(data);
  // The low half is padded to 8 digits when a high half precedes it, otherwise its leading zeros
  // would vanish and shift the high digits.
  const uint32_t high = static_cast<uint32_t>(address >> 32);
  if (high != 0)
    text += UIntToString(high, true) + IntToPaddedString(static_cast<int32_t>(address), 8, true);
  else
    text += UIntToString(static_cast<uint32_t>(address), true);
  if (m_size == 0 || data == nullptr) return text;
  text += lineCount == 1 ? " : " : " :\n" + indent;
  for (int i = 0; i < lineCount; ++i) {
    text += HexDumpLine(i, data, m_size, std::string());
    if (i + 1 < lineCount) text += "\n" + indent;
  }
  return text;
}

}  // namespace DataModule
}  // namespace ZenaraDental
