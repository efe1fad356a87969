// Reading side of the DICOM codec: a single pass over the data elements that keeps the transfer
// syntax, the image pixel description, the pixel data and the icon image. Every length read
// from the file is checked against what remains of it before anything is allocated or skipped.
#include <sys/types.h>

#include <cstring>
#include <memory>
#include <new>

#include "image/RawVolumeFile.h"
#include "image/ZDDicom.h"
#include "image/ZDDicomPixels.h"
#include "image/ZDFileUtf8.h"

namespace {

constexpr uint32_t kUndefinedLength = 0xFFFFFFFFu;
constexpr uint16_t kItemGroup = 0xFFFE;
constexpr uint16_t kItem = 0xE000, kItemEnd = 0xE00D, kSequenceEnd = 0xE0DD;
// Deeper nesting than any real file has: a guard against crafted files, not a format limit.
constexpr int kMaxNesting = 32;

// Bytes read from a file or from a block kept in memory.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual bool Read(uint8_t* out, size_t count) = 0;
  virtual bool Seek(uint64_t position) = 0;
  virtual uint64_t Position() const = 0;
  virtual uint64_t Size() const = 0;
  uint64_t Remaining() const { return Size() > Position() ? Size() - Position() : 0; }
  bool Skip(uint64_t count) { return count <= Remaining() && Seek(Position() + count); }
};

class FileSource : public ByteSource {
 public:
  explicit FileSource(FILE* file) : file_(file) {
    if (fseeko(file_, 0, SEEK_END) == 0) {
      const off_t end = ftello(file_);
      size_ = end > 0 ? static_cast<uint64_t>(end) : 0;
    }
    Seek(0);
  }
  bool Read(uint8_t* out, size_t count) override {
    if (count > Remaining() || std::fread(out, 1, count, file_) != count) return false;
    position_ += count;
    return true;
  }
  bool Seek(uint64_t position) override {
    if (position > size_ || fseeko(file_, static_cast<off_t>(position), SEEK_SET) != 0)
      return false;
    position_ = position;
    return true;
  }
  uint64_t Position() const override { return position_; }
  uint64_t Size() const override { return size_; }

 private:
  FILE* file_;
  uint64_t size_ = 0;
  uint64_t position_ = 0;
};

