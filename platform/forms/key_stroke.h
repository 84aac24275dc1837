// One key as the forms read it: an ordinary byte, or an extended key (the
// byte 0 and its scan code) taken whole. Every key the forms read goes
// through the Console, so the screen is shown before each wait.
// Main loop's thread only.
#pragma once

#include <cstdint>

#include "platform/console.h"

namespace zol::forms {

// Control keys of the editing pass and the lists, as key bytes.
namespace ctrl {
inline constexpr uint8_t kCtrlC = 3, kCtrlD = 4, kCtrlE = 5, kCtrlG = 7, kBackspace = 8, kTab = 9,
                         kEnter = 13, kCtrlQ = 17, kCtrlR = 18, kCtrlS = 19, kCtrlT = 20,
                         kCtrlU = 21, kCtrlV = 22, kCtrlW = 23, kCtrlX = 24, kCtrlY = 25, kEsc = 27,
                         kDelete = 127;
}  // namespace ctrl

struct KeyStroke {
  uint8_t code = 0;       // the byte, or the scan code of an extended key
  bool extended = false;  // true for 0 + scan code

  bool Is(uint8_t byte) const { return !extended && code == byte; }
  bool IsScan(uint8_t scan) const { return extended && code == scan; }
};

// Waits for the next key and returns it whole.
KeyStroke ReadKeyStroke(platform::Console& console);

// Reads and drops every key byte that waits.
void FlushKeys(platform::Console& console);

}  // namespace zol::forms
