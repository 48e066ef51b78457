// Helpers shared by the tests of avistor-admin: running the built program and
// real accounts and groups that a test creates and removes.
#pragma once

#include <pwd.h>
#include <unistd.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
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

// Runs a shell command; the account tools refuse to work while another one
// holds the lock on the passwd files (other test processes run at the same
// time), so a failure is tried again a few times.
inline bool ShellWithRetry(const std::string& command) {
  for (int attempt = 0; attempt < 20; ++attempt) {
    if (std::system(command.c_str()) == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

// Accounts and groups with names unique to this process, removed by the
// destructor (or by Remove) in reverse order of creation.
class TestAccounts {
 public:
  TestAccounts() : tag_("av" + std::to_string(::getpid())) {}
  ~TestAccounts() { Remove(); }
  TestAccounts(const TestAccounts&) = delete;
  TestAccounts& operator=(const TestAccounts&) = delete;

  // The full name of a short name: unique to this process, at most 32 characters.
  std::string Name(const std::string& shortName) const { return tag_ + shortName; }

  bool AddGroup(const std::string& shortName) {
    if (!ShellWithRetry("groupadd " + Name(shortName))) return false;
    groups_.push_back(Name(shortName));
    return true;
  }

  // A user with `primary` as primary group and `secondary` (comma-separated
  // short names, may be empty) as further groups.
  bool AddUser(const std::string& shortName, const std::string& primary,
               const std::string& secondary = "") {
    std::string command = "useradd -M -N -s /usr/sbin/nologin -g " + Name(primary);
    if (!secondary.empty()) {
      std::string list;
      for (std::size_t start = 0; start <= secondary.size();) {
        std::size_t comma = secondary.find(',', start);
        if (comma == std::string::npos) comma = secondary.size();
        if (!list.empty()) list += ',';
        list += Name(secondary.substr(start, comma - start));
        start = comma + 1;
      }
      command += " -G " + list;
    }
    if (!ShellWithRetry(command + " " + Name(shortName))) return false;
    users_.push_back(Name(shortName));
    return true;
  }

  void Remove() {
    for (auto it = users_.rbegin(); it != users_.rend(); ++it) {
      ShellWithRetry("userdel " + *it + " 2>/dev/null");
    }
    for (auto it = groups_.rbegin(); it != groups_.rend(); ++it) {
      ShellWithRetry("groupdel " + *it + " 2>/dev/null");
    }
    users_.clear();
    groups_.clear();
  }

 private:
  std::string tag_;
  std::vector<std::string> users_;
  std::vector<std::string> groups_;
};

}  // namespace admin_testing