class MemorySource : public ByteSource {
 public:
  MemorySource(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool Read(uint8_t* out, size_t count) override {
    if (count > Remaining()) return false;
    std::memcpy(out, data_ + position_, count);
    position_ += count;
    return true;
  }
  bool Seek(uint64_t position) override {
    if (position > size_) return false;
    position_ = position;
    return true;
  }
  uint64_t Position() const override { return position_; }
  uint64_t Size() const override { return size_; }

 private:
  const uint8_t* data_;
  uint64_t size_;
  uint64_t position_ = 0;
};

uint16_t ReadUInt16(const uint8_t* bytes, bool littleEndian) {
  return littleEndian ? static_cast<uint16_t>(bytes[0] | (bytes[1] << 8))
                      : static_cast<uint16_t>((bytes[0] << 8) | bytes[1]);
}

bool IsUpper(uint8_t c) {
  return c >= 'A' && c <= 'Z';
}

// VRs whose explicit form has 2 reserved bytes and a 4-byte length.
bool HasLongLength(const char* vr) {
  static const char* const kLong[] = {"OB", "OD", "OF", "OL", "OV", "OW", "SQ",
                                      "UC", "UN", "UR", "UT", "SV", "UV"};
  for (const char* v : kLong)
    if (vr[0] == v[0] && vr[1] == v[1]) return true;
  return false;
}

// Byte order and VR encoding of the data being walked.
struct Syntax {
  bool littleEndian = true;
  bool bigEndianData = false;  // announced by the transfer syntax, taken on after group 0002
  bool implicitData = false;   // announced by the transfer syntax
};

struct ElementHeader {
  uint16_t group = 0;
  uint16_t element = 0;
  char vr[3] = "";
  uint32_t length = 0;
};

// Reads tag, VR and length. Group 0002 is always explicit little endian; elsewhere the VR is
// taken as explicit when two upper-case letters stand where it would be, unless the transfer
// syntax (or an enclosing sequence of unknown VR) says the data is implicit.
bool ReadHeader(ByteSource& source, Syntax& syntax, bool implicit, ElementHeader& header) {
  uint8_t b[4];
  if (!source.Read(b, 4)) return false;
  // The byte order changes after the meta header, whose groups are 0002.
  if (syntax.bigEndianData && syntax.littleEndian && !(b[0] == 0x02 && b[1] == 0x00))
    syntax.littleEndian = false;
  header.group = ReadUInt16(b, syntax.littleEndian);
  header.element = ReadUInt16(b + 2, syntax.littleEndian);
  header.vr[0] = header.vr[1] = '\0';
  if (header.group == kItemGroup) {  // items and delimiters carry no VR in any encoding
    if (!source.Read(b, 4)) return false;
    header.length = ReadUInt32(b, syntax.littleEndian);
    return true;
  }
  if (!source.Read(b, 4)) return false;
  const bool meta = header.group == 0x0002;
  const bool explicitVr =
      IsUpper(b[0]) && IsUpper(b[1]) && (meta || !(implicit || syntax.implicitData));
  if (!explicitVr) {
    header.length = ReadUInt32(b, syntax.littleEndian);
    return true;
  }
  header.vr[0] = static_cast<char>(b[0]);
  header.vr[1] = static_cast<char>(b[1]);
  if (!HasLongLength(header.vr)) {
    header.length = ReadUInt16(b + 2, syntax.littleEndian);
    return true;
  }
  if (!source.Read(b, 4)) return false;
  header.length = ReadUInt32(b, syntax.littleEndian);
  return true;
}

bool SkipItemContent(ByteSource& source, Syntax& syntax, bool implicit, int depth);

// Walks the items of a value of undefined length (a sequence or encapsulated pixel data) up to
// and including its sequence delimiter.
bool SkipUndefinedValue(ByteSource& source, Syntax& syntax, bool implicit, int depth) {
  if (depth > kMaxNesting) return false;
  for (;;) {
    ElementHeader item;
    if (!ReadHeader(source, syntax, implicit, item) || item.group != kItemGroup) return false;
    if (item.element == kSequenceEnd) return true;
    if (item.element != kItem) return false;
    if (item.length == kUndefinedLength) {
      if (!SkipItemContent(source, syntax, implicit, depth + 1)) return false;
    } else if (!source.Skip(item.length)) {
      return false;
    }
  }
}

// Walks the elements of an item of undefined length up to and including its item delimiter.
bool SkipItemContent(ByteSource& source, Syntax& syntax, bool implicit, int depth) {
  if (depth > kMaxNesting) return false;
  for (;;) {
    ElementHeader element;
    if (!ReadHeader(source, syntax, implicit, element)) return false;
    if (element.group == kItemGroup) return element.element == kItemEnd;
    if (element.length == kUndefinedLength) {
      // The content of a sequence of unknown VR is implicit VR little endian.
      const bool unknown = std::strcmp(element.vr, "UN") == 0;
      if (!SkipUndefinedValue(source, syntax, implicit || unknown, depth + 1)) return false;
    } else if (!source.Skip(element.length)) {
      return false;
    }
  }
}

// The byte count of a value of undefined length that starts at the current position; the
// position is kept.
bool MeasureUndefinedValue(ByteSource& source, Syntax syntax, bool implicit, uint64_t& length) {
  const uint64_t start = source.Position();
  const bool walked = SkipUndefinedValue(source, syntax, implicit, 0);
  length = source.Position() - start;
  return source.Seek(start) && walked;
}

std::string TrimmedText(const uint8_t* data, size_t length, size_t maximum) {
  std::string text(reinterpret_cast<const char*>(data), length);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
  if (text.size() > maximum) text.resize(maximum);
  return text;
}

bool ReadBlock(ByteSource& source, uint64_t length, std::vector<uint8_t>& block) {
  if (length > source.Remaining()) return false;
  try {
    block.resize(static_cast<size_t>(length));
  } catch (const std::bad_alloc&) {
    return false;
  }
  return source.Read(block.data(), block.size());
}

// Group 0028 elements and the pixel data of one picture; false when a read fails.
bool ReadImageElement(ByteSource& source, const Syntax& syntax, const ElementHeader& header,
                      uint64_t length, bool undefinedLength, bool readPixelData,
                      DicomImageInfo& image) {
  if (header.group == 0x7FE0 && header.element == 0x0010) {
    if (!readPixelData) return source.Skip(length);
    if (!ReadBlock(source, length, image.pixelData)) return false;
    image.hasPixelData = true;
    image.encapsulated = undefinedLength;
    return true;
  }
  uint16_t* field = nullptr;
  switch (header.element) {
    case 0x0002:
      field = &image.samplesPerPixel;
      break;
    case 0x0006:
      field = &image.planarConfiguration;
      break;
    case 0x0010:
      field = &image.rows;
      break;
    case 0x0011:
      field = &image.columns;
      break;
    case 0x0100:
      field = &image.bitsAllocated;
      break;
    case 0x0101:
      field = &image.bitsStored;
      break;
    case 0x0102:
      field = &image.highBit;
      break;
    case 0x0103:
      field = &image.pixelRepresentation;
      break;
    default:
      break;
  }
  if (header.element == 0x0004 && length <= 64) {
    uint8_t text[64];
    if (!source.Read(text, static_cast<size_t>(length))) return false;
    image.photometric = TrimmedText(text, static_cast<size_t>(length), 15);
    return true;
  }
  if (field == nullptr || length < 2) return source.Skip(length);
  uint8_t value[2];
  if (!source.Read(value, 2)) return false;
  *field = ReadUInt16(value, syntax.littleEndian);
  return source.Skip(length - 2);
}

// One element's header and its length, with an undefined length measured.
bool NextElement(ByteSource& source, Syntax& syntax, ElementHeader& header, uint64_t& length,
                 bool& undefinedLength) {
  if (!ReadHeader(source, syntax, false, header) || header.group == kItemGroup) return false;
  length = header.length;
  undefinedLength = header.length == kUndefinedLength;
  if (undefinedLength &&
      !MeasureUndefinedValue(source, syntax, std::strcmp(header.vr, "UN") == 0, length))
    return false;
  return length <= source.Remaining();
}

// The first item of the icon image sequence. An item of undefined length is not examined.
void ReadIconItem(const std::vector<uint8_t>& value, Syntax syntax, bool readPixelData,
                  DicomImageInfo& icon) {
  MemorySource source(value.data(), value.size());
  ElementHeader item;
  if (!ReadHeader(source, syntax, false, item) || item.group != kItemGroup ||
      item.element != kItem || item.length == kUndefinedLength || item.length > source.Remaining())
    return;
  MemorySource content(value.data() + source.Position(), item.length);
  ElementHeader header;
  uint64_t length = 0;
  bool undefinedLength = false;
  while (NextElement(content, syntax, header, length, undefinedLength)) {
    const bool image = header.group == 0x0028 || (header.group == 0x7FE0 && header.element == 0x10);
    if (!(image ? ReadImageElement(content, syntax, header, length, undefinedLength, readPixelData,
                                   icon)
                : content.Skip(length)))
      return;
  }
}

// Where the data set starts: after the preamble and "DICM", or at byte 0 for a file without
// preamble that starts with a group 0002 or 0008 element in either byte order.
bool FindDataSet(ByteSource& source) {
  uint8_t magic[4];
  if (source.Seek(128) && source.Read(magic, 4) && std::memcmp(magic, "DICM", 4) == 0) return true;
  uint8_t first[2];
  if (!source.Seek(0) || !source.Read(first, 2) || !source.Seek(0)) return false;
  const uint16_t group = ReadUInt16(first, true);
  return group == 0x0002 || group == 0x0008 || group == 0x0200 || group == 0x0800;
}

bool IsTransferSyntax(const std::string& uid, const char* value) {
  return uid == value;
}

// The first frame of encapsulated pixel data: the fragments that the basic offset table gives
// to frame 0, or every fragment when the table has fewer than two entries (a single frame may
// span several fragments; a decoder stops at the end of the first picture anyway).
bool FirstFrame(const std::vector<uint8_t>& items, std::vector<uint8_t>& frame) {
  MemorySource source(items.data(), items.size());
  Syntax syntax;  // encapsulated data is always little endian
  ElementHeader item;
  if (!ReadHeader(source, syntax, true, item) || item.group != kItemGroup ||
      item.element != kItem || item.length > source.Remaining() || item.length % 4 != 0)
    return false;
  std::vector<uint32_t> offsets(item.length / 4);
  for (uint32_t& offset : offsets) {
    uint8_t b[4];
    if (!source.Read(b, 4)) return false;
    offset = ReadUInt32(b, true);
  }
  const uint64_t firstFragment = source.Position();
  const uint64_t begin = offsets.size() >= 2 ? offsets[0] : 0;
  const uint64_t end = offsets.size() >= 2 ? offsets[1] : UINT64_MAX;
  frame.clear();
  for (;;) {
    const uint64_t at = source.Position() - firstFragment;
    if (!ReadHeader(source, syntax, true, item) || item.group != kItemGroup) return false;
    if (item.element == kSequenceEnd) break;
    if (item.element != kItem || item.length > source.Remaining()) return false;
    if (at >= begin && at < end) {
      const size_t old = frame.size();
      try {
        frame.resize(old + item.length);
      } catch (const std::bad_alloc&) {
        return false;
      }
      if (!source.Read(frame.data() + old, item.length)) return false;
    } else if (!source.Skip(item.length)) {
      return false;
    }
  }
  return !frame.empty();
}

bool Validate(const DicomFileInfo& info) {
  const DicomImageInfo& image = info.image;
  const std::string& pi = image.photometric;
  const bool known = pi == "MONOCHROME1" || pi == "MONOCHROME2" || pi.compare(0, 3, "RGB") == 0;
  const bool bigEndian = info.transferSyntax.compare(0, 19, "1.2.840.10008.1.2.2") == 0;
  return known && pi != "PALETTE COLOR" && image.highBit + 1 == image.bitsStored &&
         (!bigEndian || image.bitsStored <= 8) &&
         (image.samplesPerPixel == 1 || image.samplesPerPixel == 3) && image.hasPixelData;
}

const char* const kExtensions[] = {"dcm", "dicom", "pano",   "jux",    "ceph", "stv",
                                   "sc",  "io",    "crceph", "crpano", "crio", nullptr};
const uint8_t kSignature[] = {0x44, 0x49, 0x43, 0x4D};
const ZDImageSignature kSignatures[] = {{128, 4, kSignature}, {0, 0, nullptr}};

}  // namespace

