/*
 * Start-up opens the port and sends the set-up lines as one channel sequence without waiting for
 * prompts; exit sends its own sequence, paced mostly by prompts, and then closes the port.
 */
#include "terminal/tnc/tnc_interface.h"

#include "terminal/tnc/modes.h"
#include "terminal/tnc/tnc_channel.h"

namespace zol::terminal {

namespace {

std::string HexByte(char c) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  // Where char is signed, '\xAF' would shift as a negative number and index outside kDigits.
  const auto b = static_cast<uint8_t>(c);
  return {kDigits[b >> 4], kDigits[b & 0x0F]};
}

}  // namespace

std::string StreamSwitchCommand(char hf_switch_char, char vhf_switch_char) {
  return "STREAMSW $" + HexByte(hf_switch_char) + "/$" + HexByte(vhf_switch_char);
}

bool InitTncInterface(Zol& z) {
  if (!z.serial.OpenPort(z.cfg.TransmitPort, z.cfg.InterfaceBaudRate, 'N', 8, 1)) return false;
  z.screen.WriteLn("Initializing ZOL interface");
  z.console.Present();

  ChannelSequence seq(z);
  // The set-up below enters command mode the PACKET way: a lone Ctrl-C.
  z.ts.Mode = OperatingMode::Packet;
  SendCommand(z, "BK OFF");
  SendCommand(z, "FLOW OFF");
  SendCommand(z, "XFLOW OFF");
  SendCommand(z, StreamSwitchCommand(z.cfg.HfSwitchChar, z.cfg.VhfSwitchChar));
  SetUpPacket(z);
  return true;
}

void RestoreTncInterface(Zol& z) {
  {
    // The inner scope ends the sequence, and shows its notice if one is due, before the port is
    // closed.
    ChannelSequence seq(z);
    if (z.ts.Mode != OperatingMode::Packet) SendAndAwaitPrompt(z, "\x03X");
    SendCommandAwaitPrompt(z, "MARK 2100");
    SendCommandAwaitPrompt(z, "SPACE 2300");
    SendCommandAwaitPrompt(z, "8BITCONV ON");
    // Braces build two characters, such as "{A"; parentheses would mean a count and a fill
    // character.
    SendCommandAndDrain(z, std::string{z.cfg.VhfSwitchChar, 'A'});
    SendCommandAwaitPrompt(z, "ECHO OFF");
    SendCommand(z, "");
  }
  z.serial.ClosePort();
}

}  // namespace zol::terminal
