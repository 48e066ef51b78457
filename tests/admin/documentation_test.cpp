// The usage text and the man page of avistor-admin name every option and
// subcommand (that the page formats without a warning is tested with the
// other man pages, in tests/CMakeLists.txt).
#include <gtest/gtest.h>

#include <string>

#include "admin/command_line.h"
#include "admin_test_support.h"
#include "support/test_files.h"

namespace {

const std::string kManPage = std::string(AVISTOR_SOURCE_DIR) + "/doc/avistor-admin.1";

std::string HelpText() {
  testing_support::RunResult r = admin_testing::RunAdmin({"--help"});
  EXPECT_EQ(r.ExitCode, 0);
  return r.Out;
}

TEST(AdminDocumentation, HelpAndManPageNameEveryOption) {
  std::string help = HelpText();
  std::string man = testing_support::ReadFile(kManPage);
  ASSERT_FALSE(man.empty());
  for (const std::string& name : admin::LongOptionNames()) {
    EXPECT_NE(help.find("--" + name), std::string::npos) << "help lacks --" << name;
    // groff wants the minus signs of an option escaped.
    std::string escaped;
    for (char c : "--" + name) escaped += c == '-' ? std::string("\\-") : std::string(1, c);
    EXPECT_NE(man.find(escaped), std::string::npos) << "man page lacks --" << name;
  }
  for (const char* sub : {"check", "preview", "report"}) {
    EXPECT_NE(help.find(std::string("avistor-admin ") + sub), std::string::npos) << sub;
    EXPECT_NE(man.find(std::string(".SS \"") + sub), std::string::npos) << sub;
  }
  for (const char* line : {"Usage:", "Exit status: 0"}) {
    EXPECT_NE(help.find(line), std::string::npos) << line;
  }
  // Every help line fits an 80-column terminal.
  std::size_t start = 0;
  while (start < help.size()) {
    std::size_t end = help.find('\n', start);
    EXPECT_LE(end - start, 80u) << help.substr(start, end - start);
    start = end + 1;
  }
}

}  // namespace
