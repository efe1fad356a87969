#include "image/ZDFileUtf8.h"

#include <cerrno>

#include "common/RegularFile.h"

FILE* FOpenUtf8(const char* path, const char* mode) {
  if (path == nullptr || mode == nullptr) {
    errno = ENOENT;
    return nullptr;
  }
  // A file to read must be a regular one, told by the opened file itself: a pipe would block
  // the open for ever.
  if (mode[0] == 'r') return ZenaraDental::OpenRegularFileStream(path, mode);
  return std::fopen(path, mode);
}

FILE* OpenFileUtf8(const std::string& path, const std::string& mode) {
  if (path.empty() || mode.empty()) return nullptr;
  return FOpenUtf8(path.c_str(), mode.c_str());
}

bool FileIsReadable(const std::string& path) {
  if (path.empty()) return false;
  FILE* file = OpenFileUtf8(path, "rb");
  if (file == nullptr) return false;
  std::fclose(file);
  return true;
}
