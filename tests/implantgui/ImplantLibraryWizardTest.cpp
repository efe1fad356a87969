// The library management wizard as a user runs it under Xvfb, against an update server on
// 127.0.0.1: a manufacturer added from the server and removed again, the personal library
// exported to a zip file read back; the options offered by what is installed and offered, and
// the buttons through a task.
#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/filepicker.h>
#include <wx/log.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <cctype>
#include <chrono>
#include <clocale>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>

#include "ImplantGuiTestAccess.h"
#include "ImplantManagerTestAccess.h"
#include "ImplantTestSupport.h"
#include "LocalServers.h"
#include "ShotSupport.h"
#include "TestData.h"
#include "WxTestEnvironment.h"
#include "appcore/constants/ProgramConstants.h"
#include "appcore/program/ProgramEvents.h"
#include "appcore/text/StringHelpers.h"
#include "common/ProgramPaths.h"
#include "implantgui/ImplantLibraryWizard.h"
#include "implantgui/LibraryWizardContext.h"
#include "implantgui/WizardPages.h"
#include "implants/files/LibraryFiles.h"
#include "implants/manager/ImplantManager.h"
#include "widgets/advanced/PanelList.h"
#include "widgets/basics/Button2.h"
#include "widgets/basics/CheckBox.h"
#include "widgets/basics/RadioButton.h"

namespace {

using namespace ZenaraDental;
using WidgetsTest::ClickAt;
using ZediduGUIFramework::Advanced::PanelList;
using WidgetsTest::Pump;
using WidgetsTest::PumpUntil;
namespace fs = std::filesystem;

void ClickMiddle(wxWindow* window) {
  const wxSize size = window->GetClientSize();
  ClickAt(window, wxPoint(size.x / 2, size.y / 2));
}

void ShootWindow(wxWindow* window, const std::string& name) {
  implantguitest::SaveWindowShot(window, name);
}

// update.xml offers Acme version 2 (3 MB) and Bolt version 2, which is installed already.
void MakeWizardServer(const std::string& root) {
  auto put = [&](const std::string& path, const std::string& text) {
    zdtest::WriteFileBytes(root + "/" + path, zdtest::ScrambleUpdateData(text, "k"));
  };
  put("update.xml",
      "<zedidu type=\"implantlibrary\" version=\"1.0\"><manufacturer name=\"Acme\" version=\"2\" "
      "size=\"3\"/><manufacturer name=\"Bolt\" version=\"2\"/></zedidu>");
  put("Acme/Acme_V_0.xml", zdtest::CatalogueText("Acme", "0", "Fix", {}));
  put("Acme/Acme_V_0/ImplList.xml", "<zedidu/>");
  put("Acme/Acme_V_1.xml", zdtest::CatalogueText("Acme", "1", "Fix", {"name=\"A1\" lenght=\"10\""}));
  put("Acme/Acme_V_1/ImplList.xml", "<zedidu/>");
  put("Acme/Acme_V_2.xml", zdtest::CatalogueText("Acme", "2", "Fix", {"name=\"A2\" lenght=\"11\""}));
  put("Acme/Acme_V_2/ImplList.xml", "<zedidu/>");
}

// While it lives, holds the manager's task (whose thread calls the observers) at its first report
// of a status beginning with `status` at `percent`, until released.
class HoldAtProgress : public ImplantObserver {
 public:
  HoldAtProgress(ImplantObservable& observable, std::string status, int percent)
      : m_observable(observable), m_status(std::move(status)), m_percent(percent) {
    m_observable.AddObserver(this);
  }
  // The task goes on, and the observable (which calls observers under its lock) lets go of
  // this one once the held report has returned.
  ~HoldAtProgress() override {
    Release();
    m_observable.RemoveObserver(this);
  }
  void OnImplantEvent(wxCommandEvent& event) override {
    if (event.GetEventType() != zdEVT_IMPLANT_WORK_PROGRESS || event.GetInt() != m_percent ||
        !event.GetString().StartsWith(wxString::FromUTF8(m_status)))
      return;
    std::unique_lock<std::mutex> lock(m_lock);
    m_released.wait_for(lock, std::chrono::seconds(30), [this] { return m_free; });
  }
  void Release() {
    {
      std::lock_guard<std::mutex> lock(m_lock);
      m_free = true;
    }
    m_released.notify_all();
  }

