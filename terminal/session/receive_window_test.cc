#include "terminal/session/receive_window.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "fakes/terminal_fixture.h"
#include "platform/key_input.h"
#include "terminal/session/keyboard_dispatch.h"
#include "terminal/session/scroll_back_viewer.h"
#include "terminal/session/transmit.h"

namespace zol::terminal {
namespace {

namespace scan = platform::scan;
using config::ScreenRegion;

class ReceiveTest : public TerminalFixture {
 protected:
  ReceiveTest() {
    z.ts.Mode = OperatingMode::Packet;
    z.ts.Tr = TrState::Duplex;
    ResetScreen(z);
    base_line = z.scrollback.CurrentIndex();
  }
  void Show(std::string_view bytes) {
    for (char c : bytes) ShowReceivedChar(z, static_cast<uint8_t>(c));
  }
  // History line n lines after the one current when the test began.
  std::string History(int n) const { return z.scrollback.Line(base_line + n); }
  std::string Row(int row) const { return screen.RowText(row); }
  static std::string Pad(std::string s) {
    s.resize(80, ' ');
    return s;
  }
  int base_line = 0;
};

// --- Word wrap --------------------------------------------------------------------

TEST_F(ReceiveTest, ALineWithoutBlanksBreaksAfterTheEightiethCharacter) {
  Show(std::string(80, 'A') + "B");
  EXPECT_EQ(Row(1), std::string(80, 'A'));
  EXPECT_EQ(Row(2), Pad("B"));
  EXPECT_EQ(History(0), std::string(80, 'A'));
  EXPECT_EQ(History(1), "B");
  EXPECT_EQ(z.ts.ReceiveCursor.Col, 2);
  EXPECT_EQ(z.ts.ReceiveCursor.Row, 2);
}

TEST_F(ReceiveTest, AShortLastWordMovesToTheNextRowWhole) {
  const std::string head = std::string(70, 'h') + " ";  // the blank is at position 71
  Show(head + "abcdefghi" + "j");
  EXPECT_EQ(Row(1), Pad(head));
  EXPECT_EQ(Row(2), Pad("abcdefghij"));
  EXPECT_EQ(History(0), head);
  EXPECT_EQ(History(1), "abcdefghij");
  EXPECT_EQ(z.ts.ReceiveCursor.Col, 11);
}

TEST_F(ReceiveTest, WrapLimitsAndOtherCharactersAtAFullLine) {
  struct Case {
    std::string line;  // 80 characters
    std::string next;
    std::string row1, row2;  // what the two rows show
  };
  const std::string w10 = "0123456789", w11 = "0123456789x";
  const Case cases[] = {
      // A word of exactly 10 still moves.
      {std::string(69, 'a') + " " + w10, "!", Pad(std::string(69, 'a') + " "), Pad(w10 + "!")},
      // A word of 11 is broken where it is.
      {std::string(68, 'a') + " " + w11, "z", std::string(68, 'a') + " " + w11, Pad("z")},
      // A blank at position 80: no word to move.
      {std::string(79, 'a') + " ", "q", std::string(79, 'a') + " ", Pad("q")},
      // A blank arriving at a full line starts the next row with it.
      {std::string(75, 'a') + " abcd", " ", std::string(75, 'a') + " abcd", Pad(" ")},
      // "{" is outside "!" to "z": the line breaks where it is.
      {std::string(75, 'a') + " abcd", "{", std::string(75, 'a') + " abcd", Pad("{")},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(c.line.size(), 80u);
    ResetScreen(z);
    base_line = z.scrollback.CurrentIndex();
    Show(c.line + c.next);
    EXPECT_EQ(Row(1), c.row1) << c.line << "|" << c.next;
    EXPECT_EQ(Row(2), c.row2) << c.line << "|" << c.next;
    EXPECT_LE(History(0).size(), 80u);
    EXPECT_EQ(History(0) + History(1), c.line + c.next);
  }
}

TEST_F(ReceiveTest, LineEndsAndLineFeeds) {
  Show("ab\r\ncd\nef\r\r");
  EXPECT_EQ(Row(1), Pad("ab"));
  EXPECT_EQ(Row(2), Pad("cdef"));
  EXPECT_EQ(Row(3), Pad(""));
  EXPECT_EQ(History(0), "ab");
  EXPECT_EQ(History(1), "cdef");
  EXPECT_EQ(History(2), "");
  EXPECT_EQ(z.ts.ReceiveCursor.Row, 4);
  // A full line and then CR: the CR ends it, no empty line in between.
  Show(std::string(80, 'x') + "\r" + "y");
  EXPECT_EQ(History(3), std::string(80, 'x'));
  EXPECT_EQ(History(4), "y");
}

TEST_F(ReceiveTest, TheLastRowScrollsTheWindowOnly) {
  for (int i = 0; i < 16; ++i) Show(std::string(1, static_cast<char>('a' + i)) + "\r");
  // 16 line ends from row 1: the window (rows 1-16) scrolled once.
  EXPECT_EQ(Row(1), Pad("b"));
  EXPECT_EQ(Row(15), Pad("p"));
  EXPECT_EQ(Row(16), Pad(""));
  EXPECT_EQ(z.ts.ReceiveCursor.Row, 16);
  EXPECT_EQ(screen.AttrAt(platform::CellIndex(1, 16)), Attr(ScreenRegion::Rcv));
  Show("q");
  EXPECT_EQ(Row(16), Pad("q"));
  EXPECT_EQ(Row(17).substr(0, 1), screen.RowText(17).substr(0, 1));
  EXPECT_EQ(Row(18), Pad(""));  // the transmit window below is untouched
}

TEST_F(ReceiveTest, F4EndsThePartLineAndStartsAtTheTop) {
  Show("one\rtwo");
  keys.Extended(scan::kF4);
  PollKeyboard(z);
  EXPECT_EQ(History(1), "two");
  EXPECT_EQ(z.scrollback.Current(), "");
  EXPECT_EQ(Row(1), Pad(""));
  EXPECT_EQ(Row(2), Pad(""));
  Show("x");
  EXPECT_EQ(Row(1), Pad("x"));
}

// --- Every byte from the air ------------------------------------------------------

// Feeds bytes and checks what must hold after every one: the cursor is inside
// the window, no history line is longer than 80 and the line matches the
// receive column; and at the end nothing below the status row has changed.
void FeedAndCheck(Zol& z, platform::TextScreen& screen, const std::vector<uint8_t>& bytes) {
  const platform::ScreenImage before = screen.Image();
  for (uint8_t b : bytes) {
    ShowReceivedChar(z, b);
    const ScreenPos rc = z.ts.ReceiveCursor;
    ASSERT_GE(rc.Row, 1);
    ASSERT_LE(rc.Row, 16);
    ASSERT_GE(rc.Col, 1);
    ASSERT_LE(rc.Col, 81);
    ASSERT_LE(z.scrollback.Current().size(), 80u);
    ASSERT_EQ(static_cast<int>(z.scrollback.Current().size()), rc.Col - 1) << int{b};
    if (b != 0) {
      ASSERT_TRUE(screen.CursorRow() >= 1 && screen.CursorRow() <= 16);
    }
  }
  for (int cell = platform::CellIndex(1, 18); cell < platform::kScreenCells; ++cell) {
    ASSERT_EQ(screen.CharAt(cell), before[2 * cell]) << cell;
    ASSERT_EQ(screen.AttrAt(cell), before[2 * cell + 1]) << cell;
  }
}

TEST_F(ReceiveTest, EveryByteInEveryModeKeepsTheWindowAndHistorySound) {
  std::mt19937 rng(12345);
  for (OperatingMode m : {OperatingMode::Ascii, OperatingMode::Rtty, OperatingMode::Amtor,
                          OperatingMode::Packet, OperatingMode::Cw}) {
    SCOPED_TRACE(static_cast<int>(m));
    z.ts.Mode = m;
    ResetScreen(z);
    std::vector<uint8_t> bytes;
    for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<uint8_t>(b));  // each byte once
    for (int b = 0; b < 256; ++b) bytes.insert(bytes.end(), 90, static_cast<uint8_t>(b));
    for (int i = 0; i < 20000; ++i) bytes.push_back(static_cast<uint8_t>(rng()));
    FeedAndCheck(z, screen, bytes);
  }
}

TEST_F(ReceiveTest, ControlCharactersShowAsGlyphsOrActAndTheHistoryKeepsThemAll) {
  std::string all;
  for (int b = 1; b < 256; ++b) {
    if (b != 10 && b != 13) all.push_back(static_cast<char>(b));
  }
  const int bells_before = Bells();
  Show(all.substr(0, 79));               // bytes 1-81 without LF and CR: one row of 79
  EXPECT_EQ(Bells() - bells_before, 1);  // the BEL rang once
  for (int i = 0; i < 79; ++i) {
    const uint8_t b = static_cast<uint8_t>(all[i]);
    const uint8_t shown = screen.CharAt(i);
    if (b == 7 || b == 8) {
      EXPECT_EQ(shown, ' ') << int{b};
    } else {
      EXPECT_EQ(shown, b) << int{b};  // its code-page-437 glyph
    }
  }
  EXPECT_EQ(History(0), all.substr(0, 79));

  // A backspace moves the screen cursor back one column; the next character
  // still goes to the next column, so screen and history stay in step.
  Show("\rab\b");
  EXPECT_EQ(screen.CursorCol(), 2);  // back on the "b"
  EXPECT_EQ(z.ts.ReceiveCursor.Col, 4);
  Show("c");
  EXPECT_EQ(Row(2).substr(0, 4), "ab c");
  EXPECT_EQ(History(1), "ab\bc");

  // A bell inside a word moved by the wrap does not ring again.
  Show("\r" + std::string(74, 'w') +
       " ab\x07"
       "cd" +
       "e");
  EXPECT_EQ(Bells() - bells_before, 2);
  EXPECT_EQ(Row(4).substr(0, 6), "ab cde");
}

// --- The receive pump ---------------------------------------------------------------

TEST_F(ReceiveTest, ThePumpMovesOneCharacterPerCall) {
  serial.Receive("xyz");
  ReceivePump(z);
  EXPECT_EQ(Row(1).substr(0, 3), "x  ");
  ReceivePump(z);
  ReceivePump(z);
  ReceivePump(z);  // nothing waits: nothing happens
  EXPECT_EQ(Row(1).substr(0, 4), "xyz ");
  EXPECT_EQ(z.ts.LastReceivedChar, 'z');
}

TEST_F(ReceiveTest, AmtorOverNeedsThePlusRightBeforeTheQuestionMark) {
  z.ts.Mode = OperatingMode::Amtor;
  z.ts.Tr = TrState::Receive;
  const std::vector<std::pair<std::string, bool>> cases = {
      {"+?", true}, {"+x?", false}, {"?+", false}, {"++?", true}, {std::string("+\0?", 3), false}};
  for (const auto& [text, hands_over] : cases) {
    z.ts.Tr = TrState::Receive;
    z.ts.LastReceivedChar = ' ';
    serial.Receive(text);
    while (serial.ReceiveAvailable()) ReceivePump(z);
    EXPECT_EQ(z.ts.Tr == TrState::Transmit, hands_over) << text;
  }
}

// --- The scroll-back -----------------------------------------------------------------

class ScrollBackViewTest : public ReceiveTest {
 protected:
  // Lines "L1" ... "Ln", with line n as the current (unfinished) line.
  void FillHistory(int n) {
    z.scrollback.Create();
    for (int i = 1; i <= n; ++i) {
      for (char c : "L" + std::to_string(i)) AppendToHistory(z, static_cast<uint8_t>(c));
      if (i < n) AppendToHistory(z, 13);
    }
  }
  // Runs the viewer over keys and returns the first and last line shown (0 when
  // a row is empty) after each key, as the viewer drew them. The viewer's key
  // wait sleeps in steps of a second, so the keys come a second apart and the
  // screen is looked at between them.
  std::vector<std::pair<int, int>> View(const std::vector<uint8_t>& scans) {
    std::vector<std::pair<int, int>> pages;
    const int64_t t0 = clock.MonotonicMs();
    int64_t at = t0 + 500;
    for (uint8_t sc : scans) {
      clock.At(at, [this, sc] { keys.Extended(sc); });
      clock.At(at + 750, [this, &pages] { pages.push_back(Shown()); });
      at += 1000;
    }
    clock.At(at, [this] { keys.Key(27); });
    ViewScrollBack(z);
    return pages;
  }
  std::pair<int, int> Shown() const {
    auto number = [this](int row) {
      const std::string r = screen.RowText(row);
      return r[0] == 'L' ? std::stoi(r.substr(1)) : 0;
    };
    int last = 0;
    for (int row = 1; row <= 16; ++row) {
      if (number(row) != 0) last = number(row);
    }
    return {number(1), last};
  }
};

TEST_F(ScrollBackViewTest, AShortHistoryShowsWholeWhateverTheKey) {
  FillHistory(5);
  const auto pages =
      View({scan::kPgUp, scan::kPgDn, scan::kHome, scan::kEnd, scan::kUp, scan::kDown});
  for (const auto& p : pages) EXPECT_EQ(p, (std::pair<int, int>{1, 5}));
}

TEST_F(ScrollBackViewTest, PagingAndScrollingThroughAHundredLines) {
  FillHistory(100);
  const auto pages = View({scan::kEnd, scan::kUp, scan::kPgDn, scan::kDown, scan::kDown,
                           scan::kPgUp, scan::kHome, scan::kDown, scan::kUp, scan::kPgUp,
                           scan::kPgUp, scan::kPgUp, scan::kPgUp, scan::kPgUp, scan::kPgUp});
  const std::vector<std::pair<int, int>> want = {
      {85, 100},            // End: the last full page
      {85, 100},            // Up at the last line: nothing
      {69, 84},             // PgDn: older
      {68, 83},             // Down: one older line at the top
      {67, 82},  {83, 98},  // PgUp: newer
      {1, 16},              // Home
      {1, 16},              // Down at the top: nothing
      {2, 17},              // Up: one newer line at the bottom
      {18, 33},  {34, 49}, {50, 65},
      {66, 81},  {82, 97}, {85, 100},  // PgUp stops at the last full page
  };
  EXPECT_EQ(pages, want);
}

TEST_F(ScrollBackViewTest, TheViewerShowsItsHelpAndPutsTheScreenBackExactly) {
  FillHistory(30);
  screen.SetCell(platform::CellIndex(5, 20), 'Q', 0x1E);
  screen.GotoXY(7, 19);
  const platform::ScreenImage before = screen.Image();
  std::string status;
  clock.At(5, [&] { status = screen.RowText(17); });
  clock.At(10, [this] {
    keys.Type("a");  // ordinary keys are ignored by the viewer
    keys.Extended(scan::kEnd);
  });
  clock.At(20, [this] { keys.Key(27); });
  ViewScrollBack(z);
  EXPECT_EQ(status, std::string(" HOME start  END end  PGUP  PGDWN  ") + '\x18' + " Scroll Up  " +
                        '\x19' + " Scroll Dwn  F find  ESC return");
  EXPECT_EQ(screen.Image(), before);
  EXPECT_EQ(screen.CursorCol(), 7);
  EXPECT_EQ(screen.CursorRow(), 19);
  EXPECT_TRUE(z.typeahead.Empty());
}

TEST_F(ScrollBackViewTest, AfterTheHistoryWrapsTheViewerCoversTheLast1000Lines) {
  FillHistory(1003);  // lines 1001-1003 overwrote lines 1-3
  EXPECT_EQ(z.scrollback.Count(), 1000);
  EXPECT_EQ(z.scrollback.Ordinal(1), "L4");
  EXPECT_EQ(z.scrollback.Ordinal(1000), "L1003");
  const auto pages = View({scan::kHome, scan::kEnd});
  EXPECT_EQ(pages[0], (std::pair<int, int>{4, 19}));
  EXPECT_EQ(pages[1], (std::pair<int, int>{988, 1003}));
}

TEST_F(ScrollBackViewTest, ReceivedLinesGoIntoTheHistory) {
  z.scrollback.Create();
  for (int i = 1; i <= 40; ++i) Show("line " + std::to_string(i) + "\r\n");
  EXPECT_EQ(z.scrollback.Count(), 41);
  EXPECT_EQ(z.scrollback.Ordinal(40), "line 40");
  EXPECT_EQ(z.scrollback.Ordinal(41), "");
}

}  // namespace
}  // namespace zol::terminal
