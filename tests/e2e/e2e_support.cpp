// Spawning, waiting and file checks shared by the end-to-end tests.
#include "e2e/e2e_support.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace e2e {

Spawned Spawn(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
              const std::string& workDir, const std::string& outFile) {
  // Everything the child needs is built before the fork.
  std::vector<std::string> envText;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    std::string name = entry.substr(0, entry.find('='));
    if (env.count(name) == 0) envText.push_back(entry);
  }
  for (const auto& [name, value] : env) envText.push_back(name + "=" + value);
  std::vector<char*> envp;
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
    int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (in < 0 || out < 0 || ::chdir(workDir.c_str()) != 0) _exit(127);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(out, 2);
    ::close(in);
    ::close(out);
    ::signal(SIGPIPE, SIG_DFL);
    ::execve(program.c_str(), argv.data(), envp.data());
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
  std::sort(names.begin(), names.end());
  return names;
}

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
