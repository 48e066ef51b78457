// avistor-admin preview against avistor itself: the transcript of a user's
// next login equals a piped avistor run of the same login less its screen
// clears, and the user's record and the error log are left as they were.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <regex>
#include <string>
#include <vector>

#include "admin_test_support.h"
#include "identity/composite_id.h"
#include "newsfile/crc16.h"
#include "support/test_accounts.h"
#include "support/test_files.h"
#include "support/text.h"

namespace {

using admin_testing::RunAdmin;
using testing_support::RunResult;

// The composite ID of an item with `id` and these text lines.
std::uint32_t Cid(short id, const std::vector<std::string>& lines) {
  std::uint16_t crc = newsfile::kCrc16Initial;
  for (const std::string& line : lines) {
    newsfile::Crc16Update(line.data(), static_cast<std::uint32_t>(line.size()), crc);
  }
  return identity::CompositeId(id, crc);
}

std::string RecordLine(std::uint32_t cid, int count) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%10u %6d\n", cid, count);
  return buffer;
}

// The transcript less its page marks, and avistor's output less its clears.
std::string WithoutPageMarks(const std::string& text) {
  std::string out =
      std::regex_replace(text, std::regex("([^\n])\n----- page [0-9]+ -----\n"), "$1");
  return std::regex_replace(out, std::regex("----- page [0-9]+ -----\n"), "");
}
std::string WithoutClears(std::string text) {
  const std::string clear = "\x1b[2J\x1b[H";
  for (std::size_t at; (at = text.find(clear)) != std::string::npos;) text.erase(at, clear.size());
  return text;
}

class PreviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::mkdir(Path("users").c_str(), 0777), 0);
    ASSERT_EQ(::mkdir(Path("copy").c_str(), 0777), 0);
    ASSERT_EQ(::mkdir(Path("log").c_str(), 0777), 0);
  }
  std::string Path(const std::string& name) const { return dir_.Path() + "/" + name; }
  void Write(const std::string& name, const std::string& contents) {
    testing_support::WriteFile(Path(name), contents);
  }

  RunResult Preview(std::vector<std::string> args) {
    args.insert(args.begin(), "preview");
    return RunAdmin(args, dir_.Path());
  }
  // avistor as the login script runs it, its keys from a pipe; the user's
  // record is read from (and written to) copy/.
  RunResult Avistor(const std::string& user, const std::string& keys,
                    std::vector<std::string> args) {
    testing_support::RunOptions o;
    o.Args = {"/Dcopy", "/Llog"};
    o.Args.insert(o.Args.end(), args.begin(), args.end());
    o.Input = keys;
    o.WorkDir = dir_.Path();
    o.SetEnv["USER"] = user;
    return testing_support::RunProgram(o);
  }

  testing_support::TempDir dir_;
};

// 30 lines fill the first page (23 rows) and go on on a second one.
std::vector<std::string> LongText() {
  std::vector<std::string> lines;
  for (int i = 1; i <= 30; ++i)
    lines.push_back("Line " + std::to_string(i) + " of the long notice.");
  return lines;
}

std::string NewsFile() {
  std::string text =
      "## The news of the preview tests\n"
      "#ID 1\n"
      "Seen once already.\n"
      "#ID 2\n"
      "#COUNT 3\n"
      "Shown three times.\n"
      "#ID -1\n"
      "Shown at every login.\n"
      "#ID 3\n";
  for (const std::string& line : LongText()) text += line + "\n";
  text +=
      "#ID 4\n"
      "#ACK\n"
      "#PROMPT Have you read the policy? \n"
      "#RESPONSE Read,Done\n"
      "The policy: lock your screen.\n"
      "#END\n";
  return text;
}

