// Writers at whole-screen positions, for the fixed rows of the terminal (the
// status and auxiliary rows, prompts on them), its windows and the pop-up
// windows of the tools: text and glyphs put straight into the screen cells,
// clipped at the screen's edges. Unlike teletype output they never move the
// cursor, never wrap and never scroll, whatever the text window is, so a
// field that ends at column 80 of row 25 leaves the screen as it is.
// Main loop's thread only.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/screen.h"

namespace zol::platform {

// True when row is a row of the screen (1-25).
inline bool IsScreenRow(int row) { return row >= 1 && row <= kScreenRows; }

// Writes text from column col of row in `attr`, each byte as its glyph (no
// control meaning); what would fall before column 1 or after `max_col` is
// dropped, and nothing is written on a row off the screen.
void WriteCellsAt(TextScreen& screen, int col, int row, std::string_view text, uint8_t attr,
                  int max_col = kScreenCols);
// The same in the current colours, up to column 80.
inline void WriteCellsAt(TextScreen& screen, int col, int row, std::string_view text) {
  WriteCellsAt(screen, col, row, text, screen.TextAttr());
}
// The glyph of c at a whole-screen position in the current colours; nothing
// outside the screen.
inline void PutCellGlyph(TextScreen& screen, int col, int row, uint8_t c) {
  if (col >= 1) WriteCellsAt(screen, col, row, std::string_view(reinterpret_cast<char*>(&c), 1));
}
// Blanks row from column col to 80 in the current colours.
void ClearRowFrom(TextScreen& screen, int col, int row);
// Puts the cursor at a whole-screen column and row, clamped into the screen,
// whatever the current window (the position is ignored if outside it).
void CursorToCell(TextScreen& screen, int col, int row);

}  // namespace zol::platform
