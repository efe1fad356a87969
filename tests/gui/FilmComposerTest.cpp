// The film composer: found through the machine configuration, its template folder and the
// print-template look-up of a layout, its XML command file, and its start with that file, which
// is removed once the composer has ended; a composer that cannot be started is a failure.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <wx/filename.h>
#include <wx/xml/xml.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "DemoHeadWindow.h"
#include "GuiTestSupport.h"
#include "TestData.h"
#include "appcore/params/VoruzoParamExport.h"
#include "appcore/params/VoruzoParamTemplates.h"
#include "gui/settings/SettingsPageTemplates.h"
#include "appcore/snapshots/SnapshotManager.h"
#include "gui/canvas/VtkGLPanel.h"
#include "gui/printing/OverlaysXmlCreator.h"
#include "gui/printing/PrintHelper.h"
#include "gui/views/ViewKinds.h"
#include "appcore/access/AccessController.h"
#include "gui/tools/ToolExport.h"
#include "gui/views/ViewActions.h"
#include "widgets/advanced/ToggleButtonMultiMode.h"
#include "widgets/basics/Button.h"
#include "widgets/basics/ToggleButton.h"

#include <wx/frame.h>

namespace {

using VoruzoCore::PrintHelper;
namespace fs = std::filesystem;

// The machine configuration of a test: a "Tavimorandex" group, restored afterwards.
class ComposerMachine {
 public:
  explicit ComposerMachine(const std::string& group) {
    m_config.emplace("[Tavimorandex]\n" + group);
    PrintHelper::GetInstance()->LocateComposer();
  }
  ~ComposerMachine() {
    m_config.reset();
    PrintHelper::GetInstance()->LocateComposer();
  }

