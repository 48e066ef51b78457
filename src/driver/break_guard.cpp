// The break guard: each Ctrl-C or Ctrl-Break is answered with the next of five
// messages; after the fifth the process ends. It runs as a signal handler, so it
// uses only async-signal-safe calls and reads texts prepared beforehand.
#include "driver/break_guard.h"

#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform/process.h"
#include "settings/run_settings.h"

namespace driver {

namespace {

constexpr int kSlots = 8;
constexpr char kBreakMessages[kSlots][80] = {
    "You didn't really think that would work did you?",
    "Persistent, aren't you?",
    "Can't you take no for an answer!",
    "Did you say something.",
    "All right, if you insist.  Bye  ",
    "",
    "",
    "",
};

// Only the handler changes the count; both signals are held back while it runs,
// so it never nests.
volatile sig_atomic_t BreakCount = 0;

// Copies of PromptLine and BlankLine for the handler, written with the break
// signals blocked.
char GuardPrompt[256];
char GuardBlank[256];

void CopyText(char* target, const std::string& text) {
  size_t n = text.size() < 255 ? text.size() : 255;
  std::memcpy(target, text.data(), n);
  target[n] = '\0';
}

}  // namespace

void PublishBreakGuardTexts(const settings::RunSettings& run) {
  platform::HoldBreakSignals();
  CopyText(GuardPrompt, run.PromptLine);
  CopyText(GuardBlank, run.BlankLine);
  platform::ReleaseBreakSignals();
}

void BreakGuard(int /*signal*/) {
  // The interrupted code may be about to look at errno; the writes and the key
  // read below must not change what it finds.
  const int saved_errno = errno;
  // The platform keeps the handler installed, so the next break is delivered
  // again; while this one runs, both break signals are held back and a break
  // typed meanwhile is answered after this one returns.
  platform::SignalSafeWrite("\r");
  platform::SignalSafeWrite(GuardBlank);
  platform::SignalSafeWrite("\r");
  int count = BreakCount;
  platform::SignalSafeWrite(kBreakMessages[count]);
  platform::SignalSafeWrite(" : Press any key!");
  platform::SignalSafeWaitKey();
  platform::SignalSafeWrite("\r");
  platform::SignalSafeWrite(GuardBlank);
  platform::SignalSafeWrite("\r");
  platform::SignalSafeWrite(GuardPrompt);
  BreakCount = ++count;
  // The last message ends the run here: the user data file is not saved.
  if (count >= kSlots || kBreakMessages[count][0] == '\0') platform::SignalSafeExit(0);
  errno = saved_errno;
}

}  // namespace driver
