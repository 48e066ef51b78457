// A break handler that cannot be installed ends the run abnormally with code 3.
#include <gtest/gtest.h>

#include <csignal>

#include "driver/run.h"
#include "platform/process.h"
#include "settings/run_settings.h"
#include "support/scripted_console.h"

namespace {

// Runs InstallBreakGuard with substitute installers that refuse SIGQUIT, SIGINT or neither, and
// checks the exit code and the stderr text. FailFor holds the shared decision, returning -1 for
// the refused signal and 0 otherwise, and each case runs in a death test child because the path
// under test ends the process.
int FailFor(int which, int signal) {
  return signal == which ? -1 : 0;
}
int FailBreak(int signal, void (*)(int)) {
  return FailFor(SIGQUIT, signal);
}
int FailCtrlC(int signal, void (*)(int)) {
  return FailFor(SIGINT, signal);
}
int Succeed(int, void (*)(int)) {
  return 0;
}

void InstallWithScriptedConsole(int (*install)(int, void (*)(int))) {
  testing_support::ScopedConsole console;
  driver::InstallBreakGuard(install, settings::RunSettings{});
  // Reached only when InstallBreakGuard returns, so code 42 tells success apart from the failure
  // code 3.
  std::exit(42);
}

TEST(BreakGuardInstall, FailuresEndWithCodeThree) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(InstallWithScriptedConsole(FailBreak), ::testing::ExitedWithCode(3),
              "Error: Couldn't install  SIG_CTRLBREAK error handler\n\nPress any key to "
              "continue\n\r\nabnormal program termination\r\n");
  EXPECT_EXIT(InstallWithScriptedConsole(FailCtrlC), ::testing::ExitedWithCode(3),
              "Error: Couldn't install  SIG_CTRLC error handler\n");
  EXPECT_EXIT(InstallWithScriptedConsole(Succeed), ::testing::ExitedWithCode(42), "");
}

}  // namespace
