// Bringing the TNC into ZOL's working state at start-up, and giving it its
// exit settings at the orderly exit. Main loop's thread only.
#pragma once

#include "terminal/zol.h"

namespace zol::terminal {

// Opens the serial port and brings the TNC into PACKET on its VHF port.
// Returns false when the port cannot be opened; the caller then ends ZOL with
// "COMn not installed." and the reason.
bool InitTncInterface(Zol& z);
// Sends the TNC its exit settings and closes the port.
void RestoreTncInterface(Zol& z);

}  // namespace zol::terminal
