// The acknowledgement dialogue: the response table, the prompt row and the
// retries after a wrong response.
#include "present/acknowledgement.h"

#include <algorithm>

#include "platform/console.h"
#include "present/line_input.h"
#include "present/response_case.h"
#include "present/screen_size.h"
#include "settings/run_settings.h"

namespace present {

namespace {

constexpr unsigned short kMaxResponseLength = 255;

// Erases the current screen row without moving to the next one; the row is
// as wide as the terminal is now.
void BlankRow() {
  RefreshScreenSize();
  platform::Print("\r%s\r", settings::Settings.BlankLine.c_str());
}

}  // namespace

std::vector<std::string> BuildResponseTable(const std::string& responses,
                                            const std::string& universal) {
  std::vector<std::string> table;
  if (!universal.empty()) table.push_back(UpperResponseText(universal));
  std::string listed = UpperResponseText(responses);
  size_t start = 0;
  while (start < listed.size()) {
    size_t comma = listed.find(',', start);
    if (comma == std::string::npos) {
      table.push_back(listed.substr(start));
      break;
    }
    table.push_back(listed.substr(start, comma - start));
    start = comma + 1;
  }
  // std::string orders bytes as unsigned values, a prefix before the longer text.
  std::sort(table.begin(), table.end());
  return table;
}

void GetAcknowledgement(const std::string& prompt, const std::string& responses) {
  platform::Print("The correct response(s) are: '%s'\n", UpperResponseText(responses).c_str());
  const std::vector<std::string> table =
      BuildResponseTable(responses, settings::Settings.UniversalResponse);
  for (;;) {
    BlankRow();
    platform::Print("%s", prompt.c_str());
    std::string typed = UpperResponseText(GetResponseLine(kMaxResponseLength));
    if (std::binary_search(table.begin(), table.end(), typed)) return;
    BlankRow();
    platform::Print("Incorrect response - Press any key to try again!");
    WaitForKey();
  }
}

}  // namespace present
