// Whole-file transfers of the codecs that work on complete byte blocks (JPEG 2000).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace ZDCodecUtils {

// Holds one block read from a file; the block is freed with the holder.
class FileToMemory {
 public:
  FileToMemory() = default;
  ~FileToMemory();
  FileToMemory(const FileToMemory&) = delete;
  FileToMemory& operator=(const FileToMemory&) = delete;

  // Reads the whole file (UTF-8 path), replacing any block held before. True when a block of
  // non-zero size is held.
  bool Read(const std::string& path);

  uint8_t* data = nullptr;
  size_t size = 0;

 private:
  void Free();
};

// Writes a block it does not own to a file.
class MemoryToFile {
 public:
  MemoryToFile(const uint8_t* data, size_t size) : data(data), size(size) {}

  // Creates or truncates the file (UTF-8 path); false for no data, an empty path or any
  // failure to open, write or close.
  bool Write(const std::string& path) const;

  const uint8_t* data;
  size_t size;
};

}  // namespace ZDCodecUtils
