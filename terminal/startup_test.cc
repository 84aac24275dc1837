/*
 * Runs the start-up and single main-loop passes against a fake clock, keyboard, serial port and
 * in-memory files, so waits of seconds cost no real time. The start-up tests put files in memory,
 * call StartUp and then read back the screen, the clock, the exit messages and the country list.
 * The logbook test skips StartUp and drives the opening of the databases and their notices
 * directly. The main-loop tests set the terminal state by hand and check what a pass reports,
 * which decides whether MainLoop sleeps afterwards.
 */
#include "terminal/startup.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "config/config_file.h"
#include "databases/station_databases.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_keyboard.h"
#include "fakes/fake_serial_port.h"
#include "fakes/fake_tnc.h"
#include "fakes/memory_file_system.h"
#include "fakes/null_display.h"
#include "fakes/temp_folder.h"
#include "fakes/throwing_halt.h"
#include "platform/console.h"
#include "platform/dbase/workspace.h"
#include "platform/file_system.h"

namespace zol::terminal {
namespace {
namespace fs = std::filesystem;

// A Zol over fakes and files in memory, run in an empty temporary folder
// (which nothing should touch).
class StartUpTest : public testing::InTempFolderTest {
 protected:
  void SetUp() override {
    InTempFolderTest::SetUp();
    db.SetSyncWrites(false);
  }
  // StartUp gets past LoadConfig only when an image loads; 16000 spaces are enough for that, so
  // tests that go further call this first.
  void WriteImage() { files.PutText("ZOL.IMG", std::string(4 * 4000, ' ')); }

