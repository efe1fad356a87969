// Adapter kind 2: loading, finding elements by attribute id in the root, in items and in
// sequences, the element walk with its markers, frames of pixel data, and malformed files. On
// every real DICOM file at hand it is checked against DCMTK: the whole walk, every attribute
// found by its id with its text and numbers, and every pixel frame, native (big endian included)
// and encapsulated.
#include <dcmtk/dcmdata/dctk.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "DataAccessTestSupport.h"
#include "DicomTestBytes.h"
#include "DicomTestFrames.h"
#include "TestData.h"
#include "dataaccess/adapters/AdapterFactory.h"
#include "dataaccess/adapters/DataAdapter.h"
#include "dataaccess/adapters/DataAdapterError.h"
#include "dataaccess/dicom/DicomVR.h"
#include "dataaccess/dicom/ZediduDataElement.h"
#include "dataaccess/dictionary/DicomDictionary.h"
#include "dataaccess/dictionary/VrVmTables.h"
#include "dataaccess/fileadapter/ZediduFileDataAdapter.h"
#include "datamodel/PatientDataSet.h"

using namespace ZenaraDental::DataModule;
using namespace ZenaraDental::DataModule::DataAdapterModule;
using namespace ZenaraDental::DataModule::DataAdapterModule::DicomCodecModule;
using dicomtest::DicomBytes;
namespace fs = std::filesystem;
using zdtest::DicomFilesUnder;
using zdtest::kPixelDataId;
using zdtest::kRefusedOnPurpose;

