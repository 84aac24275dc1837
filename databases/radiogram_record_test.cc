/*
 * Checks how the radiogram file is opened and how its record type counts words and numbers its
 * fields. The file tests call Open and then look at the state, the screen and the file it leaves.
 * The word and field tests fill a RadiogramRecord directly and open no file.
 */
#include "databases/radiogram_record.h"

#include <gtest/gtest.h>

#include "databases/station_databases.h"
#include "fakes/dbase_test_util.h"
#include "fakes/fake_console.h"
#include "platform/dbase/workspace.h"
#include "platform/forms/form_kit.h"

namespace zol::databases {
namespace {

namespace fs = std::filesystem;
using dbase::testutil::KitTest;
using dbase::testutil::Pad;

class RadiogramFileTest : public KitTest {
 protected:
  // Takes a new workspace per call, so a second Open in one test has to find its records on disk.
  bool Open() {
    NewWorkspace();
    return OpenRadiogramFile(*ws_, state_, name_, con_.screen, kit_);
  }
  testing::FakeConsole con_;
  forms::FormKit kit_{con_.console};
  RadiogramState state_;
  std::string name_;
};

TEST_F(RadiogramFileTest, FirstStartCreatesTheFileWithOneBlankRecord) {
  kit_.SetEscapeEndsRead(false);
  ws_->SetPackQuestion(true);
  // These are leftovers of earlier use: opening has to drop both flags and turn the key back into
  // four blanks.
  state_.add = state_.edit = true;
  state_.search_key = "12  ";
  ASSERT_TRUE(Open());
  EXPECT_EQ(name_, "DAVIZIR.DBF");
  EXPECT_EQ(con_.screen.RowText(1).substr(0, 23), "Creating DAVIZIR.DBF...");
  EXPECT_EQ(con_.screen.CursorRow(), 2);
  EXPECT_EQ(ws_->Selected(), kRadiogramArea);
  EXPECT_EQ(ws_->RecCount(), 1);
  // The sum follows the dBase file layout: a 32-byte header, 28 field descriptors of 32 bytes and
  // a terminator, 929 bytes in all, then one record and the end-of-file byte.
  EXPECT_EQ(fs::file_size("DAVIZIR.DBF"), 32u + 28 * 32 + 1 + kRadiogramRecordLength + 1);
  EXPECT_FALSE(state_.add);
  EXPECT_FALSE(state_.edit);
  EXPECT_EQ(state_.search_key, "    ");
  EXPECT_EQ(kit_.GetBrowseWindow().Left, 15);
  EXPECT_EQ(kit_.GetBrowseWindow().Bottom, 19);
  EXPECT_EQ(kit_.GetBrowseWindow().FrameStyle, forms::Frame::Double);
}

TEST_F(RadiogramFileTest, ReopeningKeepsTheRecordsAndSaysNothing) {
  ASSERT_TRUE(Open());
  state_.rec.MSG_NBR = "12  ";
  ASSERT_TRUE(ws_->Replace());
  state_.rec.MSG_NBR = "13  ";
  ASSERT_TRUE(ws_->Append());
  // With the screen cleared, a creation message from the second opening would show on row 1.
  con_.screen.ClrScr();
  // The record was last set to "13  ", so reading "12  " afterwards shows that opening loads
  // record 1.
  ASSERT_TRUE(Open());
  EXPECT_EQ(con_.screen.RowText(1), std::string(80, ' '));
  EXPECT_EQ(ws_->RecCount(), 2);
  EXPECT_EQ(state_.rec.MSG_NBR, "12  ");
}

TEST_F(RadiogramFileTest, ConfiguredNameWithoutExtensionFindsTheExistingFile) {
  name_ = "traffic";
  ASSERT_TRUE(Open());
  EXPECT_TRUE(fs::exists("traffic.DBF"));
  state_.rec.MSG_NBR = "7   ";
  ASSERT_TRUE(ws_->Replace());
  con_.screen.ClrScr();
  ASSERT_TRUE(Open());
  EXPECT_EQ(con_.screen.RowText(1), std::string(80, ' '));
  EXPECT_EQ(state_.rec.MSG_NBR, "7   ");
}

TEST_F(RadiogramFileTest, AnEmptyFileGetsOneBlankRecord) {
  // The file exists with the right fields but holds no record, which is a different start from a
  // missing file.
  ASSERT_TRUE(ws_->CreateDbf("DAVIZIR.DBF", RadiogramFields()));
  ASSERT_TRUE(Open());
  EXPECT_EQ(ws_->RecCount(), 1);
  EXPECT_EQ(ws_->RecNo(), 1);
}

TEST_F(RadiogramFileTest, AFileOfAnotherLayoutEndsTheProgram) {
  ASSERT_TRUE(ws_->CreateDbf("DAVIZIR.DBF", dbase::testutil::PersonFields()));
  EXPECT_EQ(HaltNumber([&] { Open(); }), 216);
}

TEST(RadiogramWordsTest, CountsWordsByTheirFirstCharacter) {
  struct Case {
    std::vector<std::string> lines;
    int words;
  } cases[] = {
      {{}, 0},
      {{"14 QSL 73"}, 3},
      {{"A,B"}, 1},
      {{"(HELLO) WORLD"}, 1},  // "(" cannot start a word
      {{"  two   blanks  "}, 2},
      {{"[x] ^y _z `w"}, 4},  // the six characters between Z and a start words
      {{"a-b c.d e"}, 3},
      {{"-- --"}, 0},
      {{"", "", "", "ONE TWO", "THREE"}, 3},  // text only on lines 4 and 5
      {{"END", "START"}, 2},                  // every line begins a new word
      {{"\x82t\x82 x"}, 1},                   // codes above 122 neither start nor end a word
  };
  for (const Case& c : cases) {
    RadiogramRecord r;
    // The text lines are fields 17 to 21, so a case may give at most five; lines it leaves out
    // stay as the new record has them.
    for (size_t i = 0; i < c.lines.size(); ++i)
      r.Field(17 + static_cast<int>(i)) = Pad(c.lines[i], 65);
    EXPECT_EQ(CountWords(r), c.words) << (c.lines.empty() ? "" : c.lines[0]);
  }
}

TEST(RadiogramWordsTest, FieldsAreInFileOrderWithTheirWidths) {
  RadiogramRecord r;
  const auto& fields = RadiogramFields();
  // Starts at 1 because a dBase record begins with a one-byte deletion mark before its fields.
  int total = 1;
  for (int i = 1; i <= kRadiogramFieldCount; ++i) {
    EXPECT_EQ(static_cast<int>(r.Field(i).size()), fields[static_cast<size_t>(i - 1)].width) << i;
    total += fields[static_cast<size_t>(i - 1)].width;
  }
  EXPECT_EQ(total, kRadiogramRecordLength);
  // Comparing addresses shows that Field gives access to the member itself, not to a copy.
  EXPECT_EQ(&r.Field(28), &r.SIGN_PHN);
}

}  // namespace
}  // namespace zol::databases
