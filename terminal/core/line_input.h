// One line typed by the operator, read where the cursor stands, as the
// prompts on the status row (the CW speed, the AMTOR SELCALL) and the other
// prompts of the terminal ask for text.
//
// Keys come through the console (Console::ReadKey, which keeps the screen
// shown while it waits). Editing: printable characters are added and echoed
// in the current colours, Backspace takes back the last one, Esc clears what
// has been typed, Enter ends the line. Extended keys and other control keys
// are ignored. The echo goes straight into the screen cells, so the line
// never wraps or scrolls: it holds at most as many characters as fit between
// the cursor and the window's right edge. Main loop's thread only.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "terminal/core/zol.h"

namespace zol::terminal {

// Reads a line of at most max_chars characters (fewer when the row has less
// room) and returns it without the Enter. The cursor is left after the text.
// `offered` is shown as the line to start with: Enter takes it, Backspace
// edits it, and the first printable key replaces it.
std::string ReadLine(Zol& z, size_t max_chars, std::string_view offered = {});

}  // namespace zol::terminal
