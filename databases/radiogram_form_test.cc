/*
 * Drives the form through a fake console: each form test queues keys, calls ShowRadiogramForm once
 * or more, then checks screen cells and the stored record. The fixture opens a real file through
 * OpenRadiogramFile, so a test starts with one blank record. Keys must be queued before the call,
 * because the editing pass runs inside it. The last test needs no fixture and checks the fixed
 * lists alone.
 */
#include "databases/radiogram_form.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "databases/database_screen.h"
#include "fakes/dbase_test_util.h"
#include "fakes/fake_console.h"
#include "platform/forms/key_stroke.h"
#include "platform/key_input.h"

namespace zol::databases {
namespace {

using dbase::testutil::KitTest;
using dbase::testutil::Pad;
namespace scan = platform::scan;
namespace ctrl = forms::ctrl;

// The base SetUp runs first, since the opening step already uses ws_. With name_ empty the default
// file name is taken, and the fixed clock makes the F10 time predictable.
class RadiogramFormTest : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    ASSERT_TRUE(OpenRadiogramFile(*ws_, st_, name_, con_.screen, kit_));
    SetDatabaseColours(kit_);
    con_.clock.SetNow({2026, 12, 20, 9, 5, 17, 0});
  }
  void Enters(int n) {
    for (int i = 0; i < n; ++i) con_.keys.Key(ctrl::kEnter);
  }
  // Reads the file's record `n` into the buffer.
  RadiogramRecord Stored(int32_t n) {
    // GO overwrites st_.rec, so what was typed but never saved is gone and the checks see the
    // file's contents.
    EXPECT_TRUE(ws_->GO(n));
    return st_.rec;
  }

  // con_ is declared before kit_ because the kit is built on its console and must be destroyed
  // first.
  testing::FakeConsole con_;
  forms::FormKit kit_{con_.console};
  RadiogramState st_;
  std::string name_;
};

TEST_F(RadiogramFormTest, ShowsTheFrameAndTheRecordWithoutEditing) {
  st_.rec.MSG_NBR = "12  ";
  st_.rec.TEXT_4 = Pad("14 QSL 73", 65);
  // The count of 4 is three words from "14 QSL 73" and one from this line: "A,B" has no blank
  // inside, and the bracket before C keeps C from starting a word.
  st_.rec.TEXT_5 = Pad("A,B (C", 65);
  ASSERT_TRUE(ws_->Replace());
  ASSERT_TRUE(ws_->DeleteRec());
  ShowRadiogramForm(kit_, *ws_, st_);
  EXPECT_EQ(con_.Text(3, 6, 74),
            "\xBA  Nbr  P  Handling Inst  OrigSta   Place of Origin    Time Mon Day \xBA");
  EXPECT_EQ(con_.Text(5, 6, 7), "\xBA ");
  EXPECT_EQ(con_.Text(5, 18, 19), "HX");
  EXPECT_EQ(con_.Text(5, 8, 11), "12  ");
  EXPECT_EQ(con_.Text(2, 8, 19), "\xB9  1 of   1\xCC");
  EXPECT_EQ(con_.Text(2, 60, 68),
            "\xB9"
            "DELETED"
            "\xCC");
  EXPECT_EQ(con_.Text(21, 53, 69), "\xB3Word Count :   4");
  EXPECT_EQ(st_.word_count, 4);
  EXPECT_EQ(con_.Text(22, 6, 6), "\xC8");
  EXPECT_EQ(con_.Text(22, 74, 74), "\xBC");
  // AttrAt takes column then row, whereas Text takes the row first.
  EXPECT_EQ(con_.AttrAt(8, 5), (forms::ColourPair{4, 7}.Attr()));   // a field
  EXPECT_EQ(con_.AttrAt(7, 3), (forms::ColourPair{14, 1}.Attr()));  // the frame's text
  EXPECT_EQ(kit_.GetCount(), 0);
  EXPECT_TRUE(kit_.HasKeyHandler(scan::kF10));
}

