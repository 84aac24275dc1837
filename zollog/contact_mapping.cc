/*
 * Translates a contact between the logbook's blank-padded code-page-437 record and a list of ADIF
 * fields, in both directions, and builds the text key by which two contacts are compared.
 * ExportContact parses the stored date and time, shifts them to UTC through the TimeBasis and
 * emits fields. ImportContact runs the other way, reading fields through an Importer that appends
 * warnings to the same result it fills. A contact needs a callsign, a date and a time in either
 * direction; trouble in the remaining fields gives notes or warnings and the contact still goes
 * through. FreqUnits and ParseStoredTime serve export, import and the duplicate keys, so equal
 * contacts reduce to equal integers whatever their text form.
 */
#include "zollog/contact_mapping.h"

#include <cmath>
#include <cstdio>

#include "platform/cp437.h"
#include "zollog/bands.h"
#include "zollog/modes.h"
#include "zollog/text_codec.h"

namespace zol::zollog {
namespace {

constexpr int kMinQsoYear = 1930;             // the oldest date ADIF takes
constexpr int64_t kMaxFreqUnits = 999999999;  // 9999.99999 MHz, the widest FREQ the field holds
constexpr int kMaxPower = 9999;               // POWER is four digits

// The fields ImportContact reads. A name outside this list ends up in not_kept, so a field newly
// read there must be added here too, or it is stored and still reported as dropped.
constexpr std::string_view kKnownFields[] = {
    "CALL",
    "QSO_DATE",
    "TIME_ON",
    "FREQ",
    "BAND",
    "MODE",
    "SUBMODE",
    "TX_PWR",
    "RST_SENT",
    "RST_RCVD",
    "NAME",
    "NAME_INTL",
    "COMMENT",
    "COMMENT_INTL",
    "QSLSDATE",
    "QSL_SENT",
    "QSLRDATE",
    "QSL_RCVD",
    "APP_ZOLLOG_MODE",
    "APP_ZOLLOG_DELETED",
};

std::string_view Trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// A value in a message: quoted, in UTF-8 when it is code-page-437 text.
std::string Quoted(std::string_view cp437) {
  std::string out(1, '"');
  out += platform::Cp437ToUtf8(cp437);
  out += '"';
  return out;
}

// A raw ADIF value in a message: printable ASCII as it is, other bytes as \xHH.
std::string QuotedRaw(std::string_view raw) {
  std::string out = "\"";
  for (char ch : raw) {
    // Without the cast a byte from 0x80 up could be a negative char, and %02X would print it with
    // leading FFFFFF.
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 0x20 && c < 0x7F) {
      out.push_back(ch);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    }
  }
  return out + "\"";
}

// Both cuts and fills, so the result is exactly width bytes; a caller that wants a warning about
// the cut goes through Fitted.
std::string Padded(std::string_view s, size_t width) {
  std::string out(s.substr(0, width));
  out.resize(width, ' ');
  return out;
}

// Splits whole units into MHz and five decimals, then drops what carries no value: 1407400 gives
// "14.07400" and then "14.074".
std::string FormatFreq(int64_t units) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%lld.%05lld", static_cast<long long>(units / kUnitsPerMHz),
                static_cast<long long>(units % kUnitsPerMHz));
  // The decimal point stops this loop, so zeros of the whole part survive: 1000000 goes from
  // "10.00000" to "10." and then "10".
  std::string s = buf;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s;
}

std::string Hhmm(const Minute& m) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d%02d", m.hour, m.minute);
  return buf;
}

// MM/DD/YYYY: the date text the kit stores with its century.
std::string KitDateText(const Minute& m) {
  // Large enough for three ints of any value with the two slashes and the terminator.
  char buf[40];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", m.month, m.day, m.year);
  return buf;
}

