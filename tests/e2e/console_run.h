// A run of the built program on a pseudo-terminal of a chosen size, in a
// temporary directory that holds its news data file, user data file and error
// log. Shared by the end-to-end tests of the console: keys, screen size, text.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "support/pty_harness.h"
#include "support/text.h"

namespace console_test {

inline const std::string kClear = "\x1b[2J\x1b[H";

using testing_support::Tty;

// "\r", `columns` - 1 blanks, "\r": the program's erase of the current row.
std::string BlankRow(int columns = 80);

struct ConsoleRun {
  std::string Dir;
  std::string News;
  testing_support::PtySession S;
  unsigned short Rows = 25;
  unsigned short Columns = 80;
  std::map<std::string, std::string> Env;

  ConsoleRun();
  ~ConsoleRun();
  ConsoleRun(const ConsoleRun&) = delete;
  ConsoleRun& operator=(const ConsoleRun&) = delete;

  // Writes `news` as news.txt and starts the program in Dir with its user data
  // and error log there, the user ID tester and `args` before the file name.
  bool Start(const std::string& news, std::vector<std::string> args = {});
  // Waits for the end of the run; true when it ended with `code` and left the
  // terminal in line mode with echo.
  bool EndsWith(int code);
  std::string Log() const;
};

}  // namespace console_test
