/*
 * Takes a 0 byte and the scan code after it as one key, and drops waiting key bytes.
 */
#include "platform/forms/key_stroke.h"

namespace zol::forms {

KeyStroke ReadKeyStroke(platform::Console& console) {
  const uint8_t first = console.ReadKey();
  if (first != 0) return {first, false};
  return {console.ReadKey(), true};
}

void FlushKeys(platform::Console& console) {
  while (console.KeyPressed()) console.ReadKey();
}

}  // namespace zol::forms
