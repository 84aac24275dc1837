// The sixteen PC text colours on a terminal: the terminal colours and
// attributes that show a PC attribute byte. The PC orders its colours black,
// blue, green, cyan, red, magenta, brown, light grey; terminals (and curses)
// order them black, red, green, yellow, blue, magenta, cyan, white, so every
// colour is mapped. Bright foregrounds (8-15) use the terminal's bright
// colours when it has sixteen, bold otherwise; backgrounds use only the low
// three bits (the blink bit is not shown).
//
// Pure functions of the terminal's colour count (probed once at start,
// terminal_probe.h); used from the main loop's thread.
#pragma once

#include <cstdint>

namespace zol::platform {

enum class PaletteKind {
  kMonochrome,  // no colours: bold for bright, reverse for a background
  kEight,       // 8 colours, bright foregrounds bold
  kSixteen,     // 16 colours or more
};

// `colours` is the terminal description's colour count (0 or -1 for none).
PaletteKind ChoosePalette(int colours);

// The terminal colour number (curses order) of PC colour 0-15.
int TerminalColour(int pc_colour);

// How one cell is drawn: terminal colour numbers (-1 in monochrome) and attributes.
struct Pen {
  int fg = -1;
  int bg = -1;
  bool bold = false;
  bool reverse = false;
  bool operator==(const Pen&) const = default;
};

Pen PenForAttr(uint8_t attr, PaletteKind kind);

}  // namespace zol::platform
