/*
 * Turns the start of a text file into a list of its lines. The short overload resolves the fixed
 * file name and calls the long one, which empties the list before it reads, then cuts, trims and
 * stores one line per pass. The two result flags tell a failed read from an empty file, and a full
 * table from a complete one.
 */
#include "databases/country_list.h"

#include <string>
#include <string_view>

#include "platform/dos_path.h"

namespace zol::databases {

CountryListLoad LoadCountryList(platform::FileSystem& files, const std::filesystem::path& path,
                                CountryList& list) {
  CountryListLoad result;
  list.Entries.clear();
  const platform::Result<std::string> text =
      platform::ReadFileStart(files, path, platform::kTextFileReadLimit);
  if (!text.Ok()) return result;
  result.Opened = true;
  const std::string_view all = *text;
  for (size_t at = 0; at < all.size();) {
    const size_t nl = all.find('\n', at);
    std::string line(
        all.substr(at, nl == std::string_view::npos ? std::string_view::npos : nl - at));
    // Stepping past the line feed here keeps a final one from adding an empty entry: for "A\nB\n"
    // `at` goes 0, 2, 4 and the loop ends.
    at = nl == std::string_view::npos ? all.size() : nl + 1;
    // Files written on DOS may end with Ctrl-Z; nothing after it is text.
    const size_t eof_mark = line.find('\x1a');
    const bool at_eof_mark = eof_mark != std::string::npos;
    if (at_eof_mark) {
      line.resize(eof_mark);
      // A Ctrl-Z at the start of a line ends the file without another entry.
      if (line.empty()) break;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Reached only when a further line exists, so exactly 500 lines are not Truncated.
    if (list.Count() == kCountryListMax) {
      result.Truncated = true;
      break;
    }
    if (line.size() > kCountryEntryWidth) line.resize(kCountryEntryWidth);
    list.Entries.push_back(line);
    if (at_eof_mark) break;
  }
  return result;
}

CountryListLoad LoadCountryList(platform::FileSystem& files, CountryList& list) {
  return LoadCountryList(files, platform::ResolveDosName(files, kCountryListFile), list);
}

}  // namespace zol::databases
