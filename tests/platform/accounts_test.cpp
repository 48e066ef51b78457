// Group membership and name look-ups against real accounts and groups that
// the test makes and removes: the primary group first, secondary groups, an
// account of no group but its own, and names that are not known.
#include "platform/accounts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/test_accounts.h"

namespace {

using Names = std::vector<std::string>;
using testing_support::TestAccounts;

TEST(Accounts, GroupsOfRealAccounts) {
  if (!TestAccounts::Available()) GTEST_SKIP() << "making accounts needs root";
  TestAccounts made;
  const std::string staff = made.AddGroup("st");
  const std::string ops = made.AddGroup("op");
  const std::string lone = made.AddGroup("lo");
  const std::string alice = made.AddUser("al", staff, {ops});
  const std::string bob = made.AddUser("bo", ops, {lone, staff});
  const std::string carol = made.AddUser("ca", lone);

  EXPECT_EQ(platform::GroupsOfUser(alice), (Names{staff, ops}));
  Names bobs = platform::GroupsOfUser(bob);
  ASSERT_EQ(bobs.size(), 3u);
  EXPECT_EQ(bobs[0], ops);  // the primary group comes first
  EXPECT_NE(std::find(bobs.begin(), bobs.end(), lone), bobs.end());
  EXPECT_NE(std::find(bobs.begin(), bobs.end(), staff), bobs.end());
  EXPECT_EQ(platform::GroupsOfUser(carol), (Names{lone}));

  for (const std::string& name : {alice, bob, carol}) EXPECT_TRUE(platform::UserExists(name));
  for (const std::string& name : {staff, ops, lone}) EXPECT_TRUE(platform::GroupExists(name));
  // A user name is no group name and the other way round.
  EXPECT_FALSE(platform::GroupExists(alice));
  EXPECT_FALSE(platform::UserExists(staff));
}

TEST(Accounts, UnknownNames) {
  for (const char* name : {"avistor-no-such-user", "", "ROOT"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(platform::GroupsOfUser(name).empty());
    EXPECT_FALSE(platform::UserExists(name));
    EXPECT_FALSE(platform::GroupExists(name));
  }
  // root is in the group root on every Linux system.
  Names roots = platform::GroupsOfUser("root");
  ASSERT_FALSE(roots.empty());
  EXPECT_EQ(roots[0], "root");
  EXPECT_TRUE(platform::UserExists("root"));
  EXPECT_TRUE(platform::GroupExists("root"));
}

}  // namespace
