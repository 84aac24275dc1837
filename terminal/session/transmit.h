// The transmit side of the terminal loop: the type-ahead with its echo in the
// transmit window, feeding the TNC at the pace of its echo, the automatic
// turn-off countdown, and switching between transmit and receive. The echo
// wait and the countdown poll the keyboard (keyboard_dispatch.h), so a key's
// whole action can run nested inside them. Called by the key dispatch, the
// main loop (TransmitPump) and the tools that type (message buffers, file
// transmit). Main loop's thread only.
#pragma once

#include <cstdint>
#include <optional>

#include "terminal/core/terminal_state.h"
#include "terminal/core/zol.h"

namespace zol::terminal {

inline bool IsAsciiOrRtty(OperatingMode m) {
  return m == OperatingMode::Ascii || m == OperatingMode::Rtty;
}
// The modes with automatic transmit/receive switching.
inline bool HasAutoTR(OperatingMode m) { return IsAsciiOrRtty(m) || m == OperatingMode::Cw; }

// Ctrl-T: receive to transmit and back (in AMTOR standby, with the TNC's echo
// and mode switched too).
void ToggleTransmit(Zol& z);
// Ctrl-P: pauses sending, or resumes it.
void TogglePause(Zol& z);
// A typed character into the type-ahead and the transmit window; a full
// type-ahead refuses it with a beep.
void TypeChar(Zol& z, uint8_t c);
// Backspace: takes back the last unsent character (in PACKET, sends the byte 8).
void EraseChar(Zol& z);
// One pass of the transmit side: keys the TNC, runs the turn-off countdown,
// or sends the next waiting character.
void TransmitPump(Zol& z);
// Sends the oldest typed character (REQUIRES: the type-ahead holds one) and
// returns it. When the line refuses it because the device has gone, it
// stays first in the type-ahead, shown unsent, and nothing is returned.
std::optional<uint8_t> SendNextTyped(Zol& z);
// One typed character to the TNC, the sent cursor moved on over it. False
// when the line refused it (the character is then not sent).
bool SendTypedChar(Zol& z, uint8_t c);
// Sends c and waits for its echo (not in PACKET). False when the line
// refused it.
bool SendCharWithEcho(Zol& z, uint8_t c);
void TurnToReceive(Zol& z);
// F3: clears the transmit window and turns to receive.
void ClearTransmitWindow(Zol& z);
// Both windows cleared, the status and key help lines repainted, the cursor
// at the sent cursor.
void ResetScreen(Zol& z);
// Alt-Y: the RY test line; Alt-1..Alt-0: message buffer n, typed.
void SendRyTest(Zol& z);
void SendMessageBuffer(Zol& z, int n);

}  // namespace zol::terminal
