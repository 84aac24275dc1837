// WriteConfigFile: asks for a file name on the prompt row ("ZOL.CFG"
// offered; "?" opens the file picker) and writes the configuration to it.
// Called by the configuration editor when the operator answers yes to
// saving. Runs on the main loop's thread inside the editor; nothing else
// runs meanwhile.
#pragma once

#include <cstdint>
#include <string>

#include "config/station_config.h"
#include "platform/file_system.h"
#include "platform/forms/form_kit.h"

namespace zol::terminal {

struct WriteConfigResult {
  std::string Name;      // the file name as finally given (empty: nothing written)
  bool Written = false;  // the file was written
};

// The prompt "Config File (or ?) " at column 20 of row `aux_line` in the
// `prompt_attr` colours with a 24-character field (the forms' file-name
// prompt: the first printable key typed replaces the name); "?" ends it and runs the
// picker on "*.*" (Esc there gives an empty name, and nothing is written);
// Esc at the prompt keeps the name offered. Then "Writing File " and the name
// at column 5 of row 24 (after 53 blanks), in the current text colours, and
// the file is written whole or not at all (config::WriteConfigText). Sets
// the kit's pick window to the file picker's.
WriteConfigResult WriteConfigFile(forms::FormKit& kit, platform::FileSystem& files,
                                  const config::StationConfig& cfg, int aux_line,
                                  uint8_t prompt_attr);

}  // namespace zol::terminal
