#include "gui/shell/Application.h"

#include <wx/cmdline.h>
#include <wx/filename.h>

#include <filesystem>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/snglinst.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

#include "appcore/params/VoruzoParamTemplates.h"
#include "gui/layout/LayoutManager.h"
#include "gui/printing/DCMBurner.h"
#include "gui/printing/PrintHelper.h"
#include "gui/shell/AppManager.h"
#include "gui/shell/Arts.h"
#include "gui/shell/CoreHooks.h"
#include "gui/shell/MainFrame.h"
#include "gui/shell/Renderer.h"
#include "gui/views/ViewContainer.h"
#include "gui/views/WndManager.h"
#include "widgets/managers/ArtProvider.h"
#include "appcore/access/AccessController.h"
#include "appcore/bridge/VoruzoVisuNotifier.h"
#include "appcore/config/MachineSettings.h"
#include "appcore/lang/VoruzoLocalisation.h"
#include "appcore/medical/context/ContextIO.h"
#include "appcore/params/VoruzoParamApplication.h"
#include "appcore/params/VoruzoParamVisuExtensions.h"
#include "appcore/medical/DeviceResolver.h"
#include "appcore/messages/MessageBoxHook.h"
#include "common/ProgramPaths.h"
#include "image/ZDDebuggerString.h"
#include "presets/VoruzoRenderingManager.h"
#include "appcore/bridge/VoruzoVisuNotificationHandler.h"
#include "appcore/config/VoruzoConfig.h"
#include "appcore/messages/VoruzoMessageDispatcher.h"
#include "appcore/medical/MedicalObjectRegistry.h"
#include "appcore/medical/VisuLibraryVolume.h"
#include "appcore/medical/VisuVolumeAccess.h"

