// zollog's writes to the logbook, all through the database kit so that the
// files stay as ZOL and other dBASE tools read them: the import's appends
// and the rebuild of both indexes (reindex), which first mends a data-file
// header whose record count disagrees with the file.
//
// REQUIRES of every call: the station lock is held (platform/station_lock.h)
// and the current folder is the station folder. `ws` has halt-on-error off;
// a failure is returned with the kit's error text. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "databases/station_databases.h"
#include "platform/clock.h"
#include "platform/dbase/workspace.h"
#include "platform/file_system.h"
#include "zollog/logbook_snapshot.h"

namespace zol::zollog {

// Opens the logbook in work area 1 as ZOL's start-up does: created with its
// blank first record when it is missing, both indexes built when the
// date/time index is missing, then opened.
bool OpenLogbook(dbase::Workspace& ws, databases::StationDatabases& db, std::string* error);

// Appends `records` in their order, both indexes following, and closes the
// logbook. All of them or, when a write fails, none: the logbook is left as
// it was.
// `files` is the file system `ws` works on.
bool AppendContacts(dbase::Workspace& ws, platform::FileSystem& files,
                    databases::StationDatabases& db,
                    const std::vector<databases::LogRecord>& records, std::string* error);

// Mends the data file's record count when it disagrees with what the file
// holds (HeldRecords), cuts bytes past the records that make no whole
// record, then builds both indexes afresh. `done` gets a line per change.
bool Reindex(dbase::Workspace& ws, platform::FileSystem& files, const platform::Clock& clock,
             databases::StationDatabases& db, std::vector<std::string>* done, std::string* error);

}  // namespace zol::zollog
