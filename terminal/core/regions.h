// Screen regions and the two whole-screen save areas: selecting a region's
// colours before output, the full-screen window, and saving and restoring the
// terminal screen around pop-ups and the user's screen around the whole run.
#pragma once

#include "config/station_config.h"
#include "terminal/core/zol.h"

namespace zol::terminal {

using config::ScreenRegion;

// Current colours := the region's foreground and background.
void SelectRegionColours(Zol& z, ScreenRegion region);
// Columns 1-80, rows 1-25 become the text window.
void FullScreenWindow(Zol& z);
void SaveTerminalScreen(Zol& z);
// Puts the saved terminal screen back, selects the Rcv colours, makes the
// whole screen the window and puts the cursor at the receive cursor.
void RestoreTerminalScreen(Zol& z);
// Remembers the cursor and the whole screen as the user had it.
void SaveDosScreen(Zol& z);
void RestoreDosScreen(Zol& z);

}  // namespace zol::terminal
