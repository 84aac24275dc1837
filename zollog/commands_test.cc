// zollog's commands run in this process on real station folders: the
// fixture's import report, the round trip, duplicates, the lock, check and
// reindex, the command line's errors.
#include "zollog/commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "config/config_file.h"
#include "databases/station_databases.h"
#include "fakes/fake_clock.h"
#include "fakes/faulty_file_system.h"
#include "fakes/real_files.h"
#include "fakes/temp_folder.h"
#include "fakes/throwing_halt.h"
#include "platform/command_line.h"
#include "platform/dbase/workspace.h"
#include "platform/file_system.h"
#include "platform/screen.h"
#include "platform/station_lock.h"
#include "zollog/logbook_snapshot.h"

namespace zol::zollog {
namespace {

namespace fs = std::filesystem;

// 2026-12-20 12:00:00 UTC.
constexpr int64_t kNow = 1797768000;

// A file that can't be read comes back as an empty string, the same as an empty one, so a
// comparison of two missing files passes. Tests that depend on a file being there check its
// existence or its decoded records as well.
std::string ReadBytes(const fs::path& p) { return zol::testing::FileText(p).value_or(""); }

void WriteBytes(const fs::path& p, const std::string& bytes) { zol::testing::PutFile(p, bytes); }

// ZOLLOG_TESTDATA is a string macro from the build that names the folder with the fixture and its
// expected outputs.
fs::path TestData(const char* name) { return fs::path(ZOLLOG_TESTDATA) / name; }

// What follows the header of an ADI text, or the records of an ADX one.
std::string RecordSection(const std::string& text) {
  // The mark and its CR LF are dropped, so the result starts at the first record and can be
  // compared with an expected file that has no header. Text without either mark gets a prefix
  // instead, which then shows in the failed comparison.
  for (const char* mark : {"<EOH>\r\n", "<RECORDS>\r\n"}) {
    const size_t at = text.find(mark);
    if (at != std::string::npos) return text.substr(at + std::string(mark).size());
  }
  return "(no header) " + text;
}

// What one run leaves behind. The status starts at -1, which is none of the exit codes 0 to 3, so
// an outcome that was not filled in can't pass for a real one.
struct Outcome {
  int status = -1;
  std::string out, err;
};

// Each test works below dir_, its own temporary folder, with zollog called as a function rather
// than started as a program. The current folder and the environment are therefore shared with the
// test itself, and whatever a run changes there has to be put back.
class ZollogTest : public testing::InTempFolderTest {
 protected:
  // Runs zollog with `args` as its main does (a usage error's text in
  // `err`, nothing else done); the current folder is put back afterwards.
  Outcome Zollog(std::vector<std::string> args) {
    // argv holds pointers into the strings of `args`, so `args` must stay alive and unchanged
    // until parsing and ReadOptions are done. The program name takes slot 0, as in a real argv.
    std::vector<const char*> argv = {"zollog"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    const platform::CommandLineResult cmd = platform::ParseCommandLine(
        CommandLineOptions(), static_cast<int>(argv.size()), argv.data(), true);
    // The steps below stop at the first error: parsing, then ReadOptions, then entering the
    // station folder. The command itself runs only after all three succeed.
    Outcome o;
    Options options;
    std::string error = cmd.error;
    // This has to come before the station folder is entered: a relative name such as "fixture.adi"
    // is resolved against the folder the test stands in, not against the station.
    if (error.empty()) error = ReadOptions(cmd.line, &options);
    if (!error.empty()) {
      o.status = kExitUsage;
      o.err = error;
      return o;
    }
    const fs::path keep = fs::current_path();
    // A non-empty return is the error text. It is reported with the same status as a usage error,
    // which is how the "nowhere" case of the command line test ends.
    if (std::string where =
            platform::EnterStationFolder(cmd.line, platform::CreateOption::kOffered);
        !where.empty()) {
      o.status = kExitUsage;
      o.err = where;
      return o;
    }
    // Environment keeps references to these streams, the clock and the file system, so they are
    // declared before it and outlive the RunCommand call. The time is the constant kNow, which
    // makes the export's time stamp predictable.
    std::ostringstream out, err;
    testing::FakeClock clock;
    platform::PosixFileSystem real_files;
    Environment env{out, err, clock, files_ ? *files_ : real_files, kNow};
    o.status = RunCommand(options, env);
    fs::current_path(keep);
    o.out = out.str();
    o.err = err.str();
    return o;
  }
  // Runs zollog on a given station by putting --station in front of the command, so the test need
  // not change folders. `station` may be absolute, as the paths made by Station are.
  Outcome In(const fs::path& station, std::vector<std::string> args) {
    args.insert(args.begin(), {"--station", station.string()});
    return Zollog(std::move(args));
  }
  // Creating a folder that already exists is not an error here, so asking twice for one name gives
  // the same station with its files kept.
  fs::path Station(const char* name) {
    const fs::path p = dir_ / name;
    fs::create_directories(p);
    return p;
  }
  // A station holding the fixture's 17 contacts after ZOL's blank record.
  fs::path FixtureStation(const char* name = "a") {
    const fs::path s = Station(name);
    const Outcome o = In(s, {"import", TestData("fixture.adi").string(), "--utc-offset=+2"});
    // Status 1 is the expected result: the fixture has 21 records, of which 17 are added, 3 are
    // rejected and 1 is a duplicate. EXPECT is used because ASSERT can't be used in a function
    // that returns a value.
    EXPECT_EQ(o.status, kExitRejected) << o.err;
    return s;
  }
  // The files zollog works through; the real ones when not set.
  platform::FileSystem* files_ = nullptr;

  // Decodes the data file's bytes directly, without the indexes. The result includes the blank
  // first record and records marked deleted, so record n is element n - 1. If decoding fails the
  // test is marked failed and an empty list is returned, so callers should check the size before
  // they index into it.
  std::vector<Contact> Contacts(const fs::path& station, const char* dbf = "ZUDADA.DBF") {
    std::string why;
    std::optional<DecodedLogbook> d = DecodeLogbook(ReadBytes(station / dbf), &why);
    EXPECT_TRUE(d) << why;
    return d ? d->contacts : std::vector<Contact>{};
  }
};

TEST_F(ZollogTest, TheFixtureGivesExactlyTheExpectedAcceptsRejectsAndWarnings) {
  fs::copy_file(TestData("fixture.adi"), dir_ / "fixture.adi");
  // The relative file name and the missing --station make this run use the current folder, which
  // is dir_, both for the input and as the station.
  const Outcome o = Zollog({"import", "fixture.adi", "--utc-offset=+2"});
  EXPECT_EQ(o.status, kExitRejected) << o.err;
  EXPECT_EQ(o.out, ReadBytes(TestData("fixture_import.txt")));
  EXPECT_EQ(o.err, "");

  // ZOL's blank first record, then the contacts in the file's order, with
  // the logbook's time two hours ahead of UTC.
  const std::vector<Contact> c = Contacts(dir_);
  // 17 contacts plus the blank record. This is an ASSERT because the lines below index up to c[17]
  // and would read past the end of a shorter list.
  ASSERT_EQ(c.size(), 18u);
  EXPECT_EQ(c[0].log.CALLSIGN, "         ");
  struct Want {
    size_t record;
    const char* call;
    const char* date;
    const char* time;
    const char* mode;
  };
  // With --utc-offset=+2 the stored time is UTC plus two hours, and the date moves along with it.
  // SM5ABC at 01:30 on 16 January comes from 23:30 UTC on the 15th, and ON4AB at 01:15 on 1
  // January 2024 from 23:15 UTC on 31 December 2023. The strings include the blanks that pad the
  // fields.
  const Want want[] = {
      {2, "W1AW     ", "20240110", "14:00", "CW "},  {3, "DL1AB    ", "20240110", "15:00", "RTY"},
      {4, "G3XYZ    ", "20240111", "10:00", "ASC"},  {5, "PA3AB    ", "20240111", "11:00", "AMT"},
      {6, "OH2AB    ", "20240111", "11:15", "FEC"},  {7, "N0CALL   ", "20240112", "20:00", "PKT"},
      {8, "VK2AB    ", "20240112", "22:00", "SSB"},  {9, "K1AB     ", "20240113", "12:00", "USB"},
      {10, "F5ABC    ", "20240113", "13:00", "LSB"}, {11, "I2ABC    ", "20240114", "12:00", "FM "},
      {12, "EA3AB    ", "20240114", "13:00", "AM "}, {13, "JA1AB    ", "20240114", "14:00", "OLI"},
      {14, "SM5ABC   ", "20240116", "01:30", "CW "},  // past midnight
      {15, "ON4AB    ", "20240101", "01:15", "CW "},  // into the new year
      {16, "HB9AB    ", "20240116", "09:00", "CW "}, {17, "DK2AB    ", "20240117", "17:00", "CW "},
      {18, "W2ABC    ", "20240117", "18:00", "CW "},
  };
  for (const Want& w : want) {
    // Record numbers count from 1, elements of the vector from 0.
    const Contact& x = c[w.record - 1];
    EXPECT_EQ(x.log.CALLSIGN, w.call) << w.record;
    EXPECT_EQ(x.date, w.date) << w.record;
    EXPECT_EQ(x.log.TIME, w.time) << w.record;
    EXPECT_EQ(x.log.MODE, w.mode) << w.record;
  }
  // The indexes here are one less than the record numbers in the table: c[6] is N0CALL, c[1] is
  // W1AW, c[15] is HB9AB, c[16] is DK2AB and c[17] is W2ABC.
  EXPECT_DOUBLE_EQ(c[6].log.FREQ, 145.01);
  EXPECT_EQ(c[1].log.POWER, 100);
  EXPECT_EQ(c[1].log.RST_OUT, "599");
  EXPECT_EQ(c[15].qsl_sent, "20240120");
  EXPECT_EQ(c[15].qsl_rcvd, "20240205");
  // NAME is 10 bytes wide, so the six letters are followed by four blanks. The hex escape ends at
  // the "r", which is not a hex digit.
  EXPECT_EQ(c[16].log.NAME, "J\x81rgen    ");  // u-umlaut in code page 437
  EXPECT_EQ(c[17].log.NAME, "Christophe");
  EXPECT_EQ(c[17].log.COMMENT, "met at the hamfest, thanks for");

  // Exporting with the offset used for the import takes the two hours off again. The blank record
  // is left out, so 18 records give 17 contacts. The two warnings go to `err` and leave the status
  // at 0, since every contact was still written.
  const Outcome e = Zollog({"export", "--utc-offset=+2"});
  EXPECT_EQ(e.status, kExitDone) << e.err;
  EXPECT_EQ(RecordSection(e.out), ReadBytes(TestData("fixture_export.adi")));
  EXPECT_EQ(e.err,
            "zollog: record 13 (JA1AB): MODE \"OLI\" is not in the table: written as "
            "APP_ZOLLOG_MODE\n"
            "zollog: record 17 (DK2AB): NAME \"J\u00fcrgen\" written as \"Jurgen\"\n"
            "zollog: 17 contacts exported\n");
  // The comparison stops at the creation stamp, which is checked on its own below. The length in
  // the PROGRAMVERSION tag is computed from ZOL_VERSION, so the test holds when the version
  // changes.
  EXPECT_EQ(e.out.substr(0, e.out.find("<CREATED")),
            "ZOL logbook ZUDADA.DBF, 17 contacts; times from UTC = stored - 2 h\r\n"
            "<ADIF_VER:5>3.1.4\r\n<PROGRAMID:6>zollog\r\n<PROGRAMVERSION:" +
                std::to_string(std::string(ZOL_VERSION).size()) + ">" ZOL_VERSION "\r\n");
  // kNow written as date, blank and time: 8 + 1 + 6 characters, which gives the 15 in the tag.
  EXPECT_NE(e.out.find("<CREATED_TIMESTAMP:15>20261220 120000\r\n<EOH>\r\n"), std::string::npos);

  const Outcome check = Zollog({"check"});
  EXPECT_EQ(check.status, kExitDone) << check.out;
}

TEST_F(ZollogTest, ExportImportExportGivesIdenticalRecordSections) {
  const fs::path a = FixtureStation("a");
  // One record marked deleted, one contact in summer time, one on the day
  // daylight saving ends.
  {
    std::string dbf = ReadBytes(a / "ZUDADA.DBF");
    // Bytes 8 and 9 of a DBF file hold the header's length, low byte first. The casts to uint8_t
    // matter where char is signed: a byte of 80 hex or more would otherwise turn negative and
    // spoil the sum.
    const size_t header = static_cast<uint8_t>(dbf[8]) | (static_cast<uint8_t>(dbf[9]) << 8);
    // Records are 102 bytes long and start with the deletion byte, so four records past the header
    // is the first byte of record 5, PA3AB. Only the mark changes; the key fields and the indexes
    // stay as they were.
    dbf[header + 4 * 102] = '*';  // record 5
    WriteBytes(a / "ZUDADA.DBF", dbf);
    const fs::path extra = dir_ / "extra.adi";
    WriteBytes(extra,
               "<CALL:5>W9XYZ <QSO_DATE:8>20240704 <TIME_ON:4>1830 <MODE:2>CW <EOR>\n"
               "<CALL:5>W8XYZ <QSO_DATE:8>20241027 <TIME_ON:4>0030 <MODE:2>FM <EOR>\n");
    // With --stored-utc the times go into the logbook unchanged, as 18:30 on 4 July and 00:30 on
    // 27 October. The cases below then read these same stored times in different time bases.
    ASSERT_EQ(In(a, {"import", extra.string(), "--stored-utc"}).status, kExitDone);
  }
  struct Case {
    std::vector<std::string> options;
    bool include_deleted;
  };
  // The time option must stay first in each list, because the import takes options[0] alone. The
  // order of the cases matters too: the checks after the loop refer to round2, the first with
  // --include-deleted, and to round5, the New York ADX export.
  const Case cases[] = {
      {{"--utc-offset=+2"}, false},
      {{"--utc-offset=-5", "--include-deleted"}, true},
      {{"--stored-utc", "--adx"}, false},
      {{"--stored-local=Europe/Berlin", "--include-deleted"}, true},
      {{"--stored-local=America/New_York", "--adx", "--include-deleted"}, true},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string tag = "round" + std::to_string(++n);
    std::vector<std::string> args = {"export", "-o", (dir_ / (tag + "-1")).string()};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const Outcome first = In(a, args);
    ASSERT_EQ(first.status, kExitDone) << first.err;

    const fs::path b = Station(tag.c_str());
    // The exported file has no extension and the import is not given --adx, so the ADX rounds also
    // show that import recognises the format without either. Each round imports into an empty
    // station, where nothing can be a duplicate, and so status 0 is required.
    const Outcome in = In(b, {"import", (dir_ / (tag + "-1")).string(), c.options[0]});
    ASSERT_EQ(in.status, kExitDone) << in.out << in.err;

    // Element 2 is the path after "export" and "-o". The rest of the command stays the same, so
    // the two exports differ just in their station and their target.
    args[2] = (dir_ / (tag + "-2")).string();
    const Outcome second = In(b, args);
    ASSERT_EQ(second.status, kExitDone) << second.err;
    const std::string one = ReadBytes(dir_ / (tag + "-1"));
    const std::string two = ReadBytes(dir_ / (tag + "-2"));
    EXPECT_EQ(RecordSection(two), RecordSection(one)) << tag;
    EXPECT_NE(RecordSection(one).find("W9XYZ"), std::string::npos) << tag;
    // PA3AB must appear exactly when deleted records were asked for; its absence is checked as
    // strictly as its presence.
    EXPECT_EQ(RecordSection(one).find("PA3AB") != std::string::npos, c.include_deleted) << tag;
  }
  // The deleted one came in marked deleted.
  const std::vector<Contact> round2 = Contacts(dir_ / "round2");
  // Stays false both when PA3AB is missing and when it is there without its mark, so the single
  // check below covers both failures.
  bool found = false;
  for (const Contact& c : round2) {
    if (c.log.CALLSIGN == "PA3AB    ") found = c.log.Deleted;
  }
  EXPECT_TRUE(found);
  // New York's summer and winter: the UTC times differ by the zone's offsets.
  const std::string ny = ReadBytes(dir_ / "round5-1");
  // The stored 18:30 is read as New York time, which is four hours behind UTC in July: 18:30 + 4 h
  // = 22:30 on the same day.
  EXPECT_NE(ny.find("<CALL>W9XYZ</CALL>\r\n      <QSO_DATE>20240704</QSO_DATE>\r\n      "
                    "<TIME_ON>2230</TIME_ON>"),
            std::string::npos);
  // New York keeps daylight saving time until 3 November 2024, so on 27 October it is also four
  // hours behind UTC: 00:30 + 4 h = 04:30.
  EXPECT_NE(ny.find("<CALL>W8XYZ</CALL>\r\n      <QSO_DATE>20241027</QSO_DATE>\r\n      "
                    "<TIME_ON>0430</TIME_ON>"),
            std::string::npos);
}

TEST_F(ZollogTest, DuplicatesAgainstTheLogbookAndWithinTheFile) {
  const fs::path a = FixtureStation();
  // The same file on the same time basis gives the same minutes, so each record that was accepted
  // before now matches the logbook: 0 added + 3 rejected + 18 duplicates = 21.
  const Outcome again = In(a, {"import", TestData("fixture.adi").string(), "--utc-offset=+2"});
  EXPECT_EQ(again.status, kExitRejected);
  EXPECT_NE(again.out.find("record 1 (byte 94): duplicate of logbook record 2: skipped\n"),
            std::string::npos)
      << again.out;
  // File record 17 repeats file record 1, so both are matched to logbook record 2. In the first
  // import it was the one duplicate found within the file.
  EXPECT_NE(again.out.find("record 17 (byte 1744): duplicate of logbook record 2: skipped\n"),
            std::string::npos);
  EXPECT_NE(again.out.find(": 21 records: 0 to add, 3 rejected, 18 duplicates skipped"),
            std::string::npos)
      << again.out;
  EXPECT_EQ(Contacts(a).size(), 18u);
  // Another time basis makes other minutes: nothing is a duplicate then.
  const Outcome shifted =
      In(a, {"import", TestData("fixture.adi").string(), "--stored-utc", "--dry-run"});
  EXPECT_NE(shifted.out.find(": 21 records: 17 to add, 3 rejected, 1 duplicate skipped"),
            std::string::npos)
      << shifted.out;
  const Outcome kept =
      In(a, {"import", TestData("fixture.adi").string(), "--utc-offset=+2", "--keep-duplicates"});
  EXPECT_NE(kept.out.find(": 21 records: 18 to add, 3 rejected, 0 duplicates skipped"),
            std::string::npos)
      << kept.out;
  // The 18 records already there plus 18 added, the repeated contact included. The three rejected
  // ones stay out, as --keep-duplicates affects duplicates alone.
  EXPECT_EQ(Contacts(a).size(), 36u);
}

TEST_F(ZollogTest, AnImportThatCannotBeWrittenWholeAddsNothing) {
  using Fault = testing::FaultyFileSystem::Fault;
  const fs::path a = FixtureStation();
  // Both cases are compared with this one copy and share the station, so the second also relies on
  // the first having restored the file.
  const std::string before = ReadBytes(a / "ZUDADA.DBF");
  const struct {
    const char* what;
    Fault fault;
  } cases[] = {
      {"disk full", Fault::kDiskFull},
      {"the flush fails", Fault::kSyncError},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::FaultyFileSystem faulty;
    // The fault is tied to the data file's name.
    faulty.Arm(c.fault, "ZUDADA.DBF");
    files_ = &faulty;
    // Another time basis: all 17 contacts are new to the logbook.
    const Outcome o = In(a, {"import", TestData("fixture.adi").string(), "--stored-utc"});
    // Reset before the check below, which must run on the real files, and before `faulty` goes out
    // of scope at the end of this pass and leaves the pointer dangling.
    files_ = nullptr;
    // The write error decides the status: 2, and not the 1 that the three rejected records would
    // give by themselves.
    EXPECT_EQ(o.status, kExitUsage);
    // The report of what would be added is printed even though the write fails; the message in
    // `err` then says that nothing was added.
    EXPECT_NE(o.out.find(": 21 records: 17 to add, 3 rejected"), std::string::npos) << o.out;
    EXPECT_NE(o.err.find("zollog: ZUDADA.DBF: nothing added: "), std::string::npos) << o.err;
    EXPECT_EQ(o.out.find("contacts added"), std::string::npos) << o.out;
    // The data file as it was, and indexes that agree with it.
    EXPECT_EQ(ReadBytes(a / "ZUDADA.DBF"), before);
    const Outcome check = In(a, {"check"});
    EXPECT_EQ(check.status, kExitDone) << check.out;
  }
  EXPECT_EQ(Contacts(a).size(), 18u);
}

TEST_F(ZollogTest, DryRunReportsAndWritesNothing) {
  const fs::path a = Station("a");
  const Outcome o =
      In(a, {"import", TestData("fixture.adi").string(), "--dry-run", "--stored-utc"});
  // A dry run gives the status of the rejected records, so a script can use it to test a file
  // beforehand.
  EXPECT_EQ(o.status, kExitRejected);
  EXPECT_NE(o.out.find(": 21 records: 17 to add, 3 rejected"), std::string::npos) << o.out;
  EXPECT_TRUE(o.out.ends_with("dry run: the logbook is left as it was\n")) << o.out;
  // The station was empty at the start and has to stay so: the run may not create a logbook with
  // its blank record, an index or a lock file.
  EXPECT_TRUE(fs::is_empty(a));
}

TEST_F(ZollogTest, TheLogbookIsTheOneZolCfgNames) {
  const fs::path a = Station("a");
  config::StationConfig cfg;
  // The name has no extension. The data file and both indexes take their names from it, as the
  // three files checked below show.
  cfg.LogPathFile = "MYLOG";
  platform::PosixFileSystem real_files;
  ASSERT_TRUE(config::WriteConfigText(real_files, cfg, a / "ZOL.CFG").Ok());
  const Outcome o = In(a, {"import", TestData("fixture.adi").string(), "--stored-utc"});
  EXPECT_NE(o.out.find("MYLOG.DBF: 17 contacts added"), std::string::npos) << o.out;
  for (const char* f : {"MYLOG.DBF", "MYLOG.DTM", "MYLOG.CLL"}) EXPECT_TRUE(fs::exists(a / f)) << f;
  EXPECT_FALSE(fs::exists(a / "ZUDADA.DBF"));
  EXPECT_EQ(Contacts(a, "MYLOG.DBF").size(), 18u);
  EXPECT_EQ(In(a, {"check"}).status, kExitDone);
}

TEST_F(ZollogTest, ASecondWriterIsRefusedAndTheLogbookUntouched) {
  const fs::path a = FixtureStation();
  const std::string before =
      ReadBytes(a / "ZUDADA.DBF") + ReadBytes(a / "ZUDADA.DTM") + ReadBytes(a / "ZUDADA.CLL");
  // `zol` holds the lock until the end of the test, so the export, the dry run and the check
  // further down run against it too. Holder and second taker are the same process here, so the
  // lock must also refuse a second attempt from within one process.
  platform::StationLockAttempt zol = platform::StationLock::TryTake(a, "zol");
  ASSERT_TRUE(zol.lock) << zol.error;
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"import", TestData("fixture.adi").string(), "--stored-utc"},
        std::vector<std::string>{"reindex"}}) {
    const Outcome o = In(a, args);
    EXPECT_EQ(o.status, kExitInUse) << args[0];
    EXPECT_NE(o.err.find("zollog: "), std::string::npos) << o.err;
    // The message names the folder with its symbolic links resolved, which can differ from the
    // path of the temporary folder as the test knows it.
    EXPECT_NE(o.err.find(fs::canonical(a).string()), std::string::npos) << o.err;
    EXPECT_EQ(o.out, "") << args[0];
  }
  const std::string after =
      ReadBytes(a / "ZUDADA.DBF") + ReadBytes(a / "ZUDADA.DTM") + ReadBytes(a / "ZUDADA.CLL");
  EXPECT_EQ(after, before);
  // Reading works while ZOL runs.
  const Outcome e = In(a, {"export", "--utc-offset=+2"});
  EXPECT_EQ(e.status, kExitDone) << e.err;
  EXPECT_EQ(RecordSection(e.out), ReadBytes(TestData("fixture_export.adi")));
  // A dry run of import writes nothing and so goes ahead under the lock: status 1 comes from the
  // rejected records, where a refusal would give 3.
  const Outcome dry =
      In(a, {"import", TestData("fixture.adi").string(), "--utc-offset=+2", "--dry-run"});
  EXPECT_EQ(dry.status, kExitRejected);
  const Outcome c = In(a, {"check"});
  EXPECT_EQ(c.status, kExitDone) << c.out;
  EXPECT_TRUE(c.out.ends_with("no faults found\n")) << c.out;
}

