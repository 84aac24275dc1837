/*
 * Turns the host's epoch milliseconds into a calendar date and time, and back. SetNow converts the
 * wanted time to epoch milliseconds and keeps only its distance from the host's time; Now adds
 * that distance before breaking the sum down. MonotonicMs and SleepMs use neither, so waits are
 * unaffected by a clock change.
 */
#include "platform/clock.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace zol::platform {
namespace {

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

}  // namespace

int64_t HostEpochMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

bool IsValidDateTime(const DateTime& t) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (t.year < 1900 || t.year > 9999 || t.month < 1 || t.month > 12) return false;
  const int days = kDays[t.month - 1] + (t.month == 2 && IsLeap(t.year) ? 1 : 0);
  return t.day >= 1 && t.day <= days && t.hour >= 0 && t.hour <= 23 && t.minute >= 0 &&
         t.minute <= 59 && t.second >= 0 && t.second <= 59 && t.hundredths >= 0 &&
         t.hundredths <= 99;
}

DateTime SystemClock::Now() const {
  const int64_t ms = epoch_() + offset_ms_;
  const int64_t second = ms / 1000;
  // The key is the second after the offset is added, so SetNow need not clear the cache.
  if (second != cached_second_) {
    const time_t secs = static_cast<time_t>(second);
    struct tm tm {};
    if (base_ == ClockBase::kUtc) {
      gmtime_r(&secs, &tm);
    } else {
      localtime_r(&secs, &tm);
    }
    cached_.year = tm.tm_year + 1900;
    cached_.month = tm.tm_mon + 1;
    cached_.day = tm.tm_mday;
    cached_.hour = tm.tm_hour;
    cached_.minute = tm.tm_min;
    cached_.second = tm.tm_sec;
    cached_second_ = second;
  }
  DateTime t = cached_;
  // Taken from ms on each call, outside the cache: 1783168496780 gives 780 / 10 = 78.
  t.hundredths = static_cast<int>((ms % 1000) / 10);
  return t;
}

bool SystemClock::SetNow(const DateTime& when) {
  if (!IsValidDateTime(when)) return false;
  struct tm tm {};
  tm.tm_year = when.year - 1900;
  tm.tm_mon = when.month - 1;
  tm.tm_mday = when.day;
  tm.tm_hour = when.hour;
  tm.tm_min = when.minute;
  tm.tm_sec = when.second;
  // -1 lets mktime work out daylight saving; 0 would shift summer times by an hour.
  tm.tm_isdst = -1;
  const time_t secs = base_ == ClockBase::kUtc ? timegm(&tm) : mktime(&tm);
  if (secs == static_cast<time_t>(-1)) return false;
  // Measured against the bare host time, so a second SetNow replaces the first offset.
  offset_ms_ = static_cast<int64_t>(secs) * 1000 + when.hundredths * 10 - epoch_();
  return true;
}

int64_t SystemClock::MonotonicMs() const {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void SystemClock::SleepMs(int ms) {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace zol::platform
