// The program's windows under a virtual display, driven as a user would: the start dialog, the
// loading thread with progress and cancel, the main window's views checked by their pixels.
#include <gtest/gtest.h>
#include <vtkCubeSource.h>
#include <vtkCylinderSource.h>
#include <vtkGenericOpenGLRenderWindow.h>
#include <vtkNew.h>
#include <vtkTriangleFilter.h>

#include <wx/arrstr.h>
#include <wx/aui/auibook.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/iconbndl.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/combo.h>
#include <wx/uiaction.h>
#include <wx/vlbox.h>
#include <wx/xml/xml.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "../../bench/support/RepeatedSeries.h"
#include "DemoHeadWindow.h"
#include "DicomDirFixtures.h"
#include "GuiTestAccess.h"
#include "GuiTestSupport.h"
#include "VtkGLPanelCapture.h"
#include "ProgramUnderTest.h"
#include "VisuProbe.h"
#include "WithoutWriteOverride.h"
#include "appcore/access/AccessController.h"
#include "appcore/bridge/VoruzoVisuNotificationHandler.h"
#include "appcore/mediator/NotificationCodes.h"
#include "appcore/mediator/VoruzoGraphicalObject.h"
#include "appcore/mediator/VoruzoMediator.h"
#include "appcore/params/ValueParams.h"
#include "appcore/params/VoruzoParamImageAdjustment.h"
#include "appcore/medical/MedicalObjectInfo.h"
#include "appcore/medical/MedicalObjectRegistry.h"
#include "appcore/params/VoruzoParamExport.h"
#include "appcore/params/VoruzoParamMouseMode.h"
#include "appcore/params/VoruzoParamTemplates.h"
#include "appcore/params/VoruzoParamUnits.h"
#include "appcore/messages/MessageBoxHook.h"
#include "appcore/messages/VoruzoMessage.h"
#include "appcore/messages/VoruzoMessageDispatcher.h"
#include "appcore/snapshots/SnapshotManager.h"
#include "visu/core/CVisuManager.h"
#include "visu/core/CropBoxData.h"
#include "visu/core/CVisuVolume.h"
#include "visu/objects/GraphicObjectsLists.h"
#include "visu/objects/Implant.h"
#include "visu/objects/ObjectActors.h"
#include "visu/pipelines/PipelineWnd.h"
#include "visu/pipelines/VisuLayout.h"
#include "gui/canvas/CanvasLayoutViews.h"
#include "appcore/medical/VisuLibraryVolume.h"
#include "appcore/medical/VisuVolumeAccess.h"
#include "gui/canvas/VtkGLPanel.h"
#include "gui/layout/CanvasLayout.h"
#include "gui/layout/LayoutManager.h"
#include "gui/shell/AppManager.h"
#include "gui/shell/CoreHooks.h"
#include "gui/gallery/GalleryController.h"
#include "gui/gallery/ImageGallery.h"
#include "gui/gallery/ListPanelGallery.h"
#include "gui/gallery/core/Thumbnail.h"
#include "gui/shell/MainFrame.h"
#include "gui/shell/PatientDialog.h"
#include "gui/shell/VolumeFiles.h"
#include "appcore/medical/loading/DicomVolumeReader.h"
#include "gui/tools/ToolAdjustment.h"
#include "gui/tools/ToolAdjustmentMPR.h"
#include "gui/tools/ToolInformation.h"
#include "widgets/basics/Slider.h"
#include "widgets/basics/StaticText.h"
#include "gui/views/Canvas3D.h"
#include "gui/views/View3D.h"
#include "gui/views/ViewContainer.h"
#include "gui/views/ViewContainerToolBar.h"
#include "widgets/basics/BlackComboBox.h"
#include "widgets/basics/Button.h"
#include "gui/views/ViewKinds.h"
#include "appcore/bridge/VisuConversions.h"
#include "gui/views/FloatingFrame.h"
#include "gui/views/WndManager.h"
#include "gui/tools/Tool3DView.h"
#include "appcore/params/VoruzoParamImplant.h"
#include "appcore/params/VoruzoParamMeasure.h"
#include "appcore/params/VoruzoParamVisibilityFlag.h"
#include "appcore/params/VoruzoParameters.h"
#include "visu/objects/GraphicObjectExchange.h"
#include "visu/objects/Object3DXml.h"
#include "SmallFileSystem.h"
#include "TestData.h"

using Voruzo::PatientDialog;
using guitest::ChooseFromList;

namespace {

// The phantom series seen through a folder of the test run: the start dialog writes the
// volume's analyses beside it, never into the shared data.
std::string PhantomDir() { return guitest::PhantomSeries(); }

// The demo series, converted once per test run by the repository's tool.
std::string DemoSeries() {
  static std::string folder;
  if (!folder.empty()) return folder;
#if defined(ZD_DEMO_TOOL)
  if (!wxFileExists(ZD_DEMO_VOLUME)) return std::string();
  const std::string out = zdtest::MakeTempDir() + "/demo";
  const std::string command = std::string("\"") + ZD_DEMO_TOOL + "\" \"" + ZD_DEMO_VOLUME + "\" \"" +
                              out + "\" > /dev/null";
  if (std::system(command.c_str()) == 0) folder = out;
#endif
  return folder;
}

struct Pixel {
  int r = 0, g = 0, b = 0;
};

bool CapturePanel(VtkGLPanel* panel, std::vector<unsigned char>& rgb, int& w, int& h) {
  return panel && VtkGLPanelTestAccess::Capture(*panel, rgb, w, h) && w > 0 && h > 0;
}

Pixel At(const std::vector<unsigned char>& rgb, int w, int x, int y) {
  const size_t i = (static_cast<size_t>(y) * w + x) * 3;
  return {rgb[i], rgb[i + 1], rgb[i + 2]};
}

double NonBlackFraction(const std::vector<unsigned char>& rgb) {
  size_t count = 0;
  for (size_t i = 0; i < rgb.size(); i += 3)
    if (rgb[i] + rgb[i + 1] + rgb[i + 2] > 30) ++count;
  return rgb.empty() ? 0.0 : 3.0 * count / rgb.size();
}

// A main frame and the application manager around it, torn down at the end of a test.
// The toolkit's log lines while it lives (logging switched on for it).
class LogLines : public wxLog {
 public:
  LogLines() : m_previous(wxLog::SetActiveTarget(this)), m_wasEnabled(wxLog::EnableLogging(true)) {}
  ~LogLines() override {
    wxLog::SetActiveTarget(m_previous);
    wxLog::EnableLogging(m_wasEnabled);
  }
  int Count(const std::string& start) const {
    return static_cast<int>(std::count_if(m_lines.begin(), m_lines.end(), [&start](const std::string& line) {
      return line.compare(0, start.size(), start) == 0;
    }));
  }

 protected:
  void DoLogRecord(wxLogLevel, const wxString& text, const wxLogRecordInfo&) override {
    m_lines.push_back(std::string(text.utf8_str()));
  }

 private:
  wxLog* m_previous;
  bool m_wasEnabled;
  std::vector<std::string> m_lines;
};

class ProgramFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ZD_REQUIRE_DISPLAY();
    guitest::StartProgramServices();
    ASSERT_TRUE(guitest::OpenMainFrame(m_frame, "Morvantis test", wxSize(900, 700)));
    // Boxes the program would show (the automatic arch's failure on a phantom) are answered.
    m_previousBox = ZenaraDental::SetMessageBoxHook([](const wxString&, const wxString&, long) { return wxOK; });
  }
  void TearDown() override {
    if (guitest::HaveDisplay()) ZenaraDental::SetMessageBoxHook(m_previousBox);
    m_dialog.reset();
    guitest::CloseProgram(m_frame);
  }

  PatientDialog* OpenDialog() {
    m_dialog.reset(new PatientDialog(m_frame));
    m_dialog->Initialize(wxFileName(), wxFileName());
    m_dialog->Show();
    EXPECT_TRUE(guitest::WaitUntil([this] { return m_dialog->IsShownOnScreen(); }, 10));
    guitest::Sleep(0.2);
    return m_dialog.get();
  }

  wxWindow* Button(wxWindowID id) { return m_dialog->FindWindow(id); }

  // Chooses the path in the tree and presses OK twice (file checked, then loaded).
  bool LoadThroughDialog(const std::string& path, const std::string& shotPrefix = std::string()) {
    PatientDialog* dialog = OpenDialog();
    EXPECT_EQ(dialog->GetState(), PatientDialog::FileChoice);
    if (!shotPrefix.empty()) guitest::SaveScreenshot(dialog, shotPrefix + "-file-choice");
    dialog->SelectPath(wxString::FromUTF8(path));
    if (!Button(wxID_OK)->IsEnabled()) return false;
    guitest::Click(Button(wxID_OK));
    if (!guitest::WaitUntil([dialog] { return dialog->GetState() == PatientDialog::Analyses; }, 10))
      return false;
    if (!shotPrefix.empty()) guitest::SaveScreenshot(dialog, shotPrefix + "-analyses");
    guitest::Click(Button(wxID_OK));
    return guitest::WaitUntil([dialog] { return dialog->GetResult() == wxID_OK; }, 120);
  }

  VoruzoCanvas3D* Canvas() {
    VoruzoView3D* view = m_frame->GetCurrentView();
    return view ? view->GetCanvas() : nullptr;
  }

  VtkGLPanel* ViewPanel(int kind) { return guitest::ViewPanel(m_frame, kind); }
  bool WaitForViews() { return guitest::WaitForViews(m_frame, 30); }

  // The axial view's centre pixel against the voxels under it through the shared window.
  void ExpectAxialCentreMatchesVolume() {
    std::vector<unsigned char> rgb;
    int w = 0, h = 0;
    ASSERT_TRUE(CapturePanel(ViewPanel(kViewKindAxial), rgb, w, h));
    int lo = 0, hi = 0;
    ASSERT_TRUE(visuprobe::AxialCentreGreys(lo, hi));
    const Pixel p = At(rgb, w, w / 2, h / 2);
    EXPECT_EQ(p.r, p.g);
    EXPECT_EQ(p.g, p.b);
    EXPECT_GE(p.r, lo - 2);
    EXPECT_LE(p.r, hi + 2);
  }

  // Every view of the default layout shows the volume; the 3D view once the volume's 3D image
  // has been built on its worker thread.
  void ExpectEveryViewShowsTheVolume(const std::string& what,
                                     const std::vector<int>& kinds = {kViewKindAxial, kViewKindCoronal,
                                                                      kViewKindSagittal, kViewKind3D}) {
    for (int kind : kinds) {
      double fraction = 0;
      const bool shown = guitest::WaitUntil([&] {
        std::vector<unsigned char> rgb;
        int w = 0, h = 0;
        fraction = CapturePanel(ViewPanel(kind), rgb, w, h) ? NonBlackFraction(rgb) : 0.0;
        return fraction > 0.05;
      }, 60);
      EXPECT_TRUE(shown) << what << " view " << GetViewKindKeyword(kind) << " non-black " << fraction;
    }
  }

  // The core's questions to the window, answered by the hooks the shell installs: the view of a
  // library window, the creation mode's status text, a message box from another thread.
  void ExpectCoreHooksReachTheWindow() {
    VoruzoCanvas3D* canvas = Canvas();
    ASSERT_NE(canvas, nullptr);
    ASSERT_NE(canvas->GetLayoutViews()->GetLayout(), nullptr);
    const auto& windows = canvas->GetLayoutViews()->GetLayout()->GetViews();
    ASSERT_FALSE(windows.empty());
    for (CPipelineWnd* window : windows)
      EXPECT_EQ(Voruzo::FindViewOfPipelineWindow(window), m_frame->GetCurrentView());
    EXPECT_EQ(Voruzo::FindViewOfPipelineWindow(nullptr), nullptr);
    auto* bridge = ZenaraDental::VoruzoVisuNotificationHandler::GetInstance();
    EXPECT_EQ(bridge->GetView3DHandler(),
              static_cast<ZenaraDental::VoruzoNotificationHandlerDefault*>(m_frame->GetCurrentView()));

    struct Recorder : ZenaraDental::VoruzoMessageHandler {
      void OnMessage(ZenaraDental::VoruzoMessage* m) override { texts.push_back(m->GetText()); }
      std::vector<wxString> texts;
    } recorder;
    auto* dispatcher = ZenaraDental::VoruzoMessageDispatcher::GetInstance();
    dispatcher->Register(&recorder, ZenaraDental::kMessageStatus);
    bridge->OnObjectCreation(0, nullptr, false);
    bridge->OnObjectCreation(1, nullptr, false);
    dispatcher->Unregister(&recorder);
    EXPECT_EQ(recorder.texts, (std::vector<wxString>{"Creation Mode: double click to terminate.", "Ready"}));

    // From a worker thread no box opens: the caller gets the closed box's answer at once (the
    // program's own hook, not the test's).
    ZenaraDental::SetMessageBoxHook(m_previousBox);
    int answer = -1;
    std::thread worker([&] {
      answer = ZenaraDental::ShowMessageBox("text", "caption", wxYES_NO | wxICON_QUESTION);
    });
    worker.join();
    EXPECT_EQ(answer, wxNO);

    // The toolkit's own log lines (the print dialog's printer back end without a system bus)
    // stay off standard error: GLib's g_log (the toolkit's; its header is not installed) at its
    // warning and message levels.
    {
      using Log = void (*)(const char*, int, const char*, ...);
      const auto glibLog = reinterpret_cast<Log>(dlsym(RTLD_DEFAULT, "g_log"));
      ASSERT_NE(glibLog, nullptr);
      const std::string caught = zdtest::MakeTempDir() + "/stderr.txt";
      const int file = open(caught.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
      ASSERT_GE(file, 0);
      std::fflush(stderr);
      const int saved = dup(2);
      dup2(file, 2);
      glibLog("Gtk", 1 << 4, "Couldn't connect to D-Bus system bus, %s", "no bus here");
      glibLog("GLib-GIO", 1 << 5, "%s", "a GIO message");
      std::fflush(stderr);
      dup2(saved, 2);
      close(saved);
      close(file);
      EXPECT_EQ(zdtest::ReadFileBytes(caught), "");
    }

    // Voxel sizes are written in the unit of the user's settings.
    struct UnitCase {
      int unit;
      const char* text;
    } units[] = {{2, "1inx1inx500mil"}, {1, "1000milx1000milx500mil"}, {0, "25.4mmx25.4mmx12.7mm"}};
    for (const UnitCase& u : units) {
      guitest::SaveLengthUnit(u.unit);
      MedicalObjectInfo info;
      info.SetVoxelSizeInfo(25.4, 25.4, 12.7);
      EXPECT_EQ(info.texts[MedicalObjectInfo::kVoxelSize], wxString(u.text)) << u.unit;
    }
  }

  Voruzo::MainFrame* m_frame = nullptr;
  std::unique_ptr<PatientDialog> m_dialog;
  ZenaraDental::MessageBoxHook m_previousBox;
};

}  // namespace

