// The own reader on every real DICOM file at hand, element by element against DCMTK: tags,
// lengths, VRs, sequence items, value bytes, and the place of the pixel data left in the file.
#include <dcmtk/dcmdata/dctk.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "DataAccessTestSupport.h"
#include "TestData.h"
#include "dataaccess/dicom/DicomDataStream.h"
#include "dataaccess/dicom/DicomVR.h"
#include "dataaccess/dictionary/VrVmTables.h"

using namespace ZenaraDental::DataModule;
using namespace ZenaraDental::DataModule::DataAdapterModule::DicomCodecModule;
namespace fs = std::filesystem;
using zdtest::DicomFilesUnder;
using zdtest::kRefusedOnPurpose;

namespace {

// Trailing padding (space or zero) that one side keeps and the other drops, or adds to an odd
// length, is no difference.
bool SameButPadding(std::string a, std::string b) {
  // Putting the longer string in a lets one prefix test and one scan of the surplus serve both
  // directions. "CT " against "CT" passes, since the scan from index 2 meets just a space; "CTX"
  // against "CT" fails on the X.
  if (a.size() < b.size()) std::swap(a, b);
  // The explicit length 2 keeps the zero byte in the set of padding characters; a plain C string
  // would end before it.
  return a.compare(0, b.size(), b) == 0 &&
         a.find_first_not_of(std::string(" \0", 2), b.size()) == std::string::npos;
}

// The outcome of one read. The stream is kept beside the tree because pixel and overlay values are
// fetched later from the positions recorded in the elements, and those positions refer to this
// stream.
struct OwnRead {
  bool ok = false;
  std::unique_ptr<DicomFileDataStream> stream;
  DicomDataSet root;
};

// Fills the caller's object in place, as the callback holds a pointer to its root. A file that is
// not DICOM, does not open or fails midway leaves ok false, so these cases look alike to the
// caller, and root may then hold part of a tree.
void ReadOwn(const std::string& path, OwnRead& read) {
  if (!IsDicomFile(path, true)) return;
  read.stream = std::make_unique<DicomFileDataStream>(path, true);
  if (!read.stream->OpenSource()) return;
  DicomDataSetFillCallback fill(&read.root);
  read.ok = read.stream->ReadDataSet(fill, 0);
}

// The value of an element in host byte order, as DCMTK keeps it.
bool TheirBytes(DcmElement* element, std::string& out) {
  const std::size_t length = element->getLength();
  char* text = nullptr;
  Uint32 textLength = 0;
  // The order is text first, then the typed arrays: a getter that does not fit the element's type
  // returns an error, so the first good status picks the representation.
  if (element->getString(text, textLength).good()) {
    out.assign(text ? text : "", textLength);
    return true;
  }
  auto take = [&](const void* data) {
    // An empty element can give a good status with a null pointer, which becomes an empty string.
    out.assign(static_cast<const char*>(data), data ? length : 0);
    return true;
  };
  Uint8* u8 = nullptr;
  Uint16* u16 = nullptr;
  Sint16* s16 = nullptr;
  Uint32* u32 = nullptr;
  Sint32* s32 = nullptr;
  Float32* f32 = nullptr;
  Float64* f64 = nullptr;
  Uint64* u64 = nullptr;
  Sint64* s64 = nullptr;
  if (element->getUint8Array(u8).good()) return take(u8);
  if (element->getUint16Array(u16).good()) return take(u16);
  if (element->getSint16Array(s16).good()) return take(s16);
  if (element->getUint32Array(u32).good()) return take(u32);
  if (element->getSint32Array(s32).good()) return take(s32);
  if (element->getFloat32Array(f32).good()) return take(f32);
  if (element->getFloat64Array(f64).good()) return take(f64);
  if (element->getUint64Array(u64).good()) return take(u64);
  if (element->getSint64Array(s64).good()) return take(s64);
  // No getter fitted. The caller then leaves the value uncompared, after VR and length have been
  // checked.
  return false;
}

// Walks DCMTK's tree and looks up each element by tag in the own tree; Items and Element call each
// other to descend into sequences. Differences are collected as text rather than asserted, so one
// run can show several.
class Comparison {
 public:
  Comparison(const std::string& file, OwnRead& own) : m_file(file), m_own(own) {}

  void Items(DcmItem* theirs, DicomDataSet* ours, const std::string& where, std::size_t extra) {
    const unsigned long count = theirs->card();
    // The lookups below find what the own tree lacks; this count finds what it has too much. extra
    // stands for elements that share our set but not theirs: with 3 meta and 2 data set elements,
    // ours holds 5 and theirs 2 + 3.
    if (ours->GetCount() != count + extra)
      Report(where, "holds " + std::to_string(ours->GetCount()) + " elements, DCMTK " +
                        std::to_string(count + extra));
    for (unsigned long i = 0; i < count; ++i) Element(theirs->getElement(i), ours, where);
  }

