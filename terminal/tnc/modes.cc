#include "terminal/tnc/modes.h"

#include <string>

#include "config/station_config.h"
#include "terminal/core/regions.h"
#include "terminal/tnc/tnc_channel.h"

namespace zol::terminal {

namespace {

// The switch character followed by "A": selects that radio port.
std::string PortCommand(char switch_char) { return std::string{switch_char, 'A'}; }

// The start of the CW and AMTOR set-ups: command mode, the new mode, echo on
// and the transmit monitor as given ("XM ON" or "XM OFF"), each awaiting the
// TNC's prompt.
void EnterEchoingMode(Zol& z, OperatingMode mode, std::string_view monitor) {
  EnterCommandMode(z);
  z.ts.Mode = mode;
  SendCommandAwaitPrompt(z, "E ON");
  SendCommandAwaitPrompt(z, monitor);
}

// Selects the radio port of `switch_char` and leaves command mode.
void SelectPort(Zol& z, char switch_char, PacketPort port) {
  ChannelSequence seq(z);
  EnterCommandMode(z);
  SendCommandAwaitPrompt(z, PortCommand(switch_char));
  SendCommand(z, "");
  z.ts.Port = port;
}

// What an AMTOR operation leaves: its state, transmitting or receiving,
// always on the HF port.
void InAmtorOnHf(Zol& z, AmtorState state, TrState tr) {
  z.ts.Amtor = state;
  z.ts.Tr = tr;
  z.ts.Port = PacketPort::Hf;
}

}  // namespace

void ModeMenu(Zol& z) {
  SaveTerminalScreen(z);
  SelectRegionColours(z, config::ScreenRegion::Aux);
  z.screen.Window(35, 8, 45, 16);
  z.screen.ClrScr();
  z.screen.WriteLn();
  z.screen.WriteLn(" 1> AMTOR");
  z.screen.WriteLn(" 2> ASCII");
  z.screen.WriteLn(" 3> CW");
  z.screen.WriteLn(" 4> PACKET");
  z.screen.WriteLn(" 5> RTTY");
  z.screen.WriteLn();
  z.screen.Write(" select..");

  // The menu cannot be left without a choice. An extended key's scan code
  // is read with it, so that (for example) Alt-N, scan code 49, is not "1".
  uint8_t choice = 0;
  while (choice < '1' || choice > '5') {
    choice = z.console.ReadKey();
    if (choice == 0) z.console.ReadKey();
  }
  z.screen.WriteChar(choice);
  z.console.Present();

  FullScreenWindow(z);
  RestoreTerminalScreen(z);

  ChannelSequence seq(z);
  if (z.ts.Mode == OperatingMode::Packet) PacketDisconnect(z);
  switch (choice) {
    case '1':
      AmtorListen(z);
      break;
    case '2':
      SetUpAscii(z);
      break;
    case '3':
      SetUpCw(z);
      break;
    case '4':
      SetUpPacket(z);
      break;
    default:
      SetUpRtty(z);
      break;
  }
}

void SetUpCw(Zol& z) {
  ChannelSequence seq(z);
  EnterEchoingMode(z, OperatingMode::Cw, "XM ON");
  SendCommandAndDrain(z, "CW " + z.ts.CwXmtSpeedText);
  ReadCwSpeedReport(z);
  z.ts.Tr = TrState::Receive;
}

void SetUpRtty(Zol& z) {
  ChannelSequence seq(z);
  EnterCommandMode(z);
  z.ts.Mode = OperatingMode::Rtty;
  z.ts.SpeedIndex = 0;
  z.ts.Invert = false;
  for (std::string_view command : {"E ON", "XM ON", "MARK 2125", "SPACE 2295", "INVERT OFF",
                                   "CRAdd ON", "LF ON", "DIDdle ON"}) {
    SendCommandAwaitPrompt(z, command);
  }
  // The shift in force is kept: the TNC's own shift steps follow ShiftIndex.
  SendCommandAwaitPrompt(z, "SH " + std::string(ShiftText(z.ts.ShiftIndex)));
  SendCommandAwaitPrompt(z, "RB " + std::string(SpeedText(z.ts.SpeedIndex)));
  SendCommandAndDrain(z, "R");
  z.ts.Tr = TrState::Receive;
}

void SetUpAscii(Zol& z) {
  ChannelSequence seq(z);
  EnterCommandMode(z);
  z.ts.Mode = OperatingMode::Ascii;
  z.ts.SpeedIndex = kAsciiFirstSpeedIndex;
  z.ts.Invert = false;
  for (std::string_view command : {"E ON", "XM ON", "MARK 2125", "SPACE 2295"}) {
    SendCommandAwaitPrompt(z, command);
  }
  SendCommandAwaitPrompt(z, "ASCB " + std::string(SpeedTable[kAsciiFirstSpeedIndex]));
  z.ts.ShiftIndex = 0;
  SendCommandAwaitPrompt(z, "SH " + std::string(ShiftTable[0]));
  for (std::string_view command : {"INVERT OFF", "CRAdd ON", "LF ON"}) {
    SendCommandAwaitPrompt(z, command);
  }
  SendCommandAndDrain(z, "A");
  z.ts.Tr = TrState::Receive;
}

void SetUpPacket(Zol& z) {
  ChannelSequence seq(z);
  EnterCommandMode(z);
  z.ts.AutoTR = false;
  z.ts.Mode = OperatingMode::Packet;
  SendCommand(z, "XM OFF");
  SendCommand(z, "E OFF");
  SendCommand(z, "MARK " + z.cfg.PacketMarkFreq);
  SendCommand(z, "SPACE " + z.cfg.PacketSpaceFreq);
  z.ts.ShiftIndex = 0;
  SendCommand(z, "SH " + std::string(ShiftTable[0]));
  SendCommand(z, PortCommand(z.cfg.VhfSwitchChar));
  z.ts.Port = PacketPort::Vhf;
  z.ts.Tr = TrState::Duplex;
  DrainReplies(z);
  SendCommand(z, "");
}

void AmtorStandby(Zol& z, std::string_view call) {
  ChannelSequence seq(z);
  EnterEchoingMode(z, OperatingMode::Amtor, "XM OFF");
  if (call.empty()) {
    SendCommandAndDrain(z, "AM");
    InAmtorOnHf(z, AmtorState::Standby, TrState::Receive);
  } else {
    SendCommandAndDrain(z, "AM " + std::string(call));
    InAmtorOnHf(z, AmtorState::Calling, TrState::Transmit);
  }
}

void AmtorListen(Zol& z) {
  ChannelSequence seq(z);
  EnterEchoingMode(z, OperatingMode::Amtor, "XM ON");
  z.ts.ShiftIndex = 0;
  SendCommandAwaitPrompt(z, "SH " + std::string(ShiftTable[0]));
  SendCommandAndDrain(z, "L");
  InAmtorOnHf(z, AmtorState::Listen, TrState::Receive);
}

void AmtorFec(Zol& z) {
  ChannelSequence seq(z);
  EnterEchoingMode(z, OperatingMode::Amtor, "XM ON");
  SendCommandAndDrain(z, "FEC");
  InAmtorOnHf(z, AmtorState::Fec, TrState::Receive);
}

void PacketConnect(Zol& z) {
  ChannelSequence seq(z);
  EnterCommandMode(z);
  SendCommand(z, "C " + z.ts.PacketCall);
}

void PacketDisconnect(Zol& z) {
  ChannelSequence seq(z);
  EnterCommandMode(z);
  SendCommand(z, "D");
}

void SelectHfPort(Zol& z) { SelectPort(z, z.cfg.HfSwitchChar, PacketPort::Hf); }

void SelectVhfPort(Zol& z) { SelectPort(z, z.cfg.VhfSwitchChar, PacketPort::Vhf); }

void PacketIdentify(Zol& z) {
  ChannelSequence seq(z);
  EnterCommandMode(z);
  z.console.Delay(kCommandModePauseMs);
  SendCommandAwaitPrompt(z, "I");
}

}  // namespace zol::terminal
