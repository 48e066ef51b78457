// Helpers shared by the tests of avistor-admin: running the built program,
// files owned by a user, and expected texts.
#pragma once

#include <pwd.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "support/process_runner.h"

namespace admin_testing {

// printf-style formatting for expected texts.
inline std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
inline std::string Format(const char* format, ...) {
  char buffer[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

// The lines of a text, without their line ends.
inline std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

inline testing_support::RunResult RunAdmin(std::vector<std::string> args,
                                           const std::string& workDir = "") {
  testing_support::RunOptions o;
  o.Program = AVISTOR_ADMIN_BINARY;
  o.Args = std::move(args);
  o.WorkDir = workDir;
  return testing_support::RunProgram(o);
}

// Writes a file and gives it to `owner`.
inline bool WriteOwnedFile(const std::string& path, const std::string& contents,
                           const std::string& owner) {
  testing_support::WriteFile(path, contents);
  struct passwd* pw = ::getpwnam(owner.c_str());
  return pw != nullptr && ::chown(path.c_str(), pw->pw_uid, pw->pw_gid) == 0;
}

}  // namespace admin_testing
