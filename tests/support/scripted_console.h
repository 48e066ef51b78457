// A console for unit tests: keys come from a script, output is collected, and
// the clock is a number the test moves (sleeps move it too).
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/console.h"

namespace testing_support {

struct ScriptedConsole : platform::Console {
  std::deque<int> Keys;       // keys still to be read; empty means end of input
  std::deque<int> TypeAhead;  // keys that KeyAvailable reports before Keys
  std::string Output;         // everything written to standard output
  int Beeps = 0;
  long Clock = 1000;             // the seconds clock
  std::vector<long> SleptUntil;  // every SleepUntilSecond target
  // Output position at each key read, to tell what was on screen when a key was taken.
  std::vector<size_t> KeyReadAt;
  // Seconds that pass during each key read (the user's reaction time).
  long SecondsPerKey = 0;
  // When above 0, one sleep moves the clock on by at most this many seconds, as
  // the terminal's sleep does; 0 lets a sleep reach its target at once.
  long SleepLimit = 0;
  // The terminal's size; 0 rows or columns: no terminal (the program then
  // keeps 25 by 80).
  int Rows = 0;
  int Columns = 0;
  // Called after each key read with the key taken, e.g. to queue type-ahead
  // that the user typed while the program was busy.
  std::function<void(int key)> AfterKeyRead;

  // Queues the bytes of `text` as keys.
  void Type(const std::string& text);

  int ReadKey() override;
  int ReadKeyEcho() override;
  bool KeyAvailable() override;
  void Beep() override { ++Beeps; }
  void Write(std::string_view text) override { Output.append(text); }
  long Seconds() override { return Clock; }
  bool ScreenSize(int& rows, int& columns) override;
  void SleepUntilSecond(long second) override;
};

// Installs a scripted console for the lifetime of the object.
struct ScopedConsole {
  ScriptedConsole Console;
  ScopedConsole() { platform::SetConsole(&Console); }
  ~ScopedConsole() { platform::SetConsole(nullptr); }
};

}  // namespace testing_support