 private:
  std::optional<guitest::ScopedMachineConfig> m_config;
};

// A composer that writes its arguments, one a line, and a copy of its command file into `out`.
// The command file lands under its name whole (copied aside, then renamed): a test that waits for
// it to appear reads it at once.
std::string MakeComposer(const std::string& folder, const std::string& out) {
  const std::string path = folder + "/compose";
  std::ofstream(path) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << out
                      << "/args'\ncp \"${2#--CommandFile=}\" '" << out << "/command.part' && mv '" << out
                      << "/command.part' '" << out << "/command.xml'\n";
  chmod(path.c_str(), 0755);
  return path;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(FilmComposer, FoundThroughTheMachineConfiguration) {
  const std::string folder = zdtest::MakeTempDir();
  const std::string composer = MakeComposer(folder, folder);
  std::ofstream(folder + "/plain") << "not a program";
  struct Case {
    std::string group;
    bool available;
  };
  const Case cases[] = {
      {"InstallDir=" + folder + "/\nTarget=compose\n", true},
      // The last part of a folder without its separator is the name that "Target" replaces.
      {"InstallDir=" + folder + "/old-name\nTarget=compose\n", true},
      {"InstallDir=" + folder + "/\n", false},
      {"Target=compose\n", false},
      {"InstallDir=" + folder + "/\nTarget=plain\n", false},  // not executable
      {"InstallDir=" + folder + "/\nTarget=missing\n", false},
  };
  for (const Case& c : cases) {
    ComposerMachine machine(c.group);
    EXPECT_EQ(PrintHelper::GetInstance()->IsAvailable(), c.available) << c.group;
    EXPECT_EQ(VoruzoViewActions::Get()->IsFilmComposerAvailable(), c.available) << c.group;
    if (c.available) {
      EXPECT_EQ(PrintHelper::GetInstance()->GetComposerPath(), composer);
    }
  }
}

TEST(FilmComposer, TemplatesOfItsFolderAndOfALayout) {
  ZD_REQUIRE_DISPLAY();  // the user's settings go to the test run's folder
  const std::string templates = zdtest::MakeTempDir();
  fs::create_directories(templates + "/sub");
  std::ofstream(templates + "/A4.rpt") << "r";
  std::ofstream(templates + "/A4.xml") << "x";
  std::ofstream(templates + "/Film.xml") << "x";
  ComposerMachine machine("TemplateDir=" + templates + "\n");
  EXPECT_EQ(PrintHelper::GetTemplateDir(), templates + "/");
  std::vector<std::string> files;
  ASSERT_TRUE(PrintHelper::ListTemplates(files));
  EXPECT_EQ(files, (std::vector<std::string>{templates + "/A4.rpt", templates + "/A4.xml",
                                             templates + "/Film.xml"}));

  ZenaraDental::VoruzoParamTemplates user;
  user.SetDefaults();
  user.m_printTemplates["4 Views"] = "A4";
  user.m_printTemplates["Single View"] = "Film";
  user.m_printTemplates["Implants"] = "Gone";
  ASSERT_TRUE(user.Save(wxString()));
  EXPECT_EQ(VoruzoViewActions::FindPrintTemplate("4 Views"), templates + "/A4.rpt");
  EXPECT_EQ(VoruzoViewActions::FindPrintTemplate("Single View"), templates + "/Film.xml");
  EXPECT_EQ(VoruzoViewActions::FindPrintTemplate("Implants"), "");
  EXPECT_EQ(VoruzoViewActions::FindPrintTemplate("No such layout"), "");
  // The preferences offer what printing finds: each name once, no other file.
  std::ofstream(templates + "/notes.txt") << "n";
  wxArrayString offered;
  VoruzoSettingsPageTemplates::ListPrintTemplates(offered);
  EXPECT_EQ(std::vector<wxString>(offered.begin(), offered.end()), (std::vector<wxString>{"A4", "Film"}));
  ZenaraDental::VoruzoParamTemplates defaults;
  defaults.SetDefaults();
  defaults.Save(wxString());
}

TEST(FilmComposer, CommandFileListsTemplateScreenshotsAndRegister) {
  const std::string folder = zdtest::MakeTempDir();
  VoruzoCore::SnapshotManager::GetInstance()->Clear(false);
  const VoruzoCore::ScreenshotFileMap results = {{folder + "/b.dcm", folder + "/b.xml"},
                                                 {folder + "/a & \"1\".dcm", folder + "/a.xml"}};
  const std::string command = folder + "/command.xml";
  ASSERT_TRUE(PrintHelper::WriteCommandFile(command, "/templates/A4.rpt", results));
  wxXmlDocument document;
  ASSERT_TRUE(document.Load(wxString::FromUTF8(command)));
  EXPECT_EQ(document.GetVersion(), "2.0");
  const wxXmlNode* root = document.GetRoot();
  EXPECT_EQ(root->GetName(), "TavimorandexCommand");
  EXPECT_EQ(root->GetAttribute("version"), "1.0");
  const wxXmlNode* node = root->GetChildren();
  ASSERT_TRUE(node);
  EXPECT_EQ(node->GetName(), "template");
  EXPECT_EQ(node->GetAttribute("path"), "/templates/A4.rpt");
  EXPECT_EQ(node->GetAttribute("deleteImageFiles"), "true");
  node = node->GetNext();
  ASSERT_TRUE(node);
  EXPECT_EQ(node->GetName(), "screenshots");
  std::vector<std::string> listed;
  for (const wxXmlNode* shot = node->GetChildren(); shot; shot = shot->GetNext())
    listed.push_back(std::string(shot->GetAttribute("dcmfile").utf8_str()) + "|" +
                     std::string(shot->GetAttribute("overlayfile").utf8_str()));
  EXPECT_EQ(listed, (std::vector<std::string>{folder + "/a & \"1\".dcm|" + folder + "/a.xml",
                                              folder + "/b.dcm|" + folder + "/b.xml"}));
  node = node->GetNext();
  ASSERT_TRUE(node);
  EXPECT_EQ(node->GetName(), "imagegallery");
  ASSERT_TRUE(node->GetChildren());
  EXPECT_EQ(node->GetChildren()->GetName(), "ScreenShots");
  EXPECT_EQ(node->GetChildren()->GetChildren(), nullptr) << "an empty register";
  // One element a line, indented one space a level.
  EXPECT_NE(ReadAll(command).find("\n <screenshots>\n  <screenshot "), std::string::npos)
      << ReadAll(command);
}

TEST(FilmComposer, StartedWithItsCommandFileWhichGoesWhenItEnds) {
  ZD_REQUIRE_DISPLAY();  // the composer's end arrives through the event loop
  const std::string folder = zdtest::MakeTempDir();
  const std::string out = zdtest::MakeTempDir();
  MakeComposer(folder, out);
  ComposerMachine machine("InstallDir=" + folder + "/\nTarget=compose\n");
  ASSERT_TRUE(PrintHelper::GetInstance()->IsAvailable());
  const std::string tricky = folder + "/it's a \"view\"; rm -rf x.dcm";
  const VoruzoCore::ScreenshotFileMap results = {{tricky, tricky + ".xml"}};
  ASSERT_TRUE(PrintHelper::GetInstance()->LaunchComposer("/t/A4.rpt", results));
  ASSERT_TRUE(guitest::WaitUntil([&] { return fs::exists(out + "/command.xml"); }, 20));
  const std::string args = ReadAll(out + "/args");
  const size_t line = args.find('\n');
  ASSERT_NE(line, std::string::npos);
  EXPECT_EQ(args.substr(0, 11), "--Language=");
  const std::string commandArg = args.substr(line + 1, args.find('\n', line + 1) - line - 1);
  ASSERT_EQ(commandArg.rfind("--CommandFile=", 0), 0u) << args;
  const std::string commandFile = commandArg.substr(14);
  EXPECT_NE(ReadAll(out + "/command.xml").find("rm -rf x.dcm"), std::string::npos);
  // The command file goes once the composer has ended.
  EXPECT_TRUE(guitest::WaitUntil([&] { return !fs::exists(commandFile); }, 20)) << commandFile;
}

TEST(FilmComposer, AComposerThatCannotStartIsAFailureAndLeavesNoFile) {
  const std::string folder = zdtest::MakeTempDir();
  const std::string out = zdtest::MakeTempDir();
  const std::string composer = MakeComposer(folder, out);
  ComposerMachine machine("InstallDir=" + folder + "/\nTarget=compose\n");
  ASSERT_TRUE(PrintHelper::GetInstance()->IsAvailable());
  fs::remove(composer);  // removed since start-up
  const fs::path temp = fs::temp_directory_path();
  auto commandFiles = [&] {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(temp))
      count += entry.path().filename().string().rfind("composer", 0) == 0;
    return count;
  };
  const int before = commandFiles();
  EXPECT_FALSE(PrintHelper::GetInstance()->LaunchComposer("/t/A4.rpt", {{"/a.dcm", "/a.xml"}}));
  EXPECT_EQ(commandFiles(), before);
  // Nothing to print, or no template: no start either.
  VoruzoCore::ScreenshotFileMap results;
  double matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  EXPECT_FALSE(PrintHelper::GetInstance()->PrintImages("", folder, nullptr, matrix, 0, "/t/A4.rpt",
                                                       results, false));
  EXPECT_TRUE(results.empty());
}

TEST(FilmComposer, TheExportPanelOffersItExactlyWhenConfiguredAndElseTheViewsPrint) {
  ZD_REQUIRE_DISPLAY();
  VoruzoCore::AccessController::GetInstance()->SetMode(VoruzoCore::kAccessAdvanced);
  const std::string folder = zdtest::MakeTempDir();
  MakeComposer(folder, folder);
  auto* frame = new wxFrame(nullptr, wxID_ANY, "export");
  for (const bool configured : {true, false}) {
    ComposerMachine machine(configured ? "InstallDir=" + folder + "/\nTarget=compose\n"
                                       : std::string());
    const Voruzo::ExportPrograms programs = Voruzo::ExportPrograms::Installed();
    EXPECT_EQ(programs.filmComposer, configured);
    EXPECT_TRUE(programs.printing);
    auto* panel = new Voruzo::ToolExport(frame, programs);
    if (configured) {
      ASSERT_TRUE(panel->GetPrintButton());
      // Without a volume the button says what it waits for.
      EXPECT_EQ(panel->GetPrintButton()->GetToolTipText(), "Launch the Tavimorandex\nOpen a volume first.");
      EXPECT_FALSE(panel->GetPrintToggle());
      EXPECT_TRUE(panel->GetSlicingToolButton());
    } else {
      EXPECT_FALSE(panel->GetPrintButton());
      ASSERT_TRUE(panel->GetPrintToggle());
      ASSERT_TRUE(panel->GetPrintToggle()->m_toggle);
      EXPECT_EQ(panel->GetPrintToggle()->m_toggle->GetToolTipText(), "Print view\nOpen a volume first.");
      EXPECT_FALSE(panel->GetSlicingToolButton());
      // Nothing to print before a volume is there.
      EXPECT_FALSE(panel->GetPrintToggle()->m_toggle->IsEnabled());
    }
  }
  // The screen shot folder: none to open before a volume is there, unless an export folder is
  // set in the preferences.
  for (const bool exportFolder : {false, true}) {
    ZenaraDental::VoruzoParamExport settings;
    settings.Load(wxString());
    settings.m_useDirectory = exportFolder;
    settings.m_directory = wxFileName::DirName(wxString::FromUTF8(folder));
    settings.Save(wxString());
    auto* panel = new Voruzo::ToolExport(frame, Voruzo::ExportPrograms::Installed());
    ASSERT_TRUE(panel->GetFolderButton());
    EXPECT_EQ(panel->GetFolderButton()->IsEnabled(), exportFolder);
    if (!exportFolder) {
      EXPECT_EQ(panel->GetFolderButton()->GetToolTipText(), "Open the screen shot directory\nOpen a volume first.");
    }
  }
  {
    ZenaraDental::VoruzoParamExport settings;
    settings.Load(wxString());
    settings.m_useDirectory = false;
    settings.Save(wxString());
  }
  frame->Destroy();
  guitest::Pump();
}

// The demo head in the window with a composer configured before the window is made, as the
// machine configuration of a clinic would have it.
class ComposerWindow : public guitest::DemoHeadWindow {
 protected:
  void SetUp() override {
    ZD_REQUIRE_DISPLAY();
    m_templates = zdtest::MakeTempDir();
    m_out = zdtest::MakeTempDir();
    const std::string folder = zdtest::MakeTempDir();
    MakeComposer(folder, m_out);
    // The layout's template under the name the default template choices give it.
    std::ofstream(m_templates + "/A4 black - 1to1 - 4views.rpt") << "template";
    m_machine = std::make_unique<ComposerMachine>("InstallDir=" + folder + "/\nTarget=compose\n" +
                                                  "TemplateDir=" + m_templates + "\n");
    guitest::DemoHeadWindow::SetUp();
  }
  void TearDown() override {
    guitest::DemoHeadWindow::TearDown();
    m_machine.reset();
  }

