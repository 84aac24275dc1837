#include "terminal/tnc_interface.h"

// Placeholder: filled in with this part of the terminal.

namespace zol::terminal {

bool InitTncInterface(Zol&) { return true; }
void RestoreTncInterface(Zol&) {}

}  // namespace zol::terminal
