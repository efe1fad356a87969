/*
 * Parses and writes Windows bitmaps with plain stdio calls. ReadBmp carries a load: the header is
 * read and checked against the supported depths and the file size, the image is allocated, the
 * palette or the channel masks are read, and one of two row readers fills the planes, top row
 * first. The order of these reads matters, because palette and masks are taken from the position
 * where the header read stopped, whereas pixels are reached by seeking to the pixel offset.
 * WriteBmp goes the other way through a temporary file, which is committed only once its length
 * matches the size in its header.
 */
#include "image/ZDBmp.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "common/FileReplacement.h"
#include "image/ZDBmpPngSamples.h"
#include "image/ZDCodecUtils.h"
#include "image/ZDFileUtf8.h"

namespace {

// The file header and the info header. BmpHeader::Read accepts no other info header size than 40,
// so a palette or masks begin at byte 54.
constexpr size_t kBmpHeaderBytes = 14 + 40;
constexpr uint32_t kPixelsPerMetre = 9200;
// How many bytes of picture run-length data may stand for: a run, an end of line or of the
// picture and a move cover many pixels in two or four bytes, but a picture of mostly one colour
// stays well within this.
constexpr uint64_t kMaxRunLengthExpansion = 4096;

uint16_t Le16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
// Each byte is widened before it is shifted, because a plain int shifted by 24 could run into the
// sign bit. Assembling single bytes also makes the result independent of the host's byte order and
// of the alignment of p.
uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
// Stores the low 16 bits of v and drops the rest; PutLe32 relies on that when it passes the whole
// value for the lower half.
void PutLe16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void PutLe32(uint8_t* p, uint32_t v) {
  PutLe16(p, v);
  PutLe16(p + 2, v >> 16);
}

// A position above INT64_MAX would turn negative in the cast to a signed offset, so it is refused
// first.
bool Seek(FILE* file, uint64_t position) {
  return position <= static_cast<uint64_t>(INT64_MAX) &&
         fseeko(file, static_cast<off_t>(position), SEEK_SET) == 0;
}

enum Compression : uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3 };

// The two headers, checked as every reader of this codec needs them.
struct BmpHeader {
  uint32_t pixelOffset = 0;
  int32_t width = 0;
  int32_t height = 0;  // absolute value
  bool topDown = false;
  uint16_t bitCount = 0;
  uint32_t compression = 0;
  uint32_t coloursUsed = 0;

  // Leaves the file right behind the headers, where ReadBmp reads on. Bit count and compression
  // are only stored here; whether they can be decoded is for IsSupported to say.
  bool Read(FILE* file) {
    uint8_t b[kBmpHeaderBytes];
    if (std::fread(b, 1, sizeof b, file) != sizeof b) return false;
    if (Le16(b) != 0x4D42) return false;
    pixelOffset = Le32(b + 10);
    const int32_t rawWidth = static_cast<int32_t>(Le32(b + 18));
    const int32_t rawHeight = static_cast<int32_t>(Le32(b + 22));
    // INT32_MIN has no absolute value.
    if (pixelOffset == 0 || Le32(b + 14) != 40 || rawWidth <= 0 || rawHeight == 0 ||
        rawHeight == INT32_MIN || Le16(b + 26) != 1)
      return false;
    width = rawWidth;
    // The sign of the height carries the row order: -480 gives height 480 and topDown true, so
    // later code works with a positive height.
    height = rawHeight < 0 ? -rawHeight : rawHeight;
    topDown = rawHeight < 0;
    bitCount = Le16(b + 28);
    compression = Le32(b + 30);
    coloursUsed = Le32(b + 46);
    return true;
  }

  // The row readers depend on this check: they have no failure case for an odd bit count, and they
  // take the index width of run-length data from the compression alone.
  bool IsSupported() const {
    switch (bitCount) {
      case 1:
      case 24:
        return compression == kRgb;
      case 4:
        return compression == kRgb || compression == kRle4;
      case 8:
        return compression == kRgb || compression == kRle8;
      case 16:
      case 32:
        return compression == kRgb || compression == kBitFields;
      default:
        return false;
    }
  }

