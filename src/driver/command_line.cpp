// Option parsing and the forming of the user ID and the file names.
#include "driver/command_line.h"

#include <cstdlib>
#include <cstring>

#include "base/file_io.h"
#include "base/text.h"
#include "debug/error_log.h"
#include "debug/trace.h"
#include "driver/break_guard.h"
#include "settings/options.h"

namespace driver {

namespace {

// Stores `value` in `target` when it fits its storage; otherwise reports the
// warning with `label` and keeps the old value.
void StoreValue(const settings::RunSettings& run, std::string& target, const std::string& value,
                size_t storage, const char* warning, const char* label)
    __attribute__((format(printf, 5, 0)));
void StoreValue(const settings::RunSettings& run, std::string& target, const std::string& value,
                size_t storage, const char* warning, const char* label) {
  if (value.size() >= storage) {
    debug::LogError(run, warning, label);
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
      StoreValue(s, s.*option->Text, value, option->Storage, option->Warning, option->Label);
      break;
    case settings::OptionAction::kUpperText:
      StoreValue(s, s.*option->Text, base::UpperAscii(value), option->Storage, option->Warning,
                 option->Label);
      break;
    case settings::OptionAction::kPath:
      StoreValue(s, startup.*option->Path, value, option->Storage, option->Warning, option->Label);
      break;
    case settings::OptionAction::kNumber:
      if (!ConvertUnsignedShort(work.substr(2), s.MaxUserIdLength)) {
        s.MaxUserIdLength = 8;
        debug::LogError(s, option->Warning, option->Label);
      }
      break;
  }
  if (option->PublishesGuardTexts) PublishBreakGuardTexts(s);
  return ArgumentResult{ArgumentKind::kOption, {}};
}

CommandLine ScanCommandLine(int argc, char** argv, settings::RunSettings& run) {
  CommandLine line;
  for (int i = 1; i < argc; ++i) {
    ArgumentResult result = ScanArgument(argv[i], run, line.Startup);
    if (result.Kind == ArgumentKind::kHelp) {
      line.Status = ScanStatus::kHelp;
      line.HelpTopic = result.HelpTopic;
      return line;
    }
    if (result.Kind == ArgumentKind::kInvalid) {
      debug::LogError(run, "Error: Invalid parameter specified '%s'\n", argv[i]);
      debug::LogError(run, "\n\n     Use /? option for a list of valid parameters\n");
      line.Status = ScanStatus::kInvalid;
      return line;
    }
  }
  return line;
}

bool SettleUserId(settings::RunSettings& s) {
  if (s.UserId.empty()) {
    const char* value = std::getenv(s.UserIdVariable.c_str());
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
