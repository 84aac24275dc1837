#include "terminal/keyboard_dispatch.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "platform/cp437.h"
#include "platform/key_input.h"
#include "terminal/help_screens.h"
#include "terminal/modes.h"
#include "terminal/receive_window.h"
#include "terminal/regions.h"
#include "terminal/scroll_back_viewer.h"
#include "terminal/status_line.h"
#include "terminal/tnc_channel.h"
#include "terminal/tool_hooks.h"
#include "terminal/window_rows.h"

namespace zol::terminal {
namespace {

namespace scan = platform::scan;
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
constexpr uint8_t kCtrlP = 16;
constexpr uint8_t kCtrlT = 20;
constexpr uint8_t kCtrlZ = 26;
constexpr uint8_t kEsc = 27;
constexpr uint8_t kLineEndGlyph = 31;  // a down-pointing triangle
constexpr uint8_t kBellGlyph = 254;    // a small square

constexpr std::string_view kRyTest = "RYRYRYRYRYRYRYRYRYRYRYRYRYRYRYRYRYRYRYRYRYRYRYRYRY";
static_assert(kRyTest.size() == 50);

bool IsAsciiOrRtty(OperatingMode m) {
  return m == OperatingMode::Ascii || m == OperatingMode::Rtty;
}
// The modes with automatic transmit/receive switching.
bool HasAutoTR(OperatingMode m) { return IsAsciiOrRtty(m) || m == OperatingMode::Cw; }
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

// Keeps the typing cursor inside the transmit window (it is zero until the
// first ResetScreen, and the window may have moved since).
void KeepTypingCursorInWindow(Zol& z) {
  const RowBand band = XmtRows(z);
  ScreenPos& tc = z.ts.TypingCursor;
  tc.Col = std::clamp(tc.Col, 1, kScreenCols);
  tc.Row = std::clamp(tc.Row, band.top, band.bottom);
}

void PlaceCursorAtSent(Zol& z) {
  CursorToCell(z.screen, std::max(z.ts.SentCursor.Col, 1), z.ts.SentCursor.Row);
}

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
// the byte 8, and its answer to it is taken from the ring.
void ErasePacketChar(Zol& z) {
  TerminalState& ts = z.ts;
  SelectRegionColours(z, ScreenRegion::Xmt);
  if (ts.SentCursor.Col >= 1) PutCellGlyph(z.screen, ts.SentCursor.Col, ts.SentCursor.Row, ' ');
  ts.SentCursor.Col = std::max(ts.SentCursor.Col - 1, 0);
  --ts.TypingCursor.Col;
  PutCellGlyph(z.screen, ts.TypingCursor.Col, ts.TypingCursor.Row, ' ');
  CursorToCell(z.screen, ts.TypingCursor.Col, ts.TypingCursor.Row);
  z.serial.SendByte(kBackspace);
  const int64_t start = z.clock.MonotonicMs();
  while (!z.serial.ReceiveAvailable()) {
    const int64_t left = kPacketBackspaceWaitMs - (z.clock.MonotonicMs() - start);
    if (left <= 0) return;
    z.console.WaitForEvent(static_cast<int>(std::min<int64_t>(left, kEchoCycleMs)));
  }
  z.serial.ReceiveByte();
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

void PollKeyboard(Zol& z) {
  TerminalState& ts = z.ts;
  if (z.console.KeyPressed()) {
    const uint8_t k = z.console.ReadKey();
    ts.LastKey = k;
    switch (k) {
      case 0:
        DispatchExtendedKey(z);
        break;
      case kCtrlT:
        ToggleTransmit(z);
        break;
      case kBackspace:
        EraseChar(z);
        break;
      case kBel:
      case kCr:
        TypeChar(z, k);
        break;
      case kCtrlZ:
        if (ts.Mode == OperatingMode::Packet) TypeChar(z, k);
        break;
      case kEsc:
        ts.EscPressed = true;  // types nothing; a file being sent stops
        break;
      default:
        if (k >= ' ' && k <= 'z') TypeChar(z, k);
        break;
    }
    // The byte read here, not the last key byte: an extended key's scan code
    // may also be 16 (Alt-Q), and a nested key may have changed the last key.
    if (k == kCtrlP) TogglePause(z);
  }
  if (HasAutoTR(ts.Mode) && ts.AutoTR && !z.typeahead.Empty()) ts.Tr = TrState::Transmit;
}

void DispatchExtendedKey(Zol& z) {
  TerminalState& ts = z.ts;
  const uint8_t sc = z.console.ReadKey();
  ts.LastKey = sc;
  const OperatingMode m = ts.Mode;
  const bool packet = m == OperatingMode::Packet;
  const bool amtor = m == OperatingMode::Amtor;
  const bool cw = m == OperatingMode::Cw;
  const bool ascii_rtty = IsAsciiOrRtty(m);

  if (sc >= scan::kAlt1 && sc <= scan::kAlt0) {
    SendMessageBuffer(z, sc == scan::kAlt0 ? 0 : sc - scan::kAlt1 + 1);
    return;
  }
  switch (sc) {
    case scan::kF1:
      ShowHelpPage(z, 1);
      break;
    case scan::kF2:
      ResetScreen(z);
      ts.StopWait = true;
      break;
    case scan::kF3:
      ClearTransmitWindow(z);
      break;
    case scan::kF4:
      ClearReceiveWindow(z);
      break;
    case scan::kF5:
      EditMessageBuffers(z);
      break;
    case scan::kF6:
      SaveReceiveHistory(z);
      break;
    case scan::kF7:
    case scan::kAltF:
      SendTextFile(z);
      break;
    case scan::kF8:
      if (cw) {
        CwSpeedFromReceive(z);
        ts.StopWait = true;
      }
      break;
    case scan::kF9:
      OpenCountryList(z);
      break;
    case scan::kF10:
      TurnToReceive(z);
      OpenLogbook(z);
      break;
    case scan::kShiftF5:
      SaveMessageFile(z);
      break;
    case scan::kAltF5:
    case scan::kAltO:  // for the Linux text console, which keeps Alt-F5 for itself
      SelectMessageFile(z);
      break;
    case scan::kPgUp:
      ViewScrollBack(z);
      break;
    case scan::kAltA:
      if (HasAutoTR(m)) {
        ts.AutoTR = !ts.AutoTR;
        RepaintStatusLine(z);
      } else if (amtor) {
        AmtorStandby(z, "");
        RepaintStatusLine(z);
      }
      break;
    case scan::kAltB:
      if (ascii_rtty) {
        StepSpeed(z);
      } else if (amtor) {
        AmtorFec(z);
        RepaintStatusLine(z);
      }
      break;
    case scan::kAltC:
      if (ts.CaptureOn) {
        CloseCapture(z);
      } else {
        OpenCapture(z);
      }
      break;
    case scan::kAltD:
      if (packet) PacketDisconnect(z);
      break;
    case scan::kAltH:
      if (packet) {
        SelectHfPort(z);
        RepaintStatusLine(z);
      }
      break;
    case scan::kAltI:
      if (ascii_rtty) {
        ToggleInvert(z);
      } else if (packet) {
        PacketIdentify(z);
      }
      break;
    case scan::kAltK:
      if (packet) {
        if (!ts.PacketCall.empty()) PacketConnect(z);
      } else if (amtor) {
        PromptSelcall(z);
        RepaintStatusLine(z);
      }
      break;
    case scan::kAltL:
      if (packet) {
        OpenCallList(z);
        RepaintStatusLine(z);
      } else if (amtor) {
        AmtorListen(z);
        RepaintStatusLine(z);
      }
      break;
    case scan::kAltM:
      ModeMenu(z);
      ResetScreen(z);
      break;
    case scan::kAltN:
      OpenRadiogramViewer(z);
      break;
    case scan::kAltP:
      OpenConfigEditor(z);
      break;
    case scan::kAltQ:
      ShowHelpPage(z, 2);
      break;
    case scan::kAltR:
      ShowHelpPage(z, 3);
      break;
    case scan::kAltS:
      if (ascii_rtty) StepShift(z);
      break;
    case scan::kAltV:
      if (packet) {
        SelectVhfPort(z);
        RepaintStatusLine(z);
      }
      break;
    case scan::kAltW:
      if (cw) {
        PromptCwSpeed(z);
        ts.StopWait = true;
      }
      break;
    case scan::kAltX:
      ConfirmExit(z);
      break;
    case scan::kAltY:
      if (ascii_rtty) SendRyTest(z);
      break;
    case scan::kAltZ:
      if (packet) SendCommand(z, std::string_view(&kCommandModeChar, 1));
      break;
    default:
      break;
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
    PutCellGlyph(z.screen, tc.Col, tc.Row, kLineEndGlyph);
    tc.Col = 1;
    ++tc.Row;
  } else {
    uint8_t glyph = c;
    if (c == kBel) glyph = ts.Mode == OperatingMode::Cw ? ' ' : kBellGlyph;
    PutCellGlyph(z.screen, tc.Col, tc.Row, glyph);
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
  CursorToCell(z.screen, tc.Col, tc.Row);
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
  PutCellGlyph(z.screen, ts.TypingCursor.Col, ts.TypingCursor.Row, ' ');
  CursorToCell(z.screen, ts.TypingCursor.Col, ts.TypingCursor.Row);
}

void TransmitPump(Zol& z) {
  TerminalState& ts = z.ts;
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
  const uint8_t c = z.typeahead.Take();
  SendTypedChar(z, c);
  if (ts.Mode == OperatingMode::Amtor && ts.LastSentChar == '+' && c == '?' &&
      ts.Tr != TrState::Receive) {
    TurnToReceive(z);  // the over: the other station's turn
  }
  ts.LastSentChar = c;
}

void SendTypedChar(Zol& z, uint8_t c) {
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
    if (ts.Mode != OperatingMode::Cw) SendCharWithEcho(z, kCr);  // no line end in CW
    MarkCell(z, ts.SentCell, ScreenRegion::Xmt);
  } else {
    SendCharWithEcho(z, c);
  }
}

void SendCharWithEcho(Zol& z, uint8_t c) {
  TerminalState& ts = z.ts;
  const OperatingMode mode = ts.Mode;
  // The transmit window keeps what was typed; the TNC gets capitals.
  if (SendsUpperCase(mode)) c = platform::UpperCaseCp437(c);
  ts.StopWait = false;
  const bool sent = z.serial.SendByte(c);
  if (mode == OperatingMode::Packet) return;
  // A byte the line refused never comes back: no echo to wait for.
  if (!sent) return;
  for (int cycle = 0; cycle < kEchoWaitCycles; ++cycle) {
    z.console.Delay(kEchoCycleMs);
    PollKeyboard(z);
    if (z.serial.ReceiveAvailable()) {
      if (z.serial.ReceiveByte() == c) return;  // the echo; anything else is dropped
    } else if (ts.StopWait || ts.Tr == TrState::Receive || ts.Mode != mode || ts.ExitRequested) {
      return;
    }
  }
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
