/*
 * Plans what to draw without touching a terminal: the runs of cells that turn one screen image
 * into another, a full repaint, or a centred notice for a terminal that is too small. Images are
 * stored row by row with two bytes per cell, and a difference in either byte redraws the cell.
 */
#include "platform/render_plan.h"

#include <algorithm>
#include <cstring>

namespace zol::platform {

void ComputeScreenDiff(const ScreenImage& shown, const ScreenImage& wanted,
                       std::vector<CellRun>& runs) {
  runs.clear();
  for (int row = 0; row < kScreenRows; ++row) {
    const size_t offset = 2 * static_cast<size_t>(row) * kScreenCols;
    // Most rows are unchanged between two presents: one compare skips them.
    if (std::memcmp(&shown[offset], &wanted[offset], 2 * kScreenCols) == 0) continue;
    int start = -1, last = -1;
    for (int col = 0; col < kScreenCols; ++col) {
      const size_t i = offset + 2 * col;
      if (shown[i] == wanted[i] && shown[i + 1] == wanted[i + 1]) continue;
      // Changes at columns 3 and 6 leave a gap of 2. A gap up to kRunJoinGap stays inside the run
      // and its unchanged cells are redrawn; a longer one closes the run at the last changed cell.
      if (start >= 0 && col - last - 1 > kRunJoinGap) {
        runs.push_back({row, start, last - start + 1});
        start = -1;
      }
      if (start < 0) start = col;
      last = col;
    }
    if (start >= 0) runs.push_back({row, start, last - start + 1});
  }
}

void FullScreenRuns(std::vector<CellRun>& runs) {
  runs.clear();
  for (int row = 0; row < kScreenRows; ++row) runs.push_back({row, 0, kScreenCols});
}

std::string SmallTerminalText(int cols, int rows) {
  return "ZOL needs a terminal of at least 80 columns and 25 rows; this one has " +
         std::to_string(cols) + "x" + std::to_string(rows);
}

std::vector<PlacedLine> SmallTerminalNotice(int cols, int rows) {
  std::vector<PlacedLine> out;
  // With no columns the loop below would never advance.
  if (cols <= 0 || rows <= 0) return out;
  const std::string text = SmallTerminalText(cols, rows);
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t len = std::min(text.size() - pos, static_cast<size_t>(cols));
    if (pos + len < text.size()) {
      // Break at the last blank that fits; a word longer than the width is cut.
      const size_t blank = text.rfind(' ', pos + len);
      if (blank != std::string::npos && blank > pos) len = blank - pos;
    }
    lines.push_back(text.substr(pos, len));
    pos += len;
    while (pos < text.size() && text[pos] == ' ') ++pos;
  }
  if (static_cast<int>(lines.size()) > rows) lines.resize(rows);
  const int top = (rows - static_cast<int>(lines.size())) / 2;
  for (size_t i = 0; i < lines.size(); ++i) {
    const int col = (cols - static_cast<int>(lines[i].size())) / 2;
    out.push_back({top + static_cast<int>(i), col, lines[i]});
  }
  return out;
}

}  // namespace zol::platform
