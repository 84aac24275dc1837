#include "platform/pc_palette.h"

namespace zol::platform {

namespace {
// PC colour 0-7 to terminal order: black, blue, green, cyan, red, magenta,
// brown (the terminal's yellow), light grey (its white).
constexpr int kPcToTerminal[8] = {0, 4, 2, 6, 1, 5, 3, 7};
}  // namespace

PaletteKind ChoosePalette(int colours) {
  if (colours >= 16) return PaletteKind::kSixteen;
  if (colours >= 8) return PaletteKind::kEight;
  return PaletteKind::kMonochrome;
}

int TerminalColour(int pc_colour) {
  pc_colour &= 15;
  return kPcToTerminal[pc_colour & 7] + (pc_colour >= 8 ? 8 : 0);
}

Pen PenForAttr(uint8_t attr, PaletteKind kind) {
  const int fg = attr & 0x0F;
  const int bg = (attr >> 4) & 0x07;
  Pen p;
  switch (kind) {
    case PaletteKind::kMonochrome:
      p.bold = fg >= 8;
      p.reverse = bg != 0;
      break;
    case PaletteKind::kEight:
      p.fg = TerminalColour(fg & 7);
      p.bg = TerminalColour(bg);
      p.bold = fg >= 8;
      break;
    case PaletteKind::kSixteen:
      p.fg = TerminalColour(fg);
      p.bg = TerminalColour(bg);
      break;
  }
  return p;
}

}  // namespace zol::platform
