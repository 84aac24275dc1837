/*
 * Tests the clause parser directly and the table through a fake console and a real DBF file in a
 * temporary folder. The table tests queue keys, call Run, which does not return until a key ends
 * the table, and then check the work area. Where the screen matters, a WhenWaiting callback copies
 * it while the table is up and then queues the keys that finish the run. Exact screen strings fix
 * the layout, so changes to menu pieces or column spacing show up here.
 */
#include "platform/forms/browse.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "fakes/fake_console.h"
#include "fakes/temp_folder.h"
#include "fakes/throwing_halt.h"
#include "platform/file_system.h"
#include "platform/key_input.h"

namespace zol::forms {
namespace {

namespace fs = std::filesystem;
namespace scan = platform::scan;

TEST(BrowseClausesTest, ParsesTheClausesAndRefusesAnythingElse) {
  BrowseClauses c;
  std::string error;
  ASSERT_TRUE(ParseBrowseClauses("", &c, &error));
  EXPECT_FALSE(c.NoModify);
  EXPECT_TRUE(c.Fields.empty());
  ASSERT_TRUE(ParseBrowseClauses("NOMODIFY", &c, &error));
  EXPECT_TRUE(c.NoModify);
  ASSERT_TRUE(ParseBrowseClauses(
      "FIELDS [MSG_NBR \"Nbr\", ADDRESSEE \"To\", SIGN \"From\"] NOMODIFY", &c, &error));
  EXPECT_TRUE(c.NoModify);
  const std::vector<std::pair<std::string, std::string>> want = {
      {"MSG_NBR", "Nbr"}, {"ADDRESSEE", "To"}, {"SIGN", "From"}};
  EXPECT_EQ(c.Fields, want);
  // The same c is used again on purpose: NoModify was true from the text before and must be false
  // now, since a parse replaces the whole result. Lower-case words and single quotes are accepted
  // as well.
  ASSERT_TRUE(ParseBrowseClauses("nomenu fields name, routing 'Route' noappend", &c, &error));
  EXPECT_TRUE(c.NoMenu && c.NoAppend && !c.NoModify);
  EXPECT_EQ(c.Fields,
            (std::vector<std::pair<std::string, std::string>>{{"NAME", ""}, {"ROUTING", "Route"}}));

  // Each text breaks a different rule, among them an unknown word, a missing bracket, a heading
  // without a field, a character outside the language, an open quote and a comma with nothing
  // after it.
  for (const char* bad : {"DELETE ALL", "FIELDS [NAME", "FIELDS \"x\"", "NOMODIFY; rm -rf /",
                          "FIELDS [NAME \"open]", "FIELDS", "[NAME]", "FIELDS NAME,"}) {
    EXPECT_FALSE(ParseBrowseClauses(bad, &c, &error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
}

// The call list: NAME (10), ROUTING (30), COMMENT (30), in a temporary folder.
class BrowseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_cwd = fs::current_path();
    dir = testing::MakeTempFolder("zol_browse");
    // The DBF files are created by bare name, so the working directory has to be the temporary
    // folder.
    fs::current_path(dir);
    ws = std::make_unique<dbase::Workspace>(files, fc.clock, halt);
    ASSERT_TRUE(ws->CreateDbf(
        "CALLLIST.DBF", {{"NAME", 'C', 10, 0}, {"ROUTING", 'C', 30, 0}, {"COMMENT", 'C', 30, 0}}));
    ASSERT_TRUE(
        ws->USE("CALLLIST.DBF",
                dbase::RecordVar(&deleted).Text(&name, 10).Text(&routing, 30).Text(&comment, 30)));
    for (const char* n : {"K1ABC", "W2XYZ", "K2DEF"}) {
      // name and routing are the variables bound to the record by USE. They are filled after
      // ClearRecord, which would otherwise wipe them, and COMMENT stays blank.
      ws->ClearRecord();
      name = n;
      routing = std::string(n) + " VIA RELAY";
      ASSERT_TRUE(ws->Append());
    }
    ws->GoTop();
    // The frame takes columns 1 and 80 and rows 1 and 15, leaving 78 by 13 cells. Two menu lines,
    // heading and separator fill rows 2 to 5, so records start on row 6 and 9 of them fit.
    kit.SetBrowseWindow({1, 1, 80, 15, Frame::Double, ""});
  }
  void TearDown() override {
    // The work area goes before its folder is deleted, and the process steps out of the folder
    // before that too.
    ws.reset();
    fs::current_path(old_cwd);
    fs::remove_all(dir);
  }
  // Moves the work area to rec as a side effect, and returns the field padded to its 10
  // characters.
  std::string Name(int32_t rec) {
    ws->GO(rec);
    return ws->FieldText(0);
  }
  bool Run(std::string_view clauses = "") {
    std::string error;
    const bool ok = Browse(kit, *ws, clauses, &error);
    // Keys left over mean that the table ended earlier than the test's script expected.
    EXPECT_EQ(fc.keys.Pending(), 0u);
    return ok;
  }

  fs::path old_cwd, dir;
  testing::FakeConsole fc;
  FormKit kit{fc.console};
  platform::PosixFileSystem files;
  testing::ThrowingHalt halt;
  std::unique_ptr<dbase::Workspace> ws;
  bool deleted = false;
  std::string name, routing, comment;
};

TEST_F(BrowseTest, FullMenuLayout) {
  std::vector<std::string> rows;
  fc.keys.Extended(scan::kDown);
  fc.WhenWaiting([&] {
    for (int r = 1; r <= 15; ++r) rows.push_back(fc.screen.RowText(r));
    fc.keys.Key(27);
  });
  ASSERT_TRUE(Run());
  ASSERT_EQ(rows.size(), 15u);
  EXPECT_EQ(rows[0], "\xC9" + std::string(78, '\xCD') + "\xBB");
  // The literal is split after the frame character because a hex escape would swallow the F of F2.
  // The seven pieces take 70 of 78 cells, so Quit wraps to the next line, beside the status.
  EXPECT_EQ(rows[1],
            "\xBA"
            "F2=Edit  F6=Find  F3=Append  F4=Pack  ^U=Delete  F7=Command  F5=GoTo  " +
                std::string(8, ' ') + "\xBA");
  EXPECT_EQ(rows[2],
            "\xBA"
            "Enter/Esc=Quit  " +
                std::string(55, ' ') + "Rec 2/3\xBA");
  // 44 cells are the frame, the deletion mark, 10 for NAME, a bar, 30 for ROUTING and a bar.
  EXPECT_EQ(rows[3].substr(0, 44), "\xBA NAME      \xB3ROUTING                       \xB3");
  EXPECT_EQ(rows[4].substr(0, 13), "\xBA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC5");
  EXPECT_EQ(rows[5].substr(0, 44), "\xBA K1ABC     \xB3K1ABC VIA RELAY               \xB3");
  EXPECT_EQ(rows[6].substr(0, 12), "\xBA W2XYZ     ");
  EXPECT_EQ(rows[14], "\xC8" + std::string(78, '\xCD') + "\xBC");
  EXPECT_EQ(ws->RecNo(), 2);  // the record left on stays current
}

TEST_F(BrowseTest, NoModifyWithFieldsAndHeadings) {
  kit.SetBrowseWindow({15, 5, 75, 19, Frame::Double, ""});
  std::vector<std::string> rows;
  // Edit, Append, Pack and Delete are not offered: their keys do nothing.
  fc.keys.Extended(scan::kF2);
  fc.keys.Extended(scan::kF3);
  fc.keys.Key(ctrl::kCtrlU);
  fc.WhenWaiting([&] {
    for (int r = 6; r <= 8; ++r) rows.push_back(fc.Text(r, 15, 75));
    fc.keys.Key(13);
  });
  ASSERT_TRUE(Run("FIELDS [NAME \"Nbr\", ROUTING \"To\"] NOMODIFY"));
  // 59 cells inside: 46 of menu, 6 blanks and 7 of status, so one line is enough here.
  EXPECT_EQ(rows[0],
            "\xBA"
            "F6=Find  F7=Command  F5=GoTo  Enter/Esc=Quit        Rec 1/3\xBA");
  EXPECT_EQ(rows[1], "\xBA Nbr       \xB3To                            \xB3" +
                         std::string(16, ' ') + "\xBA");
  EXPECT_EQ(ws->RecCount(), 3);
  ws->GO(1);
  EXPECT_FALSE(ws->Deleted());
  EXPECT_EQ(Name(1), "K1ABC     ");
}

TEST_F(BrowseTest, RefusesUnknownFieldsAndLeavesTheScreen) {
  const platform::ScreenImage before = fc.screen.Image();
  std::string error;
  // The clause text itself parses; it is the field lookup in Browse that refuses it.
  EXPECT_FALSE(Browse(kit, *ws, "FIELDS [NOSUCH]", &error));
  EXPECT_NE(error.find("NOSUCH"), std::string::npos);
  EXPECT_EQ(fc.screen.Image(), before);
}

TEST_F(BrowseTest, Navigation) {
  struct Case {
    const char* name;
    std::vector<uint8_t> scans;  // extended keys, then Enter
    int32_t rec;
  };
  const std::vector<Case> cases = {
      {"Down twice", {scan::kDown, scan::kDown}, 3},
      {"Down stops at the last", {scan::kDown, scan::kDown, scan::kDown}, 3},
      {"End, Up", {scan::kEnd, scan::kUp}, 2},
      {"Home", {scan::kEnd, scan::kHome}, 1},
      {"PgDn", {scan::kPgDn}, 3},
      {"PgUp", {scan::kEnd, scan::kPgUp}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A run leaves the work area on its last record and the next one starts there, so each case is
    // set back to record 1.
    ws->GoTop();
    for (uint8_t s : c.scans) fc.keys.Extended(s);
    fc.keys.Key(13);
    ASSERT_TRUE(Run());
    EXPECT_EQ(ws->RecNo(), c.rec);
  }
}

TEST_F(BrowseTest, EditWritesAtOnceAndEscDropsTheChanges) {
  fc.keys.Extended(scan::kDown);
  fc.keys.Extended(scan::kF2);
  // Typing overwrites from the start of the field, so five characters replace the whole call.
  // Further down a single A turns K1ABC into A1ABC.
  fc.keys.Type("N0NEW");
  fc.keys.Key(ctrl::kCtrlW);
  fc.keys.Key(27);
  ASSERT_TRUE(Run());
  EXPECT_EQ(Name(2), "N0NEW     ");
  EXPECT_EQ(ws->FieldText(1), "W2XYZ VIA RELAY               ");

  ws->GoTop();
  fc.keys.Extended(scan::kF2);
  fc.keys.Type("XXXX");
  // The first Esc leaves the editing without saving, the second ends the table.
  fc.keys.Key(27);
  fc.keys.Key(27);
  ASSERT_TRUE(Run());
  EXPECT_EQ(Name(1), "K1ABC     ");

  // PgDn saves and goes on to edit the next record.
  ws->GoTop();
  fc.keys.Extended(scan::kF2);
  fc.keys.Type("A");
  fc.keys.Extended(scan::kPgDn);
  fc.keys.Type("B");
  fc.keys.Key(ctrl::kCtrlW);
  fc.keys.Key(13);
  ASSERT_TRUE(Run());
  EXPECT_EQ(Name(1), "A1ABC     ");
  EXPECT_EQ(Name(2), "B0NEW     ");
}

TEST_F(BrowseTest, AppendDeleteAndPack) {
  ws->SetPackQuestion(true);
  ws->SetPackProgress(true);
  // The new record becomes number 4. Marking record 1 and packing brings the count back to 3 and
  // moves the others down by one, so W2XYZ is then record 1 and W1AW record 3.
  fc.keys.Extended(scan::kF3);
  fc.keys.Type("W1AW");
  fc.keys.Key(ctrl::kCtrlW);
  fc.keys.Extended(scan::kHome);
  fc.keys.Key(ctrl::kCtrlU);  // mark record 1
  std::string marked;
  fc.WhenWaiting([&] {
    // Row 6 is the first record row; the star stands between the frame and the first column.
    marked = fc.Text(6, 1, 8);
    fc.keys.Extended(scan::kF4);
    fc.keys.Type("y");  // the Pack question
    // Keys typed while Pack runs are dropped; Enter comes after it.
    fc.clock.After(5000, [&] { fc.keys.Key(13); });
  });
  ASSERT_TRUE(Run());
  EXPECT_EQ(marked, "\xBA*K1ABC ");
  EXPECT_EQ(ws->RecCount(), 3);
  EXPECT_EQ(Name(1), "W2XYZ     ");
  EXPECT_EQ(Name(3), "W1AW      ");

  // Ctrl-U twice leaves the mark off.
  ws->GoTop();
  fc.keys.Key(ctrl::kCtrlU);
  fc.keys.Key(ctrl::kCtrlU);
  fc.keys.Key(13);
  ASSERT_TRUE(Run());
  ws->GO(1);
  EXPECT_FALSE(ws->Deleted());
}

TEST_F(BrowseTest, GoToFindAndCommands) {
  fc.keys.Extended(scan::kF5);
  // The first Enter accepts the prompt and the second ends the table. The commands below are typed
  // the same way.
  fc.keys.Type("3\r\r");
  ASSERT_TRUE(Run());
  EXPECT_EQ(ws->RecNo(), 3);

  ws->GoTop();
  fc.keys.Extended(scan::kF6);
  // Matches inside ROUTING regardless of case; NAME alone does not contain this text.
  fc.keys.Type("k2def via\r\r");
  ASSERT_TRUE(Run());
  EXPECT_EQ(ws->RecNo(), 3);

  struct Case {
    std::string command;
    int32_t rec;
  };
  // Covers both spellings of GOTO, lower case, and LOCATE matching just the start of a field. The
  // quoted value is needed because it contains a blank.
  for (const Case& c : std::vector<Case>{{"GOTO 2", 2},
                                         {"go 3", 3},
                                         {"BOTTOM", 3},
                                         {"GO TOP", 1},
                                         {"LOCATE FOR NAME = w2", 2},
                                         {"locate for routing = 'K2DEF VIA'", 3}}) {
    SCOPED_TRACE(c.command);
    ws->GoTop();
    fc.keys.Extended(scan::kF7);
    fc.keys.Type(c.command + "\r\r");
    ASSERT_TRUE(Run());
    EXPECT_EQ(ws->RecNo(), c.rec);
  }
}

TEST_F(BrowseTest, CommandMessages) {
  struct Case {
    std::string command;
    std::string message;
  };
  for (const Case& c : std::vector<Case>{
           {"COUNT", "3 records, 0 marked for deletion"},
           {"GOTO 9", "Record out of range"},
           {"LOCATE FOR CALL = X", "No field CALL"},
           {"LOCATE FOR NAME = Q", "No record found"},
           {"! ls", "Commands: GOTO n, TOP, BOTTOM, COUNT, LOCATE FOR field = value"},
           {"DIR", "Commands: GOTO n, TOP, BOTTOM, COUNT, LOCATE FOR field = value"}}) {
    SCOPED_TRACE(c.command);
    ws->GoTop();
    fc.keys.Extended(scan::kF7);
    fc.keys.Type(c.command + "\r");
    std::string row25;
    fc.WhenWaiting([&] {
      row25 = fc.screen.RowText(25);
      // The blank dismisses the notice and means nothing to the table, so it takes the Esc to end
      // it.
      fc.keys.Type(" \x1b");
    });
    ASSERT_TRUE(Run());
    EXPECT_NE(row25.find(" " + c.message + " "), std::string::npos) << row25;
    // COUNT and a failed LOCATE visit all the records, yet the operator's record must be current
    // again afterwards.
    EXPECT_EQ(ws->RecNo(), 1);
  }
}

TEST_F(BrowseTest, ColumnsShiftAndAnEmptyFileCanBeAppendedTo) {
  std::string heading;
  fc.keys.Extended(scan::kRight);
  fc.WhenWaiting([&] {
    heading = fc.Text(4, 1, 10);
    fc.keys.Key(27);
  });
  ASSERT_TRUE(Run());
  // After one shift ROUTING takes the place of NAME, right after the deletion mark.
  EXPECT_EQ(heading, "\xBA ROUTING ");

  ASSERT_TRUE(ws->CreateDbf("EMPTY.DBF", {{"NAME", 'C', 10, 0}}));
  std::string n;
  ASSERT_TRUE(ws->USE("EMPTY.DBF", dbase::RecordVar(&deleted).Text(&n, 10)));
  fc.keys.Extended(scan::kF2);  // nothing to edit
  fc.keys.Key(ctrl::kCtrlU);
  fc.keys.Extended(scan::kF3);
  // The table has one field, so the first Enter completes the edit and the second ends the table.
  fc.keys.Type("FIRST\r\r");
  ASSERT_TRUE(Run());
  EXPECT_EQ(ws->RecCount(), 1);
  EXPECT_EQ(ws->RecNo(), 1);
  EXPECT_EQ(ws->FieldText(0), "FIRST     ");
}

TEST_F(BrowseTest, AnEmptyTableSaysWhatCannotBeDone) {
  ASSERT_TRUE(ws->CreateDbf("EMPTY.DBF", {{"NAME", 'C', 10, 0}}));
  std::string n;
  ASSERT_TRUE(ws->USE("EMPTY.DBF", dbase::RecordVar(&deleted).Text(&n, 10)));
  struct Case {
    const char* name;
    std::function<void()> keys;
    std::string told;
  };
  const std::vector<Case> cases = {
      {"F2", [&] { fc.keys.Extended(scan::kF2); }, " The table holds no records "},
      {"Ctrl-U", [&] { fc.keys.Key(ctrl::kCtrlU); }, " The table holds no records "},
      {"F5", [&] { fc.keys.Extended(scan::kF5); }, " The table holds no records "},
      {"F6",
       [&] {
         // Find does not test for an empty table; it asks for the text and then reports it as not
         // found.
         fc.keys.Extended(scan::kF6);
         fc.keys.Type("K1\r");
       },
       " K1 not found "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.keys();
    std::string row25;
    fc.WhenWaiting([&] {
      row25 = fc.screen.RowText(25);
      fc.keys.Key(27);  // clears the notice and ends the table
    });
    ASSERT_TRUE(Run());
    // The notice is right-aligned and ends in column 79. Text of length n therefore starts at
    // string index 79 - n.
    EXPECT_EQ(row25.substr(79 - c.told.size(), c.told.size()), c.told);
    EXPECT_EQ(ws->RecCount(), 0);
  }
}

TEST_F(BrowseTest, EditsDatesAndNumbersAsTheirTypes) {
  ASSERT_TRUE(ws->CreateDbf(
      "LOG.DBF",
      {{"CALLSIGN", 'C', 9, 0}, {"DATE", 'D', 8, 0}, {"FREQ", 'N', 10, 5}, {"POWER", 'N', 4, 0}}));
  std::string call, date;
  double freq = 0;
  int32_t power = 0;
  ASSERT_TRUE(
      ws->USE("LOG.DBF",
              dbase::RecordVar(&deleted).Text(&call, 9).Date(&date).Float(&freq).Integer(&power)));
  ws->ClearRecord();
  call = "K1ABC    ";
  freq = 14.07;
  power = 5;
  ASSERT_TRUE(ws->Append());
  std::string row;
  fc.keys.Extended(scan::kF2);
  // Enter passes the call sign unchanged. In the number fields the first key replaces the old
  // value, so 7.1 is not mixed with 14.07.
  fc.keys.Type("\r031595");  // the full date moves on by itself
  fc.keys.Type("7.1\r100\r");
  fc.WhenWaiting([&] {
    row = fc.Text(6, 1, 38);
    fc.keys.Key(27);
  });
  ASSERT_TRUE(Run());
  // POWER is 4 wide but its heading has 5 letters, hence the extra blank after 100. FREQ comes
  // back with its 5 decimals.
  EXPECT_EQ(row,
            "\xBA K1ABC    \xB3"
            "03/15/95\xB3   7.10000\xB3 100 \xB3");
  // Loads the record into the bound variables, so the checks below see what was written to the
  // file.
  ws->GO(1);
  EXPECT_EQ(date, "03/15/95");
  EXPECT_DOUBLE_EQ(freq, 7.1);
  EXPECT_EQ(power, 100);
}

}  // namespace
}  // namespace zol::forms
