// Dates and times in their DICOM text forms (DA, TM, DT).
#include <gtest/gtest.h>

#include <string>

#include "datamodel/DateTimeDataType.h"

using namespace ZenaraDental::DataModule;

namespace {

// The fraction counts millionths of a second, so 5 prints as .000005. The offset is a signed hhmm
// number, so -530 prints as -0530 and 100 as +0100. Zero for either leaves that part out of the
// text.
date_time Stamp(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                int32_t second, uint32_t fraction = 0, int16_t offset = 0) {
  date_time value(year, month, day, hour, minute, second);
  value.fraction = fraction;
  value.offset = offset;
  return value;
}

// One text parsed as one kind, with the answer of Parse and the whole value expected afterwards.
struct ParseCase {
  const char* text;
  int32_t kind;
  bool parsed;
  const char* after;  // Format(DateTime) afterwards
};

// A date text replaces only the date and a time text only the time. The fraction stays 7 unless
// the text carries all six digits, so 082251.5 leaves it alone, and 2007040508 supplies just its
// date. A refused text changes nothing: 20070405246000 has a good date, but hour 24 keeps that
// from being stored too.
TEST(DateTimeDataType, ParseKeepsWhatTheTextDoesNotCarry) {
  // Starting from 3 February 2001, 04:05:06.000007.
  const ParseCase cases[] = {
      {"20070405", DateTimeKind::Date, true, "20070405040506.000007"},
      {"2007.04.05", DateTimeKind::Date, true, "20070405040506.000007"},
      {"200704", DateTimeKind::Date, false, "20010203040506.000007"},
      {"20070405082251.000005-0530", DateTimeKind::DateTime, true, "20070405082251.000005-0530"},
      {"20070405082251+0100", DateTimeKind::DateTime, true, "20070405082251.000007"},
      {"2007040508", DateTimeKind::DateTime, true, "20070405040506.000007"},
      {"08:22:51", DateTimeKind::Time, true, "20010203082251.000007"},
      {"082251", DateTimeKind::Time, true, "20010203082251.000007"},
      {"082251.123456", DateTimeKind::Time, true, "20010203082251.123456"},
      {"082251.5", DateTimeKind::Time, true, "20010203082251.000007"},
      {"0822", DateTimeKind::Time, false, "20010203040506.000007"},
      {"20071305", DateTimeKind::Date, false, "20010203040506.000007"},
      {"20070400", DateTimeKind::Date, false, "20010203040506.000007"},
      {"2007AB05", DateTimeKind::Date, false, "20010203040506.000007"},
      {"20070405246000", DateTimeKind::DateTime, false, "20010203040506.000007"},
      {"235960", DateTimeKind::Time, false, "20010203040506.000007"},
      // Days their month lacks are kept as read: the day check allows 31 in every month.
      {"20070231", DateTimeKind::Date, true, "20070231040506.000007"},
      {"20070431", DateTimeKind::Date, true, "20070431040506.000007"},
      {"20070229", DateTimeKind::Date, true, "20070229040506.000007"},
      {"20070232", DateTimeKind::Date, false, "20010203040506.000007"},
      {"20080229", DateTimeKind::Date, true, "20080229040506.000007"},
      {"20000229", DateTimeKind::Date, true, "20000229040506.000007"},
      {"99991231", DateTimeKind::Date, true, "99991231040506.000007"},
  };
  for (const ParseCase& c : cases) {
    // Each case gets a fresh value, so nothing parsed earlier can pass for a field that was kept.
    DateTimeDataType value(Stamp(2001, 2, 3, 4, 5, 6, 7));
    EXPECT_EQ(value.Parse(c.text, c.kind), c.parsed) << c.text;
    // Formatting as date and time, whatever kind was parsed, also exposes the fields the text
    // should not have touched.
    EXPECT_EQ(value.Format(DateTimeKind::DateTime), c.after) << c.text;
  }
}

// The same stamp is written in each kind to show which parts belong to it: the date drops time,
// fraction and offset, and the time keeps the fraction but drops the offset. Values out of range
// give an empty text, not an error.
TEST(DateTimeDataType, FormatOfEachKind) {
  struct Case {
    date_time value;
    int32_t kind;
    const char* text;
  };
  const Case cases[] = {
      {Stamp(2007, 4, 5, 8, 22, 51, 5, -530), DateTimeKind::DateTime, "20070405082251.000005-0530"},
      {Stamp(2007, 4, 5, 8, 22, 51, 5, -530), DateTimeKind::Date, "20070405"},
      {Stamp(2007, 4, 5, 8, 22, 51, 5, -530), DateTimeKind::Time, "082251.000005"},
      {Stamp(2007, 4, 5, 8, 22, 51, 0, 100), DateTimeKind::DateTime, "20070405082251+0100"},
      {Stamp(2007, 4, 5, 8, 22, 51), DateTimeKind::Time, "082251"},
      {Stamp(2007, 4, 5, 8, 22, 51), 7, "20070405082251"},  // any other kind: date and time
      // A day its month lacks is written as it is; not a date: nothing is written.
      {Stamp(2007, 2, 31, 8, 22, 51), DateTimeKind::Date, "20070231"},
      {Stamp(2007, 2, 32, 8, 22, 51), DateTimeKind::Date, ""},
      {Stamp(2007, 13, 1, 0, 0, 0), DateTimeKind::Date, ""},
      {Stamp(2007, 4, 5, 24, 0, 0), DateTimeKind::Time, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DateTimeDataType(c.value).Format(c.kind), c.text) << c.text;
}

// Being unset and being present are separate flags. An unset value still formats as 1 January
// 1900, midnight, while ToString gives an empty text for it.
TEST(DateTimeDataType, DefaultFlagsAndReset) {
  DateTimeDataType value;
  EXPECT_TRUE(value.IsUnset());
  EXPECT_FALSE(value.IsPresent());
  EXPECT_EQ(value.Format(DateTimeKind::Date), "19000101");
  EXPECT_EQ(value.Format(DateTimeKind::Time), "000000");
  EXPECT_EQ(value.ToString(), "");

  // Without a kind the constructor reads the text as date and time.
  DateTimeDataType read("20070405082251");
  EXPECT_FALSE(read.IsUnset());
  EXPECT_EQ(read.FormatWith("%Y-%m-%d %H:%M"), "2007-04-05 08:22");
  read.SetPresent(true);
  // Reset brings back the default date and the unset state but leaves the present flag as it was
  // set.
  read.Reset();
  EXPECT_TRUE(read.IsUnset());
  EXPECT_TRUE(read.IsPresent());
  EXPECT_EQ(read.Format(DateTimeKind::DateTime), "19000101000000");

  // A year alone is refused, which leaves the object as unset as a default one.
  DateTimeDataType bad("2007");
  EXPECT_TRUE(bad.IsUnset());

  DateTimeDataType copy(DateTimeDataType(Stamp(2007, 4, 5, 0, 0, 0)));
  EXPECT_FALSE(copy.IsUnset());
  // Reset goes back to the 1900 default, not to the stamp the object was built from.
  copy.Reset();
  EXPECT_EQ(copy.Format(DateTimeKind::Date), "19000101");  // the copy's own default
}

TEST(date_time, ConstructionAndTheCurrentTime) {
  const date_time none;
  EXPECT_FALSE(none.IsValid());  // day 0
  EXPECT_EQ(none.Format("%Y"), "");
  // An empty pattern gives an empty text for a valid date too, so an empty result does not prove
  // that the date is invalid.
  EXPECT_EQ(Stamp(2007, 4, 5, 8, 22, 51).Format(""), "");

  std::tm tm{};
  // std::tm counts years from 1900 and months from 0, so 107 and 3 mean April 2007, while the day
  // counts from 1.
  tm.tm_year = 107;
  tm.tm_mon = 3;
  tm.tm_mday = 5;
  date_time fromTm(tm);
  EXPECT_EQ(fromTm.Format("%Y%m%d"), "20070405");
  fromTm.fraction = 9;
  // std::tm has no field for fractions, so the assignment must clear the old 9 instead of leaving
  // it beside the new time.
  fromTm = tm;
  EXPECT_EQ(fromTm.fraction, 0u);

  const date_time now = date_time::Now();
  EXPECT_TRUE(now.IsValid());
  EXPECT_EQ(now.fraction, 0u);
  // Four digits for the year and two for each of the other five fields make 14. A fraction or an
  // offset would lengthen the text, so this also shows that the current time carries neither.
  EXPECT_EQ(DateTimeDataType(now).Format(DateTimeKind::DateTime).size(), 14u);
}

}  // namespace
