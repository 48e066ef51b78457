// #INCLUDE and #EXCLUDE lists: how names and groups are read, lines adding
// up, the invalid lists, and the decision for a user with groups.
#include "newsfile/audience.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using newsfile::Audience;
using newsfile::NameList;
using Names = std::vector<std::string>;

// Blanks, tabs and commas all separate names, and a run of them makes no empty name: "
// alice,bob,,@staff," gives two users and one group. The group loses its leading @ and keeps its
// case.
TEST(AudienceList, NamesAndGroups) {
  struct Case {
    const char* argument;
    Names users, groups;
  } cases[] = {
      {" alice, bob, @staff", {"alice", "bob"}, {"staff"}},
      {" alice", {"alice"}, {}},
      {"alice", {"alice"}, {}},  // "#INCLUDEalice"
      {" @staff", {}, {"staff"}},
      {" alice bob\t@staff", {"alice", "bob"}, {"staff"}},
      {" alice,bob,,@staff,", {"alice", "bob"}, {"staff"}},
      {" ,alice", {"alice"}, {}},
      {" Alice ALICE", {"Alice", "ALICE"}, {}},  // names keep their case
      {" @Staff-1 j.doe_2", {"j.doe_2"}, {"Staff-1"}},
      {" a@b", {"a@b"}, {}},  // only a leading @ makes a group
      {" @@x", {}, {"@x"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    // A fresh list for each case, since AddNames adds to what the list already holds.
    NameList list;
    ASSERT_TRUE(newsfile::AddNames(list, c.argument));
    EXPECT_EQ(list.Users, c.users);
    EXPECT_EQ(list.Groups, c.groups);
  }
}

TEST(AudienceList, LinesAddUpAndInvalidLinesChangeNothing) {
  NameList list;
  ASSERT_TRUE(newsfile::AddNames(list, " alice, @staff"));
  ASSERT_TRUE(newsfile::AddNames(list, " bob"));
  // In " alice, @" the good name stands before the bad one, so a line must be refused as a whole
  // and not stored name by name. In " @ staff" the blank ends the group name, which leaves it
  // empty.
  for (const char* invalid : {"", " ", " , ,\t", " alice, @", " @", " @ staff"}) {
    SCOPED_TRACE(invalid);
    EXPECT_FALSE(newsfile::AddNames(list, invalid));
  }
  ASSERT_TRUE(newsfile::AddNames(list, " @ops carol"));
  // Names stay in the order in which they were read, and alice appears once although a refused
  // line named her again.
  EXPECT_EQ(list.Users, (Names{"alice", "bob", "carol"}));
  EXPECT_EQ(list.Groups, (Names{"staff", "ops"}));
}

// A null argument means that the directive is absent and its list stays empty. It is not the same
// as "", which AddNames refuses.
Audience Make(const char* included, const char* excluded) {
  Audience audience;
  if (included) {
    // EXPECT is used because ASSERT can only stand in a function that returns void.
    EXPECT_TRUE(newsfile::AddNames(audience.Included, included));
  }
  if (excluded) {
    EXPECT_TRUE(newsfile::AddNames(audience.Excluded, excluded));
  }
  return audience;
}

// An excluded name or group settles the matter first. Otherwise an empty include list lets
// everyone in, and a filled one needs a match by user or by group. With include @staff and exclude
// bob, bob in staff is refused and dave in staff is accepted.
TEST(AudienceDecision, IncludeExcludeAndGroups) {
  struct Case {
    const char *included, *excluded;
    const char* user;
    Names groups;
    bool wanted;
  } cases[] = {
      {nullptr, nullptr, "anyone", {}, true},
      {" alice, @staff", nullptr, "alice", {}, true},
      {" alice, @staff", nullptr, "bob", {"users", "staff"}, true},  // a secondary group
      {" alice, @staff", nullptr, "bob", {"staff"}, true},           // the primary group
      {" alice, @staff", nullptr, "bob", {"users"}, false},
      {" alice, @staff", nullptr, "ALICE", {}, false},  // case counts
      {" alice, @staff", nullptr, "alic", {}, false},
      {" alice, @staff", nullptr, "alicex", {}, false},
      {" @Staff", nullptr, "bob", {"staff"}, false},
      {" staff", nullptr, "bob", {"staff"}, false},  // a user name is no group
      {" @bob", nullptr, "bob", {}, false},          // nor a group a user name
      {nullptr, " bob", "bob", {}, false},
      {nullptr, " bob", "alice", {}, true},
      {nullptr, " @students", "carol", {"users", "students"}, false},
      {nullptr, " @students", "carol", {"users"}, true},
      {" @staff", " bob", "bob", {"staff"}, false},  // #EXCLUDE wins
      {" bob", " @staff", "bob", {"staff"}, false},
      {" @staff", " bob", "dave", {"staff"}, true},
      {" @staff", " @nobody-here", "dave", {"staff"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "include '" << (c.included ? c.included : "") << "' exclude '"
                 << (c.excluded ? c.excluded : "") << "' user " << c.user);
    Audience audience = Make(c.included, c.excluded);
    EXPECT_EQ(newsfile::IsFor(audience, c.user, c.groups), c.wanted);
  }
}

}  // namespace
