// The population of a report, from real accounts and groups that the test
// creates (as root) and removes afterwards.
#include "admin/population.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "admin_test_support.h"
#include "support/process_runner.h"
#include "support/test_accounts.h"

namespace {

using Names = std::vector<std::string>;

// A group with the secondary members u1 and u2 and the account u3 whose
// primary group it is; u4 is in another group only.
class PopulationTest : public ::testing::Test {
 protected:
  // A skip here leaves the test body out, but TearDown still runs. The tests rely on the order of
  // the AddUser calls: users_[0] to users_[3] are u1 to u4.
  void SetUp() override {
    if (!testing_support::TestAccounts::Available()) GTEST_SKIP() << "needs root for accounts";
    group_ = accounts_.AddGroup("g");
    std::string other = accounts_.AddGroup("o");
    users_.push_back(accounts_.AddUser("u1", other, {group_}));
    users_.push_back(accounts_.AddUser("u2", other, {group_}));
    // u3 belongs to the group by its primary group alone, so a lookup that reads just the group's
    // member list would miss it.
    users_.push_back(accounts_.AddUser("u3", group_));
    users_.push_back(accounts_.AddUser("u4", other));
    dir_ = testing_support::MakeTempDir();
  }
  void TearDown() override {
    // After a skip dir_ is still empty, and there is no directory to remove.
    if (!dir_.empty()) testing_support::RemoveTree(dir_);
  }
  testing_support::TestAccounts accounts_;
  std::string group_;
  Names users_;
  std::string dir_;
};

TEST_F(PopulationTest, GroupMembersAndPrimaryGroup) {
  admin::Population p = admin::GroupPopulation(group_);
  ASSERT_TRUE(p.Ok) << p.Error;
  EXPECT_EQ(p.Names, (Names{users_[0], users_[1], users_[2]}));

  admin::Population none = admin::GroupPopulation("avadm_no_such_group");
  EXPECT_FALSE(none.Ok);
  EXPECT_EQ(none.Error, "no group named 'avadm_no_such_group'");
}

TEST_F(PopulationTest, UserListOneNameALine) {
  std::string list = dir_ + "/names";
  // Has a CRLF ending, an empty line, blanks around a name, a line of just a tab, and carol twice.
  // If the carriage return were kept, "carol\r" and "carol" would count as two users.
  testing_support::WriteFile(list, "carol\r\n\n  bob  \nalice\ncarol\n\t\n");
  admin::Population p = admin::UserListPopulation(list);
  ASSERT_TRUE(p.Ok) << p.Error;
  EXPECT_EQ(p.Names, (Names{"alice", "bob", "carol"}));

  admin::Population missing = admin::UserListPopulation(dir_ + "/absent");
  EXPECT_FALSE(missing.Ok);
  EXPECT_EQ(missing.Error,
            "cannot open user list '" + dir_ + "/absent': No such file or directory");
}

TEST_F(PopulationTest, OwnersOfTheRecordsInADirectory) {
  // Records owned by two test users, one by root, and entries that are no records.
  ASSERT_TRUE(admin_testing::WriteOwnedFile(dir_ + "/first.nws", "", users_[0]));
  // u4 owns this record and second.nws, which gives OwnerPopulation a duplicate to drop: four
  // records, three names.
  ASSERT_TRUE(admin_testing::WriteOwnedFile(dir_ + "/fourth.nws", "", users_[3]));
  ASSERT_TRUE(admin_testing::WriteOwnedFile(dir_ + "/second.nws", "", users_[3]));
  ASSERT_TRUE(admin_testing::WriteOwnedFile(dir_ + "/root.nws", "", "root"));
  testing_support::WriteFile(dir_ + "/notes.txt", "");
  // The target is relative to the link's own directory, so the link leads to a real record.
  // Following it would count the record of u1 twice.
  ASSERT_EQ(::symlink("first.nws", (dir_ + "/link.nws").c_str()), 0);
  ASSERT_EQ(::mkdir((dir_ + "/dir.nws").c_str(), 0755), 0);

  admin::RecordListing listing = admin::ListRecords(dir_);
  ASSERT_TRUE(listing.Ok) << listing.Error;
  Names files, owners;
  for (const admin::RecordOwner& r : listing.Records) {
    files.push_back(r.FileName);
    owners.push_back(r.Owner);
  }
  // The files were created with second.nws before root.nws; the listing must come in name order
  // instead.
  EXPECT_EQ(files, (Names{"first.nws", "fourth.nws", "root.nws", "second.nws"}));
  EXPECT_EQ(owners, (Names{users_[0], users_[3], "root", users_[3]}));
  // notes.txt is in neither list: a name without .nws is passed over silently, while a .nws entry
  // that cannot be a record is reported with its reason.
  EXPECT_EQ(listing.Skipped,
            (Names{"dir.nws: not a regular file", "link.nws: a symbolic link, not followed"}));
  EXPECT_EQ(admin::OwnerPopulation(listing).Names, (Names{users_[0], users_[3], "root"}));

  // A directory that does not exist is a failure, not an empty listing.
  admin::RecordListing absent = admin::ListRecords(dir_ + "/absent");
  EXPECT_FALSE(absent.Ok);
}

}  // namespace