 private:
  ImplantObservable& m_observable;
  const std::string m_status;
  const int m_percent;
  std::mutex m_lock;
  std::condition_variable m_released;
  bool m_free = false;
};

class ImplantLibraryWizardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wxLog::EnableLogging(false);
    m_root = zdtest::MakeTempDir();
    MakeWizardServer(m_root);
    m_server = std::make_unique<zdtest::LocalServer>(zdtest::LocalServer::Kind::Http, m_root);
    ASSERT_GT(m_server->port(), 0) << "the local HTTP server did not start";
    m_library = zdtest::MakeTempDir() + "/Implant Library";
    fs::create_directories(m_library);
    zdtest::WriteFileBytes(m_library + "/.config", "[CONFIG]\nserver=" + m_server->url("http") +
                                                       "\nusername=implants\npassword=x\n");
    zdtest::WriteFileBytes(m_library + "/Bolt.xml",
                           zdtest::CatalogueText("Bolt", "2", "Screw", {"name=\"B1\" lenght=\"9\""}));
    m_manager = std::make_unique<CImplantManager>();
    ImplantManagerTestAccess::SetTransferTimeouts(*m_manager, 3, 3);
    ASSERT_TRUE(m_manager->SetLibraryPath(m_library));
    ASSERT_TRUE(m_manager->Initialize());
  }
  void TearDown() override {
    if (m_wizard) m_wizard->Destroy();
    Pump(20);
    m_manager.reset();
    m_server.reset();
    wxLog::EnableLogging(true);
  }
  wxImplantLibraryWizardDialog* Open() {
    m_wizard = new wxImplantLibraryWizardDialog(nullptr, wxID_ANY, "Implants Library Update");
    m_wizard->SetImplantManager(m_manager.get());
    m_wizard->Move(10, 10);
    m_wizard->Show();
    EXPECT_TRUE(PumpUntil([&] { return !m_wizard->IsAskingServer(); }, 15000));
    Pump(100);
    return m_wizard;
  }
  std::string Installed(const std::string& name) {
    std::map<std::string, std::string> all;
    m_manager->GetManufacturers(all);
    auto found = all.find(name);
    return found == all.end() ? "<none>" : found->second;
  }
  bool Finished() {
    return m_wizard->GetCancelButton()->IsEnabled() == false &&
           m_wizard->GetPreviousButton()->IsEnabled() && !m_manager->IsBusy();
  }
  // "Next >" then waits for the task's end.
  void NextAndWait() {
    ClickMiddle(m_wizard->GetNextButton());
    ASSERT_TRUE(PumpUntil([&] { return m_wizard->GetCurrentPage() == 5u; }));
    ASSERT_TRUE(PumpUntil([&] { return Finished(); }, 20000));
  }

  std::string m_root, m_library;
  std::unique_ptr<zdtest::LocalServer> m_server;
  std::unique_ptr<CImplantManager> m_manager;
  wxImplantLibraryWizardDialog* m_wizard = nullptr;
};

