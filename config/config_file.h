// ZOL.CFG and ZOL.IMG: the positional configuration reader and its writer,
// the screen-image file, the values derived from the configuration, and the
// clamping of values from a hand-edited file. Used by ZOL at start-up and by
// the configuration editor, and by ZOLINIT (reader only). Main loop's thread
// only; nothing here touches the serial port or its receive thread.
//
// The file layout, the reader's rules and the clamping table are described in
// doc/config_file.md.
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
inline constexpr int kConfigLineCount = 32;
inline constexpr size_t kLabelWidth = 20;
inline constexpr size_t kImageRecordSize = 2 * platform::kScreenCells;  // 4000
inline constexpr int kImageRecordCount = 4;

// Reads a configuration file (a DOS name, looked up as DOS names are: any
// case, "NAME." = "NAME") over the current values of cfg. Returns false,
// changing nothing, when the file cannot be opened.
bool ReadConfigFile(StationConfig& cfg, std::string_view name);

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

// Creates (or replaces) the file at `path` with FormatConfigText. The text
// goes to a temporary file beside it, which then replaces the old file in one
// step, so the old file stays whole when writing fails. Keeps the permissions
// of a file it replaces; writes through a symbolic link to its target.
// False when the file cannot be written (nothing changed then).
bool WriteConfigText(const StationConfig& cfg, const std::filesystem::path& path);

// Brings values that would draw outside the screen, address nothing or
// confuse the clock shift into range (the table in doc/config_file.md).
// Returns one line per value changed, for the user. Values a good file may
// hold are never changed.
std::vector<std::string> ClampConfig(StationConfig& cfg);

// Recomputes the region attributes and the transmit-window start cell, sets
// every attribute of the three help pages to the Help attribute and recolours
// the saved terminal screen by rows: row 1 Status, the transmit rows Xmt, the
// receive rows Rcv, rows 24-25 Aux, later ones winning. A range whose first
// row is after its last changes nothing; rows outside 1-25 are not touched.
// Only attribute bytes change. Safe with any values in cfg.
void ApplyColours(const StationConfig& cfg, DerivedConfig& derived, ImageStore& images,
                  platform::ScreenImage& terminal_save);

// The folders searched for ZOL.IMG after the current directory: the data
// folder beside the running program (../share/zol from its bin folder), then
// the installed data folder.
std::vector<std::filesystem::path> ImageSearchDirs();
// Where ZOL.IMG is: the current directory (any case), then each of `dirs`.
// Empty when none has it.
std::filesystem::path FindImageFile(const std::vector<std::filesystem::path>& dirs);
inline std::filesystem::path FindImageFile() { return FindImageFile(ImageSearchDirs()); }

// Fills the store from the bytes of an image file: whole 4000-byte records in
// order (help pages 1-3, then the form); records the bytes do not hold in
// full are left all zero. Bytes past the fourth record are ignored.
void LoadImageBytes(ImageStore& images, std::string_view bytes);
// Reads the file into the store as LoadImageBytes does. False, changing
// nothing, when the file cannot be opened or read.
bool LoadImageFile(ImageStore& images, const std::filesystem::path& path);

}  // namespace zol::config
