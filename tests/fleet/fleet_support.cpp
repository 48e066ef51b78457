// Spawning, waiting and file checks shared by the fleet tests.
#include "fleet/fleet_support.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <stdexcept>
#include <thread>

// Starts runs of the program side by side, waits for them under one shared deadline, and checks
// the files they leave behind. Spawn returns as soon as the child is forked, and WaitAll later
// reaps the children it is handed, so each one should be passed to it once. The two content checks
// accept a file only when it fits the expected layout from beginning to end, which makes a torn or
// interleaved write show up as a failure.
extern char** environ;

namespace fleet {

Spawned Spawn(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
              const std::string& workDir, const std::string& outFile) {
  // Everything the child needs is built before the fork.
  std::vector<std::string> envText;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    std::string name = entry.substr(0, entry.find('='));
    // An inherited variable is dropped when env sets the same name, so the child sees only the new
    // value.
    if (env.count(name) == 0) envText.push_back(entry);
  }
  for (const auto& [name, value] : env) envText.push_back(name + "=" + value);
  std::vector<char*> envp;
  // These pointers lead into the strings of envText, which must not change or grow from here on.
  for (auto& e : envText) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string program = AVISTOR_BINARY;
  std::vector<std::string> argText = {program};
  argText.insert(argText.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argText) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    int in = ::open("/dev/null", O_RDONLY);
    // Opened before chdir, so a relative outFile is resolved against the caller's directory and
    // not workDir.
    int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (in < 0 || out < 0 || ::chdir(workDir.c_str()) != 0) _exit(127);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(out, 2);
    ::close(in);
    ::close(out);
    ::signal(SIGPIPE, SIG_DFL);
    ::execve(program.c_str(), argv.data(), envp.data());
    // _exit skips the exit handlers and stdio buffers copied from the parent. A child that could
    // not start the program thus ends with code 127.
    _exit(127);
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
      // WNOHANG returns 0 while the child still runs, so one slow run does not delay reaping the
      // others.
      if (::waitpid(runs[i].Pid, &status, WNOHANG) != runs[i].Pid) continue;
      ended[i].Done = true;
      if (WIFEXITED(status)) ended[i].ExitCode = WEXITSTATUS(status);
      if (WIFSIGNALED(status)) ended[i].Signal = WTERMSIG(status);
      --left;
      reaped = true;
    }
    if (!reaped) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  for (size_t i = 0; i < runs.size(); ++i) {
    // Runs past the deadline are killed and reaped, but Done stays false, which tells the caller
    // they timed out.
    if (ended[i].Done) continue;
    ::kill(runs[i].Pid, SIGKILL);
    ::waitpid(runs[i].Pid, nullptr, 0);
  }
  return ended;
}

std::vector<std::string> ListDir(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (struct dirent* e = ::readdir(d)) {
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) {
        names.push_back(e->d_name);
      }
    }
    ::closedir(d);
  }
  // readdir promises no order; sorting lets tests compare against a fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

bool ParseErrorLog(const std::string& log, std::vector<LogRecord>& records, std::string& where) {
  static const std::regex kRecord(
      "\n\nTime = [0-2][0-9]:[0-5][0-9]:[0-5][0-9], Date = [01][0-9]/[0-3][0-9]/[0-9][0-9], "
      "User ID = ([^\n]*)\n([^\n]*)\n\n");
  auto at = log.cbegin();
  std::smatch m;
  while (at != log.cend()) {
    // match_continuous ties each match to the current position, so stray bytes between records
    // fail instead of being skipped. Records read before that point stay in the caller's vector.
    if (!std::regex_search(at, log.cend(), m, kRecord, std::regex_constants::match_continuous)) {
      where.assign(at, std::min(log.cend(), at + 200));
      return false;
    }
    records.push_back(LogRecord{m[1].str(), m[2].str()});
    at = m[0].second;
  }
  return true;
}

// Empty contents pass with lines at 0.
bool IsWrittenUserDataFile(const std::string& contents, size_t& lines) {
  static const std::regex kLine(" *[0-9]{1,10} +-?[0-9]{1,5}");
  lines = 0;
  size_t start = 0;
  while (start < contents.size()) {
    size_t end = contents.find('\n', start);
    if (end == std::string::npos) return false;  // a last line without its line end
    std::string line = contents.substr(start, end - start);
    // A line is ten columns, a blank, then six columns. "   1234567      1" has 10 + 1 + 6 = 17
    // characters and passes.
    if (line.size() != 17 || line[10] != ' ' || !std::regex_match(line, kLine)) return false;
    ++lines;
    start = end + 1;
  }
  return true;
}

}  // namespace fleet