  // A colour count of 0 stands for the full table, and one beyond what the depth can index is cut
  // down: a 4-bit file naming 10 colours gives 10, one naming 0 or 300 gives 16. The result
  // therefore fits the 256 entries of Palette::Read.
  int PaletteEntries() const {
    switch (bitCount) {
      case 1:
        return 2;
      case 4:
        return coloursUsed == 0 || coloursUsed > 16 ? 16 : static_cast<int>(coloursUsed);
      case 8:
        return coloursUsed == 0 || coloursUsed > 256 ? 256 : static_cast<int>(coloursUsed);
      default:
        return 0;
    }
  }

  // The picture must come from the bytes after the pixel offset (`fileBytes` in all): every row
  // when they are stored as they are, a bounded expansion of them when run-length coded. Checked
  // before anything is allocated for it.
  bool FitsFile(uint64_t fileBytes) const {
    // A pixel offset at or past the end of the file counts as no data; a plain unsigned
    // subtraction would wrap to a huge number.
    const uint64_t stored = fileBytes > pixelOffset ? fileBytes - pixelOffset : 0;
    const uint64_t picture = ZDCodecUtils::FrameBytes(static_cast<uint64_t>(width),
                                                      static_cast<uint64_t>(height), 3, 1);
    if (compression == kRle8 || compression == kRle4)
      return ZDCodecUtils::DeclaredFrameFits("BMP", "picture", picture, stored,
                                             kMaxRunLengthExpansion);
    const uint64_t rows = PaddedRowBytes();
    // Dividing the stored bytes avoids a product of row size and height that could overflow. Ten
    // rows of 32 bytes need 320 stored bytes: 319 / 10 is 31 and fails, 320 / 10 is 32 and passes.
    // Read has already ruled out a height of 0.
    return rows <= stored / static_cast<uint64_t>(height) &&
           ZDCodecUtils::DeclaredFrameFits("BMP", "picture", picture, picture, 1);
  }

  // Row bytes including the padding to a multiple of 4.
  uint64_t PaddedRowBytes() const {
    const uint64_t w = static_cast<uint64_t>(width);
    // Partly used bytes round up: 10 pixels take 2 bytes at 1 bit, 5 at 4 bits and 30 at 24 bits,
    // which the padding turns into 4, 8 and 32.
    const uint64_t bytes = bitCount == 1   ? (w + 7) / 8
                           : bitCount == 4 ? (w + 1) / 2
                                           : w * (bitCount / 8);
    return (bytes + 3) & ~uint64_t{3};
  }
};

// One colour channel of a 16- or 32-bit pixel.
struct MaskChannel {
  uint32_t mask = 0;
  int rightShift = 0;
  int leftShift = 0;

  // Turns the mask into two shifts that bring the field to the top of a byte. For 0x7C00 the
  // lowest bit is 10 and the width 5, so the shifts are 10 right and 3 left, and a full field of
  // 31 becomes 248.
  explicit MaskChannel(uint32_t m) : mask(m) {
    // __builtin_ctz is undefined for 0. An empty mask keeps both shifts at 0, and its channel
    // reads as 0.
    if (mask == 0) return;
    const int low = __builtin_ctz(mask);
    int width = 0;
    while (low + width < 32 && ((mask >> (low + width)) & 1u) != 0) ++width;
    // A field wider than 8 bits keeps its top 8 bits: a left shift by 8 - width would be negative.
    rightShift = width > 8 ? low + width - 8 : low;
    leftShift = width > 8 ? 0 : 8 - width;
  }
  uint8_t operator()(uint32_t pixel) const {
    return static_cast<uint8_t>(((pixel & mask) >> rightShift) << leftShift);
  }
};

// What a pixel index stands for: the gray sample or the red, green and blue bytes.
struct Palette {
  // Little-endian words with blue in the lowest byte and red in bits 16 to 23. Entries beyond the
  // count in the file stay 0.
  uint32_t entries[256] = {};
  bool gray = false;
  bool inverted = false;  // a 1-bit palette white, black

