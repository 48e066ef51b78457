// The console as the rest of the program sees it: single keys, standard
// output, the beep and the seconds clock. The terminal implementation lives in
// terminal.cpp; tests install a scripted console in its place.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Returned by the key reads when standard input has ended.
inline constexpr int kEndOfInput = -1;

// Key codes are 0..255. Keys without a character arrive as two codes: 0 or 224
// first, then the scan code (Up 72, Down 80, Left 75, Right 77, Home 71, End 79,
// PgUp 73, PgDn 81, Ins 82, Del 83 after 224; F1..F10 are 59..68 after 0;
// Ctrl-@ is 3 and every other key the terminal sends as a sequence is 255 after
// 0). The terminal's erase key arrives as 8, its line-kill key as 21 (Ctrl-U)
// and its word-erase key as 23 (Ctrl-W).
struct Console {
  virtual ~Console() = default;
  // One key without echo; kEndOfInput when input has ended. Standard output is
  // flushed first.
  virtual int ReadKey() = 0;
  // One key, echoed to standard output.
  virtual int ReadKeyEcho() = 0;
  // True when a key can be read at once (type-ahead). Always false on piped input.
  virtual bool KeyAvailable() = 0;
  // True when `code`, the code just read, is the first of the two codes of a
  // key without a character. Piped input sends 0 and 224 as these lead codes;
  // on a terminal only escape sequences and Ctrl-@ give two codes, so that a
  // byte 224 typed there is a character.
  virtual bool IsLeadCode(int code) { return code == 0 || code == 224; }
  // The screen's size in rows and columns; false when standard output is no
  // terminal or the terminal reports none.
  virtual bool ScreenSize(int& rows, int& columns) {
    (void)rows;
    (void)columns;
    return false;
  }
  // 1000 Hz for 200 ms; the terminal gets the BEL character on standard error.
  virtual void Beep() = 0;
  // Text to standard output.
  virtual void Write(std::string_view text) = 0;
  // The clock in whole seconds.
  virtual long Seconds() = 0;
  // Sleeps until Seconds() reads at least `second`, but never longer than two
  // seconds, so that a clock that moves backwards cannot stretch the wait.
  virtual void SleepUntilSecond(long second) = 0;
  // Erases the display and puts the cursor top left (a Linux terminal's
  // erase leaves the cursor where it was; the home sequence moves it). A
  // console that records the screen as a transcript marks a new page instead.
  virtual void ClearDisplay() { Write("\x1b[2J\x1b[H"); }
  // Told when a dialogue is about to read a typed response: the responses as
  // listed (comma-separated) and the table of accepted ones. A console with a
  // user at the keyboard does nothing; one that records a transcript types
  // one of them.
  virtual void AwaitingResponse(const std::string& listed,
                                const std::vector<std::string>& accepted) {
    (void)listed;
    (void)accepted;
  }
};

// The console in use: the terminal unless a test has installed its own.
Console& TheConsole();
// Installs a console for tests; nullptr goes back to the terminal.
void SetConsole(Console* console);

// Waits for one key press and discards it: a key without a character is taken
// whole, its scan code included. End of input counts as a key.
void WaitAnyKey();

// printf-style output through TheConsole().Write.
void Print(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace platform
