/*
 * Describes the two record types to the database kit and builds the logbook's index keys. For each
 * type, the field table and the record variable must list the same fields in the same order with
 * matching types and widths, because one lays out the file and the other ties those positions to
 * struct members. The key makers turn a filled record into a text of fixed length that sorts as
 * the index needs.
 */
#include "databases/log_record.h"

#include "platform/cp437.h"

namespace zol::databases {

const std::vector<dbase::FieldDef>& LogbookFields() {
  // With 8 for each date and one byte for the deleted mark, the widths add up to kLogRecordLength:
  // 1 + 101 = 102.
  static const std::vector<dbase::FieldDef> kFields = {
      {"CALLSIGN", 'C', 9, 0}, {"NAME", 'C', 10, 0},    {"DATE", 'D', 0, 0},
      {"TIME", 'C', 5, 0},     {"FREQ", 'N', 10, 5},    {"POWER", 'N', 4, 0},
      {"MODE", 'C', 3, 0},     {"RST_OUT", 'C', 3, 0},  {"RST_IN", 'C', 3, 0},
      {"COMMENT", 'C', 30, 0}, {"QSL_SENT", 'D', 0, 0}, {"QSL_RCVD", 'D', 0, 0},
  };
  return kFields;
}

const std::vector<dbase::FieldDef>& CallListFields() {
  static const std::vector<dbase::FieldDef> kFields = {
      {"NAME", 'C', 10, 0}, {"ROUTING", 'C', 30, 0}, {"COMMENT", 'C', 30, 0}};
  return kFields;
}

dbase::RecordVar LogRecordVar(LogRecord& r) {
  dbase::RecordVar v(&r.Deleted);
  v.Text(&r.CALLSIGN, 9)
      .Text(&r.NAME, 10)
      .Date(&r.DATE)
      .Text(&r.TIME, 5)
      .Float(&r.FREQ)
      .Integer(&r.POWER)
      .Text(&r.MODE, 3)
      .Text(&r.RST_OUT, 3)
      .Text(&r.RST_IN, 3)
      .Text(&r.COMMENT, 30)
      .Date(&r.QSL_SENT)
      .Date(&r.QSL_RCVD);
  return v;
}

dbase::RecordVar CallListRecordVar(CallListRecord& r) {
  dbase::RecordVar v(&r.Deleted);
  v.Text(&r.NAME, 10).Text(&r.ROUTING, 30).Text(&r.COMMENT, 30);
  return v;
}

namespace {
// Positions start at 1, and 0 must not be passed. A position past the end reads as a blank, so a
// short text still gives a full-length key.
char At(const std::string& s, size_t one_based) {
  return one_based <= s.size() ? s[one_based - 1] : ' ';
}
}  // namespace

// Both are called once per record when an index is built: each fills a
// text of its final length in place.
std::string LogDateTimeKey(const LogRecord& r) {
  // Puts the year first so that text order is date order: "03/15/95" with "14:05" becomes
  // "95031514:05".
  static constexpr size_t kDatePositions[] = {7, 8, 1, 2, 4, 5};
  std::string key(kLogDateTimeKeyLength, ' ');
  for (size_t i = 0; i < 6; ++i) key[i] = At(r.DATE, kDatePositions[i]);
  for (size_t i = 0; i < 5; ++i) key[6 + i] = At(r.TIME, i + 1);
  return key;
}

std::string LogCallsignKey(const LogRecord& r) {
  std::string key(kLogCallsignKeyLength, ' ');
  for (size_t i = 0; i < key.size(); ++i) key[i] = platform::UpperCaseCp437(At(r.CALLSIGN, i + 1));
  return key;
}

}  // namespace zol::databases
