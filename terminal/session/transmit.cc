#include "terminal/session/transmit.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "platform/cp437.h"
#include "platform/screen.h"
#include "platform/screen_cells.h"
#include "terminal/core/regions.h"
#include "terminal/core/window_rows.h"
#include "terminal/session/help_screens.h"
#include "terminal/session/keyboard_dispatch.h"
#include "terminal/session/receive_window.h"
#include "terminal/tnc/status_line.h"
#include "terminal/tnc/tnc_channel.h"

namespace zol::terminal {
namespace {

using platform::CellIndex;
using platform::kScreenCols;

// The echo wait: up to 500 cycles of 10 ms, each with a keyboard poll.
constexpr int kEchoWaitCycles = 500;
constexpr int kEchoCycleMs = 10;
// The turn-off countdown counts tenths of a second; keys are polled every
// 10 ms within each tenth so that typing during the countdown echoes at once.
constexpr int kCountdownSliceMs = 10;
constexpr int kCountdownSlicesPerTenth = 10;
// How long the PACKET backspace waits for the TNC's answer to the byte 8.
constexpr int kPacketBackspaceWaitMs = 2000;

constexpr uint8_t kBel = 7;
constexpr uint8_t kBackspace = 8;
constexpr uint8_t kCr = 13;
constexpr uint8_t kLineEndGlyph = 31;  // a down-pointing triangle
constexpr uint8_t kBellGlyph = 254;    // a small square

constexpr std::string_view kRyTest = "RYRYRYRYRYRYRYRYRYRYRYRYRYRYRYRYRYRYRYRYRYRYRYRYRY";
static_assert(kRyTest.size() == 50);

// The modes in which ZOL keys the TNC's transmitter itself.
bool KeysTransmitter(OperatingMode m) { return m != OperatingMode::Packet; }
bool SendsUpperCase(OperatingMode m) {
  return m == OperatingMode::Cw || m == OperatingMode::Rtty || m == OperatingMode::Amtor;
}

// Gives one cell of the transmit window a region's attribute. Cells at or
// before the transmit-window start cell, and cells outside the window, are
// never touched: the marks only ever recolour transmitted text.
void MarkCell(Zol& z, int cell, ScreenRegion region) {
  const RowBand band = XmtRows(z);
  if (cell <= z.derived.XmtStartCell || cell < band.FirstCell() || cell > band.LastCell()) return;
  z.screen.SetAttr(cell, z.derived.Attr(region));
}

// One column on; past column 80, column 1 of the next row.
void Advance(ScreenPos& p) {
  if (++p.Col > kScreenCols) {
    p.Col = 1;
    ++p.Row;
  }
}

// The sent cursor and the colours of the two cells SendTypedChar marks (the
// character sent last and the next one), so that a character the line
// refused can be shown unsent again.
struct SentMark {
  ScreenPos cursor;
  int cell;
  int next_cell;
  uint8_t cell_attr;
  uint8_t next_attr;
};

SentMark MarkOfSentCursor(const Zol& z) {
  ScreenPos next = z.ts.SentCursor;
  Advance(next);
  const int next_cell = CellIndex(next.Col, next.Row);
  return {z.ts.SentCursor, z.ts.SentCell, next_cell, z.screen.AttrAt(z.ts.SentCell),
          z.screen.AttrAt(next_cell)};
}

void PutBackSentMark(Zol& z, const SentMark& mark) {
  z.screen.SetAttr(mark.next_cell, mark.next_attr);
  z.screen.SetAttr(mark.cell, mark.cell_attr);
  z.ts.SentCursor = mark.cursor;
  z.ts.SentCell = mark.cell;
}

// Keeps the typing cursor inside the transmit window (it is zero until the
// first ResetScreen, and the window may have moved since).
void KeepTypingCursorInWindow(Zol& z) {
  const RowBand band = XmtRows(z);
  ScreenPos& tc = z.ts.TypingCursor;
  tc.Col = std::clamp(tc.Col, 1, kScreenCols);
  tc.Row = std::clamp(tc.Row, band.top, band.bottom);
}

// The automatic turn-off countdown still applies: nothing typed, no key has
// re-issued a set-up, and the transmit side still owns the TNC.
bool CountdownGoesOn(const Zol& z) {
  return z.typeahead.Empty() && !z.ts.StopWait && z.ts.AutoTR && z.ts.Tr != TrState::Receive &&
         !z.ts.ExitRequested;
}

void RunTurnOffCountdown(Zol& z) {
  TerminalState& ts = z.ts;
  while (ts.TurnOffCountdown > 0 && CountdownGoesOn(z)) {
    for (int slice = 0; slice < kCountdownSlicesPerTenth && CountdownGoesOn(z); ++slice) {
      z.console.Delay(kCountdownSliceMs);
      PollKeyboard(z);
    }
    --ts.TurnOffCountdown;
  }
}

// PACKET: the TNC has had every character already, so Backspace goes to it as
// the byte 8, and its answer to it is taken from the ring. A line that does
// not take the byte erases nothing: the screen keeps showing what the TNC
// has, and a beep says the key did nothing.
void ErasePacketChar(Zol& z) {
  TerminalState& ts = z.ts;
  if (!z.serial.SendByte(kBackspace)) {
    z.screen.WriteChar(kBel);
    return;
  }
  SelectRegionColours(z, ScreenRegion::Xmt);
  if (ts.SentCursor.Col >= 1)
    platform::PutCellGlyph(z.screen, ts.SentCursor.Col, ts.SentCursor.Row, ' ');
  ts.SentCursor.Col = std::max(ts.SentCursor.Col - 1, 0);
  --ts.TypingCursor.Col;
  platform::PutCellGlyph(z.screen, ts.TypingCursor.Col, ts.TypingCursor.Row, ' ');
  platform::CursorToCell(z.screen, ts.TypingCursor.Col, ts.TypingCursor.Row);
  const int64_t start = z.clock.MonotonicMs();
  while (!z.serial.ReceiveAvailable()) {
    const int64_t left = kPacketBackspaceWaitMs - (z.clock.MonotonicMs() - start);
    if (left <= 0) return;
    z.console.WaitForEvent(static_cast<int>(std::min<int64_t>(left, kEchoCycleMs)));
  }
  z.serial.ReceiveByte();
}

void PlaceCursorAtSent(Zol& z) {
  platform::CursorToCell(z.screen, std::max(z.ts.SentCursor.Col, 1), z.ts.SentCursor.Row);
}

// TypeChar for each character of text; a full type-ahead refuses the first
// character that does not fit with one beep, and the rest is not typed.
void TypeText(Zol& z, std::string_view text) {
  for (char c : text) {
    const bool full = z.typeahead.Full();
    TypeChar(z, static_cast<uint8_t>(c));
    if (full) return;
  }
}

}  // namespace

void TogglePause(Zol& z) {
  TerminalState& ts = z.ts;
  const bool keyed_mode = ts.Mode != OperatingMode::Packet;
  if (!ts.Paused) {
    if (keyed_mode) ts.Tr = TrState::Receive;
    ts.Paused = true;
  } else {
    if (keyed_mode) ts.Tr = TrState::Transmit;
    ts.Paused = false;
  }
}

void ToggleTransmit(Zol& z) {
  TerminalState& ts = z.ts;
  if (ts.Mode == OperatingMode::Amtor && ts.Amtor == AmtorState::Standby) {
    ChannelSequence seq(z);  // a dead line costs one time-out for the whole row
    if (ts.Tr == TrState::Receive) {
      EnterCommandMode(z);
      SendCommandAndDrain(z, "E OFF");
      SendCommandAndDrain(z, "XM ON");
      SendCommandAndDrain(z, "AM");
      ts.Tr = TrState::Transmit;
    } else if (ts.Tr == TrState::Transmit) {
      EnterCommandMode(z);
      SendCommandAndDrain(z, "E ON");
      SendCommandAndDrain(z, "XM OFF");
      SendCommandAndDrain(z, "AM");
      TurnToReceive(z);
    }
    return;
  }
  switch (ts.Tr) {
    case TrState::Receive:
      ts.Tr = TrState::Transmit;  // the transmit pump keys the TNC on its next pass
      break;
    case TrState::Transmit:
      TurnToReceive(z);
      break;
    case TrState::Duplex:
      break;
  }
}

void TypeChar(Zol& z, uint8_t c) {
  TerminalState& ts = z.ts;
  if (!z.typeahead.Store(c)) {
    // 2047 characters wait unsent: the key is refused, the stored text kept.
    z.screen.WriteChar(kBel);
    return;
  }
  KeepTypingCursorInWindow(z);
  ScreenPos& tc = ts.TypingCursor;
  SelectRegionColours(z, ts.Tr == TrState::Receive ? ScreenRegion::Aux : ScreenRegion::Xmt);
  if (c == kCr) {
    platform::PutCellGlyph(z.screen, tc.Col, tc.Row, kLineEndGlyph);
    tc.Col = 1;
    ++tc.Row;
  } else {
    uint8_t glyph = c;
    if (c == kBel) glyph = ts.Mode == OperatingMode::Cw ? ' ' : kBellGlyph;
    platform::PutCellGlyph(z.screen, tc.Col, tc.Row, glyph);
    Advance(tc);
  }
  const RowBand band = XmtRows(z);
  if (tc.Row > band.bottom) {
    SelectRegionColours(z, ScreenRegion::Xmt);
    ScrollRowBandUp(z.screen, band);
    --tc.Row;
    --ts.SentCursor.Row;
    // The highlighted character moved up with its row; its mark follows it.
    if (ts.SentCell >= band.FirstCell() && ts.SentCell <= band.LastCell()) {
      ts.SentCell -= kScreenCols;
    }
  }
  platform::CursorToCell(z.screen, tc.Col, tc.Row);
}

void EraseChar(Zol& z) {
  TerminalState& ts = z.ts;
  const bool packet = ts.Mode == OperatingMode::Packet;
  if (z.typeahead.Empty() && !packet) return;
  KeepTypingCursorInWindow(z);
  if (ts.TypingCursor.Col == 1) return;  // Backspace never crosses the start of a row
  if (packet && z.typeahead.Empty()) {
    ErasePacketChar(z);
    return;
  }
  // Text not yet sent (in PACKET too, while paused) is simply taken back.
  z.typeahead.TakeBackLast();
  --ts.TypingCursor.Col;
  SelectRegionColours(z, ScreenRegion::Xmt);
  platform::PutCellGlyph(z.screen, ts.TypingCursor.Col, ts.TypingCursor.Row, ' ');
  platform::CursorToCell(z.screen, ts.TypingCursor.Col, ts.TypingCursor.Row);
}

void TransmitPump(Zol& z) {
  TerminalState& ts = z.ts;
  // With the TNC's device gone everything waits, the type-ahead included,
  // until the line is back (tnc/line_watch.h).
  if (z.serial.DeviceGone()) return;
  if (!ts.TxKeyed && KeysTransmitter(ts.Mode)) {
    KeyTransmitter(z);
    RepaintStatusLine(z);
  }
  if (z.typeahead.Empty() && ts.AutoTR) {
    if (ts.Mode == OperatingMode::Cw) {
      ts.TurnOffCountdown = z.cfg.CwTurnOffDelay;
    } else if (IsAsciiOrRtty(ts.Mode)) {
      ts.TurnOffCountdown = z.cfg.XmtTurnOffDelay;
    }
    RunTurnOffCountdown(z);
    if (!z.typeahead.Empty()) {
      // A key typed during the countdown: send it below.
    } else {
      // A key inside the countdown may already have turned to receive, changed
      // the mode or asked for the exit; the TNC is then not told twice.
      if (ts.AutoTR && ts.Tr != TrState::Receive && !ts.ExitRequested) TurnToReceive(z);
      return;
    }
  }
  if (z.typeahead.Empty()) return;
  // While paused in PACKET the text waits in the type-ahead.
  if (ts.Paused && ts.Mode == OperatingMode::Packet) return;
  const std::optional<uint8_t> sent = SendNextTyped(z);
  if (!sent) return;
  const uint8_t c = *sent;
  if (ts.Mode == OperatingMode::Amtor && ts.LastSentChar == '+' && c == '?' &&
      ts.Tr != TrState::Receive) {
    TurnToReceive(z);  // the over: the other station's turn
  }
  ts.LastSentChar = c;
}

std::optional<uint8_t> SendNextTyped(Zol& z) {
  const SentMark mark = MarkOfSentCursor(z);
  const uint8_t c = z.typeahead.Take();
  if (!SendTypedChar(z, c) && z.serial.DeviceGone()) {
    // The device went between the caller's look at the line and the send:
    // the character waits in front of the rest for the line's return, and
    // the transmit window shows it unsent.
    z.typeahead.UndoTake();
    PutBackSentMark(z, mark);
    return std::nullopt;
  }
  return c;
}

bool SendTypedChar(Zol& z, uint8_t c) {
  TerminalState& ts = z.ts;
  MarkCell(z, ts.SentCell, ScreenRegion::Xmt);
  Advance(ts.SentCursor);
  ts.SentCell = CellIndex(ts.SentCursor.Col, ts.SentCursor.Row);
  if (XmtRows(z).Holds(ts.SentCursor.Row)) MarkCell(z, ts.SentCell, ScreenRegion::Status);
  if (c == kCr) {
    // The sent cursor moves on before the echo wait, so that what a key does
    // inside the wait (turning to receive, sending a file) goes on from the
    // next row.
    ++ts.SentCursor.Row;
    ts.SentCursor.Col = 0;
    const bool sent =
        ts.Mode == OperatingMode::Cw || SendCharWithEcho(z, kCr);  // no line end in CW
    MarkCell(z, ts.SentCell, ScreenRegion::Xmt);
    return sent;
  }
  return SendCharWithEcho(z, c);
}

bool SendCharWithEcho(Zol& z, uint8_t c) {
  TerminalState& ts = z.ts;
  const OperatingMode mode = ts.Mode;
  // The transmit window keeps what was typed; the TNC gets capitals.
  if (SendsUpperCase(mode)) c = platform::UpperCaseCp437(c);
  ts.StopWait = false;
  const bool sent = z.serial.SendByte(c);
  // In PACKET there is no echo; a byte the line refused never comes back.
  if (mode == OperatingMode::Packet || !sent) return sent;
  for (int cycle = 0; cycle < kEchoWaitCycles; ++cycle) {
    z.console.Delay(kEchoCycleMs);
    PollKeyboard(z);
    if (z.serial.ReceiveAvailable()) {
      if (z.serial.ReceiveByte() == c) return true;  // the echo; anything else is dropped
    } else if (ts.StopWait || ts.Tr == TrState::Receive || ts.Mode != mode || ts.ExitRequested ||
               z.serial.DeviceGone()) {
      return true;  // no echo will come
    }
  }
  return true;
}

void TurnToReceive(Zol& z) {
  TerminalState& ts = z.ts;
  const RowBand band = XmtRows(z);
  const ScreenPos tc = ts.TypingCursor;
  if (!(tc.Col == 1 && tc.Row == z.cfg.XmtStartLine)) {
    const int from = CellIndex(ts.SentCursor.Col, ts.SentCursor.Row);
    const int to = CellIndex(tc.Col, tc.Row);
    for (int cell = std::max(from, band.FirstCell()); cell <= std::min(to, band.LastCell());
         ++cell) {
      MarkCell(z, cell, ScreenRegion::Xmt);
    }
  }
  MarkCell(z, ts.SentCell, ScreenRegion::Xmt);
  z.typeahead.DiscardUnsent();
  ts.SentCursor = ScreenPos{tc.Col - 1, tc.Row};
  UnkeyTransmitter(z);
  if (ts.Tr == TrState::Transmit) ts.Tr = TrState::Receive;
  RepaintStatusLine(z);
}

void ClearTransmitWindow(Zol& z) {
  const RowBand band = XmtRows(z);
  SelectRegionColours(z, ScreenRegion::Xmt);
  ClearRowBand(z.screen, band);
  z.ts.TypingCursor = ScreenPos{1, band.top};
  z.ts.SentCell = z.derived.XmtStartCell;  // nothing is highlighted any more
  TurnToReceive(z);
}

void ResetScreen(Zol& z) {
  ClearReceiveWindow(z);
  ClearTransmitWindow(z);
  RepaintStatusLine(z);
  ShowKeyHelpLine(z);
  PlaceCursorAtSent(z);
}

void SendRyTest(Zol& z) { TypeText(z, std::string(kRyTest) + static_cast<char>(kCr)); }

void SendMessageBuffer(Zol& z, int n) {
  if (n < 0 || n >= static_cast<int>(z.messages.size())) return;
  TypeText(z, z.messages[n]);  // no line end is added
}

}  // namespace zol::terminal