TEST_F(ImplantLibraryWizardTest, AddRemoveAndExportThroughTheManager) {
  Open();
  OptionsPanel* options = m_wizard->GetOptionsPage();
  // Acme is offered (Bolt is installed at the offered version); Bolt can be removed; nothing
  // personal to export.
  EXPECT_TRUE(options->GetOption(1)->IsEnabled());
  EXPECT_EQ(options->GetSelectedOption(), 1);
  EXPECT_TRUE(options->GetOption(2)->IsEnabled());
  EXPECT_FALSE(options->GetOption(4)->IsEnabled());
  EXPECT_FALSE(m_wizard->GetCancelButton()->IsEnabled());
  EXPECT_TRUE(m_wizard->GetOkButton()->IsEnabled());
  ShootWindow(m_wizard, "wizard-options");

  ClickMiddle(m_wizard->GetNextButton());
  ASSERT_EQ(m_wizard->GetCurrentPage(), 1u);
  auto* row = dynamic_cast<ManufacturerPanel*>(m_wizard->GetAddPage()->GetList()->GetItem(0));
  ASSERT_TRUE(row);
  EXPECT_EQ(m_wizard->GetAddPage()->GetList()->GetItemCount(), 1);
  EXPECT_EQ(row->GetManufacturerName(), "Acme");
  EXPECT_EQ(ImplantGuiTestAccess::SizeText(*row), "3 MB");
  EXPECT_TRUE(row->GetCheckBox()->GetValue());
  EXPECT_FALSE(m_wizard->GetOkButton()->IsEnabled());
  ShootWindow(m_wizard, "wizard-add");
  NextAndWait();
  EXPECT_EQ(Installed("Acme"), "2");
  EXPECT_EQ(m_wizard->GetOkButton()->GetLabel(), "OK");
  ShootWindow(m_wizard, "wizard-progress");

  // Back to the options: Acme is installed now and no longer offered.
  ClickMiddle(m_wizard->GetPreviousButton());
  ASSERT_EQ(m_wizard->GetCurrentPage(), 0u);
  EXPECT_FALSE(options->GetOption(1)->IsEnabled());
  ClickMiddle(options->GetOption(2));
  ClickMiddle(m_wizard->GetNextButton());
  ASSERT_EQ(m_wizard->GetCurrentPage(), 2u);
  PanelList* list = m_wizard->GetRemovePage()->GetList();
  ASSERT_EQ(list->GetItemCount(), 2);  // Acme, Bolt in name order, none ticked
  auto* acme = dynamic_cast<ManufacturerPanel*>(list->GetItem(0));
  ASSERT_TRUE(acme);
  EXPECT_EQ(acme->GetManufacturerName(), "Acme");
  EXPECT_FALSE(acme->GetCheckBox()->GetValue());
  ClickAt(acme->GetCheckBox(), wxPoint(8, acme->GetCheckBox()->GetClientSize().y / 2));
  ASSERT_TRUE(acme->GetCheckBox()->GetValue());
  ShootWindow(m_wizard, "wizard-remove");
  NextAndWait();
  EXPECT_EQ(Installed("Acme"), "<none>");
  EXPECT_EQ(Installed("Bolt"), "2");

  // A personal implant makes the export available; the zip holds the personal catalogue.
  ASSERT_TRUE(m_manager->AddImplant(zdtest::Implant("Me", "Mine", "U1", 9, 4, 4, false)));
  ClickMiddle(m_wizard->GetPreviousButton());
  ASSERT_TRUE(options->GetOption(4)->IsEnabled());
  ClickMiddle(options->GetOption(4));
  ClickMiddle(m_wizard->GetNextButton());
  ASSERT_EQ(m_wizard->GetCurrentPage(), 4u);
  // An empty name is refused on the page.
  ClickMiddle(m_wizard->GetNextButton());
  EXPECT_EQ(m_wizard->GetCurrentPage(), 4u);
  EXPECT_EQ(ImplantGuiTestAccess::ErrorText(*m_wizard->GetExportPage()), "Incorrect filename");
  const std::string archive = zdtest::MakeTempDir() + "/personal.zip";
  auto* picker = dynamic_cast<wxFilePickerCtrl*>(m_wizard->GetExportPage()->GetPicker());
  ASSERT_TRUE(picker && picker->GetTextCtrl());
  ClickMiddle(picker->GetTextCtrl());
  for (char c : archive)
    WidgetsTest::PressKey(c, std::isupper(static_cast<unsigned char>(c)) ? wxMOD_SHIFT : 0);
  Pump(100);
  ShootWindow(m_wizard, "wizard-export");
  NextAndWait();
  EXPECT_EQ(ImplantGuiTestAccess::ErrorText(*m_wizard->GetExportPage()), "");
  ASSERT_TRUE(fs::exists(archive));
  wxFFileInputStream file(archive);
  wxZipInputStream zip(file);
  std::unique_ptr<wxZipEntry> entry(zip.GetNextEntry());
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->GetName(), "userCatalog.xml");
  std::string text;
  char buffer[4096];
  while (zip.Read(buffer, sizeof buffer).LastRead() > 0) text.append(buffer, zip.LastRead());
  EXPECT_NE(text.find("U1"), std::string::npos);
  EXPECT_NE(text.find("Mine"), std::string::npos);
}

