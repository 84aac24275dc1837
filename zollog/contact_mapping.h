// One contact between the logbook's record and an ADIF record, both ways:
//
//   CALLSIGN        CALL (blanks trimmed)
//   NAME, COMMENT   NAME, COMMENT (ASCII; with ADX also NAME_INTL and
//                   COMMENT_INTL in UTF-8 when the text is not ASCII)
//   DATE, TIME      QSO_DATE (YYYYMMDD), TIME_ON (HHMM), in UTC
//   FREQ            FREQ in MHz, trailing zeros dropped, and BAND; none at 0
//   POWER           TX_PWR; none at 0
//   MODE            MODE and SUBMODE (modes.h); a code the table does not
//                   know as APP_ZOLLOG_MODE
//   RST_OUT, RST_IN RST_SENT, RST_RCVD
//   QSL_SENT        QSLSDATE with QSL_SENT Y; none when blank
//   QSL_RCVD        QSLRDATE with QSL_RCVD Y; none when blank
//   deleted mark    APP_ZOLLOG_DELETED Y (exported only on request)
//
// Coming in, a record is rejected without a CALL, with a CALL longer than
// the field, without a real QSO_DATE or TIME_ON, or when it could not be
// read; NAME, COMMENT and the reports are cut to their fields with a
// warning; what does not fit or is not a number is not kept, with a warning.
// Other fields are not kept and are counted. Pure functions; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "databases/log_record.h"
#include "zollog/adif.h"
#include "zollog/time_basis.h"

namespace zol::zollog {

// A logbook record as zollog reads it from the file: the record as the kit
// loads it, and its three dates as stored (YYYYMMDD or eight blanks), since
// the kit's date texts give only two digits of the year.
struct Contact {
  int32_t record = 0;  // record number in the logbook, from 1
  databases::LogRecord log;
  std::string date = std::string(8, ' ');
  std::string qsl_sent = std::string(8, ' ');
  std::string qsl_rcvd = std::string(8, ' ');
};

struct ExportedContact {
  // The ADIF fields; empty when the contact is not exported.
  std::vector<AdifField> fields;
  // A blank CALLSIGN (every new logbook's first record): left out, unsaid.
  bool blank = false;
  // Not exported: it has no date or time that can be read (notes say why).
  bool refused = false;
  // For the user: why it was refused, texts that were transliterated, a
  // MODE code outside the table, a local time that does not exist.
  std::vector<std::string> notes;
};

// The ADIF record of a contact. With `adx`, texts that are not ASCII also go
// into NAME_INTL and COMMENT_INTL.
ExportedContact ExportContact(const Contact& c, const TimeBasis& basis, bool adx);

struct ImportedContact {
  bool accepted = false;
  std::string reason;  // why it was rejected
  std::vector<std::string> warnings;
  // The record to append: dates as MM/DD/YYYY, so that the kit keeps the
  // century; texts padded to their fields.
  databases::LogRecord log;
  std::string date;                   // the stored DATE as YYYYMMDD
  std::string band;                   // the band of the stored FREQ, for duplicates
  std::vector<std::string> not_kept;  // names of the fields not kept
};

ImportedContact ImportContact(const AdifRecord& r, const TimeBasis& basis);

// The time of a stored TIME text, in minutes of the day: "HH:MM" (an hour of
// one digit and blanks around it are taken too, as is "HHMM"). Nothing when
// it is no time of day.
std::optional<int> ParseStoredTime(std::string_view text);

// The key of the duplicate rule: the same CALL, date and minute, band and
// mode. `date8` is YYYYMMDD, `minute_of_day` from ParseStoredTime.
std::string DuplicateKey(std::string_view call, std::string_view date8, int minute_of_day,
                         std::string_view band, std::string_view mode);
// The key of a logbook record, or nothing when it has no usable date or
// time (such a record is never anyone's duplicate).
std::optional<std::string> DuplicateKeyOf(const Contact& c);
std::string DuplicateKeyOf(const ImportedContact& c);

// The FREQ field in units of 10 Hz (bands.h), rounded.
int64_t FreqUnits(double mhz);

}  // namespace zol::zollog
