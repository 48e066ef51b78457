// The debug level from DEBUG arguments and the environment, and trace output.
#include "debug/trace.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Checks how debug arguments are taken out of an argument vector, how the level falls back to the
// environment, and what the trace calls write to stderr. Args owns the strings behind a writable
// argc/argv pair, InitDebugLevel edits that pair in place, and Remaining reads back what is left.
// The level is the global debug::DebugLevel, so the trace tests set it before they capture stderr.
struct Args {
  std::vector<std::string> storage;
  std::vector<char*> argv;
  int argc = 0;
  explicit Args(std::vector<std::string> list) : storage(std::move(list)) {
    // The pointers lead into the strings held in storage, so storage must not grow or be
    // reassigned once argv is filled.
    for (auto& s : storage) argv.push_back(s.data());
    argv.push_back(nullptr);
    argc = static_cast<int>(storage.size());
  }
  std::vector<std::string> Remaining() const {
    std::vector<std::string> out;
    for (int i = 0; i < argc; ++i) out.push_back(argv[i]);
    // The closing null has to move down with the count: when one of three arguments is removed,
    // argc is 2 and argv[2] must be null.
    EXPECT_EQ(argv[argc], nullptr);
    return out;
  }
};

TEST(InitDebugLevel, DebugArgumentsSetTheLevelAndDisappear) {
  struct Case {
    std::vector<std::string> args;
    short level;
    std::vector<std::string> left;
  };
  // The first debug argument sets the level and later ones are still removed, so 10 followed by 60
  // gives 10. The program name in argv[0] is not examined, even when it looks like an option.
  const std::vector<Case> cases = {
      {{"prog", "-debug=25", "news"}, 25, {"prog", "news"}},
      {{"prog", "/DEBUG"}, 0, {"prog"}},
      {{"prog", "/DEBUG", "50"}, 0, {"prog", "50"}},
      {{"prog", "/DEBUG:20"}, 0, {"prog"}},
      {{"prog", "/DeBuG=150"}, 150, {"prog"}},
      {{"prog", "/DEBUG=-5"}, -5, {"prog"}},
      {{"prog", "/DEBUGX7"}, 0, {"prog"}},
      {{"prog", "/DEBUG= \t=42x"}, 42, {"prog"}},
      {{"prog", "/DEBUG=10", "a", "/DEBUG=60"}, 10, {"prog", "a"}},
      {{"prog", "/DEBU", "", "+DEBUG=3"}, 0, {"prog", "/DEBU", "", "+DEBUG=3"}},
      {{"/DEBUG=30", "x"}, 0, {"/DEBUG=30", "x"}},
      {{"prog", "/DEBUG=" + std::string(32, '0') + "77"}, 0, {"prog"}},
  };
  ::setenv("DEBUG", "0", 1);
  for (const Case& c : cases) {
    Args a(c.args);
    debug::InitDebugLevel(a.argc, a.argv.data());
    EXPECT_EQ(debug::DebugLevel, c.level) << c.args[1];
    EXPECT_EQ(a.Remaining(), c.left) << c.args[1];
  }
}

TEST(InitDebugLevel, EnvironmentFallbackIsClamped) {
  struct Case {
    const char* value;
    short level;
  };
  // Only the environment value is limited to 0 through 99: 150 becomes 99 here, while the argument
  // /DeBuG=150 above keeps 150.
  for (Case c : {Case{"150", 99}, Case{"-4", 0}, Case{" 12abc", 12}, Case{"x", 0}}) {
    ::setenv("DEBUG", c.value, 1);
    Args a({"prog", "file"});
    debug::InitDebugLevel(a.argc, a.argv.data());
    EXPECT_EQ(debug::DebugLevel, c.level) << c.value;
  }
  ::unsetenv("DEBUG");
  Args a({"prog"});
  debug::InitDebugLevel(a.argc, a.argv.data());
  EXPECT_EQ(debug::DebugLevel, -1);
}

TEST(Trace, PrintsOnlyUpToTheLevelAndKeepsPercentSignsFromArguments) {
  debug::DebugLevel = 15;
  ::testing::internal::CaptureStderr();
  debug::trace(10, "Read: '%s'\n", "100% %s sure");
  debug::trace(16, "hidden\n");
  TRACE(15, "value %d\n", 7);
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "Read: '100% %s sure'\nvalue 7\n");

  debug::DebugLevel = 50;
  ::testing::internal::CaptureStderr();
  // The TRACE call must stay on the very next line, or the expected line number is wrong.
  int line = __LINE__ + 1;
  TRACE(40, "x\n");
  err = ::testing::internal::GetCapturedStderr();
  char want[64];
  // The file name field is 12 characters wide, so trace_test.cpp is cut to trace_test.c.
  std::snprintf(want, sizeof want, "File: trace_test.c, Line: %4d- x\n", line);
  EXPECT_EQ(err, want);
}

TEST(Trace, NegativeLevelEvaluatesNothingAndLongTextsStayWhole) {
  debug::DebugLevel = -1;
  int evaluated = 0;
  ::testing::internal::CaptureStderr();
  // The increment shows whether the arguments are evaluated; a plain function call would raise it
  // to 1 even when nothing is printed.
  TRACE(10, "%d\n", ++evaluated);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(evaluated, 0);

  debug::DebugLevel = 40;
  std::string line(1000, 'L');
  ::testing::internal::CaptureStderr();
  debug::trace(40, "Added line '%s'\n", line.c_str());
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Added line '" + line + "'\n");
  debug::DebugLevel = -1;
}

}  // namespace
