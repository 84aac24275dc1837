/*
 * Edits one line in a loop that keeps the text and its echoed cells in step. Each key changes
 * both, and then the cursor is placed again from the text's length. Positions are kept in
 * whole-screen columns and turned into window-relative ones only for GotoXY.
 */
#include "terminal/core/line_input.h"

#include <algorithm>

#include "platform/screen.h"

namespace zol::terminal {

namespace {
constexpr uint8_t kBackspace = 8;
constexpr uint8_t kEnter = 13;
constexpr uint8_t kEscape = 27;
constexpr uint8_t kDelete = 127;
}  // namespace

std::string ReadLine(Zol& z, size_t max_chars, std::string_view offered) {
  platform::TextScreen& screen = z.screen;
  const int row = screen.CursorRow();
  const int start_col = screen.CursorCol();
  // Both ends count: from column 77 to a right edge at 80 there is room for 4 characters.
  const size_t room = static_cast<size_t>(screen.WindowRight() - start_col + 1);
  const size_t capacity = std::min(max_chars, room);
  const uint8_t attr = screen.TextAttr();

  // The cursor stands after the text, or on the last column when the line is full.
  auto place_cursor = [&](size_t length) {
    const int col = std::min(start_col + static_cast<int>(length), screen.WindowRight());
    screen.GotoXY(col - screen.WindowLeft() + 1, row - screen.WindowTop() + 1);
  };
  auto put = [&](size_t index, uint8_t c) {
    screen.SetCell(platform::CellIndex(start_col + static_cast<int>(index), row), c, attr);
  };

  std::string line(offered.substr(0, capacity));
  for (size_t i = 0; i < line.size(); ++i) put(i, static_cast<uint8_t>(line[i]));
  place_cursor(line.size());
  // True only until the first key. Whatever that key is, the offered text is ordinary text
  // afterwards.
  bool replace_offered = !line.empty();
  for (;;) {
    const uint8_t key = z.console.ReadKey();
    if (replace_offered && key >= 32 && key != kDelete) {
      for (size_t i = 0; i < line.size(); ++i) put(i, ' ');
      line.clear();
    }
    replace_offered = false;
    if (key == 0) {
      // Must be read here, or a scan code such as 48h would be taken as a typed 'H'.
      z.console.ReadKey();  // the scan code of an extended key
      continue;
    }
    if (key == kEnter) break;
    if (key == kBackspace) {
      if (!line.empty()) {
        line.pop_back();
        put(line.size(), ' ');
      }
    } else if (key == kEscape) {
      for (size_t i = 0; i < line.size(); ++i) put(i, ' ');
      line.clear();
    } else if (key >= 32 && key != kDelete && line.size() < capacity) {
      put(line.size(), key);
      line.push_back(static_cast<char>(key));
    }
    place_cursor(line.size());
  }
  place_cursor(line.size());
  return line;
}

}  // namespace zol::terminal
