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

// Runs the built program's check command on news data files written for each test, then compares
// standard output and the exit status with exact expectations. Files go into a temporary directory
// that is also the program's working directory, so bare names are enough on the command line and
// appear unchanged in the messages. A test writes its files first and runs the command afterwards;
// googletest builds a new fixture, and with it a new directory, for every test. Some expectations
// depend on the machine's accounts as well as on the files.
class CheckTest : public ::testing::Test {
 protected:
  // Hands back the bare name, without the directory, in the form the command line and the expected
  // messages use.
  std::string Write(const std::string& name, const std::string& contents) {
    testing_support::WriteFile(dir_.Path() + "/" + name, contents);
    return name;
  }
  // Takes the arguments by value because the subcommand is inserted in front of them; callers pass
  // just the options and file names.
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
    std::string Want;  // the problem lines
    // 1 as soon as one problem is an error, 0 when there are only warnings or nothing.
    int Exit;
    // A fixed day keeps the expiry and recurrence results independent of the date on which the
    // tests run; rows that don't care leave it out.
    std::string Date = "2027-03-01";  // the day the check judges by
  };
  // Byte positions count from 1 and include the directive: in "#RESPONSE Caf\xE9,\x01" the word
  // and its blank take 10 bytes and "Caf" three more, so 0xE9 is byte 14 and U+0001 byte 16. An
  // item is still shown on its expiry day and has expired the day after. April 2027 has no 31st,
  // while its last Friday is the 30th, the expiry day itself, which still counts. The account row
  // needs a user and a group named root, and no account or group with the avadm- names.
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
      {"#ACK with responses that cannot be typed", "#ACK\n#RESPONSE Caf\xE9,\x01\nRead.\n",
       "n.txt:1: warning: #ACK item has no response that can be typed (responses "
       "'Caf\xE9,\x01')\n"
       "n.txt:2: warning: byte 0xE9 at byte 14 of the line is not valid UTF-8\n"
       "n.txt:2: warning: control character U+0001 at byte 16 of the line\n",
       0},
      // A UTF-8 terminal types characters of several bytes.
      {"#ACK with a response of UTF-8 characters", "#ACK\n#RESPONSE J\xC3\xA4\nRead.\n", "", 0},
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
      {"bad #RECUR", "#RECUR someday\nHi\n",
       "n.txt:1: error: #RECUR line '#RECUR someday' has invalid format\n", 1},
      {"bad #INCLUDE", "Hi\n#INCLUDE\n",
       "n.txt:2: error: #INCLUDE line '#INCLUDE' has invalid format\n", 1},
      {"bad #EXCLUDE", "Hi\n#EXCLUDE @\n",
       "n.txt:2: error: #EXCLUDE line '#EXCLUDE @' has invalid format\n", 1},
      {"a day that does not exist", "#EXPIRES 2/30/2027\nHi\n",
       "n.txt:1: error: #EXPIRES line '#EXPIRES 2/30/2027' has invalid format\n", 1},
      {"expired", "#ID 1\n#EXPIRES 2027-01-31\nOld news.\n",
       "n.txt:1: warning: item expired on 2027-01-31 and is no longer shown\n", 0, "2027-02-01"},
      {"shown up to its expiry day", "#ID 1\n#EXPIRES 1/31/27\nOld news.\n", "", 0, "2027-01-31"},
      {"recurrence that never comes before the expiry",
       "#RECUR DAY 31\n#EXPIRES 2027-04-29\nMonth end.\n",
       "n.txt:1: warning: #RECUR DAY 31 matches no day from 2027-04-01 to the expiry on "
       "2027-04-29; the item is never shown\n",
       0, "2027-04-01"},
      {"recurrence that comes once before the expiry",
       "#RECUR LAST FRI\n#EXPIRES 2027-04-30\nMeeting.\n", "", 0, "2027-04-01"},
      {"unknown user and group",
       "#INCLUDE root, avadm-nobody-here\n#EXCLUDE @avadm-no-group, @root\nHi\n",
       "n.txt:1: warning: #INCLUDE names the user 'avadm-nobody-here', who has no account\n"
       "n.txt:2: warning: #EXCLUDE names the group '@avadm-no-group', which does not exist\n",
       0},
  };
  for (const Case& c : cases) {
    // The same name is written again for each case, so every expected message can begin with
    // n.txt.
    Write("n.txt", c.Contents);
    // With --quiet the item table and the closing count are left out, so standard output holds the
    // problem lines alone and an accepted file gives an empty text.
    RunResult r = Check({"--quiet", "--date=" + c.Date, "n.txt"});
    EXPECT_EQ(r.Out, c.Want) << c.Name;
    EXPECT_EQ(r.ExitCode, c.Exit) << c.Name;
    // Problems found in a news file are the command's result and go to standard output; standard
    // error has to stay empty even when the check fails.
    EXPECT_EQ(r.Err, "") << c.Name;
    // Only cases with warnings and no error are run again: errors give 1 already, and a file
    // without problems has nothing for --strict to act on.
    if (c.Exit == 0 && !c.Want.empty()) {
      // --strict lets a warning fail the check.
      EXPECT_EQ(Check({"--quiet", "--strict", "--date=" + c.Date, "n.txt"}).ExitCode, 1) << c.Name;
    }
  }
}

