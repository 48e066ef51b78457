// Keyboard line input: single keys without the console's echo, echoed and
// edited here, so that the dialogue controls exactly what appears on its row.
// In a UTF-8 locale a character of several bytes is typed, echoed, counted and
// erased as one.
#include "present/line_input.h"

#include <langinfo.h>

#include <cstring>
#include <cwchar>
#include <cwctype>
#include <vector>

#include "platform/break_shared.h"
#include "platform/console.h"
#include "present/text_width.h"

namespace present {

namespace {

// Reads one code of the line; false at the end of input.
bool ReadLineKey(int& key) {
  key = platform::TheConsole().ReadKey();
  return key != platform::kEndOfInput;
}

bool Utf8Locale() {
  return std::strcmp(::nl_langinfo(CODESET), "UTF-8") == 0;
}

// The number of bytes of a UTF-8 character that begins with `lead`; 0 when
// no character begins with it.
std::size_t Utf8Length(int lead) {
  if (lead >= 0xc2 && lead <= 0xdf) return 2;
  if (lead >= 0xe0 && lead <= 0xef) return 3;
  if (lead >= 0xf0 && lead <= 0xf4) return 4;
  return 0;
}

bool Continuation(int code) {
  return code >= 0x80 && code <= 0xbf;
}

// A complete UTF-8 sequence that the locale takes as one printable character.
bool PrintableCharacter(const std::string& bytes) {
  std::mbstate_t state{};
  wchar_t wc = 0;
  std::size_t n = std::mbrtowc(&wc, bytes.data(), bytes.size(), &state);
  return n == bytes.size() && std::iswprint(static_cast<wint_t>(wc));
}

// The typed text with the start of every character in it.
struct TypedLine {
  std::string Text;
  std::vector<std::size_t> Starts;
};

void Append(TypedLine& line, const std::string& bytes) {
  platform::TheConsole().Write(bytes);
  line.Starts.push_back(line.Text.size());
  line.Text += bytes;
}

// Takes the last character off the line and off the screen: back over the
// columns it took, blanks over them, and back again.
void EraseLast(TypedLine& line) {
  std::size_t start = line.Starts.back();
  int width = CharacterWidth(std::string_view(line.Text).substr(start));
  std::string erase;
  erase.append(static_cast<std::size_t>(width), '\b');
  erase.append(static_cast<std::size_t>(width), ' ');
  erase.append(static_cast<std::size_t>(width), '\b');
  platform::TheConsole().Write(erase);
  line.Text.resize(start);
  line.Starts.pop_back();
}

bool LastIsBlank(const TypedLine& line) {
  return line.Text[line.Starts.back()] == ' ';
}

// Ctrl-W: the blanks before the cursor, then the word before them.
void EraseWord(TypedLine& line) {
  while (!line.Starts.empty() && LastIsBlank(line)) EraseLast(line);
  while (!line.Starts.empty() && !LastIsBlank(line)) EraseLast(line);
}

}  // namespace

std::optional<std::string> GetResponseLine(unsigned short maximum) {
  platform::Console& console = platform::TheConsole();
  const bool utf8 = Utf8Locale();
  TypedLine line;
  int next = -1;  // a key already read that ended a character too early
  for (;;) {
    int key = next;
    next = -1;
    if (key < 0 && !ReadLineKey(key)) return std::nullopt;
    if (key == kKeyEnter) break;
    if (key == kKeyBackspace) {
      if (!line.Starts.empty()) EraseLast(line);
    } else if (key == kKeyEscape || key == kKeyKill) {
      while (!line.Starts.empty()) EraseLast(line);
    } else if (key == kKeyWordErase) {
      EraseWord(line);
    } else if (key >= 32 && key <= 126) {
      Append(line, std::string(1, static_cast<char>(key)));
    } else if (console.IsLeadCode(key)) {
      // A key without a character is refused whole: its scan code must not be
      // taken as a typed character (the Up arrow would otherwise type an H).
      console.Beep();
      if (!ReadLineKey(key)) return std::nullopt;
    } else if (utf8 && Utf8Length(key) > 0) {
      std::string bytes(1, static_cast<char>(key));
      while (bytes.size() < Utf8Length(key)) {
        int more = 0;
        if (!ReadLineKey(more)) return std::nullopt;
        if (!Continuation(more) || console.IsLeadCode(more)) {
          next = more;
          break;
        }
        bytes.push_back(static_cast<char>(more));
      }
      if (next < 0 && PrintableCharacter(bytes)) {
        Append(line, bytes);
      } else {
        console.Beep();
      }
    } else {
      console.Beep();
    }
    platform::SetBreakTyped(line.Text);
    if (line.Starts.size() >= maximum) break;
  }
  return line.Text;
}

void WaitForKey() {
  platform::WaitAnyKey();
}

void WaitAtPrompt(const char* prompt) {
  platform::TheConsole().Write(prompt);
  platform::SetBreakPrompt(prompt);
  WaitForKey();
  platform::ClearBreakRow();
}

}  // namespace present
