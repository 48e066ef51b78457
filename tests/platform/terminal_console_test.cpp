// The terminal console on a real pseudo-terminal and on a pipe. Each test runs
// the console in a forked child whose standard input is the terminal (or the
// pipe); the child prints the key codes it reads, the test checks them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <functional>
#include <string>

#include "platform/console.h"
#include "support/pty_harness.h"

namespace {

using testing_support::Expect;
using testing_support::Millis;
using testing_support::PtySession;
using testing_support::ScreenText;
using testing_support::Send;

// Reads `count` keys and prints each as <code>, then "done".
std::function<int()> PrintKeys(int count) {
  return [count] {
    std::printf("ready\n");
    for (int i = 0; i < count; ++i) std::printf("<%d>", platform::TheConsole().ReadKey());
    std::printf("done\n");
    return 0;
  };
}

void Pause(int ms) {
  struct timespec d {
    0, ms * 1'000'000L
  };
  nanosleep(&d, nullptr);
}

bool InKeyMode(const PtySession& s) {
  struct termios t = testing_support::TerminalSettings(s);
  return (t.c_lflag & (ICANON | ECHO)) == 0;
}

TEST(TerminalConsole, DecodesKeysAsTheTerminalSendsThem) {
  struct Case {
    const char* Name;
    std::string Bytes;
    int Count;
    const char* Want;
  };
  const Case cases[] = {
      {"letters and enter", "ab\r", 3, "<97><98><13>done"},
      {"erase key is backspace", "\x7f", 1, "<8>done"},
      {"cursor keys", "\x1b[A\x1bOB", 4, "<224><72><224><80>done"},
      {"function keys", "\x1bOP\x1b[21~\x1b[[E", 6, "<0><59><0><68><0><63>done"},
      {"editing keys", "\x1b[2~\x1b[3~", 4, "<224><82><224><83>done"},
      {"unknown sequence is one key", "\x1b[Zx", 3, "<0><255><120>done"},
      {"alt with a letter is one key", "\x1bqx", 3, "<0><255><120>done"},
      {"keypad enter and digits", "\x1bOM\x1bOq\x1bOk", 3, "<13><49><43>done"},
      {"ctrl-@ is one key", std::string("\0y", 2), 3, "<0><3><121>done"},
      {"kill and word erase", "\x15\x17", 2, "<21><23>done"},
      {"ctrl-z is a key", "\x1a", 1, "<26>done"},
  };
  for (const Case& c : cases) {
    PtySession s;
    ASSERT_TRUE(StartFunction(s, PrintKeys(c.Count)));
    ASSERT_TRUE(Expect(s, "ready")) << c.Name << ScreenText(s);
    ASSERT_TRUE(testing_support::WaitForKeyMode(s)) << c.Name;
    Send(s, c.Bytes);
    EXPECT_TRUE(Expect(s, c.Want)) << c.Name << "\n" << ScreenText(s);
  }
}

// Reads `count` keys and prints each as <code>, with an L when the console
// calls it the lead code of a two-code key.
std::function<int()> PrintKeysAndLeads(int count) {
  return [count] {
    platform::Console& c = platform::TheConsole();
    std::printf("ready\n");
    for (int i = 0; i < count; ++i) {
      int key = c.ReadKey();
      std::printf("<%d%s>", key, c.IsLeadCode(key) ? "L" : "");
    }
    std::printf("done\n");
    return 0;
  };
}

// On a terminal only sequences and Ctrl-@ give two codes: a byte 0xE0 (the
// first byte of many UTF-8 characters) is a character, not a lead code.
TEST(TerminalConsole, OnlySequencesGiveLeadCodes) {
  PtySession s;
  ASSERT_TRUE(StartFunction(s, PrintKeysAndLeads(8)));
  ASSERT_TRUE(Expect(s, "ready"));
  ASSERT_TRUE(testing_support::WaitForKeyMode(s));
  Send(s, std::string("\xe0\x1b[A\0\x1bOE\xe0", 10));
  EXPECT_TRUE(Expect(s, "<224><224L><72><0L><3><0L><255><224>done")) << ScreenText(s);
}

// The terminal's own line-kill and word-erase characters arrive as Ctrl-U and
// Ctrl-W, whatever they are set to, as its erase character arrives as Backspace.
TEST(TerminalConsole, KillAndWordEraseCharactersOfTheTerminal) {
  PtySession s;
  ASSERT_TRUE(StartFunction(s, [] {
    struct termios t;
    ::tcgetattr(STDIN_FILENO, &t);
    t.c_cc[VKILL] = 0x18;    // Ctrl-X
    t.c_cc[VWERASE] = 0x02;  // Ctrl-B
    ::tcsetattr(STDIN_FILENO, TCSANOW, &t);
    return PrintKeys(3)();
  }));
  ASSERT_TRUE(Expect(s, "ready"));
  ASSERT_TRUE(testing_support::WaitForKeyMode(s));
  Send(s, "\x18\x02x");
  EXPECT_TRUE(Expect(s, "<21><23><120>done")) << ScreenText(s);
}

TEST(TerminalConsole, TellsALoneEscapeFromASequenceByTime) {
  PtySession s;
  ASSERT_TRUE(StartFunction(s, PrintKeys(5)));
  ASSERT_TRUE(Expect(s, "ready"));
  ASSERT_TRUE(testing_support::WaitForKeyMode(s));
  // A sequence that arrives in two pieces close together is still one key.
  Send(s, "\x1b[");
  Pause(10);
  Send(s, "D");
  ASSERT_TRUE(Expect(s, "<224><75>")) << ScreenText(s);
  // Escape alone is the Escape key, delivered without waiting for more keys.
  Send(s, "\x1b");
  ASSERT_TRUE(Expect(s, "<27>", Millis(1000))) << ScreenText(s);
  // Escape, then [A typed by hand much later: three keys.
  Pause(200);
  Send(s, "[A");
  EXPECT_TRUE(Expect(s, "<91><65>done")) << ScreenText(s);
}

TEST(TerminalConsole, EntersKeyModeOnlyWhenAKeyIsNeededAndKeepsTypeAhead) {
  PtySession s;
  ASSERT_TRUE(StartFunction(s, [] {
    std::printf("started\n");
    std::fflush(stdout);
    Pause(400);
    std::printf("<%d>", platform::TheConsole().ReadKey());
    std::printf("<%d>", platform::TheConsole().ReadKey());
    std::printf("waiting\n");
    std::printf("<%d>done\n", platform::TheConsole().ReadKey());
    return 0;
  }));
  ASSERT_TRUE(Expect(s, "started"));
  EXPECT_FALSE(InKeyMode(s)) << "key mode before any key was needed";
  // Typed ahead while the terminal is still in line mode: switching modes must
  // not throw these away.
  Send(s, "xy");
  ASSERT_TRUE(Expect(s, "<120><121>waiting")) << ScreenText(s);
  EXPECT_TRUE(InKeyMode(s));
  struct termios t = testing_support::TerminalSettings(s);
  EXPECT_TRUE(t.c_lflag & ISIG) << "break keys must still raise signals";
  EXPECT_FALSE(t.c_iflag & ICRNL) << "Enter must arrive as 13";
  size_t before = s.Output.size();
  Send(s, "z");
  ASSERT_TRUE(Expect(s, "<122>done")) << ScreenText(s);
  EXPECT_EQ(s.Output.find('z', before), std::string::npos) << "key was echoed\n" << ScreenText(s);
}

TEST(TerminalConsole, KeyAvailableSeesTypeAheadWithoutTakingIt) {
  PtySession s;
  ASSERT_TRUE(StartFunction(s, [] {
    platform::Console& c = platform::TheConsole();
    std::printf("first=%d\n", c.KeyAvailable() ? 1 : 0);
    std::fflush(stdout);
    for (int i = 0; i < 500 && !c.KeyAvailable(); ++i) Pause(10);
    std::printf("then=%d", c.KeyAvailable() ? 1 : 0);
    std::printf("<%d>", c.ReadKey());
    std::printf("<%d>", c.ReadKey());
    std::printf("after=%d\n", c.KeyAvailable() ? 1 : 0);
    return 0;
  }));
  ASSERT_TRUE(Expect(s, "first=0")) << ScreenText(s);
  Send(s, "\x1b[B");
  EXPECT_TRUE(Expect(s, "then=1<224><80>after=0")) << ScreenText(s);
}

TEST(TerminalConsole, EchoShowsCharactersButNotTheCodesOfOtherKeys) {
  PtySession s;
  ASSERT_TRUE(StartFunction(s, [] {
    std::printf("ready[");
    for (int i = 0; i < 3; ++i) platform::TheConsole().ReadKeyEcho();
    std::printf("]\n");
    return 0;
  }));
  ASSERT_TRUE(Expect(s, "ready["));
  ASSERT_TRUE(testing_support::WaitForKeyMode(s));
  Send(s, "q\x1b[C");
  EXPECT_TRUE(Expect(s, "q]")) << ScreenText(s);
}

TEST(TerminalConsole, AHungUpTerminalIsTheEndOfInput) {
  PtySession s;
  ASSERT_TRUE(StartFunction(s, [] {
    ::signal(SIGHUP, SIG_IGN);
    std::printf("ready\n");
    int a = platform::TheConsole().ReadKey();
    int b = platform::TheConsole().ReadKey();
    return a == platform::kEndOfInput && b == platform::kEndOfInput ? 7 : 1;
  }));
  ASSERT_TRUE(Expect(s, "ready"));
  testing_support::Hangup(s);
  ASSERT_TRUE(testing_support::WaitExit(s, Millis(5000)))
      << "key read blocked on a hung-up terminal";
  EXPECT_EQ(s.ExitCode, 7);
}

// Runs `body` in a child whose standard input is a pipe holding `input` (then
// closed) and returns what it printed.
std::string RunOnPipe(const std::string& input, const std::function<int()>& body) {
  int in[2], out[2];
  if (pipe(in) != 0 || pipe(out) != 0) return "pipe failed";
  std::fflush(stdout);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
    int code = body();
    std::fflush(stdout);
    _exit(code);
  }
  close(in[0]);
  close(out[1]);
  if (write(in[1], input.data(), input.size()) != static_cast<ssize_t>(input.size()))
    return "short write";
  close(in[1]);
  std::string text;
  char buf[512];
  struct pollfd p {
    out[0], POLLIN, 0
  };
  while (poll(&p, 1, 5000) > 0) {
    ssize_t n = read(out[0], buf, sizeof buf);
    if (n <= 0) break;
    text.append(buf, static_cast<size_t>(n));
  }
  close(out[0]);
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return text;
}