TEST(CanvasLayoutWindows, PlacesChildrenFromFractions) {
  ZD_REQUIRE_DISPLAY();
  auto* frame = new wxFrame(nullptr, wxID_ANY, "layout");
  auto* owner = new wxPanel(frame);
  frame->SetClientSize(1001, 400);
  owner->SetSize(0, 0, 1001, 400);
  {
    VoruzoCore::CanvasLayout::wxCanvasLayout layout(owner);
    std::vector<wxPanel*> panels;
    const double lefts[3] = {0.0, 0.33, 0.66}, widths[3] = {0.33, 0.33, 0.34};
    for (int i = 0; i < 3; ++i) {
      panels.push_back(new wxPanel(owner));
      EXPECT_TRUE(layout.Add(panels.back(), lefts[i], 0.0, widths[i], 1.0));
    }
    auto* stranger = new wxPanel(frame);
    EXPECT_FALSE(layout.Add(stranger, 0, 0, 1, 1));
    layout.DoLayout();
    const int xs[3] = {0, 330, 660}, ws[3] = {330, 330, 340};
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(panels[i]->GetPosition().x, xs[i]);
      EXPECT_EQ(panels[i]->GetSize().x, ws[i]);
      EXPECT_EQ(panels[i]->GetSize().y, 400);
    }
    // A size event of the owner places the children again.
    owner->SetSize(0, 0, 500, 200);
    guitest::Pump();
    wxSizeEvent size(wxSize(500, 200), owner->GetId());
    size.SetEventObject(owner);
    owner->GetEventHandler()->ProcessEvent(size);
    EXPECT_EQ(panels[1]->GetPosition().x, 165);
    EXPECT_EQ(panels[2]->GetSize().x, 170);
  }
  frame->Destroy();
  guitest::Pump();
}

TEST(VolumeFiles, RecognisesDicomByContentOrExtension) {
  ZD_REQUIRE_TESTDATA();
  const std::string phantom = PhantomDir();
  EXPECT_EQ(Voruzo::GetVolumeFileKind(phantom), Voruzo::VolumeFileKind::DicomFolder);
  EXPECT_EQ(Voruzo::GetVolumeFileKind(phantom + "/I10"), Voruzo::VolumeFileKind::Dicom);
  const std::string dir = zdtest::MakeTempDir();
  std::ofstream(dir + "/upper.DCM") << "not really";
  std::ofstream(dir + "/lower.dcm") << "not really";
  std::ofstream(dir + "/notes.txt") << "text";
  EXPECT_TRUE(Voruzo::IsDicomFile(dir + "/upper.DCM"));
  EXPECT_FALSE(Voruzo::IsDicomFile(dir + "/notes.txt"));
  // The series of a file: the file first, then the other DICOM files of its folder by name.
  EXPECT_EQ(Voruzo::ListSeriesFiles(dir + "/upper.DCM"),
            (std::vector<std::string>{dir + "/upper.DCM", dir + "/lower.dcm"}));
  EXPECT_EQ(Voruzo::ListSeriesFiles(phantom).size(), 28u);
  MedicalObjectInfo info;
  std::string error;
  EXPECT_FALSE(Voruzo::CheckVolumeFile(dir + "/notes.txt", info, error));
  EXPECT_EQ(error, "Invalid volume file : the file must be a DICOM one (dcm extension).");
  EXPECT_FALSE(Voruzo::CheckVolumeFile(dir + "/upper.DCM", info, error));
  EXPECT_TRUE(Voruzo::CheckVolumeFile(phantom, info, error)) << error;
  EXPECT_EQ(info.texts[MedicalObjectInfo::kPatient], "HEAD");
}

// Only what is not a regular file is no DICOM file of a series: a pipe or a folder named ".dcm"
// is left out, while a ".dcm" slice that cannot be opened stays in the listing and, chosen, is a
// DICOM file, which the load then names as a file it could not open.
TEST(VolumeFiles, OnlyWhatIsNoRegularFileIsLeftOutOfTheSeries) {
  const std::string dir = zdtest::MakeTempDir();
  std::ofstream(dir + "/slice.dcm") << "not really";
  const std::string pipe = dir + "/pipe.dcm", folder = dir + "/folder.dcm", locked = dir + "/locked.dcm";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
  std::filesystem::create_directory(folder);
  std::ofstream(locked) << "not really";
  ::chmod(locked.c_str(), 0);
  for (const std::string& path : {pipe, folder}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(Voruzo::IsDicomFile(path));
    EXPECT_NE(Voruzo::GetVolumeFileKind(path), Voruzo::VolumeFileKind::Dicom);
  }
  // In a process that cannot open the locked slice (one without the super-user's rights over
  // permissions, where the tests run as root): 0 when the series' listing and the file choice
  // both keep it, 2 when it opens after all.
  const int status = zdtest::RunWithoutPermissionOverrides({CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}, [&] {
    if (const int opened = ::open(locked.c_str(), O_RDONLY); opened >= 0) {
      ::close(opened);
      return 2;
    }
    const bool listed = Voruzo::ListSeriesFiles(dir) == std::vector<std::string>{locked, dir + "/slice.dcm"};
    return listed && Voruzo::GetVolumeFileKind(locked) == Voruzo::VolumeFileKind::Dicom ? 0 : 1;
  });
  EXPECT_NE(status, zdtest::kWriteOverrideKept) << "the child kept its rights over permissions";
  EXPECT_NE(status, 2) << "the locked slice could be opened: nothing was checked";
  EXPECT_EQ(status, 0) << "the slice that cannot be opened is left out of its series or refused";
}

// A scanner's export: slices without extensions and a directory file whose name sorts first.
// The directory file is neither the series' reference nor one of its files, so the series is
// checked and listed as without it.
TEST(VolumeFiles, DirectoryFileSortingFirstIsNotTheSeriesReference) {
  ZD_REQUIRE_TESTDATA();
  const std::string directory =
      "/usr/lib/python3/dist-packages/pydicom/data/test_files/dicomdirtests/DICOMDIR";
  if (!std::filesystem::exists(directory))
    GTEST_SKIP() << "pydicom's test files are not installed (" << directory << ")";
  const std::string folder = zdtest::MakeTempDir() + "/export";
  std::filesystem::create_directories(folder);
  for (const auto& entry : std::filesystem::directory_iterator(PhantomDir()))
    std::filesystem::create_symlink(std::filesystem::read_symlink(entry.path()),
                                    folder + "/" + entry.path().filename().string());
  std::filesystem::copy_file(directory, folder + "/DIRFILE");
  ASSERT_EQ(Voruzo::ListSeriesFiles(folder).front(), folder + "/DIRFILE");
  const std::vector<std::string> series = Voruzo::ListVolumeSeriesFiles(folder);
  ASSERT_EQ(series.size(), 28u);
  EXPECT_EQ(series.front(), folder + "/I10");
  MedicalObjectInfo info;
  std::string error;
  ASSERT_TRUE(Voruzo::CheckVolumeFile(folder, info, error)) << error;
  EXPECT_EQ(info.texts[MedicalObjectInfo::kPatient], "HEAD");
}

