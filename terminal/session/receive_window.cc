#include "terminal/session/receive_window.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "platform/key_input.h"
#include "terminal/core/regions.h"
#include "terminal/core/window_rows.h"
#include "terminal/session/tool_hooks.h"
#include "terminal/tnc/status_line.h"
#include "terminal/tnc/tnc_channel.h"

namespace zol::terminal {
namespace {

namespace scan = platform::scan;
using platform::kScreenCols;

constexpr uint8_t kBel = 7;
constexpr uint8_t kBackspace = 8;
constexpr uint8_t kLf = 10;
constexpr uint8_t kCr = 13;
constexpr int kLineMax = static_cast<int>(ScrollBack::kLineMax);
// A last word of up to this many characters moves to the next row whole.
constexpr int kWrapWordMax = 10;

bool IsWrapLetter(uint8_t c) { return c >= '!' && c <= 'z'; }

// Keeps the receive cursor in the window (it is zero until the first
// ClearReceiveWindow, and the window may have moved since).
void KeepReceiveCursorInWindow(Zol& z) {
  const RowBand band = RcvRows(z);
  ScreenPos& rc = z.ts.ReceiveCursor;
  rc.Row = std::clamp(rc.Row, band.top, band.bottom);
  rc.Col = std::clamp(rc.Col, 1, kScreenCols + 1);
}

// The current line is full and c arrives: break the line, moving a short
// last word to the next row whole.
void MakeRoom(Zol& z, uint8_t c) {
  std::string& line = z.scrollback.Current();
  if (IsWrapLetter(c)) {
    const size_t blank = line.rfind(' ');
    const int k = blank == std::string::npos ? kLineMax : kLineMax - static_cast<int>(blank + 1);
    if (k >= 1 && k <= kWrapWordMax) {
      std::array<uint8_t, kWrapWordMax> word{};
      std::copy(line.end() - k, line.end(), word.begin());
      BlankRowFrom(z.screen, kLineMax - k + 1, z.ts.ReceiveCursor.Row);
      NewReceiveRow(z);
      line.resize(static_cast<size_t>(kLineMax - k));
      AppendToHistory(z, kCr);
      ScreenPos& rc = z.ts.ReceiveCursor;
      for (int i = 0; i < k; ++i) {
        PutCellGlyph(z.screen, rc.Col, rc.Row, StoredGlyph(word[i]));
        ++rc.Col;
        AppendToHistory(z, word[i]);
      }
      return;
    }
  }
  NewReceiveRow(z);
  AppendToHistory(z, kCr);
}

}  // namespace

void ReceivePump(Zol& z) {
  if (!z.serial.ReceiveAvailable()) return;
  const uint8_t c = z.serial.ReceiveByte();
  ShowReceivedChar(z, c);
  if (z.ts.Mode == OperatingMode::Amtor && z.ts.LastReceivedChar == '+' && c == '?') {
    z.ts.Tr = TrState::Transmit;  // the other station has handed over
  }
  z.ts.LastReceivedChar = c;
}

void ShowReceivedChar(Zol& z, uint8_t c) {
  if (c == 0) return;
  SelectRegionColours(z, ScreenRegion::Rcv);
  KeepReceiveCursorInWindow(z);
  ScreenPos& rc = z.ts.ReceiveCursor;
  if (static_cast<int>(z.scrollback.Current().size()) >= kLineMax) {
    if (c != kCr && c != kLf) MakeRoom(z, c);
  } else if (rc.Col > kScreenCols && c != kCr && c != kLf) {
    NewReceiveRow(z);  // the screen row is full though the line is not
  }
  platform::TextScreen& s = z.screen;
  CursorToCell(s, rc.Col, rc.Row);
  if (c == kCr) {
    AppendToHistory(z, kCr);
    NewReceiveRow(z);
  } else if (c == kLf) {
    // Line feeds are dropped: CR alone ends the line.
  } else {
    const int col = rc.Col;
    if (c == kBel) {
      s.WriteChar(kBel);
      PutCellGlyph(s, col, rc.Row, ' ');
    } else if (c == kBackspace) {
      PutCellGlyph(s, col, rc.Row, ' ');
    } else {
      PutCellGlyph(s, col, rc.Row, c);
    }
    ++rc.Col;
    AppendToHistory(z, c);
    // A backspace moves the screen cursor back; the receive column advances
    // all the same, so that the screen row and the history line stay in step.
    CursorToCell(s, c == kBackspace ? std::max(col - 1, 1) : std::min(rc.Col, kScreenCols), rc.Row);
  }
  if (c == ' ' && z.ts.Mode == OperatingMode::Cw) {
    ReadCwSpeedReport(z);
    PaintCwRcvSpeed(z);
  }
}

void NewReceiveRow(Zol& z) {
  const RowBand band = RcvRows(z);
  ScreenPos& rc = z.ts.ReceiveCursor;
  if (rc.Row >= band.bottom) {
    ScrollRowBandUp(z.screen, band);
    rc.Row = band.bottom;
  } else {
    rc.Row = std::max(rc.Row + 1, band.top);
  }
  rc.Col = 1;
  CursorToCell(z.screen, rc.Col, rc.Row);
}

void AppendToHistory(Zol& z, uint8_t c) {
  ScrollBack& h = z.scrollback;
  if (c != kCr && h.Append(c)) return;
  // A line end, or a line that is full (which the receive window never lets
  // happen): the line is ended, and captured.
  if (z.ts.CaptureOn) CaptureLine(z, h.Current());
  h.NextLine();
  if (c != kCr) h.Append(c);
}

void ClearReceiveWindow(Zol& z) {
  const RowBand band = RcvRows(z);
  SelectRegionColours(z, ScreenRegion::Rcv);
  ClearRowBand(z.screen, band);
  AppendToHistory(z, kCr);
  z.ts.ReceiveCursor = ScreenPos{1, band.top};
}

}  // namespace zol::terminal
