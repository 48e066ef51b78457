// Local date and time: the error log's records and the run's calendar date.
#pragma once

#include <string>

#include "base/calendar_date.h"

namespace platform {

struct LocalStamp {
  std::string Time;  // HH:MM:SS, 24-hour clock
  std::string Date;  // MM/DD/YY
};

LocalStamp Now();

// The local calendar date, from the same clock as Now().
base::CalendarDate Today();

}  // namespace platform