// The starter catalogue the demo installs, imported at a start, and a manufacturer the user made:
// the remove page says which of them holds implants the user made, whose removal is for good,
// and calls no catalogue's manufacturer made by the user. A removal as the wizard's first task
// ends with its bar drawn full under the word that it is done.
TEST_F(ImplantLibraryWizardTest, TheRemovePageTellsCataloguesFromOwnAndTheEndShowsAFullBar) {
  const std::string starter = ProgramDataFile(Constants::ImplantLibrary::kStarterCatalogue);
  fs::copy_file(starter, m_library + "/" + fs::path(starter).filename().string());
  m_manager = std::make_unique<CImplantManager>();
  ASSERT_TRUE(m_manager->SetLibraryPath(m_library));
  ASSERT_TRUE(m_manager->Initialize());
  ASSERT_EQ(Installed("Generic"), "1");
  ASSERT_TRUE(m_manager->AddImplant(zdtest::Implant("Mine", "Own", "P1", 9, 4, 4, false)));
  Open();
  ClickMiddle(m_wizard->GetOptionsPage()->GetOption(2));
  ClickMiddle(m_wizard->GetNextButton());
  ASSERT_EQ(m_wizard->GetCurrentPage(), 2u);
  RemoveManufacturerPanel* page = m_wizard->GetRemovePage();
  ShootWindow(m_wizard, "wizard-remove-note");
  wxString note = ImplantGuiTestAccess::NoteText(*page);
  note.Replace("\n", " ");
  EXPECT_NE(note.Find("Holding implants created by you: Mine."), wxNOT_FOUND) << note;
  EXPECT_EQ(note.Find("Generic"), wxNOT_FOUND) << note;
  EXPECT_EQ(note.Find("was created by you"), wxNOT_FOUND) << note;
  EXPECT_NE(note.Find("catalogue comes back"), wxNOT_FOUND) << note;
  PanelList* list = page->GetList();
  ASSERT_EQ(list->GetItemCount(), 3);  // Bolt, Generic, Mine
  auto* generic = dynamic_cast<ManufacturerPanel*>(list->GetItem(1));
  ASSERT_TRUE(generic);
  ASSERT_EQ(generic->GetManufacturerName(), "Generic");
  ClickAt(generic->GetCheckBox(), wxPoint(8, generic->GetCheckBox()->GetClientSize().y / 2));
  ASSERT_TRUE(generic->GetCheckBox()->GetValue());
  // The deletion takes its time, as on a slow disk: the page draws its start before its end.
  ProgressPanel* progress = m_wizard->GetProgressPage();
  wxGauge* gauge = ImplantGuiTestAccess::Gauge(*progress);
  {
    HoldAtProgress hold(*m_manager, "Deleting library", 10);
    ClickMiddle(m_wizard->GetNextButton());
    EXPECT_TRUE(PumpUntil([&] { return gauge->GetValue() == 10; }));
    Pump(300);
    hold.Release();
    ASSERT_TRUE(PumpUntil([&] { return Finished(); }, 20000));
  }
  EXPECT_EQ(Installed("Generic"), "<none>");
  EXPECT_EQ(ImplantGuiTestAccess::ProgressText(*progress), "Deletion of libraries completed");
  EXPECT_EQ(gauge->GetValue(), 100);
  // The bar is drawn full: along the row where the toolkit draws it (its first lit row), the
  // colour of its start reaches its end.
  const wxImage shown = implantguitest::ShownImage(gauge);
  ShootWindow(m_wizard, "wizard-removed");
  ASSERT_TRUE(shown.IsOk());
  const auto colour = [&](int x, int y) {
    return wxColour(shown.GetRed(x, y), shown.GetGreen(x, y), shown.GetBlue(x, y))
        .GetAsString(wxC2S_HTML_SYNTAX)
        .ToStdString();
  };
  int row = 0;
  while (row < shown.GetHeight() && colour(3, row) == "#000000") ++row;
  ASSERT_LT(row, shown.GetHeight()) << "no bar drawn";
  EXPECT_EQ(colour(shown.GetWidth() / 2, row), colour(3, row));
  EXPECT_EQ(colour(shown.GetWidth() - 4, row), colour(3, row));
}

// A Cancel in the library dialog leaves the manager's stop flag raised; a wizard opened after
// it (as the status bar's update button opens it) still reads the server's offer.
TEST_F(ImplantLibraryWizardTest, AnEarlierCancelDoesNotEndTheOfferQuery) {
  m_manager->StopThreads(true);
  ASSERT_TRUE(m_manager->IsStopRequested());
  Open();
  EXPECT_FALSE(m_manager->IsStopRequested());
  EXPECT_TRUE(m_wizard->GetOptionsPage()->GetOption(1)->IsEnabled()) << "Acme is offered";
  EXPECT_EQ(m_wizard->GetOptionsPage()->GetSelectedOption(), 1);
}

