// A run ended by SIGTERM or SIGHUP removes the file it named for removal (a
// save's temporary file), and only while it is named.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/process.h"
#include "support/process_runner.h"

namespace {

using testing_support::FileExists;

// Runs `name` or not in a child that is then ended by `signal`; true when the
// file is gone afterwards.
bool EndedChildRemoves(const std::string& path, int signal, bool named) {
  testing_support::WriteFile(path, "temporary\n");
  pid_t pid = ::fork();
  if (pid == 0) {
    platform::InstallTerminationHandlers();
    platform::RemoveOnTermination(path.c_str());
    if (!named) platform::RemoveOnTermination(nullptr);
    ::raise(signal);
    _exit(99);
  }
  int status = 0;
  EXPECT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
  return !FileExists(path);
}

TEST(RemoveOnTermination, NamedFileIsRemovedClearedNameIsKept) {
  std::string dir = testing_support::MakeTempDir();
  for (int signal : {SIGTERM, SIGHUP}) {
    EXPECT_TRUE(EndedChildRemoves(dir + "/USER.nws.tmp", signal, true)) << signal;
    EXPECT_FALSE(EndedChildRemoves(dir + "/USER.nws.tmp", signal, false)) << signal;
  }
  testing_support::RemoveTree(dir);
}

}  // namespace
