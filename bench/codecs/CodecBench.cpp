// Image decoding through the program's codecs beside the library called directly, on the same
// bytes in the same run:
// - 8-bit JPEG, 2000 x 1500 RGB, loaded from a file: ZDImage::Load against libjpeg-turbo's own
//   API (stdio source, interleaved rows);
// - 16-bit lossless JPEG of a 512 x 512 CT slice, from memory: the generic JPEG decoder against
//   DCMTK's 16-bit IJG decoder (the dcmdjpeg path);
// - lossless JPEG 2000 of the same slice, from memory: our decoder against OpenJPEG's
//   read-header-and-decode (the opj_decompress path, single-threaded);
// - TIFF with LZW (the codec's own save), 2000 x 1500 RGB, loaded from a file: ZDImage::Load
//   against libtiff's TIFFOpen and TIFFReadScanline;
// - PNG (the codec's own save), 2000 x 1500 RGB, loaded from a file: ZDImage::Load against
//   libpng's stdio reader decoding every row into one buffer.
// Our figures include what the library path leaves out: planar images, header passes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

// libjpeg-turbo's own API for the reference decode.
#include <jpeglib.h>
#include <openjpeg.h>
#include <png.h>
#include <tiffio.h>

#include <dcmtk/dcmdata/dctk.h>
#include <dcmtk/dcmjpeg/djcparam.h>
#include <dcmtk/dcmjpeg/djdijg16.h>

#include "image/ZDBuffer.h"
#include "image/ZDImageCoders.h"
#include "../support/BenchOutput.h"
#include "TestData.h"