// An existing folder whose name is not ASCII is imported whatever the C library's locale:
// the page's path is tested as the program converts it.
TEST_F(ImplantLibraryWizardTest, AnImportFolderWithAnAccentedNameIsFoundUnderTheCLocale) {
  // The updater thread logs the unreadable file: kept here, not shown in a box.
  zdtest::ImplantLogCapture log;
  const std::string folder = zdtest::MakeTempDir() + "/caf\xc3\xa9";
  fs::create_directories(folder);
  zdtest::WriteFileBytes(folder + "/mine.xml",
                         zdtest::CatalogueText("Mine", "1", "Own", {"name=\"P1\" lenght=\"9\""},
                                               false));
  // A catalogue that cannot be read is named at the end; the other one is imported.
  zdtest::WriteFileBytes(folder + "/locked.xml", std::string("PK\x03\x04", 4) + "damaged");
  const std::string previous = setlocale(LC_CTYPE, nullptr);
  setlocale(LC_CTYPE, "C");
  Open();
  ClickMiddle(m_wizard->GetOptionsPage()->GetOption(3));
  ClickMiddle(m_wizard->GetNextButton());
  ASSERT_EQ(m_wizard->GetCurrentPage(), 3u);
  auto* picker = dynamic_cast<wxDirPickerCtrl*>(m_wizard->GetImportPage()->GetPicker());
  ASSERT_TRUE(picker);
  // The key simulator types no accented letters: the path is set as the folder dialog would.
  picker->SetPath(wxString::FromUTF8(folder));
  ClickMiddle(m_wizard->GetNextButton());
  const bool handedOver = PumpUntil([&] { return m_wizard->GetCurrentPage() == 5u; });
  if (handedOver) PumpUntil([&] { return Finished(); }, 20000);
  setlocale(LC_CTYPE, previous.c_str());
  ASSERT_TRUE(handedOver) << ToStdString(ImplantGuiTestAccess::ErrorText(*m_wizard->GetImportPage()));
  EXPECT_EQ(ImplantGuiTestAccess::ErrorText(*m_wizard->GetImportPage()), "");
  EXPECT_EQ(Installed("Mine"), "1");
  // The page wraps the status into lines.
  wxString status = ImplantGuiTestAccess::ProgressText(*m_wizard->GetProgressPage());
  EXPECT_GT(status.Replace("\n", " "), 0);
  EXPECT_EQ(status,
            "Finished importing. Not imported: locked.xml (it does not open with the library's "
            "password, or it is damaged).");
  ShootWindow(m_wizard, "wizard-import-skipped");
}

