// Local date and time for the error log's records.
#pragma once

#include <string>

namespace platform {

struct LocalStamp {
  std::string Time;  // HH:MM:SS, 24-hour clock
  std::string Date;  // MM/DD/YY
};

LocalStamp Now();

}  // namespace platform