// A DICOMDIR opens by its records, in the nested layout of media tools (pydicom's file-set) as
// in the program's own flat one (the images beside it): the series it lists is the volume and the
// load takes its files, the series' reference first, as a file chosen; a scout of another series
// goes to the load to be left out; files missing or referenced outside the DICOMDIR's folder are
// named; the volumes of several series are each named (in a file-set of the phantom, and in
// pydicom's DICOMDIR of two patients), and none opens.
TEST(VolumeFiles, ADicomDirListsTheSeriesOfItsRecordsWhateverItsLayout) {
  ZD_REQUIRE_TESTDATA();
  ZD_REQUIRE_PYDICOM();
  const auto flat = [](std::string& why) {
    const std::string folder = zdtest::MakeTempDir() + "/flat";
    std::filesystem::create_directories(folder);
    std::vector<std::string> command = {"dcmmkdir", "-q", "+I", "+id", folder, "+D", folder + "/DICOMDIR"};
    for (const auto& entry : std::filesystem::directory_iterator(PhantomDir()))
      if (entry.path().filename().string()[0] == 'I') {
        std::filesystem::copy_file(entry.path(), folder + "/" + entry.path().filename().string());
        command.push_back(entry.path().filename().string());
      }
    std::string output;
    if (guitest::RunProcess(command, &output) != 0) {
      ADD_FAILURE() << output;
      why = "dcmmkdir failed";
      return std::string();
    }
    return folder + "/DICOMDIR";
  };
  // Three files that are no DICOM images, by the directory's records, whose chain may loop back.
  const auto made = [](bool looping) {
    const std::string folder = zdtest::MakeTempDir();
    const std::vector<std::string> ids = {"IM0", "IM1", "IM2"};
    for (const std::string& id : ids) zdtest::WriteFileBytes(folder + "/" + id, "a report");
    zdtest::WriteFileBytes(folder + "/DICOMDIR",
                           dicomdirfixture::ImageRecordsDirectory(ids, [looping](std::size_t i, const std::vector<uint32_t>& at) {
                             return i + 1 < 3 ? at[3 + i + 1] : looping ? at[3] : 0u;
                           }));
    return folder + "/DICOMDIR";
  };
  const struct {
    const char* form;
    std::vector<std::string> options;
    size_t files;  // 0: refused
    const char* notes;
    const char* refusal;
  } cases[] = {
      {"one series", {}, 28, "", ""},
      {"flat", {}, 28, "", ""},
      {"a scout beside", {"--scout"}, 29, "", ""},
      {"a file missing", {"--missing", "3"}, 27,
       "1 record of the DICOMDIR '$' was left out: 1 because its file does not exist "
       "(PT000000\\ST000000\\SE000000\\IM000003).",
       ""},
      {"a file outside", {"--outside", "4"}, 27,
       "1 record of the DICOMDIR '$' was left out: 1 because its file lies outside the DICOMDIR's "
       "folder, by a \"..\" or absolute path or a link leading out of it (..\\OUTSIDE\\IM000004).",
       ""},
      {"pydicom's, of two patients", {}, 0, "",
       "The DICOMDIR '$' lists the volumes of 3 series; open a file of the one to open:\n"
       "series 2 \"Routine Brain\", 4 images, from 77654033/CT2/17106\n"
       "series 4 \"Scout\", 2 images, from 98892001/CT2N/6293\n"
       "series 5 \"SmartScore - Gated 0.5 sec\", 5 images, from 98892001/CT5N/2062"},
      {"looping", {}, 0, "",
       "The DICOMDIR '$' cannot be read: its chain of records leads back to a record met before (a "
       "loop). Open a file of the series, or its folder, instead."},
      {"of no volume", {}, 0, "",
       "The DICOMDIR '$' lists no CT or cone-beam volume. It lists:\nseries 1, 3 images, from IM0"},
      {"two series", {"--copies", "2"}, 0, "",
       "The DICOMDIR '$' lists the volumes of 2 series; open a file of the one to open:\n"
       "series 201 \"STD BRAIN 5MM\", 28 images, from PT000000/ST000000/SE000000/IM000000\n"
       "series 202 \"Copy 1\", 28 images, from PT000000/ST000000/SE000001/IM000000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.form);
    std::string why;
    const std::string form = c.form;
    const std::string dicomdir = form == "flat"                         ? flat(why)
                                 : form == "pydicom's, of two patients" ? zdtest::PydicomDir() + "/dicomdirtests/DICOMDIR"
                                 : form == "looping" || form == "of no volume" ? made(form == "looping")
                                                                        : guitest::PhantomFileSet(c.options, why);
    if (dicomdir.empty()) GTEST_SKIP() << why;
    const std::string folder = std::filesystem::path(dicomdir).parent_path().string();
    const auto said = [&](std::string text) {
      if (const size_t at = text.find('$'); at != std::string::npos) text.replace(at, 1, dicomdir);
      return text;
    };
    EXPECT_TRUE(Voruzo::IsDicomDirectory(dicomdir));
    const Voruzo::DicomDirSeries listed = Voruzo::ReadDicomDirSeries(dicomdir);
    EXPECT_EQ(listed.files.size(), c.files);
    EXPECT_EQ(listed.notes, said(c.notes));
    EXPECT_EQ(listed.refusal, said(c.refusal));
    for (const std::string& file : listed.files)
      EXPECT_EQ(file.rfind(folder + "/", 0), 0u) << file << " lies outside " << folder;
    MedicalObjectInfo info;
    std::string error;
    const bool checked = Voruzo::CheckVolumeFile(dicomdir, info, error);
    EXPECT_EQ(checked, c.files > 0) << error;
    if (!checked) {
      EXPECT_EQ(error, said(c.refusal));
      continue;
    }
    EXPECT_EQ(info.texts[MedicalObjectInfo::kPatient], "HEAD");
    EXPECT_NE(info.texts[MedicalObjectInfo::kWarnings].utf8_string().find(said(c.notes)), std::string::npos)
        << info.texts[MedicalObjectInfo::kWarnings];
    // The load starts from a slice of the series the DICOMDIR lists, as from a file chosen.
    const std::vector<std::string> series = Voruzo::ListVolumeSeriesFiles(dicomdir);
    ASSERT_EQ(series.size(), c.files);
    EXPECT_EQ(series.front(), listed.files.front());
    EXPECT_TRUE(IsVolumeSopClass(series.front()));
    EXPECT_EQ(Voruzo::SeriesChoiceOf(dicomdir), SeriesChoice::ByFile);
  }
}

TEST_F(ProgramFixture, PhantomSeriesShownInEveryViewAndDriven) {
  ZD_REQUIRE_TESTDATA();
  ASSERT_TRUE(LoadThroughDialog(PhantomDir(), "start-dialog"));
  ASSERT_TRUE(WaitForViews());
  guitest::Sleep(0.5);
  ExpectEveryViewShowsTheVolume("phantom");
  ExpectAxialCentreMatchesVolume();
  guitest::SaveScreenshot(m_frame, "page-0-4-views-phantom");

  // The patient strip above the tools column names the patient.
  ASSERT_NE(m_frame->GetInformationTool(), nullptr);
  EXPECT_EQ(m_frame->GetInformationTool()->GetNameText()->GetLabel(), "HEAD");
  // "+" opens the start dialog on the volume shown.
  EXPECT_TRUE(m_frame->GetInformationTool()->GetVolumeFile().GetFullPath().StartsWith(wxString::FromUTF8(PhantomDir())))
      << m_frame->GetInformationTool()->GetVolumeFile().GetFullPath();

  // The wheel over the axial view moves its slice.
  VtkGLPanel* axial = ViewPanel(kViewKindAxial);
  const int slice = visuprobe::AxialSlice();
  ASSERT_GE(slice, 0);
  wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
  wheel.SetPosition(wxPoint(axial->GetClientSize().x / 2, axial->GetClientSize().y / 2));
  wheel.m_wheelRotation = -120;
  wheel.m_wheelDelta = 120;
  wheel.m_linesPerAction = 3;
  wheel.SetEventObject(axial);
  axial->GetEventHandler()->ProcessEvent(wheel);
  guitest::Pump();
  EXPECT_EQ(std::abs(visuprobe::AxialSlice() - slice), 1);
  ExpectAxialCentreMatchesVolume();

  // While the left button selects, a left drag leaves the 2D window as it is; once the mouse
  // tools set it to the window, a drag upwards changes the window's width.
  ZenaraDental::VoruzoParamMouseMode mouse;
  const auto leftButton = [&](int mode) {
    mouse.m_left = mode;
    ZenaraDental::VoruzoMediator::GetInstance()->SendRequest(m_frame->GetCurrentView(),
                                                             ZenaraDental::kNotifyMouseMode, &mouse);
  };
  leftButton(1);
  double window = 0, level = 0;
  ASSERT_TRUE(visuprobe::WindowLevel(level, window));
  guitest::Drag(axial, 0, -60);
  double window1 = 0, level1 = 0;
  ASSERT_TRUE(visuprobe::WindowLevel(level1, window1));
  EXPECT_DOUBLE_EQ(level1, level);
  EXPECT_DOUBLE_EQ(window1, window);
  leftButton(0);
  guitest::Drag(axial, 0, -60);
  double window2 = 0, level2 = 0;
  ASSERT_TRUE(visuprobe::WindowLevel(level2, window2));
  EXPECT_GT(std::abs(window2 - window), 1.0);
  ExpectAxialCentreMatchesVolume();
  leftButton(1);

  // A change of the page's context on the notification bus reaches the library's 2D window.
  const ZenaraDental::VoruzoParamImageAdjustment adjustment(0.6, 0.6);
  ZenaraDental::VoruzoMediator::GetInstance()->SendRequest(
      m_frame->GetCurrentView(), ZenaraDental::kNotifyImageAdjustment, &adjustment);
  double window3 = 0, level3 = 0;
  ASSERT_TRUE(visuprobe::WindowLevel(level3, window3));
  EXPECT_GT(std::abs(level3 - level2) + std::abs(window3 - window2), 1.0);
  EXPECT_DOUBLE_EQ(
      GuiTestAccess::PageGraphicalObject(*m_frame, 0)->GetImageAdjustment().m_brightness, 0.6);
  ExpectAxialCentreMatchesVolume();

  // A split of the axial view is kept in the page's layout context, so that showing another
  // view alone and coming back to the layout finds the axial view split again.
  {
    using namespace ZenaraDental;
    VoruzoView3D* view = m_frame->GetCurrentView();
    const VoruzoParamViewSplit split(kViewKindAxial, 3, 1, 1);
    VoruzoMediator::GetInstance()->SendRequest(view, kNotifyViewSplit, &split);
    const int axialPipeline = GetViewKindPipeline(kViewKindAxial);
    EXPECT_EQ(Canvas()->GetLayoutViews()->GetLayout()->GetViewCount(axialPipeline), 3);
    const std::string stored =
        GuiTestAccess::PageGraphicalObject(*m_frame, 0)->GetLayoutDescription();
    EXPECT_NE(stored.find("LayoutContext"), std::string::npos) << stored;
    const VoruzoParamView coronal(kViewKindCoronal);
    VoruzoMediator::GetInstance()->SendRequest(view, kNotifyViewMaximize, &coronal);
    EXPECT_EQ(Canvas()->GetLayoutKind(), kLayoutSingleCoronal);
    VoruzoMediator::GetInstance()->SendRequest(view, kNotifyViewRestore, &coronal);
    EXPECT_EQ(Canvas()->GetLayoutKind(), kLayout4Views);
    ASSERT_TRUE(WaitForViews());
    EXPECT_EQ(Canvas()->GetLayoutViews()->GetLayout()->GetViewCount(axialPipeline), 3);
    const VoruzoParamViewSplit whole(kViewKindAxial, 1, 1, 1);
    VoruzoMediator::GetInstance()->SendRequest(view, kNotifyViewSplit, &whole);
    EXPECT_EQ(Canvas()->GetLayoutViews()->GetLayout()->GetViewCount(axialPipeline), 1);
  }

  // A screenshot asked for on the bus writes the layout as a TIFF image beside the series.
  {
    ZenaraDental::VoruzoMediator::GetInstance()->SendRequest(m_frame->GetCurrentView(),
                                                             ZenaraDental::kNotifyScreenshot, nullptr);
    std::vector<std::string> images;
    for (const auto& entry : std::filesystem::directory_iterator(PhantomDir()))
      if (entry.path().extension() == ".tif") images.push_back(entry.path().string());
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(std::filesystem::path(images[0]).filename().string().rfind("ct-head-phantom-28_", 0), 0u)
        << images[0];
    const std::string bytes = zdtest::ReadFileBytes(images[0]);
    ASSERT_GT(bytes.size(), 800u * 600u);
    EXPECT_TRUE(bytes.compare(0, 4, std::string("II*\0", 4)) == 0 ||
                bytes.compare(0, 4, std::string("MM\0*", 4)) == 0);
    // The analysis's list of screen shots holds it; taken out, the file goes too.
    EXPECT_EQ(VoruzoCore::SnapshotManager::GetInstance()->GetSnapshots().count(wxString::FromUTF8(images[0])), 1u);
    EXPECT_TRUE(VoruzoCore::SnapshotManager::GetInstance()->Remove(wxFileName(wxString::FromUTF8(images[0])), false));
    std::filesystem::remove(images[0]);
  }

  // Each notebook page shows its layout.
  for (size_t page = 0; page < m_frame->GetNotebook()->GetPageCount(); ++page) {
    m_frame->GetNotebook()->SetSelection(page);
    guitest::Sleep(1.0);
    guitest::SaveScreenshot(m_frame, "page-" + std::to_string(page) + "-phantom");
    EXPECT_NE(Canvas(), nullptr);
    EXPECT_FALSE(Canvas()->GetContainers().empty());
  }
  m_frame->GetNotebook()->SetSelection(0);
  ASSERT_TRUE(WaitForViews());
  ExpectCoreHooksReachTheWindow();
}

// Object changes asked for on the bus reach the library's own object: recoloured, hidden,
// shown, deleted; resetting the crop box asked for likewise brings it back to the volume.
TEST_F(ProgramFixture, ObjectRequestsOnTheBusChangeTheLibrarysObjects) {
  ZD_REQUIRE_TESTDATA();
  using namespace ZenaraDental;
  ASSERT_TRUE(LoadThroughDialog(PhantomDir()));
  ASSERT_TRUE(WaitForViews());
  CVisuVolume* volume = Canvas()->GetVolume();
  ASSERT_NE(volume, nullptr);
  CVisuManager* manager = volume->GetManager();
  ASSERT_NE(manager, nullptr);

  // An implant standing in the middle of the volume, as the library makes it.
  CImplant* implant = CreateImplantObject(TypeBitsToGraphicObjectRow(kGOImplantCylinder));
  ASSERT_NE(implant, nullptr);
  implant->SetSpacing(volume->GetSpacing().data());
  vtkNew<vtkCylinderSource> cylinder;
  cylinder->SetRadius(2.0);
  cylinder->SetHeight(10.0);
  vtkNew<vtkTriangleFilter> triangles;
  triangles->SetInputConnection(cylinder->GetOutputPort());
  triangles->Update();
  implant->SetGeometry(triangles->GetOutput(), 10.0, 2.0, 2.0);
  const auto& dims = volume->GetDimensions();
  const double matrix[16] = {1, 0, 0, dims[0] / 2.0, 0, 1, 0, dims[1] / 2.0,
                             0, 0, 1, dims[2] / 2.0, 0, 0, 0, 1};
  implant->SetMatrix(matrix);
  manager->GetGraphicObjectsLists()->AddImplant(implant);
  AddObjectActors(manager, implant);
  const int id = implant->GetId();

  VoruzoView3D* view = m_frame->GetCurrentView();
  VoruzoParamGraphicObject object;
  object.m_objectKind = kObjectKindImplant;
  object.m_id = id;
  object.m_red = 51;
  object.m_green = 102;
  object.m_blue = 153;
  VoruzoMediator::GetInstance()->SendRequest(view, kNotifyGraphicObjectColor, &object);
  EXPECT_NEAR(implant->GetColor()[0], 0.2, 1e-9);
  EXPECT_NEAR(implant->GetColor()[2], 0.6, 1e-9);

  object.m_visible = false;
  VoruzoMediator::GetInstance()->SendRequest(view, kNotifyGraphicObjectVisibility, &object);
  EXPECT_FALSE(implant->IsVisible());
  object.m_visible = true;
  VoruzoMediator::GetInstance()->SendRequest(view, kNotifyGraphicObjectVisibility, &object);
  EXPECT_TRUE(implant->IsVisible());

  VoruzoMediator::GetInstance()->SendRequest(view, kNotifyGraphicObjectDeletion, &object);
  EXPECT_EQ(manager->GetGraphicObjectsLists()->FindObject(id, 0), nullptr);

  // The crop box, shrunk, comes back to the whole volume.
  std::shared_ptr<CropBoxData> box = manager->GetCropBoxData().lock();
  ASSERT_NE(box, nullptr);
  const std::array<double, 18> whole = box->GetFacePoints();
  const double inwards[3] = {-5.0, 0.0, 0.0};
  ASSERT_TRUE(box->MoveFace(inwards, 1));
  ASSERT_NE(box->GetFacePoints(), whole);
  VoruzoMediator::GetInstance()->SendRequest(view, kNotifyResetCropTool, nullptr);
  for (int i = 0; i < 18; ++i) EXPECT_NEAR(box->GetFacePoints()[i], whole[i], 1e-6) << i;
}

// A detached view shows its own context: the volume and the slab it was detached with, the
// changes the pages make to the volume's shared values, and its own requests, which stay its own.
TEST_F(ProgramFixture, ADetachedViewShowsItsContextAndTheVolumesSharedChanges) {
  ZD_REQUIRE_TESTDATA();
  using namespace ZenaraDental;
  ASSERT_TRUE(LoadThroughDialog(PhantomDir()));
  ASSERT_TRUE(WaitForViews());
  VoruzoView3D* page = m_frame->GetCurrentView();
  page->OnViewToolBarDetach(kViewKindAxial, 1, 1, 1, 3);
  ASSERT_TRUE(guitest::WaitUntil([] { return !VoruzoWndManager::GetInstance()->GetFrames().empty(); }, 10));
  VoruzoFloatingFrame* frame = VoruzoWndManager::GetInstance()->GetFrames().begin()->first;
  VoruzoView3D* floating = frame->GetView();
  ASSERT_EQ(floating->GetGraphicalObject(), frame->GetGraphicalObject());
  EXPECT_EQ(frame->GetGraphicalObject()->GetMedicalObjectKey(),
            GuiTestAccess::PageGraphicalObject(*m_frame, 0)->GetMedicalObjectKey());
  VoruzoCanvas3D* canvas = floating->GetCanvas();
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(canvas->GetLayoutKind(), kLayoutSingleAxial);
  EXPECT_NE(canvas->GetVolume(), nullptr);
  EXPECT_EQ(std::get<1>(canvas->GetSettings().m_thickness.FindKey(kViewKindAxial)->value), 3);
  ASSERT_TRUE(guitest::WaitUntil([canvas] {
    VoruzoViewContainer* c = GuiTestAccess::Container(*canvas, kViewKindAxial);
    return c && c->GetViewWindow() && c->GetViewWindow()->IsInitialized();
  }, 30));
  guitest::Sleep(0.5);
  guitest::SaveScreenshot(frame, "floating-axial-phantom");

  // The page's brightness is the volume's: the floating view shows it too.
  const VoruzoParamImageAdjustment adjustment(0.7, 0.4);
  VoruzoMediator::GetInstance()->SendRequest(page, kNotifyImageAdjustment, &adjustment);
  EXPECT_DOUBLE_EQ(canvas->GetBrightness(), 0.7);
  EXPECT_DOUBLE_EQ(canvas->GetContrast(), 0.4);

  // A split asked for in the floating view splits it, and not the page's axial view.
  const VoruzoParamViewSplit split(kViewKindAxial, 3, 1, 1);
  VoruzoMediator::GetInstance()->SendRequest(floating, kNotifyViewSplit, &split);
  const int axialPipeline = GetViewKindPipeline(kViewKindAxial);
  EXPECT_EQ(canvas->GetLayoutViews()->GetLayout()->GetViewCount(axialPipeline), 3);
  EXPECT_EQ(Canvas()->GetLayoutViews()->GetLayout()->GetViewCount(axialPipeline), 1);

  // The library's windows, the split's too, lead the bridge to the view that shows them.
  for (CPipelineWnd* window : canvas->GetLayoutViews()->GetLayout()->GetViews())
    EXPECT_EQ(Voruzo::FindViewOfPipelineWindow(window), floating);
  for (CPipelineWnd* window : Canvas()->GetLayoutViews()->GetLayout()->GetViews())
    EXPECT_EQ(Voruzo::FindViewOfPipelineWindow(window), page);
}

// The program's icon at 32 pixels: the light tooth in the middle of a blue tile.
void ExpectProgramIcon(const wxTopLevelWindow* window) {
  const wxIconBundle& icons = window->GetIcons();
  ASSERT_EQ(icons.GetIconCount(), 3u) << window->GetTitle();
  const wxImage image = wxBitmap(icons.GetIcon(32)).ConvertToImage();
  ASSERT_EQ(image.GetWidth(), 32);
  EXPECT_GT(image.GetRed(16, 13), 200);  // the crown
  EXPECT_GT(image.GetBlue(4, 16), image.GetRed(4, 16) + 60);  // the tile beside it
}

TEST_F(ProgramFixture, TheMainWindowAndTheFloatingFramesShowTheProgramsIcon) {
  ExpectProgramIcon(m_frame);
  ZenaraDental::VoruzoParameters parameters;
  parameters.Add(ZenaraDental::VoruzoParameters::Mode3D, ZenaraDental::VoruzoParamMode3D(kLayoutSingleAxial));
  VoruzoWndManager::GetInstance()->OnCreateView(parameters);
  ASSERT_EQ(VoruzoWndManager::GetInstance()->GetFrames().size(), 1u);
  ExpectProgramIcon(VoruzoWndManager::GetInstance()->GetFrames().begin()->first);
}

// A detached 3D view gets its integrated tools from the main window: the class strip shows in
// the floating view and moving a limit between two classes changes that view's context and
// picture.
TEST_F(ProgramFixture, ADetached3DViewHasTheClassStripAndItActsOnThatView) {
  ZD_REQUIRE_TESTDATA();
  using namespace ZenaraDental;
  ASSERT_TRUE(LoadThroughDialog(PhantomDir()));
  ASSERT_TRUE(WaitForViews());
  EXPECT_EQ(VoruzoWndManager::GetInstance()->GetIntegratedToolsCreator(),
            static_cast<VoruzoCore::IIntegratedToolsCreator*>(m_frame));
  m_frame->GetCurrentView()->OnViewToolBarDetach(kViewKind3D, 1, 1, 1, 1);
  ASSERT_TRUE(guitest::WaitUntil([] { return !VoruzoWndManager::GetInstance()->GetFrames().empty(); }, 10));
  VoruzoFloatingFrame* frame = VoruzoWndManager::GetInstance()->GetFrames().begin()->first;
  VoruzoView3D* floating = frame->GetView();
  VoruzoCanvas3D* canvas = floating->GetCanvas();
  ASSERT_NE(canvas, nullptr);
  VoruzoViewContainer* container = nullptr;
  ASSERT_TRUE(guitest::WaitUntil([&] {
    container = GuiTestAccess::Container(*canvas, kViewKind3D);
    return container && container->GetViewWindow() && container->GetViewWindow()->IsInitialized();
  }, 30));
  wxWindow* tools = container->GetIntegratedToolsPanel();
  ASSERT_NE(tools, nullptr) << "no integrated tools in the floating 3D view";
  auto* strip = tools->GetChildren().empty() ? nullptr : dynamic_cast<Voruzo::Tool3DView*>(tools->GetChildren().front());
  ASSERT_NE(strip, nullptr);
  EXPECT_EQ(strip->m_viewHandler, static_cast<VoruzoCore::IIntegratedToolsNotificationHanlder*>(floating));

  // The floating view's own 3D-controls request shows the strip there.
  const VoruzoParam3DTools shown(true);
  VoruzoMediator::GetInstance()->SendRequest(floating, kNotify3DTools, &shown);
  ASSERT_TRUE(guitest::WaitUntil([tools] { return tools->IsShownOnScreen(); }, 5));
  ASSERT_GE(strip->GetRanges().size(), 3u) << "a band per class, between two trimmed ends";
  // The view once it shows the volume and two captures a little apart agree.
  std::vector<unsigned char> before, after;
  int w = 0, h = 0;
  ASSERT_TRUE(guitest::WaitUntil([&] {
    std::vector<unsigned char> last = before;
    guitest::Sleep(0.3);
    if (!CapturePanel(container->GetViewWindow(), before, w, h)) return false;
    const size_t lit = std::count_if(before.begin(), before.end(), [](unsigned char c) { return c > 60; });
    return lit > before.size() / 50 && before == last;
  }, 30)) << "the floating 3D view shows no volume";
  guitest::SaveScreenshot(frame, "floating-3d-class-strip");
  const std::vector<TissueClassEntry> firstClasses = frame->GetGraphicalObject()->Get3DClasses().m_classes;
  ZediduGUIFramework::Basics::MultiRangeSlider* limits = strip->GetSlider();
  ASSERT_GE(limits->GetFractions().size(), 2u);
  const int x = limits->FractionToPixel(limits->GetFractions()[1]);
  guitest::DragOnScreen(limits->ClientToScreen(wxPoint(x, limits->GetClientSize().y / 2)), 40, 0);
  EXPECT_FALSE(frame->GetGraphicalObject()->Get3DClasses().m_classes == firstClasses);
  ASSERT_TRUE(guitest::WaitUntil([&] {
    return CapturePanel(container->GetViewWindow(), after, w, h) && after != before;
  }, 10)) << "the floating 3D view did not change";
  guitest::SaveScreenshot(frame, "floating-3d-class-limit");
}

// A parameter set's measures and implants become objects of the loaded volume, as a view
// context restores them: a segment with its points and colour, an implant with its radii and
// placement.
TEST_F(ProgramFixture, MeasuresAndImplantsOfAParameterSetBecomeTheVolumesObjects) {
  ZD_REQUIRE_TESTDATA();
  using namespace ZenaraDental;
  ASSERT_TRUE(LoadThroughDialog(PhantomDir()));
  ASSERT_TRUE(WaitForViews());
  // The implant's model: a small cube, whatever the reference.
  VoruzoVisuNotificationHandler::SetImplantModelMaker(
      [](std::string*, double, double, double, std::string* file) {
        vtkNew<vtkCubeSource> cube;
        cube->Update();
        const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        WriteObject3DFromPolyData(*file, identity, cube->GetOutput());
      });
  VoruzoParameters set;
  VoruzoParamMeasure segment;
  segment.m_type = 2;
  segment.m_colour = wxColour(255, 0, 0);
  segment.m_ownerType = kViewKindAxial;
  segment.m_points = {{40, 50, 10}, {80, 60, 10}};
  set.Add(VoruzoParameters::Measure, segment);
  VoruzoParamImplant implant;
  implant.m_colour = wxColour(0, 255, 0);
  implant.m_dimensions = {4.0, 3.5, 10.0};
  implant.m_position = {1, 0, 0, 60, 0, 1, 0, 64, 0, 0, 1, 12, 0, 0, 0, 1};
  set.Add(VoruzoParameters::Implant, implant);
  const bool imported = GuiTestAccess::PageGraphicalObject(*m_frame, 0)->ImportGraphicObjects(set);
  VoruzoVisuNotificationHandler::SetImplantModelMaker(VoruzoVisuNotificationHandler::ImplantModelMaker());
  ASSERT_TRUE(imported);

  CVisuVolume* volume = GetCurrentVisuVolume();
  CMeasureObjectContainerList measures;
  ASSERT_TRUE(GetMeasureContainers(volume, measures));
  ASSERT_EQ(measures.size(), 1u);
  EXPECT_EQ(measures.front().objectType, 2);
  ASSERT_EQ(measures.front().points.size(), 2u);
  EXPECT_DOUBLE_EQ(measures.front().points[1].x, 80);
  EXPECT_DOUBLE_EQ(measures.front().points[1].y, 60);
  EXPECT_DOUBLE_EQ(measures.front().r, 1.0);
  EXPECT_DOUBLE_EQ(measures.front().g, 0.0);
  CImplantObjectContainerList implants;
  ASSERT_TRUE(GetImplantContainers(volume, implants));
  ASSERT_EQ(implants.size(), 1u);
  EXPECT_DOUBLE_EQ(implants.front().height, 10.0);
  EXPECT_DOUBLE_EQ(implants.front().topRadius, 2.0);
  EXPECT_DOUBLE_EQ(implants.front().bottomRadius, 1.75);
  EXPECT_DOUBLE_EQ(implants.front().matrix[3], 60);
  EXPECT_DOUBLE_EQ(implants.front().matrix[11], 12);
  EXPECT_DOUBLE_EQ(implants.front().g, 1.0);
}

TEST_F(ProgramFixture, CancelLeavesTheProgramUsableAndASecondVolumeReplacesTheFirst) {
  ZD_REQUIRE_TESTDATA();
  const std::string demo = DemoSeries();
  if (demo.empty()) GTEST_SKIP() << "demo volume not installed (run scripts/setup.sh)";

  // A long series (the phantom's slices written fifteen times over, each a slice of its own: a
  // reader takes mere links of the same files for one short series) is loading when Cancel is
  // pressed: back to the file choice, nothing shown.
  const std::string longSeries = zdtest::MakeTempDir();
  ASSERT_TRUE(benchsupport::WriteRepeatedSeries(PhantomDir(), 15 * 28, 0.5, longSeries));
  PatientDialog* dialog = OpenDialog();
  dialog->SelectPath(wxString::FromUTF8(longSeries));
  guitest::Click(Button(wxID_OK));
  ASSERT_TRUE(guitest::WaitUntil([dialog] { return dialog->GetState() == PatientDialog::Analyses; }, 10));
  // OK and then Cancel, as fast as a user's two clicks reach the dialog.
  {
    wxUIActionSimulator sim;
    const auto centre = [](wxWindow* w) { return w->GetScreenRect().GetPosition() + w->GetSize() / 2; };
    sim.MouseMove(centre(Button(wxID_OK)));
    guitest::Sleep(0.05);
    sim.MouseClick();
    // Cancel as soon as the loading runs: on a fast machine the whole series loads in well
    // under a second. (The two clicks land on different buttons: no double click.)
    ASSERT_TRUE(guitest::WaitUntil([dialog] { return GuiTestAccess::IsLoading(*dialog); }, 10));
    sim.MouseMove(centre(Button(wxID_CANCEL)));
    guitest::Sleep(0.05);
    sim.MouseClick();
  }
  ASSERT_TRUE(guitest::WaitUntil([dialog] { return dialog->GetState() != PatientDialog::Analyses; }, 10));
  ASSERT_TRUE(guitest::WaitUntil([dialog] { return dialog->GetState() == PatientDialog::FileChoice; }, 30))
      << "state " << dialog->GetState() << " result " << dialog->GetResult();
  EXPECT_FALSE(GuiTestAccess::IsLoading(*dialog));
  guitest::Sleep(0.3);
  EXPECT_EQ(Voruzo::AppManager::Get()->GetDisplayedVolume(), nullptr);

  // The program is still usable: the demo volume loads and shows.
  m_dialog.reset();
  ASSERT_TRUE(LoadThroughDialog(demo, "demo"));
  ASSERT_TRUE(WaitForViews());
  guitest::Sleep(0.5);
  ExpectEveryViewShowsTheVolume("demo");
  ExpectAxialCentreMatchesVolume();
  guitest::SaveScreenshot(m_frame, "page-0-4-views-demo");
  EXPECT_EQ(visuprobe::Depth(), 108);

  // A second volume replaces the first.
  m_dialog.reset();
  ASSERT_TRUE(LoadThroughDialog(PhantomDir()));
  ASSERT_TRUE(WaitForViews());
  guitest::Sleep(0.5);
  EXPECT_EQ(visuprobe::Depth(), 28);
  ExpectEveryViewShowsTheVolume("second");
  ExpectAxialCentreMatchesVolume();
}

namespace {

// The view window (or one of the windows a split laid over it) that holds the render window.
VtkGLPanel* FindPanelOfWindow(VtkGLPanel* view, vtkRenderWindow* window) {
  if (!view) return nullptr;
  if (view->GetRenderWindow() == window) return view;
  for (wxWindow* child : view->GetChildren())
    if (auto* panel = dynamic_cast<VtkGLPanel*>(child))
      if (panel->GetRenderWindow() == window) return panel;
  return nullptr;
}

}  // namespace

// The views' toolbars driven with the pointer on the demo head: the axial view split 3 x 3 shows
// nine neighbouring slices, a slab of five slices on the coronal view shows the weighted mean of
// the slices it covers, the slice offset reaches the canvas, a view's snapshot writes a DICOM
// file and its side-car beside the volume and into the export folder and registers them, and a
// template chosen in the settings changes the four-view layout.
TEST_F(ProgramFixture, ViewToolbarsSplitThickenStepCaptureAndFollowTheTemplate) {
  ZD_REQUIRE_TESTDATA();
  const std::string demo = DemoSeries();
  if (demo.empty()) GTEST_SKIP() << "demo volume not installed (run scripts/setup.sh)";
  const std::string exportDir = zdtest::MakeTempDir();
  {
    ZenaraDental::VoruzoParamExport exportSettings;
    exportSettings.m_useDirectory = true;
    exportSettings.m_directory = wxFileName::DirName(wxString::FromUTF8(exportDir));
    ASSERT_TRUE(exportSettings.Save(wxString()));
  }
  ASSERT_TRUE(LoadThroughDialog(demo));
  ASSERT_TRUE(WaitForViews());
  guitest::Sleep(0.5);
  ExpectEveryViewShowsTheVolume("demo");
  guitest::SaveScreenshot(m_frame, "toolbars-demo-loaded");

  // Split 3 x 3 from the axial view's toolbar.
  VoruzoViewContainer* axial = GuiTestAccess::Container(*Canvas(), kViewKindAxial);
  ASSERT_NE(axial, nullptr);
  ASSERT_NE(axial->GetSplitList(), nullptr);
  ASSERT_TRUE(ChooseFromList(axial->GetSplitList(), 1));
  const int axialPipeline = GetViewKindPipeline(kViewKindAxial);
  EXPECT_EQ(Canvas()->GetLayoutViews()->GetLayout()->GetViewCount(axialPipeline), 9);
  guitest::Sleep(0.5);
  // Each member of the split draws in a window of its own over the axial view's, showing its
  // own slice of n x n neighbours.
  auto expectAxialSplit = [&](int n, const std::string& what) {
    const size_t members = static_cast<size_t>(n * n);
    VoruzoViewContainer* container = GuiTestAccess::Container(*Canvas(), kViewKindAxial);
    ASSERT_NE(container, nullptr);
    std::vector<std::vector<unsigned char>> pictures;
    const std::vector<visuprobe::ViewSample> views = visuprobe::SampleViews(
        axialPipeline, [&](vtkRenderWindow* window, std::vector<unsigned char>& rgb, int& w, int& h) {
          VtkGLPanel* panel = FindPanelOfWindow(container->GetViewWindow(), window);
          if (!CapturePanel(panel, rgb, w, h)) return false;
          pictures.push_back(rgb);
          return true;
        });
    std::vector<int> slices;
    for (const visuprobe::ViewSample& v : views) {
      if (v.splitSource) continue;
      EXPECT_TRUE(v.matches) << what << " slice " << v.slice << " grey " << v.grey << " in [" << v.lo << ", " << v.hi << "]";
      slices.push_back(v.slice);
    }
    ASSERT_EQ(slices.size(), members) << what;
    for (size_t k = 1; k < slices.size(); ++k) EXPECT_EQ(slices[k], slices[k - 1] + 1) << what;
    ASSERT_EQ(pictures.size(), members) << what;
    EXPECT_NE(pictures.front(), pictures.back()) << what;
  };
  // What the screen shows of the split: each of its n x n cells holds part of the head.
  auto expectSplitCellsOnScreen = [&](int n, const std::string& shotPath, const std::string& what) {
    wxImage screen;
    ASSERT_TRUE(screen.LoadFile(wxString::FromUTF8(shotPath))) << what;
    const wxRect view =
        GuiTestAccess::Container(*Canvas(), kViewKindAxial)->GetViewWindow()->GetScreenRect();
    const wxPoint origin = view.GetPosition() - m_frame->GetScreenRect().GetPosition();
    for (int cell = 0; cell < n * n; ++cell) {
      const int x0 = origin.x + view.width * (cell % n) / n, y0 = origin.y + view.height * (cell / n) / n;
      size_t lit = 0, all = 0;
      for (int y = y0 + 4; y < y0 + view.height / n - 4; ++y)
        for (int x = x0 + 4; x < x0 + view.width / n - 4; ++x, ++all)
          if (screen.GetRed(x, y) + screen.GetGreen(x, y) + screen.GetBlue(x, y) > 30) ++lit;
      EXPECT_GT(lit, all / 20) << what << ": cell " << cell << " is black on the screen";
    }
  };
  expectAxialSplit(3, "split from the toolbar");
  expectSplitCellsOnScreen(3, guitest::SaveScreenshot(m_frame, "toolbars-axial-3x3"), "split from the toolbar");
  // Split further to 5 x 5 and back: the sixteen views that come and go draw with the context and
  // programs of the others, and those left keep drawing when they are gone.
  ASSERT_TRUE(ChooseFromList(axial->GetSplitList(), 2));
  ASSERT_EQ(Canvas()->GetLayoutViews()->GetLayout()->GetViewCount(axialPipeline), 25);
  guitest::Sleep(0.5);
  expectAxialSplit(5, "split 5 x 5");
  expectSplitCellsOnScreen(5, guitest::SaveScreenshot(m_frame, "toolbars-axial-5x5"), "split 5 x 5");
  ASSERT_TRUE(ChooseFromList(axial->GetSplitList(), 1));
  ASSERT_EQ(Canvas()->GetLayoutViews()->GetLayout()->GetViewCount(axialPipeline), 9);
  guitest::Sleep(0.5);
  expectAxialSplit(3, "back to 3 x 3");
  expectSplitCellsOnScreen(3, guitest::SaveScreenshot(m_frame, "toolbars-axial-3x3-again"), "back to 3 x 3");
  EXPECT_TRUE(axial->GetSpacingList()->IsEnabled());
  EXPECT_FALSE(axial->GetSlabList()->IsEnabled());

  // A slab of five slices on the coronal view (0.957 mm voxels: about 5 mm).
  VoruzoViewContainer* coronal = GuiTestAccess::Container(*Canvas(), kViewKindCoronal);
  ASSERT_NE(coronal, nullptr);
  const int coronalPipeline = GetViewKindPipeline(kViewKindCoronal);
  double range[2];
  ASSERT_TRUE(visuprobe::ScalarRange(range[0], range[1]));
  double centre = 0;
  int i = 0, j = 0;
  ASSERT_TRUE(visuprobe::InputValue(coronalPipeline, centre, i, j));
  double sum = 0, weights = 0;
  for (int d = -2; d <= 2; ++d) {
    ASSERT_TRUE(visuprobe::StepSlice(coronalPipeline, d));
    double v = 0;
    ASSERT_TRUE(visuprobe::InputValueAt(coronalPipeline, i, j, v));
    sum += v * (v - range[0]);
    weights += v - range[0];
    ASSERT_TRUE(visuprobe::StepSlice(coronalPipeline, -d));
  }
  const std::vector<int>& thicknesses = coronal->GetThicknessValues();
  const auto five = std::find(thicknesses.begin(), thicknesses.end(), 5);
  ASSERT_NE(five, thicknesses.end());
  ASSERT_TRUE(ChooseFromList(coronal->GetSlabList(), static_cast<int>(five - thicknesses.begin())));
  EXPECT_EQ(std::get<1>(Canvas()->GetSettings().m_thickness.FindKey(kViewKindCoronal)->value), 5);
  guitest::Sleep(0.5);
  {
    double slab = 0;
    ASSERT_TRUE(visuprobe::InputValueAt(coronalPipeline, i, j, slab));
    ASSERT_GT(weights, 0);
    EXPECT_NEAR(slab, sum / weights, 1.0);
    const std::vector<visuprobe::ViewSample> views = visuprobe::SampleViews(
        coronalPipeline, [&](vtkRenderWindow* window, std::vector<unsigned char>& rgb, int& w, int& h) {
          return CapturePanel(FindPanelOfWindow(coronal->GetViewWindow(), window), rgb, w, h);
        });
    ASSERT_EQ(views.size(), 1u);
    EXPECT_EQ(views[0].thickness, 5);
    EXPECT_TRUE(views[0].matches) << views[0].grey << " in [" << views[0].lo << ", " << views[0].hi << "]";
  }
  guitest::SaveScreenshot(m_frame, "toolbars-coronal-slab-5");

  // The slice offset of the sagittal view steps its sliced images (the main window's views
  // have no offset list: the slicing views have).
  Canvas()->SetContainerOptions(0x7F);
  ASSERT_TRUE(Canvas()->SetLayout(kLayout4Views, true));
  ASSERT_TRUE(WaitForViews());
  VoruzoViewContainer* sagittal = GuiTestAccess::Container(*Canvas(), kViewKindSagittal);
  ASSERT_NE(sagittal, nullptr);
  ASSERT_GE(sagittal->GetSliceOffsetList()->GetCount(), 3u);
  ASSERT_TRUE(ChooseFromList(sagittal->GetSliceOffsetList(), 2));
  EXPECT_DOUBLE_EQ(Canvas()->GetSlicedImagesSpacing(kViewKindSagittal), sagittal->GetOffsetValues()[2]);
  EXPECT_DOUBLE_EQ(sagittal->GetSliceOffset(), sagittal->GetOffsetValues()[2]);

  // A snapshot from the coronal view's toolbar.
  coronal = GuiTestAccess::Container(*Canvas(), kViewKindCoronal);
  ASSERT_NE(coronal, nullptr);
  auto namesIn = [](const std::string& dir, const char* ext) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
      if (entry.path().extension() == ext) names.push_back(entry.path().filename().string());
    return names;
  };
  const std::vector<std::string> before = namesIn(demo, ".dcm");
  const auto& register_ = VoruzoCore::SnapshotManager::GetInstance()->GetSnapshots();
  const auto registered = register_;
  ASSERT_TRUE(coronal->GetSnapshotButton()->IsEnabled());
  guitest::Click(coronal->GetSnapshotButton());
  ASSERT_TRUE(guitest::WaitUntil([&] { return register_.size() == registered.size() + 1; }, 20));
  std::string shot;
  for (const auto& entry : register_)
    if (!registered.count(entry.first)) shot = std::string(entry.first.utf8_str());
  ASSERT_FALSE(shot.empty());
  // In the analysis's screenshot folder inside the series folder, never among its slices.
  EXPECT_EQ(namesIn(demo, ".dcm"), before);
  EXPECT_EQ(std::filesystem::path(shot).parent_path().parent_path(), std::filesystem::path(demo));
  const std::vector<std::string> added{std::filesystem::path(shot).filename().string()};
  const std::string sideCar = (std::filesystem::path(shot).parent_path() /
                               (std::filesystem::path(shot).stem().string() + ".xml")).string();
  {
    wxXmlDocument overlays;
    ASSERT_TRUE(overlays.Load(wxString::FromUTF8(sideCar)));
    EXPECT_EQ(overlays.GetRoot()->GetAttribute("sourcepath"), wxString::FromUTF8(added[0]));
    const wxXmlNode* overlay = overlays.GetRoot()->GetChildren();
    while (overlay && overlay->GetType() != wxXML_ELEMENT_NODE) overlay = overlay->GetNext();
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlay->GetAttribute("uid").EndsWith(".0"));
  }
  EXPECT_TRUE(std::filesystem::exists(exportDir + "/" + added[0]));
  EXPECT_TRUE(std::filesystem::exists(exportDir + "/" + std::filesystem::path(sideCar).filename().string()));
  ASSERT_EQ(register_.count(wxString::FromUTF8(shot)), 1u);
  EXPECT_EQ(register_.at(wxString::FromUTF8(shot)), wxString::FromUTF8(sideCar));
  // The demo series is shared by the other tests: the screenshot leaves it again.
  EXPECT_TRUE(VoruzoCore::SnapshotManager::GetInstance()->Remove(wxFileName(wxString::FromUTF8(shot)), false));
  EXPECT_FALSE(std::filesystem::exists(shot));
  EXPECT_FALSE(std::filesystem::exists(sideCar));

  // The layout's screenshot as TIFF: the library's refusal is told and leaves no file behind.
  {
    std::vector<wxString> boxes;
    ZenaraDental::MessageBoxHook previous = ZenaraDental::SetMessageBoxHook(
        [&boxes](const wxString& text, const wxString& caption, long) {
          boxes.push_back(caption + ": " + text);
          return wxOK;
        });
    const std::string dir = zdtest::MakeTempDir();
    EXPECT_FALSE(Canvas()->SaveScreenshot(wxString::FromUTF8(dir + "/layout.xyz"), 200, 150));
    EXPECT_FALSE(std::filesystem::exists(dir + "/layout.xyz"));
    EXPECT_FALSE(Canvas()->SaveScreenshot(wxString::FromUTF8(dir + "/missing/layout.tif"), 200, 150));
    EXPECT_TRUE(Canvas()->SaveScreenshot(wxString::FromUTF8(dir + "/layout.tif"), 200, 150));
    EXPECT_TRUE(std::filesystem::exists(exportDir + "/layout.tif"));
    std::vector<wxString> expected{"Screenshot: File unknown format.",
                                   "Screenshot: Error while creating screenshot."};
    // On a disk with room for all of the view's shot but its last page: the full disk is told,
    // the file already at the path keeps its bytes and nothing reaches the export folder.
    zdtest::SmallFileSystem disk;
    if (disk.Mounted()) {
      ASSERT_TRUE(Canvas()->SaveScreenshot(wxString::FromUTF8(dir + "/measured.tif"), 800, 600));
      const std::uint64_t size = zdtest::ReadFileBytes(dir + "/measured.tif").size();
      const std::string kept = disk.Path() + "/full.tif";
      zdtest::WriteFileBytes(kept, "the old file");
      ASSERT_TRUE(disk.LeaveFree(zdtest::OnePageShortOf(size)));
      EXPECT_FALSE(Canvas()->SaveScreenshot(wxString::FromUTF8(kept), 800, 600));
      EXPECT_EQ(zdtest::ReadFileBytes(kept), "the old file");
      EXPECT_FALSE(std::filesystem::exists(exportDir + "/full.tif"));
      expected.push_back("Screenshot: Out of disk space.");
    }
    ZenaraDental::SetMessageBoxHook(previous);
    EXPECT_EQ(boxes, expected);
  }
  ZenaraDental::VoruzoParamExport().Save(wxString());
  Canvas()->SetContainerOptions(0x5F);

  // A template chosen in the settings: the 3D view moves to the top left corner, and the axial
  // view's split is made again in the new layout, every member drawn.
  ZenaraDental::VoruzoParamTemplates::SetTemplatesSavedHandler(
      [] { VoruzoCore::CanvasLayout::LayoutManager::GetInstance()->Initialize(); });
  ZenaraDental::VoruzoParamTemplates templates;
  templates.Load(wxString());
  templates.m_template4Views = 1;
  ASSERT_TRUE(templates.Save(wxString()));
  ZenaraDental::VoruzoMediator::GetInstance()->SendRequest(m_frame->GetCurrentView(),
                                                           ZenaraDental::kNotifyTemplates, &templates);
  ASSERT_TRUE(WaitForViews());
  guitest::Sleep(0.5);
  VoruzoViewContainer* view3D = GuiTestAccess::Container(*Canvas(), kViewKind3D);
  ASSERT_NE(view3D, nullptr);
  EXPECT_LT(view3D->GetScreenPosition().x,
            GuiTestAccess::Container(*Canvas(), kViewKindAxial)->GetScreenPosition().x);
  EXPECT_EQ(view3D->GetScreenPosition().y,
            GuiTestAccess::Container(*Canvas(), kViewKindAxial)->GetScreenPosition().y);
  // (The split axial view's own window is covered by its members.)
  ExpectEveryViewShowsTheVolume("template", {kViewKindCoronal, kViewKindSagittal, kViewKind3D});
  expectAxialSplit(3, "split again after the template");
  expectSplitCellsOnScreen(3, guitest::SaveScreenshot(m_frame, "toolbars-template-3d-top-left"),
                           "split again after the template");
  ASSERT_TRUE(
      ChooseFromList(GuiTestAccess::Container(*Canvas(), kViewKindAxial)->GetSplitList(), 0));
  templates.m_template4Views = 0;
  templates.Save(wxString());
  ZenaraDental::VoruzoParamTemplates::SetTemplatesSavedHandler(nullptr);
  VoruzoCore::CanvasLayout::LayoutManager::GetInstance()->Initialize();
}