namespace {

// The pointers stay owned by the item, so the list may be used only while the DcmFileFormat behind
// it is alive. An item without elements gives an empty list.
std::vector<DcmElement*> ElementsOf(DcmItem* item) {
  std::vector<DcmElement*> elements;
  for (unsigned long i = 0; i < item->card(); ++i) elements.push_back(item->getElement(i));
  return elements;
}

// Both walks and the problem messages write tags through this one function, so they can be
// compared as plain strings. The high 16 bits are the group: 0x7FE00010 becomes "(7FE0,0010)", 11
// characters and the closing zero, which fit the 16-byte buffer.
std::string TagText(uint32_t tag) {
  char text[16];
  std::snprintf(text, sizeof text, "(%04X,%04X)", tag >> 16, tag & 0xFFFF);
  return text;
}

// The walk as DCMTK's tree gives it, the elements in tag order (the meta elements among the
// others); "S" a sequence, "I" an item, "/I" and "/S" the markers.
void TheirWalk(std::vector<DcmElement*> elements, std::vector<std::string>& walk) {
  // The vector came in by value, so only this copy is reordered. The order matters because the
  // caller joins the meta elements and the data set into one list, and the two walks are compared
  // place by place. The stable sort leaves equal tags in the order they were given.
  std::stable_sort(elements.begin(), elements.end(),
                   [](DcmElement* a, DcmElement* b) { return a->getTag() < b->getTag(); });
  for (DcmElement* element : elements) {
    const uint32_t tag = static_cast<uint32_t>(element->getGTag()) << 16 | element->getETag();
    auto* sequence = dynamic_cast<DcmSequenceOfItems*>(element);
    // DcmPixelSequence derives from DcmSequenceOfItems, but what it holds are fragments, not items
    // with elements. Without the second test it would be walked as a sequence; here it counts as
    // one plain element.
    if (sequence == nullptr || dynamic_cast<DcmPixelSequence*>(element) != nullptr) {
      walk.push_back("E" + TagText(tag));
      continue;
    }
    walk.push_back("S" + TagText(tag));
    for (unsigned long k = 0; k < sequence->card(); ++k) {
      walk.push_back("I");
      // The recursion sorts each item's elements on their own, so a nested element never leaves
      // its item. An item without elements adds nothing between its "I" and "/I".
      TheirWalk(ElementsOf(sequence->getItem(k)), walk);
      walk.push_back("/I");
    }
    walk.push_back("/S");
  }
}

// Writes the adapter's walk in the same notation as TheirWalk. The position is kept in the
// adapter, not here: FirstElement sets it back to the start and NextElement moves it on, so two
// walks over one adapter can't be interleaved. The pointers are not freed here, unlike those from
// the Find methods, which callers put into a unique_ptr.
std::vector<std::string> OurWalk(DicomFileDataAdapter& adapter) {
  std::vector<std::string> walk;
  for (DicomDataElement* e = adapter.FirstElement(); e != nullptr; e = adapter.NextElement()) {
    switch (e->GetRole()) {
      case DicomElementKind::Element:
        walk.push_back("E" + TagText(e->GetTag()));
        break;
      case DicomElementKind::Sequence:
        walk.push_back("S" + TagText(e->GetTag()));
        break;
      case DicomElementKind::Item:
        walk.push_back("I");
        break;
      case DicomElementKind::ItemDelimitation:
        walk.push_back("/I");
        break;
      // A role not named above is written as the end of a sequence, so an unexpected one shows up
      // as a difference between the walks instead of being passed over.
      default:
        walk.push_back("/S");
        break;
    }
  }
  return walk;
}

// Each value trimmed of blanks, up to the first zero byte: DCMTK drops the padding of every
// value, the codec only at both ends of the text.
std::string TrimmedValues(const std::string& text) {
  const char* blanks = " \t\r\n";
  std::string joined;
  // Building from c_str() is what cuts the text at its first zero byte; copying the string itself
  // would keep a zero pad and what follows it.
  std::string rest(text.c_str());
  for (std::size_t start = 0;;) {
    const std::size_t end = rest.find('\\', start);
    const std::string value = rest.substr(start, end == std::string::npos ? end : end - start);
    const std::size_t first = value.find_first_not_of(blanks);
    if (first != std::string::npos)
      joined += value.substr(first, value.find_last_not_of(blanks) - first + 1);
    // Leaving before the separator is added keeps the last value free of a trailing backslash. An
    // empty text also ends here, after one pass, and gives an empty result.
    if (end == std::string::npos) break;
    joined += '\\';
    start = end + 1;
  }
  return joined;
}

// Finds every root attribute the dictionary knows by its id and checks what the codec reads
// against DCMTK's value of the same element.
void CompareFoundElements(DicomFileDataAdapter& adapter, DcmItem* theirs,
                          std::vector<std::string>& problems) {
  // Only the top level of the data set is visited, because FindRootElement searches no deeper.
  // Elements inside items are compared by the walk alone, by tag and place.
  for (unsigned long i = 0; i < theirs->card(); ++i) {
    DcmElement* element = theirs->getElement(i);
    const uint32_t tag = static_cast<uint32_t>(element->getGTag()) << 16 | element->getETag();
    const DicomAttribute& entry = DicomDictionary::GetAttributeByTag(tag);
    // An id of 0 means the dictionary has no entry for the tag. An entry can also carry a tag
    // other than the one asked for; its id would then look for a different attribute, so both
    // cases are left out.
    if (entry.GetAttributeId() == 0 || entry.GetTag() != tag) continue;
    const std::string where = TagText(tag) + " ";
    // The caller owns what FindRootElement returns, hence the unique_ptr; it is released at the
    // end of each round, well before the adapter's file is closed.
    std::unique_ptr<DicomDataElement> found(adapter.FindRootElement(entry.GetAttributeId()));
    if (found == nullptr) {
      problems.push_back(where + "not found by id");
      continue;
    }
    // The VR is compared with the dictionary's, not with the one stored in the file, because the
    // adapter reports the dictionary's VR even for an element written as UN.
    if (found->GetTag() != tag || found->GetVRIndex() != entry.GetVRIndex())
      problems.push_back(where + "found with another tag or VR");
    const bool isSequence = dynamic_cast<DcmSequenceOfItems*>(element) != nullptr &&
                            dynamic_cast<DcmPixelSequence*>(element) == nullptr;
    // The isSequence test has to come before the static_cast: an attribute that the dictionary
    // calls SQ need not be a sequence object on DCMTK's side, and the cast would then be invalid.
    if (entry.GetVRIndex() == VRIndex::SQ && isSequence &&
        (found->GetRole() != DicomElementKind::Sequence ||
         found->GetItemCount() != static_cast<DcmSequenceOfItems*>(element)->card()))
      problems.push_back(where + "sequence role or item count differs");

    // Only where the file's VR is the dictionary's: the codec reads the value by the latter.
    const std::string theirVR = DcmVR(element->getVR()).getValidVRName();
    // getValidVRName turns the VRs DCMTK uses only internally into standard names, so they can be
    // compared with the table's codes. Empty values stop here too, after the checks of tag, VR and
    // sequence role have been made.
    if (theirVR != VrTable[entry.GetVRIndex()].code || element->getLength() == 0) continue;
    const DicomDataElementCodec& codec = found->GetCodec();
    const int32_t vr = entry.GetVRIndex();
    if (IsTextVR(vr)) {
      OFString text;
      element->getOFStringArray(text);
      if (TrimmedValues(codec.GetText()) != TrimmedValues(text.c_str()))
        problems.push_back(where + "text '" + codec.GetText() + "' against '" + text.c_str() + "'");
    } else if (vr == VRIndex::US || vr == VRIndex::SS) {
      // DCMTK's getters read the value at position 0 unless told otherwise, so for an attribute
      // with several numbers only the first is compared. Where a getter fails the expected number
      // is 0, and the codec has to give 0 as well. The same holds for the other numeric VRs below.
      Uint16 u = 0;
      Sint16 s = 0;
      const int expected = vr == VRIndex::US ? (element->getUint16(u).good() ? u : 0)
                                             : (element->getSint16(s).good() ? s : 0);
      if (codec.Get<CodecValue::Int>().GetValue() != expected)
        problems.push_back(where + "number differs");
    } else if (vr == VRIndex::UL) {
      Uint32 u = 0;
      element->getUint32(u);
      if (codec.Get<CodecValue::Unsigned>().GetValue() != u)
        problems.push_back(where + "number differs");
    } else if (vr == VRIndex::FD || vr == VRIndex::FL) {
      // Exact comparison is meant here: both sides decode the same stored bits, and widening a
      // 32-bit float to double changes no value, so a tolerance would only hide a decoding error.
      Float64 d = 0;
      Float32 f = 0;
      const double expected = vr == VRIndex::FD ? (element->getFloat64(d).good() ? d : 0)
                                                : (element->getFloat32(f).good() ? f : 0);
      if (codec.Get<CodecValue::Double>().GetValue() != expected)
        problems.push_back(where + "number differs");
    }
  }
}

// Every frame of Pixel Data through the adapter's element: native frames against DCMTK's bytes
// in host order, encapsulated ones against DCMTK's fragments joined frame by frame. The frame
// after the last gives nothing.
void CompareFrames(DicomFileDataAdapter& adapter, DcmDataset* theirs, const std::string& path,
                   std::vector<std::string>& problems) {
  std::unique_ptr<DicomDataElement> pixels(adapter.FindRootElement(kPixelDataId));
  DcmElement* their = nullptr;
  if (!theirs->findAndGetElement(DCM_PixelData, their).good() || pixels == nullptr) {
    // Pixel Data missing on both sides is agreement and ends the comparison quietly; only a
    // one-sided find is reported.
    if ((their == nullptr) != (pixels == nullptr))
      problems.push_back("Pixel Data found by one side only");
    return;
  }
  std::vector<std::string> frames;
  uint32_t frameSize = 0;
  // An undefined length marks encapsulated data. Its frames have sizes of their own, so frameSize
  // stays 0 and the adapter has to find each frame's extent from the fragments.
  if (their->getLengthField() == DCM_UndefinedLength) {
    frames = zdtest::EncapsulatedFrames(path);
  } else {
    Sint32 count = 1;
    theirs->findAndGetSint32(DCM_NumberOfFrames, count);
    Uint8* bytes = nullptr;
    if (count < 1 || !their->getUint8Array(bytes).good() || bytes == nullptr) return;
    const Uint32 length = their->getLength();
    // The division drops a remainder, such as the pad byte that makes a value's length even: 3
    // frames of 5 bytes are stored as 16 bytes, and 16 / 3 gives 5 again.
    frameSize = length / static_cast<Uint32>(count);
    for (Sint32 f = 0; f < count; ++f)
      frames.emplace_back(reinterpret_cast<const char*>(bytes) + f * frameSize, frameSize);
    // DCMTK keeps OW as 16-bit words in host order, whatever the samples: a 32-bit sample of a
    // big-endian file has its two words the other way round.
    Uint16 bits = 0;
    // Exchanging the two halves of each 4-byte group turns DCMTK's words into whole samples. On a
    // little-endian host the sample 0x11223344 lies in the file as 11 22 33 44, DCMTK holds it as
    // 22 11 44 33, and the exchange gives 44 33 22 11, which is the sample in host order.
    if (theirs->getOriginalXfer() == EXS_BigEndianExplicit && their->getVR() == EVR_OW &&
        theirs->findAndGetUint16(DCM_BitsAllocated, bits).good() && bits == 32)
      for (std::string& frame : frames)
        for (std::size_t i = 0; i + 4 <= frame.size(); i += 4)
          std::swap_ranges(&frame[i], &frame[i + 2], &frame[i + 2]);
  }
  // The bound is inclusive on purpose: the extra round asks for the frame after the last, which
  // must come back empty.
  for (uint32_t f = 0; f <= frames.size(); ++f) {
    // Index and size are set before GetCodec, because they decide which bytes the pointer value
    // covers. Both are set again for each frame on the same element.
    pixels->SetFrameIndex(f);
    pixels->SetFrameSize(frameSize);
    const PointerDataType frame = pixels->GetCodec().Get<CodecValue::Pointer>();
    // A null pointer and a frame of no bytes both become the empty string, so either one is
    // accepted past the end and either one is a difference before it.
    const std::string ours =
        frame.IsNull()
            ? std::string()
            : std::string(reinterpret_cast<const char*>(frame.GetData()), frame.GetSize());
    if (f == frames.size()) {
      if (!ours.empty()) problems.push_back("a frame past the last one gives data");
    } else if (ours != frames[f]) {
      problems.push_back("frame " + std::to_string(f) + " differs (" + std::to_string(ours.size()) +
                         " bytes against " + std::to_string(frames[f].size()) + ")");
    }
  }
}

// For each file, both readers load it, then the walks, the values and the frames are compared, and
// last the adapter is closed. The function returns void because the ASSERT macros need that; a
// failed one ends the whole run over the list, while an EXPECT or a listed problem lets the next
// file be checked.
void CompareAdapterWithDcmtk(const std::vector<std::string>& files) {
  // Silences DCMTK's own messages below fatal, which damaged files would otherwise pour into the
  // test output.
  OFLog::configure(OFLogger::FATAL_LOG_LEVEL);
  int loaded = 0;
  for (const std::string& path : files) {
    SCOPED_TRACE(path);
    const std::string name = fs::path(path).filename().string();
    std::unique_ptr<DataAdapter> made(DataAdapter::Create(DataAdapterKind::ZediduFile, path));
    auto* adapter = dynamic_cast<ZediduFileDataAdapter*>(made.get());
    ASSERT_NE(adapter, nullptr);
    DcmFileFormat theirs;
    const bool theyRead = theirs.loadFile(path.c_str()).good();
    const bool weRead = adapter->LoadFile();
    // These files must be refused by the adapter whatever DCMTK makes of them, so they are dealt
    // with before the two load results are compared.
    if (kRefusedOnPurpose.count(name)) {
      EXPECT_FALSE(weRead);
      continue;
    }
    // Refusing a file is fine as long as both readers do so; reading on when only one of them
    // loaded it would compare against nothing.
    ASSERT_EQ(weRead, theyRead);
    if (!weRead) continue;
    ++loaded;

    // The adapter's walk begins with the meta elements, while DCMTK keeps them apart from the data
    // set, so the two lists are joined before TheirWalk sorts them.
    std::vector<DcmElement*> all = ElementsOf(theirs.getMetaInfo());
    for (DcmElement* element : ElementsOf(theirs.getDataset())) all.push_back(element);
    std::vector<std::string> theirWalk;
    TheirWalk(all, theirWalk);
    std::vector<std::string> ourWalk = OurWalk(*adapter);
    EXPECT_EQ(ourWalk, theirWalk);

    std::vector<std::string> problems;
    CompareFoundElements(*adapter, theirs.getDataset(), problems);
    CompareFrames(*adapter, theirs.getDataset(), path, problems);
    // At most eight problems are shown for a file, since one decoding error can repeat over many
    // attributes and bury the rest of the output.
    for (std::size_t i = 0; i < problems.size() && i < 8; ++i) ADD_FAILURE() << problems[i];
    EXPECT_TRUE(adapter->CloseFile());
    EXPECT_FALSE(adapter->IsLoaded());
  }
  // Without this an empty directory, or one where both readers refuse each file, would pass
  // without having compared anything.
  EXPECT_GT(loaded, 0);
}

TEST(OwnReaderAdapterRealFiles, SharedTestDataAgreesWithDcmtk) {
  ZD_REQUIRE_TESTDATA();
  CompareAdapterWithDcmtk(DicomFilesUnder(zdtest::TestDataDir()));
}

TEST(OwnReaderAdapterRealFiles, PydicomFilesAgreeWithDcmtk) {
  ZD_REQUIRE_PYDICOM();
  CompareAdapterWithDcmtk(DicomFilesUnder(zdtest::PydicomDir()));
}

// Looks the id up by tag so that the tests need not carry dictionary ids as numbers: group 0x0008
// and element 0x1140 make the tag 0x00081140. The group is widened before the shift because a
// uint16_t would otherwise be shifted as a signed int.
int32_t IdOf(uint16_t group, uint16_t element) {
  return DicomDictionary::GetAttributeByTag(static_cast<uint32_t>(group) << 16 | element)
      .GetAttributeId();
}

std::string WriteFile(const std::string& name, const std::string& bytes) {
  const std::string path = zdtest::MakeTempDir() + "/" + name;
  // The stream is a temporary, destroyed at the end of this statement, so the file is flushed and
  // closed before its path is returned and an adapter opens it. Binary mode keeps bytes that look
  // like line ends unchanged.
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

// Copies the bytes out, so the result can be kept and compared after the element has moved to
// another frame. Null becomes the empty string, which the tests read as "no such frame".
std::string PointerBytes(const PointerDataType& pointer) {
  return pointer.IsNull()
             ? std::string()
             : std::string(reinterpret_cast<const char*>(pointer.GetData()), pointer.GetSize());
}

// Specific Character Set, SOP Class UID, Manufacturer written as UN, a sequence without items,
// a sequence whose second item is empty, Patient's Name.
std::string SequencesFile() {
  // The item's content is built first because its length goes into the item header. The length 6
  // given with "1.2.3\0" keeps the zero pad in the string; a bare literal would end before it.
  DicomBytes firstItem;
  firstItem.Explicit(0x0008, 0x1150, "UI", std::string("1.2.3\0", 6))
      .Explicit(0x0008, 0x1155, "UI", "1.2.3.4.");
  DicomBytes items;
  // Both items state their length and have no delimiter after them. The second has length 0: it
  // exists and can be found, but holds no elements.
  items.Item(static_cast<uint32_t>(firstItem.size())).Raw(firstItem.str()).Item(0);
  DicomBytes data;
  data.Explicit(0x0008, 0x0005, "CS", "ISO_IR 100")
      .Explicit(0x0008, 0x0016, "UI", "1.2.840.10008.5.1.4.1.1.2")
      .Explicit(0x0008, 0x0070, "UN", "ACME")
      .Explicit(0x0008, 0x1115, "SQ", "", 0)
      .Explicit(0x0008, 0x1140, "SQ", items.str())
      .Explicit(0x0010, 0x0010, "PN", "Doe^Jane");
  return WriteFile("sequences.dcm", dicomtest::Part10(dicomtest::kExplicitLE, data.str()));
}

// Each test gets a fixture of its own, and with it a newly written file, a newly loaded adapter
// and a walk not yet begun, so a test may close the file without disturbing the others. A failed
// load in SetUp keeps the test body from running.
class OwnReaderAdapter : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(adapter.LoadFile()); }

