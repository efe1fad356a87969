#include "gui/shell/CoreHooks.h"

#include <wx/app.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/thread.h>
#include <wx/utils.h>

#include "gui/canvas/PanelViewWindow.h"
#include "gui/canvas/VtkGLPanel.h"
#include "gui/shell/AppManager.h"
#include "gui/shell/MainFrame.h"
#include "gui/shell/StatusBar.h"
#include "gui/views/Canvas3D.h"
#include "gui/views/FloatingFrame.h"
#include "gui/views/ObjectExchange.h"
#include "gui/views/View3D.h"
#include "gui/views/ViewContainer.h"
#include "gui/views/WndManager.h"
#include "appcore/bridge/VoruzoVisuNotificationHandler.h"
#include "appcore/mediator/VoruzoGraphicalObject.h"
#include "appcore/medical/MedicalObjectInfo.h"
#include "appcore/params/VoruzoParamUnits.h"
#include "appcore/tools/LayoutViewKinds.h"
#include "gui/views/ViewKinds.h"
#include "appcore/messages/MessageBoxHook.h"
#include "gui/shell/MessageBoxDialog.h"
#include "appcore/messages/VoruzoMessage.h"
#include "appcore/messages/VoruzoMessageDispatcher.h"
#include "image/ZDDebuggerString.h"
#include "visu/pipelines/PipelineWnd.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace Voruzo {

namespace {

using ZenaraDental::VoruzoVisuNotificationHandler;

bool ViewShows(VoruzoView3D* view, const wxWindow* canvas) {
  return view && canvas && view->GetCanvas() == canvas;
}

int ShowBox(const wxString& text, const wxString& caption, long style) {
  if (SayOnStandardErrorWhenNonInteractive(text, caption)) return ZenaraDental::ClosedBoxAnswer(style);
  if (!wxThread::IsMain()) {
    // Another thread never blocks on a window: the text goes to the log and the caller gets
    // the answer a closed box gives.
    wxLogWarning("%s: %s", caption, text);
    return ZenaraDental::ClosedBoxAnswer(style);
  }
  // Over the window the user works in: a box raised during a step of the start dialog comes over
  // that dialog, not merely over the main window under it.
  wxWindow* parent = wxGetActiveWindow();
  if (!parent && wxTheApp) parent = wxTheApp->GetTopWindow();
  MessageBoxDialog box(parent, text, caption, style);
  return box.ShowAndAnswer();
}

// What a library must tell the user (a disc whose records were left out, a missing buffer
// kit) goes through the same box as the program's own messages, not to standard error.
void ShowLibraryBox(const std::string& caption, const std::string& text) {
  ZenaraDental::ShowMessageBox(wxString::FromUTF8(text), wxString::FromUTF8(caption),
                               wxOK | wxICON_WARNING);
}

void SetCreationMode(bool active, const wxString& statusText) {
  // Floating frames stay open while an object is being drawn in them.
  VoruzoWndManager::GetInstance()->SetFramesKeepOpen(active);
  StatusBar::SetCreationText(active ? statusText : wxString());
  ZenaraDental::VoruzoMessage message(ZenaraDental::kMessageStatus, statusText, -1.0);
  ZenaraDental::VoruzoMessageDispatcher::GetInstance()->Dispatch(message);
}

// The length unit of the user's settings.
int UserLengthUnit() {
  ZenaraDental::VoruzoParamUnits units;
  units.Load(wxString());
  return units.GetUnit();
}

ZenaraDental::VoruzoNotificationHandlerDefault* FindHandler(CPipelineWnd* window) {
  return FindViewOfPipelineWindow(window);
}

// The toolkit's libraries log through GLib: the print dialog's printer back end, for one, says
// "Couldn't connect to D-Bus system bus" on a machine without a system bus, and the settings
// store behind the colour picker "failed to commit changes to dconf" on one without a session
// bus. Their lines go to the debug channel (ZD_DEBUG=1 shows them), not to standard error; a
// fatal one keeps GLib's own handling. Those two libraries log structured records, which reach
// the process's one log writer and never the default handler: both are routed. GLib is the
// toolkit's (loaded with it, its headers not installed with the toolkit's): its log calls are
// found by name, with their C signatures.
using GLibLogHandler = void (*)(const char* domain, int level, const char* message, void* data);
constexpr int kGLibFatalOrError = (1 << 1) | (1 << 2);  // G_LOG_FLAG_FATAL, G_LOG_LEVEL_ERROR
constexpr int kGLibInfoOrDebug = (1 << 6) | (1 << 7);   // G_LOG_LEVEL_INFO, G_LOG_LEVEL_DEBUG
struct GLibLogField {  // GLogField
  const char* key;
  const void* value;
  long length;  // gssize; -1 for a text ended by a zero
};
using GLibLogWriter = int (*)(int level, const GLibLogField* fields, size_t count, void* data);
constexpr int kGLibWriterHandled = 1;  // G_LOG_WRITER_HANDLED
// Whether the toolkit's log lines go to the debug channel now (between installing and removing
// the hooks); the writer itself stays for the life of the process.
std::atomic<bool> g_toolkitLogRouted{false};

template <class F>
F GLibFunction(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
}

void ToolkitLogToDebugChannel(const char* domain, int level, const char* message, void* data) {
  if (level & kGLibFatalOrError) {
    if (auto glibDefault = GLibFunction<GLibLogHandler>("g_log_default_handler"))
      glibDefault(domain, level, message, data);
    return;
  }
  ZDDebuggerString(__FILE__, __LINE__, "toolkit")("%s: %s", domain ? domain : "GLib",
                                                 message ? message : "");
}

std::string GLibFieldText(const GLibLogField& field) {
  if (!field.value) return std::string();
  const char* text = static_cast<const char*>(field.value);
  return field.length < 0 ? std::string(text)
                          : std::string(text, static_cast<size_t>(field.length));
}

int ToolkitLogWriter(int level, const GLibLogField* fields, size_t count, void* data) {
  // Fatal lines, and the information and debug lines GLib shows only when its own variable asks
  // for them, are GLib's to write.
  if (!g_toolkitLogRouted || (level & (kGLibFatalOrError | kGLibInfoOrDebug))) {
    const auto glibDefault = GLibFunction<GLibLogWriter>("g_log_writer_default");
    return glibDefault ? glibDefault(level, fields, count, data) : 0;
  }
  std::string domain = "GLib", message;
  for (size_t i = 0; fields && i < count; ++i) {
    if (!fields[i].key) continue;
    if (std::strcmp(fields[i].key, "GLIB_DOMAIN") == 0) domain = GLibFieldText(fields[i]);
    if (std::strcmp(fields[i].key, "MESSAGE") == 0) message = GLibFieldText(fields[i]);
  }
  ZDDebuggerString(__FILE__, __LINE__, "toolkit")("%s: %s", domain.c_str(), message.c_str());
  return kGLibWriterHandled;
}

// A process has one log writer, and setting a second is a fatal error to GLib: it is set once,
// unless the toolkit set its own (it does when WXSUPPRESS_GTK_DIAGNOSTICS asks it to silence
// GTK).
void SetToolkitLogWriter() {
  static std::once_flag once;
  std::call_once(once, [] {
    wxString suppress;
    long flags = -1;
    if (wxGetEnv("WXSUPPRESS_GTK_DIAGNOSTICS", &suppress) &&
        (!suppress.ToLong(&flags) || flags != 0))
      return;
    using Setter = void (*)(GLibLogWriter, void*, void (*)(void*));
    if (const auto set = GLibFunction<Setter>("g_log_set_writer_func"))
      set(&ToolkitLogWriter, nullptr, nullptr);
  });
}

void SetGLibDefaultLogHandler(GLibLogHandler handler) {
  using Setter = GLibLogHandler (*)(GLibLogHandler, void*);
  const auto set = GLibFunction<Setter>("g_log_set_default_handler");
  const auto glibDefault = GLibFunction<GLibLogHandler>("g_log_default_handler");
  if (set && (handler || glibDefault)) set(handler ? handler : glibDefault, nullptr);
}

}  // namespace