TEST(PipedConsole, EveryByteIsOneKeyAndTheEndRepeats) {
  std::string text = RunOnPipe("\x1b[A\x7f\r", [] {
    platform::Console& c = platform::TheConsole();
    std::printf("avail=%d", c.KeyAvailable() ? 1 : 0);
    for (int i = 0; i < 7; ++i) std::printf("<%d>", c.ReadKey());
    return 0;
  });
  EXPECT_EQ(text, "avail=0<27><91><65><127><13><-1><-1>");
}

// From a pipe 0 and 224 are the lead codes of two-code keys, as they always were.
TEST(PipedConsole, ZeroAnd224AreLeadCodes) {
  std::string text = RunOnPipe(std::string("\0;\xe0Hx", 5), [] {
    platform::Console& c = platform::TheConsole();
    for (int i = 0; i < 5; ++i) {
      int key = c.ReadKey();
      std::printf("<%d%s>", key, c.IsLeadCode(key) ? "L" : "");
    }
    return 0;
  });
  EXPECT_EQ(text, "<0L><59><224L><72><120>");
}

TEST(PipedConsole, EchoWritesTheByteToStandardOutput) {
  std::string text = RunOnPipe("hi", [] {
    platform::Console& c = platform::TheConsole();
    int a = c.ReadKeyEcho();
    int b = c.ReadKeyEcho();
    std::printf("|%d,%d,%d", a, b, c.ReadKeyEcho());
    return 0;
  });
  EXPECT_EQ(text, "hi|104,105,-1");
}

}  // namespace
