#include "zolinit/baud_initializer.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

#include "config/config_file.h"
#include "config/station_config.h"
#include "platform/termios_serial_port.h"
#include "zolinit/init_channel.h"

namespace zol::zolinit {

namespace {

// A line end on the screen (the TNC's command lines end with kLineEnd, CR).
constexpr std::string_view kNewLine = "\n";

// Waits for the next key byte. Nothing when the program is asked to stop or
// the input ends first.
std::optional<uint8_t> AwaitKey(Zolinit& z) {
  for (;;) {
    if (z.console.StopRequested()) return std::nullopt;
    if (z.console.KeyPressed()) return z.console.ReadKey();
    if (z.console.InputEnded()) return std::nullopt;
    z.console.Wait(kWaitSliceMs);
  }
}

// Reads a whole key: for an extended key its scan code too. False when the
// program is asked to stop or the input ends first.
bool AwaitWholeKey(Zolinit& z) {
  const std::optional<uint8_t> key = AwaitKey(z);
  if (!key) return false;
  if (*key == 0) return AwaitKey(z).has_value();
  return true;
}

// Takes the rest of a key already waiting (the scan code of an extended key),
// so that nothing of it is left behind.
void TakeKey(Zolinit& z) {
  if (z.console.ReadKey() == 0 && z.console.KeyPressed()) z.console.ReadKey();
}

void WriteLine(Zolinit& z, std::string_view text) {
  z.console.Write(text);
  z.console.Write(kNewLine);
}

// The watch window: the last four characters received.
class WatchWindow {
 public:
  WatchWindow() { chars_.fill(' '); }
  void Push(char c) {
    std::copy(chars_.begin() + 1, chars_.end(), chars_.begin());
    chars_.back() = c;
  }
  bool Reads(std::string_view text) const {
    return std::string_view(chars_.data(), chars_.size()) == text;
  }

