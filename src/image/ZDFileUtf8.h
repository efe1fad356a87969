// Opening files named by UTF-8 paths. Linux file calls take UTF-8 directly, so the path is
// passed through unchanged.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

// A C stream for the path and mode ("rb", "wb", ...), or null when either is null or the file
// cannot be opened. The caller closes it.
FILE* FOpenUtf8(const char* path, const char* mode);
// Null as well when the path or the mode is empty.
FILE* OpenFileUtf8(const std::string& path, const std::string& mode);
// True when the file opens for binary reading; false for an empty path.
bool FileIsReadable(const std::string& path);

// A C stream that closes itself (an unchecked close: a writer that must know whether its data
// reached the disc flushes and checks before).
struct FileCloser {
  void operator()(FILE* file) const { std::fclose(file); }
};
using UniqueFile = std::unique_ptr<FILE, FileCloser>;
inline UniqueFile OpenUniqueFileUtf8(const std::string& path, const std::string& mode) {
  return UniqueFile(OpenFileUtf8(path, mode));
}
