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
#include "admin/item_text.h"
#include "admin/news_items.h"
#include "admin/responses.h"
#include "admin/table.h"
#include "admin/text_width.h"
#include "base/calendar_date.h"
#include "base/format.h"
#include "newsfile/audience.h"
#include "newsfile/directive.h"
#include "newsfile/recurrence.h"
#include "platform/accounts.h"
#include "platform/clock.h"
#include "present/acknowledgement.h"
#include "settings/run_settings.h"

namespace admin {

namespace {

const std::string& ResponsesOf(const newsfile::NewsItem& item, const settings::RunSettings& run) {
  return item.Response ? *item.Response : run.PromptResponse;
}

// Days enough for any rule to come round: a day of the month comes within two
// months, the last Friday within five weeks.
constexpr int kRecurrenceHorizonDays = 400;

// Whether the rule names a day from `day` to `last`. Any rule comes round
// within the horizon, so a longer span is not walked to its end.
bool RecursUntil(const newsfile::Recurrence& rule, base::CalendarDate day,
                 const base::CalendarDate& last) {
  for (int n = 0; n < kRecurrenceHorizonDays && day <= last; ++n) {
    if (newsfile::Recurs(rule, day)) return true;
    base::CalendarDate next = base::NextDay(day);
    if (next == day) break;  // the calendar's last day
    day = next;
  }
  return false;
}

void CheckDirectiveLine(int fileIndex, const std::string& file, long line, short directive,
                        const std::string& text, DiagnosticList& out) {
  if (directive == newsfile::kDirectiveText) {
    out.Warning(fileIndex, file, line,
                "line begins with '#' but names no directive; it is shown as text");
    return;
  }
  if (directive != newsfile::kDirectiveInclude && directive != newsfile::kDirectiveExclude) return;
  const newsfile::Directive& row = newsfile::DirectiveTable[directive];
  newsfile::NameList names;
  if (!newsfile::AddNames(names, std::string_view(text).substr(row.NameLength))) return;
  for (const std::string& user : names.Users) {
    if (!platform::UserExists(user)) {
      out.Warning(fileIndex, file, line, "%s names the user '%s', who has no account", row.Name,
                  user.c_str());
    }
  }
  for (const std::string& group : names.Groups) {
    if (!platform::GroupExists(group)) {
      out.Warning(fileIndex, file, line, "%s names the group '@%s', which does not exist", row.Name,
                  group.c_str());
    }
  }
}

void CheckItems(const NewsItems& news, const settings::RunSettings& run,
                const base::CalendarDate& today, DiagnosticList& out) {
  std::map<std::uint32_t, const FileItem*> firstWithId;
  for (const FileItem& entry : news.Items) {
    const newsfile::NewsItem& item = entry.Item;
    const std::string& file = news.Files[static_cast<std::size_t>(entry.FileIndex)];
    long line = item.FirstLine;
    if (item.Lines.empty()) {
      out.Warning(entry.FileIndex, file, line, "item has no text line and is never shown");
    }
    if (item.Expired == 1 && item.Expires) {
      out.Warning(entry.FileIndex, file, line, "item expired on %s and is no longer shown",
                  base::FormatIsoDate(*item.Expires).c_str());
    } else if (item.Recur && item.Expires && !RecursUntil(*item.Recur, today, *item.Expires)) {
      out.Warning(entry.FileIndex, file, line,
                  "#RECUR %s matches no day from %s to the expiry on %s; the item is never shown",
                  RecurrenceText(*item.Recur).c_str(), base::FormatIsoDate(today).c_str(),
                  base::FormatIsoDate(*item.Expires).c_str());
    }
    if (item.AckRequired == 1) {
      // The universal response is a setting of the login script, not of the item.
      // The users' terminals are taken to be UTF-8 ones, as Debian's are.
      if (!HasTypeableResponse(present::BuildResponseTable(ResponsesOf(item, run), ""), true)) {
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

// One table per file, under the file's name, so that the line column stays
// narrow and the text keeps room.
std::string SummaryTables(const NewsItems& news, const settings::RunSettings& run) {
  // Numbers and dates are never cut; the text keeps the most room.
  const std::vector<TableColumn> columns = {
      {"LINE", 6, true},   {"ID", 6, true},   {"CID", 10, true},
      {"COUNT", 6, true},  {"ACK", 5, false}, {"EXPIRES", 10, false},
      {"RECUR", 8, false}, {"FOR", 8, false}, {"TEXT", 12, false, 3},
  };

  std::string out;
  for (std::size_t file = 0; file < news.Files.size(); ++file) {
    std::vector<TableRow> rows;
    for (const FileItem& entry : news.Items) {
      if (entry.FileIndex != static_cast<int>(file)) continue;
      const newsfile::NewsItem& item = entry.Item;
      std::string ack = item.AckRequired == 1 ? "yes: " + ResponsesOf(item, run) : "no";
      rows.push_back({base::Format("%ld", item.FirstLine), base::Format("%hd", item.ID),
                      CompositeIdText(item), base::Format("%hd", item.Count), ack,
                      item.Expires ? base::FormatIsoDate(*item.Expires) : std::string(),
                      item.Recur ? RecurrenceText(*item.Recur) : std::string(),
                      AudienceText(item.For), FirstTextOf(item)});
    }
    if (rows.empty()) continue;
    if (!out.empty()) out += "\n";
    out += PrintableText(news.Files[file]) + "\n";
    out += FormatTable(columns, rows, OutputWidth());
  }
  return out;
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
  reader.DirectiveSeen = [&](long line, short directive, const std::string& text) {
    CheckDirectiveLine(news.Reading, options.Files[static_cast<std::size_t>(news.Reading)], line,
                       directive, text, problems);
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
  const base::CalendarDate today = options.Date ? *options.Date : platform::Today();
  reader.Today = today;
  ReadEveryItem(news, options.Files, reader, run);
  CheckItems(news, run, today, problems);

  WriteDiagnostics(stdout, problems.Sorted());
  if (!options.Quiet) {
    if (problems.Errors() + problems.Warnings() > 0) std::fputs("\n", stdout);
    std::fputs(SummaryTables(news, run).c_str(), stdout);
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
