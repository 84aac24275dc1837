// The status line (mode, settings, transmit/receive state, date and time),
// the auxiliary line's indicators, and the setting keys that change what the
// status line shows. Main loop's thread only.
#pragma once

#include "terminal/zol.h"

namespace zol::terminal {

void RepaintStatusLine(Zol& z);
// A blank, DateText, a blank and TimeText from column 66 of the status row.
void PaintClockField(Zol& z);
void StepSpeed(Zol& z);
void StepShift(Zol& z);
void ToggleInvert(Zol& z);
void PromptCwSpeed(Zol& z);
void CwSpeedFromReceive(Zol& z);
void PromptSelcall(Zol& z);

}  // namespace zol::terminal
