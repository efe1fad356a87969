#include "dataaccess/dicom/SequenceNesting.h"

#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {
namespace DicomCodecModule {

namespace {

constexpr uint64_t kUndefined = 0xFFFFFFFFu;
constexpr uint64_t kOpenEnd = ~uint64_t(0);
constexpr uint16_t kItemGroup = 0xFFFE;
constexpr uint16_t kItem = 0xE000;
constexpr uint16_t kItemEnd = 0xE00D;
constexpr uint16_t kSequenceEnd = 0xE0DD;
constexpr int64_t kPart10Header = 132;
// The inflated walk stops here: the readers refuse larger deflated data sets anyway.
constexpr uint64_t kMaxInflated = uint64_t(1) << 31;
const char kDeflatedSyntax[] = "1.2.840.10008.1.2.1.99";
const char kImplicitSyntax[] = "1.2.840.10008.1.2";
const char kBigEndianSyntax[] = "1.2.840.10008.1.2.2";

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Bytes read forward from a start, with a few bytes put back for a look ahead.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  bool Read(unsigned char* out, uint64_t count) {
    while (count > 0 && !m_back.empty()) {
      *out++ = m_back.back();
      m_back.pop_back();
      --count;
      ++m_position;
    }
    if (count == 0) return true;
    if (!ReadMore(out, count)) return false;
    m_position += count;
    return true;
  }
  bool Skip(uint64_t count) {
    while (count > 0 && !m_back.empty()) {
      m_back.pop_back();
      --count;
      ++m_position;
    }
    if (count == 0) return true;
    if (!SkipMore(count)) return false;
    m_position += count;
    return true;
  }
  void PutBack(const unsigned char* bytes, std::size_t count) {
    for (std::size_t i = count; i-- > 0;) m_back.push_back(bytes[i]);
    m_position -= count;
  }
  uint64_t Position() const { return m_position; }

 protected:
  virtual bool ReadMore(unsigned char* out, uint64_t count) = 0;
  virtual bool SkipMore(uint64_t count) = 0;

 private:
  uint64_t m_position = 0;
  std::vector<unsigned char> m_back;
};

class FileSource final : public ByteSource {
 public:
  FileSource(std::FILE* file, uint64_t size, uint64_t start) : m_file(file), m_size(size) {
    m_offset = start;
    fseeko(m_file, static_cast<off_t>(start), SEEK_SET);
  }

 protected:
  bool ReadMore(unsigned char* out, uint64_t count) override {
    if (count > m_size - std::min(m_size, m_offset)) return false;
    if (std::fread(out, 1, count, m_file) != count) return false;
    m_offset += count;
    return true;
  }
  bool SkipMore(uint64_t count) override {
    if (count > m_size - std::min(m_size, m_offset)) return false;
    m_offset += count;
    return fseeko(m_file, static_cast<off_t>(m_offset), SEEK_SET) == 0;
  }

 private:
  std::FILE* m_file;
  uint64_t m_size;
  uint64_t m_offset = 0;
};

// The raw-deflated rest of a file, inflated a block at a time.
class InflateSource final : public ByteSource {
 public:
  InflateSource(std::FILE* file, uint64_t start) : m_file(file) {
    fseeko(m_file, static_cast<off_t>(start), SEEK_SET);
    m_ready = inflateInit2(&m_stream, -MAX_WBITS) == Z_OK;
  }
  ~InflateSource() override {
    if (m_ready) inflateEnd(&m_stream);
  }

 protected:
  bool ReadMore(unsigned char* out, uint64_t count) override {
    while (count > 0) {
      if (m_next == m_inflated.size() && !Refill()) return false;
      const uint64_t take = std::min<uint64_t>(count, m_inflated.size() - m_next);
      std::memcpy(out, m_inflated.data() + m_next, take);
      m_next += take;
      out += take;
      count -= take;
    }
    return true;
  }
  bool SkipMore(uint64_t count) override {
    while (count > 0) {
      if (m_next == m_inflated.size() && !Refill()) return false;
      const uint64_t take = std::min<uint64_t>(count, m_inflated.size() - m_next);
      m_next += take;
      count -= take;
    }
    return true;
  }

