// The system's account and group databases (passwd and group, through NSS):
// who belongs to which groups, and whether a name is known.
#pragma once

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

}  // namespace platform