// Opens a second file in the same work area under a path too long for the top border.
TEST_F(RadiogramFormTest, ALongPathGivesWayToTheDateAndTheFrame) {
  const std::string folder = "a_station_folder_with_a_long_name/and_one_more_folder_inside";
  std::filesystem::create_directories(folder);
  std::string name = folder + "/DAVIZIR.DBF";
  ASSERT_TRUE(OpenRadiogramFile(*ws_, st_, name, con_.screen, kit_));
  // Makes sure that the path really has to be shortened; otherwise the checks below would prove
  // nothing.
  ASSERT_GT(ws_->FullName().size(), 40u);
  ShowRadiogramForm(kit_, *ws_, st_);
  // "...", the path's last characters, the date, all before the deletion
  // marker's place; the border and its corner after it.
  const std::string title = con_.Text(2, 6, 74);
  const std::string date = "\xCC\xCD\xCD\xB9" + ws_->LastUpdateText() + "\xCC";
  EXPECT_EQ(title.substr(0, 20), "\xC9\xCD\xB9  1 of   1\xCC\xCD\xCD\xB9...");
  EXPECT_EQ(title.substr(54 - date.size(), date.size() + 1), date + "\xCD") << title;
  EXPECT_NE(title.find("inside/DAVIZIR.DBF" + date), std::string::npos) << title;
  // The 14 bars are the nine of the empty marker and the five frame cells after it, up to the
  // corner in column 74.
  EXPECT_EQ(title.substr(54), std::string(14, '\xCD') + "\xBB");
}

// The key script depends on the field order. A field that is filled moves on by itself, which is
// why no Enter follows the precedence, the month, the zip code or the phone number.
TEST_F(RadiogramFormTest, AddingTakesTheFieldsWithTheirPicturesAndPickLists) {
  st_.add = true;
  con_.keys.Type("12");
  con_.keys.Key(ctrl::kEnter);
  con_.keys.Type("r");             // "!" makes it R; the full field moves on
  con_.keys.Extended(scan::kF10);  // handling list: third entry
  con_.keys.Extended(scan::kDown);
  con_.keys.Extended(scan::kDown);
  con_.keys.Key(ctrl::kEnter);
  // From field 3 over the extension to the station, field 5.
  Enters(2);
  con_.keys.Type("w1aw");
  Enters(2);
  con_.keys.Extended(scan::kF10);  // the time of day
  Enters(1);
  con_.keys.Type("dec");
  // The full month has moved on to field 9, and five Enters lead to the state, field 14.
  Enters(5);
  con_.keys.Extended(scan::kF10);  // state list: N, N is Nevada
  con_.keys.Type("NN");
  con_.keys.Key(ctrl::kEnter);
  Enters(1);
  con_.keys.Type("12a345");  // the letter is refused
  con_.keys.Type("2015550123");
  con_.keys.Extended(scan::kF10);  // nothing in the phone field
  con_.keys.Type("HELLO WORLD");
  // Accepts the whole form from the middle; the fields not visited stay blank.
  con_.keys.Key(ctrl::kCtrlW);
  ShowRadiogramForm(kit_, *ws_, st_);

  EXPECT_FALSE(st_.add);
  ASSERT_EQ(ws_->RecCount(), 2);
  EXPECT_EQ(con_.Text(2, 8, 19), "\xB9  2 of   2\xCC");
  const RadiogramRecord r = Stored(2);
  EXPECT_EQ(r.MSG_NBR, "12  ");
  EXPECT_EQ(r.PRECEDENCE, "R");
  EXPECT_EQ(r.HANDLING, "C");
  EXPECT_EQ(r.STATION, "W1AW      ");
  EXPECT_EQ(r.FILE_TIME, "0905");
  EXPECT_EQ(r.FILE_MONTH, "DEC");
  EXPECT_EQ(r.STATE, "NV");
  EXPECT_EQ(r.ZIP, "12345");
  EXPECT_EQ(r.PHONE, "(201)555-0123");
  EXPECT_EQ(r.TEXT_1, Pad("HELLO WORLD", 65));
  // The final recount is checked too, as no other field was entered after the text was typed.
  EXPECT_EQ(st_.word_count, 2);
  EXPECT_EQ(con_.Text(24, 1, 80), std::string(80, ' '));
}

