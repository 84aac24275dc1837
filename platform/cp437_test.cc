/*
 * Checks the code page 437 tables in both directions, the upper-casing, and the UTF-8 encoder and
 * decoder built around them. The table tests walk the byte range for properties that a wrong entry
 * would break, and compare chosen bytes with known glyphs. The UTF-8 tests sit on the edges of the
 * valid ranges, first for whole texts, then for single sequences, and last through the conversion
 * to the code page.
 */
#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace zol::platform {
namespace {

TEST(Cp437Test, GlyphsOfTheScreenCharacters) {
  struct Case {
    uint8_t byte;
    char32_t glyph;
  };
  const Case cases[] = {
      {0x00, U' '},      {0x01, U'\u263A'}, {0x07, U'\u2022'}, {0x0D, U'\u266A'}, {0x10, U'\u25BA'},
      {0x11, U'\u25C4'}, {0x18, U'\u2191'}, {0x19, U'\u2193'}, {0x1B, U'\u2190'}, {0x1E, U'\u25B2'},
      {0x1F, U'\u25BC'}, {' ', U' '},       {'A', U'A'},       {'~', U'~'},       {0x7F, U'\u2302'},
      {0x80, U'\u00C7'}, {0x82, U'\u00E9'}, {0x9C, U'\u00A3'}, {0xB3, U'\u2502'}, {0xBA, U'\u2551'},
      {0xC4, U'\u2500'}, {0xC9, U'\u2554'}, {0xCD, U'\u2550'}, {0xDB, U'\u2588'}, {0xE1, U'\u00DF'},
      {0xF8, U'\u00B0'}, {0xFE, U'\u25A0'}, {0xFF, U'\u00A0'},
  };
  for (const Case& c : cases) {
    // The cast makes a failure print the number; a uint8_t would be streamed as a character.
    EXPECT_EQ(Cp437ToUnicode(c.byte), c.glyph) << "byte " << int(c.byte);
  }
}

TEST(Cp437Test, NoByteShowsAsAControlCharacter) {
  for (int b = 0; b < 256; ++b) {
    const char32_t g = Cp437ToUnicode(static_cast<uint8_t>(b));
    // Covers the control codes below 20h, 7Fh and 80h-9Fh, which a terminal could obey instead of
    // drawing.
    EXPECT_FALSE(g < 0x20 || (g >= 0x7F && g < 0xA0)) << "byte " << b;
  }
}

TEST(Cp437Test, EveryByteButZeroRoundTrips) {
  std::set<char32_t> seen;
  // Starts at 1 because byte 0 shares the blank with 20h, and the reverse lookup gives 20h for it.
  for (int b = 1; b < 256; ++b) {
    const char32_t g = Cp437ToUnicode(static_cast<uint8_t>(b));
    // Glyphs must differ: the lookup returns the lowest byte for a code point, so a second byte
    // with the same glyph could never be typed.
    EXPECT_TRUE(seen.insert(g).second) << "two bytes share glyph of " << b;
    ASSERT_EQ(UnicodeToCp437(g), std::optional<uint8_t>(b)) << "byte " << b;
  }
}

TEST(Cp437Test, TypedCharactersOutsideTheCodePage) {
  EXPECT_EQ(UnicodeToCp437(U'\u03B2'), std::optional<uint8_t>(0xE1));  // beta
  EXPECT_EQ(UnicodeToCp437(U'\u03BC'), std::optional<uint8_t>(0xE6));  // mu
  EXPECT_EQ(UnicodeToCp437(U'\u20AC'), std::nullopt);                  // euro
  EXPECT_EQ(UnicodeToCp437(U'\u00E3'), std::nullopt);                  // a tilde
  // Lies above the table's last code point, so the search runs off the end; the euro falls between
  // two entries and 0 before the first.
  EXPECT_EQ(UnicodeToCp437(U'\U0001F600'), std::nullopt);
  EXPECT_EQ(UnicodeToCp437(0), std::nullopt);
}

TEST(Cp437Test, UpperCase) {
  // The backquote and the brace are the neighbours of a and z, where an off-by-one in the range
  // test would show.
  const std::pair<uint8_t, uint8_t> cases[] = {
      {'a', 'A'},
      {'z', 'Z'},
      {'A', 'A'},
      {'1', '1'},
      {'{', '{'},
      {'`', '`'},
      {0x87, 0x80},
      {0x81, 0x9A},
      {0x82, 0x90},
      {0x84, 0x8E},
      {0x86, 0x8F},
      {0x91, 0x92},
      {0x94, 0x99},
      {0xA4, 0xA5},
      // Letters without a capital in the code page stay as they are.
      {0x83, 0x83},
      {0x85, 0x85},
      {0x8A, 0x8A},
      {0xA0, 0xA0},
      {0xE1, 0xE1},
      {0x98, 0x98},
      // Capitals and other bytes are left alone.
      {0x80, 0x80},
      {0x9A, 0x9A},
      {0xFE, 0xFE},
      {0x00, 0x00},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(UpperCaseCp437(in), out) << "byte " << int(in);
  EXPECT_EQ(UpperCaseCp437(std::string_view("dl9abc \x82t\xA4")), "DL9ABC \x90T\xA5");
}

TEST(Cp437Test, Utf8Encoding) {
  EXPECT_EQ(Cp437ToUtf8("A\x1B\xC9\xFE"), "A\u2190\u2554\u25A0");
  std::string s;
  // No glyph of the code page needs four bytes, so that branch is called directly: 1F600h splits
  // into 0, 1Fh, 18h and 0, giving F0 9F 98 80.
  AppendUtf8(U'\U0001F600', s);
  EXPECT_EQ(s, "\xF0\x9F\x98\x80");
}

TEST(Cp437Test, Utf8DecodingTakesWellFormedTextOnly) {
  EXPECT_EQ(DecodeUtf8(""), std::u32string());
  EXPECT_EQ(DecodeUtf8("J\xC3\xBCrgen"), U"J\u00FCrgen");
  EXPECT_EQ(DecodeUtf8("\xE2\x82\xAC\xF0\x9F\x98\x80"), U"\u20AC\U0001F600");
  // The highest code point allowed; F4 90 80 80 below is the next one, 110000h, which has a valid
  // lead byte and fails only on its value.
  EXPECT_EQ(DecodeUtf8("\xF4\x8F\xBF\xBF"), U"\U0010FFFF");
  // C0h and FFh are refused as lead bytes, while E0 80 AF is put together first and refused
  // because its value, 2Fh, is under the 800h that three bytes must reach.
  const char* bad[] = {
      "\x80",              // a continuation byte alone
      "J\xFCrgen",         // Latin-1
      "\xC3",              // cut at the end
      "\xE2\x82",          // cut at the end
      "\xC3(",             // a continuation byte missing
      "\xC0\xAF",          // overlong "/"
      "\xE0\x80\xAF",      // overlong "/"
      "\xED\xA0\x80",      // a surrogate
      "\xF4\x90\x80\x80",  // past 10FFFFh
      "\xFF",
  };
  for (const char* b : bad) EXPECT_FALSE(DecodeUtf8(b)) << b;
}

TEST(Cp437Test, Utf8SequencesOneAtATime) {
  struct Case {
    uint8_t lead;
    int length;
  };
  for (const Case c : {Case{'A', 1}, Case{0x7F, 1}, Case{0x80, 0}, Case{0xBF, 0}, Case{0xC0, 0},
                       Case{0xC1, 0}, Case{0xC2, 2}, Case{0xDF, 2}, Case{0xE0, 3}, Case{0xEF, 3},
                       Case{0xF0, 4}, Case{0xF4, 4}, Case{0xF5, 0}, Case{0xFF, 0}}) {
    EXPECT_EQ(Utf8SequenceLength(c.lead), c.length) << int{c.lead};
  }
  EXPECT_EQ(Utf8SequenceValue("\xC3\xA9"), std::optional<char32_t>(U'\u00E9'));
  EXPECT_EQ(Utf8SequenceValue("\xF0\x9F\x98\x80"), std::optional<char32_t>(U'\U0001F600'));
  EXPECT_FALSE(Utf8SequenceValue("\xC3"));          // shorter than its lead says
  EXPECT_FALSE(Utf8SequenceValue("\xC3\xA9\xA9"));  // longer
  EXPECT_FALSE(Utf8SequenceValue("\xE0\x80\xAF"));  // overlong
  EXPECT_FALSE(Utf8SequenceValue("\xED\xB0\x80"));  // a surrogate
  // Has the three bytes that E2h announces, so the length test passes and the check on the second
  // byte must refuse it.
  EXPECT_FALSE(Utf8SequenceValue("\xE2(\xAC"));     // not a continuation byte
}

TEST(Cp437Test, Utf8TextToTheCodePage) {
  // The euro's three bytes become a single question mark, as the replacement is made per
  // character.
  EXPECT_EQ(Utf8ToCp437("\u2554\u2550 J\u00FCrgen \u20AC", '?'), "\xC9\xCD J\x81rgen ?");
  EXPECT_EQ(Utf8ToCp437("", '?'), "");
  // The replacement character does not cover malformed input: the whole text is refused.
  EXPECT_FALSE(Utf8ToCp437("J\xFCrgen", '?'));
}

}  // namespace
}  // namespace zol::platform