TEST_F(CheckTest, FilesThatCannotBeRead) {
  ASSERT_EQ(::mkdir((dir_.Path() + "/dir.txt").c_str(), 0755), 0);
  // Opening a FIFO for reading normally blocks until a writer appears, and none ever does here, so
  // the program has to recognise the file type without waiting on it.
  ASSERT_EQ(::mkfifo((dir_.Path() + "/fifo.txt").c_str(), 0644), 0);
  // All three go into one run to show that an unreadable file does not keep the next ones from
  // being reported, in the order named.
  RunResult r = Check({"--quiet", "missing.txt", "dir.txt", "fifo.txt"});
  EXPECT_EQ(r.Out,
            "missing.txt: error: cannot open the file: No such file or directory\n"
            "dir.txt: error: a directory, not a regular file\n"
            "fifo.txt: error: not a regular file\n");
  EXPECT_EQ(r.ExitCode, 1);
  // Tells a proper refusal of the FIFO from a run that hung and was ended by the time limit.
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
  // No --date is needed: nothing in this file expires or recurs, so neither the table nor the
  // composite IDs depend on the day.
  RunResult r = Check({"news.txt"});
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_EQ(r.Err, "");
  // The composite IDs are the CRC16s of the text (2 x 65535 added for #ID 2);
  // the text column keeps the most of what the others leave of 80 columns.
  EXPECT_EQ(r.Out,
            "news.txt\n"
            "LINE  ID     CID  COUNT  ACK       EXPIRES  RECUR  FOR  TEXT\n"
            "   3   0    2760      1  no                        all  Welcome to the new log..\n"
            "   6   2  155781      3  no                        all  The file server will b..\n"
            "  10  -1       -      1  no                        all  Shown at every login.\n"
            "  13   0   12566      1  yes: Y..                  all  Passwords must be chan..\n"
            "\n"
            "4 items in 1 file: 0 errors, 0 warnings\n");
  // The expected text is plain ASCII, so the size in bytes equals the width in columns.
  for (const std::string& line : admin_testing::SplitLines(r.Out)) {
    EXPECT_LE(line.size(), 80u) << line;
  }
}

TEST_F(CheckTest, TheSummaryShowsTheNewDirectives) {
  Write("day.txt",
        "#START\n"
        "#TITLE\n"
        "  News of the day\n"
        "#ID 3\n"
        "#EXPIRES 2027-03-31\n"
        "#RECUR LAST FRI\n"
        "#INCLUDE root, @root\n"
        "#EXCLUDE nobody\n"
        "Staff meeting today.\n");
  // The date has to be fixed here because it enters the recurring item's CRC. It is the day of the
  // check, 2027-03-01, not the last Friday, 2027-03-26, on which the item would come up.
  RunResult r = Check({"--date=2027-03-01", "day.txt"});
  EXPECT_EQ(r.ExitCode, 0);
  // A recurring item's CRC covers the day after its text: 3 x 65535 plus the
  // CRC16 of "Staff meeting today.2027-03-01" (0xA7AC, 42924).
  EXPECT_EQ(r.Out,
            "day.txt\n"
            "LINE  ID     CID  COUNT  ACK  EXPIRES     RECUR     FOR       TEXT\n"
            "   2   0   title      1  no                         all       News of the day\n"
            "   4   3  239529      1  no   2027-03-31  LAST FRI  root,@..  Staff meeting to..\n"
            "\n"
            "2 items in 1 file: 0 errors, 0 warnings\n");
}

TEST_F(CheckTest, ProblemsInFileOrderThenLineOrder) {
  // The refused #ID does not discard the item: it is still compared with other items, under a
  // composite ID of 26705, which is below 65535 and therefore contains no ID part.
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
