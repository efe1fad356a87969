#include "datamodel/SmartBuffer.h"

#include <cstddef>
#include <cstring>
#include <fstream>
#include <limits>
#include <new>

#include "common/RegularFile.h"

namespace ZenaraDental {
namespace DataModule {

namespace {

const uint64_t kZeroWord = 4;

}  // namespace

const uint64_t SmartBuffer::kMaxSize =
    static_cast<uint64_t>(std::numeric_limits<std::ptrdiff_t>::max()) - kZeroWord;

SmartBuffer::SmartBuffer(uint64_t size) {
  if (size != 0) Resize(size);
}

SmartBuffer::SmartBuffer(SmartBuffer&& other) noexcept
    : m_data(other.m_data), m_capacity(other.m_capacity), m_size(other.m_size) {
  other.Free(false);
}

SmartBuffer& SmartBuffer::operator=(SmartBuffer&& other) noexcept {
  if (this != &other) {
    Free(true);
    m_data = other.m_data;
    m_capacity = other.m_capacity;
    m_size = other.m_size;
    other.Free(false);
  }
  return *this;
}

SmartBuffer::~SmartBuffer() { Free(true); }

void SmartBuffer::Free(bool release) {
  if (release) delete[] m_data;
  m_data = nullptr;
  m_capacity = 0;
  m_size = 0;
}

unsigned char* SmartBuffer::Resize(uint64_t size) {
  if (size == 0) return m_data;
  // Checked before adding the zero word, so the capacity cannot wrap round to a tiny block.
  if (size > kMaxSize) {
    Free(true);
    return nullptr;
  }
  if (m_capacity < size + kZeroWord) {
    Free(true);
    m_data = new (std::nothrow) unsigned char[static_cast<std::size_t>(size + kZeroWord)];
    if (m_data == nullptr) return nullptr;
    m_capacity = size + kZeroWord;
  }
  std::memset(m_data + size, 0, kZeroWord);
  m_size = size;
  return m_data;
}

unsigned char* SmartBuffer::Detach() {
  unsigned char* data = m_data;
  Free(false);
  return data;
}

bool SmartBuffer::LoadFile(const std::string& path) {
  Free(true);
  // A folder opens as a stream too, with a length that is no length at all, and a pipe blocks
  // the open: the file read is the regular file opened.
  RegularFile file(path);
  if (!file.IsOpen()) return false;
  const uint64_t length = file.Size();
  bool loaded = false;
  if (length > 0) {
    unsigned char* data = Resize(length);
    loaded = data != nullptr && length <= std::numeric_limits<std::size_t>::max() &&
             file.Read(data, static_cast<std::size_t>(length)) == static_cast<int64_t>(length);
  }
  if (!loaded) Free(true);
  return loaded;
}

}  // namespace DataModule
}  // namespace ZenaraDental
