// StationConfig: everything the operator can configure, as held in ZOL.CFG.
// Filled with its defaults, then read from the file at start-up; changed only
// by the configuration editor. Read by every part of the terminal, and by
// ZOLINIT through the same reader. Main loop's thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace zol::config {

// The six screen regions, always in this order (file, editor, attribute table).
enum class ScreenRegion : uint8_t { Xmt = 0, Rcv, Status, Prompt, Aux, Help };
inline constexpr int kRegionCount = 6;

struct RegionColours {
  int16_t Background = 0;  // 0-7
  int16_t Foreground = 7;  // 0-15
};

// The 32 fields of ZOL.CFG, in file order. The colour pairs are fields 1-12
// (background, then foreground, for each region in region order).
struct StationConfig {
  std::array<RegionColours, kRegionCount> Colours{{
      {0, 7},   // Xmt
      {0, 7},   // Rcv
      {7, 0},   // Status
      {0, 7},   // Prompt
      {0, 7},   // Aux
      {0, 15},  // Help
  }};
  int16_t StatusLine = 17;
  int16_t RcvStartLine = 1;
  int16_t RcvEndLine = 16;
  int16_t AuxLine = 24;
  int16_t XmtStartLine = 18;
  int16_t XmtEndLine = 23;
  int16_t TransmitPort = 1;
  int16_t InterfaceBaudRate = 9600;
  std::string PacketMarkFreq = "2125";   // up to 255 characters
  std::string PacketSpaceFreq = "2295";  // up to 255 characters
  int16_t CwXmtWpm = 18;
  int16_t CwTurnOffDelay = 2;                   // tenths of a second
  int16_t XmtTurnOnDelay = 5;                   // tenths of a second
  int16_t XmtTurnOffDelay = 50;                 // tenths of a second
  int16_t TimeZone = 0;                         // whole hours
  std::string InitialMsgFile = "MESSAGE.";      // up to 24 characters; "NIL" for none
  std::string LogPathFile = "ZUDADA";           // up to 24 characters
  std::string NtsDatabaseFile = "DAVIZIR.DBF";  // up to 64 characters
  char HfSwitchChar = ']';
  char VhfSwitchChar = '[';

  RegionColours& Of(ScreenRegion r) { return Colours[static_cast<int>(r)]; }
  const RegionColours& Of(ScreenRegion r) const { return Colours[static_cast<int>(r)]; }
};

// Maximum lengths of the text fields.
inline constexpr size_t kFreqTextMax = 255;
inline constexpr size_t kFileNameMax = 24;
inline constexpr size_t kNtsFileNameMax = 64;

}  // namespace zol::config
