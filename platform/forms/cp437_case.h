// Upper-casing of code-page-437 text for the forms' templates and letter
// searches: a-z and the accented small letters that have a capital in the
// code page. Kept private to the forms until the platform's own code-page
// helper is in place.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zol::forms::detail {

constexpr uint8_t UpperCp437(uint8_t c) {
  if (c >= 'a' && c <= 'z') return static_cast<uint8_t>(c - 'a' + 'A');
  switch (c) {
    case 0x81:
      return 0x9A;  // u umlaut
    case 0x82:
      return 0x90;  // e acute
    case 0x84:
      return 0x8E;  // a umlaut
    case 0x86:
      return 0x8F;  // a ring
    case 0x87:
      return 0x80;  // c cedilla
    case 0x91:
      return 0x92;  // ae
    case 0x94:
      return 0x99;  // o umlaut
    case 0xA4:
      return 0xA5;  // n tilde
    default:
      return c;
  }
}

inline char UpperCp437Char(char c) {
  return static_cast<char>(UpperCp437(static_cast<uint8_t>(c)));
}

inline std::string UpperCp437Text(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = UpperCp437Char(c);
  return out;
}

}  // namespace zol::forms::detail
