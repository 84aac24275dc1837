// The operator's side of the terminal loop: reading and dispatching keys, the
// transmit type-ahead with its echo in the transmit window, feeding the TNC at
// the pace of its echo, and switching between transmit and receive. The echo
// wait and the turn-off countdown call PollKeyboard, so a key's whole action
// can run nested inside them. Main loop's thread only.
#pragma once

#include <cstdint>

#include "terminal/zol.h"

namespace zol::terminal {

void PollKeyboard(Zol& z);
void DispatchExtendedKey(Zol& z);
void ToggleTransmit(Zol& z);
void TypeChar(Zol& z, uint8_t c);
void EraseChar(Zol& z);
void TransmitPump(Zol& z);
void SendTypedChar(Zol& z, uint8_t c);
void SendCharWithEcho(Zol& z, uint8_t c);
void TurnToReceive(Zol& z);
void ClearTransmitWindow(Zol& z);
void ResetScreen(Zol& z);
void SendRyTest(Zol& z);
void SendMessageBuffer(Zol& z, int n);

}  // namespace zol::terminal
