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
using GetFunction = const char* (*)(GtkPrintSettings*, const char*);

GtkPrintSettings* Settings(const wxPrintData& data) {
  // The cast gives null when the print data is not backed by GTK's native data; both callers test
  // for that.
  auto* native = dynamic_cast<wxGtkPrintNativeData*>(data.GetNativeData());
  return native ? native->GetPrintConfig() : nullptr;
}
#endif

std::string FileUri(const std::string& path) {
  std::string uri = "file://";
  // Works on unsigned bytes, so that UTF-8 bytes above 127 are valid for isalnum and print as two
  // digits: a blank becomes "%20" and "é" becomes "%C3%A9". The buffer fits the percent sign, two
  // digits and the end mark.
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

// The path of a "file://" URI, its %XX escapes decoded; "" for any other URI.
std::string UriPath(const std::string& uri) {
  const std::string scheme = "file://";
  if (uri.compare(0, scheme.size(), scheme) != 0) return std::string();
  std::string path;
  for (size_t i = scheme.size(); i < uri.size(); ++i) {
    // Both digits are checked first, as stoi would throw on others; a percent sign without two hex
    // digits after it is kept as it stands. "%20" gives byte 32, and the index moves past all
    // three characters.
    if (uri[i] == '%' && i + 2 < uri.size() && std::isxdigit(static_cast<unsigned char>(uri[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(uri[i + 2]))) {
      path += static_cast<char>(std::stoi(uri.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      path += uri[i];
    }
  }
  return path;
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

std::string PrintFileOf(const wxPrintData& data) {
#ifdef __WXGTK__
  const auto get = reinterpret_cast<GetFunction>(dlsym(RTLD_DEFAULT, "gtk_print_settings_get"));
  GtkPrintSettings* settings = Settings(data);
  const char* uri = get != nullptr && settings != nullptr ? get(settings, kOutputUri) : nullptr;
  return uri != nullptr ? UriPath(uri) : std::string();
#else
  return std::string(data.GetFilename().utf8_str());
#endif
}

}  // namespace VoruzoCore