namespace {

// Times each of the program's decoders and the matching library on identical input, then prints
// one time ratio per format. GetInputs makes the pictures and compressed streams once and keeps
// them unchanged for the whole run; the benchmark functions only read them. Each pair consists of
// an _Ours function and one that drives the library's own calls. RatioReporter records the times
// as runs finish, and main divides them by looking the runs up under their full names, so renaming
// a benchmark means changing its name in main as well.
struct Inputs {
  std::string jpegPath;       // 8-bit RGB JPEG, 2000 x 1500
  std::string tiffPath;       // 8-bit RGB TIFF with LZW, 2000 x 1500
  std::string pngPath;        // 8-bit RGB PNG, 2000 x 1500
  std::string losslessJpeg;   // 16-bit lossless JPEG of a CT slice
  std::string jpeg2000;       // lossless JPEG 2000 codestream of the same slice
  int sliceWidth = 0;
  int sliceHeight = 0;
};

// A picture with smooth shading, edges and fine texture, so that the JPEG has realistic
// entropy.
void MakePicture(ZDImage& image) {
  // The three channels lie in separate planes, so the loops below fill one whole plane after
  // another.
  image.AllocateImage(2000, 1500, 3, 8, 0);
  // A fixed seed and unsigned arithmetic that wraps at 32 bits give the same picture on every run.
  uint32_t noise = 1;
  for (int c = 0; c < 3; ++c)
    for (int y = 0; y < image.height; ++y) {
      uint8_t* row = image.planes[c] + image.RowOffset(y);
      for (int x = 0; x < image.width; ++x) {
        noise = noise * 1664525u + 1013904223u;
        // Runs from 50 to 170; adding c to the sine's angle shifts the shading between channels,
        // so the picture is not grey.
        const double shade = 110 + 60 * std::sin(x * 0.004 + c) * std::cos(y * 0.006);
        // Tiles of 97 x 61 pixels step through 0, 18 and 36. At x = 100, y = 70 the sum is 1 + 1 =
        // 2, which adds 36.
        const double edges = ((x / 97 + y / 61) % 3) * 18;
        // The shifted noise adds 0 to 7, so the sum lies between 50 and 213 and fits a byte.
        row[x] = static_cast<uint8_t>(std::min(255.0, shade + edges + ((noise >> 28) & 7)));
      }
    }
}

// The shared CT slice (12 bits in 16), or a synthetic one where the data is absent.
void MakeSlice(ZDImage& image) {
  image.AllocateImage(512, 512, 1, 16, 0);
  DcmFileFormat file;
  const std::string path = std::string(ZD_TESTDATA_DIR) + "/ct-head-phantom-28/I100";
  // Will point into the data set owned by file, so file has to stay alive until the copy loop is
  // done.
  const Uint16* pixels = nullptr;
  unsigned long count = 0;
  // Tested left to right, each step relying on the one before. The count check covers the highest
  // index read below, 511 * 512 + 511 = 262143; if any step fails, the whole slice is synthetic.
  const bool real = file.loadFile(path.c_str()).good() &&
                    file.getDataset()->findAndGetUint16Array(DCM_PixelData, pixels, &count).good() &&
                    count >= 512u * 512u;
  for (int y = 0; y < 512; ++y) {
    // The row offset is added while the pointer still counts bytes; casting first would double it.
    auto* row = reinterpret_cast<uint16_t*>(image.planes[0] + image.RowOffset(y));
    // The synthetic values stay between 200 and 1800, well inside 16 bits.
    for (int x = 0; x < 512; ++x)
      row[x] = real ? pixels[y * 512 + x]
                    : static_cast<uint16_t>(1000 + 800 * std::sin(x * 0.05) * std::cos(y * 0.03));
  }
}

// Turns an encoder's output into a string that owns its bytes. EncodeMemory hands over an array
// that the caller must release with delete[], so the bytes are copied first. A failed encode gives
// an empty string.
template <typename Encoder>
std::string EncodeToMemory(Encoder& encoder) {
  uint8_t* data = nullptr;
  size_t size = 0;
  if (!encoder.EncodeMemory(data, size)) return std::string();
  std::string bytes(reinterpret_cast<char*>(data), size);
  delete[] data;
  return bytes;
}

const Inputs& GetInputs() {
  // The static is filled by the first call, and later calls return the same object. Main makes
  // that first call, which keeps encoding and file writing out of every timed loop.
  static const Inputs inputs = [] {
    Inputs in;
    const std::string dir = zdtest::MakeTempDir();
    ZDImage picture;
    // One picture goes into all three files, so the file benchmarks decode the same content at the
    // same size.
    MakePicture(picture);
    in.jpegPath = dir + "/picture.jpg";
    in.tiffPath = dir + "/picture.tif";
    in.pngPath = dir + "/picture.png";
    if (!picture.Save(in.jpegPath, nullptr, nullptr, 0) ||
        !picture.Save(in.tiffPath, nullptr, nullptr, 0) ||
        !picture.Save(in.pngPath, nullptr, nullptr, 0))
      std::fprintf(stderr, "cannot write the test pictures to %s\n", dir.c_str());
    ZDImage slice;
    MakeSlice(slice);
    in.sliceWidth = slice.width;
    in.sliceHeight = slice.height;
    // Both lossless streams come from this one slice, so the two 16-bit comparisons work on equal
    // samples.
    ZDImageEncoderJpeg16 lossless(slice, nullptr);
    in.losslessJpeg = EncodeToMemory(lossless);
    ZDImageEncoderJpeg2000 j2k(slice, nullptr);
    in.jpeg2000 = EncodeToMemory(j2k);
    return in;
  }();
  return inputs;
}

// ---------------------------------------------------------------------------------------------
// 8-bit JPEG

void BM_Jpeg8Load_Ours(benchmark::State& state) {
  const Inputs& in = GetInputs();
  for (auto _ : state) {
    // Created inside the loop so that allocating the planes is timed, as the library counterpart
    // also allocates its buffer on each pass.
    ZDImage image;
    if (!image.Load(in.jpegPath, nullptr, nullptr, 0)) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(image.planes[0]);
  }
}

void BM_Jpeg8Load_LibjpegTurbo(benchmark::State& state) {
  const Inputs& in = GetInputs();
  for (auto _ : state) {
    // A fresh picture each time, as a load into a new image gets.
    std::unique_ptr<uint8_t[]> pixels(new uint8_t[2000u * 1500u * 3u]);
    FILE* file = std::fopen(in.jpegPath.c_str(), "rb");
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr errors;
    // The error manager must be in place before jpeg_create_decompress, which can already report
    // errors through it. The standard one prints a message and ends the process on a fatal error.
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, file);
    jpeg_read_header(&cinfo, TRUE);
    jpeg_start_decompress(&cinfo);
    // The output size is known only after jpeg_start_decompress. For this RGB picture a row takes
    // 2000 * 3 = 6000 bytes, matching the unpadded buffer above.
    const size_t stride = static_cast<size_t>(cinfo.output_width) * cinfo.output_components;
    while (cinfo.output_scanline < cinfo.output_height) {
      // Up to four rows are offered per call. Near the bottom the index is held at 1499: from
      // scanline 1498 the pointers are rows 1498, 1499, 1499 and 1499, so none lies beyond the
      // buffer.
      JSAMPROW rows[4];
      for (int i = 0; i < 4; ++i)
        rows[i] = pixels.get() + std::min<size_t>(cinfo.output_scanline + i, 1499) * stride;
      // May deliver fewer rows than offered; the loop follows output_scanline, which the library
      // advances by the number really written.
      jpeg_read_scanlines(&cinfo, rows, 4);
    }
    // Valid only once all scanlines have been read, which the loop condition ensures.
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    std::fclose(file);
    benchmark::DoNotOptimize(pixels.get());
  }
}

