#include "databases/logbook_viewer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "databases/database_screen.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_keyboard.h"
#include "fakes/null_display.h"
#include "fakes/temp_folder.h"
#include "fakes/throwing_halt.h"
#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/file_system.h"
#include "platform/key_input.h"
#include "platform/screen.h"

namespace zol::databases {
namespace {

namespace scan = platform::scan;
using platform::Cp437ToUtf8;

constexpr char kEsc[] = "\x1B";
constexpr char kCtrlW[] = "\x17";

class LogbookViewerTest : public testing::InTempFolderTest {
 protected:
  void SetUp() override {
    InTempFolderTest::SetUp();
    ws_ = std::make_unique<dbase::Workspace>(files_, clock_, halt_);
    ws_->SetSyncWrites(false);
    ASSERT_TRUE(OpenStationDatabases(*ws_, db_, "ZUDADA", screen_));
    screen_.FullScreenWindow();
    screen_.SetTextAttr(0x07);
    screen_.ClrScr();
  }
  void TearDown() override {
    ws_.reset();
    InTempFolderTest::TearDown();
  }

  // Queues `keys` (which must end the viewer with Q) and runs it.
  void Run(const std::string& keys) {
    keys_.Type(keys);
    LogbookViewer(kit_, *ws_, db_).Run();
    EXPECT_EQ(keys_.Pending(), 0u) << "keys left over";
  }
  // The keys of A with a contact typed into the form and accepted.
  static std::string AddKeys(const std::string& call, const std::string& yymmdd_as_mmddyy,
                             const std::string& hhmm) {
    return "A" + call + "\r" + "\r" + yymmdd_as_mmddyy + hhmm + kCtrlW;
  }
  // Runs `fn` once the viewer waits for a key that is not there. A wait
  // lasts up to a second: an event scheduled from inside another one comes
  // in the next wait, after the keys typed by the first have been taken.
  void WhenWaiting(std::function<void()> fn) { clock_.After(1500, std::move(fn)); }

  std::string Row(int row) const { return Cp437ToUtf8(screen_.RowText(row)); }
  std::string Text(int row, int col, int len) const {
    return Cp437ToUtf8(
        screen_.RowText(row).substr(static_cast<size_t>(col - 1), static_cast<size_t>(len)));
  }
  std::string Call() const { return db_.log.CALLSIGN; }
  // The callsigns of the logbook in the order in control (moves the record).
  std::vector<std::string> CallsInOrder() {
    std::vector<std::string> out;
    for (ws_->GoTop(); !ws_->Eof(); ws_->SKIP(1)) out.push_back(db_.log.CALLSIGN);
    return out;
  }
  // Three contacts added through the form, not in date order.
  void AddThree() {
    Run(AddKeys("w1aw", "031595", "1405") + AddKeys("dl1abc", "031595", "0930") +
        AddKeys("g3zz", "120194", "2359") + "Q");
  }

