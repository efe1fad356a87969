/*
 * Converts text between wxString and narrow strings, and numbers to and from text. Doubles are
 * written with std::to_chars, which ignores the locale, and both StringToDouble forms parse
 * through ReadFiniteDecimal.
 */
#include "appcore/text/StringHelpers.h"

#include <wx/strconv.h>

#include <cerrno>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

#include "common/DecimalText.h"

namespace ZenaraDental {
std::string ToStdString(const wxString& text) {
  const wxScopedCharBuffer buffer = text.utf8_str();
  // A buffer of length 0 from a text that is not empty means that the conversion failed.
  if (buffer.data() == nullptr || (buffer.length() == 0 && !text.empty())) return std::string();
  return std::string(buffer.data(), buffer.length());
}

wxString ToWxString(const std::string& text) {
  if (text.empty()) return wxString();
  return wxString::FromUTF8(text.data(), text.size());
}

wxString ToWxString(const char* text) {
  if (text == nullptr) return wxString();
  return wxString::FromUTF8(text);
}

std::string ToStdStringAscii(const wxString& text) {
  std::string out;
  out.reserve(text.length());
  for (wxString::const_iterator it = text.begin(); it != text.end(); ++it) {
    const wxUniChar c = *it;
    const unsigned long code = c.GetValue();
    if (code == 0) break;
    out.push_back(code > 127 ? '_' : static_cast<char>(code));
  }
  return out;
}

bool StringToDouble(const std::string& input, double* out) {
  double value = 0.0;
  // Parsed into a local so that `*out` keeps its value on failure; a null `out` merely tests the
  // text.
  if (!ZenaraDental::ReadFiniteDecimal(input, value)) return false;
  if (out != nullptr) *out = value;
  return true;
}

bool StringToDouble(wxString text, double* out) {
  // Characters outside ASCII are never part of a number; keep them as a marker so that the
  // whole-text test fails on them.
  return StringToDouble(ToStdStringAscii(text), out);
}

std::string FormatNumberStd(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  char buffer[64];
  // Without a precision, to_chars picks the shortest text that reads back exactly, at most 24
  // characters for a double. It writes no terminating NUL, so r.ptr marks the end.
  const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, r.ptr);
}

wxString FormatNumber(double value) { return wxString::FromAscii(FormatNumberStd(value).c_str()); }

wxString FormatInteger(long long value) {
  return wxString::FromAscii(std::to_string(value).c_str());
}

wxString FormatShortNumber(double value) {
  if (std::isnan(value)) return wxS("nan");
  if (std::isinf(value)) return value < 0 ? wxS("-inf") : wxS("inf");
  char buffer[64];
  // Six significant digits lose precision: 1234567 becomes "1.23457e+06", where FormatNumber keeps
  // "1234567".
  const std::to_chars_result r =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
  return wxString::FromAscii(std::string(buffer, r.ptr).c_str());
}

int GetAnglePrecision() { return 0; }

}  // namespace ZenaraDental
