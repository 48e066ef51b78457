// The date argument of #EXPIRES: month/day/year as "%d/%d/%d" reads it, or
// ISO 8601's YYYY-MM-DD.
#pragma once

#include <optional>
#include <string_view>

#include "base/calendar_date.h"

namespace newsfile {

// The date that `argument` (the text after the directive's name) names, or
// none when it has neither form or names a day that does not exist.
//
// Month/day/year: three decimal numbers separated by slashes, each as "%d"
// reads it (white space before it skipped, a sign allowed); whatever follows
// the year is ignored, as it always was. A year of one or two digits is read
// as POSIX "%y" reads it (69 to 99 are 1969 to 1999, 0 to 68 are 2000 to
// 2068); a year of four digits is taken as it is; other widths are invalid.
//
// ISO: white space, then exactly YYYY-MM-DD, then the end or white space.
std::optional<base::CalendarDate> ParseExpiryDate(std::string_view argument);

}  // namespace newsfile
