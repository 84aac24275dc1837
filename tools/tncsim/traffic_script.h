// The traffic file of the TNC simulator: the lines that "the other station"
// sends, each marked with the channel it is heard on.
//
// Format, one line per transmission (LF or CR LF line ends):
//   # comment                 ignored, as are untagged empty lines
//   [RTTY] text               heard in RTTY
//   [ASCII] text              heard in ASCII
//   [CW] text                 heard in CW at the default speed of 18 WPM
//   [CW 25] text              heard in CW at 25 WPM (5-99); the speed report follows it
//   [AMTOR] text              heard in AMTOR (ARQ, listen or FEC); ending a line with
//                             "+?" hands the link over to the host
//   [PACKET] text             sent by the station we are connected to, from the
//                             top of the list at each new connection
//   [MON] text                a monitored packet, shown while not connected
//   text                      an untagged line is heard in RTTY, ASCII, CW and AMTOR
// One blank after the tag is part of the tag. An unknown tag is kept as text
// of an untagged line and reported as a warning.
//
// Parsed once by tncsim's main before the TNC model starts; the script is
// then read-only and owned by the model. No concurrency.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zol::tncsim {

enum class TrafficChannel { Rtty, Ascii, Cw, Amtor, Packet, Monitor };
inline constexpr int kTrafficChannelCount = 6;

struct TrafficLine {
  std::string text;
  int cw_wpm = 0;  // CW lines only: the sending speed, 0 for the default
};

struct TrafficScript {
  // Lines per channel, in file order, indexed by TrafficChannel.
  std::vector<TrafficLine> channels[kTrafficChannelCount];
  // One text per line that was understood only in part ("line 4: unknown tag [FOO]").
  std::vector<std::string> warnings;

  const std::vector<TrafficLine>& Lines(TrafficChannel c) const {
    return channels[static_cast<int>(c)];
  }
  bool Empty() const;
};

// Splits a traffic file's text into channels. Never fails: what it cannot
// read is kept as plain text and noted in `warnings`.
TrafficScript ParseTrafficScript(std::string_view text);

}  // namespace zol::tncsim
