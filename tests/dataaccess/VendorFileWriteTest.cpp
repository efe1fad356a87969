// Files written through adapter kind 0: new data sets and rewrites in native, JPEG lossless and
// JPEG 2000 syntaxes, read back by the own reader, by DCMTK and GDCM, and checked by dciodvfy.
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../support/DicomTestFrames.h"
#include "../support/SmallFileSystem.h"
#include "../support/TestData.h"
#include "../support/WithoutWriteOverride.h"
#include "DataAccessTestSupport.h"
#include "FillTestSupport.h"
#include "dataaccess/adapters/AdapterFactory.h"
#include "dataaccess/fileadapter/DicomFileDataAdapter.h"
#include "dataaccess/vendor/DcmAccess.h"
#include "datamodel/InstanceRows.h"
#include "datamodel/PatientDataSet.h"
#include "datamodel/PatientRows.h"
#include "image/ZDDebuggerString.h"

namespace {

namespace fs = std::filesystem;
using namespace ZenaraDental::DataModule;
using namespace ZenaraDental::DataModule::DataAdapterModule;
using namespace ZenaraDental::DataModule::DataAdapterModule::DicomCodecModule;

using zdtest::MakeAdapter;

// The file's image row with every frame decoded, read by the own reader.
ImageDataRow* ReadImage(PatientDataSet& dataSet, const std::string& path) {
  zdtest::FillOptions options;
  options.a = DicomFillOption::AllFrames;
  auto adapter = MakeAdapter(DataAdapterKind::ZediduFile, path);
  DataRow* row = adapter ? zdtest::FillFile(dataSet, path, options, adapter.get()) : nullptr;
  return dynamic_cast<ImageDataRow*>(row);
}

std::string FramesOf(const ImageDataRow& row) {
  std::string bytes;
  const FrameContainerDataType& frames = row.imagePixel.frames;
  for (uint32_t f = 0; f < frames.GetFrameCount(); ++f) {
    const FrameDataType* frame = frames.GetFrame(f);
    for (uint32_t i = 0; frame != nullptr && i < frame->GetFramePixelItemCount(); ++i)
      bytes.append(reinterpret_cast<const char*>(frame->GetFramePixelItem(i)),
                   frame->GetFramePixelItemSize(i));
  }
  return bytes;
}

std::string RunCommand(const std::string& command) {
  std::string output;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
  pclose(pipe);
  return output;
}

bool HasTool(const char* name) {
  return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

TEST(VendorFileWrite, CtImageInEverySyntaxReadsBackWithTheSameValuesAndPixels) {
  ZD_REQUIRE_TESTDATA();
  PatientDataSet source;
  ImageDataRow* image = ReadImage(source, zdtest::PhantomSlice());
  ASSERT_NE(image, nullptr);
  const std::string pixels = FramesOf(*image);
  ASSERT_FALSE(pixels.empty());
  const std::string folder = zdtest::MakeTempDir();
  const struct {
    TransferSyntax::Enum syntax;
    const char* uid;
  } cases[] = {
      {TransferSyntax::ImplicitVRLittleEndian, "1.2.840.10008.1.2"},
      {TransferSyntax::ExplicitVRLittleEndian, "1.2.840.10008.1.2.1"},
      {TransferSyntax::JPEGLosslessNonHierarchicalFirstOrderPrediction_Process14,
       "1.2.840.10008.1.2.4.70"},
      {TransferSyntax::JPEG2000ImageCompressionLosslessOnly, "1.2.840.10008.1.2.4.90"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.uid);
    const std::string path = folder + "/ct_" + std::to_string(c.syntax) + ".dcm";
    auto writer = MakeAdapter(DataAdapterKind::EtiamFile, path);
    ASSERT_NE(writer, nullptr);
    ASSERT_TRUE(writer->WriteImage(image, &c.syntax, 0));

    // The own reader.
    PatientDataSet readBack;
    ImageDataRow* copy = ReadImage(readBack, path);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->sopInstanceUID.ToString(), image->sopInstanceUID.ToString());
    EXPECT_EQ(copy->sopClass.GetValue(), image->sopClass.GetValue());
    EXPECT_EQ(copy->fileMetaInformation.transferSyntax.GetValue(), c.syntax);
    EXPECT_EQ(FramesOf(*copy), pixels);

    // DCMTK: meta information and values.
    const auto dump = zdtest::DcmdumpValues(path);
    EXPECT_EQ(dump.count("(0002,0010)") ? dump.at("(0002,0010)") : "", c.uid);
    EXPECT_EQ(dump.count("(0002,0013)") ? dump.at("(0002,0013)") : "", "TELQO");
    EXPECT_EQ(dump.count("(0002,0100)"), 0u);
    const auto original = zdtest::DcmdumpValues(zdtest::PhantomSlice());
    for (const char* tag : {"(0010,0010)", "(0010,0020)", "(0020,000d)", "(0020,000e)",
                            "(0020,0032)", "(0020,0037)", "(0028,0030)", "(0028,0010)",
                            "(0028,0011)", "(0028,1052)", "(0028,1053)"})
      if (original.count(tag) != 0) {
        EXPECT_EQ(dump.count(tag) ? dump.at(tag) : "-", original.at(tag)) << tag;
      }
    zdtest::DicomPixels reference;
    ASSERT_TRUE(zdtest::ReadDicomPixels(zdtest::PhantomSlice(), reference));
    // (DCMTK has no JPEG 2000 decoder: GDCM reads those pixels below.)
    const bool jpeg2000 = c.syntax == TransferSyntax::JPEG2000ImageCompressionLosslessOnly;
    zdtest::DicomPixels dcmtk;
    if (!jpeg2000) {
      ASSERT_TRUE(zdtest::ReadDicomPixels(path, dcmtk));
      EXPECT_EQ(dcmtk.values, reference.values);
    }

    // GDCM and dciodvfy, where installed.
    if (HasTool("gdcminfo")) {
      const std::string info = RunCommand("gdcminfo '" + path + "'");
      EXPECT_NE(info.find(c.uid), std::string::npos) << info;
    }
    if (HasTool("gdcmconv")) {
      const std::string raw = path + ".raw.dcm";
      EXPECT_EQ(RunCommand("gdcmconv --raw '" + path + "' '" + raw + "' && echo done"), "done\n");
      zdtest::DicomPixels gdcm;
      ASSERT_TRUE(zdtest::ReadDicomPixels(raw, gdcm));
      EXPECT_EQ(gdcm.values, reference.values);
    }
    if (zdtest::HasDicomValidator()) {
      EXPECT_EQ(zdtest::DicomValidatorErrors(path), "");
    }
  }
}

// What the checks of a write found goes to the debug channel under one heading that names the
// written file.
TEST(VendorFileWrite, DataErrorsOfAWriteAreHeadedByTheFilesPath) {
  ZD_REQUIRE_TESTDATA();
  PatientDataSet source;
  ImageDataRow* image = ReadImage(source, zdtest::PhantomSlice());
  ASSERT_NE(image, nullptr);
  PatientDataRow* patient =
      GetPatientOfStudyRow(GetStudyOfSeriesRow(GetSeriesOfInstanceRow(image)));
  ASSERT_NE(patient, nullptr);
  patient->patientSex.Reset();  // the writer fills it in and reports it
  const std::string path = zdtest::MakeTempDir() + "/ct.dcm";
  const TransferSyntax::Enum syntax = TransferSyntax::ExplicitVRLittleEndian;
  auto writer = MakeAdapter(DataAdapterKind::EtiamFile, path);
  ASSERT_NE(writer, nullptr);
  const bool wasEnabled = ZDDebuggerString::IsChannelEnabled();
  ZDDebuggerString::SetChannelEnabled(true);
  testing::internal::CaptureStderr();
  const bool written = writer->WriteImage(image, &syntax, 0);
  const std::string output = testing::internal::GetCapturedStderr();
  ZDDebuggerString::SetChannelEnabled(wasEnabled);
  ASSERT_TRUE(written);
  const std::string heading = "\nData errors for '" + path + "'\n";
  ASSERT_NE(output.find(heading), std::string::npos) << output;
  EXPECT_NE(output.find("AttributeMissingDefaultUsed", output.find(heading)), std::string::npos)
      << output;
}

// pydicom, with the system's Python (it reads a file's words; the values are taken from them
// here, so that no decoder of its own is needed).
const char kPython[] = "/usr/bin/python3";

// Real CT pixels made signed: pydicom's CT_small with 1024 taken off every sample (-896 to 1167),
// once with 16 and once with 12 bits stored.
const char kMakeSigned[] = R"(
import struct, sys, pydicom
d = pydicom.dcmread(sys.argv[1])
n = d.Rows * d.Columns
v = [x - 1024 for x in struct.unpack('<%dh' % n, d.PixelData[:2 * n])]
d.PixelData = struct.pack('<%dh' % n, *v)
d.RescaleIntercept = 0
for k in ('SmallestImagePixelValue', 'LargestImagePixelValue'):
    if k in d: del d[k]
d.save_as(sys.argv[2] + '/signed16.dcm')
d.BitsStored = 12
d.HighBit = 11
d.save_as(sys.argv[2] + '/signed12.dcm')
)";

