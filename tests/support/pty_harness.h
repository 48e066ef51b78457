// A pseudo-terminal harness for end-to-end tests: starts a program (the built
// avistor unless told otherwise) on a fresh 80x25 terminal, sends it keys and
// signals, waits for its output with a timeout, and reads its exit status and
// the terminal settings it leaves behind.
//
//   testing_support::PtySession s;
//   ASSERT_TRUE(StartProgram(s, {"/Z", "x"}));
//   ASSERT_TRUE(Expect(s, "Press any key")) << ScreenText(s);
//   Send(s, "k");
//   ASSERT_TRUE(WaitExit(s)) << ScreenText(s);
//   EXPECT_EQ(s.ExitCode, 1);
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "support/child_setup.h"

namespace testing_support {

// The program, arguments, directory, environment and user come from
// ChildOptions.
struct PtyOptions : ChildOptions {
  unsigned short Rows = 25;
  unsigned short Columns = 80;
  // When set, the child runs this instead of a program and ends with its result
  // (after flushing standard output and standard error). It runs in a fork of
  // the test process with the terminal as its standard input, output, error and
  // controlling terminal.
  std::function<int()> Function;
};

struct PtySession {
  pid_t Pid = -1;
  int Master = -1;
  // The terminal side, kept open by the harness so that its settings can be read
  // also after the child has ended.
  int Slave = -1;
  std::string Output;     // everything the child wrote to the terminal so far
  size_t ExpectFrom = 0;  // Expect looks for its text from here on
  bool Exited = false;    // the child has ended and was reaped
  int ExitCode = -1;      // its exit code, -1 when it ended by a signal
  int Signal = 0;         // the signal that ended it, 0 when it exited

  PtySession() = default;
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;
  // Kills a child that still runs, reaps it and closes the terminal.
  ~PtySession();
};

using Millis = std::chrono::milliseconds;
inline constexpr Millis kDefaultTimeout{10000};

// Starts the child on a new terminal. False (with a note on standard error) when
// the terminal or the process cannot be made.
bool StartPty(PtySession& session, const PtyOptions& options);
// The same with default options: the built avistor with these arguments, or a
// function run in the child.
bool StartProgram(PtySession& session, const std::vector<std::string>& args);
bool StartFunction(PtySession& session, std::function<int()> body);

// Writes bytes to the terminal as if typed.
void Send(PtySession& session, std::string_view bytes);
// Sends a signal to the child process.
void SendSignal(PtySession& session, int signal);
// Closes the harness's side of the terminal, as a dropped connection does: the
// child's input ends and its session gets SIGHUP. No output is read afterwards.
void Hangup(PtySession& session);

// Reads what the child writes for `duration`, then returns.
void Pump(PtySession& session, Millis duration);
// Waits until the output after ExpectFrom contains `text`; on success ExpectFrom
// moves past it, so that the next Expect looks for a later occurrence (and text
// that was already matched is not seen again).
bool Expect(PtySession& session, std::string_view text, Millis timeout = kDefaultTimeout);
// Waits until the child ends; reads its remaining output. False on timeout.
bool WaitExit(PtySession& session, Millis timeout = kDefaultTimeout);
// True while the child has not ended (checks without waiting).
bool Running(PtySession& session);

// The terminal's settings as the child left them (or as they are now).
struct termios TerminalSettings(const PtySession& session);
// Waits until the child has put the terminal into key mode (no line editing, no
// echo), reading its output meanwhile. A prompt is often written just before
// the program switches modes; keys sent before the switch are echoed by the
// terminal itself.
bool WaitForKeyMode(PtySession& session, Millis timeout = kDefaultTimeout);

// The output so far with control characters made visible (\r, \n, \x1b ...),
// for failure messages.
std::string ScreenText(const PtySession& session);
std::string Visible(std::string_view bytes);

}  // namespace testing_support
