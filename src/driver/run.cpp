// The run sequence: settings, the user's processed list, the news data files,
// the presentation and the save, in this order and no other.
#include "driver/run.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "debug/error_log.h"
#include "debug/trace.h"
#include "driver/break_guard.h"
#include "driver/command_line.h"
#include "help/help.h"
#include "newsfile/item_list.h"
#include "newsfile/reader.h"
#include "platform/process.h"
#include "present/presentation.h"
#include "present/screen_size.h"
#include "proclist/processed_list.h"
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

void TraceStartup() {
  const settings::RunSettings& s = settings::Settings;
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

void InstallBreakGuard(int (*install)(int signal, void (*handler)(int))) {
  if (install(platform::kSigCtrlBreak, BreakGuard) != 0) {
    debug::LogError("Error: Couldn't install  SIG_CTRLBREAK error handler\n");
    AbnormalEnd();
  }
  if (install(platform::kSigCtrlC, BreakGuard) != 0) {
    debug::LogError("Error: Couldn't install  SIG_CTRLC error handler\n");
    AbnormalEnd();
  }
}

void Run(int argc, char** argv) {
  settings::RunSettings& s = settings::Settings;

  // The caller's DEBUG has no effect: only a DEBUG argument sets the level.
  ::setenv("DEBUG", "0", 1);
  debug::InitDebugLevel(argc, argv);
  // News text is measured and responses are typed in the user's character set.
  std::setlocale(LC_CTYPE, "");
  s.ProgramName = ProgramNameFrom(argv[0]);
  s.MachineMode = platform::GetMachineMode();
  PublishBreakGuardTexts();
  platform::InstallTerminationHandlers();
  InstallBreakGuard(platform::SetSigHandler);

  if (argc < 2) {
    help::ShowHelp("");
    platform::Exit(0);
  }

  ScanCommandLine(argc, argv);
  if (Startup.NewsFileNames.empty()) {
    debug::LogError("Error: No news data files specified\n");
    platform::Exit(1);
  }

  present::RefreshScreenSize();
  SettleUserId();
  FormFileNames();

  TraceStartup();
  proclist::GetProcessedList(s.UserDataFileName);
  newsfile::PrepareDirectiveTable();
  for (const std::string& name : Startup.NewsFileNames) newsfile::ReadNewsFile(name);
  present::PresentNewsData();

  if (proclist::ProcessedListExists()) {
    proclist::PutProcessedList(s.UserDataFileName);
    proclist::ReleaseProcessedList();
  }
  newsfile::ReleaseNewsLineBuffer();
  newsfile::ReleaseNewsItemList();
  platform::Exit(0);
}

}  // namespace driver
