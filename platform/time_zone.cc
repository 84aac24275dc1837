/*
 * Works out a zone's offset from UTC at a given second, using either a compiled zone file or a
 * rule string. Load reads the file's bytes and hands them to FromTzif, which fills the transition
 * tables and passes the trailing rule text to RuleParser; FromRuleString uses the parser alone.
 * OffsetAt then searches the tables and, past their end, has RuleOffsetAt compute that year's two
 * changes through the civil-date functions. Failures return nothing and put a reason in *why when
 * the caller gave one.
 */
#include "platform/time_zone.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace zol::platform {
namespace {

constexpr int64_t kSecondsPerDay = 86400;
constexpr size_t kTzifHeaderSize = 44;
constexpr size_t kMaxZoneFileSize = 1 << 20;

// Rounds towards minus infinity, so moments before 1970 fall on the right day: FloorDiv(-1, 86400)
// is -1, where plain division gives 0. b must not be zero.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int MonthLength(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// Sunday 0 ... Saturday 6; 1970-01-01 was a Thursday.
int WeekdayOf(int64_t days) { return static_cast<int>(((days + 4) % 7 + 7) % 7); }

uint32_t Be32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}
int64_t Be64(const uint8_t* p) {
  return static_cast<int64_t>((uint64_t{Be32(p)} << 32) | Be32(p + 4));
}

// ------------------------------------------------------------ rule strings

class RuleParser {
 public:
  explicit RuleParser(std::string_view s) : s_(s) {}

  bool Parse(ZoneRules::Rule* r) {
    if (!Name()) return false;
    int32_t west = 0;
    if (!Offset(&west)) return false;
    // Rule strings count hours west of UTC as positive, hence the negation: "EST5" gives -18000.
    r->std_offset = -west;
    if (AtEnd()) return true;
    if (!Name()) return false;
    r->has_dst = true;
    // Daylight time is one hour ahead of standard unless the string gives its own offset, which
    // the next step reads.
    r->dst_offset = r->std_offset + 3600;
    if (!AtEnd() && Peek() != ',') {
      if (!Offset(&west)) return false;
      r->dst_offset = -west;
    }
    if (AtEnd()) {
      // No rule given: the United States' rule, as the C library takes it.
      r->start = {ZoneRules::Rule::Change::Kind::kMonthWeekDay, 3, 2, 0, 0, 7200};
      r->end = {ZoneRules::Rule::Change::Kind::kMonthWeekDay, 11, 1, 0, 0, 7200};
      return true;
    }
    if (!Take(',') || !Change(&r->start) || !Take(',') || !Change(&r->end)) return false;
    // Text left over after the second change makes the whole rule invalid.
    return AtEnd();
  }

