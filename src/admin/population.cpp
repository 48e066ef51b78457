// The group, passwd and directory look-ups behind a report's population.
#include "admin/population.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>

#include "base/format.h"
#include "platform/accounts.h"

namespace admin {

namespace {

// Builds user name lists from three sources and hands each back as a Population, sorted and
// without duplicates through SortUnique. Ok is set last, so an early return leaves it false with
// the reason in Error. For the directory source, ListRecords comes first and OwnerPopulation then
// reduces its listing to names.
void SortUnique(std::vector<std::string>& names) {
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
}

bool IsWhiteSpace(char c) {
  // The range from tab to carriage return covers codes 9 to 13, and the test does not depend on
  // the locale that the program sets.
  return c == ' ' || (c >= '\t' && c <= '\r');
}

constexpr std::string_view kRecordSuffix = ".nws";

bool IsRecordName(std::string_view name) {
  // The strict comparison refuses a file named just ".nws", which would leave no user ID in front.
  return name.size() > kRecordSuffix.size() &&
         name.substr(name.size() - kRecordSuffix.size()) == kRecordSuffix;
}

}  // namespace

Population GroupPopulation(const std::string& group) {
  Population result;
  platform::GroupMembers members = platform::MembersOfGroup(group);
  if (!members.Found) {
    // An Error of 0 means that the look-up itself worked but found no such group.
    result.Error = members.Error != 0 ? base::Format("cannot look up group '%s': %s", group.c_str(),
                                                     std::strerror(members.Error))
                                      : base::Format("no group named '%s'", group.c_str());
    return result;
  }
  result.Names = std::move(members.Names);
  SortUnique(result.Names);
  result.Ok = true;
  return result;
}

Population UserListPopulation(const std::string& path) {
  Population result;
  std::ifstream in(path);
  if (!in) {
    result.Error =
        base::Format("cannot open user list '%s': %s", path.c_str(), std::strerror(errno));
    return result;
  }
  std::string line;
  while (std::getline(in, line)) {
    while (!line.empty() && IsWhiteSpace(line.back())) line.pop_back();
    std::size_t first = 0;
    while (first < line.size() && IsWhiteSpace(line[first])) ++first;
    // Blanks inside a name stay: "  ann lee \r" gives "ann lee".
    if (first < line.size()) result.Names.push_back(line.substr(first));
  }
  // Reaching the end of the file also ends the loop in a failed state, so only bad() tells a read
  // error from a normal end.
  if (in.bad()) {
    result.Error = base::Format("cannot read user list '%s'", path.c_str());
    return result;
  }
  SortUnique(result.Names);
  result.Ok = true;
  return result;
}

RecordListing ListRecords(const std::string& dir) {
  RecordListing result;
  int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* stream = dirFd >= 0 ? ::fdopendir(dirFd) : nullptr;
  if (stream == nullptr) {
    result.Error =
        base::Format("cannot list directory '%s': %s", dir.c_str(), std::strerror(errno));
    // Here fdopendir failed and did not take over the descriptor. After a success the stream owns
    // it, and closedir closes both. The message is formed before this close, which could change
    // errno.
    if (dirFd >= 0) ::close(dirFd);
    return result;
  }
  while (struct dirent* entry = ::readdir(stream)) {
    std::string name = entry->d_name;
    if (!IsRecordName(name)) continue;
    struct stat st;
    // Looking the name up relative to the open directory keeps the check in the directory being
    // listed, even if its path is renamed meanwhile. A record deleted since readdir ends up in
    // Skipped.
    if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      result.Skipped.push_back(name + ": " + std::strerror(errno));
      continue;
    }
    if (!S_ISREG(st.st_mode)) {
      result.Skipped.push_back(name + (S_ISLNK(st.st_mode) ? ": a symbolic link, not followed"
                                                           : ": not a regular file"));
      continue;
    }
    RecordOwner record;
    record.FileName = name;
    record.OwnerUid = st.st_uid;
    record.Owner = platform::UserNameOf(st.st_uid);
    result.Records.push_back(std::move(record));
  }
  ::closedir(stream);
  // readdir promises no order; sorting makes the listing repeatable.
  std::sort(result.Records.begin(), result.Records.end(),
            [](const RecordOwner& a, const RecordOwner& b) { return a.FileName < b.FileName; });
  std::sort(result.Skipped.begin(), result.Skipped.end());
  result.Ok = true;
  return result;
}

long RecordOwnerOf(const std::string& userName) {
  std::optional<uid_t> uid = platform::UserIdOf(userName);
  return uid ? static_cast<long>(*uid) : 0;
}

Population OwnerPopulation(const RecordListing& listing) {
  Population result;
  for (const RecordOwner& record : listing.Records) {
    // An owner without an account has no name to report on; the record itself stays in the listing
    // for the caller to mention.
    if (!record.Owner.empty()) result.Names.push_back(record.Owner);
  }
  SortUnique(result.Names);
  result.Ok = true;
  return result;
}

}  // namespace admin
