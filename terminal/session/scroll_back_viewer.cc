#include "terminal/session/scroll_back_viewer.h"

#include <algorithm>
#include <string>

#include "platform/key_input.h"
#include "platform/screen.h"
#include "platform/screen_cells.h"
#include "terminal/core/line_input.h"
#include "terminal/core/regions.h"
#include "terminal/core/window_rows.h"

namespace zol::terminal {
namespace {

namespace scan = platform::scan;
using platform::kScreenCols;

constexpr uint8_t kEsc = 27;
constexpr int kLineMax = static_cast<int>(ScrollBack::kLineMax);
// The search prompt on the status row, and the longest text it takes.
constexpr std::string_view kFindPrompt = "  Find: ";
constexpr size_t kFindTextMax = 40;

// The viewer's help text on the status row.
const std::string& ViewerHelpText() {
  static const std::string text = std::string(" HOME start  END end  PGUP  PGDWN  ") +
                                  static_cast<char>(24) + " Scroll Up  " + static_cast<char>(25) +
                                  " Scroll Dwn  F find  ESC return";
  return text;
}

char Folded(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool MatchesAt(const std::string& line, size_t at, std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (Folded(line[at + i]) != Folded(text[i])) return false;
  }
  return true;
}

// Draws history line n (1-based, as ScrollBack::Ordinal) on a screen row.
void DrawHistoryLine(Zol& z, int n, int row) {
  platform::ClearRowFrom(z.screen, 1, row);
  if (n < 1 || n > z.scrollback.Count()) return;
  const std::string& line = z.scrollback.Ordinal(n);
  const int len = std::min(static_cast<int>(line.size()), kLineMax);
  for (int i = 0; i < len; ++i) {
    platform::PutCellGlyph(z.screen, i + 1, row, StoredGlyph(static_cast<uint8_t>(line[i])));
  }
}

// Writes `text` on the status row from column 1, the rest of the row blank,
// in the Status colours.
void ShowOnStatusRow(Zol& z, int row, std::string_view text) {
  SelectRegionColours(z, ScreenRegion::Status);
  platform::ClearRowFrom(z.screen, 1, row);
  for (int i = 0; i < static_cast<int>(text.size()) && i < kScreenCols; ++i) {
    platform::PutCellGlyph(z.screen, i + 1, row, static_cast<uint8_t>(text[i]));
  }
}

// Asks for the text to find on the status row, offering the last one.
std::string AskFindText(Zol& z, int row, const std::string& last) {
  ShowOnStatusRow(z, row, kFindPrompt);
  FullScreenWindow(z);
  platform::CursorToCell(z.screen, static_cast<int>(kFindPrompt.size()) + 1, row);
  return ReadLine(z, kFindTextMax, last);
}

// The match's cells in the receive colours turned round.
void HighlightMatch(Zol& z, RowBand band, int top, HistoryPlace at, size_t length) {
  SelectRegionColours(z, ScreenRegion::Rcv);
  const uint8_t a = z.screen.TextAttr();
  uint8_t turned = static_cast<uint8_t>(((a & 0x07) << 4) | ((a >> 4) & 0x07));
  if ((turned & 0x0F) == (turned >> 4)) turned = 0x70;  // colours that would hide the text
  const int row = band.top + (at.line - top);
  for (size_t i = 0; i < length; ++i) {
    const int col = at.col + 1 + static_cast<int>(i);
    if (col > kScreenCols) break;
    const int cell = platform::CellIndex(col, row);
    z.screen.SetCell(cell, z.screen.CharAt(cell), turned);
  }
}

}  // namespace

std::optional<HistoryPlace> FindOlder(const ScrollBack& h, std::string_view text,
                                      HistoryPlace before) {
  if (text.empty()) return std::nullopt;
  for (int n = std::min(before.line, h.Count()); n >= 1; --n) {
    const std::string& line = h.Ordinal(n);
    if (line.size() < text.size()) continue;
    int col = static_cast<int>(line.size() - text.size());
    if (n == before.line) col = std::min(col, before.col - 1);
    for (; col >= 0; --col) {
      if (MatchesAt(line, static_cast<size_t>(col), text)) return HistoryPlace{n, col};
    }
  }
  return std::nullopt;
}

void ShowHistoryPage(Zol& z, int top) {
  const RowBand band = RcvRows(z);
  SelectRegionColours(z, ScreenRegion::Rcv);
  ClearRowBand(z.screen, band);
  const int last = std::min(top + band.Height() - 1, z.scrollback.Count());
  for (int n = top; n <= last; ++n) DrawHistoryLine(z, n, band.top + (n - top));
}

void ViewScrollBack(Zol& z) {
  platform::TextScreen& s = z.screen;
  const RowBand band = RcvRows(z);
  const int h = band.Height();
  const int count = z.scrollback.Count();
  const int last_full = std::max(1, count - h + 1);
  int top = 1;  // the viewer opens on the oldest lines

  platform::ScreenImage saved;
  s.Save(saved);
  const int cursor_col = s.CursorCol(), cursor_row = s.CursorRow();
  const uint8_t attr = s.TextAttr();

  const int status_row = std::clamp<int>(z.cfg.StatusLine, 1, platform::kScreenRows);
  ShowOnStatusRow(z, status_row, ViewerHelpText());
  ShowHistoryPage(z, top);

  // The search: its text, where it last matched, and whether the key just
  // before was a find (then F goes on at once instead of asking).
  std::string find_text;
  std::optional<HistoryPlace> match;
  bool just_found = false;
  bool notice_shown = false;

  for (;;) {
    const uint8_t k = z.console.ReadKey();
    if (notice_shown) {
      ShowOnStatusRow(z, status_row, ViewerHelpText());
      notice_shown = false;
    }
    if (k == kEsc) break;
    if (k == 'F' || k == 'f') {
      if (!just_found || !match) {
        const std::string text = AskFindText(z, status_row, find_text);
        ShowOnStatusRow(z, status_row, ViewerHelpText());
        if (text.empty()) continue;
        // Another text starts again from the newest line.
        if (text != find_text) match.reset();
        find_text = text;
      }
      const HistoryPlace from = match.value_or(HistoryPlace{count + 1, 0});
      match = FindOlder(z.scrollback, find_text, from);
      just_found = match.has_value();
      if (match) {
        if (match->line < top || match->line > top + h - 1) {
          top = std::clamp(match->line - (h - 1) / 2, 1, last_full);
        }
        ShowHistoryPage(z, top);
        HighlightMatch(z, band, top, *match, find_text.size());
      } else {
        ShowOnStatusRow(z, status_row, "  \"" + find_text + "\" not found");
        notice_shown = true;
      }
      continue;
    }
    just_found = false;
    if (k != 0) continue;
    switch (z.console.ReadKey()) {
      case scan::kHome:
        top = 1;
        ShowHistoryPage(z, top);
        break;
      case scan::kEnd:
        top = last_full;
        ShowHistoryPage(z, top);
        break;
      case scan::kPgUp:
        top = std::min(top + h, last_full);
        ShowHistoryPage(z, top);
        break;
      case scan::kPgDn:
        top = std::max(top - h, 1);
        ShowHistoryPage(z, top);
        break;
      case scan::kUp:  // the text moves up: one newer line at the bottom
        if (top + h - 1 < count) {
          SelectRegionColours(z, ScreenRegion::Rcv);
          ScrollRowBandUp(s, band);
          ++top;
          DrawHistoryLine(z, top + h - 1, band.bottom);
        }
        break;
      case scan::kDown:  // the text moves down: one older line at the top
        if (top > 1) {
          SelectRegionColours(z, ScreenRegion::Rcv);
          ScrollRowBandDown(s, band);
          --top;
          DrawHistoryLine(z, top, band.top);
        }
        break;
      default:
        break;
    }
  }

  s.Restore(saved);
  FullScreenWindow(z);
  s.SetTextAttr(attr);
  platform::CursorToCell(s, cursor_col, cursor_row);
}

}  // namespace zol::terminal
