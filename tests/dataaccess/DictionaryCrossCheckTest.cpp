// The dictionary against independent references: DCMTK's data dictionary (dicom.dic, read
// at run time from its installed place) and the explicit VRs of real files.
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcdicent.h>
#include <dcmtk/dcmdata/dcdict.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcmetinf.h>
#include <dcmtk/dcmdata/dcobject.h>
#include <dcmtk/dcmdata/dcstack.h>
#include <dcmtk/dcmdata/dcvr.h>
#include <dcmtk/dcmdata/dcxfer.h>
#include <dcmtk/oflog/oflog.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "DictionaryTestSupport.h"
#include "TestData.h"

using namespace dictionarytest;

namespace {

// Rows that differ from today's standard on purpose, each with the values they keep.
struct KnownDifference {
  std::int32_t id;
  const char* vr;
  const char* vm;
  const char* why;
};

const KnownDifference kKnownDifferences[] = {
    {58, "CS", "1-n", "Image Type: the standard has narrowed it to 2-n since"},
    {480, "LO", "3", "Transducer Data: widened to 1-n by the standard since"},
    {746, "CS", "1", "Exposure Modulation Type: widened to 1-n by the standard since"},
    {767, "US", "2",
     "Position of Isocenter Projection: FL in the standard; the program writes it as "
     "whole numbers"},
    {864, "US", "2", "Light Path Filter Pass-Through Wavelength: 1 in the standard"},
    {865, "US", "1", "Light Path Filter Pass Band: 2 in the standard"},
    {866, "US", "2", "Image Path Filter Pass-Through Wavelength: 1 in the standard"},
    {867, "US", "1", "Image Path Filter Pass Band: 2 in the standard"},
    {932, "CS", "1",
     "Pixel Spacing Calibration Type at (0028,0402), which the standard gives to the retired "
     "Number of Transform Steps; its own tag is (0028,0A02)"},
    {933, "LO", "1",
     "Pixel Spacing Calibration Description at (0028,0404) (Details of Coefficients in the "
     "standard); its own tag is (0028,0A04)"},
};

// The two rows above that sit on another attribute's tag take the keyword of the
// attribute they name.
const std::map<std::int32_t, std::uint32_t> kKeywordTag = {{932, 0x00280A02u}, {933, 0x00280A04u}};

// DCMTK writes the attributes whose VR depends on the data with pseudo-VRs of its own.
const std::set<std::pair<std::string, std::string>> kPseudoVrs = {
    {"XS", "xs"}, {"OX", "ox"}, {"OX", "px"}, {"SW", "lt"}, {"UL", "up"}, {"UN", "na"}};

// The attributes whose VR depends on the data (XS, OX, SW rows), and the VRs a file may
// give them.
const std::set<std::pair<std::string, std::string>> kDataDependentVrs = {
    {"XS", "US"}, {"XS", "SS"}, {"OX", "OB"}, {"OX", "OW"},
    {"SW", "US"}, {"SW", "SS"}, {"SW", "OW"}};

// The retired rows of the table that keep no VR of their own: UN with VM 1.
bool IsRetiredWithoutVr(const DicomAttribute& row) {
  return row.IsRetired() && VrCode(row.GetVRIndex()) == "UN" && VmText(row.GetVMIndex()) == "1";
}

bool IsPrivateRow(const DicomAttribute& row) {
  return row.GetGroup() % 2 == 1;
}

const KnownDifference* FindKnownDifference(std::int32_t id) {
  for (const KnownDifference& d : kKnownDifferences)
    if (d.id == id) return &d;
  return nullptr;
}

class DcmtkDictionary {
 public:
  DcmtkDictionary() : m_dictionary(dcmDataDict.rdlock()) {}
  ~DcmtkDictionary() { dcmDataDict.rdunlock(); }
  bool Loaded() const { return m_dictionary.isDictionaryLoaded(); }
  const DcmDictEntry* Find(std::uint32_t tag) const {
    return m_dictionary.findEntry(DcmTagKey(tag >> 16, tag & 0xFFFF), nullptr);
  }

