// The pseudo-terminal harness: openpty, then fork with the terminal side as the
// child's controlling terminal and standard streams. The harness keeps its own
// descriptor of the terminal side, so the child's settings stay readable after
// it ends.
#include "support/pty_harness.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace testing_support {

namespace {

using Clock = std::chrono::steady_clock;

// Quiet time after which the output of an ended child counts as complete: the
// kernel hands terminal output to the other side asynchronously.
constexpr Millis kDrainQuiet{50};

// Runs a program or a function on a pseudo-terminal and lets a test type, wait for output and
// inspect the terminal. StartPty fills a PtySession, which the other calls share: ReadSome appends
// to Output, Expect searches it from ExpectFrom, and Reap records how the child ended. Output is
// taken in only while one of the waiting calls runs, so a child that writes a lot depends on the
// test calling them. The session's destructor kills and reaps a child that is left over.
[[noreturn]] void RunChild(int master, int slave, const PtyOptions& options) {
  ::close(master);
  ::setsid();
  ::ioctl(slave, TIOCSCTTY, 0);
  for (int fd = 0; fd <= 2; ++fd) ::dup2(slave, fd);
  // When the descriptor is already 0, 1 or 2 it is one of the standard streams and has to stay
  // open.
  if (slave > 2) ::close(slave);
  ResetSignals();
  SetUpChild(options);
  if (options.Function) {
    int code = options.Function();
    // _exit does not flush stdio, so output of the function still in the buffers would be lost.
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(code);
  }
  ExecProgram(options);
}

// Reads what is there within `wait`; false when nothing came.
bool ReadSome(PtySession& s, Millis wait) {
  // After Hangup there is nothing to read, but the wait is still spent, so that callers that loop
  // on this do not spin.
  if (s.Master < 0) {
    ::poll(nullptr, 0, static_cast<int>(wait.count()));
    return false;
  }
  struct pollfd p {
    s.Master, POLLIN, 0
  };
  int n = ::poll(&p, 1, static_cast<int>(wait.count()));
  if (n <= 0) return false;
  char buf[4096];
  ssize_t r = ::read(s.Master, buf, sizeof buf);
  if (r <= 0) return false;
  s.Output.append(buf, static_cast<size_t>(r));
  return true;
}

void Drain(PtySession& s) {
  // Ends after 50 ms without output. End of file cannot serve as the sign, because the harness
  // itself holds the terminal side open.
  while (ReadSome(s, kDrainQuiet)) {
  }
}

bool Reap(PtySession& s, int flags) {
  // A child can be waited for only once, so the stored result answers later calls.
  if (s.Exited) return true;
  if (s.Pid <= 0) return false;
  int status = 0;
  pid_t r;
  do {
    r = ::waitpid(s.Pid, &status, flags);
  } while (r < 0 && errno == EINTR);
  if (r != s.Pid) return false;
  s.Exited = true;
  if (WIFEXITED(status)) s.ExitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) s.Signal = WTERMSIG(status);
  return true;
}

}  // namespace

PtySession::~PtySession() {
  if (Pid > 0 && !Exited) {
    ::kill(Pid, SIGKILL);
    Reap(*this, 0);
  }
  if (Master >= 0) ::close(Master);
  if (Slave >= 0) ::close(Slave);
}

bool StartPty(PtySession& s, const PtyOptions& options) {
  struct winsize size {};
  size.ws_row = options.Rows;
  size.ws_col = options.Columns;
  if (::openpty(&s.Master, &s.Slave, nullptr, nullptr, &size) != 0) {
    std::perror("openpty");
    return false;
  }
  ::fcntl(s.Master, F_SETFD, FD_CLOEXEC);
  ::fcntl(s.Slave, F_SETFD, FD_CLOEXEC);
  // Text still buffered at the fork would be copied into the child and could be printed twice.
  std::fflush(stdout);
  std::fflush(stderr);
  s.Pid = ::fork();
  if (s.Pid < 0) {
    std::perror("fork");
    return false;
  }
  if (s.Pid == 0) RunChild(s.Master, s.Slave, options);
  return true;
}

