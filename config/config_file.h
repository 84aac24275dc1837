// ZOL.CFG and ZOL.IMG: the positional configuration reader and its writer,
// the screen-image file, the values derived from the configuration, and the
// clamping of values from a hand-edited file. Used by ZOL at start-up and by
// the configuration editor, and by ZOLINIT (reader only).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "config/derived_config.h"
#include "config/station_config.h"
#include "platform/screen.h"

namespace zol::config {

inline constexpr std::string_view kConfigFileName = "ZOL.CFG";
inline constexpr std::string_view kImageFileName = "ZOL.IMG";

// Reads a configuration file (a DOS name, looked up as DOS names are) over
// the current values of cfg. Returns false, changing nothing, when the file
// cannot be opened.
bool ReadConfigFile(StationConfig& cfg, std::string_view name);
// Reads the 32 positional lines of `text` over cfg.
void ParseConfigText(StationConfig& cfg, std::string_view text);
// The 32 lines of the file, each ended by CR LF.
std::string FormatConfigText(const StationConfig& cfg);
// Creates (or overwrites) the file with FormatConfigText. False when it cannot.
bool WriteConfigText(const StationConfig& cfg, const std::filesystem::path& path);

// Brings values that would draw outside the screen or address nothing into
// range. Returns one line per value changed, for the user.
std::vector<std::string> ClampConfig(StationConfig& cfg);

// The region attributes and transmit-window start cell; recolours the help
// pages and the saved terminal screen.
void ApplyColours(const StationConfig& cfg, DerivedConfig& derived, ImageStore& images,
                  platform::ScreenImage& terminal_save);

// Where ZOL.IMG is: the current directory, then the installed data folder.
// Empty when neither has it.
std::filesystem::path FindImageFile();
// Reads up to four 4000-byte records into the store (records not in the file
// stay empty). False when the file cannot be opened.
bool LoadImageFile(ImageStore& images, const std::filesystem::path& path);

}  // namespace zol::config
