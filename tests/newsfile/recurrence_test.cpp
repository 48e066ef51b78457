// #RECUR rules: every form and its case, the invalid forms, and the days each
// rule names over whole months.
#include "newsfile/recurrence.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using base::CalendarDate;
using newsfile::Recurrence;

// The days of the month `year`-`month` that `argument` names.
std::vector<int> DaysNamed(const char* argument, int year, int month) {
  auto rule = newsfile::ParseRecurrence(argument);
  EXPECT_TRUE(rule.has_value()) << argument;
  std::vector<int> days;
  if (!rule) return days;
  for (int day = 1; day <= base::LastDayOfMonth(year, month); ++day) {
    if (newsfile::Recurs(*rule, CalendarDate{year, month, day})) days.push_back(day);
  }
  return days;
}

// March 2027 begins on a Monday and has 31 days; February 2027 begins on a
// Monday and has 28; February 2028 begins on a Tuesday and has 29; June 2027
// begins on a Tuesday and has 30.
TEST(Recurrence, DaysNamedInAMonth) {
  struct Case {
    const char* argument;
    int year, month;
    std::vector<int> days;
  } cases[] = {
      {" FRI", 2027, 3, {5, 12, 19, 26}},
      {" fri", 2027, 3, {5, 12, 19, 26}},
      {" Fri", 2027, 3, {5, 12, 19, 26}},
      {" SUN", 2027, 3, {7, 14, 21, 28}},
      {" SAT", 2027, 3, {6, 13, 20, 27}},
      {" MON,WED,FRI", 2027, 3, {1, 3, 5, 8, 10, 12, 15, 17, 19, 22, 24, 26, 29, 31}},
      {" MON , wed,\tFRI ", 2027, 3, {1, 3, 5, 8, 10, 12, 15, 17, 19, 22, 24, 26, 29, 31}},
      {" TUE,TUE", 2027, 3, {2, 9, 16, 23, 30}},
      {" LAST FRI", 2027, 3, {26}},
      {" last wed", 2027, 3, {31}},
      {" LAST MON", 2027, 2, {22}},
      {" LAST TUE", 2028, 2, {29}},
      {" 1ST MON", 2027, 3, {1}},
      {" 1st sun", 2027, 3, {7}},
      {" 2ND MON", 2027, 3, {8}},
      {" 3RD MON", 2027, 3, {15}},
      {" 4TH MON", 2027, 3, {22}},
      {" 4TH WED", 2027, 3, {24}},  // not the 5th Wednesday, the 31st
      {" 1ST MON,FRI", 2027, 3, {1, 5}},
      {" LAST SAT , SUN", 2027, 3, {27, 28}},
      {" DAY 15", 2027, 3, {15}},
      {" day 1", 2027, 2, {1}},
      {" DAY 31", 2027, 3, {31}},
      {" DAY 31", 2027, 6, {}},  // a month without a 31st
      {" DAY 29", 2027, 2, {}},
      {" DAY 29", 2028, 2, {29}},
      {" DAY 05", 2027, 3, {5}},
      {" DAY LAST", 2027, 2, {28}},
      {" Day Last", 2028, 2, {29}},
      {" DAY LAST", 2027, 6, {30}},
      {" DAY LAST ", 2027, 3, {31}},
      {"FRI", 2027, 3, {5, 12, 19, 26}},  // "#RECURFRI": no blank is needed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.argument << " in " << c.year << "-" << c.month);
    EXPECT_EQ(DaysNamed(c.argument, c.year, c.month), c.days);
  }
}

TEST(Recurrence, InvalidForms) {
  const char* cases[] = {
      "",           " ",
      " FRIDAY",    " FR",
      " FRI,",      " ,FRI",
      " MON,,FRI",  " MON WED",
      " MON;WED",   " LAST",
      " LAST DAY",  " 5TH MON",
      " 0TH MON",   " FIRST MON",
      " LASTFRI",   " 1STMON",
      " LAST,FRI",  " DAY",
      " DAY 0",     " DAY 32",
      " DAY 100",   " DAY -1",
      " DAY +5",    " DAY 15 MON",
      " DAY15",     " DAY LAST FRI",
      " DAY FRI",   " every FRI",
      " FRI every", " 15",
  };
  for (const char* argument : cases) {
    SCOPED_TRACE(argument);
    EXPECT_FALSE(newsfile::ParseRecurrence(argument).has_value());
  }
}

// Over four years of days, each weekday rule names exactly the days it says,
// counted out day by day: the n-th such day of its month, or the one a week
// before the next month.
TEST(Recurrence, WeekRulesAgreeWithTheCalendar) {
  const char* names[7] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};
  const char* weeks[5] = {"1ST", "2ND", "3RD", "4TH", "LAST"};
  for (int weekday = 0; weekday < 7; ++weekday) {
    auto every = newsfile::ParseRecurrence(std::string(" ") + names[weekday]);
    ASSERT_TRUE(every.has_value());
    for (int w = 0; w < 5; ++w) {
      SCOPED_TRACE(testing::Message() << weeks[w] << " " << names[weekday]);
      auto rule = newsfile::ParseRecurrence(std::string(" ") + weeks[w] + " " + names[weekday]);
      ASSERT_TRUE(rule.has_value());
      int matches = 0;
      int seenInMonth = 0;
      for (CalendarDate d{2026, 1, 1}; d < CalendarDate{2030, 1, 1}; d = base::NextDay(d)) {
        if (d.Day == 1) seenInMonth = 0;
        bool isDay = base::DayOfWeek(d) == weekday;
        if (isDay) ++seenInMonth;
        CalendarDate weekLater = d;
        for (int i = 0; i < 7; ++i) weekLater = base::NextDay(weekLater);
        bool want = isDay && (w < 4 ? seenInMonth == w + 1 : weekLater.Month != d.Month);
        EXPECT_EQ(newsfile::Recurs(*every, d), isDay);
        EXPECT_EQ(newsfile::Recurs(*rule, d), want) << base::FormatIsoDate(d);
        if (want) ++matches;
      }
      EXPECT_EQ(matches, 48);  // once in each month
    }
  }
}

}  // namespace
