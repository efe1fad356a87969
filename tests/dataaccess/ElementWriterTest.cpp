// The typed element writers: what each value state writes, the slot each value type reaches
// (written, then read back), text in the data set's character set, one-item and listed
// sequences, pixel data through the pixel encoder, and the read-only adapter.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ElementWriterTestAdapter.h"
#include "PixelTransformerTestSupport.h"
#include "TestData.h"
#include "dataaccess/controllers/DicomDataControllerError.h"
#include "dataaccess/controllers/DicomFileDataController.h"
#include "dataaccess/elementio/ElementIOAttributeIds.h"
#include "dataaccess/fileadapter/ZediduFileDataAdapter.h"
#include "dataaccess/transformers/DataTransformer.h"
#include "datamodel/DataError.h"
#include "datamodel/ModalityImageRows.h"

namespace {

using zdtest::AttributeIdOfTag;

using namespace zdtest;
using DataTransformerModule::DataTransformerEncoder;
namespace Id = ElementIOAttributeId;


// Elements are addressed by attribute id rather than by tag, so the tags are translated once here.
// The VR beside each matters to the tests: the SQ attributes take items, the others take plain
// values.
const int32_t kPatientId = AttributeIdOfTag(0x00100020);        // LO
const int32_t kPatientName = AttributeIdOfTag(0x00100010);      // PN
const int32_t kOtherPatientIds = AttributeIdOfTag(0x00101000);  // LO, several values
const int32_t kPixelData = AttributeIdOfTag(0x7FE00010);
const int32_t kReferencedImages = AttributeIdOfTag(0x00081140);          // SQ
const int32_t kPixelMeasures = AttributeIdOfTag(0x00289110);             // SQ
const int32_t kPixelValueTransformation = AttributeIdOfTag(0x00289145);  // SQ

// ---- one non-null sample of every value type ----

template <class E>
void Fill(CodedStringDataType<E>& value) {
  // Used for every enum type E alike. The round trip asks only whether a value came back, so the
  // text need not be a code that E defines.
  value.SetCode("CODE");
}
template <class E>
void Fill(CodedNumberDataType<E>& value) {
  value.SetNumber(1);
}
template <class T>
void Fill(NumberDataType<T>& value) {
  value = T(7);
}
template <class Item, class Key>
void Fill(MultiCodedStringDataType<Item, Key>& value) {
  // The literal is A\F with the backslash as separator, so two codes are set and the
  // several-values path is exercised.
  value.SetCode("A\\F", "\\");
}
void Fill(BooleanDataType& value) {
  value = true;
}
void Fill(DateTimeDataType& value) {
  value = date_time(2007, 4, 5, 6, 7, 8);
}
void Fill(StringDataType& value) {
  value = "1.2.3.4";
}
void Fill(WStringDataType& value) {
  value.SetValue("text");
}
void Fill(PersonNameDataType& value) {
  value.Component(PersonNameComponent::FamilyName).SetValue("Doe");
}
void Fill(PointerDataType& value) {
  value.SetFromString("bytes");
}
void Fill(CodecValue::ByteList& value) {
  // The subscript creates the entry it names, so assigning to it is enough to make an empty list
  // non-null.
  value[0] = 1;
}
void Fill(CodecValue::ImageZoneList& value) {
  value[0].position = 12;
  value[0].width = 40;
}
void Fill(CodecValue::PersonNameList& value) {
  // Uses the PersonNameDataType overload, which must stay declared above this function. Only index
  // 1 is filled, so the sample does not depend on an entry 0 being set.
  Fill(value[1]);
}

// Attributes that are no sequence, one for each value type.
int32_t NextPlainId(int32_t& id) {
  // Steps before testing, so the id handed out last is never returned again. The dictionary must
  // hold enough non-sequence attributes after the starting id for all the types.
  do ++id;
  while (DicomDictionary::GetAttribute(id).GetVRIndex() == VRIndex::SQ);
  return id;
}

// What became of a sample of one value type written to a fresh attribute and read back.
struct RoundTripResult {
  // Points at the string literal made by #Type, so the result can be kept without owning the text.
  const char* type;
  bool written;     // the write succeeded
  // Kept apart from the read result: a writer and a reader that shared the same wrong slot would
  // still agree with each other.
  bool inItsSlot;   // the codec holds it in the slot of its own type
  bool read;        // the read succeeded
  bool readNull;    // what came back is null
  bool readAbsent;  // what came back is not present
};

// The typed half stays free of test macros: expanded for every type inside one test body they
// make a single huge function that takes minutes to compile.
template <class Type>
RoundTripResult RoundTrip(MemoryDicomAdapter& adapter, int32_t& id, const char* name) {
  RoundTripResult result{name, false, false, false, false, false};
  // A fresh attribute for each type, so no earlier sample can be mistaken for this one.
  const int32_t attribute = NextPlainId(id);
  Type written = EmptyCodecValue<Type>();
  // Fill is found by overload on Type. Overloads for new value types belong above this template,
  // because ordinary name lookup in a template sees only what is declared before it.
  Fill(written);
  // The null item means the root of the data set, which is why Root(attribute) finds the element
  // on the next line.
  result.written = adapter.WriteElement(attribute, written, nullptr);
  result.inItsSlot = adapter.Value<Type>(adapter.Root(attribute)) != nullptr;
  // Reads into a second, empty value, so a non-null and present result can only come from the
  // reader and not from the sample.
  Type read = EmptyCodecValue<Type>();
  result.read = adapter.ReadElement(attribute, read, nullptr);
  result.readNull = ElementValue::IsNull(read);
  result.readAbsent = !read.IsPresent();
  return result;
}

TEST(ElementWriterTest, EveryValueTypeReachesItsOwnSlotAndReadsBackThroughThePairedOne) {
  MemoryDicomAdapter adapter;
  // The counter is incremented before use, so the first candidate is 100. It is passed by
  // reference and moves on with every expansion of the macro.
  int32_t id = 99;
  // Elements of a braced list are evaluated left to right, so the calls that share the adapter and
  // the counter run in the order of the type list.
  const RoundTripResult results[] = {
#define ZD_ROUND_TRIP(Type) RoundTrip<Type>(adapter, id, #Type),
      ZD_ELEMENT_IO_VALUE_TYPES(ZD_ROUND_TRIP)
#undef ZD_ROUND_TRIP
  };
  // EXPECT rather than ASSERT, with the type name as message, so one run reports all the types
  // that fail.
  for (const RoundTripResult& r : results) {
    EXPECT_TRUE(r.written) << r.type;
    EXPECT_TRUE(r.inItsSlot) << r.type;
    EXPECT_TRUE(r.read) << r.type;
    EXPECT_FALSE(r.readNull) << r.type;
    EXPECT_FALSE(r.readAbsent) << r.type;
  }

  // Spot checks that the values, not only their presence, come back.
  NumberDataType<double> number;
  // A text attribute takes a double here and a modality code below. The test relies on the memory
  // adapter going by the value's type and not by the VR, and on the second write replacing the
  // first.
  ASSERT_TRUE(adapter.WriteElement(kPatientId, NumberDataType<double>(2.5), nullptr));
  adapter.ReadElement(kPatientId, number, nullptr);
  EXPECT_DOUBLE_EQ(number.GetValue(), 2.5);
  CodedStringDataType<Modality::Enum> modality;
  ASSERT_TRUE(adapter.WriteElement(kPatientId, CodedStringDataType<Modality::Enum>("CT"), nullptr));
  adapter.ReadElement(kPatientId, modality, nullptr);
  EXPECT_EQ(modality.GetCode(), "CT");
  EXPECT_EQ(modality.ToString(), "CT");
}

TEST(ElementWriterTest, NullAndPresentFlagsDecideWhatIsWritten) {
  struct Case {
    bool set;
    bool present;
    bool created;
    bool holdsValue;
  };
  // The columns are set, present, created and holdsValue. A value is written whatever the present
  // flag says; the flag matters only for a null value, where it decides between no element and an
  // empty one.
  const Case cases[] = {
      {false, false, false, false},  // absent: the data set is not touched
      {false, true, true, false},    // type 2 without value: an empty element
      {true, false, true, true},
      {true, true, true, true},
  };
  for (const Case& c : cases) {
    // A new adapter for each case, so elements and createCalls start from nothing.
    MemoryDicomAdapter adapter;
    WStringDataType text;
    CodecValue::DoubleList list;
    if (c.set) {
      text.SetValue("x");
      // Only index 2 is assigned: one value anywhere in the list makes the whole list non-null.
      list[2] = 1.5;
    }
    // The flag is set after the value so that the case {true, false} really tests a value with its
    // flag off, whatever the setters do to the flag.
    text.SetPresent(c.present);
    list.SetPresent(c.present);
    // Success is expected in all four cases: having nothing to write is not a failure.
    EXPECT_TRUE(adapter.WriteElement(kPatientId, text, nullptr));
    EXPECT_TRUE(adapter.WriteElement(kOtherPatientIds, list, nullptr));
    // The same table has to hold for a single value and for a list.
    for (int32_t id : {kPatientId, kOtherPatientIds}) {
      MemoryNode* node = adapter.Root(id);
      // The message prints both flags together, so "01" means no value set but present.
      EXPECT_EQ(node != nullptr, c.created) << c.set << c.present;
      if (node != nullptr) {
        EXPECT_EQ(node->HasValue(), c.holdsValue) << c.set << c.present;
      }
    }
    if (!c.created) {
      // Stronger than finding no node: the adapter must not even have been asked to create an
      // element.
      EXPECT_EQ(adapter.createCalls, 0);
    }
  }
}

TEST(ElementWriterTest, NullPresentValueKeepsTheValueAlreadyThereAndNullItemsCountAsNull) {
  MemoryDicomAdapter adapter;
  ASSERT_TRUE(adapter.WriteElement(kPatientId, WStringDataType("old"), nullptr));
  WStringDataType empty;
  empty.SetPresent(true);
  // A null value that is present only makes sure that the element exists. It already does, so the
  // write succeeds and must not clear "old".
  ASSERT_TRUE(adapter.WriteElement(kPatientId, empty, nullptr));
  const WStringDataType* kept = adapter.Value<WStringDataType>(adapter.Root(kPatientId));
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->GetEncodedValue(TextEncoding::Utf8), "old");

