#include "terminal/keyboard_dispatch.h"

// Placeholder: filled in with this part of the terminal.

namespace zol::terminal {

void PollKeyboard(Zol&) {}
void DispatchExtendedKey(Zol&) {}
void ToggleTransmit(Zol&) {}
void TypeChar(Zol&, uint8_t) {}
void EraseChar(Zol&) {}
void TransmitPump(Zol&) {}
void SendTypedChar(Zol&, uint8_t) {}
void SendCharWithEcho(Zol&, uint8_t) {}
void TurnToReceive(Zol&) {}
void ClearTransmitWindow(Zol&) {}
void ResetScreen(Zol&) {}
void SendRyTest(Zol&) {}
void SendMessageBuffer(Zol&, int) {}

}  // namespace zol::terminal
