/*
 * Runs the help screens through the key dispatch on a fake clock, keyboard and screen. The fixture
 * draws a known terminal and keeps its image; the modal tests schedule a snapshot and the
 * answering keys on the clock, type the opening key and call PollKeyboard, which comes back once
 * the screen has closed. The snapshot is then compared with the expected page or box, and the
 * screen with the kept image.
 */
#include "terminal/session/help_screens.h"

#include <gtest/gtest.h>

#include <string>

#include "fakes/zol_fixture.h"
#include "platform/key_input.h"
#include "terminal/session/keyboard_dispatch.h"
#include "terminal/session/receive_window.h"
#include "terminal/session/transmit.h"

namespace zol::terminal {
namespace {

namespace scan = platform::scan;
using config::ScreenRegion;

class HelpTest : public ::testing::Test, protected testing::ZolHarness {
 protected:
  HelpTest() {
    UseDistinctColours();
    // Three recognisable pages in the Help attribute.
    for (int p = 0; p < 3; ++p) {
      auto& page = z.images.HelpPage[p];
      for (int cell = 0; cell < platform::kScreenCells; ++cell) {
        page[2 * cell] = static_cast<uint8_t>('1' + p);
        page[2 * cell + 1] = Attr(ScreenRegion::Help);
      }
    }
    z.ts.Mode = OperatingMode::Ascii;
    z.ts.Tr = TrState::Receive;
    ResetScreen(z);
    serial.Receive("text on the screen\r");
    // The text is 18 characters and a carriage return, 19 bytes in all, so the loop takes exactly
    // what was queued.
    for (int i = 0; i < 19; ++i) ShowReceivedChar(z, serial.ReceiveByte());
    // Taken last: the modal tests expect this exact image once their screen has closed.
    terminal = screen.Image();
  }
  // The page or box as shown 500 ms into its key wait (keys come at 1500 ms).
  void KeysLater(std::string_view text) {
    // The snapshot must come before the keys, while the page still waits. KeysLater has to be
    // called ahead of PollKeyboard, which holds on until the keys arrive.
    clock.After(500, [this] { seen = screen.Image(); });
    clock.After(1500, [this, s = std::string(text)] { keys.Type(s); });
  }
  platform::ScreenImage terminal{};
  platform::ScreenImage seen{};
};

TEST_F(HelpTest, KeyHelpLinePerMode) {
  struct Case {
    OperatingMode mode;
    const char* line;  // all 79 characters
  };
  const char* const ascii_rtty =
      " ^P pause                    <<< F1 for Help >>>                        ^T T/R ";
  for (const Case& c :
       {Case{OperatingMode::Cw,
             " ^P pause   AS %    AR +     <<< F1 for Help >>>    BT =   SK #   KN (  ^T T/R "},
        Case{OperatingMode::Ascii, ascii_rtty}, Case{OperatingMode::Rtty, ascii_rtty},
        Case{OperatingMode::Amtor,
             " ALT <K> call station   <L> listen mode   <A> A/B mode  <B> FEC mode B  ^T T/R "},
        Case{OperatingMode::Packet,
             " ALT <D>is<K>onnect  <L>calllist  <H>f <V>hf  <I>id  <Z>cmd  <X>exit  <F1> help"}}) {
    z.ts.Mode = c.mode;
    z.cfg.AuxLine = 10;  // row 25 whatever the aux row
    // A stray x with attribute 0 in column 80 shows that the row is cleared to its end, beyond the
    // 79 characters of the text.
    screen.SetCell(platform::CellIndex(80, 25), 'x', 0);
    ShowKeyHelpLine(z);
    const std::string row = screen.RowText(25);
    EXPECT_EQ(row.substr(0, 79), c.line);
    EXPECT_EQ(row[79], ' ');
    for (int col = 1; col <= 80; ++col) {
      EXPECT_EQ(AttrAt(col, 25), Attr(ScreenRegion::Aux)) << col;
    }
  }
}

TEST_F(HelpTest, PageOneLeavesItsKeyToTheTerminal) {
  KeysLater("a");
  keys.Extended(scan::kF1);
  PollKeyboard(z);
  EXPECT_EQ(seen, z.images.HelpPage[0]);
  EXPECT_EQ(screen.Image(), terminal);
  EXPECT_TRUE(z.typeahead.Empty());
  PollKeyboard(z);  // the next poll types the "a"
  EXPECT_EQ(z.typeahead.Count(), 1);
  EXPECT_EQ(CharAt(1, 18), 'a');
}

TEST_F(HelpTest, PagesTwoAndThreeSwallowTheirKeys) {
  // The numbers index HelpPage from 0: Alt-Q shows element 1, which is page 2, and Alt-R element
  // 2, page 3.
  for (const auto& [sc, page] : {std::pair{scan::kAltQ, 1}, std::pair{scan::kAltR, 2}}) {
    KeysLater("abc");
    keys.Extended(sc);
    PollKeyboard(z);
    EXPECT_EQ(seen, z.images.HelpPage[page]);
    EXPECT_EQ(screen.Image(), terminal);
    // A second poll would type a letter left over from "abc"; the type-ahead buffer staying empty
    // shows that all three were swallowed.
    PollKeyboard(z);
    EXPECT_TRUE(z.typeahead.Empty());
    EXPECT_FALSE(z.ts.Paused);
    EXPECT_EQ(keys.Pending(), 0u);
  }
}

TEST_F(HelpTest, ExitIsAskedAndOnlyYOrNAnswers) {
  // Alt-2 is the byte 0 and the scan code 121, which is "y": no answer.
  clock.After(500, [this] { seen = screen.Image(); });
  clock.After(1500, [this] {
    keys.Type("x");
    keys.Extended(scan::kAlt1 + 1);
  });
  clock.After(3500, [this] { keys.Type("n"); });
  keys.Extended(scan::kAltX);
  PollKeyboard(z);
  EXPECT_FALSE(z.ts.ExitRequested);
  EXPECT_EQ(screen.Image(), terminal);
  EXPECT_GE(clock.MonotonicMs(), 3500);  // the box stayed until "n"
  platform::TextScreen box;
  box.Restore(seen);
  // The box is 24 columns wide, 6 to 29, and substr counts from 0, hence 5. The question fills 20
  // of them and 4 blanks follow.
  EXPECT_EQ(box.RowText(7).substr(5, 24), "Exit to DOS <Y/N> ..    ");
  EXPECT_EQ(box.RowText(6).substr(5, 24), std::string(24, ' '));
  EXPECT_EQ(box.AttrAt(platform::CellIndex(6, 6)), Attr(ScreenRegion::Prompt));
  EXPECT_EQ(box.AttrAt(platform::CellIndex(29, 8)), Attr(ScreenRegion::Prompt));
  EXPECT_EQ(box.RowText(7).substr(0, 5), "     ");
  EXPECT_EQ(box.CharAt(platform::CellIndex(30, 7)), screen.CharAt(platform::CellIndex(30, 7)));

  for (const char* yes : {"Y", "y"}) {
    // Cleared for each round, otherwise the flag set by Y would let the y round pass unproved.
    z.ts.ExitRequested = false;
    KeysLater(yes);
    keys.Extended(scan::kAltX);
    PollKeyboard(z);
    EXPECT_TRUE(z.ts.ExitRequested);
    EXPECT_EQ(screen.Image(), terminal);
  }
}

TEST_F(HelpTest, AfterChoosingPacketRowTwentyFiveShowsThePacketLine) {
  z.ts.Mode = OperatingMode::Packet;  // as the mode menu leaves it
  z.ts.Tr = TrState::Duplex;
  ResetScreen(z);
  EXPECT_EQ(screen.RowText(25).substr(0, 79),
            " ALT <D>is<K>onnect  <L>calllist  <H>f <V>hf  <I>id  <Z>cmd  <X>exit  <F1> help");
}

}  // namespace
}  // namespace zol::terminal
