// File names as a DOS program gives them, found on a Linux file system
// through the file service.
//
// A name that does not exist exactly is looked up case-insensitively in its
// folder ("zol.img" finds "ZOL.IMG"), and a DOS name with an empty extension
// ("MESSAGE.") means the name without the dot. Backslashes are folder
// separators. Used from the main loop's thread only.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace zol::platform {

// The path an existing file of that DOS name has, or, when there is none, the
// path a new file of that name should be created at (dot dropped, case kept).
std::filesystem::path ResolveDosName(FileSystem& fs, std::string_view dos_name);

// True when a regular file of that DOS name exists (the toolkit's
// file-exists test).
bool DosFileExists(FileSystem& fs, std::string_view dos_name);

// A data file that a station may keep for itself (ZOL.IMG, country.lst):
// the file of that DOS name in the current folder, else the first in `dirs`
// (the installed data), else an empty path.
std::filesystem::path FindDataFile(FileSystem& fs, std::string_view dos_name,
                                   const std::vector<std::filesystem::path>& dirs);

// The folders FindDataFile looks in, in its order, for messages: the
// current folder as an absolute path, then `dirs`.
std::vector<std::filesystem::path> DataFileFolders(const std::vector<std::filesystem::path>& dirs);

}  // namespace zol::platform