  platform::PosixFileSystem files_;
  testing::FakeClock clock_{{2026, 12, 20, 12, 0, 0, 0}};
  testing::ThrowingHalt halt_;
  platform::TextScreen screen_;
  testing::NullDisplay display_;
  testing::FakeKeyboard keys_;
  platform::Console console_{screen_, display_, keys_, clock_};
  forms::FormKit kit_{console_};
  std::unique_ptr<dbase::Workspace> ws_;
  StationDatabases db_;
};

TEST_F(LogbookViewerTest, PanelShowsTheFrameTheRecordAndTheColours) {
  screen_.Write("terminal text");
  Run("Q");
  EXPECT_EQ(Row(1).substr(0, 13), "terminal text");  // rows 1-14 stay
  EXPECT_EQ(Row(15),
            "╔╣Index [ DATETIME ] ╠═════════════════════════════════════════════════════════╗");
  const std::string folder = dir_.filename().string();
  EXPECT_EQ(Text(16, 1, 80), "║Record #    1   of    1       File ..." +
                                 folder.substr(folder.size() - 3) +
                                 "/ZUDADA.DBF Last Update : 12/20/26   ║");
  EXPECT_EQ(Row(17),
            "╠════════════════════╤═════════════════════╤═════════════════╤═════════════════╣");
  EXPECT_EQ(Row(18),
            "║Callsign            │Name                 │Date    /  /     │Time   :         ║");
  EXPECT_EQ(Row(20),
            "║Freq     0.00000    │Power    0 │Mode     │RSTout           │RSTin            ║");
  EXPECT_EQ(Row(22),
            "║Comment                                   │QSLsent   /  /   │QSLrcvd   /  /   ║");
  EXPECT_EQ(Row(24),
            "║Next  Prev  Top  bOttom  Go  Find  Edit  Add  Del  Browse  paCk  Index  Quit  ║");
  EXPECT_EQ(Row(25),
            "╚╣<F1> = Help╠═════════════════════════════════════════════════════════════════╝");
  EXPECT_EQ(Text(18, 51, 8), "  /  /  ");
  EXPECT_EQ(screen_.AttrAt(platform::CellIndex(1, 15)), 0x1E);   // SAY yellow on blue
  EXPECT_EQ(screen_.AttrAt(platform::CellIndex(12, 18)), 0x74);  // GET red on grey
  EXPECT_EQ(screen_.AttrAt(platform::CellIndex(71, 22)), 0x74);
  EXPECT_TRUE(screen_.CursorVisible());
}

TEST_F(LogbookViewerTest, AddFillsTodayAndNowAndAppendsToBothIndexes) {
  keys_.Type("A");
  WhenWaiting([this] {
    // The form is open on a new record: number and count are one more.
    EXPECT_EQ(Text(16, 2, 23), "Record #    2   of    2");
    EXPECT_EQ(Text(18, 51, 8), "12/20/26");
    EXPECT_EQ(Text(18, 68, 5), "12:00");
    keys_.Type(std::string("k2xyz\rJoe\r") + kCtrlW + "Q");
  });
  LogbookViewer(kit_, *ws_, db_).Run();
  EXPECT_EQ(ws_->RecCount(), 2);
  EXPECT_EQ(ws_->RecNo(), 2);
  EXPECT_EQ(Call(), "K2XYZ    ");
  EXPECT_EQ(db_.log.NAME, "Joe       ");
  EXPECT_EQ(db_.log.DATE, "12/20/26");
  EXPECT_EQ(db_.log.TIME, "12:00");
  EXPECT_EQ(Text(16, 2, 23), "Record #    2   of    2");
  EXPECT_EQ(Text(18, 12, 9), "K2XYZ    ");
  // Both indexes carry it: last in date/time (the blank record sorts first),
  // found by callsign.
  EXPECT_EQ(CallsInOrder(), (std::vector<std::string>{"         ", "K2XYZ    "}));
  ASSERT_TRUE(ws_->SET_ORDER_TO(2));
  ASSERT_TRUE(ws_->FIND("K2X"));
  EXPECT_TRUE(ws_->Found());
  EXPECT_EQ(ws_->RecNo(), 2);
}

TEST_F(LogbookViewerTest, NextAndPrevStopAtBothEndsInEitherOrder) {
  AddThree();
  ws_->GoTop();
  // Date/time order: blank record, G3ZZ (94), DL1ABC 09:30, W1AW 14:05.
  Run("TPPQ");
  EXPECT_EQ(ws_->RecNo(), 1);
  keys_.Type("N");
  keys_.Extended(scan::kDown);
  Run("Q");
  EXPECT_EQ(Call(), "DL1ABC   ");
  Run("ONNQ");
  EXPECT_EQ(Call(), "W1AW     ");
  keys_.Extended(scan::kUp);
  Run("Q");
  EXPECT_EQ(Call(), "DL1ABC   ");
  // Callsign order: blank, DL1ABC, G3ZZ, W1AW; the record stays on I.
  Run("IQ");
  EXPECT_EQ(Call(), "DL1ABC   ");
  EXPECT_EQ(db_.log_index_order, LogIndexOrder::Callsign);
  EXPECT_EQ(Text(15, 10, 10), " CALLSIGN ");
  Run("NQ");
  EXPECT_EQ(Call(), "G3ZZ     ");
  Run("ONNnQ");
  EXPECT_EQ(Call(), "W1AW     ");
  Run("tNQ");
  EXPECT_EQ(Call(), "DL1ABC   ");
  // I twice: back in date/time order on the same record.
  Run("IQ");
  EXPECT_EQ(Call(), "DL1ABC   ");
  EXPECT_EQ(Text(15, 10, 10), " DATETIME ");
  Run("NQ");
  EXPECT_EQ(Call(), "W1AW     ");
}

TEST_F(LogbookViewerTest, FindByCallsignInBothOrders) {
  AddThree();
  // Date/time order: found by callsign, still in date/time order.
  Run("Fg3\rQ");
  EXPECT_EQ(Call(), "G3ZZ     ");
  EXPECT_EQ(db_.log_index_order, LogIndexOrder::DateTime);
  EXPECT_EQ(ws_->Order(), 1);
  EXPECT_EQ(Text(15, 10, 10), " DATETIME ");
  Run("NQ");
  EXPECT_EQ(Call(), "DL1ABC   ");  // the next by date/time, not by callsign
  // The prompt holds the last text; Enter takes it again.
  keys_.Type("F");
  WhenWaiting([this] {
    EXPECT_EQ(Text(25, 20, 27), " Enter CALLSIGN : G3       ");
    keys_.Type("\rQ");
  });
  LogbookViewer(kit_, *ws_, db_).Run();
  EXPECT_EQ(Call(), "G3ZZ     ");
  EXPECT_EQ(Row(25),
            "╚╣<F1> = Help╠═════════════════════════════════════════════════════════════════╝");
  // Callsign order: found, and the order stays.
  Run("IFw1\rQ");
  EXPECT_EQ(Call(), "W1AW     ");
  EXPECT_EQ(ws_->Order(), 2);
  // Esc at the prompt searches nothing.
  Run(std::string("Fdl") + kEsc + "Q");
  EXPECT_EQ(Call(), "W1AW     ");
  // Nothing (or only blanks) searches nothing.
  Run("F\x19  \rQ");
  EXPECT_EQ(Call(), "W1AW     ");
  EXPECT_EQ(db_.log_find_text, "");
}

TEST_F(LogbookViewerTest, FindWithoutMatchTellsAndGoesToTheLastRecord) {
  AddThree();
  Run("TQ");
  keys_.Type("Fzz9\r");
  WhenWaiting([this] {
    EXPECT_EQ(Text(25, 20, 41), " ZZ9 not found.  Press any key... ═══════");
    keys_.Type(" ");  // the message empties the key buffer after its key
    WhenWaiting([this] { keys_.Type("Q"); });
  });
  LogbookViewer(kit_, *ws_, db_).Run();
  EXPECT_EQ(Text(25, 20, 45), "═════════════════════════════════════════════");
  // The last record in callsign order (the search ran in it).
  EXPECT_EQ(Call(), "W1AW     ");
  EXPECT_EQ(ws_->Order(), 1);
}

TEST_F(LogbookViewerTest, EditChangesTheKeysEscapeLeavesTheRecord) {
  AddThree();
  Run("Fw1\rE\x19k9zz\r" + std::string(kCtrlW) + "Q");  // Ctrl-Y empties the field
  EXPECT_EQ(Call(), "K9ZZ     ");
  EXPECT_EQ(ws_->RecCount(), 4);
  ASSERT_TRUE(ws_->SET_ORDER_TO(2));
  ASSERT_TRUE(ws_->FIND("W1"));
  EXPECT_FALSE(ws_->Found());
  ASSERT_TRUE(ws_->FIND("K9"));
  EXPECT_TRUE(ws_->Found());
  EXPECT_EQ(db_.log.DATE, "03/15/95");
  ASSERT_TRUE(ws_->SET_ORDER_TO(1));
  ws_->GoBottom();
  EXPECT_EQ(Call(), "K9ZZ     ");

  // Esc on the edit form: nothing written, the panel shows the stored record.
  Run("Fdl\rE\x19zz\rSomebody\r" + std::string(kEsc) + "Q");
  EXPECT_EQ(Call(), "DL1ABC   ");
  EXPECT_EQ(db_.log.NAME, std::string(10, ' '));
  EXPECT_EQ(Text(18, 12, 9), "DL1ABC   ");
  EXPECT_EQ(Text(18, 29, 10), "          ");
  ws_->SKIP(0);
  EXPECT_EQ(Call(), "DL1ABC   ");
  // Esc (and Ctrl-Q) on the add form: nothing appended, back on the record.
  Run("Axx1\r" + std::string(kEsc) + "Ayy2\r\x11Q");
  EXPECT_EQ(ws_->RecCount(), 4);
  EXPECT_EQ(Call(), "DL1ABC   ");
  EXPECT_EQ(Text(16, 2, 23), "Record #    3   of    4");
}

TEST_F(LogbookViewerTest, DelMarksAndUnmarksAndPackRemovesTheMarked) {
  AddThree();
  Run("Fdl\rDQ");
  EXPECT_TRUE(ws_->Deleted());
  EXPECT_EQ(Text(25, 65, 11), "╣ DELETED ╠");
  Run("DQ");
  EXPECT_FALSE(ws_->Deleted());
  EXPECT_EQ(Text(25, 65, 11), "═══════════");
  Run("DTDQ");  // DL1ABC and the blank first record
  EXPECT_TRUE(ws_->Deleted());
  ASSERT_EQ(ws_->RecCount(), 4);
  screen_.GotoXY(1, 1);
  screen_.Write("before pack");
  // Pack looks at the keyboard for Esc: the Q comes once it is done.
  keys_.Type("IC");
  WhenWaiting([this] { keys_.Type("Q"); });
  LogbookViewer(kit_, *ws_, db_).Run();
  EXPECT_EQ(ws_->RecCount(), 2);
  // Date/time order again, on its first record; both indexes rebuilt.
  EXPECT_EQ(db_.log_index_order, LogIndexOrder::DateTime);
  EXPECT_EQ(Call(), "G3ZZ     ");
  EXPECT_EQ(Text(16, 2, 23), "Record #    2   of    2");
  EXPECT_EQ(Text(15, 10, 10), " DATETIME ");
  EXPECT_EQ(Row(1).substr(0, 11), "before pack");  // the screen came back
  EXPECT_EQ(CallsInOrder(), (std::vector<std::string>{"G3ZZ     ", "W1AW     "}));
  ASSERT_TRUE(ws_->SET_ORDER_TO(2));
  EXPECT_EQ(CallsInOrder(), (std::vector<std::string>{"G3ZZ     ", "W1AW     "}));
  ASSERT_TRUE(ws_->FIND("DL"));
  EXPECT_FALSE(ws_->Found());
}

TEST_F(LogbookViewerTest, PackStoppedWithEscKeepsEveryRecord) {
  AddThree();
  Run("Fg3\rDQ");
  // Esc while packing, and Y to the abort question.
  keys_.Type("C\x1By");
  WhenWaiting([this] { keys_.Type("Q"); });
  LogbookViewer(kit_, *ws_, db_).Run();
  EXPECT_EQ(ws_->RecCount(), 4);
  EXPECT_EQ(CallsInOrder(),
            (std::vector<std::string>{"         ", "G3ZZ     ", "DL1ABC   ", "W1AW     "}));
}

TEST_F(LogbookViewerTest, GoTakesOnlyNumbersOfTheLog) {
  AddThree();
  Run("G3\rQ");
  EXPECT_EQ(ws_->RecNo(), 3);
  EXPECT_EQ(Call(), "DL1ABC   ");
  // 0 and 5 are refused with the range message (any key), then Esc.
  keys_.Type("G0\r");
  WhenWaiting([this] {
    EXPECT_NE(Row(25).find("Range is 1 to 4"), std::string::npos) << Row(25);
    keys_.Type(std::string(" ") + kEsc + "Q");
  });
  LogbookViewer(kit_, *ws_, db_).Run();
  EXPECT_EQ(ws_->RecNo(), 3);
  EXPECT_EQ(Row(25),
            "╚╣<F1> = Help╠═════════════════════════════════════════════════════════════════╝");
  keys_.Type("G5\r");
  // A key for the message, Ctrl-U back to the 1, then 2.
  WhenWaiting([this] {
    keys_.Type(
        " \x15"
        "2\rQ");
  });
  LogbookViewer(kit_, *ws_, db_).Run();
  EXPECT_EQ(ws_->RecNo(), 2);
}

TEST_F(LogbookViewerTest, HelpWindowsAndBrowse) {
  AddThree();
  keys_.Type("H");
  WhenWaiting([this] {
    EXPECT_EQ(Text(4, 5, 38), "                         Menu Commands");
    EXPECT_EQ(Text(18, 5, 44), "  Q - Quit      Quit viewing of database    ");
    EXPECT_EQ(Text(20, 5, 50), "                        Press any key to return...");
    EXPECT_EQ(screen_.AttrAt(platform::CellIndex(5, 4)), 0x70);
    keys_.Extended(scan::kF1);  // swallowed whole by the help
    WhenWaiting([this] {
      keys_.Type("E");
      keys_.Extended(scan::kF1);
      WhenWaiting([this] {  // F1 inside the edit form
        EXPECT_EQ(Text(3, 5, 42), "                          Editing Commands");
        EXPECT_EQ(Text(19, 5, 48), "      <End>     Move cursor to last charcter in ");
        EXPECT_EQ(Text(21, 5, 50), "                        Press any key to return...");
        keys_.Type("x");
        WhenWaiting([this] { keys_.Type(std::string(kEsc) + "Q"); });
      });
    });
  });
  LogbookViewer(kit_, *ws_, db_).Run();
  EXPECT_EQ(Text(15, 1, 7), "╔╣Index");
  EXPECT_EQ(screen_.AttrAt(platform::CellIndex(1, 15)), 0x1E);
  EXPECT_EQ(Text(4, 5, 10), "          ");

  // Browse: a read-only table in rows 1-14; the record left on stays current.
  screen_.GotoXY(1, 1);
  screen_.Write("terminal");
  keys_.Type("TB");
  WhenWaiting([this] {
    std::string table;
    for (int row = 1; row <= 14; ++row) table += Row(row) + "\n";
    EXPECT_NE(table.find("CALLSIGN"), std::string::npos) << table;
    EXPECT_NE(table.find("DL1ABC"), std::string::npos) << table;
    EXPECT_EQ(Text(15, 1, 7), "╔╣Index");  // the panel stays below
    keys_.Extended(scan::kDown);
    keys_.Extended(scan::kDown);
    keys_.Type("\rQ");
  });
  LogbookViewer(kit_, *ws_, db_).Run();
  EXPECT_EQ(Call(), "DL1ABC   ");
  EXPECT_EQ(Row(1).substr(0, 8), "terminal");
}

TEST_F(LogbookViewerTest, EmptyLogbookRefusesEditAndDel) {
  keys_.Type("DC");  // mark the blank record and pack it away
  WhenWaiting([this] { keys_.Type("Q"); });
  LogbookViewer(kit_, *ws_, db_).Run();
  ASSERT_EQ(ws_->RecCount(), 0);
  // Each says why it cannot, until a key; the bottom border comes back.
  for (const char* command : {"E", "D", "G"}) {
    SCOPED_TRACE(command);
    keys_.Type(command);
    std::string told;
    WhenWaiting([&] {
      told = Text(25, 20, 43);
      keys_.Type(" ");  // the message empties the key buffer after its key
      WhenWaiting([&] { keys_.Type("NPQ"); });
    });
    LogbookViewer(kit_, *ws_, db_).Run();
    EXPECT_EQ(told, " No contacts in the log.  Press any key... ");
    EXPECT_EQ(Row(25),
              "╚╣<F1> = Help╠═════════════════════════════════════════════════════════════════╝");
  }
  EXPECT_EQ(ws_->RecCount(), 0);
  EXPECT_EQ(Text(16, 2, 23), "Record #    1   of    0");
  Run(AddKeys("n0ne", "010226", "0800") + "Q");
  EXPECT_EQ(ws_->RecCount(), 1);
  EXPECT_EQ(Call(), "N0NE     ");
}

}  // namespace
}  // namespace zol::databases
