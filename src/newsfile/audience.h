// Who an item is for: the user and group names of its #INCLUDE and #EXCLUDE
// lines, and the decision for one user.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace newsfile {

// Names as written, without the '@' of a group.
struct NameList {
  std::vector<std::string> Users;
  std::vector<std::string> Groups;

  bool Empty() const { return Users.empty() && Groups.empty(); }
  friend bool operator==(const NameList&, const NameList&) = default;
};

struct Audience {
  NameList Included;  // empty: everyone is included
  NameList Excluded;

  bool Everyone() const { return Included.Empty() && Excluded.Empty(); }
  friend bool operator==(const Audience&, const Audience&) = default;
};

// Adds the names of one #INCLUDE or #EXCLUDE argument to `list`: user names
// and @group names separated by commas and white space. False, with `list`
// unchanged, when the argument names no one or holds an '@' without a name.
bool AddNames(NameList& list, std::string_view argument);

// Whether an item with `audience` is for the user `userId` (compared exactly,
// case included) who belongs to the groups `groups`: some #INCLUDE names the
// user or one of the groups (or there is no #INCLUDE), and no #EXCLUDE does.
bool IsFor(const Audience& audience, std::string_view userId,
           const std::vector<std::string>& groups);

}  // namespace newsfile
