// ApplyColours: the screen attributes derived from the configuration's
// colours, given to the help pages and the saved terminal screen. Called by
// ZOL's start-up and by the configuration editor after the colours changed.
// Main loop's thread only.
#pragma once

#include "config/derived_config.h"
#include "config/station_config.h"
#include "platform/screen.h"

namespace zol::config {

// Recomputes the region attributes and the transmit-window start cell, sets
// every attribute of the three help pages to the Help attribute and recolours
// the saved terminal screen by rows: row 1 Status, the transmit rows Xmt, the
// receive rows Rcv, rows 24-25 Aux, later ones winning. A range whose first
// row is after its last changes nothing; rows outside 1-25 are not touched.
// Only attribute bytes change. Safe with any values in cfg.
void ApplyColours(const StationConfig& cfg, DerivedConfig& derived, ImageStore& images,
                  platform::ScreenImage& terminal_save);

}  // namespace zol::config
