#include "image/ZDJpeg2000.h"

#include <openjpeg.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "image/ZDCodecUtils.h"
#include "image/ZDDebuggerString.h"
#include "image/ZDInterlace.h"

bool J2kLogErrors = false;
bool J2kLogWarnings = false;
bool J2kLogInfo = false;

namespace {

void J2kLogMessage(const char* tag, const char* message, const char* client) {
  if (tag == nullptr || message == nullptr) return;
  std::string name = std::string("ZDCodecJpeg2000 ") + opj_version();
  if (client != nullptr) {
    name += " ";
    name += client;
  }
  std::string text = message;
  if (text.size() > 1 && text.back() == '\n') text.pop_back();
  ZDDebuggerString(__FILE__, __LINE__, name.c_str())("%s %s", tag, text.c_str());
}

void J2kReportError(const char* message, void* client) {
  if (J2kLogErrors) J2kLogMessage("[ERROR]", message, static_cast<const char*>(client));
}
void J2kReportWarning(const char* message, void* client) {
  if (J2kLogWarnings) J2kLogMessage("[WARNING]", message, static_cast<const char*>(client));
}
void J2kReportInfo(const char* message, void* client) {
  if (J2kLogInfo) J2kLogMessage("[INFO]", message, static_cast<const char*>(client));
}

void J2kInitEventCallbacks(opj_codec_t* codec, const char* client) {
  void* data = const_cast<char*>(client);
  opj_set_error_handler(codec, J2kReportError, data);
  opj_set_warning_handler(codec, J2kReportWarning, data);
  opj_set_info_handler(codec, J2kReportInfo, data);
}

struct CodecCloser {
  void operator()(opj_codec_t* codec) const { opj_destroy_codec(codec); }
};
struct StreamCloser {
  void operator()(opj_stream_t* stream) const { opj_stream_destroy(stream); }
};
struct ImageCloser {
  void operator()(opj_image_t* image) const { opj_image_destroy(image); }
};
using CodecPtr = std::unique_ptr<opj_codec_t, CodecCloser>;
using StreamPtr = std::unique_ptr<opj_stream_t, StreamCloser>;
using ImagePtr = std::unique_ptr<opj_image_t, ImageCloser>;

OPJ_CODEC_FORMAT CodecFormat(int format) { return format == kZDJ2kJp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K; }

// ---------------------------------------------------------------------------------------------
// Streams over memory.

struct OutputBlock {
  uint8_t* data = nullptr;
  size_t capacity = 0;
  size_t length = 0;    // bytes written so far (the code length)
  size_t position = 0;
  ~OutputBlock() { std::free(data); }

