#include "terminal/tool_hooks.h"

// The tools are not built yet: each entry point does nothing.

namespace zol::terminal {

void OpenCountryList(Zol&) {}
void OpenLogbook(Zol&) {}
void OpenCallList(Zol&) {}
void OpenRadiogramViewer(Zol&) {}
void OpenConfigEditor(Zol&) {}

}  // namespace zol::terminal
