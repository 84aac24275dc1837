// The key dispatch of the terminal loop: each key byte read from the
// keyboard goes to what it does in the current mode: typing and the control
// keys to the transmit side (transmit.h), the extended keys through one table
// to the windows, the help pages, the mode and setting operations and the
// tools (tool_hooks.h). Called by the main loop, and from inside the echo
// wait and the turn-off countdown, so a key's whole action can run nested in
// them. Main loop's thread only.
#pragma once

#include "terminal/core/zol.h"

namespace zol::terminal {

// Reads one key, if one waits, and acts on it; then, with automatic T/R in a
// mode that has it, text waiting to be sent turns the terminal to transmit.
void PollKeyboard(Zol& z);
// Reads the scan code of an extended key (after its 0) and acts on it.
void DispatchExtendedKey(Zol& z);

}  // namespace zol::terminal
