#include "platform/screen_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace zol::platform {
namespace {

class ScreenWriterTest : public ::testing::Test {
 protected:
  // The first, full update, so that the tests look at what follows it.
  std::string First() {
    std::string out;
    writer_.Update(screen_, false, out);
    return out;
  }
  std::string Next() {
    std::string out;
    writer_.Update(screen_, false, out);
    return out;
  }
  TextScreen screen_;
  ScreenWriter writer_{AnsiTerminalStrings(PaletteKind::kSixteen)};
};

TEST_F(ScreenWriterTest, NothingChangedWritesNothing) {
  First();
  EXPECT_EQ(Next(), "");
}

TEST_F(ScreenWriterTest, OneCharacterIsAMoveTheGlyphAndTheCursorBack) {
  screen_.GotoXY(6, 5);
  First();
  screen_.SetChar(CellIndex(40, 12), 'B');
  const std::string out = Next();
  EXPECT_EQ(out, "\x1b[12;40HB\x1b[5;6H");
  EXPECT_LT(out.size(), 32u);
}

TEST_F(ScreenWriterTest, FirstUpdateClearsAndWritesEveryCell) {
  const std::string out = First();
  ASSERT_EQ(out.rfind("\x1b[0m\x1b[H\x1b[2J\x1b[37m\x1b[40m", 0), 0u) << out.substr(0, 30);
  EXPECT_EQ(std::count(out.begin(), out.end(), ' '), kScreenCells);
  EXPECT_EQ(Next(), "");
  std::string again;
  writer_.Update(screen_, true, again);
  EXPECT_EQ(again + "\x1b[?25h", out);  // the cursor's visibility is known by now
}

TEST_F(ScreenWriterTest, ControlBytesAreWrittenAsGlyphsOnly) {
  for (int i = 0; i < kScreenCells; ++i) screen_.SetCell(i, static_cast<uint8_t>(i), 0x07);
  const std::string out = First();
  for (size_t i = 0; i < out.size(); ++i) {
    const auto b = static_cast<uint8_t>(out[i]);
    if (b == 0x1B) {
      ASSERT_LT(i + 1, out.size());
      EXPECT_EQ(out[i + 1], '[') << "a bare Esc at " << i;
    } else {
      EXPECT_FALSE(b < 0x20 || b == 0x7F) << "control byte " << int(b) << " at " << i;
    }
  }
  // The Esc byte of the model appears as its arrow glyph.
  EXPECT_NE(out.find("\xe2\x86\x90"), std::string::npos);
}

TEST_F(ScreenWriterTest, PenChangesOnlyWhereThePenChanges) {
  First();
  screen_.GotoXY(1, 1);
  screen_.SetTextAttr(0x1E);
  screen_.Write("ab");
  screen_.SetTextAttr(0x1F);
  screen_.Write("c");
  screen_.GotoXY(1, 1);
  EXPECT_EQ(Next(), "\x1b[93m\x1b[44mab\x1b[97mc\x1b[1;1H");  // the cursor was at 1,1
  screen_.SetCell(CellIndex(10, 1), 'x', 0x1F);               // the pen is still white on blue
  EXPECT_EQ(Next(), "\x1b[1;10Hx\x1b[1;1H");
}

TEST_F(ScreenWriterTest, BoldAndReverseAreSwitchedOffByResetting) {
  ScreenWriter eight(AnsiTerminalStrings(PaletteKind::kEight));
  std::string out;
  eight.Update(screen_, false, out);
  screen_.SetCell(CellIndex(1, 1), 'H', 0x0F);  // bright white: bold
  screen_.SetCell(CellIndex(2, 1), 'i', 0x07);
  out.clear();
  eight.Update(screen_, false, out);
  EXPECT_EQ(out, "\x1b[1mH\x1b[0m\x1b[37m\x1b[40mi\x1b[1;1H");

  ScreenWriter mono(AnsiTerminalStrings(PaletteKind::kMonochrome));
  out.clear();
  mono.Update(screen_, false, out);
  EXPECT_EQ(out.find("\x1b[37m"), std::string::npos);  // no colours at all
  EXPECT_EQ(out.find("\x1b[40m"), std::string::npos);
  screen_.SetCell(CellIndex(5, 5), 'r', 0x70);
  out.clear();
  mono.Update(screen_, false, out);
  EXPECT_EQ(out, "\x1b[5;5H\x1b[7mr\x1b[1;1H");
}

TEST_F(ScreenWriterTest, CursorVisibilityOnlyWhenItChanges) {
  EXPECT_NE(First().find("\x1b[?25h"), std::string::npos);
  screen_.SetCursorVisible(false);
  EXPECT_EQ(Next(), "\x1b[?25l");
  EXPECT_EQ(Next(), "");
  screen_.GotoXY(80, 25);
  EXPECT_EQ(Next(), "\x1b[25;80H");
}

TEST_F(ScreenWriterTest, AfterTheLastColumnTheCursorIsMovedExplicitly) {
  First();
  screen_.SetChar(CellIndex(80, 3), 'x');
  screen_.SetChar(CellIndex(1, 4), 'y');
  EXPECT_EQ(Next(), "\x1b[3;80Hx\x1b[4;1Hy\x1b[1;1H");
}

TEST_F(ScreenWriterTest, BottomRightCellSkippedWhereItWouldScroll) {
  TerminalStrings s = AnsiTerminalStrings(PaletteKind::kSixteen);
  s.last_cell_scrolls = true;
  ScreenWriter w(s);
  std::string out;
  w.Update(screen_, false, out);
  EXPECT_EQ(std::count(out.begin(), out.end(), ' '), kScreenCells - 1);
}

TEST_F(ScreenWriterTest, NoticeThenFullRepaint) {
  First();
  std::string out;
  writer_.Notice({{3, 2, "too small"}}, out);
  EXPECT_EQ(out, "\x1b[0m\x1b[H\x1b[2J\x1b[4;3Htoo small\x1b[?25l");
  const std::string after = Next();
  EXPECT_EQ(after.rfind("\x1b[0m\x1b[H\x1b[2J", 0), 0u);
  EXPECT_NE(after.find("\x1b[?25h"), std::string::npos);
}

// The terminal strings of an xterm in a locale that is not UTF-8; `latin1`
// plays a Latin-1 locale (every code point up to FFh is its own byte),
// otherwise the locale is ASCII alone.
TerminalStrings NarrowStrings(bool latin1, std::string_view acsc) {
  TerminalStrings s = AnsiTerminalStrings(PaletteKind::kSixteen);
  auto in_locale = [latin1](char32_t cp) {
    return latin1 && cp <= 0xFF ? std::string(1, static_cast<char>(cp)) : std::string();
  };
  s.glyphs = NarrowGlyphs(in_locale, acsc);
  s.enter_line_drawing = "\x1b(0";
  s.exit_line_drawing = "\x1b(B";
  return s;
}
constexpr std::string_view kXtermAcsc = "``aaffggiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~";

TEST(NarrowGlyphsTest, FramesInTheLineDrawingSetLettersInTheLocaleOrAscii) {
  // Byte, then what an ASCII locale and a Latin-1 locale write for it; "@x"
  // is x in the line-drawing set.
  struct Case {
    uint8_t byte;
    std::string ascii, latin1;
  };
  const std::vector<Case> cases = {
      {'A', "A", "A"},     {0x00, " ", " "},     {0xC9, "@l", "@l"},    // top-left corner
      {0xCD, "@q", "@q"},  {0xBA, "@x", "@x"},   {0xBC, "@j", "@j"},    // double lines as single
      {0xC4, "@q", "@q"},  {0xB3, "@x", "@x"},   {0xC5, "@n", "@n"},    // single lines
      {0xB1, "@a", "@a"},  {0xDB, "#", "#"},     {0x82, "e", "\xe9"},   // e-acute
      {0x81, "u", "\xfc"}, {0x9C, "@}", "\xa3"}, {0xF8, "@f", "\xb0"},  // pound, degree
      {0xE1, "B", "\xdf"}, {0x01, "o", "o"},     {0x1B, "<", "<"},      // smiley, left arrow
      {0x18, "^", "^"},    {0xFF, " ", "\xa0"},  {0xE0, "a", "a"},      // no-break space, alpha
  };
  for (bool latin1 : {false, true}) {
    const GlyphTable t = NarrowStrings(latin1, kXtermAcsc).glyphs;
    for (const Case& c : cases) {
      const GlyphBytes& g = t[c.byte];
      const std::string shown = (g.line_drawing ? "@" : "") + g.bytes;
      EXPECT_EQ(shown, latin1 ? c.latin1 : c.ascii) << int{c.byte} << (latin1 ? " latin1" : "");
    }
    for (int b = 0; b < 256; ++b) {
      for (char ch : t[b].bytes) {
        const auto x = static_cast<uint8_t>(ch);
        EXPECT_TRUE((x >= 0x20 && x < 0x7F) || (latin1 && x >= 0xA0)) << b << " writes " << int{x};
      }
    }
  }
  // A terminal without a line-drawing set gets ASCII frames.
  const GlyphTable plain = NarrowStrings(false, "").glyphs;
  std::string frame;
  for (uint8_t b : {0xC9, 0xCD, 0xBB, 0xBA, 0xC8, 0xBC, 0xC3, 0xB0}) {
    ASSERT_FALSE(plain[b].line_drawing);
    frame += plain[b].bytes;
  }
  EXPECT_EQ(frame, "+=+|+++#");
}

TEST(NarrowGlyphsTest, TheWriterSwitchesTheLineDrawingSetOnlyWhereItChanges) {
  TextScreen screen;
  ScreenWriter writer(NarrowStrings(false, kXtermAcsc));
  std::string out;
  writer.Update(screen, false, out);
  const uint8_t row[] = {0xC9, 0xCD, 0xBB, 'a', 0x82, 0xBA};
  for (int i = 0; i < 6; ++i) screen.SetChar(CellIndex(3 + i, 2), row[i]);
  screen.GotoXY(1, 1);
  out.clear();
  writer.Update(screen, false, out);
  EXPECT_EQ(out, "\x1b[2;3H\x1b(0lqk\x1b(Bae\x1b(0x\x1b[1;1H");
  // A notice is text: the set is left first.
  out.clear();
  writer.Notice({{0, 0, "small"}}, out);
  EXPECT_EQ(out, "\x1b[0m\x1b(B\x1b[H\x1b[2J\x1b[1;1Hsmall\x1b[?25l");
}

}  // namespace
}  // namespace zol::platform
