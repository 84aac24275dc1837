#include "terminal/cp437_case.h"

namespace zol::terminal {

uint8_t UpperCaseCp437(uint8_t c) {
  if (c >= 'a' && c <= 'z') return static_cast<uint8_t>(c - 'a' + 'A');
  switch (c) {
    case 0x81:
      return 0x9A;  // u diaeresis
    case 0x82:
      return 0x90;  // e acute
    case 0x84:
      return 0x8E;  // a diaeresis
    case 0x86:
      return 0x8F;  // a ring
    case 0x87:
      return 0x80;  // c cedilla
    case 0x91:
      return 0x92;  // ae
    case 0x94:
      return 0x99;  // o diaeresis
    case 0xA4:
      return 0xA5;  // n tilde
    default:
      return c;
  }
}

std::string UpperCaseCp437(std::string_view text) {
  std::string out(text);
  for (char& ch : out) ch = static_cast<char>(UpperCaseCp437(static_cast<uint8_t>(ch)));
  return out;
}

}  // namespace zol::terminal
