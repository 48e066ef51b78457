// The acknowledgement dialogue: the response table, the prompt row and the
// retries after a wrong response.
#include "present/acknowledgement.h"

#include <algorithm>

#include "base/text.h"
#include "platform/break_shared.h"
#include "platform/console.h"
#include "present/line_input.h"
#include "present/screen_size.h"
#include "settings/run_settings.h"

namespace present {

namespace {

constexpr unsigned short kMaxResponseLength = 255;

// Erases the current screen row without moving to the next one; the row is
// as wide as the terminal is now.
void BlankRow(ScreenSize& screen) {
  RefreshScreenSize(screen);
  platform::Print("\r%s\r", screen.BlankLine.c_str());
}

}  // namespace

std::vector<std::string> BuildResponseTable(const std::string& responses,
                                            const std::string& universal) {
  std::vector<std::string> table;
  if (!universal.empty()) table.push_back(base::UpperInLocale(universal));
  std::string listed = base::UpperInLocale(responses);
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

bool GetAcknowledgement(const std::string& prompt, const std::string& responses,
                        const settings::RunSettings& run) {
  platform::Print("The correct response(s) are: '%s'\n", base::UpperInLocale(responses).c_str());
  const std::vector<std::string> table = BuildResponseTable(responses, run.UniversalResponse);
  ScreenSize screen;
  for (;;) {
    BlankRow(screen);
    platform::Print("%s", prompt.c_str());
    platform::SetBreakPrompt(prompt);
    platform::TheConsole().AwaitingResponse(responses, table);
    std::optional<std::string> line = GetResponseLine(kMaxResponseLength);
    platform::ClearBreakRow();
    if (!line) return false;
    std::string typed = base::UpperInLocale(*line);
    if (std::binary_search(table.begin(), table.end(), typed)) return true;
    BlankRow(screen);
    WaitAtPrompt("Incorrect response - Press any key to try again!");
  }
}

}  // namespace present