// An ADIF number: an optional minus, digits, an optional point and digits.
std::optional<double> ParseNumber(std::string_view s) {
  // The scan lets through only a sign, digits and one point, so strtod never meets an exponent, a
  // hex prefix, "inf" or "nan". "5." and ".5" pass.
  s = Trim(s);
  size_t i = 0;
  if (i < s.size() && s[i] == '-') ++i;
  size_t digits = 0;
  bool point = false;
  for (; i < s.size(); ++i) {
    if (s[i] >= '0' && s[i] <= '9') {
      ++digits;
    } else if (s[i] == '.' && !point) {
      point = true;
    } else {
      return std::nullopt;
    }
  }
  // A lone "-" or "." and an empty text get this far with no digit and are refused here.
  if (digits == 0 || digits > 30) return std::nullopt;
  return std::strtod(std::string(s).c_str(), nullptr);
}

// TIME_ON: HHMM or HHMMSS; the seconds are dropped.
std::optional<Minute> ParseTimeOn(std::string_view s) {
  if (s.size() != 4 && s.size() != 6) return std::nullopt;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  Minute m;
  m.hour = (s[0] - '0') * 10 + (s[1] - '0');
  m.minute = (s[2] - '0') * 10 + (s[3] - '0');
  // Seconds are range-checked even though they are dropped: "123045" gives 12:30, while "123060"
  // is refused as a whole.
  const int sec = s.size() == 6 ? (s[4] - '0') * 10 + (s[5] - '0') : 0;
  if (m.hour > 23 || m.minute > 59 || sec > 59) return std::nullopt;
  return m;
}

// Field access for one ImportContact call. It holds references to the record and the result, so
// both must outlive it, and its text readers add to the result's warnings as a side effect.
class Importer {
 public:
  Importer(const AdifRecord& r, ImportedContact& out) : r_(r), out_(out) {}

  void Warn(std::string w) { out_.warnings.push_back(std::move(w)); }

  // The code-page-437 text of a field (its _INTL twin preferred when it maps
  // fully), blanks trimmed; empty when absent.
  std::string Text(std::string_view name, std::string_view intl = {}) {
    if (!intl.empty()) {
      if (const std::string* v = r_.Find(intl)) {
        DecodedText d = Cp437OfAdif(*v, true);
        const std::string* plain = r_.Find(name);
        // A twin that maps only in part still wins when there is no plain field to fall back on;
        // otherwise the plain field is read below and the warning says so.
        if (d.lossless || !plain) {
          if (!d.note.empty()) Warn(std::string(intl) + " " + d.note);
          return std::string(Trim(d.cp437));
        }
        Warn(std::string(intl) + " has characters outside code page 437: " + std::string(name) +
             " kept instead");
      }
    }
    const std::string* v = r_.Find(name);
    if (!v) return {};
    DecodedText d = Cp437OfAdif(*v, false);
    if (!d.note.empty()) Warn(std::string(name) + " " + d.note);
    return std::string(Trim(d.cp437));
  }

  // A text cut to its field, with a warning when it had to be.
  std::string Fitted(std::string_view name, std::string text, size_t width) {
    // Sizes are bytes, which equal characters in code page 437. Text from Text() is already
    // trimmed, so trailing blanks alone cause no warning.
    if (text.size() > width) {
      Warn(std::string(name) + " " + Quoted(text) + " cut to " + std::to_string(width) +
           " characters");
      text.resize(width);
    }
    return Padded(text, width);
  }

  // Sets present whenever the field exists, even with a bad value, so the caller can tell "not a
  // date" from "no date". A valid date before 1930 also comes back empty.
  std::optional<Minute> Date(std::string_view name, bool* present) {
    const std::string* v = r_.Find(name);
    *present = v != nullptr;
    if (!v) return std::nullopt;
    std::optional<Minute> d = ParseDate8(Trim(*v));
    if (d && d->year < kMinQsoYear) d.reset();
    return d;
  }

 private:
  const AdifRecord& r_;
  ImportedContact& out_;
};

}  // namespace

// Frequency as a whole number of units, so that comparisons and band lookup don't depend on
// floating-point noise. Callers treat 0 or less as no usable frequency.
int64_t FreqUnits(double mhz) {
  // The bound keeps the product within int64_t: 1e12 times 100000 is 1e17. Beyond that range the
  // result of llround is unspecified.
  if (!std::isfinite(mhz) || std::fabs(mhz) > 1e12) return 0;
  return std::llround(mhz * static_cast<double>(kUnitsPerMHz));
}

