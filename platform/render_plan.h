// The pure half of the terminal renderer: what must be written to bring the
// terminal from the image it shows to the image it should show, and the
// notice a terminal too small for the screen gets instead. ScreenWriter
// (screen_writer.h) turns the plan into terminal bytes; tests check the
// plan directly, without a terminal.
//
// Pure functions; used from the main loop's thread.
#pragma once

#include <string>
#include <vector>

#include "platform/screen.h"

namespace zol::platform {

// Cells [col, col + length) of one row, 0-based, to be written.
struct CellRun {
  int row = 0;
  int col = 0;
  int length = 0;
  bool operator==(const CellRun&) const = default;
};

// Changed cells of one row closer together than this are written as one run:
// rewriting a few equal cells is cheaper than moving the cursor past them.
inline constexpr int kRunJoinGap = 3;

// The runs of cells (character or attribute) in which `wanted` differs from
// `shown`, row by row and left to right, into `runs` (cleared first; kept
// as a buffer so that presenting allocates nothing once warmed up).
void ComputeScreenDiff(const ScreenImage& shown, const ScreenImage& wanted,
                       std::vector<CellRun>& runs);

// Every row as one run: the plan of a full repaint.
void FullScreenRuns(std::vector<CellRun>& runs);

// One line of the notice, at a 0-based row and column of the terminal.
struct PlacedLine {
  int row = 0;
  int col = 0;
  std::string text;
  bool operator==(const PlacedLine&) const = default;
};

// The text shown when the terminal has fewer than 80 columns or 25 rows.
std::string SmallTerminalText(int cols, int rows);

// That text wrapped at blanks to the terminal's width and centred on it;
// lines that do not fit are left out.
std::vector<PlacedLine> SmallTerminalNotice(int cols, int rows);

// True when the terminal can show the whole 80x25 screen.
inline bool TerminalBigEnough(int cols, int rows) {
  return cols >= kScreenCols && rows >= kScreenRows;
}

}  // namespace zol::platform
