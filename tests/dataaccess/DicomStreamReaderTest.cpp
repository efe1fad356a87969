// The program's own DICOM reader on made-up streams: encodings, the part-10 header, sequences,
// encapsulated pixel data, deflate, and streams whose lengths lie.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "DicomTestBytes.h"
#include "TestData.h"
#include "dataaccess/dicom/DicomVR.h"

using namespace dicomtest;

namespace {

// One reported event, reduced to what a test compares. In the expected lists kind 0 is a plain
// element, 1 a sequence, 2 an item, 3 the end of a sequence and 4 the end of an item.
struct Seen {
  int32_t kind;
  uint32_t tag;
  bool operator==(const Seen& other) const { return kind == other.kind && tag == other.tag; }
};

// Lets a failed comparison print kind and tag, the tag in hex; the stream is set back to decimal
// afterwards.
std::ostream& operator<<(std::ostream& out, const Seen& seen) {
  return out << "{" << seen.kind << ", " << std::hex << seen.tag << std::dec << "}";
}

// Records what the reader reports, then builds the tree as the adapter does.
class Recorder : public DicomDataStream::CallbackHandler {
 public:
  explicit Recorder(DicomDataSet* root) : m_fill(root) {}
  bool OnElement(DicomDataSetElement& element, DicomDataStream& stream) override {
    // Recorded before it is passed on, so an element that the tree refuses still shows up in seen.
    // The tree's answer goes back to the reader and decides whether it continues.
    seen.push_back({element.kind, element.GetTag()});
    return m_fill.OnElement(element, stream);
  }
  std::vector<Seen> seen;

