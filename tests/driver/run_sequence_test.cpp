// End-to-end checks of the run sequence through piped standard input.
#include <gtest/gtest.h>

#include "support/process_runner.h"

using testing_support::RunOptions;
using testing_support::RunProgram;

TEST(RunSequence, NoArgumentsShowsUsageAndEndsWithZero) {
  RunOptions o;
  auto r = RunProgram(o);
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_NE(r.Out.find("Usage: AVISTOR"), std::string::npos);
}