TEST_F(ZollogTest, WithoutATimeOptionTheUserIsToldWhichFits) {
  const fs::path a = FixtureStation();
  config::StationConfig cfg;
  cfg.TimeZone = 2;
  platform::PosixFileSystem real_files;
  ASSERT_TRUE(config::WriteConfigText(real_files, cfg, a / "ZOL.CFG").Ok());
  // Fixes the host's zone, which the expected messages quote, so the result does not depend on the
  // machine. The variable belongs to the whole process and is removed again at the end of the
  // test.
  setenv("TZ", "Europe/Oslo", 1);
  for (const char* command : {"export", "import"}) {
    std::vector<std::string> args = {command};
    // import needs its file operand; without it the run would end with the error about the missing
    // file before the time option is looked at.
    if (command[0] == 'i') args.push_back(TestData("fixture.adi").string());
    const Outcome o = In(a, args);
    EXPECT_EQ(o.status, kExitUsage);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "zollog: " + std::string(command) +
                         " needs to know how the logbook's times relate to UTC.\n"
                         "zollog: ZOL.CFG's Time Zone is +2 hours; this host's zone is "
                         "Europe/Oslo.\n"
                         "zollog: contacts logged by zol (host time plus Time Zone): "
                         "--stored-local=Europe/Oslo\n"
                         "zollog: contacts logged by zol --utc (UTC plus Time Zone): "
                         "--utc-offset=+2\n");
  }
  // Without a ZOL.CFG the hint says where the Time Zone comes from.
  fs::remove(a / "ZOL.CFG");
  // With no ZOL.CFG the Time Zone counts as 0. Stored times under --utc are then plain UTC, which
  // is why the last line also offers --stored-utc.
  EXPECT_EQ(In(a, {"export"}).err,
            "zollog: export needs to know how the logbook's times relate to UTC.\n"
            "zollog: without a ZOL.CFG the Time Zone is +0 hours; this host's zone is "
            "Europe/Oslo.\n"
            "zollog: contacts logged by zol (host time plus Time Zone): "
            "--stored-local=Europe/Oslo\n"
            "zollog: contacts logged by zol --utc (UTC plus Time Zone): "
            "--utc-offset=+0 (or --stored-utc)\n");
  unsetenv("TZ");
  EXPECT_EQ(Contacts(a).size(), 18u);
}

