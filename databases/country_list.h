// The country list: the lines of the text file "country.lst", read once at
// start-up into a table of at most 500 entries of at most 36 characters each,
// in file order, and shown by the terminal's F9 key for looking up. The
// start-up sequence calls LoadCountryList; nothing changes the list after
// that. Main loop's thread only.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace zol::databases {

inline constexpr std::string_view kCountryListFile = "country.lst";
inline constexpr int kCountryListMax = 500;
inline constexpr size_t kCountryEntryWidth = 36;

struct CountryList {
  // Entry 1 is Entries[0]; each at most kCountryEntryWidth characters.
  std::vector<std::string> Entries;
  int Count() const { return static_cast<int>(Entries.size()); }
};

struct [[nodiscard]] CountryListLoad {
  bool Opened = false;     // the file was there and could be read
  bool Truncated = false;  // it had more lines than the table holds; the rest were skipped
};

// Empties `list` and reads the file at `path` into it. A line longer than an
// entry keeps its first 36 characters; a DOS line end (CR LF) and a Ctrl-Z
// end of file are understood. A missing or unreadable file leaves the list
// empty (Opened false); reading stops after the 500th entry.
CountryListLoad LoadCountryList(platform::FileSystem& fs, const std::filesystem::path& path,
                                CountryList& list);
// The same for "country.lst" in the current folder, its name in any case.
CountryListLoad LoadCountryList(platform::FileSystem& fs, CountryList& list);

}  // namespace zol::databases
