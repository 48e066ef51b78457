// Runs the program with piped standard input and collects its output, or
// starts many runs at once and waits for them together.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "support/child_setup.h"
// The file helpers came with this header before they had their own; tests that
// include it for them keep working.
#include "support/test_files.h"

namespace testing_support {

// The program, arguments, directory, environment and user come from
// ChildOptions.
struct RunOptions : ChildOptions {
  std::string Input;  // written to standard input, which is then closed
  // Standard input stays open (and empty after Input) until the program's
  // output ends, so that a program that waits for a key there waits until the
  // time-out instead of seeing the end of its input.
  bool KeepInputOpen = false;
  int TimeoutSeconds = 30;
  // When 0 or more: the child's RLIMIT_FSIZE in bytes, with SIGXFSZ ignored, so
  // that a write beyond it fails with EFBIG instead of killing the program.
  long long FileSizeLimit = -1;
};

struct RunResult {
  int ExitCode = -1;  // -1 when ended by a signal or timed out
  int Signal = 0;
  bool TimedOut = false;
  std::string Out;
  std::string Err;
};

RunResult RunProgram(const RunOptions& options);

// A run started without waiting for it.
struct Spawned {
  pid_t Pid = -1;
  std::string OutFile;  // standard output and standard error of the run
};

// Starts the program of `options` with standard input from /dev/null (end of
// input counts as a key at page waits) and standard output and error into
// `outFile`.
Spawned Spawn(const ChildOptions& options, const std::string& outFile);

struct Ended {
  bool Done = false;  // false: still running at the deadline, then killed
  int ExitCode = -1;
  int Signal = 0;
};

// Waits for every run until `seconds` have passed; kills the ones still running.
std::vector<Ended> WaitAll(const std::vector<Spawned>& runs, double seconds);

}  // namespace testing_support