  bool Reserve(size_t bytes) {
    if (bytes <= capacity) return true;
    size_t grown = capacity < 65536 ? 65536 : capacity;
    while (grown < bytes) grown *= 2;
    auto* block = static_cast<uint8_t*>(std::realloc(data, grown));
    if (block == nullptr) return false;
    std::memset(block + capacity, 0, grown - capacity);
    data = block;
    capacity = grown;
    return true;
  }
  bool MoveTo(size_t target) {
    if (!Reserve(target)) return false;
    position = target;
    length = std::max(length, position);
    return true;
  }
};

OPJ_SIZE_T WriteOutput(void* buffer, OPJ_SIZE_T count, void* user) {
  auto* out = static_cast<OutputBlock*>(user);
  if (!out->Reserve(out->position + count)) return static_cast<OPJ_SIZE_T>(-1);
  std::memcpy(out->data + out->position, buffer, count);
  out->MoveTo(out->position + count);
  return count;
}

OPJ_OFF_T SkipOutput(OPJ_OFF_T count, void* user) {
  auto* out = static_cast<OutputBlock*>(user);
  if (count < 0 && static_cast<size_t>(-count) > out->position) return -1;
  return out->MoveTo(out->position + count) ? count : -1;
}

OPJ_BOOL SeekOutput(OPJ_OFF_T target, void* user) {
  return target >= 0 && static_cast<OutputBlock*>(user)->MoveTo(static_cast<size_t>(target));
}

struct InputBlock {
  const uint8_t* data;
  size_t size;
  size_t position = 0;
};

OPJ_SIZE_T ReadInput(void* buffer, OPJ_SIZE_T count, void* user) {
  auto* in = static_cast<InputBlock*>(user);
  if (in->position >= in->size) return static_cast<OPJ_SIZE_T>(-1);
  const size_t n = std::min(static_cast<size_t>(count), in->size - in->position);
  std::memcpy(buffer, in->data + in->position, n);
  in->position += n;
  return n;
}

OPJ_OFF_T SkipInput(OPJ_OFF_T count, void* user) {
  auto* in = static_cast<InputBlock*>(user);
  if (count < 0 ? static_cast<size_t>(-count) > in->position
                : static_cast<size_t>(count) > in->size - in->position)
    return -1;
  in->position += count;
  return count;
}

OPJ_BOOL SeekInput(OPJ_OFF_T target, void* user) {
  auto* in = static_cast<InputBlock*>(user);
  if (target < 0 || static_cast<size_t>(target) > in->size) return OPJ_FALSE;
  in->position = static_cast<size_t>(target);
  return OPJ_TRUE;
}

// ---------------------------------------------------------------------------------------------

opj_image_t* J2kCreateImage(int width, int height, int components, int precision) {
  if (width <= 0 || height <= 0 || (components != 1 && components != 3) || precision < 1 ||
      precision > 16)
    return nullptr;
  opj_image_cmptparm_t parameters[3];
  std::memset(parameters, 0, sizeof parameters);
  for (int c = 0; c < components; ++c) {
    parameters[c].dx = parameters[c].dy = 1;
    parameters[c].w = static_cast<OPJ_UINT32>(width);
    parameters[c].h = static_cast<OPJ_UINT32>(height);
    parameters[c].prec = static_cast<OPJ_UINT32>(precision);
    parameters[c].sgnd = 0;
  }
  opj_image_t* image = opj_image_create(static_cast<OPJ_UINT32>(components), parameters,
                                        components == 3 ? OPJ_CLRSPC_SRGB : OPJ_CLRSPC_GRAY);
  if (image == nullptr) return nullptr;
  image->x0 = image->y0 = 0;
  image->x1 = static_cast<OPJ_UINT32>(width);
  image->y1 = static_cast<OPJ_UINT32>(height);
  return image;
}

void J2kSetEncoderParameters(opj_cparameters_t& parameters, const opj_image_t& image) {
  parameters.tile_size_on = OPJ_FALSE;
  parameters.cp_fixed_quality = 0;
  parameters.cp_fixed_alloc = 0;
  parameters.cp_disto_alloc = 1;
  parameters.tcp_numlayers = 1;
  parameters.tcp_rates[0] = 0.0f;  // no rate limit: lossless with the reversible wavelet
  // Six resolutions, or as many as the picture's smaller side allows (OpenJPEG refuses more).
  int resolutions = 1;
  const OPJ_UINT32 side = std::min(image.x1 - image.x0, image.y1 - image.y0);
  while (resolutions < 6 && (side >> resolutions) > 0) ++resolutions;
  parameters.numresolution = resolutions;
  parameters.cblockw_init = 64;
  parameters.cblockh_init = 64;
  parameters.roi_compno = -1;
  parameters.subsampling_dx = 1;
  parameters.subsampling_dy = 1;
  parameters.tcp_mct = image.numcomps == 3 ? 1 : 0;
}

bool J2kEncodeImage(opj_image_t* image, int format, uint8_t** data, size_t* size) {
  if (image == nullptr || data == nullptr || size == nullptr) return false;
  CodecPtr codec(opj_create_compress(CodecFormat(format)));
  if (!codec) return false;
  J2kInitEventCallbacks(codec.get(), "Encoder");
  opj_cparameters_t parameters;
  opj_set_default_encoder_parameters(&parameters);
  J2kSetEncoderParameters(parameters, *image);
  if (!opj_setup_encoder(codec.get(), &parameters, image)) return false;
  OutputBlock out;
  StreamPtr stream(opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_FALSE));
  if (!stream) return false;
  opj_stream_set_user_data(stream.get(), &out, nullptr);
  opj_stream_set_write_function(stream.get(), WriteOutput);
  opj_stream_set_skip_function(stream.get(), SkipOutput);
  opj_stream_set_seek_function(stream.get(), SeekOutput);
  if (!opj_start_compress(codec.get(), image, stream.get()) ||
      !opj_encode(codec.get(), stream.get()) || !opj_end_compress(codec.get(), stream.get()) ||
      out.length == 0)
    return false;
  *data = new (std::nothrow) uint8_t[out.length];
  if (*data == nullptr) return false;
  std::memcpy(*data, out.data, out.length);
  *size = out.length;
  return true;
}

// ---------------------------------------------------------------------------------------------
// What OpenJPEG allocates to decode a picture, estimated before it decodes. Besides the picture
// and the tile being decoded (32-bit samples each) it keeps a record for every code-block and
// every precinct of the tile, whose sizes the coding style declares: a 110-byte stream declaring
// 1024 x 1024 samples in 2 x 2 precincts (so 1 x 1 code-blocks) made it take 573 MB and six
// seconds. The records' sizes are measured on OpenJPEG 2.5 (about 400 and 500 bytes) and rounded
// up.

