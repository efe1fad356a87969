// Secondary-capture writing of the DICOM codec.
#include <cstring>
#include <ctime>
#include <memory>
#include <new>

#include "common/FileReplacement.h"
#include "image/ZDDicom.h"
#include "image/ZDDicomUid.h"
#include "image/ZDFileUtf8.h"
#include "image/ZDInterlace.h"

namespace {

const char kSecondaryCaptureSopClass[] = "1.2.840.10008.5.1.4.1.1.7";
const char kExplicitLittleEndian[] = "1.2.840.10008.1.2.1";

// The low byte goes first whatever the byte order of the machine: 0x0102 is appended as 02 01.
// Bits above the sixteenth are dropped, so the caller must pass a value that fits.
void PutUInt16(std::string& out, uint32_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}
// The low half goes first, so 0x00010002 becomes 02 00 01 00.
void PutUInt32(std::string& out, uint32_t value) {
  PutUInt16(out, value & 0xFFFF);
  PutUInt16(out, value >> 16);
}

bool WrittenWithLongLength(const char* vr) {
  return std::strcmp(vr, "OB") == 0 || std::strcmp(vr, "OW") == 0 || std::strcmp(vr, "SQ") == 0 ||
         std::strcmp(vr, "UN") == 0;
}

// Tag, VR and length of an explicit VR little endian element whose value has `length` bytes
// before padding to even.
void PutHeader(std::string& out, uint16_t group, uint16_t element, const char* vr,
               uint64_t length) {
  // An odd length is rounded up in the header only, so 25 is announced as 26. Whoever appends the
  // value must add the missing byte, or a reader would take the next tag from the wrong place.
  const uint64_t padded = length + (length & 1);
  PutUInt16(out, group);
  PutUInt16(out, element);
  out += vr;
  if (WrittenWithLongLength(vr) || padded >= 0x10000) {
    // Two reserved bytes stand before the 32-bit length, which makes this header 12 bytes long
    // instead of 8.
    PutUInt16(out, 0);
    PutUInt32(out, static_cast<uint32_t>(padded));
  } else {
    PutUInt16(out, static_cast<uint32_t>(padded));
  }
}

// The elements of one group, collected before the group is written behind its length.
class GroupText {
 public:
  // Elements are kept in the order of the calls and nothing sorts them, so callers must add them
  // by ascending element number. The adding methods return the object to allow chaining.
  explicit GroupText(uint16_t group) : group_(group) {}

  // Odd texts are padded with a space, UIDs with a zero byte.
  GroupText& Text(uint16_t element, const char* vr, const std::string& value) {
    // The header gets the unpadded size and rounds it itself; the pad byte added below must agree
    // with that. "MONOCHROME2" has 11 characters, so the header says 12 and a space follows.
    PutHeader(text_, group_, element, vr, value.size());
    text_ += value;
    if ((value.size() & 1) != 0) text_ += std::strcmp(vr, "UI") == 0 ? '\0' : ' ';
    return *this;
  }
  GroupText& UInt16(uint16_t element, uint16_t value) {
    PutHeader(text_, group_, element, "US", 2);
    PutUInt16(text_, value);
    return *this;
  }
  // Padding is a zero byte whatever the VR, as suits binary values. The size comes from the string
  // object, so zero bytes inside the value are kept.
  GroupText& Bytes(uint16_t element, const char* vr, const std::string& value) {
    PutHeader(text_, group_, element, vr, value.size());
    text_ += value;
    if ((value.size() & 1) != 0) text_ += '\0';
    return *this;
  }

  // Writes the group length element and the elements; `tail` is written after them, padded to
  // even, and counted in the length (the pixel data, which is not copied into the text).
  bool Write(FILE* file, const uint8_t* tail = nullptr, size_t tailBytes = 0) const {
    const bool pad = (tailBytes & 1) != 0;
    // The group length counts what follows its own element, not that element. For a pixel group of
    // three 8-bit samples it is 12 header bytes + 3 + 1 pad = 16.
    const uint64_t length = text_.size() + tailBytes + (pad ? 1 : 0);
    // The length field has 32 bits. Refusing here, before anything of the group is written, also
    // covers the cast in PutHeader, since the tail is part of this sum.
    if (length > UINT32_MAX) return false;
    std::string head;
    PutHeader(head, group_, 0x0000, "UL", 4);
    PutUInt32(head, static_cast<uint32_t>(length));
    return std::fwrite(head.data(), 1, head.size(), file) == head.size() &&
           std::fwrite(text_.data(), 1, text_.size(), file) == text_.size() &&
           (tailBytes == 0 || std::fwrite(tail, 1, tailBytes, file) == tailBytes) &&
           (!pad || std::fputc(0, file) != EOF);
  }

