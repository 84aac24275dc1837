// The operating modes: the mode menu, each mode's set-up with its command
// sequence, and the AMTOR and PACKET operations. Main loop's thread only.
#pragma once

#include <string_view>

#include "terminal/zol.h"

namespace zol::terminal {

void ModeMenu(Zol& z);
void SetUpAscii(Zol& z);
void SetUpRtty(Zol& z);
void SetUpCw(Zol& z);
void SetUpPacket(Zol& z);
void AmtorStandby(Zol& z, std::string_view call);
void AmtorListen(Zol& z);
void AmtorFec(Zol& z);
void PacketConnect(Zol& z);
void PacketDisconnect(Zol& z);
void PacketIdentify(Zol& z);
void SelectHfPort(Zol& z);
void SelectVhfPort(Zol& z);

}  // namespace zol::terminal
