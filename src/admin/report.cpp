// The report reads the news data files once and each user's record with
// avistor's loader, named as avistor names it, and asks the record what the
// next login would decide. It writes nothing: no record, no log.
#include "admin/report.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "admin/news_items.h"
#include "admin/population.h"
#include "admin/table.h"
#include "admin/text_width.h"
#include "base/format.h"
#include "driver/command_line.h"
#include "driver/news_run.h"
#include "identity/composite_id.h"
#include "newsfile/audience.h"
#include "platform/accounts.h"
#include "platform/clock.h"
#include "proclist/processed_list.h"
#include "proclist/user_data_file.h"
#include "settings/run_settings.h"

namespace admin {

namespace {

// Combines one list of news items with one view per user into a table, a CSV listing or a list of
// names. RunReport first reads the items, then settles the population, then has LoadUser fill a
// UserView for each name; the order matters because a view holds one answer per item, by index.
// FiguresOf later sums those answers across the users for one item, and WriteText and WriteCsv
// print the sums. Problems go to standard error and set Report::Failed, which makes the exit
// status 1 even when output was still written.
bool IsDirectory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// What one user's record says about every item, in the order of the items.
struct UserView {
  std::string Name;
  bool HasRecord = false;
  bool OptedOut = false;
  // The three vectors run parallel to NewsItems::Items: position i in each is about item i.
  // LoadUser appends to all three for every item, recorded or not, so the indexes never drift.
  std::vector<bool> For;   // the item's #INCLUDE and #EXCLUDE let it reach the user
  std::vector<bool> Seen;  // the item's composite ID is in the record
  std::vector<bool> Done;  // seen, and the next login would not show it again
};

// The figures of one item over the population.
struct ItemFigures {
  // Only users whom the item is for are counted, here and in the other figures, so Done <= Seen <=
  // Users.
  int Users = 0;
  int Seen = 0;
  int Done = 0;
  std::vector<std::string> Acknowledged;
};

// Everything the writers need. Items must not be added, removed or reordered once Users is being
// filled, since the views refer to them by index.
struct Report {
  NewsItems News;
  std::vector<UserView> Users;
  // Users whose record could not be loaded; they are absent from Users and from every figure.
  int Skipped = 0;
  bool Failed = false;
};

// The record of `name` as avistor would load it for that user, read-only.
// False, after the report on standard error, when it cannot be read.
bool LoadUser(const settings::RunSettings& base, const std::string& usersDir,
              const std::string& name, const NewsItems& news, const base::CalendarDate& today,
              UserView& view, bool& failed) {
  // A copy for this user: the name, owner, file name and report handler set below must not carry
  // over to the next user.
  settings::RunSettings s = base;
  bool problem = false;
  s.ErrorDiversion = [&](const std::string& message) {
    problem = true;
    std::fprintf(stderr, "avistor-admin: %s: %s\n", name.c_str(), ReportText(message).c_str());
  };
  s.UserId = name;
  // The owner must be set before the record is loaded, because the loader receives it through
  // these settings.
  s.RecordOwner = RecordOwnerOf(name);
  settings::StartupValues startup;
  startup.UserDataDirectory = usersDir;
  if (!driver::SettleUserId(s, startup)) {
    failed = true;
    return false;
  }
  driver::FormFileNames(s, startup);

  proclist::Record record;
  proclist::GetProcessedList(record, s.UserDataFileName, s);
  // A reported problem alone does not drop the user: the view is still built, but the exit status
  // becomes 1.
  if (problem) failed = true;
  if (record.LoadIncomplete) {
    std::fprintf(stderr, "avistor-admin: %s: '%s' cannot be read; the user is left out\n",
                 name.c_str(), s.UserDataFileName.c_str());
    // The caller counts the user as left out and marks the run as failed, so `failed` need not be
    // set here.
    return false;
  }
  view.Name = name;
  view.HasRecord = proclist::ProcessedListExists(record);
  view.OptedOut = proclist::OptedOut(record);
  // The next login, as avistor's run decides it on the day of the report: an
  // item that is not for the user that day is not asked about; the others go
  // to the due decision, on a copy of the record, in file order, each showing
  // counted as the login would count it.
  driver::NewsRun next(s, today);
  // The due decisions work on this copy, while `record` stays as loaded, so that Seen reflects the
  // file and not the showings counted during this loop.
  next.Record = record;
  // Looked up at the first item with a restricted audience and then reused; a user who meets only
  // items for everyone costs no group look-up.
  std::optional<std::vector<std::string>> groups;
  for (const FileItem& entry : news.Items) {
    const newsfile::NewsItem& item = entry.Item;
    bool isFor = item.For.Everyone();
    if (!isFor) {
      if (!groups) groups = platform::GroupsOfUser(s.FullUserId);
      isFor = newsfile::IsFor(item.For, s.FullUserId, *groups);
    }
    // An item that is never recorded stays false in both, but still takes its place in the
    // vectors.
    bool seen = false, done = false;
    if (IsRecorded(item)) {
      seen = proclist::FindEntry(record, CompositeIdOf(item)) != nullptr;
      // The short circuit keeps Due from being called for an item that is not for this run. A
      // negative result from Due means not due.
      bool due =
          driver::IsForThisRun(next, item) &&
          proclist::Due(next.Record, identity::ItemKey{item.ID, item.CRC16}, item.Count) >= 0;
      // With the ID in the record, a Due result of 0 gives seen but not done, and -1 gives both.
      // An item that is not due but was never seen is not done.
      done = seen && !due;
    }
    view.For.push_back(isFor);
    view.Seen.push_back(seen);
    view.Done.push_back(done);
  }
  return true;
}

// Walks all users once for one item. With five users of whom four are addressed, three have seen
// it and two are done, the figures are 4, 3 and 2. The index must be one of News.Items.
ItemFigures FiguresOf(const Report& report, std::size_t index) {
  ItemFigures f;
  const newsfile::NewsItem& item = report.News.Items[index].Item;
  for (const UserView& user : report.Users) {
    if (!user.For[index]) continue;
    ++f.Users;
    if (user.Seen[index]) {
      ++f.Seen;
      // For an item that requires acknowledgement, presence in the record is what the report
      // counts as acknowledged. Names keep the order of the population, which is sorted.
      if (item.AckRequired == 1) f.Acknowledged.push_back(user.Name);
    }
    if (user.Done[index]) ++f.Done;
  }
  return f;
}

std::string JoinNames(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : " ") + name;
  return text;
}

std::string Number(long n) {
  return base::Format("%ld", n);
}

// Prints a summary line, then one table for each file that has items. The user count covers loaded
// users only; those left out are given separately.
void WriteText(const Report& report, const std::string& population) {
  int withoutRecord = 0, optedOut = 0;
  for (const UserView& user : report.Users) {
    if (!user.HasRecord) ++withoutRecord;
    if (user.OptedOut) ++optedOut;
  }
  std::printf("%s (%s): %d without a record, %d opted out, %d left out\n",
              Counted(report.Users.size(), "user", "users").c_str(), population.c_str(),
              withoutRecord, optedOut, report.Skipped);
  // Numbers are never cut; the text keeps the most room.
  const std::vector<TableColumn> columns = {
      {"LINE", 6, true},  {"CID", 10, true}, {"COUNT", 6, true}, {"ACK", 3, false},
      {"USERS", 6, true}, {"SEEN", 6, true}, {"DONE", 6, true},  {"TEXT", 12, false, 3},
  };
  for (std::size_t file = 0; file < report.News.Files.size(); ++file) {
    std::vector<TableRow> rows;
    std::vector<std::string> acknowledged;
    for (std::size_t i = 0; i < report.News.Items.size(); ++i) {
      const FileItem& entry = report.News.Items[i];
      // Comparing the index and not the name gives a file named twice on the command line two
      // tables of its own.
      if (entry.FileIndex != static_cast<int>(file)) continue;
      const newsfile::NewsItem& item = entry.Item;
      std::string ack = item.AckRequired == 1 ? "yes" : "no";
      // The cells follow the order of the columns above. The three dashes are the figures at
      // positions 4 to 6, which are replaced only for a recorded item.
      TableRow row = {
          Number(item.FirstLine), CompositeIdText(item), Number(item.Count), ack, "-", "-", "-",
          FirstTextOf(item)};
      if (IsRecorded(item)) {
        ItemFigures f = FiguresOf(report, i);
        row[4] = Number(f.Users);
        row[5] = Number(f.Seen);
        row[6] = Number(f.Done);
        if (item.AckRequired == 1) {
          // Reads like "news.txt:12 acknowledged by 3 of 4: ann bob eve"; with nobody in the list
          // the colon and names are left off.
          std::string line = base::Format("%s acknowledged by %d of %d",
                                          WhereOf(report.News, entry).c_str(), f.Seen, f.Users);
          if (!f.Acknowledged.empty()) line += ": " + JoinNames(f.Acknowledged);
          acknowledged.push_back(line);
        }
      }
      rows.push_back(std::move(row));
    }
    if (rows.empty()) continue;
    std::printf("\n%s\n", PrintableText(report.News.Files[file]).c_str());
    std::fputs(FormatTable(columns, rows, OutputWidth()).c_str(), stdout);
    for (const std::string& line : acknowledged) std::printf("%s\n", PrintableText(line).c_str());
  }
}

// One record per item across all files, in reading order. Users left out and the summary counts do
// not appear in this form.
void WriteCsv(const Report& report) {
  std::fputs(CsvRecord({"file", "line", "id", "composite_id", "count", "ack", "users", "seen",
                        "done", "acknowledged_by", "text"})
                 .c_str(),
             stdout);
  for (std::size_t i = 0; i < report.News.Items.size(); ++i) {
    const FileItem& entry = report.News.Items[i];
    const newsfile::NewsItem& item = entry.Item;
    // The fields must match the header in number and order. Those that stay empty here are the
    // ones an item that is never recorded cannot have; the table shows dashes for the figures
    // instead. The text keeps its leading blanks, which the table removes.
    std::vector<std::string> fields = {report.News.Files[static_cast<std::size_t>(entry.FileIndex)],
                                       Number(item.FirstLine),
                                       Number(item.ID),
                                       "",
                                       Number(item.Count),
                                       item.AckRequired == 1 ? "yes" : "no",
                                       "",
                                       "",
                                       "",
                                       "",
                                       item.Lines.empty() ? std::string() : item.Lines.front()};
    if (IsRecorded(item)) {
      ItemFigures f = FiguresOf(report, i);
      fields[3] = Number(static_cast<long>(CompositeIdOf(item)));
      fields[6] = Number(f.Users);
      fields[7] = Number(f.Seen);
      fields[8] = Number(f.Done);
      fields[9] = JoinNames(f.Acknowledged);
    }
    std::fputs(CsvRecord(fields).c_str(), stdout);
  }
}

// The item that --missing names: a composite ID, or FILE:LINE with any line
// of the item. -1 with the reason when there is none.
long FindItem(const NewsItems& news, const std::string& what, std::string& error) {
  // A text of digits alone is always taken as a composite ID, never as a file name.
  bool digits = !what.empty() && what.find_first_not_of("0123456789") == std::string::npos;
  if (digits) {
    // A number too large for the type becomes its maximum, which no 32-bit composite ID equals, so
    // it ends in the "no item" message.
    unsigned long long cid = std::strtoull(what.c_str(), nullptr, 10);
    for (std::size_t i = 0; i < news.Items.size(); ++i) {
      const newsfile::NewsItem& item = news.Items[i].Item;
      // If several items share the composite ID, the first one read is chosen.
      if (IsRecorded(item) && CompositeIdOf(item) == cid) return static_cast<long>(i);
    }
    error = base::Format("no item has the composite ID %s", what.c_str());
    return -1;
  }
  std::size_t colon = what.rfind(':');
  std::string file = colon == std::string::npos ? what : what.substr(0, colon);
  std::string lineText = colon == std::string::npos ? "" : what.substr(colon + 1);
  if (lineText.empty() || lineText.find_first_not_of("0123456789") != std::string::npos) {
    error = base::Format("'%s' is neither a composite ID nor FILE:LINE", what.c_str());
    return -1;
  }
  long line = std::strtol(lineText.c_str(), nullptr, 10);
  for (std::size_t i = 0; i < news.Items.size(); ++i) {
    const FileItem& entry = news.Items[i];
    if (news.Files[static_cast<std::size_t>(entry.FileIndex)] == file &&
        entry.Item.FirstLine <= line && line <= entry.Item.LastLine) {
      return static_cast<long>(i);
    }
  }
  error = base::Format("no item of the files given has line %s", what.c_str());
  return -1;
}

}  // namespace

