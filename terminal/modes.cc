#include "terminal/modes.h"

// Placeholder: filled in with this part of the terminal.

namespace zol::terminal {

void ModeMenu(Zol&) {}
void SetUpAscii(Zol&) {}
void SetUpRtty(Zol&) {}
void SetUpCw(Zol&) {}
void SetUpPacket(Zol&) {}
void AmtorStandby(Zol&, std::string_view) {}
void AmtorListen(Zol&) {}
void AmtorFec(Zol&) {}
void PacketConnect(Zol&) {}
void PacketDisconnect(Zol&) {}
void PacketIdentify(Zol&) {}
void SelectHfPort(Zol&) {}
void SelectVhfPort(Zol&) {}

}  // namespace zol::terminal
