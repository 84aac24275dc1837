/*
 * Splits a picture text into an upper-case flag and a mask, then answers for one position at a
 * time what may stand there. The tests and the character changes read these two values and leave
 * them as the constructor set them.
 */
#include "platform/forms/picture.h"

#include "platform/cp437.h"

namespace zol::forms {

namespace {

bool IsTemplateChar(char c) {
  switch (c) {
    case '9':
    case '#':
    case 'A':
    case 'N':
    case 'X':
    case '!':
      return true;
    default:
      return false;
  }
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// The gap from 0x9B to 0x9F holds currency signs in code page 437, not letters.
bool IsCp437Letter(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= 0x80 && c <= 0x9A) ||
         (c >= 0xA0 && c <= 0xA5);
}

Picture::Picture(std::string_view text) {
  // "@! 99" sets the flag and leaves "99" as the mask; "@!" alone leaves the mask empty. A lone
  // "@" is too short for this and stays as a fixed character.
  if (text.size() >= 2 && text[0] == '@') {
    // A function part: "@!" and others we do not use, up to a blank.
    const size_t end = text.find(' ');
    const std::string_view functions =
        text.substr(1, end == std::string_view::npos ? text.npos : end - 1);
    upper_all_ = functions.find('!') != std::string_view::npos;
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
  }
  mask_ = std::string(text);
}

bool Picture::IsFixed(int pos) const {
  return pos >= 0 && pos < static_cast<int>(mask_.size()) && !IsTemplateChar(mask_[pos]);
}

char Picture::FixedChar(int pos) const { return IsFixed(pos) ? mask_[pos] : ' '; }

std::optional<char> Picture::Accept(int pos, char c) const {
  // Where char is signed, codes from 0x80 up are negative and would be refused as control
  // characters without this conversion.
  const auto u = static_cast<unsigned char>(c);
  if (u < 32 || u == 127) return std::nullopt;
  if (IsFixed(pos)) return std::nullopt;
  const char slot = pos >= 0 && pos < static_cast<int>(mask_.size()) ? mask_[pos] : 'X';
  char out = c;
  switch (slot) {
    case '9':
      if (!IsDigit(c)) return std::nullopt;
      break;
    case '#':
      if (!IsDigit(c) && c != ' ' && c != '-' && c != '+' && c != '.') return std::nullopt;
      break;
    case 'A':
      if (!IsCp437Letter(u)) return std::nullopt;
      out = platform::UpperCaseCp437(c);
      break;
    case 'N':
      if (!IsCp437Letter(u) && !IsDigit(c)) return std::nullopt;
      break;
    case '!':
      out = platform::UpperCaseCp437(c);
      break;
    default:
      break;
  }
  if (upper_all_) out = platform::UpperCaseCp437(out);
  return out;
}

// The length never changes: with the mask "99:99", "12 34" becomes "12:34" while "12" stays "12".
std::string Picture::WithFixed(std::string text) const {
  for (size_t i = 0; i < text.size() && i < mask_.size(); ++i) {
    if (IsFixed(static_cast<int>(i))) text[i] = mask_[i];
  }
  return text;
}

}  // namespace zol::forms