// The sample values of two native files as DICOM defines them (the bits stored of each word,
// two's complement when Pixel Representation is 1): "<count> <differing> <min> <max>" of the
// second file against the first.
const char kCompareValues[] = R"(
import struct, sys, pydicom
def values(path):
    d = pydicom.dcmread(path)
    n = d.Rows * d.Columns
    bits, signed = d.BitsStored, d.PixelRepresentation == 1
    out = []
    for w in struct.unpack('<%dH' % n, d.PixelData[:2 * n]):
        w &= (1 << bits) - 1
        if signed and w & (1 << (bits - 1)): w -= 1 << bits
        out.append(w)
    return out
a, b = values(sys.argv[1]), values(sys.argv[2])
print(len(b), sum(x != y for x, y in zip(a, b)) + abs(len(a) - len(b)), min(b), max(b))
)";

std::string RunPython(const std::string& folder, const char* name, const char* script,
                      const std::string& arguments) {
  const std::string file = folder + "/" + name;
  {
    std::ofstream out(file);
    out << script;
  }
  return RunCommand(std::string(kPython) + " '" + file + "' " + arguments);
}

// Signed samples are written as DICOM carries them, in every syntax: an independent reader
// (pydicom on the words, after DCMTK or GDCM took off the compression) finds the values the
// source holds, negative ones included.
TEST(VendorFileWrite, SignedSamplesReadBackWithTheirValuesByAnIndependentReader) {
  ZD_REQUIRE_PYDICOM();
  if (!HasTool(kPython) || RunCommand(std::string(kPython) + " -c 'import pydicom'") != "" ||
      !HasTool("dcmdjpeg"))
    GTEST_SKIP() << "pydicom for " << kPython << " or DCMTK's dcmdjpeg not installed";
  const std::string folder = zdtest::MakeTempDir();
  ASSERT_EQ(RunPython(folder, "make.py", kMakeSigned,
                      "'" + zdtest::PydicomDir() + "/CT_small.dcm' '" + folder + "'"),
            "");
  const struct {
    TransferSyntax::Enum syntax;
    const char* tool;  // what writes the file natively, with its options
    const char* options;
  } syntaxes[] = {
      {TransferSyntax::ExplicitVRLittleEndian, nullptr, ""},
      {TransferSyntax::ImplicitVRLittleEndian, nullptr, ""},
      {TransferSyntax::JPEGLosslessNonHierarchicalFirstOrderPrediction_Process14, "dcmdjpeg", ""},
      {TransferSyntax::JPEGLosslessNonHierarchical_Process14, "dcmdjpeg", ""},
      {TransferSyntax::JPEG2000ImageCompressionLosslessOnly, "gdcmconv", " --raw"},
  };
  for (const char* name : {"signed16", "signed12"}) {
    const std::string source = folder + "/" + name + ".dcm";
    PatientDataSet dataSet;
    ImageDataRow* image = ReadImage(dataSet, source);
    ASSERT_NE(image, nullptr) << name;
    for (const auto& c : syntaxes) {
      SCOPED_TRACE(std::string(name) + " in syntax " + std::to_string(c.syntax));
      if (c.tool != nullptr && !HasTool(c.tool)) continue;
      const std::string path = folder + "/" + name + "_" + std::to_string(c.syntax) + ".dcm";
      ASSERT_TRUE(MakeAdapter(DataAdapterKind::EtiamFile, path)->WriteImage(image, &c.syntax, 0));
      std::string native = path;
      if (c.tool != nullptr) {
        native = path + ".native.dcm";
        ASSERT_EQ(RunCommand(std::string(c.tool) + c.options + " '" + path + "' '" + native +
                             "' && echo done"),
                  "done\n");
      }
      std::istringstream result(
          RunPython(folder, "compare.py", kCompareValues, "'" + source + "' '" + native + "'"));
      long count = -1, differing = -1, lowest = 0, highest = 0;
      result >> count >> differing >> lowest >> highest;
      EXPECT_EQ(count, 128 * 128) << result.str();
      EXPECT_EQ(differing, 0) << result.str();
      EXPECT_EQ(lowest, -896);
      EXPECT_EQ(highest, 2191 - 1024);
    }
  }
}

