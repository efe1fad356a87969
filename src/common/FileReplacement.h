// Writing a file of the user's so that it is never left cut: the new content goes into a
// temporary file beside it and takes the old one's place only once it is complete.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace ZenaraDental {

// One replacement in steps, for writers that write as they go: the temporary file is made at
// construction, the writer writes to TemporaryPath() (empty when it could not be made), Commit()
// puts the complete file in the target's place, and the temporary file is removed when the
// replacement ends without a commit (the writer gave up on an early return).
class FileReplacement {
 public:
  explicit FileReplacement(const std::string& path);
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  const std::string& TemporaryPath() const { return m_temporary; }
  // Flushes the temporary file to the disk and renames it over the target; false (the target
  // untouched, the temporary file removed) when that fails or there is no temporary file.
  bool Commit();

 private:
  std::string m_target;
  std::string m_temporary;
  bool m_replacing = false;
  unsigned m_mode = 0;
};

// Replaces the file at `path` (or makes it) with what `write` puts into the temporary file whose
// path it is given: a new file in the same folder, hidden, with the same extension, so that a
// writer choosing its format by the name still does. When `write` returns true the temporary
// file is flushed to the disk and renamed over `path`, keeping the old file's permission bits
// (a new file gets 0666 less the umask); a path that is a symbolic link has its target replaced.
// When `write` fails, or the file cannot be made, flushed or renamed, `path` is left as it was and
// the temporary file is removed. False then.
bool ReplaceFile(const std::string& path,
                 const std::function<bool(const std::string& temporaryPath)>& write);

// Replaces the file at `path` with these bytes.
bool ReplaceFileContent(const std::string& path, const void* data, std::size_t size);
bool ReplaceFileContent(const std::string& path, const std::string& bytes);

}  // namespace ZenaraDental
