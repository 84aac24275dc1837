/*
 * Brings the logbook and the call list into a usable state, creating what is missing on the way.
 * OpenStationDatabases fixes the base name first, since the helpers build the logbook's file names
 * from db.log_base; the data file must then be in use before its indexes are built or opened. Each
 * step returns false at once on failure, leaving the later ones undone.
 */
#include "databases/station_databases.h"

#include "platform/dbase/workspace.h"
#include "platform/dos_path.h"

namespace zol::databases {

// The lambda holds a reference to db, so a key is made from whatever db.log contains when it is
// called, and db must outlive it.
dbase::KeyMaker DateTimeKeyMaker(StationDatabases& db) {
  return [&db] { return LogDateTimeKey(db.log); };
}

dbase::KeyMaker CallsignKeyMaker(StationDatabases& db) {
  return [&db] { return LogCallsignKey(db.log); };
}

bool CreateLogbook(dbase::Workspace& ws, StationDatabases& db) {
  const std::string name = db.log_base + ".DBF";
  // ClearRecord comes before Append so that the first record is blank, not whatever db.log last
  // held.
  return ws.CreateDbf(name, LogbookFields()) && ws.USE(name, LogRecordVar(db.log)) &&
         ws.ClearRecord() && ws.Append();
}

bool CreateCallList(dbase::Workspace& ws, StationDatabases& db) {
  return ws.CreateDbf(kCallListFile, CallListFields()) &&
         ws.USE(kCallListFile, CallListRecordVar(db.calls)) && ws.ClearRecord() && ws.Append();
}

bool BuildLogIndexes(dbase::Workspace& ws, StationDatabases& db, platform::TextScreen& screen) {
  // The texts name ZUDADA whatever the logbook is called.
  screen.WriteLn("Indexing ZUDADA on date/time ...");
  if (!ws.Index_On(db.log_base + ".DTM", DateTimeKeyMaker(db))) return false;
  // Closed here and again after the second build, so none is left open and OpenLogIndexes must
  // follow.
  ws.CloseIndexes();
  screen.WriteLn("Indexing ZUDADA on callsign ...");
  if (!ws.Index_On(db.log_base + ".CLL", CallsignKeyMaker(db))) return false;
  ws.CloseIndexes();
  return true;
}

bool OpenLogIndexes(dbase::Workspace& ws, StationDatabases& db) {
  // The slot numbers matter: SET_ORDER_TO(1) picks date/time and SET_ORDER_TO(2) callsign. The key
  // makers must be the ones used for building.
  if (!ws.SET_INDEX_TO(1, db.log_base + ".DTM", DateTimeKeyMaker(db))) return false;
  if (!ws.SET_INDEX_TO(2, db.log_base + ".CLL", CallsignKeyMaker(db))) return false;
  db.log_index_order = LogIndexOrder::DateTime;
  return ws.SET_ORDER_TO(1);
}

bool OpenStationDatabases(dbase::Workspace& ws, StationDatabases& db,
                          std::string_view log_path_file, platform::TextScreen& screen) {
  ws.SetPackQuestion(false);
  // A folder may be part of the name: "logs\MYLOG" gives "logs\MYLOG.DBF", ".DTM" and ".CLL".
  db.log_base = log_path_file.empty() ? std::string("ZUDADA") : std::string(log_path_file);

  if (!ws.Select(kLogbookArea)) return false;
  const std::string log_name = db.log_base + ".DBF";
  if (platform::DosFileExists(ws.Files(), log_name)) {
    if (!ws.USE(log_name, LogRecordVar(db.log))) return false;
  } else if (!CreateLogbook(ws, db)) {
    return false;
  }
  // Only the date/time index is looked for: with it present the callsign
  // index must be there too, and opening it reports when it is not.
  if (!platform::DosFileExists(ws.Files(), db.log_base + ".DTM") &&
      !BuildLogIndexes(ws, db, screen)) {
    return false;
  }
  if (!ws.Select(kLogbookArea) || !OpenLogIndexes(ws, db)) return false;

  if (!ws.Select(kCallListArea)) return false;
  if (platform::DosFileExists(ws.Files(), kCallListFile)) {
    return ws.USE(kCallListFile, CallListRecordVar(db.calls));
  }
  return CreateCallList(ws, db);
}

}  // namespace zol::databases