TEST(VendorFileWrite, AFailedSaveIsReportedAndLeavesNoFile) {
  ZD_REQUIRE_TESTDATA();
  PatientDataSet source;
  ImageDataRow* image = ReadImage(source, zdtest::PhantomSlice());
  ASSERT_NE(image, nullptr);
  const std::string folder = zdtest::MakeTempDir();
  const TransferSyntax::Enum syntax = TransferSyntax::ExplicitVRLittleEndian;
  // A folder without write permission, and one that does not exist.
  const std::string locked = folder + "/locked";
  fs::create_directory(locked);
  fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
  // Written in a child without the super-user's right to write through permissions, so that the
  // locked folder binds whoever runs the tests.
  for (const std::string& path : {folder + "/absent/ct.dcm", locked + "/ct.dcm"}) {
    SCOPED_TRACE(path);
    EXPECT_TRUE(zdtest::HoldsWithoutWriteOverride([&] {
      auto writer = MakeAdapter(DataAdapterKind::EtiamFile, path);
      return writer != nullptr && !writer->WriteImage(image, &syntax, 0);
    }));
    EXPECT_FALSE(fs::exists(path));
  }
  fs::permissions(locked, fs::perms::owner_all);
  EXPECT_TRUE(fs::is_empty(locked));
  // The own reader cannot write at all.
  auto own = MakeAdapter(DataAdapterKind::ZediduFile, folder + "/own.dcm");
  ASSERT_NE(own, nullptr);
  EXPECT_FALSE(own->WriteImage(image, &syntax, 0));
  EXPECT_FALSE(fs::exists(folder + "/own.dcm"));
}

