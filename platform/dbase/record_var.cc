/*
 * Converts dBASE record fields between their fixed-width stored bytes and the caller's own
 * variables, which RecordVar reaches through pointers it does not own. The builder calls collect
 * those pointers, and VarFitsFields checks them against the file's field table. The load, store
 * and clear functions dereference them untested, so that check has to pass first. Loading turns an
 * unreadable number into 0; storing writes blanks for a bad date and asterisks for a number that
 * is too wide.
 */
#include "platform/dbase/record_var.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace zol::dbase {
namespace {

bool IsDigits(const uint8_t* p, int n) {
  for (int i = 0; i < n; ++i) {
    if (p[i] < '0' || p[i] > '9') return false;
  }
  return true;
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

bool IsRealDate(int y, int m, int d) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month is checked before it indexes kDays.
  if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1) return false;
  return d <= kDays[m - 1] + (m == 2 && IsLeap(y) ? 1 : 0);
}

// The numeric text of a stored N field, blanks trimmed; empty when blank.
std::string_view TrimmedNumber(const uint8_t* stored, int width) {
  std::string_view s(reinterpret_cast<const char*>(stored), static_cast<size_t>(width));
  while (!s.empty() && (s.front() == ' ' || s.front() == '\0')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
  // std::from_chars does not accept a leading plus sign.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  return s;
}

double ParseReal(std::string_view s) {
  // The stored form ("  14.07000"): at most 15 digits make an integer that
  // a double holds exactly, and its quotient by a power of ten is rounded
  // as the general parse rounds the same text.
  {
    size_t i = 0;
    const bool minus = !s.empty() && s[0] == '-';
    if (minus) ++i;
    uint64_t digits = 0;
    // decimals stays -1 until the point is seen. "14.07000" gives digits 1407000, count 7 and
    // decimals 5, hence 1407000 / 1e5 = 14.07.
    int count = 0, decimals = -1;
    for (; i < s.size(); ++i) {
      const char c = s[i];
      if (c >= '0' && c <= '9') {
        // A very long text may wrap this unsigned value, but a count above 15 sends it to the
        // general parse anyway.
        digits = digits * 10 + static_cast<uint64_t>(c - '0');
        ++count;
        if (decimals >= 0) ++decimals;
      } else if (c == '.' && decimals < 0) {
        decimals = 0;
      } else {
        break;
      }
    }
    // The whole text must be used up, so an exponent goes to the general parse. decimals never
    // exceeds count, which keeps the kTens index within 0 to 15.
    if (i == s.size() && count > 0 && count <= 15) {
      static constexpr double kTens[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
      const double v = static_cast<double>(digits) / kTens[decimals < 0 ? 0 : decimals];
      return minus ? -v : v;
    }
  }
  double v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  // from_chars also reads "inf" and "nan", hence the test for a finite value. Characters after a
  // valid number are ignored.
  if (r.ec != std::errc() || !std::isfinite(v)) return 0;
  return v;
}

int32_t ParseInteger(std::string_view s) {
  int64_t v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  // Without the end test "12.75" would be taken as 12; instead it goes on to ParseReal and rounds
  // to 13.
  if (r.ec == std::errc() && r.ptr == s.data() + s.size()) {
    if (v > INT32_MAX || v < INT32_MIN) return 0;
    return static_cast<int32_t>(v);
  }
  // A number with decimals in a field read as a whole number.
  const double d = ParseReal(s);
  // Out of range gives 0, not the nearest limit, and is tested before the narrowing cast. lround
  // takes halves away from zero: 2.5 becomes 3 and -2.5 becomes -3.
  if (d > INT32_MAX || d < INT32_MIN) return 0;
  return static_cast<int32_t>(std::lround(d));
}

// A number right-aligned in the field's width; asterisks when it does not fit.
void FormatNumber(double v, int width, int decimals, uint8_t* out) {
  char buf[64];
  int n;
  if (decimals > 0) {
    n = std::snprintf(buf, sizeof buf, "%*.*f", width, decimals, std::isfinite(v) ? v : 0.0);
  } else {
    n = std::snprintf(buf, sizeof buf, "%*.0f", width, std::isfinite(v) ? std::round(v) : 0.0);
  }
  // snprintf returns the length the full text needs even when buf cuts it short, so huge values
  // are caught too. With width 5 and 2 decimals, 123.456 needs 6 characters and the field becomes
  // "*****", which loads back as 0.
  if (n < 0 || n > width) {
    std::memset(out, '*', static_cast<size_t>(width));
    return;
  }
  std::memcpy(out, buf, static_cast<size_t>(width));
}

const char* KindName(VarKind k) {
  switch (k) {
    case VarKind::kText:
      return "text";
    case VarKind::kDate:
      return "date";
    case VarKind::kFloat:
      return "floating-point number";
    case VarKind::kInteger:
      return "32-bit integer";
  }
  return "?";
}

}  // namespace

// Parts and fields are matched by position, so the order of the builder calls matters. Only the
// pointer for the part's kind is set; the others stay null.
RecordVar& RecordVar::Text(std::string* s, int width) {
  fields_.push_back({.kind = VarKind::kText, .width = width, .text = s});
  return *this;
}
RecordVar& RecordVar::Date(std::string* s) {
  fields_.push_back({.kind = VarKind::kDate, .text = s});
  return *this;
}
RecordVar& RecordVar::Float(double* d) {
  fields_.push_back({.kind = VarKind::kFloat, .real = d});
  return *this;
}
RecordVar& RecordVar::Integer(int32_t* i) {
  fields_.push_back({.kind = VarKind::kInteger, .integer = i});
  return *this;
}

bool VarFitsFields(const RecordVar& var, const std::vector<FieldDef>& fields, std::string* why) {
  const auto& vf = var.fields();
  if (vf.size() != fields.size()) {
    if (why) {
      *why = "the file has " + std::to_string(fields.size()) + " fields, the record variable " +
             std::to_string(vf.size());
    }
    return false;
  }
  for (size_t i = 0; i < fields.size(); ++i) {
    const FieldDef& f = fields[i];
    VarKind need;
    switch (f.type) {
      case 'C':
        need = VarKind::kText;
        break;
      case 'D':
        need = VarKind::kDate;
        break;
      case 'N':
        need = f.decimals > 0 ? VarKind::kFloat : VarKind::kInteger;
        break;
      default:
        if (why) *why = "field " + f.name + " has the unsupported type " + std::string(1, f.type);
        return false;
    }
    // ClearField sizes a text by the part's width and LoadField by the field's, so the two must
    // agree. A part with no pointer is refused here.
    const bool ok = vf[i].kind == need && (need != VarKind::kText || vf[i].width == f.width) &&
                    (vf[i].text || vf[i].real || vf[i].integer);
    if (!ok) {
      if (why) {
        *why = "field " + f.name + " (" + std::string(1, f.type) + " " + std::to_string(f.width) +
               ") needs a " + KindName(need) +
               (need == VarKind::kText ? " of width " + std::to_string(f.width) : std::string());
      }
      return false;
    }
  }
  return true;
}

namespace {
// Into `t` in place: a record read for a key build must not cost a new text.
void StoredDateInto(const uint8_t* s, std::string& t) {
  if (t.size() == kEmptyDateText.size()) {
    std::memcpy(t.data(), kEmptyDateText.data(), kEmptyDateText.size());
  } else {
    t.assign(kEmptyDateText);
  }
  // The empty date is already in place, so a stored date with a blank in it is finished. Only
  // digits are checked, not the calendar.
  if (!IsDigits(s, 8)) return;
  // Stored 19950317 becomes 03/17/95: the slashes come from the empty date text, and the century
  // is dropped.
  t[0] = static_cast<char>(s[4]);
  t[1] = static_cast<char>(s[5]);
  t[3] = static_cast<char>(s[6]);
  t[4] = static_cast<char>(s[7]);
  t[6] = static_cast<char>(s[2]);
  t[7] = static_cast<char>(s[3]);
}
}  // namespace

std::string StoredDateToText(const uint8_t* s) {
  std::string t;
  StoredDateInto(s, t);
  return t;
}

void DateTextToStored(std::string_view text, const DbfDate& today, uint8_t* out) {
  // Blanks go in first, so each early return below leaves a blank date.
  std::memset(out, ' ', 8);
  // Three groups of digits separated by anything else: month, day, year.
  int parts[3] = {0, 0, 0};
  int digits[3] = {0, 0, 0};
  int k = -1;
  bool in_group = false;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      if (!in_group) {
        if (++k > 2) return;
        in_group = true;
      }
      // Four digits at most keep parts within 9999 and turn away an undivided date such as
      // 03171995.
      if (++digits[k] > 4) return;
      parts[k] = parts[k] * 10 + (c - '0');
    } else {
      in_group = false;
    }
  }
  if (k != 2) return;
  if (digits[2] == 3) return;
  int year = parts[2];
  // With today in 2024, year 95 becomes 2095. The century is added before IsRealDate so that 29
  // February is judged by the full year.
  if (digits[2] <= 2) year += (today.year / 100) * 100;
  const int month = parts[0], day = parts[1];
  if (!IsRealDate(year, month, day)) return;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", year % 10000, month % 100, day % 100);
  std::memcpy(out, buf, 8);
}

