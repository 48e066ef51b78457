// Pipe runner for end-to-end tests: fork, exec, feed standard input, gather
// standard output and standard error, wait with a timeout.
#include "support/process_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace testing_support {

// Runs the program under test in child processes. RunProgram serves one child through three pipes
// in a single poll loop, so that neither side blocks for good on a full pipe while output is
// gathered, and reaps the child afterwards. Spawn instead sends the output to a file and returns
// at once, which lets many runs overlap; WaitAll must then be called to reap them.
RunResult RunProgram(const RunOptions& options) {
  int in[2], out[2], err[2];
  if (::pipe(in) != 0 || ::pipe(out) != 0 || ::pipe(err) != 0) throw std::runtime_error("pipe");
  pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    // A copy of in[1] left open here would keep the program from ever seeing the end of its input.
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) ::close(fd);
    SetUpChild(options);
    if (options.FileSizeLimit >= 0) {
      struct rlimit limit;
      limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(options.FileSizeLimit);
      ::signal(SIGXFSZ, SIG_IGN);
      // Set after SetUpChild, so it also holds for a child that has changed its user, and the
      // ignored SIGXFSZ stays ignored across exec.
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
    }
    ExecProgram(options);
  }
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  ::signal(SIGPIPE, SIG_IGN);

  RunResult result;
  size_t written = 0;
  int inFd = in[1];
  // With KeepInputOpen the written input moves here and stays open until the
  // program has ended.
  int heldFd = -1;
  auto inputDone = [&] {
    if (options.KeepInputOpen) {
      heldFd = inFd;
    } else {
      ::close(inFd);
    }
    // -1 takes the descriptor out of the poll set and keeps the final clean-up from closing it
    // twice.
    inFd = -1;
  };
  if (options.Input.empty()) inputDone();
  int outFd = out[0], errFd = err[0];
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.TimeoutSeconds);
  while (outFd >= 0 || errFd >= 0) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now())
                    .count();
    if (left <= 0) {
      // The killed child is still reaped below, so a timed-out run reports SIGKILL as its Signal
      // and keeps ExitCode at -1.
      result.TimedOut = true;
      ::kill(pid, SIGKILL);
      break;
    }
    struct pollfd fds[3];
    int n = 0;
    if (outFd >= 0) fds[n++] = {outFd, POLLIN, 0};
    if (errFd >= 0) fds[n++] = {errFd, POLLIN, 0};
    if (inFd >= 0) fds[n++] = {inFd, POLLOUT, 0};
    int ready = ::poll(fds, n, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    for (int i = 0; i < n; ++i) {
      if (fds[i].revents == 0) continue;
      int fd = fds[i].fd;
      if (fd == inFd) {
        ssize_t w = ::write(fd, options.Input.data() + written, options.Input.size() - written);
        if (w > 0) written += static_cast<size_t>(w);
        // A program may end without reading all its input. With SIGPIPE ignored the write then
        // fails, and that counts as the end of the input, not as an error of the run.
        if (w < 0 || written == options.Input.size()) inputDone();
        continue;
      }
      char buf[65536];
      ssize_t r = ::read(fd, buf, sizeof buf);
      // 0 means that every holder of the write end has closed it. The loop ends once this has
      // happened to both outputs.
      if (r <= 0) {
        ::close(fd);
        if (fd == outFd) outFd = -1;
        if (fd == errFd) errFd = -1;
        continue;
      }
      (fd == outFd ? result.Out : result.Err).append(buf, static_cast<size_t>(r));
    }
  }
  for (int fd : {inFd, heldFd, outFd, errFd}) {
    if (fd >= 0) ::close(fd);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) result.ExitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.Signal = WTERMSIG(status);
  return result;
}

Spawned Spawn(const ChildOptions& options, const std::string& outFile) {
  pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    int in = ::open("/dev/null", O_RDONLY);
    int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (in < 0 || out < 0) _exit(127);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(out, 2);
    ::close(in);
    ::close(out);
    SetUpChild(options);
    ExecProgram(options);
  }
  return Spawned{pid, outFile};
}

std::vector<Ended> WaitAll(const std::vector<Spawned>& runs, double seconds) {
  std::vector<Ended> ended(runs.size());
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  size_t left = runs.size();
  while (left > 0 && std::chrono::steady_clock::now() < deadline) {
    bool reaped = false;
    for (size_t i = 0; i < runs.size(); ++i) {
      if (ended[i].Done) continue;
      int status = 0;
      // WNOHANG returns 0 while the run is still going, so one slow run does not hold up the
      // others.
      if (::waitpid(runs[i].Pid, &status, WNOHANG) != runs[i].Pid) continue;
      ended[i].Done = true;
      if (WIFEXITED(status)) ended[i].ExitCode = WEXITSTATUS(status);
      if (WIFSIGNALED(status)) ended[i].Signal = WTERMSIG(status);
      --left;
      reaped = true;
    }
    // Sleeps only after a pass that found nothing, so that runs ending together are collected
    // without delay.
    if (!reaped) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Runs killed here keep Done false, ExitCode -1 and Signal 0, since the status of the kill is
  // not recorded. The blocking wait leaves no zombies behind.
  for (size_t i = 0; i < runs.size(); ++i) {
    if (ended[i].Done) continue;
    ::kill(runs[i].Pid, SIGKILL);
    ::waitpid(runs[i].Pid, nullptr, 0);
  }
  return ended;
}

}  // namespace testing_support