// The toolkit's file stream lost the last buffered bytes on a full disk unseen: the save said
// success and the old file was replaced by a cut one.
TEST(VendorFileWrite, AFullDiskFailsTheSaveAndKeepsTheOldFile) {
  ZD_REQUIRE_TESTDATA();
  zdtest::SmallFileSystem disk;
  ZD_REQUIRE_SMALL_FILE_SYSTEM(disk);
  PatientDataSet source;
  ImageDataRow* image = ReadImage(source, zdtest::PhantomSlice());
  ASSERT_NE(image, nullptr);
  const TransferSyntax::Enum syntax = TransferSyntax::ExplicitVRLittleEndian;
  const std::string measured = zdtest::MakeTempDir() + "/ct.dcm";
  ASSERT_TRUE(MakeAdapter(DataAdapterKind::EtiamFile, measured)->WriteImage(image, &syntax, 0));
  const std::uint64_t size = fs::file_size(measured);

  const std::string path = disk.Path() + "/ct.dcm";
  fs::copy_file(zdtest::PhantomSlice(), path);
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
  const std::string before = zdtest::ReadFileBytes(path);
  // One page short of the new file, and no room at all.
  for (const std::uint64_t room : {zdtest::OnePageShortOf(size), std::uint64_t(0)}) {
    SCOPED_TRACE(room);
    ASSERT_TRUE(disk.LeaveFree(room));
    auto writer = MakeAdapter(DataAdapterKind::EtiamFile, path);
    EXPECT_FALSE(writer->WriteImage(image, &syntax, 0));
    EXPECT_EQ(zdtest::ReadFileBytes(path), before);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(disk.Path()))
      names.push_back(entry.path().filename());
    EXPECT_EQ(names.size(), 2u) << "left behind beside the file and the filler";
  }
  disk.Release();
  ASSERT_TRUE(MakeAdapter(DataAdapterKind::EtiamFile, path)->WriteImage(image, &syntax, 0));
  PatientDataSet readBack;
  ImageDataRow* copy = ReadImage(readBack, path);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(FramesOf(*copy), FramesOf(*image));
}

