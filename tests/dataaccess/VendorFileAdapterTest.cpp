// Adapter kind 0, the DICOM file adapter over the DICOM access library: read against the own
// reader (kind 2) on every real file both read, and the availability switch of the library.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../support/TestData.h"
#include "DicomTestBytes.h"
#include "FillTestSupport.h"
#include "dataaccess/adapters/AdapterFactory.h"
#include "dataaccess/dicom/DicomDataElement.h"
#include "dataaccess/dicom/SequenceNesting.h"
#include "dataaccess/dictionary/DicomDictionary.h"
#include "dataaccess/fileadapter/EtiamFileDataAdapter.h"
#include "dataaccess/vendor/EtiamDcmAcc32Wrapper.h"
#include "datamodel/InstanceRows.h"
#include "datamodel/PatientDataSet.h"

namespace {

using namespace ZenaraDental::DataModule;
using namespace ZenaraDental::DataModule::DataAdapterModule;
using namespace ZenaraDental::DataModule::DataAdapterModule::DicomCodecModule;

using zdtest::MakeAdapter;

// Every element of the walk as "tag role text", markers included.
class WalkRecorder : public DicomDataElementHandler {
 public:
  bool OnElement(DicomDataElement* element) override {
    char tag[16];
    std::snprintf(tag, sizeof tag, "%04X,%04X", element->GetGroup(), element->GetElement());
    const int role = element->GetRole();
    std::string text = role == 0 ? element->GetCodec().GetText() : std::string();
    // Readers differ only in the padding they leave at the end of a text, and in what they know
    // of private creators read without VR.
    text.erase(text.find_last_not_of(std::string(" \0", 2)) + 1);
    if (element->GetGroup() % 2 != 0) text.clear();
    lines.push_back(std::string(role == 0 || role == 1 ? tag : "") + " " + std::to_string(role) +
                    " " + text);
    return true;
  }
  std::vector<std::string> lines;
};

std::vector<std::string> Walk(int32_t kind, const std::string& path, bool& read) {
  WalkRecorder recorder;
  auto adapter = MakeAdapter(kind, path);
  read = adapter != nullptr && adapter->ReadElements(recorder);
  return recorder.lines;
}

std::vector<std::string> AllRealFiles() {
  std::vector<std::string> files;
  if (!zdtest::PydicomDir().empty()) {
    files = zdtest::DicomFilesIn(zdtest::PydicomDir());
    for (const auto& file : zdtest::DicomFilesIn(zdtest::PydicomDir() + "/../charset_files"))
      files.push_back(file);
  }
  if (!zdtest::TestDataDir().empty())
    for (const char* folder : {"/transfer-syntaxes", "/encapsulation/single-frame",
                               "/encapsulation/multi-frame", "/ct-head-phantom-28"})
      for (const auto& file : zdtest::DicomFilesIn(zdtest::TestDataDir() + folder))
        if (file.find("README") == std::string::npos && file.find(".txt") == std::string::npos)
          files.push_back(file);
  return files;
}

// The guard in front of the toolkit refuses no real file: the deepest of them stays far inside
// the nesting limit, and every element of each comes in tag order.
TEST(VendorFileAdapter, RealFilesNestTheirSequencesFarInsideTheLimitInTagOrder) {
  using ZenaraDental::DataModule::DataAdapterModule::DicomCodecModule::DataSetWalk;
  using ZenaraDental::DataModule::DataAdapterModule::DicomCodecModule::WalkDataSet;
  const std::vector<std::string> files = AllRealFiles();
  if (files.empty()) GTEST_SKIP() << "no real DICOM files (shared test data, pydicom)";
  int32_t deepest = 0;
  uint64_t outOfOrder = 0;
  for (const std::string& path : files) {
    const DataSetWalk walk = WalkDataSet(path, 1000);
    deepest = std::max(deepest, walk.deepestNesting);
    outOfOrder = std::max(outOfOrder, walk.elementsOutOfOrder);
  }
  RecordProperty("deepest_nesting", deepest);
  RecordProperty("most_elements_out_of_order", static_cast<int>(outOfOrder));
  // Structured reports nest their content trees deepest.
  EXPECT_GE(deepest, 3);
  EXPECT_LE(deepest, 10);
  EXPECT_EQ(outOfOrder, 0u);
}

// Restores the library's availability when a test ends.
class AvailabilityScope {
 public:
  explicit AvailabilityScope(EtiamDcmAcc32Wrapper::Availability availability)
      : m_previous(EtiamDcmAcc32Wrapper::SetAvailability(availability)) {}
  ~AvailabilityScope() { EtiamDcmAcc32Wrapper::SetAvailability(m_previous); }