// ---------------------------------------------------------------------------------------------
// 16-bit lossless JPEG

void BM_Jpeg16LosslessDecode_Ours(benchmark::State& state) {
  const Inputs& in = GetInputs();
  // Points into the shared inputs, which live until the program ends, so nothing is copied per
  // pass.
  const auto* data = reinterpret_cast<const uint8_t*>(in.losslessJpeg.data());
  for (auto _ : state) {
    ZDImage image;
    ZDImageDecoderJpeg decoder(nullptr, &image);
    if (!decoder.DecodeMemory(data, in.losslessJpeg.size(), false))
      state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(image.planes[0]);
  }
}

void BM_Jpeg16LosslessDecode_Dcmtk(benchmark::State& state) {
  const Inputs& in = GetInputs();
  // A private copy, because the decoder wants a pointer to non-const bytes; it is made before the
  // loop and not timed.
  std::string compressed = in.losslessJpeg;
  // Two bytes per sample, so a 512 x 512 slice needs 524288 bytes. This buffer is reused between
  // passes, while our decoder fills a new image each time.
  std::vector<uint8_t> pixels(static_cast<size_t>(in.sliceWidth) * in.sliceHeight * 2);
  const DJCodecParameter parameters(ECC_lossyYCbCr, EDC_photometricInterpretation, EUC_default,
                                    EPC_default);
  for (auto _ : state) {
    // A new decoder per pass puts its set-up inside the timing, as with our decoder.
    DJDecompressIJG16Bit decoder(parameters, OFFalse);
    if (decoder.init().bad() ||
        decoder
            .decode(reinterpret_cast<Uint8*>(&compressed[0]),
                    static_cast<Uint32>(compressed.size()), pixels.data(),
                    static_cast<Uint32>(pixels.size()), OFFalse)
            .bad())
      state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(pixels.data());
  }
}

// ---------------------------------------------------------------------------------------------
// JPEG 2000

void BM_Jpeg2000Decode_Ours(benchmark::State& state) {
  const Inputs& in = GetInputs();
  const auto* data = reinterpret_cast<const uint8_t*>(in.jpeg2000.data());
  for (auto _ : state) {
    ZDImage image;
    ZDImageDecoderJpeg2000 decoder(nullptr, &image);
    if (!decoder.DecodeMemory(data, in.jpeg2000.size(), false)) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(image.planes[0]);
  }
}

// A read cursor over memory owned elsewhere, passed to the three OpenJPEG stream callbacks as
// their user data.
struct Block {
  const uint8_t* data;
  size_t size;
  size_t position;
};

