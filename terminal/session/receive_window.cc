#include "terminal/session/receive_window.h"

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <string_view>

#include "platform/key_input.h"
#include "platform/receive_ring.h"
#include "platform/screen.h"
#include "platform/screen_cells.h"
#include "platform/serial_port.h"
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
      platform::ClearRowFrom(z.screen, kLineMax - k + 1, z.ts.ReceiveCursor.Row);
      NewReceiveRow(z);
      line.resize(static_cast<size_t>(kLineMax - k));
      AppendToHistory(z, kCr);
      ScreenPos& rc = z.ts.ReceiveCursor;
      for (int i = 0; i < k; ++i) {
        platform::PutCellGlyph(z.screen, rc.Col, rc.Row, StoredGlyph(word[i]));
        ++rc.Col;
        AppendToHistory(z, word[i]);
      }
      return;
    }
  }
  NewReceiveRow(z);
  AppendToHistory(z, kCr);
}

// At most this many bytes are dealt with in one pass of the main loop (the
// ring's worth), so that a pass ends and the keyboard is looked at even while
// a flood goes on.
constexpr size_t kPassBytesMax = platform::ReceiveRing::kCapacity;

// One received byte as the pump deals with it byte by byte: shown, and in
// AMTOR a "+" followed by "?" hands the link to us. True when it did.
bool ReceiveOne(Zol& z, uint8_t c) {
  ShowReceivedChar(z, c);
  const bool over = z.ts.Mode == OperatingMode::Amtor && z.ts.LastReceivedChar == '+' && c == '?';
  if (over) z.ts.Tr = TrState::Transmit;  // the other station has handed over
  z.ts.LastReceivedChar = c;
  return over;
}

// A byte that ShowReceivedChar only writes as its glyph and appends to the
// line, and after which the pump does nothing more: not NUL, BEL, Backspace,
// LF or CR; not a blank in CW (the speed report follows it) nor "?" in AMTOR
// (it may end the other station's over).
bool IsPlainGlyph(uint8_t c, OperatingMode mode) {
  if (c <= kCr) return c != 0 && c != kBel && c != kBackspace && c != kLf && c != kCr;
  if (c == ' ') return mode != OperatingMode::Cw;
  if (c == '?') return mode != OperatingMode::Amtor;
  return true;
}

// Shows in one go the run of plain glyphs at the front of `bytes` that fits
// both the current screen row and the current line, exactly as ShowReceivedChar
// would one by one. Returns how many; 0 when the first byte needs
// ShowReceivedChar (a control byte, or a full row or line to be broken).
size_t ShowPlainRun(Zol& z, std::span<const uint8_t> bytes) {
  platform::TextScreen& s = z.screen;
  // Cursor places are relative to the text window; in the whole-screen window
  // of the main loop every one of them is taken, so only the last counts.
  if (s.WindowLeft() != 1 || s.WindowTop() != 1 || s.WindowRight() != kScreenCols ||
      s.WindowBottom() != platform::kScreenRows) {
    return 0;
  }
  const RowBand band = RcvRows(z);
  const int row = std::clamp(z.ts.ReceiveCursor.Row, band.top, band.bottom);
  const int col = std::clamp(z.ts.ReceiveCursor.Col, 1, kScreenCols + 1);
  std::string& line = z.scrollback.Current();
  const int room = std::min(kLineMax - static_cast<int>(line.size()), kScreenCols + 1 - col);
  if (room <= 0) return 0;
  const size_t most = std::min(bytes.size(), static_cast<size_t>(room));
  const OperatingMode mode = z.ts.Mode;
  size_t n = 0;
  while (n < most && IsPlainGlyph(bytes[n], mode)) ++n;
  if (n == 0) return 0;

  SelectRegionColours(z, ScreenRegion::Rcv);
  const uint8_t attr = s.TextAttr();
  const int first = platform::CellIndex(col, row);
  for (size_t k = 0; k < n; ++k) s.SetCell(first + static_cast<int>(k), bytes[k], attr);
  line.append(reinterpret_cast<const char*>(bytes.data()), n);
  z.ts.ReceiveCursor = ScreenPos{col + static_cast<int>(n), row};
  platform::CursorToCell(s, std::min(z.ts.ReceiveCursor.Col, kScreenCols), row);
  return n;
}

// Takes the bytes of a run that have been dealt with out of the ring when it
// goes, also when a wait inside (a capture error's notice) ends the program.
struct TakeDealtWith {
  explicit TakeDealtWith(platform::SerialPort& port) : port(port) {}
  ~TakeDealtWith() { port.TakeReceived(count); }
  TakeDealtWith(const TakeDealtWith&) = delete;
  TakeDealtWith& operator=(const TakeDealtWith&) = delete;
  platform::SerialPort& port;
  size_t count = 0;
};

}  // namespace

void ReceivePump(Zol& z) {
  size_t left = kPassBytesMax;
  while (left > 0) {
    std::span<const uint8_t> waiting = z.serial.ReceivedWaiting();
    if (waiting.empty()) {
      // A port that keeps its ring to itself: one byte per pass.
      if (left == kPassBytesMax && z.serial.ReceiveAvailable()) {
        ReceiveOne(z, z.serial.ReceiveByte());
      }
      return;
    }
    if (waiting.size() > left) waiting = waiting.first(left);
    TakeDealtWith dealt(z.serial);
    size_t& i = dealt.count;
    while (i < waiting.size()) {
      if (const size_t run = ShowPlainRun(z, waiting.subspan(i)); run > 0) {
        i += run;
        z.ts.LastReceivedChar = waiting[i - 1];
        continue;
      }
      const uint8_t c = waiting[i++];
      if (c == ' ' && z.ts.Mode == OperatingMode::Cw) {
        // The receive-speed report after a blank reads the ring itself: what
        // went before is taken out first, and the ring is looked at afresh.
        z.serial.TakeReceived(i);
        left -= i;
        i = 0;
        ReceiveOne(z, c);
        break;
      }
      // The other station's over ends the pass: what follows waits for the
      // transmit side, as it would have one byte per pass.
      if (ReceiveOne(z, c)) return;
    }
    left -= i;
  }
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
  platform::CursorToCell(s, rc.Col, rc.Row);
  if (c == kCr) {
    AppendToHistory(z, kCr);
    NewReceiveRow(z);
  } else if (c == kLf) {
    // Line feeds are dropped: CR alone ends the line.
  } else {
    const int col = rc.Col;
    if (c == kBel) {
      s.WriteChar(kBel);
      platform::PutCellGlyph(s, col, rc.Row, ' ');
    } else if (c == kBackspace) {
      platform::PutCellGlyph(s, col, rc.Row, ' ');
    } else {
      platform::PutCellGlyph(s, col, rc.Row, c);
    }
    ++rc.Col;
    AppendToHistory(z, c);
    // A backspace moves the screen cursor back; the receive column advances
    // all the same, so that the screen row and the history line stay in step.
    platform::CursorToCell(
        s, c == kBackspace ? std::max(col - 1, 1) : std::min(rc.Col, kScreenCols), rc.Row);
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
  platform::CursorToCell(z.screen, rc.Col, rc.Row);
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
