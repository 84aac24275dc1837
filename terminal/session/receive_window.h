// The receive window: what the TNC sends while the terminal receives, shown
// with word wrap at 80 columns, kept in the 1000-line scroll-back
// (scroll_back.h) and handed line by line to the capture file when capture is
// on. The scroll-back viewer (PgUp) is scroll_back_viewer.h.
//
// One pass of the main loop deals with every byte waiting in the receive ring
// (up to the ring's worth), each exactly as if it came alone: runs of plain
// glyphs are written into the row and the line in one go, everything else
// byte by byte. A pass ends early where the next byte belongs to someone
// else: after the AMTOR over ("+?", the rest is the transmit side's) and
// after a CW blank (its speed report reads the ring itself).
//
// Text from the TNC is other stations' text from the air: every byte 0-255 is
// either acted on (CR ends the line, BEL sounds the bell, Backspace moves the
// cursor back, NUL and LF are dropped) or shown as its code-page-437 glyph,
// and the receive cursor never leaves the window.
//
// Called by the main loop (ReceivePump), by the key dispatch (F4) and by
// ResetScreen. Main loop's thread only; the serial port's receive thread only
// fills the ring this takes from.
#pragma once

#include <cstdint>

#include "terminal/core/zol.h"

namespace zol::terminal {

// Takes the characters waiting in the receive ring and shows them.
void ReceivePump(Zol& z);
void ShowReceivedChar(Zol& z, uint8_t c);
// Column 1 of the next row, scrolling the window on its last row.
void NewReceiveRow(Zol& z);
// Adds c to the current history line, or ends it when c is 13.
void AppendToHistory(Zol& z, uint8_t c);
// F4: clears the window and ends the line being received.
void ClearReceiveWindow(Zol& z);

}  // namespace zol::terminal
