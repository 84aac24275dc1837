// The status line (mode, settings, transmit/receive state, date and time),
// the auxiliary line (message file, capture), and the setting keys whose
// effect the status line shows. Called by the key dispatch, the transmit
// side, the receive window (the CW receive speed), the clock and the
// screen reset, all in the main loop's thread.
//
// The painters leave the cursor at the receive cursor and the colours of the
// last region they painted (Status, or Aux for RepaintStatusLine). A row
// setting outside 1-25 is not painted.
#pragma once

#include "terminal/core/zol.h"

namespace zol::terminal {

// Columns of the status line's fixed fields.
inline constexpr int kCwXmtSpeedCol = 6;
inline constexpr int kCwRcvSpeedCol = 16;
inline constexpr int kPacketCallCol = 30;
inline constexpr int kTrStateCol = 33;
inline constexpr int kInvertCol = 55;
inline constexpr int kClockCol = 66;
inline constexpr int kCaptureCol = 70;
// The CW sending speeds the operator may choose, in words per minute.
inline constexpr int kCwWpmMin = 5;
inline constexpr int kCwWpmMax = 80;

// Repaints the status and the auxiliary row from the terminal state.
void RepaintStatusLine(Zol& z);
// A blank, DateText, a blank and TimeText from column 66 of the status row.
void PaintClockField(Zol& z);
// One CW speed field, right-aligned in 2 columns at column 6 (sending) or
// 16 (receiving).
void PaintCwXmtSpeed(Zol& z);
void PaintCwRcvSpeed(Zol& z);

// Setting keys. Each does nothing outside the modes it belongs to.
// RTTY, ASCII: the next speed (RTTY 45..300, ASCII 110..300), set on the TNC.
void StepSpeed(Zol& z);
// RTTY, ASCII: the TNC steps its shift; ShiftIndex follows it.
void StepShift(Zol& z);
// RTTY, ASCII: the TNC inverts its tones; Invert follows it.
void ToggleInvert(Zol& z);
// CW: asks for the sending speed (5-80) on the status row until one is
// given, then sets the TNC up for CW with it.
void PromptCwSpeed(Zol& z);
// CW: takes the TNC's last reported receive speed as the sending speed. A
// report that is missing or not a speed of 5-80 leaves the speed as it was.
void CwSpeedFromReceive(Zol& z);
// AMTOR: asks for the SELCALL on the status row; an empty answer puts the
// TNC into standby, any other calls that station.
void PromptSelcall(Zol& z);

}  // namespace zol::terminal
