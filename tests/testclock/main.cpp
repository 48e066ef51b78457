// The entry point of avistor_testclock, a build for the end-to-end tests: the
// program itself, run on the date that AVISTOR_TEST_DATE names (YYYY-MM-DD)
// instead of the clock's. It is built only with the tests and never
// installed; the program that ships reads the clock and nothing else.
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "base/calendar_date.h"
#include "driver/run.h"

int main(int argc, char** argv) {
  const char* text = std::getenv("AVISTOR_TEST_DATE");
  std::optional<base::CalendarDate> date;
  if (text != nullptr) date = base::ParseIsoDate(text);
  if (!date) {
    std::fputs("avistor_testclock: AVISTOR_TEST_DATE must name a date as YYYY-MM-DD\n", stderr);
    return 2;
  }
  driver::Run(argc, argv, *date);
}