 private:
  const DcmDataDictionary& m_dictionary;
};

// VM texts of dicom.dic, which tell 2-2n and 3-3n from 2-n and 3-n where DCMTK's entries do
// not. A repeating range is filed under its first group, where the dictionary keeps its row.
std::map<std::uint32_t, std::string> ReadDicomDicVmTexts() {
  std::string path = DCM_DICT_DEFAULT_PATH;
  path = path.substr(0, path.find(':'));
  std::map<std::uint32_t, std::string> exact, ranged;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields;
    std::istringstream split(line);
    for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
    const std::string& tag = fields[0];  // (gggg,eeee) or (gggg-...,eeee)
    const std::size_t comma = tag.find(',');
    if (fields.size() < 4 || tag.size() < 11 || comma == std::string::npos ||
        tag.size() - comma != 6)
      continue;
    const std::uint32_t key =
        static_cast<std::uint32_t>(std::stoul(tag.substr(1, 4), nullptr, 16)) << 16 |
        static_cast<std::uint32_t>(std::stoul(tag.substr(comma + 1, 4), nullptr, 16));
    if (comma == 5)
      exact[key] = fields[3];  // later lines override, as in DCMTK
    else
      ranged.emplace(key, fields[3]);
  }
  for (const auto& r : ranged) exact.emplace(r.first, r.second);
  return exact;
}

std::string WithoutRetiredPrefix(const std::string& keyword) {
  const std::string prefix = "RETIRED_";
  return keyword.compare(0, prefix.size(), prefix) == 0 ? keyword.substr(prefix.size()) : keyword;
}

TEST(DictionaryCrossCheck, StandardRowsAgreeWithDcmtk) {
  DcmtkDictionary dcmtk;
  if (!dcmtk.Loaded()) GTEST_SKIP() << "DCMTK's data dictionary (dicom.dic) is not installed";

  const std::map<std::uint32_t, std::string> vmTexts = ReadDicomDicVmTexts();
  ASSERT_GT(vmTexts.size(), 4000u);
  int retiredWithoutVr = 0;
  for (std::int32_t id = 1; id < kRowCount; ++id) {
    const DicomAttribute& row = DicomDictionary::GetAttribute(id);
    if (IsPrivateRow(row)) continue;
    SCOPED_TRACE(testing::Message() << "id " << id << " " << row.GetName());

    const auto keywordTag = kKeywordTag.find(id);
    const DcmDictEntry* named =
        dcmtk.Find(keywordTag != kKeywordTag.end() ? keywordTag->second : row.GetTag());
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(GetAttributeKeyword(id), WithoutRetiredPrefix(named->getTagName()));

    const std::string vr = VrCode(row.GetVRIndex());
    const VmTableRow& vm = VmTable[row.GetVMIndex()];
    if (const KnownDifference* known = FindKnownDifference(id)) {
      EXPECT_EQ(vr, known->vr) << known->why;
      EXPECT_EQ(vm.text, std::string(known->vm)) << known->why;
      continue;
    }
    if (IsRetiredWithoutVr(row)) {
      ++retiredWithoutVr;
      continue;
    }
    const DcmDictEntry* entry = dcmtk.Find(row.GetTag());
    const std::string dcmtkVr = entry->getVR().getVRName();
    EXPECT_TRUE(vr == dcmtkVr || kPseudoVrs.count({vr, dcmtkVr}) != 0)
        << vr << " against DCMTK's " << dcmtkVr;
    EXPECT_EQ(vm.minimum, entry->getVMMin());
    // n, 2n and 3n are all "any number" to DCMTK.
    EXPECT_EQ(vm.maximum < 0 ? DcmVariableVM : vm.maximum, entry->getVMMax()) << vm.text;
    const auto vmText = vmTexts.find(row.GetTag());
    if (vmText != vmTexts.end()) {
      EXPECT_EQ(vm.text, vmText->second);
    }
  }
  // Pins the retired rows let through above: a VR turned into UN by mistake changes it.
  EXPECT_EQ(retiredWithoutVr, 44);
}

