// ClampConfig: the values of a hand-edited ZOL.CFG brought into range, so
// that nothing draws outside the screen, addresses nothing or confuses the
// clock shift. Called after the reader (config_file.h) by ZOL's start-up and
// by the configuration editor. Main loop's thread only.
//
// The clamping table is described in doc/config_file.md.
#pragma once

#include <string>
#include <vector>

#include "config/station_config.h"

namespace zol::config {

// Brings values that would draw outside the screen, address nothing or
// confuse the clock shift into range (the table in doc/config_file.md).
// Returns one line per value changed, for the user. Values a good file may
// hold are never changed.
std::vector<std::string> ClampConfig(StationConfig& cfg);

}  // namespace zol::config
