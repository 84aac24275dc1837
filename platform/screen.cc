/*
 * Keeps the screen as one byte array and carries out console output on it. Text flows from Write
 * through WriteChar to PutGlyph, which stores a cell and, at the window's edges, goes on to
 * NewLine and ScrollUp. Callers give window-relative positions, but the window and cursor are held
 * in whole-screen coordinates, so each entry point converts first. Whatever alters a cell, the
 * cursor or the bell count must also advance changes_.
 */
#include "platform/screen.h"

#include <algorithm>

namespace zol::platform {

TextScreen::TextScreen() {
  for (int i = 0; i < kScreenCells; ++i) {
    image_[2 * i] = ' ';
    image_[2 * i + 1] = 0x07;
  }
}

// Edges are clamped before the emptiness test, so columns 90 to 100 become the one-column window
// at 80, while 10 to 5 leaves everything as it was. The cursor goes home because its old place may
// lie outside the new window.
void TextScreen::Window(int left, int top, int right, int bottom) {
  left = std::clamp(left, 1, kScreenCols);
  right = std::clamp(right, 1, kScreenCols);
  top = std::clamp(top, 1, kScreenRows);
  bottom = std::clamp(bottom, 1, kScreenRows);
  if (left > right || top > bottom) return;
  left_ = left;
  top_ = top;
  right_ = right;
  bottom_ = bottom;
  cur_col_ = left_;
  cur_row_ = top_;
  ++changes_;
}

void TextScreen::GotoXY(int col, int row) {
  const int c = left_ + col - 1;
  const int r = top_ + row - 1;
  if (col < 1 || row < 1 || c > right_ || r > bottom_) return;
  cur_col_ = c;
  cur_row_ = r;
  ++changes_;
}

// Keeps the column, so a line feed alone does not return to the left edge. On the bottom row the
// cursor stays and the window's contents move up instead.
void TextScreen::NewLine() {
  ++changes_;
  if (cur_row_ < bottom_) {
    ++cur_row_;
  } else {
    ScrollUp(1, bottom_ - top_ + 1);
  }
}

// Wraps at once, not at the next character: a glyph in the window's bottom-right cell scrolls the
// window immediately.
void TextScreen::PutGlyph(uint8_t c) {
  SetCell(CellIndex(cur_col_, cur_row_), c, attr_);
  if (cur_col_ < right_) {
    ++cur_col_;
  } else {
    cur_col_ = left_;
    NewLine();
  }
}

void TextScreen::WriteChar(uint8_t c) {
  ++changes_;
  switch (c) {
    case '\r':
      cur_col_ = left_;
      break;
    case '\n':
      NewLine();
      break;
    case 8:
      // Backspace only moves the cursor; the character there stays.
      if (cur_col_ > left_) --cur_col_;
      break;
    case 7:
      ++bells_;
      break;
    default:
      PutGlyph(c);
  }
}

void TextScreen::Write(std::string_view text) {
  for (char ch : text) WriteChar(static_cast<uint8_t>(ch));
}

void TextScreen::WriteLn(std::string_view text) {
  Write(text);
  WriteChar('\r');
  WriteChar('\n');
}

void TextScreen::Blank(int row, int col_from, int col_to) {
  for (int c = col_from; c <= col_to; ++c) SetCell(CellIndex(c, row), ' ', attr_);
}

void TextScreen::ClrScr() {
  ++changes_;
  for (int r = top_; r <= bottom_; ++r) Blank(r, left_, right_);
  cur_col_ = left_;
  cur_row_ = top_;
}

// Needs no count of its own, since SetCell counts each blanked cell.
void TextScreen::ClrEol() { Blank(cur_row_, cur_col_, right_); }

void TextScreen::ScrollUp(int top, int bottom) {
  const int first = top_ + top - 1;
  const int last = std::min(top_ + bottom - 1, bottom_);
  if (top < 1 || first > last) return;
  const int width = right_ - left_ + 1;
  ++changes_;
  // Goes downwards so that each row is copied before it is overwritten. When top equals bottom
  // nothing is copied and the row is just blanked.
  for (int r = first; r < last; ++r) {
    std::copy_n(&image_[2 * CellIndex(left_, r + 1)], 2 * width, &image_[2 * CellIndex(left_, r)]);
  }
  Blank(last, left_, right_);
}

void TextScreen::ScrollDown(int top, int bottom) {
  const int first = top_ + top - 1;
  const int last = std::min(top_ + bottom - 1, bottom_);
  if (top < 1 || first > last) return;
  const int width = right_ - left_ + 1;
  ++changes_;
  // Goes upwards for the same reason: in a window of rows 2 to 4, row 3 is copied to 4, then 2 to
  // 3, and row 2 is blanked.
  for (int r = last; r > first; --r) {
    std::copy_n(&image_[2 * CellIndex(left_, r - 1)], 2 * width, &image_[2 * CellIndex(left_, r)]);
  }
  Blank(first, left_, right_);
}

uint8_t TextScreen::CharAt(int cell) const {
  return cell >= 0 && cell < kScreenCells ? image_[2 * cell] : 0;
}
uint8_t TextScreen::AttrAt(int cell) const {
  return cell >= 0 && cell < kScreenCells ? image_[2 * cell + 1] : 0;
}
void TextScreen::SetChar(int cell, uint8_t c) {
  if (cell < 0 || cell >= kScreenCells) return;
  image_[2 * cell] = c;
  ++changes_;
}
void TextScreen::SetAttr(int cell, uint8_t attr) {
  if (cell < 0 || cell >= kScreenCells) return;
  image_[2 * cell + 1] = attr;
  ++changes_;
}
void TextScreen::SetCell(int cell, uint8_t c, uint8_t attr) {
  if (cell < 0 || cell >= kScreenCells) return;
  image_[2 * cell] = c;
  image_[2 * cell + 1] = attr;
  ++changes_;
}

std::string TextScreen::RowText(int row) const {
  std::string s;
  if (row < 1 || row > kScreenRows) return s;
  for (int c = 1; c <= kScreenCols; ++c) s.push_back(static_cast<char>(CharAt(CellIndex(c, row))));
  return s;
}

int TextScreen::TakeBells() {
  const int n = bells_;
  bells_ = 0;
  return n;
}

}  // namespace zol::platform