  CodecValue::DoubleList nullItems;
  // The bare subscript creates an entry without a value. The list then has two entries but is
  // still null and not marked present, so no element may appear. A writer that went by the entry
  // count would create one.
  nullItems[0];
  nullItems[1];
  ASSERT_TRUE(adapter.WriteElement(kOtherPatientIds, nullItems, nullptr));
  EXPECT_EQ(adapter.Root(kOtherPatientIds), nullptr);
}

TEST(ElementWriterTest, TextIsWrittenInTheDataSetsCharacterSetAndWhatItCannotHoldIsRecorded) {
  MemoryDicomAdapter adapter;
  // Handed to the adapter on the next line and not deleted here. The pointer is kept to look at
  // the recorded errors while the adapter is alive.
  auto* controller = new DicomFileDataController();
  adapter.SetDataController(controller);
  adapter.SetCharacterSet(MultiCharSetDataType(CharSet::IsoIr100));

  // The bytes C3 BC are the UTF-8 form of u with diaeresis, which ISO-IR 100 (Latin-1) contains,
  // so this write must record no error.
  ASSERT_TRUE(adapter.WriteElement(kPatientId, WStringDataType("M\xC3\xBCller"), nullptr));
  EXPECT_EQ(adapter.Root(kPatientId)->characterSet.GetFirst(), CharSet::IsoIr100);
  ASSERT_NE(controller->GetErrors(), nullptr);
  EXPECT_EQ(controller->GetErrors()->GetCount(), 0u);

  PersonNameDataType name;
  name.Component(PersonNameComponent::FamilyName).SetValue("\xE5\xB1\xB1\xE7\x94\xB0");  // Yamada
  // Kanji do not exist in Latin-1, yet the write still returns true: text that does not fit is
  // recorded as a warning and does not stop the writing.
  ASSERT_TRUE(adapter.WriteElement(kPatientName, name, nullptr));
  EXPECT_EQ(adapter.Root(kPatientName)->characterSet.GetFirst(), CharSet::IsoIr100);
  CodecValue::WStringList ids;
  // The first entry fits the character set and the second does not. The list adds one warning for
  // its attribute, which with the one for the name gives the count of 2 below.
  ids[0].SetValue("A");
  ids[1].SetValue("\xE5\xB1\xB1");
  ASSERT_TRUE(adapter.WriteElement(kOtherPatientIds, ids, nullptr));
  EXPECT_EQ(adapter.Root(kOtherPatientIds)->characterSet.GetFirst(), CharSet::IsoIr100);

  ASSERT_EQ(controller->GetErrors()->GetCount(), 2u);
  // The arguments separate the entries and the columns. Each expected line holds severity, tag,
  // attribute name and kind of error.
  const std::string log = controller->GetErrors()->Format("\n", "\t");
  EXPECT_NE(log.find("Warning\t(0010,0010)\tPatientName\tIncompatibleValue"), std::string::npos)
      << log;
  EXPECT_NE(log.find("Warning\t(0010,1000)\tOtherPatientIDs\tIncompatibleValue"), std::string::npos)
      << log;
}

