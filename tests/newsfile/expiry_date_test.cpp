// The #EXPIRES date: the month/day/year form with its two-digit years, the
// ISO form, and the dates and forms that are invalid.
#include "newsfile/expiry_date.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using base::CalendarDate;

TEST(ExpiryDate, AcceptedForms) {
  struct Case {
    const char* argument;  // the text after "#EXPIRES"
    CalendarDate want;
  } cases[] = {
      {" 12/31/93", {1993, 12, 31}},
      {" 1/2/69", {1969, 1, 2}},
      {" 1/2/99", {1999, 1, 2}},
      {" 1/2/00", {2000, 1, 2}},
      {" 1/2/68", {2068, 1, 2}},
      {" 1/2/7", {2007, 1, 2}},     // one digit, as %y reads it
      {" 02/03/0027", {27, 2, 3}},  // four digits are taken as they are
      {" 2/29/2028", {2028, 2, 29}},
      {" 12/31/1993", {1993, 12, 31}},
      {" 6/15/2027 noon", {2027, 6, 15}},  // anything after the year is ignored
      {" 6/15/27x", {2027, 6, 15}},
      {"6/ 15/\t27", {2027, 6, 15}},  // white space before each number
      {" +6/+15/+27", {2027, 6, 15}},
      {" 2027-06-15", {2027, 6, 15}},
      {"2027-06-15", {2027, 6, 15}},
      {"\t2028-02-29", {2028, 2, 29}},
      {" 2027-06-15 after the meeting", {2027, 6, 15}},
      {" 0001-01-01", {1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    std::optional<CalendarDate> date = newsfile::ParseExpiryDate(c.argument);
    ASSERT_TRUE(date.has_value());
    EXPECT_EQ(*date, c.want);
  }
}

TEST(ExpiryDate, InvalidFormsAndDaysThatDoNotExist) {
  const char* cases[] = {
      "",
      " ",
      " 12-31-99",  // dashes with the American order
      " 12/31",
      " 12/31/",
      " 12 /31/93",  // nothing but the slash may follow a number
      " 2/30/2027",
      " 13/1/27",
      " 0/1/27",
      " 1/0/27",
      " 1/32/27",
      " -1/5/27",
      " 1/ 2/ -3",   // no year before year 1
      " 1/2/123",    // three digits
      " 1/2/20270",  // five digits
      " 1/2/0000",
      " 2/29/2027",
      " 2/29/1900",
      " 99999999999999999999/1/27",
      " 2027-6-15",
      " 2027-06-5",
      " 27-06-15",
      " 2027-02-29",
      " 2027-13-01",
      " 2027-06-15x",
      " 2027/06/15",
      " 2027-06-1",
      " tomorrow",
  };
  for (const char* argument : cases) {
    SCOPED_TRACE(argument);
    EXPECT_FALSE(newsfile::ParseExpiryDate(argument).has_value());
  }
}

}  // namespace
