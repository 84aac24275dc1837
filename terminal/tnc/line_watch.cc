#include "terminal/tnc/line_watch.h"

#include <algorithm>

#include "terminal/tnc/status_line.h"

namespace zol::terminal {

void TendLine(Zol& z) {
  LineWatchState& line = z.line;
  const int64_t now = z.clock.MonotonicMs();
  if (!z.serial.DeviceGone()) {
    line.gone = false;
    if (now < line.next_check_ms) return;
    z.serial.CheckDevice();
    line.next_check_ms = now + kLineCheckMs;
    if (!z.serial.DeviceGone()) return;
  }
  if (!line.gone) {
    line.gone = true;
    line.next_reopen_ms = now;  // the first attempt gives the device and its locks up
  }
  if (now < line.next_reopen_ms) return;
  line.next_reopen_ms = now + kReopenEveryMs;
  if (!z.serial.Reopen()) return;
  line.gone = false;
  line.next_check_ms = now + kLineCheckMs;
}

void WatchLine(Zol& z) {
  TendLine(z);
  const bool lost = z.serial.DeviceGone();
  if (lost == z.line.lost) return;
  z.line.lost = lost;
  RepaintStatusLine(z);
}

int LineWatchWaitMs(const Zol& z) {
  const int64_t due = z.line.gone ? z.line.next_reopen_ms : z.line.next_check_ms;
  return static_cast<int>(std::clamp<int64_t>(due - z.clock.MonotonicMs(), 0, kReopenEveryMs));
}

std::string LineLostText(const Zol& z) {
  return std::string(z.cfg.TransmitPort == 2 ? "COM2" : "COM1") +
         " LOST - waiting for the serial device to come back";
}

}  // namespace zol::terminal
