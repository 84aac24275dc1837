// The receive window: received characters shown with word wrap, kept in the
// 1000-line scroll-back, and the scroll-back viewer. Main loop's thread only.
#pragma once

#include <cstdint>

#include "terminal/zol.h"

namespace zol::terminal {

void ReceivePump(Zol& z);
void ShowReceivedChar(Zol& z, uint8_t c);
void NewReceiveRow(Zol& z);
void AppendToHistory(Zol& z, uint8_t c);
void ClearReceiveWindow(Zol& z);
void ViewScrollBack(Zol& z);

}  // namespace zol::terminal