 private:
  std::array<char, 4> chars_;
};

enum class WatchResult { SawRate, KeyPressed, Stopped, TimedOut };

// Shows the TNC's text from "PRES" on and waits for "RATE".
WatchResult WatchForRate(Zolinit& z) {
  WatchWindow window;
  bool showing = false;
  const int64_t give_up_at = z.clock.MonotonicMs() + z.watch_limit_ms;
  for (;;) {
    if (!showing && window.Reads("PRES")) {
      showing = true;
      z.console.Write("PRES");
    }
    const bool received = z.serial.ReceiveAvailable();
    if (received) {
      const char c = static_cast<char>(z.serial.ReceiveByte());
      window.Push(c);
      if (showing) z.console.Write(std::string_view(&c, 1));
    }
    if (z.console.StopRequested()) return WatchResult::Stopped;
    if (z.console.KeyPressed()) {
      TakeKey(z);
      return WatchResult::KeyPressed;
    }
    // "RATE" ends the watch whether or not "PRES" was seen.
    if (window.Reads("RATE")) return WatchResult::SawRate;
    if (!received) {
      const int64_t now = z.clock.MonotonicMs();
      if (now >= give_up_at) return WatchResult::TimedOut;
      z.console.Wait(static_cast<int>(std::min<int64_t>(give_up_at - now, kWaitSliceMs)));
    }
  }
}

}  // namespace

std::string BuildAbaudCommand(int baud) {
  return ("ABAUD " + std::to_string(baud)).substr(0, kAbaudCommandMax);
}

InitOutcome RunBaudInitializer(Zolinit& z) {
  // 1-2: the configuration. Only Transmit port and Interface baud rate are used.
  config::StationConfig cfg;
  if (!config::ReadConfigFile(z.files, cfg, z.config_name).Ok()) {
    if (z.baud_override == 0) {
      WriteLine(z, "Cannot find ZOL.CFG file...please put in current directory.");
      WriteLine(z, "ZOL.CFG must be edited to select proper COM port and baud rate.");
      WriteLine(z, "Or name the speed instead: zolinit --baud 9600 (on COM1; see zolinit --help).");
      return InitOutcome::NoConfigFile;
    }
    cfg = config::StationConfig{};
  }
  if (z.baud_override != 0) cfg.InterfaceBaudRate = static_cast<int16_t>(z.baud_override);
  // The port is COM2 for 2 and COM1 for anything else, and opens at 9600 for
  // a speed it does not have. The TNC is told the speed the port really
  // uses, the one ZOL will open it at: a hand-edited 19200 (or a 0 from a
  // short file) must not leave the TNC at a speed ZOL never talks at.
  const int port = cfg.TransmitPort == 2 ? 2 : 1;
  const int baud = platform::SelectBaudCode(cfg.InterfaceBaudRate);
  // 3
  const std::string abaud = BuildAbaudCommand(baud);

  // 4
  z.console.ClearScreen();
  z.console.Write("For use with ZOL.EXE version ");
  WriteLine(z, kZolVersion);
  WriteLine(z, "This program should only be used to initialize a factory fresh ZOL,");
  WriteLine(z, "or one which as been configured to ABAUD = 0.  This can occur by");
  WriteLine(z, "software reset, or internal ZOL hardware reset (for example: when");
  WriteLine(z, "a ROM update.");
  WriteLine(z, "");

  // 5
  z.console.Write("Do you wish to continue? <y/n> ");
  const std::optional<uint8_t> answer = AwaitKey(z);
  if (!answer || (*answer != 'Y' && *answer != 'y')) {
    z.console.Write(kNewLine);
    return answer ? InitOutcome::Declined : InitOutcome::Stopped;
  }

  // 6
  z.console.Write(kNewLine);
  z.console.Write("Turn ZOL off and then back on ... Press any key to continue...");
  if (!AwaitWholeKey(z)) {
    z.console.Write(kNewLine);
    return InitOutcome::Stopped;
  }
  z.console.Write(kNewLine);

  // 7
  if (baud != cfg.InterfaceBaudRate) {
    WriteLine(z, "Interface baud rate " + std::to_string(cfg.InterfaceBaudRate) +
                     " in ZOL.CFG is not one the port has; " + std::to_string(baud) + " is used.");
  }
  WriteLine(z, "Attempting to set ZOL via com port " + std::to_string(port) + " to baud rate " +
                   std::to_string(baud));
  WriteLine(z, "Operation may take several seconds to finish.");
  WriteLine(z, "Press any key to abort.");
  WriteLine(z, "");

  // 8
  if (!z.serial.OpenPort(port, baud, 'N', 8, 1)) {
    WriteLine(z, "COM" + std::to_string(port) + " not installed.");
    const std::string why = z.serial.OpenFailureReason();
    if (!why.empty()) WriteLine(z, why);
    return InitOutcome::PortNotInstalled;
  }

  // 9
  InitChannel ch{z.serial, z.clock};
  DrainReplies(ch);

  // 10
  switch (WatchForRate(z)) {
    case WatchResult::SawRate:
      break;
    case WatchResult::KeyPressed:
    case WatchResult::Stopped:
      z.serial.ClosePort();
      z.console.Write(kNewLine);
      WriteLine(z, "Aborted");
      return InitOutcome::Aborted;
    case WatchResult::TimedOut:
      z.serial.ClosePort();
      z.console.Write(kNewLine);
      WriteLine(z, "No answer from the TNC within " + std::to_string(z.watch_limit_ms / 1000) +
                       " seconds.");
      WriteLine(z, "Check Transmit port and Interface baud rate in ZOL.CFG, the cable, and");
      WriteLine(z, "that the TNC waits for its baud rate (ABAUD 0); then run zolinit again.");
      return InitOutcome::NoAnswer;
  }

  // 11
  SendText(ch, "*");
  DrainReplies(ch);
  SendCommand(ch, abaud);
  SendCommand(ch, "XFLOW OFF");
  DrainReplies(ch);
  SendCommand(ch, "PERM");
  if (ch.line_dead) {
    z.serial.ClosePort();
    z.console.Write(kNewLine);
    WriteLine(z, "The TNC did not take the commands (no handshake on the serial line).");
    WriteLine(z, "Check the cable and that the TNC is switched on; then run zolinit again.");
    return InitOutcome::LineDead;
  }

  // 12
  z.console.Write(kNewLine);
  WriteLine(z, "ZOL has been permanently set to " + std::to_string(baud));
  z.serial.ClosePort();
  return InitOutcome::Done;
}

}  // namespace zol::zolinit
