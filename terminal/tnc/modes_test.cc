/*
 * Runs the mode set-ups, the mode menu and the packet operations against a fake TNC and checks the
 * bytes sent, the terminal state left behind and the pauses between bytes. The fake shares the
 * harness's serial line and clock, so a call made on z shows up in the TNC's log with its times.
 * One table drives the set-ups from two opposite starting states. The menu tests queue their keys
 * before the call, or from a clock callback while the menu waits.
 */
#include "terminal/tnc/modes.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "fakes/fake_tnc.h"
#include "fakes/zol_fixture.h"
#include "terminal/tnc/status_line.h"

namespace zol::terminal {
namespace {

class ModesTest : public ::testing::Test, protected testing::ZolHarness {
 protected:
  ModesTest() {
    // SetUpPacket is expected to send these two as "MARK 1600" and "SPACE 1800", while the RTTY
    // and ASCII set-ups send 2125 and 2295 in their place.
    z.cfg.PacketMarkFreq = "1600";
    z.cfg.PacketSpaceFreq = "1800";
    z.ts.CwXmtSpeedText = "18";
    tnc.cw_report = "-CW 20-";
  }
  testing::FakeTnc tnc{serial, clock};
};

// Two starting states in which every field differs; a set-up's "unchanged"
// fields must come out as they went in, from either.
TerminalState StartA() {
  TerminalState s;
  s.Mode = OperatingMode::Rtty;
  s.Tr = TrState::Transmit;
  s.Amtor = AmtorState::Fec;
  s.Port = PacketPort::Vhf;
  s.SpeedIndex = 3;
  // Index 2 is the shift of 850, and SetUpRtty keeps the shift it finds, hence the "SH 850" in its
  // expected bytes.
  s.ShiftIndex = 2;
  s.AutoTR = true;
  s.Invert = true;
  s.TxKeyed = true;
  return s;
}
TerminalState StartB() {
  TerminalState s;
  s.Mode = OperatingMode::Cw;
  s.Tr = TrState::Receive;
  s.Amtor = AmtorState::Listen;
  s.Port = PacketPort::Hf;
  s.SpeedIndex = 7;
  s.ShiftIndex = 1;
  s.AutoTR = false;
  s.Invert = false;
  s.TxKeyed = false;
  return s;
}

// One row of the set-up table. An empty optional means that the set-up must leave the field alone,
// which is not the same as 0 or false: SetUpRtty's row has speed 0 and invert false as results,
// but an empty shift.
struct SetUpCase {
  const char* name;
  std::function<void(Zol&)> run;
  std::string sent_from_a;  // every byte, starting from StartA
  OperatingMode mode;
  TrState tr;
  std::optional<AmtorState> amtor;  // nullopt: unchanged
  std::optional<PacketPort> port;
  std::optional<int> speed;
  std::optional<int> shift;
  std::optional<bool> auto_tr;
  std::optional<bool> invert;
};

// clang-format off
const SetUpCase kSetUps[] = {
    {"SetUpCw", SetUpCw, "\x03X" "E ON\r" "XM ON\r" "CW 18\r" "\x03R", OperatingMode::Cw,
     TrState::Receive, {}, {}, {}, {}, {}, {}},
    {"SetUpRtty", SetUpRtty,
     "\x03X" "E ON\r" "XM ON\r" "MARK 2125\r" "SPACE 2295\r" "INVERT OFF\r" "CRAdd ON\r"
     "LF ON\r" "DIDdle ON\r" "SH 850\r" "RB 45\r" "R\r",
     OperatingMode::Rtty, TrState::Receive, {}, {}, 0, {}, {}, false},
    {"SetUpAscii", SetUpAscii,
     "\x03X" "E ON\r" "XM ON\r" "MARK 2125\r" "SPACE 2295\r" "ASCB 110\r" "SH 170\r"
     "INVERT OFF\r" "CRAdd ON\r" "LF ON\r" "A\r",
     OperatingMode::Ascii, TrState::Receive, {}, {}, 5, 0, {}, false},
    {"SetUpPacket", SetUpPacket,
     "\x03X" "XM OFF\r" "E OFF\r" "MARK 1600\r" "SPACE 1800\r" "SH 170\r" "[A\r" "\r",
     OperatingMode::Packet, TrState::Duplex, {}, PacketPort::Vhf, {}, 0, false, {}},
    {"AmtorStandby without a call", [](Zol& z) { AmtorStandby(z, ""); },
     "\x03X" "E ON\r" "XM OFF\r" "AM\r", OperatingMode::Amtor, TrState::Receive,
     AmtorState::Standby, PacketPort::Hf, {}, {}, {}, {}},
    {"AmtorStandby with a call", [](Zol& z) { AmtorStandby(z, "W1AW"); },
     "\x03X" "E ON\r" "XM OFF\r" "AM W1AW\r", OperatingMode::Amtor, TrState::Transmit,
     AmtorState::Calling, PacketPort::Hf, {}, {}, {}, {}},
    {"AmtorListen", AmtorListen, "\x03X" "E ON\r" "XM ON\r" "SH 170\r" "L\r",
     OperatingMode::Amtor, TrState::Receive, AmtorState::Listen, PacketPort::Hf, {}, 0, {}, {}},
    {"AmtorFec", AmtorFec, "\x03X" "E ON\r" "XM ON\r" "FEC\r", OperatingMode::Amtor,
     TrState::Receive, AmtorState::Fec, PacketPort::Hf, {}, {}, {}, {}},
};
// clang-format on

TEST_F(ModesTest, EachSetUpSendsItsSequenceAndLeavesTheStateOfTheTable) {
  for (const SetUpCase& c : kSetUps) {
    for (const TerminalState& start : {StartA(), StartB()}) {
      SCOPED_TRACE(std::string(c.name) +
                   (start.Mode == OperatingMode::Rtty ? " from A" : " from B"));
      z.ts = start;
      // The assignment replaced the whole terminal state, including the text the constructor had
      // set, and SetUpCw's expected "CW 18" needs it.
      z.ts.CwXmtSpeedText = "18";
      tnc.ClearLog();
      c.run(z);
      // StartA is told apart by its RTTY mode. The bytes are compared from A alone because they
      // depend on the start: from StartB, with shift index 1, SetUpRtty sends "SH 425".
      if (start.Mode == OperatingMode::Rtty) {
        EXPECT_EQ(tnc.Sent(), c.sent_from_a);
      }
      EXPECT_EQ(z.ts.Mode, c.mode);
      EXPECT_EQ(z.ts.Tr, c.tr);
      EXPECT_EQ(z.ts.Amtor, c.amtor.value_or(start.Amtor));
      EXPECT_EQ(z.ts.Port, c.port.value_or(start.Port));
      EXPECT_EQ(z.ts.SpeedIndex, c.speed.value_or(start.SpeedIndex));
      EXPECT_EQ(z.ts.ShiftIndex, c.shift.value_or(start.ShiftIndex));
      EXPECT_EQ(z.ts.AutoTR, c.auto_tr.value_or(start.AutoTR));
      EXPECT_EQ(z.ts.Invert, c.invert.value_or(start.Invert));
      EXPECT_EQ(z.ts.TxKeyed, start.TxKeyed);  // no set-up keys or unkeys
      EXPECT_EQ(z.channel.notices_shown, 0);
    }
  }
}

TEST_F(ModesTest, SetUpCwReadsTheReceiveSpeed) {
  z.ts.Mode = OperatingMode::Rtty;
  SetUpCw(z);
  EXPECT_EQ(z.ts.CwRcvSpeedText, "20");
}

TEST_F(ModesTest, TheMenuAsksUntilADigitOneToFiveAndPutsTheScreenBack) {
  AsAfterStartUp();
  // With a dot in every cell, a cell that the menu left behind differs from the saved image even
  // if it is blank.
  for (int cell = 0; cell < platform::kScreenCells; ++cell) screen.SetCell(cell, '.', 0x07);
  const platform::ScreenImage before = screen.Image();
  std::string menu;
  // While the menu waits: look at it, then press a letter, Alt-N (whose scan
  // code is the byte "1") and "2".
  clock.At(500, [&] {
    for (int row = 8; row <= 16; ++row) menu += RowFrom(row, 35, 11) + "|";
    keys.Type("x");
    keys.Extended(platform::scan::kAltN);
    keys.Type("2");
  });
  ModeMenu(z);
  EXPECT_EQ(menu,
            "           |"
            " 1> AMTOR  |"
            " 2> ASCII  |"
            " 3> CW     |"
            " 4> PACKET |"
            " 5> RTTY   |"
            "           |"
            " select..  |"
            "           |");
  // ASCII means that "x" and Alt-N were both passed over: the scan code byte taken for the digit 1
  // would have given AMTOR.
  EXPECT_EQ(z.ts.Mode, OperatingMode::Ascii);
  EXPECT_EQ(screen.Image(), before);
  EXPECT_EQ(screen.WindowLeft(), 1);
  EXPECT_EQ(screen.WindowBottom(), 25);
}

TEST_F(ModesTest, LeavingPacketThroughTheMenuDisconnectsFirst) {
  AsAfterStartUp();
  keys.Type("5");
  ModeMenu(z);
  const std::string sent = tnc.Sent();
  // The literal is split after each \x03 because D and E are hex digits and would become part of
  // the escape. From packet the set-up enters command mode with a bare Ctrl-C, where the table's
  // set-ups, started from RTTY, send Ctrl-C "X".
  EXPECT_EQ(sent.substr(0, 5),
            "\x03"
            "D\r"
            "\x03"
            "E");
  EXPECT_EQ(tnc.TimeOf('D') - tnc.TimeOf(0x03, 0), 200);
  // The set-up's own command-mode entry pauses again after its Ctrl-C.
  EXPECT_GE(tnc.TimeOf('E') - tnc.TimeOf(0x03, 1), 200);
  EXPECT_EQ(z.ts.Mode, OperatingMode::Rtty);
}

TEST_F(ModesTest, MenuChoiceOnePutsAmtorIntoListenOnly) {
  AsAfterStartUp();
  keys.Type("1");
  ModeMenu(z);
  RepaintStatusLine(z);
  EXPECT_EQ(z.ts.Amtor, AmtorState::Listen);
  EXPECT_EQ(RowFrom(z.cfg.StatusLine, 1, 17), "AMTOR Listen Only");
}

TEST_F(ModesTest, PacketOperations) {
  // These differ from the "[" in the set-up table, so the two port cases show that the character
  // is taken from the configuration.
  z.cfg.HfSwitchChar = '}';
  z.cfg.VhfSwitchChar = '{';
  struct Case {
    const char* name;
    std::function<void(Zol&)> run;
    std::string sent;
    PacketPort port;
  } cases[] = {
      // clang-format off
      {"connect", PacketConnect, "\x03" "C W1AW V WIDE\r", PacketPort::Vhf},
      {"disconnect", PacketDisconnect, "\x03" "D\r", PacketPort::Vhf},
      {"HF port", SelectHfPort, "\x03" "}A\r" "\r", PacketPort::Hf},
      {"VHF port", SelectVhfPort, "\x03" "{A\r" "\r", PacketPort::Vhf},
      {"identify", PacketIdentify, "\x03" "I\r", PacketPort::Vhf},
      // clang-format on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AsAfterStartUp();
    z.ts.PacketCall = "W1AW V WIDE";
    tnc.ClearLog();
    const int64_t start = clock.MonotonicMs();
    c.run(z);
    EXPECT_EQ(tnc.Sent(), c.sent);
    EXPECT_EQ(z.ts.Port, c.port);
    EXPECT_EQ(z.ts.Mode, OperatingMode::Packet);
    EXPECT_EQ(z.ts.Tr, TrState::Duplex);
    // Every one starts with the lone Ctrl-C and its pause.
    EXPECT_GE(tnc.Log().at(1).at_ms - start, 200);
  }
}

TEST_F(ModesTest, IdentifyWaitsAnotherPauseBeforeItsCommand) {
  AsAfterStartUp();
  PacketIdentify(z);
  // Ctrl-C, its 200 ms, 200 ms more, the drain of the prompt exchange.
  EXPECT_EQ(tnc.TimeOf('I'), 200 + 200 + 50);
}

}  // namespace
}  // namespace zol::terminal
