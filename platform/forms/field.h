// One input field of a form (a GET): where it is, the variable it is bound
// to, and how its text is shown, checked and stored back. Made by
// FormKit::SayGet; the editing pass (FormKit::Read) edits a width-long text
// buffer and hands it back here when the cursor leaves the field.
// Main loop's thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "platform/forms/picture.h"

namespace zol::forms {

enum class FieldType { Text, Date, Int16, Int32, Number };

// How a text field's buffer is stored back into its variable.
enum class TextStore {
  FullWidth,  // all `width` characters, blanks included
  Trimmed,    // leading and trailing blanks removed
};

class Field {
 public:
  using Binding = std::variant<std::string*, int16_t*, int32_t*, double*>;
  // Run each time the cursor enters the field; gets the field's number.
  using Hook = std::function<void(int field_number)>;

  Field(FieldType type, Binding var, int col, int row, int width, int number);

  // Attach a template, a valid range (numeric fields), a text store mode, an
  // entry hook. Each returns the field for chaining.
  Field& SetPicture(std::string_view text);
  Field& SetRange(double low, double high);
  Field& SetStore(TextStore store);
  Field& SetHook(Hook hook);
  // Decimals shown by a Number field.
  Field& SetDecimals(int decimals);
  // The first printable key typed at the start of the field, before any
  // cursor or editing key, replaces the whole text (numeric fields always
  // work so; a file name offered in a prompt does too).
  Field& SetReplaceOnFirstKey() {
    replace_on_first_key_ = true;
    return *this;
  }
  bool ReplacesOnFirstKey() const { return replace_on_first_key_ || Numeric(); }
  // Called whenever what the field shows changes (the kit redraws it).
  void SetRedraw(std::function<void(const Field&)> redraw) { redraw_ = std::move(redraw); }

  FieldType Type() const { return type_; }
  bool Numeric() const {
    return type_ == FieldType::Int16 || type_ == FieldType::Int32 || type_ == FieldType::Number;
  }
  int Col() const { return col_; }  // whole-screen column of the first character
  int Row() const { return row_; }
  int Width() const { return width_; }
  int Number() const { return number_; }  // 1-based, in definition order
  const Picture& GetPicture() const { return picture_; }
  const Hook& GetHook() const { return hook_; }

  // The field's text as the variable holds it now, `width` characters.
  std::string Text() const;
  // True for positions the operator types into (not a fixed character).
  bool Editable(int pos) const;
  // The character stored at pos for the typed c, or nothing when refused.
  std::optional<char> Accept(int pos, char c) const;
  // Brings a buffer to the field's width and puts the fixed characters in.
  std::string Normalise(std::string buffer) const;
  // Empty when `buffer` may be stored; else the message for the operator
  // ("Range is 1 to 25", "Invalid date").
  std::string Check(const std::string& buffer) const;
  // Converts the buffer and writes the variable. REQUIRES: Check() is empty.
  void Store(const std::string& buffer) const;

 private:
  FieldType type_;
  Binding var_;
  int col_, row_, width_, number_;
  int decimals_ = 0;
  Picture picture_;
  TextStore store_ = TextStore::FullWidth;
  bool replace_on_first_key_ = false;
  std::optional<std::pair<double, double>> range_;
  Hook hook_;
  std::function<void(const Field&)> redraw_;
};

// The value of a numeric buffer as the form reads it: leading blanks
// skipped, an optional sign, digits and (when `decimals` is true) a point and
// more digits; the rest is ignored. No digits at all read as 0.
double ParseFieldNumber(const std::string& buffer, bool decimals);

// True when "MM/DD/YY" names a real date; a two-digit year below 80 is taken
// as 20YY, from 80 on as 19YY (only February 29 depends on it).
bool IsValidDateText(const std::string& text);

}  // namespace zol::forms
