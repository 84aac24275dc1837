/*
 * Writes cells at whole-screen positions through SetCell, which leaves the cursor alone; only
 * CursorToCell moves it, through the window-relative GotoXY.
 */
#include "platform/screen_cells.h"

#include <algorithm>

namespace zol::platform {

void WriteCellsAt(TextScreen& screen, int col, int row, std::string_view text, uint8_t attr,
                  int max_col) {
  if (!IsScreenRow(row)) return;
  max_col = std::min(max_col, kScreenCols);
  for (char ch : text) {
    if (col > max_col) break;
    // Columns left of the screen are skipped but counted: "abcdef" from column -1 shows "cdef".
    // Unchecked, column 0 would index the previous row's last cell.
    if (col >= 1) screen.SetCell(CellIndex(col, row), static_cast<uint8_t>(ch), attr);
    ++col;
  }
}

void ClearRowFrom(TextScreen& screen, int col, int row) {
  if (!IsScreenRow(row)) return;
  for (int c = std::max(col, 1); c <= kScreenCols; ++c) {
    screen.SetCell(CellIndex(c, row), ' ', screen.TextAttr());
  }
}

void CursorToCell(TextScreen& screen, int col, int row) {
  col = std::clamp(col, 1, kScreenCols);
  row = std::clamp(row, 1, kScreenRows);
  screen.GotoXY(col - screen.WindowLeft() + 1, row - screen.WindowTop() + 1);
}

}  // namespace zol::platform
