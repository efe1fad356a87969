#include "appcore/config/VoruzoConfig.h"

#include "appcore/text/StringHelpers.h"

#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <cstdlib>
#include <sys/stat.h>
#include <vector>

namespace ZenaraDental {
namespace {

VoruzoConfig* g_instance = nullptr;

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
  if (g_instance == nullptr) g_instance = new VoruzoConfig();
  return g_instance;
}

void VoruzoConfig::DeleteInstance() {
  delete g_instance;
  g_instance = nullptr;
}

VoruzoConfig::VoruzoConfig() {
  const wxString user = ToWxString(UserFile());
  const wxString machine = ToWxString(MachineFile());
  wxLogNull quiet;  // a missing or unreadable file is an empty store, not an error box
  m_config = std::make_unique<wxFileConfig>(wxS("Morvantis"), wxS("ZEDIDU"), user, machine,
                                            wxCONFIG_USE_LOCAL_FILE | wxCONFIG_USE_GLOBAL_FILE);
  // The user's file holds settings only: readable by its owner alone.
  m_config->SetUmask(0077);
}

VoruzoConfig::~VoruzoConfig() {
  if (m_config != nullptr) {
    wxLogNull quiet;
    m_config->Flush();
  }
}

void VoruzoConfig::SetPath(const wxString& path) {
  if (m_config != nullptr) m_config->SetPath(path);
}

bool VoruzoConfig::ReadString(const wxString& key, wxString* out) {
  if (m_config == nullptr || out == nullptr) return false;
  wxString value;
  if (!m_config->Read(key, &value)) return false;
  *out = value;
  return true;
}

bool VoruzoConfig::ReadDouble(const wxString& key, double* out) {
  if (m_config == nullptr || out == nullptr) return false;
  wxString text;
  if (!m_config->Read(key, &text)) return false;
  double value = 0.0;
  if (!StringToDouble(text.Strip(wxString::both), &value)) return false;
  *out = value;
  return true;
}

bool VoruzoConfig::WriteString(const wxString& key, const wxString& value) {
  if (m_config == nullptr) return false;
  return m_config->Write(key, value) && Flush();
}

bool VoruzoConfig::WriteDouble(const wxString& key, double value) {
  return WriteString(key, FormatNumber(value));
}

bool VoruzoConfig::DeleteGroup(const wxString& path) {
  if (m_config == nullptr) return false;
  return m_config->DeleteGroup(path) && Flush();
}

bool VoruzoConfig::Flush() {
  if (m_config == nullptr) return false;
  // The vendor folder may not exist yet on a first run.
  const wxFileName file(ToWxString(UserFile()));
  if (!wxFileName::DirExists(file.GetPath()))
    wxFileName::Mkdir(file.GetPath(), 0700, wxPATH_MKDIR_FULL);
  wxLogNull quiet;
  return m_config->Flush();
}

}  // namespace ZenaraDental
