// The sixteen PC text colours on a curses terminal: which colour pairs to
// define and which pair and attributes show a PC attribute byte. The PC
// orders its colours black, blue, green, cyan, red, magenta, brown, light
// grey; curses orders them black, red, green, yellow, blue, magenta, cyan,
// white, so every colour is mapped. Bright foregrounds (8-15) use the
// terminal's bright colours when it has sixteen, bold otherwise;
// backgrounds use only the low three bits.
//
// Pure functions of the terminal's colour count and pair count (probed once
// at start, terminal_probe.h); used from the main loop's thread.
#pragma once

#include <cstdint>
#include <vector>

namespace zol::platform {

enum class PaletteKind {
  kMonochrome,   // no colours: bold for bright, reverse for a background
  kEightShared,  // 8 colours and only 64 pairs: light grey on black uses the default pair 0
  kEight,        // 8 colours, bright foregrounds bold
  kSixteen,      // 16 colours or more and at least 129 pairs
};

PaletteKind ChoosePalette(bool has_colours, int colours, int pairs);

// The curses colour number of PC colour 0-15.
int CursesColour(int pc_colour);

struct CellStyle {
  int pair = 0;
  bool bold = false;
  bool reverse = false;
  bool operator==(const CellStyle&) const = default;
};

CellStyle StyleForAttr(uint8_t attr, PaletteKind kind);

struct PairDefinition {
  int pair = 0;
  int foreground = 0;  // curses colour numbers
  int background = 0;
};

// The pairs StyleForAttr refers to, to be defined with init_pair.
std::vector<PairDefinition> PairsToDefine(PaletteKind kind);

}  // namespace zol::platform
