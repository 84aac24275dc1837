// The NTS text output of the radiogram viewer (command W): the current
// radiogram in the standard radiogram layout (preamble with the word count
// as check, addressee block, text, signature block), CR LF line ends, in a
// file "MSG" + message number in the current folder. Main loop's thread only.
#pragma once

#include <string>
#include <vector>

#include "databases/radiogram_record.h"
#include "platform/file_system.h"

namespace zol::databases {

// The lines of the radiogram text, without line ends.
std::vector<std::string> RadiogramLines(const RadiogramRecord& rec, uint16_t words);
// "MSG" followed by the digits of MSG_NBR (blank number: "MSG"). Only digits
// are taken, so the name never leaves the current folder.
std::string RadiogramTextFileName(const RadiogramRecord& rec);
// Writes the text file, replacing one of the same name whole or not at all
// (platform::ReplaceWholeFile): a failure leaves the old file as it was.
platform::Status WriteRadiogram(platform::FileSystem& fs, const RadiogramRecord& rec,
                                uint16_t words);

}  // namespace zol::databases