  bool Read(FILE* file, int count, int bitCount) {
    uint8_t raw[256 * 4];
    const size_t bytes = static_cast<size_t>(count) * 4;
    if (std::fread(raw, 1, bytes, file) != bytes) return false;
    for (int i = 0; i < count; ++i) entries[i] = Le32(raw + 4 * i);
    if (bitCount == 1) {
      gray = (entries[0] == 0 && entries[1] == 0xFFFFFF) ||
             (entries[0] == 0xFFFFFF && entries[1] == 0);
      inverted = gray && entries[0] != 0;
    } else {
      // Above 1 bit only an exact ramp counts as gray: entry 10 must be 0xAAAAAA in a 4-bit
      // palette and 0x0A0A0A in an 8-bit one. The whole word is compared, so a nonzero fourth byte
      // also makes it a colour palette.
      const uint32_t step = bitCount == 4 ? 0x111111u : 0x010101u;
      gray = true;
      for (int i = 0; i < count && gray; ++i) gray = entries[i] == static_cast<uint32_t>(i) * step;
    }
    return true;
  }

  uint8_t Gray(unsigned index) const {
    const uint8_t first = static_cast<uint8_t>(entries[index & 0xFF]);
    return inverted ? static_cast<uint8_t>(~first) : first;
  }
  uint8_t Channel(unsigned index, int byte) const {
    return static_cast<uint8_t>(entries[index & 0xFF] >> (8 * byte));
  }
};

// Writes palette index `index` into pixel x of output row y.
void PutIndex(ZDImage& image, const Palette& palette, int32_t y, int32_t x, unsigned index) {
  const ptrdiff_t offset = image.RowOffset(y) + x;
  if (image.components == 1) {
    image.planes[0][offset] = palette.Gray(index);
    return;
  }
  // The planes run red, green, blue while an entry has blue lowest, so plane 0 takes byte 2.
  for (int c = 0; c < 3; ++c) image.planes[c][offset] = palette.Channel(index, 2 - c);
}

// A callback that returns false stops the work, which the callers pass on as a failure; a null
// callback counts as consent.
bool ReportRow(ZDCodecCallback progress, const ZDBuffer2D& buffer, int row, void* userData) {
  return progress == nullptr || progress(&buffer, row, userData);
}

// The masks are used for 16- and 32-bit pixels only and must then point to three channels; for
// other depths ReadBmp passes the data of an empty vector.
bool ReadUncompressedRows(FILE* file, const BmpHeader& header, const Palette& palette,
                          const MaskChannel* masks, ZDImage& image, ZDCodecCallback progress,
                          void* userData) {
  const uint64_t rowBytes = header.PaddedRowBytes();
  std::vector<uint8_t> row;
  try {
    row.resize(static_cast<size_t>(rowBytes));
  } catch (const std::bad_alloc&) {
    return false;
  }
  // Top-down rows lie in output order, so one seek is enough and the reads run on. Bottom-up files
  // need a seek for each row: with 100 rows, output row 0 is stored row 99.
  if (header.topDown && !Seek(file, header.pixelOffset)) return false;

  for (int32_t r = 0; r < header.height; ++r) {
    if (!ReportRow(progress, image, r, userData)) return false;
    if (!header.topDown &&
        !Seek(file, header.pixelOffset + static_cast<uint64_t>(header.height - r - 1) * rowBytes))
      return false;
    if (std::fread(row.data(), 1, row.size(), file) != row.size()) return false;

    const uint8_t* p = row.data();
    const ptrdiff_t offset = image.RowOffset(r);
    for (int32_t x = 0; x < header.width; ++x) {
      switch (header.bitCount) {
        case 1:
          // The leftmost pixel sits in the highest bit: x = 10 is bit 5 of byte 1.
          PutIndex(image, palette, r, x, (p[x >> 3] >> (7 - (x & 7))) & 1u);
          break;
        case 4:
          PutIndex(image, palette, r, x, (x & 1) ? p[x >> 1] & 0x0Fu : p[x >> 1] >> 4);
          break;
        case 8:
          PutIndex(image, palette, r, x, p[x]);
          break;
        case 24:
          for (int c = 0; c < 3; ++c) image.planes[c][offset + x] = p[3 * x + 2 - c];
          break;
        default: {
          const uint32_t pixel = header.bitCount == 16 ? Le16(p + 2 * x) : Le32(p + 4 * x);
          for (int c = 0; c < 3; ++c) image.planes[c][offset + x] = masks[c](pixel);
        }
      }
    }
  }
  return true;
}

