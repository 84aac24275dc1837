// The date and time shown on the status line, the per-pass check that
// repaints them when the minute changes, and the shift of the program's
// clock by the configured time zone. The host's clock is never set: the
// platform clock keeps an offset. Main loop's thread only.
#pragma once

#include <string>

#include "platform/clock.h"
#include "terminal/core/zol.h"

namespace zol::terminal {

// MM/DD/YY and HH:MM of the given moment.
std::string DateText(const platform::DateTime& t);
std::string TimeText(const platform::DateTime& t);
void UpdateClock(Zol& z);
void ApplyTimeZone(Zol& z);
void RemoveTimeZone(Zol& z);
// Moves the program's clock by n whole hours (nothing when Time Zone is 0).
void ShiftClock(Zol& z, int n);
// The pure date arithmetic of ShiftClock: `t` moved by n hours, seconds and
// hundredths 0.
platform::DateTime ShiftedByHours(const platform::DateTime& t, int n);

}  // namespace zol::terminal
