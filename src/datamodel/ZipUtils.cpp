/*
 * Reads, lists and writes zip archives through minizip. The reading functions open the archive
 * through UnzipArchive, which closes it again on each return, and work on minizip's notion of a
 * current entry, so an entry must be located or stepped to before its data is read. ReadZipArchive
 * checks the whole directory against the caller's limits before it inflates the first entry, then
 * hands the contents over one by one. Entry names are brought to one form by NormaliseZipEntryName
 * both there and in WriteZipEntry.
 */
#include "datamodel/ZipUtils.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <zlib.h>

#include "common/RegularFile.h"
#include "datamodel/FileUtils.h"

namespace ZenaraDental {
namespace DataModule {

namespace {

const unsigned kReadChunk = 1024;
// zipWriteInFileInZip counts in unsigned int.
const uint64_t kWriteChunk = 1u << 30;

// Closes the archive on every way out.
class UnzipArchive {
 public:
  // Only a regular file is opened: a pipe would block the open. minizip opens by name, so it
  // is given the name of the descriptor opened and checked here: that name leads to the very
  // file checked, whatever the archive's own name leads to by then.
  explicit UnzipArchive(const std::string& path) {
    // The descriptor's name is valid only while `file` is open, so `file` has to outlive the call
    // of unzOpen64; after that minizip holds a file of its own.
    const RegularFile file(path);
    if (file.IsOpen()) m_file = unzOpen64(file.DescriptorPath().c_str());
  }
  ~UnzipArchive() {
    if (m_file != nullptr) unzClose(m_file);
  }
  // A copy would close the same minizip handle a second time.
  UnzipArchive(const UnzipArchive&) = delete;
  UnzipArchive& operator=(const UnzipArchive&) = delete;

  unzFile Get() const { return m_file; }
  // Makes the entry current: the exact name first, then the name in any letter case.
  bool Locate(const std::string& entryName) const {
    // The null test lets GetZipEntrySize and ReadZipEntry call this straight after construction:
    // an archive that did not open simply has no such entry.
    return m_file != nullptr && (unzLocateFile(m_file, entryName.c_str(), 1) == UNZ_OK ||
                                 unzLocateFile(m_file, entryName.c_str(), 2) == UNZ_OK);
  }

