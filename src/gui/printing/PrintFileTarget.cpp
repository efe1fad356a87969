#include "gui/printing/PrintFileTarget.h"

#include <wx/cmndata.h>
#include <wx/defs.h>

#ifdef __WXGTK__
#include <wx/gtk/print.h>
#endif

#include <dlfcn.h>

#include <cctype>
#include <cstdio>
#include <string>

#include "gui/printing/OutputFolder.h"

namespace VoruzoCore {

namespace {

const char kOutputUri[] = "output-uri";

#ifdef __WXGTK__
// The toolkit's print settings are reached through the functions of the GTK library the GUI
// toolkit already loaded, so that this library needs neither GTK's headers nor a link of its own.
using SetFunction = void (*)(GtkPrintSettings*, const char*, const char*);

GtkPrintSettings* Settings(const wxPrintData& data) {
  auto* native = dynamic_cast<wxGtkPrintNativeData*>(data.GetNativeData());
  return native ? native->GetPrintConfig() : nullptr;
}
#endif

std::string FileUri(const std::string& path) {
  std::string uri = "file://";
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      uri += static_cast<char>(c);
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", c);
      uri += escaped;
    }
  }
  return uri;
}

}  // namespace

std::string ProposePrintFile(wxPrintData& data, const std::string& folder, const std::string& stem) {
  if (folder.empty()) return std::string();
  const std::string path = UnusedFileName(folder, stem, ".pdf");
#ifdef __WXGTK__
  const auto set = reinterpret_cast<SetFunction>(dlsym(RTLD_DEFAULT, "gtk_print_settings_set"));
  GtkPrintSettings* settings = Settings(data);
  if (set == nullptr || settings == nullptr) return std::string();
  set(settings, kOutputUri, FileUri(path).c_str());
#else
  data.SetFilename(wxString::FromUTF8(path));
#endif
  return path;
}

}  // namespace VoruzoCore