// The "Oblique Slicing" page shows the library's oriented views: each has a container of its
// own kind, and the toolbar's split, spacing and slab lists, the snapshot, Maximize and Dual
// Screen act on those views. A rebuilt layout gets each split and slab once.
TEST_F(ProgramFixture, TheObliquePagesToolbarsActOnItsOrientedViews) {
  ZD_REQUIRE_TESTDATA();
  ASSERT_TRUE(LoadThroughDialog(PhantomDir()));
  ASSERT_TRUE(WaitForViews());
  m_frame->GetNotebook()->SetSelection(2);
  const auto drawn = [this](std::vector<int> kinds) {
    return guitest::WaitUntil([&] {
      for (int kind : kinds) {
        VtkGLPanel* panel = ViewPanel(kind);
        if (!panel || !panel->IsInitialized()) return false;
      }
      return true;
    }, 30);
  };
  const std::vector<int> page{kViewKindOrient1, kViewKindOrient2, kViewKindOrient3, kViewKind3DOrient};
  ASSERT_TRUE(drawn(page));
  ASSERT_EQ(Canvas()->GetLayoutKind(), kLayoutOrient);
  for (int kind : {kViewKindOrient1, kViewKindOrient2, kViewKindOrient3, kViewKind3DOrient})
    ASSERT_NE(GuiTestAccess::Container(*Canvas(), kind), nullptr) << GetViewKindKeyword(kind);
  for (int kind : {kViewKindSagittal, kViewKindCoronal, kViewKindAxial, kViewKind3D})
    EXPECT_EQ(GuiTestAccess::Container(*Canvas(), kind), nullptr) << GetViewKindKeyword(kind);
  ExpectEveryViewShowsTheVolume("oblique page", {kViewKindOrient1, kViewKindOrient2});
  const auto layout = [this] { return Canvas()->GetLayoutViews()->GetLayout(); };

  // Split 3 x 3 and a spacing of 2 from the third oriented view's toolbar, a slab of five on the
  // second's.
  VoruzoViewContainer* third = GuiTestAccess::Container(*Canvas(), kViewKindOrient3);
  ASSERT_TRUE(ChooseFromList(third->GetSplitList(), 1));
  EXPECT_EQ(layout()->GetViewCount(PL_O3), 9);
  const std::vector<int>& spacings = third->GetSpacingValues();
  const auto two = std::find(spacings.begin(), spacings.end(), 2);
  ASSERT_NE(two, spacings.end());
  ASSERT_TRUE(ChooseFromList(third->GetSpacingList(), static_cast<int>(two - spacings.begin())));
  EXPECT_EQ(layout()->GetStep(PL_O3), 2);
  VoruzoViewContainer* second = GuiTestAccess::Container(*Canvas(), kViewKindOrient2);
  const std::vector<int>& thicknesses = second->GetThicknessValues();
  const auto five = std::find(thicknesses.begin(), thicknesses.end(), 5);
  ASSERT_NE(five, thicknesses.end());
  ASSERT_TRUE(ChooseFromList(second->GetSlabList(), static_cast<int>(five - thicknesses.begin())));
  EXPECT_EQ(layout()->GetThickness(PL_O2), 5);
  guitest::Sleep(0.5);
  guitest::SaveScreenshot(m_frame, "oblique-page-split-and-slab");

  // The snapshot of the first oriented view is written and registered, no box shown.
  std::vector<wxString> boxes;
  ZenaraDental::MessageBoxHook previous = ZenaraDental::SetMessageBoxHook(
      [&boxes](const wxString& text, const wxString& caption, long) {
        boxes.push_back(caption + ": " + text);
        return wxOK;
      });
  const auto& register_ = VoruzoCore::SnapshotManager::GetInstance()->GetSnapshots();
  const auto registered = register_;
  VoruzoViewContainer* first = GuiTestAccess::Container(*Canvas(), kViewKindOrient1);
  guitest::Click(first->GetSnapshotButton());
  EXPECT_TRUE(guitest::WaitUntil([&] { return register_.size() == registered.size() + 1; }, 20));
  ZenaraDental::SetMessageBoxHook(previous);
  EXPECT_TRUE(boxes.empty()) << boxes.front();
  // The new entries named first: removing one changes the register walked.
  std::vector<wxString> added;
  for (const auto& entry : register_)
    if (!registered.count(entry.first)) added.push_back(entry.first);
  for (const wxString& file : added)
    EXPECT_TRUE(VoruzoCore::SnapshotManager::GetInstance()->Remove(wxFileName(file), false));

  // Maximize shows the first oriented view alone, and the page's layout comes back with its
  // split and slab, each sent to the library once.
  LogLines log;
  guitest::Click(first->GetToolBar()->FindWindow(kToolMaximize));
  ASSERT_TRUE(guitest::WaitUntil([this] { return Canvas()->GetLayoutKind() == kLayoutSingleOrient1 &&
                                                 Canvas()->IsLayoutBuilt(); }, 20));
  ASSERT_TRUE(drawn({kViewKindOrient1}));
  ASSERT_NE(GuiTestAccess::Container(*Canvas(), kViewKindOrient1), nullptr);
  guitest::Click(GuiTestAccess::Container(*Canvas(), kViewKindOrient1)->GetToolBar()->FindWindow(kToolMinimize));
  ASSERT_TRUE(guitest::WaitUntil([this] { return Canvas()->GetLayoutKind() == kLayoutOrient &&
                                                 Canvas()->IsLayoutBuilt(); }, 20));
  ASSERT_TRUE(drawn(page));
  EXPECT_EQ(layout()->GetViewCount(PL_O3), 9);
  EXPECT_EQ(layout()->GetStep(PL_O3), 2);
  EXPECT_EQ(layout()->GetThickness(PL_O2), 5);
  EXPECT_EQ(log.Count("CVisuLayout::SplitView"), 1);
  EXPECT_EQ(log.Count("CVisuLayout::SetSplitSpacing"), 1);
  EXPECT_EQ(log.Count("CVisuLayout::IntegrateView"), 1);

  // Dual Screen opens the oriented view alone in the floating frame.
  first = GuiTestAccess::Container(*Canvas(), kViewKindOrient1);
  guitest::Click(first->GetToolBar()->FindWindow(kToolDualScreen));
  const auto floating = [] {
    const auto& frames = VoruzoWndManager::GetInstance()->GetFrames();
    return frames.empty() ? nullptr : frames.begin()->first;
  };
  ASSERT_TRUE(guitest::WaitUntil([&] { return floating() != nullptr; }, 20));
  EXPECT_EQ(floating()->GetLayoutKind(), kLayoutSingleOrient1);
  VoruzoCanvas3D* detached = floating()->GetView()->GetCanvas();
  ASSERT_TRUE(guitest::WaitUntil([&] { return detached->IsLayoutBuilt(); }, 30));
  EXPECT_NE(GuiTestAccess::Container(*detached, kViewKindOrient1), nullptr);
  EXPECT_EQ(GuiTestAccess::Container(*detached, kViewKindSagittal), nullptr);
  guitest::Sleep(0.5);
  guitest::SaveScreenshot(floating(), "oblique-page-dual-screen");
  VoruzoWndManager::GetInstance()->CloseAllFrames();
  guitest::Pump();
}

