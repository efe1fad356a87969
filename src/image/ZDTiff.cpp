/*
 * Writes and reads TIFF images with libtiff, in files or in memory blocks. The encoder's file and
 * memory entries differ only in the handle they open and share EncodeHandle, which runs the
 * encoding and closes the handle. The decoder's entries meet in DecodeTiff, which sets up a
 * per-call handler that ReadHeader and ReadRow depend on and removes it afterwards. Memory blocks
 * are served by a stream class whose static procedures libtiff calls in place of file access. The
 * compression setting is shared by the whole process and copied into an encoder when it is
 * constructed.
 */
#include "image/ZDTiff.h"

#include <tiffio.h>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>

#include <unistd.h>

#include "common/FileReplacement.h"
#include "common/RegularFile.h"
#include "image/ZDCodecUtils.h"
#include "image/ZDDebuggerString.h"
#include "image/ZDJpeg.h"

namespace {

// Read by WriteTags: 0 stores samples uncompressed, 2 means LZW with a horizontal predictor, and
// other values mean plain LZW.
std::atomic<int> g_tiffCompression{1};

// Errors and warnings of libtiff are logged; the library's own results decide what fails.
void TiffReportMessage(const char* module, const char* format, va_list arguments) {
  std::string message;
  if (module != nullptr) {
    message = module;
    message += ": ";
  }
  if (format != nullptr) {
    // vsnprintf cuts a longer message to 2048 characters and still terminates it.
    char text[2049];
    std::vsnprintf(text, sizeof text, format, arguments);
    message += text;
  }
  message += ".";
  // The message is passed as an argument, not as the format, because it may contain percent signs.
  ZDDebuggerString(__FILE__, __LINE__, "TiffWrapper")("%s", message.c_str());
}

// The handlers are the same for every coder, so installing them once serves all threads.
void InstallMessageHandlers() {
  // The language runs a static local's initialiser once, even if two threads construct coders at
  // the same moment; later calls skip it.
  static const bool installed = [] {
    TIFFSetErrorHandler(TiffReportMessage);
    TIFFSetWarningHandler(TiffReportMessage);
    return true;
  }();
  (void)installed;
}

std::string TiffDateTimeNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[80];
  // TIFF prescribes this 19-character form. tm_year counts from 1900 and tm_mon from 0, hence the
  // additions.
  std::snprintf(text, sizeof text, "%04d:%02d:%02d %02d:%02d:%02d", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

// ---------------------------------------------------------------------------------------------
// TIFF handles over byte blocks.

class TiffMemoryStream {
 public:
  // Reading the caller's block.
  TiffMemoryStream(const uint8_t* data, size_t size) : readData_(data), size_(size) {}
  // Writing a block delivered to the caller's pointer and size when the handle closes.
  TiffMemoryStream(uint8_t** target, size_t* targetSize)
      : writing_(true), target_(target), targetSize_(targetSize) {
    // Cleared at once, so that the caller sees null and 0 if nothing is ever delivered.
    if (target_ != nullptr) *target_ = nullptr;
    if (targetSize_ != nullptr) *targetSize_ = 0;
  }
  // The block comes from _TIFFrealloc and must go back to the same allocator. What the caller
  // receives is a separate copy.
  ~TiffMemoryStream() { _TIFFfree(block_); }

  static tmsize_t Read(thandle_t handle, void* buffer, tmsize_t count) {
    auto* self = static_cast<TiffMemoryStream*>(handle);
    // A position at or past the end reads nothing, which also keeps the subtraction below from
    // wrapping. With size 100 and position 90, a request for 20 bytes returns 10.
    if (self->writing_ || count <= 0 || self->position_ >= self->size_) return 0;
    const uint64_t available = self->size_ - self->position_;
    const uint64_t n = static_cast<uint64_t>(count) < available ? static_cast<uint64_t>(count)
                                                                 : available;
    std::memcpy(buffer, self->readData_ + self->position_, n);
    self->position_ += n;
    return static_cast<tmsize_t>(n);
  }

  static tmsize_t Write(thandle_t handle, void* buffer, tmsize_t count) {
    auto* self = static_cast<TiffMemoryStream*>(handle);
    if (!self->writing_ || count < 0) return 0;
    const uint64_t end = self->position_ + static_cast<uint64_t>(count);
    // Returning 0 instead of `count` is how libtiff learns that the block could not grow.
    if (!self->Reserve(end)) return 0;
    std::memcpy(self->block_ + self->position_, buffer, static_cast<size_t>(count));
    self->position_ = end;
    // Writing over earlier bytes leaves the size alone: 4 bytes at position 4 of a 500-byte stream
    // end at 8, and the size stays 500. libtiff does this when it goes back to fill in the
    // directory offset.
    if (end > self->size_) self->size_ = end;
    return count;
  }

  static toff_t Seek(thandle_t handle, toff_t offset, int whence) {
    auto* self = static_cast<TiffMemoryStream*>(handle);
    int64_t base = 0;
    if (whence == SEEK_CUR) base = static_cast<int64_t>(self->position_);
    if (whence == SEEK_END) base = static_cast<int64_t>(self->size_);
    // toff_t is unsigned, so the cast is what lets an offset from the current position or the end
    // be negative.
    const int64_t target = base + static_cast<int64_t>(offset);
    if (target < 0) return static_cast<toff_t>(-1);
    const auto position = static_cast<uint64_t>(target);
    // A written stream grows to a position beyond its end; the gap reads as zeros.
    if (self->writing_ && position > self->size_) {
      if (!self->Reserve(position)) return static_cast<toff_t>(-1);
      self->size_ = position;
    }
    self->position_ = position;
    return position;
  }

  static toff_t Size(thandle_t handle) { return static_cast<TiffMemoryStream*>(handle)->size_; }

  static int Close(thandle_t handle) {
    // libtiff calls this from TIFFClose. The unique_ptr frees the stream after delivery, so the
    // stream must not be used once its handle is closed.
    std::unique_ptr<TiffMemoryStream> self(static_cast<TiffMemoryStream*>(handle));
    self->Deliver();
    return 0;
  }

  // Returning 0 says that the block cannot be mapped, and libtiff then goes through Read.
  static int Map(thandle_t, void**, toff_t*) { return 0; }
  static void Unmap(thandle_t, void*, toff_t) {}

  TIFF* Open() {
    // The name is only a label for messages. `this` becomes the handle that the static procedures
    // cast back.
    return TIFFClientOpen("MemSource", writing_ ? "w" : "r", this, Read, Write, Seek, Close, Size,
                          Map, Unmap);
  }

 private:
  // Makes the block hold at least `bytes`, zero-filling what is new.
  bool Reserve(uint64_t bytes) {
    if (bytes <= capacity_) return true;
    // The limit keeps the doubling below from overflowing and the result within the signed
    // tmsize_t.
    if (bytes > static_cast<uint64_t>(INT64_MAX / 2)) return false;
    // Grows by doubling from 4096, so that many small writes cause few reallocations: a need of
    // 10000 bytes goes 4096, 8192, 16384.
    uint64_t capacity = capacity_ < 4096 ? 4096 : capacity_;
    while (capacity < bytes) capacity *= 2;
    // Kept in a local until checked, since a failed reallocation leaves the old block valid and
    // still owned by block_.
    auto* block = static_cast<uint8_t*>(_TIFFrealloc(block_, static_cast<tmsize_t>(capacity)));
    if (block == nullptr) return false;
    // Seek may move past the end without writing, and these zeros are what the gap then contains.
    std::memset(block + capacity_, 0, capacity - capacity_);
    block_ = block;
    capacity_ = capacity;
    return true;
  }

  void Deliver() {
    if (!writing_ || targetSize_ == nullptr) return;
    *targetSize_ = 0;
    // The copy is made with new[], so the caller frees it with delete[] and never meets libtiff's
    // allocator. The size is set only after the copy, so a failed allocation leaves null and 0.
    if (target_ == nullptr || block_ == nullptr || size_ == 0) return;
    *target_ = new (std::nothrow) uint8_t[size_];
    if (*target_ == nullptr) return;
    std::memcpy(*target_, block_, size_);
    *targetSize_ = size_;
  }

  const bool writing_ = false;
  // Borrowed: the caller's block must outlive the handle.
  const uint8_t* readData_ = nullptr;
  uint8_t** target_ = nullptr;
  size_t* targetSize_ = nullptr;
  uint8_t* block_ = nullptr;
  uint64_t capacity_ = 0;
  // For reading this is the length of the block; for writing it is the furthest byte written or
  // sought, which may be less than capacity_.
  uint64_t size_ = 0;
  uint64_t position_ = 0;
};

// Takes the stream over: it is freed with the handle, or here when libtiff refuses it.
TIFF* OpenMemoryStream(TiffMemoryStream* stream) {
  // Null when the non-throwing allocation in one of the two callers failed.
  if (stream == nullptr) return nullptr;
  TIFF* handle = stream->Open();
  // TIFFClientOpen does not call the close procedure when it fails, so the stream is not freed
  // twice.
  if (handle == nullptr) delete stream;
  return handle;
}

TIFF* TiffOpenMemoryRead(const uint8_t* data, size_t size) {
  return OpenMemoryStream(new (std::nothrow) TiffMemoryStream(data, size));
}

TIFF* TiffOpenMemoryWrite(uint8_t** data, size_t* size) {
  return OpenMemoryStream(new (std::nothrow) TiffMemoryStream(data, size));
}

// Reads `count` bytes at `offset` through the handle's own procedures, within the file.
bool ReadThroughHandle(TIFF* handle, uint64_t offset, void* buffer, uint64_t count) {
  thandle_t client = TIFFClientdata(handle);
  const uint64_t size = TIFFGetSizeProc(handle)(client);
  // Compares by subtraction because offset + count could wrap. With 100 bytes, an offset of 90 and
  // a count of 20 fail since only 10 remain.
  if (offset > size || count > size - offset) return false;
  if (TIFFGetSeekProc(handle)(client, offset, SEEK_SET) != offset) return false;
  return TIFFGetReadProc(handle)(client, buffer, static_cast<tmsize_t>(count)) ==
         static_cast<tmsize_t>(count);
}

uint16_t Get16(const uint8_t* p, bool bigEndian) {
  // Assembles the value from bytes in the file's order, independent of the processor's: 0x01 0x0E
  // in a big-endian file is 270, the ImageDescription tag.
  return bigEndian ? static_cast<uint16_t>(p[0] << 8 | p[1])
                   : static_cast<uint16_t>(p[1] << 8 | p[0]);
}

uint32_t Get32(const uint8_t* p, bool bigEndian) {
  // The top byte is widened to unsigned first, because as an int a value of 0x80 or more would be
  // shifted into the sign bit.
  return bigEndian ? static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]
                   : static_cast<uint32_t>(p[3]) << 24 | p[2] << 16 | p[1] << 8 | p[0];
}

// The ImageDescription entry of the current directory as stored: classic TIFF entries of 12
// bytes (tag, type, count, value or offset); values of up to 4 bytes sit in the entry itself.
std::string ReadRawDescription(TIFF* handle) {
  // BigTIFF entries have another size and layout, so the parsing below does not apply to them.
  if (TIFFIsBigTIFF(handle)) return std::string();
  const bool bigEndian = TIFFIsBigEndian(handle) != 0;
  const uint64_t directory = TIFFCurrentDirOffset(handle);
  uint8_t countBytes[2];
  if (!ReadThroughHandle(handle, directory, countBytes, 2)) return std::string();
  const uint16_t entries = Get16(countBytes, bigEndian);
  for (uint16_t i = 0; i < entries; ++i) {
    uint8_t entry[12];
    // The entries follow the 2-byte count, so entry 3 starts 2 + 12 * 3 = 38 bytes into the
    // directory.
    if (!ReadThroughHandle(handle, directory + 2 + 12u * i, entry, 12)) return std::string();
    if (Get16(entry, bigEndian) != TIFFTAG_IMAGEDESCRIPTION) continue;
    const uint32_t count = Get32(entry + 4, bigEndian);
    // The count of a TIFF text includes its closing zero byte, so 1 means an empty text.
    if (count < 2) return std::string();
    // The string keeps all `count` bytes, zero bytes included, whereas the text libtiff returns is
    // cut at the first zero.
    if (count <= 4) return std::string(reinterpret_cast<const char*>(entry + 8), count);
    std::string bytes;
    const uint64_t offset = Get32(entry + 8, bigEndian);
    const uint64_t size = TIFFGetSizeProc(handle)(TIFFClientdata(handle));
    // Checked before the resize, so that a count larger than the file does not cause a huge
    // allocation.
    if (offset > size || count > size - offset) return std::string();
    bytes.resize(count);
    if (!ReadThroughHandle(handle, offset, &bytes[0], count)) return std::string();
    return bytes;
  }
  return std::string();
}

}  // namespace

