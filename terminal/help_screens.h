// The key-help line of row 25, the three help pages and the exit dialog.
#pragma once

#include "terminal/zol.h"

namespace zol::terminal {

void ShowKeyHelpLine(Zol& z);
void ShowHelpPage(Zol& z, int page);
void ConfirmExit(Zol& z);

}  // namespace zol::terminal