TEST_F(ZollogTest, CommandLineErrorsAreUsageErrors) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // Parser errors quote the option as it was typed, as "-o" in the missing value case, while the
  // errors about an option that does not fit the command use its long name, as "--output" for the
  // same "-o". The last case passes parsing and fails on entering the station folder.
  const Case cases[] = {
      {{}, "no command given (export, import, check or reindex)"},
      {{"frobnicate"}, "unknown command 'frobnicate'"},
      {{"export", "--stored-utc", "--colour"}, "unknown option '--colour'"},
      {{"export", "--stored-utc", "--utc-offset=2"},
       "give only one of --stored-utc, --utc-offset and --stored-local"},
      {{"export", "--utc-offset=24"},
       "--utc-offset takes whole hours from -23 to +23, as --utc-offset=+2"},
      {{"export", "--utc-offset", "+x"},
       "--utc-offset takes whole hours from -23 to +23, as --utc-offset=+2"},
      {{"export", "--stored-local="}, "option '--stored-local' needs a value (ZONE)"},
      {{"export", "--stored-utc", "-o"}, "option '-o' needs a value (FILE)"},
      {{"import", "--stored-utc"}, "import needs the file to read"},
      {{"import", "a.adi", "b.adi", "--stored-utc"}, "import takes no 'b.adi'"},
      {{"check", "--stored-utc"}, "check takes no time option"},
      {{"check", "--adx"}, "check takes no '--adx'"},
      {{"reindex", "--dry-run"}, "reindex takes no '--dry-run'"},
      {{"export", "--stored-utc", "--keep-duplicates"}, "export takes no '--keep-duplicates'"},
      {{"import", "a.adi", "--stored-utc", "-o", "b.adi"}, "import takes no '--output'"},
      {{"check", "--station"}, "option '--station' needs a value (DIR)"},
      {{"check", "--station", "nowhere"}, "the station folder nowhere does not exist"},
  };
  for (const Case& c : cases) {
    const Outcome o = Zollog(c.args);
    EXPECT_EQ(o.status, kExitUsage) << c.message;
    // Compares the start alone, so an error may add further text after the expected message.
    EXPECT_TRUE(o.err.starts_with(c.message)) << o.err;
    EXPECT_EQ(o.out, "");
  }
  // The order is reversed here and the offset stands as a word of its own: "-5" has to be taken as
  // the option's value, not as an unknown option.
  EXPECT_EQ(Zollog({"export", "--utc-offset", "-5", "--stored-utc"}).err,
            "give only one of --stored-utc, --utc-offset and --stored-local");
  // There is no logbook in this folder, yet the message has to be about the zone.
  const Outcome zone = Zollog({"export", "--stored-local=Nowhere/Atlantis"});
  EXPECT_EQ(zone.status, kExitUsage);
  EXPECT_NE(zone.err.find("no zone Nowhere/Atlantis"), std::string::npos) << zone.err;
  const std::string help = HelpText();
  EXPECT_TRUE(help.starts_with("Usage: zollog [--station DIR] COMMAND [OPTION]...\n"));
  for (const char* option : {"--station DIR", "-o, --output FILE", "--adx", "--include-deleted",
                             "--dry-run", "--keep-duplicates", "--stored-utc", "--utc-offset +-H",
                             "--stored-local ZONE", "--create"}) {
    EXPECT_NE(help.find(option), std::string::npos) << option;
  }
}