// Minute of the day from HHMM, HH:MM or H:MM, blanks around it ignored: "0905", "09:05" and "9:05"
// all give 545. Three bare digits such as "905" are refused.
std::optional<int> ParseStoredTime(std::string_view t) {
  t = Trim(t);
  int h = 0, m = 0;
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (t.size() == 4 && digit(t[0]) && digit(t[1]) && digit(t[2]) && digit(t[3])) {
    h = (t[0] - '0') * 10 + (t[1] - '0');
    m = (t[2] - '0') * 10 + (t[3] - '0');
  } else if (t.size() == 5 && digit(t[0]) && digit(t[1]) && t[2] == ':' && digit(t[3]) &&
             digit(t[4])) {
    h = (t[0] - '0') * 10 + (t[1] - '0');
    m = (t[3] - '0') * 10 + (t[4] - '0');
  } else if (t.size() == 4 && digit(t[0]) && t[1] == ':' && digit(t[2]) && digit(t[3])) {
    h = t[0] - '0';
    m = (t[2] - '0') * 10 + (t[3] - '0');
  } else {
    return std::nullopt;
  }
  if (h > 23 || m > 59) return std::nullopt;
  return h * 60 + m;
}

// Builds the fields in three stages: a blank callsign ends it as an empty slot, a bad date or time
// refuses it, and from there on a problem with a value only adds a note.
ExportedContact ExportContact(const Contact& c, const TimeBasis& basis, bool adx) {
  ExportedContact out;
  const std::string_view call = Trim(c.log.CALLSIGN);
  if (call.empty()) {
    out.blank = true;
    return out;
  }
  const std::optional<Minute> date = ParseDate8(c.date);
  const std::optional<int> time = ParseStoredTime(c.log.TIME);
  if (!date) {
    out.notes.push_back(Trim(c.date).empty() ? "no DATE"
                                             : "DATE " + QuotedRaw(c.date) + " is not a date");
  }
  if (!time) {
    out.notes.push_back(Trim(c.log.TIME).empty()
                            ? "no TIME"
                            : "TIME " + Quoted(c.log.TIME) + " is not a time of day");
  }
  // Tested after both notes are made, so a contact with a bad date and a bad time reports both.
  if (!date || !time) {
    out.refused = true;
    return out;
  }
  // Date and time are joined before the shift because it can cross midnight: 23:30 stored five
  // hours behind UTC becomes 04:30 on the next day. QSO_DATE and TIME_ON must therefore both come
  // from utc.
  Minute stored = *date;
  stored.hour = *time / 60;
  stored.minute = *time % 60;
  std::string time_note;
  const Minute utc = basis.ToUtc(stored, &time_note);
  if (!time_note.empty()) out.notes.push_back(time_note);

  auto& f = out.fields;
  // Returns the ASCII form of a text and adds a note when that differs from what the logbook
  // holds.
  auto ascii = [&](std::string_view field, std::string_view text) {
    std::string a = AsciiOf(text);
    if (a != text)
      out.notes.push_back(std::string(field) + " " + Quoted(text) + " written as \"" + a + "\"");
    return a;
  };
  f.push_back({"CALL", ascii("CALLSIGN", call)});
  f.push_back({"QSO_DATE", FormatDate8(utc)});
  f.push_back({"TIME_ON", Hhmm(utc)});
  if (const int64_t units = FreqUnits(c.log.FREQ); units > 0) {
    // A frequency outside the bands BandOf knows still goes out as FREQ, just without BAND.
    if (const std::string_view band = BandOf(units); !band.empty()) {
      f.push_back({"BAND", std::string(band)});
    }
    f.push_back({"FREQ", FormatFreq(units)});
  }
  if (const std::string_view mode = Trim(c.log.MODE); !mode.empty()) {
    if (const std::optional<AdifMode> m = AdifModeOf(mode)) {
      f.push_back({"MODE", std::string(m->mode)});
      if (!m->submode.empty()) f.push_back({"SUBMODE", std::string(m->submode)});
    } else {
      const std::string code = AsciiOf(mode);
      out.notes.push_back("MODE " + Quoted(mode) +
                          " is not in the table: written as APP_ZOLLOG_MODE");
      // ImportContact looks for this field before MODE, so a code the table lacks can return to
      // the logbook.
      f.push_back({"APP_ZOLLOG_MODE", code});
    }
  }
  if (const std::string_view rst = Trim(c.log.RST_OUT); !rst.empty()) {
    f.push_back({"RST_SENT", ascii("RST_OUT", rst)});
  }
  if (const std::string_view rst = Trim(c.log.RST_IN); !rst.empty()) {
    f.push_back({"RST_RCVD", ascii("RST_IN", rst)});
  }
  if (c.log.POWER > 0) f.push_back({"TX_PWR", std::to_string(c.log.POWER)});
  auto text = [&](std::string_view field, std::string_view value) {
    const std::string_view v = Trim(value);
    if (v.empty()) return;
    const std::string a = ascii(field, v);
    f.push_back({std::string(field), a});
    // The twin is written only for ADX, and only when the ASCII form lost something; ImportContact
    // prefers it when it maps fully.
    if (adx && a != v) f.push_back({std::string(field) + "_INTL", platform::Cp437ToUtf8(v)});
  };
  text("NAME", c.log.NAME);
  text("COMMENT", c.log.COMMENT);
  // The logbook keeps only a date, so a valid date yields both the date field and a "Y" flag, and
  // a bad one yields neither. These dates are not shifted to UTC.
  auto qsl = [&](const std::string& stored_date, const char* date_field, const char* flag,
                 const char* logbook_field) {
    if (Trim(stored_date).empty()) return;
    if (const std::optional<Minute> d = ParseDate8(stored_date)) {
      f.push_back({date_field, FormatDate8(*d)});
      f.push_back({flag, "Y"});
    } else {
      out.notes.push_back(std::string(logbook_field) + " " + QuotedRaw(stored_date) +
                          " is not a date: not written");
    }
  };
  qsl(c.qsl_sent, "QSLSDATE", "QSL_SENT", "QSL_SENT");
  qsl(c.qsl_rcvd, "QSLRDATE", "QSL_RCVD", "QSL_RCVD");
  // A deleted contact is exported with a mark, not skipped; ImportContact turns the mark back into
  // Deleted.
  if (c.log.Deleted) f.push_back({"APP_ZOLLOG_DELETED", "Y"});
  return out;
}

