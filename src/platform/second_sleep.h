// The enforced page wait: sleep until the seconds clock reaches a given second,
// bounded so that a clock that jumps backwards cannot stretch it.
#pragma once

#include <ctime>

namespace platform {

// The clocks and the sleep the wait uses; the terminal console passes the real
// ones, tests pass clocks they move themselves.
struct SleepClock {
  long (*Seconds)();                        // the seconds clock that must reach the target
  struct timespec (*Realtime)();            // the same clock with its fraction
  struct timespec (*Monotonic)();           // never moves backwards; bounds the wait
  void (*Sleep)(const struct timespec& d);  // may return early (a signal)
};

// The longest the wait may take in all.
inline constexpr long kMaxSleepNanoseconds = 2'000'000'000L;

// Sleeps until clock.Seconds() reads at least `second` or two seconds have
// passed on the monotonic clock, whichever comes first.
void SleepUntilSecondWith(long second, const SleepClock& clock);

// The real clocks: time(), CLOCK_REALTIME, CLOCK_MONOTONIC and nanosleep.
const SleepClock& SystemSleepClock();

}  // namespace platform
