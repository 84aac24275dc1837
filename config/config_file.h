// ZOL.CFG: the positional configuration reader and its writer. Used by ZOL at
// start-up and by the configuration editor, and by ZOLINIT (reader only). The
// values read are not checked here: ClampConfig (clamp_config.h) brings them
// into range. Main loop's thread only; nothing here touches the serial port
// or its receive thread.
//
// The file layout and the reader's rules are described in doc/config_file.md.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "config/station_config.h"
#include "platform/file_system.h"
#include "platform/status.h"

namespace zol::config {

inline constexpr std::string_view kConfigFileName = "ZOL.CFG";
inline constexpr int kConfigLineCount = 32;
inline constexpr size_t kLabelWidth = 20;

// Reads a configuration file (a DOS name, looked up as DOS names are: any
// case, "NAME." = "NAME") over the current values of cfg. A failure (no such
// file, a folder, a read error) changes nothing.
platform::Status ReadConfigFile(platform::FileSystem& fs, StationConfig& cfg,
                                std::string_view name);

// Reads the 32 positional lines of `text` over cfg. Lines end with CR LF, a
// bare LF or a bare CR; a Ctrl-Z ends the text. Each line's first 20
// characters are skipped, whatever they are. Numbers skip leading characters
// up to code 32 (line ends included) and take the word that follows, which
// must be a signed decimal that fits 16 bits. Past the end of the text every
// number is 0, every text empty and every character 0. A number that cannot be
// read is 0, and so is every later number, every later text empty, every
// later character 0. Nothing is validated: see ClampConfig.
void ParseConfigText(StationConfig& cfg, std::string_view text);

// The 32 lines of the file, each ended by CR LF: the 20-character label and
// the value (numbers and the two tones right-aligned in 5, file names as they
// are, switch characters single; a character 0 is written as nothing).
std::string FormatConfigText(const StationConfig& cfg);

// Creates (or replaces) the file at `path` with FormatConfigText, whole or
// not at all (platform::ReplaceWholeFile): the old file stays as it was when
// writing fails. Keeps the permissions of a file it replaces; writes through
// a symbolic link to its target.
platform::Status WriteConfigText(platform::FileSystem& fs, const StationConfig& cfg,
                                 const std::filesystem::path& path);

}  // namespace zol::config