  testing::FakeClock clock{{2026, 12, 20, 21, 30, 0, 0}};
  testing::FakeKeyboard keys;
  testing::FakeSerialPort serial;
  platform::TextScreen screen;
  testing::NullDisplay display;
  // Members are built in the order they are declared, so the screen, display, keyboard and clock
  // must stay above the console that is built from them; the same holds for the lines below.
  platform::Console console{screen, display, keys, clock};
  testing::MemoryFileSystem files;
  testing::ThrowingHalt halt;
  dbase::Workspace db{files, clock, halt};
  Zol z{console, serial, files, db};
};

TEST_F(StartUpTest, WithoutTheImageFileItShowsWhyForFiveSecondsAndEndsWithZero) {
  const auto code = StartUp(z);
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(*code, 0);
  EXPECT_EQ(screen.RowText(1).substr(0, 60),
            "File ZOL.IMG must be on default disk & in default directory.");
  // LoadConfig sets text colour 15 on background 0 before it clears the screen, which gives 0x0F
  // in the first cell.
  EXPECT_EQ(screen.AttrAt(0), 0x0F);
  // The total is exact: without a ZOL.CFG the defaults need no clamping, so the 3000 ms wait for
  // configuration notices must not be added to the 5000 ms.
  EXPECT_EQ(clock.MonotonicMs(), 5000);
  EXPECT_FALSE(serial.is_open);  // the port is never opened
}

TEST_F(StartUpTest, AMissingImageFileListsTheFoldersSearchedOnceZolHasEnded) {
  z.data_dirs = {"/opt/zol-test/share/zol", "/usr/share/zol-test"};
  ASSERT_TRUE(StartUp(z).has_value());
  // The screen keeps the text alone; the list is for after the end.
  EXPECT_EQ(screen.RowText(2).find_first_not_of(' '), std::string::npos);
  // The current folder comes first, then data_dirs in their given order; each is indented by two
  // spaces.
  EXPECT_EQ(z.exit_messages, (std::vector<std::string>{
                                 "File ZOL.IMG must be on default disk & in default directory.",
                                 "ZOL.IMG was looked for in these folders:",
                                 "  " + dir_.string(),
                                 "  /opt/zol-test/share/zol",
                                 "  /usr/share/zol-test",
                             }));
}

TEST_F(StartUpTest, BannerStartsWithTheTitleAndCarriesTheVersion) {
  WriteBanner(z);
  EXPECT_EQ(screen.RowText(1).substr(0, 60),
            "======================== ZOLTERM ===========================");
  // The version text comes from the build, so this literal has to change along with it.
  EXPECT_NE(screen.RowText(2).find("6.10"), std::string::npos);
}

TEST_F(StartUpTest, MissingPortRestoresTheScreenAndTheClockAndSaysWhy) {
  WriteImage();
  config::StationConfig cfg;
  cfg.TimeZone = 5;
  ASSERT_TRUE(config::WriteConfigText(files, cfg, "ZOL.CFG").Ok());
  z.data_dirs.clear();
  serial.refuse_open = true;
  serial.failure_reason = "No such device: /dev/ttyS0.";
  // Row 10 lies below the banner, but the start-up clears the whole screen, so the cell and the
  // cursor survive only if they are saved first and put back on failure.
  screen.SetCell(platform::CellIndex(1, 10), 'D', 0x07);  // the user's screen
  screen.GotoXY(3, 10);
  const platform::DateTime before = clock.Now();
  const auto code = StartUp(z);
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(*code, 0);
  EXPECT_EQ(screen.CharAt(platform::CellIndex(1, 10)), 'D');
  EXPECT_EQ(screen.CursorCol(), 3);
  EXPECT_EQ(screen.CursorRow(), 10);
  EXPECT_EQ(clock.SetCount(), 2);  // shifted forward, then back
  EXPECT_EQ(clock.Now().hour, before.hour);
  // The clock starts at 21:30, so a shift forward can pass midnight; the day is compared as well
  // as the hour.
  EXPECT_EQ(clock.Now().day, before.day);
  EXPECT_EQ(z.exit_messages,
            (std::vector<std::string>{"COM1 not installed.", "No such device: /dev/ttyS0."}));
}

TEST_F(StartUpTest, ACompleteStartUpReadsTheStationsCountryListElseTheInstalledOne) {
  WriteImage();
  ASSERT_TRUE(config::WriteConfigText(files, config::StationConfig{}, "ZOL.CFG").Ok());
  const fs::path data = dir_ / "data";
  files.MakeFolder(data);
  // The first folder is not created, so the search has to pass over it to reach the second.
  z.data_dirs = {dir_ / "empty", data};
  struct Case {
    const char* station_file;  // the station's own, or none
    const char* data_file;     // the installed one, or none
    std::vector<std::string> entries;
  } cases[] = {
      {"Albania ZA\r\nAndorra C3\r\n", "Installed\r\n", {"Albania ZA", "Andorra C3"}},
      {nullptr, "Installed\r\nList\r\n", {"Installed", "List"}},
      {nullptr, nullptr, {}},
  };
  // The same z goes through all three cases. The last one also shows that a start-up without a
  // list drops the entries loaded by the case before.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entries.size());
    files.Remove("country.lst").IgnoreError();
    files.Remove(data / "COUNTRY.LST").IgnoreError();
    if (c.station_file) files.PutText("country.lst", c.station_file);
    // Any case, as DOS names are found.
    if (c.data_file) files.PutText(data / "COUNTRY.LST", c.data_file);
    // Declared before StartUp and alive until after ShutDown, because both exchange settings with
    // the TNC.
    testing::FakeTnc tnc{serial, clock};
    ASSERT_FALSE(StartUp(z).has_value());
    EXPECT_EQ(z.countries.Entries, c.entries);
    ShutDown(z);
  }
  // The station's databases were made beside ZOL.CFG, and nothing was
  // written to the real folder.
  EXPECT_TRUE(files.Exists("ZUDADA.DBF"));
  EXPECT_TRUE(fs::is_empty(dir_));
}

// A logbook that a crash cut off in a change opens, and the operator is
// told once, with a key to go on.
TEST_F(StartUpTest, ACutLogbookIsToldOnceAtStartUp) {
  dbase::Workspace& ws = db;
  ASSERT_TRUE(databases::OpenStationDatabases(ws, z.station, "ZUDADA", screen));
  ws.CloseAll();
  // Byte 4 is the low byte of the record count in a dBASE header; raising it to 2 without adding a
  // record imitates a change that stopped halfway.
  auto cut = [this] {
    testing::MemoryFileSystem::Bytes bytes = *files.Get("ZUDADA.DBF");
    bytes[4] = 2;  // two records counted, one held
    files.Put("ZUDADA.DBF", bytes);
  };
  cut();
  struct Opening {
    bool cut_before;
    const char* typed_before;
    std::vector<std::string> rows;  // rows 1-3 afterwards
    size_t keys_left;
  };
  const std::vector<std::string> told = {
      "ZUDADA.DBF was cut off in a change: its header counted 2 records, the file holds",
      " 1; it is opened with those and its indexes are rebuilt.", "Press any key to go on..."};
  const Opening openings[] = {
      {false, "x", told, 0},
      {false, "y", {"", "", ""}, 1},  // put right: nothing more to tell, no key taken
      {true, "", told, 0},
  };
  // Typed keys carry over between openings. The first takes its "x"; the second has no notice, so
  // its "y" stays pending; the third types nothing and its wait takes that "y", leaving 0.
  for (const Opening& o : openings) {
    SCOPED_TRACE(&o - openings);
    if (o.cut_before) cut();
    keys.Type(o.typed_before);
    // Clearing also brings the cursor home, so the notices land on rows 1 to 3.
    screen.ClrScr();
    ASSERT_TRUE(databases::OpenStationDatabases(ws, z.station, "ZUDADA", screen));
    ShowDatabaseNotices(z);
    ws.CloseAll();
    for (int row = 1; row <= 3; ++row) {
      std::string text = screen.RowText(row);
      while (!text.empty() && text.back() == ' ') text.pop_back();
      EXPECT_EQ(text, o.rows[static_cast<size_t>(row - 1)]);
    }
    EXPECT_EQ(keys.Pending(), o.keys_left);
  }
}

}  // namespace
}  // namespace zol::terminal