 private:
  bool AtEnd() const { return i_ >= s_.size(); }
  char Peek() const { return AtEnd() ? '\0' : s_[i_]; }
  bool Take(char c) {
    if (Peek() != c) return false;
    ++i_;
    return true;
  }
  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
  static bool IsAlpha(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

  bool Name() {
    if (Take('<')) {
      // A name in angle brackets may hold digits and signs, as in "<+03>-3". Its characters are
      // skipped unchecked, but it must be closed and not empty.
      const size_t close = s_.find('>', i_);
      if (close == std::string_view::npos || close == i_) return false;
      i_ = close + 1;
      return true;
    }
    const size_t from = i_;
    while (IsAlpha(Peek())) ++i_;
    return i_ - from >= 3;
  }

  bool Number(int max, int* out) {
    if (!IsDigit(Peek())) return false;
    int v = 0;
    while (IsDigit(Peek())) {
      v = v * 10 + (s_[i_++] - '0');
      // Testing after each digit keeps v small, so a long run of digits fails here before it can
      // overflow.
      if (v > max) return false;
    }
    *out = v;
    return true;
  }

  // [+-]hh[:mm[:ss]] in seconds; hours up to 167 (the extended form).
  bool Clock(int32_t* out) {
    int sign = 1;
    if (Take('-')) {
      sign = -1;
    } else {
      Take('+');
    }
    // The sign is applied to the whole sum at the end, so "-1:30" is -5400 and not -1800.
    int h = 0, m = 0, sec = 0;
    if (!Number(167, &h)) return false;
    if (Take(':')) {
      if (!Number(59, &m)) return false;
      if (Take(':') && !Number(59, &sec)) return false;
    }
    *out = sign * (h * 3600 + m * 60 + sec);
    return true;
  }

  bool Offset(int32_t* west) { return Clock(west); }

  bool Change(ZoneRules::Rule::Change* c) {
    using Kind = ZoneRules::Rule::Change::Kind;
    if (Take('M')) {
      c->kind = Kind::kMonthWeekDay;
      if (!Number(12, &c->month) || c->month < 1 || !Take('.') || !Number(5, &c->week) ||
          c->week < 1 || !Take('.') || !Number(6, &c->weekday)) {
        return false;
      }
    } else if (Take('J')) {
      c->kind = Kind::kJulianNoLeap;
      if (!Number(365, &c->day) || c->day < 1) return false;
    } else {
      c->kind = Kind::kDayOfYear;
      if (!Number(365, &c->day)) return false;
    }
    // A change without "/time" happens at 02:00 local time.
    c->time = 7200;
    if (Take('/')) return Clock(&c->time);
    return true;
  }

  std::string_view s_;
  size_t i_ = 0;
};

// The local time (seconds since 1970, as if it were UTC) of a change in `year`.
int64_t LocalChangeTime(const ZoneRules::Rule::Change& c, int year) {
  using Kind = ZoneRules::Rule::Change::Kind;
  const int64_t jan1 = DaysFromCivil(year, 1, 1);
  int64_t day = jan1;
  switch (c.kind) {
    case Kind::kJulianNoLeap:
      // Day 60 is 1 March in every year under this count, so in leap years days from 60 on move
      // one further to step over 29 February.
      day = jan1 + c.day - 1 + (IsLeap(year) && c.day >= 60 ? 1 : 0);
      break;
    case Kind::kDayOfYear:
      day = jan1 + c.day;
      break;
    case Kind::kMonthWeekDay: {
      const int64_t first = DaysFromCivil(year, c.month, 1);
      // Finds the first such weekday of the month, then adds whole weeks. M3.2.0 in 2024: 1 March
      // is a Friday (5), so 1 + 2 + 7 gives the 10th. Week 5 may overshoot and is pulled back by
      // sevens: M10.5.0 in 2024 gives 34, then 27.
      int dom = 1 + (c.weekday - WeekdayOf(first) + 7) % 7 + (c.week - 1) * 7;
      while (dom > MonthLength(year, c.month)) dom -= 7;
      day = first + dom - 1;
      break;
    }
  }
  return day * kSecondsPerDay + c.time;
}

int32_t RuleOffsetAt(const ZoneRules::Rule& r, int64_t utc) {
  if (!r.has_dst) return r.std_offset;
  // The year is taken from local standard time, since around New Year the UTC year can differ from
  // the zone's.
  const int year = CivilFromDays(FloorDiv(utc + r.std_offset, kSecondsPerDay)).year;
  // The start is given in standard time, the end in daylight-saving time.
  const int64_t start = LocalChangeTime(r.start, year) - r.std_offset;
  // For "EST5EDT,M3.2.0,M11.1.0" in 2024 the start is 10 March 07:00 UTC and the end 3 November
  // 06:00 UTC.
  const int64_t end = LocalChangeTime(r.end, year) - r.dst_offset;
  // When the start falls after the end, as in southern zones, daylight time wraps around New Year,
  // so the test is for being outside the standard-time stretch.
  const bool dst = start < end ? (utc >= start && utc < end) : !(utc >= end && utc < start);
  return dst ? r.dst_offset : r.std_offset;
}

// ------------------------------------------------------------- zone files

struct TzifCounts {
  uint32_t isut = 0, isstd = 0, leap = 0, time = 0, type = 0, chars = 0;
};

bool ReadCounts(std::string_view bytes, size_t at, TzifCounts* c, char* version) {
  if (bytes.size() < at + kTzifHeaderSize || bytes.substr(at, 4) != "TZif") return false;
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data() + at);
  *version = static_cast<char>(p[4]);
  c->isut = Be32(p + 20);
  c->isstd = Be32(p + 24);
  c->leap = Be32(p + 28);
  c->time = Be32(p + 32);
  c->type = Be32(p + 36);
  c->chars = Be32(p + 40);
  return true;
}

