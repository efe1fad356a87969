#include "image/ZDJpeg.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <vector>

#include "common/FileReplacement.h"
#include "image/ZDCodecUtils.h"
#include "image/ZDDebuggerString.h"
#include "image/ZDFileUtf8.h"
#include "image/ZDJpegBackend.h"

namespace {

std::atomic<int> g_jpegQuality{GetDefaultJpegQuality()};
std::atomic<int> g_jpegMode{0};

// The most a JPEG stream expands into samples: even a blank progressive frame, coded with runs
// of empty blocks, stays below it; a stream declaring more than this holds no such picture.
constexpr uint64_t kMaxJpegExpansion = 1u << 14;

// The most the whole-image buffer of a stream of several scans may be per stored byte. Every
// block of every component costs at least one bit in the scan that codes its DC coefficient (a
// Huffman code is never shorter), so a real picture's 128 bytes of coefficients per block stay
// within 1024 times its stream (lossless samples within 16 times); a stream declaring more, say
// a 28 KB progressive file declaring 448 MiB, holds no such picture. Arithmetic coding, which
// no DICOM syntax uses, can pack blank blocks tighter and is refused past this too.
constexpr uint64_t kMaxScanBufferExpansion = 1024;

bool IsLosslessFrame(int marker) {
  return marker == 0xC3 || marker == 0xC7 || marker == 0xCB || marker == 0xCF;
}

// The frame marker (SOF0 .. SOF15) of a JPEG stream, or -1 when the stream ends, reaches a
// scan or is malformed before one. `next` returns a byte or -1; `skip` passes n bytes.
template <typename Next, typename Skip>
int FindFrameMarker(Next next, Skip skip) {
  if (next() != 0xFF || next() != 0xD8) return -1;
  for (;;) {
    int c = next();
    while (c >= 0 && c != 0xFF) c = next();  // tolerate bytes between segments
    while (c == 0xFF) c = next();
    if (c < 0) return -1;
    if (c == 0x00 || c == 0x01 || (c >= 0xD0 && c <= 0xD7)) continue;  // no length field
    if (c >= 0xC0 && c <= 0xCF && c != 0xC4 && c != 0xC8 && c != 0xCC) return c;
    if (c == 0xD9 || c == 0xDA) return -1;
    const int high = next();
    const int low = next();
    if (high < 0 || low < 0) return -1;
    const int length = (high << 8) | low;
    if (length < 2 || !skip(length - 2)) return -1;
  }
}

int FrameMarkerOf(const uint8_t* data, size_t size) {
  size_t position = 0;
  return FindFrameMarker(
      [&]() { return position < size ? static_cast<int>(data[position++]) : -1; },
      [&](int count) {
        if (static_cast<size_t>(count) > size - position) return false;
        position += static_cast<size_t>(count);
        return true;
      });
}

// Reads the file's frame marker and puts the file back at its start.
int FrameMarkerOf(FILE* file) {
  const int marker = FindFrameMarker([&]() { return std::fgetc(file); },
                                     [&](int count) { return std::fseek(file, count, SEEK_CUR) == 0; });
  std::rewind(file);
  return marker;
}

zdjpeg::CompressorFactory CompressorFor(int precision, bool lossless) {
  switch (precision) {
    case 8:
      return lossless ? zdjpeg::CreateCompressorIjg8 : zdjpeg::CreateCompressorTurbo8;
    case 12:
      return zdjpeg::CreateCompressorIjg12;
    case 16:
      return zdjpeg::CreateCompressorIjg16;
    default:
      return nullptr;
  }
}

// libjpeg-turbo decodes every 8-bit process but lossless; the IJG build takes that one.
zdjpeg::DecompressorFactory DecompressorFor(int precision, int frameMarker) {
  switch (precision) {
    case 8:
      return IsLosslessFrame(frameMarker) ? zdjpeg::CreateDecompressorIjg8
                                          : zdjpeg::CreateDecompressorTurbo8;
    case 12:
      return zdjpeg::CreateDecompressorIjg12;
    case 16:
      return zdjpeg::CreateDecompressorIjg16;
    default:
      return nullptr;
  }
}

}  // namespace

