// The break guard answering real break signals in a child process whose
// standard input and output are pipes: the five messages with their shared
// count, the blanked rows, the prompt line redrawn, and the end after the fifth.
#include "driver/break_guard.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/break_shared.h"
#include "platform/process.h"
#include "settings/run_settings.h"

namespace {

const char* const kMessages[] = {
    "You didn't really think that would work did you?",
    "Persistent, aren't you?",
    "Can't you take no for an answer!",
    "Did you say something.",
    "All right, if you insist.  Bye  ",
};

// What one answered break writes, with `blank` as BlankLine and `row` as the
// row that was showing (its prompt and the characters typed after it).
std::string Answer(int index, const std::string& blank, const std::string& row) {
  return "\r" + blank + "\r" + kMessages[index] + " : Press any key!" + "\r" + blank + "\r" + row;
}

void Put(const char* text) {
  if (::write(1, text, std::strlen(text)) < 0) _exit(98);
}

// A child process with its standard input and output on pipes.
struct Child {
  pid_t Pid = -1;
  int In = -1;   // the child's standard input, written here
  int Out = -1;  // the child's standard output, read here
  std::string Output;

  explicit Child(const std::function<void()>& body) {
    int in[2], out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0) return;
    Pid = ::fork();
    if (Pid == 0) {
      ::dup2(in[0], 0);
      ::dup2(out[1], 1);
      ::close(in[0]), ::close(in[1]), ::close(out[0]), ::close(out[1]);
      body();
      _exit(99);
    }
    ::close(in[0]);
    ::close(out[1]);
    In = in[1];
    Out = out[0];
  }
  ~Child() {
    if (In >= 0) ::close(In);
    if (Out >= 0) ::close(Out);
    if (Pid > 0 && ::waitpid(Pid, nullptr, WNOHANG) == 0) {
      ::kill(Pid, SIGKILL);
      ::waitpid(Pid, nullptr, 0);
    }
  }
  void Send(const std::string& keys) const {
    if (::write(In, keys.data(), keys.size()) < 0) ADD_FAILURE() << "write to child";
  }
  void CloseInput() {
    ::close(In);
    In = -1;
  }
  // Reads output until it ends with `text` or until input ends or 5 s have gone.
  bool ReadUntil(const std::string& text) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (Output.size() < text.size() ||
           Output.compare(Output.size() - text.size(), text.size(), text) != 0) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      pollfd p{Out, POLLIN, 0};
      if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
      char buffer[512];
      ssize_t n = ::read(Out, buffer, sizeof buffer);
      if (n <= 0) return false;
      Output.append(buffer, static_cast<size_t>(n));
    }
    return true;
  }
  // Reads the rest of the output and returns the exit status.
  int Finish() {
    ReadUntil(std::string(1, '\0'));  // runs to the end of output
    int status = 0;
    ::waitpid(Pid, &status, 0);
    Pid = -1;
    return status;
  }
};

void InstallGuard(const std::string& prompt, bool blank_line_built) {
  settings::RunSettings run;
  run.BlankLine = blank_line_built ? std::string(79, ' ') : std::string();
  driver::PublishBreakGuardTexts(run);
  platform::SetBreakPrompt(prompt);
  if (platform::SetSigHandler(SIGQUIT, driver::BreakGuard) != 0 ||
      platform::SetSigHandler(SIGINT, driver::BreakGuard) != 0) {
    _exit(97);
  }
}

