// The checker: each file is read for its bytes and then with avistor's own
// reader and builder for its items; the builder's error reports are diverted
// into the problem list with their lines, and the items are checked for what
// avistor accepts but an administrator most likely did not mean.
#include "admin/check.h"

#include <cstdio>
#include <map>
#include <string>

#include "admin/byte_checks.h"
#include "admin/diagnostics.h"
#include "admin/file_contents.h"
#include "admin/news_items.h"
#include "admin/responses.h"
#include "admin/table.h"
#include "base/format.h"
#include "present/acknowledgement.h"
#include "settings/run_settings.h"

namespace admin {

namespace {

const std::string& ResponsesOf(const newsfile::NewsItem& item, const settings::RunSettings& run) {
  return item.Response ? *item.Response : run.PromptResponse;
}

void CheckItems(const NewsItems& news, const settings::RunSettings& run, DiagnosticList& out) {
  std::map<std::uint32_t, const FileItem*> firstWithId;
  for (const FileItem& entry : news.Items) {
    const newsfile::NewsItem& item = entry.Item;
    const std::string& file = news.Files[static_cast<std::size_t>(entry.FileIndex)];
    long line = item.FirstLine;
    if (item.Lines.empty()) {
      out.Warning(entry.FileIndex, file, line, "item has no text line and is never shown");
    }
    if (item.AckRequired == 1) {
      // The universal response is a setting of the login script, not of the item.
      if (!HasTypeableResponse(present::BuildResponseTable(ResponsesOf(item, run), ""))) {
        out.Warning(entry.FileIndex, file, line,
                    "#ACK item has no response that can be typed (responses '%s')",
                    ResponsesOf(item, run).c_str());
      }
    }
    if (IsRecorded(item)) {
      auto [first, added] = firstWithId.emplace(CompositeIdOf(item), &entry);
      if (!added) {
        out.Warning(entry.FileIndex, file, line,
                    "item has the composite ID %lu of the item at %s; a user's record counts "
                    "both as one message",
                    static_cast<unsigned long>(CompositeIdOf(item)),
                    WhereOf(news, *first->second).c_str());
      }
    }
  }
}

std::string SummaryTable(const NewsItems& news, const settings::RunSettings& run) {
  std::vector<TableColumn> columns = {
      {"WHERE", 8, false}, {"ID", 6, true},   {"CID", 10, true},
      {"COUNT", 6, true},  {"ACK", 5, false}, {"TEXT", 12, false},
  };
  std::vector<TableRow> rows;
  for (const FileItem& entry : news.Items) {
    const newsfile::NewsItem& item = entry.Item;
    std::string cid =
        item.ID < 0 ? "-" : base::Format("%lu", static_cast<unsigned long>(CompositeIdOf(item)));
    std::string ack = item.AckRequired == 1 ? "yes: " + ResponsesOf(item, run) : "no";
    rows.push_back({WhereOf(news, entry), base::Format("%hd", item.ID), cid,
                    base::Format("%hd", item.Count), ack,
                    item.Lines.empty() ? std::string() : item.Lines.front()});
  }
  return FormatTable(columns, rows, kScreenColumns);
}

}  // namespace

int RunCheck(const AdminOptions& options) {
  DiagnosticList problems;
  NewsItems news;
  newsfile::NewsReader reader;
  // avistor's settings for a normal login: acknowledgements asked for.
  settings::RunSettings run;
  run.ProgramName = "AVISTOR";
  run.ErrorDiversion = [&](const std::string& message) {
    int index = news.Reading < 0 ? 0 : news.Reading;
    problems.Error(index, options.Files[static_cast<std::size_t>(index)], reader.BuildingLine, "%s",
                   ReportText(message).c_str());
  };
  reader.TextDirectiveSeen = [&](long line) {
    problems.Warning(news.Reading, options.Files[static_cast<std::size_t>(news.Reading)], line,
                     "line begins with '#' but names no directive; it is shown as text");
  };

  news.Skip.assign(options.Files.size(), false);
  for (std::size_t i = 0; i < options.Files.size(); ++i) {
    const std::string& file = options.Files[i];
    int index = static_cast<int>(i);
    std::string contents, error;
    if (!ReadRegularFile(file, contents, error)) {
      problems.Error(index, file, 0, "%s", error.c_str());
      news.Skip[i] = true;
      continue;
    }
    CheckFileBytes(contents, index, file, problems);
  }
  ReadEveryItem(news, options.Files, reader, run);
  CheckItems(news, run, problems);

  WriteDiagnostics(stdout, problems.Sorted());
  if (!options.Quiet) {
    if (problems.Errors() + problems.Warnings() > 0) std::fputs("\n", stdout);
    std::fputs(SummaryTable(news, run).c_str(), stdout);
    std::printf(
        "\n%s in %s: %s, %s\n", Counted(news.Items.size(), "item", "items").c_str(),
        Counted(options.Files.size(), "file", "files").c_str(),
        Counted(static_cast<std::size_t>(problems.Errors()), "error", "errors").c_str(),
        Counted(static_cast<std::size_t>(problems.Warnings()), "warning", "warnings").c_str());
  }
  bool failed = problems.Errors() > 0 || (options.Strict && problems.Warnings() > 0);
  return failed ? 1 : 0;
}

}  // namespace admin
