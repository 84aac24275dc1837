#include "platform/clock.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <ctime>
#include <optional>
#include <string>

namespace zol::platform {
namespace {

// The host's zone for these tests: US Eastern as a POSIX rule (no zone
// files needed): UTC-5, daylight saving UTC-4 from the second Sunday of
// March to the first Sunday of November.
constexpr const char* kEastern = "EST+5EDT,M3.2.0,M11.1.0";

class ClockBaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* tz = getenv("TZ")) old_tz_ = tz;
    setenv("TZ", kEastern, 1);
    tzset();
  }
  void TearDown() override {
    if (old_tz_) {
      setenv("TZ", old_tz_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

  // The host's time, moved by the test.
  int64_t host_ms_ = 0;
  EpochSource Host() {
    return [this] { return host_ms_; };
  }

 private:
  std::optional<std::string> old_tz_;
};

TEST_F(ClockBaseTest, UtcReadsTheHostsTimeWithoutItsZoneOrDaylightSaving) {
  struct Case {
    int64_t epoch_ms;
    DateTime local, utc;
  } cases[] = {
      // Summer: daylight saving, UTC-4.
      {1783168496780, {2026, 7, 4, 8, 34, 56, 78}, {2026, 7, 4, 12, 34, 56, 78}},
      // Winter, and the local date is the day before.
      {1768446000000, {2026, 1, 14, 22, 0, 0, 0}, {2026, 1, 15, 3, 0, 0, 0}},
      // Either side of the spring change: an hour in UTC, two on the local clock.
      {1772951400000, {2026, 3, 8, 1, 30, 0, 0}, {2026, 3, 8, 6, 30, 0, 0}},
      {1772955000000, {2026, 3, 8, 3, 30, 0, 0}, {2026, 3, 8, 7, 30, 0, 0}},
  };
  SystemClock local(ClockBase::kLocal, Host());
  SystemClock utc(ClockBase::kUtc, Host());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.epoch_ms);
    host_ms_ = c.epoch_ms;
    EXPECT_EQ(local.Now(), c.local);
    EXPECT_EQ(utc.Now(), c.utc);
  }
}

TEST_F(ClockBaseTest, SettingAUtcClockMovesOnlyItsOffset) {
  host_ms_ = 1783168496000;  // 2026-07-04 12:34:56 UTC
  SystemClock utc(ClockBase::kUtc, Host());
  ASSERT_TRUE(utc.SetNow({2026, 12, 31, 23, 59, 0, 0}));
  EXPECT_EQ(utc.Now(), (DateTime{2026, 12, 31, 23, 59, 0, 0}));
  EXPECT_EQ(utc.OffsetMs(), (1798761540000 - 1783168496000));
  host_ms_ += 90'500;
  EXPECT_EQ(utc.Now(), (DateTime{2027, 1, 1, 0, 0, 30, 50}));

  // Two hours on, as the Time Zone setting moves the clock: across the
  // spring change too, UTC keeps every hour.
  host_ms_ = 1772944200000;  // 2026-03-08 04:30 UTC, 23:30 EST the day before
  SystemClock fresh(ClockBase::kUtc, Host());
  DateTime now = fresh.Now();
  now.hour += 2;
  ASSERT_TRUE(fresh.SetNow(now));
  EXPECT_EQ(fresh.Now(), (DateTime{2026, 3, 8, 6, 30, 0, 0}));
  EXPECT_EQ(fresh.OffsetMs(), 2 * 3600 * 1000);

  EXPECT_FALSE(utc.SetNow({2026, 2, 30, 0, 0, 0, 0}));
}

}  // namespace
}  // namespace zol::platform
