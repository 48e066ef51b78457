// Dispatch from the command line to the subcommand, and the one place that
// turns a usage error into its message and exit status 2.
#include "admin/program.h"

#include <clocale>
#include <cstdio>

#include "admin/check.h"
#include "admin/command_line.h"
#include "admin/preview.h"
#include "admin/report.h"

namespace admin {

namespace {

constexpr int kExitUsage = 2;

}  // namespace

int Main(int argc, char** argv) {
  // As avistor does: the line input and the response comparison follow the
  // character set of the environment's locale.
  std::setlocale(LC_CTYPE, "");
  ParseResult parsed = ParseCommandLine(argc, argv);
  if (!parsed.Ok) {
    std::fprintf(stderr, "avistor-admin: %s\nTry 'avistor-admin --help' for more information.\n",
                 parsed.Error.c_str());
    return kExitUsage;
  }
  const AdminOptions& options = parsed.Options;
  if (options.Help) {
    WriteHelp(stdout);
    return 0;
  }
  if (options.Version) {
    WriteVersion(stdout);
    return 0;
  }
  switch (options.Command) {
    case Subcommand::kCheck:
      return RunCheck(options);
    case Subcommand::kPreview:
      return RunPreview(options);
    case Subcommand::kReport:
      return RunReport(options);
    case Subcommand::kNone:
      break;
  }
  return kExitUsage;
}

}  // namespace admin
