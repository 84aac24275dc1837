/*
 * Turns the variable behind an input field into fixed-width text, and an edited text back into the
 * variable. The constructor and setters fix the type, width, template and range; Text() renders
 * the variable, Accept() filters one typed character, Normalise() restores width and fixed
 * characters, and Check() judges a finished buffer before Store() converts it. Check() and Store()
 * read numbers through ParseFieldNumber with the same decimals setting, so the value checked is
 * the value stored. The type must match the pointer held in the binding, since std::get throws on
 * a mismatch.
 */
#include "platform/forms/field.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace zol::forms {

namespace {

constexpr std::string_view kDateTemplate = "99/99/99";
constexpr std::string_view kEmptyDate = "  /  /  ";

// Pads with blanks or cuts on the right. width must not be negative, because the cast would turn
// it into a huge size; the constructor keeps a field's width at 1 or more.
std::string FitWidth(std::string text, int width) {
  text.resize(static_cast<size_t>(width), ' ');
  return text;
}

// Right-aligned in width columns; a number too wide for them shows as stars,
// as dBASE shows it.
std::string RightAlignedOrStars(const std::string& digits, int width) {
  if (static_cast<int>(digits.size()) > width) return std::string(static_cast<size_t>(width), '*');
  return std::string(static_cast<size_t>(width) - digits.size(), ' ') + digits;
}

std::string FormatNumber(double v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

std::string FormatBound(double v) {
  // Whole bounds avoid %g, which keeps six significant digits: 2147483647 would come out as
  // 2.14748e+09. A bound such as 0.5 goes through %g and shows as 0.5.
  if (v == std::floor(v) && std::fabs(v) < 1e15) return FormatNumber(v, 0);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

double ParseFieldNumber(const std::string& buffer, bool decimals) {
  size_t i = 0;
  while (i < buffer.size() && buffer[i] == ' ') ++i;
  std::string text;
  if (i < buffer.size() && (buffer[i] == '-' || buffer[i] == '+')) text += buffer[i++];
  bool digits = false;
  while (i < buffer.size() && IsDigit(buffer[i])) {
    text += buffer[i++];
    digits = true;
  }
  // Without decimals the point ends the number, so "12.5" reads as 12; with them it reads as 12.5.
  if (decimals && i < buffer.size() && buffer[i] == '.') {
    text += buffer[i++];
    while (i < buffer.size() && IsDigit(buffer[i])) {
      text += buffer[i++];
      digits = true;
    }
  }
  if (!digits) return 0;
  return std::strtod(text.c_str(), nullptr);
}

bool IsValidDateText(const std::string& text) {
  if (text.size() != 8 || text[2] != '/' || text[5] != '/') return false;
  for (int i : {0, 1, 3, 4, 6, 7}) {
    if (!IsDigit(text[i])) return false;
  }
  const int month = (text[0] - '0') * 10 + (text[1] - '0');
  const int day = (text[3] - '0') * 10 + (text[4] - '0');
  const int yy = (text[6] - '0') * 10 + (text[7] - '0');
  const int year = yy < 80 ? 2000 + yy : 1900 + yy;
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1) return false;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  // Must follow the month test, since month indexes kDays. "02/29/24" means 2024, a leap year, and
  // passes as 29 <= 28 + 1; "02/29/23" fails.
  return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

Field::Field(FieldType type, Binding var, int col, int row, int width, int number)
    : type_(type), var_(var), col_(col), row_(row), width_(width < 1 ? 1 : width), number_(number) {
  // A date field takes the template's eight columns whatever width was passed.
  if (type_ == FieldType::Date) {
    width_ = static_cast<int>(kDateTemplate.size());
    picture_ = Picture(kDateTemplate);
  }
}

Field& Field::SetPicture(std::string_view text) {
  // A template given to a date or numeric field is ignored, so a date keeps the one set by the
  // constructor.
  if (type_ == FieldType::Text) picture_ = Picture(text);
  if (redraw_) redraw_(*this);
  return *this;
}

Field& Field::SetRange(double low, double high) {
  range_.emplace(low, high);
  return *this;
}

Field& Field::SetStore(TextStore store) {
  store_ = store;
  return *this;
}

Field& Field::SetHook(Hook hook) {
  hook_ = std::move(hook);
  return *this;
}

Field& Field::SetDecimals(int decimals) {
  decimals_ = decimals < 0 ? 0 : decimals;
  if (redraw_) redraw_(*this);
  return *this;
}

std::string Field::Text() const {
  switch (type_) {
    case FieldType::Text:
      return picture_.WithFixed(FitWidth(*std::get<std::string*>(var_), width_));
    case FieldType::Date: {
      const std::string& d = *std::get<std::string*>(var_);
      return picture_.WithFixed(FitWidth(d.empty() ? std::string(kEmptyDate) : d, width_));
    }
    case FieldType::Int16:
      return RightAlignedOrStars(std::to_string(*std::get<int16_t*>(var_)), width_);
    case FieldType::Int32:
      return RightAlignedOrStars(std::to_string(*std::get<int32_t*>(var_)), width_);
    case FieldType::Number:
      return RightAlignedOrStars(FormatNumber(*std::get<double*>(var_), decimals_), width_);
  }
  return {};
}

bool Field::Editable(int pos) const { return pos >= 0 && pos < width_ && !picture_.IsFixed(pos); }

std::optional<char> Field::Accept(int pos, char c) const {
  if (!Editable(pos)) return std::nullopt;
  if (Numeric()) {
    if (IsDigit(c) || c == '-' || c == '+' || c == ' ') return c;
    if (c == '.' && type_ == FieldType::Number) return c;
    return std::nullopt;
  }
  return picture_.Accept(pos, c);
}

std::string Field::Normalise(std::string buffer) const {
  return picture_.WithFixed(FitWidth(std::move(buffer), width_));
}

std::string Field::Check(const std::string& buffer) const {
  if (type_ == FieldType::Date) {
    if (buffer == kEmptyDate || IsValidDateText(buffer)) return {};
    return "Invalid date";
  }
  if (!Numeric()) return {};
  const double v = ParseFieldNumber(buffer, type_ == FieldType::Number);
  // A double holds 32-bit integers exactly, so 2147483648 typed into an Int32 field is found too
  // large here, before Store() would cast it.
  double low = -std::numeric_limits<double>::max(), high = std::numeric_limits<double>::max();
  if (type_ == FieldType::Int16) {
    low = std::numeric_limits<int16_t>::min();
    high = std::numeric_limits<int16_t>::max();
  } else if (type_ == FieldType::Int32) {
    low = std::numeric_limits<int32_t>::min();
    high = std::numeric_limits<int32_t>::max();
  }
  const double type_low = low, type_high = high;
  if (range_) {
    // A range can narrow the type's limits but not widen them: 1 to 40000 on an Int16 field still
    // refuses 32768.
    low = std::max(low, range_->first);
    high = std::min(high, range_->second);
  }
  if (v >= low && v <= high) return {};
  // The message names the range the operator was given, or else the type's limits.
  if (range_)
    return "Range is " + FormatBound(range_->first) + " to " + FormatBound(range_->second);
  return "Range is " + FormatBound(type_low) + " to " + FormatBound(type_high);
}

void Field::Store(const std::string& buffer) const {
  switch (type_) {
    case FieldType::Text: {
      std::string& var = *std::get<std::string*>(var_);
      if (store_ == TextStore::Trimmed) {
        // "  AB C " is stored as "AB C": first is 2 and the last non-blank is at 5, so 4
        // characters are taken. A text of blanks has no first and gives an empty string.
        const size_t first = buffer.find_first_not_of(' ');
        var = first == std::string::npos
                  ? std::string()
                  : buffer.substr(first, buffer.find_last_not_of(' ') - first + 1);
      } else {
        var = buffer;
      }
      break;
    }
    // A blank date is stored as blanks and slashes, not as an empty string; Text() shows both
    // alike.
    case FieldType::Date:
      *std::get<std::string*>(var_) = buffer;
      break;
    case FieldType::Int16:
      *std::get<int16_t*>(var_) = static_cast<int16_t>(ParseFieldNumber(buffer, false));
      break;
    case FieldType::Int32:
      *std::get<int32_t*>(var_) = static_cast<int32_t>(ParseFieldNumber(buffer, false));
      break;
    case FieldType::Number:
      *std::get<double*>(var_) = ParseFieldNumber(buffer, true);
      break;
  }
}

}  // namespace zol::forms
