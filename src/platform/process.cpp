// Process services: the machine mode, the break signal handlers, the ends of the
// process, and the async-signal-safe console calls of the break guard. Every way
// out of the process puts the terminal's saved settings back.
#include "platform/process.h"

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/file_io.h"
#include "platform/key_decoder.h"
#include "platform/terminal_mode.h"

namespace platform {

namespace {

// The signals whose default action ends the process and that arrive from
// outside (kill, a timer, the terminal's hang-up): each restores the terminal
// and removes the save's temporary file before the process ends by it. The
// faults that the program itself causes (SIGSEGV, SIGBUS, SIGILL, SIGFPE,
// SIGTRAP, SIGSYS, SIGABRT) are left to their default action and to the
// sanitizers and debuggers that watch them.
constexpr int kTerminationSignals[] = {
    SIGTERM, SIGHUP,  SIGUSR1, SIGUSR2,   SIGALRM, SIGVTALRM,
    SIGPROF, SIGPOLL, SIGXCPU, SIGSTKFLT, SIGPWR,
};

// Blocks or fills `set` with every termination signal, the real-time ones
// included (their default action ends the process too).
void AddTerminationSignals(sigset_t& set) {
  for (int s : kTerminationSignals) sigaddset(&set, s);
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) sigaddset(&set, s);
}

// The file to remove when the run is terminated; a lock-free atomic, so the
// handler may read it.
std::atomic<const char*> PendingRemoval{nullptr};
static_assert(std::atomic<const char*>::is_always_lock_free);

// Ends the process by the signal it received, after restoring the terminal and
// without running anything else of the run (no atexit handlers, no save).
void TerminationHandler(int signal) {
  if (const char* path = PendingRemoval.load()) ::unlink(path);
  terminal::Restore();
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = SIG_DFL;
  sigemptyset(&sa.sa_mask);
  ::sigaction(signal, &sa, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  ::raise(signal);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  _exit(128 + signal);
}

// One byte of standard input; false at the end of input or on an error. A poll
// timeout of -1 waits without limit.
bool SafeReadByte(unsigned char& byte, int timeoutMs) {
  for (;;) {
    if (timeoutMs >= 0) {
      struct pollfd p {
        STDIN_FILENO, POLLIN, 0
      };
      int n = ::poll(&p, 1, timeoutMs);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
    }
    ssize_t n = ::read(STDIN_FILENO, &byte, 1);
    if (n == 1) return true;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      struct pollfd p {
        STDIN_FILENO, POLLIN, 0
      };
      if (::poll(&p, 1, timeoutMs) <= 0 && timeoutMs >= 0) return false;
      continue;
    }
    return false;
  }
}

}  // namespace

unsigned char GetMachineMode() {
  return 1;
}

int SetSigHandler(int signal, void (*handler)(int signal)) {
  if (signal != SIGINT && signal != SIGQUIT) return -1;
  // The handler's key wait restores nothing, but SignalSafeExit does: the saved
  // settings must be in place before the handler can run.
  terminal::SaveSettings();
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sigaddset(&sa.sa_mask, SIGINT);
  sigaddset(&sa.sa_mask, SIGQUIT);
  sa.sa_flags = SA_RESTART;
  return ::sigaction(signal, &sa, nullptr) == 0 ? 0 : -1;
}

void Exit(int code) {
  std::fflush(stdout);
  std::fflush(stderr);
  terminal::Restore();
  std::exit(code);
}

namespace {

// Ctrl-Z: the terminal gets its own settings back while the run is stopped,
// and key mode returns when it goes on.
void StopHandler(int) {
  int saved = errno;
  terminal::Suspend();
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  struct sigaction own;
  ::sigaction(SIGTSTP, &action, &own);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(SIGTSTP);
  // Here the run has been continued (or the stop was discarded).
  ::sigaction(SIGTSTP, &own, nullptr);
  terminal::Resume();
  errno = saved;
}

void ContinueHandler(int) {
  int saved = errno;
  terminal::Resume();
  errno = saved;
}

void InstallStopHandlers() {
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sigemptyset(&sa.sa_mask);
  for (int s : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP, SIGCONT}) sigaddset(&sa.sa_mask, s);
  sa.sa_flags = SA_RESTART;
  sa.sa_handler = StopHandler;
  ::sigaction(SIGTSTP, &sa, nullptr);
  sa.sa_handler = ContinueHandler;
  ::sigaction(SIGCONT, &sa, nullptr);
}

}  // namespace

