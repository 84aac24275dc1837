#include "terminal/tnc_channel.h"

// Placeholder: filled in with this part of the terminal.

namespace zol::terminal {

void SendText(Zol&, std::string_view) {}
void SendCommand(Zol&, std::string_view) {}
void SendTextAndDrain(Zol&, std::string_view) {}
void SendCommandAndDrain(Zol&, std::string_view) {}
void SendAndAwaitPrompt(Zol&, std::string_view) {}
void SendCommandAwaitPrompt(Zol&, std::string_view) {}
void DrainReplies(Zol&) {}
void AwaitPrompt(Zol&) {}
void EnterCommandMode(Zol&) {}
void KeyTransmitter(Zol&) {}
void UnkeyTransmitter(Zol&) {}
void ReadCwSpeedReport(Zol&) {}

}  // namespace zol::terminal
