// Accounts for tests, made and removed with the shadow tools. Several test
// programs may run at once and the tools refuse to run while another holds
// the lock on the account files, so every call is retried for a while.
#include "support/test_accounts.h"

#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "support/process_runner.h"

namespace testing_support {

namespace {

// Runs a tool of /usr/sbin with `args`; its exit code.
int RunTool(const std::vector<std::string>& args) {
  RunOptions options;
  options.Program = "/usr/sbin/" + args[0];
  options.Argv0 = args[0];
  options.Args.assign(args.begin() + 1, args.end());
  return RunProgram(options).ExitCode;
}

void RunToolRetried(const std::vector<std::string>& args) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (RunTool(args) == 0) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  throw std::runtime_error(args[0] + " " + args.back() + " failed");
}

std::string UniqueName(const std::string& tag) {
  return "avt" + std::to_string(::getpid()) + tag;
}

}  // namespace

bool TestAccounts::Available() {
  return ::geteuid() == 0;
}

TestAccounts::~TestAccounts() {
  for (const std::string& user : users_) {
    for (int attempt = 0; attempt < 100 && RunTool({"userdel", user}) != 0; ++attempt) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  for (const std::string& group : groups_) {
    for (int attempt = 0; attempt < 100 && RunTool({"groupdel", group}) != 0; ++attempt) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
}

std::string TestAccounts::AddGroup(const std::string& tag) {
  std::string name = UniqueName(tag);
  RunToolRetried({"groupadd", name});
  groups_.push_back(name);
  return name;
}

std::string TestAccounts::AddUser(const std::string& tag, const std::string& primary,
                                  const std::vector<std::string>& others) {
  std::string name = UniqueName(tag);
  std::vector<std::string> args = {"useradd", "-M", "-N", "-s", "/usr/sbin/nologin", "-g", primary};
  if (!others.empty()) {
    std::string list;
    for (const std::string& group : others) list += (list.empty() ? "" : ",") + group;
    args.push_back("-G");
    args.push_back(list);
  }
  args.push_back(name);
  RunToolRetried(args);
  users_.push_back(name);
  return name;
}

}  // namespace testing_support
