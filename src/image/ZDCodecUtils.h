// Whole-file transfers of the codecs that work on complete byte blocks (JPEG 2000), and the
// check every decoder makes of the frame a file declares before allocating for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace ZDCodecUtils {

// The largest frame a decoder of ours decodes, in bytes.
constexpr uint64_t kMaxDecodedFrameBytes = 1ull << 30;

// A few hundred bytes may declare gigapixels. True when a frame of `frameBytes` is not empty, is
// within kMaxDecodedFrameBytes and can come from `storedBytes` of data that its compression
// expands at most `maxExpansion` times (1 for uncompressed data).
bool DeclaredFrameFits(uint64_t frameBytes, uint64_t storedBytes, uint64_t maxExpansion);

// The same check of what a decoder is about to allocate (`what`: its frame, or the library's own
// buffers); a refusal is said on the debug channel under `codec`, with both sizes.
bool DeclaredFrameFits(const char* codec, const char* what, uint64_t bytes, uint64_t storedBytes,
                       uint64_t maxExpansion);

// width x height x components x sampleBytes, or UINT64_MAX when the product does not fit.
uint64_t FrameBytes(uint64_t width, uint64_t height, uint64_t components, uint64_t sampleBytes);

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
