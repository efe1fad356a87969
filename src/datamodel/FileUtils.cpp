/*
 * Takes path texts apart and asks the operating system about the files they name. The text
 * functions work without touching the disk and accept both separators, with the root length
 * deciding how far a path may be shortened. The file queries and deletion report failure as false,
 * and the platform query as Unknown, without giving the reason.
 */
#include "datamodel/FileUtils.h"

#include <sys/stat.h>
#include <sys/utsname.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

namespace ZenaraDental {
namespace DataModule {

namespace {

bool IsDriveRoot(const std::string& path) {
  return path.size() == 3 && path[1] == ':' && IsPathSeparator(path[2]);
}

}  // namespace

bool IsPathSeparator(char c) { return c == '\\' || c == '/'; }

std::size_t GetRootLength(const std::string& path) {
  const std::size_t length = path.size();
  if (length == 0) return 0;
  if (!IsPathSeparator(path[0])) {
    if (length == 1 || path[1] != ':') return 0;
    if (length == 2 || !IsPathSeparator(path[2])) return 2;
    return 3;
  }
  if (length == 1 || !IsPathSeparator(path[1])) return 1;
  if (length == 2) return 2;
  // The search starts behind the two leading separators: "//srv/share" gives 5, the separator
  // before the share.
  return path.find_first_of("\\/", 2);
}

bool EndsWithSeparator(const std::string& path) {
  return !path.empty() && IsPathSeparator(path.back());
}

std::string StripTrailingSeparators(const std::string& path) {
  std::string result = path;
  // The size test keeps a lone separator, so "//" becomes "/", while "/data//" becomes "/data".
  while (result.size() > 1 && EndsWithSeparator(result) && !IsDriveRoot(result))
    result.pop_back();
  return result;
}

std::string GetParentPath(const std::string& path) {
  const std::size_t root = GetRootLength(path);
  // A path that is all root has no parent. This also catches "//srv", whose root length is npos
  // and so exceeds any size.
  if (path.empty() || path.size() <= root) return std::string();
  const std::size_t last = path.find_last_of("\\/");
  // Without a separator after the root the path names an entry of the root folder itself.
  if (last == std::string::npos || last < root) return path.substr(0, root);
  return path.substr(0, last);
}

bool PathExists(const std::string& path, bool directory) {
  struct stat info;
  // stat follows symbolic links, so a link counts as what it points to. A path that cannot be
  // examined gives false for both values of directory.
  if (stat(StripTrailingSeparators(path).c_str(), &info) != 0) return false;
  return S_ISDIR(info.st_mode) == directory;
}

bool FileExists(const std::string& path) { return PathExists(path, false); }

bool DirectoryExists(const std::string& path) { return PathExists(path, true); }

bool CanOpen(const std::string& path, uint32_t access) {
  // F_OK alone tests existence, which is all that happens when access is 0.
  int mode = F_OK;
  if (access & FileAccessRights::Read) mode |= R_OK;
  if (access & FileAccessRights::Write) mode |= W_OK;
  // The effective ids decide what this process may open, not the ids it was started with.
  return faccessat(AT_FDCWD, path.c_str(), mode, AT_EACCESS) == 0;
}

bool IsWritable(const std::string& path) { return CanOpen(path, FileAccessRights::Write); }

bool RemoveFile(const std::string& path) { return unlink(path.c_str()) == 0; }

int32_t GetOSVersion(int32_t* major, int32_t* minor) {
  struct utsname name;
  if (uname(&name) != 0) return OSPlatform::Unknown;
  // The release reads "6.1.0-18-amd64": major and minor come first.
  char* end = nullptr;
  // strtol leaves end at the first character after the major number. Unless that is a dot, the
  // minor number is 0.
  const long releaseMajor = std::strtol(name.release, &end, 10);
  const long releaseMinor = (end != nullptr && *end == '.') ? std::strtol(end + 1, nullptr, 10) : 0;
  if (major != nullptr) *major = static_cast<int32_t>(releaseMajor);
  if (minor != nullptr) *minor = static_cast<int32_t>(releaseMinor);
  return OSPlatform::Linux;
}

}  // namespace DataModule
}  // namespace ZenaraDental