  void Element(DcmElement* theirs, DicomDataSet* ours, const std::string& where) {
    const DcmTag& tag = theirs->getTag();
    // Group in the high half, element in the low half: (0028,0010) becomes 0x00280010, the key
    // that Find expects.
    const uint32_t key = static_cast<uint32_t>(tag.getGTag()) << 16 | tag.getETag();
    std::ostringstream name;
    name << where << "(" << std::hex << tag.getGTag() << "," << tag.getETag() << ")";
    DicomDataSetElement* node = ours->Find(key);
    if (node == nullptr) return Report(name.str(), "missing");

    if (auto* sequence = dynamic_cast<DcmSequenceOfItems*>(theirs)) {
      auto* ourSequence = dynamic_cast<DicomDataSetSequenceElement*>(node);
      if (ourSequence == nullptr) return Report(name.str(), "not read as a sequence");
      if (ourSequence->GetItemCount() != sequence->card())
        return Report(name.str(), "item count differs");
      // Items hold no meta elements, so extra is 0 here. The path grows with the depth, as in
      // "(8,1115)[0](8,1155)".
      for (unsigned long i = 0; i < sequence->card(); ++i)
        Items(sequence->getItem(i), ourSequence->GetItem(static_cast<uint32_t>(i)),
              name.str() + "[" + std::to_string(i) + "]", 0);
      return;
    }

    auto* pixels = dynamic_cast<DcmPixelData*>(theirs);
    // Encapsulated pixel data has no single length or value to compare, so it is enough that the
    // own element kept the undefined length and a position in the file.
    if (pixels != nullptr && theirs->getLengthField() == DCM_UndefinedLength) {
      if (!node->HasUndefinedLength() || node->valuePosition <= 0)
        Report(name.str(), "encapsulated pixel data not kept in place");
      return;
    }
    const DcmEVR theirVR = theirs->getVR();
    // In an implicit data set the file states no VR, so a difference would concern the
    // dictionaries and not the reading. Unknown on our side and UN on theirs are passed over too.
    if (m_explicit && node->vrIndex != VRIndex::Unknown && theirVR != EVR_UN &&
        std::string(VrTable[node->vrIndex].code) != DcmVR(theirVR).getValidVRName())
      Report(name.str(), std::string("VR ") + VrTable[node->vrIndex].code + " against " +
                             DcmVR(theirVR).getValidVRName());

    // DCMTK pads an odd length to the next even one.
    const uint32_t theirLength = theirs->getLengthField();
    // An own length of 5 against 6 passes, while 6 against 5 or 5 against 8 is reported.
    if (node->length != theirLength && !(node->length % 2 == 1 && node->length + 1 == theirLength))
      return Report(name.str(), "length " + std::to_string(node->length) + " against " +
                                    std::to_string(theirLength));

    std::string theirBytes;
    if (!TheirBytes(theirs, theirBytes)) return;
    std::string ourBytes;
    // Pixel Data and the overlay data of groups 6000 to 60FF, whose values stay in the file: for
    // 0x60023000 the masked group is 0x6000 and the element 0x3000.
    const bool inFile =
        key == 0x7FE00010u || ((key >> 16 & 0xFF00) == 0x6000 && (key & 0xFFFF) == 0x3000);
    if (inFile) {
      ourBytes = InFile(*node);
    } else {
      ourBytes.assign(reinterpret_cast<const char*>(node->value.GetData()),
                      static_cast<std::size_t>(node->value.GetSize()));
    }
    if (!SameButPadding(ourBytes, theirBytes)) Report(name.str(), "value differs");
  }

  void SetExplicit(bool isExplicit) { m_explicit = isExplicit; }
  const std::vector<std::string>& Problems() const { return m_problems; }

 private:
  // A value left in the file, read at its recorded place and put in host order.
  std::string InFile(const DicomDataSetElement& node) {
    // The reader's current stream, not the path, is the right source, because a deflated data set
    // has its positions in the inflated bytes.
    IDataStream* source = m_own.stream->GetStream();
    std::string bytes(node.length, '\0');
    // A failed seek or read gives an empty string, which the caller reports as a difference if
    // DCMTK holds more than padding.
    if (!source->Seek(node.valuePosition) ||
        !source->Read(reinterpret_cast<unsigned char*>(&bytes[0]), node.length))
      return std::string();
    // Big endian words 12 34 become 34 12. The bound i + 1 leaves the last byte of an odd length
    // alone, and byte data such as OB is not swapped.
    if (node.bigEndian && node.vrIndex == VRIndex::OW)
      for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) std::swap(bytes[i], bytes[i + 1]);
    return bytes;
  }

