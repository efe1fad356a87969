/*
 * Loads a dBase table and its memo file whole into memory, lets callers read and change it there,
 * and writes both files anew on Flush. Open splits the table into fixed-length record strings and
 * resolves each memo field's block number into text kept in m_memos; from then on the numbers in
 * the records are ignored until Flush lays the memos out again and renumbers them. Text is
 * converted through iconv between UTF-8 and the file's code page on the way in and out. Nothing
 * reaches the disk before Flush, whose last step replaces the files as a pair under a lock that
 * Open also takes.
 */
#include "dataaccess/codebase/DbfTable.h"

#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>

#include "common/FileReplacement.h"
#include "dataaccess/storefiles/StoreFiles.h"
#include "datamodel/StringUtils.h"

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {
namespace CodebaseCodecModule {

namespace {

// Upper bound given to ReadWholeFile for the table and for the memo file, each on its own: 1 GiB.
constexpr uint64_t kMaxTableBytes = 1ull << 30;
// The memo text all records of a table may hold together (patient cards hold a few kilobytes
// each).
constexpr uint64_t kMaxMemoTextBytes = 256ull << 20;
// The block size Flush writes into a .fpt header. Reading takes the size from the file's own
// header instead, whereas a .dbt uses 512 in both directions.
constexpr uint16_t kFoxBlockSize = 64;
constexpr uint32_t kDbtBlockSize = 512;

struct LanguageDriver {
  uint8_t id;
  const char* codePage;
};
// A driver byte that is not listed leaves m_codePage at its default CP1252, while the byte itself
// is kept and written back by Flush.
const LanguageDriver kLanguageDrivers[] = {
    {0x01, "CP437"},  {0x02, "CP850"},  {0x03, "CP1252"}, {0x13, "CP932"},  {0x57, "CP1252"},
    {0x58, "CP1252"}, {0x59, "CP1252"}, {0x64, "CP852"},  {0x65, "CP866"},  {0x66, "CP865"},
    {0x67, "CP861"},  {0x6A, "CP737"},  {0x6B, "CP857"},  {0x78, "CP950"},  {0x79, "CP949"},
    {0x7A, "CP936"},  {0x7B, "CP932"},  {0x7C, "CP874"},  {0x7D, "CP1255"}, {0x7E, "CP1256"},
    {0xC8, "CP1250"}, {0xC9, "CP1251"}, {0xCA, "CP1254"}, {0xCB, "CP1253"},
};

// Each byte goes through uint8_t first, since a signed char of 0x80 or more would otherwise spread
// its sign bit over the higher bytes. The caller makes sure that four bytes exist from `at`. Bytes
// 10 02 00 00 give 528.
uint32_t Le32(const std::string& b, std::size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) |
         (static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8) |
         (static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 16) |
         (static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24);
}
uint16_t Le16(const std::string& b, std::size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) |
                               (static_cast<uint8_t>(b[at + 1]) << 8));
}
// The .fpt memo file stores its numbers high byte first, unlike the table file and the .dbt, so
// the two byte orders must not be swapped.
uint32_t Be32(const std::string& b, std::size_t at) {
  return (static_cast<uint32_t>(static_cast<uint8_t>(b[at])) << 24) |
         (static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 16) |
         (static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 8) |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3]));
}
void PutLe32(std::string& b, std::size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
}
void PutLe16(std::string& b, std::size_t at, uint16_t v) {
  b[at] = static_cast<char>(v & 0xFF);
  b[at + 1] = static_cast<char>(v >> 8);
}
void PutBe32(std::string& b, std::size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (24 - 8 * i));
}

