/*
 * Looks at the serial device on a timer, retries it when lost and derives the status row's notice.
 * TendLine owns `gone` and the two due times; WatchLine runs it, then compares the port's state
 * with `lost`, the state last shown, to decide on a repaint. The flags are separate because
 * TendLine can also run alone.
 */
#include "terminal/tnc/line_watch.h"

#include <algorithm>

#include "terminal/tnc/status_line.h"

namespace zol::terminal {
namespace {

std::string PortName(const Zol& z) { return z.cfg.TransmitPort == 2 ? "COM2" : "COM1"; }

}  // namespace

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
    // Due now, so the test below lets this same call through: a loss noticed at 5000 ms is tried
    // at 5000, then 6000.
    line.next_reopen_ms = now;  // the first attempt gives the device and its locks up
  }
  if (now < line.next_reopen_ms) return;
  // Set before the attempt, so that a failed one is spaced out too.
  line.next_reopen_ms = now + kReopenEveryMs;
  if (!z.serial.Reopen()) return;
  line.gone = false;
  line.next_check_ms = now + kLineCheckMs;
}

void WatchLine(Zol& z) {
  TendLine(z);
  LineWatchState& line = z.line;
  const int64_t now = z.clock.MonotonicMs();
  const bool lost = z.serial.DeviceGone();
  bool changed = lost != line.lost;
  line.lost = lost;
  if (lost) {
    // A new loss ends a running note, but commands_missed stays set until the line returns.
    line.missed_note = false;
  } else if (line.commands_missed) {
    // Back (here, or inside a tool): the commands refused meanwhile are told.
    line.commands_missed = false;
    line.missed_note = true;
    line.missed_note_until_ms = now + kMissedNoteMs;
    changed = true;
  } else if (line.missed_note && now >= line.missed_note_until_ms) {
    line.missed_note = false;
    changed = true;
  }
  if (changed) RepaintStatusLine(z);
}

int LineWatchWaitMs(const Zol& z) {
  int64_t due = z.line.gone ? z.line.next_reopen_ms : z.line.next_check_ms;
  if (z.line.missed_note) due = std::min(due, z.line.missed_note_until_ms);
  // An overdue time gives 0, and the upper bound keeps the result within an int.
  return static_cast<int>(std::clamp<int64_t>(due - z.clock.MonotonicMs(), 0, kReopenEveryMs));
}

std::string LineNotice(const Zol& z) {
  if (z.line.lost) return LineLostText(z);
  if (z.line.missed_note) return CommandsMissedText(z);
  return "";
}

std::string LineLostText(const Zol& z) {
  if (!z.serial.CanComeBack()) {
    return PortName(z) + " LOST - a pseudo-terminal never comes back: restart ZOL";
  }
  return PortName(z) + " LOST - waiting for the serial device to come back";
}

std::string CommandsMissedText(const Zol& z) {
  return PortName(z) + " BACK - commands given while gone did not reach the TNC";
}

}  // namespace zol::terminal
