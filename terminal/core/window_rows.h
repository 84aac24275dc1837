// Row bands of the terminal screen (the receive and transmit windows):
// clearing and scrolling a band of full-width rows. The cell writers and the
// cursor helper the windows use are platform/screen_cells.h.
//
// The bands come from the configuration's row numbers, which are brought into
// the screen here, so that a bad row number never writes outside the screen.
// Used by the keyboard/transmit side and the receive window, in the main
// loop's thread only.
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/screen.h"
#include "terminal/core/zol.h"

namespace zol::terminal {

// Rows top..bottom of the whole screen, 1-based, always 1 <= top <= bottom <= 25.
struct RowBand {
  int top = 1;
  int bottom = 1;
  int Height() const { return bottom - top + 1; }
  bool Holds(int row) const { return row >= top && row <= bottom; }
  // The first and last cell index of the band.
  int FirstCell() const { return platform::CellIndex(1, top); }
  int LastCell() const { return platform::CellIndex(platform::kScreenCols, bottom); }
};

inline RowBand MakeRowBand(int top, int bottom) {
  RowBand b;
  b.top = std::clamp(top, 1, platform::kScreenRows);
  b.bottom = std::clamp(bottom, b.top, platform::kScreenRows);
  return b;
}
inline RowBand XmtRows(const Zol& z) { return MakeRowBand(z.cfg.XmtStartLine, z.cfg.XmtEndLine); }
inline RowBand RcvRows(const Zol& z) { return MakeRowBand(z.cfg.RcvStartLine, z.cfg.RcvEndLine); }

// Clears, or scrolls by one row, the full-width rows of band in the current
// colours; the freed row is blank. The text window and the cursor are left
// as they were.
template <typename Op>
void OnRowBand(platform::TextScreen& s, RowBand band, Op op) {
  const int left = s.WindowLeft(), top = s.WindowTop(), right = s.WindowRight(),
            bottom = s.WindowBottom();
  const int col = s.CursorCol(), row = s.CursorRow();
  s.Window(1, band.top, platform::kScreenCols, band.bottom);
  op();
  s.Window(left, top, right, bottom);
  s.GotoXY(col - left + 1, row - top + 1);
}
inline void ClearRowBand(platform::TextScreen& s, RowBand band) {
  OnRowBand(s, band, [&] { s.ClrScr(); });
}
inline void ScrollRowBandUp(platform::TextScreen& s, RowBand band) {
  OnRowBand(s, band, [&] { s.ScrollUp(1, band.Height()); });
}
inline void ScrollRowBandDown(platform::TextScreen& s, RowBand band) {
  OnRowBand(s, band, [&] { s.ScrollDown(1, band.Height()); });
}

}  // namespace zol::terminal
