// Byte texts tagged with their encoding, and lists of such segments: DICOM text that switches
// character sets is kept as one segment per stretch written in one set, and re-encoded on
// demand (UTF-8 for the program, UTF-16LE for wide file names, a DICOM repertoire for writing).
#pragma once

#include <cstdint>
#include <list>
#include <string>

namespace ZenaraDental {

// The encodings the re-encoding knows, by number; GetTextEncodingName gives each one's name.
namespace TextEncoding {
enum Enum : int32_t {
  Ascii = 0,
  Utf8 = 1,
  Utf16 = 2,
  Utf16LE = 3,
  Utf16BE = 4,
  Utf32 = 5,
  Utf32LE = 6,
  Utf32BE = 7,
  Cp1252 = 8,
  IsoIr6 = 9,
  IsoIr100 = 10,
  IsoIr101 = 11,
  IsoIr109 = 12,
  IsoIr110 = 13,
  IsoIr126 = 14,
  IsoIr127 = 15,
  IsoIr138 = 16,
  IsoIr144 = 17,
  IsoIr148 = 18,
  IsoIr166 = 19,
  EucKr = 20,
  Gb18030 = 21,
  JisX0201 = 22,  // Romaji in the lower half, half-width katakana in the upper half
  IsoIr14 = 23,   // JIS X 0201 Romaji alone (7 bits)
  JisX0208 = 24,  // two-byte codes in their 7-bit form
  IsoIr159 = 25,  // JIS X 0212, two-byte codes in their 7-bit form
};
}  // namespace TextEncoding

// The conversion name of an encoding; "ASCII" for a number outside the list.
const char* GetTextEncodingName(int32_t encoding);

// Receives the message of every failed re-encoding with the name of the operation that met
// it. The library below the data model has no log of its own, so the data model installs one.
typedef void (*ConversionFailureReporter)(const char* component, const std::string& message);
// Installs `reporter` (null for none) and returns the previous one.
ConversionFailureReporter SetConversionFailureReporter(ConversionFailureReporter reporter);

// Re-encodes `text` from `source` to `target` (no transliteration, nothing discarded). On
// failure `out` is emptied and the message goes to the failure reporter.
bool EncodingString(int32_t target, std::string& out, const std::string& text, int32_t source);
// The same without a report: for callers that try several encodings and expect most tries
// to fail. `out` holds no meaningful text on failure.
bool TryEncodingString(int32_t target, std::string& out, const std::string& text, int32_t source);

class EncodedString {
 public:
  EncodedString() = default;
  EncodedString(const std::string& text, int32_t encoding) : m_text(text), m_encoding(encoding) {}

  void Assign(const std::string& text, int32_t encoding) {
    m_text = text;
    m_encoding = encoding;
  }
  void Clear() {
    m_text.clear();
    m_encoding = TextEncoding::Ascii;
  }
  const std::string& GetText() const { return m_text; }
  int32_t GetEncoding() const { return m_encoding; }

  // On failure `out` is an empty text tagged with the target.
  bool ConvertTo(EncodedString& out, int32_t target) const;
  EncodedString Converted(int32_t target) const;

  // The bytes taken two by two as little-endian 16-bit units (an odd last byte is dropped).
  std::u16string ToWString() const;
  // Converted to UTF-16LE (or UTF-16 with its byte-order mark) first.
  std::u16string ToWString(bool littleEndian) const;

 private:
  std::string m_text;
  int32_t m_encoding = TextEncoding::Ascii;
};

// UTF-16 of a text in the given encoding; empty when it cannot be converted.
std::u16string ToWideString(const std::string& text, int32_t encoding);
std::u16string Utf8ToWideString(const std::string& text);

class EncodedStringList {
 public:
  // Visits the segments in order; returning false stops the walk.
  class CallbackHandler {
   public:
    virtual ~CallbackHandler() = default;
    virtual bool OnSegment(const EncodedString& segment) = 0;
  };

  EncodedStringList() = default;
  EncodedStringList(const EncodedStringList& other);
  EncodedStringList& operator=(const EncodedStringList& other) = default;

  void Add(const EncodedString& segment) { m_segments.push_back(segment); }
  void Clear() { m_segments.clear(); }
  std::size_t GetCount() const { return m_segments.size(); }
  const std::list<EncodedString>& GetSegments() const { return m_segments; }

  // The first false of the handler, or true when every segment (or none) was accepted.
  bool ForEach(CallbackHandler& handler) const;
  // Appends copies of the segments to `other`.
  void AppendTo(EncodedStringList& other) const;
  // All segments converted to `target` and joined by `separator`; false, with `out`
  // untouched, when one cannot be converted.
  bool JoinTo(EncodedString& out, const EncodedString& separator, int32_t target) const;
  // The same, giving what was joined before the first segment that could not be converted.
  EncodedString Join(const EncodedString& separator, int32_t target) const;

 private:
  std::list<EncodedString> m_segments;
};

class CallbackHandlerAppend : public EncodedStringList::CallbackHandler {
 public:
  explicit CallbackHandlerAppend(EncodedStringList& target) : m_target(target) {}
  bool OnSegment(const EncodedString& segment) override;

 private:
  EncodedStringList& m_target;
};

template <class Text>
class CallbackHandlerJoinTemplate : public EncodedStringList::CallbackHandler {
 public:
  virtual EncodedString GetResult() const = 0;

 protected:
  Text m_joined;
  Text m_separator;
};

class CallbackHandlerJoinTo : public CallbackHandlerJoinTemplate<std::string> {
 public:
  // A separator that cannot be converted to the target joins with nothing.
  CallbackHandlerJoinTo(const EncodedString& separator, int32_t target);
  bool OnSegment(const EncodedString& segment) override;
  EncodedString GetResult() const override { return EncodedString(m_joined, m_target); }

 private:
  int32_t m_target;
  std::string m_converted;  // scratch, kept to reuse its memory
};

}  // namespace ZenaraDental
