// The break guard: each Ctrl-C or Ctrl-Break is answered with the next of five
// messages, and the row is drawn again as it was; after the fifth the run
// ends. It runs as a signal handler, so it uses only async-signal-safe calls
// and reads texts prepared beforehand.
#include "driver/break_guard.h"

#include <cerrno>
#include <csignal>

#include "platform/break_shared.h"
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

bool IsLastMessage(int count) {
  return count >= kSlots || kBreakMessages[count][0] == '\0';
}

}  // namespace

void PublishBreakGuardTexts(const settings::RunSettings& run) {
  platform::SetBreakBlankLine(run.BlankLine);
}

void BreakGuard(int /*signal*/) {
  // The interrupted code may be about to look at errno; the writes and the key
  // read below must not change what it finds.
  const int saved_errno = errno;
  int count = BreakCount;
  // After the last message the run is ending; a break meanwhile changes nothing.
  if (IsLastMessage(count)) return;
  // The platform keeps the handler installed, so the next break is delivered
  // again; while this one runs, both break signals are held back and a break
  // typed meanwhile is answered after this one returns.
  platform::SignalSafeWrite("\r");
  platform::SignalSafeWrite(platform::BreakBlankLine());
  platform::SignalSafeWrite("\r");
  platform::SignalSafeWrite(kBreakMessages[count]);
  platform::SignalSafeWrite(" : Press any key!");
  platform::SignalSafeWaitKey();
  // The row as it was: the prompt that was showing and what was typed after
  // it, so that the user sees what the next keys answer.
  platform::SignalSafeWrite("\r");
  platform::SignalSafeWrite(platform::BreakBlankLine());
  platform::SignalSafeWrite("\r");
  platform::SignalSafeWrite(platform::BreakPrompt());
  platform::SignalSafeWrite(platform::BreakTyped());
  BreakCount = ++count;
  if (IsLastMessage(count)) {
    // The run ends on a line of its own, without saving the user data file;
    // the main flow writes the log record at the key wait it goes back to.
    platform::SignalSafeWrite("\n");
    platform::RequestBreakEnd();
  }
  errno = saved_errno;
}

}  // namespace driver
