// How the logbook's DATE and TIME relate to UTC, and the conversions both
// ways, to the minute. ZOL stamps a contact with its own clock: the host's
// local time (or UTC, when zol runs with --utc) moved by the configured Time
// Zone hours. The operator tells zollog which of three bases holds:
//   stored UTC             UTC = stored
//   a fixed offset of H    UTC = stored - H hours
//   a zone's local time    UTC = (stored - Time Zone hours) taken as the
//                          zone's local time on that date, daylight saving
//                          included
// The date follows the hour across midnight, month and year ends. A plain
// value, any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/time_zone.h"

namespace zol::zollog {

// One minute of civil time.
struct Minute {
  int year = 1970;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  bool operator==(const Minute&) const = default;
};

// Minutes since 1970-01-01 00:00, and back.
int64_t MinutesOf(const Minute& m);
Minute MinuteAt(int64_t minutes);

// Whole hours with their sign: "+2", "-5", "+0".
std::string SignedHours(int hours);

// A Gregorian date YYYYMMDD of eight digits, as the logbook stores it and
// ADIF writes it; nothing when it is not a real date.
std::optional<Minute> ParseDate8(std::string_view text);
std::string FormatDate8(const Minute& m);

class TimeBasis {
 public:
  static TimeBasis StoredUtc();
  // UTC = stored - hours.
  static TimeBasis UtcOffset(int hours);
  // UTC = (stored - time_zone_hours) read as local time in `zone`.
  static TimeBasis StoredLocal(platform::ZoneRules zone, int time_zone_hours);

  // The UTC minute of a stored one. A local time that the zone skips (the
  // hour lost when daylight saving starts) is taken at the offset in force
  // before the change, and `note` (when given) says so; a local time that
  // happens twice (when it ends) is taken as the first.
  Minute ToUtc(const Minute& stored, std::string* note = nullptr) const;
  Minute ToStored(const Minute& utc) const;

  // For messages: "stored UTC", "UTC = stored - 2 h", "local time in
  // America/New_York, Time Zone +0 h".
  std::string Describe() const;

 private:
  enum class Kind { kUtc, kOffset, kLocal };
  TimeBasis() = default;

  Kind kind_ = Kind::kUtc;
  int hours_ = 0;  // the offset, or the Time Zone hours
  std::optional<platform::ZoneRules> zone_;
};

}  // namespace zol::zollog
