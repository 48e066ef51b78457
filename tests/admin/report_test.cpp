// avistor-admin report over a directory of records owned by real test users:
// the population from a group, a list and the records' owners, the text table
// and CSV, and --missing; the records are only read.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "admin_test_support.h"
#include "identity/composite_id.h"
#include "newsfile/crc16.h"
#include "support/test_accounts.h"
#include "support/test_files.h"

namespace {

using admin_testing::RunAdmin;
using testing_support::RunResult;

std::uint32_t Cid(short id, const std::string& text) {
  std::uint16_t crc = newsfile::kCrc16Initial;
  newsfile::Crc16Update(text.data(), static_cast<std::uint32_t>(text.size()), crc);
  return identity::CompositeId(id, crc);
}

std::string RecordLine(std::uint32_t cid, int count) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%10u %6d\n", cid, count);
  return buffer;
}

const std::string kNews =
    "#ID 1\n"             // 1
    "Welcome.\n"          // 2
    "#ID 2\n"             // 3
    "#COUNT 2\n"          // 4
    "Twice, please.\n"    // 5
    "#ID 3\n"             // 6
    "#ACK\n"              // 7
    "Sign the policy.\n"  // 8
    "It has two lines.\n"
    "#ID -1\n"    // 10
    "Always.\n";  // 11

// Users u1 and u2 of group g (u2 by its primary group), u3 of g who has opted
// out, u4 outside g without a record, u5 outside g with a record.
class ReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing_support::TestAccounts::Available()) GTEST_SKIP() << "needs root for accounts";
    group_ = accounts_.AddGroup("g");
    std::string other = accounts_.AddGroup("o");
    names_.push_back(accounts_.AddUser("u1", other, {group_}));
    names_.push_back(accounts_.AddUser("u2", group_));
    names_.push_back(accounts_.AddUser("u3", other, {group_}));
    names_.push_back(accounts_.AddUser("u4", other));
    names_.push_back(accounts_.AddUser("u5", other));
    testing_support::WriteFile(Path("news.txt"), kNews);
    ASSERT_EQ(::mkdir(Path("users").c_str(), 01733), 0);
    ASSERT_EQ(::chmod(Path("users").c_str(), 01733), 0);
    welcome_ = Cid(1, "Welcome.");
    twice_ = Cid(2, "Twice, please.");
    policy_ = Cid(3, "Sign the policy.It has two lines.");
    Record(names_[0], RecordLine(welcome_, 1) + RecordLine(twice_, 1) + RecordLine(policy_, 1));
    Record(names_[1], RecordLine(welcome_, 1) + RecordLine(twice_, 2));
    Record(names_[2], RecordLine(0, 0) + RecordLine(welcome_, 1));
    Record(names_[4], RecordLine(policy_, 1));
  }
  std::string Path(const std::string& name) const { return dir_.Path() + "/" + name; }
  void Record(const std::string& user, const std::string& contents) {
    ASSERT_TRUE(admin_testing::WriteOwnedFile(Path("users/" + user + ".nws"), contents, user));
  }
  RunResult Report(std::vector<std::string> args) {
    args.insert(args.begin(), {"report", "--users=users", "-S32"});
    args.push_back("news.txt");
    return RunAdmin(args, dir_.Path());
  }

  testing_support::TestAccounts accounts_;
  std::string group_;
  std::vector<std::string> names_;
  std::uint32_t welcome_ = 0, twice_ = 0, policy_ = 0;
  testing_support::TempDir dir_;
};

TEST_F(ReportTest, GroupPopulationAsTextAndCsv) {
  RunResult text = Report({"--group=" + group_});
  EXPECT_EQ(text.ExitCode, 0) << text.Err;
  EXPECT_EQ(text.Err, "");
  const std::string& u1 = names_[0];
  // u1 and u2 saw "Welcome." (done); u2 saw "Twice" twice (done), u1 once;
  // only u1 acknowledged the policy; u3 opted out but saw "Welcome." before.
  std::string want =
      "3 users (group " + group_ +
      "): 0 without a record, 1 opted out, 0 left out\n"
      "\n"
      "news.txt\n"
      "LINE     CID  COUNT  ACK  USERS  SEEN  DONE  TEXT\n" +
      admin_testing::Format("   1  %6u      1  no       3     3     3  Welcome.\n", welcome_) +
      admin_testing::Format("   3  %6u      2  no       3     2     1  Twice, please.\n", twice_) +
      admin_testing::Format("   6  %6u      1  yes      3     1     1  Sign the policy.\n",
                            policy_) +
      "  10       -      1  no       -     -     -  Always.\n"
      "news.txt:6 acknowledged by 1 of 3: " +
      u1 + "\n";
  EXPECT_EQ(text.Out, want);

  RunResult csv = Report({"--group=" + group_, "--csv"});
  EXPECT_EQ(csv.ExitCode, 0);
  EXPECT_EQ(
      csv.Out,
      "file,line,id,composite_id,count,ack,users,seen,done,acknowledged_by,text\r\n" +
          admin_testing::Format("news.txt,1,1,%u,1,no,3,3,3,,Welcome.\r\n", welcome_) +
          admin_testing::Format("news.txt,3,2,%u,2,no,3,2,1,,\"Twice, please.\"\r\n", twice_) +
          admin_testing::Format("news.txt,6,3,%u,1,yes,3,1,1,%s,Sign the policy.\r\n", policy_,
                                u1.c_str()) +
          "news.txt,10,-1,,1,no,,,,,Always.\r\n");
}