// Three Ctrl-C and two Ctrl-Break share one count: four are survived, the fifth
// ends the process with code 0 after its key, on a line of its own. (Without
// an end action of the run, the handler ends the process itself.)
TEST(BreakGuard, FiveBreaksOfBothKindsEndTheRun) {
  Child child([] {
    InstallGuard("Prompt> ", true);
    const int signals[] = {SIGINT, SIGQUIT, SIGINT, SIGQUIT, SIGINT};
    for (int sig : signals) {
      ::raise(sig);
      Put("|");
    }
    Put("survived");
  });
  child.Send("abcde");
  child.CloseInput();
  int status = child.Finish();
  std::string blank(79, ' ');
  std::string want;
  for (int i = 0; i < 4; ++i) want += Answer(i, blank, "Prompt> ") + "|";
  want += Answer(4, blank, "Prompt> ") + "\n";
  EXPECT_EQ(child.Output, want);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

int EndActionCode = 0;
void EndAction() {
  Put("<end action>");
  _exit(EndActionCode);
}

// With the run's end action installed the handler only asks for the end: the
// main flow carries it out where it checks, and breaks meanwhile change
// nothing.
TEST(BreakGuard, TheLastBreakAsksTheMainFlowToEnd) {
  Child child([] {
    InstallGuard("P> ", true);
    EndActionCode = 7;
    platform::SetBreakEndAction(EndAction);
    platform::EndIfRequested();
    for (int i = 0; i < 5; ++i) ::raise(i % 2 ? SIGQUIT : SIGINT);
    Put(platform::BreakEndRequested() ? "|requested" : "|not requested");
    ::raise(SIGINT);
    Put("|");
    platform::EndIfRequested();
    Put("not ended");
  });
  child.Send("abcde");
  child.CloseInput();
  int status = child.Finish();
  std::string blank(79, ' ');
  std::string want;
  for (int i = 0; i < 5; ++i) want += Answer(i, blank, "P> ");
  EXPECT_EQ(child.Output, want + "\n|requested|<end action>");
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 7);
}

// The interrupted code finds errno as it left it, also when a call of the
// guard failed (here the key read, on a closed standard input).
TEST(BreakGuard, KeepsErrno) {
  Child child([] {
    InstallGuard("P> ", true);
    ::close(0);
    errno = EDOM;
    ::raise(SIGINT);
    Put(errno == EDOM ? "kept" : "changed");
    _exit(4);
  });
  child.Finish();
  EXPECT_EQ(child.Output, Answer(0, std::string(79, ' '), "P> ") + "kept");
}

// Before BlankLine is built the message is shown without blanking the row;
// the row drawn again is the one last published: a prompt and the characters
// typed after it, or nothing when no prompt shows.
TEST(BreakGuard, DrawsTheRowAsLastPublished) {
  Child child([] {
    InstallGuard("Item prompt? ", false);
    ::raise(SIGINT);
    settings::RunSettings changed;
    changed.BlankLine = "   ";
    driver::PublishBreakGuardTexts(changed);
    platform::SetBreakTyped("J\xc3\xa4");
    ::raise(SIGQUIT);
    platform::SetBreakPrompt("Press any key to continue! ");
    ::raise(SIGINT);
    platform::ClearBreakRow();
    ::raise(SIGQUIT);
    _exit(5);
  });
  child.Send("wxyz");
  child.CloseInput();
  int status = child.Finish();
  EXPECT_EQ(child.Output,
            Answer(0, "", "Item prompt? ") + Answer(1, "   ", "Item prompt? J\xc3\xa4") +
                Answer(2, "   ", "Press any key to continue! ") + Answer(3, "   ", ""));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 5);
}

// A break that comes while the guard waits for its key is answered after that
// key, as a whole answer of its own.
TEST(BreakGuard, BreakDuringTheKeyWaitIsAnsweredAfterIt) {
  Child child([] {
    InstallGuard("P> ", true);
    ::raise(SIGINT);
    Put("|back");
    _exit(6);
  });
  std::string blank(79, ' ');
  std::string first = Answer(0, blank, "P> ");
  ASSERT_TRUE(child.ReadUntil(" : Press any key!"));
  ::kill(child.Pid, SIGQUIT);
  ::kill(child.Pid, SIGINT);
  ::usleep(200 * 1000);
  child.Send("k");
  // Both breaks sent during the wait are answered, one after the other.
  ASSERT_TRUE(child.ReadUntil(first + "\r" + blank + "\r" + kMessages[1] + " : Press any key!"))
      << child.Output;
  child.Send("k");
  ASSERT_TRUE(child.ReadUntil(std::string(kMessages[2]) + " : Press any key!")) << child.Output;
  child.Send("k");
  int status = child.Finish();
  EXPECT_EQ(child.Output, first + Answer(1, blank, "P> ") + Answer(2, blank, "P> ") + "|back");
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 6);
}

}  // namespace