int GetTiffCompression() { return g_tiffCompression; }

// Affects encoders constructed afterwards; existing ones keep the value they copied.
void SetTiffCompression(const int& compression) { g_tiffCompression = compression; }

bool FindTiffStart(const uint8_t*& data, size_t& size, bool scan) {
  static const uint8_t kLittle[4] = {0x49, 0x49, 0x2A, 0x00};
  static const uint8_t kBig[4] = {0x4D, 0x4D, 0x00, 0x2A};
  if (data == nullptr || size == 0) return false;
  for (;;) {
    // Both references move while scanning, so on success they describe the rest of the block from
    // the header on: a header at offset 3 of 10 bytes leaves a size of 7. Without `scan` only the
    // first position is tried.
    if (size >= 4 && (std::memcmp(data, kLittle, 4) == 0 || std::memcmp(data, kBig, 4) == 0))
      return true;
    if (!scan || size < 4) return false;
    ++data;
    --size;
  }
}

std::string GetTiffDescription(tiff* handle, bool raw) {
  if (handle == nullptr) return std::string();
  if (raw) return ReadRawDescription(handle);
  const char* text = nullptr;
  // The text belongs to the handle; returning it as a string copies it, so it survives the close.
  if (TIFFGetField(handle, TIFFTAG_IMAGEDESCRIPTION, &text) != 1 || text == nullptr)
    return std::string();
  return text;
}

