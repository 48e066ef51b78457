// Checks of the end-to-end tests on the shared files that runs leave: the
// error log and the user data files.
#pragma once

#include <string>
#include <vector>

namespace e2e {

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
