/*
 * Moves logbook times to UTC and back by turning a civil date into a count of minutes since 1970,
 * shifting the count and turning it back, so carries over midnight, month and year ends need no
 * code of their own. The factories fix the kind, which selects the branch in both conversions.
 * Only the local kind holds a zone. There ToStored can ask the zone for its offset directly, as
 * offsets are looked up by UTC, while ToUtc has to try candidates and test them.
 */
#include "zollog/time_basis.h"

#include <cstdio>

namespace zol::zollog {
namespace {

constexpr int64_t kMinutesPerDay = 1440;

// Rounds down where plain division rounds towards zero. Minute -1 must fall on day -1: -1 / 1440
// is 0, the correction makes it -1, and MinuteAt is left with 1439, that is 23:59.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}  // namespace

std::string SignedHours(int h) {
  std::string text(1, h < 0 ? '-' : '+');
  text += std::to_string(h < 0 ? -h : h);
  return text;
}

int64_t MinutesOf(const Minute& m) {
  return platform::DaysFromCivil(m.year, m.month, m.day) * kMinutesPerDay + m.hour * 60 + m.minute;
}

Minute MinuteAt(int64_t minutes) {
  const int64_t days = FloorDiv(minutes, kMinutesPerDay);
  const int64_t in_day = minutes - days * kMinutesPerDay;
  const platform::CivilDate d = platform::CivilFromDays(days);
  return {d.year, d.month, d.day, static_cast<int>(in_day / 60), static_cast<int>(in_day % 60)};
}

std::optional<Minute> ParseDate8(std::string_view t) {
  if (t.size() != 8) return std::nullopt;
  int v[8];
  for (size_t i = 0; i < 8; ++i) {
    if (t[i] < '0' || t[i] > '9') return std::nullopt;
    v[i] = t[i] - '0';
  }
  Minute m;
  m.year = v[0] * 1000 + v[1] * 100 + v[2] * 10 + v[3];
  m.month = v[4] * 10 + v[5];
  m.day = v[6] * 10 + v[7];
  // The day has no upper bound here because it depends on month and year; the round trip below
  // settles it. 20230229 comes back as 1 March and is refused.
  if (m.year < 1 || m.month < 1 || m.month > 12 || m.day < 1) return std::nullopt;
  // A day past the month's end comes back as another date.
  const platform::CivilDate back =
      platform::CivilFromDays(platform::DaysFromCivil(m.year, m.month, m.day));
  if (back.month != m.month || back.day != m.day) return std::nullopt;
  return m;
}

std::string FormatDate8(const Minute& m) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", m.year % 10000, m.month % 100, m.day % 100);
  return buf;
}

TimeBasis TimeBasis::StoredUtc() { return TimeBasis(); }

TimeBasis TimeBasis::UtcOffset(int hours) {
  TimeBasis b;
  b.kind_ = Kind::kOffset;
  b.hours_ = hours;
  return b;
}

TimeBasis TimeBasis::StoredLocal(platform::ZoneRules zone, int time_zone_hours) {
  TimeBasis b;
  b.kind_ = Kind::kLocal;
  b.hours_ = time_zone_hours;
  b.zone_ = std::move(zone);
  return b;
}

// `note` is written only for a skipped local time and otherwise left untouched, so a caller
// reusing one string must clear it between calls.
Minute TimeBasis::ToUtc(const Minute& stored, std::string* note) const {
  const int64_t s = MinutesOf(stored);
  switch (kind_) {
    case Kind::kUtc:
      return stored;
    case Kind::kOffset:
      return MinuteAt(s - hours_ * 60);
    case Kind::kLocal:
      break;
  }
  const int64_t local = (s - hours_ * 60) * 60;  // seconds, as if UTC
  // The offsets a day either side: equal but for a change of the zone's
  // offset near this time.
  const int32_t before = zone_->OffsetAt(local - 86400);
  const int32_t after = zone_->OffsetAt(local + 86400);
  const int64_t at_before = local - before;
  int64_t utc = at_before;
  // The earlier offset is tried first, which is what selects the first of two repeated times. New
  // York, 01:30 on 3 November 2024: -4 h gives 05:30 UTC, where -4 h still holds, so that result
  // stands.
  if (before != after && zone_->OffsetAt(at_before) != before) {
    const int64_t at_after = local - after;
    // On 10 March 2024 New York changes at 07:00 UTC. Local 03:30 at -5 h gives 08:30 UTC, where
    // -4 h holds already; at -4 h it gives 07:30, which agrees and is taken. Local 02:30 gives
    // 07:30 or 06:30, and neither agrees with its own offset, so that time was skipped.
    if (zone_->OffsetAt(at_after) == after) {
      utc = at_after;
    } else if (note) {
      const Minute u = MinuteAt(FloorDiv(at_before, 60));
      char buf[160];
      std::snprintf(buf, sizeof buf,
                    "%02d:%02d on %04d-%02d-%02d does not exist in %s (a daylight-saving "
                    "change); taken as %02d:%02d UTC",
                    stored.hour, stored.minute, stored.year, stored.month, stored.day,
                    zone_->name().c_str(), u.hour, u.minute);
      *note = buf;
    }
  }
  return MinuteAt(FloorDiv(utc, 60));
}

Minute TimeBasis::ToStored(const Minute& utc) const {
  const int64_t u = MinutesOf(utc);
  switch (kind_) {
    case Kind::kUtc:
      return utc;
    case Kind::kOffset:
      return MinuteAt(u + hours_ * 60);
    case Kind::kLocal:
      break;
  }
  // A UTC instant has just one offset, so no search is needed. The Time Zone hours go on last,
  // mirroring ToUtc, which takes them off first.
  const int64_t local = u * 60 + zone_->OffsetAt(u * 60);
  return MinuteAt(FloorDiv(local, 60) + hours_ * 60);
}

std::string TimeBasis::Describe() const {
  switch (kind_) {
    case Kind::kUtc:
      return "stored UTC";
    case Kind::kOffset:
      // The sign is turned round because the hours are subtracted: 2 prints as "- 2 h" and -5 as
      // "+ 5 h".
      return "UTC = stored " + std::string(hours_ < 0 ? "+ " : "- ") +
             std::to_string(hours_ < 0 ? -hours_ : hours_) + " h";
    case Kind::kLocal: {
      std::string text = "local time in ";
      text += zone_->name();
      text += ", Time Zone ";
      text += SignedHours(hours_);
      text += " h";
      return text;
    }
  }
  return {};
}

}  // namespace zol::zollog
