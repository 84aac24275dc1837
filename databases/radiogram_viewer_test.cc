/*
 * Drives the whole viewer through typed keys and checks the record, the file and the screen it
 * leaves. Run types the first chunk of keys and schedules the others on the fake clock, and
 * on_chunk_ can look at the screen just before a later chunk arrives. That is how messages are
 * caught while the viewer is still waiting for the key that will remove them. The tests start from
 * the four records made in SetUp.
 */
#include "databases/radiogram_viewer.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "databases/station_databases.h"
#include "fakes/dbase_test_util.h"
#include "fakes/fake_console.h"
#include "fakes/real_files.h"

namespace zol::databases {
namespace {

using dbase::testutil::KitTest;
using dbase::testutil::Pad;

// An extended key arrives as a zero byte and a scan code, here written as a character. The length
// 2 is needed because a plain C string would end at the zero.
const std::string kDown("\0P", 2), kUp("\0H", 2), kF1("\0;", 2), kF10("\0D", 2);

class RadiogramViewerTest : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    ASSERT_TRUE(OpenRadiogramFile(*ws_, st_, name_, con_.screen, kit_));
    // Records 1-4: "7", "  12" (digits at the right end), "12" marked, "12".
    const char* numbers[] = {"7   ", "  12", "12  ", "12  "};
    for (int i = 0; i < 4; ++i) {
      st_.rec.MSG_NBR = numbers[i];
      st_.rec.ADDRESSEE = Pad("TO " + std::to_string(i + 1), 25);
      // Opening a new file already made one blank record, so the first number replaces it and the
      // other three are appended.
      ASSERT_TRUE(i == 0 ? ws_->Replace() : ws_->Append());
    }
    ASSERT_TRUE(ws_->GO(3));
    // This only marks record 3; it stays in the file until a pack.
    ASSERT_TRUE(ws_->DeleteRec());
    ASSERT_TRUE(ws_->GoTop());
  }
  // The first chunk of keys is there at once; each later one is typed when
  // the viewer has waited for a key (5 s of the fake clock after the last).
  void Run(std::vector<std::string> chunks) {
    con_.keys.Type(chunks[0]);
    ScheduleFrom(chunks, 1);
    // Starts in another work area, so the tests also show that the viewer selects its own.
    ws_->Select(1);
    RadiogramViewer(kit_, *ws_, st_);
  }
  void ScheduleFrom(const std::vector<std::string>& chunks, size_t i) {
    if (i >= chunks.size()) return;
    // The callback keeps its own copy of the list and schedules the next chunk itself, so chunks
    // arrive one at a time and in order.
    con_.clock.After(5000, [this, chunks, i] {
      if (on_chunk_) on_chunk_(i);
      con_.keys.Type(chunks[i]);
      ScheduleFrom(chunks, i + 1);
    });
  }

  testing::FakeConsole con_;
  forms::FormKit kit_{con_.console};
  RadiogramState st_;
  std::string name_;
  // Gets the index of the chunk about to be typed, starting at 1. The tests capture locals by
  // reference, so set it again before a Run that follows the end of those locals.
  std::function<void(size_t)> on_chunk_;
};

TEST_F(RadiogramViewerTest, CommandsMoveThroughTheFile) {
  struct Case {
    std::string keys;
    int32_t record;
  } cases[] = {
      {"nnnnnnq", 4},  // N stays on the last record
      {"o" + kUp + kUp + "ppppq", 1},
      {"o" + kDown + "q", 4},
      {"ot" + kDown + "q", 2},
      {"xyz1q", 1},  // not commands
      {"g3\rq", 3},
      {"og\x1bq", 4},  // Esc leaves the record
      {"os12\rq", 3},  // "12" as "12  ": the first in file order, marked or not
  };
  // For "o", Up, Up, "pppp" the records are 4, 3, 2, 1, and then P stays on 1. For "os12" the
  // search leaves record 4, starts at the top, passes "  12" in record 2 and stops on 3.
  for (const Case& c : cases) {
    ASSERT_TRUE(ws_->GoTop());
    Run({c.keys});
    EXPECT_EQ(ws_->RecNo(), c.record) << c.keys;
    EXPECT_EQ(ws_->Selected(), kRadiogramArea);
  }
}

