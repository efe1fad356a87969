#include "dataaccess/zip/PackageMap.h"

#include <unistd.h>

#include "common/FileReplacement.h"

#include "datamodel/ZipUtils.h"
#include "image/ZDDebuggerString.h"

using namespace ZenaraDental::DataModule;

namespace {

class ZipSaveCallbackHandler : public PackageMap::CallbackHandler {
 public:
  explicit ZipSaveCallbackHandler(std::string path) : m_path(std::move(path)) {}
  bool OnEntry(const std::string& name, const std::string& content) override {
    return WriteZipEntry(m_path, reinterpret_cast<const unsigned char*>(content.data()),
                         content.size(), name);
  }

 private:
  std::string m_path;
};

}  // namespace

bool PackageMap::Get(const std::string& name, std::string& content) const {
  content.clear();
  const auto found = m_entries.find(name);
  if (found == m_entries.end()) return false;
  content = found->second;
  return true;
}

bool PackageMap::Set(const std::string& name, const std::string& content) {
  m_entries[name] = content;
  return true;
}

bool PackageMap::GetNames(std::vector<std::string>& names) const {
  names.clear();
  for (const auto& entry : m_entries) names.push_back(entry.first);
  return true;
}

bool PackageMap::ForEach(CallbackHandler& handler) const {
  if (!handler.Begin()) return false;
  for (const auto& entry : m_entries) {
    if (!handler.OnEntry(entry.first, entry.second)) {
      handler.End();
      return false;
    }
  }
  return handler.End();
}

bool ZipMap::Load(const std::string& path) {
  Clear();
  std::string error;
  const bool loaded = ReadZipArchive(
      path, kMaxEntryBytes, kMaxPackageBytes,
      [this](const std::string& name, std::string&& content) { return Set(name, content); }, error);
  if (!loaded)
    ZDDebuggerString(__FILE__, __LINE__, "ZipMap")("package %s refused: %s", path.c_str(),
                                                   error.c_str());
  return loaded;
}

bool ZipMap::Save(const std::string& path) {
  // The previous package stays as "<path>.old" (a second name of the same file); the new one is
  // written beside it and takes its place only once complete.
  const std::string backup = path + ".old";
  RemoveFileUtf8(backup);
  std::vector<std::string> names;
  if (GetNames(names) && names.empty()) {
    RenameFileUtf8(path, backup);
    return true;
  }
  const bool backedUp = ::link(path.c_str(), backup.c_str()) == 0;
  const bool saved = ZenaraDental::ReplaceFile(path, [this](const std::string& temporary) {
    ZipSaveCallbackHandler handler(temporary);
    return ForEach(handler);
  });
  if (!saved && backedUp) RemoveFileUtf8(backup);
  return saved;
}
