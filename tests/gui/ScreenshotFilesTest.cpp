// Screenshots as DICOM files: the images of a layout grouped by view kind into files, the
// overlay side-car beside each file checked against the file as DCMTK reads it, and the folder
// the screenshots of a volume go to; and the files of the 3D view's reformat command.
#include <gtest/gtest.h>

#include <wx/filename.h>
#include <wx/xml/xml.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "DemoHeadWindow.h"
#include "DicomTestFrames.h"
#include "ProgramUnderTest.h"
#include "TestData.h"
#include "appcore/medical/MedicalObject3D.h"
#include "appcore/medical/MedicalObjectRegistry.h"
#include "appcore/medical/VisuLibraryVolume.h"
#include "appcore/medical/VolumeInformation.h"
#include "appcore/medical/loading/DicomVolumeWriter.h"
#include "appcore/messages/MessageBoxHook.h"
#include "appcore/params/VoruzoParamReformat.h"
#include "gui/printing/OverlaysXmlCreator.h"
#include "gui/printing/PrintHelper.h"
#include "gui/shell/VolumeFiles.h"
#include "gui/views/ViewActions.h"
#include "image/ZDBuffer.h"
#include "visu/context/LayoutImages.h"
#include "visu/core/CVisuVolume.h"
#include "visu/core/VisuGuiThread.h"
#include "visu/pipelines/VisuTypes.h"

namespace {

using ZenaraDental::MessageBoxHook;
using ZenaraDental::SetMessageBoxHook;
using ZenaraDental::VoruzoParamReformat;

// DCMTK's dump of every occurrence of one attribute of a DICOM file; empty when it has none.
std::string DcmtkDump(const std::string& file, const char* tag) {
  const std::string command = std::string("dcmdump +P ") + tag + " \"" + file + "\" 2>/dev/null";
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    std::array<char, 512> buffer{};
    while (fgets(buffer.data(), buffer.size(), pipe)) out += buffer.data();
    pclose(pipe);
  }
  return out;
}

// One attribute of a DICOM file as DCMTK's dump prints it (the text between the brackets).
std::string DcmtkValue(const std::string& file, const char* tag) {
  const std::string out = DcmtkDump(file, tag);
  const size_t open = out.find('['), close = out.find(']', open);
  return open == std::string::npos || close == std::string::npos ? std::string()
                                                                   : out.substr(open + 1, close - open - 1);
}

std::string FirstPhantomFile() {
  const std::string dir = zdtest::TestDataDir() + "/ct-head-phantom-28";
  return VoruzoCore::PrintHelper::SourceDicomFile(dir);
}

// The file that stands for a volume (a screen shot takes its patient from it, a reformat its
// series, the reformat step its scanner) is a slice of the volume's series, however the volume
// was opened: a file of it, a patient disc's folder (whose DICOMDIR sorts first) or such a disc's
// DICOMDIR, in the program's flat layout or the nested one of media tools, a folder whose scout
// of another series sorts first, or that scout chosen.
TEST(ScreenshotFiles, TheFileThatStandsForAVolumeIsASliceOfItsSeriesNeverADicomDirOrAScout) {
  ZD_REQUIRE_TESTDATA();
  const std::string phantom = zdtest::TestDataDir() + "/ct-head-phantom-28";
  const std::string flat = zdtest::MakeTempDir();
  // (Copies: the DICOMDIR's records never lead out of its folder, by a link neither.)
  for (const char* name : {"I10", "I20", "I30"}) std::filesystem::copy_file(phantom + "/" + name, flat + "/IM" + name);
  std::string output;
  ASSERT_EQ(guitest::RunProcess({"dcmmkdir", "-q", "+id", flat, "+D", flat + "/DICOMDIR", "IMI10", "IMI20", "IMI30"}, &output), 0)
      << output;
  std::string why;
  const std::string nested = guitest::PhantomFileSet({}, why);
  if (nested.empty()) GTEST_SKIP() << why;
  const std::string scouted = zdtest::MakeTempDir();
  for (const char* name : {"I10", "I20", "I30"}) std::filesystem::copy_file(phantom + "/" + name, scouted + "/" + name);
  ASSERT_TRUE(zdtest::WriteScoutOf(phantom + "/I10", scouted + "/A000.dcm", true));
  const struct {
    std::string volume, source;
  } cases[] = {
      {phantom + "/I20", phantom + "/I20"},
      {flat, flat + "/IMI10"},
      {flat + "/DICOMDIR", flat + "/IMI10"},
      {nested, std::filesystem::path(nested).parent_path().string() + "/PT000000/ST000000/SE000000/IM000000"},
      {scouted, scouted + "/I10"},
      {scouted + "/A000.dcm", scouted + "/I10"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.volume);
    EXPECT_EQ(Voruzo::VolumeReferenceFile(c.volume), c.source);
    EXPECT_EQ(VoruzoCore::PrintHelper::SourceDicomFile(c.volume),
              std::filesystem::is_directory(c.volume) || c.volume.find("DICOMDIR") != std::string::npos
                  ? c.source
                  : c.volume);
  }
}

