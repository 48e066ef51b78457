// The enforced page wait against clocks the test moves: it ends when the seconds
// clock reaches the target and never takes more than two seconds in all.
#include "platform/second_sleep.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

constexpr long long kBillion = 1'000'000'000LL;

// The fake clocks, in nanoseconds. Each sleep moves both clocks by the slept
// time (or by less, as a signal would); JumpAfterSleep moves the real-time
// clock once more after a chosen sleep.
struct FakeClocks {
  long long Real = 0;
  long long Mono = 0;
  int Sleeps = 0;
  int JumpAtSleep = -1;
  long long Jump = 0;
  long long ShortenEachSleepTo = 0;  // > 0: every sleep is cut short to this
  long long SecondsLag = 0;          // the seconds clock runs this far behind
} Fake;

long FakeSeconds() {
  return static_cast<long>((Fake.Real - Fake.SecondsLag) / kBillion);
}
struct timespec Split(long long n) {
  return {static_cast<time_t>(n / kBillion), static_cast<long>(n % kBillion)};
}
struct timespec FakeRealtime() {
  return Split(Fake.Real);
}
struct timespec FakeMonotonic() {
  return Split(Fake.Mono);
}
void FakeSleep(const struct timespec& d) {
  long long n = static_cast<long long>(d.tv_sec) * kBillion + d.tv_nsec;
  EXPECT_GT(n, 0) << "a sleep of nothing would spin";
  if (Fake.ShortenEachSleepTo > 0 && n > Fake.ShortenEachSleepTo) n = Fake.ShortenEachSleepTo;
  Fake.Real += n;
  Fake.Mono += n;
  if (Fake.Sleeps++ == Fake.JumpAtSleep) Fake.Real += Fake.Jump;
}

const platform::SleepClock kFake{FakeSeconds, FakeRealtime, FakeMonotonic, FakeSleep};

class SleepUntilSecond : public testing::Test {
 protected:
  void SetUp() override {
    Fake = FakeClocks{};
    Fake.Real = 1000 * kBillion + 300'000'000;  // 1000.3 s
    Fake.Mono = 50 * kBillion;
  }
  long long Slept() const { return Fake.Mono - 50 * kBillion; }
};

TEST_F(SleepUntilSecond, EndsJustAfterTheTargetSecondBegins) {
  platform::SleepUntilSecondWith(1002, kFake);
  EXPECT_GE(FakeSeconds(), 1002);
  // 1.7 s to reach 1002.0, plus the small step past each boundary.
  EXPECT_GE(Slept(), 1'700'000'000LL);
  EXPECT_LE(Slept(), 1'710'000'000LL);
}

TEST_F(SleepUntilSecond, DoesNotSleepWhenTheTargetHasPassed) {
  platform::SleepUntilSecondWith(1000, kFake);
  platform::SleepUntilSecondWith(990, kFake);
  EXPECT_EQ(Fake.Sleeps, 0);
}

TEST_F(SleepUntilSecond, ATargetFarAheadCostsTwoSecondsAtMost) {
  platform::SleepUntilSecondWith(5000, kFake);
  EXPECT_EQ(Slept(), 2 * kBillion);
}

TEST_F(SleepUntilSecond, AClockThatJumpsBackCannotStretchTheWait) {
  Fake.JumpAtSleep = 0;
  Fake.Jump = -3600 * kBillion;
  platform::SleepUntilSecondWith(1001, kFake);
  EXPECT_EQ(Slept(), 2 * kBillion);
}

TEST_F(SleepUntilSecond, SleepsCutShortBySignalsAreResumed) {
  Fake.ShortenEachSleepTo = 10'000'000;  // 10 ms
  platform::SleepUntilSecondWith(1001, kFake);
  EXPECT_GE(FakeSeconds(), 1001);
  EXPECT_LE(Slept(), 710'000'000LL);
}

TEST_F(SleepUntilSecond, WaitsForASecondsClockThatLagsBehind) {
  // time() may read the coarse clock, a few milliseconds behind the fine one.
  Fake.SecondsLag = 4'000'000;
  platform::SleepUntilSecondWith(1001, kFake);
  EXPECT_GE(FakeSeconds(), 1001);
  EXPECT_LE(Slept(), 720'000'000LL);
}

TEST(SystemSleepClock, ReachesTheNextSecondOfTime) {
  long target = static_cast<long>(std::time(nullptr)) + 1;
  struct timespec a, b;
  clock_gettime(CLOCK_MONOTONIC, &a);
  platform::SleepUntilSecondWith(target, platform::SystemSleepClock());
  clock_gettime(CLOCK_MONOTONIC, &b);
  EXPECT_GE(static_cast<long>(std::time(nullptr)), target);
  double took = static_cast<double>(b.tv_sec - a.tv_sec) + (b.tv_nsec - a.tv_nsec) / 1e9;
  EXPECT_LT(took, 1.1);
}

}  // namespace