  // Lets a caller append a bare header whose value is handed to Write as the tail.
  std::string& text() { return text_; }

 private:
  uint16_t group_;
  std::string text_;
};

// The buffer's samples interleaved, rows from the top, each sample in its storage width. Calls
// the progress after each row; null when stopped or when the block cannot be had.
std::unique_ptr<uint8_t[]> InterleavePixels(const ZDBuffer2D& buffer, size_t rowBytes,
                                            ZDCodecCallback progress, void* userData) {
  std::unique_ptr<ZDInterlacer> interlacer;
  // The caller has already limited the storage width to one or two bytes, so the other branch
  // means 16-bit samples.
  if (buffer.GetStorageBytes() == 1)
    interlacer.reset(new (std::nothrow) ZDImageInterlacerDICOM<uint8_t>(buffer, 0));
  else
    interlacer.reset(new (std::nothrow) ZDImageInterlacerDICOM<uint16_t>(buffer, 0));
  std::unique_ptr<uint8_t[]> block(new (std::nothrow)
                                       uint8_t[rowBytes * static_cast<size_t>(buffer.height)]);
  if (!interlacer || !block) return nullptr;
  for (int32_t row = 0; row < buffer.height; ++row) {
    // Each row lands directly at its final place in the block, with no gap between rows.
    if (!interlacer->Interlace(row, block.get() + rowBytes * row, static_cast<int>(rowBytes), 1))
      return nullptr;
    if (progress != nullptr && !progress(&buffer, row, userData)) return nullptr;
  }
  return block;
}

}  // namespace

// Everything is written to the temporary path of the replacement, and Commit is reached only after
// a complete write and a successful close.
bool ZDImageCodec_Dicom::SaveDicom(const ZDBuffer2D& buffer, const std::string& path,
                                   ZDCodecCallback progress, void* userData, int) {
  ZenaraDental::FileReplacement target(path);
  std::unique_ptr<FILE, int (*)(FILE*)> file(OpenFileUtf8(target.TemporaryPath(), "wb"), &std::fclose);
  if (!file) return false;
  const bool written = WriteSecondaryCapture(userData, file.get(), buffer, progress);
  // The release keeps the smart pointer from closing the stream a second time. The close comes
  // first in the chain so that it happens even after a failed write, and its result counts because
  // buffered bytes may reach the disc only then.
  return std::fclose(file.release()) == 0 && written && target.Commit();
}