// ---- sequences ----

TEST(ElementWriterTest, OneItemSequenceWritesAnItemWithItsMembersOrAnEmptyItemWhenPresent) {
  MemoryDicomAdapter adapter;
  SingleSequenceItemDataType<RescaleDataType> absent;
  ASSERT_TRUE(adapter.WriteElement(kPixelValueTransformation, absent, nullptr));
  EXPECT_EQ(adapter.Root(kPixelValueTransformation), nullptr);

  SingleSequenceItemDataType<RescaleDataType> emptyPresent;
  // The flag alone, without any member, must give a sequence with one item that has no elements.
  emptyPresent.SetPresent(true);
  ASSERT_TRUE(adapter.WriteElement(kPixelValueTransformation, emptyPresent, nullptr));
  ASSERT_NE(adapter.Root(kPixelValueTransformation), nullptr);
  ASSERT_EQ(adapter.Root(kPixelValueTransformation)->items.size(), 1u);
  EXPECT_TRUE(adapter.Root(kPixelValueTransformation)->items[0]->elements.empty());

  SingleSequenceItemDataType<RescaleDataType> rescale;
  rescale[0].rescaleSlope = 2.0;
  rescale[0].rescaleIntercept = -1024.0;
  rescale[0].rescaleType.SetCode("HU");
  // Writes to the attribute that already holds the empty item. The item is appended, not replaced,
  // so the new members are looked up at index 1.
  ASSERT_TRUE(adapter.WriteElement(kPixelValueTransformation, rescale, nullptr));
  MemoryNode* sequence = adapter.Root(kPixelValueTransformation);
  ASSERT_EQ(sequence->items.size(), 2u);  // written twice: a second item
  const MemoryItem& item = *sequence->items[1];
  // Slope, intercept and type were set, one element for each.
  ASSERT_EQ(item.elements.size(), 3u);
  EXPECT_DOUBLE_EQ(
      adapter.Value<NumberDataType<double>>(item.elements.at(Id::RescaleSlope).get())->GetValue(),
      2.0);

  // Read back from the first item: the empty one.
  SingleSequenceItemDataType<RescaleDataType> read;
  ASSERT_TRUE(adapter.ReadElement(kPixelValueTransformation, read, nullptr));
  EXPECT_TRUE(read.IsPresent());
  // The second item holds a slope of 2.0, so an empty result proves that the first item was read.
  EXPECT_TRUE(read[0].IsEmpty());
}

