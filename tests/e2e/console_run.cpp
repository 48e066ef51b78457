// The pseudo-terminal run of the console tests.
#include "e2e/console_run.h"

#include <termios.h>

#include "support/process_runner.h"

namespace console_test {

std::string BlankRow(int columns) {
  // Needs `columns` of at least 1: at 0 the -1 would become a huge size_t. For 80 it gives 79
  // blanks.
  return "\r" + std::string(static_cast<size_t>(columns - 1), ' ') + "\r";
}

// News is built from Dir, so Dir must stay declared before it.
ConsoleRun::ConsoleRun() : Dir(testing_support::MakeTempDir()), News(Dir + "/news.txt") {}

ConsoleRun::~ConsoleRun() {
  testing_support::RemoveTree(Dir);
}

bool ConsoleRun::Start(const std::string& news, std::vector<std::string> args) {
  testing_support::WriteFile(News, news);
  args.insert(args.begin(), {"/D" + Dir, "/L" + Dir, "/Utester"});
  args.push_back("news.txt");
  testing_support::PtyOptions options;
  options.Args = args;
  options.WorkDir = Dir;
  // Size and Env are read only here, so a test sets them before calling Start.
  options.Rows = Rows;
  options.Columns = Columns;
  options.SetEnv = Env;
  return testing_support::StartPty(S, options);
}

bool ConsoleRun::EndsWith(int code) {
  if (!testing_support::WaitExit(S)) return false;
  struct termios t = testing_support::TerminalSettings(S);
  // A right exit code alone is not enough: either flag still off makes this false.
  return S.ExitCode == code && (t.c_lflag & ICANON) && (t.c_lflag & ECHO);
}

std::string ConsoleRun::Log() const {
  return testing_support::ReadFile(Dir + "/AVISTOR.log");
}

}  // namespace console_test