TEST_F(RadiogramViewerTest, GoRefusesNumbersOutsideTheFile) {
  std::string notice;
  on_chunk_ = [&](size_t i) {
    if (i == 1) notice = con_.screen.RowText(25);
  };
  // The space answers the range notice, and the number is then typed anew. The literal is split
  // after \x15 because the 2 would otherwise be read as part of the hex escape.
  Run({"g9\r",
       " \x15"
       "2\r",
       "q"});
  EXPECT_NE(notice.find("Range is 1 to 4"), std::string::npos) << notice;
  EXPECT_EQ(ws_->RecNo(), 2);
}

TEST_F(RadiogramViewerTest, SearchThatFindsNothingGoesBack) {
  std::string message;
  on_chunk_ = [&](size_t i) {
    if (i == 1) message = con_.screen.RowText(25);
  };
  // N goes to record 2 before the search, so ending on 2 shows a return to the starting record and
  // not to the top.
  Run({"ns99\r", " ", "q"});
  EXPECT_EQ(message.substr(0, 33), "99   not found.  Press any key...");
  EXPECT_EQ(ws_->RecNo(), 2);
  EXPECT_EQ(st_.search_key, "99  ");  // offered again next time
}

TEST_F(RadiogramViewerTest, WriteMakesTheTextFileOrSaysWhyNot) {
  Run({"wq"});  // record 1, number "7"
  const std::string text = testing::FileText("MSG7").value_or("(none)");
  EXPECT_EQ(text.substr(0, 5), "7    ");
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");

  // A folder in the way: the viewer tells, the folder stays, the viewer goes on.
  std::filesystem::create_directory("MSG12");
  std::string notice;
  on_chunk_ = [&](size_t i) {
    if (i == 1) notice = con_.screen.RowText(25);
  };
  Run({"nw", " ", "q"});
  EXPECT_EQ(notice.substr(0, 35), "Cannot write MSG12.  Press any key.");
  EXPECT_TRUE(std::filesystem::is_directory("MSG12"));
  EXPECT_EQ(ws_->RecNo(), 2);
}

TEST_F(RadiogramViewerTest, MarkRecallAndPack) {
  // Record 3 was marked in SetUp, so D recalls it. The last "nn" goes to 4 and stays there.
  Run(
      {"nd"
       "nd"
       "nnd"
       "q"});  // marks 2, recalls 3, marks 4
  const bool expect[] = {false, true, false, true};
  for (int32_t n = 1; n <= 4; ++n) {
    ASSERT_TRUE(ws_->GO(n));
    EXPECT_EQ(ws_->Deleted(), expect[n - 1]) << n;
  }
  std::string shown;
  on_chunk_ = [&](size_t) { shown = con_.screen.RowText(2); };
  Run({"c", "q"});
  // Records 1 and 3 are left; the old record 3 is now number 2.
  EXPECT_EQ(ws_->RecCount(), 2);
  EXPECT_EQ(ws_->RecNo(), 1);
  ASSERT_TRUE(ws_->GO(2));
  EXPECT_EQ(st_.rec.MSG_NBR, "12  ");
  EXPECT_EQ(shown.substr(7, 11), "\xB9  1 of   2");
}

TEST_F(RadiogramViewerTest, AnEmptiedFileTakesANewRadiogramOnEdit) {
  // Record 3 is marked already, so D is needed on 1, 2 and 4 before C empties the file. The later
  // D shows a message, the space removes it, and E then adds a record.
  Run(
      {"d"
       "nd"
       "nnd"
       "c",
       "d", " ", "e", "55\r\x17", "q"});  // all gone; Delete says why it cannot
  ASSERT_EQ(ws_->RecCount(), 1);
  ASSERT_TRUE(ws_->GO(1));
  EXPECT_EQ(st_.rec.MSG_NBR, "55  ");
  EXPECT_FALSE(st_.rec.Deleted);
}

