// Upper-casing of code-page-437 text: the letters a-z and the accented
// letters that have a capital form in the code page (c cedilla, u and o and
// a with diaeresis, e acute, a ring, ae, n tilde). Accented letters without
// one stay as they are. Pure functions; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zol::terminal {

uint8_t UpperCaseCp437(uint8_t c);
std::string UpperCaseCp437(std::string_view text);

}  // namespace zol::terminal