namespace {

// The bytes of a stream at any offset: a memory block, or a regular file read by its descriptor
// through a window of its own, so that the stream the library reads is not moved.
class StreamBytes {
 public:
  StreamBytes(FILE* file, const uint8_t* data, size_t size) : m_data(data), m_size(size) {
    struct stat status {};
    if (file != nullptr && fstat(fileno(file), &status) == 0 && S_ISREG(status.st_mode)) {
      m_descriptor = fileno(file);
      m_size = static_cast<uint64_t>(status.st_size);
      m_window.resize(65536);
    } else if (file != nullptr) {
      m_size = 0;
    }
  }
  // The byte at `offset`, or -1 past the end.
  int At(uint64_t offset) {
    if (offset >= m_size) return -1;
    if (m_descriptor < 0) return m_data != nullptr ? m_data[offset] : -1;
    if (offset < m_windowStart || offset >= m_windowStart + m_windowBytes) {
      m_windowStart = offset;
      const ssize_t got =
          pread(m_descriptor, m_window.data(), m_window.size(), static_cast<off_t>(offset));
      m_windowBytes = got > 0 ? static_cast<uint64_t>(got) : 0;
      if (m_windowBytes == 0) return -1;
    }
    return m_window[offset - m_windowStart];
  }

 private:
  const uint8_t* m_data = nullptr;
  uint64_t m_size = 0;
  int m_descriptor = -1;
  std::vector<uint8_t> m_window;
  uint64_t m_windowStart = 0;
  uint64_t m_windowBytes = 0;
};

// Frame headers (SOF0 .. SOF15), Huffman and arithmetic tables, scan headers, quantisation
// tables, the restart interval, the line count and the hierarchical ones: the segments whose
// content decides the pixels. Application and comment segments hold anything.
bool ShapesPixels(int marker) {
  return (marker >= 0xC0 && marker <= 0xCF) || (marker >= 0xDA && marker <= 0xDF);
}

// A marker code after an FF byte: not a stuffed zero, not a fill byte.
bool IsMarkerCode(int code) { return code == 0x01 || (code >= 0xC0 && code <= 0xFE); }

}  // namespace

bool zdjpeg::SegmentHoldsMarkerBeforeStrayBytes(FILE* file, const uint8_t* data, size_t size) {
  StreamBytes bytes(file, data, size);
  if (bytes.At(0) != 0xFF || bytes.At(1) != 0xD8) return false;
  uint64_t at = 2;
  bool lastHoldsMarker = false;  // the segment just read shapes the pixels and holds a marker
  for (;;) {
    // The next marker, as the library finds it: bytes other than FF, and stuffed FF 00 pairs,
    // are skipped as extraneous; fill bytes FF before a marker are not.
    uint64_t stray = 0;
    int code = -1;
    for (;;) {
      int c = bytes.At(at);
      while (c >= 0 && c != 0xFF) {
        ++stray;
        c = bytes.At(++at);
      }
      while (c == 0xFF) c = bytes.At(++at);
      if (c < 0) return false;
      ++at;
      if (c != 0x00) {
        code = c;
        break;
      }
      stray += 2;
    }
    if (stray > 0 && lastHoldsMarker && code != 0xD9) return true;
    lastHoldsMarker = false;
    if (code == 0xD9) return false;
    if (code == 0xD8 || code == 0x01 || (code >= 0xD0 && code <= 0xD7)) continue;  // no length
    const int high = bytes.At(at), low = bytes.At(at + 1);
    if (high < 0 || low < 0) return false;
    const uint64_t length = uint64_t(high) << 8 | uint64_t(low);
    if (length < 2) return false;
    if (ShapesPixels(code))
      for (uint64_t i = at + 2; i < at + length; ++i)
        if (bytes.At(i) == 0xFF && IsMarkerCode(bytes.At(i + 1))) {
          lastHoldsMarker = true;
          break;
        }
    at += length;
    if (code != 0xDA) continue;
    // The scan's coded data, up to the marker that ends it (stuffed zeros and restart markers
    // belong to the data). Bytes after coded data cannot be told from it, so none count.
    lastHoldsMarker = false;
    for (int c = bytes.At(at); c >= 0; c = bytes.At(++at)) {
      if (c != 0xFF) continue;
      uint64_t next = at + 1;
      int after = bytes.At(next);
      while (after == 0xFF) after = bytes.At(++next);
      if (after < 0) return false;
      if (after != 0x00 && !(after >= 0xD0 && after <= 0xD7)) {
        at = next - 1;  // the last fill byte before the marker's code
        break;
      }
      at = next;
    }
  }
}

