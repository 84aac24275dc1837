// zollog's command line and its four commands:
//
//   zollog [--station DIR] export [-o FILE] [--adx] [--include-deleted] TIME
//   zollog [--station DIR] import FILE [--dry-run] [--keep-duplicates] TIME
//   zollog [--station DIR] check
//   zollog [--station DIR] reindex
//   zollog --help | --version
//
// TIME is --stored-utc, --utc-offset=+-H or --stored-local=ZONE (time_basis.h).
// The station folder is --station, else $ZOL_STATION, else the current
// folder; the commands run in it (it becomes the current folder). The
// logbook is ZOL.CFG's Log Path/File there, as ZOL reads it. The commands
// that write take the station lock that ZOL holds while it runs; those that
// read work on a snapshot (logbook_snapshot.h) and need no lock.
//
// Exit status: 0 done, 1 records rejected or a check failed, 2 a usage or
// input/output error, 3 the station is in use. Called by main(); main thread
// only.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/dbase/file_system.h"

namespace zol::zollog {

inline constexpr int kExitDone = 0;
inline constexpr int kExitRejected = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitInUse = 3;

// What the commands run on.
struct Environment {
  std::ostream& out;  // the command's output (export's ADIF, the reports)
  std::ostream& err;  // messages
  platform::Clock& clock;
  dbase::FileSystem& files;
  int64_t utc_now = 0;  // seconds since 1970, for the export's time stamp
};

// Runs the command line `args` (without the program's name).
int RunZollog(const std::vector<std::string>& args, Environment& env);

}  // namespace zol::zollog
