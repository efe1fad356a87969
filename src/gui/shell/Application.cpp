#include "gui/shell/Application.h"

#include <wx/cmdline.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/snglinst.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

#include "gui/layout/LayoutManager.h"
#include "gui/shell/AppManager.h"
#include "gui/shell/Arts.h"
#include "gui/shell/CoreHooks.h"
#include "gui/shell/MainFrame.h"
#include "gui/views/ViewContainer.h"
#include "gui/views/WndManager.h"
#include "widgets/managers/ArtProvider.h"
#include "appcore/bridge/VoruzoVisuNotificationHandler.h"
#include "appcore/config/VoruzoConfig.h"
#include "appcore/messages/VoruzoMessageDispatcher.h"
#include "appcore/medical/MedicalObjectRegistry.h"
#include "appcore/medical/VisuLibraryVolume.h"
#include "appcore/medical/VisuVolumeAccess.h"

namespace Voruzo {

const char kApplicationDisplayName[] = "Ovisa 3D module";
const char kApplicationVersion[] = "2.4";

Application::Application() = default;
Application::~Application() = default;

bool Application::OnInit() {
  SetVendorName("ZEDIDU");
  SetAppName("Morvantis");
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
    m_checker.reset(new wxSingleInstanceChecker(wxString::Format("VoruzoApp-%s", wxGetUserId())));
    if (m_checker->IsAnotherRunning()) {
      wxLogError(_("Another program instance is already running, aborting."));
      return false;
    }
  }
  if (!debugDialog) m_logSuppressor.reset(new wxLogNull());

  VoruzoCore::CanvasLayout::LayoutManager::GetInstance()->Initialize();
  ParseCommandLine(argc, argv);
  wxInitAllImageHandlers();
  wxArtProvider::Push(new ZediduGUIFramework::Managers::ArtProvider());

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
  frame->Update();
  SetTopWindow(frame);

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
  return true;
}

int Application::OnExit() {
  // The views leave the volume (the main frame took them down when it closed), then the medical
  // object and its displayed volume go, then the managers and the settings.
  ClearMedicalObjects();
  SetVisuVolumeProvider(nullptr);
  RemoveCoreHooks();
  ZenaraDental::VoruzoVisuNotificationHandler::Release();
  ZenaraDental::VoruzoMessageDispatcher::DeleteInstance();
  VoruzoWndManager::DeleteInstance();
  VoruzoDesign::Arts::DeleteInstance();
  AppManager::DeleteInstance();
  VoruzoCore::CanvasLayout::LayoutManager::DeleteInstance();
  wxArtProvider::Pop();
  ZenaraDental::VoruzoConfig::DeleteInstance();
  m_checker.reset();
  m_logSuppressor.reset();
  return wxApp::OnExit();
}

}  // namespace Voruzo