constexpr uint64_t kJ2kBytesPerSample = 2 * sizeof(OPJ_INT32);
constexpr uint64_t kJ2kBytesPerCodeBlock = 512;
constexpr uint64_t kJ2kBytesPerPrecinct = 512;
// While it reads the main header OpenJPEG makes the coding parameters of every tile the SIZ
// marker declares, about 9 KB a tile and 1 KB a tile and component (measured, rounded up): 300
// bytes declaring 65,025 tiles of 64 components took 4.8 GB before a pixel was decoded.
constexpr uint64_t kJ2kBytesPerTile = 10240;
constexpr uint64_t kJ2kBytesPerTileComponent = 1280;
// The least a tile-part takes (its SOT segment and SOD marker), and the tiles a codestream may
// declare whatever its length.
constexpr uint64_t kJ2kTilePartBytes = 14;
constexpr uint64_t kJ2kTilesWithoutParts = 4096;

// The most OpenJPEG's decoding memory may be per stored byte: a blank 2048 x 2048 picture of 16
// bits, which OpenJPEG codes losslessly in 154 bytes, needs about 218,000 times its stream; a
// stream declaring more holds no picture of a size real images have.
constexpr uint64_t kMaxJ2kExpansion = 1u << 18;

// The coding style of one component: resolutions, code-block and precinct size exponents.
struct J2kComponentCoding {
  uint32_t resolutions = 1;
  uint32_t codeBlockWidth = 6, codeBlockHeight = 6;
  uint32_t precinctWidth[OPJ_J2K_MAXRLVLS] = {}, precinctHeight[OPJ_J2K_MAXRLVLS] = {};
};

// The smallest code-blocks and precincts the standard allows at the most resolutions OpenJPEG
// reads: what a coding style this decoder cannot see may declare.
J2kComponentCoding WorstJ2kCoding() {
  J2kComponentCoding coding;
  coding.resolutions = OPJ_J2K_MAXRLVLS;
  coding.codeBlockWidth = coding.codeBlockHeight = 2;
  for (uint32_t r = 0; r < OPJ_J2K_MAXRLVLS; ++r)
    coding.precinctWidth[r] = coding.precinctHeight[r] = r == 0 ? 0 : 1;
  return coding;
}

uint64_t CeilShift(uint64_t value, uint32_t shift) {
  return shift >= 64 ? (value > 0 ? 1 : 0) : (value + (uint64_t{1} << shift) - 1) >> shift;
}

// Code-block and precinct records of one component of width x height samples, counted as OpenJPEG
// lays them out per resolution (each band of a resolution in code-blocks no larger than half
// its precincts), with one more row and column for partitions that do not start at 0.
uint64_t J2kComponentRecordBytes(uint64_t width, uint64_t height, const J2kComponentCoding& c) {
  uint64_t bytes = 0;
  const uint32_t resolutions =
      std::min<uint32_t>(std::max<uint32_t>(c.resolutions, 1), OPJ_J2K_MAXRLVLS);
  for (uint32_t r = 0; r < resolutions; ++r) {
    const uint32_t level = resolutions - 1 - r;
    const uint64_t rw = CeilShift(width, level), rh = CeilShift(height, level);
    const uint32_t px = std::min<uint32_t>(c.precinctWidth[r], 31);
    const uint32_t py = std::min<uint32_t>(c.precinctHeight[r], 31);
    const uint64_t precinctsX = CeilShift(rw, px) + 1, precinctsY = CeilShift(rh, py) + 1;
    // Below the first resolution precincts are counted in the half-size bands.
    const uint32_t bandPx = r == 0 ? px : (px > 0 ? px - 1 : 0);
    const uint32_t bandPy = r == 0 ? py : (py > 0 ? py - 1 : 0);
    const uint32_t cbx = std::min(c.codeBlockWidth, bandPx),
                   cby = std::min(c.codeBlockHeight, bandPy);
    const uint64_t bw = r == 0 ? rw : CeilShift(rw, 1), bh = r == 0 ? rh : CeilShift(rh, 1);
    const uint64_t bands = r == 0 ? 1 : 3;
    const uint64_t codeBlocks =
        bands * (CeilShift(bw, cbx) + precinctsX) * (CeilShift(bh, cby) + precinctsY);
    bytes +=
        codeBlocks * kJ2kBytesPerCodeBlock + bands * precinctsX * precinctsY * kJ2kBytesPerPrecinct;
  }
  return bytes;
}

uint32_t ReadBigEndian(const uint8_t* p, int bytes) {
  uint32_t value = 0;
  for (int i = 0; i < bytes; ++i) value = value << 8 | p[i];
  return value;
}

