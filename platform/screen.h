// The text screen: the 80x25 video memory of 2000 cells, each a code-page-437
// character byte and an attribute byte (background x 16 + foreground), with the
// console's text window, cursor and current colours on top of it.
//
// This is a model only: it does no I/O. A Display (display.h) shows it on the
// real terminal; tests read it directly. Used from the main loop's thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace zol::platform {

inline constexpr int kScreenCols = 80;
inline constexpr int kScreenRows = 25;
inline constexpr int kScreenCells = kScreenCols * kScreenRows;

// A copy of the whole screen as the video memory holds it: character, attribute,
// character, attribute ... row by row from the top-left corner.
using ScreenImage = std::array<uint8_t, 2 * kScreenCells>;

// The cell index of a 1-based column and row of the whole screen.
constexpr int CellIndex(int col, int row) { return (row - 1) * kScreenCols + col - 1; }

class TextScreen {
 public:
  TextScreen();

  // The text window, in 1-based whole-screen coordinates. Positions, clearing,
  // scrolling and teletype output are relative to it. Out-of-range values are
  // clipped to the screen; an empty window is ignored.
  void Window(int left, int top, int right, int bottom);
  void FullScreenWindow() { Window(1, 1, kScreenCols, kScreenRows); }
  int WindowLeft() const { return left_; }
  int WindowTop() const { return top_; }
  int WindowRight() const { return right_; }
  int WindowBottom() const { return bottom_; }

  // Cursor, 1-based within the window. A position outside the window is ignored.
  void GotoXY(int col, int row);
  int WhereX() const { return cur_col_ - left_ + 1; }
  int WhereY() const { return cur_row_ - top_ + 1; }
  // The cursor on the whole screen, 1-based.
  int CursorCol() const { return cur_col_; }
  int CursorRow() const { return cur_row_; }
  void SetCursorVisible(bool visible) {
    cursor_visible_ = visible;
    ++changes_;
  }
  bool CursorVisible() const { return cursor_visible_; }

  // Current colours: foreground 0-15, background 0-7 (higher bits are dropped).
  void TextColor(int fg) { attr_ = static_cast<uint8_t>((attr_ & 0x70) | (fg & 0x0F)); }
  void TextBackground(int bg) { attr_ = static_cast<uint8_t>((attr_ & 0x0F) | ((bg & 0x07) << 4)); }
  void SetTextAttr(uint8_t attr) { attr_ = attr; }
  uint8_t TextAttr() const { return attr_; }

  // Teletype output at the cursor in the current colours. CR goes to column 1,
  // LF one row down, BS one column left (never past column 1), BEL rings the
  // bell; every other byte is written as its glyph. Past the right edge the
  // cursor goes to the next row; past the bottom the window scrolls up.
  void WriteChar(uint8_t c);
  void Write(std::string_view text);
  void WriteLn(std::string_view text = {});
  // Writes the glyph of c at the cursor and advances, with no control meaning.
  void PutGlyph(uint8_t c);

  void ClrScr();  // blanks the window in the current colours, cursor home
  void ClrEol();  // blanks from the cursor to the window's right edge
  // Scrolls rows top..bottom (window-relative) of the window up or down by one,
  // the freed row blanked in the current colours.
  void ScrollUp(int top, int bottom);
  void ScrollDown(int top, int bottom);
  void InsLine() { ScrollDown(WhereY(), bottom_ - top_ + 1); }
  void DelLine() { ScrollUp(WhereY(), bottom_ - top_ + 1); }

  // Direct access to the video memory, by 0-based cell index. Out-of-range
  // indices read as 0 and are not written.
  uint8_t CharAt(int cell) const;
  uint8_t AttrAt(int cell) const;
  void SetChar(int cell, uint8_t c);
  void SetAttr(int cell, uint8_t attr);
  void SetCell(int cell, uint8_t c, uint8_t attr);

  const ScreenImage& Image() const { return image_; }
  // Whole-screen save and restore: all 4000 bytes, characters and attributes.
  void Save(ScreenImage& out) const { out = image_; }
  void Restore(const ScreenImage& in) {
    image_ = in;
    ++changes_;
  }

  // The text of one row (1-based), for tests and diagnostics.
  std::string RowText(int row) const;

  // Bells rung since the last call; the display sounds them.
  int TakeBells();

  // A count that moves on whenever what a display shows may have changed (a
  // cell, the cursor, a bell), so that the console can tell a screen already
  // shown from one to be shown without comparing the two.
  uint64_t Changes() const { return changes_; }

 private:
  void NewLine();
  void Blank(int row, int col_from, int col_to);

  ScreenImage image_{};
  int left_ = 1, top_ = 1, right_ = kScreenCols, bottom_ = kScreenRows;
  int cur_col_ = 1, cur_row_ = 1;
  uint8_t attr_ = 0x07;
  bool cursor_visible_ = true;
  int bells_ = 0;
  uint64_t changes_ = 0;
};

}  // namespace zol::platform