TEST_F(PreviewTest, EqualsAvistorForAUserWithAndWithoutARecord) {
  Write("news.txt", NewsFile());
  const std::string record = RecordLine(Cid(1, {"Seen once already."}), 1) +
                             RecordLine(Cid(2, {"Shown three times."}), 1) +
                             RecordLine(Cid(3, LongText()), 1);
  Write("users/alice.nws", record);
  Write("copy/alice.nws", record);
  struct stat before;
  ASSERT_EQ(::stat(Path("users/alice.nws").c_str(), &before), 0);

  struct Case {
    const char* Name;
    std::string User;
    std::vector<std::string> Args;
    std::string Keys;  // what the user of the piped avistor run types
    int Pages;
  };
  const Case cases[] = {
      // No record: everything is due; the long item takes a second page, the
      // #ACK item a third; the preview types "Read".
      {"no record", "bob", {"news.txt"}, "  Read\r", 3},
      // alice has seen items 1 and 3 (once each is enough) and item 2 once of three.
      {"record", "alice", {"--users=users", "news.txt"}, " Read\r", 2},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--user=" + c.User};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    RunResult preview = Preview(args);
    EXPECT_EQ(preview.ExitCode, 0) << c.Name << preview.Err;
    EXPECT_EQ(preview.Err, "") << c.Name;
    // No screen clear, no key wait: the transcript marks the pages instead.
    EXPECT_EQ(preview.Out.find('\x1b'), std::string::npos) << c.Name;
    EXPECT_EQ(testing_support::CountOf(preview.Out, "----- page "), static_cast<size_t>(c.Pages))
        << c.Name;
    EXPECT_EQ(preview.Out.rfind("----- page 1 -----\n", 0), 0u) << c.Name;

    RunResult avistor = Avistor(c.User, c.Keys, {"news.txt"});
    EXPECT_EQ(avistor.ExitCode, 0) << c.Name << avistor.Err;
    EXPECT_EQ(testing_support::CountOf(avistor.Out, "\x1b[2J"), static_cast<size_t>(c.Pages));
    EXPECT_EQ(WithoutPageMarks(preview.Out), WithoutClears(avistor.Out)) << c.Name;
  }
  // What the preview showed is what alice is due: item 2 and the ones always due.
  RunResult alice = Preview({"--user=alice", "--users=users", "news.txt"});
  EXPECT_NE(alice.Out.find("Shown three times."), std::string::npos);
  EXPECT_EQ(alice.Out.find("Seen once already."), std::string::npos);
  EXPECT_EQ(alice.Out.find("Line 1 of"), std::string::npos);

  // The record is untouched, byte for byte and in its time stamp, and
  // nothing was logged or created.
  struct stat after;
  ASSERT_EQ(::stat(Path("users/alice.nws").c_str(), &after), 0);
  EXPECT_EQ(testing_support::ReadFile(Path("users/alice.nws")), record);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_EQ(testing_support::DirectoryNames(Path("users")), std::vector<std::string>{"alice.nws"});
  EXPECT_EQ(testing_support::DirectoryNames(dir_.Path()),
            (std::vector<std::string>{"copy", "log", "news.txt", "users"}));
  // The avistor runs, by contrast, did record their showing.
  EXPECT_NE(testing_support::ReadFile(Path("copy/alice.nws")), record);
}

TEST_F(PreviewTest, AResponseOfUtf8CharactersIsTypedInAUtf8Locale) {
  Write("utf8.txt",
        "#ACK\n#RESPONSE J\xC3\xA4\n\xC3\x9C"
        "bersicht lesen.\n");
  testing_support::RunOptions o;
  o.Program = AVISTOR_ADMIN_BINARY;
  o.Args = {"preview", "-u", "gina", "utf8.txt"};
  o.WorkDir = dir_.Path();
  o.SetEnv["LC_ALL"] = "C.UTF-8";
  RunResult preview = testing_support::RunProgram(o);
  EXPECT_EQ(preview.ExitCode, 0) << preview.Err;
  EXPECT_NE(preview.Out.find("J\xC3\xA4\n"), std::string::npos) << preview.Out;

  testing_support::RunOptions a;
  a.Args = {"/Dcopy", "/Llog", "utf8.txt"};
  a.Input = "J\xC3\xA4\r";
  a.WorkDir = dir_.Path();
  a.SetEnv["USER"] = "gina";
  a.SetEnv["LC_ALL"] = "C.UTF-8";
  RunResult avistor = testing_support::RunProgram(a);
  EXPECT_EQ(avistor.ExitCode, 0) << avistor.Err;
  EXPECT_EQ(WithoutPageMarks(preview.Out), WithoutClears(avistor.Out));
}

