#include "platform/terminal_display.h"

#include <curses.h>

#include <algorithm>

#include "platform/cp437.h"
#include "platform/pc_palette.h"

namespace zol::platform {

TerminalDisplay::TerminalDisplay(TerminalSession& session) : session_(session) {
  runs_.reserve(kScreenRows * (kScreenCols / 2));
}

void TerminalDisplay::CheckSize() {
  int cols = 0, rows = 0;
  session_.Size(cols, rows);
  if (cols != COLS || rows != LINES) resizeterm(rows, cols);
  too_small_ = !TerminalBigEnough(cols, rows);
}

void TerminalDisplay::ShowNotice() {
  int cols = 0, rows = 0;
  session_.Size(cols, rows);
  attrset(A_NORMAL);
  for (const PlacedLine& line : SmallTerminalNotice(cols, rows)) {
    mvaddnstr(line.row, line.col, line.text.c_str(), static_cast<int>(line.text.size()));
  }
  curs_set(0);
  cursor_shown_ = 0;
}

void TerminalDisplay::Present(TextScreen& screen) {
  const int bells = screen.TakeBells();
  if (!session_.Active()) return;
  if (session_.TakeFullRepaint()) full_repaint_ = true;
  const ScreenImage& wanted = screen.Image();
  if (full_repaint_) {
    full_repaint_ = false;
    CheckSize();
    attrset(A_NORMAL);
    erase();
    clearok(curscr, TRUE);
    if (too_small_) {
      ShowNotice();
      refresh();
      if (bells > 0) beep();
      return;
    }
    FullScreenRuns(runs_);
    cursor_shown_ = -1;
  } else if (too_small_) {
    if (bells > 0) beep();
    return;
  } else {
    ComputeScreenDiff(shown_, wanted, runs_);
  }

  const PaletteKind palette = session_.Palette();
  cchar_t cells[kScreenCols];
  for (const CellRun& run : runs_) {
    for (int i = 0; i < run.length; ++i) {
      const size_t at = 2 * (static_cast<size_t>(run.row) * kScreenCols + run.col + i);
      const wchar_t glyph[2] = {static_cast<wchar_t>(Cp437ToUnicode(wanted[at])), L'\0'};
      const CellStyle style = StyleForAttr(wanted[at + 1], palette);
      const attr_t attrs = (style.bold ? A_BOLD : A_NORMAL) | (style.reverse ? A_REVERSE : 0);
      setcchar(&cells[i], glyph, attrs, static_cast<short>(style.pair), nullptr);
    }
    mvadd_wchnstr(run.row, run.col, cells, run.length);
  }
  shown_ = wanted;

  const int visible = screen.CursorVisible() ? 1 : 0;
  if (visible != cursor_shown_) {
    curs_set(visible);
    cursor_shown_ = visible;
  }
  move(std::clamp(screen.CursorRow(), 1, kScreenRows) - 1,
       std::clamp(screen.CursorCol(), 1, kScreenCols) - 1);
  refresh();
  if (bells > 0) beep();
}

}  // namespace zol::platform