void zdjpeg::LogLibraryMessage(bool encoder, const char* message) {
  if (encoder)
    ZDDebuggerString(__FILE__, __LINE__, "ZDEncoderJpeg")("%s", message);
  else
    ZDDebuggerString(__FILE__, __LINE__, "ZDDecoderJpeg")("%s", message);
}

int GetDefaultJpegQuality() { return 75; }

void SetJpegQuality(int quality) {
  g_jpegQuality = quality < 0 ? 0 : quality > 100 ? 100 : quality;
}

int GetJpegQuality() { return g_jpegQuality; }

void SetJpegMode(const int& mode) { g_jpegMode = mode; }

int GetJpegMode() { return g_jpegMode; }

bool FindJpegStart(const uint8_t*& data, size_t& size, bool scan) {
  if (data == nullptr || size == 0) return false;
  for (;;) {
    if (size >= 2 && data[0] == 0xFF && data[1] == 0xD8) return true;
    if (!scan || size < 2) return false;
    ++data;
    --size;
  }
}

// ---------------------------------------------------------------------------------------------
// Encoders

ZDEncoderJpegCommon::ZDEncoderJpegCommon(int precision, ZDCodecProgress* progress)
    : ZDEncoder(progress), quality(GetJpegQuality()), mode(GetJpegMode()), precision(precision) {}

ZDEncoderJpegCommon::ZDEncoderJpegCommon(int precision, int width, int height, int components,
                                         int bits, int storageBits, ZDCodecProgress* progress)
    : ZDEncoder(width, height, components, bits, storageBits, progress),
      quality(GetJpegQuality()),
      mode(GetJpegMode()),
      precision(precision) {}

ZDEncoderJpegCommon::~ZDEncoderJpegCommon() = default;

bool ZDEncoderJpegCommon::IsValid() {
  const int minimumStorage = precision <= 8 ? 8 : 16;
  return ZDEncoder::IsValid() && bits >= precision && GetStorageBits() >= minimumStorage;
}

bool ZDEncoderJpegCommon::Prepare() {
  if (compressor == nullptr || GetStorageBits() == 0) return false;
  const int q = quality < 0 ? 0 : quality > 100 ? 100 : quality;
  return compressor->Setup(width, height, components, precision, Lossless(), q);
}

bool ZDEncoderJpegCommon::Begin() { return compressor != nullptr && compressor->Start(comment); }

bool ZDEncoderJpegCommon::WriteRow(int row, const void* buffer, int length) {
  if (compressor == nullptr || buffer == nullptr || row != compressor->NextScanline())
    return false;
  const int64_t needed = static_cast<int64_t>(width) * components * (precision <= 8 ? 1 : 2);
  return length >= needed && compressor->WriteRow(buffer);
}

bool ZDEncoderJpegCommon::End() { return compressor != nullptr && compressor->Finish(); }

bool ZDEncoderJpegCommon::EncodeFile(const std::string& path) {
  if (!IsValid() || path.empty()) return false;
  const zdjpeg::CompressorFactory create = CompressorFor(precision, Lossless());
  if (create == nullptr) return false;
  ZenaraDental::FileReplacement target(path);
  UniqueFile file(OpenFileUtf8(target.TemporaryPath(), "wb"));
  if (!file) return false;
  std::unique_ptr<zdjpeg::Compressor> library = create(file.get());
  if (!library) return false;
  compressor = library.get();
  const bool result = Encode();
  compressor = nullptr;
  library.reset();
  const bool closed = std::fclose(file.release()) == 0;
  return result && closed && target.Commit();
}

