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
// input/output error, 3 the station is in use. main() parses the command
// line with the programs' shared parser (platform/command_line.h), answers
// --help and --version, enters the station folder and calls RunCommand.
// Main thread only.
#pragma once

#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/command_line.h"
#include "platform/file_system.h"

namespace zol::zollog {

inline constexpr int kExitDone = 0;
inline constexpr int kExitRejected = 1;
inline constexpr int kExitUsage = 2;  // also input/output errors
inline constexpr int kExitInUse = 3;

enum class Command { kNone, kExport, kImport, kCheck, kReindex };
enum class TimeKind { kNone, kUtc, kOffset, kLocal };

// What the command line asks for.
struct Options {
  Command command = Command::kNone;
  std::string output;        // export -o, absolute (see ReadOptions)
  std::string output_shown;  // ... as the user gave it
  std::string input;         // import FILE, absolute
  std::string input_shown;
  bool adx = false;
  bool include_deleted = false;
  bool dry_run = false;
  bool keep_duplicates = false;
  TimeKind time = TimeKind::kNone;
  int offset_hours = 0;
  std::string zone;
};

// zollog's options, for platform::ParseCommandLine (with operands).
std::span<const platform::OptionSpec> CommandLineOptions();
// The --help text.
std::string HelpText();

// The command and its options from a parsed command line. The files it
// names are made absolute against the current folder, so call it before the
// station folder is entered. Returns the usage error, empty when the line is
// sound.
std::string ReadOptions(const platform::ParsedCommandLine& line, Options* o);

// What the commands run on.
struct Environment {
  std::ostream& out;  // the command's output (export's ADIF, the reports)
  std::ostream& err;  // messages
  platform::Clock& clock;
  platform::FileSystem& files;
  int64_t utc_now = 0;  // seconds since 1970, for the export's time stamp
};

// Runs the command in the current folder, the station folder.
int RunCommand(const Options& o, Environment& env);

}  // namespace zol::zollog