TEST_F(ZollogTest, InputAndOutputErrors) {
  const fs::path a = FixtureStation();
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // The text is 53 bytes long: 21 for the XML declaration, then 5, 9, 8 and 6 for the four tags
  // and 4 for the call. The error is therefore reported at byte 53, where the text ends with CALL
  // still open.
  WriteBytes(dir_ / "broken.adx", "<?xml version=\"1.0\"?><ADX><RECORDS><RECORD><CALL>W1AW");
  const Case cases[] = {
      {{"import", (dir_ / "missing.adi").string(), "--stored-utc"},
       "missing.adi: No such file or directory"},
      {{"import", (dir_ / "broken.adx").string(), "--stored-utc"},
       "is not a well-formed ADX file: byte 53: element CALL not closed"},
      {{"export", "--stored-utc", "-o", (dir_ / "no" / "such" / "x.adi").string()},
       "zollog: cannot write "},
  };
  for (const Case& c : cases) {
    const Outcome o = In(a, c.args);
    EXPECT_EQ(o.status, kExitUsage) << c.message;
    EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
  }
  // This station has a folder but no files. reindex is included because it writes: it must notice
  // the missing logbook before it leaves anything behind.
  const fs::path empty = Station("empty");
  for (const char* command : {"check", "reindex"}) {
    const Outcome o = In(empty, {command});
    EXPECT_EQ(o.status, kExitUsage) << command;
    EXPECT_NE(o.err.find("there is no logbook ZUDADA.DBF in "), std::string::npos) << o.err;
  }
  const Outcome e = In(empty, {"export", "--stored-utc"});
  EXPECT_EQ(e.status, kExitUsage);
  // A folder without a logbook is left as it was: not even a lock file.
  EXPECT_TRUE(fs::is_empty(empty));
}