OPJ_SIZE_T BlockRead(void* buffer, OPJ_SIZE_T count, void* user) {
  auto* block = static_cast<Block*>(user);
  // OpenJPEG takes -1, not 0, as the end of the stream. The >= also covers a position that a skip
  // or seek moved past the end.
  if (block->position >= block->size) return static_cast<OPJ_SIZE_T>(-1);
  // The last read may be short: with 100 bytes, position 90 and a request for 16, it copies 10 and
  // the following call reports the end.
  const size_t n = std::min(static_cast<size_t>(count), block->size - block->position);
  std::memcpy(buffer, block->data + block->position, n);
  block->position += n;
  return n;
}
OPJ_OFF_T BlockSkip(OPJ_OFF_T count, void* user) {
  static_cast<Block*>(user)->position += count;
  return count;
}
// The target is absolute, counted from the start of the block, whereas BlockSkip moves relative to
// the current position.
OPJ_BOOL BlockSeek(OPJ_OFF_T target, void* user) {
  static_cast<Block*>(user)->position = static_cast<size_t>(target);
  return OPJ_TRUE;
}

void BM_Jpeg2000Decode_OpenJpeg(benchmark::State& state) {
  const Inputs& in = GetInputs();
  for (auto _ : state) {
    // Rebuilt on each pass so that reading starts at position 0 again.
    Block block{reinterpret_cast<const uint8_t*>(in.jpeg2000.data()), in.jpeg2000.size(), 0};
    // Selects the bare codestream format; a JP2 file with its boxes would need another codec
    // constant.
    opj_codec_t* codec = opj_create_decompress(OPJ_CODEC_J2K);
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    opj_setup_decoder(codec, &parameters);
    opj_stream_t* stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE);
    // No release function is given, because the block is a local and its bytes belong to the
    // shared inputs.
    opj_stream_set_user_data(stream, &block, nullptr);
    // OpenJPEG cannot work out the length from the callbacks and uses this value to know how many
    // bytes remain.
    opj_stream_set_user_data_length(stream, block.size);
    opj_stream_set_read_function(stream, BlockRead);
    opj_stream_set_skip_function(stream, BlockSkip);
    opj_stream_set_seek_function(stream, BlockSeek);
    // Starts as null so that the destroy call below has nothing to release if the header cannot be
    // read; reading the header creates the image.
    opj_image_t* image = nullptr;
    // The order is fixed: the header sets up the image that the decode fills, and a failing step
    // stops the ones after it.
    if (!opj_read_header(stream, codec, &image) || !opj_decode(codec, stream, image) ||
        !opj_end_decompress(codec, stream))
      state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(image);
    // The image belongs to the caller and is not freed with the codec, so all three objects are
    // released on each pass.
    opj_image_destroy(image);
    opj_stream_destroy(stream);
    opj_destroy_codec(codec);
  }
}

// ---------------------------------------------------------------------------------------------
// TIFF with LZW

void BM_TiffLzwLoad_Ours(benchmark::State& state) {
  const Inputs& in = GetInputs();
  for (auto _ : state) {
    ZDImage image;
    if (!image.Load(in.tiffPath, nullptr, nullptr, 0)) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(image.planes[0]);
  }
}

void BM_TiffLzwLoad_Libtiff(benchmark::State& state) {
  const Inputs& in = GetInputs();
  // The handlers are global to the process; clearing them keeps libtiff's messages out of the
  // benchmark output.
  TIFFSetErrorHandler(nullptr);
  TIFFSetWarningHandler(nullptr);
  for (auto _ : state) {
    std::unique_ptr<uint8_t[]> pixels(new uint8_t[2000u * 1500u * 3u]);
    TIFF* tif = TIFFOpen(in.tiffPath.c_str(), "r");
    uint32_t height = 0;
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    const tmsize_t stride = TIFFScanlineSize(tif);
    // Rows are requested in ascending order, which lets LZW decoding continue through a strip
    // instead of starting it again.
    for (uint32_t y = 0; y < height; ++y)
      TIFFReadScanline(tif, pixels.get() + static_cast<size_t>(y) * stride, y, 0);
    TIFFClose(tif);
    benchmark::DoNotOptimize(pixels.get());
  }
}

// ---------------------------------------------------------------------------------------------
// PNG

void BM_PngLoad_Ours(benchmark::State& state) {
  const Inputs& in = GetInputs();
  for (auto _ : state) {
    ZDImage image;
    if (!image.Load(in.pngPath, nullptr, nullptr, 0)) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(image.planes[0]);
  }
}

