// Calendar dates: which days exist, the day of the week, the month's last
// day, the next day and the ISO form both ways.
#include "base/calendar_date.h"

#include <gtest/gtest.h>

namespace {

using base::CalendarDate;

TEST(CalendarDate, OnlyDaysThatExist) {
  // The fields are long, so the rows can hold values that are no part of a date, such as month -1
  // or day 1000000. 1900 and 2000 differ by the century rule: 1900 is no leap year because 400
  // does not divide it, 2000 is one.
  struct Case {
    long year, month, day;
    bool exists;
  } cases[] = {
      {2027, 1, 31, true},  {2027, 2, 28, true},  {2027, 2, 29, false},      {2028, 2, 29, true},
      {1900, 2, 29, false}, {2000, 2, 29, true},  {2027, 2, 30, false},      {2027, 4, 30, true},
      {2027, 4, 31, false}, {2027, 12, 31, true}, {2027, 13, 1, false},      {2027, 0, 1, false},
      {2027, 1, 0, false},  {2027, -1, 5, false}, {0, 1, 1, false},          {1, 1, 1, true},
      {9999, 12, 31, true}, {10000, 1, 1, false}, {2027, 1, 1000000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day);
    auto date = base::MakeDate(c.year, c.month, c.day);
    // A mismatch ends the test here, so the date is read below only in rows that expect one.
    ASSERT_EQ(date.has_value(), c.exists);
    if (date) {
      // The casts lose nothing, as a row that gets here has a year from 1 to 9999.
      EXPECT_EQ(*date, (CalendarDate{int(c.year), int(c.month), int(c.day)}));
    }
  }
}

TEST(CalendarDate, DayOfWeekAndLastDayOfMonth) {
  struct Case {
    CalendarDate date;
    // 1970-01-01 is a Thursday, 4; the day before it, 1969-12-31, must give 3, so counting back
    // past 1970 has to work too.
    int dayOfWeek;  // 0 Sunday
    int lastDay;
  } cases[] = {
      {{1970, 1, 1}, 4, 31},  {{2000, 2, 1}, 2, 29},   {{1900, 2, 1}, 4, 28},
      {{2027, 2, 26}, 5, 28}, {{2024, 2, 29}, 4, 29},  {{2026, 7, 31}, 5, 31},
      {{2026, 9, 30}, 3, 30}, {{1969, 12, 31}, 3, 31}, {{2068, 12, 31}, 1, 31},
      {{1, 1, 1}, 1, 31},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(base::FormatIsoDate(c.date));
    EXPECT_EQ(base::DayOfWeek(c.date), c.dayOfWeek);
    // The day takes no part here: 2024-02-29 and a 2024-02-01 would both give 29.
    EXPECT_EQ(base::LastDayOfMonth(c.date.Year, c.date.Month), c.lastDay);
  }
}

TEST(CalendarDate, NextDayAndOrder) {
  struct Case {
    CalendarDate date, next;
  } cases[] = {
      {{2027, 3, 14}, {2027, 3, 15}},   {{2027, 2, 28}, {2027, 3, 1}},
      {{2028, 2, 28}, {2028, 2, 29}},   {{2028, 2, 29}, {2028, 3, 1}},
      {{2027, 12, 31}, {2028, 1, 1}},   {{2027, 4, 30}, {2027, 5, 1}},
      {{9999, 12, 31}, {9999, 12, 31}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(base::FormatIsoDate(c.date));
    EXPECT_EQ(base::NextDay(c.date), c.next);
    // The last day, 9999-12-31, is its own successor, so a loop that steps with NextDay must not
    // wait for a later date. The strict comparisons would fail for it.
    if (c.date != c.next) {
      EXPECT_LT(c.date, c.next);
      EXPECT_GT(c.next, c.date);
    }
  }
  // Year before month before day.
  EXPECT_LT((CalendarDate{2026, 12, 31}), (CalendarDate{2027, 1, 1}));
  // Comparing days first would put 31 January after 1 February.
  EXPECT_LT((CalendarDate{2027, 1, 31}), (CalendarDate{2027, 2, 1}));
}

TEST(CalendarDate, IsoFormBothWays) {
  EXPECT_EQ(base::FormatIsoDate({2027, 3, 5}), "2027-03-05");
  EXPECT_EQ(base::FormatIsoDate({1, 1, 1}), "0001-01-01");
  EXPECT_EQ(base::FormatIsoDate({9999, 12, 31}), "9999-12-31");

  struct Case {
    const char* text;
    // Both the shape and the day must be right: 2027-02-29 has the shape but does not exist, and
    // +027-03-05 has ten characters but a sign where a digit belongs.
    bool valid;
  } cases[] = {
      {"2027-03-05", true},
      {"2028-02-29", true},
      {"2027-02-29", false},
      {"2027-13-01", false},
      {"2027-00-10", false},
      {"2027-3-05", false},
      {"27-03-05", false},
      {"2027/03/05", false},
      {"2027-03-05 ", false},
      {" 2027-03-05", false},
      {"2027-03-5x", false},
      {"0000-01-01", false},
      {"", false},
      {"+027-03-05", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto date = base::ParseIsoDate(c.text);
    ASSERT_EQ(date.has_value(), c.valid);
    if (date) {
      // Formatting gives back the very text that was parsed, leading zeros included.
      EXPECT_EQ(base::FormatIsoDate(*date), c.text);
    }
  }
}

}  // namespace