// Checks call, date and time first and refuses with all their faults in one reason. After that it
// fills out.log field by field, turning whatever doesn't fit into a warning.
ImportedContact ImportContact(const AdifRecord& r, const TimeBasis& basis) {
  ImportedContact out;
  if (!r.fault.empty()) {
    out.reason = r.fault;
    return out;
  }
  Importer in(r, out);
  std::vector<std::string> reasons;

  const std::string call = platform::UpperCaseCp437(in.Text("CALL"));
  if (call.empty()) {
    reasons.push_back("no CALL");
  } else if (call.size() > static_cast<size_t>(databases::kLogCallsignKeyLength)) {
    // An overlong callsign refuses the record, whereas other overlong texts are cut by Fitted.
    reasons.push_back("CALL " + Quoted(call) + " is longer than 9 characters");
  }
  bool present = false;
  const std::optional<Minute> date = in.Date("QSO_DATE", &present);
  if (!date) {
    reasons.push_back(present ? "QSO_DATE " + QuotedRaw(*r.Find("QSO_DATE")) +
                                    " is not a date (YYYYMMDD, from 1930)"
                              : "no QSO_DATE");
  }
  const std::string* time_on = r.Find("TIME_ON");
  const std::optional<Minute> time = time_on ? ParseTimeOn(Trim(*time_on)) : std::nullopt;
  if (!time) {
    reasons.push_back(time_on ? "TIME_ON " + QuotedRaw(*time_on) + " is not a time (HHMM or HHMMSS)"
                              : "no TIME_ON");
  }
  if (!reasons.empty()) {
    out.reason = reasons.front();
    for (size_t i = 1; i < reasons.size(); ++i) out.reason += "; " + reasons[i];
    // Reading CALL may already have added a warning; a refused record reports its reason alone.
    out.warnings.clear();
    return out;
  }

  databases::LogRecord& log = out.log;
  log.CALLSIGN = Padded(call, 9);
  Minute utc = *date;
  utc.hour = time->hour;
  utc.minute = time->minute;
  // The inverse of the shift in ExportContact, again on date and time together, so the stored date
  // may differ from QSO_DATE by a day.
  const Minute stored = basis.ToStored(utc);
  // Only the shift can cause this: 99991231 late in the day, in a basis ahead of UTC, lands in
  // year 10000, which the four-digit date texts can't hold.
  if (stored.year > 9999) {
    out.reason = "QSO_DATE " + QuotedRaw(*r.Find("QSO_DATE")) + " lies past the year 9999";
    out.warnings.clear();
    return out;
  }
  log.DATE = KitDateText(stored);
  char hhmm[8];
  std::snprintf(hhmm, sizeof hhmm, "%02d:%02d", stored.hour, stored.minute);
  log.TIME = hhmm;
  // The same stored day as log.DATE but as YYYYMMDD, the form DuplicateKeyOf puts in the key.
  out.date = FormatDate8(stored);

  const std::string* freq = r.Find("FREQ");
  bool freq_kept = false;
  if (freq) {
    const std::optional<double> mhz = ParseNumber(*freq);
    // A value that isn't a number also gives 0 units, so the !mhz test has to come before the
    // range test to give the right warning.
    const int64_t units = mhz ? FreqUnits(*mhz) : 0;
    if (!mhz) {
      in.Warn("FREQ " + QuotedRaw(*freq) + " is not a number: not kept");
    } else if (units <= 0 || units > kMaxFreqUnits) {
      in.Warn("FREQ " + QuotedRaw(*freq) +
              " does not fit the logbook (above 0, below 10000 MHz)"
              ": not kept");
    } else {
      // Stores the value rounded to five decimals, so FreqUnits later returns this same integer:
      // 14.0740049 becomes 1407400 units and is kept as 14.074.
      log.FREQ = static_cast<double>(units) / static_cast<double>(kUnitsPerMHz);
      out.band = std::string(BandOf(units));
      freq_kept = true;
    }
  }
  // The record has no place for a band without a frequency. When FREQ is kept, the band comes from
  // BandOf and this field is not consulted.
  if (const std::string* band = r.Find("BAND"); band && !freq_kept) {
    in.Warn("BAND " + QuotedRaw(*band) + " without a FREQ: not kept");
  }

  if (const std::string* power = r.Find("TX_PWR")) {
    const std::optional<double> w = ParseNumber(*power);
    if (!w) {
      in.Warn("TX_PWR " + QuotedRaw(*power) + " is not a number: not kept");
    } else if (*w < 0 || std::llround(*w) > kMaxPower) {
      in.Warn("TX_PWR " + QuotedRaw(*power) + " does not fit the logbook (0 to 9999): not kept");
    } else {
      log.POWER = static_cast<int32_t>(std::llround(*w));
      // The logbook holds whole numbers, so 0.5 is kept as 1 and 0.4 as 0, each with a warning;
      // 100.0 passes silently.
      if (static_cast<double>(log.POWER) != *w) {
        in.Warn("TX_PWR " + QuotedRaw(*power) + " kept as " + std::to_string(log.POWER));
      }
    }
  }

  std::string mode;
  if (r.Find("APP_ZOLLOG_MODE")) {
    // Our own field: the code exactly as the logbook held it.
    mode = in.Fitted("APP_ZOLLOG_MODE", platform::UpperCaseCp437(in.Text("APP_ZOLLOG_MODE")), 3);
  } else {
    const std::string* m = r.Find("MODE");
    const std::string* sub = r.Find("SUBMODE");
    if (std::optional<LogMode> code = LogModeOf(m ? *m : "", sub ? *sub : "")) {
      if (!code->note.empty()) in.Warn(code->note);
      mode = std::move(code->code);
    }
  }
  // With no code found, mode is still empty and the field becomes three blanks, which
  // ExportContact trims away and skips.
  log.MODE = Padded(mode, 3);
  out.log.RST_OUT = in.Fitted("RST_SENT", in.Text("RST_SENT"), 3);
  out.log.RST_IN = in.Fitted("RST_RCVD", in.Text("RST_RCVD"), 3);
  log.NAME = in.Fitted("NAME", in.Text("NAME", "NAME_INTL"), 10);
  log.COMMENT = in.Fitted("COMMENT", in.Text("COMMENT", "COMMENT_INTL"), 30);

  // The date decides: when the date field exists the flag isn't read. A "Y" without a date has
  // nowhere to go, so it only raises a warning.
  auto qsl = [&](const char* date_field, const char* flag, std::string& into) {
    bool given = false;
    if (const std::optional<Minute> d = in.Date(date_field, &given)) {
      into = KitDateText(*d);
    } else if (given) {
      in.Warn(std::string(date_field) + " " + QuotedRaw(*r.Find(date_field)) +
              " is not a date: not kept");
    } else if (const std::string* y = r.Find(flag); y && (*y == "Y" || *y == "y")) {
      in.Warn(std::string(flag) + " Y without " + date_field + ": not kept");
    }
  };
  qsl("QSLSDATE", "QSL_SENT", log.QSL_SENT);
  qsl("QSLRDATE", "QSL_RCVD", log.QSL_RCVD);
  if (const std::string* del = r.Find("APP_ZOLLOG_DELETED"); del && (*del == "Y" || *del == "y")) {
    log.Deleted = true;
  }

  // Lists each unknown field name once, in order of first appearance, however often it repeats.
  // Names are compared exactly, case included.
  for (const AdifField& field : r.fields) {
    bool known = false;
    for (std::string_view k : kKnownFields) known = known || field.name == k;
    if (known) continue;
    bool seen = false;
    for (const std::string& n : out.not_kept) seen = seen || n == field.name;
    if (!seen) out.not_kept.push_back(field.name);
  }
  out.accepted = true;
  return out;
}

