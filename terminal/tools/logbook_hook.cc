// F10: the logbook viewer over the terminal screen, which it gets back.

#include "databases/logbook_viewer.h"
#include "terminal/core/regions.h"
#include "terminal/session/tool_hooks.h"

namespace zol::terminal {

void OpenLogbook(Zol& z) {
  SaveTerminalScreen(z);
  FullScreenWindow(z);
  databases::LogbookViewer viewer(z.kit, z.db, z.station);
  viewer.Run();
  RestoreTerminalScreen(z);
}

}  // namespace zol::terminal