// dciodvfy's errors for a written screen shot, but the fourth Image Type and Frame Type value
// "RESAMPLED", which the program writes and the validator does not list.
std::string ValidatorErrors(const std::string& file) {
  return zdtest::DicomValidatorErrors(file, {"Unrecognized enumerated value <RESAMPLED> for value 4"});
}

ZDImage* RgbImage(int width, int height) {
  auto* image = new ZDImage();
  image->AllocateImage(width, height, 3, 8, 0);
  for (int c = 0; c < 3; ++c)
    for (int y = 0; y < height; ++y)
      std::fill_n(image->planes[c] + static_cast<size_t>(y) * image->stride, width, static_cast<uint8_t>(60 * c));
  return image;
}

ZDImage* GreyImage(int width, int height, uint16_t value) {
  auto* image = new ZDImage();
  image->AllocateImage(width, height, 1, 16, 0);
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<uint16_t*>(image->planes[0] + static_cast<size_t>(y) * image->stride);
    for (int x = 0; x < width; ++x) row[x] = value;
  }
  return image;
}

const char kAnnotation[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Annotations version=\"1.0\">"
    "<Text x=\"4\" y=\"5\">A &amp; B</Text></Annotations>";

TEST(ScreenshotFiles, SideCarNamesEachFrameOfTheWrittenFile) {
  ZD_REQUIRE_TESTDATA();
  const std::string source = FirstPhantomFile();
  ASSERT_FALSE(source.empty());
  const std::string dir = zdtest::MakeTempDir();
  ZDImage* a = GreyImage(64, 48, 100);
  ZDImage* b = GreyImage(64, 48, 900);
  DicomExportRequest request;
  request.sourcePath = source;
  request.outputPath = dir + "/";
  request.images = true;
  request.seriesDescription = "3D screen shots";
  request.slicePositions = {{0, 0, 0}, {0, 0, 1}};
  request.sliceOrientations = {{1, 0, 0, 0, 1, 0}, {1, 0, 0, 0, 1, 0}};
  const std::string dicom = WriteImagesToDicom({a, b}, request);
  delete a;
  delete b;
  ASSERT_FALSE(dicom.empty());
  const std::string uid = DcmtkValue(dicom, "0008,0018");
  ASSERT_FALSE(uid.empty());
  ASSERT_EQ(DcmtkValue(dicom, "0028,0008"), "2");

  // Two frames: the first annotated, the second's text is not XML; a third text has no frame.
  const std::string sideCar = dir + "/side.xml";
  ASSERT_TRUE(VoruzoCore::CreateOverlaysXml(dicom, sideCar, {kAnnotation, "<broken", kAnnotation}));
  wxXmlDocument document;
  ASSERT_TRUE(document.Load(wxString::FromUTF8(sideCar)));
  const wxXmlNode* root = document.GetRoot();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->GetName(), "overlays");
  EXPECT_EQ(root->GetAttribute("version"), "1.0");
  EXPECT_EQ(root->GetAttribute("sourcepath"), wxFileName(wxString::FromUTF8(dicom)).GetFullName());
  std::vector<const wxXmlNode*> overlays;
  for (const wxXmlNode* n = root->GetChildren(); n; n = n->GetNext())
    if (n->GetType() == wxXML_ELEMENT_NODE) overlays.push_back(n);
  ASSERT_EQ(overlays.size(), 2u);
  EXPECT_EQ(overlays[0]->GetAttribute("uid"), wxString::FromUTF8(uid + ".0"));
  EXPECT_EQ(overlays[1]->GetAttribute("uid"), wxString::FromUTF8(uid + ".1"));
  const wxXmlNode* annotation = overlays[0]->GetChildren();
  while (annotation && annotation->GetType() != wxXML_ELEMENT_NODE) annotation = annotation->GetNext();
  ASSERT_NE(annotation, nullptr);
  EXPECT_EQ(annotation->GetName(), "Annotations");
  const wxXmlNode* text = annotation->GetChildren();
  while (text && text->GetType() != wxXML_ELEMENT_NODE) text = text->GetNext();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->GetNodeContent(), "A & B");
  bool child = false;
  for (const wxXmlNode* n = overlays[1]->GetChildren(); n; n = n->GetNext())
    child = child || n->GetType() == wxXML_ELEMENT_NODE;
  EXPECT_FALSE(child);

  // A file that is not a volume image gives no side-car.
  const std::string plain = dir + "/plain.dcm";
  std::ofstream(plain) << "not dicom";
  EXPECT_FALSE(VoruzoCore::CreateOverlaysXml(plain, dir + "/plain.xml", {kAnnotation}));
  EXPECT_FALSE(std::filesystem::exists(dir + "/plain.xml"));
}