 private:
  EtiamDcmAcc32Wrapper::Availability m_previous;
};

TEST(VendorFileAdapter, WalksEveryRealFileAsTheOwnReaderDoes) {
  const std::vector<std::string> files = AllRealFiles();
  if (files.empty()) GTEST_SKIP() << "no real DICOM files (shared test data, pydicom)";
  int compared = 0;
  for (const std::string& path : files) {
    SCOPED_TRACE(path);
    bool ownRead = false;
    bool vendorRead = false;
    const auto own = Walk(DataAdapterKind::ZediduFile, path, ownRead);
    const auto vendor = Walk(DataAdapterKind::EtiamFile, path, vendorRead);
    // A file whose elements of group 0001 come before its meta information: the own reader
    // sorts them by tag, the library keeps the meta information first.
    if (!ownRead || path.find("nested_priv_SQ") != std::string::npos) continue;
    if (!vendorRead) {
      ADD_FAILURE() << "read by the own reader only";
      continue;
    }
    ++compared;
    EXPECT_EQ(vendor, own);
  }
  EXPECT_GT(compared, 50);
}

TEST(VendorFileAdapter, FillsEveryRealFileWithTheOwnReadersRowsAndFrames) {
  const std::vector<std::string> files = AllRealFiles();
  if (files.empty()) GTEST_SKIP() << "no real DICOM files (shared test data, pydicom)";
  for (const std::string& path : files) {
    SCOPED_TRACE(path);
    zdtest::FillOptions options;
    options.a = DicomCodecModule::DicomFillOption::AllFrames;
    PatientDataSet ownSet;
    PatientDataSet vendorSet;
    auto ownAdapter = MakeAdapter(DataAdapterKind::ZediduFile, path);
    auto vendorAdapter = MakeAdapter(DataAdapterKind::EtiamFile, path);
    ASSERT_NE(vendorAdapter, nullptr);
    DataRow* own = zdtest::FillFile(ownSet, path, options, ownAdapter.get());
    if (own == nullptr) continue;
    DataRow* vendor = zdtest::FillFile(vendorSet, path, options, vendorAdapter.get());
    ASSERT_NE(vendor, nullptr);
    const auto& a = static_cast<const InstanceDataRow&>(*own);
    const auto& b = static_cast<const InstanceDataRow&>(*vendor);
    // (The UIDs are compared by the walk: a file without one gets a new one at each fill.)
    EXPECT_EQ(b.sopClass.GetValue(), a.sopClass.GetValue());
    EXPECT_EQ(b.fileMetaInformation.transferSyntax.GetValue(),
              a.fileMetaInformation.transferSyntax.GetValue());
    if (!a.IsOfFamily(DataRowFamily::Image)) continue;
    const auto& framesA = static_cast<const ImageDataRow&>(a).imagePixel.frames;
    const auto& framesB = static_cast<const ImageDataRow&>(b).imagePixel.frames;
    ASSERT_EQ(framesB.GetFrameCount(), framesA.GetFrameCount());
    for (uint32_t f = 0; f < framesA.GetFrameCount(); ++f) {
      const FrameDataType* fa = framesA.GetFrame(f);
      const FrameDataType* fb = framesB.GetFrame(f);
      ASSERT_TRUE(fa != nullptr && fb != nullptr);
      ASSERT_EQ(fb->GetFramePixelSize(), fa->GetFramePixelSize());
      ASSERT_EQ(fb->GetFramePixelItemCount(), fa->GetFramePixelItemCount());
      for (uint32_t i = 0; i < fa->GetFramePixelItemCount(); ++i)
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(fb->GetFramePixelItem(i)),
                              fb->GetFramePixelItemSize(i)),
                  std::string(reinterpret_cast<const char*>(fa->GetFramePixelItem(i)),
                              fa->GetFramePixelItemSize(i)))
            << "frame " << f << " item " << i;
    }
  }
}

