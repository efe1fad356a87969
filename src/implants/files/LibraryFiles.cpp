/*
 * Reads and writes the files around an implant library: catalogues as plain xml, in protected
 * archives or in zip collections, the update settings, the lists of pending work, and whole
 * library folders. For a catalogue file the first four bytes choose the route: an archive goes
 * through CFile to ReadCurrentEntry, a plain file through ReadBounded and JoinLines. Byte limits
 * go down with each read, and a refusal for size comes back as a nonzero size. A folder import
 * shares one ImportBudget among its files and archives and hands each text to a visitor, which may
 * stop it.
 */
#include "implants/files/LibraryFiles.h"

#include <unistd.h>
#include <unzip.h>
#include <zip.h>
#include <zlib.h>
#include <wx/intl.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <sstream>

#include "common/FileReplacement.h"
#include "common/RegularFile.h"
#include "implants/ImplantLog.h"

namespace ZenaraDental {
namespace ImplantLibrary {

namespace fs = std::filesystem;

namespace {

constexpr unsigned kBlockBytes = 4096;

// An error line the user reads, in the user's language.
std::string Translated(const char* text) { return std::string(wxGetTranslation(text).utf8_str()); }

// The comparison is case-sensitive, so "a.XML" is not an xml file here, and a file named just
// ".xml" has no extension at all.
bool HasExtension(const fs::path& path, const char* extension) {
  return path.extension() == std::string(".") + extension;
}

// Looks at the name itself without following it, so a symbolic link to a regular file gives false,
// as does a path that cannot be examined.
bool IsRegularFile(const fs::path& path) {
  std::error_code error;
  return fs::is_regular_file(fs::symlink_status(path, error));
}

// minizip opens an archive by its name: it is given the name of the descriptor opened here,
// which leads to the regular file checked whatever the archive's own name leads to by then.
unzFile OpenZip(const std::string& path) {
  // minizip opens a stream of its own, so the archive stays readable after `file` is closed at the
  // return.
  ZenaraDental::RegularFile file(path);
  return file.IsOpen() ? unzOpen(file.DescriptorPath().c_str()) : nullptr;
}

bool IsDirectory(const fs::path& path) {
  std::error_code error;
  return fs::is_directory(fs::symlink_status(path, error));
}

// The traditional zip encryption (this system's minizip is built without it): three keys
// updated by each plain byte, as the zip format's application note gives them.
class ZipCipher {
 public:
  // The password's bytes set up the keys. From then on the state depends on each byte decrypted,
  // so an entry must be fed from its first header byte, in order and without gaps, and each entry
  // needs a new cipher.
  explicit ZipCipher(const std::string& password) {
    for (char c : password) Update(static_cast<unsigned char>(c));
  }
  unsigned char Decrypt(unsigned char c) {
    // The product cannot overflow 32 unsigned bits: the largest is 65535 * 65534 = 4294770690. Its
    // second byte is the one laid over the data.
    const unsigned temp = (m_keys[2] & 0xffffu) | 2u;
    const auto plain = static_cast<unsigned char>(c ^ ((temp * (temp ^ 1u)) >> 8));
    // The keys advance with the plain byte, not the encrypted one; otherwise every later byte
    // would come out wrong.
    Update(plain);
    return plain;
  }

