#include "zollog/modes.h"

namespace zol::zollog {
namespace {

struct Entry {
  std::string_view code;
  AdifMode adif;
};

// Searched in this order both ways: ZOL's own codes come first, so that TOR
// without a submode is read back as AMT.
constexpr Entry kModes[] = {
    {"CW", {"CW", ""}},
    {"RTY", {"RTTY", ""}},
    {"ASC", {"RTTY", "ASCI"}},
    {"AMT", {"TOR", ""}},
    {"FEC", {"TOR", "AMTORFEC"}},
    {"PKT", {"PKT", ""}},
    {"SSB", {"SSB", ""}},
    {"USB", {"SSB", "USB"}},
    {"LSB", {"SSB", "LSB"}},
    // ADIF modes that fit the field.
    {"AM", {"AM", ""}},
    {"ATV", {"ATV", ""}},
    {"CLO", {"CLO", ""}},
    {"FAX", {"FAX", ""}},
    {"FM", {"FM", ""}},
    {"FSK", {"FSK", ""}},
    {"FT8", {"FT8", ""}},
    {"JT4", {"JT4", ""}},
    {"JT9", {"JT9", ""}},
    {"PAC", {"PAC", ""}},
    {"PAX", {"PAX", ""}},
    {"PSK", {"PSK", ""}},
    {"Q15", {"Q15", ""}},
    {"ROS", {"ROS", ""}},
    {"T10", {"T10", ""}},
    {"TOR", {"TOR", ""}},
    {"V4", {"V4", ""}},
    {"VOI", {"VOI", ""}},
    // ADIF submodes that fit the field.
    {"FT4", {"MFSK", "FT4"}},
    {"JS8", {"MFSK", "JS8"}},
    {"Q65", {"MFSK", "Q65"}},
    {"DMR", {"DIGITALVOICE", "DMR"}},
};

std::string Clean(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

const Entry* ByPair(std::string_view mode, std::string_view submode) {
  for (const Entry& e : kModes) {
    if (e.adif.mode == mode && e.adif.submode == submode) return &e;
  }
  return nullptr;
}

}  // namespace

std::optional<AdifMode> AdifModeOf(std::string_view code) {
  const std::string c = Clean(code);
  for (const Entry& e : kModes) {
    if (e.code == c) return e.adif;
  }
  return std::nullopt;
}

std::optional<LogMode> LogModeOf(std::string_view mode_in, std::string_view submode_in) {
  const std::string mode = Clean(mode_in);
  const std::string submode = Clean(submode_in);
  if (mode.empty() && submode.empty()) return std::nullopt;
  if (const Entry* e = ByPair(mode, submode)) return LogMode{std::string(e->code), ""};
  if (submode.empty() || mode.empty()) {
    // Older files name as a mode what is now a submode (ASCI, AMTORFEC);
    // a submode alone is taken the same way.
    const std::string_view alone = mode.empty() ? submode : mode;
    for (const Entry& e : kModes) {
      if (!e.adif.submode.empty() && e.adif.submode == alone) {
        return LogMode{std::string(e.code), ""};
      }
    }
  }
  if (mode.empty()) {
    return LogMode{submode.substr(0, 3), "SUBMODE " + submode + " without a MODE"};
  }
  if (!submode.empty()) {
    const std::string dropped = "SUBMODE " + submode + " not kept";
    if (const Entry* e = ByPair(mode, "")) return LogMode{std::string(e->code), dropped};
    if (mode.size() <= 3) return LogMode{mode, dropped};
    return LogMode{mode.substr(0, 3),
                   "MODE " + mode + "/" + submode + " kept as " + mode.substr(0, 3)};
  }
  if (mode.size() <= 3) return LogMode{mode, ""};
  return LogMode{mode.substr(0, 3), "MODE " + mode + " kept as " + mode.substr(0, 3)};
}

}  // namespace zol::zollog
