/*
 * Checks what the status and auxiliary rows show for a given terminal state, and what the setting
 * keys send to the TNC and change in that state. The painting tests set fields of z.ts, repaint
 * and compare a whole 80-column row with one built by Row, so stray text in a gap fails too. The
 * key tests call a setting function against the fake TNC and compare its bytes, the state and the
 * start of the repainted row. Prompts block until they are answered, so their keys are queued
 * beforehand or typed from a clock callback, which can also look at the screen while the prompt
 * stands.
 */
#include "terminal/tnc/status_line.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "fakes/fake_tnc.h"
#include "fakes/zol_fixture.h"
#include "terminal/tnc/modes.h"

namespace zol::terminal {
namespace {

// The fake clock starts on 20 December 2026 at 12:00.
constexpr const char* kClock = " 12/20/26 12:00";

// An 80-column row of blanks with texts put at their columns.
class Row {
 public:
  // Columns count from 1, so column 66 is index 65. Later texts overwrite earlier ones, as the
  // painter's do, which lets a case list the fields in painting order. Text running past column 80
  // makes the string longer, and the resize cuts it back. A column outside 1-81 makes replace
  // throw.
  Row& At(int col, const std::string& text) {
    row_.replace(static_cast<size_t>(col - 1), text.size(), text);
    row_.resize(80);
    return *this;
  }
  std::string Text() const { return row_; }

 private:
  std::string row_ = std::string(80, ' ');
};

class StatusLineTest : public ::testing::Test, protected testing::ZolHarness {
 protected:
  StatusLineTest() {
    AsAfterStartUp();
    tnc.cw_report = "-CW 20-";
  }
  // The row number is read from the configuration at each call, so a test that moves the line
  // still reads the right row.
  std::string StatusRow() const { return screen.RowText(z.cfg.StatusLine); }
  std::string AuxRow() const { return screen.RowText(z.cfg.AuxLine); }

