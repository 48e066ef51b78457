// Calendar arithmetic on the standard library's civil calendar.
#include "base/calendar_date.h"

#include <chrono>
#include <cstdio>

namespace base {

namespace {

// Checks, steps and formats calendar dates. ParseIsoDate tests the shape of the text, reads its
// digits and passes the numbers to MakeDate, which refuses days that do not exist. The functions
// that take a CalendarDate do not check it again, so it should come from MakeDate or keep the same
// ranges.
constexpr int kFirstYear = 1;
constexpr int kLastYear = 9999;

std::chrono::year_month_day Civil(const CalendarDate& date) {
  return std::chrono::year_month_day{std::chrono::year{date.Year},
                                     std::chrono::month{static_cast<unsigned>(date.Month)},
                                     std::chrono::day{static_cast<unsigned>(date.Day)}};
}

// Reads exactly `width` decimal digits at `pos`.
bool ReadDigits(std::string_view text, size_t pos, size_t width, int& value) {
  if (pos + width > text.size()) return false;
  value = 0;
  for (size_t i = pos; i < pos + width; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

}  // namespace

bool IsLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int LastDayOfMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && IsLeapYear(year)) return 29;
  // The month must be 1 to 12, as it indexes the array directly.
  return kDays[month - 1];
}

std::optional<CalendarDate> MakeDate(long year, long month, long day) {
  // The ranges are tested on the long values, before the casts to int could change them, and the
  // month before LastDayOfMonth uses it.
  if (year < kFirstYear || year > kLastYear || month < 1 || month > 12 || day < 1) {
    return std::nullopt;
  }
  CalendarDate date{static_cast<int>(year), static_cast<int>(month), static_cast<int>(day)};
  if (day > LastDayOfMonth(date.Year, date.Month)) return std::nullopt;
  return date;
}

int DayOfWeek(const CalendarDate& date) {
  // The date becomes a count of days from 1970-01-01, from which the weekday follows; that day
  // itself gives 4, a Thursday.
  return static_cast<int>(std::chrono::weekday{std::chrono::sys_days{Civil(date)}}.c_encoding());
}

CalendarDate NextDay(const CalendarDate& date) {
  if (date.Day < LastDayOfMonth(date.Year, date.Month)) {
    return CalendarDate{date.Year, date.Month, date.Day + 1};
  }
  if (date.Month < 12) return CalendarDate{date.Year, date.Month + 1, 1};
  if (date.Year < kLastYear) return CalendarDate{date.Year + 1, 1, 1};
  // At the last supported day the result equals the argument, so a loop that steps by days needs
  // its own end test.
  return date;
}

std::string FormatIsoDate(const CalendarDate& date) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.Year, date.Month, date.Day);
  return text;
}

std::optional<CalendarDate> ParseIsoDate(std::string_view text) {
  int year = 0, month = 0, day = 0;
  // The length is tested first, so that the fixed positions 4 and 7 exist when they are read.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-' || !ReadDigits(text, 0, 4, year) ||
      !ReadDigits(text, 5, 2, month) || !ReadDigits(text, 8, 2, day)) {
    return std::nullopt;
  }
  return MakeDate(year, month, day);
}

}  // namespace base