TEST(ElementWriterTest, FunctionalGroupItemsWriteTheirMembersInTheirItem) {
  MemoryDicomAdapter adapter;
  SingleSequenceItemDataType<PixelMeasuresDataType> measures;
  // The two spacings differ on purpose: if the axes were swapped, the horizontal value would read
  // back as 0.5 instead of 0.25.
  measures[0].pixelSpacing[PixelAxes::Vertical] = 0.5;
  measures[0].pixelSpacing[PixelAxes::Horizontal] = 0.25;
  measures[0].sliceThickness = 1.0;
  ASSERT_TRUE(adapter.WriteElement(kPixelMeasures, measures, nullptr));

  // Looks up item 0 of the sequence in the root. The pointer must outlive the reads below, which
  // use it to search inside the item instead of the root.
  const DicomElementPtr item(adapter.FindSequenceItem(kPixelMeasures, nullptr, 0));
  ASSERT_NE(item, nullptr);
  CodecValue::PixelAxesDoubleList spacing;
  NumberDataType<double> thickness;
  ASSERT_TRUE(adapter.ReadElement(Id::PixelSpacing, spacing, item.get()));
  ASSERT_TRUE(adapter.ReadElement(Id::SliceThickness, thickness, item.get()));
  EXPECT_DOUBLE_EQ(spacing.Get(PixelAxes::Horizontal).GetValue(), 0.25);
  EXPECT_DOUBLE_EQ(thickness.GetValue(), 1.0);
  // Nothing of the item leaks into the root.
  EXPECT_EQ(adapter.Root(Id::PixelSpacing), nullptr);
}

