/*
 * Bounds the frame sizes that files declare and moves whole files to and from byte blocks.
 * FrameBytes saturates instead of wrapping, so an overflowed product lands above the cap in
 * DeclaredFrameFits and is refused. Both file transfers report failure only through their result,
 * and close the file on every path once it is open.
 */
#include "image/ZDCodecUtils.h"

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <new>

#include "image/ZDDebuggerString.h"
#include "image/ZDFileUtf8.h"

namespace ZDCodecUtils {

// With maxExpansion 1000, 2,000 stored bytes can back a frame of up to 2,000,000 bytes and no
// more.
bool DeclaredFrameFits(uint64_t frameBytes, uint64_t storedBytes, uint64_t maxExpansion) {
  if (frameBytes == 0 || frameBytes > kMaxDecodedFrameBytes) return false;
  // Both sides stay far below 2^64: the frame is capped above, the product only when it is small.
  return storedBytes >= frameBytes || storedBytes * maxExpansion >= frameBytes;
}

bool DeclaredFrameFits(const char* codec, const char* what, uint64_t bytes, uint64_t storedBytes,
                       uint64_t maxExpansion) {
  if (DeclaredFrameFits(bytes, storedBytes, maxExpansion)) return true;
  ZDDebuggerString(__FILE__, __LINE__, codec)(
      "a %s of %llu bytes declared by %llu bytes is refused", what,
      static_cast<unsigned long long>(bytes), static_cast<unsigned long long>(storedBytes));
  return false;
}

uint64_t FrameBytes(uint64_t width, uint64_t height, uint64_t components, uint64_t sampleBytes) {
  uint64_t bytes = 1;
  for (const uint64_t factor : {width, height, components, sampleBytes}) {
    // Dividing first detects the overflow before it happens; a zero factor skips the division and
    // makes the product 0.
    if (factor != 0 && bytes > UINT64_MAX / factor) return UINT64_MAX;
    bytes *= factor;
  }
  return bytes;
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
  // Stays -1 when seeking or telling fails, so such a file, like an empty one, never reaches the
  // allocation.
  long end = -1;
  if (std::fseek(file, 0, SEEK_END) == 0) end = std::ftell(file);
  if (end > 0 && std::fseek(file, 0, SEEK_SET) == 0) {
    data = new (std::nothrow) uint8_t[static_cast<size_t>(end)];
    if (data != nullptr) {
      size = static_cast<size_t>(end);
      // A short read drops the block, which makes the final test fail.
      if (std::fread(data, 1, size, file) != size) Free();
    }
  }
  std::fclose(file);
  return data != nullptr && size > 0;
}

bool MemoryToFile::Write(const std::string& path) const {
  if (data == nullptr || size == 0 || path.empty()) return false;
  FILE* file = OpenFileUtf8(path, "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(data, 1, size, file) == size;
  // Closing flushes buffered bytes, so a write error may surface only here.
  const bool closed = std::fclose(file) == 0;
  return written && closed;
}

}  // namespace ZDCodecUtils
