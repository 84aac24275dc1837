/*
 * Checks calendar arithmetic, UTC offset lookup and the choice of the host's zone name. Zone rules
 * are built in three ways: from zone-file bytes made up in memory, from rule strings, and by name
 * from the system's zone files. Each result is then asked for its offset, in seconds east of UTC,
 * at chosen moments. Those moments come from a helper that itself uses DaysFromCivil, so a fault
 * in that function would show in the offset tests too. Failed loads must also explain themselves
 * through the `why` string.
 */
#include "platform/time_zone.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace zol::platform {
namespace {

// Seconds since 1970-01-01 00:00 UTC for a civil UTC time. Utc(2000, 3, 1, 1) is 11017 * 86400 +
// 3600 = 951872400.
int64_t Utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  return DaysFromCivil(y, mo, d) * 86400 + h * 3600 + mi * 60 + s;
}

TEST(CivilDaysTest, KnownDaysAndRoundTrips) {
  EXPECT_EQ(DaysFromCivil(1970, 1, 1), 0);
  EXPECT_EQ(DaysFromCivil(1969, 12, 31), -1);
  EXPECT_EQ(DaysFromCivil(2000, 3, 1), 11017);
  EXPECT_EQ(DaysFromCivil(1900, 1, 1), -25567);
  EXPECT_EQ((CivilFromDays(11016)), (CivilDate{2000, 2, 29}));
  EXPECT_EQ((CivilFromDays(-25508)), (CivilDate{1900, 3, 1}));  // 1900 has no 29 February
  // Covers about 2190 years on either side of 1970. The step of 997 days is no whole number of
  // weeks or years, so the samples fall on changing months and days.
  for (int64_t d = -800000; d <= 800000; d += 997) {
    const CivilDate c = CivilFromDays(d);
    ASSERT_EQ(DaysFromCivil(c.year, c.month, c.day), d) << d;
  }
}

