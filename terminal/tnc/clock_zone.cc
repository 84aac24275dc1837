#include "terminal/tnc/clock_zone.h"

#include "platform/clock.h"
#include "terminal/tnc/status_line.h"

namespace zol::terminal {
namespace {

bool IsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return kDays[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
}

// The last two decimal digits of n. Made by hand: the main loop builds the
// time text on every pass.
void AppendTwoDigits(std::string& out, int n) {
  n = ((n % 100) + 100) % 100;
  out.push_back(static_cast<char>('0' + n / 10));
  out.push_back(static_cast<char>('0' + n % 10));
}

}  // namespace

std::string DateText(const platform::DateTime& t) {
  std::string s;
  AppendTwoDigits(s, t.month);
  s.push_back('/');
  AppendTwoDigits(s, t.day);
  s.push_back('/');
  AppendTwoDigits(s, t.year);
  return s;
}

std::string TimeText(const platform::DateTime& t) {
  std::string s;
  AppendTwoDigits(s, t.hour);
  s.push_back(':');
  AppendTwoDigits(s, t.minute);
  return s;
}

void UpdateClock(Zol& z) {
  std::string now = TimeText(z.clock.Now());
  if (now != z.ts.LastShownTime) {
    z.ts.LastShownTime = std::move(now);
    PaintClockField(z);
  }
}

platform::DateTime ShiftedByHours(const platform::DateTime& t, int n) {
  platform::DateTime r = t;
  r.second = 0;
  r.hundredths = 0;
  r.hour += n;
  // One correction of a day either way: the configured zone is kept within
  // -23..+23 hours when the configuration is loaded.
  if (r.hour > 23) {
    r.hour -= 24;
    if (++r.day > DaysInMonth(r.year, r.month)) {
      r.day = 1;
      if (++r.month > 12) {
        r.month = 1;
        ++r.year;
      }
    }
  } else if (r.hour < 0) {
    r.hour += 24;
    if (--r.day < 1) {
      if (--r.month < 1) {
        r.month = 12;
        --r.year;
      }
      r.day = DaysInMonth(r.year, r.month);
    }
  }
  return r;
}

void ShiftClock(Zol& z, int n) {
  if (z.cfg.TimeZone == 0) return;
  // A moment the clock refuses leaves it as it was.
  z.clock.SetNow(ShiftedByHours(z.clock.Now(), n));
}

void ApplyTimeZone(Zol& z) { ShiftClock(z, z.cfg.TimeZone); }
void RemoveTimeZone(Zol& z) { ShiftClock(z, -z.cfg.TimeZone); }

}  // namespace zol::terminal