TEST_F(ZollogTest, RecordsWithoutAReadableTimeAreNotExported) {
  const fs::path a = FixtureStation();
  std::string dbf = ReadBytes(a / "ZUDADA.DBF");
  const size_t header = static_cast<uint8_t>(dbf[8]) | (static_cast<uint8_t>(dbf[9]) << 8);
  // Record 3's TIME (after the deletion byte, CALLSIGN, NAME and DATE).
  dbf.replace(header + 2 * 102 + 1 + 9 + 10 + 8, 5, "99:99");
  WriteBytes(a / "ZUDADA.DBF", dbf);
  const Outcome o = In(a, {"export", "--stored-utc"});
  // The export goes on past the unreadable record and still reports it in the status: of 17
  // contacts 16 are written, and DL1AB appears in the messages but not in the output.
  EXPECT_EQ(o.status, kExitRejected);
  EXPECT_NE(o.err.find("zollog: record 3 (DL1AB): TIME \"99:99\" is not a time of day\n"
                       "zollog: record 3 (DL1AB): not exported\n"),
            std::string::npos)
      << o.err;
  EXPECT_NE(o.err.find("16 contacts exported, 1 record not exported"), std::string::npos);
  EXPECT_EQ(o.out.find("DL1AB"), std::string::npos);
}