// The codestream inside a block: the block itself, or the contiguous codestream box of a JP2
// file; false when there is none.
bool FindCodestream(const uint8_t* block, size_t size, int format, const uint8_t*& stream,
                    size_t& length) {
  if (format != kZDJ2kJp2) {
    stream = block;
    length = size;
    return true;
  }
  size_t position = 0;
  while (size - position >= 8) {
    uint64_t boxLength = ReadBigEndian(block + position, 4);
    size_t header = 8;
    if (boxLength == 1) {
      if (size - position < 16) return false;
      boxLength = uint64_t{ReadBigEndian(block + position + 8, 4)} << 32 |
                  ReadBigEndian(block + position + 12, 4);
      header = 16;
    } else if (boxLength == 0) {
      boxLength = size - position;
    }
    if (boxLength < header || boxLength > size - position) return false;
    if (std::memcmp(block + position + 4, "jp2c", 4) == 0) {
      stream = block + position + header;
      length = static_cast<size_t>(boxLength) - header;
      return true;
    }
    position += static_cast<size_t>(boxLength);
  }
  return false;
}

// The coding style of a COD or COC segment's SPcod / SPcoc part (`body`, `size` bytes), with
// precinct sizes when `precincts` says they follow. False when the segment is too short.
bool ReadComponentCoding(const uint8_t* body, size_t size, bool precincts,
                         J2kComponentCoding& coding) {
  if (size < 5) return false;
  coding.resolutions = body[0] + 1u;
  coding.codeBlockWidth = body[1] + 2u;
  coding.codeBlockHeight = body[2] + 2u;
  if (coding.resolutions > OPJ_J2K_MAXRLVLS || (precincts && size < 5 + coding.resolutions))
    return false;
  for (uint32_t r = 0; r < OPJ_J2K_MAXRLVLS; ++r) {
    const uint8_t sizes = precincts && r < coding.resolutions ? body[5 + r] : 0xFF;
    coding.precinctWidth[r] = precincts ? sizes & 0x0F : 15;
    coding.precinctHeight[r] = precincts ? sizes >> 4 : 15;
  }
  return true;
}

// The coding style of each component as the codestream declares it: the main header's one
// coding style (COD), then a component's own (COC) for some, and no tile-part header changing
// them, every tile-part followed from the first one to the end. False for anything else (two
// coding styles, a component's before the main one, one in a tile-part header, a walk that
// cannot follow the tile-parts): a stream OpenJPEG might read otherwise than this walk.
bool ReadCodingStyles(const uint8_t* stream, size_t length, uint32_t components,
                      std::vector<J2kComponentCoding>& codings) {
  if (length < 2 || stream[0] != 0xFF || stream[1] != 0x4F) return false;
  codings.assign(components, J2kComponentCoding());
  std::vector<bool> own(components, false);
  bool main = false;
  size_t position = 2;
  // The main header's segments, up to the first tile-part.
  for (;;) {
    if (length - position < 4 || stream[position] != 0xFF) return false;
    const uint8_t marker = stream[position + 1];
    if (marker == 0x90) break;
    const size_t segment = ReadBigEndian(stream + position + 2, 2);
    if (segment < 2 || segment > length - position - 2) return false;
    const uint8_t* body = stream + position + 4;
    const size_t size = segment - 2;
    if (marker == 0x52) {
      J2kComponentCoding coding;
      if (main || size < 5 || !ReadComponentCoding(body + 5, size - 5, body[0] & 1, coding))
        return false;
      for (uint32_t c = 0; c < components; ++c) codings[c] = coding;
      main = true;
    } else if (marker == 0x53) {
      const size_t index = components < 257 ? 1 : 2;
      if (!main || size < index + 1) return false;
      const uint32_t c = ReadBigEndian(body, static_cast<int>(index));
      if (c >= components || own[c] ||
          !ReadComponentCoding(body + index + 1, size - index - 1, body[index] & 1, codings[c]))
        return false;
      own[c] = true;
    }
    position += 2 + segment;
  }
  if (!main) return false;
  while (length - position >= 2) {
    if (stream[position] == 0xFF && stream[position + 1] == 0xD9) return true;
    if (length - position < 12 || stream[position] != 0xFF || stream[position + 1] != 0x90 ||
        ReadBigEndian(stream + position + 2, 2) != 10)
      return false;
    const size_t start = position;
    const uint32_t tilePartLength = ReadBigEndian(stream + position + 6, 4);
    position += 12;
    // The tile-part's header, up to its start of data.
    for (;;) {
      if (length - position < 2 || stream[position] != 0xFF) return false;
      const uint8_t marker = stream[position + 1];
      if (marker == 0x93) break;
      if (marker == 0x52 || marker == 0x53 || length - position < 4) return false;
      const size_t segment = ReadBigEndian(stream + position + 2, 2);
      if (segment < 2 || segment > length - position - 2) return false;
      position += 2 + segment;
    }
    // A length of 0 is the last tile-part, running to the end; one past the end is cut short.
    if (tilePartLength == 0 || tilePartLength >= length - start) return true;
    if (tilePartLength < 14) return false;
    position = start + tilePartLength;
  }
  return true;
}

