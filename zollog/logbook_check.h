// zollog check: the logbook's data file and both indexes, looked over
// against each other. The data file: its header, its fields against the
// logbook's, its record count against what the file holds, and every
// record's deletion byte, dates and numbers. Each index: its header (the
// signature, the key length, the record count), the tree (links, parents,
// node numbers, key order, every record exactly once) and every entry's key
// against the key its record makes. Faults are what ZOL would stop on or
// read wrongly; notes are what it mends or ignores by itself.
//
// Works on a snapshot of the bytes (logbook_snapshot.h); writes nothing.
// Pure functions; any thread.
#pragma once

#include <string>
#include <vector>

#include "zollog/logbook_snapshot.h"

namespace zol::zollog {

struct CheckReport {
  // One line per finding or summary, each led by the file's name.
  std::vector<std::string> lines;
  int faults = 0;
};

CheckReport CheckLogbook(const LogbookNames& names, const LogbookSnapshot& snapshot);

}  // namespace zol::zollog
