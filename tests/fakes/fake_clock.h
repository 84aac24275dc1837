// A clock for tests: time moves only when the code under test waits, and
// callbacks scheduled at a fake time run when the clock passes it (a key
// pressed at 1200 ms, a byte received at 50 ms).
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <utility>

#include "platform/clock.h"

namespace zol::testing {

class FakeClock final : public platform::Clock {
 public:
  explicit FakeClock(platform::DateTime start = {2026, 12, 20, 12, 0, 0, 0}) : wall_(start) {}

  platform::DateTime Now() const override { return wall_; }
  bool SetNow(const platform::DateTime& when) override {
    if (!platform::IsValidDateTime(when)) return false;
    wall_ = when;
    ++set_count_;
    return true;
  }
  int64_t MonotonicMs() const override { return now_ms_; }
  void SleepMs(int ms) override { Advance(ms > 0 ? ms : 0); }

  // Runs `fn` when the monotonic clock reaches `at_ms`.
  void At(int64_t at_ms, std::function<void()> fn) { events_.emplace(at_ms, std::move(fn)); }
  void After(int64_t ms, std::function<void()> fn) { At(now_ms_ + ms, std::move(fn)); }

  // Moves time forward by `ms`, running due events in time order. The wall
  // clock moves with it (whole seconds are enough for the program).
  void Advance(int64_t ms) {
    const int64_t target = now_ms_ + ms;
    while (!events_.empty() && events_.begin()->first <= target) {
      auto node = events_.extract(events_.begin());
      MoveTo(node.key());
      node.mapped()();
    }
    MoveTo(target);
    if (now_ms_ > kRunawayMs) {
      std::fprintf(stderr, "FakeClock: more than a fake day passed; the code under test hangs\n");
      std::abort();
    }
  }

  int SetCount() const { return set_count_; }
  bool HasPendingEvents() const { return !events_.empty(); }

 private:
  static constexpr int64_t kRunawayMs = 24LL * 3600 * 1000;

  void MoveTo(int64_t ms) {
    if (ms <= now_ms_) return;
    sub_second_ms_ += ms - now_ms_;
    now_ms_ = ms;
    while (sub_second_ms_ >= 1000) {
      sub_second_ms_ -= 1000;
      TickSecond();
    }
    wall_.hundredths = static_cast<int>(sub_second_ms_ / 10);
  }
  void TickSecond();

  platform::DateTime wall_;
  int64_t now_ms_ = 0;
  int64_t sub_second_ms_ = 0;
  int set_count_ = 0;
  std::multimap<int64_t, std::function<void()>> events_;
};

inline void FakeClock::TickSecond() {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (++wall_.second < 60) return;
  wall_.second = 0;
  if (++wall_.minute < 60) return;
  wall_.minute = 0;
  if (++wall_.hour < 24) return;
  wall_.hour = 0;
  const int y = wall_.year;
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  const int days = kDays[wall_.month - 1] + (wall_.month == 2 && leap ? 1 : 0);
  if (++wall_.day <= days) return;
  wall_.day = 1;
  if (++wall_.month <= 12) return;
  wall_.month = 1;
  ++wall_.year;
}

}  // namespace zol::testing
