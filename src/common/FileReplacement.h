// Writing a file of the user's so that it is never left cut: the new content goes into a
// temporary file beside it and takes the old one's place only once it is complete.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace ZenaraDental {

// One replacement in steps, for writers that write as they go: the temporary file is made at
// construction, the writer writes to TemporaryPath() (empty when it could not be made, Reason()
// then says why), Commit() puts the complete file in the target's place, and the temporary file
// is removed when the replacement ends without a commit (the writer gave up on an early return).
//
// The file replaced is the one the path leads to: a symbolic link, even one whose target does not
// exist yet, keeps pointing at it. A file whose permission bits leave it read-only (for the super-
// user too: no write bit at all) or that the user may not write is refused, never replaced. A file
// with further hard links is replaced by the rename like any other: the new content is either
// wholly there or not at all, and the other names keep the old content (a hard-linked snapshot
// stays what it was).
//
// Each temporary file is held locked while its replacement lives; making one first removes the
// temporary files of this naming (".<stem>.morvantis-save-<6 hex digits><extension>", a name no
// other program's or user's file has) in that folder that a killed save left behind (the user's
// own, unlocked, untouched for an hour). Other hidden files are the user's, whatever they look
// like.
class FileReplacement {
 public:
  explicit FileReplacement(const std::string& path);
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  const std::string& TemporaryPath() const { return m_temporary; }
  // The file that is replaced (the end of a chain of symbolic links).
  const std::string& TargetPath() const { return m_target; }
  // Why the replacement could not be made or committed; empty while nothing failed.
  const std::string& Reason() const { return m_reason; }
  // Flushes the temporary file to the disk and renames it over the target; false (the target
  // untouched, the temporary file removed) when that fails or there is no temporary file.
  bool Commit();

 private:
  std::string m_target;
  std::string m_temporary;
  std::string m_reason;
  int m_lock = -1;
  bool m_replacing = false;
  unsigned m_mode = 0;
};

// Replaces the file at `path` (or makes it) with what `write` puts into the temporary file whose
// path it is given: a new file in the same folder, hidden, with the same extension, so that a
// writer choosing its format by the name still does. When `write` returns true the temporary
// file is flushed to the disk and renamed over `path`, keeping the old file's permission bits
// (a new file gets 0666 less the umask). `write` must check every write and the close of what it
// writes: a byte that never reached the disk cannot be seen here.
// When `write` fails, or the file is refused (see FileReplacement) or cannot be made, flushed or
// renamed, `path` is left as it was and the temporary file is removed. False then, with the
// reason in `reason` when given (empty when `write` failed without one).
bool ReplaceFile(const std::string& path,
                 const std::function<bool(const std::string& temporaryPath)>& write,
                 std::string* reason = nullptr);

// Replaces the file at `path` with these bytes.
bool ReplaceFileContent(const std::string& path, const void* data, std::size_t size,
                        std::string* reason = nullptr);
bool ReplaceFileContent(const std::string& path, const std::string& bytes,
                        std::string* reason = nullptr);

// Moves the file at `path` (a symbolic link itself, not what it leads to) aside, into the same
// folder, under the first of "<path><suffix>", "<path><suffix>-2", "<path><suffix>-3", ... that
// is free: a file kept so is never written over, not even by one that takes a name meanwhile.
// True with the name it took in `movedTo`; false, the file where it was, with the name tried in
// `movedTo` and why in `reason` when given.
bool MoveAside(const std::string& path, const std::string& suffix, std::string& movedTo,
               std::string* reason = nullptr);
// The name MoveAside would take now: the first of those that names nothing (not even a link).
std::string FreeAsideName(const std::string& path, const std::string& suffix);

// The file a replacement of `path` writes: the end of its chain of symbolic links (that end need
// not exist); `path` itself when it is no link. Empty when the chain does not end.
std::string ReplacedFilePath(const std::string& path);

}  // namespace ZenaraDental