TEST(ElementWriterTest, SequenceListWritesOneItemPerEntryAndNoSequenceWithoutEntries) {
  // WriteSequence calls this for an entry with the item it belongs to, so the callback writes only
  // the members and never handles the sequence itself.
  auto writeReference = [](DicomFileDataAdapter& a, const InstanceReferenceDataType& value,
                           DicomDataElement* item) { return a.WriteItem(value, item); };
  MemoryDicomAdapter adapter;
  CoreMultiDataType<InstanceReferenceDataType, unsigned int> none;
  // Unlike the one-item sequence, a present list without entries writes nothing at all, and still
  // reports success.
  none.SetPresent(true);
  ASSERT_TRUE(adapter.WriteSequence(kReferencedImages, none, nullptr, writeReference));
  EXPECT_EQ(adapter.Root(kReferencedImages), nullptr);

  CoreMultiDataType<InstanceReferenceDataType, unsigned int> references;
  references[0].referencedSOPClass.SetCode("1.2.840.10008.5.1.4.1.1.2");
  references[0].referencedSOPInstanceUID = "1.2.3";
  references[1].referencedSOPClass.SetCode("1.2.840.10008.5.1.4.1.1.2");
  references[1].referencedSOPInstanceUID = "1.2.4";
  // Only the second reference gets a frame number, so the items must differ in size: two elements
  // in the first, three in the second.
  references[1].referencedFrameNumbers[0] = 3u;
  ASSERT_TRUE(adapter.WriteSequence(kReferencedImages, references, nullptr, writeReference));
  MemoryNode* sequence = adapter.Root(kReferencedImages);
  ASSERT_NE(sequence, nullptr);
  ASSERT_EQ(sequence->items.size(), 2u);
  EXPECT_EQ(sequence->items[0]->elements.size(), 2u);  // no frame numbers to write
  EXPECT_EQ(sequence->items[1]->elements.size(), 3u);

  // Reads just the instance UID, which is enough to tell the two items apart and to check their
  // order.
  auto readReference = [](DicomFileDataAdapter& a, InstanceReferenceDataType& value,
                          DicomDataElement* item) {
    return a.ReadElement(Id::ReferencedSOPInstanceUID, value.referencedSOPInstanceUID, item);
  };
  CoreMultiDataType<InstanceReferenceDataType, unsigned int> read;
  ASSERT_TRUE(adapter.ReadSequence(kReferencedImages, read, nullptr, readReference));
  ASSERT_EQ(read.GetCount(), 2u);
  EXPECT_STREQ(read.Get(1).referencedSOPInstanceUID.GetCString(), "1.2.4");

  // A present list of empty entries gives that many empty items.
  MemoryDicomAdapter other;
  CoreMultiDataType<InstanceReferenceDataType, unsigned int> blanks;
  // Creates two entries without members. With the list marked present, their number alone decides
  // how many items are written.
  blanks[0];
  blanks[1];
  blanks.SetPresent(true);
  ASSERT_TRUE(other.WriteSequence(kReferencedImages, blanks, nullptr, writeReference));
  ASSERT_EQ(other.Root(kReferencedImages)->items.size(), 2u);
  EXPECT_TRUE(other.Root(kReferencedImages)->items[1]->elements.empty());
}

