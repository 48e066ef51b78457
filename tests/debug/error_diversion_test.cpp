// An error diversion takes every report: nothing is written to the log or the
// screen and no key is waited for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "debug/error_log.h"
#include "settings/run_settings.h"
#include "support/process_runner.h"
#include "support/scripted_console.h"

namespace {

TEST(ErrorDiversion, TakesTheFormattedReportInsteadOfLogOrScreen) {
  testing_support::TempDir dir;
  testing_support::ScopedConsole console;
  settings::RunSettings run;
  std::vector<std::string> taken;
  run.ErrorDiversion = [&](const std::string& message) { taken.push_back(message); };
  // With a log name: the log stays untouched.
  run.ErrorLogFileName = dir.Path() + "/AVISTOR.log";
  debug::LogError(run, "Error: #ID line '%s' has invalid format\n", "#ID %s");
  // Without one: no screen report and no key wait.
  run.ErrorLogFileName.clear();
  debug::LogError(run, "Warning: Unable to open file '%s' to read data\n", "x");
  EXPECT_EQ(taken, (std::vector<std::string>{"Error: #ID line '#ID %s' has invalid format\n",
                                             "Warning: Unable to open file 'x' to read data\n"}));
  EXPECT_FALSE(testing_support::FileExists(dir.Path() + "/AVISTOR.log"));
  EXPECT_TRUE(console.Console.KeyReadAt.empty());
  EXPECT_EQ(console.Console.Output, "");
}

}  // namespace
