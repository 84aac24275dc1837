/*
 * Runs the start-up step against real files and checks what it leaves behind: file sizes, selected
 * work area, index order, screen lines and stored bytes. The fixture's Open stands for one program
 * start, so a test that calls it twice, with CloseAll between, checks a restart on existing files.
 * The first test needs no files and checks the index keys alone.
 */
#include "databases/station_databases.h"

#include <gtest/gtest.h>

#include "fakes/dbase_test_util.h"

namespace zol::databases {
namespace {

namespace fs = std::filesystem;
using dbase::testutil::KitTest;
using dbase::testutil::Pad;

class StationDatabasesTest : public KitTest {
 protected:
  // Makes a new workspace and a blank screen, so indexing lines seen afterwards come from this
  // start; db_ is kept from one call to the next. The result is dropped, so tests look at the
  // state or catch the halt with HaltNumber.
  void Open(std::string_view log = "ZUDADA") {
    NewWorkspace();
    screen_ = platform::TextScreen();
    OpenStationDatabases(*ws_, db_, log, screen_);
  }
  // Adds a contact to the logbook in work area 1.
  void AddContact(const std::string& call, const std::string& date, const std::string& time) {
    // Start-up leaves the call list selected, so the logbook has to be chosen first.
    ASSERT_TRUE(ws_->Select(kLogbookArea));
    // Blanks the fields that are not set below, which would otherwise keep the values of the
    // record read last.
    ws_->ClearRecord();
    db_.log.CALLSIGN = Pad(call, 9);
    db_.log.DATE = date;
    db_.log.TIME = time;
    ASSERT_TRUE(ws_->Append());
  }
  // Walks the current work area in its controlling order; each move refills db_.log, which is
  // where the callsigns are read. It ends at end of file, with no current record.
  std::vector<std::string> Calls() {
    std::vector<std::string> out;
    for (ws_->GoTop(); !ws_->Eof(); ws_->SKIP(1)) out.push_back(db_.log.CALLSIGN);
    return out;
  }

