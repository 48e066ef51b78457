// The users a report is about: the members of a group, the names in a list
// file, or the owners of the records in the user data directory.
#pragma once

#include <string>
#include <vector>

namespace admin {

// A list of user names, or the reason why there is none.
struct Population {
  bool Ok = false;
  std::string Error;
  std::vector<std::string> Names;  // sorted, each name once
};

// The group's members from the group database and every account whose
// primary group it is, from the passwd database.
Population GroupPopulation(const std::string& group);

// One name a line; blank lines are skipped and a line's trailing white space
// (a CR LF line end included) is not part of the name.
Population UserListPopulation(const std::string& path);

// A record of the user data directory and whom it belongs to.
struct RecordOwner {
  std::string FileName;  // the name in the directory, "<user ID>.nws"
  std::string Owner;     // the owner's login name; empty when the owner has no account
  unsigned OwnerUid = 0;
};

// The records of `dir` (entries named "*.nws" that are regular files, links
// not followed) with their owners, sorted by file name. Entries that are no
// regular files are listed in `skipped` with the reason.
struct RecordListing {
  bool Ok = false;
  std::string Error;
  std::vector<RecordOwner> Records;
  std::vector<std::string> Skipped;  // "NAME: REASON"
};

RecordListing ListRecords(const std::string& dir);

// The account whose user data files are that user's: its user ID, or 0 for a
// name that names no account (then only root's files are trusted), as
// RunSettings::RecordOwner wants it.
long RecordOwnerOf(const std::string& userName);

// The population of the records' owners: every owner that has an account, once.
Population OwnerPopulation(const RecordListing& listing);

}  // namespace admin