void LoadField(const FieldDef& f, const uint8_t* stored, const VarField& v) {
  switch (v.kind) {
    case VarKind::kText:
      // In place when the text has its width already, as it has after the
      // first record: an index build loads every record.
      if (v.text->size() == static_cast<size_t>(f.width)) {
        std::memcpy(v.text->data(), stored, static_cast<size_t>(f.width));
      } else {
        v.text->assign(reinterpret_cast<const char*>(stored), static_cast<size_t>(f.width));
      }
      break;
    case VarKind::kDate:
      StoredDateInto(stored, *v.text);
      break;
    case VarKind::kFloat:
      *v.real = ParseReal(TrimmedNumber(stored, f.width));
      break;
    case VarKind::kInteger:
      *v.integer = ParseInteger(TrimmedNumber(stored, f.width));
      break;
  }
}

void StoreField(const FieldDef& f, const VarField& v, const DbfDate& today, uint8_t* out) {
  switch (v.kind) {
    case VarKind::kText: {
      // The program may have left the text at any length: in a width of 10, "ADAMS" is followed by
      // 5 blanks, and a longer text is cut.
      const size_t n = std::min(v.text->size(), static_cast<size_t>(f.width));
      std::memcpy(out, v.text->data(), n);
      std::memset(out + n, ' ', static_cast<size_t>(f.width) - n);
      break;
    }
    case VarKind::kDate:
      DateTextToStored(*v.text, today, out);
      break;
    case VarKind::kFloat:
      FormatNumber(*v.real, f.width, f.decimals, out);
      break;
    case VarKind::kInteger:
      FormatNumber(*v.integer, f.width, 0, out);
      break;
  }
}

