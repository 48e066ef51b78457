// Error reports: records appended to the log file, or shown on the screen with
// a key wait while the log's name is still empty.
#include "debug/error_log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <regex>
#include <string>

#include "settings/run_settings.h"
#include "support/process_runner.h"
#include "support/scripted_console.h"

namespace {

class LogErrorTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = testing_support::MakeTempDir(); }
  void TearDown() override { testing_support::RemoveTree(dir_); }
  settings::RunSettings Settings;
  std::string dir_;
  testing_support::ScopedConsole console_;
};

const std::regex kHeader(
    R"(\n\nTime = ([01]\d|2[0-3]):[0-5]\d:[0-5]\d, Date = (0[1-9]|1[0-2])/(0[1-9]|[12]\d|3[01])/\d\d, User ID = )");

TEST_F(LogErrorTest, RecordsAreAppendedToTheLogFile) {
  Settings.ErrorLogFileName = dir_ + "/AVISTOR.log";
  Settings.UserId = "JSMITH";
  debug::LogError(Settings, "Error: #COUNT line '%s' has invalid format\n", "#COUNT 50%s");
  debug::LogError(Settings, "no line end");
  std::string log = testing_support::ReadFile(Settings.ErrorLogFileName);
  std::regex whole(
      R"(\n\nTime = \d\d:\d\d:\d\d, Date = \d\d/\d\d/\d\d, User ID = JSMITH\n)"
      R"(Error: #COUNT line '#COUNT 50%s' has invalid format\n\n)"
      R"(\n\nTime = \d\d:\d\d:\d\d, Date = \d\d/\d\d/\d\d, User ID = JSMITH\nno line end\n)");
  EXPECT_TRUE(std::regex_match(log, whole)) << log;
  EXPECT_TRUE(std::regex_search(log, kHeader));
  // Nothing on the screen and no key wait for reports that reach the file.
  EXPECT_TRUE(console_.Console.KeyReadAt.empty());
}

TEST_F(LogErrorTest, NewLogIsWritableForEveryoneTheUmaskAllows) {
  Settings.ErrorLogFileName = dir_ + "/AVISTOR.log";
  mode_t old = ::umask(002);
  debug::LogError(Settings, "x\n");
  ::umask(old);
  struct stat st;
  ASSERT_EQ(::stat(Settings.ErrorLogFileName.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0664u);
}

TEST_F(LogErrorTest, ScreenReportWaitsForOneKey) {
  console_.Console.Type("ab");
  ::testing::internal::CaptureStderr();
  debug::LogError(Settings, "Error: No news data files specified\n");
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(std::regex_search(err, kHeader));
  EXPECT_NE(err.find("User ID = \nError: No news data files specified\n\n"
                     "Press any key to continue\n"),
            std::string::npos)
      << err;
  EXPECT_EQ(console_.Console.KeyReadAt.size(), 1u);
  EXPECT_EQ(console_.Console.Keys.size(), 1u);
}

TEST_F(LogErrorTest, UnopenableLogIsReportedOnTheScreenWithoutAKeyWait) {
  Settings.ErrorLogFileName = dir_ + "/no/such/dir/AVISTOR.log";
  ::testing::internal::CaptureStderr();
  debug::LogError(Settings, "lost report\n");
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "Error: Unable to open error log file '" + Settings.ErrorLogFileName + "'\n");
  EXPECT_TRUE(console_.Console.KeyReadAt.empty());
}

TEST_F(LogErrorTest, LongReportsAreWrittenWhole) {
  Settings.ErrorLogFileName = dir_ + "/AVISTOR.log";
  std::string line(5000, 'z');
  debug::LogError(Settings, "Error: #ID line '%s' has invalid format\n", line.c_str());
  std::string log = testing_support::ReadFile(Settings.ErrorLogFileName);
  EXPECT_NE(log.find("Error: #ID line '" + line + "' has invalid format\n\n"), std::string::npos);
}

}  // namespace
