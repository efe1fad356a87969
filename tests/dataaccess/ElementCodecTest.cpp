// The element codec: what the base answers for types it does not convert, and the own reader's
// codec on made-up elements and on the pixel data of real files, against DCMTK.
#include <dcmtk/dcmdata/dccodec.h>
#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcpxitem.h>
#include <dcmtk/dcmdata/dctk.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "DicomTestBytes.h"
#include "TestData.h"
#include "dataaccess/dicom/DicomVR.h"
#include "dataaccess/dicom/ZediduDataElement.h"
#include "dataaccess/dictionary/DicomDictionary.h"

using namespace dicomtest;
using namespace ZenaraDental;
using namespace ZenaraDental::DataModule;
using namespace ZenaraDental::DataModule::DataAdapterModule::DicomCodecModule;

namespace {

// A codec that converts doubles only.
class DoublesOnly : public DicomDataElementCodec {
 public:
  using DicomDataElementCodec::Get;
  // The unnamed tag argument carries no data and just picks the overload. The using-declaration
  // above keeps the base's other Get forms visible, which these overrides would otherwise hide.
  CodecValue::Double Get(CodecTag<CodecValue::Double>) const override {
    return CodecValue::Double(2.5);
  }
  CodecValue::DoubleList Get(CodecTag<CodecValue::DoubleList>) const override {
    CodecValue::DoubleList list;
    // Index 1 stays unfilled, so the list holds two entries, at 0 and 2. The axis lists in the
    // test below depend on these positions: entry 0 comes back as Vertical and entry 2 as RowZ.
    list[0] = 1.0;
    list[2] = 3.0;
    return list;
  }
};

// What counts as empty differs by type: codes and strings are unset, a pointer is null, an int
// list has no entries, but the character set list still has one entry, the default repertoire.
TEST(DicomDataElementCodec, TypesACodecDoesNotConvertComeBackEmpty) {
  DoublesOnly codec;
  EXPECT_EQ(codec.Get<CodecValue::Double>().GetValue(), 2.5);
  const CodecValue::ModalityCode modality = codec.Get<CodecValue::ModalityCode>();
  EXPECT_TRUE(modality.IsUnset());
  EXPECT_FALSE(modality.IsPresent());
  EXPECT_EQ(modality.GetCode(), "");
  // An unset enumerated number reads as -1, so it can't be taken for a stored 0 or 1.
  EXPECT_EQ(codec.Get<CodecValue::PixelRepresentationNumber>().GetNumber(), -1);
  EXPECT_TRUE(codec.Get<BooleanDataType>().IsUnset());
  EXPECT_TRUE(codec.Get<CodecValue::WString>().IsUnset());
  EXPECT_TRUE(codec.Get<CodecValue::Pointer>().IsNull());
  EXPECT_EQ(codec.Get<CodecValue::IntList>().GetCount(), 0u);
  const MultiCharSetDataType characterSet = codec.Get<CodecValue::CharSetList>();
  ASSERT_EQ(characterSet.GetCount(), 1u);
  EXPECT_EQ(characterSet.GetFirst(), CharSet::DefaultRepertoire);
  EXPECT_EQ(codec.GetText(), "");
  // Sets are ignored and hand the codec back.
  EXPECT_EQ(&codec.Set(CodecValue::ModalityCode("CT")), &codec);
  EXPECT_EQ(&codec.Set(FrameDataType()), &codec);
  // The lists by axis are the codec's own list put on the axes.
  const CodecValue::DirectionCosinesList cosines = codec.Get<CodecValue::DirectionCosinesList>();
  // Two, not six: the count is of filled entries, and the codec's list has a gap at index 1.
  EXPECT_EQ(cosines.GetCount(), 2u);
  EXPECT_EQ(cosines.Get(DirectionCosines::RowZ).GetValue(), 3.0);
  EXPECT_EQ(codec.Get<CodecValue::PixelAxesDoubleList>().Get(PixelAxes::Vertical).GetValue(), 1.0);
}

// A data set read by the own reader and elements made over it as the kind-2 adapter makes them.
class OwnElements {
 public:
  // Reading happens in the constructor, so a test must assert `ok` before asking for elements;
  // ById and ByTag search the data set that Fill has built.
  explicit OwnElements(const std::string& file) : m_read(file) { ok = m_read.Fill(); }

