// The logbook's MODE codes (three letters, as the operator types them) and
// ADIF's MODE and SUBMODE: the table both ways. The codes of ZOL's own modes
// map to their ADIF names (RTY to RTTY, ASC to RTTY with SUBMODE ASCI, AMT
// to TOR, FEC to TOR with SUBMODE AMTORFEC); SSB, USB and LSB to SSB with
// the sideband as SUBMODE; ADIF modes and submodes of up to three letters
// (CW, FM, AM, PKT, FT8, FT4 ...) are their own codes. Constant table; any
// thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zol::zollog {

struct AdifMode {
  std::string_view mode;
  std::string_view submode;  // empty when none
  bool operator==(const AdifMode&) const = default;
};

// The ADIF mode of a logbook code (blanks around it and case ignored);
// nothing for a code the table does not know.
std::optional<AdifMode> AdifModeOf(std::string_view code);

struct LogMode {
  std::string code;  // at most three characters, upper case
  std::string note;  // what was not kept, for the user; empty when nothing was lost
};

// The logbook code of an ADIF MODE and SUBMODE (any case). Nothing when
// `mode` and `submode` are both empty. A pair the table does not hold keeps
// what it can: the code of the mode alone (the submode dropped), the mode
// itself when it is no longer than three characters, else its first three.
std::optional<LogMode> LogModeOf(std::string_view mode, std::string_view submode);

}  // namespace zol::zollog
