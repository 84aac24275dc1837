/*
 * Runs the line reader against scripted keys and checks the returned text, the echoed cells and
 * the cursor. Keys are queued before each call, because the reader returns only after an Enter;
 * every script therefore ends in "\r".
 */
#include "terminal/core/line_input.h"

#include <gtest/gtest.h>

#include <string>

#include "fakes/zol_fixture.h"

namespace zol::terminal {
namespace {

class LineInputTest : public ::testing::Test, protected testing::ZolHarness {};

TEST_F(LineInputTest, EditingKeys) {
  // The script with extended keys passes its length of 8 explicitly, since the string would
  // otherwise end at the NUL that introduces the extended key.
  struct Case {
    const char* name;
    std::string keys;
    std::string line;
    std::string shown;  // columns 10-19 of row 3 afterwards
  } cases[] = {
      {"plain", "w1aw\r", "w1aw", "w1aw      "},
      {"backspace takes back the last character", "w1ax\bw\r", "w1aw", "w1aw      "},
      {"backspace on an empty line does nothing", "\b\bab\r", "ab", "ab        "},
      {"Esc clears what was typed",
       "abc\x1b"
       "de\r",
       "de", "de        "},
      {"extended keys and control keys are ignored",
       std::string("a\0\x48"
                   "b\x09\x7f"
                   "c\r",
                   8),
       "abc", "abc       "},
      {"at most the given length", "123456\r", "1234", "1234      "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Blanks the row so that the echo of the case before cannot pass for this one's.
    for (int col = 1; col <= 80; ++col) screen.SetCell(platform::CellIndex(col, 3), ' ', 0x07);
    screen.GotoXY(10, 3);
    keys.Type(c.keys);
    EXPECT_EQ(ReadLine(z, 4), c.line);
    EXPECT_EQ(RowFrom(3, 10, 10), c.shown);
    EXPECT_EQ(screen.CursorCol(), 10 + static_cast<int>(c.line.size()));
    // Nothing may be left over: an unread scan code or a key after an early return would reach the
    // next case.
    EXPECT_EQ(keys.Pending(), 0u);
  }
}

TEST_F(LineInputTest, AnOfferedLineIsTakenEditedOrReplaced) {
  struct Case {
    const char* name;
    std::string offered, keys;
    std::string line;
    std::string shown;  // columns 10-19 of row 3 afterwards
  } cases[] = {
      {"Enter takes it", "qso", "\r", "qso", "qso       "},
      {"the first printable key replaces it", "capture", "ab\r", "ab", "ab        "},
      {"Backspace edits it, and then keys add to it", "abcd", "\b\bxy\r", "abxy", "abxy      "},
      {"an extended key first leaves it to edit", "qso", std::string("\0\x4b", 2) + "s\r", "qsos",
       "qsos      "},
      {"Esc clears it", "qso", "\x1b\r", "", "          "},
      {"no longer than the line may be", "0123456789", "\r", "012345", "012345    "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int col = 1; col <= 80; ++col) screen.SetCell(platform::CellIndex(col, 3), ' ', 0x07);
    screen.GotoXY(10, 3);
    keys.Type(c.keys);
    // With a limit of 6, the ten offered digits are cut to "012345" before they are shown or
    // returned.
    EXPECT_EQ(ReadLine(z, 6, c.offered), c.line);
    EXPECT_EQ(RowFrom(3, 10, 10), c.shown);
    EXPECT_EQ(keys.Pending(), 0u);
  }
}

TEST_F(LineInputTest, TheLineEndsAtTheRightEdgeWithoutWrappingOrScrolling) {
  // A marker at the start of the row above: if the screen scrolled, it would move up and the check
  // below would miss it.
  screen.SetCell(platform::CellIndex(1, 24), 'K', 0x07);
  screen.GotoXY(77, 25);
  keys.Type("abcdef\r");
  // Columns 77 to 80 hold four characters, so 'e' and 'f' are dropped although the limit is 255.
  // The cursor then stays on column 80, as there is no column 81.
  EXPECT_EQ(ReadLine(z, 255), "abcd");
  EXPECT_EQ(RowFrom(25, 77, 4), "abcd");
  EXPECT_EQ(screen.CharAt(platform::CellIndex(1, 24)), 'K');
  EXPECT_EQ(screen.CursorRow(), 25);
  EXPECT_EQ(screen.CursorCol(), 80);
}

}  // namespace
}  // namespace zol::terminal
