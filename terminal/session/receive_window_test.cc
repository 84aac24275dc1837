#include "terminal/session/receive_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

#include "fakes/zol_fixture.h"
#include "platform/key_input.h"
#include "platform/receive_ring.h"
#include "terminal/session/keyboard_dispatch.h"
#include "terminal/session/transmit.h"

namespace zol::terminal {
namespace {

namespace scan = platform::scan;
using config::ScreenRegion;

class ReceiveTest : public ::testing::Test, protected testing::ZolHarness {
 protected:
  ReceiveTest() {
    UseDistinctColours();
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

TEST_F(ReceiveTest, ThePumpMovesEverythingWaitingInOnePass) {
  serial.Receive("xyz");
  ReceivePump(z);
  EXPECT_EQ(Row(1).substr(0, 4), "xyz ");
  EXPECT_EQ(z.ts.LastReceivedChar, 'z');
  EXPECT_FALSE(serial.ReceiveAvailable());
  ReceivePump(z);  // nothing waits: nothing happens
  EXPECT_EQ(Row(1).substr(0, 4), "xyz ");
  EXPECT_EQ(z.ts.ReceiveCursor.Col, 4);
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

TEST_F(ReceiveTest, TheAmtorOverInsideAPassLeavesTheRestForTheTransmitSide) {
  z.ts.Mode = OperatingMode::Amtor;
  z.ts.Tr = TrState::Receive;
  z.ts.LastReceivedChar = ' ';
  serial.Receive("ab+?cd");
  ReceivePump(z);
  EXPECT_EQ(z.ts.Tr, TrState::Transmit);
  EXPECT_EQ(Row(1).substr(0, 6), "ab+?  ");
  EXPECT_EQ(z.ts.LastReceivedChar, '?');
  ASSERT_TRUE(serial.ReceiveAvailable());
  EXPECT_EQ(serial.ReceiveByte(), 'c');  // what follows the over is still in the ring
  EXPECT_EQ(serial.ReceiveByte(), 'd');

  // The "+" ending one pass and the "?" starting the next are an over too.
  z.ts.Tr = TrState::Receive;
  serial.Receive("x+");
  ReceivePump(z);
  EXPECT_EQ(z.ts.Tr, TrState::Receive);
  serial.Receive("?");
  ReceivePump(z);
  EXPECT_EQ(z.ts.Tr, TrState::Transmit);
}

TEST_F(ReceiveTest, ACwBlankInsideAPassLetsTheSpeedReportReadTheRingItself) {
  z.ts.Mode = OperatingMode::Cw;
  z.ts.Tr = TrState::Receive;
  // The TNC answers Ctrl-C R with its report; the text after the blank was
  // already waiting, and the report's reading takes it, as it always has.
  serial.responder = [this](uint8_t b) {
    if (b == 'R') serial.Receive("-xxx25-");
  };
  serial.Receive("ab cd");
  ReceivePump(z);
  EXPECT_EQ(serial.TakeSent(), "\x03R");
  EXPECT_EQ(z.ts.CwRcvSpeedText, "25");
  EXPECT_EQ(Row(1).substr(0, 5), "ab   ");
  EXPECT_EQ(History(0), "ab ");
  EXPECT_FALSE(serial.ReceiveAvailable());
}

// A second terminal with the fixture's configuration: the byte-by-byte way
// (ShowReceivedChar, then the over rule) runs on one, the pump on the other.
struct SecondTerminal : testing::ZolHarness {
  explicit SecondTerminal(const Zol& like) {
    z.cfg = like.cfg;
    z.derived = like.derived;
    z.ts = like.ts;
    z.scrollback = like.scrollback;
    screen.Restore(like.screen.Image());
    screen.SetTextAttr(like.screen.TextAttr());
    screen.GotoXY(like.screen.CursorCol(), like.screen.CursorRow());
  }
};

void ExpectSameTerminal(const Zol& a, const Zol& b) {
  ASSERT_EQ(a.screen.Image(), b.screen.Image());
  EXPECT_EQ(a.screen.CursorCol(), b.screen.CursorCol());
  EXPECT_EQ(a.screen.CursorRow(), b.screen.CursorRow());
  EXPECT_EQ(a.screen.TextAttr(), b.screen.TextAttr());
  EXPECT_EQ(a.ts.ReceiveCursor.Col, b.ts.ReceiveCursor.Col);
  EXPECT_EQ(a.ts.ReceiveCursor.Row, b.ts.ReceiveCursor.Row);
  EXPECT_EQ(a.ts.LastReceivedChar, b.ts.LastReceivedChar);
  ASSERT_EQ(a.scrollback.CurrentIndex(), b.scrollback.CurrentIndex());
  for (int i = 0; i < ScrollBack::kLines; ++i)
    ASSERT_EQ(a.scrollback.Line(i), b.scrollback.Line(i));
}

TEST_F(ReceiveTest, ThePumpShowsAFloodExactlyAsByteByByte) {
  // Text from the air in pieces of every size: words, long runs without a
  // blank, line ends, line feeds, bells, backspaces, NULs, the over "+?" and
  // bytes above 127; the pieces wrap round the ring's end.
  std::mt19937 rng(2024);
  auto random_byte = [&]() -> uint8_t {
    const unsigned r = rng() % 100;
    if (r < 55) return static_cast<uint8_t>('a' + rng() % 26);
    if (r < 70) return ' ';
    if (r < 73) return '\r';
    if (r < 75) return '\n';
    if (r < 80) return r % 2 ? '+' : '?';
    if (r < 82) return static_cast<uint8_t>(std::array<int, 4>{0, 7, 8, 9}[rng() % 4]);
    if (r < 90) return static_cast<uint8_t>(128 + rng() % 128);
    return static_cast<uint8_t>('!' + rng() % 90);
  };
  for (OperatingMode m :
       {OperatingMode::Ascii, OperatingMode::Rtty, OperatingMode::Amtor, OperatingMode::Packet}) {
    SCOPED_TRACE(static_cast<int>(m));
    z.ts.Mode = m;
    z.ts.Tr = m == OperatingMode::Packet ? TrState::Duplex : TrState::Receive;
    ResetScreen(z);
    SecondTerminal one(z);
    int overs = 0, reference_overs = 0;
    for (int piece = 0; piece < 400; ++piece) {
      std::string bytes;
      const size_t size = rng() % 3 == 0 ? 1 + rng() % 8 : 1 + rng() % 3000;
      while (bytes.size() < size) bytes.push_back(static_cast<char>(random_byte()));
      if (rng() % 4 == 0) bytes.insert(rng() % bytes.size(), std::string(100, 'L'));
      bytes.resize(std::min(bytes.size(), platform::ReceiveRing::kCapacity));

      for (char ch : bytes) {
        const uint8_t c = static_cast<uint8_t>(ch);
        ShowReceivedChar(one.z, c);
        if (m == OperatingMode::Amtor && one.z.ts.LastReceivedChar == '+' && c == '?') {
          ++reference_overs;
        }
        one.z.ts.LastReceivedChar = c;
      }
      serial.Receive(bytes);
      while (serial.ReceiveAvailable()) {
        ReceivePump(z);
        if (z.ts.Tr == TrState::Transmit) {
          ++overs;
          z.ts.Tr = TrState::Receive;  // the over seen; go on receiving
        }
      }
      ASSERT_NO_FATAL_FAILURE(ExpectSameTerminal(one.z, z)) << "piece " << piece;
    }
    EXPECT_EQ(overs, reference_overs);
    if (m == OperatingMode::Amtor) {
      EXPECT_GT(overs, 0);
    }
    EXPECT_EQ(screen.TakeBells(), one.screen.TakeBells());
  }
}

// --- The history -----------------------------------------------------------------

TEST_F(ReceiveTest, ReceivedLinesGoIntoTheHistory) {
  z.scrollback.Create();
  for (int i = 1; i <= 40; ++i) Show("line " + std::to_string(i) + "\r\n");
  EXPECT_EQ(z.scrollback.Count(), 41);
  EXPECT_EQ(z.scrollback.Ordinal(40), "line 40");
  EXPECT_EQ(z.scrollback.Ordinal(41), "");
}

}  // namespace
}  // namespace zol::terminal
