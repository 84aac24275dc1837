/*
 * Runs a list in a window until Enter or Esc: each pass settles the top entry, redraws the rows
 * and reads one key that may move the current entry. Positions count from 0 inside and from 1 for
 * callers, which leaves 0 free to mean nothing picked. The screen is saved before the window is
 * drawn and put back at the end.
 */
#include "platform/forms/pick_list.h"

#include <algorithm>

#include "platform/cp437.h"
#include "platform/forms/saved_screen.h"
#include "platform/key_input.h"
#include "platform/screen_cells.h"

namespace zol::forms {

namespace scan = platform::scan;

namespace {

char FirstNonBlank(const std::string& s) {
  const size_t i = s.find_first_not_of(' ');
  return i == std::string::npos ? ' ' : s[i];
}

// The next entry after `current` (0-based) that starts with `key`, wrapping
// once; `current` when there is none.
int NextWithLetter(const std::vector<std::string>& entries, int current, char key) {
  const int n = static_cast<int>(entries.size());
  const char want = platform::UpperCaseCp437(key);
  for (int step = 1; step <= n; ++step) {
    // Starting one past the current entry makes a repeated letter go on to the next match. From
    // index 5 of 8 the order is 6, 7, 0, 1 and so on, with 5 itself last.
    const int i = (current + step) % n;
    if (platform::UpperCaseCp437(FirstNonBlank(entries[static_cast<size_t>(i)])) == want) return i;
  }
  return current;
}

}  // namespace

int PickList(FormKit& kit, const PickWindow& requested, const std::vector<std::string>& entries,
             int start) {
  auto& screen = kit.Screen();
  const SavedScreen saved(screen);
  const PickWindow w = ClampWindow(requested);
  const uint8_t normal = kit.Colours().Say.Attr();
  const uint8_t highlight = kit.Colours().Edit.Attr();
  DrawWindow(screen, w, normal);
  screen.SetCursorVisible(false);

  const int n = static_cast<int>(entries.size());
  const int rows = w.InnerHeight();
  const int width = w.InnerWidth();
  int current = n == 0 ? 0 : std::clamp(start, 1, n) - 1;
  int top = 0;

  int picked = 0;
  for (bool done = false; !done;) {
    // Scrolls only as far as the current entry requires: with 3 rows and current 5, top must lie
    // from 3 to 5. ClampWindow leaves at least one row, so the lower bound cannot pass the upper,
    // as std::clamp demands.
    top = std::clamp(top, std::max(0, current - rows + 1), current);
    // Keeps the last window full: 8 entries in 3 rows allow a top of at most 5.
    top = std::clamp(top, 0, std::max(0, n - rows));
    for (int r = 0; r < rows; ++r) {
      const int i = top + r;
      std::string line = i < n ? entries[static_cast<size_t>(i)] : std::string();
      // Cuts a long entry to the window and pads a short one, so no text from the previous pass
      // remains.
      line.resize(static_cast<size_t>(width), ' ');
      platform::WriteCellsAt(screen, w.InnerLeft(), w.InnerTop() + r, line,
                             i == current && n > 0 ? highlight : normal, w.InnerRight());
    }
    const KeyStroke key = ReadKeyStroke(kit.GetConsole());
    const int last = std::max(0, n - 1);
    if (key.IsScan(scan::kUp) || key.Is(ctrl::kCtrlE)) {
      current = std::max(0, current - 1);
    } else if (key.IsScan(scan::kDown) || key.Is(ctrl::kCtrlX)) {
      current = std::min(last, current + 1);
    } else if (key.IsScan(scan::kPgUp) || key.Is(ctrl::kCtrlR)) {
      current = std::max(0, current - rows);
      // Moving top along with current keeps the highlight on its row where it can; a top below 0
      // is put right by the clamps of the next pass.
      top -= rows;
    } else if (key.IsScan(scan::kPgDn) || key.Is(ctrl::kCtrlC)) {
      current = std::min(last, current + rows);
      top += rows;
    } else if (key.IsScan(scan::kHome)) {
      current = 0;
    } else if (key.IsScan(scan::kEnd)) {
      current = last;
    } else if (key.Is(ctrl::kEnter)) {
      picked = n == 0 ? 0 : current + 1;
      done = true;
    } else if (key.Is(ctrl::kEsc)) {
      done = true;
    } else if (!key.extended && key.code > ' ' && key.code != ctrl::kDelete && n > 0) {
      current = NextWithLetter(entries, current, static_cast<char>(key.code));
    }
  }
  saved.Restore();
  return picked;
}

int PickList(FormKit& kit, const std::vector<std::string>& entries, int start) {
  return PickList(kit, kit.GetPickWindow(), entries, start);
}

}  // namespace zol::forms
