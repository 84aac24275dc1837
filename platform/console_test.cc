/*
 * Runs Console over a fake clock, a scripted keyboard and a display that shows nothing. The stop
 * tests raise a flag, directly or from an event scheduled on the clock, and expect Terminated out
 * of the call under test. The wait test records what WaitForEvent hands its waiter, then measures
 * the same limit on the clock.
 */
#include "platform/console.h"

#include <gtest/gtest.h>

#include "fakes/fake_clock.h"
#include "fakes/fake_keyboard.h"
#include "fakes/null_display.h"

namespace zol::platform {
namespace {

class FlagStop final : public StopSource {
 public:
  bool StopRequested() const override { return stop; }
  bool stop = false;
};

class ConsoleStopTest : public ::testing::Test {
 protected:
  ConsoleStopTest() { console_.SetStopSource(&stop_); }
  TextScreen screen_;
  testing::NullDisplay display_;
  testing::FakeKeyboard keys_;
  testing::FakeClock clock_;
  // Stays below the four objects it is built from: it keeps references to them, and members are
  // constructed in declaration order.
  Console console_{screen_, display_, keys_, clock_};
  FlagStop stop_;
};

TEST_F(ConsoleStopTest, NoStopNoThrow) {
  keys_.Type("a");
  EXPECT_TRUE(console_.KeyPressed());
  EXPECT_EQ(console_.ReadKey(), 'a');
  EXPECT_NO_THROW(console_.Delay(10));
  EXPECT_NO_THROW(console_.WaitForEvent(10));
}

TEST_F(ConsoleStopTest, EachEntryThrowsOnceThenNeverAgain) {
  using Entry = void (*)(Console&);
  const Entry entries[] = {
      [](Console& c) { c.KeyPressed(); },
      [](Console& c) { c.ReadKey(); },
      [](Console& c) { c.Delay(5); },
      [](Console& c) { c.WaitForEvent(5); },
  };
  for (Entry entry : entries) {
    TextScreen screen;
    testing::FakeKeyboard keys;
    keys.Type("xyz");
    // A fresh console for each entry, since one that has thrown Terminated never throws it again.
    Console console(screen, display_, keys, clock_);
    FlagStop stop;
    console.SetStopSource(&stop);
    stop.stop = true;
    EXPECT_THROW(entry(console), Terminated);
    // The shutdown path can still read keys and wait.
    EXPECT_TRUE(console.KeyPressed());
    // Still the first key typed: the stop check comes before a key is taken.
    EXPECT_EQ(console.ReadKey(), 'x');
    EXPECT_NO_THROW(console.Delay(5));
    EXPECT_NO_THROW(console.WaitForEvent(5));
  }
}

TEST_F(ConsoleStopTest, StopDuringAWaitEndsIt) {
  clock_.After(300, [this] { stop_.stop = true; });
  EXPECT_THROW(console_.ReadKey(), Terminated);  // no key ever comes
  // A lower bound only: ReadKey waits up to 1000 ms at a time and checks for the stop after each
  // wait.
  EXPECT_GE(clock_.MonotonicMs(), 300);
}

TEST_F(ConsoleStopTest, StopDuringADelay) {
  clock_.After(50, [this] { stop_.stop = true; });
  // The check before the sleep passes; the flag rises at 50 ms and the check after the sleep
  // throws.
  EXPECT_THROW(console_.Delay(100), Terminated);
}

// Every wait is cut to one second, so that a wake-up lost anywhere (the
// receive thread's, a signal's) delays the program by that much at most.
TEST(ConsoleWait, NoWaitIsLongerThanOneSecond) {
  class RecordingWaiter final : public EventWaiter {
   public:
    void Wait(int max_ms) override { asked = max_ms; }
    // WaitForEvent hands on 0 to 1000 here, so -2 left over means Wait was not called.
    int asked = -2;
  };
  struct Case {
    int wanted, waited;
  };
  const Case cases[] = {{60005, 1000}, {1001, 1000}, {1000, 1000},  {250, 250},
                        {0, 0},        {-1, 1000},   {-60000, 1000}};
  TextScreen screen;
  testing::NullDisplay display;
  testing::FakeKeyboard keys;
  testing::FakeClock clock;
  RecordingWaiter waiter;
  Console console(screen, display, keys, clock, &waiter);
  for (const Case& c : cases) {
    // Nothing draws on the screen between waits, so no pending frame shortens them.
    console.WaitForEvent(c.wanted);
    EXPECT_EQ(waiter.asked, c.waited) << c.wanted;
  }
  // Without a waiter the console sleeps on the clock, cut the same way.
  Console plain(screen, display, keys, clock);
  const int64_t before = clock.MonotonicMs();
  plain.WaitForEvent(60000);
  EXPECT_EQ(clock.MonotonicMs() - before, 1000);
}

}  // namespace
}  // namespace zol::platform