bool IsAscii(const std::string& text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// One conversion through iconv; false when some input does not convert.
bool Convert(const char* from, const char* to, const std::string& in, std::string& out) {
  out.clear();
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  // Four output bytes for each input byte plus a reserve. Should the result still not fit, iconv
  // returns -1 and the conversion counts as failed, so no shortened text gets out.
  std::string buffer(in.size() * 4 + 16, '\0');
  char* inPtr = const_cast<char*>(in.data());
  std::size_t inLeft = in.size();
  char* outPtr = &buffer[0];
  std::size_t outLeft = buffer.size();
  const std::size_t result = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
  iconv_close(cd);
  // An invalid or incomplete sequence makes iconv return -1. `out` was cleared at the start and
  // stays empty then.
  if (result == static_cast<std::size_t>(-1) || inLeft != 0) return false;
  out.assign(buffer.data(), buffer.size() - outLeft);
  return true;
}

// The length of the UTF-8 character that starts with `lead`.
std::size_t Utf8Length(unsigned char lead) {
  // A stray continuation byte or an invalid lead counts as length 1, so Encode's loop moves
  // forward on malformed text too; the byte then fails to convert and becomes "?".
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 1;
}

// Looks for a companion file with the same stem and returns the first one that opens, the
// lower-case extension before the upper-case one, or an empty string. A dot counts only after the
// last slash: in "/data.old/PATIENTS" it belongs to the folder and the whole path is the stem.
std::string SiblingPath(const std::string& path, const char* lower, const char* upper) {
  const std::size_t dot = path.find_last_of('.');
  const std::size_t slash = path.find_last_of('/');
  const std::string stem = dot != std::string::npos && (slash == std::string::npos || dot > slash)
                               ? path.substr(0, dot)
                               : path;
  for (const char* ext : {lower, upper}) {
    std::ifstream probe(stem + ext, std::ios::binary);
    if (probe.is_open()) return stem + ext;
  }
  return std::string();
}

// Only builds the name, without looking at the disk: "/d/PATIENTS.DBF" with ".fpt" gives
// "/d/PATIENTS.fpt".
std::string StemPath(const std::string& path, const char* ext) {
  const std::size_t dot = path.find_last_of('.');
  const std::size_t slash = path.find_last_of('/');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
    return path.substr(0, dot) + ext;
  return path + ext;
}

// Writes the whole content into a replacement's temporary file.
bool WriteTemporary(FileReplacement& replacement, const std::string& bytes, std::string& reason) {
  if (replacement.TemporaryPath().empty()) {
    reason = replacement.Reason();
    return false;
  }
  std::FILE* file = std::fopen(replacement.TemporaryPath().c_str(), "wb");
  if (file == nullptr) {
    reason = std::strerror(errno);
    return false;
  }
  // fclose writes out what is still buffered, so a full disk may show only there and both results
  // count. errno is saved in between because fclose may overwrite the cause of a failed fwrite.
  const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  const int writeError = errno;
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) reason = std::strerror(written ? errno : writeError);
  return written && closed;
}