TEST(ScreenshotFiles, ImagesAreGroupedByViewKindIntoFiles) {
  ZD_REQUIRE_TESTDATA();
  const std::string source = FirstPhantomFile();
  const std::string dir = zdtest::MakeTempDir() + "/shots";
  CVisuImageContainerList images;
  for (int type : {PL_NONE, PL_Z, PL_Z, PL_Y, PL_NONE}) {
    CVisuImageContainer record;
    record.image = GreyImage(32, 32, 500);
    record.pixelSpacingX = record.pixelSpacingY = 0.4;
    record.pipelineType = type;
    record.overlayXml = kAnnotation;
    images.push_back(record);
  }
  double matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  const VoruzoCore::ScreenshotFileMap files =
      VoruzoCore::PrintHelper::GetInstance()->Parse(images, source, dir, nullptr, matrix, 1.0, 0);
  ASSERT_EQ(files.size(), 2u);
  std::vector<size_t> frames;
  for (const auto& pair : files) {
    EXPECT_TRUE(std::filesystem::exists(pair.second)) << pair.second;
    EXPECT_EQ(std::filesystem::path(pair.second).parent_path(), std::filesystem::path(dir));
    EXPECT_FALSE(DcmtkValue(pair.first, "0008,0018").empty());
    frames.push_back(VoruzoCore::BuildFrameUids(pair.first).size());
  }
  // The leading image of no kind travels with the axial ones; the trailing one is dropped.
  std::sort(frames.begin(), frames.end());
  EXPECT_EQ(frames, (std::vector<size_t>{1, 3}));
  // Each file carries the acquisition's dose, however many pictures it holds, and passes the
  // validator.
  for (const auto& pair : files) {
    EXPECT_DOUBLE_EQ(std::stod("0" + DcmtkValue(pair.first, "0018,115e")), 1.0) << pair.first;
    if (zdtest::HasDicomValidator()) { EXPECT_EQ(ValidatorErrors(pair.first), "") << pair.first; }
  }

  // Colour pictures: no window, no rescale, no spacing; still a valid file.
  CVisuImageContainerList colour;
  for (int k = 0; k < 2; ++k) {
    CVisuImageContainer record;
    record.image = RgbImage(32, 24);
    record.pipelineType = PL_3D;
    colour.push_back(record);
  }
  const VoruzoCore::ScreenshotFileMap coloured =
      VoruzoCore::PrintHelper::GetInstance()->Parse(colour, source, dir + "/colour", nullptr, matrix, 2.0, 0);
  ASSERT_EQ(coloured.size(), 1u);
  const std::string rgb = coloured.begin()->first;
  EXPECT_EQ(DcmtkValue(rgb, "0028,0004"), "RGB");
  EXPECT_EQ(DcmtkValue(rgb, "0028,1050"), "") << "a window for colour pictures";
  EXPECT_EQ(DcmtkValue(rgb, "0028,1053"), "") << "a rescale for colour pictures";
  EXPECT_DOUBLE_EQ(std::stod("0" + DcmtkValue(rgb, "0018,115e")), 2.0);
  // Colour pictures keep their colour as samples of three, where the multi-frame image class
  // admits grey only: the validator names that, the palette tables it then looks for, and the
  // spacing and window that colour pictures do not carry. Nothing else.
  if (zdtest::HasDicomValidator()) {
    EXPECT_EQ(zdtest::DicomValidatorErrors(
                  rgb, {"Unrecognized enumerated value <RESAMPLED> for value 4",
                        "Unrecognized enumerated value <0x3> for value 1 of attribute <Samples per Pixel>",
                        "Unrecognized enumerated value <RGB> for value 1 of attribute <Photometric Interpretation>",
                        "PaletteColorLookupTable", "Element=<PixelMeasuresSequence>",
                        "Element=<FrameVOILUTSequence>"}),
              "");
  }

  int type = 0, plane = 0;
  VoruzoCore::PrintHelper::GetDicomImageKind(8, type, plane);
  EXPECT_EQ(type * 10 + plane, 21);
  VoruzoCore::PrintHelper::GetDicomImageKind(2, type, plane);
  EXPECT_EQ(type * 10 + plane, 3);
  // An oriented view is a planar reformat; a 3D kind of no row of its own is "other".
  VoruzoCore::PrintHelper::GetDicomImageKind(1024, type, plane);
  EXPECT_EQ(type * 10 + plane, 23);
  VoruzoCore::PrintHelper::GetDicomImageKind(8192, type, plane);
  EXPECT_EQ(type * 10 + plane, 43);
}

