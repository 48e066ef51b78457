// Parsing the command line with getopt_long. One table holds every option and
// the subcommands it belongs to, so that an option of another subcommand is
// named as such instead of being "unrecognized".
#include "admin/command_line.h"

#include <getopt.h>

#include <cstring>

#include "avistor_version.h"
#include "base/format.h"

namespace admin {

namespace {

// Turns argv into an AdminOptions in one pass. The first word picks the subcommand and its bit,
// getopt_long walks the rest, and each code it returns is looked up again in kOptions so that the
// option's subcommand mask can be tested against that bit. Plain settings go to fields of their
// own, while avistor's options are rebuilt as slash arguments in the order given. Rules that need
// the whole command line, such as required options, are checked after the loop. A usage error
// comes back in ParseResult::Error with Ok still false; only the two Write functions print.
constexpr unsigned kCheck = 1u << 0;
constexpr unsigned kPreview = 1u << 1;
constexpr unsigned kReport = 1u << 2;
constexpr unsigned kAll = kCheck | kPreview | kReport;

// avistor keeps its settings in buffers of 256 characters.
constexpr std::size_t kAvistorTextLimit = 255;

// An option with a short form has its letter as code, so -q and --quiet reach the same case. The
// long-only ones start at 256, above every character value, and so cannot collide with a letter or
// with getopt_long's '?' and ':'.
enum OptionCode : int {
  kOptHelp = 'h',
  kOptVersion = 'V',
  kOptQuiet = 'q',
  kOptUser = 'u',
  kOptUsers = 'd',
  kOptGroup = 'g',
  kOptUserList = 'l',
  kOptMissing = 'm',
  kOptBatch = 'B',
  kOptIgnoreRecord = 'I',
  kOptPrompt = 'P',
  kOptResponses = 'R',
  kOptUniversal = 'K',
  kOptMaxUserId = 'S',
  kOptStrict = 256,
  kOptDate,
  kOptCsv,
};

struct LongOption {
  const char* Name;
  int HasArgument;
  int Code;
  unsigned Subcommands;
};

// A new option needs more than its row: a case in ParseCommandLine, or it is accepted and ignored;
// its letter in kShortOptions if it has one; and its text in WriteHelp, which is not built from
// this table.
constexpr LongOption kOptions[] = {
    {"help", no_argument, kOptHelp, kAll},
    {"version", no_argument, kOptVersion, kAll},
    {"quiet", no_argument, kOptQuiet, kCheck},
    {"strict", no_argument, kOptStrict, kCheck},
    {"date", required_argument, kOptDate, kAll},
    {"user", required_argument, kOptUser, kPreview},
    {"users", required_argument, kOptUsers, kPreview | kReport},
    {"group", required_argument, kOptGroup, kReport},
    {"user-list", required_argument, kOptUserList, kReport},
    {"csv", no_argument, kOptCsv, kReport},
    {"missing", required_argument, kOptMissing, kReport},
    {"batch", no_argument, kOptBatch, kPreview},
    {"ignore-record", no_argument, kOptIgnoreRecord, kPreview},
    {"prompt", required_argument, kOptPrompt, kPreview},
    {"responses", required_argument, kOptResponses, kPreview},
    {"universal-response", required_argument, kOptUniversal, kPreview},
    {"max-user-id-length", required_argument, kOptMaxUserId, kPreview | kReport},
};

// Leading ':' so that a missing argument is told apart from an unknown option.
constexpr const char* kShortOptions = ":hVqu:d:g:l:m:BIP:R:K:S:";

// Takes both the codes getopt_long returns and the value it leaves in optopt, so a code without a
// row gives null and callers must test for it.
const LongOption* FindLongOption(int code) {
  for (const LongOption& entry : kOptions) {
    if (entry.Code == code) return &entry;
  }
  return nullptr;
}

struct SubcommandName {
  const char* Name;
  Subcommand Command;
  unsigned Bit;
};

constexpr SubcommandName kSubcommands[] = {
    {"check", Subcommand::kCheck, kCheck},
    {"preview", Subcommand::kPreview, kPreview},
    {"report", Subcommand::kReport, kReport},
};

// Stricter than std::stoi, which would accept leading spaces, a sign or trailing text, and would
// throw on an empty string.
bool AllDigits(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Starts from a fresh ParseResult, so options gathered before the error are dropped and Ok stays
// false.
ParseResult Fail(std::string error) {
  ParseResult result;
  result.Error = std::move(error);
  return result;
}

// The avistor argument for a text option, or an error when avistor could not
// hold the text.
bool AddAvistorText(AdminOptions& options, char letter, const char* name, const char* text,
                    std::string& error) {
  // The limit counts the text alone, without the slash and letter: 255 characters pass, 256 do
  // not.
  if (std::strlen(text) > kAvistorTextLimit) {
    error = base::Format("the text of --%s is longer than %zu characters", name, kAvistorTextLimit);
    return false;
  }
  // Letter and text are joined without a separator: 'P' with "Read?" becomes "/PRead?".
  options.AvistorArguments.push_back(std::string("/") + letter + text);
  return true;
}

}  // namespace

ParseResult ParseCommandLine(int argc, char** argv) {
  ParseResult result;
  AdminOptions& options = result.Options;
  if (argc < 2) return Fail("no subcommand given");

  // Before the subcommand only --help and --version are allowed.
  std::string first = argv[1];
  // Returns at once, so whatever follows on the command line is not looked at.
  if (first == "--help" || first == "-h") {
    options.Help = true;
    result.Ok = true;
    return result;
  }
  if (first == "--version" || first == "-V") {
    options.Version = true;
    result.Ok = true;
    return result;
  }
  // Every subcommand has a non-zero bit, so 0 can stand for "no match" after the loop.
  unsigned bit = 0;
  for (const SubcommandName& sub : kSubcommands) {
    if (first == sub.Name) {
      options.Command = sub.Command;
      bit = sub.Bit;
    }
  }
  if (bit == 0) {
    // Tells a misplaced option, as in "--quiet check", apart from a mistyped subcommand.
    if (!first.empty() && first[0] == '-') {
      return Fail(base::Format("option '%s' comes before a subcommand", first.c_str()));
    }
    return Fail(base::Format("unknown subcommand '%s'", first.c_str()));
  }

  std::vector<struct option> longOptions;
  for (const LongOption& entry : kOptions) {
    // With a null flag pointer getopt_long returns the code itself instead of storing it in a
    // variable.
    longOptions.push_back({entry.Name, entry.HasArgument, nullptr, entry.Code});
  }
  // getopt_long takes no count; the all-zero row is what ends its search.
  longOptions.push_back({nullptr, 0, nullptr, 0});

  // The subcommand takes argument 0's place for getopt_long.
  int subArgc = argc - 1;
  char** subArgv = argv + 1;
  optind = 0;  // 0 also makes glibc forget the state of an earlier parse
  // Keeps getopt_long from writing its own messages to standard error, since errors are reported
  // back to the caller.
  opterr = 0;
  std::string error;
  for (;;) {
    int index = -1;
    int code = ::getopt_long(subArgc, subArgv, kShortOptions, longOptions.data(), &index);
    if (code == -1) break;
    // After a long option optind has already moved past its word, so the word to quote is one
    // back.
    const char* arg = subArgv[optind - 1];
    if (code == '?') {
      // glibc leaves optopt at 0 for a long name it does not know; then there is no letter to show
      // and the word itself is quoted.
      if (optopt != 0) return Fail(base::Format("invalid option -- '%c'", optopt));
      return Fail(base::Format("unrecognized option '%s'", arg));
    }
    if (code == ':') {
      const LongOption* entry = FindLongOption(optopt);
      // optopt holds the option's code here. The message follows the form that was typed: "--user"
      // is named in full, "-u" by its letter. Codes from 256 up can only come from a long option,
      // so they never reach the '%c' below.
      if (entry != nullptr && std::strncmp(arg, "--", 2) == 0) {
        return Fail(base::Format("option '--%s' requires an argument", entry->Name));
      }
      return Fail(base::Format("option requires an argument -- '%c'", optopt));
    }
    const LongOption* entry = FindLongOption(code);
    if (entry == nullptr) return Fail(base::Format("unrecognized option '%s'", arg));
    // For "check --user=x" the mask is kPreview (2) and the bit kCheck (1); they share nothing, so
    // the option is refused. The message gives the long name even when the short one was typed.
    if ((entry->Subcommands & bit) == 0) {
      return Fail(base::Format("option '--%s' does not apply to %s", entry->Name, first.c_str()));
    }
    switch (code) {
      case kOptHelp:
        options.Help = true;
        break;
      case kOptVersion:
        options.Version = true;
        break;
      case kOptQuiet:
        options.Quiet = true;
        break;
      case kOptStrict:
        options.Strict = true;
        break;
      case kOptDate:
        options.Date = base::ParseIsoDate(optarg);
        if (!options.Date) {
          return Fail(base::Format("invalid date '%s' (expected YYYY-MM-DD)", optarg));
        }
        break;
      case kOptUser:
        // A repeated option overwrites the field, so the last one counts; entries in
        // AvistorArguments pile up instead, in the order typed.
        options.User = optarg;
        break;
      case kOptUsers:
        options.UsersDir = optarg;
        break;
      case kOptGroup:
        options.Group = optarg;
        break;
      case kOptUserList:
        options.UserList = optarg;
        break;
      case kOptCsv:
        options.Csv = true;
        break;
      case kOptMissing:
        options.Missing = optarg;
        break;
      case kOptBatch:
        options.AvistorArguments.push_back("/B");
        break;
      case kOptIgnoreRecord:
        options.AvistorArguments.push_back("/I");
        break;
      case kOptPrompt:
        if (!AddAvistorText(options, 'P', "prompt", optarg, error)) return Fail(error);
        break;
      case kOptResponses:
        if (!AddAvistorText(options, 'R', "responses", optarg, error)) return Fail(error);
        break;
      case kOptUniversal:
        if (!AddAvistorText(options, 'K', "universal-response", optarg, error)) {
          return Fail(error);
        }
        break;
      case kOptMaxUserId: {
        std::string value = optarg;
        // The order of the tests matters: digits only and at most three of them, so std::stoi can
        // neither throw nor overflow. "0" and "256" then fail the range, while "008" passes and is
        // handed on unchanged as "/S008".
        if (!AllDigits(value) || value.size() > 3 || std::stoi(value) < 1 ||
            std::stoi(value) > static_cast<int>(kAvistorTextLimit)) {
          return Fail(base::Format("invalid user ID length '%s' (expected 1 to %zu)", optarg,
                                   kAvistorTextLimit));
        }
        options.AvistorArguments.push_back("/S" + value);
        break;
      }
    }
  }
  // Comes before the checks for required options and files, so "report --help" works without
  // --users. A bad option anywhere in the arguments parsed above has already failed by now.
  if (options.Help || options.Version) {
    result.Ok = true;
    return result;
  }
  // glibc moves the non-option words to the end while parsing, so "check a.txt --quiet" still
  // finds a.txt here, unless POSIXLY_CORRECT is set. Words after a bare "--" are files too.
  for (int i = optind; i < subArgc; ++i) options.Files.emplace_back(subArgv[i]);

  // Emptiness stands for "not given", so "--user=" is refused as well.
  if (options.Command == Subcommand::kPreview && options.User.empty()) {
    return Fail("preview needs --user NAME");
  }
  if (options.Command == Subcommand::kReport) {
    if (options.UsersDir.empty()) return Fail("report needs --users DIR");
    // Each of the two names the whole population, so there is no meaning for both at once.
    if (!options.Group.empty() && !options.UserList.empty()) {
      return Fail("--group and --user-list cannot be used together");
    }
  }
  if (options.Files.empty()) return Fail("no news data file given");
  result.Ok = true;
  return result;
}

std::vector<std::string> LongOptionNames() {
  std::vector<std::string> names;
  for (const LongOption& entry : kOptions) names.emplace_back(entry.Name);
  return names;
}

void WriteHelp(std::FILE* stream) {
  std::fputs(
      "Usage: avistor-admin check [OPTION]... FILE...\n"
      "  or:  avistor-admin preview --user=NAME [OPTION]... FILE...\n"
      "  or:  avistor-admin report --users=DIR [OPTION]... FILE...\n"
      "  or:  avistor-admin --help | --version\n"
      "Check AVISTOR news data files, show what a user will see at the next login,\n"
      "and report who has seen and acknowledged which news.\n"
      "\n"
      "check: print every problem of the files as FILE:LINE: error: MESSAGE or\n"
      "FILE:LINE: warning: MESSAGE, in file and line order, then a table of the items.\n"
      "  -q, --quiet            print the problems only, no table\n"
      "      --strict           let warnings count as errors for the exit status\n"
      "\n"
      "preview: show NAME's next login on standard output, page by page, without\n"
      "key waits or screen clears; nothing is recorded and nothing is logged.\n"
      "  -u, --user=NAME        the user whose login is shown\n"
      "  -d, --users=DIR        read NAME's user data file from DIR; without it the\n"
      "                         login of a user who has no user data file is shown\n"
      "  -B, --batch            avistor's /B: every item, no acknowledgements\n"
      "  -I, --ignore-record    avistor's /I: every item, as if nothing was seen\n"
      "  -P, --prompt=TEXT      avistor's /P: the default acknowledgement prompt\n"
      "  -R, --responses=LIST   avistor's /R: the default accepted responses\n"
      "  -K, --universal-response=TEXT  avistor's /K: the always accepted response\n"
      "  -S, --max-user-id-length=N     avistor's /S: the user ID's length in the\n"
      "                         user data file's name (also for report; default 8)\n"
      "\n"
      "report: for every item, how many users of the population have it in their\n"
      "user data file, how many of them are done with it, and who acknowledged it.\n"
      "  -d, --users=DIR        the directory of the user data files\n"
      "  -g, --group=GROUP      the population: GROUP's members, primary group included\n"
      "  -l, --user-list=FILE   the population: the names in FILE, one a line\n"
      "                         (without either: the owners of the records in DIR)\n"
      "  -m, --missing=ITEM     list the users who have not seen or not acknowledged\n"
      "                         ITEM, a composite ID or FILE:LINE, one a line\n"
      "      --csv              write CSV (RFC 4180) instead of a text table\n"
      "\n"
      "      --date=YYYY-MM-DD  judge expiry dates and recurrences by this day\n"
      "  -h, --help             show this help and exit\n"
      "  -V, --version          show the version and exit\n"
      "\n"
      "Exit status: 0 when no error was found (warnings allowed unless --strict),\n"
      "1 when problems or errors were found, 2 for a usage error.\n",
      stream);
}

void WriteVersion(std::FILE* stream) {
  std::fprintf(stream, "avistor-admin (AVISTOR) %s\n", version::kVersionText);
}

}  // namespace admin