// Returns 1 early when the directory, the population or the --missing item cannot be used, and
// otherwise writes the result before returning the status.
int RunReport(const AdminOptions& options) {
  Report report;
  settings::RunSettings s;
  s.ProgramName = "AVISTOR";
  // The scan needs somewhere to put startup values, but the report does not use them; LoadUser
  // forms its own from the users directory.
  settings::StartupValues ignored;
  for (const std::string& argument : options.AvistorArguments) {
    driver::ScanArgument(argument.c_str(), s, ignored);
  }
  if (!IsDirectory(options.UsersDir)) {
    std::fprintf(stderr, "avistor-admin: %s: not a directory\n", options.UsersDir.c_str());
    return 1;
  }

  newsfile::NewsReader reader;
  s.ErrorDiversion = [&](const std::string& message) {
    report.Failed = true;
    // Reading is a valid index only while ReadEveryItem is at work, so this handler must not be
    // called outside it.
    const std::string& file = report.News.Files[static_cast<std::size_t>(report.News.Reading)];
    if (reader.BuildingLine > 0) {
      std::fprintf(stderr, "%s:%ld: error: %s\n", file.c_str(), reader.BuildingLine,
                   ReportText(message).c_str());
    } else {
      std::fprintf(stderr, "%s: error: %s\n", file.c_str(), ReportText(message).c_str());
    }
  };
  // Taken once, so that the reader and every user's due decisions share the same day even if the
  // run passes midnight.
  const base::CalendarDate today = options.Date ? *options.Date : platform::Today();
  reader.Today = today;
  ReadEveryItem(report.News, options.Files, reader, s);
  // Reading is -1 again, and a later call of the handler would index out of range. LoadUser
  // installs a handler of its own in each copy.
  s.ErrorDiversion = nullptr;

  Population population;
  std::string described;
  // A group takes precedence over a user list, and the owners of the records are used when neither
  // is given.
  if (!options.Group.empty()) {
    population = GroupPopulation(options.Group);
    described = "group " + options.Group;
  } else if (!options.UserList.empty()) {
    population = UserListPopulation(options.UserList);
    described = "list " + options.UserList;
  } else {
    RecordListing listing = ListRecords(options.UsersDir);
    if (listing.Ok) {
      for (const std::string& skipped : listing.Skipped) {
        std::fprintf(stderr, "avistor-admin: %s/%s\n", options.UsersDir.c_str(), skipped.c_str());
        report.Failed = true;
      }
      for (const RecordOwner& record : listing.Records) {
        // OwnerPopulation drops such records silently, so they are reported here first.
        if (record.Owner.empty()) {
          std::fprintf(stderr, "avistor-admin: %s/%s: owned by user ID %u, which has no account\n",
                       options.UsersDir.c_str(), record.FileName.c_str(), record.OwnerUid);
          report.Failed = true;
        }
      }
      population = OwnerPopulation(listing);
    } else {
      // Ok is still false, so the common check below prints this reason.
      population.Error = listing.Error;
    }
    described = "owners of the records in " + options.UsersDir;
  }
  if (!population.Ok) {
    std::fprintf(stderr, "avistor-admin: %s\n", population.Error.c_str());
    return 1;
  }

  for (const std::string& name : population.Names) {
    UserView view;
    if (LoadUser(s, options.UsersDir, name, report.News, today, view, report.Failed)) {
      report.Users.push_back(std::move(view));
    } else {
      ++report.Skipped;
      // Needed because LoadUser can return false for an unreadable record without setting the flag
      // itself.
      report.Failed = true;
    }
  }

  if (!options.Missing.empty()) {
    std::string error;
    long index = FindItem(report.News, options.Missing, error);
    if (index < 0) {
      std::fprintf(stderr, "avistor-admin: %s\n", error.c_str());
      return 1;
    }
    const FileItem& entry = report.News.Items[static_cast<std::size_t>(index)];
    // Only the FILE:LINE form can lead here, as the search by composite ID passes over items that
    // are never recorded.
    if (!IsRecorded(entry.Item)) {
      std::fprintf(stderr,
                   "avistor-admin: the item at %s is shown at every login and never recorded\n",
                   WhereOf(report.News, entry).c_str());
      return 1;
    }
    for (const UserView& user : report.Users) {
      std::size_t i = static_cast<std::size_t>(index);
      // Users the item is not for are not missing it. The names go to standard output one a line,
      // with nothing else, which suits further processing.
      if (user.For[i] && !user.Seen[i]) std::printf("%s\n", user.Name.c_str());
    }
    return report.Failed ? 1 : 0;
  }

  if (options.Csv) {
    WriteCsv(report);
  } else {
    WriteText(report, described);
  }
  return report.Failed ? 1 : 0;
}

}  // namespace admin
