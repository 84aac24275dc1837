/*
 * Runs start-up and exit against a fake TNC and a fake clock, and checks the exact bytes sent, the
 * state left behind and the time taken. The expected times follow from the channel's constants, so
 * changing a pause, drain or reply limit there can break the bounds here.
 */
#include "terminal/tnc/tnc_interface.h"

#include <gtest/gtest.h>

#include <string>

#include "fakes/fake_tnc.h"
#include "fakes/zol_fixture.h"

namespace zol::terminal {
namespace {

class TncInterfaceTest : public ::testing::Test, protected testing::ZolHarness {
 protected:
  TncInterfaceTest() {
    serial.is_open = false;
    z.ts.Mode = OperatingMode::Ascii;  // as the zeroed state record has it
  }
  testing::FakeTnc tnc{serial, clock};
};

TEST_F(TncInterfaceTest, StartUpOpensThePortAndSendsTheSequenceInOrder) {
  z.cfg.TransmitPort = 2;
  z.cfg.InterfaceBaudRate = 4800;
  screen.GotoXY(1, 6);  // under the banner
  ASSERT_TRUE(InitTncInterface(z));
  EXPECT_EQ(serial.opened_port, 2);
  EXPECT_EQ(serial.opened_baud, 4800);
  EXPECT_EQ(serial.opened_parity, 'N');
  EXPECT_EQ(serial.opened_data_bits, 8);
  EXPECT_EQ(serial.opened_stop_bits, 1);
  // The message has 26 characters; the 27th compared is the blank after it, so text run on
  // directly would fail.
  EXPECT_EQ(screen.RowText(6).substr(0, 27), "Initializing ZOL interface ");
  EXPECT_EQ(screen.CursorRow(), 7);
  EXPECT_EQ(screen.CursorCol(), 1);

  // The Ctrl-C stands without a CR, so it did not go out through SendCommand, which would add one.
  EXPECT_EQ(tnc.Sent(),
            "BK OFF\r"
            "FLOW OFF\r"
            "XFLOW OFF\r"
            "STREAMSW $5D/$5B\r"
            "\x03"
            "XM OFF\r"
            "E OFF\r"
            "MARK 2125\r"
            "SPACE 2295\r"
            "SH 170\r"
            "[A\r"
            "\r");
  // No waits before the Ctrl-C; 200 ms after it; the drain before the last CR.
  EXPECT_EQ(tnc.TimeOf(0x03), 0);
  EXPECT_EQ(tnc.TimeOf('X', 1), 200);  // the X of "XM OFF" (the first is "XFLOW")
  const int64_t last_cr = tnc.Log().back().at_ms;
  EXPECT_GE(last_cr - tnc.TimeOf('A', 0), 50);

  EXPECT_EQ(z.ts.Mode, OperatingMode::Packet);
  EXPECT_EQ(z.ts.Tr, TrState::Duplex);
  EXPECT_EQ(z.ts.Port, PacketPort::Vhf);
  EXPECT_FALSE(z.ts.AutoTR);
  EXPECT_EQ(z.ts.ShiftIndex, 0);
}

TEST_F(TncInterfaceTest, AMissingPortSendsAndWritesNothing) {
  serial.refuse_open = true;
  const std::string row = screen.RowText(1);
  // The failed open returns before any sequence begins, so neither a pause nor a notice moves the
  // clock.
  EXPECT_FALSE(InitTncInterface(z));
  EXPECT_EQ(tnc.Sent(), "");
  EXPECT_EQ(screen.RowText(1), row);
  EXPECT_EQ(clock.MonotonicMs(), 0);
}

TEST_F(TncInterfaceTest, StreamSwitchCodesAreTwoUpperCaseHexDigits) {
  EXPECT_EQ(StreamSwitchCommand(']', '['), "STREAMSW $5D/$5B");
  EXPECT_EQ(StreamSwitchCommand('|', '\x0a'), "STREAMSW $7C/$0A");
  // Both are negative where char is signed, so this exercises the cast in HexByte.
  EXPECT_EQ(StreamSwitchCommand('\xAF', '\xFE'), "STREAMSW $AF/$FE");  // code-page characters
}

TEST_F(TncInterfaceTest, ExitSequenceByMode) {
  struct Case {
    OperatingMode mode;
    std::string sent;
  } cases[] = {
      {OperatingMode::Rtty,
       "\x03X"
       "MARK 2100\r"
       "SPACE 2300\r"
       "8BITCONV ON\r"
       "{A\r"
       "ECHO OFF\r"
       "\r"},
      {OperatingMode::Cw,
       "\x03X"
       "MARK 2100\r"
       "SPACE 2300\r"
       "8BITCONV ON\r"
       "{A\r"
       "ECHO OFF\r"
       "\r"},
      {OperatingMode::Packet,
       "MARK 2100\r"
       "SPACE 2300\r"
       "8BITCONV ON\r"
       "{A\r"
       "ECHO OFF\r"
       "\r"},
  };
  // Differs from the "[" start-up sends, so "{A" shows that the character comes from the
  // configuration.
  z.cfg.VhfSwitchChar = '{';
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    serial.is_open = true;
    tnc.ClearLog();
    z.ts.Mode = c.mode;
    // Text from the TNC that the first exchange must drain; and the prompt of
    // Ctrl-C "X" must be waited for before "MARK 2100".
    serial.Receive("rcvd");
    // Well under the 3000 ms reply limit, so no notice is due, yet long enough to show below that
    // "MARK" waited for the prompt.
    tnc.reply_delay_ms = 300;
    RestoreTncInterface(z);
    EXPECT_EQ(tnc.Sent(), c.sent);
    EXPECT_FALSE(serial.is_open);
    EXPECT_EQ(z.channel.notices_shown, 0);
    if (c.mode != OperatingMode::Packet) {
      EXPECT_GE(tnc.TimeOf('M') - tnc.TimeOf('X'), 300);
    }
    // The closing bare CR is sent without reading a reply; a late one must arrive and be discarded
    // before the next case.
    clock.Advance(1000);
    while (serial.ReceiveAvailable()) serial.ReceiveByte();
  }
}

TEST_F(TncInterfaceTest, ExitEndsSoonWithATncThatIsOffOrSilent) {
  serial.is_open = true;
  z.ts.Mode = OperatingMode::Rtty;
  serial.send_ok = false;
  RestoreTncInterface(z);
  EXPECT_FALSE(serial.is_open);
  EXPECT_EQ(tnc.Sent(), "\x03");
  // The drain (50 ms) and the notice (2000 ms) make 2050 ms; a single full prompt wait would
  // exceed the bound.
  EXPECT_LT(clock.MonotonicMs(), 3000);

  serial.is_open = true;
  serial.send_ok = true;
  tnc.answer_prompts = false;
  tnc.ClearLog();
  const int64_t start = clock.MonotonicMs();
  RestoreTncInterface(z);
  EXPECT_FALSE(serial.is_open);
  EXPECT_NE(tnc.Sent().find("ECHO OFF\r\r"), std::string::npos);  // all of it went out
  // Six drains (300 ms), one full wait (3000 ms), four short ones (1200 ms) and the notice (2000
  // ms) make 6500 ms; five full waits would take 15000 ms alone.
  EXPECT_LT(clock.MonotonicMs() - start, 8000);
}

}  // namespace
}  // namespace zol::terminal
