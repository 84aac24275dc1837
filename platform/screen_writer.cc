/*
 * Turns a TextScreen into terminal bytes while tracking what the terminal already shows. Update
 * gets its runs from ComputeScreenDiff or FullScreenRuns, and for each cell brings the cursor, pen
 * and character set into place before the glyph. Those helpers compare with the remembered state
 * and write only differences, so the appended bytes must reach the terminal complete and in order.
 * Notice draws outside that model and therefore invalidates the remembered image.
 */
#include "platform/screen_writer.h"

#include <algorithm>
#include <utility>

namespace zol::platform {

namespace {
// Differs from every colour number 0-15, so after a reset the next pen writes its colours again.
constexpr int kDefaultColour = -2;  // after attributes_off: the terminal's own colours
}

TerminalStrings AnsiTerminalStrings(PaletteKind palette) {
  TerminalStrings s;
  s.palette = palette;
  // Positions come in 0-based and go out 1-based: row 11, column 39 gives "12;40".
  s.move_to = [](int row, int col) {
    return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(col + 1) + "H";
  };
  s.foreground = [](int c) {
    return c < 8 ? "\x1b[3" + std::to_string(c) + "m" : "\x1b[9" + std::to_string(c - 8) + "m";
  };
  s.background = [](int c) {
    return c < 8 ? "\x1b[4" + std::to_string(c) + "m" : "\x1b[10" + std::to_string(c - 8) + "m";
  };
  s.attributes_off = "\x1b[0m";
  s.bold = "\x1b[1m";
  s.reverse = "\x1b[7m";
  s.clear_all = "\x1b[H\x1b[2J";
  s.hide_cursor = "\x1b[?25l";
  s.show_cursor = "\x1b[?25h";
  s.ring_bell = "\a";
  return s;
}

ScreenWriter::ScreenWriter(TerminalStrings strings) : strings_(std::move(strings)) {
  // Room for 25 x 40 = 1000 runs, as many as there could be if every other cell changed.
  runs_.reserve(kScreenRows * (kScreenCols / 2));
}

void ScreenWriter::MoveTo(int row, int col, std::string& out) {
  out += strings_.move_to(row, col);
  row_ = row;
  col_ = col;
}

void ScreenWriter::SetLineDrawing(bool on, std::string& out) {
  // The unknown state -1 matches neither value, so the switch is then written either way.
  if (line_drawing_ == (on ? 1 : 0)) return;
  out += on ? strings_.enter_line_drawing : strings_.exit_line_drawing;
  line_drawing_ = on ? 1 : 0;
}

void ScreenWriter::ResetPen(std::string& out) {
  out += strings_.attributes_off;
  line_drawing_ = -1;  // some terminals leave the set with the attributes
  pen_ = Pen{kDefaultColour, kDefaultColour, false, false};
  pen_known_ = true;
}

void ScreenWriter::SetPen(const Pen& pen, std::string& out) {
  if (pen_known_ && pen == pen_) return;
  // Bold and reverse can only be switched off all together.
  if (!pen_known_ || (pen_.bold && !pen.bold) || (pen_.reverse && !pen.reverse)) ResetPen(out);
  if (pen.bold && !pen_.bold) out += strings_.bold;
  if (pen.reverse && !pen_.reverse) out += strings_.reverse;
  if (pen.fg >= 0 && pen.fg != pen_.fg) out += strings_.foreground(pen.fg);
  if (pen.bg >= 0 && pen.bg != pen_.bg) out += strings_.background(pen.bg);
  pen_ = pen;
}

void ScreenWriter::Update(const TextScreen& screen, bool full, std::string& out) {
  const ScreenImage& wanted = screen.Image();
  if (full || !shown_valid_) {
    ResetPen(out);  // so that clearing leaves the default background
    out += strings_.clear_all;
    // Clearing has put the cursor home, so the first cell needs no move.
    row_ = col_ = 0;
    FullScreenRuns(runs_);
  } else {
    ComputeScreenDiff(shown_, wanted, runs_);
  }
  for (const CellRun& run : runs_) {
    for (int col = run.col; col < run.col + run.length; ++col) {
      if (strings_.last_cell_scrolls && run.row == kScreenRows - 1 && col == kScreenCols - 1) {
        continue;
      }
      const size_t at = 2 * (static_cast<size_t>(run.row) * kScreenCols + col);
      // Within a run the cursor has already advanced to the next cell, so normally only a run's
      // first cell costs a move.
      if (row_ != run.row || col_ != col) MoveTo(run.row, col, out);
      SetPen(PenForAttr(wanted[at + 1], strings_.palette), out);
      const GlyphBytes& glyph = strings_.glyphs[wanted[at]];
      SetLineDrawing(glyph.line_drawing, out);
      out += glyph.bytes;
      ++col_;
      // After the last column terminals differ (delayed wrap or not): move explicitly.
      if (col_ >= kScreenCols) row_ = col_ = -1;
    }
  }
  // The next diff is taken against this copy, so it must match what was just written.
  shown_ = wanted;
  shown_valid_ = true;

  const int row = std::clamp(screen.CursorRow(), 1, kScreenRows) - 1;
  const int col = std::clamp(screen.CursorCol(), 1, kScreenCols) - 1;
  if (row_ != row || col_ != col) MoveTo(row, col, out);
  const int visible = screen.CursorVisible() ? 1 : 0;
  if (visible != cursor_visible_) {
    out += visible ? strings_.show_cursor : strings_.hide_cursor;
    cursor_visible_ = visible;
  }
}

void ScreenWriter::Notice(const std::vector<PlacedLine>& lines, std::string& out) {
  ResetPen(out);
  // ResetPen has marked the set as unknown, so this writes the exit string; the notice's text
  // would otherwise risk appearing as line-drawing glyphs.
  SetLineDrawing(false, out);
  out += strings_.clear_all;
  for (const PlacedLine& line : lines) {
    MoveTo(line.row, line.col, out);
    out += line.text;
  }
  out += strings_.hide_cursor;
  cursor_visible_ = 0;
  row_ = col_ = -1;
  // Makes the next Update clear and repaint everything, since shown_ no longer describes the
  // terminal.
  shown_valid_ = false;
}

}  // namespace zol::platform
