/*
 * Converts between calendar values and the DICOM date, time and date-time texts. Parse cuts a text
 * at fixed character positions into a copy of the held value and stores the copy only when it
 * passes the range checks. Format goes the other way: strftime writes the C library's fields, then
 * the fraction and the UTC offset, which strftime knows nothing of, are appended by hand.
 */
#include "datamodel/DateTimeDataType.h"

#include <cstdlib>
#include <locale>
#include <sstream>

#include "datamodel/StringUtils.h"

namespace ZenaraDental {
namespace DataModule {

// 2007, 4 is stored as tm_year 107 and tm_mon 3. Nothing is checked here; IsValid tells whether
// the fields are in range.
date_time::date_time(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                     int32_t second)
    : tm_sec(second), tm_min(minute), tm_hour(hour), tm_mday(day), tm_mon(month - 1),
      tm_year(year - 1900) {}

date_time::date_time(const std::tm& time) { *this = time; }

date_time& date_time::operator=(const std::tm& time) {
  tm_sec = time.tm_sec;
  tm_min = time.tm_min;
  tm_hour = time.tm_hour;
  tm_mday = time.tm_mday;
  tm_mon = time.tm_mon;
  tm_year = time.tm_year;
  tm_wday = time.tm_wday;
  tm_yday = time.tm_yday;
  tm_isdst = time.tm_isdst;
  // A std::tm has neither field, so values left from an earlier moment must not survive the
  // assignment.
  fraction = 0;
  offset = 0;
  return *this;
}

date_time date_time::Now() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // The default value has day 0, which IsDateValid refuses, so an unreadable clock formats as an
  // empty text.
  if (now == static_cast<std::time_t>(-1) || localtime_r(&now, &local) == nullptr)
    return date_time();
  return date_time(local);
}

// A day up to 31 in every month: the program only carries the dates of its files, and a date
// such as the 31st of February is kept as it was read, never dropped and written back empty.
bool date_time::IsDateValid() const {
  // The year counts from 1900: -1900 is year 0 and 8099 is year 9999.
  return tm_year >= -1900 && tm_year <= 8099 && tm_mon >= 0 && tm_mon <= 11 && tm_mday >= 1 &&
         tm_mday <= 31;
}

bool date_time::IsTimeValid() const {
  return tm_hour >= 0 && tm_hour <= 23 && tm_min >= 0 && tm_min <= 59 && tm_sec >= 0 &&
         tm_sec <= 59;
}

std::tm date_time::ToTm() const {
  std::tm time{};
  time.tm_sec = tm_sec;
  time.tm_min = tm_min;
  time.tm_hour = tm_hour;
  time.tm_mday = tm_mday;
  time.tm_mon = tm_mon;
  time.tm_year = tm_year;
  time.tm_wday = tm_wday;
  time.tm_yday = tm_yday;
  time.tm_isdst = tm_isdst;
  return time;
}

std::string date_time::Format(const std::string& pattern) const {
  if (!IsValid() || pattern.empty()) return std::string();
  char buffer[256];
  const std::tm time = ToTm();
  // strftime returns 0 when the text and its terminator do not fit the buffer, which gives an
  // empty result.
  const std::size_t length = std::strftime(buffer, sizeof buffer, pattern.c_str(), &time);
  return std::string(buffer, length);
}

namespace {

// Whole numbers of a given width read the way the number helpers read them: leading blanks
// skipped, 0 when nothing can be read.
template <class T>
T ReadNumber(const std::string& text) {
  std::istringstream stream(text);
  // The classic locale keeps the digit grouping of the global locale from affecting what is read.
  stream.imbue(std::locale::classic());
  T value = 0;
  if (!(stream >> value)) return 0;
  return value;
}

int32_t ReadInt(const std::string& text) {
  int32_t value = 0;
  StringToInt(text, value);
  return value;
}

}  // namespace

std::string DateTimeDataType::Format(int32_t kind) const {
  const char* pattern = kind == DateTimeKind::Date   ? "%Y%m%d"
                        : kind == DateTimeKind::Time ? "%H%M%S"
                                                     : "%Y%m%d%H%M%S";
  std::string text = m_value.Format(pattern);
  if (text.empty()) return text;
  if (kind != DateTimeKind::Date && m_value.fraction != 0)
    text += "." + IntToPaddedString(static_cast<int32_t>(m_value.fraction), 6);
  if (kind != DateTimeKind::Date && kind != DateTimeKind::Time && m_value.offset != 0) {
    // The sign is written apart from the padded digits: an offset of -530 becomes "-0530".
    text += m_value.offset < 0 ? "-" : "+";
    text += IntToPaddedString(std::abs(static_cast<int32_t>(m_value.offset)), 4);
  }
  return text;
}

bool DateTimeDataType::Parse(const std::string& text, int32_t kind) {
  // Working on a copy keeps the held value intact on failure and supplies the fields the text does
  // not carry.
  date_time value = m_value;
  bool parsed = false;
  if (kind != DateTimeKind::Date && kind != DateTimeKind::DateTime) {
    const std::string time = RemoveChar(Left(text, 8), ':');
    if (time.size() >= 6) {
      value.tm_hour = ReadInt(time.substr(0, 2));
      value.tm_min = ReadInt(time.substr(2, 2));
      value.tm_sec = ReadInt(time.substr(4, 2));
      const std::string whole = RemoveChar(text, ':');
      // Without colons the point is at position 6 and the fraction starts at 7: "12:34:56.789012"
      // gives 789012.
      if (whole.size() >= 13) value.fraction = ReadNumber<uint32_t>(whole.substr(7, 6));
      parsed = true;
    }
  } else {
    // The old form with points between year, month and day is read as well.
    const std::string date = RemoveChar(Left(text, 10), '.');
    if (date.size() >= 8) {
      // "20070415" gives tm_year 107, tm_mon 3 and tm_mday 15. A month of 00 turns into -1 and is
      // refused by the final check.
      value.tm_year = ReadInt(date.substr(0, 4)) - 1900;
      value.tm_mon = ReadInt(date.substr(4, 2)) - 1;
      value.tm_mday = ReadInt(date.substr(6, 2));
      if (kind == DateTimeKind::DateTime) {
        // Each longer part is read only when the text reaches its end: the time ends at 14
        // characters, the point and six digits at 21, the signed offset at 26.
        if (text.size() >= 14) {
          value.tm_hour = ReadInt(text.substr(8, 2));
          value.tm_min = ReadInt(text.substr(10, 2));
          value.tm_sec = ReadInt(text.substr(12, 2));
        }
        if (text.size() >= 21) value.fraction = ReadNumber<uint32_t>(text.substr(15, 6));
        if (text.size() >= 26) value.offset = ReadNumber<int16_t>(text.substr(21, 5));
      }
      parsed = true;
    }
  }
  // Date and time are checked together, so a time text is also refused when the date already held
  // is out of range.
  if (!parsed || !value.IsValid()) return false;
  SetValue(value);
  return true;
}

}  // namespace DataModule
}  // namespace ZenaraDental