// A server that takes its time: an option the user picks while the wizard waits stays picked
// when the answer comes; and closing the wizard while it waits gives the query up at once
// instead of waiting for the transfer's time-outs.
TEST(ImplantLibraryWizardSlowServer, TheUsersChoiceStaysAndClosingGivesTheQueryUp) {
  // The query's thread logs that the server did not answer: kept here, not shown in a box.
  zdtest::ImplantLogCapture log;
  zdtest::LocalServer stall(zdtest::LocalServer::Kind::Stall, "");
  ASSERT_GT(stall.port(), 0);
  const std::string library = zdtest::MakeTempDir() + "/Implant Library";
  fs::create_directories(library);
  zdtest::WriteFileBytes(library + "/.config", "[CONFIG]\nserver=" + stall.url("http") +
                                                   "\nusername=implants\npassword=x\n");
  zdtest::WriteFileBytes(library + "/Bolt.xml",
                         zdtest::CatalogueText("Bolt", "2", "Screw", {"name=\"B1\" lenght=\"9\""}));
  CImplantManager manager;
  ImplantManagerTestAccess::SetTransferTimeouts(manager, 2, 2);
  ASSERT_TRUE(manager.SetLibraryPath(library));
  ASSERT_TRUE(manager.Initialize());
  const auto open = [&manager] {
    auto* wizard = new wxImplantLibraryWizardDialog(nullptr, wxID_ANY, "Implants Library Update");
    wizard->SetImplantManager(&manager);
    wizard->Move(10, 10);
    wizard->Show();
    Pump(50);
    return wizard;
  };

  wxImplantLibraryWizardDialog* wizard = open();
  ASSERT_TRUE(wizard->IsAskingServer());
  OptionsPanel* options = wizard->GetOptionsPage();
  ASSERT_TRUE(options->GetOption(2)->IsEnabled()) << "Bolt can be removed";
  ClickMiddle(options->GetOption(2));
  ASSERT_EQ(options->GetSelectedOption(), 2);
  ASSERT_TRUE(PumpUntil([&] { return !wizard->IsAskingServer(); }, 20000));
  EXPECT_EQ(options->GetSelectedOption(), 2) << "the answer keeps what the user chose";
  EXPECT_TRUE(wizard->GetNextButton()->IsEnabled());
  wizard->Destroy();
  Pump(20);

  // Time-outs far longer than the test may wait: only giving the query up ends it in time.
  ImplantManagerTestAccess::SetTransferTimeouts(manager, 600, 600);
  wizard = open();
  ASSERT_TRUE(wizard->IsAskingServer());
  wxWeakRef<wxWindow> alive(wizard);
  const auto start = std::chrono::steady_clock::now();
  wizard->Destroy();
  ASSERT_TRUE(PumpUntil([&] { return !alive; }, 60000));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

TEST_F(ImplantLibraryWizardTest, ContextOffersNewerVersionsOnly) {
  LibraryWizardContext context;
  context.manager = m_manager.get();
  sImplant cat = zdtest::Implant("Cat", "C", "C1", 10, 4, 4, true, "9");
  cat.manufacturerCustomData = "9";
  ASSERT_TRUE(m_manager->AddImplant(cat));
  std::map<std::string, std::string> installed;
  ASSERT_TRUE(m_manager->GetManufacturers(installed));
  ASSERT_EQ(installed["Cat"], "9");
  context.SetServerList({{"Bolt", {"10", "1"}},   // installed 2: newer by integer
                         {"Cat", {"2.1", ""}},    // installed 9: not newer
                         {"Dent", {"", ""}},      // not installed: offered
                         {"Bolt ", {"1", ""}}});
  context.Refresh();
  std::vector<std::string> offered;
  for (const auto& entry : context.addableManufacturers) offered.push_back(entry.first);
  EXPECT_EQ(offered, (std::vector<std::string>{"Bolt", "Bolt ", "Dent"}));
  context.updateList["x"] = {"1", ""};
  context.removeList = {"y"};
  context.exportFile = "z";
  context.ClearChoices();
  EXPECT_TRUE(context.updateList.empty() && context.removeList.empty() && context.exportFile.empty());
}

// A library folder without ".config" (a fresh install): no server is asked, the add option is
// off and says why and where the server is set; the other options work as before.
TEST(ImplantLibraryWizardNoServer, TheAddOptionIsOffAndNamesTheConfigFile) {
  zdtest::ImplantLogCapture log;
  const std::string library = zdtest::MakeTempDir() + "/Implant Library";
  fs::create_directories(library);
  zdtest::WriteFileBytes(library + "/Bolt.xml",
                         zdtest::CatalogueText("Bolt", "2", "Screw", {"name=\"B1\" lenght=\"9\""}));
  CImplantManager manager;
  ASSERT_TRUE(manager.SetLibraryPath(library));
  ASSERT_TRUE(manager.Initialize());
  EXPECT_FALSE(manager.HasUpdateServer());
  log.lines.clear();

  auto* wizard = new wxImplantLibraryWizardDialog(nullptr, wxID_ANY, "Implants Library Update");
  wizard->SetImplantManager(&manager);
  wizard->Move(10, 10);
  wizard->Show();
  Pump(200);
  EXPECT_FALSE(wizard->IsAskingServer());
  OptionsPanel* options = wizard->GetOptionsPage();
  EXPECT_FALSE(options->GetOption(1)->IsEnabled());
  EXPECT_TRUE(options->GetOption(2)->IsEnabled()) << "Bolt is installed and can be removed";
  EXPECT_TRUE(options->GetOption(3)->IsEnabled());
  EXPECT_TRUE(wizard->GetNextButton()->IsEnabled());
  wxString note = ImplantGuiTestAccess::NoteText(*options);
  note.Replace("\n", " ");
  EXPECT_NE(note.Find("No update server is configured"), wxNOT_FOUND) << note;
  EXPECT_NE(note.Find(wxString::FromUTF8(library + "/.config")), wxNOT_FOUND) << note;
  EXPECT_EQ(options->GetOption(1)->GetToolTipText(), note);
  ShootWindow(wizard, "wizard-no-server");
  wizard->Destroy();
  Pump(20);
  for (const std::string& line : log.lines)
    EXPECT_EQ(line.find("UPDATER::"), std::string::npos) << line;
}

}  // namespace
