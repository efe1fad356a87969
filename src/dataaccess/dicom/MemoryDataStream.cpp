/*
 * Moves one position, kept between 0 and the byte count, over the held bytes; a refused move or
 * read leaves it unchanged.
 */
#include "dataaccess/dicom/MemoryDataStream.h"

#include <cstring>

#include "common/RegularFile.h"

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {
namespace DicomCodecModule {

bool MemoryInputDataStream::Open() {
  m_position = 0;
  return true;
}

bool MemoryInputDataStream::Skip(int64_t offset) {
  // Compares against the room on either side instead of adding first, so a huge offset cannot
  // overflow: at 4 of 10 bytes, -4 to 6 pass.
  if (offset < -m_position || offset > GetSize() - m_position) return false;
  m_position += offset;
  return true;
}

bool MemoryInputDataStream::Seek(int64_t offset) {
  if (offset < 0 || offset > GetSize()) return false;
  m_position = offset;
  return true;
}

bool MemoryInputDataStream::AtEnd() {
  if (m_position < GetSize()) return false;
  // A true answer also rewinds, so Tell then gives 0 and a second call gives false unless there
  // are no bytes.
  m_position = 0;
  return true;
}

bool MemoryInputDataStream::Read(unsigned char* buffer, int64_t length) {
  if (length < 0 || length > GetSize() - m_position) return false;
  if (length == 0) return true;
  if (buffer == nullptr) return false;
  std::memcpy(buffer, m_bytes.data() + m_position, static_cast<std::size_t>(length));
  m_position += length;
  return true;
}

int64_t GetStreamSize(IDataStream* stream) {
  if (auto* memory = dynamic_cast<MemoryInputDataStream*>(stream)) return memory->GetSize();
  // A null stream fails both casts and gives -1, as does a file stream with nothing opened.
  if (auto* file = dynamic_cast<FileInputDataStream*>(stream))
    if (const RegularFile* opened = file->Opened()) return static_cast<int64_t>(opened->Size());
  return -1;
}

}  // namespace DicomCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
