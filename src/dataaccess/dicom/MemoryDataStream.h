// A read-only byte stream over bytes held in memory: the inflated data set of a deflated file,
// read by the DICOM reader as it reads a file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "datamodel/DataStream.h"

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {
namespace DicomCodecModule {

class MemoryInputDataStream : public IDataStream {
 public:
  explicit MemoryInputDataStream(std::vector<unsigned char> bytes) : m_bytes(std::move(bytes)) {}
  explicit MemoryInputDataStream(const std::string& bytes) : m_bytes(bytes.begin(), bytes.end()) {}

  bool Open() override;
  void Close() override {}
  // Positions outside the bytes fail and leave the position where it was.
  bool Skip(int64_t offset) override;
  int64_t Tell() override { return m_position; }
  bool Seek(int64_t offset) override;
  bool AtEnd() override;
  bool Read(unsigned char* buffer, int64_t length) override;

  int64_t GetSize() const { return static_cast<int64_t>(m_bytes.size()); }

 private:
  std::vector<unsigned char> m_bytes;
  int64_t m_position = 0;
};

// The byte size behind a stream when the stream can tell it (files and memory), else -1.
int64_t GetStreamSize(IDataStream* stream);

}  // namespace DicomCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
