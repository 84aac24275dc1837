// Values derived from StationConfig and kept beside it, and the image store
// loaded from ZOL.IMG. Recomputed by ApplyColours (colours.h).
#pragma once

#include <array>
#include <cstdint>

#include "config/station_config.h"
#include "platform/screen.h"

namespace zol::config {

struct DerivedConfig {
  // attribute = background x 16 + foreground, in region order.
  std::array<uint8_t, kRegionCount> RegionAttr{0x07, 0x07, 0x70, 0x07, 0x07, 0x0F};
  // (Xmt_start_line - 1) x 80 - 1: the screen cell just before the transmit window.
  int XmtStartCell = 17 * 80 - 1;

  uint8_t Attr(ScreenRegion r) const { return RegionAttr[static_cast<int>(r)]; }
};

// The four screens of ZOL.IMG: help pages 1-3 and the configuration form.
struct ImageStore {
  std::array<platform::ScreenImage, 3> HelpPage{};
  platform::ScreenImage ConfigForm{};
};

}  // namespace zol::config
