#include "dataaccess/dicom/SequenceNesting.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "common/RegularFile.h"
#include "dataaccess/dicom/FileMemo.h"
#include "dataaccess/dicom/Inflater.h"
#include "image/ZDFileUtf8.h"
#include "dcmtk/dcmdata/dcdatset.h"
#include "dcmtk/dcmdata/dcdeftag.h"
#include "dcmtk/dcmdata/dcelem.h"
#include "dcmtk/dcmdata/dcfilefo.h"
#include "dcmtk/dcmdata/dcistrmb.h"
#include "dcmtk/dcmdata/dcistrmf.h"
#include "dcmtk/dcmdata/dcitem.h"
#include "dcmtk/dcmdata/dcmetinf.h"
#include "dcmtk/dcmdata/dcpcache.h"
#include "dcmtk/dcmdata/dcstack.h"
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
constexpr uint16_t kItemTagGroup = 0xFFFE;
constexpr uint16_t kItem = 0xE000;
constexpr uint16_t kItemEnd = 0xE00D;
constexpr uint16_t kSequenceEnd = 0xE0DD;
constexpr uint64_t kPreamble = 128;
constexpr uint64_t kPart10Header = 132;
// The toolkit reads a group length element of 12 bytes before it looks for meta information.
constexpr uint64_t kGroupLengthElement = 12;
// Private creators are read for the toolkit's VR lookup; real ones have at most 64 characters.
constexpr uint32_t kMaxCreatorLength = 1u << 16;
// A Transfer Syntax UID value longer than this names no syntax (the longest known has 22
// characters); the toolkit would load it whole to look it up.
constexpr uint32_t kMaxSyntaxLength = 1024;
// How far past the end the walk found for the file meta information the toolkit's reading of it
// is let see: far enough for any reading of the end that differs by a few elements, too short
// for a nesting that matters (16 bytes a level at least).
constexpr uint64_t kHeadSlack = 1024;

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

// The raw-deflated rest of a file, inflated a block at a time, counted up to a limit: past it
// the source ends, as if the data did.
class InflateSource final : public ByteSource {
 public:
  InflateSource(std::FILE* file, uint64_t start, uint64_t limit)
      : m_inflater(FileBytes(file, start)), m_limit(limit) {}

  // Inflates what the walk left, counting it: the whole stream's size, or the limit + 1.
  InflatedSize Finish() {
    while (Refill()) {
    }
    InflatedSize size;
    size.bytes = std::min(m_total, m_limit + 1);
    size.intact = m_total <= m_limit && m_inflater.Ended();
    return size;
  }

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
    m_next = 0;
    if (m_total > m_limit) {
      m_block.clear();
      return false;
    }
    m_block.resize(1u << 16);
    m_block.resize(m_inflater.Read(m_block.data(), m_block.size()));
    m_total += m_block.size();
    if (m_total > m_limit) m_block.clear();
    return !m_block.empty();
  }

  Inflater m_inflater;
  uint64_t m_limit;
  uint64_t m_total = 0;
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

// The toolkit's factory of elements for a tag and length, as its parser calls it: what it
// makes decides whether the value is parsed (a sequence, encapsulated pixel data) or not.
class ElementMaker : public DcmItem {
 public:
  static OFCondition Make(DcmElement*& element, DcmTag& tag, Uint32 length,
                          DcmPrivateTagCache* creators, OFBool& readAsUN) {
    return DcmItem::newDicomElement(element, tag, length, creators, readAsUN);
  }
  // The toolkit's guess of a stream's syntax from its first six bytes (which byte order gives a
  // tag its dictionary knows, whether a standard VR follows), as it guesses the syntax of file
  // meta information.
  static E_TransferSyntax Guess(ByteSource& source) {
    unsigned char head[6] = {};
    std::size_t count = sizeof head;
    while (count > 0 && !source.Peek(head, count)) --count;
    DcmInputBufferStream stream;
    stream.setBuffer(head, static_cast<offile_off_t>(count));
    stream.setEos();
    ElementMaker maker;
    return maker.checkTransferSyntax(stream);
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
  // Of an item: the highest tag read in it, once an element was.
  bool anyElement = false;
  uint32_t highestTag = 0;
  // Of an item: the private creators read in it.
  uint64_t creatorsRead = 0;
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
  // Elements found below a tag read before them in their item (or the data set).
  uint64_t OutOfOrder() const { return m_outOfOrder; }
  // True when the walk stopped at an item holding more than kMaxPrivateCreators creators.
  bool TooManyCreators() const { return m_tooManyCreators; }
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
    m_levels.push_back(Level{kind, end, syntax, nullptr, {}, false, 0, 0});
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
    if (U16(tag, big) != kItemTagGroup) return false;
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
    const bool noVR = group == kItemTagGroup && DcmTag(group, number).getEVR() == EVR_na;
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
    if (!InOrder(group, number, made.outcome)) return false;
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
    if (!InOrder(group, number, made.outcome)) return false;
    if (made.outcome == Outcome::Creator)
      return ReadCreator(*element, length, made.innerImplicit ? kImplicitLittle() : syntax,
                         !m_lastOutOfOrder);
    return Follow(made, length, syntax);
  }

