// Real accounts and groups for tests that need them: made with groupadd and
// useradd (the tests run as root), removed again when the object goes away.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

class TestAccounts {
 public:
  TestAccounts() = default;
  TestAccounts(const TestAccounts&) = delete;
  TestAccounts& operator=(const TestAccounts&) = delete;
  ~TestAccounts();

  // Whether accounts can be made here (the process runs as root).
  static bool Available();

  // Makes a group and returns its name: `tag` made unique to this process.
  std::string AddGroup(const std::string& tag);
  // Makes an account without a home directory whose primary group is
  // `primary` and which also belongs to `others`; returns its name.
  std::string AddUser(const std::string& tag, const std::string& primary,
                      const std::vector<std::string>& others = {});

 private:
  std::vector<std::string> users_;
  std::vector<std::string> groups_;
};

}  // namespace testing_support