  void Report(const std::string& where, const std::string& what) {
    // The limit of 8 keeps one badly misread file from flooding the output.
    if (m_problems.size() < 8) m_problems.push_back(m_file + " " + where + ": " + what);
  }

  std::string m_file;
  // Held by reference, so the read must outlive the comparison.
  OwnRead& m_own;
  bool m_explicit = true;
  std::vector<std::string> m_problems;
};

void CompareWithDcmtk(const std::vector<std::string>& files) {
  int compared = 0;
  for (const std::string& path : files) {
    SCOPED_TRACE(path);
    const std::string name = fs::path(path).filename().string();
    DcmFileFormat theirs;
    const bool theyRead = theirs.loadFile(path.c_str()).good();
    OwnRead own;
    ReadOwn(path, own);
    // Looked up by bare file name, in whatever folder the file lies. These files must fail in the
    // own reader whatever DCMTK makes of them.
    if (kRefusedOnPurpose.count(name)) {
      EXPECT_FALSE(own.ok) << kRefusedOnPurpose.at(name);
      continue;
    }
    // Both readers refusing a file counts as agreement; with just one success there is nothing to
    // compare.
    EXPECT_EQ(own.ok, theyRead);
    if (!own.ok || !theyRead) continue;

    Comparison comparison(path, own);
    DcmMetaInfo* meta = theirs.getMetaInfo();
    DcmDataset* dataSet = theirs.getDataset();
    comparison.SetExplicit(dataSet->getOriginalXfer() != EXS_LittleEndianImplicit);
    // The own reader puts meta header and data set into one root, hence the meta count as extra.
    // The meta elements are then looked up in that same root, with VR checks on again because the
    // header is explicit under any transfer syntax.
    comparison.Items(dataSet, &own.root, "", meta->card());
    comparison.SetExplicit(true);
    for (unsigned long i = 0; i < meta->card(); ++i)
      comparison.Element(meta->getElement(i), &own.root, "meta");
    for (const std::string& problem : comparison.Problems()) ADD_FAILURE() << problem;
    ++compared;
  }
  // Without this, an empty folder would pass.
  EXPECT_GT(compared, 0);
}

TEST(DicomReaderRealFiles, SharedTestDataAgreesWithDcmtk) {
  ZD_REQUIRE_TESTDATA();
  CompareWithDcmtk(DicomFilesUnder(zdtest::TestDataDir()));
}

TEST(DicomReaderRealFiles, PydicomFilesAgreeWithDcmtk) {
  ZD_REQUIRE_PYDICOM();
  CompareWithDcmtk(DicomFilesUnder(zdtest::PydicomDir()));
}

}  // namespace

namespace {

TEST(DicomReaderRealFiles, TruncatedFilesFailAndABadValueDoesNot) {
  ZD_REQUIRE_PYDICOM();
  const std::string dir = zdtest::PydicomDir();
  for (const char* name : {"MR_truncated.dcm", "rtplan_truncated.dcm"}) {
    OwnRead read;
    ReadOwn(dir + "/" + name, read);
    EXPECT_FALSE(read.ok) << name;
  }
  OwnRead badValue;
  ReadOwn(dir + "/badVR.dcm", badValue);
  EXPECT_TRUE(badValue.ok);
}

// A real slice cut short at many places: every cut either ends between elements or fails, and
// none reads outside the bytes that remain.
TEST(DicomReaderRealFiles, EveryCutOfASliceIsReadSafely) {
  ZD_REQUIRE_TESTDATA();
  const std::string bytes =
      zdtest::ReadFileBytes(zdtest::TestDataDir() + "/ct-head-phantom-28/I10");
  // The file must be larger than 2000 bytes so that the loop reaches both of its step sizes.
  ASSERT_GT(bytes.size(), 2000u);
  const std::string dir = zdtest::MakeTempDir();
  int failed = 0;
  // The first cut falls right after the 128-byte preamble and "DICM". Steps of 7 probe the header
  // densely up to 2001, then steps of 4099 keep the number of reads low.
  for (std::size_t cut = 132; cut < bytes.size(); cut += cut < 2000 ? 7 : 4099) {
    const std::string path = dir + "/cut";
    { std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes.substr(0, cut); }
    OwnRead read;
    ReadOwn(path, read);
    // Failures are counted, not demanded per cut, because a cut between two elements leaves a
    // readable file.
    failed += !read.ok;
  }
  EXPECT_GT(failed, 0);
  // The uncut file must read, which shows that the failures above come from the cutting.
  OwnRead whole;
  ReadOwn(zdtest::TestDataDir() + "/ct-head-phantom-28/I10", whole);
  EXPECT_TRUE(whole.ok);
}

}  // namespace
