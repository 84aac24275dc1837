// A PICTURE template of an input field, in the dBASE style the forms use:
// "@!" upper-cases the whole field; in a template, "9" admits a digit, "#" a
// digit, blank, sign or point, "A" a letter (made upper case), "N" a letter
// or digit, "X" anything, "!" anything made upper case; every other template
// character is a fixed character of the field that the cursor passes over
// ("(999)999-9999", "99:99"). "@!" may be followed by a blank and a template.
// Positions past the template's end admit anything.
// A value type; used by the form's editing pass (form_kit.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zol::forms {

class Picture {
 public:
  Picture() = default;  // no template: every printable character
  explicit Picture(std::string_view text);

  bool Empty() const { return !upper_all_ && mask_.empty(); }
  bool UpperAll() const { return upper_all_; }
  // True for a fixed character of the template at 0-based position pos.
  bool IsFixed(int pos) const;
  char FixedChar(int pos) const;
  // The character stored at pos when c is typed there, or nothing when the
  // position refuses c.
  std::optional<char> Accept(int pos, char c) const;
  // `text` with the template's fixed characters in their places.
  std::string WithFixed(std::string text) const;

 private:
  bool upper_all_ = false;
  std::string mask_;
};

// True for the code-page-437 letters (a-z, A-Z and the accented letters).
bool IsCp437Letter(unsigned char c);

}  // namespace zol::forms
