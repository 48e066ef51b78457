// The directives of an item written out again for a table cell: the rule of
// #RECUR and the audience of #INCLUDE and #EXCLUDE.
#pragma once

#include <string>

#include "newsfile/audience.h"
#include "newsfile/recurrence.h"

namespace admin {

// "FRI", "MON,WED,FRI", "LAST FRI", "2ND MON,THU", "DAY 15", "DAY LAST".
std::string RecurrenceText(const newsfile::Recurrence& rule);

// "all" for everyone; else the included names (groups with '@'), then each
// excluded one with '-' in front: "alice,@staff -bob".
std::string AudienceText(const newsfile::Audience& audience);

}  // namespace admin
