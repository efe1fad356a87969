/*
 * Chooses the codec for a file by walking a table of codecs, either by extension or by comparing
 * the file's bytes with signatures. The static lookups of ZDImageCodec forward to the current
 * table, an atomic pointer that stands for the standard table while null. FindDecoder and
 * FindEncoder add a check of the capability bits, so a format that is recognised but not supported
 * gives null. The progress adapter at the end turns percentages into rows.
 */
#include "image/ZDImageCodec.h"

#include <sys/types.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <new>

#include "image/ZDFileUtf8.h"

namespace {

// Only the letters A to Z are folded, independently of the locale.
bool EqualsIgnoringAsciiCase(const char* a, const std::string& b) {
  size_t i = 0;
  for (; a[i] != '\0'; ++i) {
    if (i >= b.size()) return false;
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  // The second text must end here too: "tif" against "tiff" stops at 3 of 4 characters and is no
  // match.
  return i == b.size();
}

// Closes the stream when the search ends, whichever way it ends.

}  // namespace

// ---------------------------------------------------------------------------------------------
// Table lookups

const ZDImageCodec* ZDImageCodecTable::Fallback() const {
  // Even a table without codecs needs the null and the fallback behind it, because the entry after
  // the null is read unconditionally.
  const ZDImageCodec* const* entry = entries_;
  while (*entry != nullptr) ++entry;
  return entry[1];
}

const ZDImageCodec* ZDImageCodecTable::FindById(int typeId) const {
  for (const ZDImageCodec* const* entry = entries_; *entry != nullptr; ++entry)
    if ((*entry)->GetTypeId() == typeId) return *entry;
  return Fallback();
}

const ZDImageCodec* ZDImageCodecTable::FindForFile(const std::string& path, bool byContent) const {
  if (path.empty()) return nullptr;

  if (!byContent) {
    // The search covers the directories too: "dir.v2/scan" yields "v2/scan", while "a/scan.JPG"
    // yields "JPG".
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos) return Fallback();
    const std::string extension = path.substr(dot + 1);
    for (const ZDImageCodec* const* entry = entries_; *entry != nullptr; ++entry) {
      const char* const* names = (*entry)->GetExtensions();
      for (; names != nullptr && *names != nullptr; ++names)
        if (EqualsIgnoringAsciiCase(*names, extension)) return *entry;
    }
    return Fallback();
  }

  // One stream serves all comparisons. MatchSignature puts the position back each time, so every
  // offset counts from the start of the file.
  UniqueFile file(OpenFileUtf8(path, "rb"));
  if (!file) return nullptr;
  for (const ZDImageCodec* const* entry = entries_; *entry != nullptr; ++entry) {
    const ZDImageSignature* record = (*entry)->GetSignatures();
    for (; record != nullptr && record->bytes != nullptr; ++record)
      if (ZDImageCodec::MatchSignature(record, file.get())) return *entry;
  }
  // Unlike the search by extension, a miss gives null and not the fallback codec.
  return nullptr;
}

int ZDImageCodecTable::GetTypeIdByExtension(const std::string& path) const {
  const ZDImageCodec* codec = FindForFile(path, false);
  return codec != nullptr ? codec->GetTypeId() : kZDCodecUnknown;
}

int ZDImageCodecTable::GetTypeIdByContent(const std::string& path) const {
  const ZDImageCodec* codec = FindForFile(path, true);
  return codec != nullptr ? codec->GetTypeId() : kZDCodecUnknown;
}

const ZDImageCodec* ZDImageCodecTable::FindDecoder(const std::string& path, int flags) const {
  // A content search without a match becomes kZDCodecUnknown and then, in the standard table, the
  // fallback codec. That one has no capabilities, so the result is still null.
  const ZDImageCodec* codec = (flags & kZDDetectByContent) != 0
                                  ? FindById(GetTypeIdByContent(path))
                                  : FindForFile(path, false);
  return ZDImageCodec::CanRead(codec) ? codec : nullptr;
}

