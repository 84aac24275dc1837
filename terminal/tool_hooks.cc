#include "terminal/tool_hooks.h"

// The tools are not built yet: each entry point does nothing.

namespace zol::terminal {

void EditMessageBuffers(Zol&) {}
void SaveReceiveHistory(Zol&) {}
void SaveMessageFile(Zol&) {}
void SelectMessageFile(Zol&) {}
void SendTextFile(Zol&) {}
void OpenCapture(Zol&) {}
void CloseCapture(Zol&) {}
void CaptureLine(Zol&, std::string_view) {}
void OpenCountryList(Zol&) {}
void OpenCallList(Zol&) {}
void OpenRadiogramViewer(Zol&) {}

}  // namespace zol::terminal