 private:
  unzFile m_file = nullptr;
};

// The full name of the current entry; names are not cut to a fixed buffer.
bool CurrentEntryName(unzFile file, std::string& name) {
  unz_file_info64 info;
  if (unzGetCurrentFileInfo64(file, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
    return false;
  // The first call gave only the length; the second fills a string of just that size. An empty
  // name returns before it, as there is no buffer to fill.
  name.assign(info.size_filename, '\0');
  if (info.size_filename == 0) return true;
  return unzGetCurrentFileInfo64(file, &info, &name[0], info.size_filename, nullptr, 0, nullptr,
                                 0) == UNZ_OK;
}

}  // namespace

// Splits the name at "/" and "\", drops empty and "." parts and joins the rest with "/", so that
// a\.\b//c/ becomes a/b/c/. On false the output may hold the parts taken so far.
bool NormaliseZipEntryName(const std::string& name, std::string& normalised) {
  normalised.clear();
  if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
  // A drive letter is refused with or without a separator after it, so C:x fails as C:\x does.
  if (name.size() >= 2 && name[1] == ':' &&
      ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')))
    return false;
  std::size_t start = 0;
  // The bound includes the size itself: a name that ends in a separator has one more, empty part
  // there, which is dropped below.
  while (start <= name.size()) {
    std::size_t end = name.find_first_of("/\\", start);
    if (end == std::string::npos) end = name.size();
    const std::string part = name.substr(start, end - start);
    // Through the unsigned cast UTF-8 bytes from 80 hexadecimal upwards do not pass for control
    // characters where char is signed.
    for (const char c : part)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    // Such a part is refused, not resolved, so even a/../b fails although it would stay inside the
    // folder.
    if (part == "..") return false;
    if (!part.empty() && part != ".") {
      if (!normalised.empty()) normalised += '/';
      normalised += part;
    }
    start = end + 1;
  }
  // A folder entry keeps its closing "/".
  if (!normalised.empty() && (name.back() == '/' || name.back() == '\\')) normalised += '/';
  // Names such as "." or "./" have no part left and are refused.
  return !normalised.empty();
}

// Gives the names as the archive stores them, not normalised, in directory order. After a failure
// the list can hold the names read until then.
bool ListZipEntries(const std::string& zipPath, std::vector<std::string>& names) {
  names.clear();
  UnzipArchive archive(zipPath);
  if (archive.Get() == nullptr) return false;
  unz_global_info64 global;
  if (unzGetGlobalInfo64(archive.Get(), &global) != UNZ_OK) return false;
  // An empty archive is a success with no names; it has no first entry to go to.
  if (global.number_entry == 0) return true;
  if (unzGoToFirstFile(archive.Get()) != UNZ_OK) return false;
  for (ZPOS64_T entry = 0; entry < global.number_entry; ++entry) {
    std::string name;
    if (!CurrentEntryName(archive.Get(), name)) return false;
    names.push_back(name);
    // Steps only between entries, so the end of the list is not taken for an error: three entries
    // need two steps.
    if (entry + 1 < global.number_entry && unzGoToNextFile(archive.Get()) != UNZ_OK) return false;
  }
  return true;
}

bool GetZipEntrySize(const std::string& zipPath, const std::string& entryName, uint64_t& size) {
  UnzipArchive archive(zipPath);
  if (!archive.Locate(entryName)) return false;
  unz_file_info64 info;
  if (unzGetCurrentFileInfo64(archive.Get(), &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
    return false;
  // This is the size the directory declares, found without inflating the entry; on false `size` is
  // left untouched.
  size = info.uncompressed_size;
  return true;
}

// Inflates the entry chunk by chunk into the caller's buffer. A false result can leave part of the
// content there, and a null buffer works only for an entry without content.
bool ReadZipEntry(const std::string& zipPath, const std::string& entryName,
                  unsigned char* buffer, uint64_t capacity) {
  UnzipArchive archive(zipPath);
  if (!archive.Locate(entryName)) return false;
  if (unzOpenCurrentFile(archive.Get()) != UNZ_OK) return false;
  unsigned char chunk[kReadChunk];
  uint64_t filled = 0;
  bool complete = false;
  for (;;) {
    const int count = unzReadCurrentFile(archive.Get(), chunk, kReadChunk);
    if (count < 0) break;
    if (count == 0) {
      complete = true;
      break;
    }
    // The test comes before the copy, so `filled` never passes the capacity and the subtraction
    // cannot wrap. With a capacity of 1500 and 1024 bytes filled, another 476 fit and 477 end the
    // loop as incomplete.
    if (buffer == nullptr || static_cast<uint64_t>(count) > capacity - filled) break;
    std::memcpy(buffer + filled, chunk, static_cast<std::size_t>(count));
    filled += static_cast<uint64_t>(count);
  }
  // The checksum is verified on closing, once the whole entry has been read.
  const bool closed = unzCloseCurrentFile(archive.Get()) == UNZ_OK;
  return complete && closed;
}

// Works in two passes over the directory: the first checks names, sizes and positions, the second
// inflates. Each false return sets `error`. Entries reach the callback in directory order, and a
// failure in the second pass can come after earlier entries were handed over, so the caller must
// be ready to discard them.
bool ReadZipArchive(const std::string& zipPath, uint64_t maxEntryBytes, uint64_t maxTotalBytes,
                    const std::function<bool(const std::string&, std::string&&)>& onEntry,
                    std::string& error) {
  UnzipArchive archive(zipPath);
  unzFile file = archive.Get();
  if (file == nullptr) {
    error = "not a zip archive";
    return false;
  }
  struct Entry {
    std::string name;
    uint64_t size = 0;
    uint64_t dataStart = 0;
    uint64_t storedSize = 0;
  };
  std::vector<Entry> entries;
  uint64_t total = 0;
  // First the directory alone: sizes and where each entry's bytes lie, before anything is
  // inflated.
  for (int status = unzGoToFirstFile(file); status != UNZ_END_OF_LIST_OF_FILE;
       status = unzGoToNextFile(file)) {
    Entry entry;
    unz_file_info64 info;
    if (status != UNZ_OK || !CurrentEntryName(file, entry.name) ||
        unzGetCurrentFileInfo64(file, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
      error = "the archive's directory cannot be read";
      return false;
    }
    std::string normalised;
    if (!NormaliseZipEntryName(entry.name, normalised)) {
      error = "the entry name \"" + entry.name + "\" leads outside the archive's folder";
      return false;
    }
    entry.name = normalised;
    entry.size = info.uncompressed_size;
    entry.storedSize = info.compressed_size;
    if (entry.size > maxEntryBytes) {
      error = "the entry \"" + entry.name + "\" declares " + std::to_string(entry.size) +
              " bytes, more than " + std::to_string(maxEntryBytes);
      return false;
    }
    // Tested after each addition, so the sum is within maxTotalBytes before the next one; it
    // cannot wrap as long as the two limits together fit in 64 bits.
    total += entry.size;
    if (total > maxTotalBytes) {
      error = "the entries declare more than " + std::to_string(maxTotalBytes) + " bytes together";
      return false;
    }
    // Opening the entry reads its local header: the stored bytes start after it.
    if (unzOpenCurrentFile(file) != UNZ_OK) {
      error = "the entry \"" + entry.name + "\" cannot be opened";
      return false;
    }
    entry.dataStart = static_cast<uint64_t>(unzGetCurrentFileZStreamPos64(file));
    unzCloseCurrentFile(file);
    entries.push_back(std::move(entry));
  }
  // Sorts pointers instead of the entries, because the second pass needs `entries` in directory
  // order. The vector must not grow from here on, or the pointers would dangle.
  std::vector<const Entry*> byStart;
  for (const Entry& entry : entries) byStart.push_back(&entry);
  std::sort(byStart.begin(), byStart.end(),
            [](const Entry* a, const Entry* b) { return a->dataStart < b->dataStart; });
  // Once sorted, comparing neighbours is enough. An entry that starts at 100 with 50 stored bytes
  // ends before 150, so the next may start at 150 but not at 149.
  for (std::size_t i = 1; i < byStart.size(); ++i) {
    const Entry& before = *byStart[i - 1];
    const Entry& after = *byStart[i];
    // Each entry has a local header of its own, so no two entries may start at one place.
    if (after.dataStart == before.dataStart ||
        after.dataStart < before.dataStart + before.storedSize) {
      error = "the entries \"" + before.name + "\" and \"" + after.name + "\" overlap";
      return false;
    }
  }
  // Then each entry in turn, without searching the directory again.
  std::size_t index = 0;
  // `index` moves in step with the directory, so each entry read here pairs with the sizes noted
  // in the first pass.
  for (int status = unzGoToFirstFile(file); status == UNZ_OK && index < entries.size();
       status = unzGoToNextFile(file), ++index) {
    const Entry& entry = entries[index];
    // Allocates the declared size at once, which the first pass has held to maxEntryBytes.
    std::string content(static_cast<std::size_t>(entry.size), '\0');
    if (unzOpenCurrentFile(file) != UNZ_OK) {
      error = "the entry \"" + entry.name + "\" cannot be opened";
      return false;
    }
    uint64_t filled = 0;
    bool complete = false;
    unsigned char chunk[kReadChunk];
    for (;;) {
      const int count = unzReadCurrentFile(file, chunk, kReadChunk);
      if (count <= 0) {
        complete = count == 0;
        break;
      }
      // Guards the copy into a string of fixed size: a chunk of 1024 bytes for an entry declared
      // with 1000 would end the loop as incomplete.
      if (static_cast<uint64_t>(count) > entry.size - filled) break;
      std::memcpy(&content[filled], chunk, static_cast<std::size_t>(count));
      filled += static_cast<uint64_t>(count);
    }
    // The checksum is verified on closing, once the whole entry has been read.
    const bool closed = unzCloseCurrentFile(file) == UNZ_OK;
    // The comparison of sizes catches the entry that ends early, with fewer bytes than it
    // declares.
    if (!complete || !closed || filled != entry.size) {
      error = "the entry \"" + entry.name + "\" cannot be read whole";
      return false;
    }
    // The content is moved to the callback, which can stop the whole archive by returning false.
    if (!onEntry(entry.name, std::move(content))) {
      error = "the entry \"" + entry.name + "\" was refused";
      return false;
    }
  }
  // The walk ended before it had reached each entry of the first pass.
  if (index != entries.size()) {
    error = "the archive's directory cannot be read";
    return false;
  }
  return true;
}

// Adds one entry to an archive, creating the archive where needed. Null content is accepted only
// with length 0, which writes an empty entry.
bool WriteZipEntry(const std::string& zipPath, const unsigned char* content, uint64_t length,
                   const std::string& entryName) {
  if (content == nullptr && length != 0) return false;
  std::string name;
  if (!NormaliseZipEntryName(entryName, name)) return false;
  struct stat existing;
  // An existing file of 0 bytes holds no zip directory to add to, so it is started afresh like a
  // missing one; a regular file with content is extended.
  const bool adding = stat(StripTrailingBackslashes(zipPath).c_str(), &existing) == 0 &&
                      (!S_ISREG(existing.st_mode) || existing.st_size > 0);
  zipFile archive =
      zipOpen64(zipPath.c_str(), adding ? APPEND_STATUS_ADDINZIP : APPEND_STATUS_CREATE);
  if (archive == nullptr) return false;
  zip_fileinfo info;
  std::memset(&info, 0, sizeof info);
  // From 4294967295 bytes upwards the size no longer fits the 32-bit fields, where that very value
  // marks a zip64 entry. It must be decided before the entry is opened.
  const int zip64 = length >= 0xffffffffu ? 1 : 0;
  // Method 0 stores the bytes uncompressed; raw is 0 as well, so minizip computes the checksum
  // itself.
  bool written =
      zipOpenNewFileInZip3_64(archive, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                              0, 0, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0,
                              zip64) == ZIP_OK;
  if (written) {
    // 2.5 GiB go out as two chunks of 1 GiB and one of 0.5 GiB; a failed write ends the loop.
    for (uint64_t offset = 0; written && offset < length; offset += kWriteChunk) {
      const unsigned count = static_cast<unsigned>(std::min(kWriteChunk, length - offset));
      written = zipWriteInFileInZip(archive, content + offset, count) == ZIP_OK;
    }
    // The call stands before `&& written` so that the entry is closed after a failed write too.
    written = zipCloseFileInZip(archive) == ZIP_OK && written;
  }
  // zipClose writes the directory and frees the handle, so it runs in each case, and its own
  // failure makes the result false.
  return zipClose(archive, nullptr) == ZIP_OK && written;
}

bool RemoveFileUtf8(const std::string& path) { return RemoveFile(path); }

bool RenameFileUtf8(const std::string& oldPath, const std::string& newPath) {
  // On POSIX this replaces an existing file at newPath, and it fails when the two paths lie on
  // different file systems.
  return std::rename(oldPath.c_str(), newPath.c_str()) == 0;
}

// Only backslashes are cut, a closing "/" stays. A path made of nothing but backslashes becomes
// empty.
std::string StripTrailingBackslashes(const std::string& path) {
  const std::size_t end = path.find_last_not_of('\\');
  return end == std::string::npos ? std::string() : path.substr(0, end + 1);
}

bool FileOrFolderExists(const std::string& path) {
  struct stat info;
  // stat follows symbolic links, so a link whose target is gone counts as not existing, as does a
  // path that cannot be reached.
  return stat(StripTrailingBackslashes(path).c_str(), &info) == 0;
}

}  // namespace DataModule
}  // namespace ZenaraDental