// A slice of the phantom as a CT series may come: the maker, model, serial number and software
// version given (argv 3 to 6), each of the last three left out where empty, and the KVP present
// but empty (the CT image admits that, as an empty maker).
const char kCtOfEquipment[] = R"(
import sys, pydicom
ds = pydicom.dcmread(sys.argv[1])
ds.Manufacturer = sys.argv[3]
for keyword, value in zip(("ManufacturerModelName", "DeviceSerialNumber", "SoftwareVersions"), sys.argv[4:7]):
    if value:
        setattr(ds, keyword, value)
    elif keyword in ds:
        delattr(ds, keyword)
ds.KVP = ""
ds.save_as(sys.argv[2])
)";

// Such a slice written into `dir` under `name`; empty when pydicom is absent.
std::string CtSourceOfEquipment(const std::string& dir, const std::string& name,
                                const std::array<std::string, 4>& equipment) {
  const std::string script = dir + "/equipment.py", source = dir + "/" + name;
  std::ofstream(script) << kCtOfEquipment;
  std::string command = "/usr/bin/python3 -W ignore '" + script + "' '" + FirstPhantomFile() + "' '" + source + "'";
  for (const std::string& value : equipment) command += " '" + value + "'";
  return std::system(command.c_str()) == 0 ? source : std::string();
}

// A slice with no model, serial number or software version, and an empty maker.
std::string BareCtSource(const std::string& dir) { return CtSourceOfEquipment(dir, "bare.dcm", {}); }

// The screen shot files of one grey picture of a view of kind `pipeline` of `source`, written
// into `folder`.
VoruzoCore::ScreenshotFileMap OneGreyShot(const std::string& source, int pipeline, const std::string& folder) {
  CVisuImageContainer record;
  record.image = GreyImage(32, 32, 500);
  record.pixelSpacingX = record.pixelSpacingY = 0.4;
  record.pipelineType = pipeline;
  CVisuImageContainerList images;
  images.push_back(record);
  double matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  return VoruzoCore::PrintHelper::GetInstance()->Parse(images, source, folder, nullptr, matrix, 1.0, 0);
}