  // By attribute id, keeping the dictionary's VR.
  std::unique_ptr<ZediduDataElement> ById(int32_t id, const MultiCharSetDataType& set = {}) {
    const DicomAttribute& attribute = DicomDictionary::GetAttribute(id);
    const DicomDataSetElement* node = m_read.root.Find(attribute.GetTag());
    if (node == nullptr) return nullptr;
    // The element is made over a node inside m_read, and its pixel source is m_read's stream, so
    // use the element only while this object lives.
    auto element = std::make_unique<ZediduDataElement>(attribute, node);
    element->SetCodecCharacterSet(set);
    element->SetPixelSource(m_read.stream->GetStream());
    return element;
  }
  // As the element walk makes them: everything from the node.
  std::unique_ptr<ZediduDataElement> ByTag(uint16_t group, uint16_t element) {
    // No dictionary attribute is passed, so the VR comes from the file. Neither a character set
    // nor a pixel source is given either, so use ById for texts outside the default repertoire.
    const DicomDataSetElement* node = m_read.root.Find(TagOf(group, element));
    return node ? std::make_unique<ZediduDataElement>(node) : nullptr;
  }
  int32_t IdOf(uint16_t group, uint16_t element) {
    return DicomDictionary::GetAttributeByTag(TagOf(group, element)).GetAttributeId();
  }

  bool ok = false;