 private:
  bool Refill() {
    if (!m_ready || m_ended || m_total >= kMaxInflated) return false;
    m_inflated.resize(1u << 16);
    m_stream.next_out = m_inflated.data();
    m_stream.avail_out = static_cast<uInt>(m_inflated.size());
    while (m_stream.avail_out == m_inflated.size()) {
      if (m_stream.avail_in == 0) {
        const std::size_t got = std::fread(m_compressed, 1, sizeof m_compressed, m_file);
        if (got == 0) break;
        m_stream.next_in = m_compressed;
        m_stream.avail_in = static_cast<uInt>(got);
      }
      const int status = inflate(&m_stream, Z_NO_FLUSH);
      if (status == Z_STREAM_END) {
        m_ended = true;
        break;
      }
      if (status != Z_OK) break;
    }
    m_inflated.resize(m_inflated.size() - m_stream.avail_out);
    m_next = 0;
    m_total += m_inflated.size();
    return !m_inflated.empty();
  }

  std::FILE* m_file;
  z_stream m_stream{};
  bool m_ready = false;
  bool m_ended = false;
  unsigned char m_compressed[1 << 14];
  std::vector<unsigned char> m_inflated;
  std::size_t m_next = 0;
  uint64_t m_total = 0;
};

struct Encoding {
  bool implicit;
  bool bigEndian;
};

uint16_t U16(const unsigned char* b, bool big) {
  return big ? uint16_t(b[0] << 8 | b[1]) : uint16_t(b[0] | b[1] << 8);
}
uint32_t U32(const unsigned char* b, bool big) {
  return big ? uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3]
             : uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

// Explicit VRs whose length takes 4 bytes after 2 reserved ones; so do codes that are no VR,
// as readers take them for UN.
bool HasLongLength(const char* vr) {
  static const char* const kShort[] = {"AE", "AS", "AT", "CS", "DA", "DS", "DT", "FD", "FL", "IS",
                                       "LO", "LT", "PN", "SH", "SL", "SS", "ST", "TM", "UI", "UL",
                                       "US"};
  for (const char* code : kShort)
    if (vr[0] == code[0] && vr[1] == code[1]) return false;
  return true;
}

// Codes of two letters that name no VR of the standard.
bool IsNoVR(const char* vr) {
  static const char* const kLong[] = {"OB", "OD", "OF", "OL", "OV", "OW", "SQ",
                                      "SV", "UC", "UN", "UR", "UT", "UV"};
  for (const char* code : kLong)
    if (vr[0] == code[0] && vr[1] == code[1]) return false;
  return HasLongLength(vr);
}

// Pixel Data and its float forms, overlay data and waveform data.
bool IsBulkData(uint16_t group, uint16_t element) {
  return (group == 0x7FE0 && (element == 0x0008 || element == 0x0009 || element == 0x0010)) ||
         ((group & 0xFF00) == 0x6000 && element == 0x3000) ||
         (group == 0x5400 && element == 0x1010);
}

struct Level {
  uint64_t end;  // kOpenEnd until its delimitation
  bool sequence;
  Encoding encoding;
};

// The walk of one data set in one starting encoding.
class NestingWalk {
 public:
  NestingWalk(ByteSource& source, Encoding encoding, int32_t stopAbove)
      : m_source(source), m_base(encoding), m_stopAbove(stopAbove) {}

  int32_t Run() {
    while (m_deepest <= m_stopAbove && Step()) {
    }
    return m_deepest;
  }

  // True when the walk stopped at a value whose defined length passes the end of the bytes.
  bool Overran() const { return m_overran; }

 private:
  Encoding Current() const { return m_open.empty() ? m_base : m_open.back().encoding; }

