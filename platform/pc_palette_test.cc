#include "platform/pc_palette.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace zol::platform {
namespace {

TEST(PcPaletteTest, ChoosesByWhatTheTerminalHas) {
  EXPECT_EQ(ChoosePalette(false, 0, 0), PaletteKind::kMonochrome);
  EXPECT_EQ(ChoosePalette(true, 8, 64), PaletteKind::kEightShared);  // Linux console
  EXPECT_EQ(ChoosePalette(true, 8, 256), PaletteKind::kEight);
  EXPECT_EQ(ChoosePalette(true, 16, 256), PaletteKind::kSixteen);
  EXPECT_EQ(ChoosePalette(true, 256, 65536), PaletteKind::kSixteen);
  EXPECT_EQ(ChoosePalette(true, 256, 64), PaletteKind::kEightShared);
}

TEST(PcPaletteTest, PcColourOrderMapsToCurses) {
  // black, blue, green, cyan, red, magenta, brown, light grey
  const int curses[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int pc = 0; pc < 16; ++pc) EXPECT_EQ(CursesColour(pc), curses[pc]) << pc;
}

// Every PC attribute gets a pair whose definition shows its colours.
void ExpectPairsShowAttributes(PaletteKind kind) {
  std::map<int, PairDefinition> defs;
  for (const PairDefinition& d : PairsToDefine(kind)) {
    EXPECT_TRUE(defs.emplace(d.pair, d).second) << "pair defined twice: " << d.pair;
    EXPECT_GT(d.pair, 0);
  }
  const bool sixteen = kind == PaletteKind::kSixteen;
  std::set<int> used;
  for (int attr = 0; attr < 128; ++attr) {
    const CellStyle s = StyleForAttr(static_cast<uint8_t>(attr), kind);
    const int fg = attr & 15, bg = attr >> 4;
    EXPECT_EQ(s.bold, !sixteen && fg >= 8) << attr;
    EXPECT_FALSE(s.reverse);
    if (s.pair == 0) {
      EXPECT_EQ(kind, PaletteKind::kEightShared);
      EXPECT_EQ(fg & 7, 7);
      EXPECT_EQ(bg, 0);
      continue;
    }
    ASSERT_TRUE(defs.count(s.pair)) << "attr " << attr;
    EXPECT_EQ(defs[s.pair].foreground, CursesColour(sixteen ? fg : fg & 7)) << attr;
    EXPECT_EQ(defs[s.pair].background, CursesColour(bg)) << attr;
    used.insert(s.pair);
  }
  EXPECT_EQ(used.size(), defs.size());
  // The blink bit does not change the colours.
  EXPECT_EQ(StyleForAttr(0x9E, kind), StyleForAttr(0x1E, kind));
}

TEST(PcPaletteTest, SixteenColours) {
  ExpectPairsShowAttributes(PaletteKind::kSixteen);
  EXPECT_EQ(PairsToDefine(PaletteKind::kSixteen).size(), 128u);
}

TEST(PcPaletteTest, EightColours) {
  ExpectPairsShowAttributes(PaletteKind::kEight);
  EXPECT_EQ(PairsToDefine(PaletteKind::kEight).size(), 64u);
}

TEST(PcPaletteTest, EightColoursWithSixtyFourPairs) {
  ExpectPairsShowAttributes(PaletteKind::kEightShared);
  for (const PairDefinition& d : PairsToDefine(PaletteKind::kEightShared)) EXPECT_LT(d.pair, 64);
}

TEST(PcPaletteTest, Monochrome) {
  EXPECT_TRUE(PairsToDefine(PaletteKind::kMonochrome).empty());
  EXPECT_EQ(StyleForAttr(0x07, PaletteKind::kMonochrome), (CellStyle{0, false, false}));
  EXPECT_EQ(StyleForAttr(0x0F, PaletteKind::kMonochrome), (CellStyle{0, true, false}));
  EXPECT_EQ(StyleForAttr(0x70, PaletteKind::kMonochrome), (CellStyle{0, false, true}));
}

}  // namespace
}  // namespace zol::platform