 private:
  MemoryRead m_read;
};

std::string LE16(uint16_t v) {
  // The low byte comes first: 512, which is 0x0200, gives the bytes 00 02. Multi-valued US and SS
  // values are made by joining several of these.
  return DicomBytes().U16(v).str();
}

TEST(ZediduDataElementCodec, TextCodesAndNumbers) {
  DicomBytes body;
  body.Explicit(0x0008, 0x0008, "CS", "ORIGINAL\\PRIMARY\\AXIAL ")
      .Explicit(0x0008, 0x0060, "CS", "XY")
      .Explicit(0x0018, 0x1310, "US", LE16(512) + LE16(300) + LE16(0) + LE16(7))
      .Explicit(0x0018, 0x6028, "FD", std::string("\x1B\xDE\x83\x42\xCA\xC0\xF3\x3F", 8))
      .Explicit(0x0020, 0x0013, "IS", " 12 ")
      .Explicit(0x0020, 0x0020, "CS", "L\\P\\F ")
      .Explicit(0x0028, 0x0004, "CS", "MONOCHROME2 ")
      .Explicit(0x0028, 0x0010, "US", LE16(512) + LE16(300))
      .Explicit(0x0028, 0x0030, "DS", "0.5 \\.25")
      .Explicit(0x0028, 0x0103, "US", LE16(1))
      .Explicit(0x0028, 0x1101, "SS", LE16(0xFFFE) + LE16(3) + LE16(16));
  OwnElements elements(Part10(kExplicitLE, body.str()));
  ASSERT_TRUE(elements.ok);

  const auto photometric = elements.ById(elements.IdOf(0x0028, 0x0004));
  const CodecValue::PhotometricInterpretationCode code =
      photometric->GetCodec().Get<CodecValue::PhotometricInterpretationCode>();
  EXPECT_EQ(code.GetValue(), PhotometricInterpretation::Monochrome2);
  EXPECT_EQ(code.GetCode(), "MONOCHROME2");
  // An unknown code keeps its text.
  const CodecValue::ModalityCode modality =
      elements.ById(elements.IdOf(0x0008, 0x0060))->GetCodec().Get<CodecValue::ModalityCode>();
  EXPECT_FALSE(modality.IsUnset());
  EXPECT_EQ(modality.GetCode(), "XY");
  // The own reader's codec writes nothing.
  const auto modalityElement = elements.ById(elements.IdOf(0x0008, 0x0060));
  // The codec fetched after these chained calls still gives XY, so neither the code nor the number
  // has reached the element.
  modalityElement->GetCodec().Set(CodecValue::ModalityCode("MR")).Set(CodecValue::Int(3));
  EXPECT_EQ(modalityElement->GetCodec().GetText(), "XY");

  // A multi-valued US attribute gives all its values as text; a single-valued one its first.
  EXPECT_EQ(elements.ByTag(0x0018, 0x1310)->GetCodec().GetText(), "512\\300\\0\\7");
  // The value holds 512 and 300. The attribute's multiplicity decides and not the number of stored
  // values, so 300 is left out.
  EXPECT_EQ(elements.ByTag(0x0028, 0x0010)->GetCodec().GetText(), "512");

  // SS -2: signed as one int and in the int list, 65534 in the unsigned list.
  const auto descriptor = elements.ById(elements.IdOf(0x0028, 0x1101));
  // The stored word 0xFFFE is 65534; as a signed 16-bit value it is 65534 - 65536 = -2.
  EXPECT_EQ(descriptor->GetCodec().Get<CodecValue::Int>().GetValue(), -2);
  EXPECT_EQ(descriptor->GetCodec().Get<CodecValue::IntList>().Get(0).GetValue(), -2);
  EXPECT_EQ(descriptor->GetCodec().Get<CodecValue::IntList>().GetCount(), 3u);
  EXPECT_EQ(descriptor->GetCodec().Get<CodecValue::UnsignedList>().Get(0).GetValue(), 65534u);

  const auto fd = elements.ById(elements.IdOf(0x0018, 0x6028));
  // The double comes back with its full value, while the text is rounded to eight significant
  // digits: 1.23456789 becomes 1.2345679.
  EXPECT_EQ(fd->GetCodec().Get<CodecValue::Double>().GetValue(), 1.23456789);
  EXPECT_EQ(fd->GetCodec().GetText(), "1.2345679");

  const auto number = elements.ById(elements.IdOf(0x0020, 0x0013));
  // The stored text has a blank on both sides of 12; they are dropped for the numbers as well as
  // for the text.
  EXPECT_EQ(number->GetCodec().Get<CodecValue::Int>().GetValue(), 12);
  EXPECT_EQ(number->GetCodec().Get<CodecValue::Double>().GetValue(), 12.0);
  EXPECT_EQ(number->GetCodec().GetText(), "12");
  // Unsigned reads UL only; other VRs give a set 0.
  EXPECT_FALSE(number->GetCodec().Get<CodecValue::Unsigned>().IsUnset());
  // IsUnset therefore doesn't tell a caller that the VR was unsuitable: the IS value 12 comes back
  // as a set 0.
  EXPECT_EQ(number->GetCodec().Get<CodecValue::Unsigned>().GetValue(), 0u);

  const CodecValue::PixelAxesDoubleList spacing = elements.ById(elements.IdOf(0x0028, 0x0030))
                                                      ->GetCodec()
                                                      .Get<CodecValue::PixelAxesDoubleList>();
  // The first stored value is the vertical one. The stored 0.5 has a blank after it and .25 has no
  // leading zero; both still convert.
  EXPECT_EQ(spacing.Get(PixelAxes::Vertical).GetValue(), 0.5);
  EXPECT_EQ(spacing.Get(PixelAxes::Horizontal).GetValue(), 0.25);

  EXPECT_EQ(elements.ById(58)->GetCodec().Get<CodecValue::ImageTypeList>().GetCount(), 3u);
  // Three directions are no patient orientation; the list is tied to its own attribute.
  EXPECT_EQ(elements.ById(796)->GetCodec().Get<CodecValue::PatientOrientationList>().GetCount(),
            0u);
  EXPECT_EQ(elements.ById(58)->GetCodec().Get<CodecValue::PatientOrientationList>().GetCount(), 0u);
}

// How many values a list accepts depends on its type: the image type gives nothing for a single
// value, the lossy compression method does with one, and patient orientation takes two but, as the
// test above shows, not three.
TEST(ZediduDataElementCodec, ListsThatNeedTheirCountOrTheirAttribute) {
  DicomBytes body;
  body.Explicit(0x0008, 0x0008, "CS", "ORIGINAL")
      .Explicit(0x0018, 0x1700, "CS", "RECTANGULAR\\ROUND ")
      .Explicit(0x0020, 0x0020, "CS", "L\\P ")
      .Explicit(0x0028, 0x2114, "CS", "ISO_10918_1 ");
  OwnElements elements(Part10(kExplicitLE, body.str()));
  ASSERT_TRUE(elements.ok);
  EXPECT_EQ(elements.ById(58)->GetCodec().Get<CodecValue::ImageTypeList>().GetCount(), 0u);
  EXPECT_EQ(elements.ById(451)->GetCodec().Get<CodecValue::CollimatorShapeList>().GetCount(), 2u);
  EXPECT_EQ(elements.ById(796)->GetCodec().Get<CodecValue::PatientOrientationList>().GetCount(),
            2u);
  EXPECT_EQ(elements.ById(962)->GetCodec().Get<CodecValue::LossyCompressionMethodList>().GetCount(),
            1u);
}

TEST(ZediduDataElementCodec, SpecificCharacterSet) {
  struct Case {
    std::string value;
    std::vector<CharSet::Enum> sets;
  };
  // An empty term means different sets by its place: alone it gives the default repertoire, while
  // before a second term it gives Iso2022Ir6. The backslash case therefore yields two sets, not
  // one.
  const Case cases[] = {
      {"", {CharSet::DefaultRepertoire}},
      {"\\ISO 2022 IR 87", {CharSet::Iso2022Ir6, CharSet::Iso2022Ir87}},
      {"ISO_IR 100", {CharSet::IsoIr100}},
  };
  for (const Case& c : cases) {
    DicomBytes body;
    body.Explicit(0x0008, 0x0005, "CS", c.value).Explicit(0x0008, 0x0060, "CS", "CT");
    OwnElements elements(Part10(kExplicitLE, body.str()));
    ASSERT_TRUE(elements.ok);
    const MultiCharSetDataType set = elements.ById(57)->GetCodec().Get<CodecValue::CharSetList>();
    EXPECT_EQ(set.GetValues(), c.sets) << c.value;
    // The attribute decides: the modality gives no sets at all, unlike the base codec, which
    // answers with the default repertoire.
    EXPECT_EQ(elements.ById(elements.IdOf(0x0008, 0x0060))
                  ->GetCodec()
                  .Get<CodecValue::CharSetList>()
                  .GetCount(),
              0u);
  }
}

TEST(ZediduDataElementCodec, DatesAndTimesAreBuiltFromTheirText) {
  DicomBytes body;
  body.Explicit(0x0008, 0x0020, "DA", "20030805")
      .Explicit(0x0008, 0x0030, "TM", "115747")
      .Explicit(0x0008, 0x002A, "DT", "20030805115747 ");
  OwnElements elements(Part10(kExplicitLE, body.str()));
  ASSERT_TRUE(elements.ok);
  const DateTimeDataType date =
      elements.ById(elements.IdOf(0x0008, 0x0020))->GetCodec().Get<DateTimeDataType>();
  ASSERT_FALSE(date.IsUnset());
  // Formatting with the kind that was read gives back the stored text, so the comparison covers
  // reading and formatting together.
  EXPECT_EQ(date.Format(DateTimeKind::Date), "20030805");
  const DateTimeDataType time =
      elements.ById(elements.IdOf(0x0008, 0x0030))->GetCodec().Get<DateTimeDataType>();
  ASSERT_FALSE(time.IsUnset());
  EXPECT_EQ(time.Format(DateTimeKind::Time), "115747");
  const DateTimeDataType both =
      elements.ById(elements.IdOf(0x0008, 0x002A))->GetCodec().Get<DateTimeDataType>();
  ASSERT_FALSE(both.IsUnset());
  EXPECT_EQ(both.Format(DateTimeKind::DateTime), "20030805115747");
}

TEST(ZediduDataElementCodec, NamesAndTextsInTheElementsCharacterSet) {
  DicomBytes body;
  body.Explicit(0x0008, 0x0070, "LO", " Acme\xE9 ")
      .Explicit(0x0008, 0x1030, "LO", "a\\b")
      .Explicit(0x0010, 0x0010, "PN", "Doe^John")
      .Explicit(0x0010, 0x1001, "PN", "A^B\\\\C^D")
      .Explicit(0x0010, 0x4000, "LT", " text  ");
  OwnElements elements(Part10(kExplicitLE, body.str()));
  ASSERT_TRUE(elements.ok);
  const MultiCharSetDataType latin1(CharSet::IsoIr100);
  const CodecValue::WString maker =
      elements.ById(elements.IdOf(0x0008, 0x0070), latin1)->GetCodec().Get<CodecValue::WString>();
  // Byte E9 in ISO_IR 100 is an e with an acute accent, which UTF-8 writes as C3 A9. The blanks on
  // both sides of this LO value are trimmed.
  EXPECT_EQ(maker.GetEncodedValue(TextEncoding::Utf8), "Acme\xC3\xA9");
  // An LT value loses only its trailing blanks: the leading one counts as part of the text, unlike
  // in the LO value above.
  EXPECT_EQ(elements.ById(elements.IdOf(0x0010, 0x4000))
                ->GetCodec()
                .Get<CodecValue::WString>()
                .GetEncodedValue(TextEncoding::Utf8),
            " text");
  const CodecValue::PersonName name =
      elements.ById(elements.IdOf(0x0010, 0x0010))->GetCodec().Get<CodecValue::PersonName>();
  EXPECT_EQ(name.GetComponent(PersonNameComponent::FamilyName).GetEncodedValue(TextEncoding::Utf8),
            "Doe");
  EXPECT_EQ(name.GetComponent(PersonNameComponent::GivenName).GetEncodedValue(TextEncoding::Utf8),
            "John");
  const CodecValue::PersonNameList others =
      elements.ById(elements.IdOf(0x0010, 0x1001))->GetCodec().Get<CodecValue::PersonNameList>();
  // The stored value has two separators in a row, hence three places with an empty middle one. The
  // empty place is not counted but keeps its index, so the second name is found at 2 and not at 1.
  EXPECT_EQ(others.GetCount(), 2u);
  EXPECT_EQ(others.Get(2)
                .GetComponent(PersonNameComponent::FamilyName)
                .GetEncodedValue(TextEncoding::Utf8),
            "C");
  // A wide text of a CS element is not read.
  EXPECT_TRUE(elements.ById(elements.IdOf(0x0010, 0x0010))
                  ->GetCodec()
                  .Get<CodecValue::WString>()
                  .IsUnset());
}

// A US-or-SS attribute has no fixed sign. The first file has implicit VR, so Pixel Representation
// decides; the second states US itself and needs no Pixel Representation.
TEST(ZediduDataElementCodec, UsOrSsFollowsTheFileAndPixelRepresentation) {
  DicomBytes raw;
  raw.Implicit(0x0008, 0x0000, raw.U32Value(0))
      .Implicit(0x0028, 0x0103, LE16(1))
      .Implicit(0x0028, 0x0120, LE16(0xFC18));
  // The bytes are given as a bare data set, without the Part10 wrapper that the other tests put
  // around theirs.
  OwnElements signedPixels(raw.str());
  ASSERT_TRUE(signedPixels.ok);
  const auto padding = signedPixels.ById(928);
  EXPECT_EQ(padding->GetVRIndex(), VRIndex::XS);  // the dictionary's, kept
  // 0xFC18 is 64536; read as signed it is 64536 - 65536 = -1000.
  EXPECT_EQ(padding->GetCodec().Get<CodecValue::Int>().GetValue(), -1000);

  DicomBytes explicitUnsigned;
  explicitUnsigned.Explicit(0x0028, 0x0120, "US", LE16(0xFC18));
  OwnElements unsignedPixels(Part10(kExplicitLE, explicitUnsigned.str()));
  ASSERT_TRUE(unsignedPixels.ok);
  // The same word stays 64536 here because the file itself says US.
  EXPECT_EQ(unsignedPixels.ById(928)->GetCodec().Get<CodecValue::Int>().GetValue(), 64536);
}

TEST(ZediduDataElementCodec, EmptyOrMissingValuesGiveNothing) {
  DicomBytes body;
  body.Explicit(0x0008, 0x0060, "CS", "").Explicit(0x0028, 0x0010, "US", "");
  OwnElements elements(Part10(kExplicitLE, body.str()));
  ASSERT_TRUE(elements.ok);
  EXPECT_TRUE(elements.ById(elements.IdOf(0x0008, 0x0060))
                  ->GetCodec()
                  .Get<CodecValue::ModalityCode>()
                  .IsUnset());
  EXPECT_TRUE(
      elements.ById(elements.IdOf(0x0028, 0x0010))->GetCodec().Get<CodecValue::Int>().IsUnset());
  // An element without node or without codec element gives nothing either.
  ZediduDataElement detached;
  EXPECT_TRUE(detached.GetCodec().Get<CodecValue::Int>().IsUnset());
  EXPECT_EQ(detached.GetCodec().GetText(), "");
  ZediduDataElementCodec unbound;
  EXPECT_TRUE(unbound.Get<CodecValue::Double>().IsUnset());
}

// A number text that is no number gives no value and says so; an empty one, or one of blanks,
// is only empty. The mark goes with copies and goes when the value is set, reset or made absent.
TEST(ZediduDataElementCodec, NumberTextsThatAreNoNumberAreToldFromEmptyOnes) {
  DicomBytes body;
  // The text nan is one that strtod would accept as a number, so this case shows that the codec
  // refuses it.
  body.Explicit(0x0018, 0x0050, "DS", "abc ")
      .Explicit(0x0020, 0x1041, "DS", "nan ")
      .Explicit(0x0028, 0x1052, "DS", "  ")
      .Explicit(0x0028, 0x1053, "DS", "");
  OwnElements elements(Part10(kExplicitLE, body.str()));
  ASSERT_TRUE(elements.ok);
  const struct {
    uint16_t group, element;
    bool noNumber;
  } cases[] = {{0x0018, 0x0050, true}, {0x0020, 0x1041, true}, {0x0028, 0x1052, false},
               {0x0028, 0x1053, false}};
  for (const auto& c : cases) {
    // Names the failing case by its element number, printed in decimal.
    SCOPED_TRACE(c.element);
    const CodecValue::Double value = elements.ById(elements.IdOf(c.group, c.element))
                                         ->GetCodec()
                                         .Get<CodecValue::Double>();
    // Unset in all four cases; only the mark on the next line tells a bad text from an empty one.
    EXPECT_TRUE(value.IsUnset());
    EXPECT_EQ(value.IsNoNumber(), c.noNumber);
  }
  CodecValue::Double value =
      elements.ById(elements.IdOf(0x0018, 0x0050))->GetCodec().Get<CodecValue::Double>();
  CodecValue::Double copy(value);
  EXPECT_TRUE(copy.IsNoNumber());
  copy.SetPresent(false);
  EXPECT_FALSE(copy.IsNoNumber());
  // Assigning again brings the mark back, so that Reset below works on a marked value.
  copy = value;
  EXPECT_TRUE(copy.IsNoNumber());
  copy.Reset();
  EXPECT_FALSE(copy.IsNoNumber());
  value = 2.0;
  EXPECT_FALSE(value.IsNoNumber());
}

TEST(ZediduDataElementCodec, BytesZonesAndLookUpTables) {
  DicomBytes body;
  // The OB value is given with its length because its last byte is zero; a plain literal would end
  // there.
  body.Explicit(0x0009, 0x0010, "LO", "ZEDIDU")
      .Explicit(0x0028, 0x3006, "OW", LE16(10) + LE16(20))
      .Explicit(0x0029, 0x1001, "OB", std::string("\x01\x02\x03\x00", 4))
      .Explicit(0x0029, 0x1002, "SS", LE16(5) + LE16(0xFFFF) + LE16(7) + LE16(8));
  OwnElements elements(Part10(kExplicitLE, body.str()));
  ASSERT_TRUE(elements.ok);
  // Id 967 is (0028,3006). Its OW data come back byte for byte: four bytes for two words.
  const CodecValue::Pointer lut = elements.ById(967)->GetCodec().Get<CodecValue::Pointer>();
  ASSERT_FALSE(lut.IsNull());
  EXPECT_EQ(lut.GetSize(), 4u);
  EXPECT_TRUE(lut.IsWords());
  EXPECT_TRUE(lut.IsBuffer());
  EXPECT_EQ(std::memcmp(lut.GetData(), (LE16(10) + LE16(20)).data(), 4), 0);
  // Any other attribute gives no buffer.
  EXPECT_TRUE(elements.ByTag(0x0029, 0x1001)->GetCodec().Get<CodecValue::Pointer>().IsNull());

  const CodecValue::ByteList bytes =
      elements.ByTag(0x0029, 0x1001)->GetCodec().Get<CodecValue::ByteList>();
  EXPECT_EQ(bytes.GetCount(), 4u);
  EXPECT_EQ(bytes.Get(2).GetValue(), 3);
  const CodecValue::ImageZoneList zones =
      elements.ByTag(0x0029, 0x1002)->GetCodec().Get<CodecValue::ImageZoneList>();
  // Two numbers make a zone, position and then width: 5, -1, 7, 8 give the zones (5, -1) and (7,
  // 8). The stored 0xFFFF is read as -1.
  ASSERT_EQ(zones.GetCount(), 2u);
  EXPECT_EQ(zones.Get(0).position.GetValue(), 5);
  EXPECT_EQ(zones.Get(0).width.GetValue(), -1);
  EXPECT_EQ(zones.Get(1).width.GetValue(), 8);
}

// ---- pixel data of real files ----

struct FileElements {
  explicit FileElements(const std::string& path) : stream(path, true) {
    DicomDataSetFillCallback fill(&root);
    // The source must be open before the data set can be read; if opening fails, the read isn't
    // tried and `ok` stays false.
    ok = stream.OpenSource() && stream.ReadDataSet(fill, 0);
  }
  std::unique_ptr<ZediduDataElement> PixelData(uint32_t frameCount = 0) {
    const DicomDataSetElement* node = root.Find(0x7FE00010u);
    if (node == nullptr) return nullptr;
    auto element = std::make_unique<ZediduDataElement>(DicomDictionary::GetAttribute(2113), node);
    element->SetPixelSource(stream.GetStream());
    // A count of 0 stands for an unknown Number of Frames; the codec then has to find the frames
    // from the data.
    element->SetFrameCount(frameCount);
    return element;
  }
  // The index and size must be set before Get, since the codec takes them from the element. The
  // bytes are copied into the string, and an empty string stands for no frame.
  std::string Frame(ZediduDataElement& pixels, uint32_t index, uint32_t size) {
    pixels.SetFrameIndex(index);
    pixels.SetFrameSize(size);
    const PointerDataType frame = pixels.GetCodec().Get<CodecValue::Pointer>();
    return frame.IsNull() ? std::string()
                          : std::string(reinterpret_cast<char*>(frame.GetData()), frame.GetSize());
  }
  DicomFileDataStream stream;
  DicomDataSet root;
  bool ok = false;
};

// Gives the pixel value as DCMTK holds it in memory, so words have the machine's byte order
// whatever the file's. An empty string means that loading, finding or fetching failed, and callers
// must assert against it.
std::string DcmtkNativePixels(const std::string& path) {
  DcmFileFormat file;
  if (file.loadFile(path.c_str()).bad()) return std::string();
  DcmElement* element = nullptr;
  if (file.getDataset()->findAndGetElement(DCM_PixelData, element).bad()) return std::string();
  Uint16* words = nullptr;
  // Words are tried first and bytes are the fallback. getLength counts bytes in both cases, so it
  // fits the char pointer without doubling.
  if (element->getUint16Array(words).good() && words)
    return std::string(reinterpret_cast<char*>(words), element->getLength());
  Uint8* bytes = nullptr;
  if (element->getUint8Array(bytes).good() && bytes)
    return std::string(reinterpret_cast<char*>(bytes), element->getLength());
  return std::string();
}

TEST(ZediduDataElementCodecFiles, NativeFramesInEveryByteOrderMatchDcmtk) {
  ZD_REQUIRE_TESTDATA();
  const std::string dir = zdtest::TestDataDir() + "/encapsulation/single-frame/";
  const std::string reference = DcmtkNativePixels(dir + "CT1_UNC.explicit_little_endian.dcm");
  ASSERT_FALSE(reference.empty());
  for (const char* name :
       {"CT1_UNC.explicit_little_endian.dcm", "CT1_UNC.implicit_little_endian.dcm",
        "CT1_UNC.explicit_big_endian.dcm"}) {
    FileElements file(dir + name);
    ASSERT_TRUE(file.ok) << name;
    auto pixels = file.PixelData();
    ASSERT_NE(pixels, nullptr);
    const uint32_t size = static_cast<uint32_t>(reference.size());
    // Compared through EXPECT_TRUE, so a failure prints the file name and not the whole pixel
    // value.
    EXPECT_TRUE(file.Frame(*pixels, 0, size) == reference) << name;
    EXPECT_TRUE(pixels->GetCodec().Get<CodecValue::Pointer>().IsWords()) << name;
    // A frame past the value, and a frame size that would pass it, give nothing.
    EXPECT_EQ(file.Frame(*pixels, 1, size), "") << name;
    // One word more than the value holds: the codec must give nothing rather than the bytes that
    // are there.
    EXPECT_EQ(file.Frame(*pixels, 0, size + 2), "") << name;
    // The offset of this index passes the 32-bit range, so an offset that wrapped around could
    // seem to lie inside the value.
    EXPECT_EQ(file.Frame(*pixels, 0x7FFFFFFF, size), "") << name;
  }
}

TEST(ZediduDataElementCodecFiles, MultiFrameNativeFramesAreConsecutive) {
  ZD_REQUIRE_TESTDATA();
  const std::string path =
      zdtest::TestDataDir() + "/encapsulation/multi-frame/CT0012.explicit_little_endian.dcm";
  const std::string reference = DcmtkNativePixels(path);
  ASSERT_FALSE(reference.empty());
  FileElements file(path);
  ASSERT_TRUE(file.ok);
  auto pixels = file.PixelData();
  const uint32_t frameSize = static_cast<uint32_t>(reference.size() / 2);
  EXPECT_TRUE(file.Frame(*pixels, 0, frameSize) + file.Frame(*pixels, 1, frameSize) == reference);
  EXPECT_EQ(file.Frame(*pixels, 2, frameSize), "");
}

// The fragments of encapsulated pixel data as DCMTK reads them, the offset table left out, and
// the fragment each frame starts at where DCMTK can tell (offset table, one fragment per frame,
// or a single frame).
struct DcmtkFragments {
  std::vector<std::string> fragments;
  // Indexes into `fragments`, counted from 0, one for each frame; empty where DCMTK can't tell.
  std::vector<Uint32> starts;
};

DcmtkFragments ReadDcmtkFragments(const std::string& path) {
  DcmtkFragments result;
  DcmFileFormat file;
  if (file.loadFile(path.c_str()).bad()) return result;
  DcmDataset* dataSet = file.getDataset();
  DcmElement* element = nullptr;
  if (dataSet->findAndGetElement(DCM_PixelData, element).bad()) return result;
  auto* pixelData = static_cast<DcmPixelData*>(element);
  DcmPixelSequence* sequence = nullptr;
  if (pixelData->getEncapsulatedRepresentation(dataSet->getOriginalXfer(), nullptr, sequence).bad())
    return result;
  // Item 0 is the offset table, so the fragments start at 1 and card() is one more than their
  // number.
  for (unsigned long k = 1; k < sequence->card(); ++k) {
    DcmPixelItem* item = nullptr;
    Uint8* data = nullptr;
    sequence->getItem(item, k);
    std::string bytes;
    if (item->getLength() && item->getUint8Array(data).good())
      bytes.assign(reinterpret_cast<char*>(data), item->getLength());
    // An empty or unreadable item is still added, as an empty string, so that positions keep
    // matching the starts.
    result.fragments.push_back(bytes);
  }
  Sint32 count = 1;
  dataSet->findAndGetSint32(DCM_NumberOfFrames, count);
  for (Sint32 f = 0; f < count; ++f) {
    Uint32 start = 0;
    if (DcmCodec::determineStartFragment(static_cast<Uint32>(f), count, sequence, start).bad()) {
      // One frame that can't be placed spoils the list, since a frame's end is taken from the next
      // start. The cleared list tells the test to do without it.
      result.starts.clear();
      break;
    }
    // DCMTK counts the offset table as item 0, so its item 1 is fragments[0].
    result.starts.push_back(start - 1);
  }
  return result;
}

// A frame must start with FF D8 and end with FF D9. One zero byte may follow, because fragments
// have even length: FF D9 00 is cut to FF D9 before the comparison.
bool IsJpegFrame(const std::string& bytes) {
  std::string end = bytes.substr(bytes.size() >= 3 ? bytes.size() - 3 : 0);
  if (!end.empty() && end.back() == '\0') end.pop_back();
  return bytes.compare(0, 2, "\xFF\xD8") == 0 && end.size() >= 2 &&
         end.compare(end.size() - 2, 2, "\xFF\xD9") == 0;
}

TEST(ZediduDataElementCodecFiles, EncapsulatedFramesCollectAllTheirFragments) {
  ZD_REQUIRE_TESTDATA();
  struct Case {
    const char* file;
    uint32_t frames;
    bool jpeg;
  };
  const Case cases[] = {
      {"multi-frame/CT0012.fragmented_no_bot_jpeg_baseline.51.dcm", 2, true},
      {"multi-frame/CT0012.fragmented_no_bot_jpeg_lossless.57.dcm", 2, true},
      {"multi-frame/CT0012.fragmented_no_bot_jpeg_lossless.70.dcm", 2, true},
      {"multi-frame/CT0012.fragmented_no_bot_jpeg_ls.80.dcm", 2, true},
      {"multi-frame/CT0012.fragmented_no_bot_jpeg_ls.81.dcm", 2, true},
      {"multi-frame/CT0012.not_fragmented_bot_jpeg_ls.80.dcm", 2, true},
      {"multi-frame/CT0012.not_fragmented_bot_rle.dcm", 2, false},
      {"multi-frame/CT0012.not_fragmented_no_bot_jpeg_ls.80.dcm", 2, true},
      {"multi-frame/CT0012.not_fragmented_no_bot_rle.dcm", 2, false},
      {"single-frame/CT1_UNC.fragmented_bot_jpeg_ls.80.dcm", 1, true},
      {"single-frame/CT1_UNC.fragmented_no_bot_jpeg_ls.80.dcm", 1, true},
      {"single-frame/CT1_UNC.not_fragmented_bot_jpeg_ls.80.dcm", 1, true},
      {"single-frame/CT1_UNC.not_fragmented_no_bot_jpeg_ls.80.dcm", 1, true},
  };
  for (const Case& c : cases) {
    const std::string path = zdtest::TestDataDir() + "/encapsulation/" + c.file;
    SCOPED_TRACE(path);
    const DcmtkFragments reference = ReadDcmtkFragments(path);
    ASSERT_FALSE(reference.fragments.empty());
    std::string all;
    for (const std::string& fragment : reference.fragments) all += fragment;
    FileElements file(path);
    ASSERT_TRUE(file.ok);
    // Without Number of Frames the frames are found from the data alone; with it too.
    for (uint32_t frameCount : {0u, c.frames}) {
      auto pixels = file.PixelData(frameCount);
      std::string joined;
      for (uint32_t f = 0; f < c.frames; ++f) {
        // The frame size given here is 1, far below what comes back: for encapsulated data the
        // fragments set the length.
        const std::string frame = file.Frame(*pixels, f, 1);
        ASSERT_FALSE(frame.empty()) << "frame " << f << " of " << frameCount;
        if (c.jpeg) {
          EXPECT_TRUE(IsJpegFrame(frame)) << "frame " << f;
        }
        // Without starts, fragments can't be assigned to frames here, and the markers and the
        // joined bytes carry the check.
        if (!reference.starts.empty()) {
          // A frame ends where the next one starts, and the last one at the end of the fragments.
          // With starts 0 and 3 and five fragments, frame 0 takes 0 to 2 and frame 1 takes 3 and
          // 4.
          const std::size_t end = f + 1 < reference.starts.size() ? reference.starts[f + 1]
                                                                  : reference.fragments.size();
          std::string expected;
          for (std::size_t k = reference.starts[f]; k < end; ++k)
            expected += reference.fragments[k];
          EXPECT_TRUE(frame == expected) << "frame " << f;
        }
        joined += frame;
      }
      // Catches a fragment that was lost or repeated, even where DCMTK couldn't tell the starts.
      EXPECT_TRUE(joined == all);
      // The count doubles as the first index past the end, which must give nothing with and
      // without a known frame count.
      EXPECT_EQ(file.Frame(*pixels, c.frames, 1), "");
      EXPECT_FALSE(pixels->GetCodec().Get<CodecValue::Pointer>().IsBuffer());
    }
  }
}

}  // namespace
