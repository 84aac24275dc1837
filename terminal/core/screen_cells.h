// Small writers for the terminal's fixed rows (the status and auxiliary rows,
// prompts on them): text put straight into the screen cells at whole-screen
// positions in the current colours, clipped at column 80. Unlike teletype
// output they never move the cursor, never wrap and never scroll, so a field
// that ends at column 80 of row 25 leaves the screen as it is.
// Main loop's thread only.
#pragma once

#include <string>
#include <string_view>

#include "platform/screen.h"
#include "terminal/core/terminal_state.h"

namespace zol::terminal {

// True when row is a row of the screen (1-25).
inline bool IsScreenRow(int row) { return row >= 1 && row <= platform::kScreenRows; }

// Writes text from column col of row in the current colours; what would fall
// beyond column 80 is dropped.
void WriteCellsAt(platform::TextScreen& screen, int col, int row, std::string_view text);
// Blanks row from column col to 80 in the current colours.
void ClearRowFrom(platform::TextScreen& screen, int col, int row);
// Puts the cursor at a whole-screen position, whatever the current window.
void CursorTo(platform::TextScreen& screen, ScreenPos pos);
// text right-aligned in width columns (Pascal's Write(text:width)); a longer
// text is returned whole.
std::string RightAligned(std::string_view text, size_t width);

}  // namespace zol::terminal
