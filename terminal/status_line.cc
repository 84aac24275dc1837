#include "terminal/status_line.h"

// Placeholder: filled in with this part of the terminal.

namespace zol::terminal {

void RepaintStatusLine(Zol&) {}
void PaintClockField(Zol&) {}
void StepSpeed(Zol&) {}
void StepShift(Zol&) {}
void ToggleInvert(Zol&) {}
void PromptCwSpeed(Zol&) {}
void CwSpeedFromReceive(Zol&) {}
void PromptSelcall(Zol&) {}

}  // namespace zol::terminal
