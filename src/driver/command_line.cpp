// Option parsing and the forming of the user ID and the file names.
#include "driver/command_line.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

#include "debug/error_log.h"
#include "debug/trace.h"
#include "driver/break_guard.h"
#include "help/help.h"
#include "platform/process.h"
#include "settings/run_settings.h"

namespace driver {

StartupValues Startup;

namespace {

constexpr size_t kTextStorage = 256;  // settings: up to 255 characters
constexpr size_t kPathStorage = 260;  // directories: up to 259 characters

std::string UpperCase(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// Stores `value` in `target` when it fits its storage; otherwise reports the
// warning with `label` and keeps the old value.
void StoreValue(std::string& target, const std::string& value, size_t storage, const char* warning,
                const char* label) {
  if (value.size() >= storage) {
    debug::LogError(warning, label);
    return;
  }
  target = value;
}

bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// Drops one trailing separator and a directory that does not exist; returns
// the directory to use, empty for the current one.
std::string UsableDirectory(std::string dir, const char* missingReport) {
  if (dir.empty()) return dir;
  char last = dir.back();
  if (last == '\\' || last == '/') dir.pop_back();
  if (!Exists(dir)) {
    debug::LogError(missingReport, dir.c_str());
    return std::string();
  }
  return dir;
}

}  // namespace

bool ConvertUnsignedShort(const std::string& text, unsigned short& value) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  size_t first = i;
  unsigned int result = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    result = (result * 10 + static_cast<unsigned>(text[i] - '0')) & 0xFFFFu;
  }
  if (i == first) return false;
  value = static_cast<unsigned short>(negative ? (0x10000u - result) & 0xFFFFu : result);
  return true;
}

std::string ProgramNameFrom(const char* argv0) {
  std::string path = UpperCase(argv0 ? argv0 : "");
  if (path.size() >= 2 && path[1] == ':') path.erase(0, 2);
  size_t slash = path.find_last_of("/\\");
  if (slash != std::string::npos) path.erase(0, slash + 1);
  size_t dot = path.rfind('.');
  if (dot != std::string::npos) path.erase(dot);
  if (path.size() > 255) path.resize(255);
  return path;
}

ArgumentResult ScanArgument(const char* arg) {
  settings::RunSettings& s = settings::Settings;
  std::string work = UpperCase(arg);
  TRACE(10, "Scanning command line parameter '%s'\n", arg);
  if (!work.empty() && std::strchr("/-@$", work[0]) == nullptr) {
    Startup.NewsFileNames.push_back(arg);
    return ArgumentResult{ArgumentKind::kFileName, {}};
  }
  // An empty argument, or a prefix without a letter, is no option at all.
  if (work.size() < 2) return ArgumentResult{ArgumentKind::kInvalid, {}};
  std::string value = std::string(arg).substr(2);
  switch (work[1]) {
    case '?':
    case 'H':
      return ArgumentResult{ArgumentKind::kHelp, work.substr(2)};
    case 'B':
      s.IgnoreProcessed = 1;
      s.AcknowledgeRequired = 0;
      break;
    case 'D':
      StoreValue(Startup.UserDataDirectory, value, kPathStorage,
                 "Warning: File name specified for %s is too long\n", "User Data");
      break;
    case 'E':
      StoreValue(s.UserIdVariable, UpperCase(value), kTextStorage,
                 "Warning: Environment variable name specified for %s is too long\n",
                 "User Environment");
      break;
    case 'I':
      s.IgnoreProcessed = 1;
      break;
    case 'K':
      StoreValue(s.UniversalResponse, value, kTextStorage,
                 "Warning: Data specified for %s is too long\n", "Universal Response (/K)");
      break;
    case 'L':
      StoreValue(Startup.ErrorLogDirectory, value, kPathStorage,
                 "Warning: File name specified for %s is too long\n", "Error Log");
      break;
    case 'P':
      StoreValue(s.PromptLine, value, kTextStorage, "Warning: Data specified for %s is too long\n",
                 "Prompt Line (/P)");
      PublishBreakGuardTexts();
      break;
    case 'R':
      StoreValue(s.PromptResponse, value, kTextStorage,
                 "Warning: Data specified for %s is too long\n", "Prompt Response (/R)");
      break;
    case 'S':
      if (!ConvertUnsignedShort(work.substr(2), s.MaxUserIdLength)) {
        s.MaxUserIdLength = 8;
        debug::LogError("Warning: Value specified for %s is too long\n", "Max User ID Length (/S)");
      }
      break;
    case 'U':
      StoreValue(s.UserId, UpperCase(value), kTextStorage,
                 "Warning: User ID specified for %s is too long\n", "User ID");
      break;
    default:
      return ArgumentResult{ArgumentKind::kInvalid, {}};
  }
  return ArgumentResult{ArgumentKind::kOption, {}};
}

void ScanCommandLine(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    ArgumentResult result = ScanArgument(argv[i]);
    if (result.Kind == ArgumentKind::kHelp) {
      help::ShowHelp(result.HelpTopic);
      platform::Exit(0);
    }
    if (result.Kind == ArgumentKind::kInvalid) {
      debug::LogError("Error: Invalid parameter specified '%s'\n", argv[i]);
      debug::LogError("\n\n     Use /? option for a list of valid parameters\n");
      platform::Exit(1);
    }
  }
}

void SettleUserId() {
  settings::RunSettings& s = settings::Settings;
  if (s.UserId.empty()) {
    const char* value = std::getenv(s.UserIdVariable.c_str());
    if (value == nullptr) {
      debug::LogError("Error: Unable to get user ID from environment variable '%s'\n",
                      s.UserIdVariable.c_str());
      platform::Exit(1);
    }
    s.UserId = value;
  }
  if (s.UserId.size() > s.MaxUserIdLength) {
    TRACE(10, "Warning: Truncated user ID '%s' to %hu characters\n", s.UserId.c_str(),
          s.MaxUserIdLength);
    s.UserId.resize(s.MaxUserIdLength);
  }
  // The user ID names the user data file: it must not reach outside the directory.
  if (s.UserId.find_first_of("/\\") != std::string::npos || s.UserId == "." || s.UserId == "..") {
    debug::LogError("Error: User ID '%s' can't be used as a file name\n", s.UserId.c_str());
    platform::Exit(1);
  }
}

void FormFileNames() {
  settings::RunSettings& s = settings::Settings;
  std::string dataDir = UsableDirectory(
      Startup.UserDataDirectory, "Error: Specified User data directory (%s) doesn't exist\n");
  s.UserDataFileName = dataDir.empty() ? s.UserId + ".nws" : dataDir + "/" + s.UserId + ".nws";
  std::string logDir = UsableDirectory(Startup.ErrorLogDirectory,
                                       "Error: Specified Error Log directory (%s) doesn't exist\n");
  s.ErrorLogFileName =
      logDir.empty() ? s.ProgramName + ".log" : logDir + "/" + s.ProgramName + ".log";
}

}  // namespace driver
