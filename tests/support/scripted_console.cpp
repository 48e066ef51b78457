// The scripted console for unit tests.
#include "support/scripted_console.h"

namespace testing_support {

void ScriptedConsole::Type(const std::string& text) {
  // Going through unsigned char keeps bytes above 127 positive: 0xE9 is queued as 233, which
  // ReadKeyEcho still echoes.
  for (unsigned char c : text) Keys.push_back(c);
}

int ScriptedConsole::ReadKey() {
  KeyReadAt.push_back(Output.size());
  Clock += SecondsPerKey;
  std::deque<int>& from = TypeAhead.empty() ? Keys : TypeAhead;
  if (from.empty()) return platform::kEndOfInput;
  int key = from.front();
  from.pop_front();
  // Runs after the pop, so keys it adds to TypeAhead are taken by the next read, ahead of Keys.
  if (AfterKeyRead) AfterKeyRead(key);
  return key;
}

int ScriptedConsole::ReadKeyEcho() {
  int key = ReadKey();
  if (key >= 0) Output.push_back(static_cast<char>(key));
  return key;
}

bool ScriptedConsole::KeyAvailable() {
  return !TypeAhead.empty();
}

bool ScriptedConsole::ScreenSize(int& rows, int& columns) {
  if (Rows <= 0 || Columns <= 0) return false;
  rows = Rows;
  columns = Columns;
  return true;
}

void ScriptedConsole::SleepUntilSecond(long second) {
  SleptUntil.push_back(second);
  if (Clock >= second) return;
  // With Clock 1000, SleepLimit 60 and second 1100, one call stops at 1060; reaching the target
  // takes another.
  Clock = SleepLimit > 0 && second - Clock > SleepLimit ? Clock + SleepLimit : second;
}

}  // namespace testing_support