  ZediduFileDataAdapter adapter{SequencesFile()};
  const int32_t referencedImages = IdOf(0x0008, 0x1140);
  const int32_t referencedSeries = IdOf(0x0008, 0x1115);
  const int32_t referencedClass = IdOf(0x0008, 0x1150);
  const int32_t referencedInstance = IdOf(0x0008, 0x1155);
  const int32_t patientName = IdOf(0x0010, 0x0010);
};

TEST_F(OwnReaderAdapter, WalksSequencesItemsAndMarkersInDataSetOrder) {
  // The sequence without items gives "S" and "/S" side by side, the empty item "I" and "/I". The
  // file has no item delimiters, so the "/I" entries come from the reader reaching an item's
  // stated end, not from elements it read.
  const std::vector<std::string> expected = {"E(0002,0000)", "E(0002,0001)",
                                             "E(0002,0010)", "E(0008,0005)",
                                             "E(0008,0016)", "E(0008,0070)",
                                             "S(0008,1115)", "/S",
                                             "S(0008,1140)", "I",
                                             "E(0008,1150)", "E(0008,1155)",
                                             "/I",           "I",
                                             "/I",           "/S",
                                             "E(0010,0010)"};
  EXPECT_EQ(OurWalk(adapter), expected);
  // Over for good at the end; a new walk starts from the first element.
  EXPECT_EQ(adapter.NextElement(), nullptr);
  EXPECT_EQ(OurWalk(adapter), expected);
}