// Run-length data decoded into one index per pixel, rows in file order. Runs, literal blocks
// and deltas that reach past a row or the picture write nothing there; a delta below the last
// row ends the picture.
bool DecodeRunLength(FILE* file, const BmpHeader& header, std::vector<uint8_t>& indices,
                     ZDImage& image, ZDCodecCallback progress, void* userData) {
  const bool nibbles = header.compression == kRle4;
  const uint64_t width = static_cast<uint64_t>(header.width);
  const uint64_t height = static_cast<uint64_t>(header.height);
  uint64_t x = 0, y = 0;
  auto put = [&](unsigned value) {
    // x moves on even when nothing is stored, so a run that crosses the right edge does not spill
    // into the next row; only an end of line or a move changes y.
    if (x < width && y < height)
      indices[static_cast<size_t>(y * width + x)] = static_cast<uint8_t>(value);
    ++x;
  };
  auto next = [file](int& byte) { return (byte = std::getc(file)) != EOF; };

  if (!Seek(file, header.pixelOffset)) return false;
  while (y < height) {
    // 8-bit pictures report here, before each code and with the row in file order, so a row can be
    // reported repeatedly. 4-bit ones report in ReadRunLengthRows instead.
    if (!nibbles && !ReportRow(progress, image, static_cast<int>(y), userData)) return false;
    int count, value;
    if (!next(count) || !next(value)) return false;
    if (count > 0) {
      // A 4-bit run alternates between the two nibbles of its value: count 5 with 0x12 gives 1, 2,
      // 1, 2, 1.
      for (int k = 0; k < count; ++k) put(nibbles ? ((k & 1) ? value & 0x0F : value >> 4) : value);
      continue;
    }
    // After a zero count the second byte is an escape: 0 ends the line, 1 the picture, 2 is a
    // move, and 3 or more is the number of literal pixels that follow.
    switch (value) {
      case 0:
        x = 0;
        ++y;
        break;
      case 1:
        return true;
      case 2: {
        // Both distances are unsigned bytes, so a move can only go forward from the current
        // position.
        int dx, dy;
        if (!next(dx) || !next(dy)) return false;
        x += static_cast<uint64_t>(dx);
        y += static_cast<uint64_t>(dy);
        break;
      }
      default: {
        const int bytes = nibbles ? (value + 1) / 2 : value;
        int byte = 0;
        for (int k = 0; k < value; ++k) {
          if ((!nibbles || (k & 1) == 0) && !next(byte)) return false;
          put(nibbles ? ((k & 1) ? byte & 0x0F : byte >> 4) : byte);
        }
        // Literal blocks fill an even number of bytes. Five 4-bit pixels take 3 bytes, so a fourth
        // is read and dropped; without this the next code would start one byte early.
        if ((bytes & 1) != 0 && !next(byte)) return false;
      }
    }
  }
  return true;
}