TEST_F(RadiogramViewerTest, AnEmptiedFileSaysWhatCannotBeDone) {
  Run({"dndnndc", "q"});  // every record packed away
  ASSERT_EQ(ws_->RecCount(), 0);
  struct Case {
    std::string keys;
    std::string told;  // row 25 while the viewer waits
  } cases[] = {
      {"g", "The file holds no radiograms.  Press any key..."},
      {"d", "The file holds no radiograms.  Press any key..."},
      {"w", "The file holds no radiograms.  Press any key..."},
      {"s12\r", "12   not found.  Press any key..."},
      {"nptob\r", ""},  // moving and browsing an empty file: nothing to tell
  };
  for (const Case& c : cases) {
    std::string told;
    // The second chunk is the key that removes the message, so the row is read just before it.
    on_chunk_ = [&](size_t i) {
      if (i == 1) told = con_.screen.RowText(25);
    };
    Run({c.keys, " ", "q"});
    EXPECT_EQ(told.substr(0, c.told.size()), c.told) << c.keys;
    // The rest of the row has to be blank, which shows that no part of a prompt was left behind
    // the message.
    EXPECT_EQ(told.substr(c.told.size()), std::string(80 - c.told.size(), ' ')) << c.keys;
    EXPECT_EQ(ws_->RecCount(), 0) << c.keys;
    EXPECT_TRUE(ws_->Eof()) << c.keys;
  }
  EXPECT_FALSE(std::filesystem::exists("MSG")) << "nothing to write";
}

TEST_F(RadiogramViewerTest, EditAndAddThroughTheForm) {
  // Typing 99 over "7   " gives "99  " in record 1. The added radiogram becomes record 5 and stays
  // current.
  Run({"e", "99\r\x17", "a", "55\r\x17", "q"});
  ASSERT_EQ(ws_->RecCount(), 5);
  EXPECT_EQ(ws_->RecNo(), 5);
  EXPECT_EQ(st_.rec.MSG_NBR, "55  ");
  ASSERT_TRUE(ws_->GO(1));
  EXPECT_EQ(st_.rec.MSG_NBR, "99  ");
  EXPECT_FALSE(kit_.HasKeyHandler(0x44));  // F10 belongs to the form only
}

TEST_F(RadiogramViewerTest, GivesBackTheScreenAndShowsHelp) {
  con_.screen.SetTextAttr(0x1E);
  con_.screen.Write("terminal text");
  const platform::ScreenImage before = con_.screen.Image();
  std::string help, editing_help;
  on_chunk_ = [&](size_t i) {
    if (i == 1) help = con_.screen.RowText(4);
    if (i == 4) editing_help = con_.screen.RowText(3);
  };
  // F1 is pressed twice: at the menu it is the command H, inside the form it opens the editing
  // help. The spaces that close the two windows are chunks 1 and 4.
  Run({kF1, " ", "e", kF1, " ", "\x1bq"});
  EXPECT_EQ(help.substr(4, 40), Pad("                         Menu Commands", 40));
  EXPECT_EQ(editing_help.substr(4, 42), Pad("                          Editing Commands", 42));
  EXPECT_EQ(con_.screen.Image(), before);
  // "terminal text" is 13 characters long, so the cursor stood in column 14.
  EXPECT_EQ(con_.screen.CursorCol(), 14);
  EXPECT_EQ(con_.screen.TextAttr(), 0x1E);
}

TEST_F(RadiogramViewerTest, BrowseLeavesTheChosenRecordCurrent) {
  std::string heading;
  on_chunk_ = [&](size_t i) {
    // Three rows are joined so that the test does not depend on which of them holds the heading.
    if (i == 1) heading = con_.screen.RowText(5) + con_.screen.RowText(6) + con_.screen.RowText(7);
  };
  Run({"b", kDown + kDown + "\r", "q"});
  EXPECT_NE(heading.find("Nbr"), std::string::npos) << heading;
  EXPECT_EQ(ws_->RecNo(), 3);
}

}  // namespace
}  // namespace zol::databases