namespace Voruzo {

const char kApplicationDisplayName[] = "Ovisa 3D module";
const char kApplicationVersion[] = "2.4";

namespace {
const char kRenderingFile[] = "RenderingParameters/RenderingConfigParameters.xml";

// The rendering data of a device: its manufacturer document followed by its default colour set,
// which is what the displayed volume builds its rendering model from.
std::string DeviceRenderingData(const std::string& manufacturer, const std::string& model) {
  VoruzoRenderingManager* manager = VoruzoRenderingManager::GetInstance();
  manager->SetManufacturer(manufacturer);
  manager->SetModel(model);
  std::string text;
  manager->GetManufacturerRenderingData(text);
  return text;
}
}  // namespace

std::string FindRenderingConfiguration(const std::string& executableFolder) {
  std::vector<std::string> candidates;
  if (!executableFolder.empty()) candidates.push_back(executableFolder + "/" + kRenderingFile);
  const std::string shipped = ZenaraDental::ProgramDataFile(kRenderingFile);
  if (!shipped.empty()) candidates.push_back(shipped);
  for (const std::string& path : candidates)
    if (wxFileExists(wxString::FromUTF8(path))) {
      wxLogMessage("Loading rendering files from local path");
      return path;
    }
  const std::string dataPath = ZenaraDental::ApplicationDataPath();
  if (dataPath.empty()) return std::string();
  wxLogMessage("Loading rendering files from path given in registry");
  return dataPath + "/Morvantis/" + kRenderingFile;
}

bool LoadRenderingConfiguration(const std::string& executableFolder) {
  const std::string path = FindRenderingConfiguration(executableFolder);
  if (path.empty()) {
    ZenaraDental::ShowMessageBox(_("ErrorRegistryReading") + "\n" + _("Missing") +
                                     wxString::FromUTF8(ZenaraDental::MachineSettingsFile()) +
                                     " AppDataPath\n" +
                                     _("Unable to continue"),
                                 _("Warning"), wxOK | wxICON_EXCLAMATION | wxCENTRE);
    return false;
  }
  VoruzoRenderingManager* manager = VoruzoRenderingManager::GetInstance();
  manager->SetConfigFilePath(path);
  if (!manager->Load())
    ZenaraDental::ShowMessageBox(_("ErrorLoadingRenderingFile") + "\n" + wxString::FromUTF8(path),
                                 _("Warning"), wxOK | wxICON_EXCLAMATION | wxCENTRE);
  // Without this the medical objects hand the volume no colour set and the 3D views fall back
  // to a bare grey ramp.
  SetColourSetPathResolver(&DeviceRenderingData);
  return true;
}

std::string InstanceLockFolder() {
  wxString runtime;
  if (wxGetEnv("XDG_RUNTIME_DIR", &runtime) && runtime.StartsWith("/") && wxDirExists(runtime) &&
      wxFileName::IsDirWritable(runtime))
    return std::string(runtime.utf8_str());
  const wxString folder = ProgramCacheFolder();
  if (folder.empty()) return std::string();
  wxLogNull quiet;
  if (!wxDirExists(folder) && !wxFileName::Mkdir(folder, 0700, wxPATH_MKDIR_FULL)) return std::string();
  return wxFileName::IsDirWritable(folder) ? std::string(folder.utf8_str()) : std::string();
}

namespace {
// The toolkit's log while the program keeps it off: every line to the debug channel.
class DebugChannelLog : public wxLog {
 protected:
  void DoLogTextAtLevel(wxLogLevel, const wxString& text) override {
    ZDDebuggerString(__FILE__, __LINE__, "log")("%s", static_cast<const char*>(text.utf8_str()));
  }
};

// Whether the program switched the toolkit's own OpenGL off for its start.
bool g_toolkitGLSwitchedOff = false;
}  // namespace

Application::Application() {
  // Opening the display, GTK sets up OpenGL for its own widgets; on a software renderer that
  // loads the whole GL driver and its compiler before the first window shows, about a third of
  // a second. The program draws with OpenGL only in its views, which make their own contexts
  // when they are first shown, so the toolkit's GL is switched off for its initialisation
  // (unless the user chose a setting), and the variable is removed once the toolkit is up so
  // that the programs started from here do not inherit it.
  if (!wxGetEnv("GDK_GL", nullptr)) g_toolkitGLSwitchedOff = wxSetEnv("GDK_GL", "disable");
}

Application::~Application() = default;

bool Application::OnInit() {
  if (g_toolkitGLSwitchedOff) {
    wxUnsetEnv("GDK_GL");
    g_toolkitGLSwitchedOff = false;
  }
  // Where nobody answers a window (the test command), the toolkit's log writes to standard
  // error instead of showing its errors in a modal box at the end.
  if (IsNonInteractive()) delete wxLog::SetActiveTarget(new wxLogStderr());
  SetVendorName("ZEDIDU");
  SetAppName("Morvantis");
  // The toolkit's own boxes (its error box among them) carry the name the window's title does;
  // the settings and data folders keep the application's name.
  SetAppDisplayName(kApplicationDisplayName);
  wxStandardPaths::Get().SetFileLayout(wxStandardPaths::FileLayout_XDG);
  // Settings: the per-user file over the machine-wide one.
  ZenaraDental::VoruzoConfig* config = ZenaraDental::VoruzoConfig::GetInstance();
  double debugDialogValue = 0, uniqueInstanceValue = 1;
  config->ReadDouble("/Advance/Debug Dialog", &debugDialogValue);
  config->ReadDouble("/Advance/Unique Instance", &uniqueInstanceValue);
  const bool debugDialog = debugDialogValue != 0, uniqueInstance = uniqueInstanceValue != 0;
  // A load fills the volume the views show.
  SetVisuVolumeProvider(&VisuLibraryVolumeProvider());
  InstallCoreHooks();

  if (uniqueInstance) {
    // The lock lives in the session's runtime folder, where a lock left by a program that died
    // goes with the session; the checker also removes the lock of a process that is gone.
    m_checker.reset(new wxSingleInstanceChecker(wxString::Format("VoruzoApp-%s", wxGetUserId()),
                                                wxString::FromUTF8(InstanceLockFolder())));
    if (m_checker->IsAnotherRunning()) {
      // The box stays above the running program's windows: a window manager that keeps the
      // focus where the user works would stack a new window of another program under them.
      ZenaraDental::ShowMessageBox(_("Another program instance is already running, aborting."),
                                   GetAppDisplayName() + " " + _("Error"),
                                   wxOK | wxICON_ERROR | wxSTAY_ON_TOP);
      return false;
    }
  }
  if (!debugDialog) {
    m_logSuppressor.reset(new wxLogNull());
    // Other threads keep logging of their own (the implant catalogue's worker says, for one, that
    // a fresh library has no update server): with the log off their lines go to the debug channel
    // rather than into a message box over the start.
    delete wxLog::SetActiveTarget(new DebugChannelLog());
  }
  // The stored rendering-extension settings reach the visualisation core before anything renders.
  ZenaraDental::VoruzoParamVisuExtensions().Load(wxString());

  const std::string folder = ZenaraDental::ProgramDirectory();
  // Translations: the catalogue beside the program, else in its data folder.
  ZenaraDental::VoruzoLocalisation::GetInstance()->Init(wxString::FromUTF8(LocalisationFolder(folder)));
  if (!LoadRenderingConfiguration(folder)) return false;
  VoruzoCore::DCMBurner::GetInstance()->Initialize(
      std::filesystem::path(FindRenderingConfiguration(folder)).parent_path().string());
  // Whether the film composer is there is decided once, before any window asks.
  VoruzoCore::PrintHelper::GetInstance();
  VoruzoCore::CanvasLayout::LayoutManager::GetInstance()->Initialize();
  // Layouts built after the user saved templates use them.
  ZenaraDental::VoruzoParamTemplates::SetTemplatesSavedHandler(
      [] { VoruzoCore::CanvasLayout::LayoutManager::GetInstance()->Initialize(); });
  ParseCommandLine(argc, argv);
  SetApplicationMode();
  wxInitAllImageHandlers();
  wxArtProvider::Push(new ZediduGUIFramework::Managers::ArtProvider());
  m_artPushed = true;

  const wxString title = wxString(kApplicationDisplayName) + " v " + kApplicationVersion;
  auto* frame = new MainFrame(title, wxDefaultPosition, wxSize(900, 700));
  AppManager::Get()->SetMainFrame(frame);
  if (debugDialog) {
    m_logSuppressor.reset();
    auto* window = new wxLogWindow(frame, "Voruzo Log Window", true, false);
    (void)window;
  }
  wxString arguments = wxString::Format("VoruzoApp::OnInit()\n\targc:%d", argc);
  for (int i = 0; i < argc; ++i) arguments += wxString::Format("\n\targcv[%d]:%s", i, argv[i]);
  wxLogMessage("%s", arguments);

  frame->Show(true);
  // What the main window has not drawn yet at its first frame shows in its own colour.
  SetWindowFillColour(frame, VoruzoDesign::Arts::GetInstance()->GetPanelColour());
  frame->Update();
  SetTopWindow(frame);
  // The start dialog comes over a main window that is on the screen, and wholly.
  WaitUntilShownOnScreen(frame, 5.0);
  frame->KeepOnScreen();
  // A settings file that was no settings was set aside as the settings were first read.
  if (!config->SetAsideNotice().empty())
    ZenaraDental::ShowMessageBox(config->SetAsideNotice(), _("Warning"),
                                 wxOK | wxICON_WARNING | wxCENTRE);

  // The implant catalogue opens its library on its own thread while the start dialog shows.
  if (m_service.start) {
    m_service.start();
    m_serviceStarted = true;
  }

  const wxString first = m_inputFiles.empty() ? wxString() : m_inputFiles.front();
  wxFileName volume;
  if (!first.empty()) volume = wxDirExists(first) ? wxFileName::DirName(first) : wxFileName(first);
  if (volume.IsOk()) volume.MakeAbsolute();
  AppManager::Get()->ShowPatientDialog(volume, wxFileName());
  return true;
}

bool Application::ParseCommandLine(int count, wxChar** values) {
  static const wxCmdLineEntryDesc kDescription[] = {
      {wxCMD_LINE_SWITCH, "h", "help", "show this help message", wxCMD_LINE_VAL_NONE,
       wxCMD_LINE_OPTION_HELP},
      {wxCMD_LINE_OPTION, "l", "language", "user interface language", wxCMD_LINE_VAL_STRING, 0},
      {wxCMD_LINE_OPTION, "m", "mode", "Application mode: 0=Easy or 1=advanced", wxCMD_LINE_VAL_NUMBER, 0},
      {wxCMD_LINE_PARAM, nullptr, nullptr, "input file", wxCMD_LINE_VAL_STRING,
       wxCMD_LINE_PARAM_OPTIONAL | wxCMD_LINE_PARAM_MULTIPLE},
      {wxCMD_LINE_NONE, nullptr, nullptr, nullptr, wxCMD_LINE_VAL_NONE, 0},
  };
  m_inputFiles.clear();
  wxCmdLineParser parser(kDescription, count, values);
  if (parser.Parse(true) == 0)
    for (size_t i = 0; i < parser.GetParamCount(); ++i) m_inputFiles.push_back(parser.GetParam(i));
  // The language is applied whatever the rest of the line was.
  wxString language;
  if (parser.Found("l", &language)) ZenaraDental::VoruzoLocalisation::GetInstance()->SetLanguage(language);
  return true;
}

bool Application::SetApplicationMode() {
  // Advanced when the settings cannot be read; the command line's mode is not used.
  ZenaraDental::VoruzoParamApplication application;
  const bool loaded = application.Load(wxString());
  const int mode = loaded && application.IsEasyMode() ? VoruzoCore::kAccessEasy : VoruzoCore::kAccessAdvanced;
  VoruzoCore::AccessController::GetInstance()->SetMode(mode);
  return loaded;
}

std::string LocalisationFolder(const std::string& executableFolder) {
  if (!executableFolder.empty() && wxDirExists(wxString::FromUTF8(executableFolder + "/languages")))
    return executableFolder;
  const std::string data = ZenaraDental::ProgramDataDirectory();
  if (!data.empty() && wxDirExists(wxString::FromUTF8(data + "/languages"))) return data;
  return executableFolder;
}

void ReleaseProgram(const std::function<void()>& stopService) {
  // The implant catalogue's threads may still use the settings, the translations and the
  // visualisation bridge: they are stopped and joined, and its database closed, before any of
  // those goes.
  if (stopService) stopService();
  ZenaraDental::VoruzoLocalisation::DeleteInstance();
  VoruzoDesign::Arts::DeleteInstance();
  // The views left the volume when the main frame closed; the medical object and its displayed
  // volume go before the managers that could still be told about them.
  ClearMedicalObjects();
  SetVisuVolumeProvider(nullptr);
  RemoveCoreHooks();
  ZenaraDental::VoruzoMessageDispatcher::DeleteInstance();
  ZenaraDental::VoruzoConfig::DeleteInstance();
  VoruzoWndManager::DeleteInstance();
  SetColourSetPathResolver(nullptr);
  VoruzoRenderingManager::ReleaseInstance();
  ZenaraDental::VoruzoVisuNotifier::Release();
  ZenaraDental::VoruzoVisuNotificationHandler::Release();
  AppManager::DeleteInstance();
  VoruzoCore::DCMBurner::DeleteInstance();
  VoruzoCore::DCMResolver::ReleaseInstance();
  VoruzoCore::AccessController::DeleteInstance();
  ZenaraDental::VoruzoParamTemplates::SetTemplatesSavedHandler(nullptr);
  VoruzoCore::CanvasLayout::LayoutManager::DeleteInstance();
}

wxAppTraits* Application::CreateTraits() { return new VoruzoDesign::GUIAppTraits(); }

int Application::OnExit() {
  ReleaseProgram(m_serviceStarted ? m_service.stop : std::function<void()>());
  m_serviceStarted = false;
  if (m_artPushed) wxArtProvider::Pop();
  m_artPushed = false;
  m_checker.reset();
  m_logSuppressor.reset();
  return wxApp::OnExit();
}

}  // namespace Voruzo