void BM_PngLoad_Libpng(benchmark::State& state) {
  const Inputs& in = GetInputs();
  for (auto _ : state) {
    FILE* file = std::fopen(in.pngPath.c_str(), "rb");
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // The null tests come first because png_jmpbuf needs a valid structure. setjmp returns 0 when
    // set; an error in a later libpng call jumps back here with a non-zero value and enters the
    // branch.
    if (file == nullptr || png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
      state.SkipWithError("libpng failed");
      // SkipWithError does not leave the loop by itself, so the break keeps the calls below from
      // running after a failure.
      break;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    // Size and stride come from the file's header, so png_read_info has to run first; for this
    // picture a row is 6000 bytes.
    const size_t stride = png_get_rowbytes(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    std::unique_ptr<uint8_t[]> pixels(new uint8_t[stride * height]);
    for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, pixels.get() + stride * y, nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    benchmark::DoNotOptimize(pixels.get());
  }
}

// UseRealTime measures wall-clock time, so work done on other threads counts too. It also appends
// "/real_time" to the run's name, which the look-ups in main depend on.
BENCHMARK(BM_Jpeg8Load_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Jpeg8Load_LibjpegTurbo)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Jpeg16LosslessDecode_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Jpeg16LosslessDecode_Dcmtk)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Jpeg2000Decode_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Jpeg2000Decode_OpenJpeg)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TiffLzwLoad_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TiffLzwLoad_Libtiff)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PngLoad_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PngLoad_Libpng)->Unit(benchmark::kMillisecond)->UseRealTime();

// Keeps the real time of every run for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // The base class still prints the usual table. Failed runs and aggregates such as means are not
  // stored, and when a benchmark is repeated the last repetition replaces the earlier ones.
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs)
      if (!run.error_occurred && run.run_type == Run::RT_Iteration)
        milliseconds_[run.benchmark_name()] = run.GetAdjustedRealTime();
  }

  // Divides our time by the library's, so 11 ms against 10 ms prints 1.10 and lower is better.
  void PrintRatio(const char* label, const char* ours, const char* library) const {
    const auto x = milliseconds_.find(ours), y = milliseconds_.find(library);
    // Prints nothing when either run is absent, for instance filtered out or failed, and avoids
    // dividing by zero.
    if (x == milliseconds_.end() || y == milliseconds_.end() || y->second <= 0) return;
    std::printf("  %-44s %5.2f   (target <= 1.10)\n", label, x->second / y->second);
  }

 private:
  // Keyed by full run name; the values are in milliseconds because every benchmark is registered
  // with that unit.
  std::map<std::string, double> milliseconds_;
};

}  // namespace

int main(int argc, char** argv) {
  benchsupport::PrintFiguresAsTheyCome();
  benchmark::Initialize(&argc, argv);
  // Stops on a mistyped option before any input is generated.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  GetInputs();  // files and streams are made before any timing
  // Passed by pointer and read again after the run, so it must outlive RunSpecifiedBenchmarks.
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nOurs over the library called directly (time over time):\n");
  reporter.PrintRatio("8-bit JPEG load / libjpeg-turbo", "BM_Jpeg8Load_Ours/real_time",
                      "BM_Jpeg8Load_LibjpegTurbo/real_time");
  reporter.PrintRatio("16-bit lossless JPEG / DCMTK", "BM_Jpeg16LosslessDecode_Ours/real_time",
                      "BM_Jpeg16LosslessDecode_Dcmtk/real_time");
  reporter.PrintRatio("JPEG 2000 lossless / OpenJPEG", "BM_Jpeg2000Decode_Ours/real_time",
                      "BM_Jpeg2000Decode_OpenJpeg/real_time");
  reporter.PrintRatio("TIFF LZW load / libtiff", "BM_TiffLzwLoad_Ours/real_time",
                      "BM_TiffLzwLoad_Libtiff/real_time");
  reporter.PrintRatio("PNG load / libpng", "BM_PngLoad_Ours/real_time",
                      "BM_PngLoad_Libpng/real_time");
  benchmark::Shutdown();
  return 0;
}