namespace {

// Set by InstallTerminationHandlers. The handlers themselves are put in place
// only when there is something for them to do: before the terminal first enters
// key mode and before a file is first named for removal. Until then a
// termination signal's default action does exactly what the handler would
// (restore nothing, remove nothing, end the process by that signal), and a run
// that shows nothing saves the many system calls.
volatile sig_atomic_t HandlersWanted = 0;
volatile sig_atomic_t HandlersInstalled = 0;

}  // namespace

void InstallTerminationHandlers() {
  terminal::SaveSettings();
  // A closed pipe or a file-size limit makes the write fail (EPIPE, EFBIG),
  // which the run notices and reports, instead of ending it unseen with the
  // terminal left in key mode.
  struct sigaction ignore;
  std::memset(&ignore, 0, sizeof ignore);
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, nullptr);
  ::sigaction(SIGXFSZ, &ignore, nullptr);
  HandlersWanted = 1;
}

// Async-signal-safe (only sigaction and signal-set calls), since the break
// guard's key wait may be the first to need the handlers. Installing twice, as
// when a break interrupts the first installation, sets the same handlers again.
void EnsureTerminationHandlers() {
  if (!HandlersWanted || HandlersInstalled) return;
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = TerminationHandler;
  // Neither a break nor another termination signal interrupts the ending.
  sigemptyset(&sa.sa_mask);
  AddTerminationSignals(sa.sa_mask);
  for (int s : {SIGINT, SIGQUIT}) sigaddset(&sa.sa_mask, s);
  auto install = [&sa](int s) {
    struct sigaction before;
    // A signal that the caller set to be ignored (nohup, a job that ignores
    // SIGUSR1) stays ignored; SIGTERM and SIGHUP are always caught.
    if (s != SIGTERM && s != SIGHUP && ::sigaction(s, nullptr, &before) == 0 &&
        before.sa_handler == SIG_IGN) {
      return;
    }
    ::sigaction(s, &sa, nullptr);
  };
  for (int s : kTerminationSignals) install(s);
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) install(s);
  InstallStopHandlers();
  HandlersInstalled = 1;
}

std::string RealUserLoginName() {
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(static_cast<std::size_t>(size > 0 ? size : 16384));
  struct passwd entry;
  struct passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
    return std::string();
  return found->pw_name ? found->pw_name : "";
}

void SignalSafeWrite(const char* text) {
  base::WriteAll(STDOUT_FILENO, text, std::strlen(text));
}

void SignalSafeWaitKey() {
  int saved = errno;
  EnsureTerminationHandlers();
  terminal::EnterKeyMode();
  unsigned char bytes[kMaxSequenceLength];
  if (SafeReadByte(bytes[0], -1) && bytes[0] == kEscape && terminal::IsTerminal()) {
    // A cursor or function key is one key: take the rest of its sequence too,
    // so that none of it reaches the interrupted key read.
    size_t count = 1;
    while (count < kMaxSequenceLength && SafeReadByte(bytes[count], kSequenceTimeoutMs)) {
      ++count;
      if (MatchSequence(bytes, count).Kind != SequenceKind::NeedMore) break;
    }
  }
  errno = saved;
}

void SignalSafeExit(int code) {
  terminal::Restore();
  _exit(code);
}

namespace {
sigset_t HeldMask;
}  // namespace

void RemoveOnTermination(const char* path) {
  if (path) EnsureTerminationHandlers();
  PendingRemoval.store(path);
}

int CreateRemovableFile(char* pathTemplate) {
  sigset_t endings, saved;
  sigemptyset(&endings);
  AddTerminationSignals(endings);
  ::sigprocmask(SIG_BLOCK, &endings, &saved);
  int fd = ::mkostemp(pathTemplate, O_CLOEXEC);
  if (fd >= 0) RemoveOnTermination(pathTemplate);
  ::sigprocmask(SIG_SETMASK, &saved, nullptr);
  return fd;
}

void HoldBreakSignals() {
  sigset_t breaks;
  sigemptyset(&breaks);
  sigaddset(&breaks, SIGINT);
  sigaddset(&breaks, SIGQUIT);
  ::sigprocmask(SIG_BLOCK, &breaks, &HeldMask);
}

void ReleaseBreakSignals() {
  ::sigprocmask(SIG_SETMASK, &HeldMask, nullptr);
}

}  // namespace platform