// The snapshot of an oriented, an orthogonal, a cross-section and the panoramic view of such a
// source: each file
// names its calculation and its equipment, carries no empty KVP, and passes the validator.
TEST(ScreenshotFiles, SnapshotsOfABareCtSourcePassTheValidator) {
  ZD_REQUIRE_TESTDATA();
  if (!zdtest::HasDicomValidator()) GTEST_SKIP() << "dciodvfy is not installed";
  const std::string dir = zdtest::MakeTempDir();
  const std::string source = BareCtSource(dir);
  if (source.empty()) GTEST_SKIP() << "pydicom for /usr/bin/python3 is absent";
  ASSERT_EQ(DcmtkValue(source, "0018,1020"), "");

  double matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  const struct {
    int pipeline;
    const char* technique;
    const char* properties;
  } views[] = {{PL_O1, "MPR", "SAMPLED"},
               {PL_Z, "MPR", "SAMPLED"},
               {PL_PATH, "MPR", "SAMPLED"},
               {PL_PANO, "CURVED_MPR", "DISTORTED"}};
  for (const auto& view : views) {
    SCOPED_TRACE(view.pipeline);
    CVisuImageContainer record;
    record.image = GreyImage(32, 32, 500);
    record.pixelSpacingX = record.pixelSpacingY = 0.4;
    record.pipelineType = view.pipeline;
    record.windowWidth = 400;
    record.windowLevel = 300;
    CVisuImageContainerList images;
    images.push_back(record);
    const VoruzoCore::ScreenshotFileMap files = VoruzoCore::PrintHelper::GetInstance()->Parse(
        images, source, dir + "/shots" + std::to_string(view.pipeline), nullptr, matrix, 1.0, 0);
    ASSERT_EQ(files.size(), 1u);
    const std::string file = files.begin()->first;
    EXPECT_EQ(DcmtkValue(file, "0008,9207"), view.technique);   // Volume Based Calculation Technique
    EXPECT_EQ(DcmtkValue(file, "0008,9206"), view.properties);  // Volumetric Properties
    EXPECT_EQ(DcmtkValue(file, "0008,0070"), "Zenara-Zedidu");
    EXPECT_EQ(DcmtkValue(file, "0008,1090"), "Morvantis");
    EXPECT_FALSE(DcmtkValue(file, "0018,1000").empty());
    EXPECT_EQ(DcmtkValue(file, "0018,1020"), "7.0.0.0");
    EXPECT_EQ(DcmtkDump(file, "0018,0060"), "") << "a KVP the source does not know";
    EXPECT_EQ(ValidatorErrors(file), "") << file;
  }
}

// A snapshot names one device in its maker, model, serial number and software version: the
// source's where the source names all four, else the program's four, never the source's maker
// beside the program's model.
TEST(ScreenshotFiles, ASnapshotNamesTheSourcesDeviceOrTheProgramNeverAMix) {
  ZD_REQUIRE_TESTDATA();
  const std::string dir = zdtest::MakeTempDir();
  // The program's serial number is the workstation's: any, where it is left empty here.
  const std::array<std::string, 4> program = {"Zenara-Zedidu", "Morvantis", "", "7.0.0.0"};
  const struct {
    const char* name;
    std::array<std::string, 4> source, written;
  } cases[] = {
      {"maker only", {"Scanner Maker", "", "", ""}, program},
      {"no serial number", {"Scanner Maker", "Scanner 9", "", "4.2"}, program},
      {"a whole device", {"Scanner Maker", "Scanner 9", "SN-0042", "4.2"},
       {"Scanner Maker", "Scanner 9", "SN-0042", "4.2"}},
  };
  int index = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string source = CtSourceOfEquipment(dir, "source" + std::to_string(++index) + ".dcm", c.source);
    if (source.empty()) GTEST_SKIP() << "pydicom for /usr/bin/python3 is absent";
    ASSERT_EQ(DcmtkValue(source, "0008,0070"), c.source[0]);
    const VoruzoCore::ScreenshotFileMap files = OneGreyShot(source, PL_Z, dir + "/shots" + std::to_string(index));
    ASSERT_EQ(files.size(), 1u);
    const std::string file = files.begin()->first;
    EXPECT_EQ(DcmtkValue(file, "0008,0070"), c.written[0]);
    EXPECT_EQ(DcmtkValue(file, "0008,1090"), c.written[1]);
    if (c.written[2].empty())
      EXPECT_FALSE(DcmtkValue(file, "0018,1000").empty());
    else
      EXPECT_EQ(DcmtkValue(file, "0018,1000"), c.written[2]);
    EXPECT_EQ(DcmtkValue(file, "0018,1020"), c.written[3]);
    if (zdtest::HasDicomValidator()) { EXPECT_EQ(ValidatorErrors(file), "") << file; }
  }
}