// The axial view split 3 x 3 and the case opened again, as after a restart: the view and its
// toolbar's split list agree, and choosing 1 x 1 there makes the view whole again.
TEST_F(ProgramFixture, ASplitViewAndItsToolbarAgreeWhenTheCaseOpensAgain) {
  ZD_REQUIRE_TESTDATA();
  const std::string demo = DemoSeries();
  if (demo.empty()) GTEST_SKIP() << "demo volume not installed (run scripts/setup.sh)";
  // The windows of the axial view in the library's layout: one unsplit, more when split.
  auto axialWindows = [this] {
    int count = 0;
    for (CPipelineWnd* window : Canvas()->GetLayoutViews()->GetLayout()->GetViews())
      count += window->GetPipelineType() == PL_Z ? 1 : 0;
    return count;
  };
  auto listed = [this] {
    int first = 0, second = 0;
    GuiTestAccess::Split(*GuiTestAccess::Container(*Canvas(), kViewKindAxial), first, second);
    return std::to_string(first) + "x" + std::to_string(second);
  };
  ASSERT_TRUE(LoadThroughDialog(demo));
  ASSERT_TRUE(WaitForViews());
  ASSERT_TRUE(
      ChooseFromList(GuiTestAccess::Container(*Canvas(), kViewKindAxial)->GetSplitList(), 1));
  ASSERT_TRUE(guitest::WaitUntil([&] { return axialWindows() > 1; }, 10));

  Voruzo::AppManager::Get()->ResetViewer();
  m_dialog.reset();
  ASSERT_TRUE(LoadThroughDialog(demo));
  ASSERT_TRUE(WaitForViews());
  guitest::Sleep(0.5);
  auto* list = GuiTestAccess::Container(*Canvas(), kViewKindAxial)->GetSplitList();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetSelection() == 0, axialWindows() == 1)
      << "the list shows entry " << list->GetSelection() << ", the view has " << axialWindows()
      << " windows";
  EXPECT_EQ(listed() == "1x1", axialWindows() == 1) << listed();
  guitest::SaveScreenshot(m_frame, "split-after-reopening");
  if (axialWindows() > 1) {
    ASSERT_TRUE(ChooseFromList(list, 0));
    EXPECT_TRUE(guitest::WaitUntil([&] { return axialWindows() == 1; }, 10))
        << "1 x 1 leaves " << axialWindows() << " windows";
  }
  // The demo series is shared by the other tests: its analysis goes back to one view.
  if (list->GetSelection() != 0) ChooseFromList(list, 0);
  m_frame->RequestFirstPageContext();
}

