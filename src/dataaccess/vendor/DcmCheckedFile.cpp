/*
 * Writes a DICOM file with its writes, sync and close checked, and judges afterwards whether a
 * directory file on disk is whole. For writing, the toolkit encodes into an output stream whose
 * consumer gathers the bytes and passes them to a file descriptor; the first failure is kept as
 * text and ends up as the caller's reason. The directory check loads the file again and compares
 * the length its content encodes to with its size on disk.
 */
#include "dataaccess/vendor/DcmCheckedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "dataaccess/vendor/DcmBoundedRead.h"
#include "dcmtk/dcmdata/dcerror.h"
#include "dcmtk/dcmdata/dcfilefo.h"
#include "dcmtk/dcmdata/dcostrma.h"
#include "dcmtk/dcmdata/dcwcache.h"

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {
namespace DicomCodecModule {
namespace DcmAcc {

namespace {

std::string SystemError(const char* what, int error) {
  return std::string(what) + ": " + std::strerror(error);
}

// The end of the toolkit's output stream: bytes gathered in a buffer and written to a file
// descriptor, each write checked. After the first failure it takes nothing more.
class CheckedFileConsumer : public DcmConsumer {
 public:
  // The descriptor is only borrowed: the function that opened it also syncs and closes it.
  explicit CheckedFileConsumer(int descriptor) : m_descriptor(descriptor) {
    m_buffer.reserve(kBufferBytes);
  }

  // An empty failure text is what marks the consumer as good, so every failure must set a text.
  OFBool good() const override { return m_failure.empty(); }
  OFCondition status() const override {
    return m_failure.empty() ? EC_Normal
                             : makeOFCondition(OFM_dcmdata, 18, OF_error, m_failure.c_str());
  }
  OFBool isFlushed() const override { return m_buffer.empty(); }
  // A fixed 1 GiB tells the toolkit there is always room; zero after a failure makes it stop.
  offile_off_t avail() const override { return good() ? kAvailable : 0; }
  // Takes all bytes or reports none. Two writes of 700,000 bytes make 1,400,000, over the
  // 1,048,576 limit, so the second one drains both.
  offile_off_t write(const void* data, offile_off_t length) override {
    if (!good() || length <= 0) return 0;
    const auto* bytes = static_cast<const char*>(data);
    m_buffer.insert(m_buffer.end(), bytes, bytes + length);
    if (m_buffer.size() >= kBufferBytes) Drain();
    return good() ? length : 0;
  }
  void flush() override { Drain(); }

  const std::string& Failure() const { return m_failure; }

 private:
  static constexpr std::size_t kBufferBytes = 1 << 20;
  static constexpr offile_off_t kAvailable = offile_off_t(1) << 30;

  // Loops because a write may take only part of the bytes; an interrupted one is tried again, and
  // one that takes nothing counts as a full disk. The buffer is emptied even on failure, so
  // isFlushed() alone does not prove success: good() must be asked too.
  void Drain() {
    std::size_t done = 0;
    while (good() && done < m_buffer.size()) {
      const ssize_t written = ::write(m_descriptor, m_buffer.data() + done, m_buffer.size() - done);
      if (written > 0) {
        done += static_cast<std::size_t>(written);
      } else if (written < 0 && errno == EINTR) {
        continue;
      } else {
        m_failure = SystemError("the file cannot be written", written < 0 ? errno : ENOSPC);
      }
    }
    m_buffer.clear();
  }

  int m_descriptor;
  std::vector<char> m_buffer;
  std::string m_failure;
};

class CheckedFileStream : public DcmOutputStream {
 public:
  explicit CheckedFileStream(DcmConsumer* consumer) : DcmOutputStream(consumer) {}
};

}  // namespace

bool WriteFileFormatChecked(DcmFileFormat& file, const std::string& path, E_TransferSyntax syntax,
                            std::string& reason) {
  // Without O_CREAT the file must already exist, and O_NOFOLLOW refuses a symbolic link as the
  // last part of the path.
  const int descriptor = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW);
  if (descriptor < 0) {
    reason = SystemError("the file cannot be opened", errno);
    return false;
  }
  OFCondition status;
  {
    // Declared before the stream that points to it, so it is destroyed after it; both are gone
    // before the descriptor is closed.
    CheckedFileConsumer consumer(descriptor);
    CheckedFileStream stream(&consumer);
    DcmWriteCache cache;
    file.transferInit();
    status = file.write(stream, syntax, EET_ExplicitLength, &cache, EGL_withoutGL, EPD_noChange,
                        0, 0, 0, EWM_dontUpdateMeta);
    file.transferEnd();
    // What a compression filter or the buffer still holds goes to the file.
    for (int round = 0; status.good() && consumer.good() && !stream.isFlushed() && round < 64;
         ++round)
      stream.flush();
    // The toolkit can report success while the final flush failed, so the consumer has the last
    // word.
    if (status.good() && !consumer.good()) status = consumer.status();
    if (status.good() && !stream.isFlushed())
      status = makeOFCondition(OFM_dcmdata, 18, OF_error, "the file cannot be completed");
    if (!consumer.good()) reason = consumer.Failure();
  }
  if (status.bad() && reason.empty()) reason = status.text();
  bool ok = status.good();
  // A successful write may have reached only the system's cache; the sync brings out late disk
  // errors.
  if (ok && ::fsync(descriptor) != 0) {
    ok = false;
    reason = SystemError("the file cannot be written to the disk", errno);
  }
  // Runs after a failure too, so the descriptor is released, but an earlier reason is kept.
  if (::close(descriptor) != 0 && ok) {
    ok = false;
    reason = SystemError("the file cannot be closed", errno);
  }
  return ok;
}

bool DicomDirectoryComplete(const std::string& path, std::string& reason) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) {
    reason = SystemError("the directory cannot be read back", errno);
    return false;
  }
  DcmFileFormat file;
  const OFCondition status = LoadFileBounded(file, path);
  if (status.bad()) {
    reason = std::string("the directory does not read back: ") + status.text();
    return false;
  }
  // The directory is written with undefined lengths for its sequences and items.
  const std::uint64_t encoded =
      file.calcElementLength(EXS_LittleEndianExplicit, EET_UndefinedLength);
  // Content encoding to 10,000 bytes in a file of 9,996 is refused, and so is a file that is too
  // long.
  if (encoded != static_cast<std::uint64_t>(info.st_size)) {
    reason = "the directory was not written whole (" + std::to_string(info.st_size) + " of " +
             std::to_string(encoded) + " bytes)";
    return false;
  }
  return true;
}

}  // namespace DcmAcc
}  // namespace DicomCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
