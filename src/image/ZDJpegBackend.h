// One JPEG compression or decompression of one libjpeg build. The program links four builds:
// libjpeg-turbo for 8-bit lossy coding and the IJG builds for 8-bit lossless, 12- and 16-bit
// samples, each compiled from ZDJpegBackend.inc in a source file of its own.
//
// Every call guards its library calls, so a library error makes that call return false (the
// library object is then unusable and every later call fails too) instead of ending the process
// or unwinding through C++ frames.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace zdjpeg {

class Compressor {
 public:
  virtual ~Compressor() = default;
  // Image parameters and the library defaults; then quality (baseline tables) or simple
  // lossless coding with predictor 1 and no point transform. False when the default sample
  // precision is not `precision`.
  virtual bool Setup(int width, int height, int components, int precision, bool lossless,
                     int quality) = 0;
  // Starts compression and writes a comment marker when `comment` is not empty.
  virtual bool Start(const std::string& comment) = 0;
  virtual int NextScanline() const = 0;
  // One row of interleaved samples of the build's sample size.
  virtual bool WriteRow(const void* row) = 0;
  virtual bool Finish() = 0;
  // The bytes written to a memory destination (after Finish).
  virtual const uint8_t* Data() const = 0;
  virtual size_t Size() const = 0;
};

struct HeaderInfo {
  int width = 0;
  int height = 0;
  int components = 0;
  int precision = 0;
  // What a stream of several scans (progressive, or components in scans of their own) makes
  // the library allocate when decoding starts: the whole image's coefficients (or samples, for
  // lossless coding). 0 for a stream of one scan.
  uint64_t scanBufferBytes = 0;
};

// The most scans a decompressor reads. Each scan walks the blocks of its components once, so a
// stream of thousands of nearly empty scans costs minutes of processor time; real encoders write
// one scan, or up to about a dozen for a progressive picture (libjpeg's standard progression
// writes 10 for colour, 6 for grey).
constexpr int kMaxScans = 100;

class Decompressor {
 public:
  virtual ~Decompressor() = default;
  // Reads the header (an image is required); `comment` receives the last comment marker.
  virtual bool ReadHeader(HeaderInfo& info, std::string& comment) = 0;
  virtual bool Start() = 0;
  virtual int OutputScanline() const = 0;
  // Bytes of one output row: sample bytes x output components x output width.
  virtual size_t OutputRowBytes() const = 0;
  // Reads one row; false when the data ran out or was corrupt before the row was complete.
  // Decoding fails when the stream reaches scan kMaxScans + 1 (in Start for streams of several
  // scans, which read all their scans there).
  virtual bool ReadRow(void* row) = 0;
  virtual bool Finish() = 0;
  // Bytes of the memory block the decoder has not read (after Finish: those after the
  // end-of-image marker); 0 for a file.
  virtual size_t UnreadBytes() const = 0;
};

// Compressors write to the open file, or to a growing memory block when `file` is null.
// Decompressors read the open file, or the block when `file` is null (never past its end).
using CompressorFactory = std::unique_ptr<Compressor> (*)(FILE* file);
using DecompressorFactory = std::unique_ptr<Decompressor> (*)(FILE* file, const uint8_t* data,
                                                              size_t size);

std::unique_ptr<Compressor> CreateCompressorTurbo8(FILE* file);
std::unique_ptr<Compressor> CreateCompressorIjg8(FILE* file);
std::unique_ptr<Compressor> CreateCompressorIjg12(FILE* file);
std::unique_ptr<Compressor> CreateCompressorIjg16(FILE* file);
std::unique_ptr<Decompressor> CreateDecompressorTurbo8(FILE* file, const uint8_t* data,
                                                       size_t size);
std::unique_ptr<Decompressor> CreateDecompressorIjg8(FILE* file, const uint8_t* data, size_t size);
std::unique_ptr<Decompressor> CreateDecompressorIjg12(FILE* file, const uint8_t* data,
                                                      size_t size);
std::unique_ptr<Decompressor> CreateDecompressorIjg16(FILE* file, const uint8_t* data,
                                                      size_t size);

// Whether a segment that shapes the pixels (a frame, scan or table header) holds a marker
// inside its declared length and is followed by bytes where the next marker belongs: the marker
// was put inside the segment, which took it as its own data and left its own last bytes
// outside. The library reads such a table shifted, and decodes a wrong picture with nothing but
// a warning of those extraneous bytes; bytes between intact segments it skips harmlessly. Reads
// the block, or the open regular file by its descriptor (its stream position is left alone).
bool SegmentHoldsMarkerBeforeStrayBytes(FILE* file, const uint8_t* data, size_t size);

// Logs a library message of an encoder (`encoder` true) or a decoder.
void LogLibraryMessage(bool encoder, const char* message);

}  // namespace zdjpeg
