// Calendar dates and times as DICOM writes them (DA, TM and DT texts): the C library's
// broken-down time with the fractional seconds and the offset from UTC that DICOM adds.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "datamodel/CoreDataType.h"

namespace ZenaraDental {
namespace DataModule {

class date_time {
 public:
  date_time() = default;
  // Year and month as written (2007, 4), not as the C library stores them.
  date_time(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
            int32_t second);
  date_time(const std::tm& time);
  date_time(const date_time& other) = default;
  virtual ~date_time() = default;

  date_time& operator=(const date_time& other) = default;
  // The nine fields; fraction and offset become 0.
  date_time& operator=(const std::tm& time);

  // The current local time, without fraction or offset; every field 0 when the clock cannot
  // be read.
  static date_time Now();

  // Years 0 to 9999 and a day that exists in its month (leap years counted).
  bool IsDateValid() const;
  bool IsTimeValid() const;
  bool IsValid() const { return IsDateValid() && IsTimeValid(); }

  // strftime of the nine fields; "" for an invalid value or an empty result.
  std::string Format(const std::string& pattern) const;

  std::tm ToTm() const;

  // The fields of the C library's broken-down time, in its order.
  int32_t tm_sec = 0;
  int32_t tm_min = 0;
  int32_t tm_hour = 0;
  int32_t tm_mday = 0;
  int32_t tm_mon = 0;   // 0 to 11
  int32_t tm_year = 0;  // years since 1900
  int32_t tm_wday = 0;  // carried, never computed
  int32_t tm_yday = 0;  // carried, never computed
  int32_t tm_isdst = 0;
  uint32_t fraction = 0;  // millionths of a second, the six digits of a DICOM time
  int16_t offset = 0;     // from UTC as the number hhmm with its sign: -05:30 is -530
};

// Which DICOM text form: DA, TM or DT.
namespace DateTimeKind {
enum Enum : int32_t { Date = 0, Time = 1, DateTime = 2 };
}

class DateTimeDataType : public CoreDataType<date_time> {
 public:
  // 1 January 1900, midnight: the default and the reset value.
  static date_time DefaultValue() { return date_time(1900, 1, 1, 0, 0, 0); }

  DateTimeDataType() : CoreDataType<date_time>(DefaultValue()) {}
  DateTimeDataType(const date_time& value) : CoreDataType<date_time>(DefaultValue()) {
    SetValue(value);
  }
  // A DT text; a text that does not parse leaves the default, unset.
  explicit DateTimeDataType(const std::string& text) : DateTimeDataType() {
    Parse(text, DateTimeKind::DateTime);
  }
  DateTimeDataType(const DateTimeDataType& other)
      : CoreDataType<date_time>(other, DefaultValue()) {}
  DateTimeDataType& operator=(const DateTimeDataType& other) = default;
  DateTimeDataType& operator=(const date_time& value) {
    SetValue(value);
    return *this;
  }

  void SetValue(const date_time& value) { CoreDataType<date_time>::operator=(value); }

  // The DICOM text: eight date digits, six time digits with "." and six fraction digits when
  // there is a fraction, or both with a signed four-digit offset when there is one. "" for an
  // invalid value.
  std::string Format(int32_t kind) const;
  std::string FormatWith(const std::string& pattern) const { return m_value.Format(pattern); }

  // Reads a DICOM text of the kind; fields the text does not carry keep their values. False,
  // with the value unchanged, for a text too short or a date or time that does not exist.
  bool Parse(const std::string& text, int32_t kind);
  void SetDateTimeText(const std::string& text) { Parse(text, DateTimeKind::DateTime); }
  void SetTimeText(const std::string& text) { Parse(text, DateTimeKind::Time); }
};

}  // namespace DataModule
}  // namespace ZenaraDental
