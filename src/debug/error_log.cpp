// Error reports. A record is formatted whole and appended with a single write
// on an O_APPEND descriptor while a short record lock on the log is held: on a
// network file system appends from two clients at once can tear without it.
// The log is shared by every user, so it is opened as any shared file is (no
// link followed, no FIFO waited for), and what the callers bring from outside
// is written with its control bytes escaped.
#include "debug/error_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <string>

#include "base/file_io.h"
#include "debug/escaped_format.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/safe_file.h"
#include "platform/second_sleep.h"
#include "settings/run_settings.h"

namespace debug {

namespace {

// Everyone may append to a new log, only its owner reads it: a log that only
// its first writer could append to would silently lose every other user's
// records.
constexpr mode_t kNewLogMode = 0622;

// The lock around one append is waited for briefly: a record is one write, so
// no honest holder keeps it long, though many runs logging at once on a
// network file system queue for it. A run waits for it at most this long in
// all; a log whose lock someone holds for good costs a login that once, and
// the run's later records are appended without the lock.
constexpr long long kLogLockBudgetNanoseconds = 1'000'000'000LL;
constexpr long kLogLockRetryNanoseconds = 2'000'000L;

long long Nanos(const struct timespec& t) {
  return static_cast<long long>(t.tv_sec) * 1'000'000'000LL + t.tv_nsec;
}

// State of this run's reports (a run is one process): how much of the lock
// budget is left, and whether a record that could not be written has already
// been shown on standard error.
long long LogLockBudgetLeft = kLogLockBudgetNanoseconds;
bool WriteFailureShown = false;

// The action that SetBeforeNextRecord left for the next record.
void (*BeforeNextRecord)(void*) = nullptr;
void* BeforeNextRecordContext = nullptr;

void AppendToLog(const settings::RunSettings& s, const std::string& record,
                 const std::string& message) {
  platform::SharedFile log = platform::OpenSharedForAppend(s.ErrorLogFileName, kNewLogMode);
  if (log.Status != platform::OpenStatus::Opened) {
    std::fflush(stderr);
    base::WriteAll(STDERR_FILENO, FormatEscaped("Error: Unable to open error log file '%s'\n",
                                                s.ErrorLogFileName.c_str()));
    return;
  }
  bool locked = false;
  if (LogLockBudgetLeft > 0) {
    const platform::SleepClock& clock = platform::SystemSleepClock();
    long long start = Nanos(clock.Monotonic());
    platform::LockWait got =
        platform::LockWholeFile(log.Fd, LogLockBudgetLeft, kLogLockRetryNanoseconds, clock);
    locked = got == platform::LockWait::Got;
    LogLockBudgetLeft -= Nanos(clock.Monotonic()) - start;
    if (got == platform::LockWait::TimedOut) LogLockBudgetLeft = 0;
  }
  if (locked) {
    // A network client appends at the end of the file as it last knew it; a
    // fresh fstat under the lock makes that the end after the other clients'
    // appends (GlusterFS over FUSE overwrote records without it).
    struct stat now;
    ::fstat(log.Fd, &now);
  }
  bool written = base::WriteAll(log.Fd, record);
  if (locked) platform::UnlockWholeFile(log.Fd);
  // A network file system may report a failed write only at the close.
  written = (::close(log.Fd) == 0) && written;
  if (!written && !WriteFailureShown) {
    // A full disk, an I/O error or a file-size limit: the user still learns
    // what the record said, once per run.
    WriteFailureShown = true;
    std::fflush(stderr);
    base::WriteAll(STDERR_FILENO, message);
  }
}

// Writes one record holding `message` (already formatted, its outside values
// escaped): to the log, or to the screen with a key wait while the log's name
// is not known.
void LogMessage(const settings::RunSettings& s, const std::string& message) {
  if (BeforeNextRecord != nullptr) {
    // Forgotten before it runs: its own records pass here too.
    void (*action)(void*) = BeforeNextRecord;
    BeforeNextRecord = nullptr;
    action(BeforeNextRecordContext);
  }
  if (s.ErrorDiversion) {
    s.ErrorDiversion(message);
    return;
  }
  platform::LocalStamp stamp = platform::Now();
  std::string record = FormatEscaped("\n\nTime = %s, Date = %s, User ID = %s\n", stamp.Time.c_str(),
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
  AppendToLog(s, record, message);
}

}  // namespace

bool SetBeforeNextRecord(void (*action)(void*), void* context) {
  if (BeforeNextRecord != nullptr) return false;
  BeforeNextRecord = action;
  BeforeNextRecordContext = context;
  return true;
}

void ClearBeforeNextRecord(void (*action)(void*), void* context) {
  if (BeforeNextRecord == action && BeforeNextRecordContext == context) BeforeNextRecord = nullptr;
}

void LogError(const settings::RunSettings& s, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string message = VFormatEscaped(format, args);
  va_end(args);
  LogMessage(s, message);
}

void LogErrorWithNote(const settings::RunSettings& s, const char* format, const char* value,
                      const char* noteFormat, const char* noteValue) {
  LogMessage(s, FormatEscaped(format, value) + FormatEscaped(noteFormat, noteValue));
}

}  // namespace debug
