#include "terminal/tool_hooks.h"

// The tools not built yet: each entry point does nothing.

namespace zol::terminal {

void OpenLogbook(Zol&) {}

}  // namespace zol::terminal
