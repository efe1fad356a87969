#include "image/ZDCodecUtils.h"

#include <cstdio>
#include <new>

#include "common/FileReplacement.h"
#include "image/ZDFileUtf8.h"

namespace ZDCodecUtils {

bool DeclaredFrameFits(uint64_t frameBytes, uint64_t storedBytes, uint64_t maxExpansion) {
  if (frameBytes == 0 || frameBytes > kMaxDecodedFrameBytes) return false;
  // Both sides stay far below 2^64: the frame is capped above, the product only when it is small.
  return storedBytes >= frameBytes || storedBytes * maxExpansion >= frameBytes;
}

FileToMemory::~FileToMemory() { Free(); }

void FileToMemory::Free() {
  delete[] data;
  data = nullptr;
  size = 0;
}

bool FileToMemory::Read(const std::string& path) {
  Free();
  if (path.empty()) return false;
  FILE* file = OpenFileUtf8(path, "rb");
  if (file == nullptr) return false;
  long end = -1;
  if (std::fseek(file, 0, SEEK_END) == 0) end = std::ftell(file);
  if (end > 0 && std::fseek(file, 0, SEEK_SET) == 0) {
    data = new (std::nothrow) uint8_t[static_cast<size_t>(end)];
    if (data != nullptr) {
      size = static_cast<size_t>(end);
      if (std::fread(data, 1, size, file) != size) Free();
    }
  }
  std::fclose(file);
  return data != nullptr && size > 0;
}

bool MemoryToFile::Write(const std::string& path) const {
  if (data == nullptr || size == 0 || path.empty()) return false;
  return ZenaraDental::ReplaceFileContent(path, data, size);
}

}  // namespace ZDCodecUtils
