// The typed element readers: values of every kind read by attribute from real files through
// the own-reader adapter, compared with what DCMTK reads from the same files; signed US-or-SS
// values; pixel frames and look-up tables; sequences; and the value states the readers leave.
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dctk.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DicomTestFrames.h"
#include "ElementWriterTestAdapter.h"
#include "TestData.h"
#include "dataaccess/elementio/ElementIOAttributeIds.h"
#include "dataaccess/fileadapter/ZediduFileDataAdapter.h"
#include "datamodel/ModalityImageRows.h"

namespace {

using zdtest::AttributeIdOfTag;

using namespace zdtest;
namespace Id = ElementIOAttributeId;

// Holds the adapter's typed reads against what DCMTK finds in the same file. BothReaders loads a
// file into both libraries; CheckFile then walks the table from Checks, settles absent and empty
// elements itself and hands the others to the row's lambda, which reads through Read. Pixel tests
// take the geometry from the adapter first, because the frame count and size must be passed to the
// frame read. Sequence tests pass a found element on as the parent of the next read. The last
// tests write into a MemoryDicomAdapter and read back, so they need no file.
DcmTagKey Key(uint32_t tag) {
  return DcmTagKey(tag >> 16, tag & 0xFFFF);
}

// Takes off trailing blanks and nulls and leading blanks: a 12 between blanks becomes a bare 12,
// and a text of blanks becomes empty. The empty test comes first in both loops because back() and
// front() need a character.
std::string TrimmedBothEnds(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
  while (!text.empty() && text.front() == ' ') text.erase(text.begin());
  return text;
}

// A loaded own-reader adapter with the file's Specific Character Set in force, as a fill makes
// it, beside DCMTK's data set of the same file (converted to UTF-8 when `utf8`).
struct BothReaders {
  BothReaders(const std::string& path, bool utf8 = false) : adapter(path) {
    loaded = adapter.LoadFile() && file.loadFile(path.c_str()).good();
    if (!loaded) return;
    MultiCharSetDataType characterSet;
    // The set must be in the adapter before texts and names are read, as they are decoded by it.
    adapter.ReadElement(AttributeIdOfTag(0x00080005), characterSet, nullptr);
    adapter.SetCharacterSet(characterSet);
    // Only DCMTK's copy is converted; the adapter has loaded the file itself and still reads the
    // original bytes.
    if (utf8) converted = file.convertToUTF8().good();
  }
  DcmItem& Data() { return *file.getDataset(); }
  DcmItem& Meta() { return *file.getMetaInfo(); }
  // The element's values in DCMTK, each trimmed; none when absent.
  std::vector<std::string> Values(uint32_t tag) {
    // DCMTK keeps group 0002 apart in the meta header, so these tags must be looked up there:
    // 0x00020010 >> 16 is 0x0002.
    DcmItem& item = (tag >> 16) == 0x0002 ? Meta() : Data();
    DcmElement* element = nullptr;
    std::vector<std::string> values;
    if (item.findAndGetElement(Key(tag), element).bad() || element == nullptr) return values;
    for (unsigned long i = 0; i < element->getVM(); ++i) {
      OFString value;
      element->getOFString(value, i);
      values.push_back(TrimmedBothEnds(value.c_str()));
    }
    // An element without a value has a VM of 0, so the loop adds nothing. One empty string marks
    // it as present, whereas an empty vector means absent; CheckFile relies on the difference.
    if (values.empty()) values.push_back(std::string());
    return values;
  }

