/*
 * Checks the screen model by driving its public methods and reading back cells, attributes and the
 * cursor. Cursor positions are window-relative while CellIndex and RowText use the whole screen,
 * so tests with a smaller window mix both kinds of coordinates. Cells just outside the window are
 * read too, to show that scrolling and clearing stop at its edges.
 */
#include "platform/screen.h"

#include <gtest/gtest.h>

namespace zol::platform {
namespace {

TEST(TextScreen, TeletypeWrapsAtWindowEdgeAndScrollsTheWindowOnly) {
  TextScreen s;
  s.SetTextAttr(0x1E);
  s.Window(1, 18, 80, 23);
  // Row 6 of a window starting at row 18 is screen row 23. Writing column 80 there scrolls at
  // once, which is why the letters are then found on row 22.
  s.GotoXY(79, 6);
  s.Write("ab");  // 'a' at column 79, 'b' at 80, then the window scrolls
  EXPECT_EQ(s.CharAt(CellIndex(79, 22)), 'a');
  EXPECT_EQ(s.CharAt(CellIndex(80, 22)), 'b');
  EXPECT_EQ(s.WhereX(), 1);
  EXPECT_EQ(s.WhereY(), 6);
  EXPECT_EQ(s.AttrAt(CellIndex(1, 23)), 0x1E);  // blank bottom row in current colours
  EXPECT_EQ(s.AttrAt(CellIndex(1, 24)), 0x07);  // outside the window: untouched
}

TEST(TextScreen, ControlBytesActAsTheConsoleDoes) {
  TextScreen s;
  s.GotoXY(5, 3);
  s.Write("xy\b");
  EXPECT_EQ(s.WhereX(), 6);
  s.Write("\r");
  EXPECT_EQ(s.WhereX(), 1);
  s.Write("\a\a");
  EXPECT_EQ(s.TakeBells(), 2);
  EXPECT_EQ(s.TakeBells(), 0);
  s.GotoXY(1, 1);
  s.Write("\b");  // never left of column 1
  EXPECT_EQ(s.WhereX(), 1);
  s.PutGlyph(7);  // the glyph, not the bell
  EXPECT_EQ(s.CharAt(0), 7);
  EXPECT_EQ(s.TakeBells(), 0);
}

TEST(TextScreen, ScrollDownAndClearStayInsideTheWindow) {
  TextScreen s;
  // Gives each row its own letter, A to Y, so that a row's first character tells where it came
  // from. After the scroll the D of row 4 is gone and the E below the window remains.
  for (int r = 1; r <= 25; ++r) s.SetChar(CellIndex(1, r), static_cast<uint8_t>('A' + r - 1));
  s.Window(1, 2, 80, 4);
  s.ScrollDown(1, 3);
  EXPECT_EQ(s.RowText(1)[0], 'A');
  EXPECT_EQ(s.RowText(2)[0], ' ');
  EXPECT_EQ(s.RowText(3)[0], 'B');
  EXPECT_EQ(s.RowText(4)[0], 'C');
  EXPECT_EQ(s.RowText(5)[0], 'E');
  s.ClrScr();
  EXPECT_EQ(s.RowText(3)[0], ' ');
  EXPECT_EQ(s.RowText(5)[0], 'E');
}

TEST(TextScreen, SaveAndRestoreCoverAll4000Bytes) {
  TextScreen s;
  ScreenImage saved;
  // Cell 1999 is the last of the 2000, so a copy that stopped short would lose it.
  s.SetCell(1999, 'Z', 0x4F);
  s.Save(saved);
  s.SetCell(1999, ' ', 0x07);
  s.SetCell(0, 'Q', 0x12);
  s.Restore(saved);
  EXPECT_EQ(s.CharAt(1999), 'Z');
  EXPECT_EQ(s.AttrAt(1999), 0x4F);
  EXPECT_EQ(s.CharAt(0), ' ');
  EXPECT_EQ(s.AttrAt(0), 0x07);
}

TEST(TextScreen, OutOfRangeAccessIsHarmless) {
  TextScreen s;
  s.SetCell(-1, 'x', 1);
  s.SetCell(2000, 'x', 1);
  EXPECT_EQ(s.CharAt(2000), 0);
  s.GotoXY(81, 1);  // ignored
  EXPECT_EQ(s.WhereX(), 1);
  s.Window(10, 10, 5, 5);  // empty: ignored
  EXPECT_EQ(s.WindowLeft(), 1);
  EXPECT_EQ(s.WindowRight(), 80);
}

}  // namespace
}  // namespace zol::platform
