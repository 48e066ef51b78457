// The checker: each file is read for its bytes and then, as avistor reads it,
// for its items; all problems are printed in file and line order.
#include "admin/check.h"

#include <cstdio>
#include <string>

#include "admin/byte_checks.h"
#include "admin/diagnostics.h"
#include "admin/file_contents.h"

namespace admin {

int RunCheck(const AdminOptions& options) {
  DiagnosticList problems;
  for (std::size_t i = 0; i < options.Files.size(); ++i) {
    const std::string& file = options.Files[i];
    int index = static_cast<int>(i);
    std::string contents, error;
    if (!ReadRegularFile(file, contents, error)) {
      problems.Error(index, file, 0, "%s", error.c_str());
      continue;
    }
    CheckFileBytes(contents, index, file, problems);
  }
  WriteDiagnostics(stdout, problems.Sorted());
  bool failed = problems.Errors() > 0 || (options.Strict && problems.Warnings() > 0);
  return failed ? 1 : 0;
}

}  // namespace admin
