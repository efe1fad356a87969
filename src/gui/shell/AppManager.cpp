#include "gui/shell/AppManager.h"

#include "appcore/snapshots/SnapshotManager.h"
#include "gui/printing/DCMBurner.h"

#include <dlfcn.h>

#include <wx/aboutdlg.h>
#include <wx/evtloop.h>
#include <wx/eventfilter.h>
#include <wx/toplevel.h>
#include <wx/app.h>
#include <wx/utils.h>
#include <wx/artprov.h>
#include <wx/arrstr.h>
#include <wx/process.h>
#include <wx/txtstrm.h>

#include <chrono>
#include <memory>
#include <vector>

#include "appcore/mediator/VoruzoMediator.h"
#include "appcore/params/ValueParams.h"
#include "appcore/params/VoruzoParamPrint.h"
#include "appcore/snapshots/SnapshotManager.h"
#include "gui/dialogs/CanalDialog.h"
#include "gui/dialogs/SlicingDialog.h"
#include "gui/shell/MainFrame.h"
#include "gui/slicing/SlicingPanel.h"
#include "gui/shell/Application.h"
#include "gui/shell/PatientDialog.h"
#include "gui/shell/StatusBar.h"
#include "gui/settings/SettingsDialog.h"
#include "gui/views/ViewActions.h"
#include "widgets/advanced/AboutBox.h"
#include "appcore/medical/MedicalObjectRegistry.h"
#include "visu/core/CVisuVolume.h"
#include "appcore/messages/MessageBoxHook.h"
#include "image/ZDDebuggerString.h"

namespace Voruzo {

namespace {
// Whether GTK has mapped the window: wx has no call for it (its own answer is true as soon as the
// window is asked to show), and the program builds with no GTK headers, so GTK's function is
// looked up in the toolkit the process has loaded.
bool IsMappedOnScreen(wxWindow* window) {
  if (!window || !window->IsShown()) return false;
  using MappedQuery = int (*)(void*);
  static const auto mapped = reinterpret_cast<MappedQuery>(dlsym(RTLD_DEFAULT, "gtk_widget_get_mapped"));
  return mapped && window->GetHandle() ? mapped(window->GetHandle()) != 0 : window->IsShownOnScreen();
}
}  // namespace

void SetWindowFillColour(wxWindow* window, const wxColour& colour) {
  // The program builds with no GTK headers: GTK's functions are looked up in the toolkit the
  // process has loaded.
  struct Rgba {
    double red, green, blue, alpha;
  };
  using WindowOf = void* (*)(void*);
  using SetBackground = void (*)(void*, const Rgba*);
  static const auto windowOf = reinterpret_cast<WindowOf>(dlsym(RTLD_DEFAULT, "gtk_widget_get_window"));
  static const auto setBackground =
      reinterpret_cast<SetBackground>(dlsym(RTLD_DEFAULT, "gdk_window_set_background_rgba"));
  if (!window || !windowOf || !setBackground || !window->GetHandle() || !colour.IsOk()) return;
  void* drawable = windowOf(window->GetHandle());
  if (!drawable) return;
  const Rgba rgba{colour.Red() / 255.0, colour.Green() / 255.0, colour.Blue() / 255.0, 1.0};
  setBackground(drawable, &rgba);
}

namespace {
// Notes a paint of any window inside a top-level window.
class PaintWatch : public wxEventFilter {
 public:
  explicit PaintWatch(wxWindow* top) : m_top(top) { wxEvtHandler::AddFilter(this); }
  ~PaintWatch() override { wxEvtHandler::RemoveFilter(this); }
  int FilterEvent(wxEvent& event) override {
    if (event.GetEventType() == wxEVT_PAINT)
      if (auto* window = dynamic_cast<wxWindow*>(event.GetEventObject()))
        if (wxGetTopLevelParent(window) == m_top) m_painted = true;
    return Event_Skip;
  }
  bool Painted() const { return m_painted; }