TEST_F(RadiogramFormTest, PgDnSavesAnEditAndEscLeavesTheFileAlone) {
  st_.edit = true;
  std::string prompt2;
  con_.keys.Type("77");
  con_.keys.Key(ctrl::kEnter);
  // Row 24 is cleared before ShowRadiogramForm returns, so the prompt has to be read in the middle
  // of the pass, while field 2 is current.
  con_.WhenWaiting([&] {
    prompt2 = con_.Text(24, 10, 80);
    con_.keys.Extended(scan::kPgDn);
  });
  ShowRadiogramForm(kit_, *ws_, st_);
  EXPECT_EQ(prompt2, Pad("Precedence : Routine, Priority, Welfare, Emergency", 71));
  EXPECT_EQ(Stored(1).MSG_NBR, "77  ");

  st_.edit = true;
  con_.keys.Type("88");
  con_.keys.Key(ctrl::kEnter);
  con_.keys.Key(ctrl::kEsc);
  ShowRadiogramForm(kit_, *ws_, st_);
  // Still the value of the first pass: the typed 88 reached the buffer at most, not the file.
  EXPECT_EQ(Stored(1).MSG_NBR, "77  ");

  st_.add = true;
  con_.keys.Type("99");
  con_.keys.Key(ctrl::kCtrlQ);
  ShowRadiogramForm(kit_, *ws_, st_);
  // An abandoned add leaves the flag set and the record count unchanged.
  EXPECT_TRUE(st_.add);
  EXPECT_EQ(ws_->RecCount(), 1);
}

TEST_F(RadiogramFormTest, F10AndEscInThePickListsKeepTheField) {
  st_.rec.HANDLING = "B";
  st_.rec.SIGN_ST = "NJ";
  ASSERT_TRUE(ws_->Replace());
  st_.edit = true;
  // Two Enters lead from field 1 to the handling field, where F10 opens its list.
  Enters(2);
  con_.keys.Extended(scan::kF10);
  con_.keys.Key(ctrl::kEsc);  // leaves the list only
  Enters(22);
  con_.keys.Extended(scan::kF10);
  con_.keys.Key(ctrl::kEsc);
  con_.keys.Key(ctrl::kCtrlW);
  ShowRadiogramForm(kit_, *ws_, st_);
  const RadiogramRecord r = Stored(1);
  EXPECT_EQ(r.HANDLING, "B");
  EXPECT_EQ(r.SIGN_ST, "NJ");
}

TEST(RadiogramListsTest, StatesAndHandlingAsShown) {
  const auto& states = StateEntries();
  ASSERT_EQ(states.size(), 52u);
  EXPECT_STREQ(states[0].name, "Alabama");
  EXPECT_STREQ(states[8].name, "Dist. of Col.");
  EXPECT_STREQ(states[14].name, "Indiania");
  EXPECT_STREQ(states[51].code, "PR");
  // Compares the codes pairwise by content and skips an entry's comparison with itself, so a code
  // used for two states fails with both names shown.
  for (const StateEntry& a : states) {
    for (const StateEntry& b : states) {
      if (&a != &b) {
        EXPECT_STRNE(a.code, b.code) << a.name << " " << b.name;
      }
    }
  }
  ASSERT_EQ(HandlingEntries().size(), 7u);
  EXPECT_EQ(HandlingEntries()[6], "G - Delivery by mail or toll not required");
  // The last prompt is checked because it shows that the table is filled up to field 28.
  EXPECT_EQ(RadiogramPromptText(28), "Sendee phone number");
}

}  // namespace
}  // namespace zol::databases
