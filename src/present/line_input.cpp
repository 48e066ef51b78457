// Keyboard line input: single keys without the console's echo, echoed and
// edited here, so that the dialogue controls exactly what appears on its row.
#include "present/line_input.h"

#include "platform/console.h"

namespace present {

namespace {

bool IsExtendedLead(int key) {
  return key == kKeyExtended0 || key == kKeyExtended224;
}

// Reads one code of the line; false at the end of input.
bool ReadLineKey(int& key) {
  key = platform::TheConsole().ReadKey();
  return key != platform::kEndOfInput;
}

}  // namespace

std::optional<std::string> GetResponseLine(unsigned short maximum) {
  platform::Console& console = platform::TheConsole();
  std::string text;
  for (;;) {
    int key = 0;
    if (!ReadLineKey(key)) return std::nullopt;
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
      if (IsExtendedLead(key) && !ReadLineKey(key)) return std::nullopt;
    }
    if (text.size() >= maximum) break;
  }
  return text;
}

void WaitForKey() {
  platform::Console& console = platform::TheConsole();
  int key = console.ReadKey();
  // The scan code belongs to the same key press; left behind it would answer
  // the next key wait or type a character into the next response.
  if (IsExtendedLead(key)) console.ReadKey();
}

}  // namespace present