TEST_F(PreviewTest, AvistorOptionsMeanWhatTheyMeanInAvistor) {
  Write("news.txt", NewsFile());
  Write("users/carol.nws", RecordLine(Cid(1, {"Seen once already."}), 1));
  Write("copy/carol.nws", RecordLine(Cid(1, {"Seen once already."}), 1));
  // /B: every item, no dialogue; /R and /P change the default dialogue only.
  RunResult batch = Preview({"-u", "carol", "-d", "users", "--batch", "news.txt"});
  EXPECT_EQ(batch.ExitCode, 0);
  EXPECT_NE(batch.Out.find("Seen once already."), std::string::npos);
  EXPECT_EQ(batch.Out.find("The correct response(s)"), std::string::npos);
  RunResult avistor = Avistor("carol", "  ", {"/B", "news.txt"});
  EXPECT_EQ(WithoutPageMarks(batch.Out), WithoutClears(avistor.Out));

  // A user name longer than /S is cut for the record's name, as avistor cuts it.
  Write("users/verylong.nws", RecordLine(Cid(1, {"Seen once already."}), 1));
  RunResult cut = Preview({"-u", "verylongname", "-d", "users", "-S8", "news.txt"});
  EXPECT_EQ(cut.Out.find("Seen once already."), std::string::npos);
  RunResult uncut = Preview({"-u", "verylongname", "-d", "users", "-S32", "news.txt"});
  EXPECT_NE(uncut.Out.find("Seen once already."), std::string::npos);
}

TEST_F(PreviewTest, OnTheDayOfDateForTheUsersOfTheirGroups) {
  if (!testing_support::TestAccounts::Available()) GTEST_SKIP() << "needs root for accounts";
  testing_support::TestAccounts accounts;
  std::string group = accounts.AddGroup("g");
  std::string other = accounts.AddGroup("o");
  std::string member = accounts.AddUser("m", other, {group});
  std::string outsider = accounts.AddUser("x", other);
  Write("dated.txt",
        "#START\n#TITLE\nToday's news\n"
        "#ID 1\n#EXPIRES 2027-03-26\nUntil the 26th.\n"
        "#ID 2\n#RECUR LAST FRI\nThe last Friday.\n"
        "#ID 3\n#INCLUDE @" +
            group + "\nFor the group.\n");
  struct Case {
    std::string User;
    std::string Date;
    std::vector<std::string> Shown, NotShown;
  };
  const Case cases[] = {
      // 2027-03-26 is the last Friday of March, and still the expiry day.
      {member,
       "2027-03-26",
       {"Today's news", "Until the 26th.", "The last Friday.", "For the group."},
       {}},
      {outsider, "2027-03-26", {"Until the 26th.", "The last Friday."}, {"For the group."}},
      {member,
       "2027-03-27",
       {"Today's news", "For the group."},
       {"Until the 26th.", "The last Friday."}},
      // Nothing but the title is for the outsider on the 27th: nothing at all.
      {outsider, "2027-03-27", {}, {"Today's news"}},
  };
  int n = 0;
  for (const Case& c : cases) {
    RunResult preview =
        Preview({"-u", c.User, "-d", "users", "-S32", "--date=" + c.Date, "dated.txt"});
    EXPECT_EQ(preview.ExitCode, 0) << c.User << c.Date << preview.Err;
    for (const std::string& text : c.Shown) {
      EXPECT_NE(preview.Out.find(text + "\n"), std::string::npos) << c.Date << text;
    }
    for (const std::string& text : c.NotShown) {
      EXPECT_EQ(preview.Out.find(text), std::string::npos) << c.Date << text;
    }
    // The same login from the program on that day, for a user without a
    // record as in the preview.
    std::string fresh = "fresh" + std::to_string(++n);
    ASSERT_EQ(::mkdir(Path(fresh).c_str(), 0777), 0);
    testing_support::RunOptions o;
    o.Program = AVISTOR_TESTCLOCK_BINARY;
    o.Args = {"/D" + fresh, "/Llog", "/S32", "dated.txt"};
    o.Input = " ";
    o.WorkDir = dir_.Path();
    o.SetEnv["USER"] = c.User;
    o.SetEnv["AVISTOR_TEST_DATE"] = c.Date;
    RunResult avistor = testing_support::RunProgram(o);
    EXPECT_EQ(avistor.ExitCode, 0) << avistor.Err;
    EXPECT_EQ(WithoutPageMarks(preview.Out), WithoutClears(avistor.Out)) << c.User << c.Date;
  }
}

