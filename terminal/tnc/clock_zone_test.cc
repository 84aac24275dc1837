/*
 * Checks the time-zone shift at two levels. The date arithmetic and the two text formats run as
 * pure functions on literal moments, while the fixture's tests drive ApplyTimeZone and
 * RemoveTimeZone against a fake clock. That clock starts late on 31 December, so a shift forward
 * crosses into a new year.
 */
#include "terminal/tnc/clock_zone.h"

#include <gtest/gtest.h>

#include "fakes/zol_fixture.h"

namespace zol::terminal {
namespace {

using platform::DateTime;

TEST(ClockZone, ShiftedByHoursCrossesDaysMonthsYearsAndLeapDays) {
  // The first row carries through every date field: 21 + 5 is hour 26, so hour 2 of day 32, which
  // becomes 1 January 2027.
  struct Case {
    DateTime from;
    int hours;
    DateTime to;
  } cases[] = {
      {{2026, 12, 31, 21, 30, 45, 12}, 5, {2027, 1, 1, 2, 30, 0, 0}},
      {{2027, 1, 1, 2, 30, 0, 0}, -5, {2026, 12, 31, 21, 30, 0, 0}},
      {{2024, 2, 28, 22, 10, 0, 0}, 5, {2024, 2, 29, 3, 10, 0, 0}},
      {{2023, 2, 28, 22, 10, 0, 0}, 5, {2023, 3, 1, 3, 10, 0, 0}},
      {{2024, 3, 1, 1, 0, 0, 0}, -3, {2024, 2, 29, 22, 0, 0, 0}},
      {{1900, 2, 28, 23, 0, 0, 0}, 1, {1900, 3, 1, 0, 0, 0, 0}},   // 1900 is no leap year
      {{2000, 2, 28, 23, 0, 0, 0}, 1, {2000, 2, 29, 0, 0, 0, 0}},  // 2000 is
      {{2026, 6, 15, 10, 0, 0, 0}, 23, {2026, 6, 16, 9, 0, 0, 0}},
      {{2026, 6, 15, 10, 0, 0, 0}, -23, {2026, 6, 14, 11, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const DateTime got = ShiftedByHours(c.from, c.hours);
    EXPECT_EQ(got, c.to) << c.from.year << "-" << c.from.month << "-" << c.from.day << " "
                         << c.from.hour << " by " << c.hours << " gave " << got.year << "-"
                         << got.month << "-" << got.day << " " << got.hour;
  }
}

TEST(ClockZone, DateAndTimeTexts) {
  EXPECT_EQ(DateText({1998, 7, 5, 9, 5, 0, 0}), "07/05/98");
  EXPECT_EQ(TimeText({1998, 7, 5, 9, 5, 0, 0}), "09:05");
  EXPECT_EQ(DateText({2000, 12, 31, 0, 0, 0, 0}), "12/31/00");
  EXPECT_EQ(TimeText({2000, 12, 31, 23, 59, 0, 0}), "23:59");
}

class ClockZoneContext : public ::testing::Test, protected testing::ZolHarness {
 protected:
  ClockZoneContext() : ZolHarness({2026, 12, 31, 21, 30, 17, 50}) {}
};

TEST_F(ClockZoneContext, ZoneZeroLeavesTheClockUntouched) {
  z.cfg.TimeZone = 0;
  ApplyTimeZone(z);
  RemoveTimeZone(z);
  // A shift would zero the seconds, so no settings and the 17 still in place both show that
  // ShiftClock returned early.
  EXPECT_EQ(clock.SetCount(), 0);
  EXPECT_EQ(clock.Now().second, 17);
}

TEST_F(ClockZoneContext, ApplyThenRemoveComesBackToTheSameMinute) {
  z.cfg.TimeZone = 5;
  ApplyTimeZone(z);
  EXPECT_EQ(clock.Now(), (DateTime{2027, 1, 1, 2, 30, 0, 0}));
  RemoveTimeZone(z);
  // The first shift already dropped the 17.50 seconds, so the way back restores the minute only.
  EXPECT_EQ(clock.Now(), (DateTime{2026, 12, 31, 21, 30, 0, 0}));
}

}  // namespace
}  // namespace zol::terminal
