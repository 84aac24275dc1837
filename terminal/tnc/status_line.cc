#include "terminal/tnc/status_line.h"

#include <optional>
#include <string>
#include <string_view>

#include "config/station_config.h"
#include "platform/clock.h"
#include "platform/cp437.h"
#include "platform/screen.h"
#include "platform/screen_cells.h"
#include "platform/text_fields.h"
#include "terminal/core/line_input.h"
#include "terminal/core/regions.h"
#include "terminal/tnc/clock_zone.h"
#include "terminal/tnc/line_watch.h"
#include "terminal/tnc/modes.h"
#include "terminal/tnc/tnc_channel.h"

namespace zol::terminal {

namespace {

using config::ScreenRegion;

constexpr size_t kSelcallMax = 255;
// Room for the speed between "    <==" and its arrow: columns 6-8.
constexpr size_t kCwSpeedInputMax = 3;
constexpr int kCwPromptCol = 5;
constexpr int kSelcallQuestionCol = 15;
constexpr std::string_view kSelcallQuestion = "connect to SELCALL? ";

bool IsRttyOrAscii(const Zol& z) {
  return z.ts.Mode == OperatingMode::Rtty || z.ts.Mode == OperatingMode::Ascii;
}

std::string AmtorStateText(const Zol& z) {
  switch (z.ts.Amtor) {
    case AmtorState::Standby:
      return "t/r mode B, rcv mode A";
    case AmtorState::Listen:
      return "Listen Only";
    case AmtorState::Fec:
      return "FEC mode B";
    case AmtorState::Calling:
      return "call to " + z.ts.Selcall;
  }
  return "";
}

// The speed and shift text of RTTY and ASCII, after the mode's name.
std::string SpeedAndShiftText(const Zol& z) {
  return platform::RightAligned(SpeedText(z.ts.SpeedIndex), 3) + " baud, " +
         platform::RightAligned(ShiftText(z.ts.ShiftIndex), 5) + " shift ";
}

// A whole number, with blanks around it allowed; nothing for anything else.
std::optional<int> WholeNumber(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::nullopt;
  text = text.substr(first, text.find_last_not_of(' ') - first + 1);
  if (text.size() > 4) return std::nullopt;
  int value = 0;
  for (char ch : text) {
    if (ch < '0' || ch > '9') return std::nullopt;
    value = value * 10 + (ch - '0');
  }
  return value;
}

bool IsCwSpeed(int wpm) { return wpm >= kCwWpmMin && wpm <= kCwWpmMax; }

void PutCursorAtReceiveCursor(Zol& z) {
  platform::CursorToCell(z.screen, z.ts.ReceiveCursor.Col, z.ts.ReceiveCursor.Row);
}

// Takes wpm as the CW sending speed: on the TNC (keyed again if it was
// keyed, without the turn-on delay) and on the status line.
void UseCwSpeed(Zol& z, int wpm) {
  z.cfg.CwXmtWpm = static_cast<int16_t>(wpm);
  z.ts.CwXmtSpeedText = std::to_string(wpm);
  {
    ChannelSequence seq(z);
    SetUpCw(z);
    if (z.ts.TxKeyed) SendTextAndDrain(z, "\x03T");
  }
  RepaintStatusLine(z);
}

// The mode, its settings and the transmit/receive state: columns 1-65.
void PaintModeFields(Zol& z) {
  platform::TextScreen& screen = z.screen;
  const int row = z.cfg.StatusLine;
  switch (z.ts.Mode) {
    case OperatingMode::Cw:
      platform::WriteCellsAt(screen, 1, row, "CW      xmt,      rcv ");
      platform::WriteCellsAt(screen, kCwXmtSpeedCol, row,
                             platform::RightAligned(z.ts.CwXmtSpeedText, 2));
      platform::WriteCellsAt(screen, kCwRcvSpeedCol, row,
                             platform::RightAligned(z.ts.CwRcvSpeedText, 2));
      break;
    case OperatingMode::Rtty:
    case OperatingMode::Ascii:
      platform::WriteCellsAt(
          screen, 1, row,
          (z.ts.Mode == OperatingMode::Rtty ? "RTTY " : "ASCII ") + SpeedAndShiftText(z));
      platform::WriteCellsAt(screen, kInvertCol, row, z.ts.Invert ? " INVERT " : " NORMAL ");
      break;
    case OperatingMode::Packet:
      platform::WriteCellsAt(screen, 1, row,
                             z.ts.Port == PacketPort::Hf ? " HF PACKET" : "VHF PACKET");
      platform::WriteCellsAt(screen, kPacketCallCol, row, "Call: " + z.ts.PacketCall);
      break;
    case OperatingMode::Amtor:
      platform::WriteCellsAt(screen, 1, row, "AMTOR " + AmtorStateText(z));
      break;
  }
  if (z.ts.Mode != OperatingMode::Packet) {
    // The automatic/manual field follows the transmit/receive field directly.
    std::string_view tr;
    if (z.ts.Tr == TrState::Transmit) tr = " TRANSMIT ";
    if (z.ts.Tr == TrState::Receive) tr = " RECEIVE  ";
    platform::WriteCellsAt(screen, kTrStateCol, row, tr);
    platform::WriteCellsAt(screen, kTrStateCol + static_cast<int>(tr.size()), row,
                           z.ts.AutoTR ? "AUTO T/R " : "MAN  T/R ");
  }
}

// One CW speed field of the status row, right-aligned in its 2 columns.
void PaintCwSpeedField(Zol& z, int col, const std::string& speed) {
  if (!LineNotice(z).empty()) return;  // the notice covers the field
  SelectRegionColours(z, ScreenRegion::Status);
  platform::WriteCellsAt(z.screen, col, z.cfg.StatusLine, platform::RightAligned(speed, 2));
  PutCursorAtReceiveCursor(z);
}

}  // namespace

void RepaintStatusLine(Zol& z) {
  platform::TextScreen& screen = z.screen;
  const int row = z.cfg.StatusLine;
  SelectRegionColours(z, ScreenRegion::Status);
  platform::ClearRowFrom(screen, 1, row);
  if (const std::string notice = LineNotice(z); !notice.empty()) {
    // The notice stands in for the mode's fields while it lasts.
    platform::WriteCellsAt(screen, 1, row, notice);
  } else {
    PaintModeFields(z);
  }
  PaintClockField(z);

  const int aux = z.cfg.AuxLine;
  SelectRegionColours(z, ScreenRegion::Aux);
  platform::ClearRowFrom(screen, 1, aux);
  platform::WriteCellsAt(screen, 1, aux, "Msgs:" + platform::RightAligned(z.message_file, 14));
  if (z.ts.CaptureOn) platform::WriteCellsAt(screen, kCaptureCol, aux, "CAPTURE ON");
  PutCursorAtReceiveCursor(z);
}

void PaintClockField(Zol& z) {
  SelectRegionColours(z, ScreenRegion::Status);
  const platform::DateTime now = z.clock.Now();
  platform::WriteCellsAt(z.screen, kClockCol, z.cfg.StatusLine,
                         " " + DateText(now) + " " + TimeText(now));
  PutCursorAtReceiveCursor(z);
}

void PaintCwXmtSpeed(Zol& z) { PaintCwSpeedField(z, kCwXmtSpeedCol, z.ts.CwXmtSpeedText); }

void PaintCwRcvSpeed(Zol& z) { PaintCwSpeedField(z, kCwRcvSpeedCol, z.ts.CwRcvSpeedText); }

void StepSpeed(Zol& z) {
  if (!IsRttyOrAscii(z)) return;
  const bool rtty = z.ts.Mode == OperatingMode::Rtty;
  ++z.ts.SpeedIndex;
  if (z.ts.SpeedIndex >= static_cast<int>(SpeedTable.size()) || z.ts.SpeedIndex < 0) {
    z.ts.SpeedIndex = rtty ? 0 : kAsciiFirstSpeedIndex;
  }
  {
    ChannelSequence seq(z);
    EnterCommandMode(z);
    const std::string speed(SpeedText(z.ts.SpeedIndex));
    if (rtty) {
      SendCommandAwaitPrompt(z, "RB " + speed);
      SendCommandAndDrain(z, "R");
    } else {
      SendCommandAwaitPrompt(z, "ASCB " + speed);
      SendCommandAndDrain(z, "A");
    }
  }
  // "R" or "A" entered the converse mode afresh, receiving: the TNC is no
  // longer keyed, and the next sending must key it again.
  z.ts.Tr = TrState::Receive;
  z.ts.TxKeyed = false;
  RepaintStatusLine(z);
}

void StepShift(Zol& z) {
  if (!IsRttyOrAscii(z)) return;
  const int next = z.ts.ShiftIndex + 1;
  z.ts.ShiftIndex =
      static_cast<int16_t>(next >= 0 && next < static_cast<int>(ShiftTable.size()) ? next : 0);
  {
    ChannelSequence seq(z);
    SendTextAndDrain(z, "\x03R");
    SendTextAndDrain(z, "\x03S");
    if (z.ts.TxKeyed) KeyTransmitter(z);
  }
  RepaintStatusLine(z);
}

void ToggleInvert(Zol& z) {
  if (!IsRttyOrAscii(z)) return;
  {
    ChannelSequence seq(z);
    SendTextAndDrain(z, "\x03R");
    SendTextAndDrain(z, "\x03I");
    z.ts.Invert = !z.ts.Invert;
    if (z.ts.TxKeyed) KeyTransmitter(z);
  }
  RepaintStatusLine(z);
}

void PromptCwSpeed(Zol& z) {
  if (z.ts.Mode != OperatingMode::Cw) return;
  const int row = z.cfg.StatusLine;
  std::optional<int> wpm;
  // The question cannot be cancelled: it is asked until a speed of 5-80 comes.
  while (!wpm || !IsCwSpeed(*wpm)) {
    SelectRegionColours(z, ScreenRegion::Prompt);
    platform::WriteCellsAt(z.screen, kCwPromptCol, row, "    <==");
    platform::CursorToCell(z.screen, kCwPromptCol + 1, row);
    wpm = WholeNumber(ReadLine(z, kCwSpeedInputMax));
  }
  UseCwSpeed(z, *wpm);
}

void CwSpeedFromReceive(Zol& z) {
  if (z.ts.Mode != OperatingMode::Cw) return;
  // Before the TNC has reported a usable speed the key does nothing, so the
  // sending speed and its text keep telling the same speed.
  const std::optional<int> wpm = WholeNumber(z.ts.CwRcvSpeedText);
  if (!wpm || !IsCwSpeed(*wpm)) return;
  UseCwSpeed(z, *wpm);
}

void PromptSelcall(Zol& z) {
  if (z.ts.Mode != OperatingMode::Amtor) return;
  const int row = z.cfg.StatusLine;
  z.ts.Selcall.clear();
  SelectRegionColours(z, ScreenRegion::Status);
  platform::ClearRowFrom(z.screen, 1, row);
  platform::WriteCellsAt(z.screen, 1, row, "AMTOR " + AmtorStateText(z));
  platform::WriteCellsAt(z.screen, kSelcallQuestionCol, row, kSelcallQuestion);
  platform::CursorToCell(z.screen, kSelcallQuestionCol + static_cast<int>(kSelcallQuestion.size()),
                         row);
  z.ts.Selcall = platform::UpperCaseCp437(ReadLine(z, kSelcallMax));
  AmtorStandby(z, z.ts.Selcall);
}

}  // namespace zol::terminal