TEST_F(PreviewTest, NothingDueAndProblemsAvistorWouldLog) {
  Write("news.txt", "#ID 1\nOnce.\n");
  Write("users/dave.nws", RecordLine(Cid(1, {"Once."}), 1));
  RunResult none = Preview({"-u", "dave", "-d", "users", "news.txt"});
  EXPECT_EQ(none.ExitCode, 0);
  EXPECT_EQ(none.Out, "");
  EXPECT_EQ(none.Err, "avistor-admin: nothing is due for dave\n");

  // A refused directive and a bad record line go to standard error, not to a
  // log; the preview still shows the login.
  Write("bad.txt", "#ID 2\n#COUNT lots\nStill shown.\n");
  Write("users/erin.nws", "garbage\n");
  RunResult bad = Preview({"-u", "erin", "-d", "users", "bad.txt", "missing.txt"});
  EXPECT_EQ(bad.ExitCode, 1);
  EXPECT_NE(bad.Out.find("Still shown."), std::string::npos);
  EXPECT_EQ(bad.Err,
            "users/erin.nws: error: Error in line 'garbage' for user 'erin': Expected an "
            "Composite ID/CRC16, and Count\n"
            "bad.txt:2: error: #COUNT line '#COUNT lots' has invalid format\n"
            "missing.txt: note: no such file; avistor skips it\n");
  EXPECT_EQ(testing_support::DirectoryNames(Path("log")), std::vector<std::string>{});

  // An #ACK item that no one can acknowledge stops the login, as in avistor.
  // (A Latin-1 byte is typed in no locale of a UTF-8 system.)
  Write("stuck.txt", "#ACK\n#RESPONSE caf\xE9\nStuck.\n#END\nShown in the first pass.\n");
  RunResult stuck = Preview({"-u", "erin", "-K", "", "stuck.txt"});
  EXPECT_EQ(stuck.ExitCode, 1);
  EXPECT_NE(stuck.Out.find("Shown in the first pass."), std::string::npos);
  EXPECT_NE(stuck.Out.find("Stuck.\n"), std::string::npos);
  EXPECT_EQ(stuck.Err,
            "avistor-admin: erin cannot acknowledge an item: none of its responses can be typed, "
            "and the login stops there\n");

  // A record that is a link is not read: only regular files, no link followed.
  ASSERT_EQ(::symlink("dave.nws", Path("users/frank.nws").c_str()), 0);
  RunResult link = Preview({"-u", "frank", "-d", "users", "news.txt"});
  EXPECT_EQ(link.ExitCode, 1);
  EXPECT_EQ(link.Out, "");
  EXPECT_EQ(link.Err,
            "users/frank.nws: error: Unable to open file 'users/frank.nws' to read data\n"
            "avistor-admin: frank's user data file cannot be read; no preview\n");

  RunResult noDir = Preview({"-u", "erin", "-d", "absent", "news.txt"});
  EXPECT_EQ(noDir.ExitCode, 1);
  EXPECT_EQ(noDir.Err, "avistor-admin: absent: not a directory\n");
}

}  // namespace
