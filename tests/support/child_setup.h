// What a test's child process does between fork and exec, the same for the pipe
// runner, the background runner and the pty harness: the options they share and
// the steps that apply them.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace testing_support {

struct ChildOptions {
  std::vector<std::string> Args;  // after argument 0
  std::string Program;            // empty: the built avistor
  std::string Argv0;              // empty: the program's path
  std::string WorkDir;            // empty: the current directory
  // Environment changes on top of the test's own environment.
  std::map<std::string, std::string> SetEnv;
  std::vector<std::string> UnsetEnv;
  bool AsNobody = false;  // when running as root, drop to the user nobody
  std::string AsUser;     // when running as root and not empty: become this user
};

// In the child: default handling for SIGPIPE, the working directory, the
// environment changes and, when asked, the drop to nobody. Other signal
// settings of the test process stay (a test may ignore SIGXFSZ for its child,
// for one). Ends the child with 127 when the directory cannot be entered and
// with 126 when the drop fails.
void SetUpChild(const ChildOptions& options);

// In the child: default handling for every signal and nothing blocked, whatever
// the test process set for itself (exec keeps ignored signals ignored and the
// mask as it is).
void ResetSignals();

// When running as root: becomes the user nobody with its group and no
// supplementary groups (root's group would otherwise stay), so that the child
// has no more rights than any other user. Ends the child with 126 on failure.
void DropToNobody();

// The same for the user `name` with its primary group. Ends the child with 126
// when there is no such user or the drop fails.
void DropToUser(const std::string& name);

// Replaces the child with the program of `options` and its arguments; ends the
// child with 127 when that cannot be started.
[[noreturn]] void ExecProgram(const ChildOptions& options);

}  // namespace testing_support
