// Everything ZOL asks of the particular terminal it runs on, in one place:
// its control strings and colours from the terminfo description, how glyphs
// are written and typed characters read (UTF-8, or where the terminal's
// locale is not UTF-8 its own character set, its line-drawing set and ASCII),
// and the bytes that take and give back the screen. The rest of the renderer
// works from these answers (screen_writer.h). Called by TerminalSession while
// it takes the terminal, and by TerminalLineConsole for the locale alone.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/cp437.h"
#include "platform/key_decoder.h"
#include "platform/screen_writer.h"

namespace zol::platform {

// What the locale the terminal runs in (LC_ALL, LC_CTYPE, LANG, read as the C
// library reads them) says of its characters, for the full-screen display and
// for ZOLINIT's line console alike. A UTF-8 locale (or one that is not
// installed but whose name says UTF-8): glyphs and keys in UTF-8. Any other:
// glyphs as NarrowGlyphs writes them, with the locale's own bytes; and where
// its set has one byte per character and some of the bytes 80h-FFh are
// characters of it (Latin-1; not ASCII, LANG=C), typed bytes are read by that
// set. Otherwise keys are read as UTF-8, which is also what a UTF-8 terminal
// behind LANG=C sends.
struct LocaleCharset {
  bool utf8 = true;
  GlyphTable glyphs = Utf8Glyphs();
  std::optional<OneByteKeys> keys;
};

// `acsc`: the terminal's line-drawing pairs (terminfo), empty where the
// line-drawing set is not to be used.
LocaleCharset ReadLocaleCharset(std::string_view acsc);

struct TerminalAnswers {
  TerminalStrings strings;
  // How typed bytes 80h-FFh are read; none: as UTF-8 (LocaleCharset).
  std::optional<OneByteKeys> key_charset;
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
