// The implant library windows' rules without a window: numbers typed in either decimal
// separator under a point and a comma locale, the edit form's ranges and keystroke pattern, the
// query order of each list column, the stored times, the paging arithmetic and the wizard's
// version comparison.
#include <gtest/gtest.h>
#include <wx/datetime.h>

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <string>

#include "implantgui/ImplantLibraryRules.h"

namespace {

using namespace ZenaraDental;
namespace Rules = ZenaraDental::ImplantLibraryRules;

// Runs the body under LC_NUMERIC = `name` (skips when the locale is not installed).
class NumericLocale {
 public:
  // setlocale with a null name only reports the current setting. The answer is copied into a
  // string because a later setlocale call may overwrite the buffer it points to.
  explicit NumericLocale(const char* name) : m_saved(std::setlocale(LC_NUMERIC, nullptr)) {
    // A locale that is not installed yields null and leaves the current one in force, so the
    // destructor's restore is harmless then too.
    m_ok = std::setlocale(LC_NUMERIC, name) != nullptr;
  }
  ~NumericLocale() { std::setlocale(LC_NUMERIC, m_saved.c_str()); }
  bool ok() const { return m_ok; }

 private:
  std::string m_saved;
  bool m_ok = false;
};

TEST(ImplantLibraryRules, NumbersReadAlikeWithEitherSeparatorInPointAndCommaLocales) {
  for (const char* locale : {"C", "de_DE.UTF-8"}) {
    NumericLocale scope(locale);
    // A missing locale counts as a failure instead of passing unnoticed, and the loop still goes
    // on to the other locale.
    if (!scope.ok()) {
      ADD_FAILURE() << "locale " << locale << " missing (Debian package locales-all)";
      continue;
    }
    SCOPED_TRACE(locale);
    // Starts false, so the first EXPECT_TRUE can hold only if the call itself wrote the flag.
    bool whole = false;
    EXPECT_DOUBLE_EQ(Rules::ReadLocaleNumber("4.5", &whole), 4.5);
    EXPECT_TRUE(whole);
    EXPECT_DOUBLE_EQ(Rules::ReadLocaleNumber("4,5", &whole), 4.5);
    EXPECT_TRUE(whole);
    // A numeric prefix counts; no number at all is 0.
    EXPECT_DOUBLE_EQ(Rules::ReadLocaleNumber("12abc", &whole), 12.0);
    EXPECT_FALSE(whole);
    EXPECT_DOUBLE_EQ(Rules::ReadLocaleNumber("abc", &whole), 0.0);
    EXPECT_FALSE(whole);
    // The range check has to accept the comma as well, under the point locale and the comma locale
    // alike.
    EXPECT_TRUE(Rules::IsValueInRange("12,5", Rules::kMinLength, Rules::kMaxLength));
  }
}

TEST(ImplantLibraryRules, DimensionRangesOfThePersonalImplant) {
  // Both bounds belong to the range: 2.0 and 100.0 pass, 1.99 and 100.01 do not. Text without a
  // number is refused, and "0,99" falls just short of a minimum of 1.
  const struct {
    const char* text;
    double min, max;
    bool ok;
  } cases[] = {
      {"2.0", 2, 100, true},    {"100.0", 2, 100, true}, {"1.99", 2, 100, false},
      {"100.01", 2, 100, false}, {"", 2, 100, false},     {"abc", 2, 100, false},
      {"1", 1, 10, true},       {"10", 1, 10, true},     {"10.5", 1, 10, false},
      {"0,99", 1, 10, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Rules::IsValueInRange(c.text, c.min, c.max), c.ok) << c.text;
}

TEST(ImplantLibraryRules, KeystrokesKeepAtMostTwoDecimals) {
  // `from` and `to` delimit the selection that the typed text replaces; equal values are a bare
  // caret. Typing "3" at 1 in "12.55" makes "132.55", still two decimals and accepted, while "5"
  // at the end of "12,55" would make "12,555".
  const struct {
    const char* current;
    long from, to;
    const char* typed;
    bool ok;
  } cases[] = {
      {"", 0, 0, "e", true},        // the first character is never checked
      {"12", 2, 2, ",", true},      {"12,", 3, 3, "5", true},  {"12,5", 4, 4, "5", true},
      {"12,55", 5, 5, "5", false},  // a third decimal
      {"12.55", 0, 5, "7", true},   // the selection is replaced
      {"12.55", 1, 1, "3", true},   {"1", 1, 1, "e", false},   {"1.5", 3, 3, ".", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Rules::IsValidNextText(c.current, c.from, c.to, c.typed), c.ok)
        << c.current << " + " << c.typed;
}

TEST(ImplantLibraryRules, EachColumnAsksItsOwnDatabaseOrder) {
  using F = sImplantFilter;
  // Flags are held as pointers to members, so one loop can compare a column's expected set with
  // the filter. Columns 0 and 1 also order by the narrower names: sorting by brand goes on to the
  // model.
  const struct {
    int column;
    std::vector<bool F::*> flags;
  } cases[] = {
      {0, {&F::orderByManufacturer, &F::orderByBrand, &F::orderByModel}},
      {1, {&F::orderByBrand, &F::orderByModel}},
      {2, {&F::orderByModel}},
      {3, {&F::orderByLength}},
      {4, {&F::orderByDiameter}},
      {5, {&F::orderByApicalDiameter}},
      {6, {&F::orderByInsertTime}},
      {7, {&F::orderByUpdateTime}},
  };
  // Every flag listed here is checked for every column, so a flag set by mistake fails too. An
  // order flag added to the filter must be added here, or it goes unchecked.
  const std::vector<bool F::*> all = {&F::orderByManufacturer, &F::orderByBrand,
                                      &F::orderByModel,        &F::orderByLength,
                                      &F::orderByDiameter,     &F::orderByApicalDiameter,
                                      &F::orderByInsertTime,   &F::orderByUpdateTime};
  for (const auto& c : cases) {
    for (bool descending : {false, true}) {
      const F filter = Rules::SortFilterForColumn(c.column, descending);
      EXPECT_EQ(filter.descending, descending);
      for (bool F::*flag : all) {
        const bool wanted = std::find(c.flags.begin(), c.flags.end(), flag) != c.flags.end();
        EXPECT_EQ(filter.*flag, wanted) << "column " << c.column;
      }
      // The sort filter carries an order and must not narrow the rows by these fields.
      EXPECT_TRUE(filter.ignoreManufacturer && filter.ignoreLength && filter.ignoreIsSystem);
    }
  }
}

TEST(ImplantLibraryRules, StoredUniversalTimesShowInLocalTime) {
  // An empty time has its own text, whereas an impossible date or trailing characters give an
  // empty string.
  EXPECT_EQ(Rules::StoredTimeText(L""), "no time");
  EXPECT_EQ(Rules::StoredTimeText(L"2009-13-45 99:00:00"), "");
  EXPECT_EQ(Rules::StoredTimeText(L"2009-05-01 10:00:00 trailing"), "");

  // A zone one hour east of universal time, without daylight saving.
  const char* saved = std::getenv("TZ");
  // Copied before setenv, which may invalidate the pointer getenv returned.
  const std::string previous = saved ? saved : "";
  // POSIX counts TZ offsets westward, so "-1" means one hour ahead of universal time: 10:00 stored
  // shows as 11:00.
  setenv("TZ", "ZDT-1", 1);
  // Makes the C library take up the changed TZ; the same is needed after the restore below.
  tzset();
  const wxDateTime expected(1, wxDateTime::May, 2009, 11, 0, 0);
  // Compared with wxDateTime's own output, since the text "%c" gives depends on the locale.
  EXPECT_EQ(Rules::StoredTimeText(L"2009-05-01 10:00:00"), expected.Format("%c"));
  EXPECT_EQ(Rules::CompareStoredTimes(L"2009-05-01 10:00:00", L"2009-05-01 10:00:01"), -1);
  EXPECT_EQ(Rules::CompareStoredTimes(L"2010-01-01 00:00:00", L"2009-05-01 10:00:00"), 1);
  // With one time empty there is no order, and the result is 0.
  EXPECT_EQ(Rules::CompareStoredTimes(L"", L"2009-05-01 10:00:00"), 0);
  // An unset TZ must be unset again, as an empty value is not the same as none. The checks above
  // are EXPECTs, which do not leave the test on failure, so this restore is still reached.
  if (saved)
    setenv("TZ", previous.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

TEST(ImplantLibraryRules, PagingThroughTwentyFiveRowsByTen) {
  // offset after each load, rows on screen, and the buttons then.
  const int64_t total = 25, page = 10;
  // The offset counts the rows up to the end of the page on screen, not its start. On the last
  // page it is 25 with 5 rows shown, so going back gives 25 - 5 - 10 = 10, the start of rows
  // 11-20.
  int64_t offset = 0;
  offset += 10;  // first load: rows 1-10
  EXPECT_TRUE(Rules::PageButtonsFor(offset, total, page).next);
  EXPECT_FALSE(Rules::PageButtonsFor(offset, total, page).previous);
  offset += 10;  // ">": rows 11-20
  EXPECT_TRUE(Rules::PageButtonsFor(offset, total, page).next);
  EXPECT_TRUE(Rules::PageButtonsFor(offset, total, page).previous);
  offset += 5;  // ">": rows 21-25
  EXPECT_FALSE(Rules::PageButtonsFor(offset, total, page).next);
  EXPECT_TRUE(Rules::PageButtonsFor(offset, total, page).previous);
  // "<" queries from row 11 again.
  EXPECT_EQ(Rules::PreviousPageOffset(offset, 5, page), 10);
  // Exactly one page: neither button.
  EXPECT_FALSE(Rules::PageButtonsFor(10, 10, 10).next);
  EXPECT_FALSE(Rules::PageButtonsFor(10, 10, 10).previous);
}

TEST(ImplantLibraryRules, VersionNumbersCompareAsIntegers) {
  // "10" is newer than "9", which a comparison as text would get wrong. Only the leading integer
  // counts, so "2.1" equals "2"; text without a number ranks as 0, and a leading space is skipped.
  const struct {
    const char* candidate;
    const char* reference;
    bool newer;
  } cases[] = {{"10", "9", true}, {"9", "10", false}, {"2.1", "2", false}, {"1.5", "1", false},
               {"", "0", false},  {"abc", "", false}, {" 12", "9", true},  {"3", "", true}};
  for (const auto& c : cases)
    EXPECT_EQ(Rules::IsNewerVersion(c.candidate, c.reference), c.newer)
        << c.candidate << " vs " << c.reference;
}

}  // namespace
