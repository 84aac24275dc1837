// Alt-N: the radiogram viewer over the terminal screen, which is saved
// before and put back after it.

#include "databases/radiogram_viewer.h"
#include "terminal/core/regions.h"
#include "terminal/session/tool_hooks.h"

namespace zol::terminal {

void OpenRadiogramViewer(Zol& z) {
  SaveTerminalScreen(z);
  databases::RadiogramViewer(z.kit, z.db, z.radiograms);
  RestoreTerminalScreen(z);
}

}  // namespace zol::terminal
