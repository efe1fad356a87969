/*
 * Trims, cuts, splits and re-cases byte strings and turns numbers into text and back. Integers are
 * printed by two digit loops that use no stream and so no locale; doubles and the parsers go
 * through string streams imbued with an explicit locale, so the global locale does not alter the
 * results. Both splitting modes share one cutting loop. Parsing comes in two forms: a double that
 * must fill the whole text, with either decimal point, and a leading integer that ignores what
 * follows it.
 */
#include "datamodel/StringUtils.h"

#include <algorithm>
#include <sstream>

#include "common/DecimalPoint.h"

namespace ZenaraDental {
namespace DataModule {

const char* const kWhiteSpaces = " \t\r\n";

namespace {

const char kHexDigits[] = "0123456789abcdef";

// Digits come out lowest first and are read back through reverse iterators: 0x1f fills the buffer
// with 'f', '1' and returns "1f". Sixteen places hold any 64-bit value, and the do loop makes 0
// yield "0" rather than an empty text.
std::string HexDigits(uint64_t value) {
  char buffer[16];
  int n = 0;
  do {
    buffer[n++] = kHexDigits[value & 0xf];
    value >>= 4;
  } while (value != 0);
  return std::string(std::reverse_iterator<char*>(buffer + n), std::reverse_iterator<char*>(buffer));
}

// Works as HexDigits does; the largest 64-bit value has 20 decimal digits, so the buffer suffices.
std::string DecimalDigits(uint64_t value) {
  char buffer[24];
  int n = 0;
  do {
    buffer[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  return std::string(std::reverse_iterator<char*>(buffer + n), std::reverse_iterator<char*>(buffer));
}

// Widened before negating, because the magnitude of the smallest int32_t, 2147483648, does not fit
// in 32 bits.
uint64_t Magnitude(int32_t value) {
  return value < 0 ? static_cast<uint64_t>(-static_cast<int64_t>(value)) : static_cast<uint64_t>(value);
}

// Reads a whole-text double with the given decimal point; false when anything is left over.
bool ReadWholeDouble(const std::string& text, char point, double& out) {
  std::istringstream in(text);
  ImbueDecimalPoint(in, point);
  double value = 0.0;
  in >> value;
  if (in.fail()) return false;
  // The number must run to the end: any trailing byte, a blank too, spoils the reading.
  if (in.peek() != std::char_traits<char>::eof()) return false;
  // Written only on success, so a failed reading leaves the caller's value as it was.
  out = value;
  return true;
}

// "12abc" gives 12 and "abc" gives 0; the result does not tell a failed reading from a real 0.
template <class T>
bool ReadLeadingInteger(const std::string& text, T& out) {
  out = 0;
  std::istringstream in(text);
  in.imbue(std::locale::classic());
  // On overflow the extraction stores the nearest limit of the type, so it reads into a local and
  // `out` keeps its 0.
  T value = 0;
  in >> value;
  // Also a number too large for 32 bits counts as no number.
  if (!in.fail()) out = value;
  return true;
}

// Cuts the text at every separator: the separator is dropped, or (cutBefore) it starts the next
// piece; a leading separator then stays with the first piece instead of cutting off an empty one.
std::size_t SplitAt(const std::string& text, const std::string& separator,
                    std::vector<std::string>& pieces, bool cutBefore) {
  pieces.clear();
  // An empty separator is found at every position without moving `start` on, so the loop would not
  // end; the text becomes the single piece.
  if (separator.empty()) {
    pieces.push_back(text);
    return pieces.size();
  }
  const bool leading = text.compare(0, separator.size(), separator) == 0;
  std::size_t start = 0;
  // With "/" as separator, "/a/b" cut before gives "/a", "/b", as the search skips the leading
  // one; dropping the separator gives "", "a", "b".
  std::size_t found = text.find(separator, cutBefore && leading ? 1 : 0);
  while (found != std::string::npos) {
    pieces.push_back(text.substr(start, found - start));
    start = cutBefore ? found : found + separator.size();
    // When cutting before, `start` rests on the separator just found, so the search must go one
    // byte further or it would find the same one again.
    found = text.find(separator, cutBefore ? found + 1 : start);
  }
  // The rest is added even when empty: "a," split at "," gives "a" and "", and an empty text gives
  // one empty piece.
  pieces.push_back(text.substr(start));
  return pieces.size();
}

}  // namespace

std::string Left(const std::string& text, std::size_t count) {
  return count >= text.size() ? text : text.substr(0, count);
}

std::string Right(const std::string& text, std::size_t count) {
  return count >= text.size() ? text : text.substr(text.size() - count);
}

std::string Mid(const std::string& text, std::size_t position, std::size_t count) {
  // substr throws for a position past the end; a position equal to the size is allowed and gives
  // an empty text.
  if (position > text.size()) return std::string();
  return text.substr(position, count);
}

std::string TrimLeft(const std::string& text, const std::string& set) {
  if (set.empty()) return text;
  const std::size_t first = text.find_first_not_of(set);
  // No byte outside the set means that the text is empty or consists of set bytes alone, so
  // nothing remains.
  return first == std::string::npos ? std::string() : text.substr(first);
}

std::string TrimLeft(const std::string& text, char c) { return TrimLeft(text, std::string(1, c)); }

std::string TrimRight(const std::string& text, const std::string& set) {
  if (set.empty()) return text;
  const std::size_t last = text.find_last_not_of(set);
  return last == std::string::npos ? std::string() : text.substr(0, last + 1);
}

std::string TrimRight(const std::string& text, const char* set) {
  return TrimRight(text, std::string(set ? set : kWhiteSpaces));
}

std::string TrimRight(const std::string& text, char c) { return TrimRight(text, std::string(1, c)); }

std::string Trim(const std::string& text, const std::string& set) {
  return TrimRight(TrimLeft(text, set), set);
}

std::string TrimChar(const std::string& text, char c) { return Trim(text, std::string(1, c)); }

// Removes one occurrence only: "aab" without the prefix "a" is "ab".
std::string RemovePrefix(const std::string& text, const std::string& prefix) {
  if (!text.empty() && !prefix.empty() && text.compare(0, prefix.size(), prefix) == 0)
    return text.substr(prefix.size());
  return text;
}

std::string AppendChars(const std::string& text, char c, std::size_t count) {
  return text + std::string(count, c);
}

std::string ReplaceChar(const std::string& text, char from, char to) {
  std::string result = text;
  std::replace(result.begin(), result.end(), from, to);
  return result;
}

std::string RemoveChar(const std::string& text, char c) {
  std::string result = text;
  // std::remove moves the kept bytes forward and leaves the length unchanged; erase cuts off the
  // leftover tail.
  result.erase(std::remove(result.begin(), result.end(), c), result.end());
  return result;
}

// Maps only a to z, so the bytes of multi-byte characters pass unchanged, as they do in ToLower.
std::string ToUpper(const std::string& text) {
  std::string result = text;
  for (char& c : result)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return result;
}

std::string ToLower(const std::string& text) {
  std::string result = text;
  for (char& c : result)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return result;
}

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

bool EndsWith(const std::string& text, const std::string& suffix) {
  // An empty suffix "ends" only an empty text: the last occurrence of "" is at the end of the
  // text, yet the search for it reports position size(), which is past the text.
  if (suffix.empty()) return text.empty();
  // The size test must come first: the unsigned subtraction would wrap round for a suffix longer
  // than the text.
  return text.size() >= suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool StringEquals(const std::string& a, const std::string& b) { return a == b; }

std::size_t SplitString(const std::string& text, const std::string& separator,
                        std::vector<std::string>& pieces) {
  return SplitAt(text, separator, pieces, false);
}

std::size_t SplitBefore(const std::string& text, const std::string& separator,
                        std::vector<std::string>& pieces) {
  return SplitAt(text, separator, pieces, true);
}

std::size_t SplitBefore(const std::string& text, const char* separator,
                        std::vector<std::string>& pieces) {
  return SplitBefore(text, std::string(separator ? separator : ""), pieces);
}

std::string IntToString(int32_t value, bool hex, bool prefix) {
  // The cast to 32 bits keeps the sign from spreading into 64 bits: -1 prints as "ffffffff", eight
  // digits and not sixteen.
  if (hex) return (prefix ? "0x" : "") + HexDigits(static_cast<uint32_t>(value));
  return (value < 0 ? "-" : "") + DecimalDigits(Magnitude(value));
}

std::string UIntToString(uint32_t value, bool hex, bool prefix) {
  if (hex) return (prefix ? "0x" : "") + HexDigits(value);
  return DecimalDigits(value);
}

std::string ToDecimalString(int32_t value) { return IntToString(value); }

// -5 at width 4 gives "00-5"; 255 at width 4 with hex and flag gives "0x00ff".
std::string IntToPaddedString(int32_t value, int width, bool hex, bool flag) {
  std::string text;
  if (hex) {
    text = HexDigits(static_cast<uint32_t>(value));
  } else {
    text = (value < 0 ? "-" : (flag ? "+" : "")) + DecimalDigits(Magnitude(value));
  }
  // Padding zeros go in front of everything, a sign included, as a right-aligned stream
  // field filled with '0' writes them.
  if (width > 0 && text.size() < static_cast<std::size_t>(width))
    text.insert(0, static_cast<std::size_t>(width) - text.size(), '0');
  if (hex && flag) text.insert(0, "0x");
  return text;
}

std::string DoubleToString(double value, std::ios_base::fmtflags flags) {
  std::ostringstream out;
  ImbueDecimalPoint(out, '.');
  // Replaces the stream's flags as a whole. Upper case shows in the exponent: 1e10 is written as
  // "1E+10".
  out.flags(flags | std::ios_base::uppercase);
  out.precision(8);
  out << value;
  return out.str();
}

std::string HexDumpLine(int32_t index, const unsigned char* bytes, uint32_t size,
                        const std::string& prefix) {
  // Multiplied in 64 bits so that a large index cannot overflow.
  const int64_t offset = static_cast<int64_t>(index) * 16;
  std::string line = prefix + IntToPaddedString(static_cast<int32_t>(offset), 8, true, false) + "  ";
  const int64_t count = std::min<int64_t>(16, static_cast<int64_t>(size) - offset);
  if (bytes == nullptr || offset < 0) return line;
  for (int64_t i = 0; i < count; ++i) {
    const unsigned char b = bytes[offset + i];
    line += kHexDigits[b >> 4];
    line += kHexDigits[b & 0xf];
    line += ' ';
    if (i == 7) line += ' ';
  }
  return line;
}

bool StringToDouble(const std::string& text, double& out) {
  out = 0.0;
  // Every comma is replaced, so "1,5" reads as 1.5, while "1,234.5" becomes "1.234.5", which is no
  // whole number and gives 0.
  out = ParserInternal::StringToDouble(ReplaceChar(text, ',', '.'), 0.0);
  return true;
}

bool StringToInt(const std::string& text, int32_t& out) { return ReadLeadingInteger(text, out); }

bool StringToUnsigned(const std::string& text, uint32_t& out) { return ReadLeadingInteger(text, out); }

void ImbueDecimalPoint(std::ios_base& stream, char point) {
  stream.imbue(ClassicLocaleWithDecimalPoint(point));
}

namespace ParserInternal {

double StringToDouble(const std::string& text, double defaultValue) {
  double value = 0.0;
  // "1,5" fails here because ",5" is left over, and succeeds in the second reading.
  if (ReadWholeDouble(text, '.', value)) return value;
  if (ReadWholeDouble(text, ',', value)) return value;
  return defaultValue;
}

}  // namespace ParserInternal

}  // namespace DataModule
}  // namespace ZenaraDental