TEST(VendorFileAdapter, MissingLibraryMakesNoAdapterAndAnIncompleteOneFailsEveryOpen) {
  const std::string path = zdtest::MakeTempDir() + "/none.dcm";
  {
    AvailabilityScope missing(EtiamDcmAcc32Wrapper::Availability::Missing);
    EXPECT_EQ(DataAdapter::Create(DataAdapterKind::EtiamFile, path), nullptr);
    EXPECT_EQ(DataAdapter::Create(DataAdapterKind::EtiamDir, path), nullptr);
  }
  ZD_REQUIRE_TESTDATA();
  const std::string slice = zdtest::TestDataDir() + "/ct-head-phantom-28/I10";
  {
    AvailabilityScope incomplete(EtiamDcmAcc32Wrapper::Availability::Incomplete);
    auto adapter = MakeAdapter(DataAdapterKind::EtiamFile, slice);
    ASSERT_NE(adapter, nullptr);
    EXPECT_FALSE(adapter->LoadFile());
    EXPECT_FALSE(adapter->LoadFile());
    EXPECT_EQ(adapter->FindOrCreateRootElement(57), nullptr);
  }
  auto adapter = MakeAdapter(DataAdapterKind::EtiamFile, slice);
  ASSERT_NE(adapter, nullptr);
  EXPECT_EQ(adapter->GetKind(), DataAdapterKind::EtiamFile);
  EXPECT_TRUE(adapter->LoadFile());
}

// A data set without preamble is told by its first four bytes alone: one shorter than a part-10
// header opens as well, and one that does not start with a group length does not.
TEST(VendorFileAdapter, RawDataSetsOfAnyLengthPassTheLenientCheckOnly) {
  const std::string folder = zdtest::MakeTempDir();
  auto write = [&](const std::string& name, const std::string& bytes) {
    const std::string path = folder + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  };
  const std::string sopClass = "1.2.840.10008.5.1.4.1.1.2";
  dicomtest::DicomBytes shortSet;
  shortSet.Implicit(0x0008, 0x0000, dicomtest::DicomBytes().U32(34).str())
      .Implicit(0x0008, 0x0016, sopClass + std::string(1, '\0'));
  ASSERT_LT(shortSet.str().size(), 132u);
  EtiamFileDataAdapter raw(write("short8", shortSet.str()));
  EXPECT_FALSE(raw.CheckFile(false));
  EXPECT_TRUE(raw.CheckFile(true));
  ASSERT_TRUE(raw.LoadFile());
  const int32_t sopClassId = DicomDictionary::GetAttributeByTag(0x00080016).GetAttributeId();
  std::unique_ptr<DicomDataElement> element(raw.FindRootElement(sopClassId));
  ASSERT_NE(element, nullptr);
  EXPECT_EQ(element->GetCodec().GetText(), sopClass);

  dicomtest::DicomBytes noLength;
  noLength.Implicit(0x0008, 0x0005, "ISO_IR 100").Implicit(0x0008, 0x0016, sopClass);
  EtiamFileDataAdapter other(write("charset8", noLength.str() + std::string(140, ' ')));
  EXPECT_FALSE(other.CheckFile(true));
  EXPECT_FALSE(other.LoadFile());

  EtiamFileDataAdapter tiny(write("three", std::string("\x08\0\0", 3)));
  EXPECT_FALSE(tiny.CheckFile(true));
}

}  // namespace
