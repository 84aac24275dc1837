#include "terminal/session/keyboard_dispatch.h"
#include "terminal/session/transmit.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "databases/station_databases.h"
#include "fakes/fake_tnc.h"
#include "fakes/zol_fixture.h"
#include "platform/key_input.h"
#include "terminal/session/receive_window.h"

namespace zol::terminal {
namespace {

namespace scan = platform::scan;
using config::ScreenRegion;

class KeysTest : public ::testing::Test, protected testing::ZolHarness {
 protected:
  KeysTest() {
    UseDistinctColours();
    tnc.converse = tnc.echo = true;
  }
  void Start(OperatingMode mode, TrState tr) {
    z.ts.Mode = mode;
    z.ts.Tr = tr;
    ResetScreen(z);  // turns a Transmit to Receive
    z.ts.Tr = tr;
    serial.TakeSent();
    tnc.ClearLog();
  }
  // Passes of the main loop: the pumps by TrState, then the keyboard.
  void Passes(int n) {
    for (int i = 0; i < n; ++i) {
      if (z.ts.Tr != TrState::Receive) TransmitPump(z);
      if (z.ts.Tr != TrState::Transmit) ReceivePump(z);
      PollKeyboard(z);
    }
  }
  void Keys(std::string_view text) {
    keys.Type(text);
    while (keys.Pending() > 0) PollKeyboard(z);
  }
  void Extended(uint8_t sc) {
    keys.Extended(sc);
    PollKeyboard(z);
  }
  // ASCII with AUTO T/R and the TNC keyed: `text` is typed and sent, and the
  // turn-off countdown starts. Returns the time it started.
  int64_t SendWithAutoTr(std::string_view text) {
    Start(OperatingMode::Ascii, TrState::Receive);
    z.ts.AutoTR = true;
    z.ts.TxKeyed = true;
    Keys(text);
    Passes(1);
    return clock.MonotonicMs();
  }
  // Sends everything waiting in the type-ahead, pass by pass.
  void SendAll() {
    for (int guard = 0; guard < 5000 && !z.typeahead.Empty(); ++guard) Passes(1);
  }
  // Where the echo of each byte was sent, by time.
  void RecordSendTimes() {
    serial.responder = [this](uint8_t b) {
      send_ms.push_back(clock.MonotonicMs());
      if (echo) serial.ring.Store(b);
    };
  }
  std::vector<int64_t> send_ms;
  bool echo = true;
  testing::FakeTnc tnc{serial, clock};
};

TEST_F(KeysTest, TypedTextEchoesInAuxColoursWhileReceivingAndXmtColoursOtherwise) {
  Start(OperatingMode::Ascii, TrState::Receive);
  Keys("ab");
  EXPECT_EQ(RowFrom(18, 1, 3), "ab ");
  EXPECT_EQ(AttrAt(1, 18), Attr(ScreenRegion::Aux));
  EXPECT_TRUE(serial.sent.empty());  // nothing goes out in MAN T/R receive
  z.ts.Tr = TrState::Transmit;
  z.ts.Paused = true;  // keeps the pump from sending in this check
  Keys("c");
  EXPECT_EQ(AttrAt(3, 18), Attr(ScreenRegion::Xmt));
  EXPECT_EQ(screen.CursorCol(), 4);
  EXPECT_EQ(screen.CursorRow(), 18);
}

TEST_F(KeysTest, EnterBellAndRowEndsInTheTransmitWindow) {
  Start(OperatingMode::Ascii, TrState::Receive);
  Keys("x\r\x07");
  EXPECT_EQ(CharAt(1, 18), 'x');
  EXPECT_EQ(CharAt(2, 18), 31);   // the line end shows as a down triangle
  EXPECT_EQ(CharAt(1, 19), 254);  // the bell as a small square
  EXPECT_EQ(z.ts.TypingCursor.Col, 2);
  EXPECT_EQ(z.ts.TypingCursor.Row, 19);
  Keys(std::string(79, 'k'));  // fills row 19 to column 80
  EXPECT_EQ(z.ts.TypingCursor.Col, 1);
  EXPECT_EQ(z.ts.TypingCursor.Row, 20);
  EXPECT_EQ(z.typeahead.Count(), 3 + 79);

  Start(OperatingMode::Cw, TrState::Receive);
  Keys("\x07");
  EXPECT_EQ(CharAt(1, 18), ' ');  // in CW the bell shows as a blank
  EXPECT_EQ(z.ts.TypingCursor.Col, 2);
}

TEST_F(KeysTest, TypingPastTheLastRowScrollsTheWindowAndTheSentMarkWithIt) {
  Start(OperatingMode::Ascii, TrState::Receive);
  const std::string aux_row = screen.RowText(24);
  for (int r = 18; r <= 23; ++r) Keys(std::string(1, static_cast<char>('a' + r - 18)) + "\r");
  // Six line ends from row 18: the window scrolled once, row 18 ("a") is gone.
  EXPECT_EQ(z.ts.TypingCursor.Row, 23);
  EXPECT_EQ(CharAt(1, 18), 'b');
  EXPECT_EQ(CharAt(1, 22), 'f');
  EXPECT_EQ(RowFrom(23, 1, 80), std::string(80, ' '));
  EXPECT_EQ(AttrAt(1, 23), Attr(ScreenRegion::Xmt));
  EXPECT_EQ(z.ts.SentCursor.Row, 17);      // moved up with its text
  EXPECT_EQ(screen.RowText(24), aux_row);  // the aux row is untouched
}

TEST_F(KeysTest, The2048thCharacterIsRefusedWithABeepAndNothingIsLost) {
  Start(OperatingMode::Ascii, TrState::Receive);
  std::string typed;
  for (int i = 0; i < 2047; ++i) typed.push_back(static_cast<char>('a' + i % 26));
  Keys(typed);
  EXPECT_EQ(Bells(), 0);
  Keys("Z");
  EXPECT_EQ(Bells(), 1);
  EXPECT_EQ(z.typeahead.Count(), 2047);
  EXPECT_NE(screen.RowText(23).find_first_not_of(' '), std::string::npos);

  Keys("\x14");  // Ctrl-T
  SendAll();
  EXPECT_EQ(tnc.Text(), typed);  // exactly what was stored, in order, without the Z
}

TEST_F(KeysTest, MessageBufferAndRyTestStopWithOneBeepWhenTheBufferFills) {
  Start(OperatingMode::Ascii, TrState::Receive);
  Keys(std::string(2040, 'q'));
  z.messages[4] = "0123456789";
  Extended(scan::kAlt1 + 3);  // Alt-4
  EXPECT_EQ(z.typeahead.Count(), 2047);
  EXPECT_EQ(Bells(), 1);
  z.typeahead.Reset();
  Start(OperatingMode::Rtty, TrState::Receive);
  Extended(scan::kAltY);
  EXPECT_EQ(z.typeahead.Count(), 51);  // 25 RY pairs and the line end
  EXPECT_EQ(RowFrom(18, 1, 6), "RYRYRY");
  EXPECT_EQ(CharAt(51, 18), 31);
}

TEST_F(KeysTest, KeysThatTypeNothing) {
  for (OperatingMode m : {OperatingMode::Ascii, OperatingMode::Cw, OperatingMode::Packet}) {
    Start(m, m == OperatingMode::Packet ? TrState::Duplex : TrState::Receive);
    z.ts.Paused = true;
    Keys("{|}~\x1b\t\x7f\x01\x0f");
    keys.Key(0x80);
    keys.Key(0xFF);
    Keys("");
    EXPECT_TRUE(z.typeahead.Empty()) << static_cast<int>(m);
  }
  Start(OperatingMode::Ascii, TrState::Receive);
  Keys("\x1a");  // Ctrl-Z types only in PACKET
  EXPECT_TRUE(z.typeahead.Empty());
  Start(OperatingMode::Packet, TrState::Duplex);
  z.ts.Paused = true;
  Keys("\x1a");
  EXPECT_EQ(z.typeahead.Count(), 1);
}

// --- Backspace ----------------------------------------------------------------

TEST_F(KeysTest, BackspaceTakesBackUnsentTextButNeverCrossesARowStart) {
  Start(OperatingMode::Ascii, TrState::Receive);
  Keys("\b");  // empty type-ahead: nothing
  EXPECT_EQ(z.ts.TypingCursor.Col, 1);
  Keys("abc\b");
  EXPECT_EQ(z.typeahead.Count(), 2);
  EXPECT_EQ(RowFrom(18, 1, 3), "ab ");
  EXPECT_EQ(AttrAt(3, 18), Attr(ScreenRegion::Xmt));
  EXPECT_EQ(z.ts.TypingCursor.Col, 3);
  EXPECT_EQ(screen.CursorCol(), 3);
  Keys("\r\b\b");  // at column 1 of the next row, with "ab" and CR unsent above
  EXPECT_EQ(z.typeahead.Count(), 3);
  EXPECT_EQ(z.ts.TypingCursor.Col, 1);
  EXPECT_EQ(z.ts.TypingCursor.Row, 19);
}

TEST_F(KeysTest, PacketBackspaceSendsTheByte8AndTakesTheTncsAnswer) {
  Start(OperatingMode::Packet, TrState::Duplex);
  Keys("h");
  Passes(1);  // sent at once: no echo wait in PACKET; the echo shows as received text
  EXPECT_EQ(serial.TakeSent(), "h");
  EXPECT_EQ(CharAt(1, 1), 'h');
  serial.responder = [this](uint8_t b) {
    if (b == 8) clock.After(30, [this] { serial.Receive("\b"); });
  };
  const int64_t t0 = clock.MonotonicMs();
  Keys("\b");
  EXPECT_EQ(serial.TakeSent(), "\b");
  EXPECT_FALSE(serial.ReceiveAvailable());  // the answer was taken
  EXPECT_LT(clock.MonotonicMs() - t0, 100);
  EXPECT_EQ(CharAt(1, 18), ' ');
  EXPECT_EQ(z.ts.TypingCursor.Col, 1);
  EXPECT_EQ(z.ts.SentCursor.Col, 0);

  // With an empty type-ahead the byte 8 still goes, but at column 1 nothing does.
  Keys("\b");
  EXPECT_EQ(serial.TakeSent(), "");
}

TEST_F(KeysTest, PacketBackspaceGivesUpOnASilentTncAfterTwoSeconds) {
  Start(OperatingMode::Packet, TrState::Duplex);
  tnc.echo = false;
  Keys("hi");
  Passes(2);
  serial.TakeSent();
  const int64_t t0 = clock.MonotonicMs();
  Keys("\b");
  EXPECT_EQ(serial.TakeSent(), "\b");
  EXPECT_GE(clock.MonotonicMs() - t0, 2000);
  EXPECT_LT(clock.MonotonicMs() - t0, 2100);
  serial.Receive("late");
  Passes(4);  // what comes later is shown as received text
  EXPECT_EQ(RowFrom(1, 1, 4), "late");
}

TEST_F(KeysTest, PacketBackspaceOnALineThatTakesNothingErasesNothing) {
  // The line refuses the byte 8 (a TNC switched off), or its device is gone:
  // the TNC still has the character, so the screen keeps it, and a beep says
  // the key did nothing.
  for (bool device_gone : {false, true}) {
    SCOPED_TRACE(device_gone ? "device gone" : "line refuses");
    serial.send_ok = true;
    serial.gone = false;
    Start(OperatingMode::Packet, TrState::Duplex);
    Keys("hi");
    Passes(2);
    ASSERT_EQ(serial.TakeSent(), "hi");
    serial.send_ok = device_gone;
    serial.gone = device_gone;
    const int bells = Bells();
    const int64_t t0 = clock.MonotonicMs();
    const int cursor_col = screen.CursorCol(), cursor_row = screen.CursorRow();
    Keys("\b");
    EXPECT_EQ(RowFrom(18, 1, 3), "hi ");
    EXPECT_EQ(z.ts.TypingCursor.Col, 3);
    EXPECT_EQ(z.ts.SentCursor.Col, 2);
    EXPECT_EQ(screen.CursorCol(), cursor_col);  // the cursor stays
    EXPECT_EQ(screen.CursorRow(), cursor_row);
    EXPECT_EQ(Bells(), bells + 1);
    EXPECT_EQ(clock.MonotonicMs(), t0) << "no answer is waited for";
  }
}

TEST_F(KeysTest, PacketBackspaceWhilePausedTakesBackTheUnsentCharacter) {
  Start(OperatingMode::Packet, TrState::Duplex);
  Keys("\x10");  // Ctrl-P
  EXPECT_TRUE(z.ts.Paused);
  EXPECT_EQ(z.ts.Tr, TrState::Duplex);
  Keys("ab");
  Passes(3);
  EXPECT_EQ(serial.sent, "");  // paused: the text waits
  Keys("\b\x10");
  Passes(3);
  EXPECT_EQ(serial.sent, "a");  // the erased "b" never went out, and no byte 8 either
}

// --- Sending: marks and echo pacing -------------------------------------------

TEST_F(KeysTest, ManualTransmitSendsWithTheBeingSentHighlightAndSentMarks) {
  Start(OperatingMode::Ascii, TrState::Receive);
  Keys("abc");
  std::vector<std::vector<uint8_t>> attrs_at_send;  // attributes of columns 1-3 per byte sent
  serial.responder = [&](uint8_t b) {
    if (b < 'a' || b > 'c') return;  // the keying command needs no answer
    attrs_at_send.push_back({AttrAt(1, 18), AttrAt(2, 18), AttrAt(3, 18)});
    serial.ring.Store(b);
  };
  Keys("\x14");
  EXPECT_EQ(z.ts.Tr, TrState::Transmit);
  SendAll();
  EXPECT_EQ(serial.TakeSent(),
            "\x03T"
            "abc");  // keyed first, then the text
  const uint8_t sending = Attr(ScreenRegion::Status), sent = Attr(ScreenRegion::Xmt),
                waiting = Attr(ScreenRegion::Aux);
  ASSERT_EQ(attrs_at_send.size(), 3u);
  EXPECT_EQ(attrs_at_send[0], (std::vector<uint8_t>{sending, waiting, waiting}));
  EXPECT_EQ(attrs_at_send[1], (std::vector<uint8_t>{sent, sending, waiting}));
  EXPECT_EQ(attrs_at_send[2], (std::vector<uint8_t>{sent, sent, sending}));
  EXPECT_EQ(AttrAt(3, 18), sending);  // until the next character or the return to receive
  Keys("\x14");
  EXPECT_EQ(z.ts.Tr, TrState::Receive);
  EXPECT_EQ(serial.TakeSent(), "\x03R");
  EXPECT_EQ(AttrAt(3, 18), sent);
  EXPECT_EQ(screen.RowText(18).substr(0, 3), "abc");
}

TEST_F(KeysTest, TheBeingSentMarkFollowsItsCharacterWhenTypingScrollsTheWindow) {
  Start(OperatingMode::Ascii, TrState::Transmit);
  z.ts.TxKeyed = true;
  z.ts.TypingCursor = {1, 19};
  z.ts.SentCursor = {0, 19};
  tnc.echo_delay_ms = 200;
  Keys("ab");
  clock.After(50, [this] { keys.Type("\r\r\r\r\r"); });  // scrolls the window once
  Passes(1);  // "a" is sent; the line ends are typed during its echo wait
  EXPECT_EQ(CharAt(1, 18), 'a');
  Passes(1);  // "b"
  EXPECT_EQ(tnc.Text(), "ab");
  EXPECT_EQ(AttrAt(1, 18), Attr(ScreenRegion::Xmt));
  EXPECT_EQ(AttrAt(2, 18), Attr(ScreenRegion::Status));
  for (int row = 18; row <= 23; ++row) {
    for (int col = 1; col <= 80; ++col) {
      if (row == 18 && col == 2) continue;
      EXPECT_NE(AttrAt(col, row), Attr(ScreenRegion::Status)) << col << "," << row;
    }
  }
}

TEST_F(KeysTest, TurnToReceiveDropsUnsentTextAndGivesItTheSentColours) {
  Start(OperatingMode::Ascii, TrState::Receive);
  const platform::ScreenImage before = screen.Image();
  Keys("abcd");
  Keys("\x14");
  Passes(2);  // "a" and "b" are out
  Keys("\x14");
  EXPECT_EQ(tnc.Sent(),
            "\x03T"
            "ab"
            "\x03R");
  EXPECT_TRUE(z.typeahead.Empty());
  for (int col = 1; col <= 4; ++col) EXPECT_EQ(AttrAt(col, 18), Attr(ScreenRegion::Xmt)) << col;
  EXPECT_EQ(z.ts.SentCursor.Col, 4);
  EXPECT_EQ(z.ts.SentCursor.Row, 18);
  for (int cell = 0; cell < platform::CellIndex(1, 18); ++cell) {
    ASSERT_EQ(screen.AttrAt(cell), before[2 * cell + 1]);  // nothing before the window
  }
}

TEST_F(KeysTest, EachCharacterWaitsForTheEchoOfThePreviousOne) {
  Start(OperatingMode::Ascii, TrState::Transmit);
  z.ts.TxKeyed = true;
  serial.responder = [this](uint8_t b) {
    send_ms.push_back(clock.MonotonicMs());
    clock.After(45, [this, b] {
      serial.Receive("~");  // noise first: dropped, not shown
      serial.ring.Store(b);
    });
  };
  Keys("xyz");
  SendAll();
  ASSERT_EQ(send_ms.size(), 3u);
  // The echo comes 45 ms after the byte; the wait sees it on its next 10 ms cycle.
  EXPECT_EQ(send_ms[1] - send_ms[0], 60);
  EXPECT_EQ(send_ms[2] - send_ms[1], 60);
  EXPECT_FALSE(serial.ReceiveAvailable() && serial.ring.Take() == '~');
  EXPECT_EQ(screen.RowText(1), std::string(80, ' '));
}

TEST_F(KeysTest, AMissingEchoCountsAsSentAfter500Cycles) {
  Start(OperatingMode::Ascii, TrState::Transmit);
  z.ts.TxKeyed = true;
  echo = false;
  RecordSendTimes();
  Keys("pq");
  SendAll();
  ASSERT_EQ(send_ms.size(), 2u);
  EXPECT_EQ(send_ms[1] - send_ms[0], 5000);
  Passes(1);
  EXPECT_EQ(clock.MonotonicMs() - send_ms[1], 5000);
}

TEST_F(KeysTest, ARefusedByteIsNotWaitedFor) {
  Start(OperatingMode::Ascii, TrState::Transmit);
  z.ts.TxKeyed = true;
  serial.send_ok = false;
  Keys("pq");
  SendAll();
  EXPECT_EQ(serial.sent, "pq");
  EXPECT_LT(clock.MonotonicMs(), 100);
}

// The device goes between the transmit side's look at the line and the send
// of the next typed character: that character is not lost. It waits in front
// of the rest, the transmit window shows it unsent, and once the line is back
// everything goes out in the order typed.
TEST_F(KeysTest, ACharacterRefusedBecauseTheDeviceWentAtItsSendWaitsForTheReturn) {
  struct Case {
    const char* what;
    OperatingMode mode;
    TrState tr;
    std::string sent_first;  // sent before the device goes
    std::string typed;       // waiting when it goes
  };
  const Case cases[] = {
      {"PACKET", OperatingMode::Packet, TrState::Duplex, "", "ab"},
      {"ASCII after a sent character", OperatingMode::Ascii, TrState::Transmit, "x", "yz"},
      {"ASCII, a line end next", OperatingMode::Ascii, TrState::Transmit, "x", "\ry"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Start(c.mode, c.tr);
    z.ts.TxKeyed = true;
    serial.gone = false;
    Keys(c.sent_first);
    SendAll();
    ASSERT_EQ(serial.TakeSent(), c.sent_first);
    Keys(c.typed);
    const ScreenPos sent_cursor = z.ts.SentCursor;
    const int sent_cell = z.ts.SentCell;
    std::vector<uint8_t> attrs;
    for (int cell = 0; cell < platform::kScreenCells; ++cell) attrs.push_back(screen.AttrAt(cell));

    serial.goes_at_next_send = true;
    TransmitPump(z);
    EXPECT_TRUE(serial.gone);
    EXPECT_EQ(z.typeahead.Count(), static_cast<int>(c.typed.size())) << "a character was lost";
    EXPECT_EQ(z.ts.SentCursor.Col, sent_cursor.Col);
    EXPECT_EQ(z.ts.SentCursor.Row, sent_cursor.Row);
    EXPECT_EQ(z.ts.SentCell, sent_cell);
    for (int cell = 0; cell < platform::kScreenCells; ++cell) {
      ASSERT_EQ(screen.AttrAt(cell), attrs[cell]) << "cell " << cell << " shows it sent";
    }

    serial.gone = false;  // back
    SendAll();
    EXPECT_EQ(serial.TakeSent(), c.typed);
  }
}

TEST_F(KeysTest, UpperCaseGoesOutInRttyCwAndAmtorOnly) {
  struct Case {
    OperatingMode mode;
    const char* sent;
  };
  const Case cases[] = {{OperatingMode::Rtty, "HI \x80\x9A\x8E"},
                        {OperatingMode::Cw, "HI \x80\x9A\x8E"},
                        {OperatingMode::Amtor, "HI \x80\x9A\x8E"},
                        {OperatingMode::Ascii, "hi \x87\x81\x84"},
                        {OperatingMode::Packet, "hi \x87\x81\x84"}};
  for (const Case& c : cases) {
    Start(c.mode, c.mode == OperatingMode::Packet ? TrState::Duplex : TrState::Transmit);
    z.ts.TxKeyed = true;
    Keys("hi ");
    // Accented letters come from files sent as typed (the keyboard types only " " to "z").
    for (uint8_t c : {0x87, 0x81, 0x84}) TypeChar(z, c);  // c cedilla, u and a umlaut
    SendAll();
    EXPECT_EQ(serial.TakeSent(), c.sent) << static_cast<int>(c.mode);
    EXPECT_EQ(RowFrom(18, 1, 3), "hi ");  // the window keeps what was typed
    while (serial.ReceiveAvailable()) serial.ReceiveByte();
  }
}

TEST_F(KeysTest, InCwEnterShowsButSendsNothing) {
  Start(OperatingMode::Cw, TrState::Transmit);
  z.ts.TxKeyed = true;
  Keys("e\rf");
  SendAll();
  EXPECT_EQ(serial.sent, "EF");
  EXPECT_EQ(CharAt(2, 18), 31);
  EXPECT_EQ(CharAt(1, 19), 'f');
  EXPECT_EQ(AttrAt(2, 18), Attr(ScreenRegion::Xmt));
  EXPECT_EQ(AttrAt(1, 19), Attr(ScreenRegion::Status));
}

// --- Keys inside the waits -------------------------------------------------------

TEST_F(KeysTest, KeysPressedDuringTheEchoWaitAreHandledInsideIt) {
  Start(OperatingMode::Ascii, TrState::Transmit);
  z.ts.TxKeyed = true;
  serial.responder = [this](uint8_t b) {
    send_ms.push_back(clock.MonotonicMs());
    clock.After(200, [this, b] { serial.ring.Store(b); });
  };
  Keys("a");
  clock.After(55, [this] { keys.Type("b"); });
  Passes(1);  // "a" out; "b" typed while its echo was awaited
  EXPECT_EQ(CharAt(2, 18), 'b');
  EXPECT_EQ(z.typeahead.Count(), 1);
  EXPECT_EQ(serial.sent, "a");
  Passes(1);
  EXPECT_EQ(serial.sent, "ab");
}

TEST_F(KeysTest, CtrlTAndF2InsideTheEchoWaitEndItAtOnceAndTurnToReceive) {
  struct Case {
    const char* name;
    std::function<void()> press, check;
  };
  const Case cases[] = {
      {"Ctrl-T", [this] { keys.Key(20); },
       [this] {
         EXPECT_TRUE(z.typeahead.Empty());  // the rest is dropped
         Passes(3);
         EXPECT_EQ(serial.sent, "a\x03R");
       }},
      {"F2", [this] { keys.Extended(scan::kF2); },
       [this] {
         EXPECT_TRUE(z.ts.StopWait);
         EXPECT_EQ(screen.RowText(18), std::string(80, ' '));  // the window cleared
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(OperatingMode::Ascii, TrState::Transmit);
    z.ts.TxKeyed = true;
    echo = false;
    RecordSendTimes();
    Keys("abc");
    const int64_t t0 = clock.MonotonicMs();
    clock.After(100, c.press);
    Passes(1);
    EXPECT_LT(clock.MonotonicMs() - t0, 1000);  // the wait ended with the key, not after 5 s
    EXPECT_EQ(z.ts.Tr, TrState::Receive);
    c.check();
  }
}

// --- Automatic transmit/receive --------------------------------------------------

TEST_F(KeysTest, AutoTrTurnsToReceiveAfterTheConfiguredDelay) {
  struct Case {
    OperatingMode mode;
    int delay_ms;
  };
  for (const Case c : {Case{OperatingMode::Ascii, 5000}, Case{OperatingMode::Rtty, 5000},
                       Case{OperatingMode::Cw, 200}}) {
    Start(c.mode, TrState::Receive);
    tnc.cw_report = "-CW 18-";
    z.ts.AutoTR = true;
    z.ts.TxKeyed = true;
    Keys("5");
    EXPECT_EQ(z.ts.Tr, TrState::Transmit);  // at once, in the same poll
    Passes(1);                              // sends "5"; its echo is seen 10 ms later
    Passes(1);                              // the countdown, then the return to receive
    EXPECT_EQ(z.ts.Tr, TrState::Receive) << static_cast<int>(c.mode);
    EXPECT_EQ(tnc.Sent(), "5\x03R");
    EXPECT_EQ(tnc.TimeOf(0x03) - tnc.TextTime(0), 10 + c.delay_ms) << static_cast<int>(c.mode);
  }
}

TEST_F(KeysTest, AKeyTypedDuringTheCountdownIsSentAndTheCountdownStartsAgain) {
  const int64_t t0 = SendWithAutoTr("k");
  clock.After(3000, [this] { keys.Type("m"); });
  Passes(1);  // the countdown is cut by "m", which is sent now
  EXPECT_EQ(tnc.Sent(), "km");
  EXPECT_EQ(tnc.TextTime(1) - t0, 3000);
  EXPECT_EQ(z.ts.Tr, TrState::Transmit);
  Passes(1);
  EXPECT_EQ(z.ts.Tr, TrState::Receive);
  EXPECT_EQ(tnc.TimeOf(0x03) - tnc.TextTime(1), 5010);
}

TEST_F(KeysTest, CtrlTDuringTheCountdownEndsIt) {
  const int64_t t0 = SendWithAutoTr("k");
  clock.After(1000, [this] { keys.Key(20); });
  Passes(1);
  EXPECT_EQ(z.ts.Tr, TrState::Receive);
  EXPECT_EQ(tnc.TimeOf(0x03) - t0, 1000);
  EXPECT_EQ(tnc.Sent(), "k\x03R");  // told to receive once, not again when the countdown ends
}

TEST_F(KeysTest, CtrlPPausesAndResumes) {
  Start(OperatingMode::Ascii, TrState::Transmit);
  z.ts.TxKeyed = true;
  Keys("\x10");
  EXPECT_TRUE(z.ts.Paused);
  EXPECT_EQ(z.ts.Tr, TrState::Receive);
  Keys("ab");
  Passes(3);
  EXPECT_EQ(serial.sent, "");
  EXPECT_EQ(z.typeahead.Count(), 2);  // the text is kept while paused
  Keys("\x10");
  EXPECT_FALSE(z.ts.Paused);
  EXPECT_EQ(z.ts.Tr, TrState::Transmit);
  SendAll();
  EXPECT_EQ(serial.sent, "ab");
}

TEST_F(KeysTest, CtrlPWithAutoTrTogglesTheFlagButSendingGoesOn) {
  Start(OperatingMode::Rtty, TrState::Receive);
  z.ts.AutoTR = true;
  z.ts.TxKeyed = true;
  Keys("ab\x10");
  EXPECT_TRUE(z.ts.Paused);
  EXPECT_EQ(z.ts.Tr, TrState::Transmit);  // the automatic switch sets it again
  SendAll();
  EXPECT_EQ(serial.sent, "AB");
}

TEST_F(KeysTest, AltQHasTheScanCodeOfCtrlPButDoesNotPause) {
  Start(OperatingMode::Ascii, TrState::Transmit);
  keys.Extended(scan::kAltQ);
  keys.Type("x");  // closes help page 2
  PollKeyboard(z);
  EXPECT_FALSE(z.ts.Paused);
  EXPECT_EQ(z.ts.Tr, TrState::Transmit);
  EXPECT_TRUE(z.typeahead.Empty());
}

// --- AMTOR over ----------------------------------------------------------------

TEST_F(KeysTest, AmtorPlusQuestionMarkSentReturnsToReceive) {
  Start(OperatingMode::Amtor, TrState::Transmit);
  z.ts.Amtor = AmtorState::Fec;
  z.ts.TxKeyed = true;
  Keys("+x?");
  SendAll();
  EXPECT_EQ(z.ts.Tr, TrState::Transmit);  // "+" and "?" apart are no over
  Keys("k+?");
  Passes(2);
  EXPECT_EQ(z.ts.Tr, TrState::Transmit);
  Passes(1);
  EXPECT_EQ(z.ts.Tr, TrState::Receive);  // right after the "?"
  EXPECT_EQ(tnc.Sent(), "+X?K+?\x03R");
  EXPECT_EQ(tnc.TimeOf(0x03) - tnc.TextTime(5), 10);
}

TEST_F(KeysTest, AmtorPlusQuestionMarkReceivedHandsOver) {
  Start(OperatingMode::Amtor, TrState::Receive);
  serial.Receive("+x? ");
  Passes(1);
  EXPECT_EQ(z.ts.Tr, TrState::Receive);
  serial.Receive("+?");
  Passes(1);
  EXPECT_EQ(z.ts.Tr, TrState::Transmit);
  Start(OperatingMode::Ascii, TrState::Receive);
  serial.Receive("+?");
  Passes(2);
  EXPECT_EQ(z.ts.Tr, TrState::Receive);  // only in AMTOR
}

TEST_F(KeysTest, CtrlTInAmtorStandbySwitchesTheTncsEchoAndModeToo) {
  Start(OperatingMode::Amtor, TrState::Receive);
  z.ts.Amtor = AmtorState::Standby;
  Keys("\x14");
  EXPECT_EQ(z.ts.Tr, TrState::Transmit);
  EXPECT_EQ(tnc.Sent(),
            "\x03X"
            "E OFF\r"
            "XM ON\r"
            "AM\r");
  tnc.ClearLog();
  Passes(1);
  EXPECT_EQ(tnc.Sent(), "\x03T");  // keyed by the next pass
  EXPECT_TRUE(z.ts.TxKeyed);
  tnc.ClearLog();
  Keys("\x14");
  EXPECT_EQ(z.ts.Tr, TrState::Receive);
  EXPECT_EQ(tnc.Sent(),
            "\x03X"
            "E ON\r"
            "XM OFF\r"
            "AM\r"
            "\x03R");
  EXPECT_FALSE(z.ts.TxKeyed);

  // Calling a station: Ctrl-T only switches sides.
  Start(OperatingMode::Amtor, TrState::Receive);
  z.ts.Amtor = AmtorState::Calling;
  Keys("\x14");
  EXPECT_EQ(z.ts.Tr, TrState::Transmit);
  EXPECT_EQ(tnc.Sent(), "");
  // And in PACKET it does nothing.
  Start(OperatingMode::Packet, TrState::Duplex);
  Keys("\x14");
  EXPECT_EQ(z.ts.Tr, TrState::Duplex);
  EXPECT_EQ(tnc.Sent(), "");
}

TEST_F(KeysTest, ExitConfirmedInsideTheEchoWaitEndsItAtOnce) {
  Start(OperatingMode::Ascii, TrState::Transmit);
  z.ts.TxKeyed = true;
  tnc.echo = false;
  Keys("ab");
  clock.After(100, [this] {
    keys.Extended(scan::kAltX);
    keys.Type("y");
  });
  Passes(1);
  EXPECT_TRUE(z.ts.ExitRequested);
  EXPECT_LT(clock.MonotonicMs(), 200);
  EXPECT_EQ(tnc.Text(), "a");
}

// --- The key table ---------------------------------------------------------------

TEST_F(KeysTest, ModeDependentKeysActOnlyInTheirModes) {
  const OperatingMode all[] = {OperatingMode::Ascii, OperatingMode::Rtty, OperatingMode::Cw,
                               OperatingMode::Amtor, OperatingMode::Packet};
  for (OperatingMode m : all) {
    const bool autotr_mode =
        m == OperatingMode::Ascii || m == OperatingMode::Rtty || m == OperatingMode::Cw;
    const TrState idle = m == OperatingMode::Packet ? TrState::Duplex : TrState::Receive;
    SCOPED_TRACE(static_cast<int>(m));

    Start(m, idle);
    Extended(scan::kAltA);
    EXPECT_EQ(z.ts.AutoTR, autotr_mode);

    Start(m, idle);
    z.ts.AutoTR = false;
    z.ts.Paused = true;
    Extended(scan::kAltY);
    EXPECT_EQ(z.typeahead.Count(), m == OperatingMode::Ascii || m == OperatingMode::Rtty ? 51 : 0);

    for (uint8_t key : {scan::kF8, scan::kAltW}) {
      Start(m, idle);
      z.ts.StopWait = false;
      keys.Extended(key);
      if (m == OperatingMode::Cw && key == scan::kAltW) keys.Type("20\r");  // the speed asked for
      PollKeyboard(z);
      EXPECT_EQ(z.ts.StopWait, m == OperatingMode::Cw);
    }

    Start(m, idle);
    z.ts.StopWait = false;
    Extended(scan::kF2);
    EXPECT_TRUE(z.ts.StopWait);

    Start(m, idle);
    z.ts.Paused = true;
    z.messages[0] = "zero";
    z.messages[9] = "nine";
    Extended(scan::kAlt0);
    Extended(scan::kAlt1 + 8);  // Alt-9
    EXPECT_EQ(RowFrom(18, 1, 8), "zeronine");

    Start(m, idle);
    z.ts.Paused = true;
    for (uint8_t sc : {uint8_t{2}, uint8_t{59 + 40}, uint8_t{130}, uint8_t{255}}) Extended(sc);
    EXPECT_TRUE(z.typeahead.Empty());
    z.ts.Paused = false;
  }
}

TEST_F(KeysTest, F3ClearsTheTransmitWindowAndF4TheReceiveWindow) {
  Start(OperatingMode::Ascii, TrState::Receive);
  Keys("abc\r");
  serial.Receive("hello\r");
  Passes(6);
  EXPECT_EQ(RowFrom(1, 1, 5), "hello");
  z.ts.Tr = TrState::Transmit;
  z.ts.Paused = true;
  Extended(scan::kF3);
  EXPECT_EQ(screen.RowText(18), std::string(80, ' '));
  EXPECT_EQ(z.ts.TypingCursor.Col, 1);
  EXPECT_EQ(z.ts.TypingCursor.Row, 18);
  EXPECT_EQ(z.ts.Tr, TrState::Receive);
  EXPECT_TRUE(z.typeahead.Empty());
  EXPECT_EQ(RowFrom(1, 1, 5), "hello");
  Extended(scan::kF4);
  EXPECT_EQ(screen.RowText(1), std::string(80, ' '));
  EXPECT_EQ(z.ts.ReceiveCursor.Col, 1);
  EXPECT_EQ(z.ts.ReceiveCursor.Row, 1);
}

TEST_F(KeysTest, F10TurnsToReceiveBeforeTheLogbook) {
  db.SetSyncWrites(false);
  ASSERT_TRUE(databases::OpenStationDatabases(db, z.station, "ZUDADA", screen));
  Start(OperatingMode::Ascii, TrState::Transmit);
  z.ts.Paused = true;
  Keys("abc");
  z.ts.Paused = false;
  keys.Extended(scan::kF10);
  keys.Type("Q");  // the logbook viewer's quit
  PollKeyboard(z);
  EXPECT_EQ(z.ts.Tr, TrState::Receive);
  EXPECT_TRUE(z.typeahead.Empty());
  EXPECT_EQ(keys.Pending(), 0u);
}

TEST_F(KeysTest, ResetScreenPlacesTheCursorsAndWritesTheKeyHelpLine) {
  z.ts.Mode = OperatingMode::Packet;
  z.ts.Tr = TrState::Duplex;
  ResetScreen(z);
  EXPECT_EQ(z.ts.TypingCursor.Col, 1);
  EXPECT_EQ(z.ts.TypingCursor.Row, 18);
  EXPECT_EQ(z.ts.SentCursor.Col, 0);
  EXPECT_EQ(z.ts.SentCursor.Row, 18);
  EXPECT_EQ(z.ts.ReceiveCursor.Col, 1);
  EXPECT_EQ(z.ts.ReceiveCursor.Row, 1);
  EXPECT_EQ(screen.RowText(25).substr(0, 12), " ALT <D>is<K");
  EXPECT_EQ(screen.CursorCol(), 1);
  EXPECT_EQ(screen.CursorRow(), 18);
}

}  // namespace
}  // namespace zol::terminal
