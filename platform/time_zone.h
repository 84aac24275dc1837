// Time-zone rules from the system's zone database: the compiled zone files
// (TZif, versions 1 to 4) under /usr/share/zoneinfo, or under $TZDIR when it
// is set. ZoneRules answers one question, the offset from UTC of a zone at a
// moment, daylight saving included; past the file's last transition it
// follows the rule string the file ends with ("EST5EDT,M3.2.0,M11.1.0").
// HostZoneName tells which zone the host itself runs in.
//
// Used by zollog to turn the logbook's local times into UTC and back. A
// loaded ZoneRules is a plain value: immutable, callable from any thread.
// Loading reads one file and touches no process state (the TZ variable and
// the C library's zone are left alone).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zol::platform {

class ZoneRules {
 public:
  // The rules of the zone named `name` ("America/New_York", "UTC"), read
  // from the zone folder. Nothing, with the reason in *why, when the name
  // is not a zone name (empty, absolute, with a ".." part), the file is
  // missing or it is not a zone file.
  static std::optional<ZoneRules> Load(std::string_view name, std::string* why);
  // The rules in the bytes of a zone file; `name` is kept for messages.
  static std::optional<ZoneRules> FromTzif(std::string_view bytes, std::string name,
                                           std::string* why);
  // The rules of a rule string alone ("CET-1CEST,M3.5.0,M10.5.0/3").
  static std::optional<ZoneRules> FromRuleString(std::string_view rule, std::string name,
                                                 std::string* why);

  // Seconds east of UTC in force at `utc` (seconds since 1970-01-01 00:00
  // UTC): -18000 for New York in January, -14400 in July.
  int32_t OffsetAt(int64_t utc) const;
  const std::string& name() const { return name_; }

  // The rule string of the file's end, decoded.
  struct Rule {
    int32_t std_offset = 0;  // seconds east of UTC
    bool has_dst = false;
    int32_t dst_offset = 0;
    // One change of the year: month 1-12, week 1-5 (5 = last), weekday 0-6
    // (Sunday 0); or a day of the year (`julian`: 1-365, 29 February never
    // counted; otherwise 0-365 with it); and the local time of the change in
    // seconds (may be negative or past a day).
    struct Change {
      enum class Kind { kMonthWeekDay, kJulianNoLeap, kDayOfYear } kind = Kind::kMonthWeekDay;
      int month = 0, week = 0, weekday = 0, day = 0;
      int32_t time = 7200;
    };
    Change start, end;
  };

 private:
  ZoneRules() = default;

  std::string name_;
  std::vector<int64_t> transitions_;  // ascending
  std::vector<int32_t> offsets_;      // in force from each transition on
  int32_t initial_offset_ = 0;        // before the first transition
  std::optional<Rule> rule_;          // after the last transition
};

// Days since 1970-01-01 of a Gregorian date (negative before it), and back.
int64_t DaysFromCivil(int year, int month, int day);
struct CivilDate {
  int year = 1970;
  int month = 1;
  int day = 1;
  bool operator==(const CivilDate&) const = default;
};
CivilDate CivilFromDays(int64_t days);

// The IANA name of the host's zone: $TZ (a leading ":" and a zone-folder
// prefix dropped), else what /etc/localtime links to below a "zoneinfo"
// folder, else the first line of /etc/timezone. Empty when none tells.
std::string HostZoneName();

}  // namespace zol::platform