bool IsNonInteractive() {
  const char* value = std::getenv("ZD_NONINTERACTIVE");
  return value && *value && std::strcmp(value, "0") != 0;
}

bool SayOnStandardErrorWhenNonInteractive(const wxString& text, const wxString& caption) {
  if (!IsNonInteractive()) return false;
  std::fprintf(stderr, "%s: %s\n", static_cast<const char*>(caption.utf8_str()),
               static_cast<const char*>(text.utf8_str()));
  return true;
}

VoruzoView3D* FindViewOfPipelineWindow(const CPipelineWnd* window) {
  // The library window draws in the view panel of one view container, found by the panel's
  // native handle; the container's canvas is that of the view showing it.
  const auto* host =
      window ? dynamic_cast<const PanelViewWindow*>(window->GetParentWindow()) : nullptr;
  const VtkGLPanel* panel = host ? host->GetPanel() : nullptr;
  const VoruzoViewContainer* container =
      panel ? FindViewContainerByWindow(reinterpret_cast<void*>(panel->GetHandle())) : nullptr;
  const wxWindow* canvas = container ? container->GetParent() : nullptr;
  if (!canvas) return nullptr;
  if (MainFrame* frame = AppManager::Get()->GetMainFrame())
    if (VoruzoView3D* view = frame->GetCurrentView(); ViewShows(view, canvas)) return view;
  for (const auto& entry : VoruzoWndManager::GetInstance()->GetFrames())
    if (VoruzoView3D* view = entry.first->GetView(); ViewShows(view, canvas)) return view;
  return nullptr;
}

void InstallCoreHooks() {
  SetGLibDefaultLogHandler(&ToolkitLogToDebugChannel);
  SetToolkitLogWriter();
  g_toolkitLogRouted = true;
  ZenaraDental::SetMessageBoxHook(&ShowBox);
  ZDDebuggerMessageBox::SetHook(&ShowLibraryBox);
  VoruzoVisuNotificationHandler::SetCreationModeSetter(&SetCreationMode);
  VoruzoVisuNotificationHandler::SetViewHandlerFinder(&FindHandler);
  SetLengthUnitSource(&UserLengthUnit);
  VoruzoCore::SetLayoutViewKindTest(&LayoutContainsViewKind);
  ZenaraDental::SetGraphicObjectImporter(&ImportParameterObjects);
}

void RemoveCoreHooks() {
  SetGLibDefaultLogHandler(nullptr);
  g_toolkitLogRouted = false;
  ZenaraDental::SetMessageBoxHook(nullptr);
  ZDDebuggerMessageBox::SetHook(nullptr);
  VoruzoVisuNotificationHandler::SetCreationModeSetter(nullptr);
  VoruzoVisuNotificationHandler::SetViewHandlerFinder(nullptr);
  SetLengthUnitSource(nullptr);
  VoruzoCore::SetLayoutViewKindTest(nullptr);
  ZenaraDental::SetGraphicObjectImporter(nullptr);
}

}  // namespace Voruzo
