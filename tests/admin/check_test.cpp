// avistor-admin check through the program: one small news data file per
// problem with the exact "FILE:LINE: severity:" line and the exit status, a
// clean file with its summary, and the order of problems over several files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "admin_test_support.h"
#include "support/test_files.h"

namespace {

using admin_testing::RunAdmin;
using testing_support::RunResult;

class CheckTest : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const std::string& contents) {
    testing_support::WriteFile(dir_.Path() + "/" + name, contents);
    return name;
  }
  RunResult Check(std::vector<std::string> args) {
    args.insert(args.begin(), "check");
    return RunAdmin(args, dir_.Path());
  }
  testing_support::TempDir dir_;
};

TEST_F(CheckTest, OneFilePerProblem) {
  struct Case {
    const char* Name;
    std::string Contents;
    std::string Want;  // the one problem line
    int Exit;
  };
  const Case cases[] = {
      {"bad #ID", "#ID five\nHello\n", "n.txt:1: error: #ID line '#ID five' has invalid format\n",
       1},
      {"bad #COUNT", "Hello\n#COUNT\n", "n.txt:2: error: #COUNT line '#COUNT' has invalid format\n",
       1},
      {"bad #EXPIRES", "#START\nHello\n#EXPIRES 12-31-99\n",
       "n.txt:3: error: #EXPIRES line '#EXPIRES 12-31-99' has invalid format\n", 1},
      {"error line after trailing blanks are gone", "#ID 1\n#COUNT many   \nHi\n",
       "n.txt:2: error: #COUNT line '#COUNT many' has invalid format\n", 1},
      {"a '#' line that is text", "## comment\n# Agenda\nHello\n",
       "n.txt:2: warning: line begins with '#' but names no directive; it is shown as text\n", 0},
      {"item without text", "#ID 3\n#COUNT 2\n#END\nHello\n",
       "n.txt:1: warning: item has no text line and is never shown\n", 0},
      {"#ACK with only empty responses", "#ID 1\n#ACK\n#RESPONSE ,,\nRead this.\n",
       "n.txt:1: warning: #ACK item has no response that can be typed (responses ',,')\n", 0},
      {"#ACK with no response at all", "#ACK\n#RESPONSE\nRead this.\n",
       "n.txt:1: warning: #ACK item has no response that can be typed (responses '')\n", 0},
      {"#ACK with responses that cannot be typed", "#ACK\n#RESPONSE Ja\xC3\xA4,\x01\nRead.\n",
       "n.txt:1: warning: #ACK item has no response that can be typed (responses "
       "'Ja\xC3\xA4,\x01')\n"
       "n.txt:2: warning: control character U+0001 at byte 16 of the line\n",
       0},
      {"same composite ID twice", "#ID 7\nSame\n#END\n\n#ID 7\nSame\n",
       // 7 x 65535 + the CRC16 of "Same" (0x6E9C, 28316).
       "n.txt:5: warning: item has the composite ID 493314 of the item at n.txt:1; a user's "
       "record counts both as one message\n",
       0},
      {"line too wide", "Hello\n" + std::string(81, '=') + "\n",
       "n.txt:2: warning: line is 81 columns wide, more than the screen's 80\n", 0},
      {"mixed line ends", "Hello\r\nWorld\n",
       "n.txt:2: warning: mixed line ends: this line ends "
       "in LF, line 1 in CR LF\n",
       0},
      {"not UTF-8", "Caf\xE9\n",
       "n.txt:1: warning: byte 0xE9 at byte 4 of the line is not valid UTF-8\n", 0},
      {"control character", "Bell\x07\n",
       "n.txt:1: warning: control character U+0007 at byte 5 of the line\n", 0},
  };
  for (const Case& c : cases) {
    Write("n.txt", c.Contents);
    RunResult r = Check({"--quiet", "n.txt"});
    EXPECT_EQ(r.Out, c.Want) << c.Name;
    EXPECT_EQ(r.ExitCode, c.Exit) << c.Name;
    EXPECT_EQ(r.Err, "") << c.Name;
    if (c.Exit == 0) {
      // --strict lets a warning fail the check.
      EXPECT_EQ(Check({"--quiet", "--strict", "n.txt"}).ExitCode, 1) << c.Name;
    }
  }
}

TEST_F(CheckTest, FilesThatCannotBeRead) {
  ASSERT_EQ(::mkdir((dir_.Path() + "/dir.txt").c_str(), 0755), 0);
  ASSERT_EQ(::mkfifo((dir_.Path() + "/fifo.txt").c_str(), 0644), 0);
  RunResult r = Check({"--quiet", "missing.txt", "dir.txt", "fifo.txt"});
  EXPECT_EQ(r.Out,
            "missing.txt: error: cannot open the file: No such file or directory\n"
            "dir.txt: error: a directory, not a regular file\n"
            "fifo.txt: error: not a regular file\n");
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_FALSE(r.TimedOut);
}

TEST_F(CheckTest, CleanFileGivesItsSummaryAndExitZero) {
  Write("news.txt",
        "## Login news\n"
        "#START\n"
        "Welcome to the new login news.\n"
        "#END\n"
        "\n"
        "#ID 2\n"
        "#COUNT 3\n"
        "The file server will be down for maintenance on Saturday from 08:00 to 12:00.\n"
        "#END\n"
        "#ID -1\n"
        "Shown at every login.\n"
        "#START\n"
        "#ACK\n"
        "#RESPONSE Yes,Done\n"
        "Passwords must be changed every month.\n");
  RunResult r = Check({"news.txt"});
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_EQ(r.Err, "");
  // The composite IDs are the CRC16s of the text (2 x 65535 added for #ID 2);
  // the text column takes what the others leave of 80 columns.
  EXPECT_EQ(r.Out,
            "WHERE        ID     CID  COUNT  ACK            TEXT\n"
            "news.txt:3    0    2760      1  no             Welcome to the new login news.\n"
            "news.txt:6    2  155781      3  no             The file server will be down fo..\n"
            "news.txt:10  -1       -      1  no             Shown at every login.\n"
            "news.txt:13   0   12566      1  yes: Yes,Done  Passwords must be changed every..\n"
            "\n"
            "4 items in 1 file: 0 errors, 0 warnings\n");
  for (const std::string& line : admin_testing::SplitLines(r.Out)) {
    EXPECT_LE(line.size(), 80u) << line;
  }
}

TEST_F(CheckTest, ProblemsInFileOrderThenLineOrder) {
  Write("b.txt", "#ID x\nB\n\xFF\n");
  Write("a.txt", "#COUNT y\nA\n" + std::string(90, 'a') + "\n");
  // b.txt comes first because it is named first; within it, by line.
  RunResult r = Check({"--quiet", "b.txt", "a.txt", "b.txt"});
  EXPECT_EQ(r.Out,
            "b.txt:1: error: #ID line '#ID x' has invalid format\n"
            "b.txt:3: warning: byte 0xFF at byte 1 of the line is not valid UTF-8\n"
            "a.txt:1: error: #COUNT line '#COUNT y' has invalid format\n"
            "a.txt:3: warning: line is 90 columns wide, more than the screen's 80\n"
            "b.txt:1: error: #ID line '#ID x' has invalid format\n"
            "b.txt:1: warning: item has the composite ID 26705 of the item at b.txt:1; a "
            "user's record counts both as one message\n"
            "b.txt:3: warning: byte 0xFF at byte 1 of the line is not valid UTF-8\n");
  EXPECT_EQ(r.ExitCode, 1);
}

}  // namespace
