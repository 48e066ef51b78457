// The terminal console: keys from standard input, text to standard output. On a
// terminal keys are read one at a time in key mode and escape sequences are
// decoded; piped input is a script of answers, one key per byte.
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <string>

#include "base/format.h"
#include "platform/break_shared.h"
#include "platform/console.h"
#include "platform/key_decoder.h"
#include "platform/process.h"
#include "platform/second_sleep.h"
#include "platform/terminal_mode.h"

namespace platform {

namespace {

enum class ByteRead { Byte, Timeout, End, EndRequested };

enum class Wait { Readable, Timeout, EndRequested };

// Waits up to `timeoutMs` (-1: without limit) for standard input to be
// readable. The break signals are let through only inside ppoll, so that a
// break guard that asks for the end of the run is seen at once, however the
// signal and the wait meet. Other signals only shorten the wait by the time
// they took.
Wait WaitReadable(int timeoutMs) {
  using Clock = std::chrono::steady_clock;
  const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  sigset_t breaks, open;
  sigemptyset(&breaks);
  sigaddset(&breaks, SIGINT);
  sigaddset(&breaks, SIGQUIT);
  ::sigprocmask(SIG_BLOCK, &breaks, &open);
  Wait result = Wait::Readable;
  for (;;) {
    if (BreakEndRequested()) {
      result = Wait::EndRequested;
      break;
    }
    struct timespec wait {};
    if (timeoutMs >= 0) {
      auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(end - Clock::now()).count();
      if (left < 0) left = 0;
      wait.tv_sec = static_cast<time_t>(left / 1'000'000'000);
      wait.tv_nsec = static_cast<long>(left % 1'000'000'000);
    }
    struct pollfd p {
      STDIN_FILENO, POLLIN, 0
    };
    int n = ::ppoll(&p, 1, timeoutMs >= 0 ? &wait : nullptr, &open);
    if (n > 0) break;  // a byte, the end of input or an error: read() tells which
    if (n == 0) {
      result = Wait::Timeout;
      break;
    }
    if (errno != EINTR) break;
  }
  ::sigprocmask(SIG_SETMASK, &open, nullptr);
  return result;
}

// Reads one byte of standard input, waiting at most `timeoutMs` (-1: without
// limit). A break signal neither loses nor invents a key.
ByteRead ReadByte(unsigned char& byte, int timeoutMs) {
  for (;;) {
    switch (WaitReadable(timeoutMs)) {
      case Wait::Readable:
        break;
      case Wait::Timeout:
        return ByteRead::Timeout;
      case Wait::EndRequested:
        return ByteRead::EndRequested;
    }
    ssize_t n = ::read(STDIN_FILENO, &byte, 1);
    if (n == 1) return ByteRead::Byte;
    if (n == 0) return ByteRead::End;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      // Standard input was left non-blocking by someone else: poll says when
      // there is more; a wait with a limit has used its time.
      if (timeoutMs >= 0) return ByteRead::Timeout;
      continue;
    }
    return ByteRead::End;  // EIO after a hang-up and the like
  }
}

struct TerminalConsole : Console {
  bool Started = false;
  bool Ended = false;
  bool LastWasLead = false;
  KeyDecoder Decoder;

  // Key mode is entered when the run first needs a key, not at start, so that
  // a run that reads no key leaves the terminal and its type-ahead alone.
  void Start() {
    if (Started) return;
    Started = true;
    terminal::SaveSettings();
    Decoder.DecodeSequences = terminal::IsTerminal();
    Decoder.EraseByte = terminal::IsTerminal() ? terminal::EraseByte() : -1;
    Decoder.KillByte = terminal::IsTerminal() ? terminal::KillByte() : -1;
    Decoder.WordEraseByte = terminal::IsTerminal() ? terminal::WordEraseByte() : -1;
    EnsureTerminationHandlers();
    terminal::EnterKeyMode();
  }

  // Receives bytes until a key is decoded; false at the end of input.
  bool NextKey(DecodedKey& key) {
    Start();
    // The break guard's last message ends the run at the key wait.
    EndIfRequested();
    while (!TakeKey(Decoder, key)) {
      if (Ended) return false;
      unsigned char byte = 0;
      ByteRead r = ReadByte(byte, NeedsMoreBytes(Decoder) ? kSequenceTimeoutMs : -1);
      if (r == ByteRead::EndRequested) EndIfRequested();
      if (r == ByteRead::Byte) {
        FeedByte(Decoder, byte);
      } else {
        // Bytes held back for a sequence are keys as they are, also at the end.
        FeedTimeout(Decoder);
        if (r == ByteRead::End) Ended = true;
      }
    }
    LastWasLead = key.Lead;
    return true;
  }

  int ReadKey() override {
    std::fflush(stdout);
    DecodedKey key;
    if (NextKey(key)) return key.Code;
    LastWasLead = false;
    return kEndOfInput;
  }

  int ReadKeyEcho() override {
    std::fflush(stdout);
    DecodedKey key;
    if (!NextKey(key)) {
      LastWasLead = false;
      return kEndOfInput;
    }
    // The codes of a key without a character have nothing to show.
    if (!key.FromSequence) {
      std::putchar(key.Code);
      std::fflush(stdout);
    }
    return key.Code;
  }

  bool KeyAvailable() override {
    Start();
    if (!Decoder.Ready.empty() || NeedsMoreBytes(Decoder)) return true;
    // Piped input is a script of answers, never type-ahead to throw away.
    if (!terminal::IsTerminal() || Ended) return false;
    unsigned char byte = 0;
    switch (ReadByte(byte, 0)) {
      case ByteRead::Byte:
        FeedByte(Decoder, byte);
        return true;
      case ByteRead::End:
        Ended = true;
        return false;
      case ByteRead::Timeout:
        return false;
      case ByteRead::EndRequested:
        EndIfRequested();
        return false;
    }
    return false;
  }

  bool IsLeadCode(int code) override {
    if (!Decoder.DecodeSequences) return Console::IsLeadCode(code);
    return LastWasLead;
  }

  bool ScreenSize(int& rows, int& columns) override {
    struct winsize size {};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return false;
    if (size.ws_row == 0 || size.ws_col == 0) return false;
    rows = size.ws_row;
    columns = size.ws_col;
    return true;
  }

  void Beep() override {
    // After what was written before it, as the user would see it.
    std::fflush(stdout);
    std::fputc('\a', stderr);
    std::fflush(stderr);
  }

  void Write(std::string_view text) override { std::fwrite(text.data(), 1, text.size(), stdout); }

  long Seconds() override { return static_cast<long>(std::time(nullptr)); }

  void SleepUntilSecond(long second) override {
    SleepUntilSecondWith(second, SystemSleepClock());
    EndIfRequested();
  }
};

TerminalConsole Terminal;
Console* Current = &Terminal;

}  // namespace

Console& TheConsole() {
  return *Current;
}

void SetConsole(Console* console) {
  Current = console ? console : &Terminal;
}

void WaitAnyKey() {
  Console& console = TheConsole();
  int key = console.ReadKey();
  // The scan code belongs to the same key press; left behind it would answer
  // the next key wait or type a character into the next response.
  if (key != kEndOfInput && console.IsLeadCode(key)) console.ReadKey();
}

void Print(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = base::VFormat(format, args);
  va_end(args);
  TheConsole().Write(text);
}

}  // namespace platform