TEST(ElementWriterTest, SecondaryCaptureDateAndTimeComeFromTheRowsOneValue) {
  MemoryDicomAdapter adapter;
  ScImageDataRow row;
  // One date and time feeds two attributes. Each element keeps the full value in memory, which is
  // why both format to the same fourteen digits below.
  row.dateOfSecondaryCapture = date_time(2020, 2, 29, 13, 14, 15);
  ASSERT_TRUE(adapter.WriteSecondaryCaptureDateTime(row));
  for (int32_t id : {Id::DateOfSecondaryCapture, Id::TimeOfSecondaryCapture}) {
    const DateTimeDataType* value = adapter.Value<DateTimeDataType>(adapter.Root(id));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->Format(DateTimeKind::DateTime), "20200229131415");
  }

  MemoryDicomAdapter untouched;
  ScImageDataRow empty;
  // A row without the value counts as success and must create neither of the two elements.
  ASSERT_TRUE(untouched.WriteSecondaryCaptureDateTime(empty));
  EXPECT_TRUE(untouched.root.elements.empty());
}

// ---- pixel data ----

// Three complete 4 x 2 frames of 16-bit samples, each frame's samples counting from 100 x index.
FrameContainerDataType ThreeFrames() {
  FrameContainerDataType frames;
  pixeltest::Description d;
  d.rows = 2;
  d.columns = 4;
  d.bitsAllocated = 16;
  d.bitsStored = 12;
  pixeltest::Describe(frames, d);
  // Frame 0 holds 0 to 7, frame 1 holds 100 to 107 and frame 2 holds 200 to 207. All of them fit
  // in 12 bits, and no two frames share a sample, so a swapped or repeated frame is noticed.
  for (uint32_t f = 0; f < 3; ++f) {
    std::string bytes;
    for (uint16_t s = 0; s < 8; ++s) {
      const uint16_t v = static_cast<uint16_t>(100 * f + s);
      // Low byte first, as in little endian. The last sample of frame 2 is 207, stored as CF 00.
      // Eight samples make 16 bytes a frame.
      bytes.push_back(static_cast<char>(v & 0xFF));
      bytes.push_back(static_cast<char>(v >> 8));
    }
    pixeltest::SetItem(frames, f, 0, bytes);
  }
  return frames;
}

TEST(ElementWriterTest, NativePixelDataIsOneValueOfTheFramesInIndexOrder) {
  MemoryDicomAdapter adapter;
  // The encoder has to be set before WritePixelData, which fails without one.
  adapter.SetPixelEncoder(
      DataTransformerEncoder::Create(TransferSyntax::ExplicitVRLittleEndian, true));
  const FrameContainerDataType frames = ThreeFrames();
  ASSERT_TRUE(adapter.WritePixelData(kPixelData, frames, nullptr));
  MemoryNode* node = adapter.Root(kPixelData);
  ASSERT_NE(node, nullptr);
  // Three frames go in, but a native value is one run of bytes: 3 x 16 = 48, with nothing between
  // the frames.
  ASSERT_EQ(node->frames.size(), 1u);
  EXPECT_FALSE(node->frames[0].encapsulated);
  EXPECT_EQ(node->frames[0].bytes, pixeltest::ItemBytes(frames, 0, 0) +
                                       pixeltest::ItemBytes(frames, 1, 0) +
                                       pixeltest::ItemBytes(frames, 2, 0));
}

