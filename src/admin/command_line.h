// The command line of avistor-admin: a subcommand, its options (getopt_long)
// and the news data files.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "base/calendar_date.h"

namespace admin {

enum class Subcommand { kNone, kCheck, kPreview, kReport };

struct AdminOptions {
  Subcommand Command = Subcommand::kNone;
  bool Help = false;
  bool Version = false;

  bool Quiet = false;   // check: the problems only, no summary
  bool Strict = false;  // check: warnings count as errors
  // check, preview, report: the day to judge by instead of today.
  std::optional<base::CalendarDate> Date;

  std::string User;      // preview: whose next login
  std::string UsersDir;  // preview, report: the directory of the user data files
  std::string Group;     // report: the population is this group
  std::string UserList;  // report: the population is the names in this file
  bool Csv = false;      // report: CSV instead of a text table
  std::string Missing;   // report: list who has not seen or acknowledged this item

  // avistor's own options, given by their long names and kept as the
  // arguments avistor takes ("/B", "/PText", ...), so that they mean here
  // exactly what they mean there.
  std::vector<std::string> AvistorArguments;

  std::vector<std::string> Files;
};

struct ParseResult {
  bool Ok = false;
  std::string Error;  // for a usage error: what was wrong
  AdminOptions Options;
};

// Reads argv. A usage error is reported back, not printed.
ParseResult ParseCommandLine(int argc, char** argv);

// The long name of every option, for the checks that the help and the man
// page name them all.
std::vector<std::string> LongOptionNames();

void WriteHelp(std::FILE* stream);
void WriteVersion(std::FILE* stream);

}  // namespace admin
