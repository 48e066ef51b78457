// The rule of #RECUR: days of the week, optionally narrowed to one week of the
// month, or a day of the month.
//
//   FRI              every Friday
//   MON,WED,FRI      every Monday, Wednesday and Friday
//   1ST MON          the first Monday of each month (also 2ND, 3RD, 4TH)
//   LAST FRI         the last Friday of each month
//   DAY 15           the 15th of each month (never in a month without one)
//   DAY LAST         the last day of each month
//
// Day names are the English three-letter abbreviations; names and words are
// read in any case. A week may be followed by several day names too
// ("LAST MON,FRI").
#pragma once

#include <optional>
#include <string_view>

#include "base/calendar_date.h"

namespace newsfile {

struct Recurrence {
  enum class Kind : unsigned char {
    kWeekdays,    // the days of DaysOfWeek, narrowed by Week
    kDayOfMonth,  // the day DayOfMonth of each month
    kLastDayOfMonth,
  };
  // kFirst to kFourth are the week's number.
  enum class Week : unsigned char {
    kEvery = 0,
    kFirst = 1,
    kSecond = 2,
    kThird = 3,
    kFourth = 4,
    kLast = 5,
  };

  Kind Rule = Kind::kWeekdays;
  unsigned char DaysOfWeek = 0;  // bit d set: day d (0 Sunday ... 6 Saturday)
  Week InMonth = Week::kEvery;
  int DayOfMonth = 0;  // 1 to 31, for kDayOfMonth

  friend bool operator==(const Recurrence&, const Recurrence&) = default;
};

// The rule that `argument` (the text after the directive's name) states, or
// none when it is not one of the forms above. White space may stand before
// and after the rule and around the commas of a day list; the week and its
// days, and DAY and its number, are separated by white space.
std::optional<Recurrence> ParseRecurrence(std::string_view argument);

// Whether the rule names `date`.
bool Recurs(const Recurrence& rule, const base::CalendarDate& date);

}  // namespace newsfile