const ZDImageCodec* ZDImageCodecTable::FindEncoder(const std::string& path) const {
  const ZDImageCodec* codec = FindById(GetTypeIdByExtension(path));
  return ZDImageCodec::CanWrite(codec) ? codec : nullptr;
}

namespace {

// The pointer does not own its table: a replacement must live as long as it is current or a lookup
// may still use it.
std::atomic<const ZDImageCodecTable*> g_currentTable{nullptr};

}  // namespace

const ZDImageCodecTable& ZDImageCodecTable::Current() {
  const ZDImageCodecTable* table = g_currentTable.load();
  return table != nullptr ? *table : Standard();
}

const ZDImageCodecTable* ZDImageCodecTable::Replace(const ZDImageCodecTable* table) {
  const ZDImageCodecTable* previous = g_currentTable.exchange(table);
  // The result is never null, so a caller can pass it back later to restore what was in force.
  return previous != nullptr ? previous : &Standard();
}

// ---------------------------------------------------------------------------------------------
// Codec statics: the current table

const ZDImageCodec* ZDImageCodec::FindById(int typeId) {
  return ZDImageCodecTable::Current().FindById(typeId);
}

const ZDImageCodec* ZDImageCodec::FindForFile(const std::string& path, bool byContent) {
  return ZDImageCodecTable::Current().FindForFile(path, byContent);
}

int ZDImageCodec::GetTypeIdByExtension(const std::string& path) {
  return ZDImageCodecTable::Current().GetTypeIdByExtension(path);
}

int ZDImageCodec::GetTypeIdByContent(const std::string& path) {
  return ZDImageCodecTable::Current().GetTypeIdByContent(path);
}

const ZDImageCodec* ZDImageCodec::FindDecoder(const std::string& path, int flags) {
  return ZDImageCodecTable::Current().FindDecoder(path, flags);
}

const ZDImageCodec* ZDImageCodec::FindEncoder(const std::string& path) {
  return ZDImageCodecTable::Current().FindEncoder(path);
}

bool ZDImageCodec::CanRead(const ZDImageCodec* codec) {
  return codec != nullptr && (codec->GetCapabilities() & kZDCodecCanRead) != 0;
}

bool ZDImageCodec::CanWrite(const ZDImageCodec* codec) {
  return codec != nullptr && (codec->GetCapabilities() & kZDCodecCanWrite) != 0;
}

bool ZDImageCodec::MatchSignature(const ZDImageSignature* record, FILE* file) {
  if (record == nullptr || file == nullptr || record->bytes == nullptr || record->length <= 0)
    return false;
  const off_t start = ftello(file);
  if (start < 0) return false;
  // The offset is relative to the current position, so a caller at the start of the file gets
  // offsets from there.
  if (fseeko(file, record->offset, SEEK_CUR) != 0) return false;

  bool match = false;
  std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[record->length]);
  if (bytes) {
    const size_t length = static_cast<size_t>(record->length);
    // A file that ends before the full record has been read does not match.
    match = std::fread(bytes.get(), 1, length, file) == length &&
            std::memcmp(bytes.get(), record->bytes, length) == 0;
  }
  // Goes back after a match and a miss alike, since the caller tries further records on the same
  // stream. A successful seek also clears the end-of-file mark left by a short read.
  fseeko(file, start, SEEK_SET);
  return match;
}

// ---------------------------------------------------------------------------------------------

const char* const* ZDImageCodec_Default::GetExtensions() const {
  static const char* const kNone[] = {nullptr};
  return kNone;
}

bool ZDImageProgress::OnProgress(int percent) {
  if (callback_ == nullptr || buffer_ == nullptr) return true;
  // The product is formed in 64 bits to avoid overflow. With 300 rows, 50 percent gives row 150
  // and 100 percent gives 300, one past the last row index.
  const int row = static_cast<int>(static_cast<int64_t>(percent) * buffer_->height / 100);
  return callback_(buffer_, row, userData_);
}
