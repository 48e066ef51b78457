// Account and group look-ups with the reentrant NSS calls; their buffers
// grow until the entry fits.
#include "platform/accounts.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace platform {

namespace {

constexpr size_t kFirstBufferSize = 1024;
constexpr size_t kLargestBufferSize = 1 << 20;
// Far beyond the kernel's limit on supplementary groups (65536).
constexpr size_t kMostGroups = 1 << 17;

// Runs a get*_r look-up, enlarging its buffer on ERANGE; true when found.
template <typename Entry, typename Lookup>
bool LookUp(Entry& entry, std::vector<char>& buffer, Lookup lookup) {
  // Each look-up starts again at 1024 bytes, even with a buffer used before. The entry's strings
  // point into this buffer, so they last only until its next use.
  buffer.resize(kFirstBufferSize);
  for (;;) {
    Entry* found = nullptr;
    int error = lookup(&entry, buffer.data(), buffer.size(), &found);
    // Ten doublings lead from 1024 bytes to the largest size; an ERANGE at that size ends the loop
    // as not found.
    if (error == ERANGE && buffer.size() < kLargestBufferSize) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    // A missing entry gives error 0 with a null `found`, so both are tested; the caller cannot
    // tell a failure from an absence.
    return error == 0 && found != nullptr;
  }
}

bool FindUser(const std::string& name, passwd& entry, std::vector<char>& buffer) {
  return LookUp(entry, buffer, [&](passwd* e, char* b, size_t n, passwd** r) {
    return getpwnam_r(name.c_str(), e, b, n, r);
  });
}

}  // namespace

std::vector<std::string> GroupsOfUser(const std::string& user) {
  passwd account{};
  std::vector<char> buffer;
  if (!FindUser(user, account, buffer)) return {};
  // Copied out now, because the group look-ups below reuse the buffer that holds the account's
  // strings.
  const gid_t primary = account.pw_gid;

  std::vector<gid_t> ids(16);
  for (;;) {
    int count = static_cast<int>(ids.size());
    if (getgrouplist(user.c_str(), primary, ids.data(), &count) >= 0) {
      ids.resize(static_cast<size_t>(count));
      break;
    }
    // Too small: count now holds the number needed.
    if (ids.size() >= kMostGroups) return {};
    // With 16 slots and 40 groups this gives 40; the doubling makes the list grow even if `count`
    // is no larger than before.
    ids.resize(std::max(static_cast<size_t>(count), ids.size() * 2));
  }
  // getgrouplist puts the primary group in the list; keep it first.
  auto at = std::find(ids.begin(), ids.end(), primary);
  // Moves the primary group to the front and keeps the order of the rest: 5, 7, 100, 9 with
  // primary 100 becomes 100, 5, 7, 9.
  if (at != ids.end()) std::rotate(ids.begin(), at, at + 1);

  std::vector<std::string> names;
  for (gid_t id : ids) {
    group entry{};
    if (!LookUp(entry, buffer, [&](group* e, char* b, size_t n, group** r) {
          return getgrgid_r(id, e, b, n, r);
        })) {
      continue;
    }
    // Two group IDs may share one name; it is listed once, at its first place.
    if (std::find(names.begin(), names.end(), entry.gr_name) == names.end()) {
      names.emplace_back(entry.gr_name);
    }
  }
  return names;
}

bool UserExists(const std::string& name) {
  passwd entry{};
  std::vector<char> buffer;
  return FindUser(name, entry, buffer);
}

bool GroupExists(const std::string& name) {
  group entry{};
  std::vector<char> buffer;
  return LookUp(entry, buffer, [&](group* e, char* b, size_t n, group** r) {
    return getgrnam_r(name.c_str(), e, b, n, r);
  });
}

// Runs its own enlarging loop instead of LookUp, which would fold a failed look-up and an absent
// group into one false.
GroupMembers MembersOfGroup(const std::string& name) {
  GroupMembers result;
  group entry{};
  std::vector<char> buffer(kFirstBufferSize);
  for (;;) {
    group* found = nullptr;
    int error = getgrnam_r(name.c_str(), &entry, buffer.data(), buffer.size(), &found);
    if (error == ERANGE && buffer.size() < kLargestBufferSize) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    // An ERANGE at the largest buffer size also ends here and is reported as the error.
    if (error != 0) {
      result.Error = error;
      return result;
    }
    if (found == nullptr) return result;
    break;
  }
  result.Found = true;
  for (char** member = entry.gr_mem; member != nullptr && *member != nullptr; ++member) {
    result.Names.emplace_back(*member);
  }
  const gid_t gid = entry.gr_gid;
  ::setpwent();
  // Walks the whole passwd database through the process-wide getpwent position, so nothing else
  // may use that position meanwhile. An account that is both listed in the group and has it as
  // primary group appears twice in Names.
  while (passwd* account = ::getpwent()) {
    if (account->pw_gid == gid) result.Names.emplace_back(account->pw_name);
  }
  ::endpwent();
  return result;
}

std::optional<uid_t> UserIdOf(const std::string& name) {
  passwd entry{};
  std::vector<char> buffer;
  // A failed look-up gives no ID either, just as an unknown name does.
  if (!FindUser(name, entry, buffer)) return std::nullopt;
  return entry.pw_uid;
}

std::string UserNameOf(uid_t uid) {
  passwd entry{};
  std::vector<char> buffer;
  if (!LookUp(entry, buffer, [&](passwd* e, char* b, size_t n, passwd** r) {
        return getpwuid_r(uid, e, b, n, r);
      })) {
    return std::string();
  }
  // The return value copies the name before `buffer`, which holds its characters, is destroyed.
  return entry.pw_name;
}

}  // namespace platform
