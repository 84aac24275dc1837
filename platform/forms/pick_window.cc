/*
 * Fits a window's corners to the screen and paints the window cell by cell. Drawing clamps its own
 * copy, so a caller may pass a window that has not been clamped. Blanks go down first, then edges
 * and corners, and the title last because it overwrites part of the top border.
 */
#include "platform/forms/pick_window.h"

#include <algorithm>

#include "platform/screen_cells.h"

namespace zol::forms {

using platform::CellIndex;
using platform::kScreenCols;
using platform::kScreenRows;

PickWindow ClampWindow(const PickWindow& in) {
  PickWindow w = in;
  if (w.Left > w.Right) std::swap(w.Left, w.Right);
  if (w.Top > w.Bottom) std::swap(w.Top, w.Bottom);
  // A window wholly off the screen shrinks to its edge: columns 90 to 95 both become 80, leaving
  // one column.
  w.Left = std::clamp(w.Left, 1, kScreenCols);
  w.Right = std::clamp(w.Right, 1, kScreenCols);
  w.Top = std::clamp(w.Top, 1, kScreenRows);
  w.Bottom = std::clamp(w.Bottom, 1, kScreenRows);
  // A frame needs three columns and three rows. Columns 5 to 6 differ by 1, less than 2, so that
  // window is drawn without one.
  const int border = w.FrameStyle == Frame::None ? 0 : 1;
  // Room for the frame and one inner cell; a window too small loses its frame.
  if (w.Right - w.Left < 2 * border || w.Bottom - w.Top < 2 * border) w.FrameStyle = Frame::None;
  return w;
}

void DrawWindow(platform::TextScreen& screen, const PickWindow& in, uint8_t attr) {
  const PickWindow w = ClampWindow(in);
  for (int r = w.Top; r <= w.Bottom; ++r) {
    for (int c = w.Left; c <= w.Right; ++c) screen.SetCell(CellIndex(c, r), ' ', attr);
  }
  if (w.FrameStyle == Frame::None) return;
  const bool dbl = w.FrameStyle == Frame::Double;
  const uint8_t h = dbl ? 0xCD : 0xC4, v = dbl ? 0xBA : 0xB3;
  const uint8_t tl = dbl ? 0xC9 : 0xDA, tr = dbl ? 0xBB : 0xBF, bl = dbl ? 0xC8 : 0xC0,
                br = dbl ? 0xBC : 0xD9;
  for (int c = w.Left + 1; c < w.Right; ++c) {
    screen.SetCell(CellIndex(c, w.Top), h, attr);
    screen.SetCell(CellIndex(c, w.Bottom), h, attr);
  }
  for (int r = w.Top + 1; r < w.Bottom; ++r) {
    screen.SetCell(CellIndex(w.Left, r), v, attr);
    screen.SetCell(CellIndex(w.Right, r), v, attr);
  }
  screen.SetCell(CellIndex(w.Left, w.Top), tl, attr);
  screen.SetCell(CellIndex(w.Right, w.Top), tr, attr);
  screen.SetCell(CellIndex(w.Left, w.Bottom), bl, attr);
  screen.SetCell(CellIndex(w.Right, w.Bottom), br, attr);
  if (!w.Title.empty()) {
    // The corners are left out: columns 10 to 25 give room for 14. " Files " takes 7, so it starts
    // at 10 + 1 + 3 = 14.
    const int room = w.Right - w.Left - 1;
    std::string title = " " + w.Title + " ";
    if (static_cast<int>(title.size()) > room) title.resize(static_cast<size_t>(room));
    const int start = w.Left + 1 + (room - static_cast<int>(title.size())) / 2;
    platform::WriteCellsAt(screen, start, w.Top, title, attr);
  }
}

}  // namespace zol::forms
