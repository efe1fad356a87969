/*
 * Loads and saves PNG images with libpng over stdio files. Loading reads the header, has libpng
 * turn the rows into 8-bit samples in a temporary block, and splits that block into the image's
 * planes; saving gathers the planes row by row into a temporary file that is committed at the end.
 * Small structs own the libpng handles, and each stage that can fail inside libpng arms its own
 * jump and turns an error into false. ReadHeader must run before ReadRows on the same reader,
 * because the second continues where the first stopped.
 */
#include "image/ZDPng.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <memory>
#include <new>

#include "common/FileReplacement.h"
#include "image/ZDBmpPngSamples.h"
#include "image/ZDFileUtf8.h"
#include "image/ZDInterlace.h"

// libpng reports errors by a long jump back into the function that armed it, so every function
// below that arms one (setjmp) holds no object with a destructor: what must be freed lives in
// its caller.

namespace {

// libpng requires that an error handler does not return. The jump lands in the setjmp armed last
// on this handle, which then yields 1 and takes its failure branch.
void OnError(png_structp png, png_const_charp) {
  png_longjmp(png, 1);
}
// Replaces libpng's default handler, which prints to stderr; after a warning the work simply goes
// on.
void OnWarning(png_structp, png_const_charp) {}

void ReadData(png_structp png, png_bytep data, size_t length) {
  // A short read counts as an error even at the end of the file, so a truncated file fails instead
  // of decoding leftover buffer contents.
  if (std::fread(data, 1, length, static_cast<FILE*>(png_get_io_ptr(png))) != length)
    png_error(png, "Read Error");
}
void WriteData(png_structp png, png_bytep data, size_t length) {
  if (std::fwrite(data, 1, length, static_cast<FILE*>(png_get_io_ptr(png))) != length)
    png_error(png, "Write Error");
}
void FlushData(png_structp png) {
  std::fflush(static_cast<FILE*>(png_get_io_ptr(png)));
}

// Owns the read handles but only borrows the FILE, which must stay open while rows are read.
// Either pointer may be null after construction, so IsOk comes before any use.
struct PngReader {
  png_structp png = nullptr;
  png_infop info = nullptr;

  explicit PngReader(FILE* file) {
    png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
    if (png == nullptr) return;
    info = png_create_info_struct(png);
    png_set_read_fn(png, file, ReadData);
  }
  // Also runs after a construction that failed halfway; libpng accepts null handles here.
  ~PngReader() { png_destroy_read_struct(&png, &info, nullptr); }
  PngReader(const PngReader&) = delete;
  PngReader& operator=(const PngReader&) = delete;
  bool IsOk() const { return png != nullptr && info != nullptr; }
};

// The writing counterpart of PngReader, with the same ownership and the same need to ask IsOk
// first.
struct PngWriter {
  png_structp png = nullptr;
  png_infop info = nullptr;