TEST_F(OwnReaderAdapter, FindsElementsInTheRootInItemsAndThroughSequences) {
  std::unique_ptr<DicomDataElement> sequence(adapter.FindRootElement(referencedImages));
  ASSERT_NE(sequence, nullptr);
  EXPECT_EQ(sequence->GetRole(), DicomElementKind::Sequence);
  EXPECT_EQ(sequence->GetItemCount(), 2u);

  // With a sequence as parent, the last argument chooses the item to search, counted from 0. Index
  // 1 below is the empty item and index 2 lies past the last one; both give null in the same way.
  std::unique_ptr<DicomDataElement> inFirst(
      adapter.FindElement(referencedInstance, sequence.get(), 0));
  ASSERT_NE(inFirst, nullptr);
  EXPECT_EQ(inFirst->GetCodec().GetText(), "1.2.3.4.");
  // Wrapping the result in a unique_ptr frees the element if one is returned after all, so a
  // failing check doesn't leak as well.
  EXPECT_EQ(
      std::unique_ptr<DicomDataElement>(adapter.FindElement(referencedInstance, sequence.get(), 1)),
      nullptr);
  EXPECT_EQ(
      std::unique_ptr<DicomDataElement>(adapter.FindElement(referencedInstance, sequence.get(), 2)),
      nullptr);

  // An item got from GetItem can itself serve as the parent of a further search, which is how
  // nested attributes are reached step by step.
  std::unique_ptr<DicomDataElement> item(adapter.GetItem(sequence.get(), 0));
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->GetRole(), DicomElementKind::Item);
  std::unique_ptr<DicomDataElement> inItem(adapter.FindElement(referencedClass, item.get(), 0));
  ASSERT_NE(inItem, nullptr);
  // The value was written as six bytes with a zero pad; the text comes back without it.
  EXPECT_EQ(inItem->GetCodec().GetText(), "1.2.3");
  EXPECT_TRUE(adapter.HasElement(referencedClass, item.get()));
  // A null parent means the root, and the search doesn't descend into sequences: this attribute
  // exists in the file, but only inside an item.
  EXPECT_FALSE(adapter.HasElement(referencedClass, nullptr));
  EXPECT_TRUE(adapter.HasElement(patientName, nullptr));
  // An empty item still gives an element, unlike an index past the last item, which gives null.
  std::unique_ptr<DicomDataElement> empty(adapter.GetItem(sequence.get(), 1));
  ASSERT_NE(empty, nullptr);
  EXPECT_FALSE(adapter.HasElement(referencedClass, empty.get()));
  EXPECT_EQ(std::unique_ptr<DicomDataElement>(adapter.GetItem(sequence.get(), 2)), nullptr);

  // Does in one call what finding the sequence by id and then calling GetItem does in two, with
  // null again standing for the root. An absent sequence and an index out of range both give null.
  std::unique_ptr<DicomDataElement> itemOne(adapter.FindSequenceItem(referencedImages, nullptr, 1));
  ASSERT_NE(itemOne, nullptr);
  EXPECT_EQ(itemOne->GetRole(), DicomElementKind::Item);
  EXPECT_EQ(
      std::unique_ptr<DicomDataElement>(adapter.FindSequenceItem(referencedImages, nullptr, 2)),
      nullptr);
  EXPECT_EQ(
      std::unique_ptr<DicomDataElement>(adapter.FindSequenceItem(IdOf(0x0008, 0x1111), nullptr, 0)),
      nullptr);

  std::unique_ptr<DicomDataElement> noItems(adapter.FindRootElement(referencedSeries));
  ASSERT_NE(noItems, nullptr);
  EXPECT_EQ(noItems->GetItemCount(), 0u);
  EXPECT_EQ(std::unique_ptr<DicomDataElement>(adapter.GetItem(noItems.get(), 0)), nullptr);
  EXPECT_EQ(
      std::unique_ptr<DicomDataElement>(adapter.FindElement(referencedClass, noItems.get(), 0)),
      nullptr);

  // A plain element is no parent; unknown ids and absent attributes give nothing.
  std::unique_ptr<DicomDataElement> name(adapter.FindRootElement(patientName));
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(std::unique_ptr<DicomDataElement>(adapter.FindElement(referencedClass, name.get(), 0)),
            nullptr);
  // Zero, a negative id and one far too large are no usable ids; the last is a real attribute,
  // (0010,0020), that this file doesn't contain.
  for (int32_t id : {0, -5, 999999, IdOf(0x0010, 0x0020)})
    EXPECT_EQ(std::unique_ptr<DicomDataElement>(adapter.FindRootElement(id)), nullptr) << id;
  EXPECT_FALSE(adapter.HasElement(0, nullptr));
}