bool ZDEncoderJpegCommon::EncodeMemory(uint8_t*& data, size_t& size) {
  data = nullptr;
  size = 0;
  if (!IsValid()) return false;
  const zdjpeg::CompressorFactory create = CompressorFor(precision, Lossless());
  if (create == nullptr) return false;
  std::unique_ptr<zdjpeg::Compressor> library = create(nullptr);
  if (!library) return false;
  compressor = library.get();
  bool result = Encode();
  compressor = nullptr;
  if (result && library->Size() > 0) {
    data = new (std::nothrow) uint8_t[library->Size()];
    if (data != nullptr) {
      std::memcpy(data, library->Data(), library->Size());
      size = library->Size();
    }
    result = data != nullptr;
  }
  return result;
}

ZDEncoderJpeg::ZDEncoderJpeg(ZDCodecProgress* progress)
    : ZDEncoder(progress), quality(GetJpegQuality()), mode(GetJpegMode()) {}

ZDEncoderJpeg::ZDEncoderJpeg(int width, int height, int components, int bits, int storageBits,
                             ZDCodecProgress* progress)
    : ZDEncoder(width, height, components, bits, storageBits, progress),
      quality(GetJpegQuality()),
      mode(GetJpegMode()) {}

ZDEncoderJpegCommon* ZDEncoderJpeg::CreateEncoder() {
  const int storage = GetStorageBits();
  if (bits <= 0 || bits > 16) return nullptr;
  if (bits <= 8)
    return new (std::nothrow) ZDEncoderJpeg8(width, height, components, bits, storage, progress);
  if (bits <= 12)
    return new (std::nothrow) ZDEncoderJpeg12(width, height, components, bits, storage, progress);
  return new (std::nothrow) ZDEncoderJpeg16(width, height, components, bits, storage, progress);
}

std::unique_ptr<ZDEncoderJpegCommon> ZDEncoderJpeg::CreateConfigured() {
  std::unique_ptr<ZDEncoderJpegCommon> encoder(CreateEncoder());
  if (encoder) {
    encoder->comment = comment;
    encoder->quality = quality;
    encoder->mode = mode;
  }
  return encoder;
}

bool ZDEncoderJpeg::EncodeFile(const std::string& path) {
  if (!IsValid()) return false;
  std::unique_ptr<ZDEncoderJpegCommon> encoder = CreateConfigured();
  return encoder && encoder->EncodeFile(path);
}

bool ZDEncoderJpeg::EncodeMemory(uint8_t*& data, size_t& size) {
  data = nullptr;
  size = 0;
  if (!IsValid()) return false;
  std::unique_ptr<ZDEncoderJpegCommon> encoder = CreateConfigured();
  return encoder && encoder->EncodeMemory(data, size);
}

// ---------------------------------------------------------------------------------------------
// Decoders

ZDDecoderJpegCommon::ZDDecoderJpegCommon(int precision, ZDCodecProgress* progress)
    : ZDDecoder(progress), precision(precision) {}

ZDDecoderJpegCommon::~ZDDecoderJpegCommon() = default;

bool ZDDecoderJpegCommon::ReadHeader() {
  Reset();
  if (decompressor == nullptr) return false;
  zdjpeg::HeaderInfo info;
  std::string comment;
  if (!decompressor->ReadHeader(info, comment)) return false;
  if (info.width <= 0 || info.height <= 0 || (info.components != 1 && info.components != 3) ||
      info.precision != precision)
    return false;
  // Refused before the library allocates for the frame it declares; a stream of several scans
  // also has the library allocate its whole-image buffer before any scan is read.
  const uint64_t frameBytes =
      ZDCodecUtils::FrameBytes(uint64_t(info.width), uint64_t(info.height),
                               uint64_t(info.components), uint64_t((info.precision + 7) / 8));
  if (!ZDCodecUtils::DeclaredFrameFits("JPEG", "frame", frameBytes, sourceBytes,
                                       kMaxJpegExpansion) ||
      (info.scanBufferBytes > 0 && !ZDCodecUtils::DeclaredFrameFits(
                                       "JPEG", "whole-image buffer of several scans",
                                       info.scanBufferBytes, sourceBytes, kMaxScanBufferExpansion)))
    return false;
  width = info.width;
  height = info.height;
  components = info.components;
  bits = info.precision;
  storageBits = (info.precision + 7) / 8 * 8;
  SetText(comment, 0);
  return true;
}

