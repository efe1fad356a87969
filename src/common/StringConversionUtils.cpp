/*
 * Converts tagged byte texts by turning encoding numbers into names and running a TextConverter
 * kept per thread for each pair. TryEncodingString is the bare conversion; EncodingString adds the
 * report, and EncodedString and the join handler go through it, so their failures reach the
 * installed reporter. Lists are walked by ForEach, with a handler object gathering the result and
 * able to stop the walk. The reporter is the one changeable state shared between threads, held in
 * an atomic pointer.
 */
#include "common/StringConversionUtils.h"

#include <atomic>
#include <memory>

#include "common/TextConverter.h"

namespace ZenaraDental {

namespace {

// Must grow with the name table below, whose order is that of the TextEncoding numbers: entry 8 is
// "CP1252" because Cp1252 is 8.
constexpr int32_t kEncodingCount = 26;

// Constant data: nothing to build, so concurrent first use is safe.
constexpr const char* kEncodingNames[kEncodingCount] = {
    "ASCII",      "UTF-8",      "UTF-16",     "UTF-16LE",   "UTF-16BE",   "UTF-32",
    "UTF-32LE",   "UTF-32BE",   "CP1252",     "ISO-IR-6",   "ISO-IR-100", "ISO-IR-101",
    "ISO-IR-109", "ISO-IR-110", "ISO-IR-126", "ISO-IR-127", "ISO-IR-138", "ISO-IR-144",
    "ISO-IR-148", "ISO-IR-166", "EUC-KR",     "GB18030",    "JIS_X0201",  "ISO-IR-14",
    "JIS_X0208",  "ISO-IR-159"};

// Every table access goes through this, so a number out of range, such as -1 or 26, ends at entry
// 0 instead of outside the arrays.
int32_t EncodingIndex(int32_t encoding) {
  return encoding >= 0 && encoding < kEncodingCount ? encoding : TextEncoding::Ascii;
}

std::atomic<ConversionFailureReporter> g_reporter{nullptr};

// One open converter per encoding pair and thread, opened on first use.
TextConverter& ConverterFor(int32_t source, int32_t target) {
  thread_local std::unique_ptr<TextConverter> converters[kEncodingCount][kEncodingCount];
  std::unique_ptr<TextConverter>& slot = converters[EncodingIndex(source)][EncodingIndex(target)];
  // A converter that could not be opened stays in its slot as well, so later calls for that pair
  // fail at once without trying iconv_open again.
  if (!slot)
    slot = std::make_unique<TextConverter>(GetTextEncodingName(source), GetTextEncodingName(target));
  return *slot;
}

}  // namespace

const char* GetTextEncodingName(int32_t encoding) { return kEncodingNames[EncodingIndex(encoding)]; }

ConversionFailureReporter SetConversionFailureReporter(ConversionFailureReporter reporter) {
  return g_reporter.exchange(reporter);
}

bool TryEncodingString(int32_t target, std::string& out, const std::string& text, int32_t source) {
  return ConverterFor(source, target).Convert(text, out);
}

bool EncodingString(int32_t target, std::string& out, const std::string& text, int32_t source) {
  if (TryEncodingString(target, out, text, source)) return true;
  std::string message;
  // Converts a second time only for the message, which ConvertText writes into its output string
  // on failure.
  ConvertText(text, GetTextEncodingName(source), message, GetTextEncodingName(target));
  out.clear();
  // Loaded once into a local, so that a reporter removed by another thread between the test and
  // the call cannot leave a null pointer to call.
  if (const ConversionFailureReporter reporter = g_reporter.load()) reporter("EncodingString", message);
  return false;
}

bool EncodedString::ConvertTo(EncodedString& out, int32_t target) const {
  // Converting into a local lets `out` be this very object: m_text is read to the end before
  // Assign replaces it.
  std::string converted;
  const bool ok = EncodingString(target, converted, m_text, m_encoding);
  out.Assign(converted, target);
  return ok;
}

EncodedString EncodedString::Converted(int32_t target) const {
  EncodedString out;
  ConvertTo(out, target);
  return out;
}

namespace {

// The low byte comes first whatever the machine's own order: bytes 42 30 give the unit 0x3042. The
// casts to unsigned char keep bytes from 0x80 up from spreading their sign into the high half.
std::u16string UnitsOf(const std::string& bytes) {
  std::u16string units;
  units.reserve(bytes.size() / 2);
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
    units += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                   (static_cast<unsigned char>(bytes[i + 1]) << 8));
  return units;
}

}  // namespace

std::u16string EncodedString::ToWString() const { return UnitsOf(m_text); }

std::u16string EncodedString::ToWString(bool littleEndian) const {
  return Converted(littleEndian ? TextEncoding::Utf16LE : TextEncoding::Utf16).ToWString();
}

std::u16string ToWideString(const std::string& text, int32_t encoding) {
  return EncodedString(text, encoding).ToWString(true);
}

std::u16string Utf8ToWideString(const std::string& text) {
  return ToWideString(text, TextEncoding::Utf8);
}

EncodedStringList::EncodedStringList(const EncodedStringList& other) { other.AppendTo(*this); }

bool EncodedStringList::ForEach(CallbackHandler& handler) const {
  for (const EncodedString& segment : m_segments)
    if (!handler.OnSegment(segment)) return false;
  return true;
}

// `other` must be a different list: appending to the one being walked would keep adding segments
// ahead of the walk, which would not end.
void EncodedStringList::AppendTo(EncodedStringList& other) const {
  CallbackHandlerAppend append(other);
  ForEach(append);
}

bool EncodedStringList::JoinTo(EncodedString& out, const EncodedString& separator,
                               int32_t target) const {
  CallbackHandlerJoinTo join(separator, target);
  if (!ForEach(join)) return false;
  out = join.GetResult();
  return true;
}

EncodedString EncodedStringList::Join(const EncodedString& separator, int32_t target) const {
  CallbackHandlerJoinTo join(separator, target);
  // The result is ignored on purpose: after an early stop the handler still holds what it had
  // joined.
  ForEach(join);
  return join.GetResult();
}

bool CallbackHandlerAppend::OnSegment(const EncodedString& segment) {
  m_target.Add(segment);
  return true;
}

CallbackHandlerJoinTo::CallbackHandlerJoinTo(const EncodedString& separator, int32_t target)
    : m_target(target) {
  if (!separator.GetText().empty())
    EncodingString(target, m_separator, separator.GetText(), separator.GetEncoding());
}

bool CallbackHandlerJoinTo::OnSegment(const EncodedString& segment) {
  // Tests the joined text, not a segment count, so empty segments at the start bring no separator:
  // "", "a", "b" with "," give "a,b".
  if (!m_joined.empty()) m_joined += m_separator;
  if (!EncodingString(m_target, m_converted, segment.GetText(), segment.GetEncoding())) return false;
  m_joined += m_converted;
  return true;
}

}  // namespace ZenaraDental