// Bytes of the data block after a header. The sum is 64-bit because the counts come from the file
// and could overflow 32 bits. With 8-byte times, 2 transitions, 2 types and 8 name characters take
// 16 + 2 + 12 + 8 = 38 bytes.
uint64_t BlockSize(const TzifCounts& c, size_t time_size) {
  return uint64_t{c.time} * time_size + c.time + uint64_t{c.type} * 6 + c.chars +
         uint64_t{c.leap} * (time_size + 4) + c.isstd + c.isut;
}

}  // namespace

int64_t DaysFromCivil(int year, int month, int day) {
  // Years are counted from March, which puts the leap day last and lets one formula give the days
  // before each month. January and February therefore belong to the year before.
  const int64_t y = static_cast<int64_t>(year) - (month <= 2 ? 1 : 0);
  const int64_t era = FloorDiv(y, 400);
  const int64_t yoe = y - era * 400;
  const int64_t mp = (month + 9) % 12;
  const int64_t doy = (153 * mp + 2) / 5 + day - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 146097 is the number of days in 400 years, and 719468 the days from 1 March of year 0 to
  // 1970-01-01.
  return era * 146097 + doe - 719468;
}

CivilDate CivilFromDays(int64_t days) {
  const int64_t z = days + 719468;
  const int64_t era = FloorDiv(z, 146097);
  const int64_t doe = z - era * 146097;
  // Removes the leap days before dividing by 365. The last term matters only on the final day of
  // the 400 years: 146096 - 100 + 4 - 1 = 145999 gives year 399, where 146000 would give 400.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
  return {static_cast<int>(y), m, d};
}

std::optional<ZoneRules> ZoneRules::FromRuleString(std::string_view rule, std::string name,
                                                   std::string* why) {
  Rule r;
  if (!RuleParser(rule).Parse(&r)) {
    if (why) *why = "cannot read the rule \"" + std::string(rule) + "\"";
    return std::nullopt;
  }
  ZoneRules z;
  z.name_ = std::move(name);
  z.initial_offset_ = r.std_offset;
  z.rule_ = r;
  return z;
}

std::optional<ZoneRules> ZoneRules::FromTzif(std::string_view bytes, std::string name,
                                             std::string* why) {
  auto fail = [&](const char* what) -> std::optional<ZoneRules> {
    if (why) *why = name + " is not a zone file (" + what + ")";
    return std::nullopt;
  };
  TzifCounts c;
  char version = 0;
  if (!ReadCounts(bytes, 0, &c, &version)) return fail("no TZif header");
  size_t at = kTzifHeaderSize;
  size_t time_size = 4;
  uint64_t size = BlockSize(c, 4);
  // ReadCounts has shown that the header fits, so this subtraction cannot wrap; comparing this way
  // also avoids adding an unchecked size to at.
  if (bytes.size() - at < size) return fail("cut short");
  if (version >= '2') {
    // The second part holds the same data with 64-bit times, then the rule.
    at += static_cast<size_t>(size);
    char v2 = 0;
    if (!ReadCounts(bytes, at, &c, &v2)) return fail("no second header");
    at += kTzifHeaderSize;
    time_size = 8;
    size = BlockSize(c, 8);
    if (bytes.size() - at < size) return fail("cut short");
  }
  // Transitions name their type by a single byte, so more than 256 types could not be reached. At
  // least one is needed because type 0 supplies the initial offset.
  if (c.type == 0 || c.type > 256 || c.chars == 0) return fail("no local time types");
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data() + at);
  const uint8_t* times = p;
  const uint8_t* indices = times + size_t{c.time} * time_size;
  const uint8_t* types = indices + c.time;
  std::vector<int32_t> type_offsets(c.type);
  for (uint32_t i = 0; i < c.type; ++i) {
    // Each type entry is 6 bytes, and only the leading 4-byte offset is used.
    type_offsets[i] = static_cast<int32_t>(Be32(types + size_t{i} * 6));
  }
  ZoneRules z;
  z.initial_offset_ = type_offsets[0];
  z.transitions_.reserve(c.time);
  z.offsets_.reserve(c.time);
  for (uint32_t i = 0; i < c.time; ++i) {
    const uint8_t* t = times + size_t{i} * time_size;
    // The 32-bit value is made signed before widening, so times before 1970 stay negative.
    const int64_t when = time_size == 8 ? Be64(t) : static_cast<int32_t>(Be32(t));
    if (indices[i] >= c.type) return fail("a transition names no time type");
    // OffsetAt searches this table by halving, which requires ascending times; duplicates are
    // refused too.
    if (!z.transitions_.empty() && when <= z.transitions_.back()) {
      return fail("transitions out of order");
    }
    z.transitions_.push_back(when);
    z.offsets_.push_back(type_offsets[indices[i]]);
  }
  if (version >= '2') {
    const size_t footer = at + static_cast<size_t>(size);
    if (footer < bytes.size() && bytes[footer] == '\n') {
      const size_t end = bytes.find('\n', footer + 1);
      if (end == std::string_view::npos) return fail("the rule is not ended");
      const std::string_view text = bytes.substr(footer + 1, end - footer - 1);
      // An empty rule leaves rule_ unset, and the last transition's offset then holds for all
      // later times.
      if (!text.empty()) {
        Rule r;
        if (!RuleParser(text).Parse(&r)) return fail("cannot read its rule");
        z.rule_ = r;
      }
    }
  }
  // The name is moved only here because fail still uses it in its messages.
  z.name_ = std::move(name);
  return z;
}