  std::string m_templates, m_out;
  std::unique_ptr<ComposerMachine> m_machine;
};

TEST_F(ComposerWindow, ThePrintButtonHandsTheViewsCapturesAndTheLayoutsTemplateToTheComposer) {
  const std::string demo = guitest::DemoHeadSeries();
  if (demo.empty()) GTEST_SKIP() << "the demo head CT is not available";
  ASSERT_TRUE(LoadShown(demo));
  auto* panel = guitest::FindChild<Voruzo::ToolExport>(m_frame);
  ASSERT_NE(panel, nullptr);
  ASSERT_NE(panel->GetPrintButton(), nullptr) << "the composer is configured";
  ASSERT_TRUE(guitest::WaitUntil([panel] { return panel->GetPrintButton()->IsEnabled(); }, 10));
  VoruzoCore::SnapshotManager::GetInstance()->Clear(false);

  guitest::Click(panel->GetPrintButton());
  ASSERT_TRUE(guitest::WaitUntil([&] { return fs::exists(m_out + "/command.xml"); }, 60))
      << "the composer was not started";
  wxXmlDocument command;
  ASSERT_TRUE(command.Load(wxString::FromUTF8(m_out + "/command.xml")));
  const wxXmlNode* node = command.GetRoot()->GetChildren();
  ASSERT_TRUE(node);
  EXPECT_EQ(node->GetAttribute("path"), wxString::FromUTF8(m_templates + "/A4 black - 1to1 - 4views.rpt"));
  node = node->GetNext();
  ASSERT_TRUE(node);
  // One multi-frame file per view kind of the layout, each with its side-car beside it.
  int files = 0;
  for (const wxXmlNode* shot = node->GetChildren(); shot; shot = shot->GetNext()) {
    const std::string dicom(shot->GetAttribute("dcmfile").utf8_str());
    const std::string sideCar(shot->GetAttribute("overlayfile").utf8_str());
    EXPECT_TRUE(fs::exists(sideCar)) << sideCar;
    EXPECT_EQ(VoruzoCore::BuildFrameUids(dicom).size(), 1u) << dicom;
    EXPECT_EQ(fs::path(dicom).parent_path(), fs::path(sideCar).parent_path());
    ++files;
  }
  EXPECT_EQ(files, 4) << "axial, coronal, sagittal and 3D";
  // Started without waiting, its command file gone once it ended.
  const std::string args = ReadAll(m_out + "/args");
  const size_t at = args.find("--CommandFile=");
  ASSERT_NE(at, std::string::npos) << args;
  const std::string commandFile = args.substr(at + 14, args.find('\n', at) - at - 14);
  EXPECT_TRUE(guitest::WaitUntil([&] { return !fs::exists(commandFile); }, 20)) << commandFile;
}

}  // namespace
