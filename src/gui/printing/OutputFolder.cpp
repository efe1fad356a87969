#include "gui/printing/OutputFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "appcore/params/VoruzoParamExport.h"
#include "common/RegularFile.h"

namespace VoruzoCore {

namespace fs = std::filesystem;

namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(value) : std::string();
}

// The largest user-dirs file read: it holds a line for each of a few folders.
constexpr uint64_t kMaxUserDirsBytes = 1024 * 1024;

bool IsFolder(const std::string& path) {
  std::error_code error;
  return !path.empty() && fs::is_directory(path, error);
}

// The value of `key` in a user-dirs.dirs file: a quoted "$HOME/..." or absolute path; "" when
// the file or a usable line is missing.
std::string UserDirsValue(const std::string& file, const std::string& key, const std::string& home) {
  // Only a regular file of a settings file's size: a pipe in its place would block the open,
  // and a device's one endless line would fill the memory.
  std::string text;
  ZenaraDental::ReadRegularFile(file, text, kMaxUserDirsBytes);
  std::istringstream in(text);
  std::string line, found;
  while (std::getline(in, line)) {
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') continue;
    if (line.compare(start, key.size() + 1, key + "=") != 0) continue;
    std::string value = line.substr(start + key.size() + 1);
    if (value.size() < 2 || value.front() != '"') continue;
    const size_t end = value.find('"', 1);
    if (end == std::string::npos) continue;
    value = value.substr(1, end - 1);
    if (value.rfind("$HOME", 0) == 0)
      value = home + value.substr(5);
    else if (value.empty() || value.front() != '/')
      continue;
    found = value;  // the last line of the key counts, as when the file is sourced
  }
  while (found.size() > 1 && found.back() == '/') found.pop_back();
  return found;
}

}  // namespace

std::string UserDocumentsFolder() {
  const std::string home = Environment("HOME");
  if (home.empty()) return std::string();
  std::string config = Environment("XDG_CONFIG_HOME");
  if (config.empty() || config.front() != '/') config = home + "/.config";
  const std::string documents = UserDirsValue(config + "/user-dirs.dirs", "XDG_DOCUMENTS_DIR", home);
  return documents.empty() ? home : documents;
}

std::string ExportFolder() {
  ZenaraDental::VoruzoParamExport settings;
  settings.Load(wxString());
  if (!settings.m_useDirectory || !settings.m_directory.IsOk()) return std::string();
  std::string chosen(settings.m_directory.GetFullPath().utf8_str());
  while (chosen.size() > 1 && chosen.back() == '/') chosen.pop_back();
  return chosen;
}

std::string UserOutputFolder() {
  const std::string chosen = ExportFolder();
  if (!chosen.empty() && IsFolder(chosen)) return chosen;
  const std::string documents = UserDocumentsFolder();
  if (documents.empty()) return std::string();
  const std::string folder = documents + "/Morvantis";
  std::error_code error;
  fs::create_directories(folder, error);
  return IsFolder(folder) ? folder : std::string();
}

std::string UnusedFileName(const std::string& folder, const std::string& stem,
                           const std::string& extension) {
  std::string path = folder + "/" + stem + extension;
  std::error_code error;
  for (int n = 2; fs::exists(fs::symlink_status(path, error)); ++n)
    path = folder + "/" + stem + "-" + std::to_string(n) + extension;
  return path;
}

}  // namespace VoruzoCore