// The table file's lock of the pair: a writer holds it while it puts its new memo file and table in
// place, a reader while it reads the two, so that no reader takes one file of the old pair and one
// of the new. A lock of the open file (not of the process), on its first byte; the writers' own
// exclusion is the same kind of lock on the second byte (the connection). Closing the
// descriptor releases it.
class PairLock {
 public:
  PairLock(const std::string& path, bool write) {
    for (int attempt = 0; attempt < 100; ++attempt) {
      // fcntl grants a write lock only on a descriptor open for writing and a read lock only on
      // one open for reading, hence the two modes.
      m_descriptor = ::open(path.c_str(), (write ? O_RDWR : O_RDONLY) | O_CLOEXEC);
      if (m_descriptor < 0) return;  // no table (yet): nothing to keep apart
      // The braces also zero l_pid, which F_OFD locks require to be 0.
      struct flock range {};
      range.l_type = write ? F_WRLCK : F_RDLCK;
      range.l_whence = SEEK_SET;
      range.l_start = 0;
      range.l_len = 1;
      int locked;
      // A signal can interrupt the wait for the lock; the request is then simply made again.
      do locked = ::fcntl(m_descriptor, F_OFD_SETLKW, &range);
      while (locked != 0 && errno == EINTR);
      struct stat held {}, named {};
      // The lock belongs to the opened file, not to its name. A reader therefore compares device
      // and inode of the descriptor with those the path names now; if they differ, it holds a lock
      // on the replaced table and starts over. A writer skips this comparison.
      if (locked != 0 || write ||
          (::fstat(m_descriptor, &held) == 0 && ::stat(path.c_str(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino))
        return;
      Release();  // a writer replaced the table while this reader waited: the new one is read
    }
  }
  ~PairLock() { Release(); }
  PairLock(const PairLock&) = delete;
  PairLock& operator=(const PairLock&) = delete;

 private:
  // Resetting the descriptor to -1 keeps the destructor from closing it a second time after a
  // retry.
  void Release() {
    if (m_descriptor >= 0) ::close(m_descriptor);
    m_descriptor = -1;
  }
  int m_descriptor = -1;
};

}  // namespace

// Reads header, field descriptors, records and then memos, checking each stage before the next
// relies on it. After false the object may hold part of what was read, so its contents then stand
// for no whole table.
bool DbfTable::Open(const std::string& path, std::string& error) {
  *this = DbfTable();
  m_path = path;
  // Held until the function returns, so it covers the reading of the table and of the memo file.
  // It is a shared lock: readers do not hold up each other.
  const PairLock pair(path, false);
  std::string bytes;
  if (!ReadWholeFile(path, bytes, kMaxTableBytes)) {
    error = "the table " + path + " cannot be read";
    return false;
  }
  // 33 bytes are the 32-byte header and a terminator; the fixed reads below, up to byte 29, rely
  // on this.
  if (bytes.size() < 33) {
    error = "the table " + path + " is too short";
    return false;
  }
  m_version = static_cast<uint8_t>(bytes[0]);
  const uint32_t count = Le32(bytes, 4);
  m_headerLength = Le16(bytes, 8);
  m_recordLength = Le16(bytes, 10);
  m_languageDriver = static_cast<uint8_t>(bytes[29]);
  for (const LanguageDriver& driver : kLanguageDrivers)
    if (driver.id == m_languageDriver) m_codePage = driver.codePage;
  uint32_t offset = 0;
  // Each descriptor is checked to lie whole inside the file before it is read: the declared
  // header length alone may run past the end.
  for (std::size_t at = 32;
       at + 32 <= m_headerLength && at + 32 <= bytes.size() && bytes[at] != 0x0D; at += 32) {
    DbfField field;
    // The name takes up to 11 bytes and ends at the first zero byte. The offset is summed up from
    // the widths; the position stored in the descriptor is not used.
    field.name = std::string(&bytes[at], strnlen(&bytes[at], 11));
    field.type = bytes[at + 11];
    field.width = static_cast<uint8_t>(bytes[at + 16]);
    field.decimals = static_cast<uint8_t>(bytes[at + 17]);
    field.offset = offset;
    offset += field.width;
    m_fields.push_back(field);
  }
  // The field widths plus one byte for the deletion flag must make up the record length: fields of
  // 8 and 40 need records of 49. GetRaw and SetText index the records on the strength of this
  // check. The product is taken in 64 bits, as count times length can exceed 32. Bytes after the
  // last record, such as the end mark, are allowed.
  if (m_fields.empty() || offset + 1 != m_recordLength || m_headerLength > bytes.size() ||
      static_cast<uint64_t>(m_headerLength) + static_cast<uint64_t>(count) * m_recordLength >
          bytes.size()) {
    error = "the table " + path + " is damaged (header, fields and records do not agree)";
    return false;
  }
  m_records.reserve(count);
  for (uint32_t i = 0; i < count; ++i)
    m_records.push_back(bytes.substr(m_headerLength + static_cast<std::size_t>(i) * m_recordLength,
                                     m_recordLength));
  m_hasCompoundIndex = !SiblingPath(path, ".cdx", ".CDX").empty();

  bool hasMemo = false;
  for (const DbfField& field : m_fields) hasMemo = hasMemo || field.type == 'M';
  if (!hasMemo) return true;
  // The .fpt is preferred when both kinds exist. m_foxMemo then decides how ReadMemo parses the
  // file and which layout Flush writes, so a table with a .dbt keeps a .dbt.
  m_memoPath = SiblingPath(path, ".fpt", ".FPT");
  m_foxMemo = !m_memoPath.empty();
  if (!m_foxMemo) m_memoPath = SiblingPath(path, ".dbt", ".DBT");
  if (m_memoPath.empty()) {
    // The name is set all the same, because Flush will create the .fpt there.
    m_foxMemo = true;
    m_memoPath = StemPath(path, ".fpt");
    return true;  // no memo file: every memo is empty
  }
  std::string memo;
  if (!ReadWholeFile(m_memoPath, memo, kMaxTableBytes)) {
    error = "the memo file " + m_memoPath + " cannot be read";
    return false;
  }
  // Many records may name one memo block: what the records expand to is counted, so that a
  // small table cannot make megabytes of memo text into gigabytes.
  uint64_t expanded = 0;
  for (std::size_t r = 0; r < m_records.size(); ++r)
    for (int32_t f = 0; f < static_cast<int32_t>(m_fields.size()); ++f) {
      if (m_fields[f].type != 'M') continue;
      const std::string raw = GetRaw(r, f);
      uint32_t block = 0;
      // A memo field 4 bytes wide holds the block number in binary; other widths hold it as
      // decimal text, usually right-aligned. Ten characters ending in "12" give 12, and an
      // all-blank field gives 0, which means no memo.
      if (m_fields[f].width == 4) {
        block = Le32(raw, 0);
      } else {
        const std::string digits = Trim(raw, kWhiteSpaces);
        for (char c : digits) block = c >= '0' && c <= '9' ? block * 10 + (c - '0') : block;
      }
      std::string text;
      if (block == 0 || !ReadMemo(memo, block, text) || text.empty()) continue;
      // Each record's copy counts, even for a shared block: 200 records naming the same 2 MiB memo
      // come to 400 MiB and exceed the limit of 256.
      expanded += text.size();
      if (expanded > kMaxMemoTextBytes) {
        *this = DbfTable();
        error = "the table " + path + " is damaged (its records name more memo text than " +
                std::to_string(kMaxMemoTextBytes >> 20) + " MiB)";
        return false;
      }
      m_memos[{r, f}] = std::move(text);
    }
  return true;
}

bool DbfTable::ReadMemo(const std::string& memo, uint32_t block, std::string& text) const {
  if (m_foxMemo) {
    // The block size stands high byte first in bytes 6 and 7 of the .fpt header; 0 is taken as 1.
    // With size 64, block 8 starts at 512, its length lies at 516 and its text at 520. Positions
    // are computed in 64 bits so that a large block number cannot wrap round to a valid one.
    if (memo.size() < 8) return false;
    const uint32_t blockSize =
        static_cast<uint32_t>(static_cast<uint8_t>(memo[6]) << 8 | static_cast<uint8_t>(memo[7]));
    const uint64_t at = static_cast<uint64_t>(block) * (blockSize == 0 ? 1 : blockSize);
    if (at + 8 > memo.size()) return false;
    const uint32_t length = Be32(memo, at + 4);
    if (at + 8 + length > memo.size()) return false;
    text = memo.substr(at + 8, length);
    return true;
  }
  const uint64_t at = static_cast<uint64_t>(block) * kDbtBlockSize;
  if (at >= memo.size()) return false;
  // A .dbt block that starts with FF FF 08 00 carries its length: a stored 20 means 12 bytes of
  // text after the 8 of the block's head. Any other block is read as dBase III text.
  if (at + 8 <= memo.size() && static_cast<uint8_t>(memo[at]) == 0xFF &&
      static_cast<uint8_t>(memo[at + 1]) == 0xFF && memo[at + 2] == 0x08 && memo[at + 3] == 0) {
    const uint32_t length = Le32(memo, at + 4);  // dBase IV: the length counts the 8 bytes
    if (length < 8 || at + length > memo.size()) return false;
    text = memo.substr(at + 8, length - 8);
    return true;
  }
  // Without a length, the text runs up to the first 0x1A, or to the end of the file when there is
  // none.
  const std::size_t end = memo.find('\x1A', at);
  text = memo.substr(at, end == std::string::npos ? std::string::npos : end - at);
  return true;
}

// Builds an empty table in memory and lets Flush write it. The offsets in `fields` are ignored and
// recomputed from the widths. A memo field changes the version byte from 0x03 to 0xF5. Fifteen
// fields give a header of 32 + 15 * 32 + 1 = 513 bytes.
bool DbfTable::Create(const std::string& path, const std::vector<DbfField>& fields,
                      std::string& error) {
  DbfTable table;
  table.m_path = path;
  table.m_version = 0x03;
  uint32_t offset = 0;
  for (DbfField field : fields) {
    field.offset = offset;
    offset += field.width;
    if (field.type == 'M') table.m_version = 0xF5;
    table.m_fields.push_back(field);
  }
  table.m_recordLength = static_cast<uint16_t>(offset + 1);
  table.m_headerLength = static_cast<uint16_t>(32 + 32 * fields.size() + 1);
  table.m_memoPath = StemPath(path, ".fpt");
  table.m_foxMemo = true;
  return table.Flush(error);
}

// The result is the column's position in this file, which need not equal the program's field id
// from CodebaseFields. Check for -1 before passing it on, since the accessors index without a
// range check.
int32_t DbfTable::FieldIndex(const std::string& name) const {
  for (std::size_t i = 0; i < m_fields.size(); ++i)
    if (StringEquals(m_fields[i].name, name)) return static_cast<int32_t>(i);
  return -1;
}

// The 1 skips the deletion flag: offset 8 and width 40 give bytes 9 to 48 of the record. For a
// memo field this is the stored block number, not the text.
std::string DbfTable::GetRaw(std::size_t record, int32_t field) const {
  const DbfField& f = m_fields[field];
  return m_records[record].substr(1 + f.offset, f.width);
}

std::string DbfTable::ToUtf8(const std::string& raw) const {
  if (IsAscii(raw)) return raw;
  std::string out;
  if (Convert(m_codePage.c_str(), "UTF-8", raw, out)) return out;
  // Bytes the code page does not define become "?".
  std::string result;
  for (char c : raw) {
    std::string one;
    result += Convert(m_codePage.c_str(), "UTF-8", std::string(1, c), one) ? one : "?";
  }
  return result;
}

std::string DbfTable::GetText(std::size_t record, int32_t field) const {
  // Memo text comes from m_memos, where a missing entry means an empty memo; the block number in
  // the record plays no part.
  if (m_fields[field].type == 'M') {
    const auto found = m_memos.find({record, field});
    return found == m_memos.end() ? std::string() : ToUtf8(found->second);
  }
  return ToUtf8(GetRaw(record, field));
}

std::string DbfTable::Encode(int32_t field, const std::string& utf8, bool* fits) const {
  const DbfField& f = m_fields[field];
  const bool memo = f.type == 'M';
  std::string out;
  bool whole = true;
  if (IsAscii(utf8)) {
    out = utf8;
  } else {
    // Character by character, so that a multi-byte code page is never cut inside a character
    // and a character the code page lacks becomes "?".
    for (std::size_t at = 0; at < utf8.size();) {
      // Each character is converted on its own, so "é" takes two bytes of UTF-8 but one in CP1252.
      // With width 3, "abcé" stops after "abc" and reports a cut. A character replaced by "?" does
      // not count as cut.
      const std::size_t length = Utf8Length(static_cast<unsigned char>(utf8[at]));
      std::string bytes;
      if (!Convert("UTF-8", m_codePage.c_str(), utf8.substr(at, length), bytes)) bytes = "?";
      if (!memo && out.size() + bytes.size() > f.width) {
        whole = false;
        break;
      }
      out += bytes;
      at += length;
    }
  }
  if (!memo) {
    // Only pure ASCII text can still be too long here, as the loop above stops before exceeding
    // the width; in ASCII every byte is a boundary.
    if (out.size() > f.width) {
      out.resize(f.width);
      whole = false;
    }
    out.append(f.width - out.size(), ' ');
  }
  if (fits != nullptr) *fits = whole;
  return out;
}

// For a memo only m_memos changes, and an empty text removes the entry; the record's block number
// is brought up to date by Flush. For other types Encode returns exactly the field's width, so the
// replacement keeps the record length.
bool DbfTable::SetText(std::size_t record, int32_t field, const std::string& utf8) {
  bool fits = true;
  const std::string bytes = Encode(field, utf8, &fits);
  if (m_fields[field].type == 'M') {
    if (bytes.empty())
      m_memos.erase({record, field});
    else
      m_memos[{record, field}] = bytes;
    return true;
  }
  m_records[record].replace(1 + m_fields[field].offset, m_fields[field].width, bytes);
  return fits;
}

// All spaces, including the flag byte, which marks the record as not deleted. It exists in memory
// only until Flush.
std::size_t DbfTable::AppendBlank() {
  m_records.emplace_back(m_recordLength, ' ');
  return m_records.size() - 1;
}

// Rebuilds the memo file from m_memos alone, so blocks that no entry needs disappear, and writes
// the new block numbers into the records before the table bytes are put together. If the files
// then cannot be replaced, the records keep the new numbers, but the texts in m_memos are intact
// and the next Flush numbers them again.
bool DbfTable::Flush(std::string& error) {
  bool hasMemo = false;
  for (const DbfField& field : m_fields) hasMemo = hasMemo || field.type == 'M';
  std::string memoBytes;
  if (hasMemo) {
    std::string memo;
    if (m_foxMemo) {
      // The header takes 512 bytes, so the first memo gets block 512 / 64 = 8 here and block 1 in
      // a .dbt. Block 0 thus stays free to mean "no memo".
      memo.assign(512, '\0');
      memo[6] = static_cast<char>(kFoxBlockSize >> 8);
      memo[7] = static_cast<char>(kFoxBlockSize & 0xFF);
    } else {
      memo.assign(kDbtBlockSize, '\0');
    }
    for (std::size_t r = 0; r < m_records.size(); ++r)
      for (int32_t f = 0; f < static_cast<int32_t>(m_fields.size()); ++f) {
        if (m_fields[f].type != 'M') continue;
        const auto found = m_memos.find({r, f});
        uint32_t block = 0;
        if (found != m_memos.end()) {
          const std::string& text = found->second;
          const uint32_t blockSize = m_foxMemo ? kFoxBlockSize : kDbtBlockSize;
          // The division is exact, because the padding below brings the file back to a whole
          // number of blocks after each memo.
          block = static_cast<uint32_t>(memo.size() / blockSize);
          if (m_foxMemo) {
            std::string head(8, '\0');
            // The block's head: type 1 for text, then the length, both high byte first.
            PutBe32(head, 0, 1);
            PutBe32(head, 4, static_cast<uint32_t>(text.size()));
            memo += head + text;
          } else {
            memo += text + "\x1A\x1A";
          }
          // Pads to the next block boundary, by nothing when already on it. A first text of 100
          // bytes ends at 512 + 8 + 100 = 620 and gets 20 zeros, so the next memo starts at 640,
          // block 10.
          memo.append((blockSize - memo.size() % blockSize) % blockSize, '\0');
        }
        std::string slot;
        if (m_fields[f].width == 4) {
          slot.assign(4, '\0');
          PutLe32(slot, 0, block);
        } else {
          // Written as ReadMemo's caller expects it: with width 10, block 8 becomes nine spaces
          // and "8", and no memo becomes ten spaces.
          slot = block == 0 ? std::string() : std::to_string(block);
          slot.insert(0, m_fields[f].width > slot.size() ? m_fields[f].width - slot.size() : 0,
                      ' ');
        }
        m_records[r].replace(1 + m_fields[f].offset, m_fields[f].width, slot);
      }
    const uint32_t blockSize = m_foxMemo ? kFoxBlockSize : kDbtBlockSize;
    // The next free block goes into the first four bytes, high byte first for .fpt and low byte
    // first for .dbt.
    const uint32_t next = static_cast<uint32_t>(memo.size() / blockSize);
    if (m_foxMemo)
      PutBe32(memo, 0, next);
    else
      PutLe32(memo, 0, next);
    memoBytes = std::move(memo);
  }

  // A table read with a header that ends with its last descriptor has no room for the
  // descriptors' terminator: the header written grows by it (the records follow the header,
  // wherever it ends), so that every reader finds where the descriptors stop.
  const std::size_t descriptorsEnd = 32 + 32 * m_fields.size();
  if (m_headerLength < descriptorsEnd + 1) m_headerLength = static_cast<uint16_t>(descriptorsEnd + 1);
  std::string header(m_headerLength, '\0');
  header[0] = static_cast<char>(m_version);
  const std::time_t now = std::time(nullptr);
  std::tm date{};
  gmtime_r(&now, &date);
  // tm_year counts from 1900, so 2024 is stored as 124; the month is made to start at 1. The date
  // is in UTC.
  header[1] = static_cast<char>(date.tm_year);
  header[2] = static_cast<char>(date.tm_mon + 1);
  header[3] = static_cast<char>(date.tm_mday);
  PutLe32(header, 4, static_cast<uint32_t>(m_records.size()));
  PutLe16(header, 8, m_headerLength);
  PutLe16(header, 10, m_recordLength);
  header[29] = static_cast<char>(m_languageDriver);
  std::size_t at = 32;
  for (const DbfField& field : m_fields) {
    // At most 10 bytes are copied, so the eleventh stays zero and ends the name.
    std::memcpy(&header[at], field.name.data(), std::min<std::size_t>(field.name.size(), 10));
    header[at + 11] = field.type;
    // This position counts the deletion flag, while DbfField::offset does not, hence the 1.
    PutLe32(header, at + 12, field.offset + 1);
    header[at + 16] = static_cast<char>(field.width);
    header[at + 17] = static_cast<char>(field.decimals);
    at += 32;
  }
  // `at` now stands just after the last descriptor; the header was grown above so that this byte
  // exists.
  header[at] = 0x0D;
  std::string bytes = header;
  bytes.reserve(header.size() + m_records.size() * m_recordLength + 1);
  for (const std::string& record : m_records) bytes += record;
  bytes += '\x1A';
  return ReplacePair(bytes, hasMemo, memoBytes, error);
}

// The records name memo blocks by number, so a table and its memo file only make sense as the
// pair they were written as: both new files are written out before either takes its place, and
// when the table cannot follow the memo file, the old memo file is put back.
bool DbfTable::ReplacePair(const std::string& tableBytes, bool hasMemo,
                           const std::string& memoBytes, std::string& error) const {
  FileReplacement table(m_path);
  std::string reason;
  if (!WriteTemporary(table, tableBytes, reason)) {
    error = "the table " + m_path + " cannot be written (" + reason + ")";
    return false;
  }
  if (!hasMemo) {
    if (table.Commit()) return true;
    error = "the table " + m_path + " cannot be written (" + table.Reason() + ")";
    return false;
  }
  FileReplacement memo(m_memoPath);
  if (!WriteTemporary(memo, memoBytes, reason)) {
    error = "the memo file " + m_memoPath + " cannot be written (" + reason + ")";
    return false;
  }
  // The old memo is read into memory before anything is replaced, since it is needed to undo the
  // first commit if the second fails. If it cannot be read, the function gives up while both old
  // files are still in place.
  std::string oldMemo;
  struct stat status {};
  const bool hadMemo = ::stat(m_memoPath.c_str(), &status) == 0;
  if (hadMemo && !ReadWholeFile(m_memoPath, oldMemo, kMaxTableBytes)) {
    error = "the memo file " + m_memoPath + " cannot be read to be kept";
    return false;
  }
  // Taken only now, when both temporary files are written, so that readers wait for the two
  // replacements and not for the writing. It stays held through the restoring below.
  const PairLock pair(m_path, true);
  // The memo file goes first: if this commit fails, the table has not been touched.
  if (!memo.Commit()) {
    error = "the memo file " + m_memoPath + " cannot be written (" + memo.Reason() + ")";
    return false;
  }
  if (table.Commit()) return true;
  error = "the table " + m_path + " cannot be written (" + table.Reason() + ")";
  // With no earlier memo file, undoing means removing the new one. When even this fails, the
  // message says that the two files no longer belong together.
  const bool restored =
      hadMemo ? WriteFileReplacing(m_memoPath, oldMemo) : ::unlink(m_memoPath.c_str()) == 0;
  if (!restored) error += "; the memo file " + m_memoPath + " no longer matches it";
  return false;
}

}  // namespace CodebaseCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