// The directory of a patient disc on a full disk: made again with one file more, it fails and the
// old directory stays whole (it was rewritten in place, cut where the disk ran out).
TEST(VendorFileWrite, AFullDiskFailsTheDirectoryAndKeepsTheOldOne) {
  ZD_REQUIRE_TESTDATA();
  zdtest::SmallFileSystem disk;
  ZD_REQUIRE_SMALL_FILE_SYSTEM(disk);
  const std::string series = zdtest::TestDataDir() + "/ct-head-phantom-28";
  int copied = 0;
  for (const char* name : {"I10", "I100", "I110"}) {
    if (!fs::exists(series + "/" + name)) continue;
    fs::copy_file(series + "/" + name, disk.Path() + "/" + name);
    ++copied;
  }
  ASSERT_EQ(copied, 3) << "phantom slices I10, I100 and I110 expected";
  const std::string directory = disk.Path() + "/DICOMDIR";
  ASSERT_EQ(DcmAcc::dcCreateDicomdir(directory.c_str(), nullptr, 0), 3);
  const std::string before = zdtest::ReadFileBytes(directory);
  fs::copy_file(series + "/I120", disk.Path() + "/I120");
  for (const std::uint64_t room : {zdtest::OnePageShortOf(before.size()), std::uint64_t(0)}) {
    SCOPED_TRACE(room);
    ASSERT_TRUE(disk.LeaveFree(room));
    EXPECT_LT(DcmAcc::dcCreateDicomdir(directory.c_str(), nullptr, 0), 1);
    EXPECT_EQ(zdtest::ReadFileBytes(directory), before);
    std::size_t names = 0;
    for (auto it = fs::directory_iterator(disk.Path()); it != fs::directory_iterator(); ++it) ++names;
    EXPECT_EQ(names, 6u) << "left behind beside the four files, the directory and the filler";
  }
  disk.Release();
  EXPECT_EQ(DcmAcc::dcCreateDicomdir(directory.c_str(), nullptr, 0), 4);
}

TEST(VendorFileWrite, RewritesKeepOrChangeTheSyntaxOnlyWhereTheFramesAllow) {
  ZD_REQUIRE_TESTDATA();
  const std::string data = zdtest::TestDataDir() + "/transfer-syntaxes";
  const std::string folder = zdtest::MakeTempDir();
  const std::string jpeg2000 = data + "/emri_small_jpeg_2k_lossless.dcm";
  PatientDataSet source;
  ImageDataRow* image = ReadImage(source, jpeg2000);
  ASSERT_NE(image, nullptr);
  // Without frames of its own the row keeps the file's Pixel Data, and with it its syntax.
  image->imagePixel.frames.ClearFrames();
  image->imagePixel.frames.SetPresent(false);
  const TransferSyntax::Enum keep = TransferSyntax::Enum(0);
  const std::string kept = folder + "/kept.dcm";
  auto writer = MakeAdapter(DataAdapterKind::EtiamFile, kept);
  ASSERT_NE(writer, nullptr);
  ASSERT_TRUE(writer->WriteRow(image, jpeg2000, &keep, nullptr));
  const auto dump = zdtest::DcmdumpValues(kept);
  EXPECT_EQ(dump.count("(0002,0010)") ? dump.at("(0002,0010)") : "", "1.2.840.10008.1.2.4.90");
  EXPECT_EQ(zdtest::EncapsulatedFrames(kept), zdtest::EncapsulatedFrames(jpeg2000));
  // JPEG 2000 fragments are never labelled as native data.
  const TransferSyntax::Enum native = TransferSyntax::ExplicitVRLittleEndian;
  const std::string refused = folder + "/refused.dcm";
  auto second = MakeAdapter(DataAdapterKind::EtiamFile, refused);
  EXPECT_FALSE(second->WriteRow(image, jpeg2000, &native, nullptr));
  EXPECT_FALSE(fs::exists(refused));
  // A row with complete frames replaces them, in the syntax asked for.
  PatientDataSet fresh;
  ImageDataRow* decoded = ReadImage(fresh, jpeg2000);
  ASSERT_NE(decoded, nullptr);
  const std::string changed = folder + "/changed.dcm";
  auto third = MakeAdapter(DataAdapterKind::EtiamFile, changed);
  ASSERT_TRUE(third->WriteRow(decoded, jpeg2000, &native, nullptr));
  PatientDataSet readBack;
  ImageDataRow* copy = ReadImage(readBack, changed);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->fileMetaInformation.transferSyntax.GetValue(), native);
  EXPECT_EQ(FramesOf(*copy), FramesOf(*decoded));
}

