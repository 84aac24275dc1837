/*
 * Checks the whole-screen cell writers against a real TextScreen, and the padding of RightAligned
 * besides. A table of cases covers clipping at each edge with a small window set elsewhere, to
 * show that neither window nor cursor plays a part. The second test follows one row through
 * writing, overwriting and clearing as the current colours change, then places the cursor.
 */
#include "platform/screen_cells.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/text_fields.h"

namespace zol::platform {
namespace {

TEST(ScreenCellsTest, TextIsClippedAtTheEdgesAndNeverMovesTheCursor) {
  struct Case {
    int col, row;
    std::string text;
    int max_col;
    int check_row;
    std::string row_text;  // the checked row afterwards, trailing blanks removed
  };
  // The texts aimed at rows 0 and 26 are checked on rows 1 and 25, the nearest ones a stray write
  // could reach. The last case gives explicit lengths and expects the control bytes stored as
  // plain cells.
  const Case cases[] = {
      {78, 3, "abcdef", kScreenCols, 3, std::string(77, ' ') + "abc"},
      {-1, 3, "abcdef", kScreenCols, 3, "cdef"},
      {5, 3, "abcdef", 7, 3, "    abc"},
      {1, 0, "abc", kScreenCols, 1, ""},
      {1, 26, "abc", kScreenCols, 25, ""},
      {1, 25, std::string(80, 'z'), kScreenCols, 25, std::string(80, 'z')},
      {2, 4, std::string("\x1b\r\n\x07", 4), kScreenCols, 4, std::string(" \x1b\r\n\x07", 5)},
  };
  for (const Case& c : cases) {
    TextScreen s;
    s.Window(10, 10, 20, 12);  // a window elsewhere changes nothing
    s.GotoXY(2, 2);
    const int cursor_col = s.CursorCol(), cursor_row = s.CursorRow();
    WriteCellsAt(s, c.col, c.row, c.text, 0x1E, c.max_col);
    std::string row = s.RowText(c.check_row);
    while (!row.empty() && row.back() == ' ') row.pop_back();
    EXPECT_EQ(row, c.row_text) << c.col << "," << c.row;
    EXPECT_EQ(s.CursorCol(), cursor_col);
    EXPECT_EQ(s.CursorRow(), cursor_row);
    // The expected text keeps its leading blanks, so its length is also the column of the last
    // cell written: 80 for the first case.
    if (!c.row_text.empty()) {
      EXPECT_EQ(s.AttrAt(CellIndex(static_cast<int>(c.row_text.size()), c.check_row)), 0x1E);
    }
  }
}

TEST(ScreenCellsTest, GlyphsBlanksAndTheCursorInTheCurrentColours) {
  TextScreen s;
  s.SetTextAttr(0x4F);
  WriteCellsAt(s, 1, 5, "hello world");
  EXPECT_EQ(s.AttrAt(CellIndex(1, 5)), 0x4F);
  PutCellGlyph(s, 3, 5, 0x03);
  PutCellGlyph(s, 0, 5, 'x');   // off the screen: nothing
  PutCellGlyph(s, 81, 5, 'x');  // off the screen: nothing
  EXPECT_EQ(s.RowText(5).substr(0, 11), "he\x03lo world");
  s.SetTextAttr(0x70);
  // Clears columns 6 to 80 in 0x70; column 5 must keep the 0x4F it was written with.
  ClearRowFrom(s, 6, 5);
  EXPECT_EQ(s.RowText(5).substr(0, 11), "he\x03lo      ");
  EXPECT_EQ(s.AttrAt(CellIndex(80, 5)), 0x70);
  EXPECT_EQ(s.AttrAt(CellIndex(5, 5)), 0x4F);

  // The cursor goes to whole-screen positions, clamped into the screen.
  s.Window(5, 5, 30, 20);
  CursorToCell(s, 10, 7);
  EXPECT_EQ(s.CursorCol(), 10);
  EXPECT_EQ(s.CursorRow(), 7);
  // The clamped target, column 1 of row 25, lies outside the window set above, where GotoXY would
  // ignore it.
  s.FullScreenWindow();
  CursorToCell(s, 0, 99);
  EXPECT_EQ(s.CursorCol(), 1);
  EXPECT_EQ(s.CursorRow(), 25);
}

TEST(TextFieldsTest, RightAlignedPadsOnTheLeftAndKeepsALongerTextWhole) {
  EXPECT_EQ(RightAligned("7", 3), "  7");
  EXPECT_EQ(RightAligned("", 2), "  ");
  EXPECT_EQ(RightAligned("12345", 3), "12345");
  EXPECT_EQ(RightAligned("abc", 3), "abc");
}

}  // namespace
}  // namespace zol::platform