// ---------------------------------------------------------------------------------------------
// Encoders

ZDEncoderTiff::ZDEncoderTiff(ZDCodecProgress* progress)
    : ZDEncoder(progress), compression(GetTiffCompression()) {
  // Done on construction, before a handle is opened, so that messages about the opening are logged
  // too.
  InstallMessageHandlers();
}

ZDEncoderTiff::ZDEncoderTiff(int width, int height, int components, int bits, int storageBits,
                             ZDCodecProgress* progress)
    : ZDEncoder(width, height, components, bits, storageBits, progress),
      compression(GetTiffCompression()) {
  InstallMessageHandlers();
}

// Samples of 12 bits in 16-bit storage give 12 - 16 = -4, which in the convention of
// CopierShifterTemplate is a left shift by 4 that fills the storage. Without fillStorageBits the
// samples keep their values.
int ZDEncoderTiff::GetSampleShift() { return fillStorageBits ? bits - GetStorageBits() : 0; }

bool ZDEncoderTiff::Prepare() {
  const int storage = GetStorageBits();
  // The tags declare the storage width, not the significant bits. libtiff needs them before the
  // first row is written.
  return storage != 0 && WriteTags(storage);
}

bool ZDEncoderTiff::WriteTags(int bitsPerSample) {
  if (handle_ == nullptr || width <= 0 || height <= 0) return false;
  uint16_t photometric;
  if (components == 1)
    photometric = PHOTOMETRIC_MINISBLACK;
  else if (components == 3)
    photometric = PHOTOMETRIC_RGB;
  else
    return false;
  TIFFSetField(handle_, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(width));
  TIFFSetField(handle_, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(height));
  TIFFSetField(handle_, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
  TIFFSetField(handle_, TIFFTAG_SAMPLESPERPIXEL, static_cast<uint16_t>(components));
  TIFFSetField(handle_, TIFFTAG_BITSPERSAMPLE, static_cast<uint16_t>(bitsPerSample));
  TIFFSetField(handle_, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(handle_, TIFFTAG_PHOTOMETRIC, photometric);
  // Puts the whole image into a single strip.
  TIFFSetField(handle_, TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(height));
  // The predictor is used for 8-bit samples only; a setting of 2 with 16-bit samples falls back to
  // plain LZW.
  const int setting = compression == 2 && bitsPerSample == 16 ? 1 : compression;
  if (setting == 0) {
    TIFFSetField(handle_, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
  } else {
    TIFFSetField(handle_, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    // The predictor tag belongs to the LZW codec, so libtiff accepts it only after the compression
    // has been set.
    if (setting == 2) TIFFSetField(handle_, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
  }
  // libtiff copies the text, so the temporary string may end with this statement.
  TIFFSetField(handle_, TIFFTAG_DATETIME, TiffDateTimeNow().c_str());
  TIFFSetField(handle_, TIFFTAG_IMAGEDESCRIPTION, comment.c_str());
  return true;
}

bool ZDEncoderTiff::WriteRow(int row, const void* buffer, int length) {
  // libtiff takes a whole scanline from the buffer and is not told its length, so a shorter buffer
  // would be read past its end.
  if (handle_ == nullptr || buffer == nullptr || row < 0 || length < 0 ||
      static_cast<uint64_t>(length) < TIFFScanlineSize64(handle_))
    return false;
  // The last argument selects a sample plane and has no effect with interleaved samples.
  return TIFFWriteScanline(handle_, const_cast<void*>(buffer), static_cast<uint32_t>(row), 0) == 1;
}

// Writes out pending data and the directory. It is done here because TIFFClose returns nothing, so
// a failure at that point would go unnoticed.
bool ZDEncoderTiff::End() { return handle_ != nullptr && TIFFFlush(handle_) == 1; }

bool ZDEncoderTiff::EncodeHandle(tiff* handle) {
  // Null here means that the caller's open failed. Otherwise this method owns the handle and
  // closes it whatever the result.
  if (handle == nullptr) return false;
  handle_ = handle;
  const bool result = Encode();
  handle_ = nullptr;
  // For a memory stream this close is what fills the caller's pointer and size, so they are not
  // valid before it.
  TIFFClose(handle);
  return result;
}

bool ZDEncoderTiff::EncodeFile(const std::string& path) {
  if (!IsValid() || path.empty()) return false;
  ZenaraDental::FileReplacement target(path);
  // The order matters: EncodeHandle has closed the temporary file before the commit, and a failure
  // skips the commit.
  return EncodeHandle(TIFFOpen(target.TemporaryPath().c_str(), "w")) && target.Commit();
}

bool ZDEncoderTiff::EncodeMemory(uint8_t*& data, size_t& size) {
  data = nullptr;
  size = 0;
  if (!IsValid()) return false;
  const bool result = EncodeHandle(TiffOpenMemoryWrite(&data, &size));
  // Closing delivers whatever was written even when the encoding failed, so the partial block is
  // freed here. After success the caller owns `data` and frees it with delete[].
  if (!result) {
    delete[] data;
    data = nullptr;
    size = 0;
  }
  return result;
}

// ---------------------------------------------------------------------------------------------
// Decoder

// One decoding call's TIFF, and the picture of an old-style JPEG TIFF decoded in advance.
class tiffdecoderhandler {
 public:
  explicit tiffdecoderhandler(TIFF* handle) : handle(handle) {}
  // Frees the decoded picture but not the TIFF handle, which the decoding entry that opened it
  // closes.
  virtual ~tiffdecoderhandler() { delete[] block; }
  tiffdecoderhandler(const tiffdecoderhandler&) = delete;
  tiffdecoderhandler& operator=(const tiffdecoderhandler&) = delete;

  // For old-style JPEG compression, decodes the JPEG stream the directory points at; false
  // (and no block) for any other compression.
  bool Prepare(bool headerOnly, ZDCodecProgress* progress) {
    // A header needs no pixels, so no block is made, and ReadHeader then skips its comparison with
    // the JPEG picture.
    if (headerOnly) return true;
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetField(handle, TIFFTAG_COMPRESSION, &compression);
    if (compression != COMPRESSION_OJPEG) return false;
    uint64_t offset = 0, length = 0;
    // Both tags are needed to find the stream. Without them no block is made, and ReadRow leaves
    // the decoding to libtiff.
    if (TIFFGetField(handle, TIFFTAG_JPEGIFOFFSET, &offset) != 1 ||
        TIFFGetField(handle, TIFFTAG_JPEGIFBYTECOUNT, &length) != 1 || length == 0)
      return false;
    // Checked against the file before anything is allocated from it.
    const uint64_t fileSize = TIFFGetSizeProc(handle)(TIFFClientdata(handle));
    if (offset > fileSize || length > fileSize - offset) return false;
    std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[length]);
    if (!bytes || !ReadThroughHandle(handle, offset, bytes.get(), length)) return false;
    ZDMemoryDecoderJpeg jpeg(&block, &blockSize, progress);
    if (!jpeg.DecodeMemory(bytes.get(), static_cast<size_t>(length), false)) return false;
    // Kept so that ReadHeader can compare the picture with what the directory declares.
    jpegWidth = jpeg.width;
    jpegHeight = jpeg.height;
    jpegRowBytes = jpeg.GetRowBytes();
    return true;
  }

  TIFF* handle;
  uint8_t* block = nullptr;
  size_t blockSize = 0;
  int jpegWidth = 0;
  int jpegHeight = 0;
  int jpegRowBytes = 0;
};

ZDDecoderTiff::ZDDecoderTiff(ZDCodecProgress* progress) : ZDDecoder(progress) {
  InstallMessageHandlers();
}

ZDDecoderTiff::~ZDDecoderTiff() = default;

void ZDDecoderTiff::Reset() {
  // The colour maps point into the handle of the previous decode, so they must not be carried over
  // into the next one.
  invertSamples = dropExtraSample = expandPalette = false;
  redMap = greenMap = blueMap = nullptr;
  ZDDecoder::Reset();
}

void ZDDecoderTiff::SetText(const std::string& value, int index) {
  // ReadHeader stores the text from libtiff under 0 and the raw bytes under 1; an index other than
  // 0 means the second.
  if (index == 0)
    text = value;
  else
    secondText = value;
}

const std::string& ZDDecoderTiff::GetTextByIndex(int index) const {
  return index == 0 ? text : secondText;
}

int ZDDecoderTiff::GetRowBytes() {
  // The dropped fourth sample still needs room, because the file's scanline is read into the same
  // buffer first: 100 pixels of 8-bit RGB with an extra sample ask for 400 bytes, not 300. A
  // palette row counts 3 components, which leaves room to expand its indices in place.
  return RowBytes(static_cast<int64_t>(storageBits) * width / 8 *
                  (dropExtraSample ? components + 1 : components));
}

namespace {

// The most any TIFF compression expands its stored bytes by (deflate stays near 1032, LZW
// under 4096).
constexpr uint64_t kMaxTiffExpansion = 4096;
// An old-style JPEG picture kept as one JPEG stream is checked as the JPEG decoder checks it.
constexpr uint64_t kMaxJpegStreamExpansion = 1u << 14;

// The frame the directory declares is checked against the bytes the file really stores for it
// before anything is allocated for the frame, the same way whether the TIFF comes from a file or
// from memory, for its header alone or for its pixels: old-style JPEG data held as one JPEG
// stream against that stream, every other kind (old-style JPEG strips too, which libtiff decodes
// itself) against its strips or tiles.
bool DeclaredFrameFitsFile(TIFF* handle, int rows) {
  const uint64_t frameBytes = static_cast<uint64_t>(TIFFScanlineSize64(handle)) *
                              static_cast<uint64_t>(rows);
  if (!ZDCodecUtils::DeclaredFrameFits(frameBytes, frameBytes, 1)) return false;
  uint16_t compression = COMPRESSION_NONE;
  TIFFGetField(handle, TIFFTAG_COMPRESSION, &compression);
  const uint64_t fileSize = TIFFGetSizeProc(handle)(TIFFClientdata(handle));
  // Only the part of the stream inside the file counts: 1000 bytes declared at offset 700 of a
  // 1000-byte file count as 300, and an offset past the end counts as 0.
  uint64_t offset = 0, length = 0;
  if (compression == COMPRESSION_OJPEG &&
      TIFFGetField(handle, TIFFTAG_JPEGIFOFFSET, &offset) == 1 &&
      TIFFGetField(handle, TIFFTAG_JPEGIFBYTECOUNT, &length) == 1 && length > 0)
    return ZDCodecUtils::DeclaredFrameFits(
        "TIFF", "frame", frameBytes, offset < fileSize ? std::min(length, fileSize - offset) : 0,
        kMaxJpegStreamExpansion);
  const bool tiled = TIFFIsTiled(handle) != 0;
  const uint32_t pieces = tiled ? TIFFNumberOfTiles(handle) : TIFFNumberOfStrips(handle);
  uint64_t stored = 0;
  // Each count is capped at the file size before it is added, and the loop ends once the sum
  // reaches that size, so the sum cannot wrap and a long list ends early. Two strips of 600 bytes
  // in a 1000-byte file add up to 1200 and are cut to 1000 below.
  for (uint32_t piece = 0; piece < pieces && stored < fileSize; ++piece) {
    int error = 0;
    const uint64_t count = TIFFGetStrileByteCountWithErr(handle, piece, &error);
    if (error != 0) return false;
    stored += std::min(count, fileSize);
  }
  stored = std::min(stored, fileSize);
  // Uncompressed data cannot grow, so its ratio is 1. For the rest, 1 KiB stored allows a frame of
  // up to 4 MiB.
  return ZDCodecUtils::DeclaredFrameFits("TIFF", "frame", frameBytes, stored,
                                         compression == COMPRESSION_NONE ? 1 : kMaxTiffExpansion);
}

}  // namespace

bool ZDDecoderTiff::ReadHeader() {
  Reset();
  if (handler == nullptr) return false;
  TIFF* handle = handler->handle;
  // The photometric value starts at one that no case below accepts, so a file without the tag is
  // refused.
  uint16_t samples = 0, bitsPerSample = 0, photometric = 0xFFFF;
  uint32_t imageWidth = 0, imageHeight = 0;
  TIFFGetField(handle, TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFGetField(handle, TIFFTAG_BITSPERSAMPLE, &bitsPerSample);
  TIFFGetField(handle, TIFFTAG_PHOTOMETRIC, &photometric);
  TIFFGetField(handle, TIFFTAG_IMAGEWIDTH, &imageWidth);
  TIFFGetField(handle, TIFFTAG_IMAGELENGTH, &imageHeight);
  if (samples != 1 && samples != 3 && samples != 4) return false;
  if (bitsPerSample != 8 && bitsPerSample != 16) return false;
  // The components delivered, which differ from the samples stored when a sample is dropped or a
  // palette expanded.
  int counted = samples;
  switch (photometric) {
    case PHOTOMETRIC_MINISWHITE:
      if (samples != 1) return false;
      // ReadRow flips these samples, so the caller gets 0 as black as in other gray images.
      invertSamples = true;
      break;
    case PHOTOMETRIC_MINISBLACK:
      if (samples != 1) return false;
      break;
    case PHOTOMETRIC_RGB:
      if (samples == 1) return false;
      if (samples == 4) {
        dropExtraSample = true;
        counted = 3;
      }
      break;
    case PHOTOMETRIC_PALETTE: {
      if (samples != 1) return false;
      uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
      // libtiff hands out its own tables, valid while the handle is open. They hold
      // 2^bitsPerSample entries, so an 8- or 16-bit index cannot leave them.
      if (TIFFGetField(handle, TIFFTAG_COLORMAP, &red, &green, &blue) != 1 || red == nullptr ||
          green == nullptr || blue == nullptr)
        return false;
      expandPalette = true;
      redMap = red;
      greenMap = green;
      blueMap = blue;
      counted = 3;
      break;
    }
    default:
      return false;
  }
  // The sizes are unsigned in the file but are kept as int.
  if (imageWidth < 1 || imageHeight < 1 || imageWidth > INT32_MAX || imageHeight > INT32_MAX)
    return false;
  width = static_cast<int>(imageWidth);
  height = static_cast<int>(imageHeight);
  components = counted;
  bits = storageBits = bitsPerSample;
  // Depends on the width, components, storage bits and the drop flag, so it can be asked only
  // after they are set.
  if (GetRowBytes() <= 0) return false;
  if (!DeclaredFrameFitsFile(handle, height)) return false;
  // A JPEG picture decoded in advance must have exactly the rows the directory describes.
  if (handler->block != nullptr &&
      (handler->jpegWidth != width || handler->jpegHeight != height ||
       handler->jpegRowBytes != GetRowBytes()))
    return false;
  SetText(GetTiffDescription(handle, false), 0);
  SetText(GetTiffDescription(handle, true), 1);
  return true;
}

namespace {

template <typename T>
void InvertSamples(T* samples, size_t count, unsigned bits) {
  // For 8 bits the mask is 255, and the exclusive-or equals 255 - value: 10 becomes 245.
  const T mask = static_cast<T>((1u << bits) - 1u);
  for (size_t i = 0; i < count; ++i) samples[i] = static_cast<T>(samples[i] ^ mask);
}

template <typename T>
void DropFourthSample(T* samples, size_t pixels) {
  // Going forward in place works because the target never runs ahead of the source: pixel 2 moves
  // from samples 8, 9, 10 to 6, 7, 8.
  for (size_t i = 0; i < pixels; ++i) {
    samples[3 * i] = samples[4 * i];
    samples[3 * i + 1] = samples[4 * i + 1];
    samples[3 * i + 2] = samples[4 * i + 2];
  }
}

// In place, from the last pixel down, so that no index is overwritten before it is read.
template <typename T>
void ExpandPalette(T* samples, size_t pixels, const uint16_t* red, const uint16_t* green,
                   const uint16_t* blue, int shift) {
  // The decrement inside the test lets an unsigned counter run from pixels - 1 down to 0. The
  // buffer must have room for 3 * pixels samples.
  for (size_t i = pixels; i-- > 0;) {
    // Copied first because for pixel 0 the red value overwrites the index itself.
    const T index = samples[i];
    samples[3 * i] = static_cast<T>(red[index] >> shift);
    samples[3 * i + 1] = static_cast<T>(green[index] >> shift);
    samples[3 * i + 2] = static_cast<T>(blue[index] >> shift);
  }
}

template <typename T>
void ApplyFlags(T* samples, size_t length, size_t pixels, unsigned bits, bool invert, bool drop,
                bool expand, const uint16_t* red, const uint16_t* green, const uint16_t* blue) {
  // The choices exclude each other, since ReadHeader sets at most one flag per photometric type.
  // Inversion covers the whole buffer length, the others only the pixels. Colour map entries have
  // 16 bits, so 8-bit output takes their high byte: 0xABCD gives 0xAB.
  if (invert)
    InvertSamples(samples, length / sizeof(T), bits);
  else if (drop)
    DropFourthSample(samples, pixels);
  else if (expand)
    ExpandPalette(samples, pixels, red, green, blue, sizeof(T) == 1 ? 8 : 0);
}

}  // namespace

bool ZDDecoderTiff::ReadRow(int row, void* buffer, int length) {
  if (handler == nullptr || buffer == nullptr || row < 0 || length < GetRowBytes()) return false;
  if (handler->block != nullptr) {
    // The rows of the decoded picture are found by multiplying with `length`, so it must equal the
    // picture's own row size. The subtraction in the check below avoids an overflowing sum.
    const size_t offset = static_cast<size_t>(row) * static_cast<size_t>(length);
    if (offset > handler->blockSize || static_cast<size_t>(length) > handler->blockSize - offset)
      return false;
    std::memcpy(buffer, handler->block + offset, static_cast<size_t>(length));
    return true;
  }
  // libtiff writes a whole scanline of the file, which must fit the row.
  if (TIFFScanlineSize64(handler->handle) > static_cast<uint64_t>(length)) return false;
  // Rows are best asked for in rising order: in a compressed strip, going back makes libtiff
  // decode again from the strip's start.
  if (TIFFReadScanline(handler->handle, buffer, static_cast<uint32_t>(row), 0) != 1) return false;
  if (!invertSamples && !dropExtraSample && !expandPalette) return true;
  const size_t pixels = static_cast<size_t>(width);
  if (storageBits == 8)
    ApplyFlags(static_cast<uint8_t*>(buffer), static_cast<size_t>(length), pixels, bits,
               invertSamples, dropExtraSample, expandPalette, redMap, greenMap, blueMap);
  else if (storageBits == 16)
    ApplyFlags(static_cast<uint16_t*>(buffer), static_cast<size_t>(length), pixels, bits,
               invertSamples, dropExtraSample, expandPalette, redMap, greenMap, blueMap);
  else
    return false;
  return true;
}

bool ZDDecoderTiff::DecodeTiff(tiff* handle, bool headerOnly) {
  if (handle == nullptr) return false;
  tiffdecoderhandler call(handle);
  // The result is not needed, because the presence of a block tells ReadHeader and ReadRow which
  // way to go. It has to run before Decode, which relies on that block.
  call.Prepare(headerOnly, progress);
  // The JPEG decode has reported the progress; this decoder reports none from now on.
  if (call.block != nullptr && call.blockSize != 0) progress = nullptr;
  // Points at an object on this stack frame, so it is cleared before the return. ReadHeader and
  // ReadRow refuse to work while it is null.
  handler = &call;
  const bool result = Decode(headerOnly);
  handler = nullptr;
  return result;
}

bool ZDDecoderTiff::DecodeFile(const std::string& path, bool headerOnly) {
  // Clears earlier results first, so that a file that cannot be opened does not leave the previous
  // image's values.
  Reset();
  ZenaraDental::RegularFile file(path);
  if (!file.IsOpen()) return false;
  // The library reads the descriptor checked here, and closes it with the handle.
  const int descriptor = file.Release();
  TIFF* handle = TIFFFdOpen(descriptor, path.c_str(), "r");
  // When TIFFFdOpen fails it leaves the descriptor open, and `file` has already given it up, so it
  // has to be closed here.
  if (handle == nullptr) {
    ::close(descriptor);
    return false;
  }
  const bool result = DecodeTiff(handle, headerOnly);
  TIFFClose(handle);
  return result;
}

bool ZDDecoderTiff::DecodeMemory(const uint8_t* data, size_t size, bool headerOnly) {
  Reset();
  // Without scanning, the TIFF header must be at the first byte of the block.
  if (!FindTiffStart(data, size, false)) return false;
  // The stream reads the caller's block without copying it; TIFFClose below frees the stream along
  // with the handle.
  TIFF* handle = TiffOpenMemoryRead(data, size);
  if (handle == nullptr) return false;
  const bool result = DecodeTiff(handle, headerOnly);
  TIFFClose(handle);
  return result;
}
