#include "terminal/tnc/line_watch.h"

#include <algorithm>

#include "terminal/tnc/status_line.h"

namespace zol::terminal {

void WatchLine(Zol& z) {
  LineWatchState& line = z.line;
  const int64_t now = z.clock.MonotonicMs();
  if (!line.lost) {
    if (now >= line.next_check_ms) {
      z.serial.CheckDevice();
      line.next_check_ms = now + kLineCheckMs;
    }
    if (!z.serial.DeviceGone()) return;
    line.lost = true;
    line.next_reopen_ms = now;  // the first attempt gives the device and its locks up
    RepaintStatusLine(z);
  }
  if (now < line.next_reopen_ms) return;
  line.next_reopen_ms = now + kReopenEveryMs;
  if (!z.serial.Reopen()) return;
  line.lost = false;
  line.next_check_ms = now + kLineCheckMs;
  RepaintStatusLine(z);
}

int LineWatchWaitMs(const Zol& z) {
  const int64_t due = z.line.lost ? z.line.next_reopen_ms : z.line.next_check_ms;
  return static_cast<int>(std::clamp<int64_t>(due - z.clock.MonotonicMs(), 0, kReopenEveryMs));
}

std::string LineLostText(const Zol& z) {
  return std::string(z.cfg.TransmitPort == 2 ? "COM2" : "COM1") +
         " LOST - waiting for the serial device to come back";
}

}  // namespace zol::terminal
