#include "databases/country_list.h"

#include <fstream>

#include "platform/dos_path.h"

namespace zol::databases {

CountryListLoad LoadCountryList(const std::filesystem::path& path, CountryList& list) {
  CountryListLoad result;
  list.Entries.clear();
  std::error_code ec;
  // A folder of that name opens as a stream on Linux but reads nothing useful.
  if (std::filesystem::is_directory(path, ec)) return result;
  std::ifstream in(path, std::ios::binary);
  if (!in) return result;
  result.Opened = true;
  std::string line;
  while (std::getline(in, line)) {
    // Files written on DOS may end with Ctrl-Z; nothing after it is text.
    const size_t eof_mark = line.find('\x1a');
    const bool at_eof_mark = eof_mark != std::string::npos;
    if (at_eof_mark) {
      line.resize(eof_mark);
      // A Ctrl-Z at the start of a line ends the file without another entry.
      if (line.empty()) break;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (list.Count() == kCountryListMax) {
      result.Truncated = true;
      break;
    }
    if (line.size() > kCountryEntryWidth) line.resize(kCountryEntryWidth);
    list.Entries.push_back(line);
    if (at_eof_mark) break;
  }
  if (in.bad()) result.Opened = false;
  return result;
}

CountryListLoad LoadCountryList(CountryList& list) {
  return LoadCountryList(platform::ResolveDosName(kCountryListFile), list);
}

}  // namespace zol::databases
