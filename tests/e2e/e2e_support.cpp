// Checks of the shared files that end-to-end runs leave.
#include "e2e/e2e_support.h"

#include <cctype>

namespace e2e {

namespace {

// Matches `pattern` at `text[at]`, where '9' stands for any digit; moves `at` on.
bool Take(const std::string& text, size_t& at, const char* pattern) {
  size_t i = at;
  for (const char* p = pattern; *p; ++p, ++i) {
    if (i >= text.size()) return false;
    if (*p == '9' ? !std::isdigit(static_cast<unsigned char>(text[i])) : text[i] != *p) {
      return false;
    }
  }
  at = i;
  return true;
}

// The text from `at` up to the next line feed, which must be there; moves past it.
bool TakeLine(const std::string& text, size_t& at, std::string& line) {
  size_t end = text.find('\n', at);
  if (end == std::string::npos) return false;
  line = text.substr(at, end - at);
  at = end + 1;
  return true;
}

}  // namespace

bool ParseErrorLog(const std::string& log, std::vector<LogRecord>& records, std::string& where) {
  size_t at = 0;
  while (at < log.size()) {
    size_t start = at;
    LogRecord r;
    if (!Take(log, at, "\n\nTime = 99:99:99, Date = 99/99/99, User ID = ") ||
        !TakeLine(log, at, r.UserId) || !TakeLine(log, at, r.Message) || !Take(log, at, "\n")) {
      where = log.substr(start, 200);
      return false;
    }
    records.push_back(r);
  }
  return true;
}

bool IsWrittenUserDataFile(const std::string& contents, size_t& lines) {
  lines = 0;
  size_t at = 0;
  std::string line;
  while (at < contents.size()) {
    if (!TakeLine(contents, at, line)) return false;  // a last line without its line end
    // "%10lu %6hd": blanks then digits filling 10 columns, a blank, then blanks,
    // an optional minus and digits filling 6 columns.
    if (line.size() != 17 || line[10] != ' ') return false;
    std::string id = line.substr(0, 10), count = line.substr(11);
    size_t idDigits = id.find_first_not_of(' '), countDigits = count.find_first_not_of(' ');
    if (idDigits == std::string::npos || countDigits == std::string::npos) return false;
    if (count[countDigits] == '-') ++countDigits;
    if (countDigits >= count.size()) return false;
    for (size_t i = idDigits; i < id.size(); ++i) {
      if (!std::isdigit(static_cast<unsigned char>(id[i]))) return false;
    }
    for (size_t i = countDigits; i < count.size(); ++i) {
      if (!std::isdigit(static_cast<unsigned char>(count[i]))) return false;
    }
    ++lines;
  }
  return true;
}

}  // namespace e2e