  // Counts an element the toolkit inserts into the innermost item below a tag inserted before it
  // (an insertion that searches past every later tag); false past kMaxElementsOutOfOrder.
  bool InOrder(uint16_t group, uint16_t number, Outcome outcome) {
    m_lastOutOfOrder = false;
    if (outcome == Outcome::ItemEnd || outcome == Outcome::Stop) return true;
    Level& level = m_levels.back();
    const uint32_t key = uint32_t(group) << 16 | number;
    if (level.anyElement && key < level.highestTag) {
      m_lastOutOfOrder = true;
      return ++m_outOfOrder <= kMaxElementsOutOfOrder;
    }
    level.anyElement = true;
    level.highestTag = key;
    return true;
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
  // The toolkit caches the element its item's list stands at once the element is in: the
  // creator itself when it came in tag order, the item's last element when it came below it
  // (the list's sorted insertion moves to its end), which caches nothing new.
  bool ReadCreator(DcmElement& element, uint32_t length, Syntax syntax, bool inOrder) {
    Level& level = m_levels.back();
    if (length > kMaxCreatorLength) {
      m_unclassifiable = "it has a private creator of more than 64 KiB";
      return false;
    }
    if (++level.creatorsRead > kMaxPrivateCreators) {
      m_tooManyCreators = true;
      return false;
    }
    std::vector<unsigned char> value(length + 2 - length % 2, 0);
    if (!m_source.Read(value.data(), length)) {
      m_overran = true;
      return false;
    }
    if (!inOrder) return true;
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
  uint64_t m_outOfOrder = 0;
  bool m_lastOutOfOrder = false;
  bool m_tooManyCreators = false;
  std::unordered_map<uint64_t, Header> m_headersSeen;
};

// The file meta information as the toolkit reads it: from its start (after "DICM", or at the
// file's start without a preamble) in the syntax its first bytes show, up to the end its group
// length gives (added to the bytes of the group length element in 32 bits, as the toolkit adds
// them: a length that wraps ends the meta information early), or while the elements are of
// group 0002 when it gives none. The walk finds no sequence in it before the toolkit reads it;
// where the data set starts and in which syntax is then the toolkit's own finding.
class MetaWalk final : public NestingWalk {
 public:
  MetaWalk(ByteSource& source, Syntax syntax)
      : NestingWalk(source, syntax, 0), m_big(syntax.bigEndian) {}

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
      m_length = uint32_t(U32(value, m_big) + static_cast<uint32_t>(m_source.Position()));
      m_bounded = m_length != kUndefined && !dcmIgnoreFileMetaInformationGroupLength.get();
      return true;
    }
    if (key != DCM_TransferSyntaxUID || m_syntaxFound) return false;
    m_syntaxFound = true;
    if (ident != EVR_UI) {
      m_unclassifiable = "its Transfer Syntax UID is no UI element";
      return false;
    }
    if (length > kMaxSyntaxLength) {
      m_unclassifiable = "its Transfer Syntax UID is longer than any";
      return false;
    }
    return false;
  }

 private:
  bool m_big;
  bool m_first = true;
  bool m_bounded = false;
  uint32_t m_length = 0;
  bool m_syntaxFound = false;
};

// A file's bytes up to `cap`, as the toolkit's file streams read them (its own file producer
// underneath): the toolkit's reading of a file's head reads nothing past the cap, and tells
// whether it tried to.
class CappedProducer final : public DcmProducer {
 public:
  CappedProducer(const std::string& path, offile_off_t cap, offile_off_t size)
      : m_file(OFFilename(path.c_str())), m_cap(cap), m_size(size) {}
  OFBool good() const override { return m_file.good(); }
  OFCondition status() const override { return m_file.status(); }
  OFBool eos() override {
    if (m_position < m_cap) return m_file.eos();
    Reached();
    return OFTrue;
  }
  // What the file holds: the toolkit decides as it would on the whole file, and a read it then
  // makes past the cap is seen.
  offile_off_t avail() override { return m_file.avail(); }
  offile_off_t read(void* buffer, offile_off_t length) override {
    if (length > m_cap - m_position) Reached();
    const offile_off_t got = m_file.read(buffer, std::min(length, m_cap - m_position));
    m_position += got;
    return got;
  }
  offile_off_t skip(offile_off_t length) override {
    if (length > m_cap - m_position) Reached();
    const offile_off_t got = m_file.skip(std::min(length, m_cap - m_position));
    m_position += got;
    return got;
  }
  void putback(offile_off_t count) override {
    m_file.putback(count);
    m_position -= count;
  }
  // Whether the reading found the cap where the file goes on.
  bool CapReached() const { return m_capReached; }

