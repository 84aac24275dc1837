/*
 * Checks the palette functions against literal tables: the colour counts that choose a palette,
 * the mapping of all sixteen colours, and whole pens for chosen attribute bytes. The expected
 * values are written out rather than computed, so a slip in the mapping table shows up as a
 * mismatch.
 */
#include "platform/pc_palette.h"

#include <gtest/gtest.h>

namespace zol::platform {
namespace {

TEST(PcPaletteTest, ChoosesByTheTerminalsColours) {
  EXPECT_EQ(ChoosePalette(-1), PaletteKind::kMonochrome);
  EXPECT_EQ(ChoosePalette(0), PaletteKind::kMonochrome);
  EXPECT_EQ(ChoosePalette(8), PaletteKind::kEight);  // Linux console
  EXPECT_EQ(ChoosePalette(16), PaletteKind::kSixteen);
  EXPECT_EQ(ChoosePalette(256), PaletteKind::kSixteen);
}

TEST(PcPaletteTest, PcColourOrderMapsToTheTerminals) {
  // black, blue, green, cyan, red, magenta, brown, light grey, then the bright ones
  const int terminal[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int pc = 0; pc < 16; ++pc) EXPECT_EQ(TerminalColour(pc), terminal[pc]) << pc;
}

TEST(PcPaletteTest, PensOfAttributes) {
  struct Case {
    uint8_t attr;
    PaletteKind kind;
    Pen pen;
  };
  // 0x1E splits into foreground 14 and background 1. With sixteen colours, 14 becomes 8 plus the
  // mapping of 6, which is 3, so 11; with eight it stays 3 and the brightness moves to bold.
  // Background 1 maps to 4 both times.
  const Case cases[] = {
      {0x07, PaletteKind::kSixteen, {7, 0, false, false}},
      {0x1E, PaletteKind::kSixteen, {11, 4, false, false}},  // yellow on blue
      {0x4F, PaletteKind::kSixteen, {15, 1, false, false}},  // white on red
      {0x9E, PaletteKind::kSixteen, {11, 4, false, false}},  // the blink bit is dropped
      {0x1E, PaletteKind::kEight, {3, 4, true, false}},
      {0x70, PaletteKind::kEight, {0, 7, false, false}},
      {0x07, PaletteKind::kMonochrome, {-1, -1, false, false}},
      {0x0F, PaletteKind::kMonochrome, {-1, -1, true, false}},
      {0x70, PaletteKind::kMonochrome, {-1, -1, false, true}},
  };
  for (const Case& c : cases) {
    const Pen p = PenForAttr(c.attr, c.kind);
    EXPECT_EQ(p, c.pen) << "attr " << int(c.attr) << " kind " << int(c.kind) << ": got " << p.fg
                        << "/" << p.bg << " bold " << p.bold << " reverse " << p.reverse;
  }
}

}  // namespace
}  // namespace zol::platform
