// Adapter kind 3: DICOMDIRs browsed into patient, study, series and instance rows (pydicom's
// variants of one file-set, a directory with Windows paths and upper-case names), and DICOMDIRs
// created for each profile, read back by dcmdump and by the adapter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../support/DicomDirFixtures.h"
#include "../support/PipeWatch.h"
#include "../support/TestData.h"
#include "FillTestSupport.h"
#include "dataaccess/adapters/AdapterFactory.h"
#include "dataaccess/fileadapter/DicomFileDataAdapter.h"
#include "dataaccess/fileadapter/EtiamDirDataAdapter.h"
#include "dataaccess/vendor/DcmAccess.h"
#include "datamodel/InstanceRows.h"
#include "datamodel/PatientDataSet.h"
#include "datamodel/PatientRows.h"
#include "datamodel/SeriesRows.h"
#include "image/ZDDebuggerString.h"
#include "dcmtk/dcmdata/dcdeftag.h"
#include "dcmtk/dcmdata/dcdicdir.h"
#include "dcmtk/dcmdata/dcdirrec.h"
#include "dcmtk/dcmdata/dcfilefo.h"
#include "dcmtk/dcmdata/dcsequen.h"

namespace {

namespace fs = std::filesystem;
using namespace ZenaraDental::DataModule;
using namespace ZenaraDental::DataModule::DataAdapterModule;
using namespace ZenaraDental::DataModule::DataAdapterModule::DicomCodecModule;

struct Tree {
  int patients = 0;
  int studies = 0;
  int series = 0;
  int instances = 0;
  std::vector<InstanceDataRow*> leaves;
};

Tree WalkTree(PatientDataSet& dataSet) {
  Tree tree;
  DataCollection<PatientDataRow*> patients;
  dataSet.GetPatients(patients);
  for (PatientDataRow* patient : patients) {
    ++tree.patients;
    DataCollection<StudyDataRow*> studies;
    dataSet.GetStudiesOfPatient(patient, studies);
    for (StudyDataRow* study : studies) {
      ++tree.studies;
      DataCollection<SeriesDataRow*> series;
      dataSet.GetSeriesOfStudy(study, series);
      for (SeriesDataRow* one : series) {
        ++tree.series;
        DataCollection<InstanceDataRow*> instances;
        dataSet.GetInstancesOfSeries(one, instances);
        for (InstanceDataRow* instance : instances) {
          ++tree.instances;
          tree.leaves.push_back(instance);
        }
      }
    }
  }
  return tree;
}

std::unique_ptr<DataAdapter> Browse(const std::string& path, PatientDataSet& dataSet, bool& filled) {
  std::unique_ptr<DataAdapter> adapter(DataAdapter::Create(DataAdapterKind::EtiamDir, path));
  filled = adapter != nullptr && adapter->Fill(dataSet);
  return adapter;
}

std::string DirTests() {
  return zdtest::PydicomDir().empty() ? std::string() : zdtest::PydicomDir() + "/dicomdirtests";
}

TEST(DicomDirAdapter, PydicomVariantsBrowseIntoTheExactTree) {
  ZD_REQUIRE_PYDICOM();
  for (const char* name : {"DICOMDIR", "DICOMDIR-bigEnd", "DICOMDIR-implicit",
                           "DICOMDIR-reordered"}) {
    SCOPED_TRACE(name);
    const std::string path = DirTests() + "/" + name;
    EXPECT_EQ(DetectFileAdapterKind(path), DataAdapterKind::EtiamDir);
    const std::string before = zdtest::ReadFileBytes(path);
    PatientDataSet dataSet;
    bool filled = false;
    auto adapter = Browse(path, dataSet, filled);
    ASSERT_TRUE(filled);
    const Tree tree = WalkTree(dataSet);
    EXPECT_EQ(tree.patients, 2);
    EXPECT_EQ(tree.studies, 6);
    EXPECT_EQ(tree.series, 13);
    EXPECT_EQ(tree.instances, 31);
    bool sawFirst = false;
    for (InstanceDataRow* leaf : tree.leaves) {
      EXPECT_TRUE(fs::is_regular_file(leaf->filePath.ToString())) << leaf->filePath.ToString();
      if (leaf->referencedFileID.ToString() == "77654033\\CR1\\6154") {
        sawFirst = true;
        EXPECT_EQ(fs::path(leaf->filePath.ToString()),
                  fs::path(DirTests()) / "77654033" / "CR1" / "6154");
        EXPECT_FALSE(leaf->sopInstanceUID.ToString().empty());
        EXPECT_NE(leaf->sopClass.GetValue(), SOPClass::Enum(0));
        EXPECT_TRUE(leaf->instanceNumber.IsPresent());
      }
    }
    EXPECT_TRUE(sawFirst);
    // Browsing leaves the directory file as it was.
    EXPECT_EQ(zdtest::ReadFileBytes(path), before);
  }
  // Names decode in the records' own character set.
  PatientDataSet dataSet;
  bool filled = false;
  auto adapter = Browse(DirTests() + "/DICOMDIR", dataSet, filled);
  ASSERT_TRUE(filled);
  DataCollection<PatientDataRow*> patients;
  dataSet.GetPatients(patients);
  std::vector<std::string> names;
  for (PatientDataRow* patient : patients) names.push_back(patient->patientName.GetDicomValue(MultiCharSetDataType()));
  EXPECT_NE(std::find(names.begin(), names.end(), "Doe^Archibald"), names.end());
}

// 100,000 patient records side by side (9 MB): the directory is browsed in one pass along its
// records (fetched by index, each fetch walked the list from its start: 40,000 records took
// 13.8 s, 100,000 over 120 s), every record listed once and in the order the file links them.
TEST(DicomDirAdapter, OneHundredThousandSiblingRecordsAreBrowsedInOrder) {
  const int count = 100000;
  const std::string path = zdtest::MakeTempDir() + "/DICOMDIR";
  zdtest::WriteFileBytes(path, dicomdirfixture::SiblingPatientsDirectory(count));
  DcmAcc::DicomDir* dir = DcmAcc::dcAccOpenDicomDir(path.c_str(), 0);
  ASSERT_NE(dir, nullptr);
  ASSERT_EQ(DcmAcc::dcAccDirBrowse(dir, 0, 0), 1);
  DcmAcc::DirList* patients = DcmAcc::dcAccDirGetPatientList(dir);
  ASSERT_EQ(DcmAcc::dcAccListGetCount(patients), count);
  int inOrder = 0;
  for (int i = 0; i < count; ++i) {
    const char* id =
        DcmAcc::dcAccDirGetText(DcmAcc::dcAccListGetElementAt(patients, i), 0x0010, 0x0020);
    if (id != nullptr && dicomdirfixture::PatientId(i) == id) ++inOrder;
  }
  EXPECT_EQ(inOrder, count);
  DcmAcc::dcAccCloseDicomDir(dir);
}

TEST(DicomDirAdapter, AFileThatIsNoDirectoryIsRefused) {
  ZD_REQUIRE_PYDICOM();
  const std::string image = DirTests() + "/77654033/CR1/6154";
  EtiamDirDataAdapter adapter(image);
  EXPECT_FALSE(adapter.IsDicomDir());
  PatientDataSet dataSet;
  EXPECT_FALSE(adapter.Fill(dataSet));
  EtiamDirDataAdapter missing(zdtest::MakeTempDir() + "/DICOMDIR");
  EXPECT_FALSE(missing.Fill(dataSet));
}

// Copies of the phantom's first slices as IMAGES/IMG<n>, written through kind 0 in `syntax`.
std::vector<std::string> WriteSlices(const std::string& folder, TransferSyntax::Enum syntax,
                                     int count) {
  std::vector<std::string> files;
  fs::create_directories(folder + "/IMAGES");
  const std::vector<std::string> slices =
      zdtest::DicomFilesIn(zdtest::TestDataDir() + "/ct-head-phantom-28");
  for (int i = 0; i < count && i < static_cast<int>(slices.size()); ++i) {
    PatientDataSet dataSet;
    zdtest::FillOptions options;
    options.a = DicomFillOption::AllFrames;
    DataRow* row = zdtest::FillFile(dataSet, slices[i], options);
    if (row == nullptr) return {};
    const std::string path = folder + "/IMAGES/IMG" + std::to_string(i + 1);
    std::unique_ptr<DataAdapter> writer(DataAdapter::Create(DataAdapterKind::EtiamFile, path));
    if (!writer || !writer->WriteImage(row, &syntax, 0)) return {};
    files.push_back(path);
  }
  return files;
}

TEST(DicomDirAdapter, CreatedDirectoriesReadBackByDcmdumpAndTheAdapter) {
  ZD_REQUIRE_TESTDATA();
  const struct {
    int32_t profile;
    TransferSyntax::Enum syntax;
    bool created;
  } cases[] = {
      {DicomDirProfile::GeneralCd, TransferSyntax::ExplicitVRLittleEndian, true},
      {DicomDirProfile::GeneralDvdRam,
       TransferSyntax::JPEGLosslessNonHierarchicalFirstOrderPrediction_Process14, true},
      {DicomDirProfile::None, TransferSyntax::JPEG2000ImageCompressionLosslessOnly, true},
      // A number no profile has passes an empty profile text: a directory without profile.
      {7, TransferSyntax::ExplicitVRLittleEndian, true},
      // The dental profile takes intra-oral radiographs only.
      {DicomDirProfile::DentalCd, TransferSyntax::ExplicitVRLittleEndian, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.profile);
    const std::string folder = zdtest::MakeTempDir();
    const auto files = WriteSlices(folder, c.syntax, 3);
    ASSERT_EQ(files.size(), 3u);
    const std::string path = folder + "/DICOMDIR";
    EtiamDirDataAdapter adapter(path);
    ASSERT_EQ(adapter.CreateDirectory(c.profile), c.created);
    if (!c.created) {
      EXPECT_FALSE(fs::exists(path));
      continue;
    }
    const auto dump = zdtest::DcmdumpValues(path);
    EXPECT_EQ(dump.count("(0002,0002)") ? dump.at("(0002,0002)") : "", "1.2.840.10008.1.3.10");
    PatientDataSet dataSet;
    bool filled = false;
    auto reader = Browse(path, dataSet, filled);
    ASSERT_TRUE(filled);
    const Tree tree = WalkTree(dataSet);
    EXPECT_EQ(tree.patients, 1);
    EXPECT_EQ(tree.studies, 1);
    EXPECT_EQ(tree.series, 1);
    ASSERT_EQ(tree.instances, 3);
    for (InstanceDataRow* leaf : tree.leaves) {
      EXPECT_TRUE(fs::equivalent(leaf->filePath.ToString(), folder + "/IMAGES/IMG" +
                                 std::to_string(leaf->referencedFileID.ToString().back() - '0')));
      EXPECT_EQ(leaf->fileMetaInformation.transferSyntax.GetValue(), c.syntax);
    }
  }
}

// Sets the Referenced File IDs of the directory's records in turn, through DCMTK's directory
// class, which keeps the records' offsets right.
void SetFileIds(DcmDirectoryRecord& record, const std::vector<std::string>& ids, std::size_t& next) {
  for (unsigned long i = 0; i < record.cardSub() && next < ids.size(); ++i) {
    DcmDirectoryRecord* sub = record.getSub(i);
    if (sub->tagExists(DCM_ReferencedFileID))
      sub->putAndInsertString(DCM_ReferencedFileID, ids[next++].c_str());
    SetFileIds(*sub, ids, next);
  }
}

bool RewriteFileIds(const std::string& path, const std::vector<std::string>& ids) {
  DcmDicomDir dir(path.c_str());
  if (dir.error().bad()) return false;
  std::size_t next = 0;
  SetFileIds(dir.getRootRecord(), ids, next);
  return next == ids.size() && dir.write().good();
}

TEST(DicomDirAdapter, ADirectoryRecordTheToolkitThrowsOnIsRefused) {
  // 247 bytes (found by fuzzing): a directory record whose Directory Record Type declares 33
  // bytes of binary that hold further elements. DCMTK throws std::out_of_range while reading
  // it; both adapters over the toolkit refuse the file instead of ending the program.
  const std::string hex =
      "02000000554c04002a000000020001004f4200000200000000010200100055491400312e322e3834302e31303030382e"
      "312e322e3100040020125351000031000000feff00e0290000000400301443532100ffff04002014554c040000000000"
      "0400301443530600494d414745200400001543";
  std::string bytes(128, '\0');
  bytes += "DICM";
  for (std::size_t i = 0; i < hex.size(); i += 2)
    bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  ASSERT_EQ(bytes.size(), 247u);
  const std::string path = zdtest::MakeTempDir() + "/DICOMDIR";
  zdtest::WriteFileBytes(path, bytes);
  PatientDataSet dataSet;
  bool filled = true;
  auto reader = Browse(path, dataSet, filled);
  EXPECT_FALSE(filled);
  EXPECT_EQ(WalkTree(dataSet).patients, 0);
  std::unique_ptr<DataAdapter> file(DataAdapter::Create(DataAdapterKind::EtiamFile, path));
  ASSERT_NE(file, nullptr);
  PatientDataSet fileSet;
  EXPECT_FALSE(file->Fill(fileSet));
}

TEST(DicomDirAdapter, WindowsPathsMatchWithoutCaseAndNothingOutsideTheFolderIsReached) {
  ZD_REQUIRE_TESTDATA();
  const std::string folder = zdtest::MakeTempDir();
  const auto files = WriteSlices(folder, TransferSyntax::ExplicitVRLittleEndian, 3);
  ASSERT_EQ(files.size(), 3u);
  const std::string path = folder + "/DICOMDIR";
  ASSERT_TRUE(EtiamDirDataAdapter(path).CreateDirectory(DicomDirProfile::GeneralCd));
  // The file-set as a vendor made it on Windows and Linux sees it: lower-case names on disk,
  // one reference with a backslash path in one value, one leaving the folder, one absolute.
  // A link inside the folder that leads out of it is refused as well.
  const std::string outside = zdtest::MakeTempDir();
  fs::copy_file(files[1], outside + "/IMG9");
  fs::rename(folder + "/IMAGES", folder + "/images");
  fs::rename(folder + "/images/IMG1", folder + "/images/img1");
  fs::create_directory_symlink(outside, folder + "/images/LINK");
  ASSERT_TRUE(RewriteFileIds(path, {"IMAGES\\IMG1", "..\\..\\etc\\passwd", "IMAGES\\LINK\\IMG9"}));
  // The layer keeps how many records were left out and why for its caller, and shows nothing.
  static std::vector<std::string> shown;
  shown.clear();
  const auto previous = ZDDebuggerMessageBox::SetHook(
      [](const std::string&, const std::string& text) {
        if (text != "\n") shown.push_back(text);
      });
  PatientDataSet dataSet;
  bool filled = false;
  auto reader = Browse(path, dataSet, filled);
  ASSERT_TRUE(filled);
  // The records that point outside are left out; the one inside is kept.
  const Tree tree = WalkTree(dataSet);
  ASSERT_EQ(tree.instances, 1);
  EXPECT_NE(tree.leaves[0]->referencedFileID.ToString().find("IMG1"), std::string::npos);
  EXPECT_TRUE(fs::equivalent(tree.leaves[0]->filePath.ToString(), folder + "/images/img1"));
  const std::string warning = static_cast<DicomDirDataAdapter&>(*reader).GetWarning();
  EXPECT_NE(warning.find("2 records of the DICOMDIR"), std::string::npos) << warning;
  EXPECT_NE(warning.find("outside the DICOMDIR's folder"), std::string::npos) << warning;
  ASSERT_TRUE(RewriteFileIds(path, {"IMAGES\\IMG1", "/etc/passwd", "IMAGES\\IMG1"}));
  PatientDataSet again;
  reader = Browse(path, again, filled);
  ASSERT_TRUE(filled);
  EXPECT_EQ(WalkTree(again).instances, 2);
  EXPECT_NE(static_cast<DicomDirDataAdapter&>(*reader).GetWarning().find("1 record of"),
            std::string::npos);
  // A disc whose records all stay inside opens without a word.
  ASSERT_TRUE(RewriteFileIds(path, {"IMAGES\\IMG1", "IMAGES\\IMG1", "IMAGES\\IMG1"}));
  PatientDataSet inside;
  reader = Browse(path, inside, filled);
  EXPECT_TRUE(filled);
  EXPECT_EQ(static_cast<DicomDirDataAdapter&>(*reader).GetWarning(), "");
  EXPECT_TRUE(shown.empty());
  ZDDebuggerMessageBox::SetHook(previous);
}

// A disc mounted in lower case whose records name, in upper case: a file; a pipe and a folder
// (the pipe's first read would wait for ever); thousands of files that are not there; IDs of
// more components, or a longer one, than any real disc has. Only the file is resolved; the
// others are left out and counted by reason, and a reader given the pipe itself returns at once.
TEST(DicomDirAdapter, RecordsResolveToRegularFilesOnlyAndTheRestIsLeftOutAndCounted) {
  const std::string folder = zdtest::MakeTempDir();
  fs::create_directories(folder + "/images/sub");
  zdtest::WriteFileBytes(folder + "/images/img1", "an instance");
  ASSERT_TRUE(zdtest::MakePipe(folder + "/images/pipe"));
  std::vector<std::string> ids = {"IMAGES\\IMG1", "IMAGES\\PIPE", "IMAGES\\SUB"};
  for (int i = 0; i < 2000; ++i) ids.push_back("IMAGES\\NONE" + std::to_string(i));
  ids.push_back("NOWHERE\\IMG1");
  std::string deep = "IMAGES";
  for (int i = 0; i < 40; ++i) deep += "\\SUB";
  ids.push_back(deep);
  ids.push_back("IMAGES\\" + std::string(300, 'X'));
  const std::string path = folder + "/DICOMDIR";
  zdtest::WriteFileBytes(path, dicomdirfixture::ImageRecordsDirectory(ids));

  PatientDataSet dataSet;
  bool filled = false;
  auto reader = zdtest::ReadWithoutWaitingOn(
      folder + "/images/pipe", [&] { return Browse(path, dataSet, filled); }, "the DICOMDIR fill");
  ASSERT_TRUE(filled);
  const Tree tree = WalkTree(dataSet);
  ASSERT_EQ(tree.instances, 1);
  EXPECT_TRUE(fs::equivalent(tree.leaves[0]->filePath.ToString(), folder + "/images/img1"));
  EXPECT_EQ(static_cast<DicomDirDataAdapter&>(*reader).GetWarning(),
            "2005 records of the DICOMDIR '" + path +
                "' were left out: 2001 because their files do not exist (IMAGES\\NONE0, "
                "IMAGES\\NONE1, IMAGES\\NONE2, IMAGES\\NONE3, IMAGES\\NONE4 and 1996 more); 2 "
                "because they name a folder, a pipe or another entry that is no file (IMAGES\\PIPE, "
                "IMAGES\\SUB); 2 because their file IDs have more than 32 components or one longer "
                "than 255 characters (" + deep.substr(0, 80) + "..., IMAGES\\" + std::string(73, 'X') +
                "...).");

  // Every reader of a path the user or a file gives refuses the pipe without opening it.
  const std::string pipe = folder + "/images/pipe";
  const auto refused = [&](const char* what, auto read) {
    EXPECT_FALSE(zdtest::ReadWithoutWaitingOn(pipe, read, what)) << what;
  };
  refused("the kind detection", [&] { return DetectFileAdapterKind(pipe) >= 0; });
  refused("the DICOM file check", [&] { return DcmAcc::dcIsDicomFile(pipe.c_str()) != 0; });
  refused("the DICOM file open", [&] {
    DcmAcc::DataSet* data = DcmAcc::dcAccOpenDataSetFile(pipe.c_str(), 0);
    DcmAcc::dcAccCloseDataSet(data);
    return data != nullptr;
  });
  refused("the DICOMDIR open", [&] {
    DcmAcc::DicomDir* dir = DcmAcc::dcAccOpenDicomDir(pipe.c_str(), 0);
    DcmAcc::dcAccCloseDicomDir(dir);
    return dir != nullptr;
  });
  for (const int32_t kind : {DataAdapterKind::EtiamFile, DataAdapterKind::ZediduFile}) {
    refused("a file adapter's fill", [&] {
      std::unique_ptr<DataAdapter> adapter(DataAdapter::Create(kind, pipe));
      PatientDataSet rows;
      return adapter != nullptr && adapter->Fill(rows);
    });
  }
}

// A chain of twelve image records broken after the fifth by an offset that names no record
// (one into the middle of the next record, one past the file's end): the browse lists the five
// the chain reaches, and the warning says how many of the records the directory holds it could
// not reach, whose files are all there.
TEST(DicomDirAdapter, ABrokenChainOfRecordsSaysHowManyImagesItCouldNotReach) {
  const std::string folder = zdtest::MakeTempDir();
  std::vector<std::string> ids;
  for (int i = 0; i < 12; ++i) {
    ids.push_back("IM" + std::to_string(i));
    zdtest::WriteFileBytes(folder + "/" + ids.back(), "an instance");
  }
  const std::string path = folder + "/DICOMDIR";
  for (const uint32_t past : {2u, 1u << 20}) {
    SCOPED_TRACE(past);
    zdtest::WriteFileBytes(path, dicomdirfixture::ImageRecordsDirectory(
                                     ids, [past](std::size_t i, const std::vector<uint32_t>& at) {
                                       return i == 4 ? at[3 + 5] + past : i + 1 < 12 ? at[3 + i + 1] : 0u;
                                     }));
    PatientDataSet dataSet;
    bool filled = false;
    auto reader = Browse(path, dataSet, filled);
    ASSERT_TRUE(filled);
    EXPECT_EQ(WalkTree(dataSet).instances, 5);
    EXPECT_EQ(static_cast<DicomDirDataAdapter&>(*reader).GetWarning(),
              "The DICOMDIR '" + path +
                  "' is damaged: its chain of records is broken, and 7 of the 12 image records it "
                  "holds cannot be reached; their images were left out.");
  }
  // Whole, it says nothing.
  zdtest::WriteFileBytes(path, dicomdirfixture::ImageRecordsDirectory(ids));
  PatientDataSet whole;
  bool filled = false;
  auto reader = Browse(path, whole, filled);
  ASSERT_TRUE(filled);
  EXPECT_EQ(WalkTree(whole).instances, 12);
  EXPECT_EQ(static_cast<DicomDirDataAdapter&>(*reader).GetWarning(), "");
}

// A directory refused as a whole says why, for the user: its chain of records looping back (to
// its first image, to its patient) or more elements than the readers take.
TEST(DicomDirAdapter, ARefusedDirectorySaysWhy) {
  const std::string folder = zdtest::MakeTempDir();
  const std::vector<std::string> ids = {"IM0", "IM1", "IM2"};
  for (const std::string& id : ids) zdtest::WriteFileBytes(folder + "/" + id, "an instance");
  const std::string path = folder + "/DICOMDIR";
  const struct {
    const char* what;
    std::string bytes;
    const char* says;
  } cases[] = {
      {"a loop to its first image",
       dicomdirfixture::ImageRecordsDirectory(
           ids, [](std::size_t i, const std::vector<uint32_t>& at) { return i + 1 < 3 ? at[3 + i + 1] : at[3]; }),
       "its chain of records leads back to a record met before (a loop)"},
      {"a loop to its patient",
       dicomdirfixture::ImageRecordsDirectory(
           ids, [](std::size_t i, const std::vector<uint32_t>& at) { return i + 1 < 3 ? at[3 + i + 1] : at[0]; }),
       "its chain of records leads back to a record met before (a loop)"},
      {"1,050,000 elements", dicomdirfixture::SiblingPatientsDirectory(150000),
       "it holds more than 1000000 elements and items"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    zdtest::WriteFileBytes(path, c.bytes);
    PatientDataSet dataSet;
    bool filled = true;
    auto reader = Browse(path, dataSet, filled);
    ASSERT_NE(reader, nullptr);
    EXPECT_FALSE(filled);
    EXPECT_EQ(static_cast<DicomDirDataAdapter&>(*reader).GetWarning(),
              "The DICOMDIR '" + path + "' cannot be read: " + c.says + ".");
  }
}

}  // namespace