// The tiles the SIZ marker at the codestream's start declares, counted as OpenJPEG counts
// them, and its components; false when there is no such marker to read.
bool J2kDeclaredTiles(const uint8_t* stream, size_t length, uint64_t& tiles,
                      uint64_t& components) {
  if (length < 4 + 38 || ReadBigEndian(stream, 4) != 0xFF4FFF51u) return false;
  const uint8_t* siz = stream + 6;  // after the markers and the segment's length
  const uint64_t width = ReadBigEndian(siz + 2, 4), height = ReadBigEndian(siz + 6, 4);
  const uint64_t tileWidth = ReadBigEndian(siz + 18, 4), tileHeight = ReadBigEndian(siz + 22, 4);
  const uint64_t tileX = ReadBigEndian(siz + 26, 4), tileY = ReadBigEndian(siz + 30, 4);
  components = ReadBigEndian(siz + 34, 2);
  if (tileWidth == 0 || tileHeight == 0 || tileX > width || tileY > height) return false;
  tiles = ((width - tileX + tileWidth - 1) / tileWidth) *
          ((height - tileY + tileHeight - 1) / tileHeight);
  return true;
}

// The tiles' coding parameters OpenJPEG makes for the SIZ marker at the codestream's start;
// UINT64_MAX when there is no such marker to read.
uint64_t J2kTileParameterBytes(const uint8_t* stream, size_t length) {
  uint64_t tiles = 0, components = 0;
  if (!J2kDeclaredTiles(stream, length, tiles, components)) return UINT64_MAX;
  return ZDCodecUtils::FrameBytes(tiles, 1, 1,
                                  kJ2kBytesPerTile + components * kJ2kBytesPerTileComponent);
}

// Whether the codestream may declare its tiles. Every tile of a whole codestream has at least
// one tile-part, whose start (SOT) and start of data (SOD) take 14 bytes, so a stream holds at
// most a fourteenth of its length in tiles. OpenJPEG also decodes a stream that leaves tiles out
// (they come out empty), so up to kJ2kTilesWithoutParts are let in whatever the length. Checked
// on top of the parameters' memory against the stream's expansion: OpenJPEG makes the tiles'
// parameters in one block, which a stream of a few KB declaring tens of thousands of small tiles
// made several hundred MB long.
bool J2kTilesFit(const uint8_t* stream, size_t length) {
  uint64_t tiles = 0, components = 0;
  if (!J2kDeclaredTiles(stream, length, tiles, components)) return true;  // the parameters' check refuses it
  if (tiles <= std::max<uint64_t>(kJ2kTilesWithoutParts, length / kJ2kTilePartBytes)) return true;
  ZDDebuggerString(__FILE__, __LINE__, "JPEG 2000")(
      "%llu tiles declared by a codestream of %llu bytes are refused: it has room for the "
      "tile-parts of %llu",
      static_cast<unsigned long long>(tiles), static_cast<unsigned long long>(length),
      static_cast<unsigned long long>(length / kJ2kTilePartBytes));
  return false;
}

// OpenJPEG's decoding memory for the picture whose header it has read. The coding styles come
// from the codestream itself (OpenJPEG tells the code-block sizes it read but not reliably the
// precinct sizes) and must agree with what OpenJPEG read; where they cannot be read or do not
// agree, the most costly coding style counts.
uint64_t J2kDecodingBytes(opj_codec_t* codec, const opj_image_t& image, const uint8_t* stream,
                          size_t length) {
  std::vector<J2kComponentCoding> codings;
  bool known = ReadCodingStyles(stream, length, image.numcomps, codings);
  opj_codestream_info_v2_t* info = opj_get_cstr_info(codec);
  const opj_tccp_info_t* read = info != nullptr ? info->m_default_tile_info.tccp_info : nullptr;
  for (OPJ_UINT32 c = 0; known && c < image.numcomps; ++c)
    known = read != nullptr && read[c].numresolutions == codings[c].resolutions &&
            read[c].cblkw == codings[c].codeBlockWidth &&
            read[c].cblkh == codings[c].codeBlockHeight;
  opj_destroy_cstr_info(&info);
  uint64_t bytes = J2kTileParameterBytes(stream, length);
  for (OPJ_UINT32 c = 0; c < image.numcomps && bytes <= ZDCodecUtils::kMaxDecodedFrameBytes; ++c) {
    const opj_image_comp_t& comp = image.comps[c];
    const uint64_t dx = std::max<OPJ_UINT32>(comp.dx, 1), dy = std::max<OPJ_UINT32>(comp.dy, 1);
    const uint64_t width = (image.x1 + dx - 1) / dx - (image.x0 + dx - 1) / dx;
    const uint64_t height = (image.y1 + dy - 1) / dy - (image.y0 + dy - 1) / dy;
    // With the samples within the limit, no count below comes near overflowing.
    const uint64_t samples = ZDCodecUtils::FrameBytes(width, height, 1, kJ2kBytesPerSample);
    if (samples > ZDCodecUtils::kMaxDecodedFrameBytes) return samples;
    bytes +=
        samples + J2kComponentRecordBytes(width, height, known ? codings[c] : WorstJ2kCoding());
  }
  return bytes;
}

