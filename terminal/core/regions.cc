/*
 * Moves colours, cursor positions and whole-screen copies between the shared context and the text
 * screen.
 */
#include "terminal/core/regions.h"

#include "config/station_config.h"

namespace zol::terminal {

void SelectRegionColours(Zol& z, ScreenRegion region) {
  const config::RegionColours& c = z.cfg.Of(region);
  z.screen.TextColor(c.Foreground);
  z.screen.TextBackground(c.Background);
}

void FullScreenWindow(Zol& z) { z.screen.FullScreenWindow(); }

void SaveTerminalScreen(Zol& z) { z.screen.Save(z.saves.Terminal); }

void RestoreTerminalScreen(Zol& z) {
  z.screen.Restore(z.saves.Terminal);
  SelectRegionColours(z, ScreenRegion::Rcv);
  // Comes before GotoXY, which counts from the window's corner; only in the full window do the
  // stored whole-screen positions fit.
  FullScreenWindow(z);
  z.screen.GotoXY(z.ts.ReceiveCursor.Col, z.ts.ReceiveCursor.Row);
}

void SaveDosScreen(Zol& z) {
  z.saves.DosCursorCol = z.screen.CursorCol();
  z.saves.DosCursorRow = z.screen.CursorRow();
  z.screen.Save(z.saves.Dos);
}

void RestoreDosScreen(Zol& z) {
  z.screen.Restore(z.saves.Dos);
  FullScreenWindow(z);
  // The saved position also relies on the full window set just before.
  z.screen.GotoXY(z.saves.DosCursorCol, z.saves.DosCursorRow);
}

}  // namespace zol::terminal