 private:
  static uint32_t Crc(uint32_t crc, unsigned char c) {
    // zlib inverts the CRC on entry and on exit. The two exclusive-ors cancel that and leave the
    // bare one-byte step the cipher is defined with.
    return static_cast<uint32_t>(crc32_z(crc ^ 0xffffffffu, &c, 1) ^ 0xffffffffu);
  }
  // The order matters: the low byte of the new first key enters the second, and the top byte of
  // the new second key enters the third.
  void Update(unsigned char c) {
    m_keys[0] = Crc(m_keys[0], c);
    m_keys[1] = (m_keys[1] + (m_keys[0] & 0xffu)) * 134775813u + 1u;
    m_keys[2] = Crc(m_keys[2], static_cast<unsigned char>(m_keys[1] >> 24));
  }
  uint32_t m_keys[3] = {305419896u, 591751049u, 878082192u};
};

// Bytes that stand before the data of an encrypted entry. They count in its compressed size, and
// the last of them is the check byte.
constexpr unsigned kEncryptionHeader = 12;

// Inflates in one call into a buffer of exactly the announced size. A stream that ends short of
// that size, or does not end within it, is refused. The caller has already held `expected` against
// its limit, which bounds the allocation.
bool Inflate(const std::string& compressed, uint64_t expected, std::string& text) {
  z_stream stream{};
  // The negative window size asks for a bare deflate stream, since a zip entry carries no zlib
  // header.
  if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return false;
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
  stream.avail_in = static_cast<uInt>(compressed.size());
  text.assign(static_cast<std::size_t>(expected), '\0');
  stream.next_out = reinterpret_cast<Bytef*>(text.empty() ? nullptr : &text[0]);
  stream.avail_out = static_cast<uInt>(text.size());
  const int result = inflate(&stream, Z_FINISH);
  const bool done = (result == Z_STREAM_END || (result == Z_BUF_ERROR && expected == 0)) &&
                    stream.total_out == expected;
  inflateEnd(&stream);
  return done;
}

// An encrypted entry: read raw, decrypted, checked against the header's check byte, inflated
// and checked against its CRC, so a wrong password is always refused.
bool ReadEncryptedEntry(unzFile zip, const unz_file_info& info, const std::string& password,
                        std::string& text) {
  // Less than twelve bytes cannot even hold the header, and the check byte and the body are taken
  // from behind it below.
  if (info.compressed_size > kMaxEntryBytes + kEncryptionHeader ||
      info.compressed_size < kEncryptionHeader)
    return false;
  int method = 0, level = 0;
  // The last argument asks for the stored bytes as they are, neither decrypted nor inflated;
  // `method` receives how they were compressed.
  if (unzOpenCurrentFile2(zip, &method, &level, 1) != UNZ_OK) return false;
  std::string raw;
  char buffer[kBlockBytes];
  int read = 0;
  while ((read = unzReadCurrentFile(zip, buffer, kBlockBytes)) > 0) {
    raw.append(buffer, static_cast<std::size_t>(read));
    // Stops as soon as more came than the archive's directory announced; the size comparison below
    // then refuses the entry.
    if (raw.size() > info.compressed_size) break;
  }
  unzCloseCurrentFile(zip);
  if (read < 0 || raw.size() != info.compressed_size) return false;
  ZipCipher cipher(password);
  // The header is decrypted along with the data because its bytes move the keys to where the body
  // needs them.
  for (char& c : raw) c = static_cast<char>(cipher.Decrypt(static_cast<unsigned char>(c)));
  const auto check = static_cast<unsigned char>(raw[kEncryptionHeader - 1]);
  // Flag bit 3 marks an entry whose CRC was written after its data, so the high byte of its
  // modification time is the check value. Without the flag it is the top byte of the CRC: 0x1A for
  // a CRC of 0x1A2B3C4D.
  const auto expected = static_cast<unsigned char>(
      (info.flag & 8u) != 0 ? (info.dosDate >> 8) & 0xffu : (info.crc >> 24) & 0xffu);
  // One byte lets about one wrong password in 256 through; the CRC of the whole text, compared at
  // the end, settles those.
  if (check != expected) return false;
  const std::string body = raw.substr(kEncryptionHeader);
  if (method == 0)
    text = body;
  else if (method != Z_DEFLATED || !Inflate(body, info.uncompressed_size, text))
    return false;
  return text.size() == info.uncompressed_size &&
         crc32_z(0, reinterpret_cast<const Bytef*>(text.data()), text.size()) == info.crc;
}

// Reads the current entry of an open archive into `text`, at most `limit` bytes; an entry
// larger than that is not read, and its size goes into `tooLarge` when given.
bool ReadCurrentEntry(unzFile zip, const char* password, std::string& text,
                      uint64_t limit = kMaxEntryBytes, uint64_t* tooLarge = nullptr) {
  // A caller can lower the bound but not raise it past kMaxEntryBytes.
  limit = std::min(limit, kMaxEntryBytes);
  unz_file_info info{};
  if (unzGetCurrentFileInfo(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
    return false;
  // The announced size is compared before anything is inflated, so an oversized entry costs no
  // memory.
  if (info.uncompressed_size > limit) {
    if (tooLarge != nullptr) *tooLarge = info.uncompressed_size;
    return false;
  }
  text.clear();
  // Flag bit 0 marks an encrypted entry. Without a password it is refused here and `tooLarge` is
  // left alone, so the caller can tell this from a size refusal.
  if ((info.flag & 1u) != 0)
    return password != nullptr && ReadEncryptedEntry(zip, info, password, text);
  if (unzOpenCurrentFile(zip) != UNZ_OK) return false;
  char buffer[kBlockBytes];
  int read = 0;
  while ((read = unzReadCurrentFile(zip, buffer, kBlockBytes)) > 0) {
    text.append(buffer, static_cast<std::size_t>(read));
    // Counts what really came out instead of relying on the announced size; -1 makes the final
    // test fail after the entry is closed.
    if (text.size() > limit) {
      read = -1;
      break;
    }
  }
  // The CRC check at the close catches a damaged entry.
  const int closed = unzCloseCurrentFile(zip);
  return read == 0 && closed == UNZ_OK;
}

// Every line of the text without its line end ("\n", or "\r\n"), joined, in place: a text of
// many megabytes is never copied.
void JoinLines(std::string& text) {
  // "a\r\nb\rc\n" becomes "ab\rc": a carriage return inside a line stays. `kept` never passes `i`,
  // so a character is not overwritten before it has been looked at.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n' || (c == '\r' && (i + 1 == text.size() || text[i + 1] == '\n'))) continue;
    text[kept++] = c;
  }
  text.resize(kept);
}

// What reading one library file gave.
enum class FileRead { Read, Unreadable, Protected, TooLarge };

void LogTooLarge(const std::string& path, uint64_t size, uint64_t maxBytes) {
  ZD_IMPLANT_ERROR("MANAGER::" + path + " holds " + std::to_string(size) +
                   " bytes, more than the " + std::to_string(maxBytes) +
                   " bytes such a file may hold: it is not read");
}

// The bytes of an opened file of at most maxBytes; past them `size` says how much it holds.
FileRead ReadBounded(ZenaraDental::RegularFile& file, uint64_t maxBytes, std::string& bytes,
                     uint64_t& size) {
  const ZenaraDental::WholeFileRead read = ZenaraDental::ReadRegularFile(file, bytes, maxBytes);
  size = read.size;
  return read ? FileRead::Read : read.TooLarge() ? FileRead::TooLarge : FileRead::Unreadable;
}

// ReadBounded of the regular file at `path`; a refusal for its size is logged, and its size
// goes into `tooLarge` when given (0 for any other outcome).
FileRead ReadBoundedFile(const std::string& path, uint64_t maxBytes, std::string& bytes,
                         uint64_t* tooLarge = nullptr) {
  ZenaraDental::RegularFile file(path);
  uint64_t size = 0;
  const FileRead read = ReadBounded(file, maxBytes, bytes, size);
  if (read == FileRead::TooLarge) LogTooLarge(path, size, maxBytes);
  if (tooLarge != nullptr) *tooLarge = size;
  return read;
}

// Asked at the file's start, whatever was read of it before.
bool StartsLikeZip(const ZenaraDental::RegularFile& file) {
  char magic[4] = {0, 0, 0, 0};
  ssize_t n = -1;
  do {
    // Reads at offset 0 without moving the file position, so a later sequential read is not
    // disturbed. A call interrupted by a signal is repeated.
    n = ::pread(file.Descriptor(), magic, sizeof magic, 0);
  } while (n < 0 && errno == EINTR);
  // The signature of a zip entry's local header. An archive without entries starts differently and
  // does not match, nor does a file shorter than four bytes.
  return n == 4 && magic[0] == 'P' && magic[1] == 'K' && magic[2] == 3 && magic[3] == 4;
}

// One library file from its one open: the first entry of a protected archive, else its text
// with the lines joined, at most maxBytes either way. `size` is what the file or the entry
// holds when it is past the bound.
FileRead ReadOpenLibraryFile(ZenaraDental::RegularFile& file, const std::string& password,
                             uint64_t maxBytes, std::string& text, uint64_t& size) {
  size = 0;
  if (!file.IsOpen()) return FileRead::Unreadable;
  if (StartsLikeZip(file)) {
    // The archive is opened through the descriptor: it is the file checked, whatever its name
    // leads to by now.
    FileEncrypt::CFile archive(file.DescriptorPath(), password);
    if (archive.IsOpen() && archive.Read(text, maxBytes, &size)) return FileRead::Read;
    // Read sets a size only for an entry past the bound. Other failures of an archive, such as a
    // wrong password or damage, count as Protected.
    return size > 0 ? FileRead::TooLarge : FileRead::Protected;
  }
  std::string bytes;
  const FileRead read = ReadBounded(file, maxBytes, bytes, size);
  if (read != FileRead::Read) return read;
  // Lines are joined for plain files only; the text of an archive entry keeps its line ends.
  JoinLines(bytes);
  text = std::move(bytes);
  return FileRead::Read;
}

}  // namespace

bool IsSinglePathComponent(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  // The length 3 is needed to put the zero character into the set: without it the string would end
  // before that character.
  return name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

// An empty result means the name was refused, so it has to be tested before use as a path.
std::string ChildPath(const std::string& folder, const std::string& name) {
  return IsSinglePathComponent(name) ? folder + "/" + name : std::string();
}

// Adds the key=value lines of the folder's .config to `config`; a repeated key takes the later
// value. Entries read before a failure stay in the map, so on false its content is not complete.
bool ReadUpdateConfiguration(const std::string& folder, ConfigMap& config) {
  std::string bytes;
  const FileRead read = ReadBoundedFile(folder + "/.config", kMaxSettingsBytes, bytes);
  if (read == FileRead::Unreadable)
    ZD_IMPLANT_ERROR("Error config file for ImplantLibrary Update not found");
  if (read != FileRead::Read) return false;
  std::istringstream in(std::move(bytes));
  std::string line;
  while (std::getline(in, line)) {
    // getline meets the end of the stream only on a last line without a line end. Such a line
    // without '=' is passed over, whereas a finished one, even a blank one, fails the whole read.
    const bool ended = !in.eof();
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line == "[CONFIG]") continue;
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) {
      if (!ended) return false;
      continue;
    }
    // Split at the first '=': "a=b=c" gives the key "a" and the value "b=c".
    config[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return true;
}

namespace FileEncrypt {

CFile::CFile(const std::string& path, const std::string& password) { Open(path, password); }

CFile::~CFile() { Close(); }

bool CFile::Open(const std::string& path, const std::string& password) {
  m_path = path;
  m_password = password;
  if (m_open) return true;
  m_zip = OpenZip(path);
  if (m_zip == nullptr) return false;
  unz_global_info info{};
  // An archive without entries is refused here, because Read goes to the first one.
  if (unzGetGlobalInfo(m_zip, &info) != UNZ_OK || info.number_entry == 0) {
    unzClose(m_zip);
    m_zip = nullptr;
    return false;
  }
  m_open = true;
  return true;
}

// May be called again without harm: the second call finds the archive closed and returns false.
// The destructor relies on this after an explicit Close.
bool CFile::Close() {
  if (!m_open) return false;
  if (m_zip != nullptr) unzClose(m_zip);
  m_zip = nullptr;
  m_open = false;
  return true;
}

bool CFile::Read(std::string& text) { return Read(text, kMaxEntryBytes); }

bool CFile::Read(std::string& text, uint64_t maxBytes, uint64_t* tooLarge) {
  // Zeroed before any return, so a nonzero value afterwards means that the entry was too large.
  if (tooLarge != nullptr) *tooLarge = 0;
  if (!m_open) return false;
  text.clear();
  // Goes back to the first entry each time, so Read can be repeated on one open archive.
  if (unzGoToFirstFile(m_zip) != UNZ_OK) return false;
  return ReadCurrentEntry(m_zip, m_password.c_str(), text, maxBytes, tooLarge);
}

}  // namespace FileEncrypt

bool LooksLikeZip(const std::string& path) {
  ZenaraDental::RegularFile file(path);
  return StartsLikeZip(file);
}

// Reads the first entry of the archive. The password matters only when that entry is encrypted,
// and the text comes back with its line ends.
bool ReadProtectedFile(const std::string& path, const std::string& password, std::string& text,
                       uint64_t maxBytes) {
  FileEncrypt::CFile file(path, password);
  if (!file.IsOpen()) return false;
  uint64_t size = 0;
  const bool read = file.Read(text, maxBytes, &size);
  file.Close();
  if (size > 0) LogTooLarge(path, size, maxBytes);
  return read;
}

// `text` is replaced only on success; a failed read leaves it as it was.
bool ReadPlainFile(const std::string& path, std::string& text, uint64_t maxBytes) {
  std::string bytes;
  if (ReadBoundedFile(path, maxBytes, bytes) != FileRead::Read) return false;
  JoinLines(bytes);
  text = std::move(bytes);
  return true;
}

bool ReadLibraryFile(const std::string& path, const std::string& password, std::string& text,
                     uint64_t maxBytes) {
  ZenaraDental::RegularFile file(path);
  uint64_t size = 0;
  switch (ReadOpenLibraryFile(file, password, maxBytes, text, size)) {
    case FileRead::Read:
      return true;
    case FileRead::TooLarge:
      LogTooLarge(path, size, maxBytes);
      break;
    case FileRead::Protected:
      ZD_IMPLANT_ERROR("MANAGER::cannot read the protected file " + path);
      break;
    case FileRead::Unreadable:
      break;
  }
  return false;
}

bool ReadFileIntoList(const std::string& path, const std::string& password, TextList& list,
                      uint64_t maxBytes) {
  // Refuses a symbolic link in the last part of the path before the file is opened.
  if (!IsRegularFile(path)) return false;
  std::string text;
  if (!ReadLibraryFile(path, password, text, maxBytes)) return false;
  list.emplace_back(path, text);
  return true;
}

namespace {

using Why = SkippedCatalogue::Why;

// Names starting with a dot are passed over. Sorting gives a fixed order, which a directory
// listing does not promise; when the import budget runs out, that order decides which files got
// in. A folder that cannot be listed gives an empty result.
std::vector<fs::path> FilesWithExtension(const std::string& folder, const char* extension) {
  std::vector<fs::path> files;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const fs::path& path = it->path();
    const std::string name = path.filename().string();
    if (name.empty() || name[0] == '.') continue;
    if (HasExtension(path, extension) && IsRegularFile(path)) files.push_back(path);
  }
  std::sort(files.begin(), files.end());
  return files;
}

// What is left of one import's bytes.
struct ImportBudget {
  uint64_t left = 0;
};

// The catalogue entries of one archive, one at a time. False when the visitor or the budget
// ends the import.
bool VisitZipCatalogues(const std::string& archive, const std::string& shown,
                        const CatalogueLimits& limits, ImportBudget& budget,
                        const CatalogueVisitor& visit, std::vector<SkippedCatalogue>& skipped) {
  unzFile zip = OpenZip(archive);
  if (zip == nullptr) {
    // An archive that cannot be opened is noted and true returned, so the import goes on with the
    // next one.
    skipped.push_back({shown, Why::Unreadable, 0, {}});
    return true;
  }
  unz_global_info global{};
  if (unzGetGlobalInfo(zip, &global) != UNZ_OK) {
    unzClose(zip);
    skipped.push_back({shown, Why::Unreadable, 0, {}});
    return true;
  }
  // The count comes from the archive's directory: it is refused before any entry is inflated.
  if (global.number_entry > limits.archiveEntries) {
    unzClose(zip);
    skipped.push_back({shown, Why::TooManyEntries, global.number_entry, {}});
    return true;
  }
  bool go = true;
  uint64_t seen = 0;
  for (int status = unzGoToFirstFile(zip); go && status == UNZ_OK;
       status = unzGoToNextFile(zip)) {
    // Counts the entries actually walked as well, so the limit holds even if the walk yields more
    // than the directory's count. Entries that are not xml count too.
    if (++seen > limits.archiveEntries) {
      skipped.push_back({shown, Why::TooManyEntries, seen, {}});
      break;
    }
    // One byte is held back from the call so the name always ends in a zero; a longer name is cut
    // to 1023 characters.
    char name[1024] = {0};
    unz_file_info info{};
    if (unzGetCurrentFileInfo(zip, &info, name, sizeof name - 1, nullptr, 0, nullptr, 0) != UNZ_OK)
      continue;
    if (!HasExtension(fs::path(name), "xml")) continue;
    const std::string entry = shown + ": " + name;
    // Tested before the budget because the outcomes differ. With a limit of 100 and 60 bytes left,
    // an entry of 150 is skipped alone, while one of 80 ends the import.
    if (info.uncompressed_size > limits.catalogueBytes) {
      skipped.push_back({entry, Why::TooLarge, info.uncompressed_size, {}});
      continue;
    }
    if (info.uncompressed_size > budget.left) {
      skipped.push_back({entry, Why::ImportFull, 0, {}});
      go = false;
      break;
    }
    std::string bytes;
    // No password is given for entries of a collection, so an encrypted one fails and is noted as
    // Protected.
    if (!ReadCurrentEntry(zip, nullptr, bytes, limits.catalogueBytes)) {
      ZD_IMPLANT_ERROR("MANAGER::cannot read the archive entry " + entry);
      skipped.push_back({entry, (info.flag & 1u) != 0 ? Why::Protected : Why::Unreadable, 0, {}});
      continue;
    }
    // Charged with the line ends still in. The minimum keeps the unsigned remainder from wrapping
    // below zero.
    budget.left -= std::min<uint64_t>(budget.left, bytes.size());
    JoinLines(bytes);
    // A false from the visitor leaves the loop through its condition, so the archive is still
    // closed below.
    go = visit(entry, bytes);
  }
  unzClose(zip);
  return go;
}

}  // namespace

// True says only that the path is a regular file. Entries or a whole archive that could not be
// read are left out of the list, and the notes on them are dropped.
bool ReadZipCatalogues(const std::string& archive, TextList& list,
                       const CatalogueLimits& limits) {
  if (!IsRegularFile(archive)) return false;
  ImportBudget budget{limits.importBytes};
  std::vector<SkippedCatalogue> skipped;
  VisitZipCatalogues(
      archive, archive, limits, budget,
      [&list, &archive](const std::string& entry, const std::string& text) {
        // The archive's own path was given as the shown name, so it and ": " are cut off again:
        // from "a.zip: b.xml" seven characters go and "b.xml" stays.
        list.emplace_back(entry.substr(archive.size() + 2), text);
        return true;
      },
      skipped);
  return true;
}

// Visits the xml files first, then the archives, each group by name, with one budget for both.
// False means that `folder` is not a directory. An import ended by the visitor or the budget still
// returns true, and `skipped` tells of the budget.
bool ReadFolderCatalogues(const std::string& folder, const std::string& password,
                          const CatalogueLimits& limits, const CatalogueVisitor& visit,
                          std::vector<SkippedCatalogue>& skipped,
                          const CatalogueProgress& progress) {
  if (!IsDirectory(folder)) return false;
  const std::vector<fs::path> files = FilesWithExtension(folder, "xml");
  const std::vector<fs::path> archives = FilesWithExtension(folder, "zip");
  const std::size_t total = files.size() + archives.size();
  std::size_t done = 0;
  ImportBudget budget{limits.importBytes};
  // Called once for each file or archive dealt with, read or skipped. The one that ends the import
  // is not reported, so the count may stop below the total.
  const auto next = [&] {
    if (progress) progress(++done, total);
  };
  for (const fs::path& file : files) {
    const std::string shown = file.filename().string();
    // One open of the file: its size, its kind and its text are all the same file's.
    ZenaraDental::RegularFile opened(file.string());
    const bool zipped = opened.IsOpen() && StartsLikeZip(opened);
    // A plain file's size is its text's, and is weighed before it is read; a protected one's
    // entry is weighed by the archive's directory.
    if (opened.IsOpen() && !zipped && opened.Size() <= limits.catalogueBytes &&
        opened.Size() > budget.left) {
      // A file above the catalogue limit does not come here: it goes on to be refused as TooLarge,
      // which skips that file and leaves the import running.
      skipped.push_back({shown, Why::ImportFull, 0, {}});
      return true;
    }
    std::string text;
    uint64_t size = 0;
    const FileRead read = ReadOpenLibraryFile(opened, password, limits.catalogueBytes, text, size);
    if (read != FileRead::Read) {
      skipped.push_back({shown,
                         read == FileRead::TooLarge ? Why::TooLarge
                         : zipped                   ? Why::Protected
                                                    : Why::Unreadable,
                         size, {}});
      next();
      continue;
    }
    // Needed for protected files, whose text size was not weighed against the budget before
    // reading.
    if (text.size() > budget.left) {
      skipped.push_back({shown, Why::ImportFull, 0, {}});
      return true;
    }
    // Cannot wrap: the test above ensures the text fits. A plain file is charged without its line
    // ends.
    budget.left -= text.size();
    if (!visit(shown, text)) return true;
    next();
  }
  for (const fs::path& archive : archives) {
    if (!VisitZipCatalogues(archive.string(), archive.filename().string(), limits, budget, visit,
                            skipped))
      return true;
    next();
  }
  return true;
}

bool ListCatalogueFiles(const std::string& folder, std::vector<std::string>& files) {
  if (!IsDirectory(folder)) return false;
  // Cleared only after the folder is known to be a directory, so a refusal leaves the caller's
  // list alone.
  files.clear();
  for (const fs::path& file : FilesWithExtension(folder, "xml")) files.push_back(file.string());
  return true;
}

// Writes the text of the list's first element as the single entry userCatalog.xml; the path in
// that element is not used. An empty list is refused before the destination is touched.
bool WriteExportArchive(const TextList& list, const std::string& destination) {
  if (list.empty()) return false;
  // An archive already there is replaced only by a complete one.
  ZenaraDental::FileReplacement target(destination);
  zipFile zip = zipOpen(target.TemporaryPath().c_str(), APPEND_STATUS_CREATE);
  if (zip == nullptr) return false;
  zip_fileinfo info{};
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  info.tmz_date.tm_sec = static_cast<uInt>(local.tm_sec);
  info.tmz_date.tm_min = static_cast<uInt>(local.tm_min);
  info.tmz_date.tm_hour = static_cast<uInt>(local.tm_hour);
  info.tmz_date.tm_mday = static_cast<uInt>(local.tm_mday);
  info.tmz_date.tm_mon = static_cast<uInt>(local.tm_mon);
  // tm_year counts from 1900, so 124 is written as 2024. The month needs no such shift, as minizip
  // also counts it from 0.
  info.tmz_date.tm_year = static_cast<uInt>(local.tm_year + 1900);
  const std::string& text = list.front().second;
  bool ok = zipOpenNewFileInZip(zip, "userCatalog.xml", &info, nullptr, 0, nullptr, 0, nullptr,
                                Z_DEFLATED, Z_DEFAULT_COMPRESSION) == ZIP_OK;
  ok = ok && zipWriteInFileInZip(zip, text.data(), static_cast<unsigned>(text.size())) == ZIP_OK;
  // The call stands left of `ok` so it runs even after a failed write; the same holds for
  // zipClose, which must release the archive in either case.
  ok = zipCloseFileInZip(zip) == ZIP_OK && ok;
  ok = zipClose(zip, nullptr) == ZIP_OK && ok;
  // The destination is replaced only once the archive has been closed without error, since closing
  // writes its directory.
  return ok && target.Commit();
}

// A symbolic link to a folder is refused, not followed. True requires both that no error came up
// and that the name is gone, so a partly removed tree gives false.
bool RemoveDirectoryTree(const std::string& folder) {
  if (!IsDirectory(folder)) return false;
  std::error_code error;
  // remove_all does not follow symbolic links: a link inside is removed, its target stays.
  fs::remove_all(folder, error);
  return !error && !fs::exists(fs::symlink_status(folder, error));
}

// Copies into libraryFolder/name, merging with what is there: files the source lacks stay. A
// folder or file that cannot be copied is logged and the walk goes on, so true does not promise a
// full copy.
bool CopyLibraryTree(const std::string& source, const std::string& libraryFolder,
                     const std::string& name) {
  const std::string target = ChildPath(libraryFolder, name);
  if (target.empty() || !IsDirectory(source)) return false;
  std::error_code error;
  fs::create_directories(target, error);
  // Checked on the result instead of on `error`, which also refuses a file or a symbolic link
  // standing in the target's place.
  if (!IsDirectory(target)) return false;
  const fs::path root(source);
  for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied,
                                           error),
       end;
       !error && it != end; it.increment(error)) {
    const fs::path relative = fs::relative(it->path(), root, error);
    if (error) break;
    const fs::path destination = fs::path(target) / relative;
    // Examined without following links, so links and special files match neither branch and are
    // not copied.
    const fs::file_status status = it->symlink_status();
    // A separate error from the loop's own: a failure on one item must not end the walk, which
    // stops when `error` is set.
    std::error_code step;
    if (fs::is_directory(status)) {
      fs::create_directories(destination, step);
      if (step) ZD_IMPLANT_ERROR(Translated("Cannot create directory"));
    } else if (fs::is_regular_file(status)) {
      const fs::path source = it->path();
      // The data first goes to a temporary file, so a copy that breaks off does not count as the
      // replacement of the library's file.
      const bool copied =
          ZenaraDental::ReplaceFile(destination.string(), [&source](const std::string& temporary) {
            std::error_code copyError;
            fs::copy_file(source, temporary, fs::copy_options::overwrite_existing, copyError);
            return !copyError;
          });
      if (!copied) ZD_IMPLANT_ERROR(Translated("Cannot copy file"));
    }
  }
  return true;
}

// The outcome of the read is not returned; a nonzero `tooLarge` is how a caller learns of a
// refusal for size.
std::string ReadWholeFile(const std::string& path, uint64_t maxBytes, uint64_t* tooLarge) {
  std::string bytes;
  ReadBoundedFile(path, maxBytes, bytes, tooLarge);
  return bytes;
}

std::string ReadScrambledFile(const std::string& path, uint64_t maxBytes, uint64_t* tooLarge) {
  std::string text;
  return UnscrambleUpdateData(ReadWholeFile(path, maxBytes, tooLarge), text) ? text : std::string();
}

// Each pair of bytes gives one byte, their exclusive-or: 0x41 and 0x03 give 0x42. Empty input or
// an odd length is refused with `out` unchanged.
bool UnscrambleUpdateData(const std::string& in, std::string& out) {
  if (in.empty() || in.size() % 2 != 0) return false;
  std::string result(in.size() / 2, '\0');
  for (std::size_t k = 0; k < result.size(); ++k)
    result[k] = static_cast<char>(in[2 * k] ^ in[2 * k + 1]);
  out = std::move(result);
  return true;
}

namespace {
// Appends to `lines` without clearing it, so earlier content stays in front. The file is held to
// the settings limit.
bool ReadLines(const std::string& path, std::vector<std::string>& lines) {
  std::string bytes;
  if (ReadBoundedFile(path, kMaxSettingsBytes, bytes) != FileRead::Read) return false;
  std::istringstream in(std::move(bytes));
  std::string line;
  while (std::getline(in, line)) {
    if (in.eof()) break;  // a last line without line end is not read
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return true;
}

bool WriteLines(const std::string& path, const std::vector<std::string>& lines) {
  std::string text;
  // Each line gets its line end, the last one too; ReadLines would drop it otherwise.
  for (const std::string& line : lines) text += line + '\n';
  return ZenaraDental::ReplaceFileContent(path, text);
}
}  // namespace

// Adds to the map: a library already in it is replaced, others stay. The second text of each pair
// is not kept in the file and comes back empty.
bool ReadPendingUpdates(const std::string& path, LibraryMap& libraries) {
  std::vector<std::string> lines;
  if (!ReadLines(path, lines)) return false;
  for (const std::string& line : lines) {
    const std::size_t separator = line.find(';');
    if (separator == std::string::npos) continue;
    // Split at the first ';', with the name as key: "3;A;B" gives the library "A;B" with the text
    // "3".
    libraries[line.substr(separator + 1)] = {line.substr(0, separator), std::string()};
  }
  return true;
}

// Rewrites the file with the libraries from `firstName` to the end of the map's order, so those
// before it are no longer pending. A name the map does not hold leaves an empty file.
bool WritePendingUpdates(const std::string& path, const LibraryMap& libraries,
                         const std::string& firstName) {
  std::vector<std::string> lines;
  for (auto it = libraries.find(firstName); it != libraries.end(); ++it)
    lines.push_back(it->second.first + ";" + it->first);
  return WriteLines(path, lines);
}

bool ReadPendingRemovals(const std::string& path, std::vector<std::string>& names) {
  return ReadLines(path, names);
}

// Keeps the names from index `first` on: of three names, 1 writes the last two, and 3 or more
// writes an empty file.
bool WritePendingRemovals(const std::string& path, const std::vector<std::string>& names,
                          std::size_t first) {
  std::vector<std::string> lines;
  for (std::size_t i = first; i < names.size(); ++i) lines.push_back(names[i]);
  return WriteLines(path, lines);
}

}  // namespace ImplantLibrary
}  // namespace ZenaraDental
