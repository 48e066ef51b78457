// The settings of one run: filled from the command line and the environment
// at start-up by the run sequence, which owns them, and passed as a const
// reference to every module afterwards.
#pragma once

#include <functional>
#include <string>

namespace settings {

struct RunSettings {
  std::string ProgramName;
  std::string PromptLine = "Do you acknowledge this? ";
  std::string PromptResponse = "Yes,Y,Sure";
  // Always accepted as an acknowledgement besides the item's own responses;
  // empty means that only the listed responses are accepted.
  std::string UniversalResponse = "KELPO";
  std::string UserIdVariable = "USER";
  std::string UserId;
  // The user ID before its cut to MaxUserIdLength: the account that #INCLUDE
  // and #EXCLUDE name.
  std::string FullUserId;
  // Whose user data file may be loaded, besides root's: -1 for the user
  // running the program (a login reads its own record). The administrator's
  // tool, running as root, names the account of the user whose record it
  // reads.
  long RecordOwner = -1;
  unsigned short MaxUserIdLength = 8;
  std::string UserDataFileName;
  std::string ErrorLogFileName;
  short AcknowledgeRequired = 1;
  short IgnoreProcessed = 0;
  // /Q: decide which items are due, then show nothing and save nothing.
  short QueryOnly = 0;
  short ScreenRows = 25;
  short ScreenColumns = 80;
  // 0 real mode (DOS), 1 protected mode; always 1 on Linux.
  unsigned char MachineMode = 0;
  std::string BlankLine;
  // When set, every error report is handed here, formatted, instead of going
  // to the error log or the screen: a tool that reads news data files and user
  // data files for the administrator logs nothing and never waits for a key.
  std::function<void(const std::string& message)> ErrorDiversion;
};

}  // namespace settings
