#include "datamodel/DataStream.h"

#include <limits>

#include "common/RegularFile.h"

namespace ZenaraDental {
namespace DataModule {

bool IDataStream::Read(unsigned char*, int64_t) { return false; }

bool IDataStream::Write(const unsigned char*, int64_t) { return false; }

FileInputDataStream::FileInputDataStream(const std::string& path) : m_path(path) {}

FileInputDataStream::~FileInputDataStream() {
  FileInputDataStream::Close();
}

bool FileInputDataStream::Open() {
  Close();
  // A folder opens as a stream here and fails only on the first read, and a pipe blocks the
  // open: anything but a regular file is refused at once. The stream opens the descriptor's
  // name, which leads to the very file checked, and the file stays held, so that its size and
  // identity are that file's even when another is renamed into its place meanwhile.
  auto file = std::make_unique<RegularFile>(m_path);
  if (!file->IsOpen()) return false;
  m_file.open(file->DescriptorPath(), std::ios::in | std::ios::binary);
  Moved(m_file.is_open(), 0);
  if (m_file.is_open()) m_opened = std::move(file);
  return m_file.is_open();
}

void FileInputDataStream::Close() {
  if (m_file.is_open()) m_file.close();
  m_file.clear();
  m_opened.reset();
  m_positionKnown = false;
}

void FileInputDataStream::Moved(bool succeeded, int64_t position) {
  m_positionKnown = succeeded && position >= 0 && Good();
  if (m_positionKnown) m_position = position;
}

void FileInputDataStream::MovedBy(int64_t offset) {
  const bool fits = offset <= 0 || m_position <= std::numeric_limits<int64_t>::max() - offset;
  Moved(m_positionKnown && fits, fits ? m_position + offset : 0);
}

bool FileInputDataStream::Skip(int64_t offset) {
  m_file.seekg(static_cast<std::streamoff>(offset), std::ios::cur);
  MovedBy(offset);
  return Good();
}

int64_t FileInputDataStream::Tell() {
  if (!Good()) return -1;
  if (!m_positionKnown) Moved(true, static_cast<int64_t>(m_file.tellg()));
  return m_positionKnown ? m_position : -1;
}

bool FileInputDataStream::Seek(int64_t offset) {
  m_file.seekg(static_cast<std::streamoff>(offset), std::ios::beg);
  Moved(true, offset);
  return Good();
}

bool FileInputDataStream::AtEnd() {
  if (m_file.peek() != std::ifstream::traits_type::eof()) {
    MovedBy(0);
    return false;
  }
  const bool rewound = Seek(0);
  m_file.clear();
  Moved(rewound, 0);
  return true;
}

bool FileInputDataStream::Read(unsigned char* buffer, int64_t length) {
  if (length < 0 || (buffer == nullptr && length > 0)) return false;
  m_file.read(reinterpret_cast<char*>(buffer), static_cast<std::streamsize>(length));
  MovedBy(length);
  return Good();
}

}  // namespace DataModule
}  // namespace ZenaraDental