// Screen shots taken from the views' toolbars on the demo head fill the gallery strip: four of
// them, one of a split view (one file of nine frames), shown with their overlays; the wheel
// steps the frames of the split one; one is erased with its file; the case opened again shows
// the other three.
TEST_F(ProgramFixture, ToolbarScreenShotsFillTheGalleryAndComeBackWithTheCase) {
  ZD_REQUIRE_TESTDATA();
  const std::string demo = DemoSeries();
  if (demo.empty()) GTEST_SKIP() << "demo volume not installed (run scripts/setup.sh)";
  auto* snapshots = VoruzoCore::SnapshotManager::GetInstance();
  ASSERT_TRUE(LoadThroughDialog(demo));
  ASSERT_TRUE(WaitForViews());
  Voruzo::ImageGallery* strip = m_frame->GetGallery();
  ASSERT_NE(strip, nullptr);
  guitest::Click(m_frame->GetGalleryToggle());
  ASSERT_TRUE(guitest::WaitUntil([&] { return strip->IsShown(); }, 5));
  ASSERT_TRUE(WaitForViews());
  guitest::Sleep(0.5);
  Gallery::GUI::ListPanelGallery* list = strip->GetListPanel();
  Gallery::GUI::Controller* controller = list->GetController();
  const size_t before = snapshots->GetSnapshots().size();
  ASSERT_EQ(list->GetItemCount(), static_cast<int>(before));

  // Four snapshots: the axial view split 3 x 3, then whole, the coronal and the sagittal views.
  auto snapshot = [&](int kind) {
    const size_t count = snapshots->GetSnapshots().size();
    VoruzoViewContainer* container = GuiTestAccess::Container(*Canvas(), kind);
    ASSERT_NE(container, nullptr);
    ASSERT_NE(container->GetSnapshotButton(), nullptr);
    guitest::Click(container->GetSnapshotButton());
    ASSERT_TRUE(guitest::WaitUntil([&] { return snapshots->GetSnapshots().size() == count + 1; }, 30))
        << GetViewKindKeyword(kind);
  };
  ASSERT_TRUE(
      ChooseFromList(GuiTestAccess::Container(*Canvas(), kViewKindAxial)->GetSplitList(), 1));
  guitest::Sleep(0.5);
  snapshot(kViewKindAxial);
  ASSERT_TRUE(
      ChooseFromList(GuiTestAccess::Container(*Canvas(), kViewKindAxial)->GetSplitList(), 0));
  guitest::Sleep(0.5);
  for (int kind : {kViewKindAxial, kViewKindCoronal, kViewKindSagittal}) snapshot(kind);
  std::vector<std::string> shots;
  for (const auto& entry : snapshots->GetSnapshots()) shots.push_back(std::string(entry.first.utf8_str()));
  ASSERT_EQ(shots.size(), before + 4);

  auto loaded = [&](size_t rows) {
    if (list->GetItemCount() != static_cast<int>(rows) ||
        GuiTestAccess::ItemCount(*controller) != static_cast<int>(rows))
      return false;
    for (int i = 0; i < list->GetItemCount(); ++i) {
      const auto item = controller->GetItem(i);
      if (!item || item->thumbnail->GetFrameCount() < 1 ||
          !GuiTestAccess::ItemBitmap(*list, i).IsOk())
        return false;
    }
    return GuiTestAccess::WaitingCount(*controller) == 0;
  };
  ASSERT_TRUE(guitest::WaitUntil([&] { return loaded(before + 4); }, 60)) << list->GetItemCount() << " rows";
  guitest::Sleep(0.5);
  guitest::SaveScreenshot(m_frame, "gallery-four-toolbar-shots");

  // The split's shot is one file of nine frames, and the wheel steps through them.
  int multi = -1;
  for (int i = 0; i < GuiTestAccess::ItemCount(*controller); ++i)
    if (controller->GetItem(i)->thumbnail->GetFrameCount() > 1) multi = i;
  ASSERT_GE(multi, 0);
  EXPECT_EQ(controller->GetItem(multi)->thumbnail->GetFrameCount(), 9u);
  list->GetList()->DeselectAll();
  list->GetList()->SelectItem(multi);
  const wxImage firstFrame = GuiTestAccess::ItemBitmap(*list, multi).ConvertToImage();
  EXPECT_EQ(controller->GetItem(multi)->currentFrame, 0);
  {
    // One notch of the wheel over the strip (the simulator has no wheel): the next frame.
    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    wheel.m_wheelRotation = 120;
    wheel.m_wheelDelta = 120;
    wheel.SetEventObject(list->GetList());
    list->GetList()->GetEventHandler()->ProcessEvent(wheel);
    guitest::Pump();
  }
  EXPECT_EQ(controller->GetItem(multi)->currentFrame, 1);
  const wxImage secondFrame = GuiTestAccess::ItemBitmap(*list, multi).ConvertToImage();
  EXPECT_FALSE(std::equal(firstFrame.GetData(), firstFrame.GetData() + 128 * 128 * 3, secondFrame.GetData()))
      << "the row shows the next frame";

  // The overlays of the side-cars (the views' scales) are drawn over the thumbnails.
  const int single = multi == 0 ? 1 : 0;
  const wxImage withOverlays = GuiTestAccess::ItemBitmap(*list, single).ConvertToImage();
  list->SetOverlaysShown(false);
  const wxImage without = GuiTestAccess::ItemBitmap(*list, single).ConvertToImage();
  list->SetOverlaysShown(true);
  size_t differing = 0;
  for (int i = 0; i < 128 * 128 * 3; ++i) differing += withOverlays.GetData()[i] != without.GetData()[i];
  EXPECT_GT(differing, 30u) << "overlay pixels of row " << single;

  // Erased with its confirmation: the file is gone and the register lists three.
  const std::string erased = controller->GetFileName(single);
  ZenaraDental::SetMessageBoxHook([](const wxString&, const wxString&, long) { return wxYES; });
  list->GetList()->DeselectAll();
  list->GetList()->SelectItem(single);
  guitest::Click(list->GetEraseButton());
  ZenaraDental::SetMessageBoxHook(nullptr);
  ASSERT_TRUE(guitest::WaitUntil([&] { return list->GetItemCount() == static_cast<int>(before + 3); }, 10));
  EXPECT_FALSE(std::filesystem::exists(erased));
  EXPECT_EQ(snapshots->GetSnapshots().size(), before + 3);
  guitest::SaveScreenshot(m_frame, "gallery-after-erase");

  // The case opened again: its analysis kept the three, which the gallery shows once the start
  // dialog has closed (the application manager announces them there).
  Voruzo::AppManager::Get()->ResetViewer();
  EXPECT_EQ(list->GetItemCount(), 0);
  m_dialog.reset();
  ASSERT_TRUE(LoadThroughDialog(demo));
  ASSERT_TRUE(WaitForViews());
  snapshots->NotifyAll();
  ASSERT_TRUE(guitest::WaitUntil([&] { return loaded(before + 3); }, 60))
      << list->GetItemCount() << " rows, " << snapshots->GetSnapshots().size() << " in the register";
  for (const std::string& shot : shots)
    EXPECT_EQ(controller->FindItem(shot) >= 0, shot != erased) << shot;
  guitest::Sleep(0.5);
  guitest::SaveScreenshot(m_frame, "gallery-case-reopened");

  // The demo series is shared by the other tests: the shots leave it, and its analysis with them.
  EXPECT_TRUE(snapshots->DeleteAll(true));
  for (const std::string& shot : shots) EXPECT_FALSE(std::filesystem::exists(shot)) << shot;
  m_frame->RequestFirstPageContext();
}