std::optional<ZoneRules> ZoneRules::Load(std::string_view name, std::string* why) {
  namespace fs = std::filesystem;
  const fs::path rel(name);
  // Joining an absolute path would replace the zone folder, and a NUL would end the name early
  // when it reaches the system.
  bool sound = !name.empty() && !rel.is_absolute() && name.find('\0') == std::string_view::npos;
  for (const fs::path& part : rel) sound = sound && part != "..";
  if (!sound) {
    if (why) *why = "\"" + std::string(name) + "\" is not a zone name";
    return std::nullopt;
  }
  const char* dir = std::getenv("TZDIR");
  const fs::path path = fs::path(dir && *dir ? dir : "/usr/share/zoneinfo") / rel;
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) {
    if (why) *why = "no zone " + std::string(name) + " in " + path.parent_path().string();
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  std::string bytes;
  bytes.resize(kMaxZoneFileSize);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Reaching the end before the buffer is full sets the fail bit, not the bad bit, and is the
  // normal case. A file that would not open yields no bytes, which FromTzif rejects for lack of a
  // header.
  if (in.bad()) {
    if (why) *why = "cannot read " + path.string();
    return std::nullopt;
  }
  bytes.resize(static_cast<size_t>(in.gcount()));
  return FromTzif(bytes, std::string(name), why);
}

int32_t ZoneRules::OffsetAt(int64_t utc) const {
  if (transitions_.empty()) return rule_ ? RuleOffsetAt(*rule_, utc) : initial_offset_;
  if (utc < transitions_.front()) return initial_offset_;
  // Index of the last transition at or before utc; the check above keeps it from going below zero.
  // With transitions at 100 and 200, 150 gives 0 and 200 gives 1, so a transition's own second
  // already has the new offset.
  const size_t i = static_cast<size_t>(
      std::upper_bound(transitions_.begin(), transitions_.end(), utc) - transitions_.begin() - 1);
  if (i + 1 == transitions_.size() && rule_) return RuleOffsetAt(*rule_, utc);
  return offsets_[i];
}

std::string HostZoneName() {
  namespace fs = std::filesystem;
  auto below_zoneinfo = [](const std::string& path) -> std::string {
    const std::string mark = "zoneinfo/";
    const size_t at = path.rfind(mark);
    if (at == std::string::npos) return {};
    std::string name = path.substr(at + mark.size());
    // These subfolders hold variants of the same zones, so "posix/Europe/Paris" becomes
    // "Europe/Paris".
    for (const char* variant : {"posix/", "right/"}) {
      if (name.rfind(variant, 0) == 0) name.erase(0, std::char_traits<char>::length(variant));
    }
    return name;
  };
  // A non-empty TZ settles the answer: the later sources are not tried, even if its path has no
  // "zoneinfo/" and the result is empty.
  if (const char* tz = std::getenv("TZ"); tz && *tz) {
    std::string s = tz[0] == ':' ? tz + 1 : tz;
    if (!s.empty() && s[0] == '/') return below_zoneinfo(s);
    return s;
  }
  std::error_code ec;
  // Fails without throwing when the file is missing or is not a link, and the search goes on to
  // /etc/timezone.
  const fs::path link = fs::read_symlink("/etc/localtime", ec);
  if (!ec) {
    const std::string name = below_zoneinfo(link.string());
    if (!name.empty()) return name;
  }
  std::ifstream in("/etc/timezone");
  std::string line;
  if (std::getline(in, line)) {
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
    return line;
  }
  return {};
}

}  // namespace zol::platform
