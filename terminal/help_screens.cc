#include "terminal/help_screens.h"

// Placeholder: filled in with this part of the terminal.

namespace zol::terminal {

void ShowKeyHelpLine(Zol&) {}
void ShowHelpPage(Zol&, int) {}
void ConfirmExit(Zol&) {}

}  // namespace zol::terminal