const char* const* ZDImageCodec_Dicom::GetExtensions() const {
  return kExtensions;
}
const ZDImageSignature* ZDImageCodec_Dicom::GetSignatures() const {
  return kSignatures;
}

bool ZDImageCodec_Dicom::ParseDicomFile(FILE* file, DicomFileInfo& info, bool readPixelData,
                                        bool readIconPixelData) {
  if (file == nullptr) return false;
  FileSource source(file);
  if (!FindDataSet(source)) return false;
  Syntax syntax;
  ElementHeader header;
  uint64_t length = 0;
  bool undefinedLength = false;
  while (NextElement(source, syntax, header, length, undefinedLength)) {
    bool ok = true;
    if (header.group == 0x0002 && header.element == 0x0010 && length <= 256) {
      uint8_t text[256];
      ok = source.Read(text, static_cast<size_t>(length));
      info.transferSyntax = TrimmedText(text, static_cast<size_t>(length), 63);
      syntax.bigEndianData = info.transferSyntax.compare(0, 19, "1.2.840.10008.1.2.2") == 0;
      syntax.implicitData = info.transferSyntax == "1.2.840.10008.1.2";
    } else if (header.group == 0x0028 || (header.group == 0x7FE0 && header.element == 0x0010)) {
      ok = ReadImageElement(source, syntax, header, length, undefinedLength, readPixelData,
                            info.image);
    } else if (header.group == 0x0088 && header.element == 0x0200) {
      std::vector<uint8_t> value;
      ok = ReadBlock(source, length, value);
      if (ok) ReadIconItem(value, syntax, readIconPixelData, info.icon);
    } else {
      ok = source.Skip(length);
    }
    if (!ok) break;
  }
  const DicomImageInfo& image = info.image;
  return image.columns != 0 && image.rows != 0 && image.bitsAllocated != 0 &&
         image.bitsStored != 0 && image.samplesPerPixel != 0 &&
         (!readPixelData || image.hasPixelData);
}

