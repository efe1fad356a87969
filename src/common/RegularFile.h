// Reading a file a user or a file named: only a regular file is read. Opening a named pipe to
// read waits for a writer (for ever, on a disc or folder nobody writes to), a device may never
// end, and a folder opens but reads as nothing. Asking first and opening afterwards leaves a
// moment in which the path can be made to lead elsewhere (a pipe put in the file's place hung
// the open), so every reader opens through RegularFile: the open never waits, and what is
// refused or read is the opened file itself, told by its descriptor.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace ZenaraDental {

// A regular file open to read (or to read and write), or why it is not.
class RegularFile {
 public:
  RegularFile() = default;
  // Opens `path` (through its symbolic links) without waiting: a pipe or a device opens at once
  // and is then refused by what its descriptor is. A regular file is kept open, in blocking
  // mode again, for reading from its start.
  explicit RegularFile(const std::string& path, bool writable = false);
  ~RegularFile();
  // Held where it was opened, never handed on: Release or ReleaseAsStream gives the file away.
  RegularFile(const RegularFile&) = delete;
  RegularFile& operator=(const RegularFile&) = delete;
  RegularFile(RegularFile&&) = delete;
  RegularFile& operator=(RegularFile&&) = delete;

  bool IsOpen() const { return m_descriptor >= 0; }
  int Descriptor() const { return m_descriptor; }
  // The file's status as the open descriptor gave it.
  const struct stat& Status() const { return m_status; }
  uint64_t Size() const { return static_cast<uint64_t>(m_status.st_size); }
  // Why the path was not opened, in words for a log or a message ("... is not a regular
  // file"); empty when it is open.
  const std::string& Refusal() const { return m_refusal; }
  // Whether the path opened but led to something else than a regular file.
  bool NotRegular() const { return m_notRegular; }
  // The system's error number of the open that failed (EACCES for a file its permissions close,
  // ENOENT, EMFILE...); 0 when the file is open or led to no regular file.
  int OpenError() const { return m_openError; }

  // Up to `count` bytes from the present offset (short reads repeated): the number read, fewer
  // only at the end of the file; -1 on a read error or when not open.
  int64_t Read(void* buffer, std::size_t count);

  // A path that opens this very file, for a library that takes only a path: the descriptor's
  // entry under /proc/self/fd. Whatever the path given to the constructor leads to by then, this
  // one leads to the file that was checked, for as long as this object holds it open.
  std::string DescriptorPath() const;
  // Whether `status` names the same file (device and inode) as the one held open.
  bool IsSameFile(const struct stat& status) const;

  // Hands the descriptor over to the caller, who closes it; -1 when not open.
  int Release();
  // The file as a C stream in `mode` ("rb", "r+b"); the stream owns the descriptor. Null when
  // not open or when the stream cannot be made (the file is then closed).
  FILE* ReleaseAsStream(const char* mode);

 private:
  void Close();

  int m_descriptor = -1;
  struct stat m_status {};
  std::string m_refusal;
  bool m_notRegular = false;
  int m_openError = 0;
};

// A regular file as a C stream: RegularFile(path, writable).ReleaseAsStream(mode), writable
// when `mode` has '+'. Null (errno set) when the path leads to no regular file.
FILE* OpenRegularFileStream(const std::string& path, const char* mode = "rb");

// What reading a whole regular file gave.
struct WholeFileRead {
  enum class Outcome {
    Read,
    NotOpened,   // the path leads to no regular file, or it cannot be opened (`refusal` says)
    TooLarge,    // it holds more than the bound (`size` says how much)
    Unreadable,  // a read failed
  };
  Outcome outcome = Outcome::NotOpened;
  // For TooLarge, what the file holds: the size of the file as opened, or, for one that gives
  // no size (a file of the kernel's) or grows while it is read, at least the bound plus one.
  uint64_t size = 0;
  // For NotOpened, why, in words for a log or a message (RegularFile::Refusal).
  std::string refusal;

  bool TooLarge() const { return outcome == Outcome::TooLarge; }
  explicit operator bool() const { return outcome == Outcome::Read; }
};

// The whole of a regular file of at most `maxBytes`, from its start, into `bytes` (left empty
// whenever it is not read). A file whose size as opened is past the bound is refused unread,
// so that a sparse file of gigabytes costs neither time nor memory; one that gives no size, or
// grows while it is read, is read no further than one byte past the bound.
WholeFileRead ReadRegularFile(RegularFile& file, std::string& bytes, uint64_t maxBytes);
// The same for the regular file `path` leads to, opened here.
WholeFileRead ReadRegularFile(const std::string& path, std::string& bytes, uint64_t maxBytes);

// Whether `path` leads (through its symbolic links) to a regular file, asked without opening
// it. Only for telling what a path is (listing a folder, choosing a message): a reader opens
// through RegularFile instead, so that what it reads is what was checked.
bool IsRegularFile(const std::string& path);

}  // namespace ZenaraDental
