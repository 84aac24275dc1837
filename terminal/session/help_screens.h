// The terminal's built-in help: the key help line of row 25, which changes
// with the operating mode; the three ready-drawn help pages of ZOL.IMG (F1,
// Alt-Q, Alt-R); and the confirmation that guards the exit key Alt-X.
//
// Called by the key dispatch and ResetScreen (transmit.h). The pages
// and the dialog are modal: nothing is sent or received while they wait for a
// key, and the serial port's receive thread keeps filling the ring. Main
// loop's thread only.
#pragma once

#include <string_view>

#include "terminal/core/terminal_state.h"
#include "terminal/core/zol.h"

namespace zol::terminal {

// The 79-character key help line of a mode.
std::string_view KeyHelpText(OperatingMode mode);
// Row 25 in the Aux colours: the key help line of the current mode.
void ShowKeyHelpLine(Zol& z);
// Help page 1, 2 or 3 until a key is pressed. Page 1 leaves that key to act
// as a normal key; pages 2 and 3 swallow it and every key already waiting.
void ShowHelpPage(Zol& z, int page);
// "Exit to DOS <Y/N> ..": Y sets ExitRequested, N leaves it; other keys wait.
void ConfirmExit(Zol& z);

}  // namespace zol::terminal
