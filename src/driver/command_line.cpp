// Option parsing and the forming of the user ID and the file names.
#include "driver/command_line.h"

#include <cstdlib>
#include <cstring>

#include "base/file_io.h"
#include "base/format.h"
#include "base/text.h"
#include "debug/error_log.h"
#include "debug/trace.h"
#include "platform/process.h"
#include "settings/options.h"

namespace driver {

namespace {

// Reports an argument that was taken as an option and refused: `report`
// formatted with `value`. An argument that also names an existing file was
// most likely meant as a news data file, so the report says how to name one.
void ReportRefused(const settings::RunSettings& run, const char* arg, const char* report,
                   const char* value) __attribute__((format(printf, 3, 0)));
void ReportRefused(const settings::RunSettings& run, const char* arg, const char* report,
                   const char* value) {
  if (base::FileExists(arg)) {
    debug::LogErrorWithNote(
        run, report, value,
        "Note: '%s' is a file; put -- before news data files whose names begin with '/'\n", arg);
    return;
  }
  debug::LogError(run, report, value);
}

// Stores `value` in `target` when it fits its storage; otherwise reports the
// warning with `label` and keeps the old value.
void StoreValue(const settings::RunSettings& run, const char* arg, std::string& target,
                const std::string& value, size_t storage, const char* warning, const char* label)
    __attribute__((format(printf, 6, 0)));
void StoreValue(const settings::RunSettings& run, const char* arg, std::string& target,
                const std::string& value, size_t storage, const char* warning, const char* label) {
  if (value.size() >= storage) {
    ReportRefused(run, arg, warning, label);
    return;
  }
  target = value;
}

// Drops one trailing separator and a directory that does not exist; returns
// the directory to use, empty for the current one.
std::string UsableDirectory(const settings::RunSettings& run, std::string dir,
                            const char* missingReport) __attribute__((format(printf, 3, 0)));
std::string UsableDirectory(const settings::RunSettings& run, std::string dir,
                            const char* missingReport) {
  if (dir.empty()) return dir;
  char last = dir.back();
  if (last == '\\' || last == '/') dir.pop_back();
  if (!base::PathExists(dir)) {
    debug::LogError(run, missingReport, dir.c_str());
    return std::string();
  }
  return dir;
}

}  // namespace

bool ConvertUnsignedShort(const std::string& text, unsigned short& value) {
  size_t pos = 0;
  base::SkipSpace(text, pos);
  std::uint32_t wide = 0;
  if (!base::ScanDecimalWrapping(text, pos, wide)) return false;
  value = static_cast<unsigned short>(wide & 0xFFFFu);
  return true;
}

std::string ProgramNameFrom(const char* argv0) {
  std::string path = base::UpperAscii(argv0 ? argv0 : "");
  if (path.size() >= 2 && path[1] == ':') path.erase(0, 2);
  size_t slash = path.find_last_of("/\\");
  if (slash != std::string::npos) path.erase(0, slash + 1);
  size_t dot = path.rfind('.');
  if (dot != std::string::npos) path.erase(dot);
  if (path.size() > 255) path.resize(255);
  return path;
}

ArgumentResult ScanArgument(const char* arg, settings::RunSettings& s, StartupValues& startup) {
  std::string work = base::UpperAscii(arg);
  TRACE(10, "Scanning command line parameter '%s'\n", arg);
  if (startup.OptionsEnded) {
    startup.NewsFileNames.push_back(arg);
    return ArgumentResult{ArgumentKind::kFileName, {}};
  }
  if (const settings::LongOption* longOption = settings::FindLongOption(arg)) {
    switch (longOption->Meaning) {
      case settings::LongMeaning::kEndOfOptions:
        startup.OptionsEnded = true;
        return ArgumentResult{ArgumentKind::kEndOfOptions, {}};
      case settings::LongMeaning::kUsage:
        return ArgumentResult{ArgumentKind::kUsageText, {}};
      case settings::LongMeaning::kVersion:
        return ArgumentResult{ArgumentKind::kVersionText, {}};
    }
  }
  if (!work.empty() && std::strchr("/-@$", work[0]) == nullptr) {
    startup.NewsFileNames.push_back(arg);
    return ArgumentResult{ArgumentKind::kFileName, {}};
  }
  // An empty argument, or a prefix without a letter, is no option at all.
  if (work.size() < 2) return ArgumentResult{ArgumentKind::kInvalid, {}};
  if (work[1] == '?' || work[1] == 'H') return ArgumentResult{ArgumentKind::kHelp, work.substr(2)};
  const settings::Option* option = settings::FindOption(work[1]);
  if (option == nullptr) return ArgumentResult{ArgumentKind::kInvalid, {}};
  std::string value = std::string(arg).substr(2);
  switch (option->Action) {
    case settings::OptionAction::kBatch:
      s.IgnoreProcessed = 1;
      s.AcknowledgeRequired = 0;
      break;
    case settings::OptionAction::kIgnore:
      s.IgnoreProcessed = 1;
      break;
    case settings::OptionAction::kText:
      StoreValue(s, arg, s.*option->Text, value, option->Storage, option->Warning, option->Label);
      break;
    case settings::OptionAction::kUpperText:
      StoreValue(s, arg, s.*option->Text, base::UpperAscii(value), option->Storage, option->Warning,
                 option->Label);
      if (option->Text == &settings::RunSettings::UserIdVariable)
        startup.UserIdVariableGiven = true;
      break;
    case settings::OptionAction::kPath:
      StoreValue(s, arg, startup.*option->Path, value, option->Storage, option->Warning,
                 option->Label);
      break;
    case settings::OptionAction::kQuery:
      s.QueryOnly = 1;
      break;
    case settings::OptionAction::kNumber:
      if (!ConvertUnsignedShort(work.substr(2), s.MaxUserIdLength)) {
        s.MaxUserIdLength = 8;
        ReportRefused(s, arg, option->Warning, option->Label);
      }
      break;
  }
  return ArgumentResult{ArgumentKind::kOption, {}};
}

namespace {

// True when `arg` is the query option (/Q behind any prefix).
bool IsQueryOption(const char* arg) {
  if (std::strchr("/-@$", arg[0]) == nullptr || arg[0] == '\0') return false;
  const settings::Option* option = settings::FindOption(base::UpperAscii(arg[1]));
  return option != nullptr && option->Action == settings::OptionAction::kQuery;
}

}  // namespace

CommandLine ScanCommandLine(int argc, char** argv, settings::RunSettings& run) {
  CommandLine line;
  // The query mode holds from the start, so that the reports of the options
  // before it are written without their key wait as well; help options and
  // "--" end the look-ahead where they end the options.
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (settings::FindLongOption(arg) != nullptr) break;
    if (arg.size() >= 2 && std::strchr("/-@$", arg[0]) != nullptr &&
        (arg[1] == '?' || base::UpperAscii(arg[1]) == 'H')) {
      break;
    }
    if (IsQueryOption(argv[i])) run.QueryOnly = 1;
  }
  for (int i = 1; i < argc; ++i) {
    ArgumentResult result = ScanArgument(argv[i], run, line.Startup);
    if (result.Kind == ArgumentKind::kHelp) {
      line.Status = ScanStatus::kHelp;
      line.HelpTopic = result.HelpTopic;
      return line;
    }
    if (result.Kind == ArgumentKind::kUsageText || result.Kind == ArgumentKind::kVersionText) {
      line.Status = result.Kind == ArgumentKind::kUsageText ? ScanStatus::kUsageText
                                                            : ScanStatus::kVersionText;
      return line;
    }
    if (result.Kind == ArgumentKind::kInvalid) {
      ReportRefused(run, argv[i], "Error: Invalid parameter specified '%s'\n", argv[i]);
      debug::LogError(run, "\n\n     Use /? option for a list of valid parameters\n");
      line.Status = ScanStatus::kInvalid;
      return line;
    }
  }
  return line;
}