TEST_F(ReportTest, ListAndOwnerPopulationsAndMissing) {
  // The list names u2, u4 (no record) and u5; blank lines and blanks are ignored.
  testing_support::WriteFile(Path("names"),
                             names_[1] + "\n\n  " + names_[3] + "\n" + names_[4] + "\n");
  RunResult list = Report({"--user-list=names", "--csv"});
  EXPECT_EQ(list.ExitCode, 0) << list.Err;
  std::vector<std::string> lines = admin_testing::SplitLines(list.Out);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[3], admin_testing::Format("news.txt,6,3,%u,1,yes,3,1,1,%s,Sign the policy.\r",
                                            policy_, names_[4].c_str()));

  // Without --group or --user-list: the owners of the records, u4 has none.
  RunResult owners = Report({});
  EXPECT_EQ(owners.ExitCode, 0) << owners.Err;
  EXPECT_EQ(owners.Out.rfind("4 users (owners of the records in users): 0 without a record, "
                             "1 opted out, 0 left out\n",
                             0),
            0u)
      << owners.Out;

  // Who of the group has not acknowledged the policy, named by its
  // composite ID or by any of its lines.
  const std::string group = "--group=" + group_;
  for (const std::string& item :
       {std::to_string(policy_), std::string("news.txt:6"), std::string("news.txt:9")}) {
    RunResult missing = Report({group, "--missing=" + item});
    EXPECT_EQ(missing.ExitCode, 0) << item << missing.Err;
    EXPECT_EQ(missing.Out, names_[1] + "\n" + names_[2] + "\n") << item;
  }
  RunResult notSeen = Report({"--user-list=names", "--missing=news.txt:3"});
  EXPECT_EQ(notSeen.Out, names_[3] + "\n" + names_[4] + "\n");

  struct Bad {
    std::string Item;
    std::string Err;
  };
  const Bad bad[] = {
      {"12345", "avistor-admin: no item has the composite ID 12345\n"},
      {"news.txt:40", "avistor-admin: no item of the files given has line news.txt:40\n"},
      {"other.txt:1", "avistor-admin: no item of the files given has line other.txt:1\n"},
      {"news.txt:x", "avistor-admin: 'news.txt:x' is neither a composite ID nor FILE:LINE\n"},
      {"news.txt:11",
       "avistor-admin: the item at news.txt:10 is shown at every login and never recorded\n"},
  };
  for (const Bad& b : bad) {
    RunResult r = Report({group, "--missing=" + b.Item});
    EXPECT_EQ(r.ExitCode, 1) << b.Item;
    EXPECT_EQ(r.Out, "") << b.Item;
    EXPECT_EQ(r.Err, b.Err) << b.Item;
  }
}