// Decodes the whole picture before placing any row, because the codes run in file order while the
// image is filled from the top. Pixels that no code reaches keep index 0 and take the first
// palette entry.
bool ReadRunLengthRows(FILE* file, const BmpHeader& header, const Palette& palette, ZDImage& image,
                       ZDCodecCallback progress, void* userData) {
  std::vector<uint8_t> indices;
  try {
    indices.assign(static_cast<size_t>(header.width) * static_cast<size_t>(header.height), 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (!DecodeRunLength(file, header, indices, image, progress, userData)) return false;

  const bool nibbles = header.compression == kRle4;
  for (int32_t r = 0; r < header.height; ++r) {
    if (nibbles && !ReportRow(progress, image, r, userData)) return false;
    const int32_t source = header.topDown ? r : header.height - r - 1;
    const uint8_t* row = indices.data() + static_cast<size_t>(source) * header.width;
    for (int32_t x = 0; x < header.width; ++x) PutIndex(image, palette, r, x, row[x]);
  }
  return true;
}

const char* const kExtensions[] = {"bmp", nullptr};
const uint8_t kSignature[] = {0x42, 0x4D};
const ZDImageSignature kSignatures[] = {{0, 2, kSignature}, {0, 0, nullptr}};

}  // namespace

const char* const* ZDImageCodec_BMP::GetExtensions() const {
  return kExtensions;
}
const ZDImageSignature* ZDImageCodec_BMP::GetSignatures() const {
  return kSignatures;
}

bool ZDImageCodec_BMP::Load(ZDImage& image, const std::string& path, ZDCodecCallback progress,
                            void* userData, int flags) const {
  if ((flags & kZDLoadPreview) != 0) return LoadPreview(image, path);
  return ReadBmp(image, path, progress, userData);
}

bool ZDImageCodec_BMP::ReadInfo(ZDBuffer2DInfo& info, const std::string& path, int) const {
  // Set before the file is opened, so a failure leaves an empty description instead of the
  // caller's old values.
  info = ZDBuffer2DInfo(0, 0, 1, 8, true);
  UniqueFile file = OpenUniqueFileUtf8(path, "rb");
  BmpHeader header;
  if (!file || !header.Read(file.get())) return false;
  info = ZDBuffer2DInfo(header.width, header.height, 3, 8, true);
  return true;
}

bool ZDImageCodec_BMP::ReadBmp(ZDImage& image, const std::string& path, ZDCodecCallback progress,
                               void* userData) {
  UniqueFile file = OpenUniqueFileUtf8(path, "rb");
  BmpHeader header;
  if (!file || !header.Read(file.get()) || !header.IsSupported()) return false;
  struct stat status {};
  if (fstat(fileno(file.get()), &status) != 0 ||
      !header.FitsFile(static_cast<uint64_t>(status.st_size)))
    return false;
  if (!image.AllocateImage(header.width, header.height, 3, 8, 0)) return false;

  Palette palette;
  std::vector<MaskChannel> masks;
  if (header.bitCount <= 8) {
    if (!palette.Read(file.get(), header.PaletteEntries(), header.bitCount)) return false;
    // Replaces the colour image allocated above, because PutIndex picks gray or colour by the
    // image's component count.
    if (palette.gray && !image.AllocateImage(header.width, header.height, 1, 8, 0)) return false;
  } else if (header.bitCount == 16 || header.bitCount == 32) {
    // Masks in red, green, blue order for files that bring none: five bits each at 16 bits, a byte
    // each at 32. With kBitFields the three words behind the header replace them.
    uint32_t m[3] = {0x7C00, 0x03E0, 0x001F};
    if (header.bitCount == 32) m[0] = 0xFF0000, m[1] = 0x00FF00, m[2] = 0x0000FF;
    if (header.compression == kBitFields) {
      uint8_t raw[12];
      if (std::fread(raw, 1, sizeof raw, file.get()) != sizeof raw) return false;
      for (int c = 0; c < 3; ++c) m[c] = Le32(raw + 4 * c);
    }
    for (uint32_t mask : m) masks.emplace_back(mask);
  }

  if (header.compression == kRle8 || header.compression == kRle4)
    return ReadRunLengthRows(file.get(), header, palette, image, progress, userData);
  return ReadUncompressedRows(file.get(), header, palette, masks.data(), image, progress, userData);
}

bool ZDImageCodec_BMP::WriteBmp(const ZDBuffer2D& buffer, const std::string& path,
                                ZDCodecCallback progress, void* userData, int flags) {
  const ZDByteSampleReader sample(buffer, flags);
  const int components = buffer.components;
  if ((components != 1 && components != 3) || !sample.IsSupported() || path.empty() ||
      !buffer.HasPlanes() || buffer.width <= 0 || buffer.height <= 0)
    return false;

  const uint64_t rowBytes = static_cast<uint64_t>(buffer.width) * components;
  const uint64_t paddedRow = (rowBytes + 3) & ~uint64_t{3};
  // Gray files carry a palette of 256 four-byte entries, which puts their pixels at byte 1078.
  const uint32_t pixelOffset = components == 1 ? 54 + 256 * 4 : 54;
  const uint64_t fileSize = pixelOffset + paddedRow * static_cast<uint64_t>(buffer.height);
  if (fileSize > UINT32_MAX) return false;

  ZenaraDental::FileReplacement target(path);
  UniqueFile file = OpenUniqueFileUtf8(target.TemporaryPath(), "wb");
  if (!file) return false;

  // Fields not set below stay 0, among them compression and colour count, which a reader takes as
  // uncompressed with a full palette.
  std::vector<uint8_t> head(pixelOffset, 0);
  PutLe16(&head[0], 0x4D42);
  PutLe32(&head[2], static_cast<uint32_t>(fileSize));
  PutLe32(&head[10], pixelOffset);
  PutLe32(&head[14], 40);
  PutLe32(&head[18], static_cast<uint32_t>(buffer.width));
  PutLe32(&head[22], static_cast<uint32_t>(buffer.height));
  PutLe16(&head[26], 1);
  PutLe16(&head[28], components == 1 ? 8 : 24);
  PutLe32(&head[38], kPixelsPerMetre);
  PutLe32(&head[42], kPixelsPerMetre);
  // This is the ramp that Palette::Read recognises, so a gray file loads back with one component.
  if (components == 1)
    for (uint32_t i = 0; i < 256; ++i) PutLe32(&head[54 + 4 * i], i * 0x010101u);
  if (std::fwrite(head.data(), 1, head.size(), file.get()) != head.size()) return false;

  // The loop overwrites only the sample bytes, so the padding at the end stays 0 in each row.
  std::vector<uint8_t> row(static_cast<size_t>(paddedRow), 0);
  for (int32_t m = 0; m < buffer.height; ++m) {
    if (!ReportRow(progress, buffer, m, userData)) return false;
    // The height is written as positive, so the rows must go out bottom first.
    const ptrdiff_t offset = buffer.RowOffset(buffer.height - 1 - m);
    uint8_t* out = row.data();
    for (int32_t x = 0; x < buffer.width; ++x)
      for (int c = components - 1; c >= 0; --c) *out++ = sample(buffer.planes[c] + offset, x);
    if (std::fwrite(row.data(), 1, row.size(), file.get()) != row.size()) return false;
  }
  // Errors of buffered writes may show only at the flush, so it has to succeed before the file is
  // committed.
  if (std::fflush(file.get()) != 0) return false;
  return static_cast<uint64_t>(ftello(file.get())) == fileSize && target.Commit();
}

bool ZDImageCodec_BMP::LoadPreview(ZDImage& image, const std::string& path) const {
  ZDImage full;
  if (!ReadBmp(full, path, nullptr, nullptr)) return false;
  // A 1000 by 600 picture gives 1000 / 120 = 8 and a preview of 125 by 75. Rounding the preview
  // size down keeps x * factor and y * factor inside the full picture.
  const int32_t factor = std::max<int32_t>(1, std::max(full.width, full.height) / 120);
  if (!image.AllocateImage(full.width / factor, full.height / factor, full.components, 8, 0))
    return false;
  for (int c = 0; c < image.components; ++c)
    for (int32_t y = 0; y < image.height; ++y) {
      const uint8_t* source = full.planes[c] + full.RowOffset(y * factor);
      uint8_t* destination = image.planes[c] + image.RowOffset(y);
      for (int32_t x = 0; x < image.width; ++x) destination[x] = source[x * factor];
    }
  return true;
}
