// The start dialog as a user meets it over the main window: what its file choice opens and why it
// refuses a 2D picture or a folder of them; and, once it is cancelled, a main window that shows
// how to open a volume and whose controls that need one wait for it, visibly and saying so.
#include <gtest/gtest.h>

#include <wx/filename.h>
#include <wx/image.h>
#include <wx/stattext.h>
#include <wx/timer.h>
#include <wx/dirctrl.h>
#include <wx/treectrl.h>
#include <wx/uiaction.h>
#include <algorithm>
#include <vector>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "DemoHeadWindow.h"
#include "DicomDirFixtures.h"
#include "GuiTestAccess.h"
#include "GuiTestSupport.h"
#include "ProgramUnderTest.h"
#include "TestData.h"
#include "common/ProgramPaths.h"
#include "gui/printing/DCMBurner.h"
#include "gui/shell/AppManager.h"
#include "gui/shell/MainFrame.h"
#include "gui/shell/PatientDialog.h"
#include "gui/reformat/ReformatActivation.h"
#include "gui/shell/VolumeFiles.h"
#include "gui/tools/ToolExport.h"
#include "gui/tools/FunctionModes.h"
#include "gui/tools/ToolFunction.h"
#include "gui/tools/ToolInformation.h"
#include "appcore/access/AccessController.h"
#include "appcore/params/VoruzoParamMPR.h"
#include "widgets/advanced/ToggleButtonMultiMode.h"
#include "widgets/basics/Button.h"
#include "widgets/basics/Button2.h"
#include "widgets/basics/StaticText.h"
#include "widgets/basics/StatusBar.h"
#include "widgets/basics/ToggleButton.h"

namespace {

namespace fs = std::filesystem;
using Voruzo::PatientDialog;

// A series the start dialog opens quickly (it writes the analyses beside it): the phantom of the
// shared data as links in a folder of the test run, else the demo head.
std::string QuickSeries() {
  const std::string phantom = guitest::PhantomSeries();
  return !phantom.empty() ? phantom : guitest::DemoHeadSeries();
}

// Share of an RGB capture's pixels in the orange of the dialog's warnings.
double OrangeShare(const std::string& rgb) {
  size_t orange = 0;
  for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
    const int r = static_cast<unsigned char>(rgb[i]), g = static_cast<unsigned char>(rgb[i + 1]),
              b = static_cast<unsigned char>(rgb[i + 2]);
    orange += r > 180 && g > 90 && g < 200 && b < 90;
  }
  return rgb.empty() ? 0.0 : 3.0 * orange / rgb.size();
}

std::string ScreenOf(wxWindow* window, const std::string& name = std::string()) {
  const wxRect r = window->GetScreenRect();
  const int rect[4] = {r.x, r.y, r.width, r.height};
  return guitest::GrabScreen(rect, name);
}

// Whether the file choice's hint shows whole: every wrapped line in its height, and the hint
// within the dialog's client area.
bool HintShowsWhole(PatientDialog* dialog, std::string* why) {
  wxStaticText* hint = dialog->GetChoiceHint();
  const wxRect area(wxPoint(0, 0), dialog->GetClientSize());
  const wxRect rect(hint->GetPosition(), hint->GetSize());
  const int lines = static_cast<int>(hint->GetLabel().Freq('\n')) + 1;
  const int needed = lines * hint->GetCharHeight();
  std::ostringstream text;
  text << "dialog " << dialog->GetSize().x << "x" << dialog->GetSize().y << ", hint at " << rect.x << ","
       << rect.y << " " << rect.width << "x" << rect.height << ", " << lines << " lines need " << needed;
  *why = text.str();
  return hint->IsShownOnScreen() && area.Contains(rect) && rect.height >= needed &&
         rect.width >= hint->GetBestSize().x;
}

// A double click on the tree's selected row, as a user opens a file; false when no row is
// selected or it is not shown.
bool DoubleClickSelectedRow(wxGenericDirCtrl* tree) {
  wxTreeCtrl* items = tree->GetTreeCtrl();
  const wxTreeItemId selected = items->GetSelection();
  if (!selected.IsOk()) return false;
  items->EnsureVisible(selected);
  guitest::Pump();
  wxRect row;
  if (!items->GetBoundingRect(selected, row, true)) return false;
  wxUIActionSimulator sim;
  sim.MouseMove(items->ClientToScreen(wxPoint(row.x + row.width / 2, row.y + row.height / 2)));
  guitest::Pump();
  sim.MouseDblClick();
  return true;
}

// Mean brightness of a capture.
double Brightness(const std::string& rgb) {
  double sum = 0;
  for (unsigned char c : rgb) sum += c;
  return rgb.empty() ? 0.0 : sum / rgb.size();
}