  StationDatabases db_;
  platform::TextScreen screen_;
};

TEST(LogKeysTest, KeysAreMadeFromTheRecord) {
  LogRecord r;
  // Six date characters and five time characters, all blank.
  EXPECT_EQ(LogDateTimeKey(r), std::string(11, ' '));
  r.DATE = "03/15/95";
  r.TIME = "14:05";
  // The year goes first, then month and day, so that comparing keys as text puts the contacts in
  // date order: 03/15/95 becomes 950315.
  EXPECT_EQ(LogDateTimeKey(r),
            "950315"
            "14:05");
  r.CALLSIGN = "dl1abc   ";
  EXPECT_EQ(LogCallsignKey(r), "DL1ABC   ");
  r.CALLSIGN = "\x81\x94\x87x";  // u and o umlaut, c cedilla, x: short text padded
  EXPECT_EQ(LogCallsignKey(r), "\x9A\x99\x80X     ");
}

TEST_F(StationDatabasesTest, FirstStartCreatesEverything) {
  Open();
  EXPECT_EQ(ws_->Selected(), kCallListArea);
  EXPECT_EQ(ws_->RecCount(), 1);
  EXPECT_EQ(db_.calls.ROUTING, std::string(30, ' '));
  // Header, 12 field descriptors of 32 bytes, a terminator, one 102-byte record and the
  // end-of-file mark: 520 bytes. The call list below adds up the same way to 201.
  EXPECT_EQ(fs::file_size("ZUDADA.DBF"), 32u + 12 * 32 + 1 + 102 + 1);
  EXPECT_EQ(fs::file_size("CALLLIST.DBF"), 32u + 3 * 32 + 1 + 71 + 1);
  EXPECT_EQ(fs::file_size("ZUDADA.DTM"), 64u);
  EXPECT_EQ(fs::file_size("ZUDADA.CLL"), 60u);
  EXPECT_EQ(screen_.RowText(1).substr(0, 32), "Indexing ZUDADA on date/time ...");
  EXPECT_EQ(screen_.RowText(2).substr(0, 31), "Indexing ZUDADA on callsign ...");
  ASSERT_TRUE(ws_->Select(kLogbookArea));
  EXPECT_EQ(ws_->RecCount(), 1);
  EXPECT_EQ(ws_->Order(), 1);
  EXPECT_EQ(db_.log_index_order, LogIndexOrder::DateTime);
  EXPECT_EQ(db_.log.DATE, "  /  /  ");
  EXPECT_EQ(db_.log.FREQ, 0);
}

TEST_F(StationDatabasesTest, ContactsComeInDateTimeOrderAndFindByCallsign) {
  Open();
  AddContact("W1AW", "03/15/95", "14:05");
  AddContact("dl1abc", "03/15/95", "09:30");
  AddContact("G3ZZ", "12/01/94", "23:59");
  ws_->CloseAll();
  Open();  // no rebuild this time
  EXPECT_EQ(screen_.RowText(1).find("Indexing"), std::string::npos);
  ASSERT_TRUE(ws_->Select(kLogbookArea));
  // The blank record from creation comes first because spaces sort before digits; then 941201, and
  // the two contacts of 950315 by time, 09:30 before 14:05. The callsign keeps its lower case in
  // the record.
  EXPECT_EQ(Calls(), (std::vector<std::string>{Pad("", 9), Pad("G3ZZ", 9), Pad("dl1abc", 9),
                                               Pad("W1AW", 9)}));
  // The viewer's Find: callsign order for the search, then back.
  ASSERT_TRUE(ws_->SET_ORDER_TO(2));
  // Found although the record holds "dl1abc", because the key is in upper case; three letters are
  // enough to match the start of it.
  ASSERT_TRUE(ws_->FIND("DL1"));
  EXPECT_TRUE(ws_->Found());
  EXPECT_EQ(db_.log.CALLSIGN, Pad("dl1abc", 9));
  // Changing the order keeps the found record current, so the next SKIP moves on from it by date
  // and time.
  ASSERT_TRUE(ws_->SET_ORDER_TO(1));
  ASSERT_TRUE(ws_->SKIP(1));
  EXPECT_EQ(db_.log.CALLSIGN, Pad("W1AW", 9));
}

TEST_F(StationDatabasesTest, MissingIndexes) {
  Open();
  AddContact("W1AW", "03/15/95", "14:05");
  ws_->CloseAll();
  // Without the date/time index both are built again.
  fs::remove("ZUDADA.DTM");
  // ZUDADA.CLL still exists at this point, yet the missing .DTM alone causes both builds.
  Open();
  EXPECT_EQ(screen_.RowText(1).substr(0, 32), "Indexing ZUDADA on date/time ...");
  ASSERT_TRUE(ws_->Select(kLogbookArea));
  // The blank record and W1AW: building indexes leaves the data file's records alone.
  EXPECT_EQ(ws_->RecCount(), 2);
  ws_->CloseAll();
  // Without only the callsign index, start-up stops with the kit's report.
  fs::remove("ZUDADA.CLL");
  std::vector<std::string> lines;
  // The .DTM file is present, so nothing is rebuilt and the failure comes from opening the second
  // index.
  EXPECT_EQ(HaltNumber([&] { Open(); }, &lines), 2);
  EXPECT_EQ(lines.back(), "Unable to open index: ZUDADA.CLL");
}

TEST_F(StationDatabasesTest, LogPathWithAFolder) {
  fs::create_directory("logs");
  Open("logs\\MYLOG");
  EXPECT_TRUE(fs::exists("logs/MYLOG.DBF"));
  EXPECT_TRUE(fs::exists("logs/MYLOG.DTM"));
  EXPECT_TRUE(fs::exists("logs/MYLOG.CLL"));
  EXPECT_TRUE(fs::exists("CALLLIST.DBF"));
  // Only the logbook follows the configured path; the call list keeps its fixed name in the
  // current folder.
  EXPECT_FALSE(fs::exists("ZUDADA.DBF"));
}

TEST_F(StationDatabasesTest, ALogbookOfAnotherLayoutStopsStartUp) {
  // The file exists, so start-up opens it instead of creating one, and its two fields do not fit
  // the logbook's record variable.
  ASSERT_TRUE(ws_->CreateDbf("ZUDADA", {{"CALLSIGN", 'C', 9, 0}, {"NAME", 'C', 12, 0}}));
  std::vector<std::string> lines;
  EXPECT_EQ(HaltNumber([&] { Open(); }, &lines), dbase::kErrInvalidSize);
  EXPECT_EQ(lines[2], "Error # 216 (Invalid size)");
}

TEST_F(StationDatabasesTest, StoredFormsOfTheLogbookFields) {
  Open();
  ASSERT_TRUE(ws_->Select(kLogbookArea));
  ws_->ClearRecord();
  db_.log.CALLSIGN = "K1ABC    ";
  db_.log.DATE = "03/15/95";
  db_.log.TIME = "14:05";
  db_.log.FREQ = 14.07;
  db_.log.POWER = 100;
  ASSERT_TRUE(ws_->Append());
  const auto f = dbase::testutil::ReadAll("ZUDADA.DBF");
  // 417 is the header length (32 + 12 * 32 + 1); adding 102 skips the blank first record.
  const size_t rec2 = 417 + 102;
  const std::string stored(f.begin() + static_cast<long>(rec2),
                           f.begin() + static_cast<long>(rec2 + 102));
  // The leading space is the mark of a record that is not deleted. Numbers are right-aligned:
  // 14.07 fills ten places with five decimals, 100 fills four.
  EXPECT_EQ(stored.substr(0, 1 + 9 + 10 + 8 + 5 + 10 + 4),
            " K1ABC              20950315"  // the century of today's date (2026)
            "14:05  14.07000 100");
}

}  // namespace
}  // namespace zol::databases