 private:
  void Reached() {
    if (m_cap < m_size) m_capReached = true;
  }
  DcmFileProducer m_file;
  offile_off_t m_cap;
  offile_off_t m_size;
  offile_off_t m_position = 0;
  bool m_capReached = false;
};

struct CappedProducerHolder {
  CappedProducerHolder(const std::string& path, offile_off_t cap, offile_off_t size)
      : producer(path, cap, size) {}
  CappedProducer producer;
};

// The toolkit's input stream over a file's head. Long values are left in the file, as the
// toolkit leaves them when it reads from the file itself.
class HeadStream final : private CappedProducerHolder, public DcmInputStream {
 public:
  HeadStream(const std::string& path, offile_off_t cap, offile_off_t size)
      : CappedProducerHolder(path, cap, size), DcmInputStream(&producer), m_path(path) {}
  DcmInputStreamFactory* newFactory() const override {
    if (currentProducer() != &producer) return nullptr;
    return new DcmInputFileStreamFactory(OFFilename(m_path.c_str()), tell());
  }
  bool CapReached() const { return producer.CapReached(); }

 private:
  std::string m_path;
};

// Where the toolkit starts reading a file's data set and in which syntax, found by the toolkit's
// own reading of the file's head up to `cap`.
struct ToolkitHead {
  // False when the toolkit reads no data set (its reading of the meta information failed, or
  // the file ends with it).
  bool readsDataSet = false;
  uint64_t start = 0;
  E_TransferSyntax syntax = EXS_Unknown;
  std::string unclassifiable;
};

// The data set of a file the toolkit reads, reading nothing: it keeps where it starts and the
// syntax it is read in, which the toolkit's data set takes from the file's reading (the syntax
// the meta information names) as below.
class SyntaxProbe final : public DcmDataset {
 public:
  OFCondition readUntilTag(DcmInputStream& stream, const E_TransferSyntax xfer,
                           const E_GrpLenEncoding, const Uint32, const DcmTagKey&) override {
    if (stream.status().bad() || stream.eos()) return EC_EndOfStream;
    m_reached = true;
    m_start = static_cast<uint64_t>(stream.tell());
    const bool plain = xfer == EXS_Unknown || xfer == EXS_LittleEndianImplicit ||
                       xfer == EXS_LittleEndianExplicit || xfer == EXS_BigEndianExplicit ||
                       xfer == EXS_BigEndianImplicit;
    const bool guess = dcmAutoDetectDatasetXfer.get() ? plain : xfer == EXS_Unknown;
    m_syntax = guess ? checkTransferSyntax(stream) : xfer;
    return EC_Normal;
  }
  bool Reached() const { return m_reached; }
  uint64_t Start() const { return m_start; }
  E_TransferSyntax Syntax() const { return m_syntax; }

 private:
  bool m_reached = false;
  uint64_t m_start = 0;
  E_TransferSyntax m_syntax = EXS_Unknown;
};

ToolkitHead ReadToolkitHead(const std::string& path, uint64_t cap, uint64_t size) {
  ToolkitHead head;
  const auto limit = static_cast<offile_off_t>(cap);
  const auto whole = static_cast<offile_off_t>(size);
  const char* const past =
      "the toolkit reads its file meta information past where the walk found its end";
  // The meta information as the toolkit's file reading reads it first: where it ends.
  {
    HeadStream stream(path, limit, whole);
    if (!stream.good()) return head;
    DcmMetaInfo meta;
    meta.transferInit();
    const OFCondition read = meta.read(stream, EXS_Unknown, EGL_noChange, DCM_MaxReadLength);
    const bool ready = meta.transferState() == ERW_ready;
    meta.transferEnd();
    if (stream.CapReached()) {
      head.unclassifiable = past;
      return head;
    }
    if (read.bad() || !ready) return head;
    head.start = static_cast<uint64_t>(stream.tell());
    // The toolkit takes the first Transfer Syntax UID it finds for a UI element.
    DcmStack found;
    if (meta.search(DCM_TransferSyntaxUID, found).good() && found.top()->ident() != EVR_UI) {
      head.unclassifiable = "its Transfer Syntax UID is no UI element";
      return head;
    }
  }
  // The syntax: the toolkit's file reading hands the data set the one it looked up in the meta
  // information, at the data set's start; the data set keeps it or guesses one.
  HeadStream stream(path, limit, whole);
  auto* probe = new SyntaxProbe;
  DcmFileFormat file(probe, OFFalse);
  file.transferInit();
  file.readUntilTag(stream, EXS_Unknown, EGL_noChange, DCM_MaxReadLength);
  file.transferEnd();
  if (stream.CapReached()) {
    head.unclassifiable = past;
    return head;
  }
  if (!probe->Reached()) return head;
  head.start = probe->Start();
  head.syntax = probe->Syntax();
  head.readsDataSet = true;
  return head;
}