// The file check names a picture by its first bytes before its extension, with the format's
// name as a user reads it, also for a format the program does not read (GIF); a folder lists
// its pictures' formats in one usual order, whatever the order of the codecs.
TEST(StartDialogFileCheck, PicturesAndFoldersOfPicturesAreNamed) {
  const std::string root = zdtest::MakeTempDir();
  const std::string bmp = std::string("BM") + std::string(60, '\0');
  const std::string gif = std::string("GIF89a") + std::string(20, '\0');
  const std::string codestream = std::string("\xFF\x4F\xFF\x51", 4) + "rest";
  const std::string jpeg = std::string("\xFF\xD8\xFF\xE0", 4) + std::string(20, '\0');
  const std::string png = std::string("\x89PNG\r\n\x1A\n", 8) + std::string(20, '\0');
  const struct {
    std::string name;  // a file, or a folder of the files after '/'
    std::vector<std::pair<std::string, std::string>> files;
    Voruzo::VolumeRefusal refusal;
    const char* format;
  } cases[] = {
      {"scan.img", {{"", bmp}}, Voruzo::VolumeRefusal::Image, "BMP"},
      {"codestream.bmp", {{"", codestream}}, Voruzo::VolumeRefusal::Image, "JPEG 2000"},
      {"empty.jp2", {{"", ""}}, Voruzo::VolumeRefusal::Image, "JPEG 2000"},
      {"smile.gif", {{"", gif}}, Voruzo::VolumeRefusal::Image, "GIF"},
      {"empty.GIF", {{"", ""}}, Voruzo::VolumeRefusal::Image, "GIF"},
      {"renamed.dat", {{"", gif}}, Voruzo::VolumeRefusal::Image, "GIF"},
      {"gif-named.gif", {{"", jpeg}}, Voruzo::VolumeRefusal::Image, "JPEG"},
      {"notes.txt", {{"", "notes\n"}}, Voruzo::VolumeRefusal::OtherFile, ""},
      {"gifs", {{"a.gif", gif}, {"b.gif", gif}}, Voruzo::VolumeRefusal::ImageFolder, "GIF"},
      {"mixed",
       {{"a.jp2", codestream}, {"b.bmp", bmp}, {"c.gif", gif}, {"d.png", png}, {"e.jpg", jpeg}, {"f.tif", ""}},
       Voruzo::VolumeRefusal::ImageFolder,
       "JPEG, PNG, TIFF, GIF, BMP and JPEG 2000"},
      {"two", {{"a.jp2", codestream}, {"b.img", bmp}}, Voruzo::VolumeRefusal::ImageFolder, "BMP and JPEG 2000"},
      {"texts", {{"a.txt", "a"}}, Voruzo::VolumeRefusal::NoDicomFolder, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = root + "/" + c.name;
    if (c.files.size() == 1 && c.files[0].first.empty()) {
      zdtest::WriteFileBytes(path, c.files[0].second);
    } else {
      std::filesystem::create_directory(path);
      for (const auto& file : c.files) zdtest::WriteFileBytes(path + "/" + file.first, file.second);
    }
    const Voruzo::RefusedPath why = Voruzo::WhyNotAVolume(path);
    EXPECT_EQ(why.refusal, c.refusal);
    EXPECT_EQ(why.imageFormat, c.format);
  }
}

// The scanner a series folder comes from is read from the series' own files: a directory file
// (a patient disc's DICOMDIR), which sorts first by name, tells no scanner.
TEST(StartDialogFileCheck, TheDeviceModelIsReadFromTheSeriesNotFromADirectoryFile) {
  ZD_REQUIRE_TESTDATA();
  const std::string phantom = zdtest::TestDataDir() + "/ct-head-phantom-28";
  const std::string alone = VoruzoCore::ReformatTool::ReadDeviceModel(phantom + "/I10");
  ASSERT_FALSE(alone.empty());
  const std::string folder = zdtest::MakeTempDir();
  for (const char* name : {"I10", "I20", "I30"})
    std::filesystem::create_symlink(phantom + "/" + name, folder + "/" + name);
  zdtest::WriteFileBytes(folder + "/DICOMDIR", dicomdirfixture::SiblingPatientsDirectory(1));
  EXPECT_EQ(VoruzoCore::ReformatTool::ReadDeviceModel(folder), alone);
}

class StartDialogWindow : public guitest::DemoHeadWindowWithDiscTool {
 protected:
  void TearDown() override {
    m_step.reset();
    guitest::DemoHeadWindowWithDiscTool::TearDown();
  }

  // Runs `step` once on the start dialog when it shows modally (inside its modal loop), as a
  // user acts on a dialog the program opened.
  void WhenStartDialogShows(std::function<void(PatientDialog*)> step) {
    m_step = std::make_unique<wxTimer>();
    m_step->Bind(wxEVT_TIMER, [this, step](wxTimerEvent&) {
      for (wxWindow* top : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<PatientDialog*>(top); dialog && dialog->IsModal() && dialog->IsShownOnScreen()) {
          m_step->Stop();
          guitest::Sleep(0.3);
          step(dialog);
          return;
        }
    });
    m_step->Start(100);
  }

  std::string StatusText() {
    auto* bar = dynamic_cast<ZediduGUIFramework::Basics::StatusBar*>(m_frame->GetStatusBar());
    return bar ? std::string(bar->GetStatusText(0).utf8_str()) : std::string();
  }

  std::unique_ptr<wxTimer> m_step;
};

TEST_F(StartDialogWindow, TheFileChoiceSaysWhatItOpensAndWhyAPictureOrAFolderOfThemIsRefused) {
  const std::string series = QuickSeries();
  if (series.empty()) GTEST_SKIP() << "no series to open (shared test data or the demo head CT)";
  const std::string root = zdtest::MakeTempDir();
  fs::create_directories(root + "/photos");
  fs::create_directories(root + "/empty");
  wxImage picture(64, 48);
  picture.SetRGB(wxRect(0, 0, 64, 48), 200, 150, 120);
  ASSERT_TRUE(picture.SaveFile(wxString::FromUTF8(root + "/photos/smile.jpg"), wxBITMAP_TYPE_JPEG));
  ASSERT_TRUE(picture.SaveFile(wxString::FromUTF8(root + "/photos/side.jpg"), wxBITMAP_TYPE_JPEG));
  ASSERT_TRUE(picture.SaveFile(wxString::FromUTF8(root + "/photos/front.jpg"), wxBITMAP_TYPE_JPEG));
  ASSERT_TRUE(picture.SaveFile(wxString::FromUTF8(root + "/photos/chart.png"), wxBITMAP_TYPE_PNG));
  // A JPEG named as something else is told by its first bytes.
  fs::copy_file(root + "/photos/smile.jpg", root + "/scan.img");
  zdtest::WriteFileBytes(root + "/notes.txt", "notes\n");
  // A format the program names without reading it.
  zdtest::WriteFileBytes(root + "/smile.gif", std::string("GIF89a") + std::string(26, '\0'));

  m_dialog.reset(new PatientDialog(m_frame));
  PatientDialog* dialog = m_dialog.get();
  dialog->Initialize(wxFileName(), wxFileName());
  dialog->Show();
  ASSERT_TRUE(guitest::WaitUntil([dialog] { return dialog->IsShownOnScreen(); }, 10));
  wxStaticText* hint = dialog->GetChoiceHint();
  ASSERT_NE(hint, nullptr);
  wxWindow* ok = dialog->FindWindow(wxID_OK);

  const struct {
    std::string path;
    bool refused;
    const char* says;
    const char* shot;
  } cases[] = {
      {root + "/photos/smile.jpg", true, "This is a JPEG image", "start-dialog-refuses-jpeg-file"},
      {root + "/scan.img", true, "This is a JPEG image", ""},
      {root + "/smile.gif", true, "This is a GIF image", "start-dialog-refuses-gif-file"},
      {root + "/photos", true, "This folder holds JPEG and PNG images", "start-dialog-refuses-jpeg-folder"},
      {root + "/empty", true, "This folder holds no DICOM file", ""},
      {root + "/notes.txt", true, "neither DICOM nor a volume file", ""},
      {series, false, "Opens a DICOM CT series", "start-dialog-accepts-series"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    dialog->SelectPath(wxString::FromUTF8(c.path));
    guitest::Sleep(0.3);
    EXPECT_EQ(ok->IsEnabled(), !c.refused);
    const std::string text = hint->GetLabel().utf8_string();
    EXPECT_NE(text.find(c.says), std::string::npos) << text;
    // Every line says what the dialog opens.
    EXPECT_NE(text.find("(.vol)"), std::string::npos) << text;
    EXPECT_TRUE(hint->IsShownOnScreen());
    std::string why;
    EXPECT_TRUE(HintShowsWhole(dialog, &why)) << why;
    // A refusal is written in the dialog's warning orange, readable under the tree.
    const std::string pixels = ScreenOf(hint, c.shot[0] ? std::string(c.shot) + "-hint" : std::string());
    if (c.refused)
      EXPECT_GT(OrangeShare(pixels), 0.01) << "the reason is not shown in orange";
    else
      EXPECT_EQ(OrangeShare(pixels), 0.0);
    if (c.shot[0]) guitest::SaveScreenshot(dialog, c.shot);
  }
}

TEST_F(StartDialogWindow, AfterCancelTheMainWindowOffersToOpenAVolumeAndWhatNeedsOneWaitsVisibly) {
  const std::string series = QuickSeries();
  if (series.empty()) GTEST_SKIP() << "no series to open (shared test data or the demo head CT)";
  Voruzo::ToolInformation* information = m_frame->GetInformationTool();
  auto* exportPanel = guitest::FindChild<Voruzo::ToolExport>(m_frame);
  ASSERT_NE(information, nullptr);
  ASSERT_NE(exportPanel, nullptr);
  ASSERT_NE(exportPanel->GetPrintToggle(), nullptr);
  wxWindow* print = exportPanel->GetPrintToggle()->m_toggle;
  wxWindow* burn = exportPanel->GetBurnButton();
  wxWindow* camera = exportPanel->GetScreenShotButton();
  ASSERT_NE(camera, nullptr);

  // The start as the program makes it: the start dialog, modal over the main window, cancelled.
  std::string hintCut = "the start dialog did not show";
  WhenStartDialogShows([&hintCut](PatientDialog* dialog) {
    // Its file choice shows its hint whole.
    std::string why;
    hintCut = HintShowsWhole(dialog, &why) ? std::string() : why;
    guitest::SaveScreenshot(dialog, "start-cancel-1-dialog");
    guitest::Click(dialog->FindWindow(wxID_CANCEL));
  });
  EXPECT_FALSE(Voruzo::AppManager::Get()->ShowPatientDialog(wxFileName(), wxFileName()));
  EXPECT_EQ(hintCut, "");
  guitest::Sleep(0.5);

  // The main window says how to open a volume: a labelled button where the patient's name will
  // be, drawn over the strip, and the status bar.
  ZediduGUIFramework::Basics::Button2* open = information->GetOpenButton();
  ASSERT_NE(open, nullptr);
  EXPECT_TRUE(open->IsShownOnScreen());
  EXPECT_FALSE(information->GetNameText()->IsShown());
  EXPECT_EQ(open->GetLabel(), "Open a volume...");
  EXPECT_GT(open->GetSize().GetWidth(), 100);
  const std::string button = ScreenOf(open, "start-cancel-2-open-button");
  EXPECT_GT(guitest::LitFraction(std::vector<unsigned char>(button.begin(), button.end())), 0.3);
  EXPECT_NE(StatusText().find("Open a volume..."), std::string::npos) << StatusText();
  // What needs a volume is disabled, looks it, and says why where the pointer rests: printing,
  // the disc, the screen shot and the modes that make objects on a volume (distance, angle,
  // canal). Each is compared with itself once the volume is open.
  auto* function = dynamic_cast<Voruzo::ToolFunction*>(m_frame->GetTool(VoruzoCore::kPanelFunction));
  ASSERT_NE(function, nullptr);
  struct Waiting {
    const char* name;
    wxWindow* control;
    double brightness = 0.0;
  };
  // A button of several modes is its toggle (beside its drop-down), as the print button is.
  const auto modeButton = [function](int mode) {
    wxWindow* control = function->GetModeButton(mode);
    auto* multi = dynamic_cast<ZediduGUIFramework::Advanced::ToggleButtonMultiMode*>(control);
    return multi ? static_cast<wxWindow*>(multi->m_toggle) : control;
  };
  std::vector<Waiting> waiting = {{"print", print}, {"camera", camera},
                                  {"distance", modeButton(Voruzo::kModeMeasure)},
                                  {"angle", modeButton(Voruzo::kModeAngle)},
                                  {"canal", modeButton(Voruzo::kModeCanal)}};
  if (burn) waiting.push_back({"disc", burn});
  for (Waiting& w : waiting) {
    SCOPED_TRACE(w.name);
    ASSERT_NE(w.control, nullptr);
    EXPECT_FALSE(w.control->IsEnabled());
    EXPECT_NE(w.control->GetToolTipText().Find("\nOpen a volume first."), wxNOT_FOUND)
        << w.control->GetToolTipText();
    w.brightness = Brightness(ScreenOf(w.control, std::string("start-cancel-2-") + w.name + "-disabled"));
  }
  // The selection mode works without a volume.
  ASSERT_NE(function->GetModeButton(Voruzo::kModeSelection), nullptr);
  EXPECT_TRUE(function->GetModeButton(Voruzo::kModeSelection)->IsEnabled());
  Shot("start-cancel-2-empty-window");

  // The user opens a volume through that button.
  std::string failure = "the start dialog did not show";
  WhenStartDialogShows([&failure, &series, &hintCut](PatientDialog* dialog) {
    std::string why;
    hintCut = HintShowsWhole(dialog, &why) ? std::string() : why;
    guitest::SaveScreenshot(dialog, "start-cancel-3-dialog-again");
    failure = guitest::OpenThroughStartDialog(dialog, series);
  });
  guitest::Click(open);
  EXPECT_EQ(failure, "");
  EXPECT_EQ(hintCut, "") << "opened through \"Open a volume...\"";
  ASSERT_TRUE(guitest::WaitUntil([&] { return information->GetNameText()->IsShownOnScreen(); }, 30));
  EXPECT_FALSE(open->IsShown());
  ASSERT_TRUE(guitest::WaitForViews(m_frame, 60));
  guitest::Sleep(0.5);
  for (const Waiting& w : waiting) {
    SCOPED_TRACE(w.name);
    EXPECT_TRUE(w.control->IsEnabled());
    EXPECT_EQ(w.control->GetToolTipText().Find("Open a volume first."), wxNOT_FOUND);
    EXPECT_GT(Brightness(ScreenOf(w.control)), w.brightness * 1.2) << "the button does not light up";
  }
  Shot("start-cancel-3-volume-open");
}

// A gantry-tilted head CT with an uneven gap, written from the phantom as the scanner would, opened
// through the start dialog and as the program opens a series given at its start (the reformat
// step skipped): what the loader changed (the spacing and the tilt) stays on the status bar after
// the views' frames have said "Ready", until the user acts in the main window; then the patient
// dialog's information, opened as the user does, still says it whole. Both say the lengths in the
// unit chosen: inches for the series given at the start, millimetres through the dialog.
TEST_F(StartDialogWindow, WhatTheLoaderChangedInATiltedSeriesStaysReadable) {
  const std::string data = zdtest::TestDataDir();
  if (data.empty()) GTEST_SKIP() << "no shared test data";
  const std::string series = zdtest::MakeTempDir() + "/tilted";
  std::string output;
  const int written = guitest::RunProcess(
      {"/usr/bin/python3", ZD_TILTED_SERIES_TOOL, data + "/ct-head-phantom-28", series, "18.5"}, &output);
  if (written != 0 && output.find("No module named 'pydicom'") != std::string::npos)
    GTEST_SKIP() << "pydicom is not installed (scripts/setup.sh installs it)";
  ASSERT_EQ(written, 0) << output;
  const auto saysAll = [](const std::string& text) {
    return text.find("The slice spacing was uneven") != std::string::npos &&
           text.find("gantry tilt of 18.5 degrees") != std::string::npos;
  };
  const auto offerReformat = [](bool on) {
    ZenaraDental::VoruzoParamMPR reformat;
    reformat.Load(wxString());
    for (auto& device : reformat.m_activation) device.second = on;
    reformat.Save(wxString());
  };
  struct Off {
    std::function<void(bool)> set;
    ~Off() {
      set(false);
      guitest::SaveLengthUnit(0);
    }
  } off{offerReformat};

  for (const bool atTheStart : {true, false}) {
    SCOPED_TRACE(atTheStart ? "given at the start, in inches" : "through the start dialog");
    guitest::SaveLengthUnit(atTheStart ? 2 : 0);
    // The spacing's lengths, a few millimetres, read in mils under the inch unit.
    const auto inTheUnit = [atTheStart](const std::string& text) {
      const bool mils = text.find(" mil") != std::string::npos, mm = text.find(" mm") != std::string::npos;
      return atTheStart ? mils && !mm : mm && !mils;
    };
    guitest::StatusRecorder messages;
    if (!atTheStart) {
      ASSERT_TRUE(LoadShown(series));
    } else {
      // As the program opens a series given at its start; the reformat step, where the series'
      // device has it, skipped.
      offerReformat(true);
      wxTimer skipper;
      skipper.Bind(wxEVT_TIMER, [&skipper](wxTimerEvent&) {
        for (wxWindow* top : wxTopLevelWindows)
          if (auto* dialog = dynamic_cast<PatientDialog*>(top);
              dialog && dialog->IsModal() && dialog->GetState() == PatientDialog::Reformat)
            for (wxWindow* child : dialog->GetChildren())
              if (child->GetLabel() == "Skip" && child->IsEnabled()) {
                skipper.Stop();
                guitest::Click(child);
                return;
              }
      });
      skipper.Start(300);
      EXPECT_TRUE(Voruzo::AppManager::Get()->ShowPatientDialog(wxFileName::DirName(wxString::FromUTF8(series)),
                                                               wxFileName()));
      skipper.Stop();
      offerReformat(false);
    }
    ASSERT_TRUE(guitest::WaitUntil([this] { return ViewsRest(); }, 120));
    guitest::Sleep(1.0);
    guitest::Pump();
    ASSERT_FALSE(messages.texts.empty());
    EXPECT_EQ(messages.texts.back(), "Ready") << "no view said \"Ready\" after the note";
    EXPECT_TRUE(saysAll(StatusText())) << StatusText();
    EXPECT_TRUE(inTheUnit(StatusText())) << StatusText();
    Shot(std::string("tilted-series-note") + (atTheStart ? "-at-start-inches" : ""));

    // The user acts in a view: the bar moves on.
    ClickIn(kViewKindAxial, 0.5, 0.5);
    EXPECT_TRUE(guitest::WaitUntil([&] { return !saysAll(StatusText()); }, 10)) << StatusText();

    std::string information = "the patient dialog did not show", cut;
    WhenStartDialogShows([&](PatientDialog* dialog) {
      wxWindow* warning = GuiTestAccess::InformationWarning(*dialog);
      information = std::string(static_cast<wxStaticText*>(warning)->GetLabel().utf8_str());
      // Every line of it within its place, and its place within the dialog.
      const wxRect area(wxPoint(0, 0), dialog->GetClientSize());
      const wxRect rect(warning->GetPosition(), warning->GetSize());
      const wxSize best = warning->GetBestSize();
      if (!warning->IsShownOnScreen() || !area.Contains(rect) || rect.height < best.y || rect.width < best.x)
        cut = "shown at " + std::to_string(rect.x) + "," + std::to_string(rect.y) + " " +
              std::to_string(rect.width) + "x" + std::to_string(rect.height) + ", needs " +
              std::to_string(best.x) + "x" + std::to_string(best.y) + " in " + std::to_string(area.width) +
              "x" + std::to_string(area.height);
      guitest::SaveScreenshot(dialog, "tilted-series-information");
      guitest::Click(dialog->FindWindow(wxID_CANCEL));
    });
    guitest::Click(m_frame->GetInformationTool()->GetInformationButton());
    EXPECT_TRUE(saysAll(information)) << information;
    EXPECT_TRUE(inTheUnit(information)) << information;
    EXPECT_EQ(cut, "");
    m_dialog.reset();
    m_frame->ResetViewer();
    guitest::Pump();
  }
}

// A folder of the phantom's slices beside a CT slice of another series whose name sorts first, as
// a user meets it: opened by the folder, the start dialog names both series' volumes and opens
// neither; opened by one of the phantom's files, the phantom loads and the status bar names the
// other series' file left out.
TEST_F(StartDialogWindow, AFolderOfTwoSeriesNamesBothAndAFileOfItOpensItsOwn) {
  const std::string data = zdtest::TestDataDir();
  if (data.empty()) GTEST_SKIP() << "no shared test data";
  const std::string other = "/usr/lib/python3/dist-packages/pydicom/data/test_files/CT_small.dcm";
  if (!fs::exists(other)) GTEST_SKIP() << "pydicom's test files are not installed (" << other << ")";
  const std::string folder = zdtest::MakeTempDir() + "/two-series";
  fs::create_directories(folder);
  for (const auto& entry : fs::directory_iterator(data + "/ct-head-phantom-28"))
    if (entry.path().filename().string()[0] == 'I')
      fs::create_symlink(fs::canonical(entry.path()), folder + "/" + entry.path().filename().string());
  fs::copy_file(other, folder + "/A000.dcm");

  ASSERT_NO_FATAL_FAILURE(StartLoadingFolder(folder));
  PatientDialog* dialog = m_dialog.get();
  ASSERT_TRUE(guitest::WaitUntil(
      [dialog] { return dialog->GetState() == PatientDialog::Warning || dialog->GetResult() == wxID_OK; },
      180))
      << "state " << dialog->GetState();
  EXPECT_EQ(dialog->GetState(), PatientDialog::Warning) << "the folder was opened";
  EXPECT_NE(GuiTestAccess::WarningText(*dialog).Find(
                "The folder holds the volumes of 2 series (the slice A000.dcm, the 28 files I10 to I90); "
                "choose a file of the one to open, or put each series in a folder of its own."),
            wxNOT_FOUND)
      << GuiTestAccess::WarningText(*dialog);
  guitest::SaveScreenshot(dialog, "start-dialog-two-series");
  m_dialog.reset();
  m_frame->ResetViewer();
  guitest::Pump();

  ASSERT_TRUE(LoadShown(folder + "/I10"));
  ASSERT_TRUE(guitest::WaitUntil([this] { return ViewsRest(); }, 120));
  guitest::Pump();
  EXPECT_NE(StatusText().find("1 file(s) of the series' folder are of another series and were left out: "
                              "A000.dcm."),
            std::string::npos)
      << StatusText();
  EXPECT_EQ(m_frame->GetInformationTool()->GetNameText()->GetLabel(), "HEAD");
}

// The xml files of a folder, by name.
std::set<std::string> XmlFiles(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().extension() == ".xml") names.insert(entry.path().filename().string());
  return names;
}

// An analysis belongs to its series whatever its files are called: the phantom's series with a
// distance drawn and kept under ".dcm" names opens with it under the phantom's own names ("I10"...)
// and as a patient disc names it ("IM000001"... beside a DICOMDIR), and no other analysis is
// written beside the case's own.
TEST_F(StartDialogWindow, ASeriesOpensWithItsAnalysisWhateverItsFilesAreCalled) {
  const std::string phantom = zdtest::TestDataDir();
  if (phantom.empty()) GTEST_SKIP() << "no shared test data";
  std::vector<fs::path> slices;
  for (const auto& entry : fs::directory_iterator(phantom + "/ct-head-phantom-28"))
    if (entry.path().filename().string()[0] == 'I') slices.push_back(entry.path());
  std::sort(slices.begin(), slices.end());
  ASSERT_EQ(slices.size(), 28u);
  const std::string root = zdtest::MakeTempDir();
  const auto linked = [&](const std::string& name, const std::function<std::string(size_t)>& fileName) {
    const std::string folder = root + "/" + name;
    fs::create_directories(folder);
    for (size_t i = 0; i < slices.size(); ++i) fs::create_symlink(slices[i], folder + "/" + fileName(i));
    return folder;
  };
  const std::string named = linked("named", [&](size_t i) { return slices[i].filename().string() + ".dcm"; });

  // The case: a distance in the axial view, kept as the session ends.
  ASSERT_TRUE(LoadShown(named));
  const auto green = [this] {
    std::vector<unsigned char> rgb;
    int w = 0, h = 0;
    return Capture(kViewKindAxial, rgb, w, h) ? guitest::CountColour(rgb, 0, 255, 0) : -1;
  };
  const int before = green();
  ChooseMode(Voruzo::kModeMeasure, 0);
  ClickIn(kViewKindAxial, 0.3, 0.55);
  ClickIn(kViewKindAxial, 0.7, 0.55);
  ASSERT_TRUE(guitest::WaitUntil([this] { return Rows(Voruzo::kGroupMeasure) == 1; }, 10));
  ASSERT_TRUE(guitest::WaitUntil([&] { return green() > before + 100; }, 10)) << green() << " of " << before;
  const int drawn = green();
  m_dialog.reset();
  m_frame->ResetViewer();
  guitest::Pump();
  const std::set<std::string> analyses = XmlFiles(named);
  ASSERT_FALSE(analyses.empty());

  const struct {
    const char* form;
    std::function<std::string(size_t)> fileName;
    bool directory;
  } forms[] = {
      {"device", [&](size_t i) { return slices[i].filename().string(); }, false},
      {"disc",
       [](size_t i) {
         char name[16];
         std::snprintf(name, sizeof name, "IM%06zu", i + 1);
         return std::string(name);
       },
       true},
  };
  for (const auto& form : forms) {
    SCOPED_TRACE(form.form);
    const std::string folder = linked(form.form, form.fileName);
    for (const std::string& file : analyses) fs::copy_file(named + "/" + file, folder + "/" + file);
    if (form.directory) {
      std::vector<std::string> command = {"dcmmkdir", "--invent", "--output-file", folder + "/DICOMDIR",
                                          "--input-directory", folder};
      for (size_t i = 0; i < slices.size(); ++i) command.push_back(form.fileName(i));
      std::string output;
      ASSERT_EQ(guitest::RunProcess(command, &output), 0) << output;
    }
    ASSERT_TRUE(LoadShown(folder));
    EXPECT_TRUE(guitest::WaitUntil([this] { return Rows(Voruzo::kGroupMeasure) == 1; }, 20))
        << Rows(Voruzo::kGroupMeasure) << " measures listed";
    EXPECT_TRUE(guitest::WaitUntil([&] { return green() > before + drawn / 2 - before / 2; }, 10))
        << "the distance is not drawn: " << green() << " green pixels, " << drawn << " with it";
    Shot(std::string("start-dialog-analysis-") + form.form);
    m_dialog.reset();
    m_frame->ResetViewer();
    guitest::Pump();
    EXPECT_EQ(XmlFiles(folder), analyses) << "another analysis beside the case's own";
  }
}

// A patient's disc as media tools write it (pydicom's file-set of the phantom: its DICOMDIR beside
// PT000000/ST000000/SE000000/IM...), one of its images gone. Chosen in the start dialog's tree
// and opened by a double click as a user does, the DICOMDIR opens the series it lists: the patient
// page names the file that is missing, and the volume loads with that note on the status bar.
TEST_F(StartDialogWindow, ANestedDicomDirOpensTheSeriesItListsAndNamesTheFileMissing) {
  std::string why;
  const std::string dicomdir = guitest::PhantomFileSet({"--missing", "3"}, why);
  if (dicomdir.empty()) GTEST_SKIP() << why;
  const std::string missing = "PT000000\\ST000000\\SE000000\\IM000003";
  m_dialog.reset(new PatientDialog(m_frame));
  PatientDialog* dialog = m_dialog.get();
  dialog->Initialize(wxFileName(), wxFileName());
  dialog->Show();
  ASSERT_TRUE(guitest::WaitUntil([dialog] { return dialog->IsShownOnScreen(); }, 10));
  dialog->SelectPath(wxString::FromUTF8(dicomdir));
  auto* tree = dynamic_cast<wxGenericDirCtrl*>(dialog->FindWindow("treeCtrl"));
  ASSERT_NE(tree, nullptr);
  ASSERT_EQ(tree->GetPath().utf8_string(), dicomdir);
  EXPECT_TRUE(dialog->FindWindow(wxID_OK)->IsEnabled());
  EXPECT_NE(dialog->GetChoiceHint()->GetLabel().Find("DICOMDIR"), wxNOT_FOUND) << dialog->GetChoiceHint()->GetLabel();
  guitest::SaveScreenshot(dialog, "start-dialog-nested-dicomdir-chosen");
  ASSERT_TRUE(DoubleClickSelectedRow(tree));
  ASSERT_TRUE(guitest::WaitUntil([&] { return dialog->GetState() != PatientDialog::FileChoice; }, 60));
  ASSERT_EQ(dialog->GetState(), PatientDialog::Analyses) << GuiTestAccess::WarningText(*dialog);
  EXPECT_EQ(dialog->GetPatientInformation().texts[MedicalObjectInfo::kPatient], "HEAD");
  auto* warning = static_cast<wxStaticText*>(GuiTestAccess::InformationWarning(*dialog));
  EXPECT_TRUE(warning->IsShownOnScreen());
  // (Wrapped to the dialog's width.)
  std::string said = warning->GetLabel().utf8_string();
  std::replace(said.begin(), said.end(), '\n', ' ');
  EXPECT_NE(said.find("because its file does not exist (" + missing + ")"), std::string::npos) << said;
  guitest::SaveScreenshot(dialog, "start-dialog-nested-dicomdir-patient");

  guitest::Click(dialog->FindWindow(wxID_OK));
  ASSERT_TRUE(guitest::WaitUntil([dialog] { return dialog->GetResult() == wxID_OK || dialog->GetState() == PatientDialog::Warning; }, 180))
      << "state " << dialog->GetState();
  ASSERT_EQ(dialog->GetResult(), wxID_OK) << GuiTestAccess::WarningText(*dialog);
  ASSERT_TRUE(guitest::WaitUntil([this] { return ViewsRest(); }, 120));
  EXPECT_TRUE(WaitLit(kViewKind3D, 0.05, 90)) << "the head in the 3D view";
  guitest::Pump();
  // What the load changed, then the file missing.
  const std::string status = StatusText();
  EXPECT_LT(status.find("1 slice(s) missing from the series."), status.find(missing)) << status;
  EXPECT_NE(status.find(missing), std::string::npos) << status;
  EXPECT_EQ(m_frame->GetInformationTool()->GetNameText()->GetLabel(), "HEAD");
  Shot("nested-dicomdir-loaded");
}

// A disc whose DICOMDIR lists the volumes of two series, given as at the program's start (as the
// run command gives its argument): the start dialog names each series, with a file of it, opens
// neither and says so on standard error as well (nobody is at the screen); OK goes back to the
// file choice at the DICOMDIR, and the file named for the second series opens that series.
TEST_F(StartDialogWindow, ADicomDirOfTwoSeriesNamesEachAndAFileNamedOpensItsSeries) {
  std::string why;
  const std::string dicomdir = guitest::PhantomFileSet({"--copies", "2"}, why);
  if (dicomdir.empty()) GTEST_SKIP() << why;
  const std::string folder = fs::path(dicomdir).parent_path().string();
  const std::string second = folder + "/PT000000/ST000000/SE000001/IM000000";
  const std::string refusal =
      "The DICOMDIR '" + dicomdir +
      "' lists the volumes of 2 series; open a file of the one to open:\n"
      "series 201 \"STD BRAIN 5MM\", 28 images, from PT000000/ST000000/SE000000/IM000000\n"
      "series 202 \"Copy 1\", 28 images, from PT000000/ST000000/SE000001/IM000000";
  std::string shown, treeAfterOk, steps;
  WhenStartDialogShows([&](PatientDialog* dialog) {
    shown = GuiTestAccess::WarningText(*dialog).utf8_string();
    guitest::SaveScreenshot(dialog, "start-dialog-dicomdir-two-series");
    if (dialog->GetState() != PatientDialog::Warning) {
      steps = "not refused: state " + std::to_string(dialog->GetState());
      guitest::Click(dialog->FindWindow(wxID_CANCEL));
      return;
    }
    guitest::Click(dialog->FindWindow(wxID_OK));
    guitest::WaitUntil([dialog] { return dialog->GetState() == PatientDialog::FileChoice; }, 10);
    treeAfterOk = GuiTestAccess::TreePath(*dialog).utf8_string();
    // As the refusal says: a file of the series to open.
    dialog->SelectPath(wxString::FromUTF8(second));
    guitest::Click(dialog->FindWindow(wxID_OK));
    if (!guitest::WaitUntil([dialog] { return dialog->GetState() == PatientDialog::Analyses; }, 60)) {
      steps = "the second series' file was not checked: " + GuiTestAccess::WarningText(*dialog).utf8_string();
      guitest::Click(dialog->FindWindow(wxID_CANCEL));
      return;
    }
    guitest::Click(dialog->FindWindow(wxID_OK));
  });
  guitest::StandardErrorCapture errors;
  const bool opened = Voruzo::AppManager::Get()->ShowPatientDialog(wxFileName(wxString::FromUTF8(dicomdir)), wxFileName());
  const std::string printed = errors.Stop();
  EXPECT_EQ(steps, "");
  EXPECT_EQ(shown, refusal);
  EXPECT_NE(printed.find("Warning: " + refusal), std::string::npos) << printed;
  EXPECT_EQ(treeAfterOk, dicomdir) << "the tree does not stand on the DICOMDIR opened";
  EXPECT_TRUE(opened) << "the second series' file did not open";
  ASSERT_TRUE(guitest::WaitUntil([this] { return ViewsRest(); }, 120));
  EXPECT_EQ(Voruzo::AppManager::Get()->GetObjectName(), second);
}

// The program started on such a DICOMDIR with nobody at the screen, as scripts start it: the
// start dialog's refusal is on standard error, where the script reads why nothing opened.
TEST_F(StartDialogWindow, TheProgramGivenADicomDirOfTwoSeriesSaysWhyOnStandardError) {
#ifndef ZD_PROGRAM
  GTEST_SKIP() << "built without the program";
#else
  std::string why;
  const std::string dicomdir = guitest::PhantomFileSet({"--copies", "2"}, why);
  if (dicomdir.empty()) GTEST_SKIP() << why;
  const std::string root = zdtest::MakeTempDir();
  for (const char* folder : {"config", "data", "cache", "runtime", "home"}) fs::create_directories(root + "/" + folder);
  fs::permissions(root + "/runtime", fs::perms::owner_all, fs::perm_options::replace);
  const pid_t pid = guitest::StartProcess(
      {ZD_PROGRAM, dicomdir}, root + "/out.txt",
      {"HOME=" + root + "/home", "XDG_CONFIG_HOME=" + root + "/config", "XDG_DATA_HOME=" + root + "/data",
       "XDG_CACHE_HOME=" + root + "/cache", "XDG_RUNTIME_DIR=" + root + "/runtime",
       "ZD_MACHINE_CONFIG_DIR=" + root + "/machine", "ZD_NONINTERACTIVE=1", "ASAN_OPTIONS=detect_leaks=0"},
      root + "/err.txt");
  ASSERT_GT(pid, 0);
  const std::string expected = "Warning: The DICOMDIR '" + dicomdir +
                               "' lists the volumes of 2 series; open a file of the one to open:\nseries 201";
  const bool said = guitest::WaitUntil(
      [&] { return zdtest::ReadFileBytes(root + "/err.txt").find(expected) != std::string::npos; }, 120);
  // The dialog waits for its OK: the program is ended here.
  int status = 0;
  const bool ended = guitest::WaitForProcess(pid, 0, &status);
  EXPECT_TRUE(said) << zdtest::ReadFileBytes(root + "/err.txt");
  EXPECT_FALSE(ended) << "the program ended by itself with status " << status;
#endif
}

// A folder holding two whole stacks of two series is refused under a heading that calls no file
// invalid, and OK goes back to the file choice with the tree on that folder; a series whose slices
// are damaged keeps the heading that says so.
TEST_F(StartDialogWindow, ARefusalOfTheChoiceCallsNoFileInvalidAndTheTreeStandsOnTheFolder) {
  std::string why;
  const std::string dicomdir = guitest::PhantomFileSet({"--copies", "2"}, why);
  if (dicomdir.empty()) GTEST_SKIP() << why;
  const std::string root = zdtest::MakeTempDir();
  const std::string stacks = root + "/two-stacks", damaged = root + "/damaged";
  fs::create_directories(stacks);
  fs::create_directories(damaged);
  const std::string study = fs::path(dicomdir).parent_path().string() + "/PT000000/ST000000";
  for (const char* series : {"SE000000", "SE000001"})
    for (const auto& entry : fs::directory_iterator(study + "/" + series)) {
      const std::string name = std::string(series) + "-" + entry.path().filename().string();
      fs::create_symlink(entry.path(), stacks + "/" + name);
      if (std::string(series) == "SE000000") fs::copy_file(entry.path(), damaged + "/" + name);
    }
  // Slices whose Rows their pixel data cannot hold: the check reads headers only, the load finds
  // the pixels short.
  std::vector<std::string> modify = {"dcmodify", "-nb", "-m", "(0028,0010)=600"};
  for (const auto& entry : fs::directory_iterator(damaged)) modify.push_back(entry.path().string());
  std::string output;
  ASSERT_EQ(guitest::RunProcess(modify, &output), 0) << output;
  const struct {
    std::string folder;
    const char* heading;
    const char* shot;
  } cases[] = {
      {stacks, "Can't load the volume.\nThe folder holds the volumes of 2 series", "start-dialog-two-stacks"},
      {damaged, "Invalid DICOM file : Can't load the volume.\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    ASSERT_NO_FATAL_FAILURE(StartLoadingFolder(c.folder));
    PatientDialog* dialog = m_dialog.get();
    ASSERT_TRUE(guitest::WaitUntil(
        [dialog] { return dialog->GetState() == PatientDialog::Warning || dialog->GetResult() == wxID_OK; }, 180))
        << "state " << dialog->GetState();
    ASSERT_EQ(dialog->GetState(), PatientDialog::Warning) << "the folder was opened";
    const std::string text = GuiTestAccess::WarningText(*dialog).utf8_string();
    EXPECT_EQ(text.rfind(c.heading, 0), 0u) << text;
    if (c.shot[0]) guitest::SaveScreenshot(dialog, c.shot);
    guitest::Click(dialog->FindWindow(wxID_OK));
    ASSERT_TRUE(guitest::WaitUntil([dialog] { return dialog->GetState() == PatientDialog::FileChoice; }, 10));
    std::error_code error;
    EXPECT_TRUE(fs::equivalent(GuiTestAccess::TreePath(*dialog).utf8_string(), c.folder, error))
        << "the tree stands on " << GuiTestAccess::TreePath(*dialog) << ", not on " << c.folder;
    m_dialog.reset();
    m_frame->ResetViewer();
    guitest::Pump();
  }
}

}  // namespace

// The start dialog's file choice as a user goes through it: a double click on a file of the
// series in the tree opens it as OK does; the patient page's "Open..." shows the tree at the
// volume just chosen; Escape goes back to the patient page, and from there closes the dialog.
TEST_F(StartDialogWindow, ADoubleClickOpensAFileOpenStartsAtTheVolumeAndEscapeGoesBackAStepAtATime) {
  const std::string demo = guitest::DemoHeadSeries();
  if (demo.empty()) GTEST_SKIP() << "the demo head CT is not available";
  std::vector<std::string> slices;
  for (const auto& entry : std::filesystem::directory_iterator(demo))
    if (entry.path().extension() == ".dcm") slices.push_back(entry.path().string());
  ASSERT_FALSE(slices.empty());
  std::sort(slices.begin(), slices.end());
  auto dialog = std::make_unique<PatientDialog>(m_frame);
  dialog->Initialize(wxFileName(), wxFileName());
  dialog->Show();
  ASSERT_TRUE(guitest::WaitUntil([&] { return dialog->IsShownOnScreen(); }, 10));
  dialog->SelectPath(wxString::FromUTF8(slices.front()));
  auto* tree = dynamic_cast<wxGenericDirCtrl*>(dialog->FindWindow("treeCtrl"));
  ASSERT_NE(tree, nullptr);
  ASSERT_TRUE(DoubleClickSelectedRow(tree));
  ASSERT_TRUE(guitest::WaitUntil([&] { return dialog->GetState() == PatientDialog::Analyses; }, 30))
      << "a double click on " << slices.front() << " left the dialog in state " << dialog->GetState();

  wxWindow* open = dialog->FindWindow(wxID_OPEN);
  ASSERT_NE(open, nullptr);
  guitest::Click(open);
  ASSERT_TRUE(guitest::WaitUntil([&] { return dialog->GetState() == PatientDialog::FileChoice; }, 10));
  std::error_code error;
  const std::filesystem::path shown(std::string(tree->GetPath().utf8_str()));
  EXPECT_TRUE(std::filesystem::equivalent(shown, slices.front(), error) ||
              std::filesystem::equivalent(shown, demo, error))
      << "the tree stands at " << shown << ", not at the volume " << slices.front();

  wxUIActionSimulator sim;
  sim.Char(WXK_ESCAPE);
  ASSERT_TRUE(guitest::WaitUntil([&] { return dialog->GetState() == PatientDialog::Analyses; }, 10))
      << "Escape left the file choice in state " << dialog->GetState();
  sim.Char(WXK_ESCAPE);
  EXPECT_TRUE(guitest::WaitUntil([&] { return !dialog->IsShown(); }, 10))
      << "Escape on the patient page did not close the dialog (state " << dialog->GetState() << ")";
  EXPECT_EQ(dialog->GetResult(), wxID_CANCEL);
}