TEST_F(OwnReaderAdapter, AnElementStoredAsUNShowsTheDictionaryVRBothWays) {
  const int32_t manufacturer = IdOf(0x0008, 0x0070);
  std::unique_ptr<DicomDataElement> found(adapter.FindRootElement(manufacturer));
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->GetVRIndex(), VRIndex::LO);
  EXPECT_EQ(found->GetCodec().GetText(), "ACME");
  // The walk builds its elements by another route than the lookup by id, so the VR is checked
  // there too. The loop also ends at the end of the walk, and the assertion after it catches an
  // element never met.
  DicomDataElement* walked = adapter.FirstElement();
  while (walked != nullptr && walked->GetAttributeId() != manufacturer)
    walked = adapter.NextElement();
  ASSERT_NE(walked, nullptr);
  EXPECT_EQ(walked->GetVRIndex(), VRIndex::LO);
}

TEST_F(OwnReaderAdapter, IsReadOnly) {
  std::unique_ptr<DicomDataElement> sequence(adapter.FindRootElement(referencedImages));
  const uint32_t frames = 1;
  // Patient's Name exists in the file, yet the call gives null: the methods that may create an
  // element don't fall back to finding one.
  EXPECT_EQ(adapter.FindOrCreateElement(patientName, nullptr, false), nullptr);
  EXPECT_EQ(adapter.FindOrCreateElement(referencedClass, sequence.get(), true), nullptr);
  EXPECT_EQ(adapter.FindOrCreatePixelDataElement(kPixelDataId, nullptr, &frames), nullptr);
  EXPECT_EQ(adapter.FindOrCreateRootElement(patientName), nullptr);
  // The answer is true although nothing is removed, as the next line shows, so the result can't be
  // taken as a sign that the element is gone.
  EXPECT_TRUE(adapter.RemoveElement(patientName));
  EXPECT_TRUE(adapter.HasElement(patientName, nullptr));
  EXPECT_FALSE(adapter.IsEncodedPixelData(sequence.get()));

  // A refused opening still has effects: the mode is recorded and the data loaded before is
  // dropped, so lookups and walks give nothing afterwards. The sequence element found above must
  // not be used from here on.
  EXPECT_FALSE(adapter.OpenFile(DicomFileOpenMode::Write, std::string()));
  EXPECT_EQ(adapter.GetOpenMode(), DicomFileOpenMode::Write);
  EXPECT_FALSE(adapter.IsLoaded());
  EXPECT_EQ(adapter.FindRootElement(patientName), nullptr);
  EXPECT_EQ(adapter.FirstElement(), nullptr);
  EXPECT_FALSE(adapter.HasElement(patientName, nullptr));
}

