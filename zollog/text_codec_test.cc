/*
 * Checks both conversions against tables of literal bytes, including the exact wording of the
 * notes, so a reworded message fails here as well. The outbound test adds a sweep over all byte
 * values, which reaches table entries that the examples do not name.
 */
#include "zollog/text_codec.h"

#include <gtest/gtest.h>

#include <string>

namespace zol::zollog {
namespace {

TEST(TextCodecTest, Cp437ToAscii) {
  struct Case {
    std::string cp437, ascii;
  };
  // Some literals are split because a hex escape swallows every hex digit after it: "\xE1e" would
  // be one escape, not sharp s and an e. The case with an embedded zero byte passes its length, 5,
  // since the text would otherwise end at that byte.
  const Case cases[] = {
      {"W1AW", "W1AW"},
      {"J\x81rgen", "Jurgen"},  // u-umlaut
      {"Stra\xE1"
       "e",
       "Strasse"},  // sharp s
      {"\x8E\x99\x9A \x84\x94\x81", "AOU aou"},
      {"Fran\x87ois", "Francois"},
      {"\x92ro \x91", "AEro ae"},
      {"Pe\xA4"
       "a",
       "Pena"},
      {"73 \xF8 \xAE\xAF \xAB", "73 o <<>> 1/2"},
      {"\xC9\xCD\xBB", "+=+"},
      {std::string("a\x01"
                   "b\0c",
                   5),
       "a?b c"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(AsciiOf(c.cp437), c.ascii) << c.ascii;
  // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would
  // never end.
  for (int b = 0; b < 256; ++b) {
    for (char ch : AsciiOf(std::string(1, static_cast<char>(b)))) {
      EXPECT_TRUE(ch >= 0x20 && ch < 0x7F) << "byte " << b;
    }
  }
}

TEST(TextCodecTest, AdifTextToCp437) {
  struct Case {
    std::string value;
    bool intl;
    std::string cp437;
    std::string note;
    bool lossless;
  };
  // Replacements are counted by character, not by byte: the six bytes of the two-character case
  // give two question marks and a count of 2. The control-character cases stay lossless.
  const Case cases[] = {
      {"Bob", false, "Bob", "", true},
      {"J\xC3\xBCrgen", false, "J\x81rgen", "is not ASCII: read as UTF-8", true},
      {"J\xC3\xBCrgen", true, "J\x81rgen", "", true},
      {"J\xFCrgen", false, "J\x81rgen", "is not ASCII: read as Latin-1", true},
      {"J\xFCrgen", true, "J\x81rgen", "is not ASCII: read as Latin-1", true},
      {"\xC5\x81ukasz", false, "?ukasz",
       "is not ASCII: read as UTF-8, 1 character outside code page 437 stored as ?", false},
      {"\xE6\x9D\xB1\xE4\xBA\xAC", true, "??", "2 characters outside code page 437 stored as ?",
       false},
      {"a\tb\r\n", false, "a b  ", "holds control characters: stored as blanks", true},
      {"caf\xC3\xA9\n", true, "caf\x82 ", "control characters stored as blanks", true},
  };
  for (const Case& c : cases) {
    const DecodedText d = Cp437OfAdif(c.value, c.intl);
    EXPECT_EQ(d.cp437, c.cp437) << c.value;
    EXPECT_EQ(d.note, c.note) << c.value;
    EXPECT_EQ(d.lossless, c.lossless) << c.value;
  }
}

}  // namespace
}  // namespace zol::zollog