TEST(ElementWriterTest, EncapsulatedPixelDataIsOneFragmentPerFrameInIndexOrder) {
  MemoryDicomAdapter adapter;
  adapter.SetPixelEncoder(DataTransformerEncoder::Create(
      TransferSyntax::JPEGLosslessNonHierarchicalFirstOrderPrediction_Process14, true));
  const FrameContainerDataType frames = ThreeFrames();
  ASSERT_TRUE(adapter.WritePixelData(kPixelData, frames, nullptr));
  MemoryNode* node = adapter.Root(kPixelData);
  ASSERT_NE(node, nullptr);
  // The number of frames is announced to the element, apart from the fragments that are then
  // written.
  EXPECT_EQ(node->preparedFrames, 3u);
  ASSERT_EQ(node->frames.size(), 3u);
  for (uint32_t f = 0; f < 3; ++f) {
    EXPECT_EQ(node->frames[f].number, f);
    EXPECT_TRUE(node->frames[f].encapsulated);
    // Guards the look at the first two bytes. FF D8 is the marker that starts every JPEG stream.
    ASSERT_GE(node->frames[f].bytes.size(), 4u);
    EXPECT_EQ(node->frames[f].bytes.substr(0, 2), "\xFF\xD8");  // a JPEG stream each
  }
  // The frames have different samples, so equal bytes would mean that one frame had been encoded
  // repeatedly.
  EXPECT_NE(node->frames[0].bytes, node->frames[2].bytes);
}

TEST(ElementWriterTest, PixelDataWriteFailsWithoutEncoderOrWithAMissingFrame) {
  const FrameContainerDataType frames = ThreeFrames();
  MemoryDicomAdapter noEncoder;
  EXPECT_FALSE(noEncoder.WritePixelData(kPixelData, frames, nullptr));

  MemoryDicomAdapter adapter;
  adapter.SetPixelEncoder(
      DataTransformerEncoder::Create(TransferSyntax::ExplicitVRLittleEndian, true));
  FrameContainerDataType gap = ThreeFrames();
  // Leaves frames 0 and 2, a hole in the middle rather than a shorter series.
  gap.RemoveFrame(1);
  EXPECT_TRUE(adapter.WritePixelData(kPixelData, gap, nullptr));  // incomplete, not present
  EXPECT_EQ(adapter.Root(kPixelData), nullptr);
  // Marking the data present turns the same gap from nothing to write into an error: the value is
  // now required, but cannot be written whole.
  gap.SetPresent(true);
  EXPECT_FALSE(adapter.WritePixelData(kPixelData, gap, nullptr));
}

// ---- the read-only adapter ----

TEST(ElementWriterTest, OwnReaderAdapterRefusesEveryValueToWriteAndChangesNothing) {
  ZD_REQUIRE_PYDICOM();
  ZediduFileDataAdapter adapter(PydicomDir() + "/CT_small.dcm");
  ASSERT_TRUE(adapter.LoadFile());
  // Read before any write is tried, as the value to compare with at the end.
  WStringDataType original;
  ASSERT_TRUE(adapter.ReadElement(kPatientId, original, nullptr));

  WStringDataType absent;
  // An absent value asks for no change, so even an adapter that cannot write reports success.
  EXPECT_TRUE(adapter.WriteElement(kPatientId, absent, nullptr));
  EXPECT_FALSE(adapter.WriteElement(kPatientId, WStringDataType("changed"), nullptr));
  WStringDataType typeTwo;
  // The element already exists in the file, yet a null value that is present is refused too: here
  // any request to write fails, whether or not it would alter something.
  typeTwo.SetPresent(true);
  EXPECT_FALSE(adapter.WriteElement(kPatientId, typeTwo, nullptr));
  SingleSequenceItemDataType<RescaleDataType> rescale;
  rescale[0].rescaleSlope = 1.0;
  rescale[0].rescaleIntercept = 0.0;
  EXPECT_FALSE(adapter.WriteElement(kPixelValueTransformation, rescale, nullptr));

  // Read again through the same adapter, so a change made in memory by a refused write would show
  // as well.
  WStringDataType after;
  ASSERT_TRUE(adapter.ReadElement(kPatientId, after, nullptr));
  EXPECT_EQ(after.GetEncodedValue(TextEncoding::Utf8),
            original.GetEncodedValue(TextEncoding::Utf8));
}

}  // namespace
