// A test fixture for the news and processed-list modules: each test owns the
// settings and the run's news state (reader, item list and record, wired as the
// run sequence wires them), gets a temporary directory with its own error log,
// and can capture trace output.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "debug/trace.h"
#include "driver/news_run.h"
#include "newsfile/item_list.h"
#include "newsfile/reader.h"
#include "proclist/processed_list.h"
#include "proclist/user_data_file.h"
#include "settings/run_settings.h"
#include "support/process_runner.h"

namespace news_testing {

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
    Settings.ProgramName = "AVISTOR";
    Settings.UserId = "TESTER";
    Settings.ErrorLogFileName = Dir + "/AVISTOR.log";
    debug::DebugLevel = 0;
    ResetNews();
  }

  void TearDown() override {
    News.reset();
    debug::DebugLevel = -1;
    testing_support::RemoveTree(Dir);
  }

  // A fresh run: new reader, item list and record.
  void ResetNews() {
    News.reset();
    News = std::make_unique<driver::NewsRun>(Settings, Today);
  }

  newsfile::NewsReader& Reader() { return News->Reader; }
  std::vector<newsfile::NewsItem>& DueItems() { return News->Items.Items; }
  newsfile::ItemList& List() { return News->Items; }
  proclist::Record& Record() { return News->Record; }

  // What the run sequence does with one file and with one finished item.
  void ReadNewsFile(const std::string& path) { driver::ReadNewsFile(*News, path); }
  void AddNewsData(newsfile::NewsItem item) { driver::OfferItem(*News, item); }

  void GetProcessedList(const std::string& fileName) {
    proclist::GetProcessedList(Record(), fileName, Settings);
  }
  void PutProcessedList(const std::string& fileName) {
    proclist::PutProcessedList(Record(), fileName, Settings);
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
  std::vector<std::vector<std::string>> ItemLines() {
    std::vector<std::vector<std::string>> items;
    for (const newsfile::NewsItem& item : DueItems()) items.push_back(item.Lines);
    return items;
  }

  settings::RunSettings Settings;
  // The run's date; ResetNews starts a run on it.
  base::CalendarDate Today{2027, 3, 5};
  std::unique_ptr<driver::NewsRun> News;
  std::string Dir;
};

}  // namespace news_testing