// Check and reindex on a logbook damaged in one way at a time.
// Swaps the entry (record number and key) of the first node whose child at
// `link` (8: right, 12: left) is a leaf with another key with that child's,
// so that each entry still holds its own record's key but the tree's order
// is broken.
void SwapWithLeafChild(std::string& b, size_t node_size, size_t link) {
  auto u32 = [&](size_t at) {
    // Reads a 4-byte number, low byte first. Each byte is made unsigned before it is widened, so
    // that a value of 80 hex or more does not set the higher bits.
    return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
  };
  const size_t key_at = 21;
  // Starts at 1 because node 0 is the file's header, and stops at the last node that lies wholly
  // within the file.
  for (size_t n = 1; (n + 1) * node_size <= b.size(); ++n) {
    const size_t child = u32(n * node_size + link);
    // A link of 0 means there is no child. One that points past the end of the file is skipped, so
    // the comparison and the swap stay within the string.
    if (child == 0 || (child + 1) * node_size > b.size()) continue;
    const size_t c = child * node_size;
    // With a leaf as the child, the swap affects the order between two nodes and no subtree below
    // the child.
    if (u32(c + 8) != 0 || u32(c + 12) != 0) continue;
    // Swapping equal keys would leave the tree in order and check would rightly find nothing, so
    // the search goes on.
    if (b.compare(n * node_size + key_at, node_size - key_at, b, c + key_at, node_size - key_at) ==
        0) {
      continue;
    }
    for (size_t i = 0; i < node_size; ++i) {
      // Bytes 4 to 20 stay where they are, the links among them, so the tree keeps its shape and
      // only its entries change places.
      if (i < 4 || i >= key_at) std::swap(b[n * node_size + i], b[c + i]);
    }
    return;
  }
  // Without a suitable node the file would stay undamaged; failing here names the cause, instead
  // of leaving a check that finds nothing to explain.
  ADD_FAILURE() << "no node with a leaf child at offset " << link;
}