  void Open(uint64_t end, bool sequence, Encoding encoding) {
    m_open.push_back({end, sequence, encoding});
    if (sequence) m_deepest = std::max(m_deepest, ++m_sequences);
  }
  void Close() {
    if (m_open.back().sequence) --m_sequences;
    m_open.pop_back();
  }
  // Closes levels up to and including the innermost item (or sequence).
  void CloseThrough(bool sequence) {
    while (!m_open.empty()) {
      const bool match = m_open.back().sequence == sequence;
      Close();
      if (match) return;
    }
  }

  bool Read32(uint32_t& value, bool big) {
    unsigned char bytes[4];
    if (!m_source.Read(bytes, 4)) return false;
    value = U32(bytes, big);
    return true;
  }

  // Encapsulated Pixel Data: fragments up to their delimitation, none of them nested.
  bool SkipFragments(bool big) {
    for (;;) {
      unsigned char tag[4];
      uint32_t length = 0;
      if (!m_source.Read(tag, 4) || !Read32(length, big)) return false;
      if (U16(tag, big) != kItemGroup) return false;
      if (U16(tag + 2, big) == kSequenceEnd) return true;
      if (length == kUndefined || !SkipValue(length)) return false;
    }
  }

  bool SkipValue(uint32_t length) {
    if (m_source.Skip(length)) return true;
    m_overran = true;
    return false;
  }

  bool Step() {
    while (!m_open.empty() && m_open.back().end != kOpenEnd &&
           m_source.Position() >= m_open.back().end)
      Close();
    const Encoding encoding = Current();
    const bool big = encoding.bigEndian;
    unsigned char tag[4];
    if (!m_source.Read(tag, 4)) return false;
    const uint16_t group = U16(tag, big);
    const uint16_t element = U16(tag + 2, big);
    uint32_t length = 0;
    if (group == kItemGroup) {
      if (!Read32(length, big)) return false;
      if (element == kItem) {
        Open(length == kUndefined ? kOpenEnd : m_source.Position() + length, false, encoding);
        return true;
      }
      if (element == kItemEnd || element == kSequenceEnd) {
        CloseThrough(element == kSequenceEnd);
        return true;
      }
      return length == kUndefined || SkipValue(length);
    }
    char vr[2] = {0, 0};
    if (encoding.implicit) {
      if (!Read32(length, big)) return false;
    } else {
      unsigned char bytes[6];
      if (!m_source.Read(bytes, 2)) return false;
      vr[0] = static_cast<char>(bytes[0]);
      vr[1] = static_cast<char>(bytes[1]);
      if (HasLongLength(vr)) {
        if (!m_source.Read(bytes, 2) || !Read32(length, big)) return false;
      } else {
        if (!m_source.Read(bytes, 2)) return false;
        length = U16(bytes, big);
      }
    }
    // Undefined-length UN holds implicit VR little endian up to its delimitation.
    const bool unknown = !encoding.implicit && vr[0] == 'U' && vr[1] == 'N';
    const Encoding inner = unknown ? Encoding{true, false} : encoding;
    if (length == kUndefined) {
      if (group == 0x7FE0 && element == 0x0010) return SkipFragments(big);
      Open(kOpenEnd, true, inner);
      return true;
    }
    bool nested = vr[0] == 'S' && vr[1] == 'Q';
    // A private sequence may come as UN, under a code that is no VR, or in implicit VR where
    // only a dictionary knows it: such a value that begins with an item is a sequence. Bulk
    // data (pixels, overlays, waveforms) never is, whatever its samples look like.
    if (!nested && length >= 8 && !IsBulkData(group, element) &&
        (encoding.implicit || unknown || IsNoVR(vr))) {
      unsigned char first[4];
      if (!m_source.Read(first, 4)) return false;
      m_source.PutBack(first, 4);
      nested = U16(first, inner.bigEndian) == kItemGroup && U16(first + 2, inner.bigEndian) == kItem;
    }
    if (nested) {
      Open(m_source.Position() + length, true, inner);
      return true;
    }
    return SkipValue(length);
  }