// A zone file written for the test: version 1 (32-bit times only) or
// version 2 (a 32-bit part, a 64-bit part and the rule line).
std::string Tzif(char version, const std::vector<int64_t>& times,
                 const std::vector<uint8_t>& type_of, const std::vector<int32_t>& type_offsets,
                 const std::string& rule) {
  // Appends the low `bytes` bytes of v, highest first, as zone files store numbers: 3600 in four
  // bytes becomes 00 00 0E 10. Negative values are cast to unsigned by the callers and so keep
  // their two's complement form.
  auto be = [](std::string& out, uint64_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  // One header and its data. The header is 44 bytes: 4 of magic, 1 of version, 15 unused and six
  // 4-byte counts. The data must follow in the order of the pushes below, because a reader finds
  // each table only by adding up the sizes of those before it.
  auto part = [&](std::string& out, int time_size) {
    out += "TZif";
    out.push_back(version);
    out.append(15, '\0');
    be(out, 0, 4);  // isut
    be(out, 0, 4);  // isstd
    be(out, 0, 4);  // leap
    be(out, times.size(), 4);
    be(out, type_offsets.size(), 4);
    be(out, 4, 4);  // chars
    for (int64_t t : times) be(out, static_cast<uint64_t>(t), time_size);
    for (uint8_t i : type_of) out.push_back(static_cast<char>(i));
    for (int32_t o : type_offsets) {
      // A type record is six bytes: the offset, a daylight-saving flag and an index into the
      // abbreviation characters.
      be(out, static_cast<uint32_t>(o), 4);
      out.push_back(0);
      out.push_back(0);
    }
    // The length of 4 takes in the literal's closing NUL, which the count of 4 characters in the
    // header includes.
    out.append("ABC", 4);
  };
  std::string out;
  part(out, 4);
  // Version '\0' compares below '2', so such a file ends after its 32-bit part.
  if (version >= '2') {
    part(out, 8);
    out += "\n" + rule + "\n";
  }
  return out;
}

TEST(ZoneRulesTest, ReadsTransitionsOfBothFileVersionsAndTheRuleAfterThem) {
  // Offset 3600 until 2000-01-01, 7200 from then, 0 from 2010-01-01; after
  // that the version-2 file follows its rule (summer time in July).
  const std::vector<int64_t> times = {Utc(2000, 1, 1), Utc(2010, 1, 1)};
  // Type 0 (3600) is named by no transition and so holds before the first one; the transitions
  // then switch to types 1 and 2.
  const std::string v1 = Tzif('\0', times, {1, 2}, {3600, 7200, 0}, "");
  const std::string v2 = Tzif('2', times, {1, 2}, {3600, 7200, 0}, "XST0XDT,M3.5.0/1,M10.5.0");
  std::string why;
  const std::optional<ZoneRules> a = ZoneRules::FromTzif(v1, "V1", &why);
  ASSERT_TRUE(a) << why;
  const std::optional<ZoneRules> b = ZoneRules::FromTzif(v2, "V2", &why);
  ASSERT_TRUE(b) << why;
  struct Case {
    int64_t at;
    int32_t v1, v2;
  };
  // The first two rows are one second apart and show that a transition already counts at its own
  // second. The 2015 rows lie after the last transition: the version-1 file stays at its last
  // offset, while the version-2 file gives 3600 in July by its rule.
  const Case cases[] = {
      {Utc(1999, 12, 31, 23, 59, 59), 3600, 3600},
      {Utc(2000, 1, 1), 7200, 7200},
      {Utc(2009, 7, 1), 7200, 7200},
      {Utc(2010, 1, 1), 0, 0},
      {Utc(2015, 7, 1), 0, 3600},
      {Utc(2015, 12, 1), 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(a->OffsetAt(c.at), c.v1) << c.at;
    EXPECT_EQ(b->OffsetAt(c.at), c.v2) << c.at;
  }
  EXPECT_EQ(b->name(), "V2");
}

TEST(ZoneRulesTest, RefusesFilesThatAreNoZoneFiles) {
  const std::string good = Tzif('2', {Utc(2000, 1, 1)}, {1}, {0, 3600}, "ABC-1");
  // Searching from position 4 passes over the first magic and finds the second part. Its 44-byte
  // header and one 8-byte time come before the type index, which is set to 5 although only types 0
  // and 1 exist.
  std::string bad_index = good;
  // The first transition's type in the 64-bit part, the one that is read.
  bad_index[good.find("TZif", 4) + 44 + 8] = 5;
  // Each entry breaks one thing: no data, a bare magic, no magic, a cut file, month 13 in the
  // rule, times in falling order, or a type out of range. The good file has 65 + 69 + 7 = 141
  // bytes, so its half of 70 stops five bytes into the second header.
  const std::string cases[] = {
      "",
      "TZif",
      "not a zone file at all, but long enough to hold a header of forty-four bytes",
      good.substr(0, good.size() / 2),
      Tzif('2', {Utc(2000, 1, 1)}, {1}, {0, 3600}, "EST5EDT,M13.1.0,M11.1.0"),
      Tzif('2', {Utc(2010, 1, 1), Utc(2000, 1, 1)}, {1, 0}, {0, 3600}, ""),
      bad_index,
  };
  for (const std::string& bytes : cases) {
    std::string why;
    EXPECT_FALSE(ZoneRules::FromTzif(bytes, "X", &why)) << bytes.size();
    EXPECT_NE(why.find("X is not a zone file"), std::string::npos) << why;
  }
  // The unspoilt file must load, or the refusals above could come from the builder and not from
  // the defects.
  std::string why;
  EXPECT_TRUE(ZoneRules::FromTzif(good, "X", &why)) << why;
}

TEST(ZoneRulesTest, RuleStringsNorthSouthAndDayForms) {
  struct Case {
    const char* rule;
    int64_t at;
    int32_t offset;
  };
  // Offsets in rule strings count westward, so EST5 means -18000 and -3:30 means 12600. Summer
  // time is one hour ahead unless stated, and a change without a time happens at 02:00. Change
  // times are read on the clock in force before the change: New York's 02:00 is 07:00 UTC in March
  // but 06:00 UTC in November.
  const Case cases[] = {
      // Central Europe: from 01:00 UTC on the last Sunday of March to 01:00
      // UTC on the last Sunday of October (30 March and 26 October 2025).
      {"CET-1CEST,M3.5.0,M10.5.0/3", Utc(2025, 3, 30, 0, 59, 59), 3600},
      {"CET-1CEST,M3.5.0,M10.5.0/3", Utc(2025, 3, 30, 1), 7200},
      {"CET-1CEST,M3.5.0,M10.5.0/3", Utc(2025, 10, 26, 0, 59, 59), 7200},
      {"CET-1CEST,M3.5.0,M10.5.0/3", Utc(2025, 10, 26, 1), 3600},
      // New York: second Sunday of March, first Sunday of November, 02:00 local.
      {"EST5EDT,M3.2.0,M11.1.0", Utc(2024, 3, 10, 6, 59, 59), -18000},
      {"EST5EDT,M3.2.0,M11.1.0", Utc(2024, 3, 10, 7), -14400},
      {"EST5EDT,M3.2.0,M11.1.0", Utc(2024, 11, 3, 5, 59, 59), -14400},
      {"EST5EDT,M3.2.0,M11.1.0", Utc(2024, 11, 3, 6), -18000},
      {"EST5EDT", Utc(2024, 7, 1), -14400},  // no rule: the United States' one
      // Sydney: summer time across the new year.
      {"AEST-10AEDT,M10.1.0,M4.1.0/3", Utc(2025, 1, 15), 39600},
      {"AEST-10AEDT,M10.1.0,M4.1.0/3", Utc(2025, 7, 15), 36000},
      {"AEST-10AEDT,M10.1.0,M4.1.0/3", Utc(2025, 12, 31, 23), 39600},
      // Day-of-year forms: J60 is 1 March every year, 59 is 29 February in a
      // leap year; quoted names and minutes in offsets.
      {"<+0330>-3:30<+0430>,J60/0,J300/0", Utc(2024, 2, 29, 12), 12600},
      {"<+0330>-3:30<+0430>,J60/0,J300/0", Utc(2024, 3, 1, 12), 16200},
      {"XST0XDT,59/0,300/0", Utc(2024, 2, 28, 12), 0},
      {"XST0XDT,59/0,300/0", Utc(2024, 2, 29, 12), 3600},
      {"UTC0", Utc(2024, 7, 1), 0},
      {"<-03>3", Utc(2024, 7, 1), -10800},
  };
  for (const Case& c : cases) {
    std::string why;
    const std::optional<ZoneRules> z = ZoneRules::FromRuleString(c.rule, c.rule, &why);
    ASSERT_TRUE(z) << c.rule << ": " << why;
    EXPECT_EQ(z->OffsetAt(c.at), c.offset) << c.rule << " at " << c.at;
  }
  // Among these are names that are too short, a missing offset, only one of the two change dates,
  // month 0, week 6, day J0 and an unclosed bracket.
  for (const char* bad : {"", "E5", "EST", "EST5EDT,M3.2.0", "EST5EDT,M0.1.0,M11.1.0",
                          "EST5EDT,M3.6.0,M11.1.0", "EST5EDT,J0,J100", "<EST5", "EST5X"}) {
    std::string why;
    EXPECT_FALSE(ZoneRules::FromRuleString(bad, "bad", &why)) << bad;
  }
}

TEST(ZoneRulesTest, SystemZonesWithDaylightSavingAndFarFutureDates) {
  struct Case {
    const char* zone;
    int64_t at;
    int32_t offset;
  };
  // These rows need the system's zone files. The years 2100 and 2200 lie far beyond the
  // transitions such files usually list, so their offsets rest on the rule line.
  const Case cases[] = {
      {"America/New_York", Utc(1995, 1, 15, 12), -18000},
      {"America/New_York", Utc(1995, 7, 15, 12), -14400},
      {"America/New_York", Utc(2024, 3, 10, 6, 59, 59), -18000},
      {"America/New_York", Utc(2024, 3, 10, 7), -14400},
      {"America/New_York", Utc(2100, 7, 1), -14400},
      {"America/New_York", Utc(2100, 1, 1), -18000},
      {"Australia/Sydney", Utc(2024, 1, 15), 39600},
      {"Australia/Sydney", Utc(2200, 7, 15), 36000},
      {"Asia/Kolkata", Utc(2024, 7, 1), 19800},
      {"UTC", Utc(2024, 7, 1), 0},
  };
  for (const Case& c : cases) {
    std::string why;
    const std::optional<ZoneRules> z = ZoneRules::Load(c.zone, &why);
    ASSERT_TRUE(z) << c.zone << ": " << why;
    EXPECT_EQ(z->OffsetAt(c.at), c.offset) << c.zone << " at " << c.at;
  }
}

TEST(ZoneRulesTest, LoadRefusesWhatIsNoZoneName) {
  struct Case {
    const char* name;
    const char* why;
  };
  // Two kinds of refusal: names whose form is not accepted, and well-formed names without a zone
  // file behind them. The expected texts are matched as parts of the message, so the folder named
  // after "in " may differ between systems.
  const Case cases[] = {
      {"", "\"\" is not a zone name"},
      {"/etc/passwd", "\"/etc/passwd\" is not a zone name"},
      {"../../etc/passwd", "\"../../etc/passwd\" is not a zone name"},
      {"America/../../etc/passwd", "is not a zone name"},
      {"Nowhere/Atlantis", "no zone Nowhere/Atlantis in "},
      {"America", "no zone America in "},  // a folder
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_FALSE(ZoneRules::Load(c.name, &why)) << c.name;
    EXPECT_NE(why.find(c.why), std::string::npos) << c.name << ": " << why;
  }
}

TEST(HostZoneNameTest, TakesTheZoneFromTheTzVariable) {
  const char* old = std::getenv("TZ");
  // The value is copied because setenv below may invalidate the pointer that getenv returned.
  const std::optional<std::string> keep = old ? std::optional<std::string>(old) : std::nullopt;
  struct Case {
    const char* tz;
    const char* name;
  };
  // A leading colon, the zone folder and its "posix/" subfolder are all dropped from the name.
  const Case cases[] = {
      {"Europe/Paris", "Europe/Paris"},
      {":Asia/Tokyo", "Asia/Tokyo"},
      {"/usr/share/zoneinfo/America/Chicago", "America/Chicago"},
      {":/usr/share/zoneinfo/posix/Europe/Oslo", "Europe/Oslo"},
  };
  for (const Case& c : cases) {
    setenv("TZ", c.tz, 1);
    EXPECT_EQ(HostZoneName(), c.name) << c.tz;
  }
  // Puts the process-wide variable back for later tests; one that was unset is removed, since an
  // empty TZ is not the same as none.
  if (keep) {
    setenv("TZ", keep->c_str(), 1);
  } else {
    unsetenv("TZ");
  }
}

}  // namespace
}  // namespace zol::platform