TEST_F(ZollogTest, CheckFindsDamageAndReindexMendsIt) {
  struct Case {
    const char* what;
    const char* file;
    // Changes the file's bytes in memory. Some of these lambdas refer to the node sizes below by
    // reference, which works because they run within this test.
    std::function<void(std::string&)> damage;
    std::string finding;
    // False where the damage is in a record's own data. reindex can rebuild the indexes and put
    // the header's count right, but it can't tell what a deletion byte or a date used to be.
    bool mended_by_reindex;
  };
  // Node n starts at n times this size. In the first case 5 * 32 + 21 = 181 is the first key byte
  // of node 5, so that entry no longer agrees with its record.
  const size_t dtm_node = 32, cll_node = 30;  // node sizes
  const Case cases[] = {
      {"a key changed", "ZUDADA.DTM", [&](std::string& b) { b[5 * dtm_node + 21] = '7'; },
       "ZUDADA.DTM: record ", true},
      // Entries that keep their own keys, out of the tree's order: a FIND
      // walks past them.
      {"a right child below its parent", "ZUDADA.DTM",
       [&](std::string& b) { SwapWithLeafChild(b, dtm_node, 8); }, "is out of order (below node ",
       true},
      {"a left child not below its parent", "ZUDADA.CLL",
       [&](std::string& b) { SwapWithLeafChild(b, cll_node, 12); },
       "is out of order (not below node ", true},
      {"the signature", "ZUDADA.DTM", [](std::string& b) { b[0] = 'X'; },
       "ZUDADA.DTM: its signature is not \"1T\" (ZOL stops at start with error 223)", true},
      {"the index's record count", "ZUDADA.CLL", [](std::string& b) { b[13] = 17; },
       "ZUDADA.CLL: its header counts 17 records, the data file holds 18 (ZOL stops at start "
       "with error 222)",
       true},
      {"a link loop", "ZUDADA.CLL",
       [&](std::string& b) {
         // Node 2 links back to the root.
         b[2 * cll_node + 12] = 1;
         // Together with the line above, this sets the four bytes of node 2's left link to 1, low
         // byte first.
         b[2 * cll_node + 13] = b[2 * cll_node + 14] = b[2 * cll_node + 15] = 0;
       },
       "(a link loop)", true},
      {"the data file's count too low", "ZUDADA.DBF", [](std::string& b) { b[4] = 17; },
       "ZUDADA.DBF: its header counts 17 records, the file holds 18 (records 18 to 18 are not "
       "part of the logbook)",
       true},
      {"the data file's count too high", "ZUDADA.DBF", [](std::string& b) { b[4] = 19; },
       "ZUDADA.DBF: its header counts 19 records, the file holds only 18 (ZOL stops at start "
       "with error 220)",
       true},
      {"the data file cut in a record", "ZUDADA.DBF",
       [](std::string& b) { b.resize(b.size() - 40); },
       "ZUDADA.DBF: its header counts 18 records, the file holds only 17", true},
      {"a deletion byte", "ZUDADA.DBF",
       [](std::string& b) {
         const size_t header = static_cast<uint8_t>(b[8]) | (static_cast<uint8_t>(b[9]) << 8);
         // Record 2 starts one record length after the header, with its deletion byte. "X" is 58
         // hex, the value that the finding quotes.
         b[header + 102] = 'X';
       },
       "ZUDADA.DBF: record 2: its deletion byte is 58 hex, neither blank nor \"*\"", false},
      {"a date", "ZUDADA.DBF",
       [](std::string& b) {
         const size_t header = static_cast<uint8_t>(b[8]) | (static_cast<uint8_t>(b[9]) << 8);
         // DATE starts 20 bytes into the record, after the deletion byte, CALLSIGN (9) and NAME
         // (10). Eight bytes replace eight, so just the fifth character of 20240110 changes.
         b.replace(header + 102 + 1 + 19, 8, "2024X110");
       },
       "ZUDADA.DBF: record 2: DATE \"2024X110\" is not a date", false},
  };
  for (const Case& c : cases) {
    // Each case gets a new station named after it, so the damage of one can't show up in another.
    const fs::path s = FixtureStation(c.what);
    std::string bytes = ReadBytes(s / c.file);
    c.damage(bytes);
    WriteBytes(s / c.file, bytes);
    const Outcome check = In(s, {"check"});
    EXPECT_EQ(check.status, kExitRejected) << c.what << "\n" << check.out;
    EXPECT_NE(check.out.find(c.finding), std::string::npos) << c.what << "\n" << check.out;
    EXPECT_NE(check.out.find("\"zollog reindex\" builds both indexes afresh"), std::string::npos);

    const Outcome re = In(s, {"reindex"});
    // reindex succeeds for the damaged records too, since both indexes can be built over them; the
    // check that follows still finds the bad deletion byte or date.
    EXPECT_EQ(re.status, kExitDone) << c.what << ": " << re.err;
    EXPECT_NE(re.out.find("ZUDADA.DTM and ZUDADA.CLL: built afresh over "), std::string::npos)
        << re.out;
    const Outcome after = In(s, {"check"});
    EXPECT_EQ(after.status, c.mended_by_reindex ? kExitDone : kExitRejected) << c.what << "\n"
                                                                             << after.out;
    if (!c.mended_by_reindex) continue;

    // The indexes are what a fresh build over the mended data file makes.
    const fs::path fresh = Station((std::string(c.what) + " fresh").c_str());
    // The data file is copied after reindex has run, so both builds start from the same records
    // and the same header count. The indexes are not copied and have to be built.
    fs::copy_file(s / "ZUDADA.DBF", fresh / "ZUDADA.DBF");
    {
      const fs::path keep = fs::current_path();
      // The workspace opens its files by plain name, so the current folder decides which station
      // it works on.
      fs::current_path(fresh);
      testing::FakeClock clock;
      testing::ThrowingHalt halt;
      platform::PosixFileSystem files;
      dbase::Workspace ws(files, clock, halt);
      databases::StationDatabases db;
      platform::TextScreen screen;
      ASSERT_TRUE(ws.USE("ZUDADA.DBF", databases::LogRecordVar(db.log)));
      ASSERT_TRUE(databases::BuildLogIndexes(ws, db, screen));
      // Closes the data file and the indexes before their bytes are read for the comparison below.
      ws.CloseAll();
      fs::current_path(keep);
    }
    // The files must match byte for byte, not merely hold the same entries: reindex has to insert
    // the records the way BuildLogIndexes does.
    EXPECT_EQ(ReadBytes(s / "ZUDADA.DTM"), ReadBytes(fresh / "ZUDADA.DTM")) << c.what;
    EXPECT_EQ(ReadBytes(s / "ZUDADA.CLL"), ReadBytes(fresh / "ZUDADA.CLL")) << c.what;
  }
}

TEST_F(ZollogTest, MissingIndexesAreFaultsOnlyWhereZolStopsOnThem) {
  const fs::path a = FixtureStation("a");
  // One index alone is a fault, while with both gone check gives a note and status 0. The removals
  // therefore come one after the other, with a check after each.
  fs::remove(a / "ZUDADA.CLL");
  const Outcome cll = In(a, {"check"});
  EXPECT_EQ(cll.status, kExitRejected);
  EXPECT_NE(cll.out.find("ZUDADA.CLL: missing while ZUDADA.DTM is there"), std::string::npos);
  fs::remove(a / "ZUDADA.DTM");
  const Outcome both = In(a, {"check"});
  EXPECT_EQ(both.status, kExitDone) << both.out;
  EXPECT_NE(both.out.find("ZUDADA.DTM: note: missing: ZOL builds it and ZUDADA.CLL afresh"),
            std::string::npos);
  // reindex does not need the old indexes: it creates both from the data file, and the check that
  // follows finds them in order.
  EXPECT_EQ(In(a, {"reindex"}).status, kExitDone);
  EXPECT_EQ(In(a, {"check"}).status, kExitDone);
}

}  // namespace
}  // namespace zol::zollog
