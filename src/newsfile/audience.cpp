// Reading #INCLUDE and #EXCLUDE lists and deciding for one user.
#include "newsfile/audience.h"

#include <algorithm>

#include "base/text.h"

namespace newsfile {

namespace {

bool IsSeparator(char c) {
  return c == ',' || base::IsSpace(c);
}

bool Contains(const std::vector<std::string>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

bool Names(const NameList& list, std::string_view userId, const std::vector<std::string>& groups) {
  // A user name is compared only with the listed users and a group only with the listed groups, so
  // "staff" does not match "@staff".
  if (Contains(list.Users, userId)) return true;
  return std::any_of(groups.begin(), groups.end(),
                     [&](const std::string& group) { return Contains(list.Groups, group); });
}

}  // namespace

bool AddNames(NameList& list, std::string_view argument) {
  // Names are collected here first, so that a bad one late in the argument leaves `list`
  // untouched.
  NameList added;
  size_t pos = 0;
  while (pos < argument.size()) {
    if (IsSeparator(argument[pos])) {
      ++pos;
      continue;
    }
    size_t end = pos;
    while (end < argument.size() && !IsSeparator(argument[end])) ++end;
    // Never empty, because `pos` is on a character that is no separator; name[0] is therefore
    // valid.
    std::string_view name = argument.substr(pos, end - pos);
    if (name[0] == '@') {
      if (name.size() == 1) return false;
      added.Groups.emplace_back(name.substr(1));
    } else {
      added.Users.emplace_back(name);
    }
    pos = end;
  }
  // Reached with no names when the argument is empty or all separators.
  if (added.Empty()) return false;
  // Appended, so several lines of one item add up.
  list.Users.insert(list.Users.end(), added.Users.begin(), added.Users.end());
  list.Groups.insert(list.Groups.end(), added.Groups.begin(), added.Groups.end());
  return true;
}

bool IsFor(const Audience& audience, std::string_view userId,
           const std::vector<std::string>& groups) {
  if (Names(audience.Excluded, userId, groups)) return false;
  return audience.Included.Empty() || Names(audience.Included, userId, groups);
}

}  // namespace newsfile
