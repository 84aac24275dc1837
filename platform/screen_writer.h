// ScreenWriter: the bytes that bring a terminal from the image it shows to
// the text screen it should show. It keeps the image last written, the
// terminal's pen and cursor, and writes only changed cells (render_plan.h),
// each as its code-page-437 byte's glyph in the terminal's character set
// (GlyphTable, cp437.h), so no byte of the model ever reaches the terminal
// raw. Pen changes are written only where the pen changes, cursor moves only
// where the cursor is not already.
//
// A pure state machine over the terminal's control strings (TerminalStrings,
// filled from terminfo by terminal_probe.h, or the ANSI set in tests): the
// tests compare its output byte for byte. TerminalDisplay writes the bytes.
// Used from the main loop's thread.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/pc_palette.h"
#include "platform/render_plan.h"
#include "platform/screen.h"

namespace zol::platform {

// The control strings of one terminal.
struct TerminalStrings {
  PaletteKind palette = PaletteKind::kSixteen;
  std::function<std::string(int row, int col)> move_to;  // 0-based
  std::function<std::string(int colour)> foreground;     // terminal colour numbers 0-15
  std::function<std::string(int colour)> background;
  std::string attributes_off;  // also back to the default colours
  std::string bold;
  std::string reverse;
  std::string clear_all;  // blanks everything, cursor home
  std::string hide_cursor;
  std::string show_cursor;
  std::string ring_bell;
  // Writing the bottom-right cell would scroll the screen (automatic margins
  // without the VT100's delayed wrap) and the terminal is exactly 80x25.
  bool last_cell_scrolls = false;
  GlyphTable glyphs = Utf8Glyphs();
  // Switch to and from the line-drawing set (glyphs that are line_drawing).
  std::string enter_line_drawing;
  std::string exit_line_drawing;
};

// ECMA-48 (xterm, the Linux console, tmux, screen) control strings.
TerminalStrings AnsiTerminalStrings(PaletteKind palette);

class ScreenWriter {
 public:
  explicit ScreenWriter(TerminalStrings strings);

  // Appends to `out` what makes the terminal show `screen`: its cells, the
  // cursor's place and visibility. `full` repaints every cell on a cleared
  // terminal; the first update is always full.
  void Update(const TextScreen& screen, bool full, std::string& out);
  // Appends a cleared terminal with `lines` on it and the cursor hidden;
  // the next Update is full.
  void Notice(const std::vector<PlacedLine>& lines, std::string& out);

  const TerminalStrings& Strings() const { return strings_; }

 private:
  void MoveTo(int row, int col, std::string& out);
  void SetPen(const Pen& pen, std::string& out);
  void ResetPen(std::string& out);
  void SetLineDrawing(bool on, std::string& out);

  TerminalStrings strings_;
  ScreenImage shown_{};
  bool shown_valid_ = false;
  Pen pen_;
  bool pen_known_ = false;
  int row_ = -1, col_ = -1;  // the terminal's cursor, 0-based; -1 not known
  int cursor_visible_ = -1;  // -1 not known
  int line_drawing_ = -1;    // the line-drawing set is on (1), off (0), not known (-1)
  std::vector<CellRun> runs_;
};

}  // namespace zol::platform
