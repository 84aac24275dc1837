#include "terminal/receive_window.h"

// Placeholder: filled in with this part of the terminal.

namespace zol::terminal {

void ReceivePump(Zol&) {}
void ShowReceivedChar(Zol&, uint8_t) {}
void NewReceiveRow(Zol&) {}
void AppendToHistory(Zol&, uint8_t) {}
void ClearReceiveWindow(Zol&) {}
void ViewScrollBack(Zol&) {}

}  // namespace zol::terminal
