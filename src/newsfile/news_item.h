// One news message as built from a group of lines of a news data file.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace newsfile {

struct NewsItem {
  short ID = 0;
  unsigned short CRC16 = 0xFFFF;  // 0xFFFF: still to be computed; 0 with #NOCRC
  unsigned char Expired = 0;
  short AckRequired = 0;
  short Count = 1;
  std::optional<std::string> Prompt;    // none: the run's PromptLine applies
  std::optional<std::string> Response;  // none: the run's PromptResponse applies
  std::vector<std::string> Lines;       // the text lines, one per shown row
  // Where the item stands in its file: the first and the last line of its
  // group that hold a character (0 when the lines were not read from a file).
  long FirstLine = 0;
  long LastLine = 0;
};

}  // namespace newsfile
