// The system's account and group databases (passwd and group, through NSS):
// who belongs to which groups, and whether a name is known.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace platform {

// The names of the groups the account `user` belongs to: its primary group
// first, then its supplementary groups. Empty when no account has that name.
// A group that has no name in the group database is left out.
std::vector<std::string> GroupsOfUser(const std::string& user);

// Whether the passwd database has an account, or the group database a group,
// of that name.
bool UserExists(const std::string& name);
bool GroupExists(const std::string& name);

// The members of a group: the names its group entry lists and the accounts
// whose primary group it is (the group database does not list those).
struct GroupMembers {
  bool Found = false;  // a group of that name exists
  int Error = 0;       // errno of a failed look-up (then Found is false)
  std::vector<std::string> Names;
};
GroupMembers MembersOfGroup(const std::string& name);

// The user ID of the account `name`, if there is one.
std::optional<uid_t> UserIdOf(const std::string& name);

// The name of the account with user ID `uid`; empty when there is none.
std::string UserNameOf(uid_t uid);

}  // namespace platform
