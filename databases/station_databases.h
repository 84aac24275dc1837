// The station databases' start-up step and its helpers: the logbook (work
// area 1) with its date/time and callsign indexes, and the call list (work
// area 2). StationDatabases holds the two record variables and the logbook's
// index order; the program's context object owns it beside the kit's
// Workspace, and both must stay where they are while the files are open (the
// kit keeps pointers into the records).
//
// Called by the start-up sequence (OpenStationDatabases) and by the logbook
// viewer (BuildLogIndexes and OpenLogIndexes after Pack). Every database
// failure ends the program through the kit's error report, so the results
// only matter with halt-on-error off. Main loop's thread only.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "databases/log_record.h"
#include "platform/screen.h"

namespace zol::dbase {
class Workspace;
}  // namespace zol::dbase

namespace zol::databases {

inline constexpr int kLogbookArea = 1;
inline constexpr int kCallListArea = 2;
inline constexpr int kRadiogramArea = 3;
inline constexpr std::string_view kCallListFile = "CALLLIST.DBF";

enum class LogIndexOrder { Callsign = 0, DateTime = 1 };

struct StationDatabases {
  StationDatabases() = default;
  StationDatabases(const StationDatabases&) = delete;
  StationDatabases& operator=(const StationDatabases&) = delete;

  LogRecord log;
  CallListRecord calls;
  LogIndexOrder log_index_order = LogIndexOrder::DateTime;
  // `Log Path/File` as start-up found it (default "ZUDADA"), without extension.
  std::string log_base = "ZUDADA";
  // The logbook viewer's last Find text (upper case, at most 9 characters);
  // it survives between calls of the viewer.
  std::string log_find_text;
};

// The start-up step: turns the kit's Pack question off; opens the logbook in
// work area 1 (creating it when ZUDADA.DBF, or the configured name, is
// missing), builds both indexes when the ".DTM" file is missing (writing the
// two indexing lines on `screen`), opens them with date/time in control, then
// opens the call list in work area 2 (creating it when missing). Work area 2
// stays selected. The caller clears the viewer's Edit and Add flags and its
// Find text, and tells the form toolkit that Esc ends an editing pass.
bool OpenStationDatabases(dbase::Workspace& ws, StationDatabases& db,
                          std::string_view log_path_file, platform::TextScreen& screen);

// Creates the logbook (db.log_base + ".DBF"), opens it in the current work
// area and appends one blank record.
bool CreateLogbook(dbase::Workspace& ws, StationDatabases& db);
// The same for "CALLLIST.DBF".
bool CreateCallList(dbase::Workspace& ws, StationDatabases& db);
// Builds the ".DTM" and ".CLL" indexes over work area 1 (the current one),
// each announced by its line on `screen`, and closes them again.
bool BuildLogIndexes(dbase::Workspace& ws, StationDatabases& db, platform::TextScreen& screen);
// Opens both logbook indexes in the current work area (1), date/time first,
// and makes date/time the controlling order: the logbook then stands on its
// first record in date/time order.
bool OpenLogIndexes(dbase::Workspace& ws, StationDatabases& db);

// The key makers handed to the kit (dbase::KeyMaker); they read db.log.
std::function<std::string()> DateTimeKeyMaker(StationDatabases& db);
std::function<std::string()> CallsignKeyMaker(StationDatabases& db);

}  // namespace zol::databases
