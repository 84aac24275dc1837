// The logbook's record (work area 1) and the call list's record (work area
// 2): their field tables for CreateDbf, their record variables for USE, and
// the two key makers of the logbook's indexes. Used by station_databases.h
// and by the logbook viewer and the call list table. Main loop's thread only.
#pragma once

#include <string>
#include <vector>

#include "platform/dbase/dbf_format.h"
#include "platform/dbase/record_var.h"

namespace zol::databases {

// One contact. Texts hold their field's full width, trailing blanks kept;
// dates are date texts MM/DD/YY ("  /  /  " when empty).
struct LogRecord {
  bool Deleted = false;
  std::string CALLSIGN = std::string(9, ' ');
  std::string NAME = std::string(10, ' ');
  std::string DATE = "  /  /  ";
  std::string TIME = std::string(5, ' ');
  double FREQ = 0;
  int32_t POWER = 0;
  std::string MODE = std::string(3, ' ');
  std::string RST_OUT = std::string(3, ' ');
  std::string RST_IN = std::string(3, ' ');
  std::string COMMENT = std::string(30, ' ');
  std::string QSL_SENT = "  /  /  ";
  std::string QSL_RCVD = "  /  /  ";
};

// One station often called in PACKET mode, with its connect path.
struct CallListRecord {
  bool Deleted = false;
  std::string NAME = std::string(10, ' ');
  std::string ROUTING = std::string(30, ' ');
  std::string COMMENT = std::string(30, ' ');
};

inline constexpr int kLogRecordLength = 102;
inline constexpr int kCallListRecordLength = 71;
inline constexpr int kLogDateTimeKeyLength = 11;
inline constexpr int kLogCallsignKeyLength = 9;

// The field tables, in file order (D widths left 0: the kit stores 8).
const std::vector<dbase::FieldDef>& LogbookFields();
const std::vector<dbase::FieldDef>& CallListFields();

// The record variables the kit fills and reads; `rec` must outlive their use.
dbase::RecordVar LogRecordVar(LogRecord& rec);
dbase::RecordVar CallListRecordVar(CallListRecord& rec);

// DATE characters 7, 8, 1, 2, 4, 5 and the 5 characters of TIME: YYMMDD
// followed by HH:MM (11 characters; a blank date gives six blanks).
std::string LogDateTimeKey(const LogRecord& rec);
// CALLSIGN's 9 characters, blanks included, in capitals (a-z and the
// code-page-437 accented letters that have capitals).
std::string LogCallsignKey(const LogRecord& rec);

}  // namespace zol::databases
