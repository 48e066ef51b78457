// One news message as built from a group of lines of a news data file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/calendar_date.h"
#include "newsfile/audience.h"
#include "newsfile/recurrence.h"

namespace newsfile {

struct NewsItem {
  short ID = 0;
  unsigned short CRC16 = 0xFFFF;  // 0xFFFF: still to be computed; 0 with #NOCRC
  unsigned char Expired = 0;      // 1: the run's date is after Expires
  short AckRequired = 0;
  short Count = 1;
  std::optional<std::string> Prompt;    // none: the run's PromptLine applies
  std::optional<std::string> Response;  // none: the run's PromptResponse applies
  std::vector<std::string> Lines;       // the text lines, one per shown row
  // From #EXPIRES: the last day on which the item is shown.
  std::optional<base::CalendarDate> Expires;
  // From #RECUR: the days on which the item is due. Its CRC16 then covers the
  // run's date after the text, so that each day gives a new composite ID.
  std::optional<Recurrence> Recur;
  // From #INCLUDE and #EXCLUDE: who the item is for.
  Audience For;
  // From #TITLE: the item is a title, never recorded, counted or acknowledged.
  bool Title = false;
  // Where the item stands in its file: the first and the last line of its
  // group that hold a character (0 when the lines were not read from a file).
  long FirstLine = 0;
  long LastLine = 0;
};

// A finished item made of nothing but text lines and #ID, #COUNT and #NOCRC
// lines with good arguments: all that the due decision reads, with its text
// lines still views into the reader's buffers (valid only during the call
// that hands the item on). Such an item has every other field of NewsItem at
// its starting value, so it needs no NewsItem until it is kept.
struct SimpleItem {
  short ID = 0;
  std::uint16_t CRC16 = 0xFFFF;
  short Count = 1;
  const std::string_view* Lines = nullptr;
  std::size_t LineCount = 0;
};

}  // namespace newsfile