 private:
  DicomDataSetFillCallback m_fill;
};

// The index counts 16-bit values, so index 1 takes bytes 2 and 3. Copying avoids an unaligned
// read. Neither a null element nor a value too short is caught here, so the element must exist and
// hold the bytes.
uint16_t U16At(const DicomDataSetElement* element, std::size_t index = 0) {
  uint16_t value = 0;
  std::memcpy(&value, element->value.GetData() + index * 2, 2);
  return value;
}

TEST(ReadUInt32, HostOrderOrReversed) {
  const unsigned char bytes[] = {0x08, 0x00, 0x00, 0x00};
  // The same four bytes give 8 when taken as they lie and 0x08000000, which is 134217728, when
  // reversed.
  EXPECT_EQ(ReadUInt32(bytes, true), 8u);
  EXPECT_EQ(ReadUInt32(bytes, false), 134217728u);
}

TEST(IsDicomFile, PreambleOrRawGroupLength) {
  const std::string dir = zdtest::MakeTempDir();
  // The temporary stream is closed at the end of its statement, so the file is complete before its
  // path is handed to the check.
  auto write = [&](const std::string& name, const std::string& bytes) {
    std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
    return dir + "/" + name;
  };
  const std::string part10 = Part10(kExplicitLE, std::string());
  EXPECT_TRUE(IsDicomFile(write("part10", part10), false));
  EXPECT_FALSE(IsDicomFile(write("empty", ""), true));
  // 131 bytes are one short of the 128-byte preamble plus the four letters "DICM".
  EXPECT_FALSE(IsDicomFile(write("short", part10.substr(0, 131)), true));
  // A raw data set is accepted just when the second argument allows it, as the two checks on this
  // file show. The 140 spaces take the file past 132 bytes, so its size cannot be the reason for
  // an answer.
  const std::string raw8 = DicomBytes().Implicit(0x0008, 0x0000, DicomBytes().U32(8).str()).str();
  EXPECT_TRUE(IsDicomFile(write("raw8", raw8 + std::string(140, ' ')), true));
  EXPECT_FALSE(IsDicomFile(dir + "/raw8", false));
  const std::string raw2 = DicomBytes().Raw(std::string("\x02\x00\x00\x00", 4)).str();
  EXPECT_TRUE(IsDicomFile(write("raw2", raw2 + std::string(140, ' ')), true));
  // A path that does not exist gives false, not an exception.
  EXPECT_FALSE(IsDicomFile(dir + "/missing", true));
}

TEST(DicomReader, ImplicitDataSetAfterExplicitMeta) {
  DicomBytes body;
  body.Implicit(0x0008, 0x0060, "CT").Implicit(0x0028, 0x0010, body.U16Value(512));
  // The meta header is explicit although the syntax it names is implicit, so the reader has to
  // change its decoding between the two parts.
  MemoryRead read(Part10(kImplicitLE, body.str()));
  ASSERT_TRUE(read.Fill());
  const DicomDataSetElement* syntax = read.root.Find(TagOf(0x0002, 0x0010));
  ASSERT_NE(syntax, nullptr);
  EXPECT_EQ(syntax->vrIndex, VRIndex::UI);
  const DicomDataSetElement* rows = read.root.Find(TagOf(0x0028, 0x0010));
  ASSERT_NE(rows, nullptr);
  EXPECT_EQ(rows->vrIndex, VRIndex::US);  // from the dictionary
  EXPECT_EQ(U16At(rows), 512);
  EXPECT_EQ(ValueOf(read.root.Find(TagOf(0x0008, 0x0060))), "CT");
  EXPECT_EQ(read.root.GetCount(), 5u);  // three meta elements and two of the data set
}

TEST(DicomReader, BigEndianNumbersAreReversedAndBytesKept) {
  // This writer produces big endian bytes, and its U16Value and U32Value follow the same order.
  // The elements cover widths of 2, 4 and 8 bytes along with text and byte data, which must not be
  // reversed.
  DicomBytes body(true);
  body.Explicit(0x0008, 0x0060, "CS", "MR")
      .Explicit(0x0018, 0x9089, "FD", std::string("\x3F\xF8\x00\x00\x00\x00\x00\x00", 8))  // 1.5
      .Explicit(0x0028, 0x0010, "US", body.U16Value(0x0102))
      .Explicit(0x0028, 0x0106, "SS", body.U16Value(0xFFFE))
      .Explicit(0x0029, 0x1001, "UL", body.U32Value(0x01020304))
      .Explicit(0x0029, 0x1002, "OB", "\x01\x02\x03\x04")
      .Explicit(0x0029, 0x1003, "UV", std::string("\x00\x00\x00\x00\x00\x00\x01\x02", 8))
      .Explicit(0x7FE0, 0x0010, "OW", "\x12\x34\x56\x78");
  MemoryRead read(Part10(kExplicitBE, body.str()));
  ASSERT_TRUE(read.Fill());
  double fd = 0;
  std::memcpy(&fd, read.root.Find(TagOf(0x0018, 0x9089))->value.GetData(), 8);
  EXPECT_EQ(fd, 1.5);
  EXPECT_EQ(U16At(read.root.Find(TagOf(0x0028, 0x0010))), 0x0102);
  // 0xFFFE read as a signed 16-bit number is -2; with the bytes left unreversed it would be
  // 0xFEFF, or -257.
  EXPECT_EQ(static_cast<int16_t>(U16At(read.root.Find(TagOf(0x0028, 0x0106)))), -2);
  EXPECT_EQ(ReadUInt32(read.root.Find(TagOf(0x0029, 0x1001))->value.GetData(), true), 0x01020304u);
  EXPECT_EQ(ValueOf(read.root.Find(TagOf(0x0029, 0x1002))), "\x01\x02\x03\x04");
  // The eight bytes are reversed as one unit: 00 ... 01 02 becomes 02 01 ... 00. Swapping pairs or
  // halves would leave the two set bytes elsewhere.
  EXPECT_EQ(ValueOf(read.root.Find(TagOf(0x0029, 0x1003))),
            std::string("\x02\x01\x00\x00\x00\x00\x00\x00", 8));
  EXPECT_EQ(ValueOf(read.root.Find(TagOf(0x0008, 0x0060))), "MR");
  // Pixel Data stays in the file, marked for swapping when it is read.
  const DicomDataSetElement* pixels = read.root.Find(TagOf(0x7FE0, 0x0010));
  ASSERT_NE(pixels, nullptr);
  EXPECT_EQ(pixels->value.GetSize(), 0u);
  EXPECT_EQ(pixels->length, 4u);
  EXPECT_TRUE(pixels->bigEndian);
  // The four pixel bytes end the stream, so their position is its size less 4.
  EXPECT_EQ(pixels->valuePosition, static_cast<int64_t>(read.memory->GetSize() - 4));
}

TEST(DicomReader, RawDataSetOfGroup0008IsImplicitFromOffsetZero) {
  DicomBytes raw;
  // There is no preamble here; the first tag lies at offset 0. The group length 10 matches the one
  // element that follows, an 8-byte header and the 2 bytes of "CT".
  raw.Implicit(0x0008, 0x0000, raw.U32Value(10)).Implicit(0x0008, 0x0060, "CT");
  MemoryRead read(raw.str());
  ASSERT_TRUE(read.Fill());
  EXPECT_EQ(ValueOf(read.root.Find(TagOf(0x0008, 0x0060))), "CT");

  DicomBytes meta;
  meta.Implicit(0x0002, 0x0000, meta.U32Value(10)).Implicit(0x0008, 0x0060, "CT");
  // The same layout starting with group 0002 is refused by the reader, although IsDicomFile lets a
  // raw start with that group pass.
  MemoryRead refused(meta.str());
  EXPECT_FALSE(refused.Fill());
}

TEST(DicomReader, HeaderFailures) {
  DicomBytes body;
  // The body is valid throughout, so a failure in the first checks comes from the header.
  body.Explicit(0x0008, 0x0060, "CS", "CT");
  // Unknown transfer syntax, and one that is empty.
  EXPECT_FALSE(MemoryRead(Part10("1.2.3.4", body.str())).Fill());
  EXPECT_FALSE(MemoryRead(Part10("", body.str())).Fill());
  // An encapsulated syntax keeps the data set explicit little endian.
  MemoryRead jpeg(Part10(kJpegBaseline, body.str()));
  EXPECT_TRUE(jpeg.Fill());
  EXPECT_EQ(jpeg.stream->GetEncoding(), DicomEncoding::ExplicitLittleEndian);
  // Neither "DICM" nor a first group 0008.
  EXPECT_FALSE(MemoryRead(std::string(200, '\x01')).Fill());
}

TEST(DicomReader, SequencesOfDefinedLengthEndingTogetherReportItemFirst) {
  // Built from the inside out, because a defined length has to be known before its header is
  // written.
  DicomBytes inner;
  inner.Implicit(0x0008, 0x1155, "1.2");
  DicomBytes innerItem;
  innerItem.Item(static_cast<uint32_t>(inner.size())).Raw(inner.str());
  DicomBytes innerSequence;
  innerSequence.Implicit(0x0008, 0x1140, innerItem.str());
  DicomBytes outerItem;
  outerItem.Item(static_cast<uint32_t>(innerSequence.size())).Raw(innerSequence.str());
  DicomBytes raw;
  // The group length says 0 although more of group 0008 follows. The read must still succeed, so
  // this number does not bound the group.
  raw.Implicit(0x0008, 0x0000, raw.U32Value(0))
      .Implicit(0x0008, 0x1115, outerItem.str())
      .Implicit(0x0010, 0x0010, "Doe^John");
  MemoryRead read(raw.str());
  Recorder recorder(&read.root);
  ASSERT_TRUE(read.Read(recorder));
  // The innermost element is the last content of two items and two sequences, which therefore end
  // at the same byte. With defined lengths no delimiter is in the stream; the reader reports the
  // ends itself, with tag 0, from the inside out and the item before its sequence. The patient
  // name then has to land in the root again.
  const std::vector<Seen> expected = {{0, TagOf(0x0008, 0x0000)},
                                      {1, TagOf(0x0008, 0x1115)},
                                      {2, TagOf(0xFFFE, 0xE000)},
                                      {1, TagOf(0x0008, 0x1140)},
                                      {2, TagOf(0xFFFE, 0xE000)},
                                      {0, TagOf(0x0008, 0x1155)},
                                      {4, 0},
                                      {3, 0},
                                      {4, 0},
                                      {3, 0},
                                      {0, TagOf(0x0010, 0x0010)}};
  EXPECT_EQ(recorder.seen, expected);
  auto* outer = static_cast<DicomDataSetSequenceElement*>(read.root.Find(TagOf(0x0008, 0x1115)));
  ASSERT_EQ(outer->GetItemCount(), 1u);
  auto* nested =
      static_cast<DicomDataSetSequenceElement*>(outer->GetItem(0)->Find(TagOf(0x0008, 0x1140)));
  ASSERT_NE(nested, nullptr);
  EXPECT_EQ(ValueOf(nested->GetItem(0)->Find(TagOf(0x0008, 0x1155))), "1.2");
  EXPECT_EQ(ValueOf(read.root.Find(TagOf(0x0010, 0x0010))), "Doe^John");
}

TEST(DicomReader, EncapsulatedPixelDataKeepsItsPositionAndSkipsTheFragments) {
  DicomBytes body;
  // The first item is a basic offset table of 4 bytes, followed by fragments of 6 and 2 bytes. The
  // closing element after the delimiter shows whether the skipping ended at the right byte.
  body.Explicit(0x0028, 0x0010, "US", body.U16Value(2))
      .Explicit(0x7FE0, 0x0010, "OB", "", kUndefined)
      .Item(4)
      .U32(0)
      .Item(6)
      .Raw("abcdef")
      .Item(2)
      .Raw("gh")
      .SequenceEnd()
      .Explicit(0xFFFA, 0xFFFA, "OB", "");
  // Kept as a string so that the recorded position can be checked against the raw bytes.
  const std::string file = Part10(kJpegBaseline, body.str());
  MemoryRead read(file);
  Recorder recorder(&read.root);
  ASSERT_TRUE(read.Read(recorder));
  // The state for fragments must be left once the delimiter is read, or the element after it would
  // be refused.
  EXPECT_FALSE(read.stream->IsInFragments());
  const DicomDataSetElement* pixels = read.root.Find(TagOf(0x7FE0, 0x0010));
  ASSERT_NE(pixels, nullptr);
  EXPECT_EQ(pixels->kind, DicomElementKind::Element);
  EXPECT_TRUE(pixels->HasUndefinedLength());
  EXPECT_EQ(pixels->value.GetSize(), 0u);
  // FE FF 00 E0 is the tag (FFFE,E000) in little endian, so the position points at the header of
  // the first item, not at its content.
  EXPECT_EQ(file.substr(static_cast<std::size_t>(pixels->valuePosition), 4),
            std::string("\xFE\xFF\x00\xE0", 4));
  EXPECT_NE(read.root.Find(TagOf(0xFFFA, 0xFFFA)), nullptr);
  // Three fragments, each an item and its end, then the delimitation; nothing entered the tree.
  int items = 0;
  for (const Seen& seen : recorder.seen) items += seen.kind == DicomElementKind::Item;
  EXPECT_EQ(items, 3);
  // Three meta elements plus the rows, the pixel data and the closing element.
  EXPECT_EQ(read.root.GetCount(), 3u + 3u);
}

TEST(DicomReader, AnythingButFragmentsInsideEncapsulatedPixelDataFails) {
  DicomBytes body;
  // A normal element stands where the next fragment or the delimiter must come. The delimiter that
  // follows does not rescue the read.
  body.Explicit(0x7FE0, 0x0010, "OB", "", kUndefined)
      .Item(0)
      .Explicit(0x0008, 0x0060, "CS", "CT")
      .SequenceEnd();
  EXPECT_FALSE(MemoryRead(Part10(kJpegBaseline, body.str())).Fill());
  DicomBytes unclosed;
  // Both fragments are whole, yet the stream ends without the delimiter, and that alone must fail.
  unclosed.Explicit(0x7FE0, 0x0010, "OB", "", kUndefined).Item(0).Item(2).Raw("ab");
  EXPECT_FALSE(MemoryRead(Part10(kJpegBaseline, unclosed.str())).Fill());
}

// A private sequence of undefined length in implicit VR: the dictionary does not know its tag,
// but its undefined length makes it a sequence.
TEST(DicomReader, UndefinedLengthPrivateElementIsReadAsASequence) {
  DicomBytes raw;
  raw.Implicit(0x0008, 0x0000, raw.U32Value(0))
      .Implicit(0x0009, 0x0010, "ACME")
      .Implicit(0x0009, 0x1010, "", kUndefined)
      .Item(kUndefined)
      .Implicit(0x0010, 0x0010, "Doe^Jane")
      .ItemEnd()
      .Item(kUndefined)
      .ItemEnd()
      .SequenceEnd()
      .Implicit(0x0010, 0x0020, "ID42");
  MemoryRead read(raw.str());
  ASSERT_TRUE(read.Fill());
  auto* sequence =
      dynamic_cast<DicomDataSetSequenceElement*>(read.root.Find(TagOf(0x0009, 0x1010)));
  ASSERT_NE(sequence, nullptr);
  // The second item opens and closes with nothing inside; it must still count as an item, with an
  // empty data set.
  ASSERT_EQ(sequence->GetItemCount(), 2u);
  EXPECT_EQ(ValueOf(sequence->GetItem(0)->Find(TagOf(0x0010, 0x0010))), "Doe^Jane");
  EXPECT_EQ(sequence->GetItem(1)->GetCount(), 0u);
  // Found in the root, which shows that the sequence was closed and the element did not end up in
  // its last item.
  EXPECT_EQ(ValueOf(read.root.Find(TagOf(0x0010, 0x0020))), "ID42");
}

// UN of undefined length holds implicit VR little endian; explicit VR resumes after it.
TEST(DicomReader, UndefinedLengthUNSequenceIsImplicitInside) {
  DicomBytes body;
  body.Explicit(0x0009, 0x0010, "LO", "ACME")
      .Explicit(0x0009, 0x1010, "UN", "", kUndefined)
      .Item(kUndefined)
      .Implicit(0x0028, 0x0010, body.U16Value(7))
      .ItemEnd()
      .SequenceEnd()
      .Explicit(0x0010, 0x0020, "LO", "ID42");
  MemoryRead read(Part10(kExplicitLE, body.str()));
  ASSERT_TRUE(read.Fill());
  auto* sequence =
      dynamic_cast<DicomDataSetSequenceElement*>(read.root.Find(TagOf(0x0009, 0x1010)));
  ASSERT_NE(sequence, nullptr);
  ASSERT_EQ(sequence->GetItemCount(), 1u);
  const DicomDataSetElement* rows = sequence->GetItem(0)->Find(TagOf(0x0028, 0x0010));
  ASSERT_NE(rows, nullptr);
  // The item states no VR, so US can come just from the dictionary. Read as explicit, the two
  // length bytes would have been taken for a VR.
  EXPECT_EQ(rows->vrIndex, VRIndex::US);
  EXPECT_EQ(U16At(rows), 7);
  EXPECT_EQ(ValueOf(read.root.Find(TagOf(0x0010, 0x0020))), "ID42");
}

// Newer VRs than the dictionary's table have a 4-byte length; reading them with 2 would lose
// the place in the stream.
TEST(DicomReader, VRsOutsideTheTableUseTheirOwnLengthLayout) {
  DicomBytes body;
  body.Explicit(0x0008, 0x0119, "UC", "a long code value")
      .Explicit(0x0008, 0x0120, "UR", "http://x ")
      .Explicit(0x0029, 0x1001, "OD", std::string(8, '\0'))
      .Explicit(0x0029, 0x1002, "OL", std::string(4, '\0'))
      .Explicit(0x0029, 0x1003, "OV", std::string(8, '\0'))
      .Explicit(0x0029, 0x1004, "SV", std::string(8, '\0'))
      .Explicit(0x0029, 0x1005, "UV", std::string(8, '\0'))
      .Explicit(0x0010, 0x0020, "LO", "ID42");
  MemoryRead read(Part10(kExplicitLE, body.str()));
  ASSERT_TRUE(read.Fill());
  const DicomDataSetElement* code = read.root.Find(TagOf(0x0008, 0x0119));
  ASSERT_NE(code, nullptr);
  // A VR that the table does not know gets the index Unknown, but its value is kept in full.
  EXPECT_EQ(code->vrIndex, VRIndex::Unknown);
  EXPECT_EQ(ValueOf(code), "a long code value");
  // The last element is the witness for the whole row: one wrong length layout before it would
  // shift the stream and lose this tag.
  EXPECT_EQ(ValueOf(read.root.Find(TagOf(0x0010, 0x0020))), "ID42");
}

TEST(DicomReader, UsOrSsIsSignedWhenPixelRepresentationSaysSoInImplicitVR) {
  for (uint16_t representation : {0, 1}) {
    DicomBytes raw;
    // Pixel Representation comes first in tag order, so it is known when the two ambiguous
    // elements arrive. 0xFC18 means 64536 as US and -1000 as SS, so the wrong choice would change
    // the number a user of the value sees.
    raw.Implicit(0x0008, 0x0000, raw.U32Value(0))
        .Implicit(0x0028, 0x0103, raw.U16Value(representation))
        .Implicit(0x0028, 0x0106, raw.U16Value(0xFC18))
        .Implicit(0x0028, 0x0120, raw.U16Value(0xFC18));
    MemoryRead read(raw.str());
    ASSERT_TRUE(read.Fill());
    const int32_t expected = representation == 1 ? VRIndex::SS : VRIndex::US;
    EXPECT_EQ(read.root.Find(TagOf(0x0028, 0x0106))->vrIndex, expected) << representation;
    EXPECT_EQ(read.root.Find(TagOf(0x0028, 0x0120))->vrIndex, expected) << representation;
  }
}

TEST(DicomReader, LengthsPastTheEndOrTheirItemFail) {
  struct Case {
    const char* what;
    std::string body;
  };
  DicomBytes pastEnd;
  // The last argument replaces the true length: two bytes are written, but nearly 2 GiB are
  // claimed.
  pastEnd.Explicit(0x0008, 0x0060, "UT", "CT", 0x7FFFFFF0u);
  DicomBytes pixelsPastEnd;
  // Pixel data is skipped and not loaded, so its length needs a check of its own: 8192 bytes
  // claimed, 16 present.
  pixelsPastEnd.Explicit(0x7FE0, 0x0010, "OW", std::string(16, '\0'), 8192);
  DicomBytes pastItem;
  // The sequence length 18 is an 8-byte item header plus 10 bytes of content. The element inside
  // needs 8 + 7 = 15, so it runs 5 bytes past its item. The bytes do exist in the stream, so a
  // check against the end of the stream alone would miss this.
  pastItem.Explicit(0x0008, 0x1115, "SQ", "", 18)
      .Item(10)
      .Explicit(0x0008, 0x1155, "UI", "1.2.3.4", 7)
      .Raw("5")
      .Explicit(0x0010, 0x0020, "LO", "ID");
  DicomBytes itemPastSequence;
  // The sequence has room for the 8-byte item header and no more, while the item claims another 16
  // bytes.
  itemPastSequence.Explicit(0x0008, 0x1115, "SQ", "", 8)
      .Item(16)
      .Explicit(0x0008, 0x1155, "UI", "1.2.3.4.");
  DicomBytes cutInside;
  // Three bytes of a four-byte tag: leftover bytes must not pass for a proper end of the data.
  cutInside.Explicit(0x0008, 0x0060, "CS", "CT").Raw(std::string("\x10\x00\x10", 3));
  DicomBytes fragmentPastEnd;
  // A fragment claims 1 GiB and has two bytes, so lengths are checked during the skipping of
  // fragments too.
  fragmentPastEnd.Explicit(0x7FE0, 0x0010, "OB", "", kUndefined)
      .Item(0)
      .Item(0x40000000u)
      .Raw("ab");
  const Case cases[] = {
      {"value past the end", pastEnd.str()},
      {"skipped pixel data past the end", pixelsPastEnd.str()},
      {"element past its item", pastItem.str()},
      {"item past its sequence", itemPastSequence.str()},
      {"file cut inside a tag", cutInside.str()},
      {"fragment past the end", fragmentPastEnd.str()},
  };
  for (const Case& c : cases)
    EXPECT_FALSE(MemoryRead(Part10(kExplicitLE, c.body)).Fill()) << c.what;
}

TEST(DicomReader, DuplicateTagsAndStrayDelimitationsFail) {
  DicomBytes twice;
  // The second value is neither taken nor dropped in silence; the repeated tag makes the read
  // fail.
  twice.Explicit(0x0008, 0x0060, "CS", "CT").Explicit(0x0008, 0x0060, "CS", "MR");
  EXPECT_FALSE(MemoryRead(Part10(kExplicitLE, twice.str())).Fill());
  DicomBytes strayItem;
  // An item with no sequence open.
  strayItem.Explicit(0x0008, 0x0060, "CS", "CT").Item(0);
  EXPECT_FALSE(MemoryRead(Part10(kExplicitLE, strayItem.str())).Fill());
  DicomBytes strayEnd;
  strayEnd.Explicit(0x0008, 0x0060, "CS", "CT").SequenceEnd();
  EXPECT_FALSE(MemoryRead(Part10(kExplicitLE, strayEnd.str())).Fill());
  DicomBytes unclosed;
  // Undefined lengths need their delimiters, so the end of the stream inside an open item is an
  // error and does not close it.
  unclosed.Explicit(0x0008, 0x1115, "SQ", "", kUndefined).Item(kUndefined);
  EXPECT_FALSE(MemoryRead(Part10(kExplicitLE, unclosed.str())).Fill());
}

TEST(DicomReader, DeflatedDataSetIsInflatedFirst) {
  DicomBytes body;
  body.Explicit(0x0008, 0x0060, "CS", "SR")
      .Explicit(0x0010, 0x0010, "PN", "Doe^John")
      .Explicit(0x7FE0, 0x0010, "OB", "PIXELS");
  // Just the data set is compressed. The meta header stays plain, since the reader must learn the
  // syntax from it before it can inflate anything.
  const std::string file = Part10(kDeflatedLE, RawDeflate(body.str()));
  MemoryRead read(file);
  ASSERT_TRUE(read.Fill());
  EXPECT_EQ(ValueOf(read.root.Find(TagOf(0x0010, 0x0010))), "Doe^John");
  // Positions of the data set lie in the inflated bytes, where later reads look for them.
  const DicomDataSetElement* pixels = read.root.Find(TagOf(0x7FE0, 0x0010));
  ASSERT_NE(pixels, nullptr);
  ZenaraDental::DataModule::IDataStream* inflated = read.stream->GetStream();
  // After inflating, GetStream gives a different stream from the one passed in. A position from
  // the tree used on the original bytes would point into compressed data.
  ASSERT_NE(inflated, read.memory.get());
  unsigned char bytes[6] = {};
  ASSERT_TRUE(inflated->Seek(pixels->valuePosition));
  ASSERT_TRUE(inflated->Read(bytes, 6));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 6), "PIXELS");

  std::string corrupt = Part10(kDeflatedLE, RawDeflate(body.str()));
  // Five bytes fewer leave the compressed stream without its proper end, so the read must fail
  // even if much of the data could be inflated.
  corrupt.resize(corrupt.size() - 5);
  EXPECT_FALSE(MemoryRead(corrupt).Fill());
  // The header promises deflate, but the body is plain.
  EXPECT_FALSE(MemoryRead(Part10(kDeflatedLE, body.str())).Fill());
}

TEST(DicomReader, HandlerRefusalStopsTheRead) {
  DicomBytes body;
  body.Explicit(0x0008, 0x0060, "CS", "CT");
  // The base handler, used as it is, refuses, so a handler has to override OnElement to let a read
  // go on.
  DicomDataStream::CallbackHandler refusing;
  MemoryRead read(Part10(kExplicitLE, body.str()));
  EXPECT_FALSE(read.Read(refusing));
  // With no data set to fill, the callback must refuse the element instead of writing through the
  // null pointer. A fresh MemoryRead is used because the first one has already consumed part of
  // its stream.
  DicomDataSetFillCallback noTarget(nullptr);
  MemoryRead again(Part10(kExplicitLE, body.str()));
  EXPECT_FALSE(again.Read(noTarget));
}

}  // namespace
