/*
 * Compares exports, imports and duplicate keys with exact expected results, mostly from tables of
 * cases. For export, Stored holds plain values, Make pads them into a Contact, and the fields,
 * notes and flags of ExportContact are compared. For import, Basic supplies the fields a record
 * must have, Rec wraps them as an AdifRecord, and the log, warnings or reason of ImportContact are
 * compared. The duplicate test joins both sides, since the defaults of Stored and Basic describe
 * the same contact.
 */
#include "zollog/contact_mapping.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zol::zollog {
namespace {

using Fields = std::vector<AdifField>;

// Brings a text to exactly w characters, as a fixed-width field holds it. resize also cuts: eleven
// characters for a field of ten lose the last one without a word.
std::string Pad(std::string s, size_t w) {
  s.resize(w, ' ');
  return s;
}

// A contact as the logbook holds it.
struct Stored {
  // The defaults alone make a contact that exports without notes, so a case sets just what it is
  // about. Call, date and time match those of Basic, which the duplicate test relies on.
  std::string call = "W1AW";
  std::string date = "19950315";
  std::string time = "14:05";
  double freq = 0;
  int32_t power = 0;
  std::string mode;
  std::string name, rst_out, rst_in, comment;
  // Eight blanks stand for no QSL date. Make copies the dates without padding, so a case must give
  // all eight characters itself.
  std::string qsl_sent = "        ", qsl_rcvd = "        ";
  bool deleted = false;
};

// Pads the texts of log to the widths of their fields. The three dates go into the Contact's own
// date texts instead, and the dates inside log are not set.
Contact Make(const Stored& s) {
  Contact c;
  c.record = 7;
  c.log.CALLSIGN = Pad(s.call, 9);
  c.log.NAME = Pad(s.name, 10);
  c.log.TIME = Pad(s.time, 5);
  c.log.FREQ = s.freq;
  c.log.POWER = s.power;
  c.log.MODE = Pad(s.mode, 3);
  c.log.RST_OUT = Pad(s.rst_out, 3);
  c.log.RST_IN = Pad(s.rst_in, 3);
  c.log.COMMENT = Pad(s.comment, 30);
  c.log.Deleted = s.deleted;
  c.date = s.date;
  c.qsl_sent = s.qsl_sent;
  c.qsl_rcvd = s.qsl_rcvd;
  return c;
}

// Each case gives the complete field list in order, so a field too many fails as surely as one
// missing or out of place.
TEST(ExportContactTest, FieldsOfTheMapping) {
  struct Case {
    const char* what;
    Stored in;
    bool adx;
    Fields fields;
    std::vector<std::string> notes;
  };
  Stored full;
  full.freq = 14.07;
  full.power = 100;
  full.mode = "RTY";
  full.name = "Bob";
  full.rst_out = "599";
  full.rst_in = "57";
  full.comment = "  tnx fer QSO  ";
  full.qsl_sent = "19950401";
  Stored asc;
  asc.mode = "ASC";
  asc.freq = 14.0;
  Stored fec;
  fec.mode = "FEC";
  fec.freq = 13.5;  // in no band: FREQ alone
  Stored usb;
  usb.mode = "usb";
  usb.qsl_rcvd = "19951231";
  Stored unknown;
  unknown.mode = "XYZ";
  Stored umlaut;
  // Code page 437 bytes: 81 hex is u with umlaut, E1 hex the sharp s. The escape in the name ends
  // at the r, which is no hex digit; a letter from a to f there would be read as part of it.
  umlaut.name = "J\x81rgen";
  umlaut.comment = "73 \xE1";
  Stored deleted;
  deleted.deleted = true;
  // Export trims the blank but keeps the lower case, giving "k1ab"; import is the side that turns
  // a call to upper case.
  deleted.call = " k1ab";
  Stored bad_qsl;
  // Eight characters, but with blanks where the zeros of 19950401 belong. A bad QSL date costs
  // just its own fields and adds a note, while a bad DATE refuses the whole contact.
  bad_qsl.qsl_sent = "1995 4 1";
  const Case cases[] = {
      {"every field",
       full,
       false,
       {{"CALL", "W1AW"},
        {"QSO_DATE", "19950315"},
        {"TIME_ON", "1405"},
        {"BAND", "20m"},
        {"FREQ", "14.07"},
        {"MODE", "RTTY"},
        {"RST_SENT", "599"},
        {"RST_RCVD", "57"},
        {"TX_PWR", "100"},
        {"NAME", "Bob"},
        {"COMMENT", "tnx fer QSO"},
        {"QSLSDATE", "19950401"},
        {"QSL_SENT", "Y"}},
       {}},
      {"a submode",
       asc,
       false,
       {{"CALL", "W1AW"},
        {"QSO_DATE", "19950315"},
        {"TIME_ON", "1405"},
        {"BAND", "20m"},
        {"FREQ", "14"},
        {"MODE", "RTTY"},
        {"SUBMODE", "ASCI"}},
       {}},
      {"AMTOR FEC, a frequency in no band",
       fec,
       false,
       {{"CALL", "W1AW"},
        {"QSO_DATE", "19950315"},
        {"TIME_ON", "1405"},
        {"FREQ", "13.5"},
        {"MODE", "TOR"},
        {"SUBMODE", "AMTORFEC"}},
       {}},
      {"a sideband in lower case, the QSL received",
       usb,
       false,
       {{"CALL", "W1AW"},
        {"QSO_DATE", "19950315"},
        {"TIME_ON", "1405"},
        {"MODE", "SSB"},
        {"SUBMODE", "USB"},
        {"QSLRDATE", "19951231"},
        {"QSL_RCVD", "Y"}},
       {}},
      {"a mode outside the table",
       unknown,
       false,
       {{"CALL", "W1AW"},
        {"QSO_DATE", "19950315"},
        {"TIME_ON", "1405"},
        {"APP_ZOLLOG_MODE", "XYZ"}},
       {"MODE \"XYZ\" is not in the table: written as APP_ZOLLOG_MODE"}},
      {"letters outside ASCII",
       umlaut,
       false,
       {{"CALL", "W1AW"},
        {"QSO_DATE", "19950315"},
        {"TIME_ON", "1405"},
        {"NAME", "Jurgen"},
        {"COMMENT", "73 ss"}},
       {"NAME \"J\u00fcrgen\" written as \"Jurgen\"",
        "COMMENT \"73 \u00df\" written as \"73 ss\""}},
      {"letters outside ASCII, in ADX",
       umlaut,
       true,
       {{"CALL", "W1AW"},
        {"QSO_DATE", "19950315"},
        {"TIME_ON", "1405"},
        {"NAME", "Jurgen"},
        {"NAME_INTL", "J\u00fcrgen"},
        {"COMMENT", "73 ss"},
        {"COMMENT_INTL", "73 \u00df"}},
       {"NAME \"J\u00fcrgen\" written as \"Jurgen\"",
        "COMMENT \"73 \u00df\" written as \"73 ss\""}},
      {"a deleted record, its call trimmed",
       deleted,
       false,
       {{"CALL", "k1ab"},
        {"QSO_DATE", "19950315"},
        {"TIME_ON", "1405"},
        {"APP_ZOLLOG_DELETED", "Y"}},
       {}},
      {"a QSL date that is no date",
       bad_qsl,
       false,
       {{"CALL", "W1AW"}, {"QSO_DATE", "19950315"}, {"TIME_ON", "1405"}},
       {"QSL_SENT \"1995 4 1\" is not a date: not written"}},
  };
  for (const Case& c : cases) {
    const ExportedContact e = ExportContact(Make(c.in), TimeBasis::StoredUtc(), c.adx);
    EXPECT_FALSE(e.blank) << c.what;
    EXPECT_FALSE(e.refused) << c.what;
    EXPECT_EQ(e.fields, c.fields) << c.what;
    EXPECT_EQ(e.notes, c.notes) << c.what;
  }
}

TEST(ExportContactTest, BlankCallsLeftOutAndUnreadableTimesRefused) {
  Stored blank;
  blank.call = "";
  const ExportedContact b = ExportContact(Make(blank), TimeBasis::StoredUtc(), false);
  EXPECT_TRUE(b.blank);
  EXPECT_TRUE(b.fields.empty());
  EXPECT_TRUE(b.notes.empty());

  struct Case {
    std::string date, time;
    std::vector<std::string> notes;
  };
  // Blank and unreadable fields have different notes. 19950230 has the right form but names no
  // real day. In the last case both notes are expected, so a missing date must not stop the look
  // at the time.
  const Case cases[] = {
      {"        ", "14:05", {"no DATE"}},
      {"1995 315", "14:05", {"DATE \"1995 315\" is not a date"}},
      {"19950230", "14:05", {"DATE \"19950230\" is not a date"}},
      {"19950315", "     ", {"no TIME"}},
      {"19950315", "25:00", {"TIME \"25:00\" is not a time of day"}},
      {"19950315", "14.05", {"TIME \"14.05\" is not a time of day"}},
      {"        ", "1:5  ", {"no DATE", "TIME \"1:5  \" is not a time of day"}},
  };
  for (const Case& c : cases) {
    Stored s;
    s.date = c.date;
    s.time = c.time;
    const ExportedContact e = ExportContact(Make(s), TimeBasis::StoredUtc(), false);
    EXPECT_TRUE(e.refused) << c.date << " " << c.time;
    EXPECT_TRUE(e.fields.empty());
    EXPECT_EQ(e.notes, c.notes) << c.date << " " << c.time;
  }
}

// The offset is how far the stored time is ahead of UTC, so export subtracts it: 01:15 on 1
// January 2024 at +2 becomes 23:15 on 31 December 2023. At +1, 0:30 on 1 March 2024 lands on 29
// February, as 2024 is a leap year.
TEST(ExportContactTest, TimesGoOutInUtcWithTheDateFollowing) {
  struct Case {
    std::string date, time;
    int hours;
    const char* qso_date;
    const char* time_on;
  };
  const Case cases[] = {
      {"20240101", "01:15", 2, "20231231", "2315"}, {"20231231", "23:15", -2, "20240101", "0115"},
      {"20240301", "0:30", 1, "20240229", "2330"},  {"20240301", " 9:05", 0, "20240301", "0905"},
      {"20240301", "0905", 0, "20240301", "0905"},
  };
  for (const Case& c : cases) {
    Stored s;
    s.date = c.date;
    s.time = c.time;
    const ExportedContact e = ExportContact(Make(s), TimeBasis::UtcOffset(c.hours), false);
    // Ends the test before the indexing below could run past the end. Positions 1 and 2 are
    // QSO_DATE and TIME_ON because CALL is written first.
    ASSERT_GE(e.fields.size(), 3u);
    EXPECT_EQ(e.fields[1].value, c.qso_date) << c.date << " " << c.time;
    EXPECT_EQ(e.fields[2].value, c.time_on) << c.date << " " << c.time;
  }
}

// Wraps fields as a record that was read. The fault text stays at its default, so the record
// counts as readable; number and offset are arbitrary, and no expectation here looks at them.
AdifRecord Rec(Fields f) {
  AdifRecord r;
  r.number = 3;
  r.offset = 120;
  r.fields = std::move(f);
  return r;
}

// The three fields without which a record is rejected, then more after them. Nothing is replaced:
// a TIME_ON in more makes the record hold two, and the duplicate test expects the later one to
// count.
Fields Basic(Fields more = {}) {
  Fields f = {{"CALL", "W1AW"}, {"QSO_DATE", "19950315"}, {"TIME_ON", "1405"}};
  f.insert(f.end(), more.begin(), more.end());
  return f;
}

// 20230229 fails since 2023 has no 29 February, 19291231 is one day too early, and "140575" has 75
// seconds. The last case expects all three faults in one reason, joined by semicolons.
TEST(ImportContactTest, RejectedRecordsSayWhy) {
  struct Case {
    Fields fields;
    std::string reason;
  };
  const Case cases[] = {
      {{{"QSO_DATE", "19950315"}, {"TIME_ON", "1405"}}, "no CALL"},
      {{{"CALL", "   "}, {"QSO_DATE", "19950315"}, {"TIME_ON", "1405"}}, "no CALL"},
      {{{"CALL", "DL1ABCDEFG"}, {"QSO_DATE", "19950315"}, {"TIME_ON", "1405"}},
       "CALL \"DL1ABCDEFG\" is longer than 9 characters"},
      {{{"CALL", "W1AW"}, {"TIME_ON", "1405"}}, "no QSO_DATE"},
      {{{"CALL", "W1AW"}, {"QSO_DATE", "20230229"}, {"TIME_ON", "1405"}},
       "QSO_DATE \"20230229\" is not a date (YYYYMMDD, from 1930)"},
      {{{"CALL", "W1AW"}, {"QSO_DATE", "19291231"}, {"TIME_ON", "1405"}},
       "QSO_DATE \"19291231\" is not a date (YYYYMMDD, from 1930)"},
      {{{"CALL", "W1AW"}, {"QSO_DATE", "1995-03-15"}, {"TIME_ON", "1405"}},
       "QSO_DATE \"1995-03-15\" is not a date (YYYYMMDD, from 1930)"},
      {{{"CALL", "W1AW"}, {"QSO_DATE", "19950315"}}, "no TIME_ON"},
      {{{"CALL", "W1AW"}, {"QSO_DATE", "19950315"}, {"TIME_ON", "2460"}},
       "TIME_ON \"2460\" is not a time (HHMM or HHMMSS)"},
      {{{"CALL", "W1AW"}, {"QSO_DATE", "19950315"}, {"TIME_ON", "14"}},
       "TIME_ON \"14\" is not a time (HHMM or HHMMSS)"},
      {{{"CALL", "W1AW"}, {"QSO_DATE", "19950315"}, {"TIME_ON", "140575"}},
       "TIME_ON \"140575\" is not a time (HHMM or HHMMSS)"},
      {{{"CALL", "DL1ABCDEFG"}, {"TIME_ON", "1405\r"}},
       "CALL \"DL1ABCDEFG\" is longer than 9 characters; no QSO_DATE; "
       "TIME_ON \"1405\\x0D\" is not a time (HHMM or HHMMSS)"},
  };
  for (const Case& c : cases) {
    const ImportedContact i = ImportContact(Rec(c.fields), TimeBasis::StoredUtc());
    EXPECT_FALSE(i.accepted) << c.reason;
    EXPECT_EQ(i.reason, c.reason);
    EXPECT_TRUE(i.warnings.empty()) << c.reason;
  }
  // 23:00 UTC on 31 December 9999 is 01:00 on 1 January 10000 in a logbook two hours ahead, a year
  // that YYYYMMDD cannot hold. The date is valid as given and fails only after the shift.
  const ImportedContact late =
      ImportContact(Rec({{"CALL", "W1AW"}, {"QSO_DATE", "99991231"}, {"TIME_ON", "2300"}}),
                    TimeBasis::UtcOffset(2));
  EXPECT_FALSE(late.accepted);
  EXPECT_EQ(late.reason, "QSO_DATE \"99991231\" lies past the year 9999");
  AdifRecord faulty = Rec(Basic());
  faulty.fault = "no <EOR> at the end of the file";
  const ImportedContact i = ImportContact(faulty, TimeBasis::StoredUtc());
  EXPECT_FALSE(i.accepted);
  EXPECT_EQ(i.reason, "no <EOR> at the end of the file");
}

// The seconds are dropped, not rounded: 23:15:59 counts as 23:15 and becomes 01:15 on the next
// day. The QSL dates have no time of day, so the shift leaves them alone.
TEST(ImportContactTest, AcceptedRecordsBecomeLogbookRecords) {
  const ImportedContact i = ImportContact(Rec({{"CALL", "dl1abc"},
                                               {"QSO_DATE", "20231231"},
                                               {"TIME_ON", "231559"},
                                               {"FREQ", "14.0701234"},
                                               {"BAND", "20M"},
                                               {"MODE", "RTTY"},
                                               {"SUBMODE", "ASCI"},
                                               {"TX_PWR", "100"},
                                               {"RST_SENT", "599"},
                                               {"RST_RCVD", "57"},
                                               {"NAME", "Hans"},
                                               {"COMMENT", "tnx"},
                                               {"QSLSDATE", "20240110"},
                                               {"QSL_SENT", "Y"},
                                               {"QSLRDATE", "20240201"},
                                               {"QSL_RCVD", "Y"},
                                               {"GRIDSQUARE", "JO31"},
                                               {"TIME_OFF", "2320"},
                                               {"GRIDSQUARE", "JO32"}}),
                                          TimeBasis::UtcOffset(2));
  ASSERT_TRUE(i.accepted) << i.reason;
  EXPECT_TRUE(i.warnings.empty());
  const databases::LogRecord& r = i.log;
  EXPECT_EQ(r.CALLSIGN, "DL1ABC   ");
  EXPECT_EQ(r.DATE, "01/01/2024");  // the stored time is two hours ahead of UTC
  EXPECT_EQ(r.TIME, "01:15");
  EXPECT_EQ(i.date, "20240101");
  // Stored in steps of 10 Hz, five decimals of a MHz, so 14.0701234 becomes 14.07012.
  EXPECT_DOUBLE_EQ(r.FREQ, 14.07012);
  EXPECT_EQ(i.band, "20m");
  EXPECT_EQ(r.MODE, "ASC");
  EXPECT_EQ(r.POWER, 100);
  EXPECT_EQ(r.RST_OUT, "599");
  EXPECT_EQ(r.RST_IN, "57 ");
  EXPECT_EQ(r.NAME, "Hans      ");
  EXPECT_EQ(r.COMMENT, Pad("tnx", 30));
  EXPECT_EQ(r.QSL_SENT, "01/10/2024");
  EXPECT_EQ(r.QSL_RCVD, "02/01/2024");
  EXPECT_FALSE(r.Deleted);
  // GRIDSQUARE comes twice in the record but is listed once, at its first place. BAND is not
  // listed, since the stored FREQ accounts for it.
  EXPECT_EQ(i.not_kept, (std::vector<std::string>{"GRIDSQUARE", "TIME_OFF"}));
}

// None of these faults rejects the record. The expected warnings are empty where nothing worth
// telling is lost, as with QSL_RCVD N.
TEST(ImportContactTest, WhatDoesNotFitIsCutOrLeftOutWithAWarning) {
  struct Case {
    Fields more;
    std::vector<std::string> warnings;
  };
  const Case cases[] = {
      {{{"NAME", "Christopher"}}, {"NAME \"Christopher\" cut to 10 characters"}},
      {{{"COMMENT", std::string(31, 'x')}},
       {"COMMENT \"" + std::string(31, 'x') + "\" cut to 30 characters"}},
      {{{"RST_SENT", "599 9"}, {"RST_RCVD", "5NN"}}, {"RST_SENT \"599 9\" cut to 3 characters"}},
      {{{"FREQ", "14,070"}}, {"FREQ \"14,070\" is not a number: not kept"}},
      {{{"FREQ", "10368.1"}},
       {"FREQ \"10368.1\" does not fit the logbook (above 0, below 10000 MHz): not kept"}},
      {{{"FREQ", "-7"}},
       {"FREQ \"-7\" does not fit the logbook (above 0, below 10000 MHz): not kept"}},
      {{{"BAND", "20m"}}, {"BAND \"20m\" without a FREQ: not kept"}},
      {{{"TX_PWR", "2.5"}}, {"TX_PWR \"2.5\" kept as 3"}},
      {{{"TX_PWR", "20000"}}, {"TX_PWR \"20000\" does not fit the logbook (0 to 9999): not kept"}},
      {{{"TX_PWR", "5W"}}, {"TX_PWR \"5W\" is not a number: not kept"}},
      {{{"QSLSDATE", "2024011"}}, {"QSLSDATE \"2024011\" is not a date: not kept"}},
      {{{"QSL_RCVD", "Y"}}, {"QSL_RCVD Y without QSLRDATE: not kept"}},
      {{{"QSL_RCVD", "N"}}, {}},
      {{{"MODE", "PSK"}, {"SUBMODE", "PSK31"}}, {"SUBMODE PSK31 not kept"}},
      {{{"MODE", "OLIVIA"}}, {"MODE OLIVIA kept as OLI"}},
      {{{"APP_ZOLLOG_MODE", "XYZW"}}, {"APP_ZOLLOG_MODE \"XYZW\" cut to 3 characters"}},
      {{{"NAME", "J\xC3\xBCrgen"}}, {"NAME is not ASCII: read as UTF-8"}},
      {{{"NAME", "J\xFCrgen"}}, {"NAME is not ASCII: read as Latin-1"}},
      {{{"COMMENT", "line 1\r\nline 2"}}, {"COMMENT holds control characters: stored as blanks"}},
      {{{"NAME", "Jurgen"}, {"NAME_INTL", "J\xC3\xBCrgen"}}, {}},
      {{{"NAME", "Tokyo"}, {"NAME_INTL", "\xE6\x9D\xB1\xE4\xBA\xAC"}},
       {"NAME_INTL has characters outside code page 437: NAME kept instead"}},
      {{{"NAME_INTL", "\xE6\x9D\xB1\xE4\xBA\xAC"}},
       {"NAME_INTL 2 characters outside code page 437 stored as ?"}},
  };
  for (const Case& c : cases) {
    const ImportedContact i = ImportContact(Rec(Basic(c.more)), TimeBasis::StoredUtc());
    ASSERT_TRUE(i.accepted) << c.more[0].name << ": " << i.reason;
    EXPECT_EQ(i.warnings, c.warnings) << c.more[0].name;
  }
  // And what was kept of them.
  auto import = [](Fields more) {
    return ImportContact(Rec(Basic(std::move(more))), TimeBasis::StoredUtc()).log;
  };
  EXPECT_EQ(import({{"NAME", "Christopher"}}).NAME, "Christophe");
  EXPECT_EQ(import({{"RST_SENT", "599 9"}}).RST_OUT, "599");
  EXPECT_EQ(import({{"FREQ", "10368.1"}}).FREQ, 0);
  EXPECT_EQ(import({{"TX_PWR", "2.5"}}).POWER, 3);
  EXPECT_EQ(import({{"TX_PWR", "20000"}}).POWER, 0);
  EXPECT_EQ(import({{"MODE", "OLIVIA"}}).MODE, "OLI");
  // APP_ZOLLOG_MODE wins over the CW in MODE, and its lower-case code is stored in upper case.
  EXPECT_EQ(import({{"APP_ZOLLOG_MODE", "xyz"}, {"MODE", "CW"}}).MODE, "XYZ");
  // Two UTF-8 bytes become one byte of code page 437, so the name has six characters and needs
  // four blanks.
  EXPECT_EQ(import({{"NAME", "J\xC3\xBCrgen"}}).NAME, "J\x81rgen    ");
  EXPECT_EQ(import({{"NAME", "Tokyo"}, {"NAME_INTL", "\xE6\x9D\xB1\xE4\xBA\xAC"}}).NAME,
            "Tokyo     ");
  // One question mark per character, not per byte: the six UTF-8 bytes are two characters. Here
  // there is no NAME to fall back on.
  EXPECT_EQ(import({{"NAME_INTL", "\xE6\x9D\xB1\xE4\xBA\xAC"}}).NAME, "??        ");
  EXPECT_EQ(import({{"COMMENT", "line 1\r\nline 2"}}).COMMENT, Pad("line 1  line 2", 30));
  EXPECT_TRUE(import({{"APP_ZOLLOG_DELETED", "Y"}}).Deleted);
  EXPECT_EQ(import({{"MODE", "TOR"}}).MODE, "AMT");
  EXPECT_EQ(import({}).MODE, "   ");
}

// Compares the key of a logbook record with keys of imported ones. The frequency counts only
// through its band: 14.07 and 14.2 MHz both give 20m and so the same key.
TEST(DuplicateKeyTest, SameCallDateMinuteBandAndModeOnly) {
  Stored s;
  s.freq = 14.07;
  s.mode = "CW";
  const std::optional<std::string> logbook = DuplicateKeyOf(Make(s));
  ASSERT_TRUE(logbook);
  auto key_of = [](Fields more) {
    return DuplicateKeyOf(ImportContact(Rec(Basic(std::move(more))), TimeBasis::StoredUtc()));
  };
  EXPECT_EQ(key_of({{"FREQ", "14.2"}, {"MODE", "CW"}}), *logbook);  // the same band
  EXPECT_EQ(key_of({{"FREQ", "14.07"}, {"MODE", "cw"}, {"CALL", "w1aw"}}), *logbook);
  EXPECT_NE(key_of({{"FREQ", "7.03"}, {"MODE", "CW"}}), *logbook);     // another band
  EXPECT_NE(key_of({{"FREQ", "14.07"}, {"MODE", "RTTY"}}), *logbook);  // another mode
  // Basic already holds TIME_ON 1405, so the keys differ only if the later 1406 is the one used.
  // The QSO_DATE case below rests on the same rule.
  EXPECT_NE(key_of({{"FREQ", "14.07"}, {"MODE", "CW"}, {"TIME_ON", "1406"}}), *logbook);
  EXPECT_NE(key_of({{"FREQ", "14.07"}, {"MODE", "CW"}, {"QSO_DATE", "19950316"}}), *logbook);
  EXPECT_EQ(key_of({{"FREQ", "14.07"}, {"MODE", "CW"}, {"TIME_ON", "140559"}}), *logbook);
  // Without digits the text is no time of day, so the record has no key and cannot match anything.
  s.time = "  :  ";
  EXPECT_FALSE(DuplicateKeyOf(Make(s)));
}

}  // namespace
}  // namespace zol::zollog
