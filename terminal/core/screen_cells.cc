/*
 * Writes and blanks cells directly by whole-screen position, and converts such positions for the
 * window-relative cursor call.
 */
#include "terminal/core/screen_cells.h"

namespace zol::terminal {

using platform::CellIndex;
using platform::kScreenCols;

void WriteCellsAt(platform::TextScreen& screen, int col, int row, std::string_view text) {
  if (!IsScreenRow(row)) return;
  for (char ch : text) {
    if (col > kScreenCols) break;
    // Columns left of the screen are skipped but still counted: "abc" from column -1 shows only
    // 'c', at column 1.
    if (col >= 1) screen.SetCell(CellIndex(col, row), static_cast<uint8_t>(ch), screen.TextAttr());
    ++col;
  }
}

void ClearRowFrom(platform::TextScreen& screen, int col, int row) {
  if (!IsScreenRow(row)) return;
  for (int c = col < 1 ? 1 : col; c <= kScreenCols; ++c) {
    screen.SetCell(CellIndex(c, row), ' ', screen.TextAttr());
  }
}

void CursorTo(platform::TextScreen& screen, ScreenPos pos) {
  screen.GotoXY(pos.Col - screen.WindowLeft() + 1, pos.Row - screen.WindowTop() + 1);
}

std::string RightAligned(std::string_view text, size_t width) {
  std::string out;
  // The test keeps the unsigned subtraction from wrapping round.
  if (text.size() < width) out.assign(width - text.size(), ' ');
  out.append(text);
  return out;
}

}  // namespace zol::terminal
