// Calendar dates of the Gregorian calendar, years 1 to 9999: the dates of
// expiry and recurrence rules and the local date of a run.
#pragma once

#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace base {

struct CalendarDate {
  int Year = 1970;
  int Month = 1;  // 1 to 12
  int Day = 1;    // 1 to the month's last day

  friend auto operator<=>(const CalendarDate&, const CalendarDate&) = default;
};

// The date of those numbers, or none when no such day exists (2/30, month 13,
// year 0 or beyond 9999).
std::optional<CalendarDate> MakeDate(long year, long month, long day);

bool IsLeapYear(int year);

// The number of the month's last day (28 to 31).
int LastDayOfMonth(int year, int month);

// 0 for Sunday, 1 for Monday, ... 6 for Saturday.
int DayOfWeek(const CalendarDate& date);

// The day after `date`; the day after 9999-12-31 is itself.
CalendarDate NextDay(const CalendarDate& date);

// The ten characters "YYYY-MM-DD".
std::string FormatIsoDate(const CalendarDate& date);

// Exactly "YYYY-MM-DD" (four, two and two digits), a date that exists.
std::optional<CalendarDate> ParseIsoDate(std::string_view text);

}  // namespace base
