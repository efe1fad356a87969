/*
 * Reads a DICOM stream element by element and hands each one to a callback, which can build a
 * DicomDataSet tree from them. ReadDataSet() clears the state, lets ReadHeader() settle the
 * encoding and then loops in ReadElements(); each element passes through tag, VR, length and value
 * in that order, since every step uses what earlier ones stored. m_endMarkers, m_openSequences and
 * m_inFragments carry the nesting between elements and must all be closed at the end.
 * DicomFileDataStream supplies the bytes from a file, a borrowed stream or an inflated copy in
 * memory; a file needs OpenSource() first.
 */
#include "dataaccess/dicom/DicomDataStream.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <new>
#include <optional>

#include "common/RegularFile.h"
#include "dataaccess/dicom/DicomVR.h"
#include "dataaccess/dicom/FileMemo.h"
#include "dataaccess/dicom/Inflater.h"
#include "dataaccess/dicom/MemoryDataStream.h"
#include "dataaccess/dicom/SequenceNesting.h"
#include "dataaccess/dictionary/DicomDictionary.h"
#include "dataaccess/dictionary/VrVmTables.h"
#include "datamodel/StringUtils.h"
#include "datamodel/TransferSyntax.h"

// Loaded values are kept in host order, which the byte-reversing of big-endian data assumes to
// be little endian.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the reader assumes a little-endian host");

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {
namespace DicomCodecModule {

namespace {

constexpr uint16_t kItemGroup = 0xFFFE;
constexpr uint16_t kItemElement = 0xE000;
constexpr uint16_t kItemDelimitationElement = 0xE00D;
constexpr uint16_t kSequenceDelimitationElement = 0xE0DD;
constexpr uint32_t kPixelDataTag = 0x7FE00010u;
constexpr uint32_t kPixelRepresentationTag = 0x00280103u;
constexpr uint32_t kTransferSyntaxUIDTag = 0x00020010u;
constexpr uint16_t kMetaGroup = 0x0002;
constexpr uint16_t kRawDataSetGroup = 0x0008;
constexpr int64_t kPreambleLength = 128;
constexpr int64_t kPart10HeaderLength = 132;
// Values read from a stream of unknown size grow by this much at a time, so that a length that
// is no more than a number from a broken file never allocates more than the stream holds.
constexpr uint64_t kUnknownSizeChunk = 1u << 20;
// VRs newer than the dictionary's table: their length layout and value unit come from the code.
struct VRCode {
  char code[3];
  uint32_t width;
};
const VRCode kVRsOutsideTable[] = {
    {"OD", 8}, {"OL", 4}, {"OV", 8}, {"SV", 8}, {"UC", 1}, {"UR", 1}, {"UV", 8},
};

// Explicit VR elements whose length is a reserved word and 4 bytes (the others have 2).
bool HasLongLength(int32_t vrIndex) {
  // Unknown gives false here; ReadVR() sets the long form itself for the codes in
  // kVRsOutsideTable.
  switch (vrIndex) {
    case VRIndex::OB:
    case VRIndex::OF:
    case VRIndex::OW:
    case VRIndex::SQ:
    case VRIndex::UN:
    case VRIndex::UT:
      return true;
    default:
      return false;
  }
}

// Expects little-endian bytes, which ReadItems() provides by reversing big-endian data first: 08
// 00 gives 0x0008.
uint16_t ToUInt16(const unsigned char* bytes) {
  return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

uint32_t ToUInt32(const unsigned char* bytes) {
  return ReadUInt32(bytes, true);
}

// Works in place on each item: with size 2, the bytes 00 08 00 60 become 08 00 60 00. Size 1 has
// no byte order and is left alone.
void ReverseItems(unsigned char* bytes, uint64_t count, uint32_t size) {
  if (size != 2 && size != 4 && size != 8) return;
  for (uint64_t i = 0; i < count; ++i, bytes += size) std::reverse(bytes, bytes + size);
}

// Overlays repeat over several groups, so the group's low byte is masked off: 0x6002 & 0xFF00 is
// 0x6000, and (6002,3000) counts as overlay data like (6000,3000).
bool IsSkippedValue(const DicomDataSetElement& element) {
  const bool overlayData = (element.group & 0xFF00) == 0x6000 && element.element == 0x3000;
  return element.GetTag() == kPixelDataTag || overlayData;
}

}  // namespace

// Copies the bytes because they need not be aligned for a uint32_t. The bytes 12 34 56 78 give
// 0x78563412 in host order and 0x12345678 when swapped.
uint32_t ReadUInt32(const unsigned char* bytes, bool hostOrder) {
  uint32_t value = 0;
  std::memcpy(&value, bytes, sizeof(value));
  return hostOrder ? value : __builtin_bswap32(value);
}

bool IsDicomFile(const std::string& path, bool acceptRaw, int* openError) {
  RegularFile file(path);
  if (openError != nullptr) *openError = file.OpenError();
  unsigned char header[kPart10HeaderLength];
  // A file of fewer than 132 bytes is refused here, even when raw data sets are accepted.
  if (file.Read(header, kPart10HeaderLength) != kPart10HeaderLength) return false;
  if (std::memcmp(header + kPreambleLength, "DICM", 4) == 0) return true;
  if (!acceptRaw) return false;
  // Takes the whole first tag as one number: the bytes 08 00 00 00, tag (0008,0000), give 8, and
  // 02 00 00 00 gives 2.
  const uint32_t first = ToUInt32(header);
  return first == 8 || first == 2;
}

// The default handler refuses the first element it gets, which ends the walk.
bool DicomDataStream::CallbackHandler::OnElement(DicomDataSetElement&, DicomDataStream&) {
  return false;
}

// Leaves the encoding and m_limit alone: ReadDataSet() sets the first right afterwards, and the
// second belongs to the source.
void DicomDataStream::ClearState() {
  m_endMarkers.clear();
  m_openSequences.clear();
  m_inFragments = false;
  m_pixelRepresentation = 0;
  m_failure.clear();
}

bool DicomDataStream::ReadItems(unsigned char* destination, uint32_t count, uint32_t size) {
  // Multiplied in 64 bits, because two 32-bit factors could wrap.
  const uint64_t length = uint64_t(count) * size;
  if (!Read(destination, static_cast<int64_t>(length))) return false;
  if (m_encoding == DicomEncoding::ExplicitBigEndian) ReverseItems(destination, count, size);
  return true;
}

bool DicomDataStream::FitsAt(int64_t position, uint64_t length) const {
  // Testing the innermost end is enough, since that end was itself tested against the one around
  // it when it was pushed. In an item that ends at 200, a value at 190 with length 12 would end at
  // 202 and is refused. A negative m_limit means the stream's size is unknown.
  const int64_t end = position + static_cast<int64_t>(length);
  if (!m_endMarkers.empty() && end > m_endMarkers.back().position) return false;
  return m_limit < 0 || end <= m_limit;
}

bool DicomDataStream::ReadTag(DicomDataSetElement& element) {
  unsigned char bytes[4];
  // Group and element are two 16-bit numbers and are swapped separately: big-endian 00 28 01 03
  // becomes 28 00 03 01, read as (0028,0103). Reversing all four bytes at once would exchange
  // group and element.
  if (!ReadItems(bytes, 2, 2)) return false;
  element.group = ToUInt16(bytes);
  element.element = ToUInt16(bytes + 2);
  if (element.group == kItemGroup) {
    if (element.element == kItemElement)
      element.kind = DicomElementKind::Item;
    else if (element.element == kItemDelimitationElement)
      element.kind = DicomElementKind::ItemDelimitation;
    else if (element.element == kSequenceDelimitationElement)
      element.kind = DicomElementKind::SequenceDelimitation;
  }
  // Encapsulated pixel data holds nothing but its fragments and their closing delimitation.
  if (m_inFragments && element.kind != DicomElementKind::Item &&
      element.kind != DicomElementKind::SequenceDelimitation)
    return false;
  return true;
}

bool DicomDataStream::ReadVR(bool implicit, DicomDataSetElement& element) {
  // These three describe the current element to ReadLength() and LoadValue(), so nothing may
  // remain from the element before.
  m_longLength = false;
  m_valueWidth = 1;
  m_explicitUN = false;
  // Items and delimitations have no VR in any encoding; reading one would swallow half of their
  // length.
  if (element.kind != DicomElementKind::Element) return true;
  int32_t vr = VRIndex::Unknown;
  if (implicit) {
    vr = DicomDictionary::GetAttributeByTag(element.GetTag()).GetVRIndex();
    // Implicit VR leaves the choice to the data: Pixel Data, overlay data and LUT Data are OW,
    // and a US-or-SS value is signed when the pixels are.
    if (vr == VRIndex::XS) vr = m_pixelRepresentation == 1 ? VRIndex::SS : VRIndex::US;
    if (vr == VRIndex::OX || vr == VRIndex::SW) vr = VRIndex::OW;
    m_longLength = true;
  } else {
    char code[2];
    if (!Read(reinterpret_cast<unsigned char*>(code), 2)) return false;
    vr = GetVRIndex(std::string(code, 2));
    m_longLength = HasLongLength(vr);
    // Only UN written in the stream counts: ReadLength() changes the encoding for it, but not for
    // a UN that the dictionary gave in implicit VR.
    m_explicitUN = vr == VRIndex::UN;
    if (vr == VRIndex::Unknown) {
      for (const VRCode& outside : kVRsOutsideTable) {
        if (code[0] == outside.code[0] && code[1] == outside.code[1]) {
          // With the short form, the reserved word would be taken for the length and every later
          // element would be misplaced. The width lets LoadValue() reverse big-endian items of 4
          // or 8 bytes.
          m_longLength = true;
          m_valueWidth = outside.width;
        }
      }
    }
  }
  element.vrIndex = vr;
  if (vr != VRIndex::Unknown) m_valueWidth = static_cast<uint32_t>(GetVRValueWidth(vr));
  if (vr == VRIndex::SQ) element.kind = DicomElementKind::Sequence;
  return true;
}

bool DicomDataStream::ReadLength(bool implicit, DicomDataSetElement& element) {
  unsigned char bytes[4];
  switch (element.kind) {
    case DicomElementKind::SequenceDelimitation:
    case DicomElementKind::ItemDelimitation:
      // The four length bytes are read and dropped. Length 0 sends ReadValue() into the branch
      // that closes fragments and sequences.
      element.length = 0;
      return Read(bytes, 4);
    case DicomElementKind::Item:
      // An item's length has 4 bytes in every encoding.
      if (!ReadItems(bytes, 1, 4)) return false;
      element.length = ToUInt32(bytes);
      break;
    default:
      if (implicit) {
        if (!ReadItems(bytes, 1, 4)) return false;
        element.length = ToUInt32(bytes);
      } else if (m_longLength) {
        // The reserved word is only stepped over, so it needs no byte order; the length after it
        // does.
        if (!Read(bytes, 2) || !ReadItems(bytes, 1, 4)) return false;
        element.length = ToUInt32(bytes);
      } else {
        // A 2-byte length is at most 0xFFFF, so it can never equal kUndefinedLength.
        if (!ReadItems(bytes, 1, 2)) return false;
        element.length = ToUInt16(bytes);
      }
      break;
  }

  if (element.HasUndefinedLength()) {
    // Pixel Data keeps the kind Element, so no sequence is opened for it; the fragments that
    // follow are told apart by m_inFragments alone.
    if (element.kind == DicomElementKind::Element && element.GetTag() == kPixelDataTag) {
      m_inFragments = true;
    } else if (element.kind != DicomElementKind::Item) {
      // Any other element of undefined length is a sequence (a private or UN one); UN content
      // is implicit VR little endian up to the sequence's delimitation.
      element.kind = DicomElementKind::Sequence;
      const bool switches = !implicit && m_explicitUN;
      // One entry is pushed for each such sequence, whether the encoding switches or not, so that
      // a delimitation pops the entry of its own sequence and not that of an outer one.
      m_openSequences.push_back({switches, m_encoding});
      if (switches) SetEncoding(DicomEncoding::ImplicitLittleEndian);
    }
    return true;
  }

  // The stream now stands on the first value byte, from which the end is computed.
  const int64_t position = Tell();
  if (position < 0 || !FitsAt(position, element.length)) return false;
  // Fragments are items of defined length and get a marker too, which is how each of them comes to
  // its ItemDelimitation.
  if (element.kind == DicomElementKind::Sequence || element.kind == DicomElementKind::Item) {
    const int32_t endKind = element.kind == DicomElementKind::Sequence
                                ? DicomElementKind::SequenceDelimitation
                                : DicomElementKind::ItemDelimitation;
    m_endMarkers.push_back({position + static_cast<int64_t>(element.length), endKind});
  }
  return true;
}

bool DicomDataStream::ReadValue(DicomDataSetElement& element) {
  element.bigEndian = m_encoding == DicomEncoding::ExplicitBigEndian;
  // Delimitations arrive here as well. Nothing follows the length, so valuePosition stays -1.
  if (element.length == 0) {
    if (m_inFragments) {
      if (element.kind == DicomElementKind::SequenceDelimitation) {
        m_inFragments = false;
        // Tells the handler that this delimitation ends fragments and that there is no open
        // sequence to close.
        element.skipped = true;
      } else if (element.kind == DicomElementKind::Item) {
        element.skipped = true;
      }
    } else if (element.kind == DicomElementKind::SequenceDelimitation && !m_openSequences.empty()) {
      const OpenSequence closed = m_openSequences.back();
      m_openSequences.pop_back();
      // Has to happen before the next tag is read, because that tag belongs to the data set around
      // the UN sequence and is in its encoding.
      if (closed.restoresEncoding) SetEncoding(closed.encoding);
    }
    return true;
  }
  element.valuePosition = Tell();
  if (element.valuePosition < 0) return false;
  // The content is further elements, so the stream stays at its first byte and ReadElements() goes
  // on from there.
  if (element.HasUndefinedLength() || element.kind == DicomElementKind::Sequence) return true;
  if (element.kind == DicomElementKind::Item) {
    // An ordinary item holds elements that are read next; a fragment holds compressed bytes, which
    // are jumped over.
    if (!m_inFragments) return true;
    element.skipped = true;
    return Skip(element.length);
  }
  if (IsSkippedValue(element)) return Skip(element.length);
  return LoadValue(element);
}

bool DicomDataStream::LoadValue(DicomDataSetElement& element) {
  const uint64_t length = element.length;
  unsigned char* bytes = nullptr;
  if (m_limit >= 0) {
    // ReadLength has checked that the stream holds the whole value.
    bytes = element.value.Resize(length);
    if (bytes == nullptr || !Read(bytes, static_cast<int64_t>(length))) return false;
  } else {
    // A value of 2.5 MiB comes in as 1, 1 and 0.5 MiB. If the stream ends early, the read fails at
    // the first chunk it cannot fill, and the element's own buffer has not been touched.
    std::vector<unsigned char> read;
    while (read.size() < length) {
      const std::size_t done = read.size();
      const std::size_t chunk =
          static_cast<std::size_t>(std::min(kUnknownSizeChunk, length - done));
      read.resize(done + chunk);
      if (!Read(read.data() + done, static_cast<int64_t>(chunk))) return false;
    }
    bytes = element.value.Resize(length);
    if (bytes == nullptr) return false;
    std::memcpy(bytes, read.data(), static_cast<std::size_t>(length));
  }
  // Whole items only: with length 10 and width 4, two items are reversed and the last 2 bytes stay
  // as they are.
  if (m_encoding == DicomEncoding::ExplicitBigEndian)
    ReverseItems(bytes, length / m_valueWidth, m_valueWidth);
  // Remembered for the US-or-SS values that follow in implicit VR. It comes after the reversal
  // because ToUInt16() expects little-endian bytes.
  if (element.GetTag() == kPixelRepresentationTag && length >= 2)
    m_pixelRepresentation = ToUInt16(bytes);
  return true;
}

int32_t DicomDataStream::ReadElement(bool implicit, DicomDataSetElement& element) {
  element.Reset();
  // The end is accepted only between two elements; a stream that stops inside one makes a read
  // fail and gives kReadFailed.
  if (AtEnd()) return kEndOfStream;
  element.startPosition = Tell();
  if (element.startPosition >= 0 && ReadTag(element) && ReadVR(implicit, element) &&
      ReadLength(implicit, element) && ReadValue(element))
    return kElementRead;
  // The caller never sees the half-filled fields of a failed element.
  element.Reset();
  return kReadFailed;
}

bool DicomDataStream::ReadElements(CallbackHandler& handler) {
  // Reused for the whole walk, so its value block serves the next element unless the handler has
  // taken it over.
  DicomDataSetElement element;
  DicomDataSetElement marker;
  for (;;) {
    // A sequence or item of defined length ends where its length says; an item and its sequence
    // that end together are reported item first.
    while (!m_endMarkers.empty() && Tell() == m_endMarkers.back().position) {
      marker.Reset();
      marker.kind = m_endMarkers.back().kind;
      // Popped before the handler runs, so the loop test then looks at the next enclosing end.
      // With an item and its sequence both ending at 1050, the loop runs twice at that position.
      m_endMarkers.pop_back();
      if (!handler.OnElement(marker, *this)) return false;
    }
    // The encoding can change inside a UN sequence, so it is asked for every element.
    const int32_t result = ReadElement(m_encoding == DicomEncoding::ImplicitLittleEndian, element);
    // Success here says only that no element was cut; ReadDataSet() checks whether anything is
    // still open.
    if (result == kEndOfStream) return true;
    if (result == kReadFailed) return false;
    if (!handler.OnElement(element, *this)) return false;
  }
}

bool DicomDataStream::ReadDataSet(CallbackHandler& handler, int32_t encoding) {
  ClearState();
  // Only a starting value: DicomFileDataStream::ReadHeader() replaces it with the encoding it
  // finds.
  SetEncoding(encoding);
  if (!ReadHeader(handler) || !ReadElements(handler)) return false;
  // A stream cut between two elements ends the walk normally, so anything still open is the one
  // sign that its rest is absent.
  return m_endMarkers.empty() && m_openSequences.empty() && !m_inFragments;
}

DicomFileDataStream::DicomFileDataStream(const std::string& path, bool valid)
    : m_path(path), m_valid(valid) {
  // Without a valid path there is no source: reads fail and AtEnd() is true. The file itself is
  // opened by OpenSource().
  if (valid) {
    m_ownedSource = std::make_unique<FileInputDataStream>(path);
    m_source = m_ownedSource.get();
  }
}

DicomFileDataStream::DicomFileDataStream(IDataStream* source, int32_t encoding, bool inFragments)
    : m_source(source), m_valid(true) {
  // m_ownedSource stays empty, which marks the source as borrowed: it is neither opened nor
  // released here, and the caller must keep it alive. ReadDataSet() clears the fragment flag, so
  // the flag serves calls that read elements directly.
  m_inFragments = inFragments;
  SetEncoding(encoding);
  m_limit = GetStreamSize(source);
}

DicomFileDataStream::~DicomFileDataStream() {
  // Named in full because a virtual call in a destructor does not reach a derived class's
  // override.
  DicomFileDataStream::CloseSource();
}

bool DicomFileDataStream::OpenSource() {
  if (!m_valid || m_source == nullptr) return false;
  if (!m_ownedSource) return true;
  if (!m_ownedSource->Open()) return false;
  // FitsAt() tests lengths against this size, and InflateRest() refuses to work without it.
  m_limit = GetStreamSize(m_ownedSource.get());
  return true;
}

bool DicomFileDataStream::CloseSource() {
  if (m_valid && m_ownedSource) {
    // m_source points at one of these two, so it is cleared with them. OpenSource() then fails,
    // which means a closed file stream cannot be opened again.
    m_inflated.reset();
    m_ownedSource.reset();
    m_source = nullptr;
  }
  return true;
}

bool DicomFileDataStream::Read(unsigned char* destination, int64_t length) {
  return m_source != nullptr && m_source->Read(destination, length);
}

bool DicomFileDataStream::Write(const unsigned char* source, int64_t length) {
  return m_source != nullptr && m_source->Write(source, length);
}

bool DicomFileDataStream::Skip(int64_t offset) {
  return m_source != nullptr && m_source->Skip(offset);
}

bool DicomFileDataStream::AtEnd() {
  // Counting a missing source as the end stops a walk instead of letting it loop on failed reads.
  return m_source == nullptr || m_source->AtEnd();
}

int64_t DicomFileDataStream::Tell() {
  return m_source != nullptr ? m_source->Tell() : -1;
}

bool DicomFileDataStream::Seek(int64_t position) {
  return m_source != nullptr && m_source->Seek(position);
}

bool DicomFileDataStream::ReadHeader(CallbackHandler& handler) {
  SetEncoding(DicomEncoding::ImplicitLittleEndian);
  if (m_source == nullptr) return false;
  unsigned char bytes[4];
  if (!ReadItems(bytes, 1, 2)) return false;
  // Used only when "DICM" is absent: the stream then starts with a tag, whereas otherwise these
  // bytes are part of the preamble.
  const uint16_t firstGroup = ToUInt16(bytes);

  // A stream shorter than the part-10 header cannot hold "DICM"; not reading past its end keeps
  // the stream usable for the raw data set.
  const bool dicm = (m_limit < 0 || m_limit >= kPart10HeaderLength) && Seek(kPreambleLength) &&
                    Read(bytes, 4) && std::memcmp(bytes, "DICM", 4) == 0;
  // A raw data set is rewound so that its first tag is read again, in the implicit VR little
  // endian set above.
  if (!dicm) return firstGroup == kRawDataSetGroup && Seek(0);

  // The file meta information is explicit VR little endian whatever the data set is in.
  SetEncoding(DicomEncoding::ExplicitLittleEndian);
  int32_t dataSetEncoding = DicomEncoding::ExplicitLittleEndian;
  bool deflated = false;
  DicomDataSetElement element;
  for (;;) {
    // Looks at the next group and steps back. The meta information ends at the first tag of
    // another group, and that tag must stay unread for ReadElements().
    if (!ReadItems(bytes, 1, 2) || !Skip(-2)) return false;
    if (ToUInt16(bytes) != kMetaGroup) break;
    if (ReadElement(false, element) != kElementRead) return false;
    // Evaluated before the handler gets the element, because DicomDataSetFillCallback moves the
    // value out of it.
    if (element.GetTag() == kTransferSyntaxUIDTag) {
      if (element.value.GetSize() == 0) return false;
      const std::string uid = TrimRight(
          std::string(reinterpret_cast<const char*>(element.value.GetData())), std::string(" "));
      switch (TransferSyntax::FromCode(uid)) {
        case TransferSyntax::Unknown:
          return false;
        case TransferSyntax::ImplicitVRLittleEndian:
          dataSetEncoding = DicomEncoding::ImplicitLittleEndian;
          break;
        case TransferSyntax::ExplicitVRBigEndian:
          dataSetEncoding = DicomEncoding::ExplicitBigEndian;
          break;
        case TransferSyntax::DeflatedExplicitVRLittleEndian:
          deflated = true;
          break;
        default:
          // Encapsulated syntaxes keep their data set in explicit VR little endian.
          break;
      }
    }
    if (!handler.OnElement(element, *this)) return false;
  }
  // Set only after the last meta element, which is still explicit VR little endian. Inflating
  // follows while the stream stands on the first compressed byte.
  SetEncoding(dataSetEncoding);
  return !deflated || InflateRest();
}

bool DicomFileDataStream::InflateRest() {
  const int64_t position = Tell();
  if (m_limit < 0 || position < 0 || position > m_limit) return false;
  // The compressed bytes are pulled a block at a time from wherever the stream stands.
  const Inflater::Source compressed = [this](unsigned char* buffer, std::size_t capacity) {
    // Requests are cut to what is left, since Read() reports only success or failure: with 100
    // bytes left and room for 65536, it asks for 100.
    const int64_t left = m_limit - Tell();
    if (left <= 0) return std::size_t(0);
    const std::size_t count = static_cast<std::size_t>(std::min<int64_t>(left, capacity));
    return Read(buffer, static_cast<int64_t>(count)) ? count : std::size_t(0);
  };
  // The identity of the file read here, not of what its path may lead to by now: what is
  // remembered of it must never be taken for another file's.
  const auto* file = dynamic_cast<const FileInputDataStream*>(m_ownedSource.get());
  const std::optional<FileIdentity> id =
      file != nullptr && file->Opened() != nullptr
          ? IdentityOf(file->Opened()->DescriptorPath(), static_cast<uint64_t>(position))
          : std::nullopt;
  const std::optional<InflatedSize> known = KnownInflatedDataSet(id);
  const std::string pastLimit = "its deflated data set inflates to more than " +
                                std::to_string(kMaxInflatedDataSet >> 20) + " MiB";
  const std::string damaged = "its deflated data set is damaged or cut";
  // A size past the limit is remembered as kMaxInflatedDataSet + 1, so such a file fails here
  // without being inflated again.
  if (known && known->bytes > kMaxInflatedDataSet) {
    m_failure = pastLimit;
    return false;
  }
  if (known && !known->intact) {
    m_failure = damaged;
    return false;
  }
  // Into exactly the size another reader of the file found; else into a buffer grown as the
  // bytes come, which is all of it for any real deflated data set (reports, screen shots); past
  // kGrowInPlace the rest is only counted, and the stream inflated again into its exact size.
  constexpr std::size_t kGrowInPlace = std::size_t(16) << 20;
  std::vector<unsigned char> inflated;
  try {
    auto inflater = std::make_unique<Inflater>(compressed);
    uint64_t exact = known ? known->bytes : 0;
    bool sized = known.has_value();
    if (!sized) {
      std::size_t done = 0;
      inflated.resize(std::size_t(1) << 20);
      for (;;) {
        // Grows only when full, through 1, 2, 4, 8 and 16 MiB. A buffer full at 16 MiB leaves the
        // loop with the inflater still standing behind those bytes, where the counting goes on.
        if (done == inflated.size()) {
          if (done == kGrowInPlace) break;
          inflated.resize(std::min(2 * done, kGrowInPlace));
        }
        const std::size_t got = inflater->Read(inflated.data() + done, inflated.size() - done);
        if (got == 0) break;
        done += got;
      }
      uint64_t total = done;
      if (done == kGrowInPlace) {
        // A large one: counted to its end (or past the limit), then inflated once more.
        std::vector<unsigned char> scratch(std::size_t(1) << 16);
        for (std::size_t got; total <= kMaxInflatedDataSet &&
                              (got = inflater->Read(scratch.data(), scratch.size())) > 0;)
          total += got;
      }
      // A read of 0 can mean the end or damage, so the data counts as intact only if the inflater
      // also reports its end.
      const InflatedSize size{std::min<uint64_t>(total, kMaxInflatedDataSet + 1),
                              total <= kMaxInflatedDataSet && inflater->Ended()};
      // Remembered before the checks, so that a failure is known to the next reader too.
      RememberInflatedDataSet(id, size);
      if (size.bytes > kMaxInflatedDataSet) {
        m_failure = pastLimit;
        return false;
      }
      if (!size.intact) {
        m_failure = damaged;
        return false;
      }
      // A set of exactly 16 MiB fills the buffer and takes the other branch.
      if (done < kGrowInPlace) {
        inflated.resize(done);
      } else {
        // The first pass used up the compressed bytes, so the second needs the old position and a
        // fresh inflater.
        if (!Seek(position)) return false;
        // Swapping with an empty vector releases the 16 MiB before the exact size is allocated.
        std::vector<unsigned char>().swap(inflated);
        inflater = std::make_unique<Inflater>(compressed);
        exact = size.bytes;
        sized = true;
      }
    }
    if (sized) {
      inflated.resize(static_cast<std::size_t>(exact));
      std::size_t done = 0;
      while (done < inflated.size()) {
        const std::size_t got = inflater->Read(inflated.data() + done, inflated.size() - done);
        if (got == 0) break;
        done += got;
      }
      // The second pass, or a file known from before, must yield the size that was counted.
      if (done != inflated.size()) {
        m_failure = damaged;
        return false;
      }
    }
  } catch (const std::bad_alloc&) {
    m_failure = "its deflated data set does not fit in memory";
    return false;
  }
  // Switched only now, because the inflater pulled its input through m_source and m_limit. From
  // here on positions and lengths refer to the inflated bytes, not to the file. m_inflated owns
  // the stream that m_source points at.
  auto memory = std::make_unique<MemoryInputDataStream>(std::move(inflated));
  m_limit = memory->GetSize();
  m_source = memory.get();
  m_inflated = std::move(memory);
  return true;
}

DicomDataSetFillCallback::DicomDataSetFillCallback(DicomDataSet* target) : m_target(target) {
  // Pointers left by an earlier fill would otherwise receive the new elements.
  if (m_target != nullptr) {
    m_target->GetOpenSequences().clear();
    m_target->GetOpenItems().clear();
  }
}

bool DicomDataSetFillCallback::OnElement(DicomDataSetElement& element, DicomDataStream&) {
  if (m_target == nullptr) return false;
  auto& sequences = m_target->GetOpenSequences();
  auto& items = m_target->GetOpenItems();
  // A fragment's entry is null: nothing may be inserted while it is open.
  DicomDataSet* current = items.empty() ? m_target : items.back();
  if (element.kind == DicomElementKind::Element || element.kind == DicomElementKind::Sequence ||
      element.kind == DicomElementKind::Item) {
    // Fragments count as items here; delimitations are not counted, as they add nothing to the
    // tree.
    if (++m_nodes > kMaxDataSetElements) {
      m_failure =
          "it holds more than " + std::to_string(kMaxDataSetElements) + " elements and items";
      return false;
    }
  }
  if (element.kind == DicomElementKind::Element || element.kind == DicomElementKind::Sequence) {
    TagOrder& order = items.empty() ? m_targetOrder : m_itemOrders.back();
    const uint32_t tag = element.GetTag();
    // The highest tag stays when a lower one arrives: in the order 10, 30, 20, 25 both 20 and 25
    // count as out of order. An equal tag passes here and is refused by Insert() as a duplicate.
    // Each open item keeps its own order, while m_outOfOrder runs over the whole tree.
    if (order.any && tag < order.highest) {
      if (++m_outOfOrder > kMaxElementsOutOfOrder) {
        m_failure = "more than " + std::to_string(kMaxElementsOutOfOrder) +
                    " of its elements are out of tag order";
        return false;
      }
    } else {
      order.any = true;
      order.highest = tag;
    }
  }
  switch (element.kind) {
    case DicomElementKind::Element: {
      if (current == nullptr) return false;
      auto* kept = new DicomDataSetElement();
      // Leaves the reader's element without a value, which is fine as ReadElement() resets it
      // before its next use.
      kept->TakeFrom(element);
      if (current->Insert(kept)) return true;
      delete kept;
      return false;
    }
    case DicomElementKind::Sequence: {
      if (current == nullptr) return false;
      if (sequences.size() >= static_cast<std::size_t>(kMaxSequenceNesting)) {
        m_failure = "its sequences are nested more than " + std::to_string(kMaxSequenceNesting) +
                    " levels deep";
        return false;
      }
      auto* sequence = new DicomDataSetSequenceElement();
      sequence->CopyFieldsFrom(element);
      // Inserted while still empty; the data set then owns it, and the pointer kept in the open
      // list stays valid while its items are added.
      if (!current->Insert(sequence)) {
        delete sequence;
        return false;
      }
      sequences.push_back(sequence);
      return true;
    }
    case DicomElementKind::Item:
      if (element.skipped) {
        // The null entry gives the fragment's ItemDelimitation something to pop, and m_itemOrders
        // grows along to stay level with the item list.
        items.push_back(nullptr);
        m_itemOrders.emplace_back();
        return true;
      }
      if (sequences.empty()) return false;
      items.push_back(sequences.back()->AddItem());
      m_itemOrders.emplace_back();
      return true;
    case DicomElementKind::SequenceDelimitation:
      // Ends the fragments of Pixel Data, for which no sequence was pushed; popping here would
      // close an outer sequence.
      if (element.skipped) return true;
      if (sequences.empty()) return false;
      sequences.pop_back();
      return true;
    case DicomElementKind::ItemDelimitation:
      if (items.empty()) return false;
      items.pop_back();
      if (!m_itemOrders.empty()) m_itemOrders.pop_back();
      return true;
    default:
      return false;
  }
}

}  // namespace DicomCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
