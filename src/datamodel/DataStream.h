// The byte-stream interface through which the DICOM file reader takes its bytes, and its
// implementation over a file. Positions and offsets are 64-bit, so enhanced volumes of several
// gigabytes are read like any other file.
#pragma once

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

namespace ZenaraDental {

class RegularFile;

namespace DataModule {

class IDataStream {
 public:
  virtual ~IDataStream() = default;

  virtual bool Open() = 0;
  virtual void Close() = 0;
  // Moves by `offset` from the current position.
  virtual bool Skip(int64_t offset) = 0;
  // The current position; -1 when the stream has failed.
  virtual int64_t Tell() = 0;
  // Moves to `offset` from the start.
  virtual bool Seek(int64_t offset) = 0;
  // At the end, the stream is rewound to its start with a clear state.
  virtual bool AtEnd() = 0;
  // Exactly `length` bytes, or false. Streams that cannot read keep this refusal.
  virtual bool Read(unsigned char* buffer, int64_t length);
  // Streams that cannot write keep this refusal.
  virtual bool Write(const unsigned char* buffer, int64_t length);
};

// A read-only stream over the file at a UTF-8 path; nothing is opened before Open.
class FileInputDataStream : public IDataStream {
 public:
  explicit FileInputDataStream(const std::string& path);
  ~FileInputDataStream() override;

  // False for a missing file and for a folder.
  bool Open() override;
  void Close() override;
  bool Skip(int64_t offset) override;
  int64_t Tell() override;
  bool Seek(int64_t offset) override;
  bool AtEnd() override;
  bool Read(unsigned char* buffer, int64_t length) override;

  const std::string& GetPath() const { return m_path; }
  // The file the stream reads while it is open, null before: what is asked of the file (its
  // size, its identity) is asked of it, never of whatever the path has come to lead to since.
  const RegularFile* Opened() const { return m_opened.get(); }

 private:
  bool Good() const { return !m_file.fail() && !m_file.bad(); }
  // After an operation that moved by a known amount, or one whose end position is unknown
  // (a failure, a cleared state): the next Tell asks the file again.
  void Moved(bool succeeded, int64_t position);
  void MovedBy(int64_t offset);

  std::ifstream m_file;
  std::unique_ptr<RegularFile> m_opened;
  std::string m_path;
  // The reader asks for the position around every element, and each tellg is a system call:
  // the position is kept here while it is known.
  int64_t m_position = 0;
  bool m_positionKnown = false;
};

}  // namespace DataModule
}  // namespace ZenaraDental
