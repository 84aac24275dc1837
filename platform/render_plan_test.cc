/*
 * Checks the diff, the full repaint plan and the small-terminal notice as plain values. The diff
 * tests start from two fresh, equal screens, change only the wanted one and compare the resulting
 * runs with literal ones. Screen positions go in 1-based through CellIndex while runs and placed
 * lines come out 0-based, so column 10 of row 3 is expected as {2, 9, 1}.
 */
#include "platform/render_plan.h"

#include <gtest/gtest.h>

namespace zol::platform {

// GoogleTest finds this by argument-dependent lookup, so it must stay in CellRun's own namespace,
// outside the unnamed one below.
void PrintTo(const CellRun& r, std::ostream* os) {
  *os << "{row " << r.row << ", col " << r.col << ", length " << r.length << "}";
}

namespace {

class ScreenDiffTest : public ::testing::Test {
 protected:
  std::vector<CellRun> Diff() {
    std::vector<CellRun> runs;
    ComputeScreenDiff(shown_.Image(), wanted_.Image(), runs);
    return runs;
  }
  TextScreen shown_, wanted_;
};

TEST_F(ScreenDiffTest, EqualImagesNeedNothing) { EXPECT_TRUE(Diff().empty()); }

TEST_F(ScreenDiffTest, OneCharacter) {
  wanted_.SetChar(CellIndex(10, 3), 'X');
  EXPECT_EQ(Diff(), (std::vector<CellRun>{{2, 9, 1}}));
}

TEST_F(ScreenDiffTest, AttributeAloneCounts) {
  wanted_.SetAttr(CellIndex(80, 25), 0x1E);
  EXPECT_EQ(Diff(), (std::vector<CellRun>{{24, 79, 1}}));
}

// With kRunJoinGap at 3 the first three letters land at 0-based columns 0, 4 and 9. Three equal
// cells lie between a and b, so one run of length 5 covers both; four lie between b and c, so c
// gets its own.
TEST_F(ScreenDiffTest, NearbyChangesJoinDistantOnesDoNot) {
  wanted_.SetChar(CellIndex(1, 1), 'a');
  wanted_.SetChar(CellIndex(1 + kRunJoinGap + 1, 1), 'b');      // gap of kRunJoinGap: joined
  wanted_.SetChar(CellIndex(1 + 2 * kRunJoinGap + 3, 1), 'c');  // gap of kRunJoinGap + 1
  wanted_.SetChar(CellIndex(80, 1), 'd');
  wanted_.SetChar(CellIndex(1, 2), 'e');  // a new row always starts a new run
  EXPECT_EQ(Diff(),
            (std::vector<CellRun>{
                {0, 0, kRunJoinGap + 2}, {0, 2 * kRunJoinGap + 3, 1}, {0, 79, 1}, {1, 0, 1}}));
}

TEST_F(ScreenDiffTest, ApplyingTheRunsMakesTheImagesEqual) {
  wanted_.TextColor(14);
  wanted_.TextBackground(1);
  wanted_.GotoXY(5, 7);
  wanted_.Write("Hello, world\x1b\x07\x1f");
  // Moves the text from row 7 to row 6 and blanks row 25 in 0x1E, so the diff also meets a row
  // that differs in attributes alone.
  wanted_.ScrollUp(1, 25);
  wanted_.SetCell(CellIndex(40, 12), 0xC9, 0x4F);
  ScreenImage shown = shown_.Image();
  for (const CellRun& r : Diff()) {
    for (int c = r.col; c < r.col + r.length; ++c) {
      const size_t i = 2 * (r.row * kScreenCols + c);
      shown[i] = wanted_.Image()[i];
      shown[i + 1] = wanted_.Image()[i + 1];
    }
  }
  EXPECT_EQ(shown, wanted_.Image());
}

TEST(FullScreenRunsTest, CoversEveryCell) {
  std::vector<CellRun> runs;
  FullScreenRuns(runs);
  ASSERT_EQ(runs.size(), static_cast<size_t>(kScreenRows));
  for (int r = 0; r < kScreenRows; ++r) EXPECT_EQ(runs[r], (CellRun{r, 0, kScreenCols}));
}

TEST(SmallTerminalNoticeTest, FitsOnOneLineWhenWideEnough) {
  const std::string text = SmallTerminalText(79, 25);
  EXPECT_EQ(text, "ZOL needs a terminal of at least 80 columns and 25 rows; this one has 79x25");
  const auto lines = SmallTerminalNotice(79, 25);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], (PlacedLine{12, (79 - static_cast<int>(text.size())) / 2, text}));
}

// The first line is 35 characters long and " columns" would make it 43, over the width of 40. The
// second has 39, so its left margin (40 - 39) / 2 rounds down to 0; two lines on ten rows start at
// row (10 - 2) / 2 = 4.
TEST(SmallTerminalNoticeTest, WrapsAtBlanksAndCentres) {
  const auto lines = SmallTerminalNotice(40, 10);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text, "ZOL needs a terminal of at least 80");
  EXPECT_EQ(lines[1].text, "columns and 25 rows; this one has 40x10");
  EXPECT_EQ(lines[0].row, 4);
  EXPECT_EQ(lines[1].row, 5);
  EXPECT_EQ(lines[0].col, (40 - 35) / 2);
  EXPECT_EQ(lines[1].col, 0);
}

TEST(SmallTerminalNoticeTest, TinyTerminals) {
  for (int cols : {1, 5, 12}) {
    for (int rows : {1, 2, 30}) {
      for (const PlacedLine& l : SmallTerminalNotice(cols, rows)) {
        EXPECT_LE(l.col + static_cast<int>(l.text.size()), cols);
        EXPECT_GE(l.col, 0);
        EXPECT_LT(l.row, rows);
        EXPECT_FALSE(l.text.empty());
      }
    }
  }
  EXPECT_TRUE(SmallTerminalNotice(0, 0).empty());
  EXPECT_FALSE(TerminalBigEnough(80, 24));
  EXPECT_TRUE(TerminalBigEnough(80, 25));
  EXPECT_TRUE(TerminalBigEnough(132, 50));
}

}  // namespace
}  // namespace zol::platform