bool StartProgram(PtySession& s, const std::vector<std::string>& args) {
  PtyOptions options;
  options.Args = args;
  return StartPty(s, options);
}

bool StartFunction(PtySession& s, std::function<int()> body) {
  PtyOptions options;
  options.Function = std::move(body);
  return StartPty(s, options);
}

void Send(PtySession& s, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(s.Master, bytes.data(), bytes.size());
    // A signal can interrupt the write before any byte is taken; the same bytes are then tried
    // again. A partial write continues with the rest.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

void SendSignal(PtySession& s, int signal) {
  if (s.Pid > 0 && !s.Exited) ::kill(s.Pid, signal);
}

void Hangup(PtySession& s) {
  if (s.Slave >= 0) ::close(s.Slave);
  if (s.Master >= 0) ::close(s.Master);
  // Marks both as closed, so that ReadSome does not use them and the destructor does not close a
  // number that may since belong to another file.
  s.Slave = s.Master = -1;
}

void Pump(PtySession& s, Millis duration) {
  auto end = Clock::now() + duration;
  for (;;) {
    auto left = std::chrono::duration_cast<Millis>(end - Clock::now());
    if (left.count() <= 0) return;
    // Returns as soon as some output arrives, hence the loop with the time left worked out anew.
    ReadSome(s, left);
  }
}

bool Expect(PtySession& s, std::string_view text, Millis timeout) {
  auto end = Clock::now() + timeout;
  for (;;) {
    size_t at = s.Output.find(text, s.ExpectFrom);
    if (at != std::string::npos) {
      // The next search begins after this match, so successive calls match in order. With the
      // output "ab ab", the first Expect for "ab" moves this to 2 and the second finds the one at
      // 3.
      s.ExpectFrom = at + text.size();
      return true;
    }
    if (Clock::now() >= end) return false;
    // An ended child writes nothing more: give up once its output is drained.
    if (!ReadSome(s, Millis(20)) && Reap(s, WNOHANG)) {
      Drain(s);
      // If the drained output does hold the text, the next pass finds it and moves ExpectFrom.
      if (s.Output.find(text, s.ExpectFrom) == std::string::npos) return false;
    }
  }
}

bool WaitExit(PtySession& s, Millis timeout) {
  auto end = Clock::now() + timeout;
  while (!Reap(s, WNOHANG)) {
    if (Clock::now() >= end) return false;
    // Keeps reading while it waits, since a child blocked on a full terminal buffer would never
    // end.
    ReadSome(s, Millis(20));
  }
  Drain(s);
  return true;
}

bool Running(PtySession& s) {
  return s.Pid > 0 && !Reap(s, WNOHANG);
}

struct termios TerminalSettings(const PtySession& s) {
  struct termios t {};
  ::tcgetattr(s.Slave, &t);
  return t;
}

bool WaitForKeyMode(PtySession& s, Millis timeout) {
  auto end = Clock::now() + timeout;
  for (;;) {
    struct termios t = TerminalSettings(s);
    // Both flags must be off: keys then arrive without Enter and are not echoed. Input sent
    // earlier could still be handled as a line.
    if ((t.c_lflag & (ICANON | ECHO)) == 0) return true;
    if (Clock::now() >= end || !Running(s)) return false;
    ReadSome(s, Millis(5));
  }
}

std::string Visible(std::string_view bytes) {
  std::string out;
  // Unsigned, so that bytes from 0x80 up do not turn negative: 0xe9 is shown as \xe9.
  for (unsigned char c : bytes) {
    switch (c) {
      case '\n':
        // Shows the escape and also breaks the line, which keeps long output readable in a failure
        // message.
        out += "\\n\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case 27:
        out += "\\e";
        break;
      default:
        if (c < 0x20 || c >= 0x7f) {
          char hex[8];
          std::snprintf(hex, sizeof hex, "\\x%02x", c);
          out += hex;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out;
}

std::string ScreenText(const PtySession& s) {
  return "terminal output:\n" + Visible(s.Output);
}

}  // namespace testing_support
