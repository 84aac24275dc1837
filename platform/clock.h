// The clock service. Every time read and every wait of ZOL goes through a
// Clock, so that tests can run on a fake clock (tests/fakes/fake_clock.h).
//
// ZOL never sets the host's clock: "setting" the date and time moves a
// process-wide offset that the system clock adds to the host's time, read as
// local time or, for stations that log in UTC, as UTC. Used from the main
// loop's thread only.
#pragma once

#include <cstdint>
#include <functional>

namespace zol::platform {

struct DateTime {
  int year = 1980;  // four digits
  int month = 1;    // 1-12
  int day = 1;      // 1-31
  int hour = 0;     // 0-23
  int minute = 0;
  int second = 0;
  int hundredths = 0;
  bool operator==(const DateTime&) const = default;
};

class Clock {
 public:
  virtual ~Clock() = default;
  // The current local date and time as the program sees it (host time plus offset).
  virtual DateTime Now() const = 0;
  // Makes Now() read `when` from this moment on. Returns false, changing
  // nothing, when `when` is not a valid date and time.
  virtual bool SetNow(const DateTime& when) = 0;
  // Milliseconds on a monotonic clock, unaffected by SetNow.
  virtual int64_t MonotonicMs() const = 0;
  // Waits `ms` milliseconds (nothing for ms <= 0).
  virtual void SleepMs(int ms) = 0;
};

// How the host's time is turned into a date and time: the host's local
// time (its time zone, daylight saving included), or UTC.
enum class ClockBase { kLocal, kUtc };

// Milliseconds since 1970-01-01 00:00 UTC.
using EpochSource = std::function<int64_t()>;
// The host's real time.
int64_t HostEpochMs();

// The host clock with the program's offset. One per process.
class SystemClock final : public Clock {
 public:
  // `epoch` stands in for the host's time in tests.
  explicit SystemClock(ClockBase base = ClockBase::kLocal, EpochSource epoch = HostEpochMs)
      : base_(base), epoch_(std::move(epoch)) {}
  DateTime Now() const override;
  bool SetNow(const DateTime& when) override;
  int64_t MonotonicMs() const override;
  void SleepMs(int ms) override;
  // The offset in milliseconds that SetNow has put on the host's time.
  int64_t OffsetMs() const { return offset_ms_; }
  ClockBase Base() const { return base_; }

 private:
  ClockBase base_;
  EpochSource epoch_;
  int64_t offset_ms_ = 0;
  // The main loop reads the time on every pass: the broken-down time of the
  // last second asked for is kept, so most reads need no conversion.
  mutable int64_t cached_second_ = INT64_MIN;
  mutable DateTime cached_{};
};

// True when the fields form a real Gregorian date and time.
bool IsValidDateTime(const DateTime& when);

}  // namespace zol::platform