TEST(VendorFileWrite, AFileRewrittenOntoItselfKeepsItsValues) {
  ZD_REQUIRE_TESTDATA();
  const std::string folder = zdtest::MakeTempDir();
  const std::string path = folder + "/slice.dcm";
  fs::copy_file(zdtest::PhantomSlice(), path);
  // The shared files are read-only, and a read-only file is never replaced: the user's copy is not.
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
  PatientDataSet source;
  ImageDataRow* image = ReadImage(source, path);
  ASSERT_NE(image, nullptr);
  const std::string pixels = FramesOf(*image);
  image->imagePixel.frames.ClearFrames();
  image->imagePixel.frames.SetPresent(false);
  const TransferSyntax::Enum keep = TransferSyntax::Enum(0);
  auto writer = MakeAdapter(DataAdapterKind::EtiamFile, path);
  ASSERT_TRUE(writer->WriteRow(image, path, &keep, nullptr));
  PatientDataSet readBack;
  ImageDataRow* copy = ReadImage(readBack, path);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(FramesOf(*copy), pixels);
  EXPECT_EQ(copy->sopInstanceUID.ToString(), image->sopInstanceUID.ToString());
  for (const auto& entry : fs::directory_iterator(folder))
    EXPECT_EQ(entry.path().filename(), "slice.dcm") << "left behind";
}

}  // namespace

// Values the program only carries come back as the file had them, through either reader and
// after a rewrite: Patient's Address (one value in the dictionary, a list in the row) and a date
// whose day its month lacks.
TEST(VendorFileWrite, CarriedAddressAndDateAreKeptAsRead) {
  const std::string folder = zdtest::MakeTempDir();
  const std::string source = folder + "/source.dcm";
  {
    DcmFileFormat file;
    DcmDataset& set = *file.getDataset();
    set.putAndInsertString(DCM_SOPClassUID, UID_CTImageStorage);
    set.putAndInsertString(DCM_SOPInstanceUID, "1.2.3.4.5.1");
    set.putAndInsertString(DCM_StudyInstanceUID, "1.2.3.4.5.2");
    set.putAndInsertString(DCM_SeriesInstanceUID, "1.2.3.4.5.3");
    set.putAndInsertString(DCM_Modality, "CT");
    set.putAndInsertString(DCM_PatientID, "A1");
    set.putAndInsertString(DCM_PatientAddress, "1 Main Street");
    set.putAndInsertString(DCM_StudyDate, "20070231");
    set.putAndInsertUint16(DCM_SamplesPerPixel, 1);
    set.putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2");
    set.putAndInsertUint16(DCM_Rows, 2);
    set.putAndInsertUint16(DCM_Columns, 2);
    set.putAndInsertUint16(DCM_BitsAllocated, 16);
    set.putAndInsertUint16(DCM_BitsStored, 12);
    set.putAndInsertUint16(DCM_HighBit, 11);
    set.putAndInsertUint16(DCM_PixelRepresentation, 0);
    const Uint16 pixels[4] = {1, 2, 3, 4};
    set.putAndInsertUint16Array(DCM_PixelData, pixels, 4);
    ASSERT_TRUE(file.saveFile(source.c_str(), EXS_LittleEndianExplicit).good());
  }
  for (int32_t kind : {DataAdapterKind::ZediduFile, DataAdapterKind::EtiamFile}) {
    SCOPED_TRACE(kind);
    PatientDataSet dataSet;
    zdtest::FillOptions options;
    options.a = DicomFillOption::AllFrames;
    auto reader = MakeAdapter(kind, source);
    ASSERT_NE(reader, nullptr);
    auto* image = dynamic_cast<ImageDataRow*>(zdtest::FillFile(dataSet, source, options, reader.get()));
    ASSERT_NE(image, nullptr);
    PatientDataRow* patient = nullptr;
    StudyDataRow* study = nullptr;
    ASSERT_TRUE(dataSet.GetPatientOfInstance(image, patient) && patient);
    ASSERT_TRUE(dataSet.GetStudyOfInstance(image, study) && study);
    ASSERT_EQ(patient->patientAddress.GetCount(), 1u);
    EXPECT_EQ(patient->patientAddress.GetItems().begin()->second.GetEncodedValue(
                  ZenaraDental::TextEncoding::Utf8),
              "1 Main Street");
    EXPECT_FALSE(study->studyDate.IsUnset());
    EXPECT_EQ(study->studyDate.Format(DateTimeKind::Date), "20070231");

    const std::string copy = folder + "/copy" + std::to_string(kind) + ".dcm";
    const TransferSyntax::Enum syntax = TransferSyntax::ExplicitVRLittleEndian;
    ASSERT_TRUE(MakeAdapter(DataAdapterKind::EtiamFile, copy)->WriteImage(image, &syntax, 0));
    const auto dump = zdtest::DcmdumpValues(copy);
    EXPECT_EQ(dump.count("(0010,1040)") ? dump.at("(0010,1040)") : "-", "1 Main Street");
    EXPECT_EQ(dump.count("(0008,0020)") ? dump.at("(0008,0020)") : "-", "20070231");
  }
}