bool ZDDecoderJpegCommon::Begin() { return decompressor != nullptr && decompressor->Start(); }

bool ZDDecoderJpegCommon::ReadRow(int row, void* buffer, int length) {
  if (decompressor == nullptr || buffer == nullptr || row != decompressor->OutputScanline() ||
      length < 0 || static_cast<size_t>(length) != decompressor->OutputRowBytes())
    return false;
  return decompressor->ReadRow(buffer);
}

bool ZDDecoderJpegCommon::End() {
  if (decompressor == nullptr || !decompressor->Finish()) return false;
  unreadBytes = decompressor->UnreadBytes();
  return true;
}

bool ZDDecoderJpegCommon::DecodeWith(zdjpeg::Decompressor* library, bool headerOnly) {
  if (library == nullptr) return false;
  decompressor = library;
  const bool result = Decode(headerOnly);
  decompressor = nullptr;
  return result;
}

bool ZDDecoderJpegCommon::DecodeFile(const std::string& path, bool headerOnly) {
  Reset();
  if (path.empty()) return false;
  UniqueFile file(OpenFileUtf8(path, "rb"));
  if (!file) return false;
  struct stat status {};
  sourceBytes = fstat(fileno(file.get()), &status) == 0 ? uint64_t(status.st_size) : 0;
  const int frame = precision == 8 ? FrameMarkerOf(file.get()) : -1;
  const zdjpeg::DecompressorFactory create = DecompressorFor(precision, frame);
  if (create == nullptr) return false;
  return DecodeWith(create(file.get(), nullptr, 0).get(), headerOnly);
}

bool ZDDecoderJpegCommon::DecodeMemory(const uint8_t* data, size_t size, bool headerOnly) {
  Reset();
  unreadBytes = 0;
  if (!FindJpegStart(data, size, false)) return false;
  sourceBytes = size;
  const int frame = precision == 8 ? FrameMarkerOf(data, size) : -1;
  const zdjpeg::DecompressorFactory create = DecompressorFor(precision, frame);
  if (create == nullptr) return false;
  return DecodeWith(create(nullptr, data, size).get(), headerOnly);
}

ZDDecoder* ZDDecoderJpeg::CreateDecoder(int index) {
  switch (index) {
    case 0:
      return new (std::nothrow) ZDDecoderJpeg8(progress);
    case 1:
      return new (std::nothrow) ZDDecoderJpeg12(progress);
    case 2:
      return new (std::nothrow) ZDDecoderJpeg16(progress);
    default:
      return nullptr;
  }
}

template <typename Attempt>
bool ZDDecoderJpeg::TryDecoders(bool headerOnly, Attempt attempt) {
  for (int index = 0;; ++index) {
    std::unique_ptr<ZDDecoder> candidate(CreateDecoder(index));
    if (!candidate) return false;
    // A decoder that accepts the header but fails on the data passes the file on.
    if (attempt(*candidate, true) && (headerOnly || attempt(*candidate, false))) {
      CopyInfo(*candidate);
      return true;
    }
  }
}

bool ZDDecoderJpeg::DecodeFile(const std::string& path, bool headerOnly) {
  Reset();
  if (!FileIsReadable(path)) return false;
  return TryDecoders(headerOnly, [&](ZDDecoder& decoder, bool header) {
    return decoder.DecodeFile(path, header);
  });
}

bool ZDDecoderJpeg::DecodeMemory(const uint8_t* data, size_t size, bool headerOnly) {
  Reset();
  if (!FindJpegStart(data, size, false)) return false;
  return TryDecoders(headerOnly, [&](ZDDecoder& decoder, bool header) {
    return decoder.DecodeMemory(data, size, header);
  });
}

ZDDecoder* ZDMemoryDecoderJpeg::CreateDecoder(int index) {
  switch (index) {
    case 0:
      return new (std::nothrow) ZDMemoryDecoderJpeg8(data_, size_, progress);
    case 1:
      return new (std::nothrow) ZDMemoryDecoderJpeg12(data_, size_, progress);
    case 2:
      return new (std::nothrow) ZDMemoryDecoderJpeg16(data_, size_, progress);
    default:
      return nullptr;
  }
}
