// Everything ZOL asks of the particular terminal it runs on, in one place:
// its control strings and colours from the terminfo description, how glyphs
// are written (UTF-8, or where the terminal's locale is not UTF-8 its own
// character set, its line-drawing set and ASCII), and the bytes that take and
// give back the screen. The rest of the renderer works
// from these answers (screen_writer.h). Called by TerminalSession while it
// takes the terminal.
#pragma once

#include <string>

#include "platform/screen_writer.h"

namespace zol::platform {

struct TerminalAnswers {
  TerminalStrings strings;
  // Written when ZOL takes the terminal: the alternate screen.
  std::string enter_sequence;
  // Attributes off, cursor shown, alternate screen left (or, without one,
  // the cursor below ZOL's screen): written by Restore and by the crash
  // handler, which cannot call into terminfo.
  std::string restore_sequence;
};

// Reads the terminfo description of $TERM for output on `fd`. Returns false,
// with `error` set to a sentence for the user, when there is none or the
// terminal cannot place its cursor.
bool ProbeTerminal(int fd, TerminalAnswers& answers, std::string& error);

// Frees what ProbeTerminal loaded.
void ReleaseTerminal();

// The restore sequence of an ECMA-48 terminal, until the probe has run.
const char* FallbackRestoreSequence();

}  // namespace zol::platform