// The walk handed to a handler: elements after Specific Character Set carry it, those before
// the default repertoire; a handler's false stops the walk and is the answer.
TEST_F(OwnReaderAdapter, ReadElementsHandsEachElementItsCharacterSet) {
  // Keeps the first character set and the tag of each element handed over. With stopAt 0 it never
  // stops; with 5 the fifth call finds five tags stored, 5 < 5 is false, and the walk ends with
  // that element counted.
  struct Recorder : DicomDataElementHandler {
    bool OnElement(DicomDataElement* element) override {
      sets.push_back(element->GetCharacterSet().GetFirst());
      tags.push_back(element->GetTag());
      return stopAt == 0 || tags.size() < stopAt;
    }
    std::vector<CharSet::Enum> sets;
    std::vector<uint32_t> tags;
    std::size_t stopAt = 0;
  };
  Recorder all;
  EXPECT_TRUE(adapter.ReadElements(all));
  // ReadElements leaves the adapter closed, even though SetUp had loaded the file. The second call
  // further down still works, so it doesn't depend on a file loaded beforehand.
  EXPECT_FALSE(adapter.IsLoaded());
  // The same 17 steps as in the walk test, markers included, which is what the indexes below
  // count: 3 is Specific Character Set itself, 10 the first element in the first item, 16
  // Patient's Name.
  ASSERT_EQ(all.tags.size(), 17u);
  EXPECT_EQ(all.sets[2], CharSet::DefaultRepertoire);  // (0002,0010)
  EXPECT_EQ(all.tags[3], 0x00080005u);
  EXPECT_EQ(all.sets[4], CharSet::IsoIr100);   // (0008,0016)
  EXPECT_EQ(all.sets[10], CharSet::IsoIr100);  // (0008,1150) inside an item
  EXPECT_EQ(all.sets[16], CharSet::IsoIr100);  // (0010,0010)

  Recorder stopping;
  stopping.stopAt = 5;
  EXPECT_FALSE(adapter.ReadElements(stopping));
  EXPECT_EQ(stopping.tags.size(), 5u);

  // A file that can't be opened gives false as well, so only the untouched recorder tells it apart
  // from a walk the handler stopped.
  ZediduFileDataAdapter missing(zdtest::MakeTempDir() + "/none.dcm");
  Recorder none;
  EXPECT_FALSE(missing.ReadElements(none));
  EXPECT_TRUE(none.tags.empty());
}

TEST(OwnReaderAdapterFiles, RawDataSetsPassTheLenientCheckOnly) {
  DicomBytes group8;
  // An implicit VR data set with no preamble and no meta header. It is longer than 132 bytes, but
  // offset 128, where "DICM" would stand, falls among the X characters, so only the lenient check
  // accepts it.
  group8.Implicit(0x0008, 0x0000, DicomBytes().U32(26).str())
      .Implicit(0x0008, 0x0016, "1.2.840.10008.5.1.4.1.1.2")
      .Implicit(0x0008, 0x0070, std::string(120, 'X'));
  ZediduFileDataAdapter raw(WriteFile("raw8", group8.str()));
  EXPECT_FALSE(raw.CheckFile(false));
  EXPECT_TRUE(raw.CheckFile(true));
  EXPECT_TRUE(raw.LoadFile());
  std::unique_ptr<DicomDataElement> sopClass(raw.FindRootElement(IdOf(0x0008, 0x0016)));
  ASSERT_NE(sopClass, nullptr);
  EXPECT_EQ(sopClass->GetCodec().GetText(), "1.2.840.10008.5.1.4.1.1.2");

  DicomBytes group2;
  // Passing the lenient check doesn't promise that the file loads: a group 2 start followed by
  // nothing but zeros is let through by CheckFile and then refused by LoadFile.
  group2.Implicit(0x0002, 0x0000, DicomBytes().U32(0).str());
  ZediduFileDataAdapter meta(WriteFile("raw2", group2.str() + std::string(140, '\0')));
  EXPECT_TRUE(meta.CheckFile(true));
  EXPECT_FALSE(meta.LoadFile());
}

// Frame 3 of a native 16-bit multi-frame image is read at the value's start plus three frames;
// the big-endian twin gives the same samples in host order.
TEST(OwnReaderAdapterFiles, NativeFramesAreReadByPlaceAndBigEndianSamplesSwapped) {
  ZD_REQUIRE_TESTDATA();
  const std::string dir = zdtest::TestDataDir() + "/transfer-syntaxes/";
  const uint32_t frameSize = 64 * 64 * 2;
  auto frame = [&](ZediduFileDataAdapter& adapter, uint32_t index, uint32_t size) {
    std::unique_ptr<DicomDataElement> pixels(adapter.FindRootElement(kPixelDataId));
    // The text can't be mistaken for a frame or for the empty result, so missing Pixel Data fails
    // the comparisons, including those that expect nothing.
    if (pixels == nullptr) return std::string("no pixel data");
    pixels->SetFrameIndex(index);
    pixels->SetFrameSize(size);
    return PointerBytes(pixels->GetCodec().Get<CodecValue::Pointer>());
  };
  ZediduFileDataAdapter little(dir + "emri_small.dcm");
  ZediduFileDataAdapter big(dir + "emri_small_big_endian.dcm");
  ASSERT_TRUE(little.LoadFile());
  ASSERT_TRUE(big.LoadFile());
  std::unique_ptr<DicomDataElement> pixels(little.FindRootElement(kPixelDataId));
  // The cast relies on this adapter handing out ZediduDataElement objects. The node gives the
  // value's place in the file, so the expected bytes can be cut from the file directly, without
  // the codec.
  const auto* node = static_cast<ZediduDataElement*>(pixels.get())->GetNode();
  ASSERT_NE(node, nullptr);
  // The index counts from 0. With 64 * 64 * 2 = 8192 bytes a frame, index 3 covers bytes 24576 to
  // 32767 of the value.
  const std::string third = frame(little, 3, frameSize);
  ASSERT_EQ(third.size(), frameSize);
  EXPECT_EQ(third,
            zdtest::ReadFileBytes(dir + "emri_small.dcm")
                .substr(static_cast<std::size_t>(node->valuePosition) + 3 * frameSize, frameSize));
  EXPECT_EQ(frame(big, 3, frameSize), third);
  // Guards the line above: if the index were ignored, the two files would agree on the same wrong
  // frame.
  EXPECT_NE(frame(big, 2, frameSize), third);
  // Past the value, or without a frame size: nothing.
  EXPECT_EQ(frame(little, 10, frameSize), "");
  // With 8194 bytes a frame, index 9 would begin at 73746 and end at 81940, beyond the value. A
  // frame that fits only in part is not shortened but refused whole.
  EXPECT_EQ(frame(little, 9, frameSize + 2), "");
  EXPECT_EQ(frame(little, 0, 0), "");
}

