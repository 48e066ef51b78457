// The terminal console: keys from standard input, text to standard output. On a
// terminal keys are read one at a time in key mode and escape sequences are
// decoded; piped input is a script of answers, one key per byte.
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <string>

#include "base/format.h"
#include "platform/console.h"
#include "platform/key_decoder.h"
#include "platform/second_sleep.h"
#include "platform/terminal_mode.h"

namespace platform {

namespace {

enum class ByteRead { Byte, Timeout, End };

// Waits up to `timeoutMs` (-1: without limit) for standard input to be readable.
// Returns false on timeout. Signals (the break guard) only shorten the wait by
// the time they took.
bool WaitReadable(int timeoutMs) {
  using Clock = std::chrono::steady_clock;
  const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    int wait = -1;
    if (timeoutMs >= 0) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
      wait = left > 0 ? static_cast<int>(left) : 0;
    }
    struct pollfd p {
      STDIN_FILENO, POLLIN, 0
    };
    int n = ::poll(&p, 1, wait);
    if (n > 0) return true;  // a byte, the end of input or an error: read() tells which
    if (n == 0) return false;
    if (errno != EINTR) return true;
  }
}

// Reads one byte of standard input, waiting at most `timeoutMs` (-1: without
// limit). EINTR is retried, so a break signal neither loses nor invents a key.
ByteRead ReadByte(unsigned char& byte, int timeoutMs) {
  for (;;) {
    if (timeoutMs >= 0 && !WaitReadable(timeoutMs)) return ByteRead::Timeout;
    ssize_t n = ::read(STDIN_FILENO, &byte, 1);
    if (n == 1) return ByteRead::Byte;
    if (n == 0) return ByteRead::End;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      // Standard input was left non-blocking by someone else: wait instead of spinning.
      WaitReadable(timeoutMs);
      if (timeoutMs >= 0) return ByteRead::Timeout;
      continue;
    }
    return ByteRead::End;  // EIO after a hang-up and the like
  }
}

struct TerminalConsole : Console {
  bool Started = false;
  bool Ended = false;
  KeyDecoder Decoder;

  // Key mode is entered when the run first needs a key, not at start, so that
  // a run that reads no key leaves the terminal and its type-ahead alone.
  void Start() {
    if (Started) return;
    Started = true;
    terminal::SaveSettings();
    Decoder.DecodeSequences = terminal::IsTerminal();
    Decoder.EraseByte = terminal::IsTerminal() ? terminal::EraseByte() : -1;
    terminal::EnterKeyMode();
  }

  // Receives bytes until a key is decoded; false at the end of input.
  bool NextKey(DecodedKey& key) {
    Start();
    while (!TakeKey(Decoder, key)) {
      if (Ended) return false;
      unsigned char byte = 0;
      ByteRead r = ReadByte(byte, NeedsMoreBytes(Decoder) ? kSequenceTimeoutMs : -1);
      if (r == ByteRead::Byte) {
        FeedByte(Decoder, byte);
      } else {
        // Bytes held back for a sequence are keys as they are, also at the end.
        FeedTimeout(Decoder);
        if (r == ByteRead::End) Ended = true;
      }
    }
    return true;
  }

  int ReadKey() override {
    std::fflush(stdout);
    DecodedKey key;
    return NextKey(key) ? key.Code : kEndOfInput;
  }

  int ReadKeyEcho() override {
    std::fflush(stdout);
    DecodedKey key;
    if (!NextKey(key)) return kEndOfInput;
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
    }
    return false;
  }

  void Beep() override {
    // After what was written before it, as the user would see it.
    std::fflush(stdout);
    std::fputc('\a', stderr);
    std::fflush(stderr);
  }

  void Write(std::string_view text) override { std::fwrite(text.data(), 1, text.size(), stdout); }

  long Seconds() override { return static_cast<long>(std::time(nullptr)); }

  void SleepUntilSecond(long second) override { SleepUntilSecondWith(second, SystemSleepClock()); }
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

void Print(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = base::VFormat(format, args);
  va_end(args);
  TheConsole().Write(text);
}

}  // namespace platform
