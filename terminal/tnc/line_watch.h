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

// The watch without the screen: the look at a working line once a second,
// and for a lost device the first attempt at once (it gives the device and
// its locks up) and one a second after. main.cc runs it before every wait of
// the program (Console::SetBeforeEachWait), so that a device lost while a
// tool is open is given up and retried meanwhile; the status row follows
// when the terminal is back. A call with nothing due costs a clock read.
void TendLine(Zol& z);

// TendLine, then the notice on the status row shown or taken away as the
// line has gone or come back. Commands to the TNC given while it was gone
// (a mode change, a connect, a disconnect) are not sent again when it
// is back: the TNC kept the state it had, and a late connect or call would
// surprise. Instead the status row says for kMissedNoteMs that they did not
// reach the TNC, so that the operator gives them again.
void WatchLine(Zol& z);

// How long the note on missed commands shows once the line is back.
inline constexpr int kMissedNoteMs = 10000;

// What the status row shows instead of the mode's fields: the loss notice
// from the pass that noticed the loss until the line is back, then the note
// on missed commands while it lasts; empty otherwise.
std::string LineNotice(const Zol& z);

// How long the main loop may sleep before WatchLine has something to do.
int LineWatchWaitMs(const Zol& z);

// The status row's texts (columns 1-65: the clock keeps its place), e.g.
// "COM1 LOST - waiting for the serial device to come back" and "COM1 BACK -
// commands given while gone did not reach the TNC".
std::string LineLostText(const Zol& z);
std::string CommandsMissedText(const Zol& z);

}  // namespace zol::terminal
