#include "appcore/config/VoruzoConfig.h"

#include "appcore/config/SettingsFile.h"
#include "appcore/text/StringHelpers.h"
#include "common/FileReplacement.h"
#include "common/RegularFile.h"
#include "image/ZDDebuggerString.h"

#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace ZenaraDental {
namespace {

VoruzoConfig* g_config = nullptr;

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(value) : std::string();
}

bool IsFolder(const std::string& path) {
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::vector<std::string> SplitColons(const std::string& text) {
  std::vector<std::string> parts;
  std::string::size_type start = 0;
  while (start <= text.size()) {
    const std::string::size_type end = text.find(':', start);
    const std::string part = text.substr(start, end == std::string::npos ? end : end - start);
    if (!part.empty() && part[0] == '/') parts.push_back(part);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return parts;
}

const char kVendor[] = "ZEDIDU";
const char kApplication[] = "Morvantis";

std::unique_ptr<wxFileConfig> EmptyStore() {
  static const char kNothing = '\0';
  wxMemoryInputStream nothing(&kNothing, 0);
  return std::make_unique<wxFileConfig>(nothing);
}

// The machine-wide values as the reader takes them; null for a file that is absent or not read.
// It is the installer's: what is wrong with it goes to the debug channel, not to the user.
std::unique_ptr<wxFileConfig> MachineStore(const std::string& path) {
  RegularFile file(path);
  SettingsFileRead read = ReadSettingsFile(file);
  if (!read.fault.empty())
    ZDDebuggerString(__FILE__, __LINE__, "VoruzoConfig")("%s: %s", path.c_str(),
                                                          read.fault.utf8_str().data());
  return std::move(read.config);
}

}  // namespace

std::string VoruzoConfig::UserFile() {
  std::string folder = Env("XDG_CONFIG_HOME");
  if (folder.empty() || folder[0] != '/') {
    const std::string home = Env("HOME");
    folder = (home.empty() ? std::string("/tmp") : home) + "/.config";
  }
  return folder + "/" + kVendor + "/" + kApplication + ".conf";
}

std::string VoruzoConfig::MachineFolder() {
  const std::string moved = Env("ZD_MACHINE_CONFIG_DIR");
  if (!moved.empty()) return moved;
  std::vector<std::string> folders = SplitColons(Env("XDG_CONFIG_DIRS"));
  if (folders.empty()) folders.push_back("/etc/xdg");
  for (const std::string& folder : folders)
    if (IsFolder(folder + "/" + kVendor)) return folder;
  return folders.front();
}

std::string VoruzoConfig::MachineFile() {
  return MachineFolder() + "/" + kVendor + "/" + kApplication + ".conf";
}

VoruzoConfig* VoruzoConfig::GetInstance() {
  if (g_config == nullptr) g_config = new VoruzoConfig();
  return g_config;
}

void VoruzoConfig::DeleteInstance() {
  delete g_config;
  g_config = nullptr;
}

VoruzoConfig::VoruzoConfig() {
  m_machine = MachineStore(MachineFile());
  const std::string user = UserFile();
  RegularFile file(user);
  SettingsFileRead read = ReadSettingsFile(file);
  if (read.fault.empty()) {
    m_config = read.config ? std::move(read.config) : EmptyStore();
    return;
  }
  m_config = EmptyStore();
  // A file the system did not let be read this time may read at the next start: it stays where
  // it is, and nothing of this session is written over it.
  if (read.unread) {
    m_writable = false;
    m_setAside = wxString::Format(_("The settings file %s cannot be read: %s. The program runs on "
                                    "its default settings and keeps none of this session's."),
                                  ToWxString(user), read.fault);
    return;
  }
  // A file that is no settings would stop or slow every later start the same way: it is kept
  // under a name of its own, and the program starts on its defaults.
  std::string movedTo, why;
  if (MoveAside(user, ".damaged", movedTo, &why)) {
    m_setAside = wxString::Format(_("The settings file %s was set aside: %s. It is kept as %s, and "
                                    "the program starts on its default settings."),
                                  ToWxString(user), read.fault, ToWxString(movedTo));
  } else {
    m_writable = false;
    m_setAside = wxString::Format(_("The settings file %s cannot be read: %s. It could not be "
                                    "moved aside (%s): the program runs on its default settings "
                                    "and keeps none of this session's."),
                                  ToWxString(user), read.fault, ToWxString(why));
  }
}

VoruzoConfig::~VoruzoConfig() {
  if (m_changed) Flush();
}

void VoruzoConfig::SetPath(const wxString& path) {
  m_config->SetPath(path);
  if (m_machine != nullptr) m_machine->SetPath(path);
}

bool VoruzoConfig::Read(const wxString& key, wxString* out) const {
  return m_config->Read(key, out) || (m_machine != nullptr && m_machine->Read(key, out));
}

bool VoruzoConfig::ReadString(const wxString& key, wxString* out) {
  if (out == nullptr) return false;
  wxString value;
  if (!Read(key, &value)) return false;
  *out = value;
  return true;
}

bool VoruzoConfig::ReadDouble(const wxString& key, double* out) {
  if (out == nullptr) return false;
  wxString text;
  if (!Read(key, &text)) return false;
  double value = 0.0;
  if (!StringToDouble(text.Strip(wxString::both), &value)) return false;
  *out = value;
  return true;
}

bool VoruzoConfig::WriteString(const wxString& key, const wxString& value) {
  if (!m_config->Write(key, value)) return false;
  m_changed = true;
  return Flush();
}

bool VoruzoConfig::WriteDouble(const wxString& key, double value) {
  return WriteString(key, FormatNumber(value));
}

bool VoruzoConfig::DeleteGroup(const wxString& path) {
  if (!m_config->DeleteGroup(path)) return false;
  m_changed = true;
  return Flush();
}

bool VoruzoConfig::Flush() {
  if (!m_writable) return false;
  wxMemoryOutputStream text;
  {
    wxLogNull quiet;
    if (!m_config->Save(text)) return false;
  }
  std::string bytes(text.GetLength(), '\0');
  if (!bytes.empty()) text.CopyTo(&bytes[0], bytes.size());
  // The vendor folder may not exist yet on a first run.
  const std::string path = UserFile();
  const wxFileName file(ToWxString(path));
  if (!wxFileName::DirExists(file.GetPath()))
    wxFileName::Mkdir(file.GetPath(), 0700, wxPATH_MKDIR_FULL);
  // The user's file holds settings only: readable by its owner alone. A replacement keeps the
  // permissions of the file it replaces, so a first one is made so.
  const int made = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (made >= 0) ::close(made);
  if (!ReplaceFileContent(path, bytes)) return false;
  m_changed = false;
  return true;
}

}  // namespace ZenaraDental
