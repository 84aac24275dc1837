/*
 * Pins down date parsing and the three time bases, mostly by converting each stored time to UTC
 * and back and comparing both ends. Fixed offsets are tested at calendar edges and zones at
 * ordinary dates, then at the hours around a daylight-saving change, where the two directions stop
 * being exact inverses. A walk through a whole year closes the gaps between the chosen examples.
 * The zone tests depend on the rules that ZoneRules::Load finds for the named zones.
 */
#include "zollog/time_basis.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace zol::zollog {
namespace {

// Load gives its reason for a failure in `why`, which the expectation prints.
platform::ZoneRules Zone(const char* name) {
  std::string why;
  std::optional<platform::ZoneRules> z = platform::ZoneRules::Load(name, &why);
  EXPECT_TRUE(z) << why;
  return *z;
}

TEST(Date8Test, RealDatesOnly) {
  EXPECT_EQ(ParseDate8("20240229"), (Minute{2024, 2, 29, 0, 0}));
  EXPECT_EQ(ParseDate8("19991231"), (Minute{1999, 12, 31, 0, 0}));
  // Each entry breaks a different rule or edge: 1900 is no leap year although 4 divides it,
  // "2024013" is one digit short, and "2024 101" and "2024-1-1" have the right length but not only
  // digits.
  for (const char* bad : {"20230229", "19000229", "2024013", "202401011", "2024 101", "00000101",
                          "20241301", "20240431", "20240100", "        ", "2024-1-1"}) {
    EXPECT_FALSE(ParseDate8(bad)) << bad;
  }
  // The time of day in the argument has no effect on the text.
  EXPECT_EQ(FormatDate8({1995, 3, 5, 14, 5}), "19950305");
}

TEST(TimeBasisTest, FixedOffsetsCarryTheDateAcrossMidnightMonthAndYearEnds) {
  struct Case {
    int hours;
    Minute stored, utc;
  };
  // With -3, 22:30 on 28 February becomes 01:30 the next day, which is the 29th in 2024 but 1
  // March in 2023.
  const Case cases[] = {
      {0, {2024, 6, 1, 12, 0}, {2024, 6, 1, 12, 0}},
      {5, {2024, 1, 1, 3, 0}, {2023, 12, 31, 22, 0}},
      {-3, {2024, 2, 28, 22, 30}, {2024, 2, 29, 1, 30}},
      {-3, {2023, 2, 28, 22, 30}, {2023, 3, 1, 1, 30}},
      {11, {2000, 3, 1, 5, 59}, {2000, 2, 29, 18, 59}},
      {-11, {1999, 12, 31, 13, 0}, {2000, 1, 1, 0, 0}},
  };
  for (const Case& c : cases) {
    // Zero hours goes through StoredUtc, so the table exercises that basis as well as the fixed
    // offset.
    const TimeBasis b = c.hours == 0 ? TimeBasis::StoredUtc() : TimeBasis::UtcOffset(c.hours);
    EXPECT_EQ(b.ToUtc(c.stored), c.utc) << c.hours;
    EXPECT_EQ(b.ToStored(c.utc), c.stored) << c.hours;
  }
}

TEST(TimeBasisTest, LocalTimeOfAZoneOnTheContactsOwnDate) {
  struct Case {
    const char* zone;
    int time_zone;
    Minute stored, utc;
  };
  // The two Berlin rows sit on either side of the spring change: 01:59 at +1 h is 00:59 UTC, and
  // the very next minute on the clock, 03:00 at +2 h, is 01:00 UTC.
  const Case cases[] = {
      // New York: daylight saving in July, standard time in January.
      {"America/New_York", 0, {2024, 7, 4, 20, 0}, {2024, 7, 5, 0, 0}},
      {"America/New_York", 0, {2024, 1, 15, 19, 30}, {2024, 1, 16, 0, 30}},
      {"America/New_York", 0, {1995, 12, 31, 21, 30}, {1996, 1, 1, 2, 30}},
      // Time Zone hours come off first: the clock ran two hours ahead.
      {"America/New_York", 2, {2024, 7, 4, 22, 0}, {2024, 7, 5, 0, 0}},
      {"America/New_York", -1, {2024, 7, 4, 19, 0}, {2024, 7, 5, 0, 0}},
      // Auckland: summer time across the year's end.
      {"Pacific/Auckland", 0, {2024, 1, 1, 5, 0}, {2023, 12, 31, 16, 0}},
      {"Europe/Berlin", 0, {2024, 3, 31, 3, 0}, {2024, 3, 31, 1, 0}},
      {"Europe/Berlin", 0, {2024, 3, 31, 1, 59}, {2024, 3, 31, 0, 59}},
  };
  for (const Case& c : cases) {
    const TimeBasis b = TimeBasis::StoredLocal(Zone(c.zone), c.time_zone);
    std::string note;
    EXPECT_EQ(b.ToUtc(c.stored, &note), c.utc) << c.zone;
    // An empty note proves that no row was taken for a skipped time, not even those on the day of
    // a change.
    EXPECT_EQ(note, "") << c.zone;
    EXPECT_EQ(b.ToStored(c.utc), c.stored) << c.zone;
  }
}

TEST(TimeBasisTest, DaylightSavingChangesSkippedAndRepeatedHours) {
  const TimeBasis b = TimeBasis::StoredLocal(Zone("America/New_York"), 0);
  // 02:30 on 10 March 2024 never happened: taken at standard time, it is
  // 07:30 UTC, which reads back as 03:30.
  std::string note;
  EXPECT_EQ(b.ToUtc({2024, 3, 10, 2, 30}, &note), (Minute{2024, 3, 10, 7, 30}));
  EXPECT_EQ(note,
            "02:30 on 2024-03-10 does not exist in America/New_York (a daylight-saving change); "
            "taken as 07:30 UTC");
  EXPECT_EQ(b.ToStored({2024, 3, 10, 7, 30}), (Minute{2024, 3, 10, 3, 30}));
  // 01:30 on 3 November 2024 happened twice: the first, still daylight time.
  note.clear();
  EXPECT_EQ(b.ToUtc({2024, 11, 3, 1, 30}, &note), (Minute{2024, 11, 3, 5, 30}));
  EXPECT_EQ(note, "");
  EXPECT_EQ(b.ToStored({2024, 11, 3, 5, 30}), (Minute{2024, 11, 3, 1, 30}));
  // 05:30 UTC at -4 h and 06:30 UTC at -5 h both read 01:30, so a UTC minute in the second pass
  // does not survive a trip through the stored form.
  EXPECT_EQ(b.ToStored({2024, 11, 3, 6, 30}), (Minute{2024, 11, 3, 1, 30}));
}

TEST(TimeBasisTest, EveryStoredHourOfAYearComesBackButTheSkippedOne) {
  const TimeBasis b = TimeBasis::StoredLocal(Zone("Europe/London"), 1);
  int skipped = 0;
  // Hourly steps at seven minutes past meet every clock hour of the year once, and a minute other
  // than zero would show up if a conversion lost it.
  for (int64_t m = MinutesOf({2024, 1, 1, 0, 7}); m < MinutesOf({2025, 1, 1, 0, 0}); m += 60) {
    const Minute stored = MinuteAt(m);
    std::string note;
    const Minute back = b.ToStored(b.ToUtc(stored, &note));
    if (!note.empty()) {
      // A skipped time cannot come back as itself, since it reads an hour later afterwards, so it
      // is counted and not compared. Here that is stored 02:07 on 31 March: one Time Zone hour off
      // leaves 01:07, which London skips.
      ++skipped;
      continue;
    }
    ASSERT_EQ(back, stored) << FormatDate8(stored) << " " << stored.hour;
  }
  // Exactly one also guards the comparison above: spurious notes would otherwise exempt other
  // hours from it unseen.
  EXPECT_EQ(skipped, 1);
}

TEST(TimeBasisTest, Descriptions) {
  EXPECT_EQ(TimeBasis::StoredUtc().Describe(), "stored UTC");
  // The printed sign is the operation applied to the stored time, hence the opposite of the sign
  // passed in; the Time Zone hours further down keep theirs.
  EXPECT_EQ(TimeBasis::UtcOffset(2).Describe(), "UTC = stored - 2 h");
  EXPECT_EQ(TimeBasis::UtcOffset(-5).Describe(), "UTC = stored + 5 h");
  EXPECT_EQ(TimeBasis::StoredLocal(Zone("Europe/Berlin"), -1).Describe(),
            "local time in Europe/Berlin, Time Zone -1 h");
}

}  // namespace
}  // namespace zol::zollog