// Joins the five parts as call|20240105|545|band|mode. The bars keep neighbouring parts from
// running together, and an empty band still holds its place. Nothing is normalised here: both
// DuplicateKeyOf overloads must pass values in the same form, or equal contacts won't match.
std::string DuplicateKey(std::string_view call, std::string_view date8, int minute_of_day,
                         std::string_view band, std::string_view mode) {
  std::string key;
  key.reserve(40);
  key.append(call).push_back('|');
  key.append(date8).push_back('|');
  key += std::to_string(minute_of_day);
  key.push_back('|');
  key.append(band).push_back('|');
  key.append(mode);
  return key;
}

// Key of a contact already in the logbook. Without a callsign, a valid date and a valid time there
// is no key, so such a contact can't match anything.
std::optional<std::string> DuplicateKeyOf(const Contact& c) {
  const std::string call = platform::UpperCaseCp437(Trim(c.log.CALLSIGN));
  const std::optional<int> t = ParseStoredTime(c.log.TIME);
  if (call.empty() || !ParseDate8(c.date) || !t) return std::nullopt;
  const int64_t units = FreqUnits(c.log.FREQ);
  // The band is worked out from the frequency just as ImportContact does it, which keeps both
  // kinds of key comparable.
  const std::string_view band = units > 0 ? BandOf(units) : std::string_view();
  return DuplicateKey(call, c.date, *t, band, platform::UpperCaseCp437(Trim(c.log.MODE)));
}

// Key of an imported contact, in the logbook's own time basis because ImportContact has already
// shifted date and time. CALLSIGN was upper-cased there, so trimming the padding is enough. An
// accepted contact has an HH:MM time that parses; -1 stands in only when TIME doesn't.
std::string DuplicateKeyOf(const ImportedContact& c) {
  return DuplicateKey(Trim(c.log.CALLSIGN), c.date, ParseStoredTime(c.log.TIME).value_or(-1),
                      c.band, Trim(c.log.MODE));
}

}  // namespace zol::zollog
