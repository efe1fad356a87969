#include "datamodel/DataStream.h"

#include "datamodel/FileUtils.h"

namespace ZenaraDental {
namespace DataModule {

bool IDataStream::Read(unsigned char*, int64_t) { return false; }

bool IDataStream::Write(const unsigned char*, int64_t) { return false; }

bool FileInputDataStream::Open() {
  Close();
  // A folder opens as a stream here and fails only on the first read: refuse it at once.
  if (!FileExists(m_path)) return false;
  m_file.open(m_path, std::ios::in | std::ios::binary);
  return m_file.is_open();
}

void FileInputDataStream::Close() {
  if (m_file.is_open()) m_file.close();
  m_file.clear();
}

bool FileInputDataStream::Skip(int64_t offset) {
  m_file.seekg(static_cast<std::streamoff>(offset), std::ios::cur);
  return Good();
}

int64_t FileInputDataStream::Tell() { return static_cast<int64_t>(m_file.tellg()); }

bool FileInputDataStream::Seek(int64_t offset) {
  m_file.seekg(static_cast<std::streamoff>(offset), std::ios::beg);
  return Good();
}

bool FileInputDataStream::AtEnd() {
  if (m_file.peek() != std::ifstream::traits_type::eof()) return false;
  Seek(0);
  m_file.clear();
  return true;
}

bool FileInputDataStream::Read(unsigned char* buffer, int64_t length) {
  if (length < 0 || (buffer == nullptr && length > 0)) return false;
  m_file.read(reinterpret_cast<char*>(buffer), static_cast<std::streamsize>(length));
  return Good();
}

}  // namespace DataModule
}  // namespace ZenaraDental
