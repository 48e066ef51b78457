// Storage for what the break guard shares with the main flow: fixed arrays,
// so that the handler reads them without allocating, and a flag of type
// sig_atomic_t for its end request.
#include "platform/break_shared.h"

#include <signal.h>

#include <csignal>
#include <cstring>

#include "platform/process.h"

namespace platform {

namespace {

// Wider terminals get their rows erased up to this many columns.
constexpr std::size_t kBlankStorage = 1024;
// A prompt of 255 characters, and a response of 255 characters of up to four
// bytes each.
constexpr std::size_t kPromptStorage = 1024;
constexpr std::size_t kTypedStorage = 1024 + 4;

char Blank[kBlankStorage];
char Prompt[kPromptStorage];
char Typed[kTypedStorage];

// 0 until the handler asks for the end, 1 until the main flow begins it, 2 after.
volatile sig_atomic_t EndRequested = 0;
void (*volatile EndAction)() = nullptr;

// Holds both break signals back for its lifetime; nests, unlike a single
// saved mask would.
struct BreaksHeld {
  sigset_t Previous;
  BreaksHeld() {
    sigset_t breaks;
    sigemptyset(&breaks);
    sigaddset(&breaks, SIGINT);
    sigaddset(&breaks, SIGQUIT);
    ::sigprocmask(SIG_BLOCK, &breaks, &Previous);
  }
  ~BreaksHeld() { ::sigprocmask(SIG_SETMASK, &Previous, nullptr); }
  BreaksHeld(const BreaksHeld&) = delete;
  BreaksHeld& operator=(const BreaksHeld&) = delete;
};

template <std::size_t N>
void Store(char (&target)[N], std::string_view text) {
  std::size_t n = text.size() < N - 1 ? text.size() : N - 1;
  if (n > 0) std::memcpy(target, text.data(), n);
  target[n] = '\0';
}

}  // namespace

void SetBreakBlankLine(std::string_view blanks) {
  BreaksHeld held;
  Store(Blank, blanks);
}

void SetBreakPrompt(std::string_view prompt) {
  BreaksHeld held;
  Store(Prompt, prompt);
  Typed[0] = '\0';
}

void SetBreakTyped(std::string_view typed) {
  BreaksHeld held;
  Store(Typed, typed);
}

void ClearBreakRow() {
  SetBreakPrompt(std::string_view());
}

const char* BreakBlankLine() {
  return Blank;
}

const char* BreakPrompt() {
  return Prompt;
}

const char* BreakTyped() {
  return Typed;
}

void SetBreakEndAction(void (*action)()) {
  EndAction = action;
}

void RequestBreakEnd() {
  if (EndAction == nullptr) SignalSafeExit(0);
  EndRequested = 1;
}

bool BreakEndRequested() {
  return EndRequested == 1;
}

void EndIfRequested() {
  // Once: the action may itself wait for a key (a report on the screen).
  if (EndRequested != 1) return;
  EndRequested = 2;
  EndAction();
  Exit(0);
}

}  // namespace platform
