// Helpers of the end-to-end tests: start many runs of the program at once without
// waiting for each, and read back the shared files they leave.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

namespace e2e {

struct Spawned {
  pid_t Pid = -1;
  std::string OutFile;  // standard output and standard error of the run
};

// Starts the built program in `workDir` with `args`, standard input from
// /dev/null (end of input counts as a key at page waits) and standard output and
// error into `outFile`. `env` is added to this process's environment.
Spawned Spawn(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
              const std::string& workDir, const std::string& outFile);

struct Ended {
  bool Done = false;  // false: still running at the deadline, then killed
  int ExitCode = -1;
  int Signal = 0;
};

// Waits for every run until `seconds` have passed; kills the ones still running.
std::vector<Ended> WaitAll(const std::vector<Spawned>& runs, double seconds);

// The names in a directory, sorted.
std::vector<std::string> ListDir(const std::string& dir);

// One record of the error log.
struct LogRecord {
  std::string UserId;
  std::string Message;  // without its line end
};

// Splits an error log into its records. Every byte must belong to a whole
// record ("\n\nTime = HH:MM:SS, Date = MM/DD/YY, User ID = <id>\n<message>\n\n");
// on the first byte that does not, returns false and sets `where` to the text
// from there on.
bool ParseErrorLog(const std::string& log, std::vector<LogRecord>& records, std::string& where);

// True when every line of a user data file has the written form "%10lu %6hd"
// and the file ends with a line end; `lines` gets the number of lines.
bool IsWrittenUserDataFile(const std::string& contents, size_t& lines);

}  // namespace e2e
