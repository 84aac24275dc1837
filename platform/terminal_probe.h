// Everything ZOL asks of the particular terminal it runs on, in one place:
// the character set the locale gives ncurses, the colours the terminal has,
// and the bytes that give the terminal back to the shell after a crash.
// The rest of the renderer works from these answers and has fixed defaults
// otherwise. Called by TerminalSession while it takes the terminal.
#pragma once

#include <string>

#include "platform/pc_palette.h"

namespace zol::platform {

// Makes the C library (and so ncursesw) read and write UTF-8: the user's
// character type locale when it is UTF-8, C.UTF-8 otherwise. Only LC_CTYPE is
// set, so that number formatting elsewhere keeps the C locale's decimal
// point. Returns false when no UTF-8 locale exists; glyphs outside ASCII may
// then show wrongly.
bool SelectUtf8Locale();

struct TerminalAnswers {
  PaletteKind palette = PaletteKind::kMonochrome;
  // Attributes off, cursor shown, alternate screen left: written by the
  // fatal-signal handler, which cannot call ncurses.
  std::string restore_sequence;
};

// REQUIRES: ncurses has been started on the terminal (newterm) and
// start_color called when the terminal has colours.
TerminalAnswers ProbeTerminal();

// The restore sequence used when the terminal description gives none.
const char* FallbackRestoreSequence();

}  // namespace zol::platform
