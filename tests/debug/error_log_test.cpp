// Error reports: records appended to the log file, or shown on the screen with
// a key wait while the log's name is still empty.
#include "debug/error_log.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <regex>
#include <string>

#include "settings/run_settings.h"
#include "support/process_runner.h"
#include "support/scoped_state.h"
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

// Whoever's run creates the log, every later run may append to it, and only
// its owner may read the others' records: the mode is 0622 whatever the umask.
TEST_F(LogErrorTest, NewLogIsAppendableByEveryoneWhateverTheUmask) {
  for (mode_t mask : {mode_t{022}, mode_t{077}, mode_t{002}, mode_t{0}}) {
    Settings.ErrorLogFileName = dir_ + "/AVISTOR" + std::to_string(mask) + ".log";
    mode_t old = ::umask(mask);
    debug::LogError(Settings, "x\n");
    ::umask(old);
    struct stat st;
    ASSERT_EQ(::stat(Settings.ErrorLogFileName.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0622u) << "umask " << mask;
  }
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

// A link or a FIFO planted as the log in a directory where users may create
// the log: nothing is written through the link, the run does not wait on the
// FIFO, and the screen says the log could not be opened.
TEST_F(LogErrorTest, PlantedLogIsNotUsed) {
  const std::string victim = dir_ + "/victim-bashrc";
  testing_support::WriteFile(victim, "# the victim's shell start-up\n");
  struct Case {
    const char* what;
    bool fifo;
  };
  for (const Case c : {Case{"link", false}, Case{"FIFO", true}}) {
    SCOPED_TRACE(c.what);
    Settings.ErrorLogFileName = dir_ + "/AVISTOR-" + c.what + ".log";
    if (c.fifo) {
      ASSERT_EQ(::mkfifo(Settings.ErrorLogFileName.c_str(), 0666), 0);
    } else {
      ASSERT_EQ(::symlink(victim.c_str(), Settings.ErrorLogFileName.c_str()), 0);
    }
    ::testing::internal::CaptureStderr();
    debug::LogError(Settings, "Error: #ID line '%s' has invalid format\n", "#ID x\nrm -rf ~");
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "Error: Unable to open error log file '" + Settings.ErrorLogFileName + "'\n");
    struct stat st;
    ASSERT_EQ(::lstat(Settings.ErrorLogFileName.c_str(), &st), 0);
    EXPECT_EQ(c.fifo ? S_ISFIFO(st.st_mode) : S_ISLNK(st.st_mode), true);
  }
  EXPECT_EQ(testing_support::ReadFile(victim), "# the victim's shell start-up\n");
}

// Control bytes that a report's text brings (a news line, the user ID from
// the environment) are written as \xNN, in the log and on the screen alike;
// the format's own line ends stay.
TEST_F(LogErrorTest, ControlBytesFromOutsideAreEscaped) {
  Settings.UserId = "EVE\n\x1b[2J";
  Settings.ErrorLogFileName = dir_ + "/AVISTOR.log";
  debug::LogError(Settings, "Error: #ID line '%s' has invalid format\n",
                  "#ID 1\r\n\x7f\x1b]0;x\x07");
  const std::string want =
      "User ID = EVE\\x0a\\x1b[2J\n"
      "Error: #ID line '#ID 1\\x0d\\x0a\\x7f\\x1b]0;x\\x07' has invalid format\n\n";
  std::string log = testing_support::ReadFile(Settings.ErrorLogFileName);
  EXPECT_NE(log.find(want), std::string::npos) << log;

  Settings.ErrorLogFileName.clear();
  console_.Console.Type("k");
  ::testing::internal::CaptureStderr();
  debug::LogError(Settings, "Error: Invalid parameter specified '%s'\n", "/\x1b[31m");
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("User ID = EVE\\x0a\\x1b[2J\nError: Invalid parameter specified "
                     "'/\\x1b[31m'\n\nPress any key to continue\n"),
            std::string::npos)
      << err;
}

// A record that cannot be written (here: beyond the file-size limit) is shown
// on standard error instead, once per run, so that its warning is not lost.
TEST_F(LogErrorTest, UnwritableRecordIsShownOnceOnStandardError) {
  Settings.ErrorLogFileName = dir_ + "/AVISTOR.log";
  debug::LogError(Settings, "first record\n");
  const std::string before = testing_support::ReadFile(Settings.ErrorLogFileName);
  testing_support::ScopedFileSizeLimit limit(before.size());
  ASSERT_TRUE(limit.Ok);
  ::testing::internal::CaptureStderr();
  debug::LogError(Settings, "Warning: Unable to write data to file '%s'\n", "/users/X.nws");
  debug::LogError(Settings, "a second lost record\n");
  std::string err = ::testing::internal::GetCapturedStderr();
  limit.Restore();
  EXPECT_EQ(err, "Warning: Unable to write data to file '/users/X.nws'\n");
  EXPECT_EQ(testing_support::ReadFile(Settings.ErrorLogFileName), before);
}

}  // namespace