// 32-bit samples of a big-endian file are reversed whole, not as two 16-bit words: every frame
// equals its little-endian twin's, and the values are the dose grid's.
TEST(OwnReaderAdapterFiles, BigEndianSamplesAreSwappedByBitsAllocated) {
  ZD_REQUIRE_PYDICOM();
  const uint32_t frameSize = 10 * 10 * 4;
  // Collects frames until the first empty one, so the count comes from the adapter and not from
  // Number of Frames. A failed load or missing Pixel Data gives an empty list, which the check for
  // 15 frames catches.
  auto frames = [&](const std::string& name) {
    ZediduFileDataAdapter adapter(zdtest::PydicomDir() + "/" + name);
    std::vector<std::string> all;
    if (!adapter.LoadFile()) return all;
    std::unique_ptr<DicomDataElement> pixels(adapter.FindRootElement(kPixelDataId));
    if (pixels == nullptr) return all;
    pixels->SetFrameSize(frameSize);
    for (uint32_t f = 0;; ++f) {
      pixels->SetFrameIndex(f);
      const std::string frame = PointerBytes(pixels->GetCodec().Get<CodecValue::Pointer>());
      if (frame.empty()) return all;
      all.push_back(frame);
    }
  };
  const std::vector<std::string> little = frames("rtdose.dcm");
  ASSERT_EQ(little.size(), 15u);
  EXPECT_EQ(frames("rtdose_expb.dcm"), little);
  uint32_t first = 0;
  std::memcpy(&first, little[0].data(), sizeof first);
  // On a little-endian host the big-endian bytes 00 13 0E E8 must become E8 0E 13 00. Swapped as
  // two 16-bit words they would be 13 00 E8 0E and read as 0x0EE80013. Copying with memcpy avoids
  // reading a number through a char pointer.
  EXPECT_EQ(first, 0x00130EE8u);
}

// Fragments of encapsulated pixel data without offset table: an image without Number of Frames
// is one frame, whatever its fragments hold; with a count equal to the fragments, one each.
TEST(OwnReaderAdapterFiles, FragmentsWithoutOffsetTableFollowTheNumberOfFrames) {
  // The literal is split after \xD8 because the letters a and b are hex digits and would be taken
  // into the escape. The stated length 4 keeps the zeros of the last fragment. The first fragment
  // starts with the JPEG start marker FF D8 and the second ends with the end marker FF D9, so
  // together they look like one image.
  const std::string fragments[] = {std::string("\xFF\xD8"
                                               "ab",
                                               4),
                                   std::string("cd\xFF\xD9", 4), std::string("ef\0\0", 4)};
  auto file = [&](const std::string& numberOfFrames) {
    DicomBytes data;
    if (!numberOfFrames.empty()) data.Explicit(0x0028, 0x0008, "IS", numberOfFrames);
    // The first item of encapsulated data is the basic offset table; length 0 means it is there
    // but empty. The fragments follow, and SequenceEnd closes the undefined length.
    data.Explicit(0x7FE0, 0x0010, "OB", "", dicomtest::kUndefined).Item(0);
    for (const std::string& fragment : fragments) data.Item(4).Raw(fragment);
    data.SequenceEnd();
    return WriteFile("fragments.dcm", dicomtest::Part10(dicomtest::kJpegBaseline, data.str()));
  };
  struct Case {
    const char* numberOfFrames;
    std::vector<std::string> frames;
  };
  const Case cases[] = {
      {"", {fragments[0] + fragments[1] + fragments[2]}},
      {"1 ", {fragments[0] + fragments[1] + fragments[2]}},
      {"3 ", {fragments[0], fragments[1], fragments[2]}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("Number of Frames '") + c.numberOfFrames + "'");
    ZediduFileDataAdapter adapter(file(c.numberOfFrames));
    ASSERT_TRUE(adapter.LoadFile());
    std::unique_ptr<DicomDataElement> pixels(adapter.FindRootElement(kPixelDataId));
    ASSERT_NE(pixels, nullptr);
    // No frame size is set, since encapsulated frames take their extent from the fragments. The
    // last round asks for one frame too many and expects nothing.
    for (uint32_t f = 0; f <= c.frames.size(); ++f) {
      pixels->SetFrameIndex(f);
      const std::string expected = f < c.frames.size() ? c.frames[f] : std::string();
      EXPECT_EQ(PointerBytes(pixels->GetCodec().Get<CodecValue::Pointer>()), expected) << "frame " << f;
    }
  }
}