  explicit PngWriter(FILE* file) {
    png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
    if (png == nullptr) return;
    info = png_create_info_struct(png);
    png_set_write_fn(png, file, WriteData, FlushData);
  }
  ~PngWriter() { png_destroy_write_struct(&png, &info); }
  PngWriter(const PngWriter&) = delete;
  PngWriter& operator=(const PngWriter&) = delete;
  bool IsOk() const { return png != nullptr && info != nullptr; }
};

struct PngHeader {
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int depth = 0;
  int colourType = 0;
  int interlace = 0;
};

bool ReadHeader(PngReader& reader, PngHeader& header) {
  if (setjmp(png_jmpbuf(reader.png))) return false;
  // Reads up to the first pixel data, so the palette and transparency chunks are already known
  // when ReadRows asks for them. The header values are those of the file, before any conversion.
  png_read_info(reader.png, reader.info);
  png_get_IHDR(reader.png, reader.info, &header.width, &header.height, &header.depth,
               &header.colourType, &header.interlace, nullptr, nullptr);
  return true;
}

// Reads every row as 8-bit gray or R, G, B, each followed by alpha when the file has it (the
// transparency chunk expanded), reporting progress on `view`; `pixelBytes` tells which.
// `stopped` tells a stop by the callback from an error.
bool ReadRows(PngReader& reader, const PngHeader& header, png_bytep* rows, ZDCodecCallback progress,
              void* userData, const ZDBuffer2D& view, int& pixelBytes, bool& stopped) {
  // Armed anew because the jump set in ReadHeader leads into a call that has returned.
  if (setjmp(png_jmpbuf(reader.png))) return false;
  png_structp png = reader.png;
  if (header.colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  // Scales the values to the full range as well as unpacking them: a 2-bit sample of 1 becomes 85.
  if (header.colourType == PNG_COLOR_TYPE_GRAY && header.depth < 8)
    png_set_expand_gray_1_2_4_to_8(png);
  png_set_strip_16(png);
  png_set_packing(png);
  if (png_get_valid(png, reader.info, PNG_INFO_tRNS) != 0) png_set_tRNS_to_alpha(png);
  // Gives 1 for a plain file and 7 for an interlaced one. Later passes fill in more pixels of the
  // same rows, so the row buffers must keep their contents between passes.
  const int passes = png_set_interlace_handling(png);
  // Must follow the conversion requests above and precede the queries below, which describe the
  // converted rows. A palette file then has 3 channels, or 4 with a transparency chunk.
  png_read_update_info(png, reader.info);
  pixelBytes = png_get_channels(png, reader.info);
  if (png_get_bit_depth(png, reader.info) != 8 ||
      png_get_rowbytes(png, reader.info) != static_cast<size_t>(header.width) * pixelBytes)
    return false;

  const int64_t height = header.height;
  for (int p = 0; p < passes; ++p)
    for (png_uint_32 y = 0; y < header.height; ++y) {
      // Spreads all passes over one range of rows, in 64 bits so that the product cannot overflow.
      // With 100 rows and 7 passes, row 50 of pass 3 reports (300 + 50) / 7 = 50.
      if (progress != nullptr &&
          !progress(&view, static_cast<int>((p * height + y) / passes), userData)) {
        stopped = true;
        return false;
      }
      png_read_row(png, rows[y], nullptr);
    }
  // Reads on to the end chunk, so a file cut off after its pixels still fails.
  png_read_end(png, nullptr);
  return true;
}

bool WriteRows(PngWriter& writer, const ZDBuffer2D& buffer, int colourType, uint8_t* row,
               const ZDByteSampleReader& sample, ZDCodecCallback progress, void* userData,
               bool& stopped) {
  if (setjmp(png_jmpbuf(writer.png))) return false;
  png_structp png = writer.png;
  png_set_IHDR(png, writer.info, static_cast<png_uint_32>(buffer.width),
               static_cast<png_uint_32>(buffer.height), 8, colourType, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, writer.info);
  // `row` must hold width * components bytes. The samples of the planes are interleaved into it as
  // 8-bit values, and the callback is asked after the row is written, unlike in ReadRows.
  for (int32_t r = 0; r < buffer.height && !stopped; ++r) {
    const ptrdiff_t offset = buffer.RowOffset(r);
    uint8_t* out = row;
    for (int32_t x = 0; x < buffer.width; ++x)
      for (int c = 0; c < buffer.components; ++c) *out++ = sample(buffer.planes[c] + offset, x);
    png_write_row(png, row);
    if (progress != nullptr && !progress(&buffer, r, userData)) stopped = true;
  }
  // The end is written after a stop as well.
  png_write_end(png, nullptr);
  return !stopped;
}

// Which byte of a read row pixel each image plane takes, by PNG colour type. An alpha that
// libpng adds for a transparency chunk follows these bytes and is not kept.
struct PlaneLayout {
  int components;
  int sourceByte[4];
};

bool LayoutFor(int colourType, PlaneLayout& layout) {
  switch (colourType) {
    case PNG_COLOR_TYPE_GRAY:
      layout = {1, {0}};
      return true;
    case PNG_COLOR_TYPE_RGB:
    case PNG_COLOR_TYPE_PALETTE:
      layout = {3, {0, 1, 2}};
      return true;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      // Gray fills the three colour planes and alpha the fourth: the pixel (90, 200) becomes 90,
      // 90, 90, 200.
      layout = {4, {0, 0, 0, 1}};
      return true;
    case PNG_COLOR_TYPE_RGB_ALPHA:
      layout = {4, {0, 1, 2, 3}};
      return true;
    default:
      return false;
  }
}

// Splits the read rows into the image's planes.
void CopyRows(png_bytep* rows, int pixelBytes, const PlaneLayout& layout, ZDImage& image) {
  // A palette file with transparency has 3 components but 4 bytes per pixel, so it fails this test
  // and takes the loop below. So does an image for which no deinterlacer could be made.
  if (layout.components == pixelBytes && (pixelBytes == 1 || pixelBytes == 3)) {
    // Rows that are exactly the image's samples interleaved.
    const std::unique_ptr<ZDDeinterlacer> split(CreateImageDeinterlacer(image, 0));
    if (split) {
      for (int32_t y = 0; y < image.height; ++y)
        split->Deinterlace(y, rows[y], image.width * pixelBytes, 1);
      return;
    }
  }
  for (int c = 0; c < layout.components; ++c)
    for (int32_t y = 0; y < image.height; ++y) {
      // Starts at the plane's byte in the first pixel and steps by whole pixels: plane 1 of pixel
      // 2 with 4 bytes per pixel is byte 1 + 2 * 4 = 9.
      const uint8_t* source = rows[y] + layout.sourceByte[c];
      uint8_t* destination = image.planes[c] + image.RowOffset(y);
      for (int32_t x = 0; x < image.width; ++x) destination[x] = source[x * pixelBytes];
    }
}

// The list goes out as a bare pointer, so the null marks its end.
const char* const kExtensions[] = {"png", nullptr};
const uint8_t kSignature[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
const ZDImageSignature kSignatures[] = {{0, 8, kSignature}, {0, 0, nullptr}};

}  // namespace

const char* const* ZDImageCodec_LibPNG::GetExtensions() const {
  return kExtensions;
}
const ZDImageSignature* ZDImageCodec_LibPNG::GetSignatures() const {
  return kSignatures;
}

bool ZDImageCodec_LibPNG::Load(ZDImage& image, const std::string& path, ZDCodecCallback progress,
                               void* userData, int flags) const {
  if ((flags & kZDLoadPreview) != 0) return LoadPreview(image, path);
  UniqueFile file(OpenFileUtf8(path, "rb"));
  if (!file) return false;
  PngReader reader(file.get());
  PngHeader header;
  PlaneLayout layout;
  // IsOk is asked first because ReadHeader uses the handles. The width limit keeps width * 4
  // within 32 bits, as CopyRows multiplies in int.
  if (!reader.IsOk() || !ReadHeader(reader, header) || header.depth > 8 ||
      !LayoutFor(header.colourType, layout) || header.width == 0 || header.height == 0 ||
      header.width > INT32_MAX / 4 || header.height > INT32_MAX)
    return false;

  // The channel count is known only after the conversions are set up in ReadRows, so each row gets
  // room for the largest, 4.
  const size_t rowBytes = static_cast<size_t>(header.width) * 4;
  std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[rowBytes * header.height]);
  std::unique_ptr<png_bytep[]> rows(new (std::nothrow) png_bytep[header.height]);
  if (!block || !rows) return false;
  for (png_uint_32 y = 0; y < header.height; ++y) rows[y] = block.get() + rowBytes * y;

  // The callback sees only this description of the frame. The image is allocated after all rows
  // are read, so a failed or stopped read leaves it untouched.
  const ZDBuffer2D view(static_cast<int32_t>(header.width), static_cast<int32_t>(header.height), 1,
                        8, 0, true);
  bool stopped = false;
  int pixelBytes = 0;
  if (!ReadRows(reader, header, rows.get(), progress, userData, view, pixelBytes, stopped))
    return false;
  // Makes sure the converted pixels contain the highest byte the layout takes, for example byte 1
  // for gray with alpha.
  for (int c = 0; c < layout.components; ++c)
    if (layout.sourceByte[c] >= pixelBytes) return false;

  if (!image.AllocateImage(view.width, view.height, layout.components, 8, 0)) return false;
  CopyRows(rows.get(), pixelBytes, layout, image);
  return true;
}

bool ZDImageCodec_LibPNG::Save(const ZDBuffer2D& buffer, const std::string& path,
                               ZDCodecCallback progress, void* userData, int flags) const {
  ZenaraDental::FileReplacement target(path);
  UniqueFile file(OpenFileUtf8(target.TemporaryPath(), "wb"));
  if (!file) return false;
  PngWriter writer(file.get());
  const ZDByteSampleReader sample(buffer, flags);
  // Two components have no mapping, so they get -1 and are refused below.
  const int colourType = buffer.components == 1   ? PNG_COLOR_TYPE_GRAY
                         : buffer.components == 3 ? PNG_COLOR_TYPE_RGB
                         : buffer.components == 4 ? PNG_COLOR_TYPE_RGB_ALPHA
                                                  : -1;
  if (!writer.IsOk() || colourType < 0 || !sample.IsSupported() || !buffer.HasPlanes() ||
      buffer.width <= 0 || buffer.height <= 0)
    return false;
  std::unique_ptr<uint8_t[]> row(new (std::nothrow) uint8_t[static_cast<size_t>(buffer.width) * 4]);
  if (!row) return false;
  bool stopped = false;
  // The file is still open at the commit, so stdio's buffer has to be flushed first. An error, a
  // stop or a failed flush skips the commit.
  return WriteRows(writer, buffer, colourType, row.get(), sample, progress, userData, stopped) &&
         std::fflush(file.get()) == 0 && target.Commit();
}

bool ZDImageCodec_LibPNG::ReadInfo(ZDBuffer2DInfo& info, const std::string& path, int) const {
  // Set before the file is opened, so that a failure leaves an empty description rather than old
  // values.
  info = ZDBuffer2DInfo(0, 0, 1, 8, true);
  UniqueFile file(OpenFileUtf8(path, "rb"));
  if (!file) return false;
  PngReader reader(file.get());
  PngHeader header;
  if (!reader.IsOk() || !ReadHeader(reader, header)) return false;
  // Describes the file rather than what Load makes of it: gray with alpha gives 1 here but loads
  // as 4 components, and a 16-bit file is described although Load refuses it.
  const int components =
      header.colourType == PNG_COLOR_TYPE_GRAY || header.colourType == PNG_COLOR_TYPE_GRAY_ALPHA ? 1
      : header.colourType == PNG_COLOR_TYPE_RGB || header.colourType == PNG_COLOR_TYPE_PALETTE   ? 3
      : header.colourType == PNG_COLOR_TYPE_RGB_ALPHA                                            ? 4
                                                      : 0;
  info = ZDBuffer2DInfo(static_cast<int32_t>(header.width), static_cast<int32_t>(header.height),
                        components, header.depth, true);
  return true;
}