  ZediduFileDataAdapter adapter;
  DcmFileFormat file;
  bool loaded = false;
  bool converted = false;
};

// One attribute read through one value type, checked against DCMTK's values of it.
struct Check {
  uint32_t tag;
  // CheckFile calls this only when DCMTK has found the element, so expected[0] exists.
  std::function<void(BothReaders&, int32_t id, const std::vector<std::string>& expected)> test;
};

// Reads into a fresh value and expects both success and the present mark. These are EXPECT checks,
// because gtest's ASSERT macros can't be used in a function that returns a value; after a failure
// the value is returned as it is.
template <class Value>
Value Read(BothReaders& both, int32_t id) {
  Value value = EmptyCodecValue<Value>();
  EXPECT_TRUE(both.adapter.ReadElement(id, value, nullptr));
  EXPECT_TRUE(value.IsPresent());
  return value;
}

// Builds the row for a coded type. Comparing GetCode with DCMTK's text covers codes the
// enumeration lacks as well, since those keep their text.
template <class Code>
Check CodeCheck(uint32_t tag) {
  return {tag, [](BothReaders& both, int32_t id, const std::vector<std::string>& expected) {
            EXPECT_EQ(Read<Code>(both, id).GetCode(), expected[0]);
          }};
}

double Number(const std::string& text) {
  return std::strtod(text.c_str(), nullptr);
}

// The table is built on the first call and shared afterwards. The lambdas may use ASSERT because
// they return nothing, but it leaves just the lambda, and CheckFile goes on with the next row.
const std::vector<Check>& Checks() {
  static const std::vector<Check> checks = {
      CodeCheck<CodecValue::ModalityCode>(0x00080060),
      CodeCheck<CodecValue::SexCode>(0x00100040),
      CodeCheck<CodecValue::PhotometricInterpretationCode>(0x00280004),
      CodeCheck<CodecValue::PatientPositionCode>(0x00185100),
      {0x00020010,
       [](BothReaders& both, int32_t id, const std::vector<std::string>& expected) {
         EXPECT_EQ(Read<CodecValue::TransferSyntaxCode>(both, id).GetValue(),
                   TransferSyntax::FromCode(expected[0]));
       }},
      {0x00080016,
       [](BothReaders& both, int32_t id, const std::vector<std::string>& expected) {
         const CodecValue::SOPClassCode sopClass = Read<CodecValue::SOPClassCode>(both, id);
         EXPECT_EQ(sopClass.GetValue(), SOPClass::FromCode(expected[0]));
         // The equality above would also hold if both sides fell back to the value for an empty
         // code; this rules that out.
         EXPECT_NE(sopClass.GetValue(), SOPClass::FromCode(""));
       }},
      {0x00080018,
       [](BothReaders& both, int32_t id, const std::vector<std::string>& expected) {
         EXPECT_EQ(Read<UIDDataType>(both, id).GetCString(), expected[0]);
       }},
      {0x00020001,  // OB
       [](BothReaders& both, int32_t id, const std::vector<std::string>&) {
         const CodecValue::ByteList bytes = Read<CodecValue::ByteList>(both, id);
         ASSERT_EQ(bytes.GetCount(), 2u);
         EXPECT_EQ(bytes.Get(0).GetValue(), 0);
         EXPECT_EQ(bytes.Get(1).GetValue(), 1);
       }},
      {0x00020000,  // UL
       [](BothReaders& both, int32_t id, const std::vector<std::string>& expected) {
         EXPECT_EQ(Read<CodecValue::Unsigned>(both, id).GetValue(), std::stoul(expected[0]));
       }},
      {0x00080070,  // LO
       [](BothReaders& both, int32_t id, const std::vector<std::string>& expected) {
         // The text is compared as UTF-8, so DCMTK's side must have been converted too when the
         // file holds other characters than ASCII.
         EXPECT_EQ(Read<WStringDataType>(both, id).GetEncodedValue(TextEncoding::Utf8),
                   expected[0]);
       }},
      {0x00100010,  // PN
       [](BothReaders& both, int32_t id, const std::vector<std::string>& expected) {
         // ToString writes no trailing separators, so they are cut from the expected name as well:
         // Doe^John^^ becomes Doe^John.
         std::string name = expected[0];
         while (!name.empty() && (name.back() == '=' || name.back() == '^')) name.pop_back();
         EXPECT_EQ(Read<PersonNameDataType>(both, id).ToString("^", "=", TextEncoding::Utf8), name);
       }},
      {0x00180050,  // DS
       [](BothReaders& both, int32_t id, const std::vector<std::string>& expected) {
         EXPECT_DOUBLE_EQ(Read<CodecValue::Double>(both, id).GetValue(), Number(expected[0]));
       }},
      {0x00200013,  // IS
       [](BothReaders& both, int32_t id, const std::vector<std::string>& expected) {
         EXPECT_EQ(Read<CodecValue::Int>(both, id).GetValue(), std::stoi(expected[0]));
       }},
      {0x00280010,  // US
       [](BothReaders& both, int32_t id, const std::vector<std::string>& expected) {
         EXPECT_EQ(Read<CodecValue::Int>(both, id).GetValue(), std::stoi(expected[0]));
       }},
      {0x00280103,  // US, coded
       [](BothReaders& both, int32_t id, const std::vector<std::string>& expected) {
         EXPECT_EQ(Read<CodecValue::PixelRepresentationNumber>(both, id).GetNumber(),
                   std::stoi(expected[0]));
       }},
      {0x00280030,  // DS, two values by axis
       [](BothReaders& both, int32_t id, const std::vector<std::string>& expected) {
         const CodecValue::PixelAxesDoubleList spacing =
             Read<CodecValue::PixelAxesDoubleList>(both, id);
         ASSERT_EQ(spacing.GetCount(), expected.size());
         EXPECT_DOUBLE_EQ(spacing.Get(PixelAxes::Vertical).GetValue(), Number(expected[0]));
         EXPECT_DOUBLE_EQ(spacing.Get(PixelAxes::Horizontal).GetValue(), Number(expected[1]));
       }},
      {0x00200032,
       [](BothReaders& both, int32_t id, const std::vector<std::string>& expected) {
         const CodecValue::PositionCoordinatesList position =
             Read<CodecValue::PositionCoordinatesList>(both, id);
         ASSERT_EQ(position.GetCount(), expected.size());
         EXPECT_DOUBLE_EQ(position.Get(PositionCoordinates::Z).GetValue(), Number(expected[2]));
       }},
      {0x00200037,
       [](BothReaders& both, int32_t id, const std::vector<std::string>& expected) {
         const CodecValue::DirectionCosinesList cosines =
             Read<CodecValue::DirectionCosinesList>(both, id);
         ASSERT_EQ(cosines.GetCount(), expected.size());
         // Index 4 is ColumnY: three row cosines come first, then column X and Y.
         EXPECT_DOUBLE_EQ(cosines.Get(DirectionCosines::ColumnY).GetValue(), Number(expected[4]));
       }},
      {0x00281050,  // DS, any number of values
       [](BothReaders& both, int32_t id, const std::vector<std::string>& expected) {
         const CodecValue::DoubleList centres = Read<CodecValue::DoubleList>(both, id);
         ASSERT_EQ(centres.GetCount(), expected.size());
         for (unsigned i = 0; i < expected.size(); ++i)
           EXPECT_DOUBLE_EQ(centres.Get(i).GetValue(), Number(expected[i]));
       }},
      {0x00080008,
       [](BothReaders& both, int32_t id, const std::vector<std::string>& expected) {
         const CodecValue::ImageTypeList types = Read<CodecValue::ImageTypeList>(both, id);
         ASSERT_EQ(types.GetCount(), expected.size());
         // Counts along with the entries, which must therefore come in index order to meet DCMTK's
         // values in turn.
         unsigned i = 0;
         for (const auto& entry : types.GetItems())
           EXPECT_EQ(entry.second.GetCode(), expected[i++]);
       }},
      {0x00080020,  // DA into a date-time value of its own
       [](BothReaders& both, int32_t id, const std::vector<std::string>& expected) {
         const DateTimeDataType date = Read<DateTimeDataType>(both, id);
         if (expected[0].empty()) return;
         EXPECT_FALSE(date.IsUnset());
         EXPECT_EQ(date.Format(DateTimeKind::Date), expected[0]);
       }},
  };
  return checks;
}

// Runs the table over one file. Absent and empty elements are settled here, so the rows needn't
// deal with them. Pass `utf8` for files whose texts go beyond ASCII.
void CheckFile(const std::string& path, bool utf8 = false) {
  SCOPED_TRACE(path);
  BothReaders both(path, utf8);
  ASSERT_TRUE(both.loaded);
  if (utf8) {
    ASSERT_TRUE(both.converted);
  }
  for (const Check& check : Checks()) {
    SCOPED_TRACE(DicomDictionary::GetAttributeByTag(check.tag).GetName());
    const int32_t id = AttributeIdOfTag(check.tag);
    ASSERT_NE(id, 0);
    const std::vector<std::string> expected = both.Values(check.tag);
    if (expected.empty()) {
      // Absent in the file: the value is left reset and not present.
      CodecValue::Int value(7);
      // An Int serves for an absent element whatever its own type, as there is nothing to convert;
      // its 7 shows that the read clears old contents.
      EXPECT_TRUE(both.adapter.ReadElement(id, value, nullptr));
      EXPECT_FALSE(value.IsPresent());
      EXPECT_TRUE(value.IsUnset());
      continue;
    }
    if (expected.size() == 1 && expected[0].empty()) {
      // Present without value: null, and present.
      WStringDataType value("old");
      // The old text must be gone while the present mark is set: IsPresent tells this state from
      // an absent element, and IsUnset doesn't.
      EXPECT_TRUE(both.adapter.ReadElement(id, value, nullptr));
      EXPECT_TRUE(value.IsPresent());
      EXPECT_TRUE(value.IsUnset());
      continue;
    }
    check.test(both, id, expected);
  }
}

TEST(ElementReaderTest, ValuesOfEveryKindMatchDcmtkAcrossEncodings) {
  ZD_REQUIRE_PYDICOM();
  for (const char* name : {"CT_small.dcm", "MR_small_implicit.dcm", "MR_small_bigendian.dcm",
                           "image_dfl.dcm", "JPEG2000.dcm", "rtdose.dcm"})
    CheckFile(PydicomDir() + "/" + name);
}

TEST(ElementReaderTest, ValuesOfTheSharedTestFilesMatchDcmtk) {
  ZD_REQUIRE_TESTDATA();
  CheckFile(TestDataDir() + "/ct-head-phantom-28/I10");
  CheckFile(TestDataDir() + "/transfer-syntaxes/eCT_Supplemental.dcm");
  CheckFile(TestDataDir() + "/encapsulation/single-frame/CT1_UNC.explicit_big_endian.dcm");
}

TEST(ElementReaderTest, TextsAndNamesAreDecodedByTheFilesCharacterSet) {
  ZD_REQUIRE_PYDICOM();
  const std::string dir = PydicomDir() + "/../charset_files/";
  for (const char* name : {"chrGerm.dcm", "chrFrenMulti.dcm", "chrRuss.dcm", "chrGreek.dcm",
                           "chrArab.dcm", "chrHbrw.dcm", "chrI2.dcm", "chrX1.dcm", "chrX2.dcm"}) {
    SCOPED_TRACE(name);
    // The terms as the file has them, before DCMTK converts the data set to UTF-8.
    BothReaders original(dir + name);
    ASSERT_TRUE(original.loaded);
    const std::vector<std::string> terms = original.Values(0x00080005);
    const MultiCharSetDataType characterSet = original.adapter.GetCharacterSet();
    ASSERT_EQ(characterSet.GetCount(), terms.size());
    unsigned i = 0;
    for (const auto& entry : characterSet.GetItems()) {
      // An empty term has no text to compare with, as the reader may put a set of its own in its
      // place. `i` still advances, so later terms stay lined up.
      if (!terms[i].empty()) {
        EXPECT_EQ(entry.second.GetCode(), terms[i]);
      }
      ++i;
    }
    CheckFile(dir + name, true);
  }
}

TEST(ElementReaderTest, UsOrSsValuesAreSignedWhenTheFileOrThePixelRepresentationSaysSo) {
  ZD_REQUIRE_PYDICOM();
  const int32_t padding = AttributeIdOfTag(0x00280120);
  const std::string source = PydicomDir() + "/CT_small.dcm";
  auto readPadding = [padding](const std::string& path) {
    ZediduFileDataAdapter adapter(path);
    CodecValue::Int value;
    EXPECT_TRUE(adapter.LoadFile());
    EXPECT_TRUE(adapter.ReadElement(padding, value, nullptr));
    return value.GetValue();
  };
  EXPECT_EQ(readPadding(source), -2000);  // explicit SS

  // Implicit VR: only Pixel Representation tells.
  const std::string dir = MakeTempDir();
  // The padding word is the same in both files; just Pixel Representation changes.
  for (const bool isSigned : {true, false}) {
    DcmFileFormat file;
    ASSERT_TRUE(file.loadFile(source.c_str()).good());
    DcmDataset& data = *file.getDataset();
    data.putAndInsertUint16(DCM_PixelRepresentation, isSigned ? 1 : 0);
    const std::string path = dir + (isSigned ? "/signed.dcm" : "/unsigned.dcm");
    // Saving as implicit VR drops the SS that the source states, which leaves Pixel Representation
    // to decide.
    ASSERT_TRUE(file.saveFile(path.c_str(), EXS_LittleEndianImplicit).good());
    // One word, two readings: -2000 + 65536 = 63536.
    EXPECT_EQ(readPadding(path), isSigned ? -2000 : 63536) << path;
  }
}

// ---- pixel data and look-up tables ----

std::string NativeFrameBytes(const std::string& path, uint32_t frame, uint32_t frameSize) {
  DcmFileFormat file;
  if (file.loadFile(path.c_str()).bad()) return std::string();
  const Uint8* bytes = nullptr;
  unsigned long count = 0;
  DcmDataset& data = *file.getDataset();
  Uint16 bitsAllocated = 0;
  data.findAndGetUint16(DCM_BitsAllocated, bitsAllocated);
  // Words are fetched for 16 bits and more, so DCMTK gives them in the machine's byte order.
  // `count` is then in words and is doubled to bytes for the range check below.
  if (bitsAllocated >= 16) {
    const Uint16* words = nullptr;
    if (data.findAndGetUint16Array(DCM_PixelData, words, &count).bad()) return std::string();
    bytes = reinterpret_cast<const Uint8*>(words);
    count *= 2;
  } else if (data.findAndGetUint8Array(DCM_PixelData, bytes, &count).bad()) {
    return std::string();
  }
  // Refuses a frame that ends past the value, with the product taken in 64 bits: with 1024 bytes
  // and frames of 512, frame 2 would end at 1536 and gives an empty string.
  if (uint64_t(frame + 1) * frameSize > count) return std::string();
  return std::string(reinterpret_cast<const char*>(bytes) + uint64_t(frame) * frameSize, frameSize);
}

struct FrameGeometry {
  uint32_t frames = 1;
  uint32_t size = 0;
};

FrameGeometry GeometryOf(DicomFileDataAdapter& adapter) {
  CodecValue::Int rows, columns, samples, bits, frames;
  adapter.ReadElement(AttributeIdOfTag(0x00280010), rows, nullptr);
  adapter.ReadElement(AttributeIdOfTag(0x00280011), columns, nullptr);
  adapter.ReadElement(AttributeIdOfTag(0x00280002), samples, nullptr);
  adapter.ReadElement(AttributeIdOfTag(0x00280100), bits, nullptr);
  adapter.ReadElement(AttributeIdOfTag(0x00280008), frames, nullptr);
  FrameGeometry geometry;
  // Number of Frames may be absent, which means a single frame; the unset value would otherwise
  // count as 0.
  geometry.frames = frames.IsUnset() ? 1 : frames.GetValue();
  // Bytes of one uncompressed frame: 128 rows, 128 columns, 1 sample and 16 bits give 128 * 128 *
  // 1 * 16 / 8 = 32768. The division comes last, so it works on the total of bits.
  geometry.size = rows.GetValue() * columns.GetValue() * samples.GetValue() * bits.GetValue() / 8;
  return geometry;
}

// Looks at the frame's first pixel item. A missing frame and an item without data both give an
// empty string.
std::string FrameItem(const FrameContainerDataType& frames, uint32_t index) {
  const FrameDataType* frame = frames.GetFrame(index);
  if (frame == nullptr || frame->GetFramePixelItem(0) == nullptr) return std::string();
  return std::string(reinterpret_cast<const char*>(frame->GetFramePixelItem(0)),
                     frame->GetFramePixelItemSize(0));
}

TEST(ElementReaderTest, NativeFramesMatchDcmtksPixelsInEveryByteOrder) {
  ZD_REQUIRE_PYDICOM();
  ZD_REQUIRE_TESTDATA();
  const int32_t pixelData = AttributeIdOfTag(0x7FE00010);
  for (const std::string& path :
       {PydicomDir() + "/CT_small.dcm", PydicomDir() + "/MR_small_bigendian.dcm",
        PydicomDir() + "/image_dfl.dcm", PydicomDir() + "/rtdose.dcm",
        TestDataDir() + "/encapsulation/single-frame/CT1_UNC.explicit_big_endian.dcm",
        TestDataDir() + "/encapsulation/multi-frame/CT0012.explicit_little_endian.dcm"}) {
    SCOPED_TRACE(path);
    ZediduFileDataAdapter adapter(path);
    ASSERT_TRUE(adapter.LoadFile());
    const FrameGeometry geometry = GeometryOf(adapter);
    FrameContainerDataType frames;
    // The range runs from the first index up to but not including the second, so 0 and the frame
    // count cover the whole value.
    ASSERT_TRUE(
        adapter.ReadPixelFrames(pixelData, 0, geometry.frames, geometry.size, frames, nullptr));
    EXPECT_TRUE(frames.IsPresent());
    EXPECT_FALSE(frames.GetEncapsulated().GetValue());
    ASSERT_EQ(frames.GetFrameCount(), geometry.frames);
    for (uint32_t f = 0; f < geometry.frames; ++f)
      EXPECT_EQ(FrameItem(frames, f), NativeFrameBytes(path, f, geometry.size)) << "frame " << f;
  }
}

TEST(ElementReaderTest, EncapsulatedFramesAreTheFramesCompressedStreams) {
  ZD_REQUIRE_PYDICOM();
  ZD_REQUIRE_TESTDATA();
  const int32_t pixelData = AttributeIdOfTag(0x7FE00010);
  const std::string multi = TestDataDir() + "/encapsulation/multi-frame/";
  for (const std::string& path :
       {PydicomDir() + "/JPEG2000.dcm", multi + "CT0012.fragmented_no_bot_jpeg_lossless.70.dcm",
        multi + "CT0012.not_fragmented_bot_jpeg_ls.80.dcm"}) {
    SCOPED_TRACE(path);
    const std::vector<std::string> expected = EncapsulatedFrames(path);
    ASSERT_FALSE(expected.empty());
    ZediduFileDataAdapter adapter(path);
    ASSERT_TRUE(adapter.LoadFile());
    const FrameGeometry geometry = GeometryOf(adapter);
    ASSERT_EQ(geometry.frames, expected.size());
    FrameContainerDataType frames;
    // The size passed is that of an uncompressed frame, yet the items must have the length of the
    // compressed streams.
    ASSERT_TRUE(
        adapter.ReadPixelFrames(pixelData, 0, geometry.frames, geometry.size, frames, nullptr));
    for (uint32_t f = 0; f < geometry.frames; ++f)
      EXPECT_EQ(FrameItem(frames, f), expected[f]) << "frame " << f;

    // A frame past the last one reads as no bytes.
    PointerDataType beyond;
    // The frame count is the first index past the end. The call still succeeds and marks the value
    // present, so callers must look at IsNull for missing bytes.
    ASSERT_TRUE(adapter.ReadPixelFrame(pixelData, geometry.frames, geometry.size, beyond, nullptr));
    EXPECT_TRUE(beyond.IsPresent());
    EXPECT_TRUE(beyond.IsNull());
  }
}

TEST(ElementReaderTest, PaletteTablesAndTheirDescriptorsMatchDcmtk) {
  ZD_REQUIRE_PYDICOM();
  const std::string path = PydicomDir() + "/../palettes/hotiron.dcm";
  BothReaders both(path);
  ASSERT_TRUE(both.loaded);
  PointerDataType red;
  ASSERT_TRUE(both.adapter.ReadElement(AttributeIdOfTag(0x00281201), red, nullptr));
  EXPECT_TRUE(red.IsPresent());
  EXPECT_TRUE(red.IsWords());
  const Uint16* words = nullptr;
  unsigned long count = 0;
  ASSERT_TRUE(
      both.Data().findAndGetUint16Array(DCM_RedPaletteColorLookupTableData, words, &count).good());
  // DCMTK counts words and GetSize bytes, hence the factor of 2.
  ASSERT_EQ(red.GetSize(), count * 2);
  EXPECT_EQ(std::memcmp(red.GetData(), words, red.GetSize()), 0);

  CodecValue::IntList descriptor;
  ASSERT_TRUE(both.adapter.ReadElement(AttributeIdOfTag(0x00281101), descriptor, nullptr));
  const std::vector<std::string> expected = both.Values(0x00281101);
  ASSERT_EQ(descriptor.GetCount(), expected.size());
  for (unsigned i = 0; i < expected.size(); ++i)
    EXPECT_EQ(descriptor.Get(i).GetValue(), std::stoi(expected[i]));
}

// ---- sequences ----

TEST(ElementReaderTest, SequenceItemsAreReadInOrderAndASequenceParentMeansItsFirstItem) {
  ZD_REQUIRE_TESTDATA();
  const std::string path = TestDataDir() + "/transfer-syntaxes/eCT_Supplemental.dcm";
  const int32_t perFrame = AttributeIdOfTag(0x52009230);
  const int32_t planePosition = AttributeIdOfTag(0x00209113);
  const int32_t position = AttributeIdOfTag(0x00200032);
  BothReaders both(path);
  ASSERT_TRUE(both.loaded);
  // Each per-frame item's position, through its Plane Position Sequence as the parent.
  CoreMultiDataType<PlanePositionDataType, unsigned int> positions;
  // Called for a per-frame item, which comes in as `element`. It finds the nested sequence there
  // and hands that on as the parent, which stands for the sequence's first item. A missing
  // sequence gives false, which makes the whole ReadSequence fail.
  auto readItem = [&](DicomFileDataAdapter& a, PlanePositionDataType& item,
                      DicomDataElement* element) {
    // The smart pointer takes over the found element and has to outlive the read below, which uses
    // it as the parent.
    const DicomElementPtr sequence(a.FindElement(planePosition, element, 0));
    return sequence != nullptr &&
           a.ReadElement(position, item.imagePositionPatient, sequence.get());
  };
  ASSERT_TRUE(both.adapter.ReadSequence(perFrame, positions, nullptr, readItem));
  EXPECT_TRUE(positions.IsPresent());
  ASSERT_EQ(positions.GetCount(), 2u);
  for (unsigned i = 0; i < 2; ++i) {
    DcmItem* frame = nullptr;
    DcmItem* plane = nullptr;
    ASSERT_TRUE(
        both.Data().findAndGetSequenceItem(DCM_PerFrameFunctionalGroupsSequence, frame, i).good());
    ASSERT_TRUE(frame->findAndGetSequenceItem(DCM_PlanePositionSequence, plane).good());
    Float64 z = 0;
    // Position 2 is the third value, the z coordinate. DCMTK's frames are fetched by index, so the
    // order of the items is checked too.
    ASSERT_TRUE(plane->findAndGetFloat64(DCM_ImagePositionPatient, z, 2).good());
    EXPECT_DOUBLE_EQ(positions.Get(i).imagePositionPatient.Get(PositionCoordinates::Z).GetValue(),
                     z);
  }

  // An item that fails empties the list; an absent sequence leaves it not present.
  ASSERT_FALSE(both.adapter.ReadSequence(
      perFrame, positions, nullptr,
      [](DicomFileDataAdapter&, PlanePositionDataType&, DicomDataElement*) { return false; }));
  // The two items read before are gone as well, so a failed read leaves no stale list behind.
  EXPECT_EQ(positions.GetCount(), 0u);
  EXPECT_FALSE(positions.IsPresent());
  // Plane Position Sequence lies inside the per-frame items and not in the root, so at root level
  // it is absent. That counts as success.
  ASSERT_TRUE(both.adapter.ReadSequence(planePosition, positions, nullptr, readItem));
  EXPECT_FALSE(positions.IsPresent());
}

TEST(ElementReaderTest, PixelValueTransformationOfTheSharedGroupsMatchesDcmtk) {
  ZD_REQUIRE_TESTDATA();
  BothReaders both(TestDataDir() + "/transfer-syntaxes/eCT_Supplemental.dcm");
  ASSERT_TRUE(both.loaded);
  // Item 0 of the shared groups becomes the parent for the next read, because the transformation
  // sequence lies within that item.
  const DicomElementPtr shared(both.adapter.FindSequenceItem(AttributeIdOfTag(0x52009229), nullptr, 0));
  ASSERT_NE(shared, nullptr);
  SingleSequenceItemDataType<RescaleDataType> rescale;
  ASSERT_TRUE(both.adapter.ReadElement(AttributeIdOfTag(0x00289145), rescale, shared.get()));
  EXPECT_TRUE(rescale.IsPresent());
  ASSERT_FALSE(rescale[0].IsEmpty());

  DcmItem* sharedItem = nullptr;
  DcmItem* transformation = nullptr;
  ASSERT_TRUE(
      both.Data().findAndGetSequenceItem(DCM_SharedFunctionalGroupsSequence, sharedItem).good());
  ASSERT_TRUE(
      sharedItem->findAndGetSequenceItem(DCM_PixelValueTransformationSequence, transformation)
          .good());
  Float64 slope = 0, intercept = 0;
  OFString type;
  transformation->findAndGetFloat64(DCM_RescaleSlope, slope);
  transformation->findAndGetFloat64(DCM_RescaleIntercept, intercept);
  transformation->findAndGetOFString(DCM_RescaleType, type);
  EXPECT_DOUBLE_EQ(rescale[0].rescaleSlope.GetValue(), slope);
  EXPECT_DOUBLE_EQ(rescale[0].rescaleIntercept.GetValue(), intercept);
  EXPECT_EQ(rescale[0].rescaleType.GetCode(), type.c_str());

  // Not in the root: reset and not present.
  ASSERT_TRUE(both.adapter.ReadElement(AttributeIdOfTag(0x00289145), rescale, nullptr));
  // `rescale` still held the values from the shared item, so this shows that they are cleared.
  // Entry 0 stays accessible and is merely empty.
  EXPECT_FALSE(rescale.IsPresent());
  EXPECT_TRUE(rescale[0].IsEmpty());
}

TEST(ElementReaderTest, DateAndTimeJoinIntoOneValueOnlyWhenTheDateIsThere) {
  ZD_REQUIRE_PYDICOM();
  ZediduFileDataAdapter adapter(PydicomDir() + "/CT_small.dcm");
  ASSERT_TRUE(adapter.LoadFile());
  DateTimeDataType value;
  ASSERT_TRUE(adapter.ReadDateAndTime(AttributeIdOfTag(0x00080020), AttributeIdOfTag(0x00080030), value, nullptr));
  EXPECT_TRUE(value.IsPresent());
  EXPECT_EQ(value.Format(DateTimeKind::DateTime), "20040119072730");

  // Patient's Birth Date is empty there, Birth Time absent; Study Time without a date.
  ASSERT_TRUE(adapter.ReadDateAndTime(AttributeIdOfTag(0x00100030), AttributeIdOfTag(0x00100032), value, nullptr));
  // Presence follows the date: it is there without a value, so the result is present and null,
  // although the time is absent.
  EXPECT_TRUE(value.IsPresent());
  EXPECT_TRUE(value.IsUnset());
  // Here the absent Birth Time takes the place of the date. Study Time has a value, but without a
  // date it is dropped and the result isn't present.
  ASSERT_TRUE(adapter.ReadDateAndTime(AttributeIdOfTag(0x00100032), AttributeIdOfTag(0x00080030), value, nullptr));
  EXPECT_FALSE(value.IsPresent());
  EXPECT_TRUE(value.IsUnset());

  ScImageDataRow row;
  ASSERT_TRUE(adapter.ReadSecondaryCaptureDateTime(row));
  EXPECT_FALSE(row.dateOfSecondaryCapture.IsPresent());
}

// ---- value states, through a data set kept in memory ----

TEST(ElementReaderTest, ReadsLeaveAbsentValuesResetAndPresentOnesMarked) {
  MemoryDicomAdapter adapter;
  // This one attribute holds a code and later a list of doubles; each write replaces what the one
  // before stored.
  const int32_t modality = AttributeIdOfTag(0x00080060);
  CodecValue::Int number(7);
  ASSERT_TRUE(adapter.ReadElement(modality, number, nullptr));
  EXPECT_TRUE(number.IsUnset());
  EXPECT_EQ(number.GetValue(), 0);
  EXPECT_FALSE(number.IsPresent());

  // Present without a value the codec converts: null, and present.
  CodecValue::ModalityCode code;
  // An unset code that is marked present stores an element without a value, which the next read
  // finds.
  code.SetPresent(true);
  ASSERT_TRUE(adapter.WriteElement(modality, code, nullptr));
  // Gives the variable a value again, so that the read has something to clear.
  code = CodecValue::ModalityCode("CT");
  ASSERT_TRUE(adapter.ReadElement(modality, code, nullptr));
  EXPECT_TRUE(code.IsUnset());
  EXPECT_TRUE(code.IsPresent());
  EXPECT_EQ(code.GetCode(), "");

  // A code the enumeration lacks keeps its text.
  ASSERT_TRUE(adapter.WriteElement(modality, CodecValue::ModalityCode("ZZ"), nullptr));
  ASSERT_TRUE(adapter.ReadElement(modality, code, nullptr));
  EXPECT_FALSE(code.IsUnset());
  EXPECT_TRUE(code.IsPresent());
  EXPECT_EQ(code.GetCode(), "ZZ");

  // A list read again holds only what the file holds.
  CodecValue::DoubleList list;
  // An entry at index 5 that survived the read would make the count 2 instead of 1.
  list[5] = 1.0;
  CodecValue::DoubleList stored;
  stored[0] = 2.0;
  ASSERT_TRUE(adapter.WriteElement(modality, stored, nullptr));
  ASSERT_TRUE(adapter.ReadElement(modality, list, nullptr));
  ASSERT_EQ(list.GetCount(), 1u);
  EXPECT_TRUE(list.IsPresent());
}

// A pixel value of `size` bytes counting from 0, kept as the element's buffer.
void StorePixels(MemoryDicomAdapter& adapter, uint32_t size) {
  PointerDataType pixels;
  auto* bytes = new unsigned char[size];
  // Each byte holds its own offset, modulo 256, so a byte read back tells where it came from.
  for (uint32_t i = 0; i < size; ++i) bytes[i] = static_cast<unsigned char>(i);
  pixels.SetBufferWithSize(bytes, size);
  ASSERT_TRUE(adapter.WriteElement(AttributeIdOfTag(0x7FE00010), pixels, nullptr));
}

// Three samples and planar interlacing are the settings that make ReadPixelFrames split a frame
// into planes. They must be in the container before the read.
FrameContainerDataType PlanarColour() {
  FrameContainerDataType frames;
  frames.GetSamplesPerPixel() = 3u;
  frames.GetInterlacing() = Interlacing::Planar;
  return frames;
}

TEST(ElementReaderTest, PlanarColourFramesGetOneItemPerSamplePlane) {
  const int32_t pixelData = AttributeIdOfTag(0x7FE00010);
  MemoryDicomAdapter adapter;
  adapter.encodedPixelData = true;
  StorePixels(adapter, 12);
  FrameContainerDataType frames = PlanarColour();
  // Only 12 bytes are stored, yet four frames of 12 are read: with encodedPixelData set, every
  // frame gets these same bytes, as the checks below show.
  ASSERT_TRUE(adapter.ReadPixelFrames(pixelData, 0, 4, 12, frames, nullptr));
  EXPECT_TRUE(frames.IsPresent());
  EXPECT_TRUE(frames.GetEncapsulated().GetValue());
  ASSERT_EQ(frames.GetFrameCount(), 4u);
  for (uint32_t f = 0; f < 4; ++f) {
    const FrameDataType* frame = frames.GetFrame(f);
    ASSERT_EQ(frame->GetFramePixelItemCount(), 3u);
    for (uint32_t k = 0; k < 3; ++k) {
      // 12 bytes over 3 planes give 4 each, starting at offsets 0, 4 and 8. The bytes count from
      // 0, so the first byte of plane k is 4 * k.
      ASSERT_EQ(frame->GetFramePixelItemSize(k), 4u);
      EXPECT_EQ(frame->GetFramePixelItem(k)[0], 4 * k);
    }
  }

  // A read shorter than the frame is kept whole: no plane may point past it.
  MemoryDicomAdapter shortRead;
  // Half a frame: with planes of 4 bytes, the second would run over the end at 6 and the third
  // would start past it, at 8.
  StorePixels(shortRead, 6);
  FrameContainerDataType partial = PlanarColour();
  ASSERT_TRUE(shortRead.ReadPixelFrames(pixelData, 0, 1, 12, partial, nullptr));
  ASSERT_EQ(partial.GetFrame(0)->GetFramePixelItemCount(), 1u);
  EXPECT_EQ(partial.GetFrame(0)->GetFramePixelItemSize(0), 6u);
}

TEST(ElementReaderTest, AnEmptyRangeResetsACompleteContainerAndKeepsAnIncompleteOne) {
  const int32_t pixelData = AttributeIdOfTag(0x7FE00010);
  MemoryDicomAdapter adapter;
  StorePixels(adapter, 8);
  FrameContainerDataType frames;
  // The geometry matches the frame size passed below: 2 rows * 4 columns * 1 sample * 8 bits / 8 =
  // 8 bytes.
  frames.GetRows() = 2u;
  frames.GetColumns() = 4u;
  frames.GetRowStride() = 4;
  frames.GetBitsAllocated() = 8u;
  frames.GetSamplesPerPixel() = 1u;
  frames.GetInterlacing() = Interlacing::Interleaved;
  ASSERT_TRUE(adapter.ReadPixelFrames(pixelData, 0, 2, 8, frames, nullptr));
  ASSERT_FALSE(frames.IsIncomplete());

  // Begin and end are equal, so the range is empty. The container is complete at this point, which
  // is why it is emptied.
  ASSERT_TRUE(adapter.ReadPixelFrames(pixelData, 3, 3, 8, frames, nullptr));
  EXPECT_EQ(frames.GetFrameCount(), 0u);
  EXPECT_FALSE(frames.IsPresent());

  // Frame 1 of 2 read: incomplete; an empty range keeps it and marks it present.
  ASSERT_TRUE(adapter.ReadPixelFrames(pixelData, 1, 2, 8, frames, nullptr));
  // Index 1 is filled and index 0 is missing, which already makes the count 2 and the container
  // incomplete.
  ASSERT_TRUE(frames.IsIncomplete());
  ASSERT_TRUE(adapter.ReadPixelFrames(pixelData, 0, 0, 8, frames, nullptr));
  EXPECT_EQ(frames.GetFrameCount(), 2u);
  EXPECT_TRUE(frames.IsPresent());

  // Frame 1 again: already there, the read stops and leaves no frame.
  EXPECT_FALSE(adapter.ReadPixelFrames(pixelData, 0, 2, 8, frames, nullptr));
  // Frame 0 was still missing and could have been filled, but the clash at 1 discards the
  // container's frames, the earlier one too.
  EXPECT_EQ(frames.GetFrameCount(), 0u);
  EXPECT_FALSE(frames.IsPresent());
}

TEST(ElementReaderTest, OneItemSequenceWithoutItemsIsPresentAndEmpty) {
  const int32_t transformation = AttributeIdOfTag(0x00289145);
  MemoryDicomAdapter adapter;
  // Creates the sequence without items. The returned handle belongs to the caller and is deleted
  // at once; the element stays in the adapter, where the read below finds it.
  delete adapter.FindOrCreateElement(transformation, nullptr, true);
  SingleSequenceItemDataType<RescaleDataType> rescale;
  // Filled beforehand, so that the read has to clear both numbers for IsEmpty to hold.
  rescale[0].rescaleSlope = 1.0;
  rescale[0].rescaleIntercept = 0.0;
  ASSERT_TRUE(adapter.ReadElement(transformation, rescale, nullptr));
  EXPECT_TRUE(rescale.IsPresent());
  EXPECT_TRUE(rescale[0].IsEmpty());
}

}  // namespace