  ByteSource& m_source;
  Encoding m_base;
  int32_t m_stopAbove;
  std::vector<Level> m_open;
  int32_t m_sequences = 0;
  int32_t m_deepest = 0;
  bool m_overran = false;
};

// After "DICM": the file meta information (explicit VR little endian) is stepped over and its
// transfer syntax kept. The answer is where the data set starts.
uint64_t SkipMetaInformation(std::FILE* file, uint64_t size, std::string& syntax) {
  FileSource source(file, size, kPart10Header);
  const auto start = [&] { return kPart10Header + source.Position(); };
  for (;;) {
    unsigned char head[8];
    if (!source.Read(head, 8)) return start();
    if (U16(head, false) != 0x0002) {
      source.PutBack(head, 8);
      return start();
    }
    const char vr[2] = {static_cast<char>(head[4]), static_cast<char>(head[5])};
    uint32_t length = U16(head + 6, false);
    if (HasLongLength(vr)) {
      unsigned char bytes[4];
      if (!source.Read(bytes, 4)) return start();
      length = U32(bytes, false);
    }
    if (U16(head + 2, false) == 0x0010 && length < 128) {
      char text[128] = {};
      if (!source.Read(reinterpret_cast<unsigned char*>(text), length)) return start();
      syntax.assign(text, std::strlen(text));
      while (!syntax.empty() && syntax.back() == ' ') syntax.pop_back();
    } else if (length == kUndefined || !source.Skip(length)) {
      return start();
    }
  }
}

// The data set's encoding: as the meta information names it; without one, as its first
// element shows (two letters after the tag make explicit VR; the byte order that gives the
// smaller group is taken, as data sets begin with low groups).
Encoding EncodingOf(std::FILE* file, uint64_t size, uint64_t start, const std::string& syntax) {
  if (syntax == kImplicitSyntax) return {true, false};
  if (syntax == kBigEndianSyntax) return {false, true};
  if (!syntax.empty()) return {false, false};
  FileSource source(file, size, start);
  unsigned char head[6] = {};
  if (!source.Read(head, sizeof head)) return {true, false};
  const bool letters = std::isupper(head[4]) && std::isupper(head[5]);
  const bool big = U16(head, true) < U16(head, false);
  return {!letters, letters && big};
}

}  // namespace

DataSetWalk WalkDataSet(const std::string& path, int32_t stopAbove) {
  DataSetWalk result;
  FilePtr file(std::fopen(path.c_str(), "rb"));
  if (!file) return result;
  struct stat status {};
  if (fstat(fileno(file.get()), &status) != 0 || status.st_size <= 0) return result;
  const uint64_t size = static_cast<uint64_t>(status.st_size);
  uint64_t start = 0;
  std::string syntax;
  char magic[4] = {};
  if (size >= kPart10Header && std::fseek(file.get(), 128, SEEK_SET) == 0 &&
      std::fread(magic, 1, 4, file.get()) == 4 && std::memcmp(magic, "DICM", 4) == 0)
    start = SkipMetaInformation(file.get(), size, syntax);

  if (syntax == kDeflatedSyntax) {
    InflateSource source(file.get(), start);
    NestingWalk walk(source, Encoding{false, false}, stopAbove);
    result.deepestNesting = walk.Run();
    result.deflatedValuePastEnd = walk.Overran();
    return result;
  }
  const Encoding encoding = EncodingOf(file.get(), size, start, syntax);
  FileSource source(file.get(), size, start);
  result.deepestNesting = NestingWalk(source, encoding, stopAbove).Run();
  return result;
}

int32_t DeepestSequenceNesting(const std::string& path, int32_t stopAbove) {
  return WalkDataSet(path, stopAbove).deepestNesting;
}

}  // namespace DicomCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