opj_image_t* J2kDecode(const uint8_t* block, size_t size, bool headerOnly, int format) {
  CodecPtr codec(opj_create_decompress(CodecFormat(format)));
  if (!codec) return nullptr;
  J2kInitEventCallbacks(codec.get(), "Decoder");
  opj_dparameters_t parameters;
  opj_set_default_decoder_parameters(&parameters);
  if (!opj_setup_decoder(codec.get(), &parameters)) return nullptr;
  InputBlock in{block, size};
  StreamPtr stream(opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE));
  if (!stream) return nullptr;
  opj_stream_set_user_data(stream.get(), &in, nullptr);
  opj_stream_set_user_data_length(stream.get(), size);
  opj_stream_set_read_function(stream.get(), ReadInput);
  opj_stream_set_skip_function(stream.get(), SkipInput);
  opj_stream_set_seek_function(stream.get(), SeekInput);
  // The tiles the header declares are checked before OpenJPEG reads it, the rest once it has.
  const uint8_t* codestream = nullptr;
  size_t length = 0;
  if (!FindCodestream(block, size, format, codestream, length) ||
      !J2kTilesFit(codestream, length) ||
      !ZDCodecUtils::DeclaredFrameFits("JPEG 2000", "set of tile coding parameters",
                                       J2kTileParameterBytes(codestream, length), size,
                                       kMaxJ2kExpansion))
    return nullptr;
  opj_image_t* raw = nullptr;
  if (!opj_read_header(stream.get(), codec.get(), &raw)) {
    opj_image_destroy(raw);
    return nullptr;
  }
  ImagePtr image(raw);
  // Refused before OpenJPEG allocates for what the header declares, and decoded over exactly
  // the area checked.
  if (!ZDCodecUtils::DeclaredFrameFits("JPEG 2000", "decoding memory",
                                       J2kDecodingBytes(codec.get(), *image, codestream, length),
                                       size, kMaxJ2kExpansion))
    return nullptr;
  if (!headerOnly &&
      !(opj_set_decode_area(codec.get(), image.get(), static_cast<OPJ_INT32>(image->x0),
                            static_cast<OPJ_INT32>(image->y0), static_cast<OPJ_INT32>(image->x1),
                            static_cast<OPJ_INT32>(image->y1)) &&
        opj_decode(codec.get(), stream.get(), image.get()) &&
        opj_end_decompress(codec.get(), stream.get())))
    return nullptr;
  return image.release();
}

// Sample `offset` of a component, or null when there is no such sample.
OPJ_INT32* ComponentSamples(opj_image_t* image, int component, size_t offset) {
  if (image == nullptr || component < 0 || static_cast<OPJ_UINT32>(component) >= image->numcomps)
    return nullptr;
  const opj_image_comp_t& comp = image->comps[component];
  if (comp.data == nullptr || offset >= static_cast<size_t>(comp.w) * comp.h) return nullptr;
  return comp.data + offset;
}

// Moves one row between interleaved samples of type T and the library's int samples.
template <typename T>
bool RowFromImage(opj_image_t* image, size_t offset, int width, int components, void* row) {
  const CastTemplate<uint32_t, T> cast{};
  auto* out = static_cast<T*>(row);
  if (components == 1) return cast.ConvertN(reinterpret_cast<const uint32_t*>(ComponentSamples(image, 0, offset)), out, width);
  const InterlacerTemplateSerial<uint32_t, T> interlacer(&cast);
  const OPJ_INT32* planes[3];
  for (int c = 0; c < 3; ++c)
    if ((planes[c] = ComponentSamples(image, c, offset)) == nullptr) return false;
  interlacer.InterlaceRun(reinterpret_cast<const uint32_t*>(planes[0]),
                          reinterpret_cast<const uint32_t*>(planes[1]),
                          reinterpret_cast<const uint32_t*>(planes[2]), out, width);
  return true;
}

