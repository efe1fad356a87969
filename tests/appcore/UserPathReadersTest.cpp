// The readers of paths a user or a file names, side by side: each reads a regular file, and
// refuses a pipe without waiting for a writer, also one put in the file's place while the
// reader runs.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "AppCoreTestSupport.h"
#include "PipeWatch.h"
#include "TestData.h"
#include "appcore/bridge/BridgeConversions.h"
#include "appcore/config/MachineSettings.h"
#include "appcore/medical/VisuLibraryVolume.h"
#include "common/WxXmlText.h"
#include "dataaccess/adapters/AdapterFactory.h"
#include "dataaccess/dicom/DicomDataStream.h"
#include "dataaccess/vendor/DcmBoundedRead.h"
#include "datamodel/DataStream.h"
#include "datamodel/SmartBuffer.h"
#include "dcmtk/dcmdata/dcdeftag.h"
#include "dcmtk/dcmdata/dcfilefo.h"
#include "image/ZDFileUtf8.h"
#include "presets/RenderingParametersController.h"
#include "visu/annotations/AnnotationXml.h"

namespace {

using namespace ZenaraDental;
using namespace ZenaraDental::DataModule;
using namespace ZenaraDental::DataModule::DataAdapterModule;

// A small DICOM file written by the toolkit.
std::string DicomBytes(const std::string& dir) {
  DcmFileFormat file;
  file.getDataset()->putAndInsertString(DCM_SOPClassUID, "1.2.840.10008.5.1.4.1.1.2");
  file.getDataset()->putAndInsertString(DCM_SOPInstanceUID, "1.2.3.4");
  file.getDataset()->putAndInsertString(DCM_PatientName, "Reader^Test");
  const std::string path = dir + "/written.dcm";
  if (file.saveFile(path.c_str(), EXS_LittleEndianExplicit).bad()) return std::string();
  return zdtest::ReadFileBytes(path);
}

struct Reader {
  const char* name;
  // Where the reader reads, in the test's folder ("" for the machine settings file).
  std::string file;
  std::string contents;
  std::function<bool(const std::string& path)> read;
  // Whether the reader's result tells that it read the regular file.
  bool tellsRead = true;
};

class UserPathReaders : public zdtest::ConfigTest {
 protected:
  std::vector<Reader> Readers() {
    m_dir = zdtest::MakeTempDir();
    const std::string dicom = DicomBytes(m_dir);
    const std::string dir = m_dir;
    return {
        {"the DICOM file check", "a.dcm", dicom,
         [](const std::string& p) { return DicomCodecModule::IsDicomFile(p, false); }},
        {"the image file open", "a.dcm", dicom,
         [](const std::string& p) { return FileIsReadable(p); }},
        {"the data stream", "a.dcm", dicom,
         [](const std::string& p) { return FileInputDataStream(p).Open(); }},
        {"the adapter detection", "a.dcm", dicom,
         [](const std::string& p) { return DetectFileAdapterKind(p) != DataAdapterKind::None; }},
        {"the toolkit's bounded read", "a.dcm", dicom,
         [](const std::string& p) {
           DcmFileFormat file;
           return DicomCodecModule::DcmAcc::LoadFileBounded(file, p).good();
         }},
        {"the whole-file buffer", "a.dcm", dicom,
         [](const std::string& p) { return SmartBuffer().LoadFile(p); }},
        {"the XML document", "a.xml", "<a/>",
         [](const std::string& p) {
           wxLogNull quiet;
           wxXmlDocument document;
           return LoadWxXmlFile(document, wxString::FromUTF8(p));
         }},
        {"the annotation file", "a.xml", "<Layers/>",
         [](const std::string& p) { return XMLParser().Open(p, false); }},
        {"the presets", "a.xml",
         "<RenderingParameters version=\"3.0\"><ManufacturerAkas/><ColorSets/><Manufacturers/>"
         "<Associations/></RenderingParameters>",
         [](const std::string& p) { return RenderingParametersController().Load(p); }},
        {"the bridge's object file", "123.xml", "<Object/>",
         [dir](const std::string&) { return !LoadObjectDataFile("123", dir + "/a.vol").empty(); }},
        {"the machine settings", "", "AppDataPath=/srv/data\n",
         [](const std::string&) {
           wxString text;
           return ReadMachineSetting(wxString(), wxS("AppDataPath"), &text);
         }},
        {"the visual context file", "context.xml", "<VisualContext/>",
         [](const std::string& p) {
           IVisuVolume* volume = VisuLibraryVolumeProvider().Acquire();
           if (volume == nullptr) return false;
           VisuVolumeData data;
           data.visualContextPath = p;
           volume->SetVolumeData(data);
           VisuLibraryVolumeProvider().Release(volume);
           return true;
         },
         false},
    };
  }
  std::string PathOf(const Reader& reader) const {
    return reader.file.empty() ? MachineSettingsFile() : m_dir + "/" + reader.file;
  }

