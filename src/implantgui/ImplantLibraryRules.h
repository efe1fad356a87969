// The implant library windows' rules that need no window: numbers typed in the user's locale,
// the dimension ranges and the decimal pattern of the edit form, the query order of a list
// column, the list's time cells, the paging arithmetic and the wizard's version comparison.
#pragma once

#include <wx/string.h>

#include <cstdint>
#include <string>

#include "implants/database/ImplantRecords.h"

namespace ZenaraDental {
namespace ImplantLibraryRules {

// Allowed dimensions of a personal implant, millimetres.
inline constexpr double kMinLength = 2.0, kMaxLength = 100.0;
inline constexpr double kMinDiameter = 1.0, kMaxDiameter = 10.0;
// The colour of an implant made in the library, and the default implant colour.
inline constexpr unsigned char kDefaultRed = 200, kDefaultGreen = 200, kDefaultBlue = 255;

// The text with its decimal separator turned into the current locale's ("," or "."), so the
// C library's conversion reads 4.5 and 4,5 alike in any locale.
wxString ToLocaleSeparator(const wxString& text);
// The leading number of the text in the current locale, either separator accepted; 0 when it
// holds none. `whole` tells whether the whole text was a number.
double ReadLocaleNumber(const wxString& text, bool* whole = nullptr);
// The whole text is a number within [minimum, maximum].
bool IsValueInRange(const wxString& text, double minimum, double maximum);

// At most two decimals, point or comma: the edit form's dimension fields.
bool MatchesDecimalPattern(const wxString& text);
// The field's text once `typed` replaces the selection [from, to) (or is inserted at `from`
// when to == from); an empty current text accepts anything.
bool IsValidNextText(const wxString& current, long from, long to, const wxString& typed);

// The database order that a click on a list column asks for (columns 0 to 7).
sImplantFilter SortFilterForColumn(int column, bool descending);

// A stored "%Y-%m-%d %H:%M:%S" universal time shown in local time ("%c"): "no time" when
// empty, an empty text when it cannot be read.
wxString StoredTimeText(const std::wstring& stored);
// -1, 0 or 1 by the two stored times; 0 unless both can be read.
int CompareStoredTimes(const std::wstring& a, const std::wstring& b);

// Paging of the implant list: `offset` counts the catalogue rows up to the end of the page
// on screen.
struct PageButtons {
  bool next = false;
  bool previous = false;
};
PageButtons PageButtonsFor(int64_t offset, int64_t total, int64_t pageSize);
// The offset to query from for the page before the one on screen (`rowsOnScreen` rows).
int64_t PreviousPageOffset(int64_t offset, int64_t rowsOnScreen, int64_t pageSize);

// True when the integer at the start of `candidate` is greater than that of `reference`
// (texts without a leading number count 0).
bool IsNewerVersion(const std::string& candidate, const std::string& reference);

}  // namespace ImplantLibraryRules
}  // namespace ZenaraDental