TEST(DictionaryCrossCheck, KeywordsForEveryRow) {
  EXPECT_STREQ(GetAttributeKeyword(0), "Unknown");
  EXPECT_STREQ(GetAttributeKeyword(-1), "Unknown");
  EXPECT_STREQ(GetAttributeKeyword(kRowCount), "Unknown");
  const struct {
    std::int32_t id;
    const char* keyword;
  } cases[] = {
      {1, "CommandGroupLength"},
      {25, "FileMetaInformationGroupLength"},
      {55, "GenericGroupLength"},
      {2119, "PrivateGroupLength"},
      {779, "ReconstructionDescription"},
      {995, "ImageToEquipmentMappingMatrix"},
      {932, "PixelSpacingCalibrationType"},
      {2120, "Zedidu_PrivateCreatorID"},
      {2121, "Zedidu_OvisaFileVersion"},
      {2151, "Zedidu_PositionOfIsocenterProjection"},
      {2153, "Zedidu_CustomDataSequence"},
      {2154, "Zedidu_CustomDataKey"},
      {2155, "Zedidu_CustomDataLength"},
      {2156, "Zedidu_CustomDataValue"},
      {2158, "Yuxo_HolderPosition"},
  };
  for (const auto& c : cases) EXPECT_STREQ(GetAttributeKeyword(c.id), c.keyword) << c.id;

  for (std::int32_t id = 0; id < kRowCount; ++id) {
    const std::string keyword = GetAttributeKeyword(id);
    EXPECT_FALSE(keyword.empty()) << id;
    EXPECT_EQ(keyword.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                        "0123456789_"),
              std::string::npos)
        << id << " " << keyword;
  }
  EXPECT_EQ(GetAttributeTag(29), 0x00020010u);
  EXPECT_EQ(GetAttributeTag(9999), 0xFFFFFFFFu);
}

TEST(DictionaryCrossCheck, ExplicitVrsOfRealFilesMatchTheRows) {
  ZD_REQUIRE_PYDICOM();
  // Some of the files are malformed on purpose; DCMTK's warnings about them are noise here.
  OFLog::configure(OFLogger::FATAL_LOG_LEVEL);
  const DicomDictionary& dictionary = DicomDictionary::GetInstance();
  int files = 0;
  int elements = 0;
  std::set<std::string> mismatches;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(zdtest::PydicomDir())) {
    if (!entry.is_regular_file()) continue;
    DcmFileFormat file;
    if (file.loadFile(entry.path().c_str()).bad()) continue;
    DcmDataset* dataset = file.getDataset();
    if (!DcmXfer(dataset->getOriginalXfer()).isExplicitVR()) continue;
    ++files;
    // The meta header is always explicit VR little endian.
    for (DcmItem* item :
         {static_cast<DcmItem*>(file.getMetaInfo()), static_cast<DcmItem*>(dataset)}) {
      DcmStack stack;
      while (item->nextObject(stack, OFTrue).good()) {
        DcmObject* object = stack.top();
        const DcmTagKey key = object->getTag();
        const std::uint32_t tag =
            static_cast<std::uint32_t>(key.getGroup()) << 16 | key.getElement();
        const DcmEVR evr = object->ident();
        if (evr == EVR_item || evr == EVR_dirRecord || evr == EVR_pixelItem) continue;
        // Another maker's private attributes may share the tags of ours.
        if (key.getGroup() % 2 == 1) continue;
        const std::int32_t id = dictionary.FindIdByTag(tag);
        if (id == 0) continue;
        ++elements;
        const DicomAttribute& row = dictionary.FindById(id);
        const std::string vr = VrCode(row.GetVRIndex());
        std::string fileVr = DcmVR(object->getVR()).getVRName();
        // DCMTK keeps the directory offsets, UL in the file, under a VR name of its own.
        if (fileVr == "up") fileVr = "UL";
        // UN in a file is the VR of last resort, open to any attribute.
        if (fileVr == "UN") continue;
        if (vr == fileVr || kDataDependentVrs.count({vr, fileVr}) != 0) continue;
        if (IsRetiredWithoutVr(row)) continue;
        mismatches.insert(entry.path().filename().string() + ": " + row.GetName() + " id " +
                          std::to_string(id) + " is " + vr + ", the file says " + fileVr);
      }
    }
  }
  EXPECT_GT(files, 20);
  EXPECT_GT(elements, 1000);
  for (const std::string& mismatch : mismatches) ADD_FAILURE() << mismatch;
}

}  // namespace