  std::string m_dir;
};

}  // namespace

// Each reader reads its regular file, and refuses a pipe in its place without waiting on it.
TEST_F(UserPathReaders, ReadARegularFileAndRefuseAPipe) {
  for (const Reader& reader : Readers()) {
    SCOPED_TRACE(reader.name);
    const std::string path = PathOf(reader);
    ASSERT_FALSE(reader.contents.empty());
    std::ofstream(path, std::ios::binary) << reader.contents;
    if (reader.tellsRead) { EXPECT_TRUE(reader.read(path)); }
    ASSERT_EQ(::unlink(path.c_str()), 0);
    ASSERT_TRUE(zdtest::MakePipe(path));
    const bool read = zdtest::ReadWithoutWaitingOn(path, [&] { return reader.read(path); },
                                                   reader.name, 10);
    if (reader.tellsRead) { EXPECT_FALSE(read); }
    ::unlink(path.c_str());
  }
}

// A thread turns each reader's path again and again from its regular file into a pipe and back
// (one atomic rename each time): no reading waits on the pipe, and some read the file. The reads
// go on until the path was turned many times meanwhile and some read found the file: on a
// loaded machine the turning thread stands still now and then (for 0.3 s seen, longer while the
// disk is busy), and a fixed count of fast reads all met the pipe standing there.
TEST_F(UserPathReaders, APipeSwappedInWhileTheyReadNeverHangsThem) {
  for (const Reader& reader : Readers()) {
    SCOPED_TRACE(reader.name);
    const std::string path = PathOf(reader);
    const std::string file = m_dir + "/regular", pipe = m_dir + "/pipe", next = m_dir + "/next";
    ::unlink(file.c_str());
    ::unlink(pipe.c_str());
    std::ofstream(file, std::ios::binary) << reader.contents;
    ASSERT_TRUE(zdtest::MakePipe(pipe));
    std::atomic<bool> stop{false};
    std::atomic<int> turns{0};
    std::thread swapper([&] {
      for (int turn = 0; !stop; turn = ++turns) {
        ::unlink(next.c_str());
        if (::link((turn % 2 ? pipe : file).c_str(), next.c_str()) == 0)
          ::rename(next.c_str(), path.c_str());
      }
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int read = 0, reads = 0;
    while ((reads < 300 || turns < 300 || (reader.tellsRead && read == 0)) &&
           std::chrono::steady_clock::now() < deadline) {
      read += zdtest::ReadWithoutWaitingOn(pipe, [&] { return reader.read(path); }, reader.name, 5);
      ++reads;
    }
    stop = true;
    swapper.join();
    EXPECT_GE(turns, 300) << "the path was hardly turned within a minute";
    if (reader.tellsRead) { EXPECT_GT(read, 0) << "no read of " << reads << " found the file"; }
    ::unlink(path.c_str());
  }
}