template <typename T>
bool RowToImage(opj_image_t* image, size_t offset, int width, int components, const void* row) {
  const CastTemplate<T, uint32_t> cast{};
  const auto* in = static_cast<const T*>(row);
  if (components == 1)
    return cast.ConvertN(in, reinterpret_cast<uint32_t*>(ComponentSamples(image, 0, offset)), width);
  const DeinterlacerTemplate<T, uint32_t> deinterlacer(&cast);
  OPJ_INT32* planes[3];
  for (int c = 0; c < 3; ++c)
    if ((planes[c] = ComponentSamples(image, c, offset)) == nullptr) return false;
  deinterlacer.DeinterlaceRun(in, reinterpret_cast<uint32_t*>(planes[0]),
                              reinterpret_cast<uint32_t*>(planes[1]),
                              reinterpret_cast<uint32_t*>(planes[2]), width);
  return true;
}

// Rows of `width` samples at `offset` must lie inside every used component.
bool RowInside(const opj_image_t* image, int components, size_t offset, int width) {
  for (int c = 0; c < components; ++c) {
    const opj_image_comp_t& comp = image->comps[c];
    if (offset + static_cast<size_t>(width) > static_cast<size_t>(comp.w) * comp.h) return false;
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Handlers of one encoding or decoding call.

class openjpeg_encoder_buffer {
 public:
  openjpeg_encoder_buffer(uint8_t** data, size_t* size, bool freeData)
      : data(data), size(size), freeData(freeData) {}
  virtual ~openjpeg_encoder_buffer() {
    if (!freeData) return;
    delete[] * data;
    *data = nullptr;
    *size = 0;
  }

  uint8_t** data;
  size_t* size;
  bool freeData;
};

class openjpeg_encoder_handler {
 public:
  openjpeg_encoder_handler(openjpeg_encoder_buffer* buffer, int format)
      : buffer(buffer), format(format) {}
  virtual ~openjpeg_encoder_handler() = default;

  bool CreateImage(int width, int height, int components, int precision) {
    image.reset();
    if (buffer == nullptr) return false;
    image.reset(J2kCreateImage(width, height, components, precision));
    return image != nullptr;
  }
  bool Finish() {
    const bool result = buffer != nullptr &&
                        J2kEncodeImage(image.get(), format, buffer->data, buffer->size);
    image.reset();
    return result;
  }

  openjpeg_encoder_buffer* buffer;
  int format;
  ImagePtr image;
};

class openjpeg_decoder_handler {
 public:
  openjpeg_decoder_handler(const uint8_t* block, size_t size) : block(block), size(size) {}
  virtual ~openjpeg_decoder_handler() = default;

  bool ReadHeader() {
    format = J2kDetectFormat(block, size);
    if (format == kZDJ2kUnknown) return image != nullptr;
    image.reset(J2kDecode(block, size, true, format));
    if (!image) format = kZDJ2kUnknown;
    return image != nullptr;
  }
  // Decodes everything again; the header pass's image is dropped.
  bool DecodeAll() {
    image.reset(J2kDecode(block, size, false, format));
    return image != nullptr;
  }

  const uint8_t* block;
  size_t size;
  ImagePtr image;
  int format = kZDJ2kUnknown;
};

int J2kFormatFromExtension(const std::string& path) {
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos) return kZDJ2kCodestream;
  std::string extension = path.substr(dot + 1);
  for (char& c : extension)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return extension == "jp2" ? kZDJ2kJp2 : kZDJ2kCodestream;
}

int J2kDetectFormat(const uint8_t* block, size_t size) {
  static const uint8_t kSignature[8] = {0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50, 0x20, 0x20};
  static const uint8_t kBrand[3] = {0x6A, 0x70, 0x32};
  if (block == nullptr) return kZDJ2kUnknown;
  if (size > 1 && block[0] == 0xFF && block[1] == 0x4F) return kZDJ2kCodestream;
  if (size <= 22) return kZDJ2kUnknown;
  if (std::memcmp(block, kSignature, 8) == 0 && std::memcmp(block + 20, kBrand, 3) == 0)
    return kZDJ2kJp2;
  return kZDJ2kUnknown;
}

// ---------------------------------------------------------------------------------------------
// Encoder

ZDEncoderJpeg2000::ZDEncoderJpeg2000(ZDCodecProgress* progress) : ZDEncoder(progress) {}

ZDEncoderJpeg2000::ZDEncoderJpeg2000(int width, int height, int components, int bits,
                                     int storageBits, ZDCodecProgress* progress)
    : ZDEncoder(width, height, components, bits, storageBits, progress) {}

ZDEncoderJpeg2000::~ZDEncoderJpeg2000() = default;

bool ZDEncoderJpeg2000::Begin() {
  return handler != nullptr && handler->CreateImage(width, height, components, GetStorageBits());
}

bool ZDEncoderJpeg2000::WriteRow(int row, const void* buffer, int length) {
  if (handler == nullptr || !handler->image || buffer == nullptr || length != GetRowBytes() ||
      row < 0 || row >= height)
    return false;
  const size_t offset = static_cast<size_t>(row) * static_cast<size_t>(width);
  if (!RowInside(handler->image.get(), components, offset, width)) return false;
  switch (GetStorageBits() / 8) {
    case 1:
      return RowToImage<uint8_t>(handler->image.get(), offset, width, components, buffer);
    case 2:
      return RowToImage<uint16_t>(handler->image.get(), offset, width, components, buffer);
    default:
      return true;
  }
}

bool ZDEncoderJpeg2000::End() { return handler != nullptr && handler->Finish(); }

bool ZDEncoderJpeg2000::EncodeInto(uint8_t** data, size_t* size, int format) {
  openjpeg_encoder_buffer buffer(data, size, false);
  openjpeg_encoder_handler call(&buffer, format);
  handler = &call;
  const bool result = Encode();
  handler = nullptr;
  return result;
}

bool ZDEncoderJpeg2000::EncodeFile(const std::string& path) {
  if (path.empty() || !IsValid()) return false;
  uint8_t* data = nullptr;
  size_t size = 0;
  openjpeg_encoder_buffer owner(&data, &size, true);
  return EncodeInto(&data, &size, J2kFormatFromExtension(path)) && data != nullptr &&
         ZDCodecUtils::MemoryToFile(data, size).Write(path);
}

bool ZDEncoderJpeg2000::EncodeMemory(uint8_t*& data, size_t& size) {
  data = nullptr;
  size = 0;
  if (!IsValid()) return false;
  return EncodeInto(&data, &size, kZDJ2kCodestream);
}

// ---------------------------------------------------------------------------------------------
// Decoder

ZDDecoderJpeg2000::ZDDecoderJpeg2000(ZDCodecProgress* progress) : ZDDecoder(progress) {}

ZDDecoderJpeg2000::~ZDDecoderJpeg2000() = default;

bool ZDDecoderJpeg2000::DecodeMemory(const uint8_t* data, size_t size, bool headerOnly) {
  openjpeg_decoder_handler call(data, size);
  handler = &call;
  const bool result = Decode(headerOnly);
  handler = nullptr;
  return result;
}

bool ZDDecoderJpeg2000::DecodeFile(const std::string& path, bool headerOnly) {
  ZDCodecUtils::FileToMemory file;
  if (!file.Read(path)) return false;
  return DecodeMemory(file.data, file.size, headerOnly);
}

bool ZDDecoderJpeg2000::ReadHeader() {
  Reset();
  if (handler == nullptr || !handler->ReadHeader()) return false;
  const opj_image_t& image = *handler->image;
  if (image.x1 <= image.x0 || image.y1 <= image.y0 || image.numcomps == 0 ||
      image.x1 - image.x0 > INT32_MAX || image.y1 - image.y0 > INT32_MAX ||
      image.numcomps > INT32_MAX || image.comps[0].prec > 32)
    return false;
  width = static_cast<int>(image.x1 - image.x0);
  height = static_cast<int>(image.y1 - image.y0);
  components = static_cast<int>(image.numcomps);
  bits = static_cast<int>(image.comps[0].prec);
  storageBits = (bits + 7) / 8 * 8;
  return true;
}

bool ZDDecoderJpeg2000::Begin() {
  if (handler == nullptr || !handler->DecodeAll()) return false;
  const opj_image_t& image = *handler->image;
  if (image.numcomps != static_cast<OPJ_UINT32>(components)) return false;
  for (OPJ_UINT32 c = 0; c < image.numcomps; ++c) {
    const opj_image_comp_t& comp = image.comps[c];
    if (comp.dx != 1 || comp.dy != 1 || comp.w != static_cast<OPJ_UINT32>(width) ||
        comp.h != static_cast<OPJ_UINT32>(height) || comp.data == nullptr)
      return false;
  }
  return true;
}

bool ZDDecoderJpeg2000::ReadRow(int row, void* buffer, int length) {
  if (handler == nullptr || !handler->image || buffer == nullptr || length != GetRowBytes() ||
      row < 0 || row >= height || (components != 1 && components != 3))
    return false;
  const size_t offset = static_cast<size_t>(row) * static_cast<size_t>(width);
  if (!RowInside(handler->image.get(), components, offset, width)) return false;
  switch (storageBits / 8) {
    case 1:
      return RowFromImage<uint8_t>(handler->image.get(), offset, width, components, buffer);
    case 2:
      return RowFromImage<uint16_t>(handler->image.get(), offset, width, components, buffer);
    default:
      return false;
  }
}
