/*
 * Finds the running executable's directory through /proc/self/exe and derives the data directory
 * and file paths from it, unless an environment variable names the data directory. An empty string
 * passes up through the functions when nothing is found. Nothing is cached, so each call looks
 * again.
 */
#include "common/ProgramPaths.h"

#include <cstdlib>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace ZenaraDental {
namespace {

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string ProgramDirectory() {
  std::vector<char> buffer(PATH_MAX + 1);
  for (;;) {
    // readlink adds no terminator and cuts a long target silently, so a result that fills the
    // buffer counts as cut and is read again into twice the space.
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return {};
    if (static_cast<size_t>(n) < buffer.size()) {
      std::string path(buffer.data(), static_cast<size_t>(n));
      const size_t slash = path.rfind('/');
      if (slash == std::string::npos) return {};
      return slash == 0 ? std::string("/") : path.substr(0, slash);
    }
    buffer.resize(buffer.size() * 2);
  }
}

std::string ProgramDataDirectory() {
  if (const char* env = std::getenv("ZD_DATA_DIR"); env && *env) {
    // Taken as given, without the IsDirectory test the candidates below must pass. Stopping at one
    // character keeps the root: "//" becomes "/", not "".
    std::string dir(env);
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
  }
  const std::string program = ProgramDirectory();
  if (program.empty()) return {};
  for (const char* candidate : {"/data", "/../share/morvantis/data"}) {
    const std::string dir = program + candidate;
    if (IsDirectory(dir)) return dir;
  }
  return {};
}

std::string ProgramDataFile(const std::string& relative) {
  const std::string dir = ProgramDataDirectory();
  if (dir.empty()) return {};
  return dir + "/" + relative;
}

}  // namespace ZenaraDental