// The 3D view's reformat command on a small volume named after `source`, written to `output`
// (a folder other than the source's); the texts of the message boxes it showed.
std::vector<std::string> ReformatThroughTheView(const std::string& source, const std::string& output) {
  std::vector<std::string> boxes;
  const MessageBoxHook previous = SetMessageBoxHook([&boxes](const wxString& text, const wxString&, long) {
    boxes.push_back(text.utf8_string());
    return wxOK;
  });
  SetVisuVolumeProvider(&VisuLibraryVolumeProvider());
  VoruzoMedicalObject3D* object = GetOrCreateMedicalObject(source);
  constexpr int kWidth = 12, kHeight = 10, kDepth = 8;
  std::vector<int16_t> slice(static_cast<size_t>(kWidth) * kHeight);
  bool loaded = object && object->CreateVolume(kWidth, kHeight, kDepth, 16, true);
  for (int z = 0; loaded && z < kDepth; ++z) {
    for (size_t i = 0; i < slice.size(); ++i) slice[i] = static_cast<int16_t>(40 * z + i % 97);
    loaded = object->SetSlice(z, slice.data(), slice.size() * 2);
  }
  VolumeInformation info;
  for (double& v : info.voxelSize) v = 0.5;
  const double orientation[6] = {1, 0, 0, 0, 1, 0};
  std::copy(orientation, orientation + 6, info.orientation);
  info.orientationValid = true;
  info.windowCenter = 300;
  info.windowWidth = 2000;
  loaded = loaded && object->SetInformation(info) && object->HandOverVolume() && GetCurrentVisuVolume();
  if (loaded) {
    VoruzoViewActions().ReformatVolume(VoruzoParamReformat(source, output, 1.0), nullptr);
  } else {
    boxes.push_back("the volume could not be loaded");
  }
  ClearMedicalObjects();
  RunPendingVisuTasks(true);
  SetVisuVolumeProvider(nullptr);
  SetMessageBoxHook(previous);
  return boxes;
}

// The reformat of a bare CT source is a CT series, that of the program's own multi-frame shot
// of it (an X-Ray 3D volume) one multi-frame file: each names its calculation where its class
// asks for one, and passes the validator.
TEST(ViewReformatFiles, ReformatsOfABareCtSourceAndOfItsShotPassTheValidator) {
  ZD_REQUIRE_TESTDATA();
  if (!zdtest::HasDicomValidator()) GTEST_SKIP() << "dciodvfy is not installed";
  const std::string dir = zdtest::MakeTempDir();
  const std::string bare = BareCtSource(dir);
  if (bare.empty()) GTEST_SKIP() << "pydicom for /usr/bin/python3 is absent";
  const VoruzoCore::ScreenshotFileMap shots = OneGreyShot(bare, PL_O1, dir + "/shots");
  ASSERT_EQ(shots.size(), 1u);

  const struct {
    std::string source;
    const char* firstFile;  // of the output named reformat.dcm
    const char* technique;
    const char* properties;
  } cases[] = {{bare, "reformat1.dcm", "", ""},  // one file per slice
               {shots.begin()->first, "reformat.dcm", "MPR", "SAMPLED"}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    const std::string folder = dir + "/VOL_" + std::to_string(++n);
    std::filesystem::create_directories(folder);
    EXPECT_EQ(ReformatThroughTheView(c.source, folder + "/reformat.dcm"), std::vector<std::string>{});
    const std::string file = folder + "/" + c.firstFile;
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(DcmtkValue(file, "0008,9207"), c.technique);   // Volume Based Calculation Technique
    EXPECT_EQ(DcmtkValue(file, "0008,9206"), c.properties);  // Volumetric Properties
    EXPECT_EQ(DcmtkValue(file, "0028,1051"), "2000") << "the volume's window, there being no view";
    EXPECT_EQ(ValidatorErrors(file), "") << file;
  }
}

}  // namespace
