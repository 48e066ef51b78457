// Error reports. A record is formatted whole and appended with a single write
// on an O_APPEND descriptor, so that the records of runs that share the log
// never interleave.
#include "debug/error_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <string>

#include "base/file_io.h"
#include "base/format.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "settings/run_settings.h"

namespace debug {

void LogError(const settings::RunSettings& s, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string message = base::VFormat(format, args);
  va_end(args);
  if (s.ErrorDiversion) {
    s.ErrorDiversion(message);
    return;
  }

  platform::LocalStamp stamp = platform::Now();
  std::string record = base::Format("\n\nTime = %s, Date = %s, User ID = %s\n", stamp.Time.c_str(),
                                    stamp.Date.c_str(), s.UserId.c_str());
  record += message;
  record += '\n';

  if (s.ErrorLogFileName.empty()) {
    std::fflush(stdout);
    std::fflush(stderr);
    base::WriteAll(STDERR_FILENO, record);
    // A query for a script or a graphical login waits for no key.
    if (s.QueryOnly != 0) return;
    base::WriteAll(STDERR_FILENO, "Press any key to continue\n");
    platform::WaitAnyKey();
    return;
  }

  // The log is shared by every user: a new one is created for all to write, as
  // far as the umask allows.
  int fd = ::open(s.ErrorLogFileName.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) {
    std::fflush(stderr);
    std::fprintf(stderr, "Error: Unable to open error log file '%s'\n", s.ErrorLogFileName.c_str());
    return;
  }
  base::WriteAll(fd, record);
  ::close(fd);
}

}  // namespace debug