// Writes the preamble, the descriptive groups and then the pixels, strictly forwards. A false
// return, also when the progress asks to stop, can leave a partly written file, which SaveDicom
// then does not commit.
bool ZDImageCodec_Dicom::WriteSecondaryCapture(void* userData, FILE* file, const ZDBuffer2D& buffer,
                                               ZDCodecCallback progress) {
  const int storageBytes = buffer.GetStorageBytes();
  // Columns and rows are 16-bit values: larger pictures cannot be described.
  if (file == nullptr || (buffer.components != 1 && buffer.components != 3) ||
      (storageBytes != 1 && storageBytes != 2) || !buffer.HasPlanes() || buffer.width <= 0 ||
      buffer.height <= 0 || buffer.width > UINT16_MAX || buffer.height > UINT16_MAX)
    return false;

  // The clock is read once, so all dates and times in the file agree. 9:07:03 in the morning
  // becomes "090703.000".
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char date[32], time[32];
  std::snprintf(date, sizeof date, "%04d%02d%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday);
  std::snprintf(time, sizeof time, "%02d%02d%02d.000", local.tm_hour, local.tm_min, local.tm_sec);

  // Every file is a new study, series and instance of its own.
  const std::string instanceUid = GenerateDicomUid(kZDUidInstance);
  const std::string seriesUid = GenerateDicomUid(kZDUidSeries);
  const std::string studyUid = GenerateDicomUid(kZDUidStudy);

  // A DICOM file starts with 128 free bytes, here zero, followed by the four letters "DICM"
  // without a terminator.
  char preamble[132] = {};
  std::memcpy(preamble + 128, "DICM", 4);
  if (std::fwrite(preamble, 1, sizeof preamble, file) != sizeof preamble) return false;

  GroupText meta(0x0002);
  // The explicit length 2 is needed because the value starts with a zero byte, which would end an
  // ordinary C string. The SOP class and instance UID given here are repeated in group 0x0008 and
  // must stay equal there.
  meta.Bytes(0x0001, "OB", std::string("\x00\x01", 2))
      .Text(0x0002, "UI", kSecondaryCaptureSopClass)
      .Text(0x0003, "UI", instanceUid)
      .Text(0x0010, "UI", kExplicitLittleEndian)
      .Text(0x0012, "UI", GetDicomUidRoot())
      .Text(0x0013, "SH", "ZDImage DICOM");
  GroupText identification(0x0008);
  // The backslash separates two values of one element; it is doubled only for the C++ literal.
  identification.Text(0x0008, "CS", "DERIVED\\PRIMARY")
      .Text(0x0012, "DA", date)
      .Text(0x0013, "TM", time)
      .Text(0x0016, "UI", kSecondaryCaptureSopClass)
      .Text(0x0018, "UI", instanceUid)
      .Text(0x0020, "DA", date)
      .Text(0x0023, "DA", date)
      .Text(0x0030, "TM", time)
      .Text(0x0033, "TM", time)
      .Text(0x0060, "CS", "OT")
      .Text(0x0064, "CS", "SI")
      .Text(0x0090, "PN", "Anonymized");
  GroupText patient(0x0010);
  patient.Text(0x0010, "PN", "Anonymized")
      .Text(0x0020, "LO", "314159265")
      .Text(0x0030, "DA", date)
      .Text(0x0040, "CS", "M");
  GroupText relationship(0x0020);
  relationship.Text(0x000D, "UI", studyUid)
      .Text(0x000E, "UI", seriesUid)
      .Text(0x0011, "IS", "1")
      .Text(0x0013, "IS", "1");
  GroupText pixelDescription(0x0028);
  pixelDescription.UInt16(0x0002, static_cast<uint16_t>(buffer.components))
      .Text(0x0004, "CS", buffer.components == 1 ? "MONOCHROME2" : "RGB");
  // Planar configuration 0 announces samples stored pixel by pixel, as InterleavePixels delivers
  // them. It is written for colour only, and the chain is split here to keep the element numbers
  // ascending.
  if (buffer.components == 3) pixelDescription.UInt16(0x0006, 0);
  // The casts lose nothing because width and height were checked against UINT16_MAX. For 12-bit
  // samples in 16-bit storage the last three values before the sign are 16 allocated, 12 stored
  // and 11 as the highest bit.
  pixelDescription.UInt16(0x0010, static_cast<uint16_t>(buffer.height))
      .UInt16(0x0011, static_cast<uint16_t>(buffer.width))
      .UInt16(0x0100, static_cast<uint16_t>(buffer.GetStorageBits()))
      .UInt16(0x0101, static_cast<uint16_t>(buffer.bits))
      .UInt16(0x0102, static_cast<uint16_t>(buffer.bits - 1))
      // A buffer of signed samples (saved on request) must be read back as signed.
      .UInt16(0x0103, buffer.isUnsigned ? 0 : 1);
  for (const GroupText* group :
       {&meta, &identification, &patient, &relationship, &pixelDescription})
    if (!group->Write(file)) return false;

  // Widening the width first makes the whole product size_t. A row of 512 RGB pixels with 8-bit
  // samples takes 512 * 3 * 1 = 1536 bytes.
  const size_t rowBytes = static_cast<size_t>(buffer.width) * buffer.components * storageBytes;
  const std::unique_ptr<uint8_t[]> pixels = InterleavePixels(buffer, rowBytes, progress, userData);
  if (!pixels) return false;
  const size_t pixelBytes = rowBytes * static_cast<size_t>(buffer.height);
  GroupText pixelGroup(0x7FE0);
  // Only the header goes into the group's text. Write adds the samples as its tail and pads them
  // if their count is odd, matching the length rounded here.
  PutHeader(pixelGroup.text(), 0x7FE0, 0x0010, "OW", pixelBytes);
  return pixelGroup.Write(file, pixels.get(), pixelBytes);
}