// The walks of deflated data sets, which inflate the whole data set again.
FileMemo<DataSetWalk>& DeflatedWalks() {
  static FileMemo<DataSetWalk> memo;
  return memo;
}

DataSetWalk Walk(const std::string& named, int32_t stopAbove) {
  DataSetWalk result;
  // Every reading below (this walk's, the toolkit's of the head, the identity's) opens the
  // descriptor's name, which leads to the regular file opened here.
  const RegularFile opened(named);
  if (!opened.IsOpen()) return result;
  const std::string path = opened.DescriptorPath();
  UniqueFile file(std::fopen(path.c_str(), "rb"));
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
  // No sequence may be in it: the toolkit's reading of it, next, would recurse into one.
  uint64_t metaEnd = start;
  {
    FileSource source(file.get(), size, start);
    unsigned char group[2];
    const bool meta =
        size - start >= kGroupLengthElement && source.Peek(group, 2) &&
        ((group[0] == 0x02 && group[1] == 0x00) || (group[0] == 0x00 && group[1] == 0x02));
    if (meta) {
      MetaWalk walk(source, SyntaxOf(ElementMaker::Guess(source)));
      if (walk.Run() > 0) {
        result.deepestNesting = 1;
        result.unclassifiable = "its file meta information holds sequences";
        return result;
      }
      result.elementsOutOfOrder = walk.OutOfOrder();
      if (!walk.Unclassifiable().empty() || walk.TooManyElements() || walk.TooManyCreators() ||
          walk.OutOfOrder() > kMaxElementsOutOfOrder) {
        result.unclassifiable = walk.Unclassifiable();
        result.tooManyElements = walk.TooManyElements();
        result.tooManyCreators = walk.TooManyCreators();
        return result;
      }
      metaEnd = source.Offset();
    }
  }
  // Where the data set starts and its syntax, as the toolkit finds them.
  const ToolkitHead head = ReadToolkitHead(path, std::min(size, metaEnd + kHeadSlack), size);
  if (!head.unclassifiable.empty()) {
    result.unclassifiable = head.unclassifiable;
    return result;
  }
  if (!head.readsDataSet) return result;
  start = head.start;
  const E_TransferSyntax syntax = head.syntax;
  const DcmXfer known(syntax);
  if (known.getStreamCompression() == ESC_unsupported) return result;
  const auto fill = [&result](const NestingWalk& walk) {
    result.unclassifiable = walk.Unclassifiable();
    result.tooManyElements = walk.TooManyElements();
    result.tooManyCreators = walk.TooManyCreators();
    result.elementsOutOfOrder += walk.OutOfOrder();
  };
  if (known.getStreamCompression() == ESC_zlib) {
    // One identity of the file keys both the walk (with the depth it stops above) and the
    // size (with the data set's start).
    const std::optional<FileIdentity> measured = IdentityOf(path, start);
    std::optional<FileIdentity> id = measured;
    if (id) id->extra ^= uint64_t(static_cast<uint32_t>(stopAbove)) << 32;
    if (id)
      if (const std::optional<DataSetWalk> walked = DeflatedWalks().Find(*id)) return *walked;
    // One inflation walks the data set and measures it: a data set known or found to inflate
    // past the limit is refused at once, and the size is kept for the own reader.
    const std::optional<InflatedSize> sized = KnownInflatedDataSet(measured);
    if (sized && sized->bytes > kMaxInflatedDataSet) {
      result.inflatesPastLimit = true;
    } else {
      InflateSource inflatedSource(file.get(), start, kMaxInflatedDataSet);
      NestingWalk walk(inflatedSource, SyntaxOf(syntax), stopAbove);
      result.deepestNesting = walk.Run();
      result.deflatedValuePastEnd = walk.Overran();
      fill(walk);
      const InflatedSize inflated = inflatedSource.Finish();
      RememberInflatedDataSet(measured, inflated);
      if (inflated.bytes > kMaxInflatedDataSet) {
        result = DataSetWalk();
        result.inflatesPastLimit = true;
      }
    }
    if (id) DeflatedWalks().Remember(*id, result);
    return result;
  }
  FileSource source(file.get(), size, start);
  NestingWalk walk(source, SyntaxOf(syntax), stopAbove);
  result.deepestNesting = walk.Run();
  fill(walk);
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
