// The TNC command channel: every command line and immediate command reaches
// the TNC through these operations (or through the transmit side's echo
// pacing). Replies are drained or the prompt awaited here and never reach the
// receive window, except after a plain SendCommand in PACKET. Every wait has
// a time limit, so a silent TNC never hangs ZOL. Main loop's thread only.
#pragma once

#include <string_view>

#include "terminal/zol.h"

namespace zol::terminal {

inline constexpr char kCommandModeChar = 0x03;  // Ctrl-C
inline constexpr size_t kChannelTextMax = 80;

void SendText(Zol& z, std::string_view text);
void SendCommand(Zol& z, std::string_view text);
void SendTextAndDrain(Zol& z, std::string_view text);
void SendCommandAndDrain(Zol& z, std::string_view text);
void SendAndAwaitPrompt(Zol& z, std::string_view text);
void SendCommandAwaitPrompt(Zol& z, std::string_view text);
void DrainReplies(Zol& z);
void AwaitPrompt(Zol& z);
void EnterCommandMode(Zol& z);
void KeyTransmitter(Zol& z);
void UnkeyTransmitter(Zol& z);
void ReadCwSpeedReport(Zol& z);

}  // namespace zol::terminal
