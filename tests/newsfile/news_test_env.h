// A test fixture for the news and processed-list modules: resets the
// process-wide state they share, gives each test a temporary directory with
// its own error log, and captures trace output.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "debug/trace.h"
#include "newsfile/item_list.h"
#include "newsfile/reader.h"
#include "proclist/processed_list.h"
#include "settings/run_settings.h"
#include "support/process_runner.h"

namespace news_testing {

inline void ResetNewsState() {
  proclist::ReleaseProcessedList();
  newsfile::ReleaseNewsLineBuffer();
  newsfile::ReleaseNewsItemList();
}

inline std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

inline size_t CountOf(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1)) ++n;
  return n;
}

class NewsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Dir = testing_support::MakeTempDir();
    settings::Settings = settings::RunSettings();
    settings::Settings.ProgramName = "AVISTOR";
    settings::Settings.UserId = "TESTER";
    settings::Settings.ErrorLogFileName = Dir + "/AVISTOR.log";
    debug::DebugLevel = 0;
    ResetNewsState();
    newsfile::PrepareDirectiveTable();
  }

  void TearDown() override {
    ResetNewsState();
    debug::DebugLevel = -1;
    settings::Settings = settings::RunSettings();
    testing_support::RemoveTree(Dir);
  }

  std::string PathOf(const std::string& name) const { return Dir + "/" + name; }

  std::string Write(const std::string& name, const std::string& contents) const {
    testing_support::WriteFile(PathOf(name), contents);
    return PathOf(name);
  }

  std::string ErrorLog() const { return testing_support::ReadFile(PathOf("AVISTOR.log")); }

  // Runs `action` at debug level `level` and returns what it traced.
  template <class Action>
  std::string Traced(short level, Action action) {
    debug::DebugLevel = level;
    ::testing::internal::CaptureStderr();
    action();
    std::string text = ::testing::internal::GetCapturedStderr();
    debug::DebugLevel = 0;
    return text;
  }

  // The text lines of every item in the news item list.
  static std::vector<std::vector<std::string>> ItemLines() {
    std::vector<std::vector<std::string>> items;
    for (const newsfile::NewsItem& item : newsfile::NewsItemList) items.push_back(item.Lines);
    return items;
  }

  std::string Dir;
};

}  // namespace news_testing