  testing::FakeTnc tnc{serial, clock};
};

TEST_F(StatusLineTest, EveryModeShowsItsFieldsAtTheirColumns) {
  struct Case {
    const char* name;
    // Changes just the fields the case is about, on top of the state after start-up.
    std::function<void(TerminalState&)> set;
    std::string row;
  } cases[] = {
      {"PACKET after start-up", [](TerminalState&) {},
       Row().At(1, "VHF PACKET").At(30, "Call: ").At(66, kClock).Text()},
      {"PACKET on HF with a call",
       [](TerminalState& s) {
         s.Port = PacketPort::Hf;
         s.PacketCall = "W1AW V WIDE";
       },
       Row().At(1, " HF PACKET").At(30, "Call: W1AW V WIDE").At(66, kClock).Text()},
      {"RTTY at the defaults",
       [](TerminalState& s) {
         s.Mode = OperatingMode::Rtty;
         // A case outside packet has to choose Receive or Transmit: for Duplex the painter writes
         // no state text, and the automatic/manual field would move left to column 33.
         s.Tr = TrState::Receive;
       },
       Row()
           .At(1, "RTTY  45 baud,   170 shift ")
           .At(33, " RECEIVE  MAN  T/R ")
           .At(55, " NORMAL ")
           .At(66, kClock)
           .Text()},
      {"RTTY stepped to the ends, transmitting, automatic, inverted",
       [](TerminalState& s) {
         s.Mode = OperatingMode::Rtty;
         s.Tr = TrState::Transmit;
         // Index 8 is the last speed, 300, and shift index 3 is "MODEM", whose five letters just
         // fill the shift field. The text still ends at column 27, clear of the next field.
         s.SpeedIndex = 8;
         s.ShiftIndex = 3;
         s.AutoTR = true;
         s.Invert = true;
       },
       Row()
           .At(1, "RTTY 300 baud, MODEM shift ")
           .At(33, " TRANSMIT AUTO T/R ")
           .At(55, " INVERT ")
           .At(66, kClock)
           .Text()},
      {"ASCII after its set-up",
       [](TerminalState& s) {
         s.Mode = OperatingMode::Ascii;
         s.Tr = TrState::Receive;
         s.SpeedIndex = 5;
       },
       Row()
           .At(1, "ASCII 110 baud,   170 shift ")
           .At(33, " RECEIVE  MAN  T/R ")
           .At(55, " NORMAL ")
           .At(66, kClock)
           .Text()},
      {"CW at 5 with no report yet",
       [](TerminalState& s) {
         s.Mode = OperatingMode::Cw;
         s.Tr = TrState::Receive;
         s.CwXmtSpeedText = "5";
         // An empty report is right-aligned to two blanks at columns 16-17, so "rcv" keeps its
         // place.
         s.CwRcvSpeedText = "";
       },
       Row().At(1, "CW    5 xmt,      rcv ").At(33, " RECEIVE  MAN  T/R ").At(66, kClock).Text()},
      {"CW with both speeds",
       [](TerminalState& s) {
         s.Mode = OperatingMode::Cw;
         s.Tr = TrState::Transmit;
         s.CwXmtSpeedText = "80";
         s.CwRcvSpeedText = "18";
       },
       Row().At(1, "CW   80 xmt,   18 rcv ").At(33, " TRANSMIT MAN  T/R ").At(66, kClock).Text()},
      {"AMTOR standby",
       [](TerminalState& s) {
         s.Mode = OperatingMode::Amtor;
         s.Tr = TrState::Receive;
         s.Amtor = AmtorState::Standby;
       },
       Row()
           .At(1, "AMTOR t/r mode B, rcv mode A")
           .At(33, " RECEIVE  MAN  T/R ")
           .At(66, kClock)
           .Text()},
      {"AMTOR FEC",
       [](TerminalState& s) {
         s.Mode = OperatingMode::Amtor;
         s.Tr = TrState::Receive;
         s.Amtor = AmtorState::Fec;
       },
       Row().At(1, "AMTOR FEC mode B").At(33, " RECEIVE  MAN  T/R ").At(66, kClock).Text()},
      {"AMTOR calling with a long call: the later fields are written over it",
       [](TerminalState& s) {
         s.Mode = OperatingMode::Amtor;
         s.Tr = TrState::Transmit;
         s.Amtor = AmtorState::Calling;
         // The call has 36 characters and starts at column 15, so it would reach column 50. The
         // transmit/receive and automatic/manual fields cover columns 33-51, which leaves the
         // first 18 characters, A to R, in view.
         s.Selcall = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
       },
       Row()
           .At(1, "AMTOR call to ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789")
           .At(33, " TRANSMIT MAN  T/R ")
           .At(66, kClock)
           .Text()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AsAfterStartUp();
    // Keeps the call of an earlier case out of the "Call: " field.
    z.ts.PacketCall.clear();
    c.set(z.ts);
    RepaintStatusLine(z);
    EXPECT_EQ(StatusRow(), c.row);
  }
}

TEST_F(StatusLineTest, RowsTakeTheirRegionColoursAndTheCursorGoesBackToTheReceiveCursor) {
  // The first number goes into the high four bits of the attribute: 2 * 16 + 14 is 46 for the
  // status row, and 1 * 16 + 11 is 27 for the auxiliary row.
  z.cfg.Of(config::ScreenRegion::Status) = {2, 14};
  z.cfg.Of(config::ScreenRegion::Aux) = {1, 11};
  z.ts.ReceiveCursor = {7, 5};
  RepaintStatusLine(z);
  // Cells without text count as well, because clearing the row must already use the region's
  // colours.
  for (int col : {1, 40, 80}) {
    EXPECT_EQ(screen.AttrAt(platform::CellIndex(col, z.cfg.StatusLine)), 2 * 16 + 14);
    EXPECT_EQ(screen.AttrAt(platform::CellIndex(col, z.cfg.AuxLine)), 1 * 16 + 11);
  }
  EXPECT_EQ(screen.CursorCol(), 7);
  EXPECT_EQ(screen.CursorRow(), 5);
  EXPECT_EQ(screen.TextAttr(), 1 * 16 + 11);  // the Aux colours, painted last
}

// The file name is right-aligned in 14 columns after "Msgs:", so the 8 characters of "MESSAGE."
// get 6 blanks before them. A longer name is not cut: the one of 22 characters runs on to column
// 27.
TEST_F(StatusLineTest, AuxLineShowsTheMessageFileAndCapture) {
  struct Case {
    std::string file;
    bool capture;
    std::string row;
  } cases[] = {
      {"MESSAGE.", false, Row().At(1, "Msgs:      MESSAGE.").Text()},
      {"MESSAGE.", true, Row().At(1, "Msgs:      MESSAGE.").At(70, "CAPTURE ON").Text()},
      {"", false, Row().At(1, "Msgs:              ").Text()},
      {"A-RATHER-LONG-NAME.TXT", false, Row().At(1, "Msgs:A-RATHER-LONG-NAME.TXT").Text()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    z.message_file = c.file;
    z.ts.CaptureOn = c.capture;
    RepaintStatusLine(z);
    EXPECT_EQ(AuxRow(), c.row);
  }
}

TEST_F(StatusLineTest, TheClockFieldOnTheBottomRowDoesNotScrollTheScreen) {
  z.cfg.StatusLine = 25;
  z.cfg.AuxLine = 1;
  // The clock field ends in column 80 of row 25, the last cell of the screen, where ordinary
  // terminal output would scroll. With the auxiliary line on row 1 nothing else paints row 24, so
  // the K goes missing only if the screen moved.
  screen.SetCell(platform::CellIndex(1, 24), 'K', 0x07);
  RepaintStatusLine(z);
  EXPECT_EQ(screen.CharAt(platform::CellIndex(1, 24)), 'K');
  EXPECT_EQ(screen.RowText(25).substr(65), kClock);
}

TEST_F(StatusLineTest, ClockAndSpeedFieldsPaintOnlyThemselves) {
  z.ts.Mode = OperatingMode::Cw;
  z.ts.Tr = TrState::Receive;
  z.ts.CwXmtSpeedText = "25";
  RepaintStatusLine(z);
  // Going from two digits to one shows that the field is padded: without the leading blank the old
  // 2 would stay and read "29".
  z.ts.CwXmtSpeedText = "9";
  z.ts.CwRcvSpeedText = "17";
  PaintCwXmtSpeed(z);
  PaintCwRcvSpeed(z);
  // 61 seconds take the clock from 12:00 to 12:01.
  clock.Advance(61000);
  PaintClockField(z);
  EXPECT_EQ(StatusRow(), Row()
                             .At(1, "CW    9 xmt,   17 rcv ")
                             .At(33, " RECEIVE  MAN  T/R ")
                             .At(66, " 12/20/26 12:01")
                             .Text());
}

TEST_F(StatusLineTest, StepSpeedWrapsPerModeAndSetsTheTnc) {
  struct Case {
    OperatingMode mode;
    // Both modes wrap after index 8, but to different places: RTTY to 0 (45 baud), ASCII to 5 (110
    // baud), its lowest speed.
    int from, to;
    std::string sent;
    std::string shown;
  } cases[] = {
      {OperatingMode::Rtty, 0, 1,
       "\x03X"
       "RB 50\r"
       "R\r",
       "RTTY  50 baud"},
      {OperatingMode::Rtty, 8, 0,
       "\x03X"
       "RB 45\r"
       "R\r",
       "RTTY  45 baud"},
      {OperatingMode::Ascii, 5, 6,
       "\x03X"
       "ASCB 150\r"
       "A\r",
       "ASCII 150 baud"},
      {OperatingMode::Ascii, 8, 5,
       "\x03X"
       "ASCB 110\r"
       "A\r",
       "ASCII 110 baud"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sent);
    z.ts.Mode = c.mode;
    z.ts.SpeedIndex = static_cast<int16_t>(c.from);
    z.ts.Tr = TrState::Transmit;
    // Starts out keyed, so that the change to receiving and not keyed can be seen.
    z.ts.TxKeyed = true;
    tnc.ClearLog();
    StepSpeed(z);
    EXPECT_EQ(z.ts.SpeedIndex, c.to);
    EXPECT_EQ(tnc.Sent(), c.sent);
    EXPECT_EQ(z.ts.Tr, TrState::Receive);
    // The TNC came back receiving: the next sending must key it again.
    EXPECT_FALSE(z.ts.TxKeyed);
    EXPECT_EQ(RowFrom(z.cfg.StatusLine, 1, c.shown.size()), c.shown);
  }
}

TEST_F(StatusLineTest, StepShiftFollowsTheTncAndRttyKeepsTheSteppedShift) {
  z.ts.Mode = OperatingMode::Rtty;
  z.ts.Tr = TrState::Receive;
  // Three steps lead from index 0 to 3, "MODEM". Since the transmitter is not keyed, no step ends
  // with Ctrl-C "T".
  for (int i = 0; i < 3; ++i) StepShift(z);
  EXPECT_EQ(tnc.Sent(), "\x03R\x03S\x03R\x03S\x03R\x03S");
  EXPECT_EQ(RowFrom(z.cfg.StatusLine, 1, 27), "RTTY  45 baud, MODEM shift ");
  StepShift(z);
  EXPECT_EQ(z.ts.ShiftIndex, 0);
  // After the wrap to 0 this step gives index 1, the 425 that SetUpRtty must send below.
  StepShift(z);
  // Selecting RTTY twice keeps the stepped shift, and always starts at 45 baud.
  for (int i = 0; i < 2; ++i) {
    tnc.ClearLog();
    SetUpRtty(z);
    EXPECT_NE(tnc.Sent().find("SH 425\rRB 45\r"), std::string::npos);
  }
}

TEST_F(StatusLineTest, ShiftAndInvertWhileTransmittingKeyTheTncAgainWithTheTurnOnDelay) {
  z.cfg.XmtTurnOnDelay = 5;
  tnc.cw_report.clear();  // the TNC says nothing to Ctrl-C "R" outside CW
  struct Case {
    const char* name;
    std::function<void(Zol&)> run;
    std::string sent;
  } cases[] = {
      {"shift", StepShift, "\x03R\x03S\x03T"},
      {"invert", ToggleInvert, "\x03R\x03I\x03T"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    z.ts.Mode = OperatingMode::Rtty;
    z.ts.Tr = TrState::Transmit;
    z.ts.TxKeyed = true;
    z.ts.Invert = false;
    tnc.ClearLog();
    const int64_t start = clock.MonotonicMs();
    c.run(z);
    EXPECT_EQ(tnc.Sent(), c.sent);
    // Each of the three Ctrl-C commands takes 50 ms to drain, and the turn-on delay of 5 adds 500
    // ms, 650 ms in all.
    EXPECT_EQ(clock.MonotonicMs() - start, 3 * 50 + 500);
    EXPECT_TRUE(z.ts.TxKeyed);
  }
  EXPECT_TRUE(z.ts.Invert);
  EXPECT_EQ(RowFrom(z.cfg.StatusLine, 55, 8), " INVERT ");
  // Not keyed: no transmit command.
  tnc.ClearLog();
  // Invert is still true from the last case, so this toggle brings back NORMAL.
  z.ts.TxKeyed = false;
  ToggleInvert(z);
  EXPECT_EQ(tnc.Sent(), "\x03R\x03I");
  EXPECT_EQ(RowFrom(z.cfg.StatusLine, 55, 8), " NORMAL ");
}

TEST_F(StatusLineTest, SettingKeysDoNothingOutsideTheirModes) {
  // CW comes first for the four keys that do not belong to it, then packet for the two that belong
  // to CW alone. No key is queued, so both prompts have to return before they read a line.
  z.ts.Mode = OperatingMode::Cw;
  StepSpeed(z);
  StepShift(z);
  ToggleInvert(z);
  PromptSelcall(z);
  z.ts.Mode = OperatingMode::Packet;
  PromptCwSpeed(z);
  CwSpeedFromReceive(z);
  EXPECT_EQ(tnc.Sent(), "");
  EXPECT_EQ(keys.Pending(), 0u);
}

TEST_F(StatusLineTest, PromptCwSpeedAsksUntilFiveToEighty) {
  z.ts.Mode = OperatingMode::Cw;
  z.ts.Tr = TrState::Receive;
  z.ts.CwXmtSpeedText = "18";
  RepaintStatusLine(z);
  // Refused: 4, 81, not a number, nothing. Backspace edits: "78" becomes "80".
  keys.Type("4\r81\rab\r\r78\b\b80\r");
  // The queued keys hold exactly the refused answers and the good one. Taking an answer too early
  // would leave keys pending, and 80 itself must pass because the limit is inclusive.
  PromptCwSpeed(z);
  EXPECT_EQ(z.cfg.CwXmtWpm, 80);
  EXPECT_EQ(z.ts.CwXmtSpeedText, "80");
  EXPECT_EQ(tnc.Sent(),
            "\x03X"
            "E ON\r"
            "XM ON\r"
            "CW 80\r"
            "\x03R");
  EXPECT_EQ(RowFrom(z.cfg.StatusLine, 1, 8), "CW   80 ");
  EXPECT_EQ(keys.Pending(), 0u);
}

TEST_F(StatusLineTest, PromptCwSpeedShowsItsArrowInThePromptColours) {
  z.ts.Mode = OperatingMode::Cw;
  z.cfg.Of(config::ScreenRegion::Prompt) = {4, 15};
  std::string shown;
  int attr = 0, cursor_col = 0;
  // Runs while the prompt waits for input, when the arrow is on the screen. It must also type a
  // valid speed, since the prompt cannot be cancelled.
  clock.At(100, [&] {
    shown = RowFrom(z.cfg.StatusLine, 5, 7);
    // The text starts at column 5 with four blanks, so column 9 holds the "<" of the arrow. The
    // cursor stands at column 6, where up to three digits fit before it.
    attr = screen.AttrAt(platform::CellIndex(9, z.cfg.StatusLine));
    cursor_col = screen.CursorCol();
    keys.Type("20\r");
  });
  PromptCwSpeed(z);
  EXPECT_EQ(shown, "    <==");
  EXPECT_EQ(attr, 4 * 16 + 15);
  EXPECT_EQ(cursor_col, 6);
  EXPECT_EQ(z.ts.CwXmtSpeedText, "20");
}

TEST_F(StatusLineTest, NewCwSpeedWhileKeyedKeysAgainWithoutTheTurnOnDelay) {
  z.ts.Mode = OperatingMode::Cw;
  // For a keyed transmitter UseCwSpeed sends Ctrl-C "T" itself after the set-up, where the shift
  // and invert keys go through KeyTransmitter and its delay.
  z.ts.TxKeyed = true;
  keys.Type("25\r");
  PromptCwSpeed(z);
  EXPECT_EQ(tnc.Sent(),
            "\x03X"
            "E ON\r"
            "XM ON\r"
            "CW 25\r"
            "\x03R"
            "\x03T");
  EXPECT_TRUE(z.ts.TxKeyed);
}

TEST_F(StatusLineTest, CwSpeedFromReceiveTakesAUsableReportOnly) {
  struct Case {
    std::string report;
    std::string xmt_after;
    bool sets_up;
  } cases[] = {
      {"18", "18", true},  {" 7", "7", true},    // leading blanks skipped
      {"", "22", false},                         // no report yet: nothing happens
      {"?x", "22", false}, {" 3", "22", false},  // below the speeds the prompt allows
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("report \"" + c.report + "\"");
    z.ts.Mode = OperatingMode::Cw;
    z.ts.CwXmtSpeedText = "22";
    z.cfg.CwXmtWpm = 22;
    // Has to be set for each case, because a set-up that runs reads the fake's "-CW 20-" back into
    // this field.
    z.ts.CwRcvSpeedText = c.report;
    tnc.ClearLog();
    CwSpeedFromReceive(z);
    EXPECT_EQ(z.ts.CwXmtSpeedText, c.xmt_after);
    EXPECT_EQ(std::to_string(z.cfg.CwXmtWpm), c.xmt_after);
    // For a refused report this looks for "CW 22", the command that a set-up with the old speed
    // would have sent.
    EXPECT_EQ(tnc.Sent().find("CW " + c.xmt_after + "\r") != std::string::npos, c.sets_up);
  }
}

TEST_F(StatusLineTest, PromptSelcallOnTheStatusRow) {
  z.ts.Mode = OperatingMode::Amtor;
  z.ts.Tr = TrState::Receive;
  z.ts.Amtor = AmtorState::Standby;
  // The prompt clears the old call before it asks, so Enter alone must leave an empty one.
  z.ts.Selcall = "OLD";
  struct Case {
    const char* name;
    std::string typed;
    std::string sent_line;
    TrState tr;
    AmtorState amtor;
    std::string selcall;
  } cases[] = {
      {"Enter alone", "\r", "AM\r", TrState::Receive, AmtorState::Standby, ""},
      {"a call, edited and upper-cased", "w1ax\bw\r", "AM W1AW\r", TrState::Transmit,
       AmtorState::Calling, "W1AW"},
      {"code-page letters", "\x87\x94k\r", "AM \x80\x99K\r", TrState::Transmit, AmtorState::Calling,
       "\x80\x99K"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string question;
    // The callback is given a time on the clock, not a wait, and earlier cases have moved the
    // clock on.
    const int64_t at = clock.MonotonicMs() + 100;
    clock.At(at, [&] {
      question = screen.RowText(z.cfg.StatusLine);
      keys.Type(c.typed);
    });
    tnc.ClearLog();
    PromptSelcall(z);
    RepaintStatusLine(z);  // as the key dispatch does
    EXPECT_EQ(question.substr(0, 14), "AMTOR t/r mode");
    // The question starts at column 15, over the rest of the standby text, and takes 20 columns,
    // so the typing begins at column 35.
    EXPECT_EQ(question.substr(14, 20), "connect to SELCALL? ");
    // The call goes out last, so the tail of the log is enough. In code page 437 the upper case of
    // \x87 and \x94 is \x80 and \x99.
    EXPECT_EQ(tnc.Sent().substr(tnc.Sent().size() - c.sent_line.size()), c.sent_line);
    EXPECT_EQ(z.ts.Tr, c.tr);
    EXPECT_EQ(z.ts.Amtor, c.amtor);
    EXPECT_EQ(z.ts.Selcall, c.selcall);
    // Back to standby for the next case.
    AmtorStandby(z, "");
  }
  // The status line of a call in progress.
  keys.Type("dk0xx\r");
  PromptSelcall(z);
  RepaintStatusLine(z);
  // The time has moved on during the prompts, so the clock field is copied from the screen and the
  // comparison covers columns 1-65.
  EXPECT_EQ(StatusRow(), Row()
                             .At(1, "AMTOR call to DK0XX")
                             .At(33, " TRANSMIT MAN  T/R ")
                             .At(66, screen.RowText(z.cfg.StatusLine).substr(65))
                             .Text());
}

}  // namespace
}  // namespace zol::terminal
