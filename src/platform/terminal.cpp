// Minimal terminal console; to be replaced by the full key-mode implementation.
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <string>

#include "debug/format.h"
#include "platform/console.h"

namespace platform {
namespace {
struct TerminalConsole : Console {
  int ReadKey() override {
    std::fflush(stdout);
    unsigned char c;
    return ::read(0, &c, 1) == 1 ? c : kEndOfInput;
  }
  int ReadKeyEcho() override {
    int k = ReadKey();
    if (k >= 0) std::putchar(k);
    return k;
  }
  bool KeyAvailable() override { return false; }
  void Beep() override { std::fputc('\a', stderr); }
  void Write(std::string_view text) override { std::fwrite(text.data(), 1, text.size(), stdout); }
  long Seconds() override { return static_cast<long>(std::time(nullptr)); }
  void SleepUntilSecond(long) override {}
};
TerminalConsole Terminal;
Console* Current = &Terminal;
}  // namespace
Console& TheConsole() { return *Current; }
void SetConsole(Console* console) { Current = console ? console : &Terminal; }
void Print(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = debug::VFormat(format, args);
  va_end(args);
  TheConsole().Write(text);
}
}  // namespace platform
