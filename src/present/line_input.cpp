// Keyboard line input: single keys without the console's echo, echoed and
// edited here, so that the dialogue controls exactly what appears on its row.
#include "present/line_input.h"

#include "debug/error_log.h"
#include "platform/console.h"
#include "platform/process.h"

namespace present {

namespace {

[[noreturn]] void InputEnded() {
  debug::LogError("Error: Keyboard input ended before an accepted response was typed\n");
  platform::Exit(1);
}

// Reads one code of the line; end of input ends the run.
int ReadLineKey() {
  int key = platform::TheConsole().ReadKey();
  if (key == platform::kEndOfInput) InputEnded();
  return key;
}

}  // namespace

std::string GetResponseLine(unsigned short maximum) {
  platform::Console& console = platform::TheConsole();
  std::string text;
  for (;;) {
    int key = ReadLineKey();
    if (key == kKeyEnter) break;
    if (key == kKeyBackspace) {
      if (!text.empty()) {
        console.Write("\b \b");
        text.pop_back();
      }
    } else if (key == kKeyEscape) {
      while (!text.empty()) {
        console.Write("\b \b");
        text.pop_back();
      }
    } else if (key >= 32 && key <= 126) {
      platform::Print("%c", key);
      text.push_back(static_cast<char>(key));
    } else {
      console.Beep();
      // A key without a character is refused whole: its scan code must not be
      // taken as a typed character (the Up arrow would otherwise type an H).
      if (console.IsLeadCode(key)) ReadLineKey();
    }
    if (text.size() >= maximum) break;
  }
  return text;
}

void WaitForKey() {
  platform::WaitAnyKey();
}

}  // namespace present
