// Bringing the TNC into ZOL's working state at start-up (PACKET on the VHF
// port, at its command prompt), and giving it its exit settings at the
// orderly exit. Called once each by StartUp and ShutDown, in the main
// loop's thread. Both are one command sequence of the channel
// (tnc_channel.h), so a TNC that is off delays them by one time-out, not
// one per command.
#pragma once

#include <string>

#include "terminal/core/zol.h"

namespace zol::terminal {

// Opens the serial port (Transmit port, Interface baud rate, no parity, 8
// data bits, 1 stop bit) and brings the TNC into PACKET on its VHF port.
// Returns false, having written and sent nothing, when the port cannot be
// opened; the caller then ends ZOL with "COMn not installed." and
// z.serial.OpenFailureReason().
bool InitTncInterface(Zol& z);
// Sends the TNC its exit settings and closes the port.
void RestoreTncInterface(Zol& z);

// "STREAMSW $hh/$vv": the stream switch characters as two upper-case hex
// digits each.
std::string StreamSwitchCommand(char hf_switch_char, char vhf_switch_char);

}  // namespace zol::terminal
