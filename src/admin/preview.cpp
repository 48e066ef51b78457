// The preview runs the login as avistor runs it (the settings from the same
// option scan, the record from the same loader, the items from the same
// reader and due decision, the same presentation) but with the transcript
// console, with every error report diverted to standard error, and without
// the save: the user's record and the error log stay as they are.
#include "admin/preview.h"

#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "admin/news_items.h"
#include "admin/population.h"
#include "admin/transcript_console.h"
#include "base/file_io.h"
#include "driver/command_line.h"
#include "driver/news_run.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/process.h"
#include "present/presentation.h"
#include "proclist/user_data_file.h"
#include "settings/run_settings.h"

namespace admin {

namespace {

bool IsDirectory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

int RunPreview(const AdminOptions& options) {
  settings::RunSettings s;
  settings::StartupValues startup;
  bool failed = false;
  // Where a report comes from: a news data file and its line, or else the
  // user's record.
  std::string reading;
  const newsfile::NewsReader* reader = nullptr;
  s.ErrorDiversion = [&](const std::string& message) {
    failed = true;
    if (!reading.empty() && reader != nullptr && reader->BuildingLine > 0) {
      std::fprintf(stderr, "%s:%ld: error: %s\n", reading.c_str(), reader->BuildingLine,
                   ReportText(message).c_str());
    } else if (!reading.empty()) {
      std::fprintf(stderr, "%s: error: %s\n", reading.c_str(), ReportText(message).c_str());
    } else {
      std::fprintf(stderr, "avistor-admin: %s\n", ReportText(message).c_str());
    }
  };

  s.ProgramName = "AVISTOR";
  s.MachineMode = platform::GetMachineMode();
  for (const std::string& argument : options.AvistorArguments) {
    driver::ScanArgument(argument.c_str(), s, startup);
  }
  s.BlankLine.assign(static_cast<std::size_t>(s.ScreenColumns - 1), ' ');
  // The name as avistor takes it from USER: as it is, cut to /S.
  s.UserId = options.User;
  s.RecordOwner = RecordOwnerOf(options.User);
  if (!driver::SettleUserId(s, startup)) return 1;
  if (!options.UsersDir.empty() && !IsDirectory(options.UsersDir)) {
    std::fprintf(stderr, "avistor-admin: %s: not a directory\n", options.UsersDir.c_str());
    return 1;
  }
  startup.UserDataDirectory = options.UsersDir;
  driver::FormFileNames(s, startup);

  driver::NewsRun news(s, options.Date ? *options.Date : platform::Today());
  news.Reader.NumberLines = true;  // reports name their lines
  reader = &news.Reader;
  if (!options.UsersDir.empty()) {
    reading = s.UserDataFileName;
    proclist::GetProcessedList(news.Record, s.UserDataFileName, s);
    if (news.Record.LoadIncomplete) {
      std::fprintf(stderr, "avistor-admin: %s's user data file cannot be read; no preview\n",
                   options.User.c_str());
      return 1;
    }
  }
  for (const std::string& file : options.Files) {
    if (!base::PathExists(file)) {
      std::fprintf(stderr, "%s: note: no such file; avistor skips it\n", file.c_str());
    }
    reading = file;
    driver::ReadNewsFile(news, file);
  }
  reading.clear();
  driver::PlaceTitle(news);

  if (news.Items.Items.empty()) {
    std::fprintf(stderr, "avistor-admin: nothing is due for %s\n", options.User.c_str());
    return failed ? 1 : 0;
  }
  TranscriptConsole console(stdout);
  platform::SetConsole(&console);
  bool presented = present::PresentNewsData(news.Items.Items, s);
  platform::SetConsole(nullptr);
  std::fflush(stdout);
  if (!presented) {
    std::fprintf(stderr,
                 "avistor-admin: %s cannot acknowledge an item: none of its responses can be "
                 "typed, and the login stops there\n",
                 options.User.c_str());
    return 1;
  }
  return failed ? 1 : 0;
}

}  // namespace admin
