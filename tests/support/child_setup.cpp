// The child side of every runner: signals, directory, environment, user, exec.
#include "support/child_setup.h"

#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace testing_support {

// Prepares a forked child and then turns it into the program under test. SetUpChild applies the
// options and ExecProgram replaces the process; the two drops do nothing unless the child runs as
// root. Failures end the child with _exit, so the copied test process never runs its own exit
// handlers or goes on testing.
void SetUpChild(const ChildOptions& options) {
  // The runners ignore SIGPIPE for themselves; the program gets it back.
  ::signal(SIGPIPE, SIG_DFL);
  if (!options.WorkDir.empty() && ::chdir(options.WorkDir.c_str()) != 0) _exit(127);
  for (const auto& [name, value] : options.SetEnv) ::setenv(name.c_str(), value.c_str(), 1);
  for (const auto& name : options.UnsetEnv) ::unsetenv(name.c_str());
  if (options.AsNobody) DropToNobody();
  if (!options.AsUser.empty()) DropToUser(options.AsUser);
}

void ResetSignals() {
  for (int s = 1; s < NSIG; ++s) {
    if (s != SIGKILL && s != SIGSTOP) ::signal(s, SIG_DFL);
  }
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

void DropToNobody() {
  if (::geteuid() != 0) return;
  struct passwd* pw = ::getpwnam("nobody");
  uid_t uid = pw ? pw->pw_uid : 65534;
  gid_t gid = pw ? pw->pw_gid : 65534;
  // The order matters: once setuid has given up root, the groups can no longer be changed.
  if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) _exit(126);
}

void DropToUser(const std::string& name) {
  if (::geteuid() != 0) return;
  struct passwd* pw = ::getpwnam(name.c_str());
  if (pw == nullptr) _exit(126);
  if (::setgroups(0, nullptr) != 0 || ::setgid(pw->pw_gid) != 0 || ::setuid(pw->pw_uid) != 0) {
    _exit(126);
  }
}

void ExecProgram(const ChildOptions& options) {
  std::string program = options.Program.empty() ? AVISTOR_BINARY : options.Program;
  std::string argv0 = options.Argv0.empty() ? program : options.Argv0;
  std::vector<std::string> args = options.Args;
  // These pointers lead into argv0 and args, so neither may change before execv; the null pointer
  // ends the list.
  std::vector<char*> argv;
  argv.push_back(argv0.data());
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  ::execv(program.c_str(), argv.data());
  std::perror("execv");
  _exit(127);
}

}  // namespace testing_support
