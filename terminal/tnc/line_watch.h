// The watch over the serial line to the TNC. The main loop calls WatchLine
// on every pass. When the TNC's device goes away (a USB adapter pulled, the
// other end of a pseudo-terminal closed: the port's DeviceGone, or the
// device node gone at the look taken once a second) the watch shows a notice
// on the status row that stays until the line is back, gives the device and
// its locks up at once, and tries to open the same path again about once a
// second. When it opens (locks taken again, line settings applied) the
// notice goes and everything carries on where it was: the text typed
// meanwhile goes out and received text shows. The TNC kept its state, so
// none of its set-up is sent again.
//
// While the device is gone the transmit side holds the type-ahead (nothing is
// taken from it; a character refused because the device went at its send is
// put back first), a text file being sent stops, the command channel gives
// up at once without its "TNC not answering" notice, the main loop sleeps
// between the attempts, and the exit sequence is skipped at the end
// (startup.cc). Main loop's thread only.
#pragma once

#include <cstdint>
#include <string>

#include "terminal/core/zol.h"

namespace zol::terminal {

// How often the device node of a working line is looked at, and how often a
// lost device is tried again.
inline constexpr int kLineCheckMs = 1000;
inline constexpr int kReopenEveryMs = 1000;

// Notices a lost device, retries it, and notices its return; a pass with
// nothing due costs a clock read.
void WatchLine(Zol& z);

// True from the pass that noticed the loss until the line is back.
inline bool LineLost(const Zol& z) { return z.line.lost; }

// How long the main loop may sleep before WatchLine has something to do.
int LineWatchWaitMs(const Zol& z);

// The status row's text while the line is lost (columns 1-65: the clock keeps
// its place), e.g. "COM1 LOST - waiting for the serial device to come back".
std::string LineLostText(const Zol& z);

}  // namespace zol::terminal
