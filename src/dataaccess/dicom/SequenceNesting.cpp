#include "dataaccess/dicom/SequenceNesting.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "dataaccess/dicom/FileMemo.h"
#include "dataaccess/dicom/Inflater.h"
#include "dcmtk/dcmdata/dcdeftag.h"
#include "dcmtk/dcmdata/dcelem.h"
#include "dcmtk/dcmdata/dcistrmb.h"
#include "dcmtk/dcmdata/dcitem.h"
#include "dcmtk/dcmdata/dcpcache.h"
#include "dcmtk/dcmdata/dctag.h"
#include "dcmtk/dcmdata/dcvr.h"
#include "dcmtk/dcmdata/dcxfer.h"

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {
namespace DicomCodecModule {

namespace {

constexpr uint32_t kUndefined = 0xFFFFFFFFu;
constexpr uint64_t kOpenEnd = ~uint64_t(0);
constexpr uint16_t kItemGroup = 0xFFFE;
constexpr uint16_t kItem = 0xE000;
constexpr uint16_t kItemEnd = 0xE00D;
constexpr uint16_t kSequenceEnd = 0xE0DD;
constexpr uint64_t kPreamble = 128;
constexpr uint64_t kPart10Header = 132;
// The toolkit reads a group length element of 12 bytes before it looks for meta information.
constexpr uint64_t kGroupLengthElement = 12;
// Private creators are read for the toolkit's VR lookup; real ones have at most 64 characters.
constexpr uint32_t kMaxCreatorLength = 1u << 16;
// A cleaned Transfer Syntax UID longer than this names no syntax the toolkit knows.
constexpr std::size_t kMaxSyntaxText = 256;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Bytes read forward from a start, with a few bytes put back for a look ahead.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  bool Read(unsigned char* out, uint64_t count) {
    while (count > 0 && !m_back.empty()) {
      *out++ = m_back.back();
      m_back.pop_back();
      --count;
      ++m_position;
    }
    if (count == 0) return true;
    if (!ReadMore(out, count)) return false;
    m_position += count;
    return true;
  }
  bool Skip(uint64_t count) {
    while (count > 0 && !m_back.empty()) {
      m_back.pop_back();
      --count;
      ++m_position;
    }
    if (count == 0) return true;
    if (!SkipMore(count)) return false;
    m_position += count;
    return true;
  }
  // The next `count` bytes without moving on; false when fewer are left.
  bool Peek(unsigned char* out, std::size_t count) {
    if (!Read(out, count)) return false;
    PutBack(out, count);
    return true;
  }
  uint64_t Position() const { return m_position; }

 protected:
  virtual bool ReadMore(unsigned char* out, uint64_t count) = 0;
  virtual bool SkipMore(uint64_t count) = 0;

 private:
  void PutBack(const unsigned char* bytes, std::size_t count) {
    for (std::size_t i = count; i-- > 0;) m_back.push_back(bytes[i]);
    m_position -= count;
  }

  uint64_t m_position = 0;
  std::vector<unsigned char> m_back;
};

// The file from `start` on, read a block at a time: skipping a value moves within the block or
// past it without a system call.
class FileSource final : public ByteSource {
 public:
  FileSource(std::FILE* file, uint64_t size, uint64_t start)
      : m_descriptor(fileno(file)), m_size(size), m_offset(start), m_start(start) {}
  // Where the source stands in the file.
  uint64_t Offset() const { return m_start + Position(); }

 protected:
  bool ReadMore(unsigned char* out, uint64_t count) override {
    if (count > m_size - std::min(m_size, m_offset)) return false;
    while (count > 0) {
      if (!Load()) return false;
      const uint64_t inBlock = m_blockStart + m_block.size() - m_offset;
      const uint64_t take = std::min(count, inBlock);
      std::memcpy(out, m_block.data() + (m_offset - m_blockStart), take);
      m_offset += take;
      out += take;
      count -= take;
    }
    return true;
  }
  bool SkipMore(uint64_t count) override {
    if (count > m_size - std::min(m_size, m_offset)) return false;
    m_offset += count;
    return true;
  }

 private:
  // The block holding m_offset.
  bool Load() {
    if (m_offset >= m_blockStart && m_offset < m_blockStart + m_block.size()) return true;
    m_block.resize(1u << 16);
    const ssize_t got =
        pread(m_descriptor, m_block.data(), m_block.size(), static_cast<off_t>(m_offset));
    m_block.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    m_blockStart = m_offset;
    return !m_block.empty();
  }

  int m_descriptor;
  uint64_t m_size;
  uint64_t m_offset;
  uint64_t m_start;
  std::vector<unsigned char> m_block;
  uint64_t m_blockStart = 0;
};

// Compressed bytes of the file from an offset on, for an Inflater.
Inflater::Source FileBytes(std::FILE* file, uint64_t start) {
  auto offset = std::make_shared<uint64_t>(start);
  return [file, offset](unsigned char* buffer, std::size_t capacity) -> std::size_t {
    if (fseeko(file, static_cast<off_t>(*offset), SEEK_SET) != 0) return 0;
    const std::size_t got = std::fread(buffer, 1, capacity, file);
    *offset += got;
    return got;
  };
}

// The raw-deflated rest of a file, inflated a block at a time.
class InflateSource final : public ByteSource {
 public:
  InflateSource(std::FILE* file, uint64_t start) : m_inflater(FileBytes(file, start)) {}

 protected:
  bool ReadMore(unsigned char* out, uint64_t count) override {
    while (count > 0) {
      if (m_next == m_block.size() && !Refill()) return false;
      const uint64_t take = std::min<uint64_t>(count, m_block.size() - m_next);
      std::memcpy(out, m_block.data() + m_next, take);
      m_next += take;
      out += take;
      count -= take;
    }
    return true;
  }
  bool SkipMore(uint64_t count) override {
    while (count > 0) {
      if (m_next == m_block.size() && !Refill()) return false;
      const uint64_t take = std::min<uint64_t>(count, m_block.size() - m_next);
      m_next += take;
      count -= take;
    }
    return true;
  }

 private:
  bool Refill() {
    m_block.resize(1u << 16);
    m_block.resize(m_inflater.Read(m_block.data(), m_block.size()));
    m_next = 0;
    return !m_block.empty();
  }

  Inflater m_inflater;
  std::vector<unsigned char> m_block;
  std::size_t m_next = 0;
};

uint16_t U16(const unsigned char* b, bool big) {
  return big ? uint16_t(b[0] << 8 | b[1]) : uint16_t(b[0] | b[1] << 8);
}
uint32_t U32(const unsigned char* b, bool big) {
  return big ? uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3]
             : uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}
uint16_t Swapped(uint16_t value) {
  return uint16_t(value << 8 | value >> 8);
}

// A transfer syntax as the walk reads with it.
struct Syntax {
  E_TransferSyntax xfer;
  bool implicit;
  bool bigEndian;
};

Syntax SyntaxOf(E_TransferSyntax xfer) {
  const DcmXfer known(xfer);
  return {xfer, known.isImplicitVR() != OFFalse, known.getByteOrder() == EBO_BigEndian};
}

// The toolkit's guess of a stream's syntax from its first six bytes: which byte order gives a
// tag its dictionary knows, and whether the next two bytes are a standard VR.
E_TransferSyntax GuessedSyntax(ByteSource& source) {
  unsigned char head[6];
  if (!source.Peek(head, sizeof head)) return EXS_LittleEndianExplicit;
  const uint16_t group = U16(head, false);
  const uint16_t element = U16(head + 2, false);
  const DcmTag little(group, element);
  const DcmTag big(Swapped(group), Swapped(element));
  bool vr = false;
  if (std::isalpha(head[4]) && std::isalpha(head[5])) {
    const char name[3] = {static_cast<char>(head[4]), static_cast<char>(head[5]), 0};
    vr = DcmVR(name).isStandard() != OFFalse;
  }
  const bool littleBad = little.error().bad();
  const bool bigBad = big.error().bad();
  if (littleBad && bigBad) return vr ? EXS_LittleEndianExplicit : EXS_LittleEndianImplicit;
  bool bigEndian = false;
  if (littleBad)
    bigEndian = true;
  else if (!bigBad)
    bigEndian = little.getGTag() > 0xFF && big.getGTag() <= 0xFF;
  if (vr) return bigEndian ? EXS_BigEndianExplicit : EXS_LittleEndianExplicit;
  return bigEndian ? EXS_BigEndianImplicit : EXS_LittleEndianImplicit;
}

// The toolkit's factory of elements for a tag and length, as its parser calls it: what it
// makes decides whether the value is parsed (a sequence, encapsulated pixel data) or not.
class ElementMaker : public DcmItem {
 public:
  static OFCondition Make(DcmElement*& element, DcmTag& tag, Uint32 length,
                          DcmPrivateTagCache* creators, OFBool& readAsUN) {
    return DcmItem::newDicomElement(element, tag, length, creators, readAsUN);
  }
};

enum class LevelKind { Item, Sequence, Fragments };

// What the toolkit does with an element header: stops reading (a refusal), ends the item it
// is in, opens a sequence or encapsulated Pixel Data, or reads a value (a private creator's is
// kept for the private elements after it).
enum class Outcome { Stop, ItemEnd, Sequence, Fragments, Leaf, Creator };

Syntax kImplicitLittle() {
  return SyntaxOf(EXS_LittleEndianImplicit);
}

struct Level {
  LevelKind kind;
  uint64_t end;  // kOpenEnd until its delimitation
  Syntax syntax;
  // Of an item (or the data set): its private creators as the toolkit caches them, once one
  // is found.
  std::unique_ptr<DcmPrivateTagCache> creators;
  std::vector<uint32_t> reservations;
};

// The walk of one data set (or of the file meta information) in one syntax: the toolkit's
// parser followed element by element, with the recursion kept as a list of open levels.
class NestingWalk {
 public:
  NestingWalk(ByteSource& source, Syntax syntax, int32_t stopAbove)
      : m_source(source), m_stopAbove(stopAbove) {
    Push(LevelKind::Item, kOpenEnd, syntax);
  }
  virtual ~NestingWalk() = default;

  int32_t Run() {
    while (m_deepest <= m_stopAbove && Step()) {
    }
    return m_deepest;
  }

  // True when the walk stopped at a value whose defined length passes the end of the bytes.
  bool Overran() const { return m_overran; }
  // True when the walk stopped at more than kMaxDataSetElements elements and items.
  bool TooManyElements() const { return m_tooManyElements; }
  const std::string& Unclassifiable() const { return m_unclassifiable; }

 protected:
  // Asked before each element of the top level; false ends the walk there.
  virtual bool TopContinues() { return true; }
  // A leaf element of the top level (its tag, and what the toolkit makes of it) with a defined
  // length; true when the value was read.
  virtual bool TopLeaf(const DcmTagKey&, DcmEVR, uint32_t) { return false; }

  ByteSource& m_source;
  std::string m_unclassifiable;

 private:
  void Push(LevelKind kind, uint64_t end, Syntax syntax) {
    m_levels.push_back(Level{kind, end, syntax, nullptr, {}});
    if (kind == LevelKind::Sequence) m_deepest = std::max(m_deepest, ++m_sequences);
  }
  void Pop() {
    if (m_levels.back().kind == LevelKind::Sequence) --m_sequences;
    m_levels.pop_back();
  }
  // An item delimitation: the toolkit ends the innermost item and whatever it was reading in
  // it. Ending the top level ends the walk.
  bool EndItem() {
    while (!m_levels.empty()) {
      const bool item = m_levels.back().kind == LevelKind::Item;
      Pop();
      if (item) break;
    }
    return !m_levels.empty();
  }

  bool Read32(uint32_t& value, bool big) {
    unsigned char bytes[4];
    if (!m_source.Read(bytes, 4)) return false;
    value = U32(bytes, big);
    return true;
  }

  bool SkipValue(uint32_t length) {
    if (m_source.Skip(length)) return true;
    m_overran = true;
    return false;
  }

  bool Step() {
    while (m_levels.size() > 1 && m_levels.back().end != kOpenEnd &&
           m_source.Position() >= m_levels.back().end)
      Pop();
    if (m_levels.back().kind == LevelKind::Item) return StepElement();
    return StepInSequence();
  }

  // Inside a sequence the toolkit reads an item tag and a 4-byte length, never a VR; inside
  // encapsulated Pixel Data the items are fragments, whose values are never parsed.
  bool StepInSequence() {
    const Level& level = m_levels.back();
    if (++m_headers > kMaxDataSetElements) {
      m_tooManyElements = true;
      return false;
    }
    const bool big = level.syntax.bigEndian;
    unsigned char tag[4];
    uint32_t length = 0;
    if (!m_source.Read(tag, 4) || !Read32(length, big)) return false;
    if (U16(tag, big) != kItemGroup) return false;
    switch (U16(tag + 2, big)) {
      case kItem:
        if (level.kind == LevelKind::Fragments) return length != kUndefined && SkipValue(length);
        Push(LevelKind::Item, length == kUndefined ? kOpenEnd : m_source.Position() + length,
             level.syntax);
        return true;
      case kSequenceEnd:
        Pop();
        return true;
      case kItemEnd:
        Pop();
        return EndItem();
      default:
        return false;
    }
  }

  // What the toolkit's factory makes of an element header (its tag with the VR and private
  // creator it was read with, and whether its length is undefined).
  struct Made {
    Outcome outcome = Outcome::Stop;
    bool innerImplicit = false;  // its value is read in implicit VR little endian
    DcmEVR ident = EVR_UNKNOWN;
  };
  static Made Classify(DcmTag& tag, uint32_t length, DcmPrivateTagCache* creators,
                       std::unique_ptr<DcmElement>* keep) {
    const DcmEVR asRead = tag.getEVR();
    DcmElement* made = nullptr;
    OFBool readAsUN = OFFalse;
    const OFCondition status = ElementMaker::Make(made, tag, length, creators, readAsUN);
    std::unique_ptr<DcmElement> element(made);
    Made result;
    if (status == EC_ItemEnd) {
      result.outcome = Outcome::ItemEnd;
      return result;
    }
    // Any other refusal stops the toolkit's reading of the file.
    if (status.bad() || element == nullptr) return result;
    result.innerImplicit = readAsUN != OFFalse;
    result.ident = element->ident();
    if (result.ident == EVR_SQ) {
      result.outcome = Outcome::Sequence;
      // An unknown VR of undefined length is a sequence of implicit VR little endian items.
      const bool unknown = asRead == EVR_UN || asRead == EVR_UNKNOWN || asRead == EVR_UNKNOWN2B;
      if (unknown && length == kUndefined && dcmEnableCP246Support.get())
        result.innerImplicit = true;
    } else if (result.ident == EVR_PixelData && length == kUndefined) {
      result.outcome = Outcome::Fragments;
    } else if (length == kUndefined) {
      // A value of undefined length that is neither cannot be read: the toolkit stops there.
    } else if (element->getTag().isPrivateReservation()) {
      result.outcome = Outcome::Creator;
    } else {
      result.outcome = Outcome::Leaf;
    }
    if (keep != nullptr) *keep = std::move(element);
    return result;
  }

  // The toolkit's reading of a tag and VR code in a syntax, for tags whose reading no private
  // creator changes: how long the length field is, and what is made of a defined and an
  // undefined length. Learnt once per walk, as most files repeat a few hundred headers.
  struct Header {
    bool known = false;
    uint8_t lengthBytes = 4;  // 4, 6 (2 reserved, then 4) or 2
    bool outcomeKnown[2] = {false, false};
    Made made[2];  // [0] defined length, [1] undefined
  };

  bool StepElement() {
    Level& level = m_levels.back();
    const Syntax syntax = level.syntax;
    const bool top = m_levels.size() == 1;
    if (top && !TopContinues()) return false;
    if (++m_headers > kMaxDataSetElements) {
      m_tooManyElements = true;
      return false;
    }
    unsigned char head[4];
    if (!m_source.Read(head, 4)) return false;
    const uint16_t group = U16(head, syntax.bigEndian);
    const uint16_t number = U16(head + 2, syntax.bigEndian);
    // Items and delimitations have no VR, in any syntax.
    char code[3] = {0, 0, 0};
    const bool noVR = group == kItemGroup && DcmTag(group, number).getEVR() == EVR_na;
    if (!syntax.implicit && !noVR && !m_source.Read(reinterpret_cast<unsigned char*>(code), 2))
      return false;
    // A private element after its creator may take its VR from the private dictionary.
    const bool privateCreated = (group & 1) != 0 && number >= 0x1000 && level.creators &&
                                level.creators->findPrivateCreator(DcmTagKey(group, number));
    if (privateCreated || DcmTagKey(group, number).isPrivateReservation())
      return StepUnlearnt(group, number, code, noVR);

    const uint64_t key = uint64_t(group) << 34 | uint64_t(number) << 18 |
                         uint64_t(static_cast<unsigned char>(code[0])) << 10 |
                         uint64_t(static_cast<unsigned char>(code[1])) << 2 |
                         uint64_t(syntax.implicit) << 1 | uint64_t(syntax.bigEndian);
    Header& header = m_headersSeen[key];
    if (!header.known) {
      DcmTag tag = ReadTag(group, number, code, noVR, syntax, nullptr);
      header.lengthBytes = LengthBytes(tag.getEVR(), syntax);
      header.known = true;
    }
    uint32_t length = 0;
    if (!ReadLength(header.lengthBytes, syntax.bigEndian, length)) return false;
    const int undefined = length == kUndefined ? 1 : 0;
    if (!header.outcomeKnown[undefined]) {
      DcmTag tag = ReadTag(group, number, code, noVR, syntax, nullptr);
      header.made[undefined] = Classify(tag, length, nullptr, nullptr);
      header.outcomeKnown[undefined] = true;
    }
    const Made made = header.made[undefined];
    if (made.outcome == Outcome::Leaf && top &&
        TopLeaf(DcmTagKey(group, number), made.ident, length))
      return true;
    return Follow(made, length, syntax);
  }

  // An element header whose reading depends on this item's private creators, or that is one.
  bool StepUnlearnt(uint16_t group, uint16_t number, const char* code, bool noVR) {
    Level& level = m_levels.back();
    const Syntax syntax = level.syntax;
    DcmTag tag = ReadTag(group, number, code, noVR, syntax, level.creators.get());
    uint32_t length = 0;
    if (!ReadLength(LengthBytes(tag.getEVR(), syntax), syntax.bigEndian, length)) return false;
    std::unique_ptr<DcmElement> element;
    const Made made = Classify(tag, length, level.creators.get(), &element);
    if (made.outcome == Outcome::Creator)
      return ReadCreator(*element, length, made.innerImplicit ? kImplicitLittle() : syntax);
    return Follow(made, length, syntax);
  }

  // The tag with the VR the toolkit reads it with: the code read in explicit VR (the dictionary's
  // in implicit VR), and a private creator's entry of the private dictionary in implicit VR.
  static DcmTag ReadTag(uint16_t group, uint16_t number, const char* code, bool noVR, Syntax syntax,
                        DcmPrivateTagCache* creators) {
    DcmTag tag(group, number);
    if (!syntax.implicit && !noVR) {
      DcmVR vr(code);
      if (!vr.isStandard() && tag == DCM_PixelData && std::strncmp(code, "OX", 2) == 0)
        vr.setVR(EVR_OW);
      tag.setVR(vr);
    }
    if (creators != nullptr && (group & 1) != 0 && number >= 0x1000) {
      if (const char* creator = creators->findPrivateCreator(tag)) {
        tag.setPrivateCreator(creator);
        if (syntax.implicit) tag.lookupVRinDictionary();
      }
    }
    return tag;
  }

  static uint8_t LengthBytes(DcmEVR evr, Syntax syntax) {
    if (syntax.implicit || evr == EVR_na) return 4;
    return DcmVR(evr).usesExtendedLengthEncoding() ? 6 : 2;
  }

  bool ReadLength(uint8_t bytes, bool big, uint32_t& length) {
    unsigned char field[6];
    if (!m_source.Read(field, bytes)) return false;
    length = bytes == 2 ? U16(field, big) : U32(field + (bytes == 6 ? 2 : 0), big);
    return true;
  }

  bool Follow(const Made& made, uint32_t length, Syntax syntax) {
    const Syntax inner = made.innerImplicit ? kImplicitLittle() : syntax;
    switch (made.outcome) {
      case Outcome::ItemEnd:
        return EndItem();
      case Outcome::Sequence:
        Push(LevelKind::Sequence, length == kUndefined ? kOpenEnd : m_source.Position() + length,
             inner);
        return true;
      case Outcome::Fragments:
        Push(LevelKind::Fragments, kOpenEnd, inner);
        return true;
      case Outcome::Leaf:
        return SkipValue(length);
      default:
        return false;
    }
  }

  // A private creator: its value decides the VR of the private elements after it (in implicit
  // VR, through the toolkit's private dictionary), so it is read and cached as the toolkit does.
  bool ReadCreator(DcmElement& element, uint32_t length, Syntax syntax) {
    Level& level = m_levels.back();
    if (length > kMaxCreatorLength) {
      m_unclassifiable = "it has a private creator of more than 64 KiB";
      return false;
    }
    std::vector<unsigned char> value(length + 2 - length % 2, 0);
    if (!m_source.Read(value.data(), length)) {
      m_overran = true;
      return false;
    }
    // The toolkit keeps the first of two creators of the same block.
    const uint32_t key = uint32_t(element.getGTag()) << 16 | element.getETag();
    if (std::find(level.reservations.begin(), level.reservations.end(), key) !=
        level.reservations.end())
      return true;
    level.reservations.push_back(key);
    if (!level.creators) level.creators = std::make_unique<DcmPrivateTagCache>();
    DcmInputBufferStream stream;
    stream.setBuffer(value.data(), static_cast<offile_off_t>(value.size()));
    stream.setEos();
    element.transferInit();
    const OFCondition read = element.read(stream, syntax.xfer, EGL_noChange, DCM_MaxReadLength);
    element.transferEnd();
    if (read.good()) level.creators->updateCache(&element);
    return true;
  }

  int32_t m_stopAbove;
  std::vector<Level> m_levels;
  int32_t m_sequences = 0;
  int32_t m_deepest = 0;
  bool m_overran = false;
  uint64_t m_headers = 0;
  bool m_tooManyElements = false;
  std::unordered_map<uint64_t, Header> m_headersSeen;
};

// The file meta information as the toolkit reads it: from its start (after "DICM", or at the
// file's start without a preamble) in the syntax its first bytes show, up to the end its group
// length gives, or while the elements are of group 0002 when it gives none. Its Transfer Syntax
// UID is kept as the toolkit looks it up.
class MetaWalk final : public NestingWalk {
 public:
  MetaWalk(ByteSource& source, Syntax syntax)
      : NestingWalk(source, syntax, 0), m_big(syntax.bigEndian) {}

  // The syntax the toolkit reads the data set in; EXS_Unknown when the meta information names
  // none it knows (the toolkit then guesses).
  E_TransferSyntax DataSetSyntax() const {
    if (!m_syntaxFound || m_syntaxTooLong) return EXS_Unknown;
    return DcmXfer(m_syntaxText.c_str()).getXfer();
  }

 protected:
  bool TopContinues() override {
    if (m_first) return true;
    if (m_bounded) return m_source.Position() < m_length;
    unsigned char group[2];
    return m_source.Peek(group, 2) &&
           ((group[0] == 0x02 && group[1] == 0x00) || (group[0] == 0x00 && group[1] == 0x02));
  }

  bool TopLeaf(const DcmTagKey& key, DcmEVR ident, uint32_t length) override {
    const bool first = m_first;
    m_first = false;
    if (first && key == DCM_FileMetaInformationGroupLength && length > 0) {
      if (ident != EVR_UL || length < 4) return false;
      unsigned char value[4];
      if (!m_source.Read(value, 4) || !m_source.Skip(length - 4)) return false;
      m_bounded = true;
      m_length = m_source.Position() + U32(value, m_big);
      return true;
    }
    if (key != DCM_TransferSyntaxUID || m_syntaxFound) return false;
    m_syntaxFound = true;
    if (ident != EVR_UI) {
      m_unclassifiable = "its Transfer Syntax UID is no UI element";
      return false;
    }
    // White space anywhere is dropped, and the text ends at its first zero byte.
    bool ended = false;
    unsigned char byte = 0;
    for (uint32_t i = 0; i < length; ++i) {
      if (!m_source.Read(&byte, 1)) return false;
      if (ended || std::strchr(" \t\n\v\f\r", byte) != nullptr) continue;
      if (byte == 0) {
        ended = true;
      } else if (m_syntaxText.size() < kMaxSyntaxText) {
        m_syntaxText.push_back(static_cast<char>(byte));
      } else {
        m_syntaxTooLong = true;
      }
    }
    return true;
  }

 private:
  bool m_big;
  bool m_first = true;
  bool m_bounded = false;
  uint64_t m_length = 0;
  bool m_syntaxFound = false;
  bool m_syntaxTooLong = false;
  std::string m_syntaxText;
};

// The walks of deflated data sets, which inflate the whole data set again.
FileMemo<DataSetWalk>& DeflatedWalks() {
  static FileMemo<DataSetWalk> memo;
  return memo;
}

DataSetWalk Walk(const std::string& path, int32_t stopAbove) {
  DataSetWalk result;
  FilePtr file(std::fopen(path.c_str(), "rb"));
  if (!file) return result;
  struct stat status {};
  if (fstat(fileno(file.get()), &status) != 0 || status.st_size <= 0) return result;
  const uint64_t size = static_cast<uint64_t>(status.st_size);
  uint64_t start = 0;
  char magic[4] = {};
  if (size >= kPart10Header && fseeko(file.get(), kPreamble, SEEK_SET) == 0 &&
      std::fread(magic, 1, 4, file.get()) == 4 && std::memcmp(magic, "DICM", 4) == 0)
    start = kPart10Header;

  // File meta information: present when its first two bytes are group 0002 in either order.
  E_TransferSyntax syntax = EXS_Unknown;
  {
    FileSource source(file.get(), size, start);
    unsigned char group[2];
    const bool meta =
        size - start >= kGroupLengthElement && source.Peek(group, 2) &&
        ((group[0] == 0x02 && group[1] == 0x00) || (group[0] == 0x00 && group[1] == 0x02));
    if (meta) {
      MetaWalk walk(source, SyntaxOf(GuessedSyntax(source)));
      if (walk.Run() > 0) {
        result.deepestNesting = 1;
        result.unclassifiable = "its file meta information holds sequences";
        return result;
      }
      if (!walk.Unclassifiable().empty() || walk.TooManyElements()) {
        result.unclassifiable = walk.Unclassifiable();
        result.tooManyElements = walk.TooManyElements();
        return result;
      }
      syntax = walk.DataSetSyntax();
      start = source.Offset();
    }
  }

  FileSource source(file.get(), size, start);
  if (syntax == EXS_Unknown) syntax = GuessedSyntax(source);
  const DcmXfer known(syntax);
  if (known.getStreamCompression() == ESC_unsupported) return result;
  if (known.getStreamCompression() == ESC_zlib) {
    // One identity of the file keys both the walk (with the depth it stops above) and the
    // measure (with the data set's start).
    const std::optional<FileIdentity> measured = IdentityOf(path, start);
    std::optional<FileIdentity> id = measured;
    if (id) id->extra ^= uint64_t(static_cast<uint32_t>(stopAbove)) << 32;
    if (id)
      if (const std::optional<DataSetWalk> walked = DeflatedWalks().Find(*id)) return *walked;
    // The inflated size decides before anything is walked or kept.
    const InflatedSize inflated = MeasureInflatedDataSet(measured, FileBytes(file.get(), start));
    if (inflated.bytes > kMaxInflatedDataSet) {
      result.inflatesPastLimit = true;
    } else {
      InflateSource inflatedSource(file.get(), start);
      NestingWalk walk(inflatedSource, SyntaxOf(syntax), stopAbove);
      result.deepestNesting = walk.Run();
      result.deflatedValuePastEnd = walk.Overran();
      result.unclassifiable = walk.Unclassifiable();
      result.tooManyElements = walk.TooManyElements();
    }
    if (id) DeflatedWalks().Remember(*id, result);
    return result;
  }
  NestingWalk walk(source, SyntaxOf(syntax), stopAbove);
  result.deepestNesting = walk.Run();
  result.unclassifiable = walk.Unclassifiable();
  result.tooManyElements = walk.TooManyElements();
  return result;
}

}  // namespace

DataSetWalk WalkDataSet(const std::string& path, int32_t stopAbove) {
  return Walk(path, stopAbove);
}

}  // namespace DicomCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
