#include "appcore/config/MachineSettings.h"

#include "appcore/config/SettingsFile.h"
#include "appcore/config/VoruzoConfig.h"
#include "appcore/text/StringHelpers.h"
#include "common/RegularFile.h"

#include <wx/fileconf.h>

#include <cstdlib>
#include <memory>
#include <sys/stat.h>

namespace ZenaraDental {
namespace {

// The parsed file, kept while its path and modification time stay the same.
struct CachedFile {
  std::string path;
  struct timespec modified = {0, 0};
  off_t size = -1;
  std::unique_ptr<wxFileConfig> config;
};

wxFileConfig* OpenMachineSettings() {
  static CachedFile cache;
  const std::string path = MachineSettingsFile();
  // The file is opened to be told and read: what is read is the regular file whose time and
  // size key the cache (a pipe in its place would block an open that waits).
  RegularFile file(path);
  if (!file.IsOpen()) {
    cache.config.reset();
    cache.path.clear();
    return nullptr;
  }
  const struct stat& st = file.Status();
  if (cache.config != nullptr && cache.path == path &&
      cache.modified.tv_sec == st.st_mtim.tv_sec &&
      cache.modified.tv_nsec == st.st_mtim.tv_nsec && cache.size == st.st_size)
    return cache.config.get();
  // The installer's file is taken as the reader takes it, what it passes over aside.
  SettingsFileRead read = ReadSettingsFile(file);
  if (read.config == nullptr) return nullptr;
  cache.config = std::move(read.config);
  cache.path = path;
  cache.modified = st.st_mtim;
  cache.size = st.st_size;
  return cache.config.get();
}

}  // namespace

std::string MachineSettingsFile() { return VoruzoConfig::MachineFolder() + "/ZEDIDU/Classes.conf"; }

bool ReadMachineSetting(const wxString& group, const wxString& value, wxString* out) {
  wxFileConfig* config = OpenMachineSettings();
  if (config == nullptr || out == nullptr) return false;
  const wxString key = wxS("/") + (group.empty() ? value : group + wxS("/") + value);
  wxString text;
  if (!config->Read(key, &text)) return false;
  *out = text;
  return true;
}

std::string ApplicationDataPath() {
  wxString installed;
  if (ReadMachineSetting(wxString(), wxS("AppDataPath"), &installed) && !installed.empty())
    return ToStdString(installed);
  std::string base;
  if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && data[0] == '/')
    base = data;
  else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
    base = std::string(home) + "/.local/share";
  else
    return std::string();
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  return base + "/ZEDIDU/Morvantis";
}

}  // namespace ZenaraDental
