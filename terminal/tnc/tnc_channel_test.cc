#include "terminal/tnc/tnc_channel.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "fakes/fake_tnc.h"
#include "fakes/zol_fixture.h"
#include "terminal/tnc/modes.h"

namespace zol::terminal {
namespace {

using namespace std::string_literals;

class ChannelTest : public ::testing::Test, protected testing::ZolHarness {
 protected:
  // Everything still waiting in the receive ring.
  std::string RingText() {
    std::string s;
    while (serial.ReceiveAvailable()) s.push_back(static_cast<char>(serial.ReceiveByte()));
    return s;
  }
  testing::FakeTnc tnc{serial, clock};
};

TEST_F(ChannelTest, SendCommandEndsTheLineWithCrAndPausesOnlyAfterALoneCtrlC) {
  struct Case {
    std::string text, sent;
    int64_t cr_at_ms;
  } cases[] = {
      {"\x03", "\x03\r", 200},
      {"", "\r", 0},
      {"XM OFF", "XM OFF\r", 0},
      {"\x03X", "\x03X\r", 0},  // two characters: no pause
      {std::string(85, 'a'), std::string(80, 'a') + "\r", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sent);
    tnc.ClearLog();
    const int64_t start = clock.MonotonicMs();
    SendCommand(z, c.text);
    EXPECT_EQ(tnc.Sent(), c.sent);
    EXPECT_EQ(tnc.TimeOf('\r') - start, c.cr_at_ms);
  }
}

TEST_F(ChannelTest, TextsAreCutToTheirLimits) {
  SendText(z, std::string(90, 'b'));
  EXPECT_EQ(tnc.Sent(), std::string(80, 'b'));
  tnc.ClearLog();
  // The command line with its CR stays within 80 characters.
  SendCommandAwaitPrompt(z, std::string(85, 'c'));
  EXPECT_EQ(tnc.Sent(), std::string(79, 'c') + "\r");
}

TEST_F(ChannelTest, CommandAwaitPromptDrainsFirstAndStopsRightAfterTheFirstColon) {
  // Text waiting from before the exchange carries a colon of its own: were
  // it not drained first, the wait would end on it.
  serial.Receive("old text: left over");
  tnc.prompt = "\r\ncmd:more";
  SendCommandAwaitPrompt(z, "SH 170");
  EXPECT_EQ(tnc.Sent(), "SH 170\r");
  EXPECT_EQ(RingText(), "more");
  EXPECT_EQ(z.channel_last_char, ':');
  EXPECT_EQ(z.channel.notices_shown, 0);
}

TEST_F(ChannelTest, AwaitPromptWaitsForAPromptThatComesLate) {
  tnc.reply_delay_ms = 700;
  SendCommandAwaitPrompt(z, "E ON");
  // 50 ms of drain before the line, the prompt 700 ms after its CR.
  EXPECT_GE(clock.MonotonicMs(), 750);
  EXPECT_LT(clock.MonotonicMs(), 800);
  EXPECT_EQ(RingText(), "");
  EXPECT_EQ(z.channel.notices_shown, 0);
}

TEST_F(ChannelTest, DrainCostsTenMillisecondsPerCharacterAndEndsAfterFiftyQuiet) {
  struct Case {
    const char* name;
    std::string waiting;  // in the ring when the drain starts
    int64_t late_at_ms;   // one more character arrives then (-1: none)
    int64_t returns_at_ms;
    std::string left;  // still in the ring afterwards
  } cases[] = {
      {"nothing waiting", "", -1, 50, ""},
      {"three waiting", "abc", -1, 80, ""},
      // One character, then one during the quiet wait: it restarts the drain.
      {"late during the quiet wait", "a", 40, 120, ""},
      // A character after the quiet wait has ended is left for the receive window.
      {"late after the quiet wait", "a", 61, 60, "z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int64_t start = clock.MonotonicMs();
    serial.Receive(c.waiting);
    if (c.late_at_ms >= 0) clock.At(start + c.late_at_ms, [this] { serial.Receive("z"); });
    DrainReplies(z);
    EXPECT_EQ(clock.MonotonicMs() - start, c.returns_at_ms);
    clock.Advance(100);  // let a late character arrive
    EXPECT_EQ(RingText(), c.left);
  }
}

TEST_F(ChannelTest, DrainOfALineThatNeverGoesQuietEndsAtItsLimit) {
  // A character every 5 ms for a minute.
  std::function<void()> chatter = [&] {
    serial.Receive("x");
    if (clock.MonotonicMs() < 60000) clock.After(5, chatter);
  };
  clock.After(5, chatter);
  DrainReplies(z);
  // Five seconds, to within the one character (10 ms) being read then.
  EXPECT_GE(clock.MonotonicMs(), 5000);
  EXPECT_LE(clock.MonotonicMs(), 5000 + 10);
  EXPECT_FALSE(serial.ReceiveAvailable());  // what had come was discarded
}

TEST_F(ChannelTest, EnterCommandModeByMode) {
  z.ts.Mode = OperatingMode::Packet;
  EnterCommandMode(z);
  EXPECT_EQ(tnc.Sent(), "\x03");
  EXPECT_EQ(clock.MonotonicMs(), 200);
  EXPECT_EQ(RingText(), "");  // no prompt was asked for

  tnc.ClearLog();
  z.ts.Mode = OperatingMode::Amtor;
  serial.Receive("noise");
  EnterCommandMode(z);
  EXPECT_EQ(tnc.Sent(), "\x03X");
  EXPECT_EQ(RingText(), "");  // drained before, prompt taken after
}

TEST_F(ChannelTest, KeyTransmitterSendsCtrlCTAndWaitsTheTurnOnDelayOnlyInRttyAndAscii) {
  z.cfg.XmtTurnOnDelay = 5;
  struct Case {
    OperatingMode mode;
    std::string sent;
    int64_t takes_ms;
    bool keyed;
  } cases[] = {
      {OperatingMode::Rtty, "\x03T", 50 + 500, true},
      {OperatingMode::Ascii, "\x03T", 50 + 500, true},
      {OperatingMode::Cw, "\x03T", 50, true},
      {OperatingMode::Amtor, "\x03T", 50, true},
      {OperatingMode::Packet, "", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    tnc.ClearLog();
    z.ts.Mode = c.mode;
    z.ts.TxKeyed = false;
    const int64_t start = clock.MonotonicMs();
    KeyTransmitter(z);
    EXPECT_EQ(tnc.Sent(), c.sent);
    EXPECT_EQ(clock.MonotonicMs() - start, c.takes_ms);
    EXPECT_EQ(z.ts.TxKeyed, c.keyed);
  }
}

TEST_F(ChannelTest, UnkeyTransmitterInCwReturnsOnlyAfterTheSpeedReport) {
  z.ts.Mode = OperatingMode::Cw;
  z.ts.TxKeyed = true;
  tnc.cw_report = "-CW 18-";
  tnc.reply_delay_ms = 400;
  UnkeyTransmitter(z);
  EXPECT_EQ(tnc.Sent(), "\x03R");
  EXPECT_FALSE(z.ts.TxKeyed);
  EXPECT_EQ(z.ts.CwRcvSpeedText, "18");
  EXPECT_GE(clock.MonotonicMs(), 400);
  EXPECT_LT(clock.MonotonicMs(), 450);

  // Elsewhere it drains instead; in PACKET it does nothing at all.
  tnc.ClearLog();
  z.ts.Mode = OperatingMode::Rtty;
  z.ts.TxKeyed = true;
  UnkeyTransmitter(z);
  EXPECT_EQ(tnc.Sent(), "\x03R");
  EXPECT_FALSE(z.ts.TxKeyed);
  tnc.ClearLog();
  z.ts.Mode = OperatingMode::Packet;
  z.ts.TxKeyed = true;
  UnkeyTransmitter(z);
  EXPECT_EQ(tnc.Sent(), "");
  EXPECT_TRUE(z.ts.TxKeyed);
}

TEST_F(ChannelTest, CwSpeedReportTakesPlacesFiveAndSixOfADashFramedWindow) {
  struct Case {
    const char* name;
    std::string report;
    std::string speed;  // CwRcvSpeedText afterwards; it was "07"
    std::string left;   // what stays in the ring
  } cases[] = {
      {"dash, three others, 1, 8, dash", "-abc18-", "18", ""},
      {"text before the report", "QRZ -WPM25-tail", "25", "tail"},
      {"window starts with a dash but does not end with one", "-abc18x", "07", ""},
      {"a blank in the speed", "-WPM 9-", " 9", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    z.ts.CwRcvSpeedText = "07";
    tnc.cw_report = c.report;
    ReadCwSpeedReport(z);
    EXPECT_EQ(z.ts.CwRcvSpeedText, c.speed);
    EXPECT_EQ(RingText(), c.left);
  }
}

TEST_F(ChannelTest, ASilentTncEndsThePromptWaitAndShowsTheNotice) {
  display.watch_row = z.cfg.StatusLine;
  screen.SetCell(platform::CellIndex(1, z.cfg.StatusLine), 'S', 0x70);
  tnc.answer_prompts = false;
  SendCommandAwaitPrompt(z, "E ON");
  // 50 ms drain, the 3 s limit, then the notice for 2 s.
  EXPECT_EQ(clock.MonotonicMs(), 50 + 3000 + 2000);
  EXPECT_EQ(z.channel.notices_shown, 1);
  EXPECT_TRUE(display.Showed("TNC not answering"));
  // The row is put back afterwards.
  EXPECT_EQ(screen.CharAt(platform::CellIndex(1, z.cfg.StatusLine)), 'S');
  EXPECT_EQ(screen.AttrAt(platform::CellIndex(1, z.cfg.StatusLine)), 0x70);
}

TEST_F(ChannelTest, ASilentCwReportLeavesTheSpeedAndEnds) {
  z.ts.CwRcvSpeedText = "12";
  ReadCwSpeedReport(z);  // no report set: the TNC answers nothing
  EXPECT_EQ(z.ts.CwRcvSpeedText, "12");
  EXPECT_EQ(clock.MonotonicMs(), 3000 + 2000);  // the 3 s limit, the 2 s notice
  EXPECT_EQ(z.channel.notices_shown, 1);
}

TEST_F(ChannelTest, AfterOneTimeOutTheSequenceWaitsLessAndShowsOneNotice) {
  tnc.answer_prompts = false;
  z.ts.Mode = OperatingMode::Rtty;
  SetUpRtty(z);
  // All twelve exchanges still went out in order.
  EXPECT_EQ(tnc.Sent().substr(0, 2), "\x03X");
  EXPECT_NE(tnc.Sent().find("RB 45\rR\r"), std::string::npos);
  // One full wait (EnterCommandMode's, 3 s), ten short ones (300 ms), the
  // drains (50 ms each), one notice (2 s).
  EXPECT_EQ(clock.MonotonicMs(), 3000 + 10 * 300 + 12 * 50 + 2000);
  EXPECT_EQ(z.channel.notices_shown, 1);
  // The next operation starts afresh with the full limit.
  const int64_t before = clock.MonotonicMs();
  SendCommandAwaitPrompt(z, "E ON");
  EXPECT_EQ(clock.MonotonicMs() - before, 50 + 3000 + 2000);
}

TEST_F(ChannelTest, ADeadLineSkipsTheRestOfTheSequence) {
  serial.send_ok = false;
  z.ts.Mode = OperatingMode::Rtty;
  z.ts.Invert = true;
  SetUpRtty(z);
  EXPECT_EQ(tnc.Sent(), "\x03");  // the first refused byte ends it
  // The drain before that byte (50 ms), then nothing but the notice (2 s).
  EXPECT_EQ(clock.MonotonicMs(), 50 + 2000);
  EXPECT_EQ(z.channel.notices_shown, 1);
  // The state is set up all the same.
  EXPECT_EQ(z.ts.Mode, OperatingMode::Rtty);
  EXPECT_EQ(z.ts.Tr, TrState::Receive);
  EXPECT_FALSE(z.ts.Invert);
  // The next operation tries the line again.
  tnc.ClearLog();
  serial.send_ok = true;
  SendCommand(z, "E ON");
  EXPECT_EQ(tnc.Sent(), "E ON\r");
}

TEST_F(ChannelTest, NestedSequencesShowOneNoticeAtTheOutermostEnd) {
  tnc.answer_prompts = false;
  {
    ChannelSequence seq(z);
    SendCommandAwaitPrompt(z, "E ON");
    SendCommandAwaitPrompt(z, "XM ON");
    EXPECT_EQ(z.channel.notices_shown, 0);
  }
  EXPECT_EQ(z.channel.notices_shown, 1);
  EXPECT_EQ(z.channel.depth, 0);
}

}  // namespace
}  // namespace zol::terminal
