// ZOL.IMG: the screen-image file of the three help pages and the
// configuration form, four whole screens of 4000 bytes (character and
// attribute per cell), where it is looked for and how it is loaded. Used by
// ZOL's start-up. Main loop's thread only.
#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

#include "config/derived_config.h"
#include "platform/file_system.h"
#include "platform/screen.h"
#include "platform/status.h"

namespace zol::config {

inline constexpr std::string_view kImageFileName = "ZOL.IMG";
inline constexpr size_t kImageRecordSize = 2 * platform::kScreenCells;  // 4000
inline constexpr int kImageRecordCount = 4;

// The folders searched for ZOL.IMG after the current directory: the data
// folder beside the running program (../share/zol from its bin folder), then
// the installed data folder.
std::vector<std::filesystem::path> ImageSearchDirs();
// Where ZOL.IMG is: the current directory (any case), then each of `dirs`.
// Empty when none has it.
std::filesystem::path FindImageFile(platform::FileSystem& fs,
                                    const std::vector<std::filesystem::path>& dirs);

// Fills the store from the bytes of an image file: whole 4000-byte records in
// order (help pages 1-3, then the form); records the bytes do not hold in
// full are left all zero. Bytes past the fourth record are ignored.
void LoadImageBytes(ImageStore& images, std::string_view bytes);
// Reads the file into the store as LoadImageBytes does. A failure (no such
// file, a read error) changes nothing.
platform::Status LoadImageFile(platform::FileSystem& fs, ImageStore& images,
                               const std::filesystem::path& path);

}  // namespace zol::config
