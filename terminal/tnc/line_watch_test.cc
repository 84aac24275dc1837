#include "terminal/tnc/line_watch.h"

#include <gtest/gtest.h>

#include <string>

#include "fakes/fake_tnc.h"
#include "fakes/zol_fixture.h"
#include "terminal/startup.h"
#include "terminal/tnc/status_line.h"
#include "terminal/tnc/tnc_channel.h"

namespace zol::terminal {
namespace {

class LineWatchTest : public ::testing::Test, protected testing::ZolHarness {
 protected:
  LineWatchTest() {
    AsAfterStartUp();
    z.tnc_ready = true;
    RepaintStatusLine(z);
    display.watch_row = z.cfg.StatusLine;
  }
  std::string StatusRow() const { return screen.RowText(z.cfg.StatusLine); }
  // Main-loop passes until one is idle; how many were busy.
  int PassesUntilIdle() {
    int busy = 0;
    while (busy < 100 && MainLoopPass(z)) ++busy;
    return busy;
  }
};

constexpr const char* kNotice = "COM1 LOST - waiting for the serial device to come back";

TEST_F(LineWatchTest, ALostDeviceIsShownAndRetriedEverySecondUntilTheTypedTextCanGoOut) {
  const std::string healthy = StatusRow();
  ASSERT_EQ(healthy.substr(0, 10), "VHF PACKET");

  serial.gone = true;
  keys.Type("hi\r");
  PassesUntilIdle();
  // Noticed on the first pass, the device given up at once.
  EXPECT_EQ(StatusRow().substr(0, 65).find(kNotice), 0u) << StatusRow();
  EXPECT_EQ(StatusRow().substr(65), healthy.substr(65)) << "the clock keeps its place";
  EXPECT_EQ(serial.reopen_attempts, 1);
  // Everything typed waits; nothing went out, and the loop is idle.
  EXPECT_EQ(z.typeahead.Count(), 3);
  EXPECT_EQ(serial.sent, "");
  EXPECT_FALSE(MainLoopPass(z));
  EXPECT_EQ(IdleWaitMs(z), 1000);

  // About once a second, not more often.
  clock.Advance(999);
  EXPECT_EQ(IdleWaitMs(z), 1);
  EXPECT_FALSE(MainLoopPass(z));
  EXPECT_EQ(serial.reopen_attempts, 1);
  clock.Advance(1);
  EXPECT_FALSE(MainLoopPass(z));
  EXPECT_EQ(serial.reopen_attempts, 2);
  // A key that needs the TNC gives up at once, without "TNC not answering".
  const int64_t before = clock.MonotonicMs();
  SendCommand(z, "D");
  EXPECT_EQ(clock.MonotonicMs(), before);
  EXPECT_FALSE(display.Showed("TNC not answering"));
  EXPECT_EQ(StatusRow().find(kNotice), 0u);
  // The CW speed fields would land inside the notice: they wait too.
  PaintCwXmtSpeed(z);
  EXPECT_EQ(StatusRow().find(kNotice), 0u);

  // Back: the notice goes, the typed text goes out, and nothing else (the
  // TNC kept its state: no set-up, and the "D" given meanwhile is not sent
  // late). The status row says for ten seconds that a command was missed.
  serial.comes_back = true;
  clock.Advance(1000);
  PassesUntilIdle();
  EXPECT_EQ(serial.reopen_attempts, 3);
  EXPECT_EQ(StatusRow().substr(0, 65),
            "COM1 BACK - commands given while gone did not reach the TNC      ");
  EXPECT_EQ(StatusRow().substr(65), healthy.substr(65));
  EXPECT_EQ(serial.TakeSent(), "hi\r");
  serial.Receive("ok");
  PassesUntilIdle();
  EXPECT_EQ(screen.RowText(z.cfg.RcvStartLine).substr(0, 2), "ok");
  EXPECT_EQ(IdleWaitMs(z), 1000);
  clock.Advance(9999);
  PassesUntilIdle();
  EXPECT_NE(StatusRow().find("BACK"), std::string::npos);
  EXPECT_EQ(IdleWaitMs(z), 1) << "the note's end is waited for";
  clock.Advance(1);
  PassesUntilIdle();
  EXPECT_EQ(StatusRow(), healthy);
  EXPECT_EQ(serial.TakeSent(), "");
}

// Only what was refused with the device gone is told: text typed meanwhile
// goes out once the line is back, and a command refused by a line that is
// there (a TNC switched off) has its own notice.
TEST_F(LineWatchTest, TypedTextAloneLeavesNoNoteOnTheReturn) {
  const std::string healthy = StatusRow();
  serial.gone = true;
  keys.Type("hi\r");
  PassesUntilIdle();
  serial.comes_back = true;
  clock.Advance(1000);
  PassesUntilIdle();
  EXPECT_EQ(StatusRow(), healthy);
  EXPECT_EQ(serial.TakeSent(), "hi\r");
  serial.send_ok = false;
  SendCommand(z, "D");
  PassesUntilIdle();
  EXPECT_TRUE(display.Showed("TNC not answering"));
  EXPECT_EQ(StatusRow(), healthy);
}

// In a mode where typing keys the transmitter (AUTO T/R), the keying waits
// for the line too: a Ctrl-C "T" sent into nothing would leave ZOL thinking
// the TNC keyed, and the typed text would go out later on a TNC still in
// receive.
TEST_F(LineWatchTest, TypingWhileGoneKeysTheTransmitterOnlyOnceTheLineIsBack) {
  struct Case {
    OperatingMode mode;
    const char* sent;  // the keying, then the text as the TNC gets it
  };
  for (const Case& c :
       {Case{OperatingMode::Ascii, "\x03Thi"}, Case{OperatingMode::Rtty, "\x03THI"}}) {
    SCOPED_TRACE(c.sent + 2);
    z.ts.Mode = c.mode;
    z.ts.Tr = TrState::Receive;
    z.ts.AutoTR = true;
    z.ts.TxKeyed = false;
    serial.gone = true;
    serial.comes_back = false;
    serial.TakeSent();
    keys.Type("hi");
    PassesUntilIdle();
    EXPECT_FALSE(z.ts.TxKeyed) << "keyed a transmitter that is not there";
    EXPECT_EQ(z.typeahead.Count(), 2);

    serial.comes_back = true;
    clock.Advance(1000);
    PassesUntilIdle();
    EXPECT_EQ(serial.TakeSent().substr(0, 4), c.sent);
  }
}

// A tool waits for keys through the console, as the help page, the logbook
// and the editors do; the watch runs before each of those waits (as main.cc
// sets it up), without drawing on the tool's screen.
TEST_F(LineWatchTest, WhileAToolWaitsForAKeyALostDeviceIsGivenUpAndRetried) {
  console.SetBeforeEachWait([this] { TendLine(z); });
  struct Case {
    const char* what;
    bool lost_before;  // the notice already shows when the tool opens
  };
  for (const Case& c : {Case{"lost inside the tool", false}, Case{"lost before it", true}}) {
    SCOPED_TRACE(c.what);
    serial.gone = serial.comes_back = false;
    serial.reopen_attempts = 0;
    if (c.lost_before) {
      serial.gone = true;
      PassesUntilIdle();
      ASSERT_EQ(StatusRow().find(kNotice), 0u);
      ASSERT_EQ(serial.reopen_attempts, 1);
      clock.Advance(1000);
    }
    const std::string screen_before = screen.RowText(z.cfg.StatusLine);
    const int64_t opened = clock.MonotonicMs();
    clock.At(opened + 500, [this] { serial.gone = true; });
    clock.At(opened + 2500, [this] { serial.comes_back = true; });
    clock.At(opened + 4500, [this] { keys.Type("x"); });
    int attempts_while_gone = -1;
    clock.At(opened + 2400, [&] { attempts_while_gone = serial.reopen_attempts; });

    EXPECT_EQ(console.ReadKey(), 'x');  // the tool's wait
    // Given up within a second of the loss and tried once a second until
    // it came back (at 3 s in), then left alone.
    EXPECT_EQ(attempts_while_gone, c.lost_before ? 4 : 2);
    EXPECT_FALSE(serial.gone);
    EXPECT_EQ(serial.reopen_attempts, c.lost_before ? 5 : 3);
    EXPECT_EQ(screen.RowText(z.cfg.StatusLine), screen_before) << "drawn over the tool";
    // Back at the terminal, the status row follows.
    PassesUntilIdle();
    EXPECT_EQ(StatusRow().find(kNotice), std::string::npos) << StatusRow();
  }
}

TEST_F(LineWatchTest, APseudoTerminalNamedByItsNumberIsToldNeverToComeBack) {
  serial.gone = true;
  serial.can_come_back = false;
  keys.Type("hi");
  PassesUntilIdle();
  EXPECT_EQ(
      StatusRow().substr(0, 65).find("COM1 LOST - a pseudo-terminal never comes back: restart ZOL"),
      0u)
      << StatusRow();
  EXPECT_EQ(z.typeahead.Count(), 2) << "what was typed is kept all the same";
  EXPECT_EQ(serial.sent, "");
}

TEST_F(LineWatchTest, AWorkingLineIsLookedAtOnceASecond) {
  EXPECT_FALSE(MainLoopPass(z));
  EXPECT_EQ(serial.device_checks, 1);
  for (int i = 0; i < 5; ++i) MainLoopPass(z);
  clock.Advance(999);
  MainLoopPass(z);
  EXPECT_EQ(serial.device_checks, 1);
  EXPECT_EQ(IdleWaitMs(z), 1);
  clock.Advance(1);
  MainLoopPass(z);
  EXPECT_EQ(serial.device_checks, 2);
  EXPECT_EQ(serial.reopen_attempts, 0);
}

TEST_F(LineWatchTest, WithTheDeviceGoneTheExitSkipsTheExitSettingsAndSaysSo) {
  for (bool gone : {false, true}) {
    SCOPED_TRACE(gone ? "device gone" : "device there");
    testing::FakeTnc tnc(serial, clock);
    serial.gone = gone;
    serial.is_open = true;
    z.tnc_ready = true;
    z.exit_messages.clear();
    MainLoopPass(z);
    EXPECT_EQ(ShutDown(z), 0);
    EXPECT_FALSE(serial.is_open);
    if (gone) {
      EXPECT_EQ(tnc.Sent(), "");
      EXPECT_EQ(z.exit_messages, std::vector<std::string>{"COM1 was gone at the end: the TNC did "
                                                          "not get ZOL's exit settings."});
    } else {
      EXPECT_NE(tnc.Sent().find("ECHO OFF\r"), std::string::npos) << tnc.Sent();
      EXPECT_EQ(z.exit_messages, std::vector<std::string>{});
    }
  }
}

}  // namespace
}  // namespace zol::terminal
