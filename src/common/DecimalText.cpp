/*
 * Checks the text by hand against a strict decimal form, then has from_chars convert a normalised
 * copy, so neither step depends on the user's locale. Every failure leaves through Refuse before
 * the caller's value is assigned.
 */
#include "common/DecimalText.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace ZenaraDental {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Always returns false, so a caller can refuse and give its reason in one statement. Only the
// first 40 characters are quoted.
bool Refuse(std::string* why, std::string_view text, const char* reason) {
  if (why) {
    constexpr std::size_t kShown = 40;
    *why = "\"" + std::string(text.substr(0, kShown)) + (text.size() > kShown ? "...\"" : "\"") +
           " " + reason;
  }
  return false;
}

}  // namespace

bool ReadFiniteDecimal(std::string_view text, double& value, std::string* why) {
  // The form is checked first: from_chars would take "nan", "inf" and "infinity" as values.
  std::size_t at = 0;
  const bool negative = at < text.size() && text[at] == '-';
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
  const std::size_t mantissa = at;
  std::size_t digits = 0;
  std::size_t point = std::string_view::npos;
  for (; at < text.size(); ++at) {
    if (IsDigit(text[at])) {
      ++digits;
    } else if ((text[at] == '.' || text[at] == ',') && point == std::string_view::npos) {
      // Only one mark is accepted: "1,234.5" stops at the "." and is refused below as holding more
      // than a number.
      point = at;
    } else {
      break;
    }
  }
  // Digits on either side of the point will do: ".5" and "5." pass, "." and "-" do not.
  if (digits == 0) return Refuse(why, text, "is not a number");
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    std::size_t exponent = at + 1;
    if (exponent < text.size() && (text[exponent] == '-' || text[exponent] == '+')) ++exponent;
    const std::size_t first = exponent;
    while (exponent < text.size() && IsDigit(text[exponent])) ++exponent;
    if (exponent == first) return Refuse(why, text, "has an exponent without digits");
    at = exponent;
  }
  if (at != text.size()) return Refuse(why, text, "holds more than a number");
  // from_chars takes neither a "+" nor a ",": the number is read from a copy that has neither.
  std::string plain(text.substr(mantissa));
  // The copy starts after the sign, so the index shifts: in "-1,5" the mantissa starts at 1 and
  // the comma at 2 becomes index 1.
  if (point != std::string_view::npos) plain[point - mantissa] = '.';
  double read = 0.0;
  const std::from_chars_result result =
      std::from_chars(plain.data(), plain.data() + plain.size(), read, std::chars_format::general);
  if (result.ec == std::errc::result_out_of_range)
    return Refuse(why, text, "is out of the range of the numbers the program reads");
  if (result.ec != std::errc() || result.ptr != plain.data() + plain.size() || !std::isfinite(read))
    return Refuse(why, text, "is not a number");
  // The sign left out of the copy comes back here; "-0" gives negative zero.
  value = negative ? -read : read;
  return true;
}

}  // namespace ZenaraDental