namespace zol::terminal {
namespace {

class MainLoopPassTest : public StartUpTest {};

TEST_F(MainLoopPassTest, APassIsIdleOnlyWhenNeitherSideHasWork) {
  struct Case {
    const char* what;
    OperatingMode mode;
    TrState tr;
    bool paused;
    bool text_waiting;
    bool busy;
  } cases[] = {
      {"nothing to do in PACKET", OperatingMode::Packet, TrState::Duplex, false, false, false},
      {"text to send in PACKET", OperatingMode::Packet, TrState::Duplex, false, true, true},
      {"PACKET pause holds the text", OperatingMode::Packet, TrState::Duplex, true, true, false},
      {"AUTO T/R sends on through a pause", OperatingMode::Ascii, TrState::Transmit, true, true,
       true},
      {"typed ahead while receiving", OperatingMode::Rtty, TrState::Receive, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    z.ts = TerminalState{};
    // A paused PACKET case leaves its "x" unsent, which would otherwise still be waiting in the
    // next case.
    z.typeahead.Reset();
    z.ts.Mode = c.mode;
    z.ts.Tr = c.tr;
    z.ts.Paused = c.paused;
    // An unkeyed transmitter counts as work outside PACKET while transmitting; marking it keyed
    // leaves the waiting text as the only reason to be busy.
    z.ts.TxKeyed = true;
    z.ts.AutoTR = c.mode != OperatingMode::Packet;
    if (c.text_waiting) z.typeahead.Store('x');
    // The pass looks for work before it runs the pumps, so the result tells what was waiting at
    // its start, even if the pump has sent it since.
    EXPECT_EQ(MainLoopPass(z), c.busy);
  }
}

TEST_F(MainLoopPassTest, ReceivedTextAndKeysKeepTheLoopBusy) {
  z.ts.Mode = OperatingMode::Packet;
  z.ts.Tr = TrState::Duplex;
  serial.Receive("a");
  EXPECT_TRUE(MainLoopPass(z));
  EXPECT_FALSE(MainLoopPass(z));
  keys.Type("b");
  // The keyboard is polled after the pumps, so a key is stored in one pass and can go out in the
  // next at the earliest.
  EXPECT_TRUE(MainLoopPass(z));  // the key is typed ahead
  EXPECT_TRUE(MainLoopPass(z));  // and sent
  EXPECT_EQ(serial.TakeSent(), "b");
  EXPECT_FALSE(MainLoopPass(z));

  // Transmitting by hand with nothing typed: what the TNC sends waits in the
  // ring and keeps no pass busy.
  z.ts.Mode = OperatingMode::Ascii;
  z.ts.Tr = TrState::Transmit;
  z.ts.TxKeyed = true;
  serial.Receive("c");
  EXPECT_FALSE(MainLoopPass(z));
  EXPECT_TRUE(serial.ReceiveAvailable());
}

}  // namespace
}  // namespace zol::terminal
