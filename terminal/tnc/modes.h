// The operating modes: the mode menu, each mode's set-up with its command
// sequence, and the AMTOR and PACKET operations. Called by the key dispatch
// (and the PACKET set-up by the start-up sequence, SetUpCw by the CW speed
// keys), in the main loop's thread; while they wait for the TNC, no key is
// read. Each operation is one command sequence of the channel
// (tnc_channel.h): against a dead line it gives up after one time-out.
#pragma once

#include <array>
#include <string_view>

#include "terminal/core/zol.h"

namespace zol::terminal {

// The RTTY and ASCII speeds in bauds, indexed by SpeedIndex.
inline constexpr std::array<std::string_view, 9> SpeedTable{"45",  "50",  "57",  "75", "100",
                                                            "110", "150", "200", "300"};
// ASCII starts at, and steps back to, 110 bauds.
inline constexpr int kAsciiFirstSpeedIndex = 5;
// The frequency shifts, indexed by ShiftIndex.
inline constexpr std::array<std::string_view, 4> ShiftTable{"170", "425", "850", "MODEM"};

// The table entries for an index, the first entry for an index outside the
// table (a state record that was never set up).
inline std::string_view SpeedText(int index) {
  return index >= 0 && index < static_cast<int>(SpeedTable.size()) ? SpeedTable[index]
                                                                   : SpeedTable[0];
}
inline std::string_view ShiftText(int index) {
  return index >= 0 && index < static_cast<int>(ShiftTable.size()) ? ShiftTable[index]
                                                                   : ShiftTable[0];
}

// The mode menu pop-up: one of AMTOR (listen), ASCII, CW, PACKET, RTTY must
// be chosen; leaving PACKET disconnects first. The caller resets the screen.
void ModeMenu(Zol& z);
void SetUpAscii(Zol& z);
void SetUpRtty(Zol& z);
void SetUpCw(Zol& z);
void SetUpPacket(Zol& z);
// AMTOR standby with an empty call; with a call, calls that station (Transmit).
void AmtorStandby(Zol& z, std::string_view call);
void AmtorListen(Zol& z);
void AmtorFec(Zol& z);
// "C " and PacketCall. The caller offers it only when PacketCall is not empty.
void PacketConnect(Zol& z);
void PacketDisconnect(Zol& z);
void PacketIdentify(Zol& z);
void SelectHfPort(Zol& z);
void SelectVhfPort(Zol& z);

}  // namespace zol::terminal
