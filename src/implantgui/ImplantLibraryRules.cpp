/*
 * Functions that convert, check and order the values shown in the implant library windows; the
 * only state they keep is one compiled pattern. Typed numbers meet two separate tests:
 * IsValidNextText judges the text an edit would leave by its shape, while IsValueInRange parses it
 * through ReadLocaleNumber and applies the limits. Time cells and time comparison share
 * ParseStoredTime, so both accept the same stored texts.
 */
#include "implantgui/ImplantLibraryRules.h"

#include <wx/datetime.h>
#include <wx/regex.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace ZenaraDental {
namespace ImplantLibraryRules {

namespace {

const char kDecimalPattern[] = "^[0-9]*$|^[0-9]*[\\.|,]$|^[0-9]*[\\.|,][0-9]{1,2}$";
const char kStoredTimeFormat[] = "%Y-%m-%d %H:%M:%S";

// Asks the C library itself by printing 1.1, because strtod reads with the same locale. Nothing is
// cached, so a later change of locale is followed.
bool LocaleWritesPoint() {
  char text[16];
  std::snprintf(text, sizeof text, "%g", 1.1);
  return std::string(text) == "1.1";
}

bool ParseStoredTime(const std::wstring& stored, wxDateTime& out) {
  if (stored.empty()) return false;
  const wxString text(stored);
  wxString::const_iterator end;
  wxDateTime moment;
  // The parse must also stop at the very end, so a valid time followed by other text is refused.
  if (!moment.ParseFormat(text, kStoredTimeFormat, &end) || end != text.end()) return false;
  // Stored as universal time; shown and compared as the local moment it names.
  out = moment.MakeFromTimezone(wxDateTime::UTC);
  return out.IsValid();
}

}  // namespace

wxString ToLocaleSeparator(const wxString& text) {
  wxString result = text;
  if (LocaleWritesPoint())
    result.Replace(",", ".");
  else
    result.Replace(".", ",");
  return result;
}

double ReadLocaleNumber(const wxString& text, bool* whole) {
  const std::string bytes = ToLocaleSeparator(text).ToStdString();
  const char* begin = bytes.c_str();
  char* end = nullptr;
  // Cleared first because strtod sets errno on a range error but never resets it.
  errno = 0;
  const double value = std::strtod(begin, &end);
  if (whole) *whole = end != begin && *end == '\0' && errno == 0;
  // For "4.5mm" the value is 4.5 and `whole` is false; for "mm" nothing is converted and 0 comes
  // back.
  return end == begin ? 0.0 : value;
}

bool IsValueInRange(const wxString& text, double minimum, double maximum) {
  bool whole = false;
  const double value = ReadLocaleNumber(text, &whole);
  return whole && minimum <= value && value <= maximum;
}

bool MatchesDecimalPattern(const wxString& text) {
  static const wxRegEx pattern(kDecimalPattern, wxRE_EXTENDED | wxRE_NOSUB);
  return pattern.IsValid() && pattern.Matches(text);
}

bool IsValidNextText(const wxString& current, long from, long to, const wxString& typed) {
  if (current.empty()) return true;
  wxString next = current;
  const long length = static_cast<long>(next.length());
  const long start = std::clamp(from, 0L, length), stop = std::clamp(to, 0L, length);
  long insertAt = start;
  // With "12.5", the selection [1, 3) and "3" typed, the erase leaves "15" and the insert gives
  // "135".
  if (stop != 0 && stop != start) {
    insertAt = std::min(start, stop);
    next.erase(static_cast<size_t>(insertAt), static_cast<size_t>(std::abs(stop - start)));
  }
  next.insert(static_cast<size_t>(insertAt), typed);
  return MatchesDecimalPattern(next);
}

sImplantFilter SortFilterForColumn(int column, bool descending) {
  sImplantFilter filter(true);
  switch (column) {
    case 0:
      filter.orderByManufacturer = filter.orderByBrand = filter.orderByModel = true;
      break;
    case 1:
      filter.orderByBrand = filter.orderByModel = true;
      break;
    case 2: filter.orderByModel = true; break;
    case 3: filter.orderByLength = true; break;
    case 4: filter.orderByDiameter = true; break;
    case 5: filter.orderByApicalDiameter = true; break;
    case 6: filter.orderByInsertTime = true; break;
    case 7: filter.orderByUpdateTime = true; break;
    default: break;
  }
  filter.descending = descending;
  return filter;
}

wxString StoredTimeText(const std::wstring& stored) {
  if (stored.empty()) return "no time";
  wxDateTime moment;
  if (!ParseStoredTime(stored, moment)) return wxString();
  return moment.Format("%c");
}

int CompareStoredTimes(const std::wstring& a, const std::wstring& b) {
  wxDateTime first, second;
  if (!ParseStoredTime(a, first) || !ParseStoredTime(b, second)) return 0;
  if (first.IsEarlierThan(second)) return -1;
  return first.IsLaterThan(second) ? 1 : 0;
}

PageButtons PageButtonsFor(int64_t offset, int64_t total, int64_t pageSize) {
  // With 45 rows in pages of 20, the first page ends at offset 20: next is on, previous off. On
  // the last page, at 45, it is the reverse.
  PageButtons buttons;
  buttons.next = offset < total;
  buttons.previous = offset > pageSize;
  return buttons;
}

int64_t PreviousPageOffset(int64_t offset, int64_t rowsOnScreen, int64_t pageSize) {
  // The offset marks the end of the page, so the rows on screen come off as well as one full page.
  // On a short last page, 45 - 5 - 20 = 20, the start of the second page.
  return offset - rowsOnScreen - pageSize;
}

bool IsNewerVersion(const std::string& candidate, const std::string& reference) {
  // Values beyond 32 bits saturate, so two such versions tie and neither is newer.
  auto number = [](const std::string& text) -> int32_t {
    if (text.empty()) return 0;
    errno = 0;
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
  };
  return number(reference) < number(candidate);
}

}  // namespace ImplantLibraryRules
}  // namespace ZenaraDental