bool ZDImageCodec_Dicom::Load(ZDImage& image, const std::string& path, ZDCodecCallback progress,
                              void* userData, int flags) const {
  if ((flags & kZDLoadPreview) != 0) return LoadPreview(image, path);
  UniqueFile file(OpenFileUtf8(path, "rb"));
  DicomFileInfo info;
  if (!file || !ParseDicomFile(file.get(), info, true, false) || !Validate(info)) return false;
  file.reset();

  const std::string& syntax = info.transferSyntax;
  const bool compressed = syntax.compare(0, 19, "1.2.840.10008.1.2.4") == 0 ||
                          IsTransferSyntax(syntax, "1.2.840.10008.1.2.5");
  if (compressed != info.image.encapsulated) return false;
  if (compressed) {
    std::vector<uint8_t> frame;
    if (!FirstFrame(info.image.pixelData, frame) || !DecodeDicomFrame(syntax, frame, info.image))
      return false;
  }
  if (!image.AllocateImage(info.image.columns, info.image.rows, info.image.samplesPerPixel,
                           info.image.bitsStored, 0))
    return false;
  if (CopyDicomPixels(info.image, image, progress, userData)) return true;
  image.Release();
  return false;
}

bool ZDImageCodec_Dicom::ReadInfo(ZDBuffer2DInfo& description, const std::string& path, int) const {
  description = ZDBuffer2DInfo(0, 0, 1, 8, true);
  UniqueFile file(OpenFileUtf8(path, "rb"));
  DicomFileInfo info;
  if (!file) return false;
  const bool parsed = ParseDicomFile(file.get(), info, false, false);
  if (parsed)
    description = ZDBuffer2DInfo(info.image.columns, info.image.rows, info.image.samplesPerPixel,
                                 info.image.bitsStored, true);
  return parsed;
}

bool ZDImageCodec_Dicom::LoadPreview(ZDImage& image, const std::string& path) const {
  UniqueFile file(OpenFileUtf8(path, "rb"));
  DicomFileInfo info;
  if (!file) return false;
  ParseDicomFile(file.get(), info, false, true);
  DicomImageInfo& icon = info.icon;
  if (!icon.hasPixelData || icon.encapsulated || icon.columns == 0 || icon.rows == 0 ||
      icon.bitsAllocated == 0 || icon.bitsStored == 0 || icon.samplesPerPixel == 0 ||
      icon.photometric == "PALETTE COLOR")
    return false;
  if (!image.AllocateImage(icon.columns, icon.rows, icon.samplesPerPixel, icon.bitsStored, 0))
    return false;
  if (CopyDicomPixels(icon, image, nullptr, nullptr)) return true;
  image.Release();
  return false;
}