TEST_F(ProgramFixture, EachPageHasItsContextAndTheBusReachesTheRealCanvas) {
  using namespace ZenaraDental;
  const std::vector<VoruzoGraphicalObject*> contexts = m_frame->GetPageGraphicalObjects();
  ASSERT_EQ(contexts.size(), 3u);
  struct PageCase {
    const char* name;
    int layout;
    bool resampleShown;
  } pages[] = {{"4 Views", kLayout4Views, false},
               {"Oblique Slicing", kLayoutPanoramic3D, true},
               {"Implants", kLayoutOrient, false}};
  for (size_t i = 0; i < 3; ++i) {
    const VoruzoGraphicalObject& context = *contexts[i];
    EXPECT_EQ(context.m_layoutName, pages[i].name);
    EXPECT_EQ(context.GetMode3D().m_mode, pages[i].layout);
    EXPECT_DOUBLE_EQ(context.Get3DAngles().m_x, -40.0);
    EXPECT_DOUBLE_EQ(context.Get3DAngles().m_z, 290.0);
    const std::map<int, bool>& shown = context.GetVisibility().m_flags;
    for (int kind : {kObjectKindMeasure2D, kObjectKindImplant, kObjectKindRootCanal, kObjectKindSegmentation})
      EXPECT_TRUE(shown.count(kind) && shown.at(kind)) << i << " kind " << kind;
    EXPECT_EQ(shown.count(kObjectKindResample) && shown.at(kObjectKindResample), pages[i].resampleShown);
    EXPECT_EQ(m_frame->GetPageView(static_cast<int>(i))->GetGraphicalObject(), contexts[i]);
  }

  // A medical object announced on the bus reaches every page's context.
  const std::string key = zdtest::MakeTempDir() + "/volume";
  ASSERT_NE(GetOrCreateMedicalObject(key), nullptr);
  VoruzoNotificationHandlerDefault announcer;
  const VoruzoParamMedicalObject object(wxFileName(wxString::FromUTF8(key)), key);
  VoruzoMediator::GetInstance()->SendRequest(&announcer, kNotifyMedicalObject, &object);
  for (VoruzoGraphicalObject* context : contexts) EXPECT_EQ(context->GetMedicalObjectKey(), key);

  // The current page's view shows its context's layout; a layout asked for on the bus goes to
  // the real canvas, and each page keeps its own. The key names no volume: the canvas keeps
  // the layout for the volume and builds no views without one.
  m_frame->ActivateCurrentView();
  ASSERT_NE(Canvas(), nullptr);
  EXPECT_EQ(Canvas()->GetLayoutKind(), kLayout4Views);
  const VoruzoParamMode3D axial(kLayoutSingleAxial);
  VoruzoMediator::GetInstance()->SendRequest(m_frame->GetCurrentView(), kNotifyMode3D, &axial);
  EXPECT_EQ(Canvas()->GetLayoutKind(), kLayoutSingleAxial);
  EXPECT_TRUE(Canvas()->GetContainers().empty());
  EXPECT_TRUE(Canvas()->IsLayoutChanged());
  EXPECT_EQ(contexts[0]->GetMode3D().m_mode, kLayoutSingleAxial);
  EXPECT_EQ(contexts[1]->GetMode3D().m_mode, kLayoutPanoramic3D);

  m_frame->GetNotebook()->SetSelection(2);
  guitest::Pump();
  EXPECT_FALSE(m_frame->GetPageView(0)->IsActive());
  EXPECT_TRUE(m_frame->GetPageView(2)->IsActive());
  EXPECT_EQ(Canvas()->GetLayoutKind(), kLayoutOrient);
  m_frame->GetNotebook()->SetSelection(0);
  guitest::Pump();
  EXPECT_EQ(Canvas()->GetLayoutKind(), kLayoutSingleAxial);

  // The display panel's brightness slider changes the current page's context and, as every
  // page shows the same volume, the others' with it.
  auto* display = dynamic_cast<Voruzo::ToolAdjustment*>(m_frame->GetTool(VoruzoCore::kPanelAdjustment));
  ASSERT_NE(display, nullptr);
  ASSERT_NE(display->GetSectionMPR(), nullptr);
  ZediduGUIFramework::Basics::Slider* slider = display->GetSectionMPR()->GetBrightnessSlider();
  slider->SetValue(80);
  wxScrollEvent moved(wxEVT_SCROLL_CHANGED, slider->GetId(), 80, wxHORIZONTAL);
  moved.SetEventObject(slider);
  slider->GetEventHandler()->ProcessEvent(moved);
  EXPECT_DOUBLE_EQ(contexts[0]->GetImageAdjustment().m_brightness, 0.8);
  EXPECT_DOUBLE_EQ(Canvas()->GetBrightness(), 0.8);
  EXPECT_DOUBLE_EQ(contexts[1]->GetImageAdjustment().m_brightness, 0.8);

  // A container's detach button opens its view alone in the floating frame, through the
  // page's context.
  m_frame->GetCurrentView()->OnViewToolBarDetach(kViewKindCoronal, 1, 1, 1, 1);
  ASSERT_TRUE(guitest::WaitUntil([] { return !VoruzoWndManager::GetInstance()->GetFrames().empty(); }, 10));
  EXPECT_EQ(VoruzoWndManager::GetInstance()->GetFrames().begin()->first->GetLayoutKind(),
            kLayoutSingleCoronal);

  // A new volume rebuilds the pages with fresh contexts.
  m_frame->ResetViewer();
  const std::vector<VoruzoGraphicalObject*> fresh = m_frame->GetPageGraphicalObjects();
  ASSERT_EQ(fresh.size(), 3u);
  EXPECT_TRUE(fresh[0]->GetMedicalObjectKey().empty());
  EXPECT_EQ(fresh[0]->GetMode3D().m_mode, kLayout4Views);
}