TEST_F(ReportTest, TargetingAndTheDayOfARecurrence) {
  // Item 5 is for the group only; item 6 comes on the 1st of each month for
  // everyone but u5, with a composite ID of that day.
  testing_support::WriteFile(Path("targeted.txt"), "#ID 5\n#INCLUDE @" + group_ +
                                                       "\nFor the group only.\n"
                                                       "#ID 6\n#RECUR DAY 1\n#EXCLUDE " +
                                                       names_[4] + "\nMonthly.\n");
  std::uint32_t forGroup = Cid(5, "For the group only.");
  std::uint32_t march = Cid(6, "Monthly.2027-03-01");
  std::uint32_t february = Cid(6, "Monthly.2027-02-01");
  Record(names_[0], RecordLine(forGroup, 1) + RecordLine(february, 1));
  Record(names_[1], RecordLine(march, 1));
  Record(names_[4], RecordLine(march, 1));
  testing_support::WriteFile(
      Path("names"), names_[0] + "\n" + names_[1] + "\n" + names_[3] + "\n" + names_[4] + "\n");
  auto run = [&](std::vector<std::string> args) {
    args.insert(args.begin(), {"report", "--users=users", "-S32", "--user-list=names"});
    args.push_back("targeted.txt");
    return RunAdmin(args, dir_.Path());
  };
  RunResult csv = run({"--date=2027-03-01", "--csv"});
  EXPECT_EQ(csv.ExitCode, 0) << csv.Err;
  EXPECT_EQ(csv.Out,
            "file,line,id,composite_id,count,ack,users,seen,done,acknowledged_by,text\r\n" +
                admin_testing::Format("targeted.txt,1,5,%u,1,no,2,1,1,,For the group only.\r\n",
                                      forGroup) +
                admin_testing::Format("targeted.txt,4,6,%u,1,no,3,1,1,,Monthly.\r\n", march));
  // Who has not seen the 1st of March's message: u5 is excluded from it, and
  // u1's February one is another message.
  RunResult missing = run({"--date=2027-03-01", "--missing=targeted.txt:7"});
  EXPECT_EQ(missing.Out, names_[0] + "\n" + names_[3] + "\n");
  // Named by composite ID, the message is that of the report's day.
  RunResult byCid = run({"--date=2027-02-01", "--missing=" + std::to_string(february)});
  EXPECT_EQ(byCid.Out, names_[1] + "\n" + names_[3] + "\n");
  EXPECT_EQ(run({"--date=2027-03-01", "--missing=" + std::to_string(february)}).ExitCode, 1);
}

TEST_F(ReportTest, RecordsAreOnlyReadAndBadOnesAreReportedAndLeftOut) {
  // A link in the directory is not followed; a directory under a user's name
  // cannot be read and that user is left out.
  ASSERT_EQ(::symlink((names_[0] + ".nws").c_str(), Path("users/link.nws").c_str()), 0);
  struct stat before;
  ASSERT_EQ(::stat(Path("users/" + names_[0] + ".nws").c_str(), &before), 0);
  std::vector<std::string> entries = testing_support::DirectoryNames(Path("users"));

  RunResult owners = Report({});
  EXPECT_EQ(owners.ExitCode, 1);
  EXPECT_EQ(owners.Err, "avistor-admin: users/link.nws: a symbolic link, not followed\n");
  EXPECT_NE(owners.Out.find("4 users"), std::string::npos);

  // u4's record is a link to u1's: it is not followed, and u4 is left out.
  ASSERT_EQ(::symlink((names_[0] + ".nws").c_str(), Path("users/" + names_[3] + ".nws").c_str()),
            0);
  testing_support::WriteFile(Path("names"), names_[0] + "\n" + names_[3] + "\n");
  RunResult list = Report({"--user-list=names"});
  EXPECT_EQ(list.ExitCode, 1);
  EXPECT_EQ(list.Err, "avistor-admin: " + names_[3] + ": Unable to open file 'users/" + names_[3] +
                          ".nws' to read data\n"
                          "avistor-admin: " +
                          names_[3] + ": 'users/" + names_[3] +
                          ".nws' cannot be read; the user is left out\n");
  EXPECT_NE(list.Out.find("1 user (list names): 0 without a record, 0 opted out, 1 left out\n"),
            std::string::npos)
      << list.Out;

  // A record that another user owns is not trusted, as avistor does not trust
  // it: that user counts as one without a record.
  Record(names_[1], RecordLine(welcome_, 1));
  ASSERT_TRUE(admin_testing::WriteOwnedFile(Path("users/" + names_[1] + ".nws"),
                                            RecordLine(welcome_, 1), names_[4]));
  testing_support::WriteFile(Path("names"), names_[1] + "\n");
  RunResult planted = Report({"--user-list=names", "--csv"});
  EXPECT_EQ(planted.ExitCode, 1);
  EXPECT_EQ(planted.Err, "avistor-admin: " + names_[1] + ": User data file 'users/" + names_[1] +
                             ".nws' is owned by another user\n");
  EXPECT_NE(
      planted.Out.find(admin_testing::Format("news.txt,1,1,%u,1,no,1,0,0,,Welcome.", welcome_)),
      std::string::npos)
      << planted.Out;
  ASSERT_TRUE(admin_testing::WriteOwnedFile(Path("users/" + names_[1] + ".nws"),
                                            RecordLine(welcome_, 1) + RecordLine(twice_, 2),
                                            names_[1]));

  // Nothing was written: the same entries, the same bytes and time stamp.
  ::unlink(Path("users/" + names_[3] + ".nws").c_str());
  EXPECT_EQ(testing_support::DirectoryNames(Path("users")), entries);
  struct stat after;
  ASSERT_EQ(::stat(Path("users/" + names_[0] + ".nws").c_str(), &after), 0);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_EQ(testing_support::DirectoryNames(dir_.Path()),
            (std::vector<std::string>{"names", "news.txt", "users"}));
}

}  // namespace