 private:
  wxWindow* m_top;
  bool m_painted = false;
};
}  // namespace

bool WaitUntilShownOnScreen(wxWindow* window, double seconds) {
  if (!window || IsMappedOnScreen(window)) return window != nullptr;
  std::unique_ptr<wxGUIEventLoop> own;
  std::unique_ptr<wxEventLoopActivator> activate;
  if (!wxEventLoopBase::GetActive()) {
    own = std::make_unique<wxGUIEventLoop>();
    activate = std::make_unique<wxEventLoopActivator>(own.get());
  }
  wxEventLoopBase* loop = wxEventLoopBase::GetActive();
  const PaintWatch watch(wxGetTopLevelParent(window));
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  // Mapped, then drawn: the toolkit draws a window's first frame in the turn after its mapping
  // has come back from the display, the paints of all its children in one go.
  while ((!IsMappedOnScreen(window) || !watch.Painted()) && std::chrono::steady_clock::now() < end) {
    loop->DispatchTimeout(20);
    if (wxTheApp) wxTheApp->ProcessPendingEvents();
  }
  return IsMappedOnScreen(window);
}

namespace {

std::unique_ptr<AppManager>& Instance() {
  static std::unique_ptr<AppManager> instance;
  return instance;
}
}  // namespace

AppManager* AppManager::Get() {
  if (!Instance()) Instance().reset(new AppManager());
  return Instance().get();
}

void AppManager::DeleteInstance() { Instance().reset(); }

bool AppManager::ShowPatientDialog(const wxFileName& volume, const wxFileName& context) {
  // Under a window manager the toolkit maps a new main window only once the manager has told
  // it the size of its decorations: a dialog mapped before it would end up under it.
  if (m_frame) WaitUntilShownOnScreen(m_frame, 5.0);
  PatientDialog dialog(m_frame);
  dialog.Initialize(volume, context);
  const int result = dialog.ShowModal();
  if (m_frame) m_frame->Refresh();
  // The case's stored screen shots reach the gallery once it is loaded.
  if (result == wxID_OK) VoruzoCore::SnapshotManager::GetInstance()->NotifyAll();
  // A main window left without a volume says where one is opened.
  if (m_objectName.empty() || !FindMedicalObject(m_objectName))
    StatusBar::Tell(
        _("No volume open: \"Open a volume...\" at the top of the tools column chooses one."));
  return result == wxID_OK;
}

CVisuVolume* AppManager::GetDisplayedVolume() const {
  if (m_objectName.empty() || !FindMedicalObject(m_objectName)) return nullptr;
  CVisuVolume* volume = GetCurrentVisuVolume();
  return volume && volume->HasImage2D() ? volume : nullptr;
}

void AppManager::ResetViewer() {
  if (m_frame) m_frame->ResetViewer();
  // The screen shots were the previous volume's: they must not reach the next one's analysis.
  VoruzoCore::SnapshotManager::GetInstance()->Clear(true);
}

void AppManager::OnMedicalObject() {
  if (m_frame) m_frame->OnMedicalObject();
}

void AppManager::LoadContext(const wxFileName& contextFile) {
  if (m_frame) m_frame->LoadContext(contextFile);
}

void AppManager::ActivateCurrentView() {
  if (m_frame) m_frame->ActivateCurrentView();
}

void AppManager::ShowAboutBox() {
  if (!m_frame) return;
  wxAboutDialogInfo info;
  info.SetName(kApplicationDisplayName);
  info.SetVersion("2.4.10");
  info.SetDescription(_("3D dental imaging"));
  info.SetCopyright(_("(C) ZEDIDU"));
  const wxBitmap brand = wxArtProvider::GetBitmap("wxART_BRANDZENARA", "wxART_OTHER_C");
  if (brand.IsOk()) {
    wxIcon icon;
    icon.CopyFromBitmap(brand);
    info.SetIcon(icon);
  }
  ZediduGUIFramework::Advanced::AboutBox::Run(info);
}

namespace {

// What a failed run of the disc tool says: its own lines and the disc writer's failures, in
// their order, the last few kept (the rest of its output is progress).
void KeepFailureLine(const wxString& line, wxArrayString& kept) {
  if (!line.Contains("morvantis-disc:") && !line.Contains(": FAILURE :") && !line.Contains(": SORRY :") &&
      !line.Contains(": FATAL :"))
    return;
  kept.Add(line);
  while (kept.size() > 3) kept.RemoveAt(0);
}

// Runs a program with exactly these arguments (no shell) and waits for it; its exit status, or
// 0 or less when it could not start or was killed. Its output is not the program's: every line
// goes to the debug channel, and what says why it failed is kept in `failure`.
long RunAndWait(const std::vector<std::string>& arguments, wxString& failure) {
  std::vector<const char*> argv;
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  argv.push_back(nullptr);
  wxProcess process;
  process.Redirect();
  const long status = wxExecute(argv.data(), wxEXEC_SYNC, &process);
  wxArrayString kept;
  for (wxInputStream* stream : {process.GetInputStream(), process.GetErrorStream()}) {
    if (!stream) continue;
    wxTextInputStream text(*stream);
    for (;;) {
      const wxString line = text.ReadLine();
      const bool end = stream->Eof() || !stream->IsOk();
      if (!end || !line.empty()) {
        ZDDebuggerString(__FILE__, __LINE__, arguments.front().c_str())("%s", static_cast<const char*>(line.utf8_str()));
        KeepFailureLine(line, kept);
      }
      if (end) break;
    }
  }
  failure = wxJoin(kept, '\n', '\0');
  return status;
}

}  // namespace

bool AppManager::BurnPatientCD(const wxFileName& volume) {
  // The disc is made from the files of the volume's folder, its analysis among them: the plan
  // on screen is written into it first, by the save the window's close makes, with what that
  // save does and says (a plan another workstation changed meanwhile goes into a new analysis
  // beside it). Copied as they were, the files would leave the plan of the last minutes (a new
  // arch, the last measures) off the disc without a word. Where the analysis cannot be written
  // the user is told that the disc carries it as it was last saved, and the disc is made, as the
  // close goes on after telling.
  if (m_frame) m_frame->RequestFirstPageContext(_("The patient disc carries the analysis as it was last saved."));
  VoruzoCore::DCMBurner* burner = VoruzoCore::DCMBurner::GetInstance();
  // Nothing made is never reported as made: no tool, a failed query and an unprepared disc are
  // failures like a failed burn.
  wxString failure;
  const std::vector<std::string> query = burner->GetQueryCommand();
  bool done = !query.empty() && RunAndWait(query, failure) > 0;
  std::unique_ptr<VoruzoCore::DiscBurn> burn;
  if (done) burn = burner->GetBurnCommand(std::string(volume.GetFullPath().utf8_str()));
  done = burn && RunAndWait(burn->GetArguments(), failure) > 0;
  if (!done) {
    wxString text = _("The patient disc could not be made.");
    if (!failure.empty()) text += "\n" + failure;
    wxString status = text;
    status.Replace("\n", " ");
    StatusBar::Tell(status);
    ZenaraDental::ShowMessageBox(text, _("Patient disc"), wxOK | wxICON_WARNING);
  } else if (!burn->GetImage().empty()) {
    StatusBar::Tell(wxString::Format(_("Patient disc image left at %s"),
                                     wxString::FromUTF8(burn->GetImage())));
  } else {
    StatusBar::Tell(_("Patient disc written."));
  }
  return done;
}

void AppManager::ShowPreferences() {
  if (!m_frame) return;
  SettingsDialog dialog(m_frame, _("Preferences"), "VoruzoSettingsDialog");
  dialog.ConnectPages(m_frame->GetPageGraphicalObjects());
  dialog.Centre(wxBOTH);
  dialog.ShowModal();
}

bool AppManager::ShowImplantLibraryWizard() {
  wxWindow* parent = m_frame;
  if (!parent && wxTheApp) parent = wxTheApp->GetTopWindow();
  return VoruzoViewActions::Get()->ShowImplantLibraryWizard(parent);
}

void AppManager::ShowSlicingTool(const ZenaraDental::VoruzoParameters& views,
                                 const ZenaraDental::VoruzoParamPrint* request) {
  VoruzoViewActions::Get()->ShowSlicingTool(views, request);
}

void AppManager::OpenSlicingDialog(const ZenaraDental::VoruzoParameters& views,
                                   const ZenaraDental::VoruzoParamPrint* request) {
  SlicingDialog dialog(m_frame, _("Slicing Tool"), "VoruzoSlicingDialog");
  dialog.GetSlicingPanel()->Init(views, request ? *request : ZenaraDental::VoruzoParamPrint());
  if (m_frame) {
    const wxSize client = m_frame->GetClientSize();
    dialog.SetSize(wxSize(int(0.8 * client.GetWidth()), int(0.8 * client.GetHeight())));
  }
  dialog.CentreOnParent(wxBOTH);
  dialog.ShowModal();
  if (m_frame) m_frame->Refresh();
  // Screen shots the tool registered reach the gallery now that it is closed.
  VoruzoCore::SnapshotManager::GetInstance()->NotifyAll();
}

bool AppManager::ShowCanalDialog(double& diameter) {
  CanalDialog dialog(m_frame, _("Root canal properties"), "VoruzoCanalDialog");
  dialog.SetDiameter(diameter);
  if (dialog.GetCombo()) dialog.SelectDiameter();
  if (dialog.ShowModal() != wxID_OK) return false;
  diameter = dialog.GetDiameter();
  return true;
}

void AppManager::ShowColorSetManager(const ZenaraDental::VoruzoParameters& views,
                                     const ZenaraDental::VoruzoParam3DAdjustment& adjustment) {
  VoruzoViewActions::Get()->ShowColorSetManager(views, adjustment);
}


}  // namespace Voruzo