void ClearField(const VarField& v) {
  switch (v.kind) {
    case VarKind::kText:
      v.text->assign(static_cast<size_t>(v.width), ' ');
      break;
    case VarKind::kDate:
      v.text->assign(kEmptyDateText);
      break;
    case VarKind::kFloat:
      *v.real = 0;
      break;
    case VarKind::kInteger:
      *v.integer = 0;
      break;
  }
}

std::string FieldValueText(const FieldDef& f, const VarField& v) {
  // Returned as held, neither padded nor cut to the field's width.
  if (v.kind == VarKind::kText || v.kind == VarKind::kDate) return *v.text;
  std::string out(static_cast<size_t>(f.width), ' ');
  FormatNumber(v.kind == VarKind::kFloat ? *v.real : *v.integer, f.width,
               v.kind == VarKind::kFloat ? f.decimals : 0, reinterpret_cast<uint8_t*>(out.data()));
  return out;
}

void SetFieldValueText(const FieldDef& f, const VarField& v, std::string_view text) {
  switch (v.kind) {
    case VarKind::kText: {
      std::string s(text.substr(0, static_cast<size_t>(f.width)));
      s.resize(static_cast<size_t>(f.width), ' ');
      *v.text = std::move(s);
      break;
    }
    // Ten characters leave room for MM/DD/YYYY. The text is not checked here; a bad date becomes
    // blanks when StoreField writes it.
    case VarKind::kDate:
      *v.text = std::string(text.substr(0, 10));
      break;
    case VarKind::kFloat:
    case VarKind::kInteger: {
      std::string_view s = text;
      while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
      while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
      // Text that is not a number sets the variable to 0 instead of keeping its old value.
      if (v.kind == VarKind::kFloat) {
        *v.real = ParseReal(s);
      } else {
        *v.integer = ParseInteger(s);
      }
      break;
    }
  }
}

}  // namespace zol::dbase