// A basic offset table that does not fit the fragments is ignored, and the frames are split as
// without one; a table that fits is followed even where the fragments alone say otherwise.
TEST(OwnReaderAdapterFiles, DamagedOffsetTableIsIgnored) {
  const std::string fragments[] = {std::string("\xFF\xD8"
                                               "ab",
                                               4),
                                   std::string("cd\xFF\xD9", 4), std::string("ef\0\0", 4)};
  // Writes each offset as four bytes, lowest first, as the little-endian file needs them: 24
  // becomes 18 00 00 00.
  auto table = [](std::initializer_list<uint32_t> offsets) {
    std::string bytes;
    for (uint32_t offset : offsets)
      for (int b = 0; b < 4; ++b) bytes += static_cast<char>((offset >> (8 * b)) & 0xFF);
    return bytes;
  };
  // Offsets count from the first fragment's item, so the three items begin at 0, 12 and 24. 999
  // lies past them, 18 falls inside the second item, {12, 24} doesn't begin at 0 and {0, 24, 12}
  // runs backwards, so these tables are dropped. Then three frames for three fragments give one
  // each, while two frames are divided at the JPEG markers: the end marker closing the second
  // fragment ends the first frame.
  struct Case {
    const char* name;
    std::string numberOfFrames;
    std::string table;
    std::vector<std::string> frames;
  };
  // Each fragment item takes 12 bytes: 8 of tag and length, 4 of value.
  const Case cases[] = {
      {"fitting table", "2 ", table({0, 24}), {fragments[0] + fragments[1], fragments[2]}},
      {"offset past the fragments, one per frame", "3 ", table({0, 12, 999}),
       {fragments[0], fragments[1], fragments[2]}},
      {"offset between fragments, split at the markers", "2 ", table({0, 18}),
       {fragments[0] + fragments[1], fragments[2]}},
      {"first offset not at the first fragment", "2 ", table({12, 24}),
       {fragments[0] + fragments[1], fragments[2]}},
      {"offsets out of order", "3 ", table({0, 24, 12}),
       {fragments[0], fragments[1], fragments[2]}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DicomBytes data;
    data.Explicit(0x0028, 0x0008, "IS", c.numberOfFrames);
    data.Explicit(0x7FE0, 0x0010, "OB", "", dicomtest::kUndefined)
        .Item(static_cast<uint32_t>(c.table.size()))
        .Raw(c.table);
    for (const std::string& fragment : fragments) data.Item(4).Raw(fragment);
    data.SequenceEnd();
    ZediduFileDataAdapter adapter(
        WriteFile("table.dcm", dicomtest::Part10(dicomtest::kJpegBaseline, data.str())));
    ASSERT_TRUE(adapter.LoadFile());
    std::unique_ptr<DicomDataElement> pixels(adapter.FindRootElement(kPixelDataId));
    ASSERT_NE(pixels, nullptr);
    for (uint32_t f = 0; f <= c.frames.size(); ++f) {
      pixels->SetFrameIndex(f);
      const std::string expected = f < c.frames.size() ? c.frames[f] : std::string();
      EXPECT_EQ(PointerBytes(pixels->GetCodec().Get<CodecValue::Pointer>()), expected) << "frame " << f;
    }
  }
}

// Malformed files, made through the factory as the volume loader makes them: no load, no
// element, no walk, and a failed fill with the code and text of a source that cannot be opened;
// nothing read outside the file.
TEST(OwnReaderAdapterFiles, MalformedFilesFailWithoutReadingPastTheirEnd) {
  ZD_REQUIRE_TESTDATA();
  ZD_REQUIRE_PYDICOM();
  const std::string slice =
      zdtest::ReadFileBytes(zdtest::TestDataDir() + "/ct-head-phantom-28/I10");
  ASSERT_GT(slice.size(), 4096u);
  // Pixel Data's 4-byte length made to run far past the end of the file.
  std::string longPixels = slice;
  // The bytes are the tag (7FE0,0010) in little-endian order. Searching from the end passes over
  // an earlier match, such as one nested in a sequence.
  const std::size_t pixelTag = longPixels.rfind(std::string("\xE0\x7F\x10\x00", 4));
  ASSERT_NE(pixelTag, std::string::npos);
  // In explicit VR, OW is followed by two reserved bytes, so the length stands 8 bytes after the
  // tag's start; in implicit VR it follows the tag directly, at 4. No other VR is recognised here.
  const std::size_t lengthAt = pixelTag + (longPixels.compare(pixelTag + 4, 2, "OW") == 0 ? 8 : 4);
  // The bytes read as 0x7FFFFFF0, a defined length of almost 2 GB; FFFFFFFF would instead mean an
  // undefined length. Four bytes replace four, so the file keeps its size.
  longPixels.replace(lengthAt, 4, std::string("\xF0\xFF\xFF\x7F", 4));
  // Cut inside Pixel Data: its length claims more bytes than remain.
  const std::string cut = slice.substr(0, pixelTag + 100);

  const std::vector<std::string> files = {
      zdtest::PydicomDir() + "/MR_truncated.dcm",
      WriteFile("long-pixels", longPixels),
      WriteFile("cut", cut),
  };
  for (const std::string& path : files) {
    SCOPED_TRACE(path);
    std::unique_ptr<DataAdapter> made(DataAdapter::Create(DataAdapterKind::ZediduFile, path));
    auto* adapter = dynamic_cast<ZediduFileDataAdapter*>(made.get());
    ASSERT_NE(adapter, nullptr);
    EXPECT_FALSE(adapter->LoadFile());
    PatientDataSet patients;
    // Fill is called although the load has just failed, because the error code and text are set
    // for a caller that goes straight to Fill, and they are read from the adapter afterwards.
    EXPECT_FALSE(adapter->Fill(patients));
    EXPECT_EQ(adapter->GetError().GetCode(), DataAdapterErrorCode::FillRefused);
    EXPECT_NE(adapter->GetError().GetText().find("not a readable DICOM file"), std::string::npos)
        << adapter->GetError().GetText();
    struct Counter : DicomDataElementHandler {
      bool OnElement(DicomDataElement*) override { return ++count, true; }
      int count = 0;
    } counter;
    EXPECT_FALSE(adapter->ReadElements(counter));
  }

  // A bad VR in a value's place is no structural fault: the file loads and its pixels read.
  ZediduFileDataAdapter badVR(zdtest::PydicomDir() + "/badVR.dcm");
  ASSERT_TRUE(badVR.LoadFile());
  EXPECT_NE(std::unique_ptr<DicomDataElement>(badVR.FindRootElement(kPixelDataId)), nullptr);
}

}  // namespace
