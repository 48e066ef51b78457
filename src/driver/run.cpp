// The run sequence: settings, the user's processed list, the news data files,
// the presentation and the save, in this order and no other. It owns
// everything the run uses, and it is the one place where the process ends:
// every failure below comes back here as a value and is mapped to its exit
// code.
#include "driver/run.h"

#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "debug/error_log.h"
#include "debug/trace.h"
#include "driver/break_guard.h"
#include "driver/command_line.h"
#include "driver/news_run.h"
#include "help/help.h"
#include "platform/break_shared.h"
#include "platform/clock.h"
#include "platform/process.h"
#include "present/presentation.h"
#include "present/screen_size.h"
#include "proclist/user_data_file.h"
#include "settings/run_settings.h"

namespace driver {

namespace {

[[noreturn]] void AbnormalEnd() {
  std::fflush(stdout);
  std::fputs("\r\nabnormal program termination\r\n", stderr);
  platform::Exit(3);
}

const char* TrueFalse(short flag) {
  return flag == 1 ? "True" : "False";
}

void TraceStartup(const settings::RunSettings& s) {
  TRACE(10, "Default PromptLine '%s'\n", s.PromptLine.c_str());
  TRACE(10, "Default PromptResponse '%s'\n", s.PromptResponse.c_str());
  TRACE(10, "Acknowledge Required: %s\n", TrueFalse(s.AcknowledgeRequired));
  TRACE(10, "Using environment variable '%s' to find user ID\n", s.UserIdVariable.c_str());
  TRACE(10, "User Data File Name '%s'\n", s.UserDataFileName.c_str());
  TRACE(10, "Max User ID Length = %hu\n", s.MaxUserIdLength);
  TRACE(10, "Using user id '%s'\n", s.UserId.c_str());
  TRACE(10, "Ignore Processed: %s\n", TrueFalse(s.IgnoreProcessed));
  TRACE(10, "Using file '%s' for error log\n\n", s.ErrorLogFileName.c_str());
}

}  // namespace

void InstallBreakGuard(int (*install)(int signal, void (*handler)(int)),
                       const settings::RunSettings& run) {
  // SIGQUIT is the terminal's break key (Ctrl-\), SIGINT its Ctrl-C.
  if (install(SIGQUIT, BreakGuard) != 0) {
    debug::LogError(run, "Error: Couldn't install  SIG_CTRLBREAK error handler\n");
    AbnormalEnd();
  }
  if (install(SIGINT, BreakGuard) != 0) {
    debug::LogError(run, "Error: Couldn't install  SIG_CTRLC error handler\n");
    AbnormalEnd();
  }
}

namespace {

// The run whose settings the end after the fifth break reports with; set
// before the break guard is installed. It is reached from the signal's
// request, so it lives beside the handler's own state.
const settings::RunSettings* BreakEndRun = nullptr;

// The end that the break guard asks for after its last message, carried out
// by the main flow at the key wait or sleep that the break interrupted: one
// record in the error log, exit code 0, nothing saved.
void EndAfterFiveBreaks() {
  debug::LogError(*BreakEndRun,
                  "Warning: News presentation was ended by the user after five breaks\n");
  platform::Exit(0);
}

// How a run ends; each maps to one exit code.
enum class Outcome {
  kDone,    // exit code 0: a normal run, or help shown; a query that found news due
  kFatal,   // exit code 1: invalid option, no news data file, no user ID or file name,
            // keyboard input ended before an acknowledgement
  kNoNews,  // exit code 2: a query that found no news due
};

int ExitCodeOf(Outcome outcome) {
  switch (outcome) {
    case Outcome::kDone:
      return 0;
    case Outcome::kFatal:
      return 1;
    case Outcome::kNoNews:
      return 2;
  }
  return 1;
}

// The query's answer: the decision is made as for a normal run, then nothing
// is shown and nothing is saved.
Outcome AnswerQuery(const settings::RunSettings& s, std::size_t due) {
  if (due == 0) return Outcome::kNoNews;
  std::printf("%d news items are due for %s\n", static_cast<int>(due), s.UserId.c_str());
  return Outcome::kDone;
}

// The run after start-up; `s` is complete and const once the file names are
// formed.
Outcome RunBatch(const settings::RunSettings& s, const StartupValues& startup,
                 const base::CalendarDate& today) {
  TraceStartup(s);
  NewsRun news(s, today);
  if (!proclist::GetProcessedList(news.Record, s.UserDataFileName, s,
                                  proclist::LoadAhead::BesideReading)) {
    return Outcome::kFatal;
  }
  for (const std::string& name : startup.NewsFileNames) ReadNewsFile(news, name);
  // The query counts the due items themselves, not the title shown above them.
  if (s.QueryOnly != 0) return AnswerQuery(s, news.Items.Items.size());
  // Every decision is made: the index's memory is not needed beside the save's.
  proclist::ReleaseProcessedIndex(news.Record);
  PlaceTitle(news);
  if (!present::PresentNewsData(news.Items.Items, s)) {
    debug::LogError(s, "Error: Keyboard input ended before an accepted response was typed\n");
    return Outcome::kFatal;
  }
  // A last break that came while nothing waited for a key ends the run here,
  // before anything is saved.
  platform::EndIfRequested();
  if (proclist::ProcessedListExists(news.Record) &&
      !proclist::PutProcessedList(news.Record, s.UserDataFileName, s)) {
    return Outcome::kFatal;
  }
  return Outcome::kDone;
}

Outcome RunSequence(int argc, char** argv, const base::CalendarDate& today) {
  settings::RunSettings s;

  // The caller's DEBUG has no effect: only a DEBUG argument sets the level.
  ::setenv("DEBUG", "0", 1);
  debug::InitDebugLevel(argc, argv);
  // News text is measured and responses are typed in the user's character set.
  std::setlocale(LC_CTYPE, "");
  s.ProgramName = ProgramNameFrom(argv[0]);
  s.MachineMode = platform::GetMachineMode();
  PublishBreakGuardTexts(s);
  platform::InstallTerminationHandlers();
  BreakEndRun = &s;
  platform::SetBreakEndAction(EndAfterFiveBreaks);
  InstallBreakGuard(platform::SetSigHandler, s);

  if (argc < 2) {
    help::ShowHelp("", s);
    return Outcome::kDone;
  }

  CommandLine line = ScanCommandLine(argc, argv, s);
  if (line.Status == ScanStatus::kHelp) {
    help::ShowHelp(line.HelpTopic, s);
    return Outcome::kDone;
  }
  if (line.Status == ScanStatus::kUsageText || line.Status == ScanStatus::kVersionText) {
    help::PrintHelpPart(stdout, help::kVersionPart, s);
    if (line.Status == ScanStatus::kUsageText) help::PrintHelpPart(stdout, help::kUsagePart, s);
    return Outcome::kDone;
  }
  if (line.Status == ScanStatus::kInvalid) return Outcome::kFatal;
  if (line.Startup.NewsFileNames.empty()) {
    debug::LogError(s, "Error: No news data files specified\n");
    return Outcome::kFatal;
  }

  // The screen as it is at the start; the presentation follows it from here on.
  present::ScreenSize screen;
  present::RefreshScreenSize(screen);
  s.ScreenRows = static_cast<short>(screen.Rows);
  s.ScreenColumns = static_cast<short>(screen.Columns);
  s.BlankLine = screen.BlankLine;
  PublishBreakGuardTexts(s);
  if (!SettleUserId(s, line.Startup)) return Outcome::kFatal;
  FormFileNames(s, line.Startup);
  return RunBatch(s, line.Startup, today);
}

}  // namespace

void Run(int argc, char** argv) {
  Run(argc, argv, platform::Today());
}

void Run(int argc, char** argv, const base::CalendarDate& today) {
  Outcome outcome = RunSequence(argc, argv, today);
  platform::EndIfRequested();
  platform::Exit(ExitCodeOf(outcome));
}

}  // namespace driver