bool SettleUserId(settings::RunSettings& s, const StartupValues& startup) {
  if (s.UserId.empty()) {
    const char* value = std::getenv(s.UserIdVariable.c_str());
    // Without /E an unset or empty USER is no reason to fail: cron jobs and
    // "env -i" runs have LOGNAME, or at least a real user ID with a login name.
    std::string login;
    if (!startup.UserIdVariableGiven && (value == nullptr || *value == '\0')) {
      const char* logname = std::getenv("LOGNAME");
      if (logname != nullptr && *logname != '\0') {
        value = logname;
      } else {
        login = platform::RealUserLoginName();
        if (!login.empty()) value = login.c_str();
      }
    }
    if (value == nullptr) {
      debug::LogError(s, "Error: Unable to get user ID from environment variable '%s'\n",
                      s.UserIdVariable.c_str());
      return false;
    }
    s.UserId = value;
  }
  s.FullUserId = s.UserId;
  if (s.UserId.size() > s.MaxUserIdLength) {
    TRACE(10, "Warning: Truncated user ID '%s' to %hu characters\n", s.UserId.c_str(),
          s.MaxUserIdLength);
    s.UserId.resize(s.MaxUserIdLength);
  }
  // The user ID names the user data file: it must not reach outside the directory.
  if (s.UserId.find_first_of("/\\") != std::string::npos || s.UserId == "." || s.UserId == "..") {
    debug::LogError(s, "Error: User ID '%s' can't be used as a file name\n", s.UserId.c_str());
    return false;
  }
  return true;
}

void FormFileNames(settings::RunSettings& s, const StartupValues& startup) {
  std::string dataDir = UsableDirectory(
      s, startup.UserDataDirectory, "Error: Specified User data directory (%s) doesn't exist\n");
  s.UserDataFileName = dataDir.empty() ? s.UserId + ".nws" : dataDir + "/" + s.UserId + ".nws";
  std::string logDir = UsableDirectory(s, startup.ErrorLogDirectory,
                                       "Error: Specified Error Log directory (%s) doesn't exist\n");
  s.ErrorLogFileName =
      logDir.empty() ? s.ProgramName + ".log" : logDir + "/" + s.ProgramName + ".log";
}

}  // namespace driver