// A path given at the start that is no volume, or nothing at all, ends in the warning state with
// its reason; back from it, the tree shows where the user pointed.
TEST_F(ProgramFixture, AFileOrFolderThatIsNotAVolumeEndsInTheWarningStateAndTheTreeShowsIt) {
  const std::string dir = zdtest::MakeTempDir();
  std::ofstream(dir + "/picture.jpg") << "jpeg";
  std::filesystem::create_directories(dir + "/empty");
  const struct {
    std::string given;
    std::string warning;
  } cases[] = {
      {dir + "/picture.jpg", "Invalid volume file : the file must be a DICOM one (dcm extension)."},
      {dir + "/empty", "The folder holds no DICOM series.\n" + dir + "/empty"},
      // A mistyped path given at the start.
      {dir + "/missing.dcm", "The file or folder " + dir + "/missing.dcm does not exist."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    PatientDialog* dialog = OpenDialog();
    dialog->Initialize(wxFileName(wxString::FromUTF8(c.given)), wxFileName());
    EXPECT_EQ(dialog->GetState(), PatientDialog::Warning);
    EXPECT_EQ(std::string(GuiTestAccess::WarningText(*dialog).utf8_str()), c.warning);
    EXPECT_FALSE(Button(wxID_CANCEL)->IsEnabled());
    guitest::SaveScreenshot(dialog, "start-dialog-warning");
    guitest::Click(Button(wxID_OK));
    EXPECT_EQ(dialog->GetState(), PatientDialog::FileChoice);
    // The tree opens where the user pointed, not at the file system's root.
    EXPECT_EQ(std::string(GuiTestAccess::TreePath(*dialog).utf8_str()).rfind(dir, 0), 0u)
        << GuiTestAccess::TreePath(*dialog);
  }
}
