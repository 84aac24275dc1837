#include "platform/pc_palette.h"

namespace zol::platform {

namespace {
// PC colour 0-7 to curses: black, blue, green, cyan, red, magenta, brown (curses yellow),
// light grey (curses white).
constexpr int kPcToCurses[8] = {0, 4, 2, 6, 1, 5, 3, 7};
}  // namespace

PaletteKind ChoosePalette(bool has_colours, int colours, int pairs) {
  if (!has_colours || colours < 8 || pairs < 64) return PaletteKind::kMonochrome;
  if (colours >= 16 && pairs >= 129) return PaletteKind::kSixteen;
  if (pairs >= 65) return PaletteKind::kEight;
  return PaletteKind::kEightShared;
}

int CursesColour(int pc_colour) {
  pc_colour &= 15;
  return kPcToCurses[pc_colour & 7] + (pc_colour >= 8 ? 8 : 0);
}

CellStyle StyleForAttr(uint8_t attr, PaletteKind kind) {
  const int fg = attr & 0x0F;
  const int bg = (attr >> 4) & 0x07;
  CellStyle s;
  switch (kind) {
    case PaletteKind::kMonochrome:
      s.bold = fg >= 8;
      s.reverse = bg != 0;
      break;
    case PaletteKind::kEightShared:
      // Pair 0 cannot be redefined; it is the terminal's default, light grey on black.
      s.pair = bg * 8 + (7 - (fg & 7));
      s.bold = fg >= 8;
      break;
    case PaletteKind::kEight:
      s.pair = 1 + bg * 8 + (fg & 7);
      s.bold = fg >= 8;
      break;
    case PaletteKind::kSixteen:
      s.pair = 1 + bg * 16 + fg;
      break;
  }
  return s;
}

std::vector<PairDefinition> PairsToDefine(PaletteKind kind) {
  std::vector<PairDefinition> out;
  const int fgs = kind == PaletteKind::kSixteen ? 16 : 8;
  if (kind == PaletteKind::kMonochrome) return out;
  for (int bg = 0; bg < 8; ++bg) {
    for (int fg = 0; fg < fgs; ++fg) {
      const CellStyle s = StyleForAttr(static_cast<uint8_t>(bg << 4 | fg), kind);
      if (s.pair == 0) continue;
      out.push_back({s.pair, CursesColour(fg), CursesColour(bg)});
    }
  }
  return out;
}

}  // namespace zol::platform
